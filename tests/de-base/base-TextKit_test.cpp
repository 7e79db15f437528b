// The text-kit facade against a recording text_interface: each export sends
// its record (or its bare handle) and returns the answer.
#include <ovxbase/DETextKit.h>

#include <functional>

#include "BaseTesting.h"

namespace base_textkit_test {

namespace {

// What the fake text_interface saw and answers.
struct FakeTextKit {
    // Holds the latest message only; a later call overwrites it, while calls keeps counting.
    int message = 0;
    int answer = 0;
    // Gets the raw argument, which is a record for some messages and the bare handle or device for
    // others, so a check must match the message it is set for.
    std::function<void(void*)> check;  // runs on the record while it lives
    std::function<void(void*)> fill;   // writes the out fields
    int calls = 0;
};
// A message procedure is a plain function with no user pointer, so it reaches the running test's
// state through this global. It is null outside a test.
FakeTextKit* fake = nullptr;

// Stands in for the class procedure. The facade's messages arrive without an object; one that
// carries an object, or comes while no test is active, is answered with -1 and not counted.
int fakeTextInterface(sDEObject* object, int message, void* argument) {
    if (object != nullptr || fake == nullptr) return -1;
    ++fake->calls;
    fake->message = message;
    // The check runs before the fill, so it sees the record as the export sent it, for example
    // with a handle that is still null.
    if (fake->check) fake->check(argument);
    if (fake->fill) fake->fill(argument);
    return fake->answer;
}

// Fixture that points the global at its own state for the length of one test. gtest builds a new
// fixture object for each test, so counts, answers and callbacks start empty.
class TextKit : public ovxtest::BaseObjectsTest {
protected:
    void SetUp() override {
        BaseObjectsTest::SetUp();
        fake = &state;
    }
    void TearDown() override {
        // Cleared before the base class tears down, because the stored callbacks may refer to
        // locals of a test body that has already returned. Messages sent during teardown then get
        // -1 instead of running them.
        fake = nullptr;
        BaseObjectsTest::TearDown();
    }
    // Kept out of SetUp because one test needs the class to be absent. A test that expects answers
    // calls this before its first export.
    void registerFake() {
        ASSERT_EQ(DERegisterClass(DE_ID_TEXT_INTERFACE, DE_ID_OBJECT, 0, &fakeTextInterface), 1);
    }
    FakeTextKit state;
};

// Made-up addresses that are only compared and never followed. They differ, so a handle passed
// where a device belongs would be noticed.
sTKHandle* const kHandle = reinterpret_cast<sTKHandle*>(0x1234);
sTKRenderDevice* const kDevice = reinterpret_cast<sTKRenderDevice*>(0x5678);

// The class is not registered here, so there is nobody to answer: exports that return a pointer
// give null and the others give -1.
TEST_F(TextKit, WithoutTheTextKitEveryCallFails) {
    EXPECT_EQ(TKCreateText(root), nullptr);
    EXPECT_EQ(TKTextParse(kHandle, u"x"), -1);
    EXPECT_EQ(TKCreateBitmapDevice(4, 4, nullptr), nullptr);
    EXPECT_EQ(TKDestroyText(kHandle), -1);
    EXPECT_EQ(state.calls, 0);
}

TEST_F(TextKit, CreatorsGiveTheHandleOnlyForTheirSuccessAnswer) {
    registerFake();
    // The fill writes the handle whatever the answer is, so a null result below can only come from
    // the export's look at the answer.
    state.fill = [](void* argument) { static_cast<DETkCreateTextInfo*>(argument)->handle = kHandle; };
    state.check = [this](void* argument) {
        auto* info = static_cast<DETkCreateTextInfo*>(argument);
        EXPECT_EQ(info->handle, nullptr);
        EXPECT_EQ(info->object, root);
    };
    // For a text only the answer 1 counts as success. With 2 the handle is filled in just the
    // same, yet the caller gets null.
    state.answer = 1;
    EXPECT_EQ(TKCreateText(root), kHandle);
    state.answer = 2;
    EXPECT_EQ(TKCreateText(root), nullptr);
    EXPECT_EQ(state.message, DE_ID_TK_CREATE_TEXT);

    // The old check reads the argument as a text record, so it has to go before a message with a
    // different record is sent.
    state.check = nullptr;
    state.fill = [](void* argument) { static_cast<DETkCreateBitmapDeviceInfo*>(argument)->device = kDevice; };
    // For a bitmap device the positive answer 7 is as good as 1, unlike for a text; 0 and -1 both
    // give null although the device was filled in.
    state.answer = 7;
    EXPECT_EQ(TKCreateBitmapDevice(4, 4, nullptr), kDevice);
    state.answer = 0;
    EXPECT_EQ(TKCreateBitmapDevice(4, 4, nullptr), nullptr);
    state.answer = -1;
    EXPECT_EQ(TKCreateBitmapDevice(4, 4, nullptr), nullptr);
}

// One row per export: the call, its message and a check of the record.
struct Row {
    // Used as the trace label, so a failure inside the shared loop names its export.
    const char* name;
    int message;
    // Wraps the export so that every row returns an int. The two creators turn their pointer into
    // 1 or 0, which is why the loop treats them apart.
    std::function<int()> call;
    std::function<void(void*)> check;
};

TEST_F(TextKit, EveryRecordReachesTheTextKitFieldByField) {
    registerFake();
    sDEObject* view = make(ovxtest::kContainerClass);
    // The rows capture these locals by reference and compare their addresses, so they must live as
    // long as the rows do. The fake never writes through them here.
    int width = 10, height = 20, index = 0, facet = 0, internalID = 0;
    const unsigned char* pixels = nullptr;
    unsigned char color[3] = {1, 2, 3};
    unsigned char tint[4] = {4, 5, 6, 7};
    unsigned char background[4] = {9, 9, 9, 0};
    DEFontInfo font{nullptr, 12, 3};
    ovxtest::StreamText out;
    const char16_t* markup = u"<b>m</b>";

    const Row rows[] = {
        {"TKCreateText", DE_ID_TK_CREATE_TEXT, [&] { return TKCreateText(view) ? 1 : 0; },
         [&](void* a) {
             auto* r = static_cast<DETkCreateTextInfo*>(a);
             // A creator's record goes out with a null handle and comes back with it filled in, so
             // both the input and the empty output field are checked.
             EXPECT_EQ(r->handle, nullptr);
             EXPECT_EQ(r->object, view);
         }},
        {"TKTextParse", DE_ID_TK_PARSE_TEXT, [&] { return TKTextParse(kHandle, markup); },
         [&](void* a) {
             auto* r = static_cast<DETkParseTextInfo*>(a);
             EXPECT_EQ(r->handle, kHandle);
             // Compared as a pointer, not as text: the record carries the caller's own string.
             EXPECT_EQ(r->markup, markup);
         }},
        {"TKTextSerialize", DE_ID_TK_SERIALIZE_TEXT, [&] { return TKTextSerialize(kHandle, &out.stream); },
         [&](void* a) {
             auto* r = static_cast<DETkSerializeTextInfo*>(a);
             EXPECT_EQ(r->handle, kHandle);
             EXPECT_EQ(r->out, &out.stream);
         }},
        {"TKGetTextBoundingRect", DE_ID_TK_GET_TEXT_BOUNDING_RECT,
         [&] { return TKGetTextBoundingRect(kHandle, kDevice, &width, &height); },
         [&](void* a) {
             auto* r = static_cast<DETkGetTextBoundingRectInfo*>(a);
             EXPECT_EQ(r->handle, kHandle);
             EXPECT_EQ(r->device, kDevice);
             EXPECT_EQ(r->width, &width);
             EXPECT_EQ(r->height, &height);
         }},
        {"TKRenderText", DE_ID_TK_RENDER_TEXT,
         [&] { return TKRenderText(kHandle, kDevice, 1, 2, 3, 4, 5, 6, true); },
         [&](void* a) {
             auto* r = static_cast<DETkRenderTextInfo*>(a);
             EXPECT_EQ(r->handle, kHandle);
             EXPECT_EQ(r->device, kDevice);
             // The six numbers 1 to 6 all differ, so two swapped position or clip arguments would
             // fail.
             EXPECT_EQ(r->x, 1);
             EXPECT_EQ(r->y, 2);
             EXPECT_EQ(r->clipX, 3);
             EXPECT_EQ(r->clipY, 4);
             EXPECT_EQ(r->clipWidth, 5);
             EXPECT_EQ(r->clipHeight, 6);
             EXPECT_TRUE(r->showCursor);
         }},
        {"TKEditText", DE_ID_TK_EDIT_TEXT, [&] { return TKEditText(kHandle, view, -1, &font, color); },
         [&](void* a) {
             auto* r = static_cast<DETkEditTextInfo*>(a);
             EXPECT_EQ(r->handle, kHandle);
             EXPECT_EQ(r->view, view);
             // The negative value must arrive unchanged; the facade does not turn it away.
             EXPECT_EQ(r->qvid, -1);
             EXPECT_EQ(r->font, &font);
             EXPECT_EQ(r->color, color);
         }},
        {"TKEditLabel", DE_ID_TK_EDIT_LABEL, [&] { return TKEditLabel(kHandle, view, -3, 40, 50); },
         [&](void* a) {
             auto* r = static_cast<DETkEditLabelInfo*>(a);
             EXPECT_EQ(r->handle, kHandle);
             EXPECT_EQ(r->view, view);
             EXPECT_EQ(r->anchor, -3);
             EXPECT_EQ(r->x, 40);
             EXPECT_EQ(r->y, 50);
         }},
        {"TKEndEdit", DE_ID_TK_END_EDIT, [&] { return TKEndEdit(kHandle, true); },
         [&](void* a) {
             auto* r = static_cast<DETkEndEditInfo*>(a);
             EXPECT_EQ(r->handle, kHandle);
             EXPECT_TRUE(r->commit);
         }},
        {"TKInsertText", DE_ID_TK_INSERT_TEXT, [&] { return TKInsertText(kHandle, markup); },
         [&](void* a) {
             auto* r = static_cast<DETkInsertTextInfo*>(a);
             EXPECT_EQ(r->handle, kHandle);
             EXPECT_EQ(r->text, markup);
         }},
        {"TKInsertHTML", DE_ID_TK_INSERT_HTML, [&] { return TKInsertHTML(kHandle, markup); },
         [&](void* a) {
             auto* r = static_cast<DETkInsertHtmlInfo*>(a);
             EXPECT_EQ(r->handle, kHandle);
             EXPECT_EQ(r->html, markup);
         }},
        {"TKPickTextElement", DE_ID_TK_PICK_TEXT_ELEMENT,
         [&] { return TKPickTextElement(kHandle, 7, 8, &index, &facet, &internalID); },
         [&](void* a) {
             auto* r = static_cast<DETkPickTextElementInfo*>(a);
             EXPECT_EQ(r->handle, kHandle);
             EXPECT_EQ(r->x, 7);
             EXPECT_EQ(r->y, 8);
             EXPECT_EQ(r->index, &index);
             EXPECT_EQ(r->facet, &facet);
             EXPECT_EQ(r->internalID, &internalID);
         }},
        {"TKSetFont", DE_ID_TK_SET_FONT, [&] { return TKSetFont(kDevice, &font, 1.5); },
         [&](void* a) {
             auto* r = static_cast<DETkSetFontInfo*>(a);
             EXPECT_EQ(r->device, kDevice);
             EXPECT_EQ(r->font, &font);
             // 1.5 has an exact binary form, so plain equality is enough.
             EXPECT_EQ(r->scale, 1.5);
         }},
        {"TKCreateBitmapDevice", DE_ID_TK_CREATE_BITMAP_DEVICE,
         [&] { return TKCreateBitmapDevice(30, 40, background) ? 1 : 0; },
         [&](void* a) {
             auto* r = static_cast<DETkCreateBitmapDeviceInfo*>(a);
             EXPECT_EQ(r->width, 30);
             EXPECT_EQ(r->height, 40);
             EXPECT_EQ(r->background, background);
             EXPECT_EQ(r->device, nullptr);
         }},
        {"TKGetBitmap", DE_ID_TK_GET_BITMAP,
         [&] { return TKGetBitmap(kDevice, &width, &height, &pixels, tint); },
         [&](void* a) {
             auto* r = static_cast<DETkGetBitmapInfo*>(a);
             EXPECT_EQ(r->device, kDevice);
             EXPECT_EQ(r->width, &width);
             EXPECT_EQ(r->height, &height);
             EXPECT_EQ(r->pixels, &pixels);
             EXPECT_EQ(r->tint, tint);
         }},
        {"TKSetLabelText", DE_ID_TK_SET_LABEL_TEXT, [&] { return TKSetLabelText(kHandle, markup); },
         [&](void* a) {
             auto* r = static_cast<DETkSetLabelTextInfo*>(a);
             EXPECT_EQ(r->handle, kHandle);
             EXPECT_EQ(r->text, markup);
         }},
        {"TKGetLabelText", DE_ID_TK_GET_LABEL_TEXT, [&] { return TKGetLabelText(kHandle, &out.stream); },
         [&](void* a) {
             auto* r = static_cast<DETkGetLabelTextInfo*>(a);
             EXPECT_EQ(r->handle, kHandle);
             EXPECT_EQ(r->out, &out.stream);
         }},
        {"TKSetDefaultFont", DE_ID_TK_SET_DEFAULT_FONT, [&] { return TKSetDefaultFont(kHandle, &font); },
         [&](void* a) {
             auto* r = static_cast<DETkSetDefaultFontInfo*>(a);
             EXPECT_EQ(r->handle, kHandle);
             EXPECT_EQ(r->font, &font);
         }},
        {"TKSetFacetAttribute", DE_ID_TK_SET_FACET_ATTRIBUTE,
         [&] { return TKSetFacetAttribute(kHandle, 2, nullptr, u"color", u"red"); },
         [&](void* a) {
             auto* r = static_cast<DETkSetFacetAttributeInfo*>(a);
             EXPECT_EQ(r->handle, kHandle);
             EXPECT_EQ(r->index, 2);
             EXPECT_EQ(r->facet, nullptr);
             // Compared by content, because two equal string literals need not share one address.
             // The facet above is null and must stay null.
             EXPECT_EQ(std::u16string(r->attribute), u"color");
             EXPECT_EQ(std::u16string(r->value), u"red");
         }},
        {"TKGetFacetAttribute", DE_ID_TK_GET_FACET_ATTRIBUTE,
         [&] { return TKGetFacetAttribute(kHandle, -1, u"x", u"color", &out.stream); },
         [&](void* a) {
             auto* r = static_cast<DETkGetFacetAttributeInfo*>(a);
             EXPECT_EQ(r->handle, kHandle);
             EXPECT_EQ(r->index, -1);
             EXPECT_EQ(std::u16string(r->facet), u"x");
             EXPECT_EQ(std::u16string(r->attribute), u"color");
             EXPECT_EQ(r->out, &out.stream);
         }},
        {"TKModifyAnchorStyle", DE_ID_TK_MODIFY_ANCHOR_STYLE,
         [&] { return TKModifyAnchorStyle(kHandle, 5, 2, 0xABCDu); },
         [&](void* a) {
             auto* r = static_cast<DETkModifyAnchorStyleInfo*>(a);
             EXPECT_EQ(r->handle, kHandle);
             EXPECT_EQ(r->qvid, 5);
             EXPECT_EQ(r->styleKind, 2);
             EXPECT_EQ(r->value, 0xABCDu);
         }},
        // The three exports that pass the handle or the device itself.
        {"TKDestroyText", DE_ID_TK_DESTROY_TEXT, [&] { return TKDestroyText(kHandle); },
         [&](void* a) { EXPECT_EQ(a, kHandle); }},
        {"TKInvalidateText", DE_ID_TK_INVALIDATE_TEXT, [&] { return TKInvalidateText(kHandle); },
         [&](void* a) { EXPECT_EQ(a, kHandle); }},
        {"TKDestroyDevice", DE_ID_TK_DESTROY_DEVICE, [&] { return TKDestroyDevice(kDevice); },
         [&](void* a) { EXPECT_EQ(a, kDevice); }},
    };
    // Twenty rows pass a record and three pass a bare pointer. The number has to be changed
    // together with the table.
    static_assert(sizeof rows / sizeof rows[0] == 23, "every export");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Reset for each row, so the expected count of 1 means exactly one message per export.
        state.calls = 0;
        state.check = row.check;
        state.answer = 1;
        int answer = row.call();
        EXPECT_EQ(state.calls, 1);
        EXPECT_EQ(state.message, row.message);
        // The creators are left out because no fill is set in this test: their handle stays null
        // and their row gives 0 even though the answer is 1.
        if (row.message != DE_ID_TK_CREATE_TEXT && row.message != DE_ID_TK_CREATE_BITMAP_DEVICE) {
            EXPECT_EQ(answer, 1);
            // A value that is neither success nor the usual -1 shows that the facade hands back
            // the answer itself. This second call tests only the result, so the check is dropped.
            state.answer = -7;
            state.check = nullptr;
            EXPECT_EQ(row.call(), -7) << "the answer comes back";
        }
    }
}

TEST_F(TextKit, GetTextHandleAsksTheObject) {
    registerFake();
    state.answer = 1;
    // The fill runs for every message from here on, but only the create message carries a record
    // with this handle field. The message is stored before the fill runs, so it can be tested
    // here.
    state.fill = [](void* argument) {
        if (argument != nullptr && fake->message == DE_ID_TK_CREATE_TEXT)
            static_cast<DETkCreateTextInfo*>(argument)->handle = kHandle;
    };
    // Made after the fake is registered and primed, so that the text can obtain kHandle whenever
    // it asks for one.
    sDEObject* text = make(DE_ID_TEXT);
    EXPECT_EQ(de::getTextHandle(text), kHandle);
    // An object that is not a text and a null object both give null, so callers may ask without
    // testing the class first.
    EXPECT_EQ(de::getTextHandle(root), nullptr);
    EXPECT_EQ(de::getTextHandle(nullptr), nullptr);
}

}  // namespace

}  // namespace base_textkit_test
