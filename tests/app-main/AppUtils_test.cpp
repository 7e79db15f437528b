// The program's helpers: argument lists, the application folder, message-box
// button order and answers, and opening documents named by an open text.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "AppUtils.h"
#include "Startup.h"

namespace apputils_test {

namespace {

TEST(AppUtils, SplitStringDropsEmptyItems) {
    EXPECT_EQ(app::splitString(QStringLiteral("pipo;a.ovx;;b c.ovx;"), QLatin1Char(';')),
              (QStringList{"pipo", "a.ovx", "b c.ovx"}));
    EXPECT_TRUE(app::splitString(QString(), QLatin1Char(';')).isEmpty());
}

TEST(AppUtils, ApplicationFolderIsCutAtTheLastBinComponent) {
    const struct {
        const char* program;
        const char* folder;
    } cases[] = {
        {"/opt/orvel/bin/Orvel3D", "/opt/orvel"},
        {"/home/u/bin/x/bin/Orvel3D", "/home/u/bin/x"},
        {"/home/u/binary/Orvel3D", "/home/u/binary"},  // no "bin" component: the folder whole
        {"/home/u/cabin/Orvel3D", "/home/u/cabin"},
        {"/bin/Orvel3D", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::applicationFolderOf(QString::fromUtf8(c.program)), QString::fromUtf8(c.folder)) << c.program;
}

TEST(AppUtils, ArgumentListSkipsEmptyArguments) {
    char a0[] = "/x/bin/Orvel3D", a1[] = "", a2[] = "a;b.ovx", a3[] = "-new";
    char* argv[] = {a0, a1, a2, a3, nullptr};
    EXPECT_EQ(app::argumentList(4, argv), (QStringList{"/x/bin/Orvel3D", QDir::current().filePath("a;b.ovx"), "-new"}));
}

// A name given relative to the folder the program starts in stays valid
// when it is handed to the running program or read from the recent files
// by a start in another folder.
TEST(AppUtils, ArgumentListNamesFilesFromTheCurrentFolder) {
    const QString here = QDir::currentPath();
    char a0[] = "Orvel3D", a1[] = "fig.ovx", a2[] = "../up/b.ovx", a3[] = "/abs/c.ovx", a4[] = "-new";
    char* argv[] = {a0, a1, a2, a3, a4, nullptr};
    EXPECT_EQ(app::argumentList(5, argv),
              (QStringList{"Orvel3D", here + "/fig.ovx", QDir::cleanPath(here + "/../up/b.ovx"), "/abs/c.ovx", "-new"}));
}

TEST(AppUtils, OpeningNeedsAnApplicationAndItems) {
    EXPECT_EQ(app::openCommandLineDocuments(QStringList{"prog", "a.ovx"}, nullptr), 0);
    EXPECT_EQ(app::openCommandLineDocuments(QStringList{}, reinterpret_cast<sDEObject*>(1)), 0);
}

}  // namespace

}  // namespace apputils_test
