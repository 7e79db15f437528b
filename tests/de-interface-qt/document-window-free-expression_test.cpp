// The free-expression tool in the document window of the shipped example,
// with the real modules and the real text kit: a click in the view opens
// the label's editor, the keys typed go to it as the window system hands
// them over (to the focused widget) and show in the label at once; Return,
// a click elsewhere or Escape reach the tool through the rendering area.
#include <ovxbase/DEHelpers.h>
#include <ovxinterface/DETools.h>

#include <QApplication>
#include <QKeyEvent>
#include <string>

#include "ExampleWindow.h"
#include "ovx-line-edit.h"

namespace document_window_free_expression_test {

namespace {

using namespace ovxtest;

class FreeExpressionExample : public ExampleWindowTest {
protected:
    void SetUp() override {
        open("points-and-line.ovx");
        if (HasFatalFailure()) return;
        tool = DECreateObject(DE_ID_FREE_EXPRESSION_TOOL, document, nullptr);
        ASSERT_NE(tool, nullptr);
        ASSERT_EQ(DEAssignSpecificID(tool, DEGetStringIndex(u"free_expression_tool", 1)), 1);
        ASSERT_GE(DEProcessMessage(document, DE_ID_NOTIFY_TOOL_ACTIVATED, tool), 0);
        const QRect box = area->objectRect(view);
        ASSERT_TRUE(box.isValid());
        // Right of the view's centre and below it, away from the figure.
        place = box.center() + QPoint(box.width() / 8, box.height() / 8);
    }

    // The pointer comes to the place, then presses and releases there.
    void click(QPoint at) {
        mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        pump(20);
        DEProcessTasks(0);
    }
    // A key pressed and released where the window system sends it: the
    // focused widget, from which Qt passes on what it leaves.
    void key(int code, const QString& text = QString()) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(focused, &press);
        // The press may have ended the edit and taken the editor away.
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        if (QWidget* now = QApplication::focusWidget()) QApplication::sendEvent(now, &release);
        pump(10);
        DEProcessTasks(0);
    }
    void type(const QString& text) {
        for (QChar c : text) key(c.unicode() < 0x80 ? QChar(c).toUpper().unicode() : 0, QString(c));
    }

    // The glabel of the formula being typed, or null.
    sDEObject* editedLabel() {
        for (sDEObject* label : membersOf(document, DE_ID_GLABEL))
            if (DEGetID(label) == 0) return label;
        return nullptr;
    }
    int undoSteps() {
        DEOperateDocumentStackInfo undo{1, 0};
        DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &undo);
        return undo.count;
    }
    std::vector<std::size_t> counts() {
        std::vector<std::size_t> n;
        for (int classId : {DE_ID_EXPRESSION, DE_ID_EXPRESSION_INSTANCE, DE_ID_REAL, DE_ID_FREE_LABEL, DE_ID_GLABEL})
            n.push_back(membersOf(document, classId).size());
        return n;
    }
    // The committed formula whose label is label: its text and its value.
    static std::u16string formulaOf(sDEObject* label) {
        sDEObject* relation = DEGetControllingRelation(label);
        std::u16string text;
        de::appendTextFacet(DEGetAttributeElement(relation, DE_ID_IN_TARGET, 0), u"expr", text);
        return text;
    }
    double valueOf(sDEObject* expression) {
        for (sDEObject* instance : membersOf(document, DE_ID_EXPRESSION_INSTANCE))
            if (DEGetAttributeElement(instance, DE_ID_IN_EXPRESSION, 0) == expression) {
                double value = NAN;
                DEProcessMessage(DEGetAttributeElement(instance, DE_ID_OUT_REAL, 0), DE_ID_GET_REAL_DOUBLE_VALUE,
                                 &value);
                return value;
            }
        return NAN;
    }

    // How many pixels of a rectangle differ between two frames.
    static int changed(const QImage& one, const QImage& other, const QRect& where) {
        int count = 0;
        for (int y = where.top(); y <= where.bottom(); ++y)
            for (int x = where.left(); x <= where.right(); ++x)
                if (one.valid(x, y) && differs(one.pixel(x, y), other.pixel(x, y))) ++count;
        return count;
    }

    sDEObject* tool = nullptr;
    QPoint place;
};

// Typed and kept with Return: the expression takes the formula, its real
// the value, in one undo step; the label shows the formula.
TEST_F(FreeExpressionExample, AFormulaTypedInTheViewShowsWhileTypedAndReturnKeepsIt) {
    const std::vector<std::size_t> before = counts();
    const int steps = undoSteps();
    click(place);
    sDEObject* label = editedLabel();
    ASSERT_NE(label, nullptr);
    auto* editor = qobject_cast<deqt::OvxLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "the label's editor takes the keys";
    EXPECT_EQ(area->focusProxy(), editor);
    const QImage empty = area->grabFramebuffer();

    // Each key shows in the view at once.
    for (QChar c : QStringLiteral("2+3")) {
        const int frames = area->drawnFrames();
        type(QString(c));
        EXPECT_GT(area->drawnFrames(), frames) << "after " << QString(c).toStdString();
    }
    EXPECT_EQ(editor->text(), QStringLiteral("2+3"));
    const QImage typed = area->grabFramebuffer();
    // (The label is looked for in the whole view; where it lands under the
    // pointer is checked with the program and at the view's level.)
    const QRect shown = area->objectRect(view);
    EXPECT_GT(changed(empty, typed, shown), 10) << "the label shows the formula";

    key(Qt::Key_Return);
    EXPECT_EQ(editedLabel(), nullptr);
    EXPECT_EQ(DEGetObjectStateBits(label, DE_STATE_NO_SERIALIZE), 0);
    EXPECT_EQ(formulaOf(label), u"<zkanchor index=0 facet=expr edit=1>2+3</zkanchor>");
    sDEObject* expression = DEGetAttributeElement(DEGetControllingRelation(label), DE_ID_IN_TARGET, 0);
    EXPECT_EQ(valueOf(expression), 5.0);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_NE(QApplication::focusWidget(), editor);
    EXPECT_EQ(area->focusProxy(), nullptr);
    // The kept formula still shows.
    EXPECT_GT(changed(empty, area->grabFramebuffer(), shown), 10);

    // Undo takes all of it back.
    DEOperateDocumentStackInfo undo{1, 1};
    ASSERT_EQ(DEProcessMessage(document, DE_ID_OPERATE_DOCUMENT_STACK, &undo), 1);
    EXPECT_EQ(counts(), before);
}

// A click elsewhere keeps the formula too; a formula the parser refuses and
// one cancelled with Escape leave nothing.
TEST_F(FreeExpressionExample, AClickKeepsAFormulaAndARefusedOrCancelledOneLeavesNothing) {
    const std::vector<std::size_t> before = counts();
    const int steps = undoSteps();
    const struct {
        const char* what;
        QString typed;
        int end;  // a key, or 0 for a click elsewhere
        bool kept;
    } cases[] = {{"refused", QStringLiteral("2*("), Qt::Key_Return, false},
                 {"cancelled", QStringLiteral("7"), Qt::Key_Escape, false},
                 {"nothing typed", QString(), Qt::Key_Return, false},
                 {"clicked away", QStringLiteral("sqrt(16)"), 0, true}};
    for (const auto& c : cases) {
        click(place);
        sDEObject* label = editedLabel();
        ASSERT_NE(label, nullptr) << c.what;
        type(c.typed);
        if (c.end != 0)
            key(c.end);
        else
            click(place + QPoint(-200, -100));
        EXPECT_EQ(editedLabel(), nullptr) << c.what;
        if (!c.kept) {
            EXPECT_EQ(counts(), before) << c.what;
            EXPECT_EQ(undoSteps(), steps) << c.what;
            continue;
        }
        EXPECT_EQ(formulaOf(label), u"<zkanchor index=0 facet=expr edit=1>sqrt(16)</zkanchor>");
        EXPECT_EQ(valueOf(DEGetAttributeElement(DEGetControllingRelation(label), DE_ID_IN_TARGET, 0)), 4.0);
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_EQ(membersOf(document, DE_ID_GLABEL).size(), before[4] + 1) << "the click placed no new formula";
    }
}

}  // namespace

}  // namespace document_window_free_expression_test
