// Construction tools of planes, regions and spheres used through the
// document's input path: clicks on empty space make free points, the last
// pick the construction and its defined output, in one undo step. (The tool
// keeps no construction whose output is undefined: four clicks in the plane
// they land on make no sphere.)
#include <ovxde/DEIdentifiers.h>
#include <ovxgeometry3/Geometry3Ids.h>

#include <vector>

#include "Document.h"
#include "ToolClicks.h"

namespace {

class SurfaceTools : public iftest::ToolClickTest {};

TEST_F(SurfaceTools, ClicksOnEmptySpaceMakeEachConstruction) {
    struct Case {
        int classId;
        int clicks;
        int outputAttribute;
        int outputClass;
    } cases[] = {
        {DE_ID_PLANE_BY_THREE_POINTS3, 3, DE_ID_OUT_PLANE, DE_ID_PLANE3},
        {DE_ID_PLANE_BISECTOR_BY_THREE_POINTS3, 3, DE_ID_OUT_PLANE, DE_ID_PLANE3},
        {DE_ID_PLANE_PERPENDICULAR_BISECTOR_OF_TWO_POINTS3, 2, DE_ID_OUT_PLANE, DE_ID_PLANE3},
        {DE_ID_HALF_PLANE_BY_THREE_POINTS3, 3, DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3},
        {DE_ID_SECTOR_BY_THREE_POINTS3, 3, DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3},
        {DE_ID_TRIANGLE_BY_THREE_POINTS3, 3, DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3},
        {DE_ID_SPHERE_BY_CENTER_AND_POINT3, 2, DE_ID_OUT_QUADRIC, DE_ID_QUADRIC3},
    };
    // Corners of a rectangle in the plane clicks land on.
    const double at[4][2] = {{0, 0}, {3, 0}, {3, 2}, {0, 2}};
    for (const Case& c : cases) {
        useTool(c.classId);
        const int steps = undoSteps();
        const std::size_t points = members(DE_ID_FREE_POINT_IN_SPACE3).size();
        for (int i = 0; i < c.clicks; ++i)
            EXPECT_EQ(click(at[i][0], at[i][1]), i + 1 < c.clicks ? 1 : 2) << c.classId << " click " << i;
        EXPECT_EQ(members(DE_ID_FREE_POINT_IN_SPACE3).size(), points + c.clicks) << c.classId;
        const std::vector<sDEObject*> relations = members(c.classId);
        ASSERT_EQ(relations.size(), 1u) << c.classId;
        sDEObject* output = DEGetAttributeElement(relations[0], c.outputAttribute, 0);
        ASSERT_NE(output, nullptr) << c.classId;
        EXPECT_EQ(DEGetClass(output), c.outputClass) << c.classId;
        EXPECT_GT(DECheckObjectStateBits(output, DE_STATE_DEFINED, DE_STATE_DEFINED), 0) << c.classId;
        EXPECT_EQ(undoSteps(), steps + 1) << c.classId;
    }
}

}  // namespace
