// Construction tools of solids used through the document's input path:
// clicks on empty space make the corners, the last click the solid, in one
// undo step. Clicks land in one plane, so the solids are flat but defined.
#include <ovxde/DEIdentifiers.h>
#include <ovxgeometry3/DEValues3.h>
#include <ovxgeometry3/Geometry3Ids.h>

#include <vector>

#include "Document.h"
#include "InterfaceFixture.h"
#include "PickEvents.h"

namespace {

// Sets up a document with a page and an active 3D view, puts a construction tool in it and feeds
// it clicks, then looks the results up among the document's members by class. SetUp has to come
// first, since useTool, click and members all work on the document it makes, and useTool also
// needs the state it fetches.
class SolidTools : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        document = makeDocument();
        ASSERT_NE(document, nullptr);
        state = de::documentOf(document);
        ASSERT_NE(DECreateObject(DE_ID_PAGE, document, nullptr), nullptr);
        sDEObject* view = DECreateObject(DE_ID_GVIEW3, document, nullptr);
        ASSERT_NE(view, nullptr);
        DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &view);
        ASSERT_GE(DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr), 0);
    }

    // The object of classId made inside the tool selects what the clicks construct. A tool still
    // active from an earlier case is destroyed first, so half-finished input can't leak into the
    // next one.
    void useTool(int classId) {
        if (state->activeTool != nullptr) DEDestroyObject(state->activeTool);
        sDEObject* tool = DECreateObject(DE_ID_CONSTRUCTION_TOOL, document, nullptr);
        ASSERT_NE(tool, nullptr);
        ASSERT_NE(DECreateObject(classId, tool, nullptr), nullptr);
        state->activeTool = tool;
    }
    // Every click is sent as a pick of nothing, even one on an existing corner, so the tool has
    // only the coordinates to go by.
    int click(double x, double y) {
        return iftest::sendPickEvent(document, DE_EVENT_CLICK, iftest::pickOfNothing(), x, y);
    }
    // The lambda captures nothing so that it can serve as a plain callback; the vector reaches it
    // through the user pointer instead.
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

    sDEObject* document = nullptr;
    de::Document* state = nullptr;
};

TEST_F(SolidTools, ClicksOnEmptySpaceMakeABoxATetrahedronAndAHull) {
    struct Case {
        int classId;
        std::vector<std::vector<double>> clicks;
        int points;
    } cases[] = {
        {DE_ID_BOX_BY_TWO_POINTS3, {{0, 0}, {3, 2}}, 2},
        {DE_ID_TETRAHEDRON_BY_FOUR_POINTS3, {{0, 0}, {3, 0}, {3, 2}, {0, 2}}, 4},
        // The first corner again closes the hull; its new point is not kept.
        {DE_ID_POLYNET_CONVEX_BY_N_POINTS3, {{0, 0}, {3, 0}, {3, 2}, {0, 2}, {0, 0}}, 4},
    };
    for (const Case& c : cases) {
        useTool(c.classId);
        // All cases share one document, so points are counted relative to this start: the box's
        // two are still there when the tetrahedron adds its four.
        const std::size_t points = members(DE_ID_FREE_POINT_IN_SPACE3).size();
        const int n = static_cast<int>(c.clicks.size());
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(click(c.clicks[i][0], c.clicks[i][1]), i + 1 < n ? 1 : 2) << c.classId << " click " << i;
        EXPECT_EQ(members(DE_ID_FREE_POINT_IN_SPACE3).size(), points + c.points) << c.classId;
        // This count is absolute, so a class may appear in only one case.
        const std::vector<sDEObject*> relations = members(c.classId);
        ASSERT_EQ(relations.size(), 1u) << c.classId;
        sDEObject* solid = DEGetAttributeElement(relations[0], DE_ID_OUT_POLYNET, 0);
        ASSERT_NE(solid, nullptr) << c.classId;
        EXPECT_GT(DECheckObjectStateBits(solid, DE_STATE_DEFINED, DE_STATE_DEFINED), 0) << c.classId;
        // Zeroed first, so a type of 1 must come from the message's answer.
        DEPolynet3Info info{};
        ASSERT_GT(DEProcessMessage(solid, DE_ID_GET_POLYNET3_INFO, &info), 0);
        EXPECT_EQ(info.type, 1) << c.classId;
    }
}

}  // namespace
