// Free folding of a solid's net: the solids it takes, the starting state, the
// hinge angle of a drag and its snapping, Shift-click and drags on hinges,
// hover hints, copies and the repair of a state that does not fit.
#include <gtest/gtest.h>
#include <ovxbase/DELabels.h>
#include <ovxinterface/DEPicking.h>

#include <algorithm>
#include <cmath>

#include "ConstructionPicks.h"
#include "Folding.h"

namespace folding_test {

namespace {

using g3test::ConstructionPicksTest;
using g3test::near;

constexpr double kPi = 3.14159265358979323846;
constexpr int kFolding = DE_ID_POLYNET_FREE_FOLDING_FROM_POLYNET3;

// The hinge runs along x from the origin and the partner normal is +z, so angles are measured in a
// plane across x, starting at the hinge direction crossed with the normal, which is -y. An origin
// at (0, -1, 0) gives 0, (0, 0, -1) gives a quarter turn, (0, 1, 0) a half turn and (0, 0, 1)
// three quarters. The last two rays give no angle: one runs in the plane x = 0 and never meets the
// plane x = 0.5 of the grabbed point, the other runs along the hinge itself.
TEST(FoldingAngles, TheHingeAngleIsMeasuredFromTheNeighbouringFace) {
    struct Case {
        double origin[3];
        double direction[3];
        bool changed;
        double angle;
    } cases[] = {
        {{0, -1, 0}, {1, 0, 0}, true, 0},          {{0, 0, 1}, {1, 0, 0}, true, 3 * kPi / 2},
        {{0, 0, -1}, {1, 0, 0}, true, kPi / 2},    {{0, 1, 0}, {1, 0, 0}, true, kPi},
        {{0, 1, 0}, {0, 1, 0}, false, 0.25},       {{0.5, 0, 0}, {1, 0, 0}, false, 0.25},
    };
    for (const Case& c : cases) {
        MKNetFoldingEdgeInfo edge{};
        edge.end[0] = 1;
        // The end points are homogeneous, so the fourth coordinate has to be 1 for the zeroed
        // struct to describe real points.
        edge.start[3] = edge.end[3] = 1;
        edge.partnerNormal[2] = 1;
        edge.parameter = 0.5;
        // A starting angle that none of the accepted cases expects, so a refused ray shows that it
        // left the angle alone.
        edge.currentAngle = 0.25;
        EXPECT_EQ(de::computeHingeAngle(edge, c.origin, c.direction), c.changed) << c.origin[1] << c.origin[2];
        EXPECT_NEAR(edge.currentAngle, c.angle, 1e-12) << c.origin[1] << " " << c.origin[2];
    }
}

// Without Control only angles near 0 and pi are caught, and the cases at 3.9 and 4.1 degrees
// bracket the limit on both sides. With Control the angle is rounded to the nearest multiple of 15
// degrees: 37 / 15 is 2.47 and gives 30, 38 / 15 is 2.53 and gives 45, and 175.9 / 15 is 11.73 and
// gives 180.
TEST(FoldingAngles, SnappingCatchesFlatAndClosedAndControlTakesFifteenDegrees) {
    const double degree = kPi / 180;
    struct Case {
        double angle;
        bool fine;
        double snapped;
    } cases[] = {{kPi - 3.9 * degree, false, kPi},      {kPi + 3.9 * degree, false, kPi},
                 {kPi - 4.1 * degree, false, kPi - 4.1 * degree}, {2 * degree, false, 0},
                 {37 * degree, true, 30 * degree},       {38 * degree, true, 45 * degree},
                 {kPi - 4.1 * degree, true, kPi}};
    for (const Case& c : cases) EXPECT_NEAR(de::snapFoldingAngle(c.angle, c.fine), c.snapped, 1e-12) << c.angle;
}

// Drives the folding relation the way the user interface does: offer() builds it from a solid and
// leaves the relation in created[0] and the folded net in created[1], a pick list supplies the
// ray, and manipulate() sends one event. Results are read back through the saved state text or the
// kernel's folding context.
class FoldingTest : public ConstructionPicksTest {
protected:
    // A defined polynet3 of the kernel's solid with a stored type.
    sDEObject* solid(int symbol, int type) {
        // The kernel fills the net that the new object hands out, and the same info then goes back
        // with the type replaced. That way one shape can be stored under different types.
        sDEObject* s = make(DE_ID_POLYNET3);
        DEPolynet3Info info{};
        DEProcessMessage(s, DE_ID_GET_POLYNET3_INFO, &info);
        EXPECT_GE(MK(mk, MKGetReferencePolyhedron3)(&symbol, info.net), 1);
        info.type = type;
        DEProcessMessage(s, DE_ID_SET_POLYNET3_INFO, &info);
        de::setDefined(s, true);
        return s;
    }
    // Cuts the value out of the saved text, from behind the 14 characters of the key up to the
    // next semicolon. In "folding_state=abc;" the semicolon is at 17, so 17 - 0 - 14 = 3
    // characters are taken. A missing key gives an empty string, and without a closing semicolon
    // the rest of the text is taken.
    std::string state(sDEObject* relation) {
        const std::string all = savedElements(relation);
        const std::size_t at = all.find("folding_state=");
        return at == std::string::npos ? "" : all.substr(at + 14, all.find(';', at) - at - 14);
    }
    // Reads how far the first hinge is open, on a scale where 0 is the closed solid and 1 is flat.
    double firstFactor(sDEObject* relation) {
        sMKNetFoldingContext3* context = nullptr;
        EXPECT_EQ(DEProcessMessage(relation, DE_ID_GET_FOLDING_CONTEXT, &context), 1);
        // Lies outside the scale from 0 to 1, so a factor the kernel did not write cannot pass for
        // a real one.
        double factor = -5;
        MK(mk, MKGetNetFoldingContextFirstFixedFace3)(context, &factor);
        return factor;
    }

    // A pick list whose one entry is the folded net, with a ray to be set.
    static void pickListOn(sDEObject* folded, DEPickInfo& entry, DEPickList& list) {
        entry = DEPickInfo{};
        entry.kind = 17;
        entry.object = folded;
        list = DEPickList{};
        list.count = list.capacity = 1;
        // The list only points at the caller's entry, so the entry has to outlive the list and
        // every copy of it.
        list.items = &entry;
        list.hasRay = true;
    }

    // The pick list of a ray at a hinge of the folded net: the middle of an
    // edge the kernel picks as a hinge, seen along a coordinate axis.
    bool hingeRay(sDEObject* folded, DEPickInfo& entry, DEPickList& list) {
        // Searches by trial: for each edge it aims along the three axes in turn until
        // pickFoldingHinge() reports the folded net. On success the list keeps the ray that
        // worked, ready for the events that follow; on failure it holds the last ray tried.
        pickListOn(folded, entry, list);
        DEPolynet3Info info{};
        DEProcessMessage(folded, DE_ID_GET_POLYNET3_INFO, &info);
        sMKPoint3* a = MK(mk, MKCreatePoint3)();
        sMKPoint3* b = MK(mk, MKCreatePoint3)();
        bool found = false;
        const int faces = MK(mk, MKGetNetNFaces)(info.net);
        for (int f = 0; f < faces && !found; ++f) {
            for (int e = 0; e < 4 && !found; ++e) {
                // Faces with fewer than four edges give no vertices for the surplus indices, which
                // are skipped.
                if (MK(mk, MKGetNetEdgeVertices3)(info.net, f, e, a, b) < 1) continue;
                double pa[4], pb[4];
                MK(mk, MKGetPointDoubleCoordinates3)(a, pa);
                MK(mk, MKGetPointDoubleCoordinates3)(b, pb);
                // The kernel returns homogeneous coordinates, so each end is divided by its fourth
                // coordinate before the two are averaged.
                const double m[3] = {(pa[0] / pa[3] + pb[0] / pb[3]) / 2, (pa[1] / pa[3] + pb[1] / pb[3]) / 2,
                                     (pa[2] / pa[3] + pb[2] / pb[3]) / 2};
                for (int axis = 0; axis < 3 && !found; ++axis) {
                    for (int i = 0; i < 3; ++i) {
                        // The ray starts 10 units out on the positive side of the axis and looks
                        // back. For the middle (0.5, 0, 1) and the z axis the origin is (0.55,
                        // 0.05, 11) and the direction (0, 0, -1).
                        list.rayDirection[i] = i == axis ? -1 : 0;
                        // A little off the edge: the grabbed point lies on its face.
                        list.rayOrigin[i] = m[i] - 10 * list.rayDirection[i] + (i == axis ? 0 : 0.05);
                    }
                    de::FoldingHinge hinge{};
                    // Another object or null as the answer means this view does not reach a hinge,
                    // and the search goes on.
                    found = de::pickFoldingHinge(&list, hinge) == folded;
                }
            }
        }
        // The two kernel points are scratch space owned here; the loops end through the found flag
        // instead of a return so that both are released on every path.
        MK(mk, MKDestroyPoint3)(a);
        MK(mk, MKDestroyPoint3)(b);
        return found;
    }

    // Sends a single event and returns the relation's answer, 1 for taken and 0 for refused. The
    // data pointer goes in and comes back out, so a drag works only if the same variable is passed
    // to its start, moves and end.
    int manipulate(sDEObject* relation, int type, int flags, DEPickList* list, void** data,
                   std::vector<sDEObject*>* hints = nullptr) {
        DEProcessInputEventInfo event{};
        event.type = type;
        event.flags = flags;
        event.picks = list;
        std::vector<sDEObject*> made;
        // Hints go to a local list when the caller does not ask for them, so the relation is given
        // an adder in either case.
        DEObjectEnumerator adder{&collect, hints != nullptr ? hints : &made};
        DEProcessManipulatorInputInfo pmi{};
        pmi.event = &event;
        pmi.owner = figure;
        pmi.manipulationData = *data;
        pmi.feedbackAdder = &adder;
        const int answer = DEProcessMessage(relation, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi);
        *data = pmi.manipulationData;
        // Pending tasks are run before returning, so that the tests read the state and the net
        // after them.
        DEProcessTasks(0);
        return answer;
    }
};

TEST_F(FoldingTest, OnlyClosedConvexSolidsFoldAndANewFoldingIsNearlyClosed) {
    struct Case {
        int type;
        bool accepted;
    } cases[] = {{1, false}, {2, true}, {3, true}, {4, true}, {5, false}, {6, false}};
    // The shape is the same cube each time, so acceptance here depends on the stored type alone.
    for (const Case& c : cases)
        EXPECT_EQ(offer(kFolding, {solid(2, c.type)}), c.accepted ? 2 : 0) << c.type;
    // The last case of the loop was a refused solid, so a fresh offer is needed before created is
    // used.
    ASSERT_EQ(offer(kFolding, {solid(2, 4)}), 2);
    sDEObject* folded = created[1];
    ASSERT_TRUE(de::isDefined(folded));
    EXPECT_EQ(facet(folded, u"type"), "folded_polynet3");
    // A new folding is open by a tenth of the way from closed to flat. If the closed angle is 90
    // degrees, that puts the hinge at 99.
    EXPECT_NEAR(firstFactor(created[0]), 0.1, 1e-12);
    EXPECT_FALSE(state(created[0]).empty());
    // A copy keeps the state; a state that does not parse is refused.
    sDEObject* copy = make(kFolding);
    // This message answers 0 on success, unlike the event and parse calls here, which answer 1
    // when they accept.
    ASSERT_EQ(DEProcessMessage(copy, DE_ID_COPY_VALUE, created[0]), 0);
    EXPECT_EQ(state(copy), state(created[0]));
    EXPECT_EQ(parseValue(copy, u"not a state", DE_ID_FOLDING_STATE), 0);
}

TEST_F(FoldingTest, HoverShowsAHingeAndShiftClickFlattensIt) {
    ASSERT_EQ(offer(kFolding, {solid(2, 4)}), 2);
    sDEObject* relation = created[0];
    sDEObject* folded = created[1];
    DEPickInfo entry{};
    DEPickList list{};
    ASSERT_TRUE(hingeRay(folded, entry, list));
    // Kept for comparison, because a hover and a plain click must both leave the state as it was.
    const std::string start = state(relation);
    void* data = nullptr;
    // Hovering shows the hinge's line, the grabbed point and its circle.
    std::vector<sDEObject*> hints;
    EXPECT_EQ(manipulate(relation, DE_EVENT_MOVE, 0, &list, &data, &hints), 1);
    // Stops the test on a wrong count, since the lines below index the hints.
    ASSERT_EQ(hints.size(), 3u);
    EXPECT_EQ(DEGetClass(hints[0]), DE_ID_LINE3);
    EXPECT_EQ(DEGetClass(hints[1]), DE_ID_POINT3);
    EXPECT_EQ(DEGetClass(hints[2]), DE_ID_CONIC3);
    for (sDEObject* h : hints) EXPECT_TRUE(de::isDefined(h));
    // A plain click changes nothing; Shift-click opens that hinge flat.
    EXPECT_EQ(manipulate(relation, DE_EVENT_CLICK, 0, &list, &data), 0);
    EXPECT_EQ(state(relation), start);
    EXPECT_EQ(manipulate(relation, DE_EVENT_CLICK, DE_EVENT_FLAG_SHIFT, &list, &data), 1);
    const std::string one = state(relation);
    EXPECT_NE(one, start);
    EXPECT_NE(one.find("1"), std::string::npos) << one;
    ASSERT_TRUE(de::isDefined(folded));
}

// The cases run one after another on the same folding, each from the state the previous one left.
// The grab ray and the hinge geometry stay those of the first pick throughout.
TEST_F(FoldingTest, AFaceDragFoldsEveryHingeAlikeSnappingNearFlatAndByFifteenDegreesWithControl) {
    ASSERT_EQ(offer(kFolding, {solid(2, 4)}), 2);
    sDEObject* relation = created[0];
    DEPickInfo entry{};
    DEPickList list{};
    ASSERT_TRUE(hingeRay(created[1], entry, list));
    de::FoldingHinge hinge{};
    // hingeRay() keeps its hinge to itself, so the same ray is picked again to get the edge data
    // that the aiming needs.
    ASSERT_NE(de::pickFoldingHinge(&list, hinge), nullptr);
    const MKNetFoldingEdgeInfo& edge = hinge.edge;
    // A ray along the hinge, off it in the direction of the wanted angle.
    auto aimAt = [&](double angle) {
        // Inverts computeHingeAngle(): e is the unit hinge direction, n the unit partner normal, k
        // their cross product and p the grabbed point on the hinge. The ray runs parallel to the
        // hinge and passes one unit from it, at p + cos(angle) k - sin(angle) n. Angle 0 therefore
        // lies along k and pi / 2 lies opposite the normal. The coordinates are used undivided,
        // which takes the fourth one to be 1.
        double e[3], n[3], k[3], p[3];
        for (int i = 0; i < 3; ++i) {
            e[i] = edge.end[i] - edge.start[i];
            n[i] = edge.partnerNormal[i];
            p[i] = (1 - edge.parameter) * edge.start[i] + edge.parameter * edge.end[i];
        }
        const double le = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        const double ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int i = 0; i < 3; ++i) e[i] /= le, n[i] /= ln;
        k[0] = e[1] * n[2] - e[2] * n[1];
        k[1] = e[2] * n[0] - e[0] * n[2];
        k[2] = e[0] * n[1] - e[1] * n[0];
        DEPickList ray = list;
        for (int i = 0; i < 3; ++i) {
            ray.rayDirection[i] = e[i];
            ray.rayOrigin[i] = p[i] + std::cos(angle) * k[i] - std::sin(angle) * n[i] - 3 * e[i];
        }
        return ray;
    };
    const double closed = edge.foldedAngle;
    // Keeps the closed angle strictly between 0 and two pi.
    ASSERT_LT(std::fabs(kPi - closed), kPi);
    // The expected factor is (angle - closed) / (pi - closed). With a closed angle of 90 degrees,
    // the first case is caught at 180 and gives 1, the second stays at 170 and gives 80 / 90 =
    // 0.889, and the third, at 107.2, is rounded by Control to 105 and gives 15 / 90 = 0.167.
    struct Case {
        double angle;
        int flags;
        double factor;
    } cases[] = {
        {kPi - 3.5 * kPi / 180, 0, 1.0},
        {kPi - 10 * kPi / 180, 0, (kPi - 10 * kPi / 180 - closed) / (kPi - closed)},
        {closed + 0.3, DE_EVENT_FLAG_CONTROL,
         (kPi / 12 * std::floor((closed + 0.3) / (kPi / 12) + 0.5) - closed) / (kPi - closed)},
    };
    for (const Case& c : cases) {
        void* data = nullptr;
        // The drag starts without modifiers; Control is passed only with the move and the end.
        ASSERT_EQ(manipulate(relation, DE_EVENT_DRAG_START, 0, &list, &data), 1);
        ASSERT_NE(data, nullptr);
        DEPickList moved = aimAt(c.angle);
        EXPECT_EQ(manipulate(relation, DE_EVENT_DRAG_MOVE, c.flags, &moved, &data), 1);
        EXPECT_EQ(manipulate(relation, DE_EVENT_DRAG_END, c.flags, &moved, &data), 1);
        // The end of a drag has to hand back a null pointer, as the next drag starts with a new
        // one.
        EXPECT_EQ(data, nullptr);
        EXPECT_NEAR(firstFactor(relation), c.factor, 1e-9) << c.angle << " " << state(relation);
        EXPECT_TRUE(de::isDefined(created[1]));
    }
}

TEST_F(FoldingTest, AStateThatDoesNotFitTheSourceIsRebuiltWithItsFirstFactor) {
    ASSERT_EQ(offer(kFolding, {solid(5, 4)}), 2);
    // Taken before the second offer, after which created refers to the cube's folding.
    sDEObject* icosahedron = created[0];
    const std::string fitting = state(icosahedron);
    ASSERT_EQ(offer(kFolding, {solid(2, 4)}), 2);
    sDEObject* cube = created[0];
    // A fitting state is kept as it is.
    EXPECT_EQ(DEProcessMessage(cube, DE_ID_COMPATIBILITY_REPAIR_FOLDING_CONTEXT, nullptr), 1);
    DEProcessTasks(0);
    const std::string cubeState = state(cube);
    // The icosahedron's state read into the cube's folding: rebuilt from the cube.
    ASSERT_EQ(parseValue(cube, ovxtest::u16(fitting), DE_ID_FOLDING_STATE), 1);
    // Without this difference the final comparison would hold even if the repair did nothing.
    ASSERT_NE(state(cube), cubeState);
    EXPECT_EQ(DEProcessMessage(cube, DE_ID_COMPATIBILITY_REPAIR_FOLDING_CONTEXT, nullptr), 1);
    DEProcessTasks(0);
    // Both foldings are untouched and start with the same first factor, so rebuilding from the
    // cube with the icosahedron's factor gives the cube's own state again.
    EXPECT_EQ(state(cube), cubeState);
    EXPECT_TRUE(de::isDefined(created[1]));
}

// A folded box on free corners A (0, 0, 0) and B (2, 4, 6): the box's own
// manipulator may take drags of its fixed face's corners.
class FoldingGrabTest : public FoldingTest {
protected:
    // The base fixture has to be set up first, since the points and the kernel calls depend on it.
    // A failed ASSERT in here keeps the test body from running.
    void SetUp() override {
        FoldingTest::SetUp();
        a = freePoint(0, 0, 0);
        b = freePoint(2, 4, 6);
        sDEObject* box = build(DE_ID_BOX_BY_TWO_POINTS3, {a, b});
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(offer(kFolding, {box}), 2);
        relation = created[0];
        folded = created[1];
        DEPolynet3Info info{};
        ASSERT_GE(DEProcessMessage(folded, DE_ID_GET_POLYNET3_INFO, &info), 1);
        // The pointer is fetched once and faceCorners() still reads through it after drags, so the
        // tests count on the net being updated in place.
        net = info.net;
        fixed = MK(mk, MKGetNetReferenceFace3)(net);
        ASSERT_GE(fixed, 0);
    }

    // The corners of a face of the folded net, in order.
    std::vector<std::vector<double>> faceCorners(int face) {
        // Collects the start of each edge until the kernel reports no further edge. Corner e is
        // therefore the start of edge e, and corner e + 1, wrapping at the end, is its other end.
        std::vector<std::vector<double>> corners;
        sDEObject* start = point(0, 0, 0);
        sDEObject* end = point(0, 0, 0);
        for (int e = 0; MK(mk, MKGetNetEdgeVertices3)(net, face, e, de::getPointHandle(start),
                                                      de::getPointHandle(end)) >= 1;
             ++e)
            corners.push_back(affine(start));
        return corners;
    }
    static std::vector<double> mean(const std::vector<std::vector<double>>& points) {
        // Parentheses matter here: braces would make a vector of the two values 3 and 0.
        std::vector<double> m(3, 0.0);
        for (const auto& p : points)
            for (int i = 0; i < 3; ++i) m[i] += p[i] / points.size();
        return m;
    }
    // Moves by a distance, not by a fraction: from (0, 0, 0) towards (0, 3, 4) by 1 gives (0, 0.6,
    // 0.8). The two points must differ, as the step is divided by the distance between them.
    static std::vector<double> towards(const std::vector<double>& from, const std::vector<double>& to, double by) {
        double d[3], length = 0;
        for (int i = 0; i < 3; ++i) {
            d[i] = to[i] - from[i];
            length += d[i] * d[i];
        }
        std::vector<double> out(3);
        for (int i = 0; i < 3; ++i) out[i] = from[i] + by * d[i] / std::sqrt(length);
        return out;
    }
    // A pick of the folded net by a ray that comes from outside the box
    // straight onto the place on a face.
    void rayOnto(int face, const std::vector<double>& place) {
        const std::vector<double> centre = solidCentre();
        // One unit from the centre towards the face, so that the difference below is a unit vector
        // pointing out of the solid.
        const std::vector<double> outside = towards(centre, mean(faceCorners(face)), 1);
        pickListOn(folded, entry, list);
        for (int i = 0; i < 3; ++i) {
            const double out = outside[i] - centre[i];
            list.rayOrigin[i] = place[i] + 10 * out;
            list.rayDirection[i] = -out;
        }
    }
    // Each vertex counts once for every face that has it. In a box that is three times for all of
    // them, so the mean is not skewed; the closed box would give (1, 2, 3).
    std::vector<double> solidCentre() {
        std::vector<std::vector<double>> all;
        for (int f = 0; f < MK(mk, MKGetNetNFaces)(net); ++f)
            for (const auto& p : faceCorners(f)) all.push_back(p);
        return mean(all);
    }

    sDEObject *a = nullptr, *b = nullptr, *relation = nullptr, *folded = nullptr;
    sMKNet3* net = nullptr;
    int fixed = -1;
    // The list points at this entry, so the two belong together and last as long as the fixture.
    DEPickInfo entry{};
    DEPickList list{};
};

TEST_F(FoldingGrabTest, TheFixedFaceGrabbedNearAHingeIsRefusedItsNeighbourFolds) {
    // Just inside the fixed face, beside the middle of its first edge: a hinge.
    const std::vector<std::vector<double>> corners = faceCorners(fixed);
    // The first two corners are the ends of the face's first edge.
    const std::vector<double> middle = mean({corners[0], corners[1]});
    rayOnto(fixed, towards(middle, mean(corners), 0.1));
    de::FoldingHinge hinge{};
    ASSERT_EQ(de::pickFoldingHinge(&list, hinge), folded);
    // The same hinge can be reached from either of its two faces, so the test first makes sure
    // that the ray grabbed the fixed one.
    ASSERT_EQ(hinge.edge.face, fixed);
    const int neighbour = hinge.edge.partnerFace;
    ASSERT_NE(neighbour, fixed);
    // A copy, because the next rayOnto() overwrites the fixture's list.
    const DEPickList onFixed = list;
    // The same hinge from the neighbouring face, the face it turns.
    const std::vector<std::vector<double>> other = faceCorners(neighbour);
    // The hinge has its own index in the neighbour. The remainder closes the loop of corners: edge
    // 3 of a four-sided face runs from corner 3 to corner 0.
    const std::vector<double> otherMiddle =
        mean({other[hinge.edge.partnerEdge], other[(hinge.edge.partnerEdge + 1) % other.size()]});
    rayOnto(neighbour, towards(otherMiddle, mean(other), 0.1));
    const DEPickList onNeighbour = list;

    const std::string start = state(relation);
    struct Case {
        const char* name;
        const DEPickList* grab;
        int answer;
    } cases[] = {{"fixed face", &onFixed, 0}, {"neighbour", &onNeighbour, 1}};
    // The refused grab comes first and must leave the state alone, so the second grab still starts
    // from the recorded one.
    for (const Case& c : cases) {
        DEPickList grab = *c.grab;
        void* data = nullptr;
        EXPECT_EQ(manipulate(relation, DE_EVENT_DRAG_START, 0, &grab, &data), c.answer) << c.name;
        EXPECT_EQ(data != nullptr, c.answer == 1) << c.name;
        if (data == nullptr) continue;
        // Dragged beyond the fixed face: every hinge turns.
        DEPickList away = grab;
        const std::vector<double> below = towards(solidCentre(), mean(corners), 2);
        const std::vector<double> centre = solidCentre();
        // Shifts the ray by two units from the solid's centre towards the fixed face and keeps its
        // direction.
        for (int i = 0; i < 3; ++i) away.rayOrigin[i] += below[i] - centre[i];
        EXPECT_EQ(manipulate(relation, DE_EVENT_DRAG_MOVE, 0, &away, &data), 1) << c.name;
        EXPECT_EQ(manipulate(relation, DE_EVENT_DRAG_END, 0, &away, &data), 1) << c.name;
        EXPECT_EQ(data, nullptr);
        EXPECT_NE(state(relation), start) << c.name;
    }
    // The box's free points stay put, so the drag went to the folding and not to the box.
    EXPECT_TRUE(near(affine(a), {0, 0, 0}));
    EXPECT_TRUE(near(affine(b), {2, 4, 6}));
}

TEST_F(FoldingGrabTest, ACornerOfTheFixedFaceHandsTheDragToTheBoxUnlessShiftIsHeld) {
    // The fixed face is the bottom one: a ray from below moved sideways
    // moves a grabbed corner as much.
    for (const auto& p : faceCorners(fixed)) ASSERT_NEAR(p[2], 0, 1e-12);
    // The face farthest from it: the top, not glued to the fixed face.
    int top = -1;
    // The comparison below is strict, so the fixed face, at distance 0 from itself, is not chosen.
    // In the closed box the top centre is 6 away and the side centres only about 3.2 and 3.6.
    double farthest = 0;
    for (int f = 0; f < MK(mk, MKGetNetNFaces)(net); ++f) {
        const std::vector<double> c = mean(faceCorners(f)), m = mean(faceCorners(fixed));
        const double d = std::hypot(c[0] - m[0], c[1] - m[1], c[2] - m[2]);
        if (d > farthest) farthest = d, top = f;
    }
    ASSERT_GE(top, 0);
    // Hinge factors of the state (its first item places the fixed face).
    auto hinges = [&] {
        const std::string all = state(relation);
        // Without the min() a state lacking the mark would make substr() throw; with it the result
        // is an empty string.
        return all.substr(std::min(all.size(), all.find("L(")));
    };
    // The case that moves the box comes last, so the others run on the box as it was built.
    struct Case {
        const char* name;
        int face;
        int moveFlags;
        bool boxMoves;
    } cases[] = {
        {"with Shift", fixed, DE_EVENT_FLAG_SHIFT, false},
        {"corner of another face", top, 0, false},
        {"corner of the fixed face", fixed, 0, true},
    };
    for (const Case& c : cases) {
        // Read anew for each case, since an earlier drag may have changed the folding.
        const std::vector<double> beforeA = affine(a), beforeB = affine(b);
        const std::string factors = hinges();
        const std::vector<double> corner = faceCorners(c.face)[0];
        if (c.face == fixed) {
            pickListOn(folded, entry, list);
            list.rayOrigin[0] = corner[0];
            list.rayOrigin[1] = corner[1];
            // The ray comes straight up from z = -20 through the corner itself. pickListOn() has
            // zeroed the list, so only the z direction needs setting.
            list.rayOrigin[2] = -20;
            list.rayDirection[2] = 1;
        } else {
            // Slightly inside the face, so that the ray meets this face beside its corner and not
            // the corner itself.
            rayOnto(c.face, towards(corner, mean(faceCorners(c.face)), 0.02));
        }
        void* data = nullptr;
        const int started = manipulate(relation, DE_EVENT_DRAG_START, 0, &list, &data);
        // Only the hand-over to the box needs the start to be accepted. The other grabs may be
        // refused, in which case the move and the end are skipped and the data must have stayed
        // null.
        if (c.boxMoves) {
            ASSERT_EQ(started, 1) << c.name;
        }
        // Sideways by (1, 1); with Shift, across the vertical through the
        // corner at z = -1, where the box alone would take its corner.
        DEPickList moved = list;
        moved.rayOrigin[0] += 1;
        moved.rayOrigin[1] += 1;
        if (c.moveFlags & DE_EVENT_FLAG_SHIFT) {
            // The ray passes through (corner x, corner y, -1) after 10 units and runs parallel to
            // the bottom plane.
            const double across[3] = {corner[0], corner[1] - 10, -1}, along[3] = {0, 1, 0};
            std::copy(across, across + 3, moved.rayOrigin);
            std::copy(along, along + 3, moved.rayDirection);
        }
        if (started == 1) {
            // Shift arrives only with the move. The grab on the fixed corner starts alike with and
            // without it, so the choice between box and folding depends on the move.
            manipulate(relation, DE_EVENT_DRAG_MOVE, c.moveFlags, &moved, &data);
            EXPECT_EQ(manipulate(relation, DE_EVENT_DRAG_END, 0, &moved, &data), 1) << c.name;
        }
        EXPECT_EQ(data, nullptr) << c.name;
        // Either point counts, because a corner can take its coordinates from both: (2, 0, 0) has
        // x from B and y from A.
        const bool boxMoved = !near(affine(a), beforeA) || !near(affine(b), beforeB);
        EXPECT_EQ(boxMoved, c.boxMoves) << c.name;
        if (!c.boxMoves) continue;
        // The box's corner went with the pointer, the folding followed the
        // box and its hinges kept their factors.
        EXPECT_TRUE(de::isDefined(folded));
        // Exactly one corner must be at the new place: none would mean that the corner did not
        // follow the pointer.
        int there = 0;
        for (const auto& p : faceCorners(fixed))
            there += static_cast<bool>(near(p, {corner[0] + 1, corner[1] + 1, 0}));
        EXPECT_EQ(there, 1) << c.name;
        EXPECT_EQ(hinges(), factors);
    }
}
}  // namespace

}  // namespace folding_test
