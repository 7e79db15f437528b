// The text class over a small fake text kit that keeps each text's markup.
#include <ovxbase/DETextKit.h>
#include <ovxbase/DEValues.h>

#include <memory>
#include <set>

#include "BaseTesting.h"

namespace text_test {

using ovxtest::u8;

namespace {

// Keeps the address of each text that has been created and not yet destroyed, so a test can count
// the live ones. Texts left over are freed with the kit, and a leak in the tested class is
// reported by TearDown instead.
struct FakeKit {
    std::set<std::u16string*> texts;
    int invalidations = 0;
    ~FakeKit() {
        for (std::u16string* text : texts) delete text;
    }
};
// The message procedure is a plain function and cannot carry a fixture, so it reaches the current
// kit through this pointer. It is set just for the length of a test.
FakeKit* kit = nullptr;

int fakeTextInterface(sDEObject*, int message, void* argument) {
    switch (message) {
        case DE_ID_TK_CREATE_TEXT: {
            auto* text = new std::u16string();
            kit->texts.insert(text);
            static_cast<DETkCreateTextInfo*>(argument)->handle = reinterpret_cast<sTKHandle*>(text);
            return 1;
        }
        case DE_ID_TK_DESTROY_TEXT: {
            // The argument here is the handle itself, not a struct around it as in the other
            // cases.
            auto* text = reinterpret_cast<std::u16string*>(argument);
            // The set is asked before anything is deleted. A handle that is unknown or already
            // destroyed answers -1 and its memory is not touched.
            if (kit->texts.erase(text) == 0) return -1;
            delete text;
            return 0;
        }
        case DE_ID_TK_PARSE_TEXT: {
            // Null markup is stored as an empty text, since a std::u16string cannot be assigned
            // from a null pointer.
            auto* info = static_cast<DETkParseTextInfo*>(argument);
            *reinterpret_cast<std::u16string*>(info->handle) = info->markup != nullptr ? info->markup : u"";
            return 0;
        }
        case DE_ID_TK_SERIALIZE_TEXT: {
            auto* info = static_cast<DETkSerializeTextInfo*>(argument);
            auto* text = reinterpret_cast<std::u16string*>(info->handle);
            // Answering 0 without writing is how the text class learns that there is nothing to
            // save.
            if (text->empty()) return 0;
            info->out->write(info->out->user, text->c_str(), static_cast<int>(text->size()));
            return 1;
        }
        case DE_ID_TK_INVALIDATE_TEXT:
            ++kit->invalidations;
            return 0;
        default:
            return 0;
    }
}

class Text : public ovxtest::BaseObjectsTest {
protected:
    void SetUp() override {
        BaseObjectsTest::SetUp();
        // Set before any text can be created, as the interface procedure uses the pointer without
        // checking it.
        kit = &fake;
        ASSERT_EQ(DERegisterClass(DE_ID_TEXT_INTERFACE, DE_ID_OBJECT, 0, &fakeTextInterface), 1);
    }
    void TearDown() override {
        // The base class goes first because destroying its objects sends messages to the kit. Only
        // then can the set be expected to be empty and the pointer be cleared.
        BaseObjectsTest::TearDown();
        EXPECT_TRUE(fake.texts.empty()) << "every text handle is destroyed with its object";
        kit = nullptr;
    }
    std::string facet(sDEObject* text, int index, const char16_t* name, int* answer = nullptr) {
        ovxtest::StreamText out;
        DEGetTextFacetInfo info{};
        info.index = index;
        info.facet = name;
        info.out = &out.stream;
        int result = DEProcessMessage(text, DE_ID_GET_TEXT_FACET, &info);
        if (answer != nullptr) *answer = result;
        return u8(out.text);
    }
    // The name becomes the object's ID, which is how a text finds language strings. Tests can thus
    // add a word between two questions and see the answer change.
    sDEObject* namedString(const char16_t* name, const char16_t* value) {
        sDEObject* string = make(DE_ID_STRING);
        EXPECT_EQ(DEAssignSpecificID(string, DEGetStringIndex(name, 1)), 1);
        DEProcessMessage(string, DE_ID_SET_STRING_VALUE, const_cast<char16_t*>(value));
        return string;
    }
    FakeKit fake;
};

TEST_F(Text, KeepsItsMarkupInTheTextKit) {
    sDEObject* text = make(DE_ID_TEXT);
    EXPECT_TRUE(isDefined(text));
    EXPECT_EQ(fake.texts.size(), 1u);
    EXPECT_NE(de::getTextHandle(text), nullptr);
    int answer = -5;
    EXPECT_EQ(valueElements(text, &answer), "") << "an empty text writes nothing at all";
    EXPECT_EQ(answer, 0);
    // A text answers 0 to its value, where an int or a string answers 1.
    EXPECT_EQ(parse(text, DE_ID_VALUE, u"<b>bold</b> &amp;"), 0);
    // Saving escapes the markup once more: the &amp; in the text becomes &amp;amp; so that reading
    // the element gives back the original.
    EXPECT_EQ(valueElements(text), "<value>&lt;b&gt;bold&lt;/b&gt; &amp;amp;</value>");
    DEDestroyObject(text);
    EXPECT_TRUE(fake.texts.empty());
}

TEST_F(Text, QuotesItsObjectsByIndexModuloTheirCount) {
    sDEObject* text = make(DE_ID_TEXT);
    int answer = -5;
    // With no objects there is no count to divide by, so the question has to be answered before
    // the index is reduced.
    facet(text, 0, u"type", &answer);
    EXPECT_EQ(answer, 0) << "nothing quoted";
    sDEObject* quoted[3] = {make(DE_ID_REAL), make(DE_ID_EXPRESSION), make(DE_ID_REAL)};
    ASSERT_EQ(DESetAttribute(text, DE_ID_IN_OBJECTS, 3, quoted), 1);
    ASSERT_EQ(DEProcessMessage(quoted[1], DE_ID_SET_EXPRESSION, const_cast<char16_t*>(u"1+2")), 1);
    double value = 7;
    DEProcessMessage(quoted[2], DE_ID_SET_REAL_DOUBLE_VALUE, &value);
    // Three objects are quoted, and a negative index counts back from the end: -1 and -4 both give
    // 2, as does 5. The smallest int leaves the remainder -2, which becomes 1. It is written as a
    // difference because 2147483648 does not fit an int.
    const struct {
        int index;
        const char* expected;
    } cases[] = {
        {-1, "<rxmex>7</rxmex>"}, {2, "<rxmex>7</rxmex>"},  {-4, "<rxmex>7</rxmex>"},
        {5, "<rxmex>7</rxmex>"},  {-2147483647 - 1, "(?)"},  // element 1, which has no facet x
    };
    for (const auto& c : cases) EXPECT_EQ(facet(text, c.index, u"x"), c.expected) << c.index;
    // The expression is not quoted as bare text but wrapped in an anchor that marks it as
    // editable.
    EXPECT_EQ(facet(text, 1, u"expr"), "<zkanchor index=0 facet=expr edit=1>1+2</zkanchor>");
}

TEST_F(Text, DescribesAQuotedObjectWithoutAFacetOfItsOwn) {
    sDEObject* text = make(DE_ID_TEXT);
    sDEObject* quoted = make(DE_ID_REAL);
    ASSERT_EQ(DESetAttribute(text, DE_ID_IN_OBJECTS, 1, &quoted), 1);
    // Neither the real nor any language string knows this facet, so the placeholder is written.
    EXPECT_EQ(facet(text, 0, u"nothing_known"), "(?)");
    namedString(u"this_real_string", u"this real");
    // The label is looked up by the class of the quoted object, here in this_real_string.
    EXPECT_EQ(facet(text, 0, u"the_type_label"), "this real");
    namedString(u"the_point_string", u"the point");
    // A facet starting with "the" is looked up under its own name with _string added, whatever the
    // class: a real is described as a point here.
    EXPECT_EQ(facet(text, 0, u"the_point"), "the point");
}

TEST_F(Text, QuotedObjectsInvalidateTheLayout) {
    sDEObject* text = make(DE_ID_TEXT);
    sDEObject* quoted = make(DE_ID_INT);
    // Making the text may already have invalidated it, so the counts are compared with this one.
    // Quoting an object adds one, and a change of that object, once linked, adds another.
    int before = fake.invalidations;
    ASSERT_EQ(DESetAttribute(text, DE_ID_IN_OBJECTS, 1, &quoted), 1);
    EXPECT_EQ(fake.invalidations, before + 1);
    EXPECT_GE(DEProcessMessage(text, DE_ID_CREATE_LINKS, nullptr), 0);
    int value = 4;
    DEProcessMessage(quoted, DE_ID_SET_INT_VALUE, &value);
    EXPECT_EQ(fake.invalidations, before + 2);
}

}  // namespace

}  // namespace text_test
