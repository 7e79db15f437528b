// The help window: the tool help follows the document only while the window
// shows, its dock stretches, and links lead only into the user manual.
#include "help-window.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>

#include "PaletteScene.h"
#include "palette-window.h"

namespace help_window_test {

namespace {

using ovxtest::PaletteSceneLog;
using ovxtest::StandIns;

// Creates missing folders first, since QFile does not make them. The file is closed by its
// destructor, so the data is on disk when the function returns. A failed ASSERT leaves only this
// helper; the calling test goes on.
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// An installation root with an English manual (two pages and a picture) and
// a file outside the manual.
class HelpWindowTest : public ovxtest::PaletteScene {
protected:
    // Builds the manual on disk, then the application's answer for its folder, then the windows.
    // The help window gets the application window as its parent, which is what puts it inside a
    // dock.
    void SetUp() override {
        PaletteScene::SetUp();
        ASSERT_TRUE(root.isValid());
        const QString manual = root.path() + QStringLiteral("/docs/manual/en_us/");
        writeFile(manual + QStringLiteral("lines.html"),
                  "<h1>Lines</h1><p>See <a href=\"more/planes.html\">planes</a>.</p><img src=\"figure.png\">");
        writeFile(manual + QStringLiteral("more/planes.html"), "<h1>Planes</h1><a href=\"../lines.html\">back</a>");
        // The picture is 3 by 2 pixels, a size no bitmap of the later tests shares, so the size
        // alone tells which image was loaded.
        QImage picture(3, 2, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(manual + QStringLiteral("figure.png")));
        writeFile(root.path() + QStringLiteral("/docs/secret.html"), "<h1>Secret</h1>");
        // The folder is read from root when the message arrives, and is written through the
        // caller's stream with an explicit length.
        StandIns::get().applicationAnswers[DE_ID_GET_APPLICATION_DIR] = [this](sDEObject*, void* argument) {
            auto* out = static_cast<sDEOutStream*>(argument);
            const std::u16string dir = root.path().toStdU16String();
            out->write(out->user, dir.c_str(), static_cast<int>(dir.size()));
            return 1;
        };
        mainWindow = DECreateObject(DE_ID_APPLICATION_WINDOW, application, application);
        object = DECreateObject(DE_ID_HELP_WINDOW, application, mainWindow);
        help = static_cast<deqt::HelpWindow*>(deqt::paletteOf(object, DE_ID_HELP_WINDOW));
        ASSERT_NE(help, nullptr);
        // The palette widget sits directly in its dock, so its parent is the dock that the tests
        // show and hide.
        dock = qobject_cast<QDockWidget*>(help->parentWidget());
        ASSERT_NE(dock, nullptr);
        // Only the top window is shown here; the dock itself stays hidden. Without a visible top
        // window a later dock->show() would not make the help visible.
        dock->window()->show();
    }
    int refresh() { return DEProcessMessage(object, DE_ID_REFRESH_WINDOW, nullptr); }
    // Compares plain text, so markup in the help does not count: "<b>Line</b> Click" reads as
    // "Line Click".
    QString shown() const { return help->textBrowser1->toPlainText(); }
    QString manual() const { return root.path() + QStringLiteral("/docs/manual/en_us"); }

    QTemporaryDir root;
    sDEObject* object = nullptr;
    deqt::HelpWindow* help = nullptr;
    QDockWidget* dock = nullptr;
};

// Walks one window through hidden, shown, and hidden again. Refresh answers 0 while the window is
// hidden and 1 while it shows, even when the result is an empty text.
TEST_F(HelpWindowTest, FollowsTheToolOnlyWhileShown) {
    EXPECT_EQ(dock->objectName(), QStringLiteral("HelpDock"));
    EXPECT_EQ(help->objectName(), QStringLiteral("help"));
    EXPECT_EQ(help->textBrowser1->objectName(), QStringLiteral("textBrowser1"));
    EXPECT_EQ(help->textBrowser1->focusPolicy(), Qt::NoFocus);
    EXPECT_GT(dock->maximumWidth(), dock->minimumWidth()) << "the help dock is resizable";
    EXPECT_TRUE(dock->isHidden());

    auto& log = PaletteSceneLog::get();
    log.toolHelp = u"<b>Line</b> Click two points.";
    EXPECT_EQ(refresh(), 0) << "a hidden help window ignores refreshes";
    EXPECT_TRUE(shown().isEmpty());

    dock->show();
    ovxtest::pump(30);
    EXPECT_EQ(shown(), QStringLiteral("Line Click two points.")) << "showing loads the current tool's help";

    log.toolHelp = u"Click a point.";
    EXPECT_EQ(refresh(), 1);
    EXPECT_EQ(shown(), QStringLiteral("Click a point."));
    log.toolHelp.clear();
    EXPECT_EQ(refresh(), 1);
    EXPECT_TRUE(shown().isEmpty()) << "a tool without help clears the window";
    // The help text is set again before the document goes away, so the empty window below can only
    // come from the missing document.
    log.toolHelp = u"Click a point.";
    hasDocument = false;
    EXPECT_EQ(refresh(), 1);
    EXPECT_TRUE(shown().isEmpty()) << "without a document the window is empty";

    // Hidden again: the text stays until it shows.
    hasDocument = true;
    dock->hide();
    // The last refresh left the window empty, so the text staying empty here shows that the new
    // help was not taken while hidden; showing the dock then loads it.
    log.toolHelp = u"Click a plane.";
    EXPECT_EQ(refresh(), 0);
    EXPECT_TRUE(shown().isEmpty());
    dock->show();
    ovxtest::pump(30);
    EXPECT_EQ(shown(), QStringLiteral("Click a plane."));
}

TEST_F(HelpWindowTest, LinksLeadOnlyToManualPages) {
    const QString lines = manual() + QStringLiteral("/lines.html");
    struct Case {
        const char* link;
        bool followed;
    };
    // Refusal depends on the form of the link as well as on its target: "more/../lines.html" and
    // "./lines.html" would reach an existing page and are still refused, while "missing.html" has
    // a good form but no file. "figure.png" exists but is not a page. A fragment such as "#top"
    // does not stand in the way.
    const Case cases[] = {
        {"lines.html", true},
        {"lines.html#top", true},
        {"more/planes.html", true},
        {"missing.html", false},
        {"../secret.html", false},
        {"more/../lines.html", false},
        {"./lines.html", false},
        {"figure.png", false},
        {"http://example.org/lines.html", false},
        {"file:///etc/passwd.html", false},
        {"/etc/lines.html", false},
        {"more\\planes.html", false},
    };
    for (const Case& c : cases) {
        // The first argument is the manual's folder and the second the folder the link is taken
        // from; here they are the same. An empty result means the link is refused.
        const QString page = deqt::manualPageOfLink(manual(), manual(), QString::fromLatin1(c.link));
        EXPECT_EQ(!page.isEmpty(), c.followed) << c.link;
        if (!page.isEmpty()) {
            // The canonical path is needed because the temporary folder may itself be reached
            // through a symbolic link. The closing slash keeps a sibling folder whose name merely
            // begins with "en_us" from matching.
            EXPECT_TRUE(page.startsWith(QDir(manual()).canonicalPath() + QLatin1Char('/'))) << c.link;
        }
    }
    // From a page below the manual, ".." stays refused even when it would
    // land inside the manual.
    EXPECT_TRUE(deqt::manualPageOfLink(manual(), manual() + QStringLiteral("/more"), QStringLiteral("../lines.html")).isEmpty());
}

TEST_F(HelpWindowTest, ALinkShowsItsPageUntilTheNextRefresh) {
    auto& log = PaletteSceneLog::get();
    log.toolHelp = u"Click two points. <a href=\"lines.html\">Lines</a> <a href=\"../secret.html\">x</a>";
    dock->show();
    ovxtest::pump(30);
    deqt::HelpBrowser* browser = help->textBrowser1;
    EXPECT_FALSE(browser->followLink(QUrl(QStringLiteral("../secret.html"))));
    // The page is empty as long as the tool's help is shown; it is set only once a link has been
    // followed.
    EXPECT_TRUE(browser->page().isEmpty());
    EXPECT_TRUE(shown().startsWith(QStringLiteral("Click two points."))) << "a refused link changes nothing";

    ASSERT_TRUE(browser->followLink(QUrl(QStringLiteral("lines.html"))));
    EXPECT_TRUE(shown().startsWith(QStringLiteral("Lines")));
    // The page's picture beside it loads; the application's bitmaps load by
    // name; nothing outside the manual does.
    EXPECT_EQ(browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("figure.png"))).value<QImage>().size(),
              QSize(3, 2));
    // Bitmaps of 4 by 5 and 6 by 7 pixels differ from each other and from the manual's picture, so
    // a mix-up of the sources would show in the size.
    addBitmap(application, u"line_tool_bitmap", 4, 5, 0, 0, 255);
    EXPECT_EQ(browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("line_tool_bitmap"))).value<QImage>().size(),
              QSize(4, 5));
    addBitmap(application, u"sm-st-dodeca_tool_bitmap", 6, 7, 0, 0, 255);
    EXPECT_EQ(browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("sm-st-dodeca_tool_bitmap"))).value<QImage>().size(),
              QSize(6, 7)) << "bitmap names may hold hyphens";
    EXPECT_FALSE(browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("../secret.html"))).isValid());
    EXPECT_FALSE(browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("no_such_bitmap"))).isValid());
    // The same name leads to a page when followed as a link, but asked for as a style sheet it
    // gives nothing: the resource type matters too.
    EXPECT_FALSE(browser->loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("lines.html"))).isValid());

    // Links of a page are taken from its folder.
    ASSERT_TRUE(browser->followLink(QUrl(QStringLiteral("more/planes.html"))));
    EXPECT_TRUE(shown().startsWith(QStringLiteral("Planes")));
    // The file exists and this very page links to it, but a link with ".." is refused from a
    // subfolder as well.
    EXPECT_FALSE(browser->followLink(QUrl(QStringLiteral("../lines.html"))));

    // The tool's help has not changed since the page was opened; the refresh alone drops the page
    // and shows the help again.
    EXPECT_EQ(refresh(), 1);
    EXPECT_TRUE(shown().startsWith(QStringLiteral("Click two points."))) << "the next refresh brings the tool help back";
    EXPECT_TRUE(browser->page().isEmpty());
}

TEST_F(HelpWindowTest, ALanguageWithoutItsOwnManualReadsTheEnglishOne) {
    const QString base = root.path() + QStringLiteral("/docs/manual/");
    // Only an empty folder is made for de_de, and that is enough for it to be chosen. fr_fr has no
    // folder and falls back to en_us, as do an empty language and one that holds path parts.
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("de_de")));
    EXPECT_EQ(deqt::manualFolderOf(root.path(), QStringLiteral("fr_fr")), base + QStringLiteral("en_us"));
    EXPECT_EQ(deqt::manualFolderOf(root.path(), QStringLiteral("de_de")), base + QStringLiteral("de_de"));
    EXPECT_EQ(deqt::manualFolderOf(root.path(), QStringLiteral("../../etc")), base + QStringLiteral("en_us"));
    EXPECT_EQ(deqt::manualFolderOf(root.path(), QString()), base + QStringLiteral("en_us"));

    struct Token {
        const char* value;
        const char* expected;
    };
    // A value made of plain letters, digits and underscores comes back as it is; an empty one, or
    // one with a space, slash, dot or semicolon, is replaced by the fallback "48".
    for (const Token& t : {Token{"fr_fr", "fr_fr"}, Token{"32", "32"}, Token{"", "48"}, Token{"3 2", "48"},
                           Token{"../48", "48"}, Token{"a/b", "48"}, Token{"48;rm", "48"}})
        EXPECT_EQ(deqt::settingsToken(QString::fromLatin1(t.value), QStringLiteral("48")), QString::fromLatin1(t.expected))
            << t.value;

    // The help window reads the manual of the language set, English otherwise.
    StandIns::get().settingStrings[application][u"app_settings/language"] = u"fr_fr";
    PaletteSceneLog::get().toolHelp = u"<a href=\"lines.html\">Lines</a>";
    dock->show();
    ovxtest::pump(30);
    EXPECT_TRUE(help->textBrowser1->followLink(QUrl(QStringLiteral("lines.html"))));
}

TEST_F(HelpWindowTest, WithoutAMainWindowItIsAHiddenWindowOfItsOwn) {
    // This parent is a plain window and not an application window, so the new help window finds no
    // dock to live in.
    sDEObject* parent = DECreateObject(DE_ID_WINDOW, application, nullptr);
    hasDocument = false;
    DEDestroyObject(object);
    sDEObject* own = DECreateObject(DE_ID_HELP_WINDOW, application, parent);
    ASSERT_NE(own, nullptr);
    QWidget* widget = deqt::paletteOf(own, DE_ID_HELP_WINDOW);
    ASSERT_NE(widget, nullptr);
    // The name differs from the docked form, which is called "help" with a small letter.
    EXPECT_EQ(widget->objectName(), QStringLiteral("Help"));
    EXPECT_TRUE(widget->isWindow());
    EXPECT_TRUE(widget->isHidden());
    // The undocked window starts hidden, so it ignores refreshes just as a hidden dock does.
    EXPECT_EQ(DEProcessMessage(own, DE_ID_REFRESH_WINDOW, nullptr), 0);
}

}  // namespace

}  // namespace help_window_test
