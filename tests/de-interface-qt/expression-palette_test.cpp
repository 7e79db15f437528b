// The expression palette: what the tool's state records show (the value with
// its exponents raised), what the palette reports back to the active
// document's expression tool, Return, Escape and the undo keys in the formula
// line, and the dock's first show.
#include "expression-palette.h"

#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DETools.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <string>
#include <vector>

#include "PaletteScene.h"
#include "ovx-line-edit.h"
#include "palette-window.h"

namespace expression_palette_test {

namespace {

// Plays both ends of the expression palette: it sends the palette the tool's state records and
// reads the widgets, then works the widgets and reads what comes back. Two small object classes,
// registered under these numbers, stand for the document and its tool and write what they receive
// into one shared FormulaLog. The way to them goes in steps: the application answers with the
// active document, the document with its active tool, and the tool's ID decides whether it is told
// anything. SetUp therefore resets the log, registers the classes and names the tool before a test
// begins.
constexpr int kFormulaDocumentClass = 9611;
constexpr int kFormulaToolClass = 9612;

// What the document and its tool were sent.
struct FormulaLog {
    sDEObject* tool = nullptr;
    std::vector<std::pair<int, std::u16string>> inputs;  // action, text
    std::vector<int> cursors;
    std::vector<DEProcessInputEventInfo> events;
    int toolActivations = 0;
};

// The object procs are plain functions with no place for test data, so the log is one static that
// they and the tests share. It outlives a test, which is why SetUp empties it.
FormulaLog& formulaLog() {
    static FormulaLog log;
    return log;
}

// Answers what the palette asks of a document and logs what it is sent: events are copied, as the
// record belongs to the sender, and tool activations are counted without noting which tool was
// meant. Other messages fall through to object_proc for ordinary object behaviour.
int formulaDocumentProc(sDEObject* object, int message, void* argument) {
    FormulaLog& log = formulaLog();
    switch (message) {
        case DE_ID_GET_ACTIVE_TOOL:
            static_cast<DEObjectResultInfo*>(argument)->object = log.tool;
            return 1;
        case DE_ID_PROCESS_INPUT_EVENT:
            log.events.push_back(*static_cast<DEProcessInputEventInfo*>(argument));
            return 1;
        case DE_ID_ACTIVATE_TOOL:
            ++log.toolActivations;
            return 1;
        case DE_ID_QUERY_ACCEPT_MEMBER:
            return 1;
        default:
            return object_proc(object, message, argument);
    }
}

int formulaToolProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_PROCESS_EXPRESSION_WINDOW_INPUT) {
        auto* info = static_cast<DEProcessExpressionWindowInputInfo*>(argument);
        // Null text is logged as empty, since a u16string cannot be built from a null pointer.
        // inputs and cursors grow together, so one index serves both.
        formulaLog().inputs.emplace_back(info->action, info->text != nullptr ? info->text : u"");
        formulaLog().cursors.push_back(info->cursor);
        return 1;
    }
    return object_proc(object, message, argument);
}

class ExpressionPaletteTest : public ovxtest::PaletteScene {
protected:
    void SetUp() override {
        PaletteScene::SetUp();
        formulaLog() = FormulaLog{};
        ASSERT_EQ(DERegisterClass(kFormulaDocumentClass, DE_ID_OBJECT, 0, &formulaDocumentProc), 1);
        ASSERT_EQ(DERegisterClass(kFormulaToolClass, DE_ID_OBJECT, 0, &formulaToolProc), 1);
        formulaDocument = DECreateObject(kFormulaDocumentClass, application, nullptr);
        formulaLog().tool = DECreateObject(kFormulaToolClass, formulaDocument, nullptr);
        // The palette reports to the active tool when it has this ID; a test below changes the ID
        // to see the reports stop.
        DEAssignSpecificID(formulaLog().tool, DEGetStringIndex(u"expression_tool", 1));
        ovxtest::StandIns::get().applicationAnswers[DE_ID_GET_ACTIVE_DOCUMENT] = [this](sDEObject*, void* argument) {
            *static_cast<sDEObject**>(argument) = formulaDocument;
            return 1;
        };
        mainWindow = DECreateObject(DE_ID_APPLICATION_WINDOW, application, application);
        object = DECreateObject(DE_ID_EXPRESSION_PALETTE, application, application);
        palette = static_cast<deqt::ExpressionPalette*>(deqt::paletteOf(object, DE_ID_EXPRESSION_PALETTE));
        ASSERT_NE(palette, nullptr);
    }
    // flags says which fields of the record count and the rest keep their defaults, so a cursor
    // update with null text leaves the text in the line alone.
    int update(int flags, const char16_t* text, int cursor = 0, bool valid = false, bool editing = false) {
        DEUpdateExpressionWindowStateInfo info{flags, cursor, text, u"", valid, editing};
        return DEProcessMessage(object, DE_ID_UPDATE_EXPRESSION_WINDOW_STATE, &info);
    }
    int showResult(const char16_t* result) {
        DEUpdateExpressionWindowStateInfo info{DE_EXPRESSION_STATE_RESULT, 0, nullptr, result, false, false};
        return DEProcessMessage(object, DE_ID_UPDATE_EXPRESSION_WINDOW_STATE, &info);
    }
    // The result view's text with a mark under each character: "^" raised,
    // "_" lowered, "." on the line.
    std::pair<QString, QString> shownResult() const {
        QString text, marks;
        // A fragment is a run of characters in one format, so a raised exponent arrives as a
        // fragment of its own. Repeating the mark over the fragment's length keeps marks as long
        // as text: 12.5 cm^2 gives seven dots for "12.5 cm" and one ^ for the 2.
        for (QTextBlock block = palette->resultEdit->document()->begin(); block.isValid();
             block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QTextCharFormat::VerticalAlignment place = fragment.charFormat().verticalAlignment();
                const QChar mark = place == QTextCharFormat::AlignSuperScript ? QLatin1Char('^')
                                   : place == QTextCharFormat::AlignSubScript ? QLatin1Char('_')
                                                                              : QLatin1Char('.');
                text += fragment.text();
                marks += QString(fragment.length(), mark);
            }
        }
        return {text, marks};
    }
    // Goes straight to the given widget, so the outcome does not depend on which one has the
    // focus. The events carry no text, which suits keys that act rather than type.
    void key(QWidget* to, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, code, modifiers);
        QApplication::sendEvent(to, &release);
    }
    QWidget* container() const { return palette->parentWidget(); }

    sDEObject* formulaDocument = nullptr;
    sDEObject* object = nullptr;
    deqt::ExpressionPalette* palette = nullptr;
};

TEST_F(ExpressionPaletteTest, TheToolsStateIsShownWithoutBeingSentBack) {
    EXPECT_EQ(update(DE_EXPRESSION_STATE_TEXT, u"2*a"), 1);
    EXPECT_EQ(palette->expressionEdit->text(), QStringLiteral("2*a"));
    EXPECT_TRUE(formulaLog().inputs.empty()) << "a text from the tool is not reported to it";
    // Cursor -1: after the last character.
    palette->expressionEdit->setCursorPosition(0);
    update(DE_EXPRESSION_STATE_CURSOR, nullptr, -1);
    EXPECT_EQ(palette->expressionEdit->cursorPosition(), 3);
    // valid rules whether the button can be pressed, editing which mode and caption it has. This
    // record and the next set the two to opposite values, so swapping the fields would fail.
    update(DE_EXPRESSION_STATE_VALID | DE_EXPRESSION_STATE_EDITING, nullptr, 0, false, true);
    EXPECT_FALSE(palette->commitButton->isEnabled());
    EXPECT_TRUE(palette->editMode());
    EXPECT_EQ(palette->commitButton->text(), QStringLiteral("expression_edit_commit_button_string"));
    update(DE_EXPRESSION_STATE_VALID | DE_EXPRESSION_STATE_EDITING, nullptr, 0, true, false);
    EXPECT_TRUE(palette->commitButton->isEnabled());
    EXPECT_EQ(palette->commitButton->text(), QStringLiteral("expression_commit_button_string"));
    EXPECT_EQ(DEProcessMessage(object, DE_ID_UPDATE_EXPRESSION_WINDOW_STATE, nullptr), -1);
}

// The value the tool sends, written with its units as a number's text is,
// shows its exponents raised as the labels in the view show them.
TEST_F(ExpressionPaletteTest, TheValueShowsTheExponentsOfItsUnitsRaised) {
    const QString nbsp(QChar(0x00A0));
    struct Case {
        const char16_t* result;
        QString text;
        // One mark for each character of text. In the s^-1 case the sign is raised with its digit,
        // giving two ^ at the end; in the case with [g] only the 2 is raised, and the no-break
        // space and the three characters after it make the last four dots.
        const char* marks;
    } cases[] = {
        {u"<rxmex>12.5 cm^2</rxmex>", QStringLiteral("12.5 cm2"), ".......^"},
        {u"<rxmex>3.375 cm^3</rxmex>", QStringLiteral("3.375 cm3"), "........^"},
        {u"<rxmex>9.81 cm/s^2</rxmex><rxmnor>&nbsp;[g]</rxmnor>",
         QStringLiteral("9.81 cm/s2") + nbsp + QLatin1String("[g]"), ".........^...."},
        {u"<rxmex>0.5 s^-1</rxmex>", QStringLiteral("0.5 s-1"), ".....^^"},
        {u"<rxmex>2</rxmex>", QStringLiteral("2"), "."},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(showResult(c.result), 1);
        const auto [text, marks] = shownResult();
        EXPECT_EQ(text.toStdString(), c.text.toStdString());
        EXPECT_EQ(marks.toStdString(), c.marks) << text.toStdString();
    }
}

TEST_F(ExpressionPaletteTest, TypingAndCursorMovesReachOnlyTheExpressionTool) {
    // The qualified call takes QLineEdit's own setText even where the editor's class declares
    // another. The change has to count as typing and reach the tool, unlike a text that came from
    // the tool.
    palette->expressionEdit->QLineEdit::setText(QStringLiteral("1+"));
    ASSERT_EQ(formulaLog().inputs.size(), 1u);
    // Action 0 reports the text and action 1 a cursor move; after 1+ the cursor stands at 2, and
    // Left takes it to 1.
    EXPECT_EQ(formulaLog().inputs[0], (std::pair<int, std::u16string>{0, u"1+"}));
    EXPECT_EQ(formulaLog().cursors[0], 2);
    key(palette->expressionEdit, Qt::Key_Left);
    ASSERT_GE(formulaLog().inputs.size(), 2u);
    EXPECT_EQ(formulaLog().inputs.back().first, 1);
    EXPECT_EQ(formulaLog().cursors.back(), 1);
    // Another active tool hears nothing.
    DEAssignSpecificID(formulaLog().tool, DEGetStringIndex(u"arrow_tool", 1));
    const std::size_t before = formulaLog().inputs.size();
    palette->expressionEdit->QLineEdit::setText(QStringLiteral("7"));
    EXPECT_EQ(formulaLog().inputs.size(), before);
}

TEST_F(ExpressionPaletteTest, ReturnCommitsOnlyWhenEnabledAndEscapeLeavesTheTool) {
    ASSERT_EQ(DEProcessMessage(object, DE_ID_SHOW_WINDOW, nullptr), 1);
    EXPECT_TRUE(container()->isVisible());
    // valid is false, so the commit button is disabled and Return must not reach the document.
    update(DE_EXPRESSION_STATE_VALID | DE_EXPRESSION_STATE_EDITING, nullptr, 0, false, true);
    key(palette->expressionEdit, Qt::Key_Return);
    EXPECT_TRUE(formulaLog().events.empty());
    // Enabled in edit mode: the Return key goes to the document.
    update(DE_EXPRESSION_STATE_VALID, nullptr, 0, true);
    key(palette->expressionEdit, Qt::Key_Return);
    ASSERT_EQ(formulaLog().events.size(), 1u);
    EXPECT_EQ(formulaLog().events[0].type, DE_EVENT_KEY);
    EXPECT_EQ(formulaLog().events[0].keyKind, DE_KEY_RETURN);
    // hide_window keeps the tool, the user's Escape leaves it.
    ASSERT_EQ(DEProcessMessage(object, DE_ID_HIDE_WINDOW, nullptr), 1);
    EXPECT_FALSE(container()->isVisible());
    EXPECT_EQ(formulaLog().toolActivations, 0);
    DEProcessMessage(object, DE_ID_SHOW_WINDOW, nullptr);
    key(palette->expressionEdit, Qt::Key_Escape);
    EXPECT_FALSE(container()->isVisible());
    EXPECT_EQ(formulaLog().toolActivations, 1);
}

TEST_F(ExpressionPaletteTest, UndoKeysGoToTheDocumentUnlessTheLineCanUndo) {
    ASSERT_FALSE(palette->expressionEdit->isUndoAvailable());
    // Sent as Qt's shortcut handling sends it: not accepted until a widget
    // claims the key.
    QKeyEvent undo(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
    // Qt sends ShortcutOverride before it runs a shortcut: if accepted, the key goes to the widget
    // as a key press, otherwise the shortcut may run. A new event starts out accepted, so without
    // ignore() the check would see true though no widget had claimed the key.
    undo.ignore();
    QApplication::sendEvent(palette->expressionEdit, &undo);
    EXPECT_FALSE(undo.isAccepted()) << "an unchanged line lets the application undo";
    // insert() enters the undo history as typing does, where setText() would clear it and leave
    // nothing to undo.
    palette->expressionEdit->insert(QStringLiteral("12"));
    QKeyEvent again(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
    again.ignore();
    QApplication::sendEvent(palette->expressionEdit, &again);
    EXPECT_TRUE(again.isAccepted()) << "the line undoes its own typing";
}

TEST_F(ExpressionPaletteTest, TheDockFloatsOnItsFirstShowUnlessGeometryWasRestored) {
    auto* dock = qobject_cast<QDockWidget*>(container());
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->objectName(), QStringLiteral("ExpressionPaletteDock"));
    EXPECT_TRUE(dock->isHidden());
    // Has to be read before the show message, because the first show floats the dock and clears
    // the flag.
    EXPECT_TRUE(palette->firstShowPending());
    DEProcessMessage(object, DE_ID_SHOW_WINDOW, nullptr);
    EXPECT_TRUE(dock->isFloating());
    EXPECT_FALSE(palette->firstShowPending());
    EXPECT_EQ(DEProcessMessage(object, DE_ID_SET_WINDOW_INFO, nullptr), -1);
}

}  // namespace

}  // namespace expression_palette_test
