// One figure holding a relation of every construction class of the module,
// with traces that have followed a drag, saved as a document, read back
// without a problem or a warning, recomputed as a document is after it is
// opened and saved again: the same bytes, twice over. Polyhedra come back
// from their constructions; the traces gain no copy.
#include <gtest/gtest.h>
#include <ovxbase/DEHelpers.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEXml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "Construction.h"
#include "Geometry3Utils.h"
#include "ConstructionPicks.h"
#include "ShippedTables.h"
#include "Trace.h"

namespace everyconstructiondocument_test {

namespace {

using g3test::xml;

class EveryConstructionDocument : public g3test::EveryRowPicksTest {
protected:
    static const de::ConstructionRow* rowOf(int classId) {
        for (const de::ConstructionRow* row : de::construction::registeredRows())
            if (row->classId == classId) return row;
        return nullptr;
    }

    // A relation of the class with its inputs and a new object for each
    // output of its row (outputClass for the outputs of no fixed class);
    // linked, active and operated. Its first output.
    sDEObject* add(int classId, const Inputs& inputs, int outputClass = 0) {
        const de::ConstructionRow* row = rowOf(classId);
        EXPECT_NE(row, nullptr) << ovxtest::u8(DEGetString(classId));
        if (row == nullptr) return nullptr;
        sDEObject* r = make(classId);
        for (const auto& [attribute, objects] : inputs)
            EXPECT_EQ(DESetAttribute(r, attribute, static_cast<int>(objects.size()), objects.data()), 1)
                << ovxtest::u8(DEGetString(classId)) << " " << ovxtest::u8(DEGetString(attribute));
        sDEObject* first = nullptr;
        for (int o = 0; o < row->outputCount;) {
            const int attribute = row->outputs[o].attribute;
            std::vector<sDEObject*> made;
            for (; o < row->outputCount && row->outputs[o].attribute == attribute; ++o) {
                const int cls = row->outputs[o].createdClass > 0 ? row->outputs[o].createdClass : outputClass;
                made.push_back(make(cls));
            }
            EXPECT_EQ(DESetAttribute(r, attribute, static_cast<int>(made.size()), made.data()), 1)
                << ovxtest::u8(DEGetString(classId));
            if (first == nullptr) first = made[0];
        }
        link(r);
        return first;
    }
    // The same, with a value element read into the relation before it runs.
    sDEObject* addWith(int classId, const Inputs& inputs, int element, const char16_t* text, int outputClass = 0) {
        sDEObject* out = add(classId, inputs, outputClass);
        sDEObject* r = DEGetControllingRelation(out);
        EXPECT_EQ(parseValue(r, text, element), 1) << ovxtest::u8(DEGetString(classId));
        DEProcessMessage(r, DE_ID_OPERATE, nullptr);
        return out;
    }
    // An element of the object placed at the place (a point, or two ends).
    sDEObject* placed(int classId, int attribute, sDEObject* of, std::vector<double> place) {
        sDEObject* out = add(classId, {{attribute, {of}}});
        sDEObject* r = DEGetControllingRelation(out);
        EXPECT_EQ(DEProcessMessage(r, DE_ID_SET_POSITION_FROM_COORDINATES, place.data()), 1)
            << ovxtest::u8(DEGetString(classId));
        DEProcessTasks(0);
        DEProcessMessage(r, DE_ID_OPERATE, nullptr);
        return out;
    }
    // A trace of the object made by its construction step.
    sDEObject* traceOf(sDEObject* object) {
        if (DEGetID(object) == 0) DEAssignID(object);
        EXPECT_EQ(offer(DE_ID_TRACE_OF_OBJECT3, {object}), 2);
        return created.size() == 2 ? created[1] : nullptr;
    }

    static std::vector<sDEObject*> membersOf(sDEObject* owner) {
        std::vector<sDEObject*> all;
        DEObjectEnumerator list{&de::appendObjectToList, &all};
        DEGetMembersMatchingClass(owner, 0, &list);
        return all;
    }
    // What a document does with a figure it has read: activity, links, and
    // every relation computed again.
    static void recomputeAsOpened(sDEObject* owner) {
        const std::vector<sDEObject*> all = membersOf(owner);
        for (sDEObject* o : all)
            if (DECheckObjectStateBits(o, DE_STATE_INACTIVABLE, 0) > 0) DEUpdatePrimitiveActivity(o);
        for (sDEObject* o : all) DEScheduleUpdateLinks(o);
        for (sDEObject* o : all) DEScheduleOperate(o);
        DEProcessTasks(0);
    }
    // The text read into a new owner, checked: no problem counted and
    // nothing written to standard error; then recomputed.
    static sDEObject* open(const std::string& saved) {
        sDETreeRep* tree = DEParseTreeRepFromString(saved.data(), static_cast<int>(saved.size()));
        EXPECT_NE(tree, nullptr);
        if (tree == nullptr) return nullptr;
        int problems = 0;
        testing::internal::CaptureStderr();
        sDEObject* copy = DEParseObjectChecked(tree, nullptr, nullptr, &problems);
        DEDestroyTreeRep(tree);
        if (copy != nullptr) recomputeAsOpened(copy);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(problems, 0);
        EXPECT_EQ(errors, "");
        return copy;
    }

    // The figure: a relation of every construction class, and traces of a
    // point, a segment, a vector, a circle and a line that have followed a
    // drag of two free points (kept in `traces`).
    void buildFigure() {
        std::vector<sDEObject*> movers(3, nullptr);
        sDEObject* a = freePoint(0, 0, 0);
        sDEObject* b = freePoint(2, 0, 0);
        sDEObject* c = freePoint(0, 2, 0);
        sDEObject* d = freePoint(0, 0, 2);
        sDEObject* e = freePoint(1, 1, 1.5, &movers[0]);
        sDEObject* f = freePoint(0.5, 0.5, 0);
        sDEObject* g = freePoint(3, 1, 0.5);
        sDEObject* h = freePoint(-1, 0.5, 0.2);
        sDEObject* k = freePoint(0.7, -0.4, 1.1);
        sDEObject* m = freePoint(2, 2, 0, &movers[1]);
        sDEObject* radius = real(1.5);
        sDEObject* angle = real(30);
        sDEObject* factor = real(0.5);
        DEProcessTasks(0);

        // Lines, segments, rays, vectors.
        sDEObject* ab = add(DE_ID_LINE_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {a, b}}});
        sDEObject* acLine = add(DE_ID_LINE_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {a, c}}});
        sDEObject* axis = add(DE_ID_LINE_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {a, d}}});
        sDEObject* de = add(DE_ID_LINE_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {d, e}}});
        sDEObject* bm = add(DE_ID_LINE_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {b, m}}});
        sDEObject* ac = add(DE_ID_SEGMENT_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {a, c}}});
        sDEObject* ray = add(DE_ID_RAY_BY_TWO_POINTS3, {{DE_ID_IN_ORIGIN, {a}}, {DE_ID_IN_POINT, {d}}});
        sDEObject* v = add(DE_ID_VECTOR_BY_TWO_POINTS3, {{DE_ID_IN_ORIGIN, {a}}, {DE_ID_IN_END, {e}}});
        sDEObject* w = add(DE_ID_VECTOR_BY_TWO_POINTS3, {{DE_ID_IN_ORIGIN, {b}}, {DE_ID_IN_END, {g}}});
        add(DE_ID_VECTOR_SUM_OF_TWO_VECTORS3, {{DE_ID_IN_ORIGIN, {c}}, {DE_ID_IN_VECTORS, {v, w}}});
        add(DE_ID_VECTOR_CROSSPROD_OF_TWO_VECTORS3, {{DE_ID_IN_ORIGIN, {a}}, {DE_ID_IN_VECTORS, {v, w}}});
        add(DE_ID_LINE_OF_SUBLINE3, {{DE_ID_IN_SUBLINE, {ac}}});
        add(DE_ID_LINE_OF_VECTOR3, {{DE_ID_IN_VECTOR, {v}}});
        add(DE_ID_LINE_PARALLEL_TO_LINE_BY_POINT3, {{DE_ID_IN_LINE, {ab}}, {DE_ID_IN_POINT, {e}}});
        add(DE_ID_LINE_PERPENDICULAR_TO_LINE_BY_POINT3, {{DE_ID_IN_LINE, {ab}}, {DE_ID_IN_POINT, {e}}});

        // Planes.
        sDEObject* ground = add(DE_ID_PLANE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {a, b, c}}});
        sDEObject* side = add(DE_ID_PLANE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {a, b, d}}});
        sDEObject* wall = add(DE_ID_PLANE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {a, c, d}}});
        add(DE_ID_PLANE_BY_LINE_AND_POINT3, {{DE_ID_IN_LINE, {ab}}, {DE_ID_IN_POINT, {e}}});
        add(DE_ID_PLANE_BY_TWO_COPLANAR_LINES3, {{DE_ID_IN_LINES, {ab, acLine}}});
        add(DE_ID_PLANE_BISECTOR_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {b, a, c}}});
        add(DE_ID_PLANE_PARALLEL_TO_PLANE_BY_POINT3, {{DE_ID_IN_PLANE, {ground}}, {DE_ID_IN_POINT, {e}}});
        add(DE_ID_PLANE_PERPENDICULAR_BISECTOR_OF_SEGMENT3, {{DE_ID_IN_SEGMENT, {ac}}});
        add(DE_ID_PLANE_PERPENDICULAR_BISECTOR_OF_TWO_POINTS3, {{DE_ID_IN_POINTS, {b, c}}});
        sDEObject* across = add(DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3, {{DE_ID_IN_LINE, {ab}}, {DE_ID_IN_POINT, {e}}});
        add(DE_ID_LINE_BY_TWO_PLANES3, {{DE_ID_IN_PLANES, {ground, side}}});
        add(DE_ID_LINE_PERPENDICULAR_TO_LINE_IN_PLANE_BY_POINT3,
            {{DE_ID_IN_LINE, {ab}}, {DE_ID_IN_PLANE, {ground}}, {DE_ID_IN_POINT, {f}}});
        add(DE_ID_LINE_PERPENDICULAR_TO_PLANE_BY_POINT3, {{DE_ID_IN_PLANE, {ground}}, {DE_ID_IN_POINT, {e}}});

        // Points.
        add(DE_ID_POINT_BY_LINE_AND_PLANE3, {{DE_ID_IN_LINE, {de}}, {DE_ID_IN_PLANE, {ground}}});
        add(DE_ID_POINT_BY_THREE_PLANES3, {{DE_ID_IN_PLANES, {ground, side, wall}}});
        add(DE_ID_POINT_BY_TWO_COPLANAR_LINES3, {{DE_ID_IN_LINES, {ab, bm}}});
        add(DE_ID_POINT_MIDDLE_OF_SEGMENT3, {{DE_ID_IN_SUBLINE, {ac}}});
        sDEObject* middle = add(DE_ID_POINT_MIDDLE_OF_TWO_POINTS3, {{DE_ID_IN_POINTS, {b, e}}});
        add(DE_ID_POINT_BY_THREE_NUMBERS3, {{DE_ID_IN_COORDS, {real(0.1), real(0.2), real(0.3)}}});
        add(DE_ID_POINT_BY_REAL_AND_LINE3, {{DE_ID_IN_LINE, {ab}}, {DE_ID_IN_REAL, {factor}}, {DE_ID_IN_ORIGIN, {a}}});
        sDEObject* none = nullptr;
        add(DE_ID_POINT_BY_REAL_AND_LINE3, {{DE_ID_IN_LINE, {ray}}, {DE_ID_IN_REAL, {factor}}, {DE_ID_IN_ORIGIN, {none}}});
        placed(DE_ID_FREE_POINT_ON_LINE3, DE_ID_IN_LINE, ab, {0.5, 0, 0, 1});
        placed(DE_ID_FREE_POINT_ON_PLANE3, DE_ID_IN_PLANE, ground, {0.3, 0.4, 0, 1});

        // Regions.
        sDEObject* triangle = add(DE_ID_TRIANGLE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {a, b, c}}});
        sDEObject* square = add(DE_ID_POLYGON_BY_N_COPLANAR_POINTS3, {{DE_ID_IN_POINTS, {a, b, m, c}}});
        add(DE_ID_HALF_PLANE_BY_LINE_AND_POINT3, {{DE_ID_IN_LINE, {ab}}, {DE_ID_IN_POINT, {c}}});
        add(DE_ID_HALF_PLANE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {a, b, c}}});
        add(DE_ID_SECTOR_BY_THREE_POINTS3, {{DE_ID_IN_ORIGIN, {a}}, {DE_ID_IN_POINTS, {b, c}}});
        add(DE_ID_PLANE_OF_SUBPLANE3, {{DE_ID_IN_SUBPLANE, {triangle}}});
        add(DE_ID_REGULAR_POLYGON_BY_AXIS_AND_POINT3, {{DE_ID_IN_LINE, {axis}}, {DE_ID_IN_POINT, {b}}});
        sDEObject* pentagon = add(DE_ID_REGULAR_POLYGON_ON_PLANE_BY_CENTER_AND_POINT3,
                                  {{DE_ID_IN_PLANE, {ground}}, {DE_ID_IN_CENTER, {f}}, {DE_ID_IN_POINT, {b}}});
        placed(DE_ID_VERTEX_OF_SUBPLANE3, DE_ID_IN_SUBPLANE, triangle, {2, 0, 0, 1});
        placed(DE_ID_EDGE_OF_SUBPLANE3, DE_ID_IN_SUBPLANE, triangle, {2, 0, 0, 1, 0, 2, 0, 1});
        placed(DE_ID_VERTEX_OF_SUBLINE3, DE_ID_IN_SUBLINE, ac, {0, 2, 0, 1});
        addWith(DE_ID_VERTEX_OF_VECTOR3, {{DE_ID_IN_VECTOR, {v}}}, DE_ID_POSITION, u"(1)");

        // Circles, conics, arcs.
        sDEObject* round = add(DE_ID_CIRCLE_ON_PLANE_BY_CENTER_AND_RADIUS3,
                               {{DE_ID_IN_PLANE, {ground}}, {DE_ID_IN_CENTER, {a}}, {DE_ID_IN_RADIUS, {radius}}});
        sDEObject* other = add(DE_ID_CIRCLE_ON_PLANE_BY_CENTER_AND_POINT3,
                               {{DE_ID_IN_PLANE, {ground}}, {DE_ID_IN_CENTER, {b}}, {DE_ID_IN_POINT, {f}}});
        sDEObject* bcd = add(DE_ID_CIRCLE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {b, c, d}}});
        sDEObject* arc = add(DE_ID_CIRCLE_ARC_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {b, c, d}}});
        add(DE_ID_CIRCLE_BY_AXIS_AND_POINT3, {{DE_ID_IN_LINE, {axis}}, {DE_ID_IN_POINT, {b}}});
        add(DE_ID_CONIC_OF_SUBCONIC3, {{DE_ID_IN_SUBCONIC, {arc}}});
        add(DE_ID_ANGLE_BY_CIRCLE_ARC3, {{DE_ID_IN_ARC, {arc}}});
        placed(DE_ID_VERTEX_OF_SUBCONIC3, DE_ID_IN_SUBCONIC, arc, {0, 2, 0, 1});
        placed(DE_ID_FREE_POINT_ON_CONIC3, DE_ID_IN_CONIC, round, {0, 1.5, 0, 1});
        add(DE_ID_POINT_BY_REAL_AND_CONIC3, {{DE_ID_IN_CONIC, {bcd}}, {DE_ID_IN_REAL, {factor}}, {DE_ID_IN_ORIGIN, {b}}});
        std::vector<sDEObject*> rim, tangents;
        for (double t : {0.1, 1.3, 2.2, 3.9, 5.1}) {
            rim.push_back(freePoint(3 + std::cos(t), 3 + std::sin(t), 0));
            sDEObject* p = freePoint(3 + std::cos(t) - std::sin(t), 3 + std::sin(t) + std::cos(t), 0);
            sDEObject* q = freePoint(3 + std::cos(t) + std::sin(t), 3 + std::sin(t) - std::cos(t), 0);
            tangents.push_back(add(DE_ID_LINE_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {p, q}}}));
        }
        add(DE_ID_CONIC_BY_FIVE_COPLANAR_POINTS3, {{DE_ID_IN_POINTS, rim}});
        add(DE_ID_CONIC_BY_FIVE_COPLANAR_LINES3, {{DE_ID_IN_LINES, tangents}});
        add(DE_ID_POLAR_LINE_BY_POINT_AND_CONIC3, {{DE_ID_IN_POINT, {m}}, {DE_ID_IN_CONIC, {round}}});
        add(DE_ID_POLAR_POINT_BY_LINE_AND_CONIC3, {{DE_ID_IN_LINE, {bm}}, {DE_ID_IN_CONIC, {round}}});

        // Spheres and quadrics.
        sDEObject* ball = add(DE_ID_SPHERE_BY_CENTER_AND_RADIUS3, {{DE_ID_IN_CENTER, {a}}, {DE_ID_IN_RADIUS, {radius}}});
        sDEObject* ball2 = add(DE_ID_SPHERE_BY_CENTER_AND_POINT3, {{DE_ID_IN_CENTER, {b}}, {DE_ID_IN_POINT, {e}}});
        add(DE_ID_SPHERE_BY_FOUR_POINTS3, {{DE_ID_IN_POINTS, {a, b, c, d}}});
        add(DE_ID_CIRCLE_BY_TWO_SPHERES3, {{DE_ID_IN_SPHERES, {ball, ball2}}});
        add(DE_ID_CONIC_BY_QUADRIC_AND_PLANE3, {{DE_ID_IN_QUADRIC, {ball}}, {DE_ID_IN_PLANE, {across}}});
        add(DE_ID_CYLINDER_BY_AXIS_AND_POINT3, {{DE_ID_IN_POINT, {e}}, {DE_ID_IN_LINE, {axis}}});
        add(DE_ID_CYLINDER_PRODUCT_OF_CONIC_AND_LINE3, {{DE_ID_IN_LINE, {axis}}, {DE_ID_IN_CONIC, {round}}});
        add(DE_ID_CYLINDER_PRODUCT_OF_CONIC_AND_VECTOR3, {{DE_ID_IN_VECTOR, {v}}, {DE_ID_IN_CONIC, {round}}});
        add(DE_ID_CONE_BY_CONIC_AND_POINT3, {{DE_ID_IN_POINT, {e}}, {DE_ID_IN_CONIC, {round}}});
        add(DE_ID_POLAR_PLANE_BY_POINT_AND_QUADRIC3, {{DE_ID_IN_POINT, {g}}, {DE_ID_IN_QUADRIC, {ball}}});
        add(DE_ID_POLAR_POINT_BY_PLANE_AND_QUADRIC3, {{DE_ID_IN_PLANE, {across}}, {DE_ID_IN_QUADRIC, {ball}}});
        add(DE_ID_FREE_POINT_ON_QUADRIC3, {{DE_ID_IN_QUADRIC, {ball}}});

        // Pairs of points.
        add(DE_ID_POINTS_BY_LINE_AND_CONIC3, {{DE_ID_IN_LINE, {ab}}, {DE_ID_IN_CONIC, {round}}});
        add(DE_ID_POINTS_BY_LINE_AND_QUADRIC3, {{DE_ID_IN_LINE, {ab}}, {DE_ID_IN_QUADRIC, {ball}}});
        add(DE_ID_POINTS_BY_PLANE_AND_CONIC3, {{DE_ID_IN_PLANE, {side}}, {DE_ID_IN_CONIC, {round}}});
        add(DE_ID_POINTS_BY_CIRCLE_AND_SPHERE3, {{DE_ID_IN_CIRCLE, {round}}, {DE_ID_IN_SPHERE, {ball2}}});
        add(DE_ID_POINTS_BY_TWO_CIRCLES3, {{DE_ID_IN_CIRCLES, {round, other}}});
        add(DE_ID_POINTS_BY_TWO_COPLANAR_CIRCLES3, {{DE_ID_IN_CIRCLES, {other, round}}});
        add(DE_ID_POINTS_BY_THREE_SURFACES3, {{DE_ID_IN_SURFACES, {ball, ground, ball2}}});

        // Measures.
        add(DE_ID_ANGLE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {b, a, c}}});
        add(DE_ID_ANGLE_BY_LINE_AND_PLANE3, {{DE_ID_IN_LINE, {de}}, {DE_ID_IN_PLANE, {ground}}});
        add(DE_ID_DISTANCE_BETWEEN_TWO_OBJECTS3, {{DE_ID_IN_OBJECTS, {e, ground}}});
        add(DE_ID_DOTPROD_OF_TWO_VECTORS3, {{DE_ID_IN_VECTORS, {v, w}}});
        add(DE_ID_LENGTH_OF_OBJECT3, {{DE_ID_IN_OBJECT, {ac}}});
        add(DE_ID_AREA_OF_OBJECT3, {{DE_ID_IN_OBJECT, {triangle}}});

        // Solids.
        sDEObject* box = add(DE_ID_BOX_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {a, e}}});
        sDEObject* tetra = add(DE_ID_TETRAHEDRON_BY_FOUR_POINTS3, {{DE_ID_IN_POINTS, {a, b, c, d}}});
        add(DE_ID_POLYNET_BY_POLYGON_AND_POINT3, {{DE_ID_IN_SUBPLANE, {square}}, {DE_ID_IN_POINT, {e}}});
        add(DE_ID_POLYNET_PRODUCT_OF_SUBPLANE_AND_VECTOR3, {{DE_ID_IN_SUBPLANE, {triangle}}, {DE_ID_IN_VECTOR, {v}}});
        add(DE_ID_POLYNET_CONVEX_BY_N_POINTS3, {{DE_ID_IN_OBJECTS, {a, b, c, d, e}}});
        add(DE_ID_POLYNET_COPY_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {g, h, k}}, {DE_ID_IN_POLYNET, {tetra}}});
        add(DE_ID_POLYNET_INTERSECTION_WITH_HALF_SPACE3,
            {{DE_ID_IN_POINT, {a}}, {DE_ID_IN_PLANE, {across}}, {DE_ID_IN_POLYNET, {box}}});
        sDEObject* hidden = point(0, 0, 0);
        DESetObjectStateBits(hidden, DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY);
        addWith(DE_ID_POLYNET_INTERSECTION_WITH_VISIBLE_HALF_SPACE3,
                {{DE_ID_IN_POINT, {hidden}}, {DE_ID_IN_PLANE, {across}}, {DE_ID_IN_POLYNET, {box}}}, DE_ID_ORIENTATION,
                u"-3");
        add(DE_ID_POLYNET_FREE_FOLDING_FROM_POLYNET3, {{DE_ID_IN_POLYNET, {box}}});
        addWith(DE_ID_REFERENCE_POLYNET_ON_PLANE_BY_FACE_CENTER_AND_POINT3,
                {{DE_ID_IN_PLANE, {ground}}, {DE_ID_IN_CENTER, {f}}, {DE_ID_IN_POINT, {b}}}, DE_ID_SYMBOL, u"cube");
        addWith(DE_ID_REFERENCE_POLYNET_ON_REGULAR_POLYGON3, {{DE_ID_IN_SUPPORT, {pentagon}}}, DE_ID_SYMBOL,
                u"dodeca");
        addWith(DE_ID_FACE_OF_POLYNET3, {{DE_ID_IN_POLYNET, {box}}}, DE_ID_POSITION, u"3");
        add(DE_ID_VOLUME_OF_OBJECT3, {{DE_ID_IN_OBJECT, {box}}});
        DEPolynet3Info net{};
        ASSERT_GE(DEProcessMessage(tetra, DE_ID_GET_POLYNET3_INFO, &net), 0);
        sDEObject* corner = point(0, 0, 0);
        sDEObject* next = point(0, 0, 0);
        ASSERT_GE(MK(mk, MKGetNetVertex3)(net.net, 0, 0, de::getPointHandle(corner)), 1);
        ASSERT_GE(MK(mk, MKGetNetVertex3)(net.net, 0, 1, de::getPointHandle(next)), 1);
        const std::vector<double> p = affine(corner), q = affine(next);
        placed(DE_ID_VERTEX_OF_POLYNET3, DE_ID_IN_POLYNET, tetra, {p[0], p[1], p[2], 1});
        placed(DE_ID_EDGE_OF_POLYNET3, DE_ID_IN_POLYNET, tetra, {p[0], p[1], p[2], 1, q[0], q[1], q[2], 1});

        // Images of a point, a segment, a circle and a solid.
        for (sDEObject* o : {h, ac, bcd, tetra}) {
            const int cls = DEGetClass(o);
            add(DE_ID_OBJECT_IMAGE_BY_TRANSLATION3, {{DE_ID_IN_VECTOR, {v}}, {DE_ID_IN_OBJECT, {o}}}, cls);
            add(DE_ID_OBJECT_IMAGE_BY_DILATION3, {{DE_ID_IN_CENTER, {g}}, {DE_ID_IN_FACTOR, {factor}}, {DE_ID_IN_OBJECT, {o}}},
                cls);
            add(DE_ID_OBJECT_IMAGE_BY_POINT_REFLECTION3, {{DE_ID_IN_CENTER, {g}}, {DE_ID_IN_OBJECT, {o}}}, cls);
            add(DE_ID_OBJECT_IMAGE_BY_LINE_REFLECTION3, {{DE_ID_IN_LINE, {axis}}, {DE_ID_IN_OBJECT, {o}}}, cls);
            add(DE_ID_OBJECT_IMAGE_BY_PLANE_REFLECTION3, {{DE_ID_IN_PLANE, {side}}, {DE_ID_IN_OBJECT, {o}}}, cls);
            add(DE_ID_OBJECT_IMAGE_BY_AXIS_AND_ANGLE_ROTATION3,
                {{DE_ID_IN_AXIS, {axis}}, {DE_ID_IN_ANGLE, {angle}}, {DE_ID_IN_OBJECT, {o}}}, cls);
            add(DE_ID_OBJECT_IMAGE_BY_AXIS_AND_POINTS_ROTATION3,
                {{DE_ID_IN_AXIS, {axis}}, {DE_ID_IN_POINTS, {b, c}}, {DE_ID_IN_OBJECT, {o}}}, cls);
        }
        add(DE_ID_OBJECT_IMAGE_BY_CENTER_AND_FACTOR_INVERSION3,
            {{DE_ID_IN_CENTER, {a}}, {DE_ID_IN_FACTOR, {factor}}, {DE_ID_IN_OBJECT, {e}}}, DE_ID_POINT3);
        add(DE_ID_OBJECT_IMAGE_BY_REFERENCE_SPHERE_INVERSION3, {{DE_ID_IN_SPHERE, {ball}}, {DE_ID_IN_OBJECT, {bcd}}},
            DE_ID_CONIC3);

        // Traces that follow a drag of two free points.
        DEAssignIDToMembers(figure);
        // A point, a segment, a vector, a circle and a line that the drag moves.
        sDEObject* be = add(DE_ID_SEGMENT_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {b, e}}});
        sDEObject* bem = add(DE_ID_CIRCLE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {b, e, m}}});
        sDEObject* em = add(DE_ID_LINE_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {e, m}}});
        DEAssignIDToMembers(figure);
        for (sDEObject* traced : {middle, be, v, bem, em}) traces.push_back(traceOf(traced));
        for (double t : {0.1, 0.2, 0.3}) {
            moveTo(movers[0], 1 + t, 1, 1.5 - t);
            moveTo(movers[1], 2, 2 + t, 0);
        }
        DEAssignIDToMembers(figure);
        DEProcessTasks(0);
    }

    // The objects a click on a corner or an edge makes (a vertex, an end, an
    // edge or a side and their relations, not displayed) on any of the
    // objects, the ray coming down the z axis through one of the places.
    std::vector<sDEObject*> madeByClicksOnCornersAndEdges(const std::vector<sDEObject*>& objects,
                                                          const std::vector<std::pair<double, double>>& places) {
        std::vector<sDEObject*> made;
        for (sDEObject* o : objects) {
            for (const auto& [x, y] : places) {
                for (int kind : {5, 13}) {
                    DECreateImplicitObjects cio = pickRequest(kind, o);
                    list.rayOrigin[0] = x;
                    list.rayOrigin[1] = y;
                    if (DEProcessMessage(o, DE_ID_CREATE_IMPLICIT_OBJECTS, &cio) != 1) continue;
                    for (sDEObject* implicit : entry.implicit)
                        if (implicit != nullptr && implicit != o) made.push_back(implicit);
                }
            }
        }
        return made;
    }

    std::vector<sDEObject*> traces;
};

TEST_F(EveryConstructionDocument, SavesOpensAndSavesTheSameBytesWithoutAWarning) {
    buildFigure();
    ASSERT_FALSE(HasFatalFailure());

    // Every construction class is in the figure.
    std::set<int> present;
    for (sDEObject* o : membersOf(figure)) present.insert(DEGetClass(o));
    for (const de::ConstructionRow* row : de::construction::registeredRows())
        EXPECT_TRUE(present.count(row->classId) == 1) << "no " << ovxtest::u8(DEGetString(row->classId));
    EXPECT_EQ(present.count(DE_ID_TRACE_OF_OBJECT3), 1u);
    int filled = 0;
    for (sDEObject* t : traces) {
        ASSERT_NE(t, nullptr);
        EXPECT_GE(de::traceStateOf(t).filled, 2) << ovxtest::u8(DEGetString(de::traceStateOf(t).classId));
        filled += de::traceStateOf(t).filled;
    }

    int definedSolids = 0;
    for (sDEObject* o : membersOf(figure))
        if (DEIsA(o, DE_ID_POLYNET3) == 1) definedSolids += de::isDefined(o);
    const std::string saved = xml(figure);
    EXPECT_EQ(saved.find("<value></value>"), std::string::npos);
    sDEObject* opened = open(saved);
    ASSERT_NE(opened, nullptr);
    const std::string again = xml(opened);
    EXPECT_EQ(again, saved);
    // Polyhedra are rebuilt by their constructions, traces gain no copy.
    int defined = 0, solids = 0, filledAgain = 0;
    for (sDEObject* o : membersOf(opened)) {
        if (DEIsA(o, DE_ID_POLYNET3) == 1) solids += 1, defined += de::isDefined(o);
        if (DEIsA(o, DE_ID_TRACE3) == 1) filledAgain += de::traceStateOf(o).filled;
    }
    EXPECT_GT(definedSolids, 10);
    EXPECT_EQ(defined, definedSolids);
    EXPECT_EQ(filledAgain, filled);
    // Opened and saved once more: the same bytes.
    sDEObject* twice = open(again);
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(xml(twice), saved);
    DEDestroyObject(twice);
    DEDestroyObject(opened);
}

// The variables that make this test program the reopening process of the
// test below: the file it reads and the file it writes.
constexpr const char* kReopenInput = "OVX_REOPEN_INPUT";
constexpr const char* kReopenOutput = "OVX_REOPEN_OUTPUT";

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// In the process the test below starts: the document read, recomputed as
// opened, and saved again.
TEST_F(EveryConstructionDocument, ReopenedInANewProcess) {
    const char* input = std::getenv(kReopenInput);
    const char* output = std::getenv(kReopenOutput);
    if (input == nullptr || output == nullptr) GTEST_SKIP() << "runs in the process of the test below";
    sDEObject* opened = open(fileText(input));
    ASSERT_NE(opened, nullptr);
    std::ofstream(output, std::ios::binary) << xml(opened);
    DEDestroyObject(opened);
}

// Runs this test program in a new process that reopens the saved text and
// saves it again; that text, or empty when the process failed.
std::string savedAgainInANewProcess(const std::string& saved) {
    char folder[] = "/tmp/ovx-reopen-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return {};
    const std::string input = std::string(folder) + "/saved.ovx", output = std::string(folder) + "/again.ovx";
    std::ofstream(input, std::ios::binary) << saved;
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv(kReopenInput, input.c_str(), 1);
        ::setenv(kReopenOutput, output.c_str(), 1);
        ::execl("/proc/self/exe", "de-geometry3_tests", "--gtest_filter=EveryConstructionDocument.ReopenedInANewProcess",
                static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    const bool ran = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const std::string again = ran ? fileText(output) : std::string();
    std::remove(input.c_str());
    std::remove(output.c_str());
    ::rmdir(folder);
    return again;
}

// Every free point of the figure dragged a few steps, as a user drags them
// one after the other, and a corner of the box; then the figure saved,
// reopened in a new process and saved there again: the same bytes.
TEST_F(EveryConstructionDocument, DraggedSavedAndReopenedInANewProcessSavesTheSameBytes) {
    buildFigure();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<sDEObject*> free;
    for (sDEObject* o : membersOf(figure))
        if (de::isFreePoint(o)) free.push_back(o);
    ASSERT_GT(free.size(), 10u);
    // Each grabbed from above a little aslant and moved across; the points
    // in space also up with Shift.
    const std::vector<double> aslant{0.1, 0.2, -1}, across{0.7, -0.3, 0.05};
    for (size_t i = 0; i < free.size(); ++i) {
        SCOPED_TRACE(ovxtest::u8(DEGetString(DEGetClass(free[i]))));
        const std::vector<double> p = affine(DEGetAttributeElement(free[i], DE_ID_OUT_POINT, 0));
        const double s = 0.01 * static_cast<double>(i + 1);
        DEProcessManipulatorInputInfo pmi{};
        ASSERT_EQ(dragEvent(free[i], pmi, DE_EVENT_DRAG_START, {p[0] - 1, p[1] - 2, p[2] + 10}, aslant), 1);
        for (int step = 1; step <= 3; ++step) {
            const double d = s * step;
            EXPECT_EQ(dragEvent(free[i], pmi, DE_EVENT_DRAG_MOVE, {p[0] - 1 + d, p[1] - 2 - s, p[2] + 10}, aslant), 1);
            if (DEGetClass(free[i]) != DE_ID_FREE_POINT_IN_SPACE3) continue;
            EXPECT_EQ(dragEvent(free[i], pmi, DE_EVENT_DRAG_MOVE, {p[0] - 7, p[1] + 3, p[2] + 3 * d}, across,
                                DE_EVENT_FLAG_SHIFT),
                      1);
        }
        EXPECT_EQ(dragEvent(free[i], pmi, DE_EVENT_DRAG_END, {0, 0, 0}, {0, 0, 1}), 1);
    }
    // The box's corner over its second point grabbed from below, moved
    // across, then down with Shift.
    for (sDEObject* box : membersOf(figure)) {
        if (DEGetClass(box) != DE_ID_BOX_BY_TWO_POINTS3) continue;
        const std::vector<double> a = affine(DEGetAttributeElement(box, DE_ID_IN_POINTS, 0));
        const std::vector<double> b = affine(DEGetAttributeElement(box, DE_ID_IN_POINTS, 1));
        const double low = std::min(a[2], b[2]);
        DEProcessManipulatorInputInfo pmi{};
        ASSERT_EQ(dragEvent(box, pmi, DE_EVENT_DRAG_START, {b[0] - 0.001, b[1] - 0.001, low - 20}, {0, 0, 1}), 1);
        EXPECT_EQ(dragEvent(box, pmi, DE_EVENT_DRAG_MOVE, {b[0] + 0.12, b[1] + 0.07, low - 20}, {0.01, 0.02, 1}), 1);
        EXPECT_EQ(dragEvent(box, pmi, DE_EVENT_DRAG_MOVE, {b[0] + 0.12, b[1] - 10, low - 0.32}, {0.013, 1, 0.027},
                            DE_EVENT_FLAG_SHIFT),
                  1);
        EXPECT_EQ(dragEvent(box, pmi, DE_EVENT_DRAG_END, {0, 0, 0}, {0, 0, 1}), 1);
    }
    DEAssignIDToMembers(figure);
    DEProcessTasks(0);
    const std::string saved = xml(figure);
    const std::string again = savedAgainInANewProcess(saved);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again, saved);
}

// The word of an object's kind as a construction history names it: a point
// and a number by their class, a line or plane region by its own type, any
// other object by the type its construction gives, else its own.
std::string typeWord(sDEObject* o) {
    if (DEIsA(o, DE_ID_REAL) == 1) return "real";
    if (DEIsA(o, DE_ID_POINT3) == 1) return "point3";
    std::u16string type;
    sDEObject* relation = DEGetControllingRelation(o);
    const bool own = DEIsA(o, DE_ID_SUBLINE3) == 1 || DEIsA(o, DE_ID_SUBPLANE3) == 1;
    if (own || relation == nullptr || !de::appendTextFacet(relation, u"type", type)) {
        type.clear();
        de::appendTextFacet(o, u"type", type);
    }
    return ovxtest::u8(type);
}

// The kind whose automatic names an unnamed object takes.
std::string autoNameKind(sDEObject* o) {
    for (int cls : {DE_ID_REAL, DE_ID_POINT3, DE_ID_POLYNET3, DE_ID_VECTOR3})
        if (DEIsA(o, cls) == 1) return ovxtest::u8(DEGetString(cls));
    if (DEIsA(o, DE_ID_CONIC3) == 1) {
        DEConic3Info info{};
        return DEProcessMessage(o, DE_ID_GET_CONIC3_INFO, &info) > 0 && info.type == 7 ? typeWord(o) : "conic3";
    }
    if (DEIsA(o, DE_ID_SUBPLANE3) == 1) {
        DESubplane3Info info{};
        if (DEProcessMessage(o, DE_ID_GET_SUBPLANE3_INFO, &info) > 0) {
            if (info.type == 3) return "triangle3";
            if (info.type == 4 || info.type == 5) return "polygon3";
        }
    }
    return typeWord(o);
}

// The class of the object's controlling relation, else its own.
std::string madeBy(sDEObject* o) {
    sDEObject* relation = DEGetControllingRelation(o);
    return ovxtest::u8(DEGetString(DEGetClass(relation != nullptr ? relation : o)));
}

// What a hint quoting the object writes for the facet, in the words of the
// language table read into `words`: the text of a text quoting it.
std::string hintWords(sDEObject* words, sDEObject* quoted, const char16_t* facet) {
    sDEObject* text = DECreateObject(DE_ID_TEXT, words, nullptr);
    EXPECT_EQ(DESetAttribute(text, DE_ID_IN_OBJECTS, 1, &quoted), 1);
    std::u16string out;
    EXPECT_TRUE(de::appendTextFacet(text, facet, out));
    DEDestroyObject(text);
    return ovxtest::u8(out);
}

// Every object of the figure that a construction history lists, or that a
// text quotes, has the words of its kind in both shipped languages: the
// entry ("Cube"), with an article ("a cube", "the cube", "this cube", "a new
// cube") and the letter of its automatic names. A hint names an object, and
// the corners and edges a click makes, by what its construction is: those
// words are there too.
TEST_F(EveryConstructionDocument, EveryKindOfTheFigureHasItsWordsInBothLanguages) {
    buildFigure();
    ASSERT_FALSE(HasFatalFailure());
    std::set<std::string> keys;
    std::vector<sDEObject*> quoted;
    for (sDEObject* o : membersOf(figure)) {
        const bool drawn = DEIsA(o, DE_ID_GOBJECT) == 1 || DEIsA(o, DE_ID_REAL) == 1;
        if (!drawn || DEIsA(o, DE_ID_GLABEL) == 1 || DEIsA(o, DE_ID_ANGLE_MARK3) == 1 ||
            DEIsA(o, DE_ID_DISTANCE_MARK3) == 1 || DECheckObjectStateBits(o, DE_STATE_NO_DISPLAY, 0) == 0)
            continue;
        quoted.push_back(o);
        const std::string word = typeWord(o);
        EXPECT_FALSE(word.empty()) << ovxtest::u8(DEGetString(DEGetClass(o)));
        for (const char* article : {"", "a_", "the_", "this_", "a_new_"}) keys.insert(article + word + "_string");
        keys.insert("auto_label_" + autoNameKind(o) + "_string");
    }
    EXPECT_GT(keys.size(), 100u);
    // Clicks on the corners of the figure's fixed points: the solids', the
    // polygons', the segments', the arcs' and the vectors' own.
    const std::vector<sDEObject*> clicked =
        madeByClicksOnCornersAndEdges(quoted, {{0, 0}, {2, 0}, {0, 2}, {3, 1}, {1, 0}});
    // The points and edges made, and the kinds their relations answer.
    std::vector<sDEObject*> corners;
    std::set<std::string> cornerKinds;
    for (sDEObject* o : clicked) {
        sDEObject* relation = DEGetControllingRelation(o);
        if (relation == nullptr) continue;
        corners.push_back(o);
        std::u16string type;
        EXPECT_TRUE(de::appendTextFacet(relation, u"type", type)) << ovxtest::u8(DEGetString(DEGetClass(relation)));
        cornerKinds.insert(ovxtest::u8(type));
    }
    for (const char* kind : {"vertex_of_polynet3", "edge_of_polynet3", "vertex_of_subplane3", "edge_of_subplane3",
                             "vertex_of_subline3", "vertex_of_subconic3", "vertex_of_vector3", "origin_of_vector3"})
        EXPECT_EQ(cornerKinds.count(kind), 1u) << kind;
    for (const char* name : {"strings_en_us.ovx", "strings_fr_fr.ovx"}) {
        const std::string table = g3test::dataFile(name);
        ASSERT_FALSE(table.empty()) << name;
        std::string missing;
        for (const std::string& key : keys)
            if (g3test::textOf(table, key).empty()) missing += " " + key;
        EXPECT_EQ(missing, "") << name;
        // A hint names any object with "the" or "this", and a corner or an
        // edge a click has just made also with "a new".
        sDEObject* words = g3test::readTable(table, g3test::kFigureClass);
        ASSERT_NE(words, nullptr) << name;
        std::set<std::string> unnamed;
        auto findUnnamed = [&](const std::vector<sDEObject*>& objects, std::initializer_list<const char16_t*> facets) {
            for (sDEObject* o : objects)
                for (const char16_t* facet : facets)
                    if (hintWords(words, o, facet).find("(?)") != std::string::npos)
                        unnamed.insert(ovxtest::u8(facet) + " of " + madeBy(o));
        };
        findUnnamed(quoted, {u"the_type", u"this_type"});
        findUnnamed(corners, {u"the_type", u"this_type", u"a_new_type"});
        std::string list;
        for (const std::string& u : unnamed) list += " " + u;
        EXPECT_EQ(list, "") << name;
        DEDestroyObject(words);
    }
    for (sDEObject* o : clicked) DEDestroyObject(o);
}

}  // namespace

}  // namespace everyconstructiondocument_test
