// The console window and the translator.
#include "console-window.h"

#include <ovxinterfaceqt/DEWindows.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>

#include "QtShellTesting.h"
#include "translator.h"

namespace console_window_test {

namespace {

using ovxtest::QtShellTest;

// Writes to the engine's current console and reads the result back from the Qt document, then
// checks the translator by asking Qt for texts. write and mark fetch the console on every call, so
// they reach whichever window is attached at that moment, and a window must be attached before it
// can receive anything. widgetOf gets the widget behind an engine object, and lines turns its
// document into pairs of text and colour. The translator tests use no window; they store texts on
// the application, install, ask and remove.
class ConsoleTest : public QtShellTest {
protected:
    deqt::ConsoleWindow* widgetOf(sDEObject* console) {
        DEChildWindowCreationData data{};
        // EXPECT is used because a failed ASSERT can only return from a function without a result.
        EXPECT_EQ(DEProcessMessage(console, DE_ID_GET_CHILD_WINDOW_CREATION_DATA, &data), 0);
        return static_cast<deqt::ConsoleWindow*>(data.window);
    }
    // The paragraphs of the console with the colour of their text.
    std::vector<std::pair<QString, QColor>> lines(deqt::ConsoleWindow* window) {
        std::vector<std::pair<QString, QColor>> out;
        for (QTextBlock b = window->document()->firstBlock(); b.isValid(); b = b.next()) {
            // Transparent remains for a paragraph without text. With several fragments the colour
            // of the last one wins.
            QColor colour = Qt::transparent;
            for (auto it = b.begin(); !it.atEnd(); ++it)
                colour = it.fragment().charFormat().foreground().color();
            out.emplace_back(b.text(), colour);
        }
        return out;
    }
    static void write(const std::u16string& text) {
        DEConsole console{};
        DEGetConsole(&console);
        console.write(console.user, text.c_str(), static_cast<int>(text.size()));
    }
    static void mark(int code) {
        DEConsole console{};
        DEGetConsole(&console);
        console.marker(console.user, code);
    }
};

TEST_F(ConsoleTest, DiagnosticsBecomeColouredPrefixedLines) {
    sDEObject* console = DECreateObject(DE_ID_CONSOLE_WINDOW, application, nullptr);
    ASSERT_NE(console, nullptr);
    deqt::ConsoleWindow* window = widgetOf(console);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isReadOnly());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("OVX Console"));
    // From here on the console functions lead to this window.
    ASSERT_EQ(DEProcessMessage(console, DE_ID_ATTACH_CONSOLE_WINDOW, nullptr), 1);

    // Markers 1, 2 and 3 begin a debug line, a warning and an error, and 4 ends the line. Text
    // written between two markers gathers in one paragraph, so the two writes below become "debug
    // line".
    mark(1);
    write(u"debug ");
    write(u"line");
    mark(2);  // ends the debug line first
    write(u"careful");
    mark(4);
    write(u"loose");
    mark(1);  // pending text stays at the start of a debug line
    write(u"!");
    mark(4);
    write(u"dropped");
    mark(3);  // an error replaces pending text with its prefix
    // The tag must come out as typed, which shows that the text is inserted plainly and not read
    // as HTML.
    write(u"bad <b>");
    mark(4);
    mark(4);     // nothing pending: an empty paragraph
    DEFails(0);  // the core's own error

    auto l = lines(window);
    // The six are the debug line, the warning, "loose!", the error, the empty paragraph and the
    // core's error. "dropped" must not add a seventh.
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[0].first, QStringLiteral("debug line"));
    EXPECT_EQ(l[0].second, QColor(0, 0, 128));
    EXPECT_EQ(l[1].first, QStringLiteral("WARNING: careful"));
    EXPECT_EQ(l[1].second, QColor(200, 128, 0));
    EXPECT_EQ(l[2].first, QStringLiteral("loose!"));
    EXPECT_EQ(l[3].first, QStringLiteral("ERROR: bad <b>"));
    EXPECT_EQ(l[3].second, QColor(250, 0, 0));
    EXPECT_EQ(l[4].first, QString());
    EXPECT_EQ(l[5].first, QStringLiteral("ERROR: Assertion failed"));

    EXPECT_EQ(DEProcessMessage(console, DE_ID_SET_WINDOW_TITLE, const_cast<DEWChar*>(u"Log")), 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Log"));
    EXPECT_EQ(DEProcessMessage(console, DE_ID_SET_WINDOW_TITLE, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(console, DE_ID_GET_CHILD_WINDOW_CREATION_DATA, nullptr), -1);

    // Destroying the attached window hands the engine console back.
    DEDestroyObject(console);
    DEConsole current{};
    DEGetConsole(&current);
    // A null user means the console no longer refers to the destroyed widget, so the failure
    // raised next cannot write into it.
    EXPECT_EQ(current.user, nullptr);
    DEFails(0);  // reaches nothing
}

TEST_F(ConsoleTest, AWindowThatIsNotTheConsoleLeavesTheConsoleAlone) {
    sDEObject* first = DECreateObject(DE_ID_CONSOLE_WINDOW, application, nullptr);
    sDEObject* second = DECreateObject(DE_ID_CONSOLE_WINDOW, application, nullptr);
    DEProcessMessage(second, DE_ID_ATTACH_CONSOLE_WINDOW, nullptr);
    deqt::ConsoleWindow* secondWindow = widgetOf(second);
    // This window was never attached, so destroying it must not reset a console that belongs to
    // the other one.
    DEDestroyObject(first);
    DEConsole current{};
    DEGetConsole(&current);
    EXPECT_EQ(current.user, secondWindow);
    DEDestroyObject(second);
}

TEST_F(ConsoleTest, TranslatorAnswersKeysAndQtsOwnTexts) {
    addString(application, u"history_title_string", u"Historique");
    // Qt asks for its own text "&Close" in the context QMdiSubWindow; the translator maps that
    // pair to this key.
    addString(application, u"system_close_menu_string", u"&Fermer");
    addString(application, u"key_delete_string", u"Suppr");
    addString(application, u"empty_string", u"");
    deqt::installTranslator(application);
    EXPECT_EQ(QCoreApplication::translate("deqt::DocumentWindow", "history_title_string"),
              QStringLiteral("Historique"));
    EXPECT_EQ(QCoreApplication::translate("QMdiSubWindow", "&Close"), QStringLiteral("&Fermer"));
    EXPECT_EQ(QCoreApplication::translate("QShortcut", "Del"), QStringLiteral("Suppr"));
    // Rows without a text in the language keep Qt's own text.
    EXPECT_EQ(QCoreApplication::translate("QShortcut", "Space"), QStringLiteral("Space"));
    EXPECT_EQ(QCoreApplication::translate("x", "empty_string"), QStringLiteral("empty_string"));
    // Looking a text up creates no identifier.
    EXPECT_EQ(QCoreApplication::translate("x", "never_seen_key"), QStringLiteral("never_seen_key"));
    // The index 0 shows that the lookup above did not register the key as a new identifier.
    EXPECT_EQ(DEGetStringIndex(u"never_seen_key", 0), 0);

    deqt::removeTranslator(application);
    EXPECT_EQ(QCoreApplication::translate("QShortcut", "Del"), QStringLiteral("Del"));
    deqt::removeTranslator(application);  // nothing installed: nothing happens
}

// Qt's own catalogue in the language of the settings speaks in Qt's dialogs,
// under the program's own texts; it comes and goes with the translator, and a
// language Qt has no catalogue for leaves Qt's texts in English.
TEST_F(ConsoleTest, QtsCatalogueOfTheChosenLanguageTranslatesQtsDialogsUnderTheProgramsTexts) {
    // Qt's French catalogue is installed below as well, and this text has to win over it in each
    // round.
    addString(application, u"key_space_string", u"Barre d'espace");
    // Builds a new dialog on each call, because the label takes its text when the dialog is made.
    const auto lookIn = [] {
        QFileDialog dialog;
        // A native dialog would not have the label, which belongs to Qt's own widget version.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        return label ? label->text() : QStringLiteral("no label");
    };
    const QString english = QStringLiteral("Look in:");
    ASSERT_EQ(lookIn(), english);
    // Only the first language changes the label. English and an unknown language leave it as it
    // is, and so does a value with a path in front of a known language.
    const struct {
        const char16_t* language;
        const char* lookIn;
    } cases[] = {{u"fr_fr", "Voir dans :"}, {u"en_us", "Look in:"}, {u"xx_yy", "Look in:"}, {u"../fr_fr", "Look in:"}};
    auto& settings = ovxtest::StandIns::get().settingStrings[application];
    for (const auto& c : cases) {
        SCOPED_TRACE(ovxtest::u8(c.language));
        // Stored before the translator is installed, since the language is chosen then.
        settings[u"app_settings/language"] = c.language;
        deqt::installTranslator(application);
        EXPECT_EQ(lookIn(), QString::fromUtf8(c.lookIn));
        EXPECT_EQ(QCoreApplication::translate("QShortcut", "Space"), QStringLiteral("Barre d'espace"));
        // Removed in each round, so the French catalogue of the first case cannot answer for the
        // later ones. The check that follows shows that it went along with the translator.
        deqt::removeTranslator(application);
        EXPECT_EQ(lookIn(), english);
    }
    settings.erase(u"app_settings/language");
}

}  // namespace

}  // namespace console_window_test
