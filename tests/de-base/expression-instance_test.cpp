// expression_instance: variables read from facets of the inputs, results
// and their states, the description and editing of constant formulas; and
// real_facet_of_object, which exposes one facet as a real.
#include <ovxbase/DEHelpers.h>
#include <ovxde/DEMathKernel.h>
#include <ovxmk/MKReals.h>

#include <string>

#include "RelationScene.h"
#include "WideText.h"

namespace expression_instance_test {

using namespace ovxtest;

namespace {

// A class answering get_real_facet with 10 for "x", 20 for "y", and a
// length unit; "inf" is infinite; other facets are unknown.
struct FacetSource {
    static int classId() { return DEGetStringIndex(u"facet_source", 1); }
    // A null object and every other message go on to object_proc, so this class adds nothing but
    // the facets.
    static int proc(sDEObject* object, int message, void* argument) {
        if (object == nullptr || message != DE_ID_GET_REAL_FACET)
            return object_proc(object, message, argument);
        auto* info = static_cast<DEGetRealFacetInfo*>(argument);
        // A missing facet name becomes the empty text, which matches no known facet and so answers
        // 0.
        const std::u16string facet = info->facet ? info->facet : u"";
        // For "inf" this stays 0 and only the state tells that the value is infinite, so a reader
        // must look at the state before the number.
        double value = 0;
        if (facet == u"x")
            value = 10;
        else if (facet == u"y")
            value = 20;
        else if (facet == u"inf")
            info->state = 1;
        else
            return 0;
        // info->value is a real of the math kernel, not a double, so it is filled through the
        // kernel's own function, fetched by its slot.
        auto set = DEMathKernelFunction<decltype(&MKSetRealDoubleValue)>(DEGetMathKernelInstance(),
                                                                         MK_SLOT_MKSetRealDoubleValue);
        set(value, info->value);
        // Set for each known facet, "inf" included; the last test reads it back as the unit of the
        // real.
        info->lengthDimension = 1;
        return 1;
    }
    static bool registerClass() { return DERegisterClass(classId(), DE_ID_OBJECT, 0, &proc) > 0; }
};

// Wires one expression and the inputs a and b, in this order, to an expression_instance that
// writes to out. Tests change the formula or the inputs and run the relation again.
class ExpressionInstance : public RelationScene {
protected:
    void SetUp() override {
        RelationScene::SetUp();
        // Registration has to come before the first DECreateObject with this class id; if it
        // fails, the assertion ends the set-up.
        ASSERT_TRUE(FacetSource::registerClass());
        a = DECreateObject(FacetSource::classId(), document, nullptr);
        b = DECreateObject(FacetSource::classId(), document, nullptr);
        setDefined(a);
        setDefined(b);
        expression = DECreateObject(DE_ID_EXPRESSION, document, nullptr);
        instance = relation(DE_ID_EXPRESSION_INSTANCE);
        out = makeReal(document, 0.0);
        set(instance, DE_ID_IN_EXPRESSION, {expression});
        set(instance, DE_ID_IN_OBJECTS, {a, b});
        set(instance, DE_ID_OUT_REAL, {out});
    }
    // Only replaces the text in the shared expression. A test that reads out has to run the
    // instance afterwards.
    void formula(const DEWChar* text) {
        DEProcessMessage(expression, DE_ID_SET_EXPRESSION, const_cast<DEWChar*>(text));
    }
    // -1 is none of the states the tests expect, so a message that leaves it untouched is noticed.
    int state() {
        int s = -1;
        DEProcessMessage(out, DE_ID_GET_REAL_STATE_VALUE, &s);
        return s;
    }
    double value() {
        double v = -1;
        DEProcessMessage(out, DE_ID_GET_REAL_DOUBLE_VALUE, &v);
        return v;
    }
    // Whether the facet was found is not reported, so a test sees just the text that was appended.
    std::string facet(sDEObject* object, const DEWChar* name) {
        std::u16string text;
        de::appendTextFacet(object, name, text);
        return u8(text);
    }

    // GoogleTest builds a new fixture for each test, so these start as null and no formula or link
    // carries over.
    sDEObject* a = nullptr;
    sDEObject* b = nullptr;
    sDEObject* expression = nullptr;
    sDEObject* instance = nullptr;
    sDEObject* out = nullptr;
};

// A variable without a facet reads "x": $0+$1 is 10+10 = 20, and $0.y*2-$1 is 20*2-10 = 30. A
// variable that can't be read gives state 2.
TEST_F(ExpressionInstance, VariablesReadFacetsOfTheInputs) {
    struct Case {
        const DEWChar* formula;
        int state;
        double value;
    };
    const Case cases[] = {
        {u"$0+$1", 0, 20.0},     {u"$1.y", 0, 20.0},
        {u"$0.y*2-$1", 0, 30.0}, {u"$5", 2, 0.0},  // only two inputs
        {u"$0.z", 2, 0.0},                         // a facet the input does not have
        {u"$0.inf+1", 2, 0.0},                     // an infinite value
    };
    for (const Case& c : cases) {
        formula(c.formula);
        EXPECT_EQ(run(instance), 0);
        // The real is defined even when the formula has no value; only its state tells the two
        // apart, which is why both are checked.
        EXPECT_TRUE(defined(out)) << u8(c.formula);
        EXPECT_EQ(state(), c.state) << u8(c.formula);
        // The value is compared for state 0 only, so the 0.0 in the other rows is not tested.
        if (c.state == 0) {
            EXPECT_DOUBLE_EQ(value(), c.value) << u8(c.formula);
        }
    }
    // The formula names only $0, yet the undefined b is enough for state 2: an input counts even
    // when the formula doesn't use it.
    setDefined(b, false);
    formula(u"$0");
    run(instance);
    EXPECT_EQ(state(), 2);
}

TEST_F(ExpressionInstance, TheDescriptionShowsLettersAnchoredToNamedInputs) {
    // The anchors in the description carry the ids of the inputs, so both get one before the
    // expected texts are built.
    DEAssignID(a);
    DEAssignID(b);
    formula(u"$0+$1.y");
    const std::string text = facet(instance, u"desc");
    const std::string anchorA =
        "<zkanchor index=" + std::to_string(DEGetID(a)) + " facet=parent>a</zkanchor>";
    const std::string anchorB =
        "<zkanchor index=" + std::to_string(DEGetID(b)) + " facet=parent>b<sub>y</sub></zkanchor>";
    EXPECT_EQ(text, anchorA + "+" + anchorB);
    // A string with this name frames the description, and its ${0} takes the formula's text.
    // Before it exists the formula stands alone.
    sDEObject* frame = DECreateObject(DE_ID_STRING, document, nullptr);
    DEProcessMessage(frame, DE_ID_SET_STRING_VALUE, const_cast<DEWChar*>(u"sum ${0}"));
    named(frame, u"ei_description_string");
    EXPECT_EQ(facet(instance, u"desc"), "sum " + anchorA + "+" + anchorB);
    // The frame still exists, but a formula without variables is shown without "sum". The
    // characters special to markup are escaped.
    formula(u"1<2&3>0");
    EXPECT_EQ(facet(instance, u"desc"), "1&lt;2&amp;3&gt;0");
    EXPECT_EQ(facet(instance, u"type"), "expression");
}

TEST_F(ExpressionInstance, OnlyAConstantFormulaCanBeEdited) {
    formula(u"$0*2");
    EXPECT_EQ(DEProcessMessage(instance, DE_ID_CAN_EDIT_TEXT_FACET, const_cast<DEWChar*>(u"x")), 0);
    formula(u"3");
    EXPECT_EQ(DEProcessMessage(instance, DE_ID_CAN_EDIT_TEXT_FACET, const_cast<DEWChar*>(u"x")), 1);
    // The root sign works with and without parentheses: 4 + 3 = 7.
    DESetTextFacetInfo edit{0, u"x", 0, 0, 0, u"\u221A(16)+\u221A9"};
    EXPECT_EQ(DEProcessMessage(instance, DE_ID_SET_TEXT_FACET, &edit), 1);
    run(instance);
    EXPECT_DOUBLE_EQ(value(), 7.0);
    // A formula with a variable and one that doesn't parse are both refused with 0, and the
    // earlier formula stays, so the next run gives 7 again.
    edit.text = u"$0+1";
    EXPECT_EQ(DEProcessMessage(instance, DE_ID_SET_TEXT_FACET, &edit), 0);
    edit.text = u"(";
    EXPECT_EQ(DEProcessMessage(instance, DE_ID_SET_TEXT_FACET, &edit), 0);
    run(instance);
    EXPECT_DOUBLE_EQ(value(), 7.0);
}

// The twin shares the expression and the inputs but has its own real. The instance claims that
// real only while the inputs agree in order too: after the swap $0 would still be 10, from b
// instead of a, and the answer is 0.
TEST_F(ExpressionInstance, AnInstanceBelongsToItsTwin) {
    sDEObject* twin = relation(DE_ID_EXPRESSION_INSTANCE);
    sDEObject* twinOut = makeReal(document, 0.0);
    set(twin, DE_ID_IN_EXPRESSION, {expression});
    set(twin, DE_ID_IN_OBJECTS, {a, b});
    set(twin, DE_ID_OUT_REAL, {twinOut});
    formula(u"$0");
    run(twin);
    DEProcessTasks(0);
    EXPECT_EQ(DEProcessMessage(instance, DE_ID_DOES_BELONG_TO, twinOut), 1);
    set(twin, DE_ID_IN_OBJECTS, {b, a});
    DEProcessTasks(0);
    EXPECT_EQ(DEProcessMessage(instance, DE_ID_DOES_BELONG_TO, twinOut), 0);
}

TEST_F(ExpressionInstance, ARealFacetOfAnObjectFollowsItsFacet) {
    sDEObject* facetOf = relation(DE_ID_REAL_FACET_OF_OBJECT);
    sDEObject* real = makeReal(document, 0.0);
    set(facetOf, DE_ID_IN_OBJECT, {a});
    set(facetOf, DE_ID_OUT_REAL, {real});
    // The facet is chosen before the relation runs; "y" makes the real 20.
    EXPECT_EQ(DEProcessMessage(facetOf, DE_ID_SET_INPUT_FACET, const_cast<DEWChar*>(u"y")), 1);
    EXPECT_EQ(run(facetOf), 0);
    double v = 0;
    DEProcessMessage(real, DE_ID_GET_REAL_DOUBLE_VALUE, &v);
    EXPECT_EQ(v, 20.0);
    DERealUnitsValueInfo units{};
    DEProcessMessage(real, DE_ID_GET_REAL_UNITS_VALUE, &units);
    EXPECT_EQ(units.lengthDimension, 1);
    // The name of the string is built from the facet, the class and a fixed ending: "y",
    // "facet_source", "description_string". Here ${0} becomes ${id} with the id of a, not an
    // anchor.
    sDEObject* key = DECreateObject(DE_ID_STRING, document, nullptr);
    DEProcessMessage(key, DE_ID_SET_STRING_VALUE, const_cast<DEWChar*>(u"y of ${0}"));
    named(key, u"y_facet_source_description_string");
    DEAssignID(a);
    EXPECT_EQ(facet(facetOf, u"desc"), "y of ${" + std::to_string(DEGetID(a)) + "}");
    EXPECT_EQ(facet(facetOf, u"type"), "");
    WrittenElements written(facetOf);
    EXPECT_EQ(u8(written.text(DE_ID_FACET)), "y");
}

}  // namespace

}  // namespace expression_instance_test
