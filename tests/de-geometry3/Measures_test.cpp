// The measures: angles with their marks, distances with the dimension line,
// lengths, areas, volumes and dot products written into reals, and what
// their marks draw.
#include <ovxbase/DEValues.h>
#include <ovxde/DEConsole.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ConstructionPicks.h"

namespace measures_test {

namespace {

using g3test::near;

// Builds measure relations on small figures whose results are known by hand, and compares the
// reals and marks they write, what the marks draw, and how the relations are offered their inputs
// interactively. Most value tests run through measure(), which makes a relation with its outputs,
// links it and operates it, so that the small static readers can ask the results at once. The
// tests of picks instead go through offer() and look at the answer, the prompt and the number of
// members left in the figure. A derived fixture at the end also captures console output.
class MeasuresTest : public g3test::ConstructionPicksTest {
protected:
    void SetUp() override {
        g3test::ConstructionPicksTest::SetUp();
        // The language tables bind the prompt keys before tools run.
        for (const de::ConstructionRow* row : de::construction::registeredRows())
            for (const DEWChar* k : de::construction::keysOf(*row)) key(k);
    }
    // The relation and the outputs it writes. The mark is null when no mark class was asked for,
    // so it must not be handed to the mark readers in that case.
    struct Made {
        sDEObject* relation;
        sDEObject* real;
        sDEObject* mark;
    };

    // A measure of the class on the inputs of one attribute (and a second
    // attribute's), with a real and, when markClass is set, a mark; linked
    // and operated.
    Made measure(int classId, int attribute, std::vector<sDEObject*> inputs, int markClass = 0,
                 int markAttribute = 0, int attribute2 = 0, std::vector<sDEObject*> inputs2 = {}) {
        // Zero serves as "not wanted" both for the mark class and for the second attribute. The
        // outputs are attached before the relation is linked and operated, because operating is
        // what fills them.
        Made m{make(classId), make(DE_ID_REAL), markClass != 0 ? make(markClass) : nullptr};
        DESetAttribute(m.relation, attribute, static_cast<int>(inputs.size()), inputs.data());
        if (attribute2 != 0)
            DESetAttribute(m.relation, attribute2, static_cast<int>(inputs2.size()), inputs2.data());
        DESetAttribute(m.relation, DE_ID_OUT_REAL, 1, &m.real);
        if (m.mark != nullptr) DESetAttribute(m.relation, markAttribute, 1, &m.mark);
        // The order matters to the callers: after activation the links are created and then the
        // relation is operated once, so the real can be read as soon as this returns. Later
        // changes to an input arrive through the links, without another call here.
        activate(m.relation);
        DEProcessMessage(m.relation, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(m.relation, DE_ID_OPERATE, nullptr);
        return m;
    }
    Made angle(sDEObject* a, sDEObject* b, sDEObject* c) {
        return measure(DE_ID_ANGLE_BY_THREE_POINTS3, DE_ID_IN_POINTS, {a, b, c}, DE_ID_ANGLE_MARK3,
                       DE_ID_OUT_ANGLE_MARK);
    }
    Made distance(sDEObject* a, sDEObject* b) {
        return measure(DE_ID_DISTANCE_BETWEEN_TWO_OBJECTS3, DE_ID_IN_OBJECTS, {a, b}, DE_ID_DISTANCE_MARK3,
                       DE_ID_OUT_DISTANCE_MARK);
    }

    // The result starts at -1, which no test here expects, so a real that leaves the message
    // unanswered fails the comparison. The state and the units below start at -1 for the same
    // purpose.
    static double value(sDEObject* real) {
        double x = -1.0;
        DEProcessMessage(real, DE_ID_GET_REAL_DOUBLE_VALUE, &x);
        return x;
    }
    static int state(sDEObject* real) {
        int s = -1;
        DEProcessMessage(real, DE_ID_GET_REAL_STATE_VALUE, &s);
        return s;
    }
    static std::vector<int> units(sDEObject* real) {
        DERealUnitsValueInfo u{-1, -1, -1};
        DEProcessMessage(real, DE_ID_GET_REAL_UNITS_VALUE, &u);
        return {u.angleDimension, u.lengthDimension, u.timeDimension};
    }
    static bool defined(sDEObject* object) { return de::isDefined(object); }
    // The record is cleared first and the check does not stop the test, so a mark that refuses the
    // message yields zeros to the caller besides the reported failure.
    static DEAngleMark3Info angleMark(sDEObject* mark) {
        DEAngleMark3Info info{};
        EXPECT_EQ(DEProcessMessage(mark, DE_ID_GET_ANGLE_MARK3_INFO, &info), 1);
        return info;
    }
    static DEDistanceMark3Info distanceMark(sDEObject* mark) {
        DEDistanceMark3Info info{};
        EXPECT_EQ(DEProcessMessage(mark, DE_ID_GET_DISTANCE_MARK3_INFO, &info), 1);
        return info;
    }
    static std::vector<double> xyz(const double (&p)[3]) { return {p[0], p[1], p[2]}; }
};

TEST_F(MeasuresTest, AngleOfThreePointsMarksItsVertex) {
    const double h = 0.7071067811865476;
    // The marks reach out from the vertex by a length that follows the shorter side. With sides 2
    // and 3 the square has sides of 0.7071; with sides 0.5 and 4 they shrink to 0.5 * 0.7071,
    // about 0.354. The straight angle has no plane of its own, yet its arc must still get a
    // definite middle, here (0, -1, 0), and it starts towards the third point and ends towards the
    // first.
    struct Case {
        const char* what;
        std::vector<double> a, b, c;
        double degrees;
        bool square;
        std::vector<double> start, middle, end;
    } cases[] = {
        {"right angle", {2, 0, 0}, {0, 0, 0}, {0, 3, 0}, 90, true, {h, 0, 0}, {h, h, 0}, {0, h, 0}},
        {"short side", {0.5, 0, 0}, {0, 0, 0}, {0, 0, 4}, 90, true, {0.5 * h, 0, 0}, {0.5 * h, 0, 0.5 * h},
         {0, 0, 0.5 * h}},
        {"straight angle", {-1, 0, 0}, {0, 0, 0}, {2, 0, 0}, 180, false, {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}},
    };
    for (const Case& k : cases) {
        Made m = angle(point(k.a[0], k.a[1], k.a[2]), point(k.b[0], k.b[1], k.b[2]), point(k.c[0], k.c[1], k.c[2]));
        EXPECT_NEAR(value(m.real), k.degrees, 1e-9) << k.what;
        EXPECT_EQ(state(m.real), 0) << k.what;
        // The units are listed as angle, length and time, so an angle has dimension 1 in the first
        // place only.
        EXPECT_EQ(units(m.real), (std::vector<int>{1, 0, 0})) << k.what;
        ASSERT_TRUE(defined(m.mark)) << k.what;
        const DEAngleMark3Info mark = angleMark(m.mark);
        EXPECT_EQ(mark.square, k.square) << k.what;
        EXPECT_TRUE(near(xyz(mark.start), k.start)) << k.what;
        EXPECT_TRUE(near(xyz(mark.middle), k.middle)) << k.what;
        EXPECT_TRUE(near(xyz(mark.end), k.end)) << k.what;
    }
    // Within a thousandth of a degree of 90 a square; 89.99 degrees an arc.
    const double tilt = 89.99 * M_PI / 180.0;
    Made arc = angle(point(1, 0, 0), point(0, 0, 0), point(std::cos(tilt), std::sin(tilt), 0));
    EXPECT_NEAR(value(arc.real), 89.99, 1e-9);
    EXPECT_FALSE(angleMark(arc.mark).square);
    const double nearly = (90.0 - 0.0009) * M_PI / 180.0;
    Made corner = angle(point(1, 0, 0), point(0, 0, 0), point(std::cos(nearly), std::sin(nearly), 0));
    EXPECT_TRUE(angleMark(corner.mark).square);
}

TEST_F(MeasuresTest, AngleFollowsItsPointsAndFailsWithThem) {
    sDEObject* moving = nullptr;
    sDEObject* a = freePoint(1, 0, 0, &moving);
    sDEObject* b = point(0, 0, 0);
    Made m = angle(a, b, point(0, 1, 0));
    EXPECT_NEAR(value(m.real), 90, 1e-9);
    // Only the free point is moved; the measure is not operated again by the test. With the first
    // point at (1, 1, 0) and the third at (0, 1, 0) the angle at the origin drops from 90 to 45,
    // and the mark has to change from a square to an arc along with it.
    moveTo(moving, 1, 1, 0);
    EXPECT_NEAR(value(m.real), 45, 1e-9);
    EXPECT_FALSE(angleMark(m.mark).square);
    // A vertex on a side: no angle, state 2, both undefined.
    moveTo(moving, 0, 0, 0);
    EXPECT_FALSE(defined(m.real));
    EXPECT_EQ(state(m.real), 2);
    EXPECT_FALSE(defined(m.mark));
    // Without a mark the real is still computed.
    Made bare = measure(DE_ID_ANGLE_BY_THREE_POINTS3, DE_ID_IN_POINTS, {point(1, 0, 0), b, point(0, 0, 1)});
    EXPECT_TRUE(defined(bare.real));
    EXPECT_NEAR(value(bare.real), 90, 1e-9);
}

TEST_F(MeasuresTest, AnglesOfTheSamePointsBelongTogether) {
    sDEObject* a = point(1, 0, 0);
    sDEObject* b = point(0, 0, 0);
    sDEObject* c = point(0, 1, 0);
    Made abc = angle(a, b, c);
    Made cba = angle(c, b, a);
    Made bac = angle(b, a, c);
    // Swapping the two sides gives the same angle, so abc and cba claim each other's reals. With a
    // as the vertex it is another angle and the answer is 0. An object that is no angle also gets
    // 0, while a null object gets -1, so callers have to tell "no" from "nothing asked".
    EXPECT_EQ(DEProcessMessage(abc.relation, DE_ID_DOES_BELONG_TO, cba.real), 1);
    EXPECT_EQ(DEProcessMessage(cba.relation, DE_ID_DOES_BELONG_TO, abc.real), 1);
    EXPECT_EQ(DEProcessMessage(abc.relation, DE_ID_DOES_BELONG_TO, bac.real), 0);
    EXPECT_EQ(DEProcessMessage(abc.relation, DE_ID_DOES_BELONG_TO, a), 0);
    EXPECT_EQ(DEProcessMessage(abc.relation, DE_ID_DOES_BELONG_TO, nullptr), -1);
    for (sDEObject* r : {abc.relation, bac.relation}) EXPECT_EQ(facet(r, u"type"), "angle3");
    std::vector<sDEObject*> on = objectsOn(abc.relation);
    EXPECT_TRUE(on.empty());
}

TEST_F(MeasuresTest, AngleBetweenLineAndPlane) {
    sDEObject* ground = plane(0, 0, 1, 0);
    // 45 degrees: the first side in the plane, the second along the line.
    Made slant = measure(DE_ID_ANGLE_BY_LINE_AND_PLANE3, DE_ID_IN_LINE, {line({0, 0, 0}, {1, 0, 1})},
                         DE_ID_ANGLE_MARK3, DE_ID_OUT_ANGLE_MARK, DE_ID_IN_PLANE, {ground});
    EXPECT_NEAR(value(slant.real), 45, 1e-9);
    ASSERT_TRUE(defined(slant.mark));
    DEAngleMark3Info mark = angleMark(slant.mark);
    EXPECT_FALSE(mark.square);
    // The start lies in the plane below the line and the end on the line itself, both at distance
    // 1 from the origin, where they meet: (1, 0, 0) and (0.7071, 0, 0.7071).
    EXPECT_TRUE(near(xyz(mark.start), {1, 0, 0}));
    const double h = 0.7071067811865476;
    EXPECT_TRUE(near(xyz(mark.end), {h, 0, h}));
    // Perpendicular: a square corner at the foot of the line.
    Made upright = measure(DE_ID_ANGLE_BY_LINE_AND_PLANE3, DE_ID_IN_LINE, {line({2, 3, 5}, {2, 3, 7})},
                           DE_ID_ANGLE_MARK3, DE_ID_OUT_ANGLE_MARK, DE_ID_IN_PLANE, {ground});
    EXPECT_NEAR(value(upright.real), 90, 1e-9);
    mark = angleMark(upright.mark);
    EXPECT_TRUE(mark.square);
    EXPECT_TRUE(near(xyz(mark.end), {2, 3, h}));
    // A perpendicular line singles out no direction in the plane, so the exact start is left open.
    // It only has to lie in z = 0 at distance 0.7071 from the foot (2, 3, 0), which makes the
    // squared distance 0.5.
    EXPECT_NEAR(mark.start[2], 0.0, 1e-12);
    EXPECT_NEAR((mark.start[0] - 2) * (mark.start[0] - 2) + (mark.start[1] - 3) * (mark.start[1] - 3), 0.5, 1e-12);
    // Parallel: the real is kept, the mark undefined.
    Made flat = measure(DE_ID_ANGLE_BY_LINE_AND_PLANE3, DE_ID_IN_LINE, {line({0, 0, 1}, {1, 0, 1})},
                        DE_ID_ANGLE_MARK3, DE_ID_OUT_ANGLE_MARK, DE_ID_IN_PLANE, {ground});
    // The line at z = 1 does not meet the plane z = 0, so there is no vertex to put a mark at. The
    // angle of 0 is still a valid result, and the two outputs must therefore be defined
    // independently.
    EXPECT_TRUE(defined(flat.real));
    EXPECT_NEAR(value(flat.real), 0, 1e-9);
    EXPECT_FALSE(defined(flat.mark));
}

TEST_F(MeasuresTest, AngleMarkDrawsAnArcOrTheSquaresSides) {
    // This mark belongs to no relation, so the test sets its defined flag and its record directly.
    sDEObject* mark = make(DE_ID_ANGLE_MARK3);
    EXPECT_FALSE(defined(mark));
    EXPECT_EQ(DEProcessMessage(mark, DE_ID_GET_LABEL_RELATION_CLASS, nullptr), DE_ID_LABEL_OF_ANGLE_MARK3);
    EXPECT_EQ(DEProcessMessage(mark, DE_ID_GET_PRIMITIVE_DIMENSION, nullptr), 2);
    EXPECT_EQ(DEProcessMessage(mark, DE_ID_QUERY_ACCEPT_NAME_LABEL, nullptr), 0);
    const DEAngleMark3Info zero = angleMark(mark);
    EXPECT_TRUE(near(xyz(zero.start), {0, 0, 0}));
    {
        // Rendering an undefined mark is not an error: it answers 0 and sends nothing. Each render
        // here gets a fresh recorder, so commands from an earlier one cannot be counted again.
        ovxtest::RecordingDevice undefinedDevice;
        DEGraphicDevice dev = device(undefinedDevice);
        EXPECT_EQ(DEProcessMessage(mark, DE_ID_RENDER_GRAPHIC3, &dev), 0);
        EXPECT_TRUE(undefinedDevice.commands().empty());
    }
    // The flag has to be raised first, since an undefined mark would draw nothing whatever its
    // record says.
    de::setDefined(mark, true);
    DEAngleMark3Info arc{false, {1, 0, 0}, {0.7, 0.7, 0}, {0, 1, 0}};
    ASSERT_EQ(DEProcessMessage(mark, DE_ID_SET_ANGLE_MARK3_INFO, &arc), 1);
    ovxtest::RecordingDevice arcDevice;
    DEGraphicDevice dev = device(arcDevice);
    EXPECT_EQ(DEProcessMessage(mark, DE_ID_RENDER_GRAPHIC3, &dev), 0);
    EXPECT_FALSE(arcDevice.commands().empty());
    // Coinciding points: nothing as an arc; a square still sends its sides.
    DEAngleMark3Info collapsed{false, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    DEProcessMessage(mark, DE_ID_SET_ANGLE_MARK3_INFO, &collapsed);
    ovxtest::RecordingDevice none;
    dev = device(none);
    EXPECT_EQ(DEProcessMessage(mark, DE_ID_RENDER_GRAPHIC3, &dev), -1);
    EXPECT_TRUE(none.commands().empty());
    // The record keeps its three equal points and only the kind changes. The answer stays -1, but
    // four points now arrive as line pieces, two for each of the square's two sides, and the
    // recorded begin and end commands must still pair up.
    collapsed.square = true;
    DEProcessMessage(mark, DE_ID_SET_ANGLE_MARK3_INFO, &collapsed);
    ovxtest::RecordingDevice square;
    dev = device(square);
    EXPECT_EQ(DEProcessMessage(mark, DE_ID_RENDER_GRAPHIC3, &dev), -1);
    EXPECT_EQ(g3test::pointsOfKind(square, MK_PRIMITIVE_LINE_PIECES).size(), 4u);
    EXPECT_TRUE(square.balanced());
    // A copy keeps the record.
    sDEObject* copy = make(DE_ID_ANGLE_MARK3);
    // The source was last set to a square and a new mark starts out cleared, so finding the square
    // in the copy shows that the record came across.
    ASSERT_GE(DEProcessMessage(copy, DE_ID_COPY_VALUE, mark), 0);
    EXPECT_TRUE(angleMark(copy).square);
}

TEST_F(MeasuresTest, DistanceAndItsDimensionLine) {
    Made m = distance(point(0, 0, 0), point(3, 0, 0));
    EXPECT_NEAR(value(m.real), 3, 1e-12);
    EXPECT_EQ(state(m.real), 0);
    EXPECT_EQ(units(m.real), (std::vector<int>{0, 1, 0}));
    ASSERT_TRUE(defined(m.mark));
    DEDistanceMark3Info mark = distanceMark(m.mark);
    // The dimension line is shifted by 0.8 in z from the measured segment, and the drawing below
    // is built on that offset.
    EXPECT_TRUE(near(xyz(mark.offset), {0, 0, 0.8}));
    ovxtest::RecordingDevice recorder;
    DEGraphicDevice dev = device(recorder);
    EXPECT_EQ(DEProcessMessage(m.mark, DE_ID_RENDER_GRAPHIC3, &dev), 0);
    std::vector<std::vector<double>> positions, parameters;
    std::vector<int> flags;
    // Only vertices are gathered, with their positions, curve parameters and flags kept in three
    // lists of equal length that are compared index by index.
    for (const ovxtest::RecordedCommand& c : recorder.commands())
        if (c.command == MK_GRAPHIC_VERTEX) {
            positions.push_back({c.point[0], c.point[1], c.point[2], c.point[3]});
            parameters.push_back(c.attributes);
            flags.push_back(c.second);
        }
    // The loop below indexes six entries, so a different count has to stop the test here.
    ASSERT_EQ(positions.size(), 6u);
    // The six vertices form three pieces. The first two rise from the ends of the segment to 0.96,
    // which is 1.2 times the offset, so they pass a little beyond the dimension line; the third is
    // the dimension line itself at height 0.8.
    const std::vector<std::vector<double>> expected = {{0, 0, 0, 1}, {0, 0, 0.96, 1}, {3, 0, 0, 1},
                                                       {3, 0, 0.96, 1}, {0, 0, 0.8, 1}, {3, 0, 0.8, 1}};
    // The parameters do not simply repeat the lengths drawn: the two rising pieces run from 0 to
    // 0.8 although they reach 0.96, while the dimension line runs from 0 to 3, the measured
    // distance.
    const std::vector<double> params = {0, 0.8, 0, 0.8, 0, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(near(positions[i], expected[i])) << i;
        EXPECT_TRUE(near(parameters[i], {params[i]})) << i;
    }
    // The flag differs between the rising pieces and the dimension line, and the closing command
    // carries the same value as the dimension line's vertices.
    EXPECT_EQ(flags, (std::vector<int>{0, 0, 0, 0, 3, 3}));
    EXPECT_EQ(recorder.commands().back().command, MK_GRAPHIC_END);
    EXPECT_EQ(recorder.commands().back().second, 3);
    // A device without curves draws nothing.
    ovxtest::RecordingDevice pointsOnly(MK_GRAPHIC_ACCEPT_POINTS);
    dev = device(pointsOnly);
    EXPECT_EQ(DEProcessMessage(m.mark, DE_ID_RENDER_GRAPHIC3, &dev), 0);
    EXPECT_TRUE(pointsOnly.commands().empty());
    // A vertical segment keeps no offset.
    Made vertical = distance(point(1, 1, 0), point(1, 1, 2));
    EXPECT_TRUE(near(xyz(distanceMark(vertical.mark).offset), {0, 0, 0}));
    EXPECT_EQ(facet(m.relation, u"type"), "distance3");
}

TEST_F(MeasuresTest, DistanceKeepsItsFirstEndOnTheFirstInput) {
    // A line cannot measure to a point: the point answers, roles swapped.
    sDEObject* l = line({0, 0, 0}, {1, 0, 0});
    Made m = distance(l, point(2, 0, 5));
    EXPECT_NEAR(value(m.real), 5, 1e-12);
    const DEDistanceMark3Info mark = distanceMark(m.mark);
    // Although the point does the measuring, end0 must be the foot on the line, (2, 0, 0), and
    // end1 the point (2, 0, 5), in the order of the inputs. Without swapping the ends back they
    // would come out reversed.
    EXPECT_TRUE(near(xyz(mark.end0), {2, 0, 0}));
    EXPECT_TRUE(near(xyz(mark.end1), {2, 0, 5}));
    // A segment is measurable, from it and to it.
    sDEObject* s = subline({0, 0, 0}, {0, 4, 0});
    // Two questions decide whether a pair can be measured: whether an object can be the source,
    // and whether it accepts a given object as its target. The segment has to pass in both roles.
    EXPECT_EQ(DEProcessMessage(s, DE_ID_QUERY_DISTANCE3_SOURCE, nullptr), 1);
    EXPECT_EQ(DEProcessMessage(point(0, 0, 0), DE_ID_QUERY_DISTANCE3_TARGET, s), 1);
    Made toSegment = distance(point(3, 2, 0), s);
    // The nearest place on the segment from (0, 0, 0) to (0, 4, 0) is (0, 2, 0), inside it, so the
    // distance from (3, 2, 0) is 3.
    EXPECT_NEAR(value(toSegment.real), 3, 1e-12);
    // Nothing to measure between a plane and a conic: undefined, state 2.
    Made none = distance(plane(0, 0, 1, 0), make(DE_ID_CONIC3));
    EXPECT_FALSE(defined(none.real));
    EXPECT_EQ(state(none.real), 2);
    EXPECT_FALSE(defined(none.mark));
}

TEST_F(MeasuresTest, QuantitiesOfObjects) {
    Made length = measure(DE_ID_LENGTH_OF_OBJECT3, DE_ID_IN_OBJECT, {subline({0, 0, 0}, {3, 4, 0})});
    EXPECT_NEAR(value(length.real), 5, 1e-12);
    EXPECT_EQ(units(length.real), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(facet(length.relation, u"type"), "length3");
    Made other = measure(DE_ID_LENGTH_OF_OBJECT3, DE_ID_IN_OBJECT, {subline({0, 0, 0}, {1, 0, 0})});
    // A line has no length: undefined, state 2.
    Made lineLength = measure(DE_ID_LENGTH_OF_OBJECT3, DE_ID_IN_OBJECT, {line({0, 0, 0}, {1, 0, 0})});
    EXPECT_FALSE(defined(lineLength.real));
    EXPECT_EQ(state(lineLength.real), 2);
    // The same object twice belongs together; another object does not.
    Made again = measure(DE_ID_LENGTH_OF_OBJECT3, DE_ID_IN_OBJECT,
                         {DEGetAttributeElement(length.relation, DE_ID_IN_OBJECT, 0)});
    // Belonging goes by the measured object and not by the relation: the second measure takes the
    // very segment out of the first one's input, while the third measures a different segment.
    EXPECT_EQ(DEProcessMessage(length.relation, DE_ID_DOES_BELONG_TO, again.real), 1);
    EXPECT_EQ(DEProcessMessage(length.relation, DE_ID_DOES_BELONG_TO, other.real), 0);
}

TEST_F(MeasuresTest, LengthsAreasAndVolumesOfKnownFigures) {
    // These place the fourth vertex of a tetrahedron of edge 1 above the centre of its base. Its
    // squared distance from the origin is 0.25 + 1/12 + 2/3 = 1, as for the other edges.
    const double h = std::sqrt(3.0) / 2, apex = std::sqrt(2.0 / 3.0);
    sDEObject* o = point(0, 0, 0);
    sDEObject* corner = point(1, 1, 1);
    sDEObject* tetra[4] = {o, point(1, 0, 0), point(0.5, h, 0), point(0.5, h / 3, apex)};
    sDEObject* square[4] = {o, point(1, 0, 0), point(1, 1, 0), point(0, 1, 0)};
    // Three corners of the square fix the plane z = 0, which carries both circles.
    sDEObject* ground = build(DE_ID_PLANE_BY_THREE_POINTS3, {square[0], square[1], square[3]});
    sDEObject* two = real(2);
    sDEObject* circle = build(DE_ID_CIRCLE_ON_PLANE_BY_CENTER_AND_RADIUS3, {ground, o, two});
    sDEObject* unitCircle = build(DE_ID_CIRCLE_ON_PLANE_BY_CENTER_AND_RADIUS3, {ground, o, real(1)});
    sDEObject* top = point(0, 0, 1);
    sDEObject* polygon = make(DE_ID_SUBPLANE3);
    {
        // The polygon takes its four corners in order around the square, so that neighbours in the
        // list are joined by a side. It is shared by the area, the perimeter and the pyramid
        // cases.
        sDEObject* r = make(DE_ID_POLYGON_BY_N_COPLANAR_POINTS3);
        DESetAttribute(r, DE_ID_IN_POINTS, 4, square);
        DESetAttribute(r, DE_ID_OUT_SUBPLANE, 1, &polygon);
        link(r);
    }
    // The measure field holds the class ID of the relation to build, which is passed on to the
    // fixture's method of the same name.
    struct Case {
        const char* what;
        int measure;
        sDEObject* object;
        double expected;
    };
    const Case cases[] = {
        {"volume of the unit cube", DE_ID_VOLUME_OF_OBJECT3, build(DE_ID_BOX_BY_TWO_POINTS3, {o, corner}), 1},
        {"area of the unit cube", DE_ID_AREA_OF_OBJECT3, build(DE_ID_BOX_BY_TWO_POINTS3, {o, corner}), 6},
        {"volume of the regular tetrahedron", DE_ID_VOLUME_OF_OBJECT3,
         build(DE_ID_TETRAHEDRON_BY_FOUR_POINTS3, {tetra[0], tetra[1], tetra[2], tetra[3]}), std::sqrt(2.0) / 12},
        {"area of the regular tetrahedron", DE_ID_AREA_OF_OBJECT3,
         build(DE_ID_TETRAHEDRON_BY_FOUR_POINTS3, {tetra[0], tetra[1], tetra[2], tetra[3]}), std::sqrt(3.0)},
        {"length of the circle of radius 2", DE_ID_LENGTH_OF_OBJECT3, circle, 4 * M_PI},
        {"area of the circle of radius 2", DE_ID_AREA_OF_OBJECT3, circle, 4 * M_PI},
        {"area of the sphere of radius 2", DE_ID_AREA_OF_OBJECT3,
         build(DE_ID_SPHERE_BY_CENTER_AND_RADIUS3, {o, two}), 16 * M_PI},
        {"volume of the sphere of radius 2", DE_ID_VOLUME_OF_OBJECT3,
         build(DE_ID_SPHERE_BY_CENTER_AND_RADIUS3, {o, two}), 32 * M_PI / 3},
        {"volume of the cone of height 1 on the unit circle", DE_ID_VOLUME_OF_OBJECT3,
         build(DE_ID_CONE_BY_CONIC_AND_POINT3, {top, unitCircle}), M_PI / 3},
        {"area of the unit square", DE_ID_AREA_OF_OBJECT3, polygon, 1},
        {"perimeter of the unit square", DE_ID_LENGTH_OF_OBJECT3, polygon, 4},
        {"area of the 3-4-5 triangle", DE_ID_AREA_OF_OBJECT3,
         build(DE_ID_TRIANGLE_BY_THREE_POINTS3, {o, point(3, 0, 0), point(0, 4, 0)}), 6},
        {"volume of the pyramid of height 1 on the unit square", DE_ID_VOLUME_OF_OBJECT3,
         build(DE_ID_POLYNET_BY_POLYGON_AND_POINT3, {polygon, top}), 1.0 / 3},
        {"length of a quarter of the unit circle", DE_ID_LENGTH_OF_OBJECT3,
         build(DE_ID_CIRCLE_ARC_BY_THREE_POINTS3,
               {point(1, 0, 0), point(std::sqrt(0.5), std::sqrt(0.5), 0), point(0, 1, 0)}),
         M_PI / 2},
    };
    for (const Case& k : cases) {
        // A figure that was not built or is undefined stops the test with its description, so a
        // failing construction is not mistaken for a wrong measure.
        ASSERT_NE(k.object, nullptr) << k.what;
        ASSERT_TRUE(defined(k.object)) << k.what;
        Made m = measure(k.measure, DE_ID_IN_OBJECT, {k.object});
        ASSERT_TRUE(defined(m.real)) << k.what;
        EXPECT_EQ(state(m.real), 0) << k.what;
        // The tolerance grows with the expected value above 1 and stays at 1e-9 below it. For the
        // sphere's area of 16 pi, about 50.3, it is about 5e-8.
        EXPECT_NEAR(value(m.real), k.expected, 1e-9 * std::max(1.0, k.expected)) << k.what;
    }
    // Angles of the regular tetrahedron: 60 degrees in a face.
    EXPECT_NEAR(value(angle(tetra[1], tetra[0], tetra[2]).real), 60, 1e-9);
    EXPECT_NEAR(value(angle(tetra[1], tetra[0], tetra[3]).real), 60, 1e-9);
}

TEST_F(MeasuresTest, ComputationMethodIsReadAndWritten) {
    Made area = measure(DE_ID_AREA_OF_OBJECT3, DE_ID_IN_OBJECT, {make(DE_ID_CONIC3)});
    // Before anything is parsed the method is already saved, as geometric.
    EXPECT_EQ(savedElements(area.relation), "computation_method=geometric;");
    struct Case {
        const char16_t* text;
        int answer;
        const char* saved;
        bool defined;
    } cases[] = {
        {u"  ALGEBRAIC", 1, "algebraic", true},
        {u"cubic", 1, "algebraic", false},
        {u"", 1, "algebraic", false},
        {u"geometric", 1, "geometric", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseValue(area.relation, c.text, DE_ID_COMPUTATION_METHOD), c.answer) << ovxtest::u8(c.text);
        EXPECT_EQ(savedElements(area.relation), std::string("computation_method=") + c.saved + ";");
        EXPECT_EQ(defined(area.relation), c.defined) << ovxtest::u8(c.text);
    }
    // The loop ends on geometric, which a new relation has anyway. Switching to algebraic first is
    // what lets the copy below prove that the method was copied.
    parseValue(area.relation, u"algebraic", DE_ID_COMPUTATION_METHOD);
    sDEObject* copy = make(DE_ID_AREA_OF_OBJECT3);
    ASSERT_GE(DEProcessMessage(copy, DE_ID_COPY_VALUE, area.relation), 0);
    EXPECT_NE(savedElements(copy).find("computation_method=algebraic;"), std::string::npos);
    EXPECT_NE(savedElements(make(DE_ID_VOLUME_OF_OBJECT3)).find("computation_method=geometric;"), std::string::npos);
}

TEST_F(MeasuresTest, QuantityPromptsNameTheObjectsQuantity) {
    struct Case {
        int classId;
        sDEObject* object;
        const char16_t* prompt;
    } cases[] = {
        {DE_ID_LENGTH_OF_OBJECT3, subline({0, 0, 0}, {1, 0, 0}), u"loo3_length_of_x_string"},
        {DE_ID_AREA_OF_OBJECT3, nullptr, u"aoo3_enclosed_area_of_x_string"},
    };
    // The circle has to be constructed from three points, so its row starts out null and is filled
    // in here.
    cases[1].object = build(DE_ID_CIRCLE_BY_THREE_POINTS3, {point(1, 0, 0), point(0, 1, 0), point(-1, 0, 0)});
    for (const Case& c : cases) {
        ASSERT_NE(c.object, nullptr);
        // With no input the relation answers 1, meaning that it can go on, and prompts with its
        // own class ID.
        EXPECT_EQ(offer(c.classId, {}), 1);
        EXPECT_EQ(pci.prompt, c.classId);
        // The label needs a view: without one nothing is left.
        const int members = memberCount();
        EXPECT_EQ(offer(c.classId, {c.object}), 0);
        // The prompt is already chosen when the creation fails, so it can be checked even though
        // the answer is 0. It depends on the object too: a circle is asked for its enclosed area.
        EXPECT_EQ(pci.prompt, key(c.prompt)) << ovxtest::u8(c.prompt);
        // The relation and its real must be taken away again when the label cannot be made, or the
        // figure would be left with stray members.
        EXPECT_EQ(memberCount(), members);
    }
    EXPECT_EQ(offer(DE_ID_VOLUME_OF_OBJECT3, {point(0, 0, 0)}), 0);
}

TEST_F(MeasuresTest, AnglePicksRefuseRepeatedPoints) {
    sDEObject* a = point(1, 0, 0);
    sDEObject* b = point(0, 0, 0);
    EXPECT_EQ(offer(DE_ID_ANGLE_BY_THREE_POINTS3, {a}), 1);
    EXPECT_EQ(pci.prompt, key(u"abtp3_angle_by_x_string"));
    EXPECT_EQ(offer(DE_ID_ANGLE_BY_THREE_POINTS3, {a, b}), 1);
    EXPECT_EQ(pci.prompt, key(u"abtp3_defined_in_x_string"));
    // The second point is a different object at the same place as the first, so the refusal goes
    // by position and not only by identity.
    EXPECT_EQ(offer(DE_ID_ANGLE_BY_THREE_POINTS3, {a, point(1, 0, 0)}), 0);
    EXPECT_EQ(offer(DE_ID_ANGLE_BY_THREE_POINTS3, {a, b, b}), 0);
    // The third may lie where the first does; without a view the label
    // fails and the measure leaves nothing.
    sDEObject* onFirst = point(1, 0, 0);
    const int members = memberCount();
    EXPECT_EQ(offer(DE_ID_ANGLE_BY_THREE_POINTS3, {a, b, onFirst}), 0);
    // The prompt for a third point shows that the pick itself was accepted, unlike the refusals
    // above, although the answer is 0 in both cases.
    EXPECT_EQ(pci.prompt, key(u"abtp3_and_by_x_string"));
    EXPECT_EQ(memberCount(), members);
    EXPECT_EQ(offer(DE_ID_ANGLE_BY_THREE_POINTS3, {line({0, 0, 0}, {1, 0, 0})}), 0);
}

TEST_F(MeasuresTest, DistancePicks) {
    sDEObject* p = point(0, 0, 0);
    EXPECT_EQ(offer(DE_ID_DISTANCE_BETWEEN_TWO_OBJECTS3, {p}), 1);
    EXPECT_EQ(pci.prompt, key(u"dbto3_distance_between_x_string"));
    // The same point twice is refused. So are a conic as the first input, and a line together with
    // a plane, which have no distance relation to offer.
    EXPECT_EQ(offer(DE_ID_DISTANCE_BETWEEN_TWO_OBJECTS3, {p, p}), 0);
    EXPECT_EQ(offer(DE_ID_DISTANCE_BETWEEN_TWO_OBJECTS3, {make(DE_ID_CONIC3)}), 0);
    EXPECT_EQ(offer(DE_ID_DISTANCE_BETWEEN_TWO_OBJECTS3, {line({0, 0, 0}, {1, 0, 0}), plane(0, 0, 1, 0)}), 0);
    EXPECT_EQ(offer(DE_ID_DISTANCE_BETWEEN_TWO_OBJECTS3, {p, plane(0, 0, 1, -2)}), 0);
    // The prompt for the second object was reached, so the point and the plane were taken as a
    // pair even though the answer is 0.
    EXPECT_EQ(pci.prompt, key(u"dbto3_and_x_string"));
}

class MeasuresConsoleTest : public MeasuresTest {
protected:
    // The console passes back the user pointer, here the fixture. An end marker opens a new empty
    // line, and the text that follows is appended to it, so the last entry is the line still being
    // written.
    static void marker(void* user, int code) {
        if (code == DEEnd) static_cast<MeasuresConsoleTest*>(user)->lines.emplace_back();
    }
    // Text arrives with a length and may come in several parts for one line. The first part can
    // come before a marker has opened a line, so one is added when the list is empty.
    static void write(void* user, const DEWChar* text, int count) {
        auto& lines = static_cast<MeasuresConsoleTest*>(user)->lines;
        if (lines.empty()) lines.emplace_back();
        lines.back() += ovxtest::u8(std::u16string(text, static_cast<std::size_t>(count)));
    }
    void SetUp() override {
        MeasuresTest::SetUp();
        // The present console is kept before it is replaced, so that the tear-down can put it
        // back.
        DEGetConsole(&saved);
        DEConsole mine{&marker, &write, this};
        DESetConsole(&mine);
    }
    void TearDown() override {
        // The old console returns before the base fixture is taken down. The installed one points
        // at this object, so it must not stay in place after the test.
        DESetConsole(&saved);
        MeasuresTest::TearDown();
    }
    // A constructor input of the dot product with a pick entry of the kind.
    int offerDot(std::vector<sDEObject*> inputs, int kind, int type) {
        // The pick, the list and the event live only for this call and point to one another, with
        // index 0 naming the single entry.
        DEPickInfo item{};
        item.kind = kind;
        DEPickList picks{};
        picks.count = picks.capacity = 1;
        picks.items = &item;
        DEProcessInputEventInfo event{};
        event.type = type;
        event.picks = &picks;
        pci = DEProcessConstructorInputInfo{};
        pci.nInput = static_cast<int>(inputs.size());
        pci.input = inputs.data();
        pci.event = &event;
        pci.pickIndex = 0;
        pci.owner = figure;
        const int answer = DEProcessMessage(prototypeOf(DE_ID_DOTPROD_OF_TWO_VECTORS3),
                                            DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci);
        // The constructor info is a member and outlives this call, while its inputs and event are
        // locals. Clearing both pointers keeps later code from following them; the prompt stays
        // readable.
        pci.input = nullptr;
        pci.event = nullptr;
        return answer;
    }
    DEConsole saved{};
    std::vector<std::string> lines;
};

TEST_F(MeasuresConsoleTest, DotProductOfTwoVectors) {
    sDEObject* u = build(DE_ID_VECTOR_BY_TWO_POINTS3, {point(0, 0, 0), point(1, 2, 3)});
    sDEObject* v = build(DE_ID_VECTOR_BY_TWO_POINTS3, {point(1, 1, 1), point(5, 6, 7)});
    ASSERT_NE(u, nullptr);
    ASSERT_NE(v, nullptr);
    Made uv = measure(DE_ID_DOTPROD_OF_TWO_VECTORS3, DE_ID_IN_VECTORS, {u, v});
    Made vu = measure(DE_ID_DOTPROD_OF_TWO_VECTORS3, DE_ID_IN_VECTORS, {v, u});
    // The vectors are end minus origin, (1, 2, 3) and (4, 5, 6), so the product is 4 + 10 + 18 =
    // 32.
    EXPECT_NEAR(value(uv.real), 32, 1e-12);
    EXPECT_EQ(units(uv.real), (std::vector<int>{0, 0, 0}));
    // The two products have the same value, yet the relation does not claim the real of the
    // swapped pair, unlike the angle with its sides exchanged.
    EXPECT_EQ(DEProcessMessage(uv.relation, DE_ID_DOES_BELONG_TO, vu.real), 0);
    EXPECT_EQ(facet(uv.relation, u"type"), "expression");
    // Every constructor input names its pick kind, pointer moves included.
    lines.clear();
    EXPECT_EQ(offerDot({}, 7, DE_EVENT_MOVE), 1);
    EXPECT_EQ(offerDot({u}, 12, DE_EVENT_CLICK), 1);
    EXPECT_EQ(pci.prompt, key(u"dpotv3_dotprod_of_x_string"));
    // Even a refused input, here a point where a vector is needed, has its pick kind written.
    EXPECT_EQ(offerDot({point(0, 0, 0)}, 3, DE_EVENT_MOVE), 0);
    int pickLines = 0;
    // Only lines that begin with the label are counted, since other text may be written in
    // between. Three offers must give three such lines.
    for (const std::string& line : lines) pickLines += line.rfind("PickType = ", 0) == 0;
    EXPECT_EQ(pickLines, 3);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "PickType = 12"), lines.end());
}

}  // namespace

}  // namespace measures_test
