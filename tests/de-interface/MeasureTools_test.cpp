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
#include "InterfaceFixture.h"
#include "PickEvents.h"

namespace {

class MeasureTools : public iftest::InterfaceTest {
protected:
    bool registerBeforeGeometry() override { return iftest::registerFakeTextKit(); }
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        document = makeDocument();
        ASSERT_NE(document, nullptr);
        state = de::documentOf(document);
        ASSERT_NE(DECreateObject(DE_ID_PAGE, document, nullptr), nullptr);
        sDEObject* view = DECreateObject(DE_ID_GVIEW3, document, nullptr);
        ASSERT_NE(view, nullptr);
        DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &view);
        viewBox.object = view;
        viewBox.width = 400;
        viewBox.height = 300;
        ASSERT_GE(DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr), 0);
    }

    void useTool(int classId) {
        if (state->activeTool != nullptr) DEDestroyObject(state->activeTool);
        sDEObject* tool = DECreateObject(DE_ID_CONSTRUCTION_TOOL, document, nullptr);
        ASSERT_NE(tool, nullptr);
        ASSERT_NE(DECreateObject(classId, tool, nullptr), nullptr);
        state->activeTool = tool;
    }
    int click(double x, double y) {
        return iftest::sendPickEvent(document, DE_EVENT_CLICK, iftest::pickOfNothing(), x, y, -1, 0, &viewBox);
    }
    std::vector<sDEObject*> members(int classId) {
        std::vector<sDEObject*> found;
        DEObjectEnumerator collect{[](void* user, void* item) {
                                       static_cast<std::vector<sDEObject*>*>(user)->push_back(
                                           static_cast<sDEObject*>(item));
                                   },
                                   &found};
        DEGetMembersMatchingClass(document, classId, &collect);
        return found;
    }
    int undoSteps() {
        DEOperateDocumentStackInfo info{1, 0};
        return DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &info);
    }

    DEBoxHierarchy viewBox{};
    sDEObject* document = nullptr;
    de::Document* state = nullptr;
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

}  // namespace
