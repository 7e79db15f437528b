// Measure tools used through the document's input path: clicks on empty
// space make free points, the last click the measure, its real, its mark and
// the value label on the mark, in one undo step.
#include <ovxbase/BaseIds.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxgeometry3/Geometry3Ids.h>

#include <vector>

#include "Document.h"
#include "FakeTextKit.h"
#include "ObjectText.h"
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

}  // namespace

}  // namespace measuretools_test
