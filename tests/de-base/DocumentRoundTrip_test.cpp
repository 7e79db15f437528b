// A document of base objects saved, read back and saved again is the same,
// byte for byte, in the C locale and under a comma-decimal locale.
#include <ovxbase/DETextKit.h>
#include <ovxbase/DEValues.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include "BaseTesting.h"
#include "CommaLocale.h"

namespace documentroundtrip_test {

using ovxtest::u8;

namespace {

// A text kit that keeps each text's markup as it is.
std::set<std::u16string*>* texts = nullptr;

// Stands in for the text interface class: a text handle is really a pointer to a heap string, and
// markup is stored and written back unparsed. Each live string is also listed in the set behind
// texts, so that pointer must be set before a text is created and stay set until the last one is
// destroyed.
int markupTextInterface(sDEObject*, int message, void* argument) {
    switch (message) {
        case DE_ID_TK_CREATE_TEXT: {
            auto* text = new std::u16string();
            texts->insert(text);
            static_cast<DETkCreateTextInfo*>(argument)->handle = reinterpret_cast<sTKHandle*>(text);
            return 1;
        }
        // Here the argument is the handle itself, not an info record as in the other three
        // messages.
        case DE_ID_TK_DESTROY_TEXT:
            texts->erase(reinterpret_cast<std::u16string*>(argument));
            delete reinterpret_cast<std::u16string*>(argument);
            return 0;
        case DE_ID_TK_PARSE_TEXT: {
            auto* info = static_cast<DETkParseTextInfo*>(argument);
            *reinterpret_cast<std::u16string*>(info->handle) = info->markup != nullptr ? info->markup : u"";
            return 0;
        }
        case DE_ID_TK_SERIALIZE_TEXT: {
            auto* info = static_cast<DETkSerializeTextInfo*>(argument);
            auto* text = reinterpret_cast<std::u16string*>(info->handle);
            // An empty text writes nothing and answers 0; 1 tells the caller that markup was
            // written.
            if (text->empty()) return 0;
            info->out->write(info->out->user, text->c_str(), static_cast<int>(text->size()));
            return 1;
        }
        default:
            return 0;
    }
}

// Runs the test once per parameter: false keeps the current locale, true switches to one with a
// decimal comma, where number code that follows the locale would write 2,5 for 2.5.
class DocumentRoundTrip : public ovxtest::BaseObjectsTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        BaseObjectsTest::SetUp();
        texts = &kitTexts;
        ASSERT_EQ(DERegisterClass(DE_ID_TEXT_INTERFACE, DE_ID_OBJECT, 0, &markupTextInterface), 1);
        if (GetParam()) {
            locale = std::make_unique<ovxtest::ScopedCommaLocale>();
            // Skipping in SetUp leaves out the test body, but TearDown still runs and cleans up.
            if (!locale->active()) GTEST_SKIP() << "no comma-decimal locale installed";
        }
    }
    void TearDown() override {
        // The order matters: the locale is restored first, then the base class destroys the
        // objects, whose texts still need the set behind texts, and only then is the pointer
        // cleared.
        locale.reset();
        BaseObjectsTest::TearDown();
        texts = nullptr;
    }

    // Assigns an id at once, because references between members are looked up by id after reading
    // back.
    sDEObject* member(int classId, sDEObject* owner) {
        sDEObject* object = make(classId, owner);
        DEAssignID(object);
        return object;
    }

    // The document's XML, as UTF-8.
    static std::string save(sDEObject* document) { return saved(document); }

    std::set<std::u16string*> kitTexts;
    std::unique_ptr<ovxtest::ScopedCommaLocale> locale;
};

TEST_P(DocumentRoundTrip, SavesTheSameBytesAfterReadingBack) {
    sDEObject* document = make(ovxtest::kContainerClass);
    sDEObject* accents = member(DE_ID_STRING, document);
    DEProcessMessage(accents, DE_ID_SET_STRING_VALUE,
                     const_cast<char16_t*>(u"\u00e9t\u00e9 \u00e0 Z\u00fcrich \U0001F600 <&> \"'"));
    DEProcessMessage(accents, DE_ID_SET_OBJECT_LABEL, const_cast<char16_t*>(u"s\u00e9"));

    sDEObject* length = member(DE_ID_REAL, document);
    parse(length, DE_ID_VALUE, u"2.5");
    // The middle number is the length dimension: {0, 2, 0} has to appear in the XML as a
    // length_dimension of 2.
    DERealUnitsValueInfo square{0, 2, 0};
    DEProcessMessage(length, DE_ID_SET_REAL_UNITS_VALUE, &square);
    sDEObject* speed = member(DE_ID_REAL, document);
    parse(speed, DE_ID_VALUE, u"-0.125");
    DERealUnitsValueInfo perSecond{0, 1, -1};
    DEProcessMessage(speed, DE_ID_SET_REAL_UNITS_VALUE, &perSecond);
    // The state is set on top of the value, and the saved document must hold both "infinite" and
    // -0.125.
    int infinite = MK_STATE_INFINITE;
    DEProcessMessage(speed, DE_ID_SET_REAL_STATE_VALUE, &infinite);
    DESetObjectStateBits(speed, DE_STATE_NO_DISPLAY | DE_STATE_LOCKED, DE_STATE_NO_DISPLAY | DE_STATE_LOCKED);
    sDEObject* angle = member(DE_ID_REAL, document);
    parse(angle, DE_ID_ANGLE_DIMENSION, u"1");
    parse(angle, DE_ID_VALUE, u"33.75");

    sDEObject* formula = member(DE_ID_EXPRESSION, document);
    DEProcessMessage(formula, DE_ID_SET_EXPRESSION, const_cast<char16_t*>(u"2*sqrt(2)+1.5"));
    sDEObject* color = member(DE_ID_COLOR, document);
    // Mixed case goes in, but the document must show #12ABEF.
    parse(color, DE_ID_VALUE, u"#12abEF");
    sDEObject* flag = member(DE_ID_BOOL, document);
    parse(flag, DE_ID_VALUE, u"true");
    sDEObject* layer = member(DE_ID_LAYER, document);
    parse(layer, DE_ID_VALUE, u"-7");

    sDEObject* text = member(DE_ID_TEXT, document);
    parse(text, DE_ID_VALUE, u"<rxm>Value <zkanchor index=0 facet=x/> \u00b0 &amp;</rxm>");
    sDEObject* quoted[2] = {length, formula};
    ASSERT_EQ(DESetAttribute(text, DE_ID_IN_OBJECTS, 2, quoted), 1);
    sDEObject* ref = member(DE_ID_REF, document);
    ASSERT_EQ(DESetAttribute(ref, DE_ID_TARGET, 1, &accents), 1);
    sDEObject* sequence = member(DE_ID_SEQ, document);
    // The order differs from that of creation, where color came before flag, so a sequence that
    // fell back to document order would change the second save.
    sDEObject* elements[3] = {flag, color, layer};
    ASSERT_EQ(DESetAttribute(sequence, DE_ID_ELEMENTS, 3, elements), 1);

    std::string first = save(document);
    if (std::getenv("OVX_SHOW_DOCUMENT") != nullptr) std::fprintf(stderr, "%s\n", first.c_str());
    // Comparing two saves cannot reveal something lost or misspelled in both, so the first is
    // checked for known pieces. &#128512; is U+1F600 in decimal.
    for (const char* piece :
         {"2.5", "<length_dimension>2</length_dimension>", "<state>infinite</state>",
          "<state>locked no_display</state>", "<angle_dimension>1</angle_dimension>", "33.75", "#12ABEF",
          "&#128512;", "&lt;&amp;&gt;", "2*sqrt(2)+1.5", "-7", "-0.125"})
        EXPECT_NE(first.find(piece), std::string::npos) << piece << "\n" << first;

    sDETreeRep* tree = DEParseTreeRepFromString(first.data(), static_cast<int>(first.size()));
    ASSERT_NE(tree, nullptr) << first;
    sDEObject* copy = make(ovxtest::kContainerClass);
    // 11 is the number of members created above, from accents to sequence.
    EXPECT_EQ(DEParseObjectElements(tree, copy, nullptr), 11);
    // The tree is freed before the second save, so the copy must hold its own data by then.
    DEDestroyTreeRep(tree);
    std::string second = save(copy);
    // The two documents differ only in their own element's id.
    size_t firstBody = first.find('>');
    // Each body starts at the '>' that closes the document's own start tag, which leaves out the
    // id in that tag.
    size_t secondBody = second.find('>');
    ASSERT_NE(firstBody, std::string::npos);
    EXPECT_EQ(first.substr(firstBody), second.substr(secondBody));

    // The members keep their ids when read, so the id of the original reference finds its
    // counterpart in the copy.
    sDEObject* readRef = DEGetMemberByID(copy, DEGetID(ref));
    sDEObject* target = DEDereference(readRef);
    ASSERT_NE(target, nullptr);
    ovxtest::StreamText value;
    DEProcessMessage(target, DE_ID_GET_STRING_VALUE, &value.stream);
    EXPECT_EQ(value.text, u"\u00e9t\u00e9 \u00e0 Z\u00fcrich \U0001F600 <&> \"'");
}

INSTANTIATE_TEST_SUITE_P(Locales, DocumentRoundTrip, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The returned text becomes part of the test's name, for which
                             // GoogleTest accepts only letters, digits and underscores.
                             return info.param ? std::string("CommaLocale") : std::string("CLocale");
                         });

}  // namespace

}  // namespace documentroundtrip_test
