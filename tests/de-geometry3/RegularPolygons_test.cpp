// Regular and star polygons: the symbol a tool gives them and its bounds,
// the picks of both forms, a polygon holding its own vertex (saved, read
// back, following its plane), and the drags that turn them about their
// centre, with the drags that must be refused; the words of every polygon
// the shipped tools make.
#include <gtest/gtest.h>
#include <ovxbase/DELabels.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEXml.h>
#include <ovxmk/MKSurfaceSubsets.h>
#include <ovxmk/MKValueTexts.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "ConstructionPicks.h"
#include "ShippedTables.h"

namespace regularpolygons_test {

namespace {

using g3test::ConstructionPicksTest;
using g3test::near;
using g3test::xml;

constexpr int kOnPlane = DE_ID_REGULAR_POLYGON_ON_PLANE_BY_CENTER_AND_POINT3;
constexpr int kByAxis = DE_ID_REGULAR_POLYGON_BY_AXIS_AND_POINT3;

class RegularPolygonsTest : public ConstructionPicksTest {
protected:
    void SetUp() override {
        ConstructionPicksTest::SetUp();
        ASSERT_GT(DESetStringIndex(u"test_figure", g3test::kFigureClass), 0);
        for (const char16_t* k :
             {u"out_3/1_rgon3_string", u"out_4/1_rgon3_string", u"out_5/2_rgon3_string",
              u"rpopbcap3_regular_polygon_in_x_string", u"rpopbcap3_centered_on_x_string", u"rpopbcap3_by_x_string",
              u"rpbaap3_regular_polygon_around_x_string", u"rpbaap3_regular_polygon_by_x_string",
              u"rpbaap3_around_x_string", u"rpbaap3_by_x_string"})
            key(k);
    }

    // One event of a drag with a ray from the origin along the direction
    // (straight down by default); the tasks run after it.
    int dragStep(sDEObject* relation, int type, std::vector<double> origin,
                 std::vector<double> direction = {0, 0, -1}) {
        return dragEvent(relation, pmi, type, origin, direction);
    }

    // The relation of a class on its inputs with a new output, linked.
    sDEObject* construct(int classId, std::vector<std::pair<int, std::vector<sDEObject*>>> inputs,
                         int outputAttribute, int outputClass) {
        sDEObject* r = make(classId);
        for (auto& [attribute, objects] : inputs)
            DESetAttribute(r, attribute, static_cast<int>(objects.size()), objects.data());
        sDEObject* output = make(outputClass);
        DESetAttribute(r, outputAttribute, 1, &output);
        link(r);
        return output;
    }

    // The vertices of a polygon output.
    std::vector<std::vector<double>> vertices(sDEObject* polygon, int count) {
        DESubplane3Info info{};
        EXPECT_GE(DEProcessMessage(polygon, DE_ID_GET_SUBPLANE3_INFO, &info), 0);
        std::vector<std::vector<double>> out;
        sMKPoint3* p = MK(mk, MKCreatePoint3)();
        for (int i = 0; i < count; ++i) {
            double c[4] = {0, 0, 0, 0};
            if (MK(mk, MKGetSubplaneVertex3)(info.plane, info.subset, i, p) == 1 &&
                MK(mk, MKGetPointDoubleCoordinates3)(p, c) >= 0 && c[3] != 0)
                out.push_back({c[0] / c[3], c[1] / c[3], c[2] / c[3]});
        }
        MK(mk, MKDestroyPoint3)(p);
        return out;
    }
    // Whether one of the vertices lies at the place (relative to its size).
    bool hasVertexAt(sDEObject* polygon, int count, std::vector<double> at, double tolerance = 1e-9) {
        const double scale = std::max({1.0, std::fabs(at[0]), std::fabs(at[1]), std::fabs(at[2])});
        for (const auto& v : vertices(polygon, count)) {
            double d = 0;
            for (int i = 0; i < 3; ++i) d = std::max(d, std::fabs(v[i] - at[i]));
            if (d <= tolerance * scale) return true;
        }
        return false;
    }

    // A point made by a pick on the plane at (x, y) seen from above (kind 25),
    // kept with its pick list in `entry` and `list` for the step that takes it.
    sDEObject* pointMadeOn(sDEObject* plane, double x, double y, double z) {
        DECreateImplicitObjects cio = pickRequest(25, plane);
        list.rayOrigin[0] = x;
        list.rayOrigin[1] = y;
        list.rayOrigin[2] = z + 10;
        EXPECT_EQ(DEProcessMessage(plane, DE_ID_CREATE_IMPLICIT_OBJECTS, &cio), 1);
        EXPECT_EQ(DEGetClass(entry.implicit[1]), DE_ID_FREE_POINT_ON_PLANE3);
        return entry.implicit[0];
    }
    // The made point and its relation, destroyed as the document drops them.
    void dropMadePoint() {
        DEDestroyObject(entry.implicit[1]);
        DEDestroyObject(entry.implicit[0]);
        entry.implicit[0] = entry.implicit[1] = nullptr;
    }

    std::string element(sDEObject* relation, const char* name) {
        const std::string saved = savedElements(relation);
        const std::string head = std::string(name) + "=";
        const std::size_t at = saved.find(head);
        if (at == std::string::npos) return "<none>";
        return saved.substr(at + head.size(), saved.find(';', at) - at - head.size());
    }

    DEProcessManipulatorInputInfo pmi{};
};

TEST_F(RegularPolygonsTest, SymbolsComeFromTheToolAndStayWithinBounds) {
    // The default, a creation pair, and pairs out of bounds.
    EXPECT_NE(xml(make(kOnPlane)).find("<symbol>{3}</symbol>"), std::string::npos);
    struct Case {
        int pair[2];
        const char* saved;
    } pairs[] = {{{5, 2}, "{5/2}"}, {{1000, 499}, "{1000/499}"}, {{2000000000, 1}, "{3}"},
                   {{2, 1}, "{3}"},   {{7, 0}, "{3}"}};
    for (Case& k : pairs) {
        EXPECT_EQ(element(make(kOnPlane, k.pair), "symbol"), k.saved) << k.pair[0] << "/" << k.pair[1];
        EXPECT_EQ(element(make(kByAxis, k.pair), "symbol"), k.saved) << k.pair[0] << "/" << k.pair[1];
    }
    // A document's text: one beyond 1,000 vertices, or not a symbol, keeps it.
    sDEObject* polygon = make(kByAxis);
    EXPECT_EQ(parseValue(polygon, u"{7/3}", DE_ID_SYMBOL), 1);
    for (const char16_t* text : {u"{2000000000}", u"{1001}", u"{2}", u"{0/1}", u"", u"{", u"pentagon"})
        EXPECT_EQ(parseValue(polygon, text, DE_ID_SYMBOL), 0) << ovxtest::u8(text);
    EXPECT_EQ(element(polygon, "symbol"), "{7/3}");

    // A pentagram tool makes pentagrams and names them; a clone keeps the symbol.
    ASSERT_EQ(parseValue(prototypeOf(kOnPlane), u"{5/2}", DE_ID_SYMBOL), 1);
    sDEObject* plane = this->plane(0, 0, 1, 0);
    sDEObject* centre = freePoint(0, 0, 0);
    ASSERT_EQ(offer(kOnPlane, {plane}), 1);
    EXPECT_EQ(pci.outputNameId, key(u"out_5/2_rgon3_string"));
    ASSERT_EQ(offer(kOnPlane, {plane, centre, freePoint(1, 0, 0)}), 2);
    EXPECT_EQ(pci.outputNameId, key(u"out_5/2_rgon3_string"));
    EXPECT_EQ(element(created[0], "symbol"), "{5/2}");
    EXPECT_EQ(facet(created[1], u"type"), "5/2_rgon3");
    EXPECT_TRUE(hasVertexAt(created[1], 5, {1, 0, 0}));
    sDEObject* clone = make(kOnPlane);
    ASSERT_GE(DEProcessMessage(clone, DE_ID_COPY_VALUE, prototypeOf(kOnPlane)), 0);
    EXPECT_EQ(element(clone, "symbol"), "{5/2}");
}

TEST_F(RegularPolygonsTest, PicksTakeAPlaneACentreInItAndAVertexOrAnAxisAndAPoint) {
    sDEObject* plane = this->plane(0, 0, 1, 0);
    sDEObject* centre = freePoint(0, 0, 0);
    sDEObject* vertex = freePoint(2, 0, 0);
    sDEObject* axis = line({0, 0, 0}, {0, 0, 1});
    struct Case {
        int classId;
        std::vector<sDEObject*> picks;
        int answer;
        const char16_t* prompt;
    } cases[] = {
        {kOnPlane, {plane}, 1, u"rpopbcap3_regular_polygon_in_x_string"},
        {kOnPlane, {plane, centre}, 1, u"rpopbcap3_centered_on_x_string"},
        {kOnPlane, {plane, centre, vertex}, 2, u"rpopbcap3_by_x_string"},
        {kOnPlane, {centre}, 0, nullptr},
        {kOnPlane, {plane, point(0, 0, 1)}, 0, nullptr},
        {kOnPlane, {plane, centre, point(0, 0, 0)}, 0, nullptr},
        {kOnPlane, {plane, centre, vertex, freePoint(1, 1, 0)}, 0, nullptr},
        {kByAxis, {axis}, 1, u"rpbaap3_regular_polygon_around_x_string"},
        {kByAxis, {vertex}, 1, u"rpbaap3_regular_polygon_by_x_string"},
        {kByAxis, {vertex, axis}, 2, u"rpbaap3_around_x_string"},
        {kByAxis, {axis, vertex}, 2, u"rpbaap3_by_x_string"},
        {kByAxis, {vertex, centre}, 0, nullptr},
        {kByAxis, {plane}, 0, nullptr},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(offer(k.classId, k.picks), k.answer) << k.classId << " with " << k.picks.size() << " picks";
        if (k.prompt != nullptr) {
            EXPECT_EQ(pci.prompt, key(k.prompt)) << ovxtest::u8(k.prompt);
        }
        if (k.answer > 0) {
            EXPECT_EQ(pci.outputNameId, key(u"out_3/1_rgon3_string"));
        }
    }
    // Nothing under the pointer is no vertex.
    DEPickInfo nothing{};
    nothing.kind = 30;
    DEPickList picks{1, 1, &nothing, true, 0, 0, {0, 0, 10}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(offer(kOnPlane, {plane, centre, vertex}, 0, DE_EVENT_CLICK, &picks, 0), 0);
    EXPECT_TRUE(created.empty());

    // The axis form about the z axis through (1, 0, 5) lies around (0, 0, 5).
    ASSERT_EQ(parseValue(prototypeOf(kByAxis), u"{6}", DE_ID_SYMBOL), 1);
    sDEObject* hexagon = build(kByAxis, {axis, freePoint(1, 0, 5)});
    ASSERT_NE(hexagon, nullptr);
    const auto corners = vertices(hexagon, 6);
    ASSERT_EQ(corners.size(), 6u);
    std::vector<double> mean{0, 0, 0};
    for (const auto& c : corners)
        for (int i = 0; i < 3; ++i) mean[i] += c[i] / 6;
    EXPECT_TRUE(near(mean, {0, 0, 5}));
    EXPECT_EQ(facet(hexagon, u"type"), "6/1_rgon3");
}

TEST_F(RegularPolygonsTest, APlanePolygonTurnsAboutItsCentreByAVertex) {
    ASSERT_EQ(parseValue(prototypeOf(kOnPlane), u"{4}", DE_ID_SYMBOL), 1);
    sDEObject* plane = this->plane(0, 0, 1, 0);
    sDEObject* centre = freePoint(0, 0, 0);
    sDEObject* vertex = freePoint(2, 0, 0);
    ASSERT_NE(build(kOnPlane, {plane, centre, vertex}), nullptr);
    sDEObject* square = created[0];
    EXPECT_EQ(DEProcessMessage(square, DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS, nullptr), 2);

    // Grabbed at (0, 2, 0) and dragged to (-4, 0, 0): the vertex point turns
    // a quarter and doubles.
    ASSERT_EQ(dragStep(square, DE_EVENT_DRAG_START, {0, 2, 10}), 1);
    ASSERT_NE(pmi.manipulationData, nullptr);
    EXPECT_EQ(dragStep(square, DE_EVENT_DRAG_MOVE, {-4, 0, 10}), 1);
    EXPECT_TRUE(near(affine(vertex), {0, 4, 0}));
    // Over the centre, or along a ray that is not finite, nothing moves.
    EXPECT_EQ(dragStep(square, DE_EVENT_DRAG_MOVE, {0, 0, 10}), 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(dragStep(square, DE_EVENT_DRAG_MOVE, {nan, 0, 10}), 0);
    EXPECT_EQ(dragStep(square, DE_EVENT_DRAG_MOVE, {1, 1, 10}, {0, 0, nan}), 0);
    EXPECT_TRUE(near(affine(vertex), {0, 4, 0}));
    EXPECT_EQ(dragStep(square, DE_EVENT_DRAG_END, {0, 0, 10}), 1);
    EXPECT_EQ(pmi.manipulationData, nullptr);

    // Off every vertex, or with a ray that is not finite, nothing is grabbed.
    EXPECT_EQ(dragStep(square, DE_EVENT_DRAG_START, {1, 1, 10}), 0);
    EXPECT_EQ(dragStep(square, DE_EVENT_DRAG_START, {0, 4, 10}, {0, nan, -1}), 0);
    EXPECT_EQ(pmi.manipulationData, nullptr);
    // Any other event is not a drag.
    EXPECT_EQ(dragStep(square, DE_EVENT_CLICK, {0, 4, 10}), 0);
}

TEST_F(RegularPolygonsTest, ADragIsRefusedWhenItsVertexIsNotFreeOrCarriesCentreOrPlane) {
    sDEObject* plane = this->plane(0, 0, 1, 0);
    sDEObject* a = freePoint(2, 0, 0);
    sDEObject* b = freePoint(-2, 0, 0);
    sDEObject* c = freePoint(0, 3, 0);
    sDEObject* middle = construct(DE_ID_POINT_MIDDLE_OF_TWO_POINTS3, {{DE_ID_IN_POINTS, {a, c}}}, DE_ID_OUT_POINT,
                                  DE_ID_POINT3);
    sDEObject* between = construct(DE_ID_POINT_MIDDLE_OF_TWO_POINTS3, {{DE_ID_IN_POINTS, {a, b}}},
                                   DE_ID_OUT_POINT, DE_ID_POINT3);
    sDEObject* through = construct(DE_ID_PLANE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {a, b, c}}}, DE_ID_OUT_PLANE,
                                   DE_ID_PLANE3);
    struct Case {
        const char* name;
        std::vector<sDEObject*> picks;
        std::vector<double> grab;  // a vertex of the polygon
    } cases[] = {
        {"a constructed vertex", {plane, freePoint(0, 0, 0), middle}, {1, 1.5, 10}},
        {"a vertex moving the centre", {plane, between, a}, {2, 0, 10}},
        {"a vertex moving the plane", {through, freePoint(0, 0, 0), a}, {2, 0, 10}},
    };
    for (const Case& k : cases) {
        ASSERT_NE(build(kOnPlane, k.picks), nullptr) << k.name;
        EXPECT_EQ(dragStep(created[0], DE_EVENT_DRAG_START, k.grab), 0) << k.name;
        EXPECT_EQ(pmi.manipulationData, nullptr) << k.name;
    }
    // With a free vertex the same grab holds.
    ASSERT_NE(build(kOnPlane, {plane, freePoint(0, 0, 0), a}), nullptr);
    EXPECT_EQ(dragStep(created[0], DE_EVENT_DRAG_START, {2, 0, 10}), 1);
    EXPECT_EQ(dragStep(created[0], DE_EVENT_DRAG_END, {2, 0, 10}), 1);
}

TEST_F(RegularPolygonsTest, AVertexMadeOnThePlaneIsHeldByThePolygonAndSavedWithIt) {
    const std::vector<std::vector<double>> places = {{2, 3, 4}, {0.1, 0.2, 0.3}, {1e-9, 1e9, -7.0 / 3.0}};
    std::vector<sDEObject*> polygons;
    for (const auto& p : places) {
        sDEObject* plane = this->plane(0, 0, 1, -p[2]);
        sDEObject* centre = freePoint(0, 0, p[2]);
        sDEObject* made = pointMadeOn(plane, p[0], p[1], p[2]);
        ASSERT_EQ(offer(kOnPlane, {plane, centre, made}, 0, DE_EVENT_CLICK, &list, 0), 2);
        EXPECT_EQ(pci.flags & 1, 1);
        sDEObject* polygon = created[0];
        EXPECT_EQ(DEGetAttributeSize(polygon, DE_ID_IN_POINT), 0);
        dropMadePoint();
        DEProcessMessage(polygon, DE_ID_OPERATE, nullptr);
        EXPECT_TRUE(de::isDefined(created[1]));
        // The kernel's plane parameter holds a place a billion away to about 1e-6 of it.
        EXPECT_TRUE(hasVertexAt(created[1], 3, p, 1e-6)) << p[0] << " " << p[1] << " " << p[2];
        EXPECT_NE(element(polygon, "vertex_position"), "<none>");
        addString(u"rpopbc3_description_string", u"In ${0} about ${1}");
        EXPECT_EQ(facet(polygon, u"desc"), "In " + ref(plane) + " about " + ref(centre));
        polygons.push_back(polygon);
    }
    // A ray that meets the plane behind the eye places no vertex: nothing is made.
    sDEObject* ground = this->plane(0, 0, 1, 0);
    sDEObject* made = pointMadeOn(ground, 1, 1, 0);
    list.rayDirection[2] = 1;
    EXPECT_EQ(offer(kOnPlane, {ground, freePoint(0, 0, 0), made}, 0, DE_EVENT_CLICK, &list, 0), 0);
    EXPECT_TRUE(created.empty());
    dropMadePoint();

    // Saved, read back and saved again: the same bytes.
    DEAssignIDToMembers(figure);
    const std::string saved = xml(figure);
    EXPECT_NE(saved.find("<vertex_position>"), std::string::npos);
    sDEObject* copy = g3test::readBack(saved);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(xml(copy), saved);
    DEDestroyObject(copy);

    // A text that is not a position keeps the position.
    const std::string before = element(polygons[0], "vertex_position");
    for (const char16_t* text : {u"", u"(", u"garbage", u"(0,1)(nan)"})
        EXPECT_EQ(parseValue(polygons[0], text, DE_ID_VERTEX_POSITION), 0) << ovxtest::u8(text);
    EXPECT_EQ(element(polygons[0], "vertex_position"), before);
}

TEST_F(RegularPolygonsTest, AHeldVertexFollowsThePlaneByItsPositionAndIsDraggedWithIt) {
    sDEObject* plane = this->plane(0, 0, 1, 0);
    sDEObject* centre = point(0, 0, 0);
    sDEObject* made = pointMadeOn(plane, 2, 0, 0);
    ASSERT_EQ(offer(kOnPlane, {plane, centre, made}, 0, DE_EVENT_CLICK, &list, 0), 2);
    dropMadePoint();
    sDEObject* polygon = created[0];
    sDEObject* triangle = created[1];
    DEProcessMessage(polygon, DE_ID_OPERATE, nullptr);
    ASSERT_TRUE(hasVertexAt(triangle, 3, {2, 0, 0}));
    // The position's text comes first in the element, the offset after it.
    auto position = [&] {
        const std::string text = element(polygon, "vertex_position");
        const std::u16string wide(text.begin(), text.end());
        sMKPlaneParameter3* parameter = MK(mk, MKCreatePlaneParameter3)();
        const DEWChar* end = nullptr;
        EXPECT_GE(MK(mk, MKParsePlaneParameter3)(parameter, wide.c_str(), &end), 0);
        MK(mk, MKDestroyPlaneParameter3)(parameter);
        return text.substr(0, static_cast<std::size_t>(end - wide.c_str()));
    };
    const std::string held = position();

    // The plane turns about the centre: the vertex keeps its position in it.
    sMKPlane3* h = de::getPlaneHandle(plane);
    ASSERT_GE(MK(mk, MKCopyPlane3)(de::getPlaneHandle(this->plane(1, 0, -1, 0)), h), 0);
    DEProcessMessage(polygon, DE_ID_OPERATE, nullptr);
    EXPECT_TRUE(de::isDefined(triangle));
    EXPECT_EQ(position(), held);
    EXPECT_FALSE(hasVertexAt(triangle, 3, {2, 0, 0}));

    // Dragged, the held vertex turns with the pointer and is saved so.
    ASSERT_GE(MK(mk, MKCopyPlane3)(de::getPlaneHandle(this->plane(0, 0, 1, 0)), h), 0);
    DEProcessMessage(polygon, DE_ID_OPERATE, nullptr);
    const auto corners = vertices(triangle, 3);
    ASSERT_EQ(corners.size(), 3u);
    ASSERT_EQ(dragStep(polygon, DE_EVENT_DRAG_START, {corners[0][0], corners[0][1], 10}), 1);
    EXPECT_EQ(dragStep(polygon, DE_EVENT_DRAG_MOVE, {0, -3, 10}), 1);
    EXPECT_EQ(dragStep(polygon, DE_EVENT_DRAG_END, {0, -3, 10}), 1);
    EXPECT_TRUE(hasVertexAt(triangle, 3, {0, -3, 0}));
    EXPECT_NE(position(), held);
}

TEST_F(RegularPolygonsTest, AnAxisPolygonTurnsThroughHiddenObjectsThatItRemoves) {
    sDEObject* axis = line({0, 0, 0}, {0, 0, 1});
    sDEObject* point = freePoint(1, 0, 5);
    ASSERT_NE(build(kByAxis, {axis, point}), nullptr);
    sDEObject* polygon = created[0];
    const int members = memberCount();

    ASSERT_EQ(dragStep(polygon, DE_EVENT_DRAG_START, {1, 0, 15}), 1);
    EXPECT_GT(memberCount(), members);
    EXPECT_EQ(dragStep(polygon, DE_EVENT_DRAG_MOVE, {0, 2, 15}), 1);
    EXPECT_TRUE(near(affine(point), {0, 2, 5}));
    EXPECT_TRUE(hasVertexAt(created[1], 3, {0, 2, 5}));
    EXPECT_EQ(dragStep(polygon, DE_EVENT_DRAG_END, {0, 2, 15}), 1);
    EXPECT_EQ(pmi.manipulationData, nullptr);
    EXPECT_EQ(memberCount(), members);

    // Translation leaves it to the point along the axis.
    double along[3] = {0, 0, 1};
    EXPECT_EQ(DEProcessMessage(polygon, DE_ID_DO_FREE_TRANSLATE, along), 1);
    DEProcessTasks(0);
    EXPECT_TRUE(near(affine(point), {0, 2, 5}));
    EXPECT_EQ(roots(polygon), std::vector<sDEObject*>{point});

    // An axis through the point, or a point that is not free: no drag, nothing made.
    sDEObject* tilted = construct(DE_ID_LINE_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {point, freePoint(0, 0, 0)}}},
                                  DE_ID_OUT_LINE, DE_ID_LINE3);
    ASSERT_NE(build(kByAxis, {tilted, point}), nullptr);
    sDEObject* onTilted = created[0];
    ASSERT_NE(build(kByAxis, {axis, this->point(1, 0, 5)}), nullptr);
    sDEObject* fixed = created[0];
    const int before = memberCount();
    EXPECT_EQ(dragStep(onTilted, DE_EVENT_DRAG_START, {0, 2, 15}), 0);
    EXPECT_EQ(dragStep(fixed, DE_EVENT_DRAG_START, {1, 0, 15}), 0);
    EXPECT_EQ(pmi.manipulationData, nullptr);
    EXPECT_EQ(memberCount(), before);
}

// Each regular polygon tool the program ships names its polygons, and the
// history and the texts that quote one have the words of its kind ("p/q_rgon3")
// in both languages.
TEST(RegularPolygonWords, EveryShippedToolsPolygonHasItsWordsInBothLanguages) {
    const std::string tools = g3test::dataFile("tools.ovx");
    const std::string tables[] = {g3test::dataFile("strings_en_us.ovx"), g3test::dataFile("strings_fr_fr.ovx")};
    const std::string open = "<construction_tool><id>regular_polygon_";
    int found = 0;
    for (std::size_t at = tools.find(open); at != std::string::npos; at = tools.find(open, at + 1)) {
        int p = 0, q = 0;
        ASSERT_EQ(std::sscanf(tools.c_str() + at + open.size(), "%d_%d_tool</id>", &p, &q), 2);
        const std::string kind = std::to_string(p) + "/" + std::to_string(q) + "_rgon3";
        ++found;
        for (const std::string& table : tables)
            for (const char* article : {"out_", "", "a_", "the_", "this_", "a_new_"})
                EXPECT_TRUE(g3test::hasKey(table, article + kind + "_string")) << article << kind;
    }
    EXPECT_EQ(found, 8);
}

}  // namespace

}  // namespace regularpolygons_test
