// The shipped regular polygon tools used through the document's input path:
// the pick entries the picker makes of a plane or a line under the pointer,
// each tool of the toolset active in turn, and the class each way of
// clicking builds, with the tool's symbol.
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>
#include <ovxgeometry3/DEValues3.h>
#include <ovxgeometry3/Geometry3Ids.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FigureBuilders.h"
#include "ObjectText.h"
#include "Picking.h"
#include "WideText.h"
#include "ToolClicks.h"

namespace regularpolygontools_test {

#ifndef OVX_SOURCE_DIR
#error "OVX_SOURCE_DIR must name the source tree"
#endif

namespace {

class RegularPolygonTools : public iftest::ToolClickTest {
protected:
    void SetUp() override {
        iftest::ToolClickTest::SetUp();
        ASSERT_TRUE(ovxtest::readProgramFile(OVX_SOURCE_DIR, "etc/tools.ovx", application));
        const double corners[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        std::vector<sDEObject*> points;
        for (const auto& c : corners) points.push_back(iftest::freePoint(document, c[0], c[1], c[2]));
        sDEObject* relation = DECreateObject(DE_ID_PLANE_BY_THREE_POINTS3, document, nullptr);
        plane = DECreateObject(DE_ID_PLANE3, document, nullptr);
        DESetAttribute(relation, DE_ID_IN_POINTS, 3, points.data());
        DESetAttribute(relation, DE_ID_OUT_PLANE, 1, &plane);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        ASSERT_GE(DEProcessMessage(relation, DE_ID_OPERATE, nullptr), 0);
        axis = iftest::lineThrough(document, points[0], points[1]);
        ASSERT_NE(axis, nullptr);
        DEAssignIDToMembers(document);
    }

    // The tools of the shipped toolset, in its order.
    std::vector<sDEObject*> toolsetTools() {
        sDEObject* toolset = DEGetMemberByID(application, DEGetStringIndex(u"regular_polygons_toolset", 0));
        std::vector<sDEObject*> tools;
        if (toolset == nullptr) return tools;
        for (int i = 0; i < DEGetAttributeSize(toolset, DE_ID_TOOLS); ++i)
            tools.push_back(DEGetAttributeElement(toolset, DE_ID_TOOLS, i));
        return tools;
    }

    // A click at (x, y) under a ray straight down, over the object when one
    // is given: the entries are those the picker makes of a hit on it.
    int clickOver(sDEObject* object, double x, double y) {
        if (object == nullptr) return click(x, y);
        const std::vector<std::uint32_t> hit{1, 1000, 2000, 0};
        std::vector<DEPickInfo> items(64);
        DEPickList picks{};
        picks.capacity = static_cast<int>(items.size());
        picks.items = items.data();
        de::mapSelectionHits(hit.data(), hit.size(), {object}, 1, &picks);
        return iftest::sendPickList(document, DE_EVENT_CLICK, picks, x, y, -1, 0, &viewBox);
    }

    sDEObject* plane = nullptr;
    sDEObject* axis = nullptr;
};

// Three clicks on a plane (the plane, the centre, a vertex) build the plane
// form; a click on a line and one in empty space build the axis form. Each
// polygon has the tool's symbol and is made in one undo step.
TEST_F(RegularPolygonTools, EachToolBuildsItsClassFromPlaneOrAxisClicks) {
    struct Tool {
        const char16_t* name;
        int p;
        int q;
    };
    const Tool expected[] = {{u"regular_polygon_3_1_tool", 3, 1}, {u"regular_polygon_4_1_tool", 4, 1},
                             {u"regular_polygon_5_1_tool", 5, 1}, {u"regular_polygon_6_1_tool", 6, 1},
                             {u"regular_polygon_8_1_tool", 8, 1}, {u"regular_polygon_5_2_tool", 5, 2},
                             {u"regular_polygon_7_2_tool", 7, 2}, {u"regular_polygon_8_3_tool", 8, 3}};
    const std::vector<sDEObject*> tools = toolsetTools();
    ASSERT_EQ(tools.size(), std::size(expected));
    struct Way {
        const char* name;
        int classId;
        std::vector<sDEObject*> over;  // what each click is over (null: nothing)
    };
    const Way ways[] = {
        {"plane, centre, vertex", DE_ID_REGULAR_POLYGON_ON_PLANE_BY_CENTER_AND_POINT3, {plane, plane, plane}},
        {"axis, point", DE_ID_REGULAR_POLYGON_BY_AXIS_AND_POINT3, {axis, nullptr}},
    };
    const double at[3][2] = {{-2, -1}, {1, 1}, {3, 1}};
    for (std::size_t t = 0; t < tools.size(); ++t) {
        const std::string name = ovxtest::u8(expected[t].name);
        ASSERT_EQ(tools[t], DEGetMemberByID(application, DEGetStringIndex(expected[t].name, 0))) << name;
        for (const Way& way : ways) {
            SCOPED_TRACE(name + ", " + way.name);
            ASSERT_GE(DEProcessMessage(document, DE_ID_ACTIVATE_TOOL, tools[t]), 0);
            const std::vector<sDEObject*> before = members(way.classId);
            const int steps = undoSteps();
            for (std::size_t i = 0; i < way.over.size(); ++i)
                EXPECT_EQ(clickOver(way.over[i], at[i][0], at[i][1]), i + 1 < way.over.size() ? 1 : 2) << "click " << i;
            std::vector<sDEObject*> made;
            for (sDEObject* relation : members(way.classId))
                if (std::find(before.begin(), before.end(), relation) == before.end()) made.push_back(relation);
            ASSERT_EQ(made.size(), 1u);
            EXPECT_EQ(undoSteps(), steps + 1);
            sDEObject* polygon = DEGetAttributeElement(made[0], DE_ID_OUT_SUBPLANE, 0);
            ASSERT_NE(polygon, nullptr);
            EXPECT_GT(DECheckObjectStateBits(polygon, DE_STATE_DEFINED, DE_STATE_DEFINED), 0);
            DESubplane3Info info{};
            ASSERT_GE(DEProcessMessage(polygon, DE_ID_GET_SUBPLANE3_INFO, &info), 0);
            EXPECT_EQ(info.regularP, expected[t].p);
            EXPECT_EQ(info.regularQ, expected[t].q);
        }
    }
}

}  // namespace

}  // namespace regularpolygontools_test
