// The in-place editors opened through the text kit: the label line, the
// anchor editors and the rich-text editor.
#include <ovxinterfaceqt/DEWindows.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QWidget>

#include "TextKitTesting.h"
#include "ovx-line-edit.h"
#include "ovx-text-edit.h"
#include "text-interface.h"
#include "text-layout.h"

namespace text_editors_test {

namespace {

using ovxtest::FakeTextOwner;
using ovxtest::StandIns;
using ovxtest::TextKitTest;

// The stored markup, as opposed to the layout's text, which already follows an edit before it is
// committed.
std::u16string serialized(sTKHandle* handle) { return handle->markup.toStdU16String(); }

// Plays the application's part for the text kit: it names the window that becomes the editor's
// parent and the place of the text in it. Each test then opens editors on one text handle.
class TextEditorsTest : public TextKitTest {
protected:
    void SetUp() override {
        TextKitTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(300, 200);
        window->show();
        auto& answers = StandIns::get().applicationAnswers;
        // The window is looked up when asked, through the fixture.
        answers[DE_ID_GET_SCREEN_WINDOW] = [this](sDEObject*, void* argument) {
            static_cast<DEChildWindowCreationData*>(argument)->parent = window.get();
            return 1;
        };
        // Zoom and pixel size of 1 mean no scaling, so the rich-text editor must cover exactly
        // this rectangle.
        answers[DE_ID_GET_OBJECT_LAYOUT_IN_WINDOW] = [](sDEObject*, void* argument) {
            auto* layout = static_cast<DEObjectLayoutInWindowInfo*>(argument);
            layout->x = 10;
            layout->y = 20;
            layout->width = 200;
            layout->height = 100;
            layout->zoom = 1.0;
            layout->pixelSize = 1.0;
            return 1;
        };
        handle = TKCreateText(owner);
        ASSERT_NE(handle, nullptr);
        font.family = family;
        font.pointSize = 12;
    }
    void TearDown() override {
        // Before the window: an editor still open is the window's child, and the handle refers to
        // it until the text is destroyed.
        TKDestroyText(handle);
        window.reset();
        TextKitTest::TearDown();
    }
    std::unique_ptr<QWidget> window;
    sTKHandle* handle = nullptr;
    // Five letters and the zero. The font record points into this array, so both are members and
    // live equally long.
    DEWChar family[6] = u"serif";
    DEFontInfo font{};
};

TEST_F(TextEditorsTest, LabelPreviewAndEmptiedCommit) {
    ASSERT_EQ(TKSetLabelText(handle, u"P12"), 1);
    // Anchor -1 asks for the whole label; the editor then carries -2 as its own mark for that, as
    // checked below.
    ASSERT_EQ(TKEditLabel(handle, nullptr, -1, 0, 0), 1);
    auto* editor = dynamic_cast<deqt::OvxLineEdit*>(handle->editor);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "P12");
    EXPECT_EQ(editor->anchor, -2);
    // Focus given to the window goes on to the editor while it is open; ending the edit removes
    // the proxy again.
    EXPECT_EQ(window->focusProxy(), editor);
    // Calls the base class's setText by name. It resets the modified flag, so the flag has to be
    // set after it, not before.
    editor->QLineEdit::setText("Q7");
    editor->setModified(true);  // as typing does
    // The layout shows the edit; the stored markup is unchanged.
    EXPECT_EQ(handle->layout->plainText(), "Q7");
    EXPECT_EQ(serialized(handle), u"P<rxmind>12</rxmind>");
    EXPECT_EQ(TKEndEdit(handle, true), 1);
    // On commit the digits are marked anew: Q7 is stored with 7 in the tag, just as P12 was with
    // 12.
    EXPECT_EQ(serialized(handle), u"Q<rxmind>7</rxmind>");
    EXPECT_EQ(window->focusProxy(), nullptr);

    ASSERT_EQ(TKEditLabel(handle, nullptr, -1, 0, 0), 1);
    auto* emptied = static_cast<deqt::OvxLineEdit*>(handle->editor);
    emptied->QLineEdit::setText("");
    emptied->setModified(true);
    // 2 reports that the commit left the text empty, against 1 for an ordinary commit. The call
    // after it answers 0, because no editor is open any more.
    EXPECT_EQ(TKEndEdit(handle, true), 2);
    EXPECT_EQ(serialized(handle), u"");
    EXPECT_EQ(TKEndEdit(handle, true), 0);
}

TEST_F(TextEditorsTest, AnchorsOpenOnlyWhenEditable) {
    // One facet yields two anchors: the first has edit=3, the second no edit attribute.
    setFacet(0, u"x", u"<zkanchor index=0 facet=x edit=3>2.5</zkanchor> <zkanchor index=1 facet=y>7</zkanchor>");
    ASSERT_EQ(TKTextParse(handle, u"v: <zkobject index=0 facet=x></zkobject>"), 1);
    // The label editor refuses the anchor that TKEditText opens below; in the next test one with
    // edit=1 opens for it.
    EXPECT_EQ(TKEditLabel(handle, nullptr, 1, 0, 0), 0);
    EXPECT_EQ(handle->editor, nullptr);
    // Anchor 2 exists but is not editable and anchor 5 does not exist: both answer 0. Below -1,
    // which stands for the whole text, the number is invalid and answers -1.
    EXPECT_EQ(TKEditText(handle, nullptr, 2, &font, nullptr), 0);
    EXPECT_EQ(TKEditText(handle, nullptr, 5, &font, nullptr), 0);
    EXPECT_EQ(TKEditText(handle, nullptr, -2, &font, nullptr), -1);

    ASSERT_EQ(TKEditText(handle, nullptr, 1, &font, nullptr), 1);
    auto* editor = dynamic_cast<deqt::OvxLineEdit*>(handle->editor);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "2.5");
    // The text starts at x = 10 and the anchor follows "v: ", so the editor cannot lie further
    // left.
    EXPECT_GE(editor->x(), 10);
    editor->QLineEdit::setText("3.75");
    editor->setModified(true);
    EXPECT_EQ(TKEndEdit(handle, true), 1);
    // The commit goes to the owner as one store under object 0 and facet x, not into the text's
    // markup.
    ASSERT_EQ(FakeTextOwner::get().stored.size(), 1u);
    EXPECT_EQ(FakeTextOwner::get().stored[0].first, (std::pair<int, std::u16string>{0, u"x"}));
    EXPECT_EQ(FakeTextOwner::get().stored[0].second, u"3.75");
}

// A label showing a formula not typed yet: its anchor, marked for the label
// editor, has no text, yet opens; what is typed shows there as typed (its
// markup characters too) and goes to the object's facet.
TEST_F(TextEditorsTest, AnEmptyEditableLabelAnchorOpensShowsTheTypedTextAndCommitsIt) {
    setFacet(0, u"expr", u"<zkanchor index=0 facet=expr edit=1></zkanchor>");
    ASSERT_EQ(TKTextParse(handle, u"<zkobject index=0 facet=expr></zkobject>"), 1);
    EXPECT_EQ(TKEditLabel(handle, nullptr, 0, 0, 0), 0) << "anchors count from 1";
    EXPECT_EQ(TKEditLabel(handle, nullptr, 2, 0, 0), 0);
    ASSERT_EQ(TKEditLabel(handle, nullptr, 1, 0, 0), 1);
    auto* editor = dynamic_cast<deqt::OvxLineEdit*>(handle->editor);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->anchor, 1);
    EXPECT_EQ(editor->text(), "");
    // Sent as key events, so that the editor sees typing and not a setText. The upper-case
    // character code serves as the key: for a it is that of Qt::Key_A, and the other characters
    // are unchanged.
    for (QChar c : QStringLiteral("2<3&a")) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
    }
    EXPECT_EQ(editor->text(), "2<3&a");
    // The less-than sign and the ampersand are shown as typed instead of being read as markup.
    EXPECT_EQ(handle->layout->plainText(), "2<3&a");
    EXPECT_EQ(serialized(handle), u"<zkobject index=0 facet=expr></zkobject>");
    EXPECT_EQ(TKEndEdit(handle, true), 1);
    ASSERT_EQ(FakeTextOwner::get().stored.size(), 1u);
    EXPECT_EQ(FakeTextOwner::get().stored[0].first, (std::pair<int, std::u16string>{0, u"expr"}));
    // Stored as typed, without escapes.
    EXPECT_EQ(FakeTextOwner::get().stored[0].second, u"2<3&a");
}

TEST_F(TextEditorsTest, RichTextEditorRoundTrip) {
    setFacet(0, u"x", u"1.5");
    ASSERT_EQ(TKTextParse(handle, u"t <zkobject index=0 facet=x></zkobject> end"), 1);
    unsigned char colour[3] = {255, 255, 0};
    ASSERT_EQ(TKEditText(handle, nullptr, -1, &font, colour), 1);
    auto* editor = dynamic_cast<deqt::OvxTextEdit*>(handle->editor);
    ASSERT_NE(editor, nullptr);
    // The editor shows the facet's value where the markup has the object tag.
    EXPECT_EQ(editor->toPlainText(), "t 1.5 end");
    EXPECT_EQ(editor->geometry(), QRect(10, 20, 200, 100));
    EXPECT_EQ(editor->palette().color(QPalette::Base), QColor(255, 255, 0));
    QTextCursor cursor(editor->document());
    cursor.movePosition(QTextCursor::End);
    // Inserted at the very end, behind the object, so that the object itself stays untouched.
    cursor.insertText("!");
    const QString text = editor->text();
    // The editor's text holds the object as an anchor; converting it must give back exactly one
    // object tag, with the attributes in this order and two spaces.
    EXPECT_EQ(deqt::anchorsToObjectTags(text).count("<zkobject  facet=x index=0></zkobject>"), 1) << text.toStdString();
    EXPECT_EQ(TKEndEdit(handle, true), 1);
    EXPECT_TRUE(handle->markup.contains("t <zkobject  facet=x index=0></zkobject> end!")) << handle->markup.toStdString();
    // The value shown must not end up as fixed text, or the object would no longer follow its
    // facet.
    EXPECT_FALSE(handle->markup.contains("1.5"));
}

TEST_F(TextEditorsTest, ReturnKeysAreSwapped) {
    deqt::OvxTextEdit edit(window.get(), 0);
    edit.setText("ab", -1);
    edit.show();
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(&edit, &plain);
    // Plain Return starts no new paragraph; with Control it does, and the count rises to 2.
    EXPECT_EQ(edit.document()->blockCount(), 1);
    QKeyEvent control(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier, "\r");
    QApplication::sendEvent(&edit, &control);
    EXPECT_EQ(edit.document()->blockCount(), 2);

    deqt::OvxTextEdit single(window.get(), deqt::OvxTextEdit::SingleLine);
    single.setText("ab", -1);
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier, "\r");
    QApplication::sendEvent(&single, &again);
    // In a single-line editor even Control with Return leaves one paragraph.
    EXPECT_EQ(single.document()->blockCount(), 1);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Accepted beforehand, so that only the editor can have cleared the flag. An ignored Escape
    // travels on to the parent widget.
    escape.setAccepted(true);
    EXPECT_FALSE(single.event(&escape));
    EXPECT_FALSE(escape.isAccepted());
}

TEST_F(TextEditorsTest, InsertingLeavesTheClipboardAlone) {
    QApplication::clipboard()->setText("keep me");
    ovxtest::pump(50);
    deqt::OvxTextEdit edit(window.get(), 0);
    edit.setText("a", -1);
    // A bullet, a Greek letter and a Chinese character must come through the insertion unchanged.
    ASSERT_TRUE(edit.insertRichText(QString::fromUtf16(u"<b>\u25CF \u03b1\u4e2d</b>")));
    EXPECT_TRUE(edit.toPlainText().contains(QString::fromUtf16(u"\u25CF \u03b1\u4e2d")));
    EXPECT_EQ(QApplication::clipboard()->text(), "keep me");

    deqt::OvxTextEdit single(window.get(), deqt::OvxTextEdit::SingleLine);
    ASSERT_TRUE(single.insertRichText("<p>one</p><p>two</p>"));
    // Two paragraphs went in, but the single-line editor keeps everything in one.
    EXPECT_EQ(single.document()->blockCount(), 1);
    QMimeData data;
    // The HTML has x and y in separate paragraphs, the plain text has them on one line. Whatever
    // is offered, one paragraph must result.
    data.setHtml("<p>x</p><p>y</p>");
    data.setText("x y");
    single.setText("", -1);
    single.insertFromMimeData(&data);
    EXPECT_EQ(single.document()->blockCount(), 1);
    EXPECT_EQ(single.toPlainText(), "x y");

    deqt::OvxLineEdit line(window.get());
    // The line editor refuses rich text and keeps its content as it was.
    EXPECT_FALSE(line.insertRichText("<b>x</b>"));
    EXPECT_EQ(line.text(), "");
}

TEST_F(TextEditorsTest, ContextMenuEntries) {
    deqt::OvxTextEdit edit(window.get(), 0);
    // The caller owns the menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(edit.createPopupMenu(QPoint(1, 1)));
    QStringList titles;
    for (QAction* action : menu->actions()) titles << action->text();
    EXPECT_TRUE(titles.contains("te_font_menu_string"));
    EXPECT_TRUE(titles.contains("te_valign_menu_string"));
    EXPECT_TRUE(titles.contains("te_align_menu_string"));
    EXPECT_FALSE(titles.contains("te_color_menu_string"));
    // With both flags set, neither the font nor the alignment entry appears.
    deqt::OvxTextEdit single(window.get(), deqt::OvxTextEdit::SingleLine | deqt::OvxTextEdit::NoFontEntry);
    std::unique_ptr<QMenu> small(single.createPopupMenu(QPoint(1, 1)));
    titles.clear();
    for (QAction* action : small->actions()) titles << action->text();
    EXPECT_FALSE(titles.contains("te_font_menu_string"));
    EXPECT_FALSE(titles.contains("te_align_menu_string"));
}

TEST_F(TextEditorsTest, ExpressionLineDrawsItself) {
    deqt::OvxLineEdit line(window.get());
    line.anchor = -3;
    // Attached by hand instead of through TKEditLabel, so the handle now refers to an object on
    // this test's stack.
    ASSERT_EQ(deqt::attachTextEditor(handle, &line), 1);
    line.QLineEdit::setText("x_max");
    line.resize(200, 30);
    line.show();
    // The underscore is typed but not shown: five characters in the editor, four in the layout.
    EXPECT_EQ(handle->layout->plainText(), "xmax");
    QPixmap shot = line.grab();
    EXPECT_FALSE(shot.isNull());
    // The caret index of the end of the shown text is the line's end.
    handle->upToDate = 1;
    int paragraph = 0, index = 0;
    // The image only provides a painter to measure with; the width of 1000 keeps the text on one
    // line.
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    handle->layout->layoutToWidth(&painter, 1000);
    painter.end();
    ASSERT_TRUE(handle->layout->hitTest(handle->layout->usedWidth() - 1, 2, false, &paragraph, &index));
    // A point right of the text gives 5, the end of x_max in the editor, and not 4, the end of the
    // shown xmax.
    EXPECT_EQ(deqt::caretIndexAt(handle, handle->layout->usedWidth() + 5, 2, -3, false), 5);
    // The line is destroyed when the test returns, before TearDown destroys the text, so the
    // handle must let go of it first.
    handle->editor = nullptr;
}

}  // namespace

namespace {

TEST_F(TextEditorsTest, EditorLoadsNoFiles) {
    addBitmap(application, u"dot", 3, 2, 255, 0, 0);
    deqt::OvxTextEdit edit(window.get(), 0);
    // The bitmap named dot belongs to the application, so the editor needs it as owner before the
    // text with the images is set.
    edit.topOwner = application;
    edit.setText("<img src=\"/etc/passwd\"><img src=\"file:///etc/hostname\"><img src=\"dot\">", -1);
    edit.resize(100, 50);
    edit.show();
    ovxtest::pump(20);
    // Asking the document for a resource it does not have makes it try to load one, so the checks
    // hold even if painting requested nothing.
    EXPECT_FALSE(edit.document()->resource(QTextDocument::ImageResource, QUrl("/etc/passwd")).isValid());
    EXPECT_FALSE(edit.document()->resource(QTextDocument::ImageResource, QUrl("file:///etc/hostname")).isValid());
    // The counterpart: a name the owner knows does resolve, so the two refusals are not due to
    // images failing altogether.
    EXPECT_TRUE(edit.document()->resource(QTextDocument::ImageResource, QUrl("dot")).isValid());
}

}  // namespace

}  // namespace text_editors_test
