// Measure tools used through the document's input path: clicks on empty
// space make free points, the last click the measure, its real, its mark and
// the value label on the mark, in one undo step.
#include <ovxbase/BaseIds.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxgeometry3/Geometry3Ids.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <ovxbase/DEValues.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEMenus.h>

#include "Document.h"
#include "FakeTextKit.h"
#include "Feedback.h"
#include "FigureBuilders.h"
#include "ObjectText.h"
#include "RelationOutput.h"
#include "ToolClicks.h"
#include "WideText.h"

#ifndef OVX_SOURCE_DIR
#error "OVX_SOURCE_DIR must name the source tree"
#endif

namespace measuretools_test {

namespace {

class MeasureTools : public iftest::ToolClickTest {
protected:
    bool registerBeforeGeometry() override { return iftest::registerFakeTextKit(); }
};

TEST_F(MeasureTools, ClicksMakeEachMeasureWithItsMarkAndLabel) {
    struct Case {
        int classId;
        int clicks;
        int markAttribute;
        int labelClass;
        double value;
    } cases[] = {
        {DE_ID_ANGLE_BY_THREE_POINTS3, 3, DE_ID_OUT_ANGLE_MARK, DE_ID_LABEL_OF_ANGLE_MARK3, 90.0},
        {DE_ID_DISTANCE_BETWEEN_TWO_OBJECTS3, 2, DE_ID_OUT_DISTANCE_MARK, DE_ID_LABEL_OF_DISTANCE_MARK3, 4.0},
    };
    const double at[3][2] = {{0, 0}, {4, 0}, {4, 2}};
    for (const Case& c : cases) {
        useTool(c.classId);
        const int steps = undoSteps();
        const std::size_t labels = members(c.labelClass).size();
        for (int i = 0; i < c.clicks; ++i)
            EXPECT_EQ(click(at[i][0], at[i][1]), i + 1 < c.clicks ? 1 : 2) << c.classId << " click " << i;
        const std::vector<sDEObject*> relations = members(c.classId);
        ASSERT_EQ(relations.size(), 1u) << c.classId;
        sDEObject* real = DEGetAttributeElement(relations[0], DE_ID_OUT_REAL, 0);
        sDEObject* mark = DEGetAttributeElement(relations[0], c.markAttribute, 0);
        ASSERT_NE(real, nullptr);
        ASSERT_NE(mark, nullptr);
        EXPECT_GT(DECheckObjectStateBits(real, DE_STATE_DEFINED, DE_STATE_DEFINED), 0) << c.classId;
        EXPECT_GT(DECheckObjectStateBits(mark, DE_STATE_DEFINED, DE_STATE_DEFINED), 0) << c.classId;
        double value = 0.0;
        DEProcessMessage(real, DE_ID_GET_REAL_DOUBLE_VALUE, &value);
        EXPECT_NEAR(value, c.value, 1e-6) << c.classId;
        const std::vector<sDEObject*> made = members(c.labelClass);
        ASSERT_EQ(made.size(), labels + 1) << c.classId;
        EXPECT_EQ(DEGetAttributeElement(made.back(), DE_ID_IN_OBJECT, 0), mark);
        EXPECT_EQ(DEGetAttributeElement(made.back(), DE_ID_IN_TARGET, 0), real);
        sDEObject* label = DEGetAttributeElement(made.back(), DE_ID_OUT_LABEL, 0);
        ASSERT_NE(label, nullptr);
        EXPECT_NE(iftest::markupOf(label).find(u"facet=x"), std::u16string::npos);
        EXPECT_EQ(undoSteps(), steps + 1) << c.classId;
    }
}

// The pointer over a measure's value label says what a drag moves ("Drag to
// move this distance."): the words for the label's kind are in both shipped
// languages, not the "(?)" of a missing word.
TEST_F(MeasureTools, TheValueLabelIsNamedInBothLanguages) {
    const double at[3][2] = {{0, 0}, {4, 0}, {4, 2}};
    const struct {
        int classId;
        int clicks;
        int labelClass;
    } cases[] = {{DE_ID_ANGLE_BY_THREE_POINTS3, 3, DE_ID_LABEL_OF_ANGLE_MARK3},
                 {DE_ID_DISTANCE_BETWEEN_TWO_OBJECTS3, 2, DE_ID_LABEL_OF_DISTANCE_MARK3}};
    std::vector<sDEObject*> labels;
    for (const auto& c : cases) {
        useTool(c.classId);
        for (int i = 0; i < c.clicks; ++i) click(at[i][0], at[i][1]);
        const std::vector<sDEObject*> made = members(c.labelClass);
        ASSERT_EQ(made.size(), 1u) << c.classId;
        labels.push_back(DEGetAttributeElement(made[0], DE_ID_OUT_LABEL, 0));
        ASSERT_NE(labels.back(), nullptr);
    }
    for (const char* table : {"etc/strings_en_us.ovx", "etc/strings_fr_fr.ovx"}) {
        SCOPED_TRACE(table);
        ASSERT_TRUE(ovxtest::readProgramFile(OVX_SOURCE_DIR, table, application));
        for (sDEObject* label : labels) {
            sDEObject* text = DECreateObject(DE_ID_TEXT, document, nullptr);
            ASSERT_NE(text, nullptr);
            ASSERT_EQ(DESetAttribute(text, DE_ID_IN_OBJECTS, 1, &label), 1);
            for (const char16_t* facet : {u"the_type_label", u"the_type"}) {
                std::u16string words;
                sDEOutStream out{[](void* user, const DEWChar* chars, int count) {
                                     static_cast<std::u16string*>(user)->append(chars, chars + count);
                                 },
                                 &words};
                DEGetTextFacetInfo info{};
                info.facet = facet;
                info.out = &out;
                ASSERT_EQ(DEProcessMessage(text, DE_ID_GET_TEXT_FACET, &info), 1);
                EXPECT_FALSE(words.empty());
                EXPECT_EQ(words.find(u"(?)"), std::u16string::npos) << ovxtest::u8(words);
            }
            DEDestroyObject(text);
        }
    }
}

// A measure made with the shipped words (either language) shows its number
// with two decimals, or in its exact form when it has one ("2\u221a2 cm",
// "8 cm^3"); selected, its label brings up the context menu's precision and
// approximation items, and "+" and "-" change its precision.
TEST_F(MeasureTools, ANewMeasureShowsTwoDecimalsOrItsExactFormAndItsPrecisionCanChange) {
    ASSERT_TRUE(ovxtest::readProgramFile(OVX_SOURCE_DIR, "etc/menus.ovx", application));
    auto pick = [](int kind, sDEObject* object) {
        DEPickInfo item{};
        item.kind = kind;
        item.object = object;
        return item;
    };
    struct Case {
        int classId;
        std::vector<DEPickInfo> picks;
        const char16_t* shown;  // the number as the label shows it, with its unit
    };
    // A figure of its own for each language: a tool makes no second measure
    // of the same objects.
    auto figure = [&]() -> std::vector<Case> {
        sDEObject* o = iftest::freePoint(document, 0, 0, 0);
        sDEObject* a = iftest::freePoint(document, 2, 2, 0);
        sDEObject* b = iftest::freePoint(document, 2, 0, 0);
        sDEObject* top = iftest::freePoint(document, 2, 2, 2);
        sDEObject* e = iftest::freePoint(document, std::exp(1.0), 0, 0);
        sDEObject* diagonal = iftest::segmentThrough(document, o, a);
        sDEObject* along = iftest::segmentThrough(document, o, e);
        sDEObject* box =
            iftest::throughTwoPoints(document, DE_ID_BOX_BY_TWO_POINTS3, DE_ID_POLYNET3, DE_ID_OUT_POLYNET, o, top)
                .output;
        auto made = [&](int relationClass, ovxtest::RelationInputs inputs, int outputAttribute, int outputClass) {
            return ovxtest::relationOutput(document, relationClass, std::move(inputs), outputAttribute, outputClass);
        };
        sDEObject* u = made(DE_ID_VECTOR_BY_TWO_POINTS3, {{DE_ID_IN_ORIGIN, {o}}, {DE_ID_IN_END, {a}}},
                            DE_ID_OUT_VECTOR, DE_ID_VECTOR3);
        sDEObject* v = made(DE_ID_VECTOR_BY_TWO_POINTS3, {{DE_ID_IN_ORIGIN, {o}}, {DE_ID_IN_END, {b}}},
                            DE_ID_OUT_VECTOR, DE_ID_VECTOR3);
        sDEObject* triangle =
            made(DE_ID_TRIANGLE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {o, b, a}}}, DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3);
        DEAssignIDToMembers(document);
        DEProcessTasks(0);
        return {
            {DE_ID_LENGTH_OF_OBJECT3, {pick(12, diagonal)}, u"2\u221a2 cm"},
            {DE_ID_LENGTH_OF_OBJECT3, {pick(12, along)}, u"2.72 cm"},
            {DE_ID_DISTANCE_BETWEEN_TWO_OBJECTS3, {pick(1, o), pick(1, e)}, u"2.72 cm"},
            {DE_ID_AREA_OF_OBJECT3, {pick(21, triangle)}, u"2 cm^2"},
            {DE_ID_VOLUME_OF_OBJECT3, {pick(21, box)}, u"8 cm^3"},
            {DE_ID_ANGLE_BY_THREE_POINTS3, {pick(1, b), pick(1, o), pick(1, a)}, u"45\u00b0"},
            {DE_ID_DOTPROD_OF_TWO_VECTORS3, {pick(12, u), pick(12, v)}, u"4"},
        };
    };
    sDEObject* arrow = DECreateObject(DE_ID_ARROW_TOOL, document, nullptr);
    ASSERT_NE(arrow, nullptr);
    auto key = [this](char16_t c) {
        DEProcessInputEventInfo event{};
        event.type = DE_EVENT_KEY;
        event.keyKind = DE_KEY_CHARACTER;
        event.keyChar = c;
        return DEProcessMessage(document, DE_ID_PROCESS_INPUT_EVENT, &event);
    };
    auto number = [](sDEObject* label, int message) {
        int value[2] = {-7, 0};
        return DEProcessMessage(label, message, value) == 1 ? value[0] : -1;
    };
    auto itemState = [this](const char16_t* name) {
        sDEObject* item = DEGetMemberByID(application, DEGetStringIndex(name, 0));
        DEMenuValueInfo info{item, 0, -1};
        EXPECT_EQ(DEProcessMessage(item, DE_ID_GET_MENU_VALUE, &info), 1) << ovxtest::u8(name);
        return info.state;
    };
    // Each language writes its own decimal separator.
    const struct {
        const char* file;
        char16_t separator;
    } tables[] = {{"etc/strings_en_us.ovx", u'.'}, {"etc/strings_fr_fr.ovx", u','}};
    for (const auto& table : tables) {
        SCOPED_TRACE(table.file);
        ASSERT_TRUE(ovxtest::readProgramFile(OVX_SOURCE_DIR, table.file, application));
        for (const Case& c : figure()) {
            SCOPED_TRACE(c.classId);
            const std::vector<sDEObject*> before = members(DE_ID_GLABEL);
            useTool(c.classId);
            for (std::size_t i = 0; i < c.picks.size(); ++i)
                EXPECT_EQ(iftest::sendPickEvent(document, DE_EVENT_CLICK, c.picks[i], 0, 0, -1, 0, &viewBox),
                          i + 1 < c.picks.size() ? 1 : 2);
            DEProcessTasks(0);
            const std::vector<sDEObject*> after = members(DE_ID_GLABEL);
            ASSERT_EQ(after.size(), before.size() + 1);
            sDEObject* label = after.back();
            sDEObject* relation = DEGetControllingRelation(label);
            ASSERT_NE(relation, nullptr);
            sDEObject* real = DEGetAttributeElement(relation, DE_ID_IN_TARGET, 0);
            ASSERT_NE(real, nullptr);

            // The label's number: precision 2, exact forms allowed.
            EXPECT_EQ(number(label, DE_ID_GET_NUMBER_PRECISION), 2) << ovxtest::u8(iftest::markupOf(label));
            EXPECT_EQ(number(label, DE_ID_GET_NUMBER_ALLOW_APPROX), 1);
            std::u16string shown;
            sDEOutStream out{[](void* user, const DEWChar* chars, int count) {
                                 static_cast<std::u16string*>(user)->append(chars, chars + count);
                             },
                             &shown};
            DEGetTextFacetInfo info{};
            info.facet = u"x";
            info.precision = number(label, DE_ID_GET_NUMBER_PRECISION);
            info.allowApproximation = number(label, DE_ID_GET_NUMBER_ALLOW_APPROX) == 1;
            info.out = &out;
            ASSERT_EQ(DEProcessMessage(real, DE_ID_GET_TEXT_FACET, &info), 1);
            std::u16string expected = c.shown;
            std::replace(expected.begin(), expected.end(), u'.', table.separator);
            EXPECT_NE(shown.find(expected), std::u16string::npos) << ovxtest::u8(shown);

            // Selected: the context menu offers its precision and its
            // approximation, and the keys change the precision.
            state->activeTool = arrow;
            DEDocumentSetInfo clear{1, 0, nullptr, nullptr};
            DEProcessMessage(document, DE_ID_CLEAR_DOCUMENT_SET, &clear);
            DEDocumentSetInfo insert{1, 1, &label, nullptr};
            DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &insert);
            de::updateContextMenu(*state, 1);
            EXPECT_EQ(itemState(u"numerical_precision_menu"), 0);
            EXPECT_EQ(itemState(u"2_numerical_precision_menu"), DE_MENU_CHECKED);
            EXPECT_EQ(itemState(u"context_allow_approx_menu"), DE_MENU_CHECKED);
            EXPECT_EQ(key(u'+'), 2);
            EXPECT_EQ(number(label, DE_ID_GET_NUMBER_PRECISION), 3);
            EXPECT_EQ(key(u'-'), 2);
            EXPECT_EQ(key(u'-'), 2);
            EXPECT_EQ(number(label, DE_ID_GET_NUMBER_PRECISION), 1);
            state->activeTool = nullptr;
        }
    }
}

}  // namespace

}  // namespace measuretools_test
