// The program's helpers: argument lists, the application folder, message-box
// button order and answers, and opening documents named by an open text.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "AppUtils.h"
#include "MessageBox.h"
#include "Startup.h"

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
    EXPECT_EQ(app::argumentList(4, argv), (QStringList{"/x/bin/Orvel3D", "a;b.ovx", "-new"}));
}

TEST(AppUtils, OpeningNeedsAnApplicationAndItems) {
    EXPECT_EQ(app::openCommandLineDocuments(QStringList{"prog", "a.ovx"}, nullptr), 0);
    EXPECT_EQ(app::openCommandLineDocuments(QStringList{}, reinterpret_cast<sDEObject*>(1)), 0);
}

TEST(MessageBoxes, ButtonsComeInTheOrderYesNoOkCancel) {
    EXPECT_EQ(app::orderedButtons(15), (std::vector<unsigned>{2, 4, 1, 8}));
    EXPECT_EQ(app::orderedButtons(14), (std::vector<unsigned>{2, 4, 8}));
    EXPECT_EQ(app::orderedButtons(9), (std::vector<unsigned>{1, 8}));
    EXPECT_TRUE(app::orderedButtons(0).empty());
}

TEST(MessageBoxes, EscapeCloseBoxAndTimeOutAnswerCancel) {
    EXPECT_EQ(app::answerOf(1), 1u);
    EXPECT_EQ(app::answerOf(2), 2u);
    EXPECT_EQ(app::answerOf(4), 4u);
    EXPECT_EQ(app::answerOf(8), 8u);
    EXPECT_EQ(app::answerOf(0), 8u);  // no button: Escape, the close box, a time-out
}

TEST(MessageBoxes, TheAboutBoxAlwaysAnswersOk) {
    app::setMessageBoxRunner([](const DEMessageBoxDialogInfo&, const QString&, QWidget*) { return 0u; });
    DEMessageBoxDialogInfo about{0, 6, 4, 0, nullptr};
    EXPECT_EQ(app::runMessageBox(about, QStringLiteral("Orvel 3D"), nullptr), 1);
    EXPECT_EQ(about.answer, 1u);
    DEMessageBoxDialogInfo question{0, 14, 1, 0, nullptr};
    app::runMessageBox(question, QStringLiteral("Orvel 3D"), nullptr);
    EXPECT_EQ(question.answer, 8u);
    app::setMessageBoxRunner({});
}

}  // namespace
