// Construction tools of planes, regions, spheres and solids used through the
// document's input path: clicks on empty space make free points, the last
// pick the construction and its defined output, in one undo step. (The tool
// keeps no construction whose output is undefined: four clicks in the plane
// they land on make no sphere; the solids they make are flat.)
#include <ovxde/DEIdentifiers.h>
#include <ovxgeometry3/Geometry3Ids.h>

#include <vector>

#include "Document.h"
#include "ToolClicks.h"

namespace surfacetools_test {

namespace {

class SurfaceTools : public iftest::ToolClickTest {};

TEST_F(SurfaceTools, ClicksOnEmptySpaceMakeEachConstruction) {
    struct Case {
        int classId;
        int clicks;
        int outputAttribute;
        int outputClass;
        int step = 1;  // from one corner of the rectangle to the next click's
    } cases[] = {
        {DE_ID_PLANE_BY_THREE_POINTS3, 3, DE_ID_OUT_PLANE, DE_ID_PLANE3},
        {DE_ID_PLANE_BISECTOR_BY_THREE_POINTS3, 3, DE_ID_OUT_PLANE, DE_ID_PLANE3},
        {DE_ID_PLANE_PERPENDICULAR_BISECTOR_OF_TWO_POINTS3, 2, DE_ID_OUT_PLANE, DE_ID_PLANE3},
        {DE_ID_HALF_PLANE_BY_THREE_POINTS3, 3, DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3},
        {DE_ID_SECTOR_BY_THREE_POINTS3, 3, DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3},
        {DE_ID_TRIANGLE_BY_THREE_POINTS3, 3, DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3},
        {DE_ID_SPHERE_BY_CENTER_AND_POINT3, 2, DE_ID_OUT_QUADRIC, DE_ID_QUADRIC3},
        {DE_ID_BOX_BY_TWO_POINTS3, 2, DE_ID_OUT_POLYNET, DE_ID_POLYNET3, 2},
        {DE_ID_TETRAHEDRON_BY_FOUR_POINTS3, 4, DE_ID_OUT_POLYNET, DE_ID_POLYNET3},
        // A point on the first corner closes the hull (the pick of nothing
        // there makes one; in the program the click picks the corner itself).
        {DE_ID_POLYNET_CONVEX_BY_N_POINTS3, 5, DE_ID_OUT_POLYNET, DE_ID_POLYNET3},
    };
    // Corners of a rectangle in the plane clicks land on.
    const double at[4][2] = {{0, 0}, {3, 0}, {3, 2}, {0, 2}};
    for (const Case& c : cases) {
        useTool(c.classId);
        const int steps = undoSteps();
        const std::size_t points = members(DE_ID_FREE_POINT_IN_SPACE3).size();
        for (int i = 0; i < c.clicks; ++i)
            EXPECT_EQ(click(at[i * c.step % 4][0], at[i * c.step % 4][1]), i + 1 < c.clicks ? 1 : 2)
                << c.classId << " click " << i;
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

}  // namespace surfacetools_test
