// The text_interface class through the base module's TK exports: handles,
// markup, labels, object attributes, layout, drawing, picking and devices.
#include "text-interface.h"

#include <ovxbase/BaseIds.h>
#include <ovxbase/DETextKit.h>
#include <ovxde/DEIdentifiers.h>

#include "TextKitTesting.h"
#include "text-editor.h"
#include "text-layout.h"

namespace text_interface_test {

namespace {

using ovxtest::TextKitTest;

// Receives what an output stream writes: the pieces joined in order, and the number of write
// calls. The count lets a test tell "nothing was written" from "an empty string was written",
// which look alike in text.
struct Collected {
    std::u16string text;
    int writes = 0;
};

// The user pointer is the Collected that was put beside this function in the sDEOutStream. The
// length bounds the copy, so the text handed over needs no terminating null.
void collect(void* user, const DEWChar* text, int length) {
    auto* c = static_cast<Collected*>(user);
    c->text.append(text, static_cast<std::size_t>(length));
    ++c->writes;
}

class TextInterfaceTest : public TextKitTest {
protected:
    void SetUp() override {
        // The base fixture is set up before the handle is made and torn down after the handle is
        // destroyed; keep that order when adding to either method.
        TextKitTest::SetUp();
        handle = TKCreateText(owner);
        // A fatal failure here makes googletest skip the test body, so tests can use the handle
        // without checking it.
        ASSERT_NE(handle, nullptr);
    }
    void TearDown() override {
        // googletest also runs this after a failed SetUp, when the handle is still null. A test
        // that destroys the handle itself must set the member to null, or it is destroyed a second
        // time here.
        if (handle) TKDestroyText(handle);
        TextKitTest::TearDown();
    }
    // Drops the return code, so a refused call and an empty text both give an empty string. Tests
    // that care about the difference call TKTextSerialize themselves.
    std::u16string serialized() {
        Collected c;
        sDEOutStream out{collect, &c};
        TKTextSerialize(handle, &out);
        return c.text;
    }
    // Reads the text back in its typed form: after "A1B22" is stored with its digits marked up as
    // rxmind elements, this gives "A1B22" again, while serialized() shows the elements.
    std::u16string labelText() {
        Collected c;
        sDEOutStream out{collect, &c};
        TKGetLabelText(handle, &out);
        return c.text;
    }
    sTKHandle* handle = nullptr;
};

// An editor without a widget, as the expression line attaches one.
class FakeEditor : public deqt::TKEditor {
public:
    void setColor(const QColor&) override {}
    void setFont(const QFont&, double) override {}
    // Records the text and the caret exactly as given, so both can be read back from the public
    // fields.
    void setText(const QString& text, int cursor) override {
        value = text;
        caret = cursor;
    }
    bool insertRichText(const QString&) override { return false; }
    int cursorPosition() const override { return caret; }
    // A selection exists only from a selectionStart of 0 on. With the default of -1 the outputs
    // stay untouched, so a caller must look at the result first.
    bool selection(int* start, int* end) const override {
        if (selectionStart < 0) return false;
        *start = selectionStart;
        *end = selectionEnd;
        return true;
    }
    QString text() const override { return value; }
    bool isModified() const override { return modified; }
    QWidget* widget() const override { return nullptr; }
    QString value;
    int caret = -1;
    int selectionStart = -1, selectionEnd = -1;
    // Decides what TKEndEdit does with the editor's text: false makes it answer 0 and store
    // nothing, true makes it store the value.
    bool modified = false;
};

// The text kit's messages belong to the class, so the same message sent to an object, through the
// dispatcher or directly to the procedure, answers 0.
TEST_F(TextInterfaceTest, ClassMessagesOnly) {
    DETkSerializeTextInfo info{handle, nullptr};
    EXPECT_EQ(DEProcessMessage(owner, DE_ID_TK_SERIALIZE_TEXT, &info), 0);
    EXPECT_EQ(deqt::text_interface_proc(owner, DE_ID_TK_CREATE_TEXT, &info), 0);
    EXPECT_EQ(TKSetDefaultFont(handle, nullptr), 0);
    // An identifier the class does not handle answers 0 even with a valid pointer, in contrast to
    // the -1 of the loop below.
    EXPECT_EQ(DEProcessClassMessage(DE_ID_TEXT_INTERFACE, DE_ID_GET_TEXT_FACET, &info), 0);
    // Each of these messages needs its argument structure. A null one answers -1, which a caller
    // can tell from the 0 for an unhandled message.
    for (int message : {DE_ID_TK_CREATE_TEXT, DE_ID_TK_PARSE_TEXT, DE_ID_TK_RENDER_TEXT, DE_ID_TK_GET_BITMAP,
                        DE_ID_TK_DESTROY_TEXT, DE_ID_TK_DESTROY_DEVICE, DE_ID_TK_END_EDIT, DE_ID_TK_SET_FONT})
        EXPECT_EQ(DEProcessClassMessage(DE_ID_TEXT_INTERFACE, message, nullptr), -1) << message;
}

// A fresh handle has no markup, no open edit and no size. The calls answer 0 for "nothing there",
// and -1 stays reserved for bad arguments.
TEST_F(TextInterfaceTest, NewHandleIsEmpty) {
    Collected c;
    sDEOutStream out{collect, &c};
    EXPECT_EQ(TKTextSerialize(handle, &out), 0);
    EXPECT_EQ(TKGetLabelText(handle, &out), 0);
    // Neither call above touched the stream: an empty text causes no write at all, not a write of
    // length 0.
    EXPECT_EQ(c.writes, 0);
    EXPECT_EQ(TKEndEdit(handle, true), 0);
    int width = 0, height = 0;
    // Measuring works without a device, so a null device gives 1. A null width pointer, two lines
    // down, gives -1.
    EXPECT_EQ(TKGetTextBoundingRect(handle, nullptr, &width, &height), 1);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(TKGetTextBoundingRect(handle, nullptr, nullptr, &height), -1);
}

// Covers the three answers of TKTextParse: 1 for stored, 0 for nothing to do and -1 for refused,
// and that a refusal keeps the earlier text.
TEST_F(TextInterfaceTest, ParseStoresAndRefusesBadObjects) {
    const std::u16string markup = u"v = <zkobject index=0 facet=x></zkobject>";
    EXPECT_EQ(TKTextParse(handle, markup.c_str()), 1);
    EXPECT_EQ(TKTextParse(handle, markup.c_str()), 1);
    sTKRenderDevice* device = TKCreateBitmapDevice(100, 30, nullptr);
    ASSERT_NE(device, nullptr);
    int width = 0, height = 0;
    ASSERT_EQ(TKGetTextBoundingRect(handle, device, &width, &height), 1);
    // The same markup answers 0 only now that the text has been laid out. The repeated call above
    // came before any layout and still answered 1.
    EXPECT_EQ(TKTextParse(handle, markup.c_str()), 0);
    Collected c;
    sDEOutStream out{collect, &c};
    EXPECT_EQ(TKTextSerialize(handle, &out), 1);
    // The whole markup arrives in a single write, so a receiver need not join pieces.
    EXPECT_EQ(c.writes, 1);
    EXPECT_EQ(c.text, markup);

    // The element has no end tag. In the next line the first element is well formed and only the
    // second has an attribute without a value, yet the whole text is refused.
    EXPECT_EQ(TKTextParse(handle, u"a <zkobject index=0 facet=x>"), -1);
    EXPECT_EQ(TKTextParse(handle, u"<zkobject index=0></zkobject><zkobject index=></zkobject>"), -1);
    // The refused texts left the stored markup as it was.
    EXPECT_EQ(serialized(), markup);
    EXPECT_EQ(TKTextParse(handle, nullptr), -1);
    EXPECT_EQ(TKDestroyDevice(device), 1);
}

TEST_F(TextInterfaceTest, LabelTextRoundTrip) {
    // Digits after a capital letter are stored as indices: "1" after A and "22" after B each get
    // an rxmind element, and reading the label takes the elements off again.
    EXPECT_EQ(TKSetLabelText(handle, u"A1B22"), 1);
    EXPECT_EQ(serialized(), u"A<rxmind>1</rxmind>B<rxmind>22</rxmind>");
    EXPECT_EQ(labelText(), u"A1B22");
    // A less-than sign is typed text here, so it is stored escaped and comes back plain.
    EXPECT_EQ(TKSetLabelText(handle, u"a<b"), 1);
    EXPECT_EQ(serialized(), u"a&lt;b");
    EXPECT_EQ(labelText(), u"a<b");
    // The two leading spaces do not survive the round trip, the characters outside ASCII do, and a
    // complete zkobject element is kept as an element and not escaped.
    EXPECT_EQ(TKSetLabelText(handle, u"  \u03b1\u25CF\u4e2d <zkobject index=0 facet=x></zkobject>"), 1);
    EXPECT_EQ(labelText(), u"\u03b1\u25CF\u4e2d <zkobject index=0 facet=x></zkobject>");
}

TEST_F(TextInterfaceTest, FacetAttributes) {
    ASSERT_EQ(TKTextParse(handle, u"a <zkobject index=0 facet=x precision=2></zkobject> b "
                                  u"<zkobject index=1 facet=y precision=1></zkobject>"),
              1);
    Collected c;
    sDEOutStream out{collect, &c};
    // The element is picked by index and facet together. Index 0 with facet y finds nothing below,
    // since facet y belongs to the element with index 1, and 0 is the answer.
    EXPECT_EQ(TKGetFacetAttribute(handle, 0, u"x", u"precision", &out), 1);
    EXPECT_EQ(c.text, u"2");
    EXPECT_EQ(TKGetFacetAttribute(handle, 0, nullptr, u"approx", &out), 0);
    EXPECT_EQ(TKGetFacetAttribute(handle, 0, u"y", u"precision", &out), 0);
    // An empty attribute name and a null stream are bad arguments and give -1, unlike the 0 for an
    // attribute that is absent.
    EXPECT_EQ(TKGetFacetAttribute(handle, 0, u"x", u"", &out), -1);
    EXPECT_EQ(TKGetFacetAttribute(handle, 0, u"x", u"precision", nullptr), -1);

    // Only the matching element is rebuilt, with its attributes in key order: facet, index,
    // precision. The second element keeps the order it was written in, index before facet.
    EXPECT_EQ(TKSetFacetAttribute(handle, 0, u"x", u"precision", u"5"), 1);
    EXPECT_EQ(serialized(), u"a <zkobject facet=x index=0 precision=5></zkobject> b "
                            u"<zkobject index=1 facet=y precision=1></zkobject>");
    // Setting changes an attribute that exists and never adds one: the first element has no
    // approx, so the answer is 0. An empty value is refused with -1.
    EXPECT_EQ(TKSetFacetAttribute(handle, 0, u"x", u"approx", u"1"), 0);
    EXPECT_EQ(TKSetFacetAttribute(handle, 0, u"x", u"precision", u""), -1);
    EXPECT_EQ(TKSetFacetAttribute(handle, 3, nullptr, u"precision", u"4"), 0);

    ASSERT_EQ(TKTextParse(handle, u"ok"), 1);
    // Written straight into the handle, because TKTextParse would refuse an element without an end
    // tag. Both attribute calls must notice the broken markup themselves and leave it unchanged.
    handle->markup = QStringLiteral("<zkobject index=0 precision=1>");
    EXPECT_EQ(TKGetFacetAttribute(handle, 0, nullptr, u"precision", &out), -1);
    EXPECT_EQ(TKSetFacetAttribute(handle, 0, nullptr, u"precision", u"3"), -1);
    EXPECT_EQ(handle->markup, QStringLiteral("<zkobject index=0 precision=1>"));
}

TEST_F(TextInterfaceTest, RenderPickAndBitmap) {
    // The object's text is itself an anchor, so what is drawn and picked comes from the owner's
    // answer and not from the stored markup.
    setFacet(0, u"parents", u"<zkanchor index=2 facet=parent>ABCDEFGH</zkanchor>");
    ASSERT_EQ(TKTextParse(handle, u"<zkobject index=0 facet=parents></zkobject>"), 1);
    sTKRenderDevice* device = TKCreateBitmapDevice(200, 40, nullptr);
    ASSERT_NE(device, nullptr);
    DEFontInfo font{};
    DEWChar family[] = u"sans";
    font.family = family;
    font.pointSize = 12;
    EXPECT_EQ(TKSetFont(device, &font, 1.0), 1);
    ASSERT_EQ(TKRenderText(handle, device, 0, 0, 0, 0, 200, 40, false), 1);
    int width = 0, height = 0;
    const unsigned char* pixels = nullptr;
    unsigned char tint[4] = {0, 0, 255, 255};
    ASSERT_EQ(TKGetBitmap(device, &width, &height, &pixels, tint), 1);
    ASSERT_EQ(width, 200);
    int inked = 0;
    // Four bytes to a pixel with alpha as the fourth. Under a tint, undrawn pixels have alpha 0,
    // so this counts the pixels that carry ink; the low bound of 10 keeps the check independent of
    // the font found.
    for (int i = 0; i < width * height; ++i) inked += pixels[i * 4 + 3] > 0;
    EXPECT_GT(inked, 10);

    int index = -1, facet = -1, internalID = 0;
    // The point lies on the start of the anchor's text. The index 2 and the facet come from the
    // anchor's attributes, while internalID is its running number in the text, counted from 1.
    EXPECT_EQ(TKPickTextElement(handle, 3, 5, &index, &facet, &internalID), 1);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(facet, DEGetStringIndex(u"parent", 0));
    EXPECT_EQ(internalID, 1);
    // No anchor is at the far corner. The answer is 0, and the outputs are reset to facet 0 and
    // internalID -1, so values of an earlier pick do not linger.
    EXPECT_EQ(TKPickTextElement(handle, 199, 39, &index, &facet, &internalID), 0);
    EXPECT_EQ(facet, 0);
    EXPECT_EQ(internalID, -1);
    EXPECT_EQ(TKPickTextElement(handle, 3, 5, &index, nullptr, &internalID), -1);

    // Takes the same running number that the pick returned. The text holds one anchor, so number 2
    // answers 0.
    EXPECT_EQ(TKModifyAnchorStyle(handle, 1, 2, 0xff0000), 1);
    EXPECT_EQ(TKModifyAnchorStyle(handle, 2, 2, 0xff0000), 0);
    EXPECT_EQ(TKDestroyDevice(device), 1);
}

// Without an open editor, inserted text is appended to the stored markup at once, but the existing
// layout stays in use until TKInvalidateText.
TEST_F(TextInterfaceTest, InsertWithoutEditorShowsAfterInvalidation) {
    ASSERT_EQ(TKTextParse(handle, u"ab"), 1);
    sTKRenderDevice* device = TKCreateBitmapDevice(300, 30, nullptr);
    int width = 0, height = 0;
    ASSERT_EQ(TKGetTextBoundingRect(handle, device, &width, &height), 1);
    const int before = width;
    EXPECT_EQ(TKInsertText(handle, u" and a much longer tail"), 1);
    EXPECT_EQ(serialized(), u"ab and a much longer tail");
    // Reset so that the next comparison proves the call wrote the width and did not just leave the
    // old value standing.
    width = 0;
    ASSERT_EQ(TKGetTextBoundingRect(handle, device, &width, &height), 1);
    EXPECT_EQ(width, before);
    EXPECT_EQ(TKInvalidateText(handle), 1);
    width = 0;
    ASSERT_EQ(TKGetTextBoundingRect(handle, device, &width, &height), 1);
    EXPECT_GT(width, before);
    EXPECT_EQ(TKInsertHTML(handle, u"<b>x</b>"), 1);
    EXPECT_EQ(serialized(), u"ab and a much longer tail<b>x</b>");
    TKDestroyDevice(device);
}

TEST_F(TextInterfaceTest, BadHandlesAndDevices) {
    // A width of 0 still gives a device that can be destroyed, but measuring or drawing on it
    // answers -1. This differs from a null device, with which measuring works.
    sTKRenderDevice* empty = TKCreateBitmapDevice(0, 10, nullptr);
    ASSERT_NE(empty, nullptr);
    int width = 0, height = 0;
    EXPECT_EQ(TKGetTextBoundingRect(handle, empty, &width, &height), -1);
    EXPECT_EQ(TKRenderText(handle, empty, 0, 0, 0, 0, 10, 10, false), -1);
    EXPECT_EQ(TKDestroyDevice(empty), 1);
    // The device is gone: every use answers -1.
    EXPECT_EQ(TKDestroyDevice(empty), -1);
    DEFontInfo font{};
    EXPECT_EQ(TKSetFont(empty, &font, 1.0), -1);
    const unsigned char* pixels = nullptr;
    EXPECT_EQ(TKGetBitmap(empty, &width, &height, &pixels, nullptr), -1);
    EXPECT_EQ(TKRenderText(handle, empty, 0, 0, 0, 0, 10, 10, false), -1);
    int foreign = 0;
    // An address that no create call returned is refused like a destroyed device.
    EXPECT_EQ(TKDestroyDevice(reinterpret_cast<sTKRenderDevice*>(&foreign)), -1);

    // Keeps the address for the calls below, while the member is set to null so that TearDown does
    // not destroy the handle again.
    sTKHandle* gone = handle;
    EXPECT_EQ(TKDestroyText(handle), 1);
    handle = nullptr;
    int index = 0, facet = 0, internalID = 0;
    Collected c;
    sDEOutStream out{collect, &c};
    EXPECT_EQ(TKDestroyText(gone), -1);
    EXPECT_EQ(TKTextParse(gone, u"x"), -1);
    EXPECT_EQ(TKTextSerialize(gone, &out), -1);
    EXPECT_EQ(TKSetLabelText(gone, u"x"), -1);
    EXPECT_EQ(TKInvalidateText(gone), -1);
    EXPECT_EQ(TKEndEdit(gone, true), -1);
    EXPECT_EQ(TKPickTextElement(gone, 0, 0, &index, &facet, &internalID), -1);
    EXPECT_EQ(TKPickTextElement(nullptr, 0, 0, &index, &facet, &internalID), -1);
    EXPECT_EQ(TKModifyAnchorStyle(gone, 1, 0, 1), -1);
    EXPECT_EQ(deqt::attachTextEditor(gone, nullptr), -1);
}

// The editor's anchor value selects what is edited: -3 an expression line, -2 the label, -1 the
// whole text. The test deletes no editor and does not use one after TKEndEdit, as the handle takes
// it over on attaching.
TEST_F(TextInterfaceTest, AttachedEditorShowsCaretAndCommits) {
    auto* editor = new FakeEditor;
    editor->anchor = -3;
    editor->value = "x_max";
    editor->caret = 5;
    ASSERT_EQ(deqt::attachTextEditor(handle, editor), 1);
    EXPECT_EQ(editor->handle, handle);
    // The layout must be built before it is read. It shows the editor's text and not the stored
    // markup, with the underscore of "x_max" turned into a subscript.
    deqt::ensureLayout(handle);
    EXPECT_EQ(handle->layout->plainText(), "xmax");
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(deqt::caretRectOfText(handle, &x, &y, &w, &h), 1);
    // Caret 5 in the typed "x_max" has one underscore before it, which the display drops, so the
    // caret stands at 4 in "xmax".
    EXPECT_EQ(handle->layout->caret(), 4);
    EXPECT_EQ(w, 1);
    EXPECT_GT(h, 0);
    // Not modified: nothing is stored.
    EXPECT_EQ(TKEndEdit(handle, true), 0);
    EXPECT_EQ(handle->editor, nullptr);
    EXPECT_EQ(handle->layout->caret(), -1);

    ASSERT_EQ(TKSetLabelText(handle, u"P1"), 1);
    auto* label = new FakeEditor;
    label->anchor = -2;
    label->modified = true;
    ASSERT_EQ(deqt::attachTextEditor(handle, label), 1);
    // Ending a modified label edit answers 2, where the whole-text edit below answers 1. The
    // editor's value is empty, so the earlier "P1" is replaced by an empty text.
    EXPECT_EQ(TKEndEdit(handle, true), 2);
    EXPECT_EQ(serialized(), u"");

    auto* whole = new FakeEditor;
    whole->anchor = -1;
    whole->modified = true;
    // The anchor is how an object element looks while being edited. On commit it turns back into
    // the element, and the shown 1.5 is dropped.
    whole->value = "t <a name=\"qvid=1 facet=x index=0\">1.5</a>";
    ASSERT_EQ(deqt::attachTextEditor(handle, whole), 1);
    EXPECT_EQ(TKEndEdit(handle, true), 1);
    EXPECT_EQ(serialized(), u"t <zkobject facet=x index=0></zkobject>");

    // Destroying the handle discards an open edit.
    ASSERT_EQ(deqt::attachTextEditor(handle, new FakeEditor), 1);
}

}  // namespace

}  // namespace text_interface_test
