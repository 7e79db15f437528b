// Figures driven into their degenerate cases and back out: outputs become
// undefined (never a non-finite value written or drawn), the figure saves
// and reads back to the same bytes in every state, and moving the inputs
// back gives the very figure the user started from.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ConstructionPicks.h"

namespace degeneratefigures_test {

namespace {

using ovxtest::RecordingDevice;

// Runs scenes of constructions through degenerate states. A test describes its figure as a Scene;
// run builds it, applies one state at a time, has checkState look at drawing and saving, and moves
// the inputs back before the next state. The inherited fixture supplies the figure and the helpers
// that make points, numbers and relations.
class DegenerateFigures : public g3test::EveryRowPicksTest {
protected:
    // A free point moved to (x, y, z), or a number (after the points) set to x.
    struct Move {
        // Index into the list handed to build: first the free points, then the numbers. With nine
        // points, 9 is the first number and 10 the second.
        int point;
        // For a number only x counts; y and z are ignored.
        double x, y = 0.0, z = 0.0;
    };
    // Describes a figure and what is done to it. The order of points and reals fixes the indices
    // used both in build and in states, so inserting a point shifts the later indices in both
    // places.
    struct Scene {
        const char* name;
        // Start positions, three coordinates each; run reads p[0] to p[2] without checking the
        // length.
        std::vector<std::vector<double>> points;
        // Builds the constructions on the free points and then the numbers;
        // false when one was refused.
        std::function<bool(DegenerateFigures&, const std::vector<sDEObject*>&)> build;
        // Each inner list is one state, whose moves belong together. States do not add up: run
        // brings the figure back to the start after each, so a state names only what differs from
        // the start.
        std::vector<std::vector<Move>> states;
        std::vector<double> reals = {};  // numbers, moved as the points after them
    };

    // Collects the members anew on each call. The filter is 0 here; callers that want certain
    // classes, such as checkDrawing, sort them out themselves.
    std::vector<sDEObject*> members() {
        std::vector<sDEObject*> all;
        DEObjectEnumerator list{&de::appendObjectToList, &all};
        DEGetMembersMatchingClass(figure, 0, &list);
        return all;
    }

    // Every drawn member: undefined ones draw nothing, defined ones only
    // finite numbers.
    void checkDrawing(const std::string& where) {
        for (sDEObject* o : members()) {
            // Relations and other members that are not graphic objects have nothing to render.
            if (DEIsA(o, DE_ID_GOBJECT) != 1) continue;
            // A fresh recorder for each object keeps the commands apart, so a failure can name the
            // class that drew.
            RecordingDevice recorder;
            DEGraphicDevice dev = device(recorder);
            DEProcessMessage(o, DE_ID_RENDER_GRAPHIC3, &dev);
            if (!de::isDefined(o)) {
                // Only vertices count as drawing. An undefined object may still send other
                // commands to the device without failing here.
                bool drew = false;
                for (const auto& c : recorder.commands()) drew |= c.command == MK_GRAPHIC_VERTEX;
                EXPECT_FALSE(drew) << where << ": undefined " << ovxtest::u8(DEGetString(DEGetClass(o)))
                                   << " drew";
            }
            // The points of all recorded commands are looked at, not just those of vertices, and
            // for undefined objects too.
            bool finite = true;
            for (const auto& c : recorder.commands())
                for (double v : c.point) finite &= std::isfinite(v);
            EXPECT_TRUE(finite) << where << ": " << ovxtest::u8(DEGetString(DEGetClass(o)))
                                << " drew a non-finite number";
        }
    }

    // Checks the figure as it stands: pending work is finished, the drawing is looked at, and the
    // saved text is searched for bad numbers, read into a copy, computed again and compared byte
    // for byte. The failures carry where, which names the scene and state.
    void checkState(const std::string& where) {
        DEProcessTasks(0);
        checkDrawing(where);
        // The search below is on plain text. A hit for "inf" passes only if the eight characters
        // from there read "infinite"; a hit for "nan" cannot pass. Any other word in the document
        // that contains either, such as the name of a new element, would fail the check as well.
        const std::string saved = g3test::xml(figure);
        // No number written is "nan" or "inf" (an infinite real's state reads "infinite").
        for (const char* bad : {"nan", "inf"})
            for (std::size_t at = saved.find(bad); at != std::string::npos; at = saved.find(bad, at + 1))
                EXPECT_EQ(saved.compare(at, 8, "infinite"), 0) << where << " writes " << bad << "\n" << saved;
        sDEObject* copy = g3test::readBack(saved);
        // A fatal failure leaves only checkState; run goes on with the next step. There is no copy
        // to destroy in that case.
        ASSERT_NE(copy, nullptr) << where;
        // Linked and computed again, as a document does with what it read.
        std::vector<sDEObject*> all;
        // The list is taken from the copy, so members(), which reads the figure under test, cannot
        // be used.
        DEObjectEnumerator list{&de::appendObjectToList, &all};
        DEGetMembersMatchingClass(copy, 0, &list);
        for (sDEObject* o : all)
            if (DECheckObjectStateBits(o, DE_STATE_INACTIVABLE, 0) > 0) DEUpdatePrimitiveActivity(o);
        // The links of all objects are scheduled before the first operation, because an object may
        // depend on others anywhere in the list. DEProcessTasks then carries out the work.
        for (sDEObject* o : all) DEScheduleUpdateLinks(o);
        for (sDEObject* o : all) DEScheduleOperate(o);
        DEProcessTasks(0);
        const std::string again = g3test::xml(copy);
        // Comparing after the recomputation shows two things at once: that the text holds all of
        // the state, and that computing from it again gives the same digits.
        EXPECT_EQ(again, saved) << where;
        // The copy belongs to this function; without this, one figure would be left over for each
        // state of each scene.
        DEDestroyObject(copy);
    }

    // Builds one scene in the fixture's figure and drives it through its states. The text saved at
    // the start is the reference: after every state the inputs go back and the figure has to give
    // that text again, which catches results that depend on the way the points took.
    void run(const Scene& s) {
        SCOPED_TRACE(s.name);
        // movers holds what moveTo needs for each free point, points the objects that
        // constructions take as inputs. The two run in parallel until the numbers are added to
        // points alone.
        std::vector<sDEObject*> movers, points;
        for (const auto& p : s.points) {
            sDEObject* r = nullptr;
            points.push_back(freePoint(p[0], p[1], p[2], &r));
            movers.push_back(r);
        }
        // The numbers go behind the points, so number i sits at points[movers.size() + i].
        for (double v : s.reals) points.push_back(real(v));
        // The inputs are brought up to date before build, whose helpers link and operate relations
        // on them at once.
        DEProcessTasks(0);
        // A refused construction ends the scene here, as the states would otherwise be run on an
        // incomplete figure.
        ASSERT_TRUE(s.build(*this, points));
        // The members get their ids before the reference text is taken. If this came later, start
        // and the texts compared with it could differ in ids alone.
        DEAssignIDToMembers(figure);
        DEProcessTasks(0);
        const std::string start = g3test::xml(figure);
        checkState(std::string(s.name) + " at start");
        int k = 0;
        for (const auto& state : s.states) {
            const std::string where = std::string(s.name) + " state " + std::to_string(k++);
            for (const Move& m : state) {
                // An index below the number of free points moves a point; any other sets a number.
                // In a scene with nine points, {9, -1} takes the else branch and sets the first
                // number to -1.
                if (m.point < static_cast<int>(movers.size())) moveTo(movers[m.point], m.x, m.y, m.z);
                else setNumber(points[m.point], m.x);
            }
            checkState(where);
            // All points go back, whether the state moved them or not, so this loop needs no
            // knowledge of the state.
            for (std::size_t i = 0; i < s.points.size(); ++i)
                moveTo(movers[i], s.points[i][0], s.points[i][1], s.points[i][2]);
            // The numbers are restored after the points; the figure passes through mixed states on
            // the way and must still end at the start.
            for (std::size_t i = 0; i < s.reals.size(); ++i) setNumber(points[movers.size() + i], s.reals[i]);
            DEProcessTasks(0);
            // The comparison is of text, not within a tolerance, so even a last digit that drifts
            // is reported.
            EXPECT_EQ(g3test::xml(figure), start) << where << " moved back";
        }
    }

    // Sets the value, tells the observers and runs the tasks that follow. A state with two numbers
    // therefore passes through a figure in which only the first has changed.
    void setNumber(sDEObject* r, double value) {
        DEProcessMessage(r, DE_ID_SET_REAL_DOUBLE_VALUE, &value);
        DENotifyObservers(r, DE_EVENT_VALUE_CHANGED);
        DEProcessTasks(0);
    }

public:
    // An element of the object (a face, a vertex, an edge) at the position
    // the text names; its output, null when the position is refused.
    sDEObject* placed(int classId, sDEObject* of, int outAttribute, int outClass, const char16_t* position) {
        // Public, like b and rel below, because the build functions reach the fixture through a
        // DegenerateFigures reference. A test body belongs to a class derived from the fixture,
        // and C++ does not let it use protected members through a reference to the base.
        sDEObject* r = make(classId);
        sDEObject* out = make(outClass);
        // Anything that is not a polynet is taken as a subplane, so of must be one of the two.
        const int inAttribute = DEIsA(of, DE_ID_POLYNET3) == 1 ? DE_ID_IN_POLYNET : DE_ID_IN_SUBPLANE;
        // The steps stop at the first refusal. The failure is not fatal, so the null returned here
        // is what ends the chain in build.
        if (DESetAttribute(r, inAttribute, 1, &of) != 1 || DESetAttribute(r, outAttribute, 1, &out) != 1 ||
            parseValue(r, position, DE_ID_POSITION) != 1) {
            ADD_FAILURE() << ovxtest::u8(DEGetString(classId)) << " refused " << ovxtest::u8(position);
            return nullptr;
        }
        link(r);
        // Unlike b and rel, this also demands that the output is defined at once, so the position
        // has to exist in the figure at its start. In later states the element may vanish.
        EXPECT_TRUE(de::isDefined(out)) << ovxtest::u8(DEGetString(classId)) << " at " << ovxtest::u8(position);
        return de::isDefined(out) ? out : nullptr;
    }

    // Builds the class on the inputs; the first output, null when refused.
    sDEObject* b(int classId, std::vector<sDEObject*> inputs) {
        // Adds the class name to a refusal, so that a null in a long chain of constructions can be
        // traced to its cause. It checks only that there is an output, not that it is defined.
        sDEObject* out = build(classId, std::move(inputs));
        EXPECT_NE(out, nullptr) << ovxtest::u8(DEGetString(classId));
        return out;
    }
    // A relation of the class with its inputs and new outputs (attribute,
    // class), linked and operated; its first output.
    sDEObject* rel(int classId, const Inputs& inputs, const Outputs& outputs) {
        // For relations whose input and output attributes have to be spelled out, such as measures
        // with both a number and a mark. The further outputs are created too, but only the first
        // is returned. Unlike b, it reports no failure of its own.
        sDEObject* r = make(classId);
        sDEObject* first = fillRelation(r, inputs, outputs);
        link(r);
        return first;
    }
};

using P = std::vector<sDEObject*>;

// Four points feed all constructions, so one move degenerates many at once. With p[2] at (1, 1e-7,
// 0) the circle through p[0], p[1], p[2] has a radius of about 0.25 / 1e-7 = 2.5e6. With p[3] at
// height 1e-7 the centre of the sphere through all four lies near z = -5e5.
TEST_F(DegenerateFigures, ConstructionsOnPointsCollapseAndComeBack) {
    const std::vector<Scene> scenes = {
        {"lines and planes on points",
         {{0, 0, 0}, {0.5, 0, 0}, {0, 0.5, 0}, {0.2, 0.2, 0.5}},
         [](DegenerateFigures& f, const P& p) {
             // The chain stops at the first null, so constructions after a refused one are not
             // tried and run reports the scene as not built.
             return f.b(DE_ID_LINE_BY_TWO_POINTS3, {p[0], p[1]}) && f.b(DE_ID_SEGMENT_BY_TWO_POINTS3, {p[0], p[1]}) &&
                    f.b(DE_ID_RAY_BY_TWO_POINTS3, {p[0], p[1]}) && f.b(DE_ID_VECTOR_BY_TWO_POINTS3, {p[0], p[1]}) &&
                    f.b(DE_ID_PLANE_BY_THREE_POINTS3, {p[0], p[1], p[2]}) &&
                    f.b(DE_ID_PLANE_PERPENDICULAR_BISECTOR_OF_TWO_POINTS3, {p[0], p[1]}) &&
                    f.b(DE_ID_PLANE_BISECTOR_BY_THREE_POINTS3, {p[0], p[1], p[2]}) &&
                    f.b(DE_ID_POINT_MIDDLE_OF_TWO_POINTS3, {p[0], p[1]}) &&
                    f.b(DE_ID_TRIANGLE_BY_THREE_POINTS3, {p[0], p[1], p[2]}) &&
                    f.b(DE_ID_HALF_PLANE_BY_THREE_POINTS3, {p[0], p[1], p[2]}) &&
                    f.b(DE_ID_SECTOR_BY_THREE_POINTS3, {p[0], p[1], p[2]}) &&
                    f.b(DE_ID_CIRCLE_BY_THREE_POINTS3, {p[0], p[1], p[2]}) &&
                    f.b(DE_ID_CIRCLE_ARC_BY_THREE_POINTS3, {p[0], p[1], p[2]}) &&
                    f.b(DE_ID_SPHERE_BY_CENTER_AND_POINT3, {p[0], p[1]}) &&
                    f.b(DE_ID_SPHERE_BY_FOUR_POINTS3, {p[0], p[1], p[2], p[3]}) &&
                    f.b(DE_ID_TETRAHEDRON_BY_FOUR_POINTS3, {p[0], p[1], p[2], p[3]}) &&
                    f.b(DE_ID_BOX_BY_TWO_POINTS3, {p[0], p[3]}) &&
                    f.rel(DE_ID_ANGLE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {p[1], p[0], p[2]}}},
                          {{DE_ID_OUT_REAL, DE_ID_REAL}, {DE_ID_OUT_ANGLE_MARK, DE_ID_ANGLE_MARK3}}) &&
                    f.rel(DE_ID_DISTANCE_BETWEEN_TWO_OBJECTS3, {{DE_ID_IN_OBJECTS, {p[1], p[0]}}},
                          {{DE_ID_OUT_REAL, DE_ID_REAL}, {DE_ID_OUT_DISTANCE_MARK, DE_ID_DISTANCE_MARK3}});
         },
         {
             {{1, 0, 0, 0}},                     // coincident
             {{2, 1, 0, 0}},                     // collinear
             {{2, 0, 0, 0}},                     // coincident third
             {{3, 0.3, 0.1, 0}},                 // coplanar fourth
             {{3, 0, 0, 0}},                     // box flat to a point
             {{3, 0.5, 0.5, 0}},                 // flat box
             {{1, 1e-9, 0, 0}},                  // tiny
             {{1, 1e9, 0, 0}, {2, 0, 1e9, 0}},   // huge
             {{0, 1e9, 1e9, 1e9}},               // far away
             {{2, 1, 1e-7, 0}},                  // nearly collinear: a huge circle
             {{2, 1, 1e-13, 0}},                 // collinear within the tolerance
             {{3, 0.3, 0.1, 1e-7}},              // nearly coplanar: a huge sphere
         }},
    };
    // Every scene in the list shares the fixture's figure, so a second scene would be built beside
    // the objects of the first and be saved and drawn with them.
    for (const Scene& s : scenes) run(s);
}

// The start position is a general one: ab is the x axis, cd crosses it at (0.1, 0, 0), and efg is
// the plane z = 0.1 + 0.1x + 0.2y, which ab meets at (-1, 0, 0). The states then move single lines
// or planes into special positions to each other. For example, p[0] and p[1] at (0, 0, 0.1) and
// (1, 0, 0.2) put ab into efg.
TEST_F(DegenerateFigures, LinesAndPlanesTurnParallelAndComeBack) {
    const std::vector<Scene> scenes = {
        {"lines and planes",
         {{0, 0, 0}, {0.5, 0, 0}, {0, -0.2, 0}, {0.3, 0.4, 0}, {0, 0, 0.1}, {1, 0, 0.2}, {0, 1, 0.3},
          {0, 0, 0}, {0, 1, 0}, {0.1, 0, 1}, {0, 0, -0.4}, {1, 0.1, 0}, {0, 0.2, 1}, {0.3, 0.3, 0.3}},
         [](DegenerateFigures& f, const P& p) {
             sDEObject* ab = f.b(DE_ID_LINE_BY_TWO_POINTS3, {p[0], p[1]});
             // cd starts in the plane z = 0 together with ab. The coplanar constructions below
             // need that; the skew state lifts cd out of the plane to take it away.
             sDEObject* cd = f.b(DE_ID_LINE_BY_TWO_POINTS3, {p[2], p[3]});
             sDEObject* efg = f.b(DE_ID_PLANE_BY_THREE_POINTS3, {p[4], p[5], p[6]});
             // Moving p[7], p[8], p[9] to (0, 0, 0.5), (1, 0, 0.6), (0, 1, 0.7) gives hij the
             // slopes of efg, 0.4 higher, so the two have no common line at finite distance.
             sDEObject* hij = f.b(DE_ID_PLANE_BY_THREE_POINTS3, {p[7], p[8], p[9]});
             sDEObject* klm = f.b(DE_ID_PLANE_BY_THREE_POINTS3, {p[10], p[11], p[12]});
             // The segment lies on the same points as cd, so efg is cut with a whole line and with
             // a bounded piece of it. At the start the carrying line reaches efg 0.4 of the
             // segment's length before p[2], outside the segment.
             sDEObject* cdSeg = f.b(DE_ID_SEGMENT_BY_TWO_POINTS3, {p[2], p[3]});
             // This plane depends on p[13] and on ab. When p[13] moves onto ab, the plane is lost,
             // and the perpendicular drawn in it goes with it.
             sDEObject* abn = f.b(DE_ID_PLANE_BY_LINE_AND_POINT3, {ab, p[13]});
             // The shared objects are tested first, so that no null reaches the relations below as
             // an input.
             return ab && cd && efg && hij && klm && cdSeg && abn &&
                    f.b(DE_ID_POINT_BY_TWO_COPLANAR_LINES3, {ab, cd}) &&
                    f.b(DE_ID_PLANE_BY_TWO_COPLANAR_LINES3, {ab, cd}) &&
                    f.b(DE_ID_POINT_BY_LINE_AND_PLANE3, {ab, efg}) &&
                    f.b(DE_ID_POINT_BY_LINE_AND_PLANE3, {cdSeg, efg}) &&
                    f.b(DE_ID_LINE_BY_TWO_PLANES3, {efg, hij}) &&
                    f.b(DE_ID_POINT_BY_THREE_PLANES3, {efg, hij, klm}) &&
                    f.b(DE_ID_LINE_PARALLEL_TO_LINE_BY_POINT3, {ab, p[13]}) &&
                    f.b(DE_ID_LINE_PERPENDICULAR_TO_LINE_BY_POINT3, {ab, p[13]}) &&
                    f.b(DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3, {ab, p[13]}) &&
                    f.b(DE_ID_LINE_PERPENDICULAR_TO_PLANE_BY_POINT3, {efg, p[13]}) &&
                    f.b(DE_ID_PLANE_PARALLEL_TO_PLANE_BY_POINT3, {efg, p[13]}) &&
                    f.b(DE_ID_LINE_PERPENDICULAR_TO_LINE_IN_PLANE_BY_POINT3, {ab, abn, p[13]}) &&
                    f.b(DE_ID_HALF_PLANE_BY_LINE_AND_POINT3, {ab, p[13]}) &&
                    f.b(DE_ID_PLANE_PERPENDICULAR_BISECTOR_OF_SEGMENT3, {cdSeg}) &&
                    f.b(DE_ID_POINT_MIDDLE_OF_SEGMENT3, {cdSeg}) &&
                    f.rel(DE_ID_ANGLE_BY_LINE_AND_PLANE3, {{DE_ID_IN_LINE, {ab}}, {DE_ID_IN_PLANE, {efg}}},
                          {{DE_ID_OUT_REAL, DE_ID_REAL}, {DE_ID_OUT_ANGLE_MARK, DE_ID_ANGLE_MARK3}}) &&
                    f.rel(DE_ID_DISTANCE_BETWEEN_TWO_OBJECTS3, {{DE_ID_IN_OBJECTS, {ab, cd}}},
                          {{DE_ID_OUT_REAL, DE_ID_REAL}, {DE_ID_OUT_DISTANCE_MARK, DE_ID_DISTANCE_MARK3}}) &&
                    f.rel(DE_ID_DISTANCE_BETWEEN_TWO_OBJECTS3, {{DE_ID_IN_OBJECTS, {efg, hij}}},
                          {{DE_ID_OUT_REAL, DE_ID_REAL}, {DE_ID_OUT_DISTANCE_MARK, DE_ID_DISTANCE_MARK3}});
         },
         {
             {{2, 0, 0.4, 0}, {3, 0.5, 0.4, 0}},          // parallel lines
             {{2, 0.2, 0, 0}, {3, 0.7, 0, 0}},            // the same line
             {{2, 0, 0.4, 0.1}, {3, 0.5, 0.4, 0.6}},      // skew lines
             {{0, 0, 0, 0.1}, {1, 1, 0, 0.2}},            // line in the plane
             {{0, 0, 0, 0.5}, {1, 1, 0, 0.6}},            // line parallel to the plane
             {{7, 0, 0, 0.5}, {8, 1, 0, 0.6}, {9, 0, 1, 0.7}},  // parallel planes
             {{7, 0, 0, 0.1}, {8, 1, 0, 0.2}, {9, 0, 1, 0.3}},  // the same plane
             {{10, 0, 0, 0.2}, {11, 1, 0, 0.2}, {12, 0, 0, 1}},  // three planes through one line
             {{13, 0.25, 0, 0}},                          // the point on the line
             {{13, 0.1, 0.3, 0.14}},                      // the point in the plane
             {{0, 1e-9, 0, 0}, {1, 2e-9, 1e-9, 0}},        // a tiny line
             {{0, 1e9, 0, 0}, {1, 1e9, 1e9, 1}},            // a line far away
             {{3, 0, -0.2, 0}},                            // a segment of one point
         }},
    };
    // The states with far away or tiny lines change only ab, so the planes and cd keep their
    // ordinary size beside it.
    for (const Scene& s : scenes) run(s);
}

// The two numbers stand behind nine points, hence the indices 9 and 10 for the radii, both 0.5 at
// the start. The line y = 0.1 then cuts the first sphere and the circle c1; y = 0.5 touches both
// and y = 0.9 misses them, since both are centred at the origin.
TEST_F(DegenerateFigures, CirclesAndSpheresTouchShrinkAndComeBack) {
    const std::vector<Scene> scenes = {
        {"circles and spheres",
         {{0, 0, 0}, {0.6, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-0.8, 0.1, 0}, {0.8, 0.1, 0}, {0.3, 0, 0},
          {0.2, 0.3, 0.5}},
         [](DegenerateFigures& f, const P& p) {
             // p[9] the radius of the first sphere, p[10] of the circle.
             sDEObject* s1 = f.b(DE_ID_SPHERE_BY_CENTER_AND_RADIUS3, {p[0], p[9]});
             // The radius is the distance from p[1] to p[7], 0.3 at the start. The centres are 0.6
             // apart, between 0.5 - 0.3 and 0.5 + 0.3, so the spheres cross in a circle, in the
             // plane x = 0.52 / 1.2, about 0.433.
             sDEObject* s2 = f.b(DE_ID_SPHERE_BY_CENTER_AND_POINT3, {p[1], p[7]});
             sDEObject* ground = f.b(DE_ID_PLANE_BY_THREE_POINTS3, {p[2], p[3], p[4]});
             // c1 needs the plane as an input, so it is only tried when ground was built; a null
             // c1 then ends the chain below.
             sDEObject* c1 = ground ? f.b(DE_ID_CIRCLE_ON_PLANE_BY_CENTER_AND_RADIUS3, {ground, p[2], p[10]}) : nullptr;
             // p[7] is shared with s2, so states that move it change the sphere and this circle
             // together. With p[7] at (1, 0, 0) it coincides with p[3] and only two distinct
             // points are left for c2.
             sDEObject* c2 = f.b(DE_ID_CIRCLE_BY_THREE_POINTS3, {p[3], p[4], p[7]});
             // This line also serves as the axis of the cylinder and of the circle around an axis.
             // Moving p[8] to (0, 0.1, 0) puts it on the axis, where both would have radius zero.
             sDEObject* line = f.b(DE_ID_LINE_BY_TWO_POINTS3, {p[5], p[6]});
             // p[8] is the apex, the pole and a sphere centre further down, so a state that moves
             // it into the plane of c1 reaches the cone and both polar constructions at once.
             return s1 && s2 && c1 && c2 && line &&
                    f.b(DE_ID_CIRCLE_BY_TWO_SPHERES3, {s1, s2}) &&
                    f.b(DE_ID_POINTS_BY_LINE_AND_QUADRIC3, {line, s1}) &&
                    f.b(DE_ID_POINTS_BY_LINE_AND_CONIC3, {line, c1}) &&
                    f.b(DE_ID_POINTS_BY_TWO_CIRCLES3, {c1, c2}) &&
                    f.b(DE_ID_POINTS_BY_CIRCLE_AND_SPHERE3, {c2, s2}) &&
                    f.b(DE_ID_CONE_BY_CONIC_AND_POINT3, {p[8], c1}) &&
                    f.b(DE_ID_CYLINDER_BY_AXIS_AND_POINT3, {p[8], line}) &&
                    f.b(DE_ID_POLAR_PLANE_BY_POINT_AND_QUADRIC3, {p[8], s1}) &&
                    f.b(DE_ID_POLAR_LINE_BY_POINT_AND_CONIC3, {p[8], c1}) &&
                    f.b(DE_ID_CIRCLE_BY_AXIS_AND_POINT3, {line, p[8]}) &&
                    f.b(DE_ID_SPHERE_BY_CENTER_AND_RADIUS3, {p[8], p[10]});
         },
         {
             {{5, -0.8, 0.5, 0}, {6, 0.8, 0.5, 0}},   // the line tangent to the sphere and the circle
             {{5, -0.8, 0.9, 0}, {6, 0.8, 0.9, 0}},   // the line missing them
             {{7, 0, 0, 0}},                           // the centre and point of a sphere coincide
             {{1, 0.5, 0, 0}, {7, 1, 0, 0}},           // spheres touching inside
             {{1, 1.2, 0, 0}, {7, 1.5, 0, 0}},         // spheres touching outside
             {{1, 0, 0, 0}},                           // concentric spheres
             {{1, 0, 0, 0}, {7, 0.5, 0, 0}},           // the same sphere
             {{8, 0.2, 0.3, 0}},                       // the apex in the plane of the circle
             {{8, 0.1, 0.1, 0}},                       // the apex on the circle's plane inside
             {{8, 0, 0.1, 0}},                         // the point on the axis
             {{9, 0}},                                 // radius zero
             {{9, -1}},                                // negative radius
             {{10, 0}},                                // circle of radius zero
             {{10, -0.5}},                             // negative circle radius
             {{9, 1e-9}, {10, 1e-9}},                  // tiny radii
             {{9, 1e9}, {10, 1e9}},                    // huge radii
             {{9, 1e10}, {10, 1e10}},                  // radii of 1e10: the cone on the circle still draws
         },
         {0.5, 0.5}},
    };
    // The radius states set the numbers one after the other, so the mixed sizes in between are
    // computed as well, though only the final state is checked.
    for (const Scene& s : scenes) run(s);
}

// The square has side 0.5, the pyramid height 0.6 and the prism height 0.3, which gives volumes of
// 0.05 and 0.075 at the start. In the tiny and huge states p[5] stays where it is, so the prism
// becomes a needle or a thin sheet of height 0.3.
TEST_F(DegenerateFigures, PolygonsAndSolidsCollapseAndRegrow) {
    const std::vector<Scene> scenes = {
        {"polygons and solids",
         {{0, 0, 0}, {0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0.5, 0}, {0.2, 0.2, 0.6}, {0, 0, 0.3}, {0.25, 0.25, 0},
          {-1, -1, 0.2}, {1, -1, 0.2}, {0, 1, 0.2}},
         [](DegenerateFigures& f, const P& p) {
             // Measures return only a number, and the chain below needs a bool. The lambda holds f
             // by reference and must not outlive the call of build.
             const auto measure = [&f](int cls, sDEObject* o) {
                 return f.rel(cls, {{DE_ID_IN_OBJECT, {o}}}, {{DE_ID_OUT_REAL, DE_ID_REAL}}) != nullptr;
             };
             // The pyramid, the prism, the plane ground and several measures hang on this polygon.
             // When its corners leave their common plane or fall together, all of them have to
             // follow it and come back.
             sDEObject* square = f.rel(DE_ID_POLYGON_BY_N_COPLANAR_POINTS3, {{DE_ID_IN_POINTS, {p[0], p[1], p[2], p[3]}}},
                                       {{DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3}});
             // up and axis use the same two points, so p[5] moved onto p[0] gives a zero vector
             // and an axis without a direction in the same state.
             sDEObject* up = f.b(DE_ID_VECTOR_BY_TWO_POINTS3, {p[0], p[5]});
             sDEObject* axis = f.b(DE_ID_LINE_BY_TWO_POINTS3, {p[0], p[5]});
             // The plane is taken from the polygon and not from free points, so the regular
             // polygon drawn on it is lost and regained along with the square.
             sDEObject* ground = f.rel(DE_ID_PLANE_OF_SUBPLANE3, {{DE_ID_IN_SUBPLANE, {square}}},
                                       {{DE_ID_OUT_PLANE, DE_ID_PLANE3}});
             // The cut starts at z = 0.2, between the base and the top of the prism at 0.3, with
             // p[4] above it at 0.6. The same three points place the copy of the pyramid, so
             // lining them up takes away the cutting plane and the copy together.
             sDEObject* cut = f.b(DE_ID_PLANE_BY_THREE_POINTS3, {p[7], p[8], p[9]});
             sDEObject* pyramid = f.rel(DE_ID_POLYNET_BY_POLYGON_AND_POINT3,
                                        {{DE_ID_IN_SUBPLANE, {square}}, {DE_ID_IN_POINT, {p[4]}}},
                                        {{DE_ID_OUT_POLYNET, DE_ID_POLYNET3}});
             sDEObject* prism = f.rel(DE_ID_POLYNET_PRODUCT_OF_SUBPLANE_AND_VECTOR3,
                                      {{DE_ID_IN_SUBPLANE, {square}}, {DE_ID_IN_VECTOR, {up}}},
                                      {{DE_ID_OUT_POLYNET, DE_ID_POLYNET3}});
             // Takes the corners and apex of the pyramid as loose points. With p[4] in the base
             // plane the five points are coplanar, and with one corner lifted the hull can still
             // be solid although the polygon is not flat.
             sDEObject* hull = f.rel(DE_ID_POLYNET_CONVEX_BY_N_POINTS3, {{DE_ID_IN_OBJECTS, {p[0], p[1], p[2], p[3], p[4]}}},
                                     {{DE_ID_OUT_POLYNET, DE_ID_POLYNET3}});
             // The solids are tested before the elements and measures that take them as inputs.
             // The placed elements must also be defined at the start, which ties their positions
             // to the square base and to the number of faces and vertices of these solids.
             return square && up && axis && ground && cut && pyramid && prism && hull &&
                    f.rel(DE_ID_POLYNET_INTERSECTION_WITH_HALF_SPACE3,
                          {{DE_ID_IN_POINT, {p[4]}}, {DE_ID_IN_PLANE, {cut}}, {DE_ID_IN_POLYNET, {prism}}},
                          {{DE_ID_OUT_POLYNET, DE_ID_POLYNET3}}) &&
                    f.rel(DE_ID_POLYNET_COPY_BY_THREE_POINTS3,
                          {{DE_ID_IN_POINTS, {p[7], p[8], p[9]}}, {DE_ID_IN_POLYNET, {pyramid}}},
                          {{DE_ID_OUT_POLYNET, DE_ID_POLYNET3}}) &&
                    f.rel(DE_ID_REGULAR_POLYGON_ON_PLANE_BY_CENTER_AND_POINT3,
                          {{DE_ID_IN_PLANE, {ground}}, {DE_ID_IN_CENTER, {p[6]}}, {DE_ID_IN_POINT, {p[1]}}},
                          {{DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3}}) &&
                    f.rel(DE_ID_REGULAR_POLYGON_BY_AXIS_AND_POINT3, {{DE_ID_IN_LINE, {axis}}, {DE_ID_IN_POINT, {p[2]}}},
                          {{DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3}}) &&
                    f.placed(DE_ID_FACE_OF_POLYNET3, prism, DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3, u"4") &&
                    f.placed(DE_ID_VERTEX_OF_POLYNET3, pyramid, DE_ID_OUT_POINT, DE_ID_POINT3, u"(4,0)") &&
                    f.placed(DE_ID_EDGE_OF_POLYNET3, prism, DE_ID_OUT_SUBLINE, DE_ID_SUBLINE3, u"(1,2)") &&
                    f.placed(DE_ID_VERTEX_OF_SUBPLANE3, square, DE_ID_OUT_POINT, DE_ID_POINT3, u"(2)") &&
                    f.placed(DE_ID_EDGE_OF_SUBPLANE3, square, DE_ID_OUT_SUBLINE, DE_ID_SUBLINE3, u"3") &&
                    measure(DE_ID_AREA_OF_OBJECT3, square) && measure(DE_ID_AREA_OF_OBJECT3, prism) &&
                    measure(DE_ID_VOLUME_OF_OBJECT3, pyramid) && measure(DE_ID_VOLUME_OF_OBJECT3, hull) &&
                    measure(DE_ID_LENGTH_OF_OBJECT3, square);
         },
         {
             {{3, 0, 0.5, 0.3}},                     // a corner out of the plane
             {{2, 0.5, 0, 0}},                       // two corners together
             {{2, 1, 0, 0}},                         // three corners in a line
             {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}},  // all corners in one point
             {{4, 0.2, 0.2, 0}},                     // the apex in the base
             {{4, 0, 0, 0}},                         // the apex on a corner
             {{5, 0, 0, 0}},                         // a zero vector
             {{5, 0.3, 0, 0}},                       // a vector in the base plane
             {{6, 0.5, 0, 0}},                       // the centre on the point
             {{2, 0, 0, 0.2}},                       // the point on the axis
             {{7, -1, -1, 5}, {8, 1, -1, 5}, {9, 0, 1, 5}},  // the cut misses the prism
             {{7, -1, -1, 0}, {8, 1, -1, 0}, {9, 0, 1, 0}},  // the cut through the base
             {{8, 0, 0, 0.2}, {9, 1, 1, 0.2}},       // the copy's points in a line
             {{1, 5e-10, 0, 0}, {2, 5e-10, 5e-10, 0}, {3, 0, 5e-10, 0}, {4, 2e-10, 2e-10, 6e-10}},  // tiny
             {{1, 5e8, 0, 0}, {2, 5e8, 5e8, 0}, {3, 0, 5e8, 0}, {4, 2e8, 2e8, 6e8}},  // huge
         }},
    };
    // Whatever faces, edges and vertices disappear in a state, the elements placed on them have to
    // find the same positions again once the points are back.
    for (const Scene& s : scenes) run(s);
}

// With eight points before them, the factor 0.5 has index 8 and the angle 30 has index 9. Each
// state spoils one ingredient of a transformation, and the images of all three kinds of object
// have to follow.
TEST_F(DegenerateFigures, ImagesUnderDegenerateTransformationsComeBack) {
    const std::vector<Scene> scenes = {
        {"images",
         {{0, 0, 0}, {0.5, 0.1, 0}, {0.2, 0.4, 0.1}, {-0.3, 0.2, 0.1}, {0, 0, 0.5}, {0.3, 0, 0}, {0, 0.3, 0},
          {0.6, 0.6, 0.6}},
         [](DegenerateFigures& f, const P& p) {
             // p[8] the factor, p[9] the angle.
             sDEObject* segment = f.b(DE_ID_SEGMENT_BY_TWO_POINTS3, {p[1], p[2]});
             // p[3] is the tip of this vector, the centre of the dilation and a point of circle.
             // Moving it to the origin therefore gives a zero vector, shifts the dilation and
             // leads the circle through the centre of ball, all in one state.
             sDEObject* v = f.b(DE_ID_VECTOR_BY_TWO_POINTS3, {p[0], p[3]});
             sDEObject* axis = f.b(DE_ID_LINE_BY_TWO_POINTS3, {p[0], p[4]});
             // At the start this is the plane z = 0. It shares p[5] with ball, so p[5] moved onto
             // p[0] leaves the mirror two distinct points and the sphere no radius.
             sDEObject* mirror = f.b(DE_ID_PLANE_BY_THREE_POINTS3, {p[0], p[5], p[6]});
             sDEObject* ball = f.b(DE_ID_SPHERE_BY_CENTER_AND_POINT3, {p[0], p[5]});
             sDEObject* circle = f.b(DE_ID_CIRCLE_BY_THREE_POINTS3, {p[1], p[2], p[3]});
             // The objects are checked before the loop, which asks each one for its class.
             if (!segment || !v || !axis || !mirror || !ball || !circle) return false;
             // A point, a segment and a conic each go through six transformations, eighteen
             // relations in all, so every kind of image sees every degenerate state.
             for (sDEObject* o : {p[7], segment, circle}) {
                 // These transformations keep the kind of an object, so the output is created with
                 // the class of the input.
                 const int out = DEGetClass(o);
                 if (!f.rel(DE_ID_OBJECT_IMAGE_BY_TRANSLATION3, {{DE_ID_IN_VECTOR, {v}}, {DE_ID_IN_OBJECT, {o}}},
                            {{DE_ID_OUT_OBJECT, out}}) ||
                     !f.rel(DE_ID_OBJECT_IMAGE_BY_DILATION3,
                            {{DE_ID_IN_CENTER, {p[3]}}, {DE_ID_IN_FACTOR, {p[8]}}, {DE_ID_IN_OBJECT, {o}}},
                            {{DE_ID_OUT_OBJECT, out}}) ||
                     !f.rel(DE_ID_OBJECT_IMAGE_BY_POINT_REFLECTION3, {{DE_ID_IN_CENTER, {p[0]}}, {DE_ID_IN_OBJECT, {o}}},
                            {{DE_ID_OUT_OBJECT, out}}) ||
                     !f.rel(DE_ID_OBJECT_IMAGE_BY_LINE_REFLECTION3, {{DE_ID_IN_LINE, {axis}}, {DE_ID_IN_OBJECT, {o}}},
                            {{DE_ID_OUT_OBJECT, out}}) ||
                     !f.rel(DE_ID_OBJECT_IMAGE_BY_PLANE_REFLECTION3, {{DE_ID_IN_PLANE, {mirror}}, {DE_ID_IN_OBJECT, {o}}},
                            {{DE_ID_OUT_OBJECT, out}}) ||
                     !f.rel(DE_ID_OBJECT_IMAGE_BY_AXIS_AND_ANGLE_ROTATION3,
                            {{DE_ID_IN_AXIS, {axis}}, {DE_ID_IN_ANGLE, {p[9]}}, {DE_ID_IN_OBJECT, {o}}},
                            {{DE_ID_OUT_OBJECT, out}}))
                     return false;
             }
             // The inversions stand outside the loop because they do not keep the kind of every
             // object: a segment generally becomes an arc. Here a point and a circle are inverted.
             // With p[7] on the centre p[0] the point has no finite image, and with p[1] there the
             // circle passes through the centre and its image would be a line.
             return f.rel(DE_ID_OBJECT_IMAGE_BY_CENTER_AND_FACTOR_INVERSION3,
                          {{DE_ID_IN_CENTER, {p[0]}}, {DE_ID_IN_FACTOR, {p[8]}}, {DE_ID_IN_OBJECT, {p[7]}}},
                          {{DE_ID_OUT_OBJECT, DE_ID_POINT3}}) &&
                    f.rel(DE_ID_OBJECT_IMAGE_BY_REFERENCE_SPHERE_INVERSION3,
                          {{DE_ID_IN_SPHERE, {ball}}, {DE_ID_IN_OBJECT, {circle}}}, {{DE_ID_OUT_OBJECT, DE_ID_CONIC3}});
         },
         {
             {{8, 0}},                          // factor zero
             {{8, -1e9}},                       // huge factor
             {{8, 1e-9}},                       // tiny factor
             {{9, 1e9}},                        // a huge angle
             {{3, 0, 0, 0}},                    // a zero vector
             {{4, 0, 0, 0}},                    // an axis of one point
             {{6, 0.6, 0, 0}},                  // a mirror of three points in a line
             {{7, 0, 0, 0}},                    // the point on the inversion centre
             {{1, 0, 0, 0}},                    // the circle through the sphere's centre
             {{5, 0, 0, 0}},                    // a sphere of radius zero
         },
         {0.5, 30}},
    };
    // The huge angle, 1e9, is no degenerate figure in itself; it is among the states because the
    // rotation must still give finite numbers and save to the same text.
    for (const Scene& s : scenes) run(s);
}


// At the start cd rises by 0.4 per unit, so P lies at x = -0.3 / 0.4 = -0.75. With p[3] at y =
// 0.3000001 the slope is 2e-7 and P moves out to about x = -1.5e6, still finite; a difference of
// 1e-12 would put it near -1.5e11 and counts as parallel.
TEST_F(DegenerateFigures, APointGoneToInfinityComesBack) {
    // Two lines of the plane z = 0 meet at P; turned parallel, P lies at
    // infinity, and everything built on P follows it there and back.
    const std::vector<Scene> scenes = {
        {"a point at infinity",
         {{0, 0, 0}, {0.5, 0, 0}, {0, 0.3, 0}, {0.5, 0.5, 0}, {0.1, 0.4, 0.2}},
         [](DegenerateFigures& f, const P& p) {
             sDEObject* ab = f.b(DE_ID_LINE_BY_TWO_POINTS3, {p[0], p[1]});
             sDEObject* cd = f.b(DE_ID_LINE_BY_TWO_POINTS3, {p[2], p[3]});
             // This point is an output, not a free point, so it can be driven to infinity only
             // through the lines. It is tried only if both lines exist.
             sDEObject* at = ab && cd ? f.b(DE_ID_POINT_BY_TWO_COPLANAR_LINES3, {ab, cd}) : nullptr;
             if (at == nullptr) return false;
             sDEObject* e = p[4];
             sDEObject* a = p[0];
             // The constructions on two points take P second, after the finite point e. The sphere
             // therefore has a finite centre and a point at infinity here; the reverse is built
             // further down.
             for (int cls : {DE_ID_LINE_BY_TWO_POINTS3, DE_ID_SEGMENT_BY_TWO_POINTS3, DE_ID_RAY_BY_TWO_POINTS3,
                             DE_ID_VECTOR_BY_TWO_POINTS3, DE_ID_POINT_MIDDLE_OF_TWO_POINTS3,
                             DE_ID_SPHERE_BY_CENTER_AND_POINT3, DE_ID_PLANE_PERPENDICULAR_BISECTOR_OF_TWO_POINTS3,
                             DE_ID_BOX_BY_TWO_POINTS3})
                 if (f.b(cls, {e, at}) == nullptr) return false;
             // P is the third of three points here, so the finite points a and e stay distinct
             // while only the last input goes away.
             for (int cls : {DE_ID_PLANE_BY_THREE_POINTS3, DE_ID_CIRCLE_BY_THREE_POINTS3,
                             DE_ID_CIRCLE_ARC_BY_THREE_POINTS3, DE_ID_TRIANGLE_BY_THREE_POINTS3,
                             DE_ID_SECTOR_BY_THREE_POINTS3, DE_ID_HALF_PLANE_BY_THREE_POINTS3})
                 if (f.b(cls, {a, e, at}) == nullptr) return false;
             // The remaining constructions put P in the roles not covered above: as the centre of
             // a sphere, as a corner of solids, and in the two angles once at the end of an arm
             // and once as the vertex.
             return f.b(DE_ID_SPHERE_BY_CENTER_AND_POINT3, {at, e}) &&
                    f.b(DE_ID_TETRAHEDRON_BY_FOUR_POINTS3, {a, p[1], e, at}) &&
                    f.b(DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3, {ab, at}) &&
                    f.rel(DE_ID_POLYNET_CONVEX_BY_N_POINTS3, {{DE_ID_IN_OBJECTS, {a, p[1], p[2], e, at}}},
                          {{DE_ID_OUT_POLYNET, DE_ID_POLYNET3}}) &&
                    f.rel(DE_ID_DISTANCE_BETWEEN_TWO_OBJECTS3, {{DE_ID_IN_OBJECTS, {e, at}}},
                          {{DE_ID_OUT_REAL, DE_ID_REAL}, {DE_ID_OUT_DISTANCE_MARK, DE_ID_DISTANCE_MARK3}}) &&
                    f.rel(DE_ID_ANGLE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {e, a, at}}},
                          {{DE_ID_OUT_REAL, DE_ID_REAL}, {DE_ID_OUT_ANGLE_MARK, DE_ID_ANGLE_MARK3}}) &&
                    f.rel(DE_ID_ANGLE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {e, at, a}}},
                          {{DE_ID_OUT_REAL, DE_ID_REAL}, {DE_ID_OUT_ANGLE_MARK, DE_ID_ANGLE_MARK3}});
         },
         {
             {{2, 0, 0.3, 0}, {3, 0.5, 0.3, 0}},        // parallel lines
             {{2, 0, -0.3, 0}, {3, 0.5, -0.3, 0}},      // parallel on the other side
             {{2, 0, 0.3, 0}, {3, 0.5, 0.3000001, 0}},  // almost parallel: far away
             {{2, 0, 0.3, 0}, {3, 0.5, 0.3 + 1e-12, 0}},  // parallel within the tolerance
         }},
    };
    // Two of the states are exactly parallel, one on each side of ab, so the return from infinity
    // is checked with cd above and below the line.
    for (const Scene& s : scenes) run(s);
}

}  // namespace

}  // namespace degeneratefigures_test
