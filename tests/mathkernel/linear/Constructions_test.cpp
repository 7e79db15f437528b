// Linear constructions: their results, their 0 answers (which leave the
// output as it was), their argument-order traps and aliased outputs.
#include "linear/Constructions.h"

#include <functional>
#include <string>

#include "LinearFixtures.h"

namespace constructions_test {

using namespace lineartest;

namespace {

::testing::Environment* const kAtlases = ::testing::AddGlobalTestEnvironment(new AtlasEnvironment);

// kExact: equal after scaling to unit length; kScaled: the same vector up to
// a positive factor, as stored; kEitherSign: up to any factor.
enum Match { kExact, kScaled, kEitherSign, kSkip };

struct Outcome {
    int answer;
    std::vector<double> before;
    std::vector<double> after;
};

struct Case {
    std::string name;
    std::function<Outcome()> run;
    int expected;
    std::vector<double> result = {};  // compared after scaling to unit length
    Match match = kExact;
};

// Each output starts from a sentinel value, so an answer 0 can be seen to
// leave it unchanged.
template <class F>
Outcome intoPoint2(F f) {
    Point2 out = point2(7, 8, 1);
    Outcome o{0, coords(out.get()), {}};
    o.answer = f(out.get());
    o.after = coords(out.get());
    return o;
}
template <class F>
Outcome intoPoint3(F f) {
    Point3 out = point3(7, 8, 9, 1);
    Outcome o{0, coords(out.get()), {}};
    o.answer = f(out.get());
    o.after = coords(out.get());
    return o;
}
template <class F>
Outcome intoLine2(F f) {
    Line2 out = line2(7, 8, 9);
    Outcome o{0, coords(out.get()), {}};
    o.answer = f(out.get());
    o.after = coords(out.get());
    return o;
}
template <class F>
Outcome intoLine3(F f) {
    Line3 out = line3({7, 8, 9}, {1, 5, 2});
    Outcome o{0, coords(out.get()), {}};
    o.answer = f(out.get());
    o.after = coords(out.get());
    return o;
}
template <class F>
Outcome intoPlane3(F f) {
    Plane3 out = plane3(7, 8, 9, 1);
    Outcome o{0, coords(out.get()), {}};
    o.answer = f(out.get());
    o.after = coords(out.get());
    return o;
}

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Outcome o = c.run();
        EXPECT_EQ(o.answer, c.expected) << c.name;
        if (o.answer != c.expected) continue;
        if (o.answer != 1) {
            EXPECT_EQ(o.after, o.before) << c.name << ": output changed";
            continue;
        }
        if (c.match == kSkip) continue;
        EXPECT_TRUE(sameDirection(o.after, c.result, c.match != kEitherSign)) << c.name;
        if (c.match == kExact) {
            EXPECT_TRUE(near(o.after, unit(c.result))) << c.name;
        }
    }
}

const double r2 = 1.0 / std::sqrt(2.0);

TEST(Constructions, PointsOfThePlane) {
    check({
        {"parallel lines x = 0, x = 1 meet at infinity",
         [] {
             return intoPoint2([](sMKPoint2* p) {
                 return MKGetPointByTwoLines2(line2(1, 0, 0).get(), line2(1, 0, -1).get(), p);
             });
         },
         1,
         {0, 1, 0},
         kEitherSign},
        {"x = 2 and y = 3",
         [] {
             return intoPoint2([](sMKPoint2* p) {
                 return MKGetPointByTwoLines2(line2(1, 0, -2).get(), line2(0, 1, -3).get(), p);
             });
         },
         1,
         {2, 3, 1},
         kEitherSign},
        {"equal lines",
         [] {
             return intoPoint2([](sMKPoint2* p) {
                 return MKGetPointByTwoLines2(line2(1, 2, 3).get(), line2(2, 4, 6).get(), p);
             });
         },
         0},
        {"direction of a line",
         [] {
             return intoPoint2([](sMKPoint2* p) { return MKGetPointAtInfinity2(line2(1, 2, 3).get(), p); });
         },
         1,
         {-2, 1, 0}},
        {"direction of the line at infinity",
         [] {
             return intoPoint2([](sMKPoint2* p) { return MKGetPointAtInfinity2(line2(0, 0, 1).get(), p); });
         },
         0},
        {"polar point of a plane line is never built",
         [] {
             return intoPoint2(
                 [](sMKPoint2* p) { return MKGetPolarPointAtInfinity2(line2(1, 2, 3).get(), p); });
         },
         0},
        {"middle of two points",
         [] {
             return intoPoint2([](sMKPoint2* p) {
                 return MKGetMiddleOfTwoPoints2(point2(0, 0).get(), point2(2, 4, 2).get(), p);
             });
         },
         1,
         {0.5, 1, 1}},
        {"middle of opposite directions",
         [] {
             return intoPoint2([](sMKPoint2* p) {
                 return MKGetMiddleOfTwoPoints2(point2(1, 0, 0).get(), point2(-1, 0, 0).get(), p);
             });
         },
         0},
        {"point plus vector",
         [] {
             return intoPoint2([](sMKPoint2* p) {
                 return MKGetPointSumOfPointAndVector2(point2(1, 1).get(), vector2(2, -1).get(), p);
             });
         },
         1,
         {3, 0, 1},
         kScaled},
    });
}

TEST(Constructions, LinesOfThePlane) {
    check({
        {"line through two points",
         [] {
             return intoLine2([](sMKLine2* l) {
                 return MKGetLineByTwoPoints2(point2(0, 0).get(), point2(1, 0).get(), l);
             });
         },
         1,
         {0, 1, 0},
         kEitherSign},
        {"line through two equal points",
         [] {
             return intoLine2([](sMKLine2* l) {
                 return MKGetLineByTwoPoints2(point2(1, 2).get(), point2(2, 4, 2).get(), l);
             });
         },
         0},
        {"line through a point along a vector",
         [] {
             return intoLine2([](sMKLine2* l) {
                 return MKGetLineByPointAndVector2(point2(2, 2, 2).get(), vector2(3, 0).get(), l);
             });
         },
         1,
         {0, 1, -1},
         kEitherSign},
        {"a point at infinity has no line along a vector",
         [] {
             return intoLine2([](sMKLine2* l) {
                 return MKGetLineByPointAndVector2(point2(1, 0, 0).get(), vector2(0, 1).get(), l);
             });
         },
         0},
        {"zero vector",
         [] {
             return intoLine2([](sMKLine2* l) {
                 return MKGetLineByPointAndVector2(point2(1, 1).get(), vector2(0, 0).get(), l);
             });
         },
         0},
    });
}

TEST(Constructions, PointsOfSpace) {
    check({
        {"three planes",
         [] {
             return intoPoint3([](sMKPoint3* p) {
                 return MKGetPointByThreePlanes3(plane3(1, 0, 0, -1).get(), plane3(0, 1, 0, -2).get(),
                                                 plane3(0, 0, 1, -3).get(), p);
             });
         },
         1,
         {1, 2, 3, 1},
         kEitherSign},
        {"three planes through one line",
         [] {
             return intoPoint3([](sMKPoint3* p) {
                 return MKGetPointByThreePlanes3(plane3(1, 0, 0, 0).get(), plane3(0, 1, 0, 0).get(),
                                                 plane3(1, 1, 0, 0).get(), p);
             });
         },
         0},
        {"line meets plane (the plane first)",
         [] {
             return intoPoint3([](sMKPoint3* p) {
                 return MKGetPointByLineAndPlane3(plane3(1, 0, 0, -1).get(),
                                                  line3({0, 0, 0}, {1, 0, 0}).get(), p);
             });
         },
         1,
         {1, 0, 0, 1}},
        {"line parallel to plane meets it at infinity",
         [] {
             return intoPoint3([](sMKPoint3* p) {
                 return MKGetPointByLineAndPlane3(plane3(0, 0, 1, 0).get(), line3({0, 0, 1}, {1, 0, 1}).get(),
                                                  p);
             });
         },
         1,
         {1, 0, 0, 0},
         kEitherSign},
        {"line in plane",
         [] {
             return intoPoint3([](sMKPoint3* p) {
                 return MKGetPointByLineAndPlane3(plane3(0, 0, 1, 0).get(), line3({0, 0, 0}, {1, 0, 0}).get(),
                                                  p);
             });
         },
         0},
        {"two crossing lines",
         [] {
             return intoPoint3([](sMKPoint3* p) {
                 return MKGetPointByTwoCoplanarLines3(line3({1, 1, 1}, {2, 3, 4}).get(),
                                                      line3({0, 7, 1}, {1, 1, 1}).get(), p);
             });
         },
         1,
         {1, 1, 1, 1},
         kEitherSign},
        {"two parallel lines meet at infinity",
         [] {
             return intoPoint3([](sMKPoint3* p) {
                 return MKGetPointByTwoCoplanarLines3(line3({0, 0, 0}, {0, 0, 1}).get(),
                                                      line3({1, 1, 0}, {1, 1, 5}).get(), p);
             });
         },
         1,
         {0, 0, 1, 0},
         kEitherSign},
        {"skew lines",
         [] {
             return intoPoint3([](sMKPoint3* p) {
                 return MKGetPointByTwoCoplanarLines3(line3({0, 0, 0}, {1, 0, 0}).get(),
                                                      line3({0, 0, 1}, {0, 1, 1}).get(), p);
             });
         },
         0},
        {"equal lines",
         [] {
             return intoPoint3([](sMKPoint3* p) {
                 return MKGetPointByTwoCoplanarLines3(line3({0, 0, 0}, {1, 2, 3}).get(),
                                                      line3({2, 4, 6}, {1, 2, 3}).get(), p);
             });
         },
         0},
        {"direction of a line points from A to B",
         [] {
             return intoPoint3([](sMKPoint3* p) {
                 return MKGetPointAtInfinity3(line3({1, 1, 1}, {2, 3, 4}).get(), p);
             });
         },
         1,
         {1, 2, 3, 0}},
        {"direction of a line at infinity",
         [] {
             return intoPoint3([](sMKPoint3* p) {
                 Line3 l(MKCreateLine3());
                 const double dm[6] = {0, 0, 0, 0, 0, 1};
                 MKSetLineDoubleCoordinates3(dm, l.get());
                 return MKGetPointAtInfinity3(l.get(), p);
             });
         },
         0},
        {"normal direction of a plane",
         [] {
             return intoPoint3(
                 [](sMKPoint3* p) { return MKGetPolarPointAtInfinity3(plane3(1, 2, 2, 5).get(), p); });
         },
         1,
         {1, 2, 2, 0}},
        {"normal direction of the plane at infinity",
         [] {
             return intoPoint3(
                 [](sMKPoint3* p) { return MKGetPolarPointAtInfinity3(plane3(0, 0, 0, 1).get(), p); });
         },
         0},
        {"direction in a plane perpendicular to a line",
         [] {
             return intoPoint3([](sMKPoint3* p) {
                 return MKGetPolarPointAtInfinityOnPlane3(plane3(0, 0, 1, 0).get(),
                                                          line3({0, 0, 0}, {1, 0, 0}).get(), p);
             });
         },
         1,
         {0, 1, 0, 0}},
        {"line along the plane's normal",
         [] {
             return intoPoint3([](sMKPoint3* p) {
                 return MKGetPolarPointAtInfinityOnPlane3(plane3(0, 0, 1, 0).get(),
                                                          line3({0, 0, 0}, {0, 0, 1}).get(), p);
             });
         },
         0},
        {"middle of two points",
         [] {
             return intoPoint3([](sMKPoint3* p) {
                 return MKGetMiddleOfTwoPoints3(point3(0, 0, 0).get(), point3(2, 4, 6).get(), p);
             });
         },
         1,
         {1, 2, 3, 1}},
        {"middle of a point and a direction is the direction",
         [] {
             return intoPoint3([](sMKPoint3* p) {
                 return MKGetMiddleOfTwoPoints3(point3(5, 1, 2).get(), point3(0, 0, 1, 0).get(), p);
             });
         },
         1,
         {0, 0, 1, 0}},
        {"middle of two directions is their sum",
         [] {
             return intoPoint3([](sMKPoint3* p) {
                 return MKGetMiddleOfTwoPoints3(point3(1, 0, 0, 0).get(), point3(0, 1, 0, 0).get(), p);
             });
         },
         1,
         {1, 1, 0, 0}},
        {"middle of opposite directions",
         [] {
             return intoPoint3([](sMKPoint3* p) {
                 return MKGetMiddleOfTwoPoints3(point3(1, 0, 0, 0).get(), point3(-1, 0, 0, 0).get(), p);
             });
         },
         0},
    });
}

TEST(Constructions, LinesOfSpace) {
    check({
        {"line through a point along a vector",
         [] {
             return intoLine3([](sMKLine3* l) {
                 const int built =
                     MKGetLineByPointAndVector3(point3(0, 1, 0).get(), vector3(2, 0, 0).get(), l);
                 return built == 1 ? MKAreLinesEqual3(l, line3({0, 1, 0}, {1, 1, 0}).get()) : built;
             });
         },
         1,
         {},
         kSkip},
        {"zero vector",
         [] {
             return intoLine3([](sMKLine3* l) {
                 return MKGetLineByPointAndVector3(point3(0, 1, 0).get(), vector3(0, 0, 0).get(), l);
             });
         },
         0},
        {"a direction along itself",
         [] {
             return intoLine3([](sMKLine3* l) {
                 return MKGetLineByPointAndVector3(point3(2, 0, 0, 0).get(), vector3(1, 0, 0).get(), l);
             });
         },
         0},
        {"two equal points",
         [] {
             return intoLine3([](sMKLine3* l) {
                 return MKGetLineByTwoPoints3(point3(1, 2, 3).get(), point3(2, 4, 6, 2).get(), l);
             });
         },
         0},
        {"two points: d = A - B, m = B x A",
         [] {
             return intoLine3([](sMKLine3* l) {
                 return MKGetLineByTwoPoints3(point3(0, 1, 0).get(), point3(1, 1, 0).get(), l);
             });
         },
         1,
         {-1, 0, 0, 0, 0, 1}},
        {"two planes x = 0 and y = 0: the z-axis",
         [] {
             return intoLine3([](sMKLine3* l) {
                 const int built =
                     MKGetLineByTwoPlanes3(plane3(1, 0, 0, 0).get(), plane3(0, 1, 0, 0).get(), l);
                 return built == 1 ? MKAreLinesEqual3(l, line3({0, 0, 0}, {0, 0, 1}).get()) : built;
             });
         },
         1,
         {},
         kSkip},
        {"two parallel planes: a line at infinity",
         [] {
             return intoLine3([](sMKLine3* l) {
                 return MKGetLineByTwoPlanes3(plane3(0, 0, 1, 0).get(), plane3(0, 0, 1, -1).get(), l);
             });
         },
         1,
         {0, 0, 0, 0, 0, 1},
         kEitherSign},
        {"two equal planes",
         [] {
             return intoLine3([](sMKLine3* l) {
                 return MKGetLineByTwoPlanes3(plane3(0, 0, 1, -1).get(), plane3(0, 0, 2, -2).get(), l);
             });
         },
         0},
        {"line at infinity of the plane z = 0",
         [] {
             return intoLine3([](sMKLine3* l) { return MKGetLineAtInfinity3(plane3(0, 0, 1, 0).get(), l); });
         },
         1,
         {0, 0, 0, 0, 0, 1},
         kEitherSign},
        {"line at infinity of a plane through three finite points",
         [] {
             return intoLine3([](sMKLine3* l) {
                 Plane3 q(MKCreatePlane3());
                 MKGetPlaneByThreePoints3(point3(1, 0, 0).get(), point3(0, 1, 0).get(), point3(0, 0, 1).get(),
                                          q.get());
                 return MKGetLineAtInfinity3(q.get(), l);
             });
         },
         1,
         {0, 0, 0, 1, 1, 1},
         kEitherSign},
        {"line at infinity of a plane with one direction in its basis",
         [] {
             return intoLine3([](sMKLine3* l) {
                 Plane3 q(MKCreatePlane3());
                 MKGetPlaneByThreePoints3(point3(0, 0, 1).get(), point3(1, 0, 0, 0).get(),
                                          point3(0, 1, 2).get(), q.get());
                 return MKGetLineAtInfinity3(q.get(), l);
             });
         },
         1,
         {0, 0, 0, 0, -1, 1},
         kEitherSign},
        {"the plane at infinity has no line at infinity of its own",
         [] {
             return intoLine3([](sMKLine3* l) { return MKGetLineAtInfinity3(plane3(0, 0, 0, 1).get(), l); });
         },
         0},
        {"polar line at infinity",
         [] {
             return intoLine3([](sMKLine3* l) {
                 return MKGetPolarLineAtInfinity3(line3({0, 0, 0}, {1, 0, 0}).get(), l);
             });
         },
         1,
         {0, 0, 0, 1, 0, 0},
         kEitherSign},
        {"polar line of a line at infinity",
         [] {
             return intoLine3([](sMKLine3* l) {
                 Line3 src(MKCreateLine3());
                 const double dm[6] = {0, 0, 0, 1, 0, 0};
                 MKSetLineDoubleCoordinates3(dm, src.get());
                 return MKGetPolarLineAtInfinity3(src.get(), l);
             });
         },
         0},
    });
}

TEST(Constructions, PlanesOfSpace) {
    check({
        {"three points: the right-hand rule",
         [] {
             return intoPlane3([](sMKPlane3* q) {
                 return MKGetPlaneByThreePoints3(point3(0, 0, 0).get(), point3(1, 0, 0).get(),
                                                 point3(0, 1, 0).get(), q);
             });
         },
         1,
         {0, 0, 1, 0}},
        {"the same points, first, third, second",
         [] {
             return intoPlane3([](sMKPlane3* q) {
                 return MKGetPlaneByThreePoints3(point3(0, 0, 0).get(), point3(0, 1, 0).get(),
                                                 point3(1, 0, 0).get(), q);
             });
         },
         1,
         {0, 0, -1, 0}},
        {"three collinear points",
         [] {
             return intoPlane3([](sMKPlane3* q) {
                 return MKGetPlaneByThreePoints3(point3(0, 0, 0).get(), point3(1, 1, 1).get(),
                                                 point3(2, 2, 2).get(), q);
             });
         },
         0},
        {"line and point (the point first)",
         [] {
             return intoPlane3([](sMKPlane3* q) {
                 return MKGetPlaneByLineAndPoint3(point3(0, 1, 0).get(), line3({0, 0, 0}, {1, 0, 0}).get(),
                                                  q);
             });
         },
         1,
         {0, 0, 1, 0}},
        {"a point on the line",
         [] {
             return intoPlane3([](sMKPlane3* q) {
                 return MKGetPlaneByLineAndPoint3(point3(4, 0, 0).get(), line3({0, 0, 0}, {1, 0, 0}).get(),
                                                  q);
             });
         },
         0},
        {"x-axis then y-axis",
         [] {
             return intoPlane3([](sMKPlane3* q) {
                 return MKGetPlaneByTwoCoplanarLines3(line3({0, 0, 0}, {1, 0, 0}).get(),
                                                      line3({0, 0, 0}, {0, 1, 0}).get(), q);
             });
         },
         1,
         {0, 0, 1, 0}},
        {"y-axis then x-axis",
         [] {
             return intoPlane3([](sMKPlane3* q) {
                 return MKGetPlaneByTwoCoplanarLines3(line3({0, 0, 0}, {0, 1, 0}).get(),
                                                      line3({0, 0, 0}, {1, 0, 0}).get(), q);
             });
         },
         1,
         {0, 0, -1, 0}},
        {"two parallel lines",
         [] {
             return intoPlane3([](sMKPlane3* q) {
                 return MKGetPlaneByTwoCoplanarLines3(line3({0, 0, 2}, {1, 0, 2}).get(),
                                                      line3({0, 1, 2}, {1, 1, 2}).get(), q);
             });
         },
         1,
         {0, 0, 1, -2},
         kEitherSign},
        {"skew lines",
         [] {
             return intoPlane3([](sMKPlane3* q) {
                 return MKGetPlaneByTwoCoplanarLines3(line3({0, 0, 0}, {1, 0, 0}).get(),
                                                      line3({0, 0, 1}, {0, 1, 1}).get(), q);
             });
         },
         0},
        {"equal lines",
         [] {
             return intoPlane3([](sMKPlane3* q) {
                 return MKGetPlaneByTwoCoplanarLines3(line3({0, 0, 0}, {1, 0, 0}).get(),
                                                      line3({3, 0, 0}, {5, 0, 0}).get(), q);
             });
         },
         0},
        {"bisector of a right angle",
         [] {
             return intoPlane3([](sMKPlane3* q) {
                 return MKGetBisectorPlaneByThreePoints3(point3(1, 0, 0).get(), point3(0, 0, 0).get(),
                                                         point3(0, 1, 0).get(), q);
             });
         },
         1,
         {r2, -r2, 0, 0}},
        {"bisector of a straight angle",
         [] {
             return intoPlane3([](sMKPlane3* q) {
                 return MKGetBisectorPlaneByThreePoints3(point3(-1, 0, 0).get(), point3(0, 0, 0).get(),
                                                         point3(3, 0, 0).get(), q);
             });
         },
         1,
         {1, 0, 0, 0},
         kEitherSign},
        {"bisector with a direction as one side",
         [] {
             return intoPlane3([](sMKPlane3* q) {
                 return MKGetBisectorPlaneByThreePoints3(point3(0, 0, 0, 1).get(), point3(1, 1, 0).get(),
                                                         point3(1, 0, 0, 0).get(), q);
             });
         },
         1,
         {1 + r2, r2, 0, -(1 + 2 * r2)},
         kEitherSign},
        {"bisector with the vertex at infinity",
         [] {
             return intoPlane3([](sMKPlane3* q) {
                 return MKGetBisectorPlaneByThreePoints3(point3(0, 0, 0).get(), point3(0, 0, 1, 0).get(),
                                                         point3(2, 0, 0).get(), q);
             });
         },
         1,
         {1, 0, 0, -1},
         kEitherSign},
        {"bisector of A and C on one ray",
         [] {
             return intoPlane3([](sMKPlane3* q) {
                 return MKGetBisectorPlaneByThreePoints3(point3(1, 0, 0).get(), point3(0, 0, 0).get(),
                                                         point3(2, 0, 0).get(), q);
             });
         },
         0},
        {"bisector with A = B",
         [] {
             return intoPlane3([](sMKPlane3* q) {
                 return MKGetBisectorPlaneByThreePoints3(point3(0, 0, 0).get(), point3(0, 0, 0).get(),
                                                         point3(2, 0, 0).get(), q);
             });
         },
         0},
        {"perpendicular plane through the origin",
         [] {
             return intoPlane3([](sMKPlane3* q) {
                 return MKGetPlanePerpendicularToLineByPoint3(line3({0, 0, 1}, {0, 0, 0}).get(),
                                                              point3(0, 0, 0).get(), q);
             });
         },
         1,
         {0, 0, 1, 0}},
        {"perpendicular plane: its largest normal component is positive",
         [] {
             return intoPlane3([](sMKPlane3* q) {
                 return MKGetPlanePerpendicularToLineByPoint3(line3({0, 0, 0}, {-1, 0, 0}).get(),
                                                              point3(3, 5, 7).get(), q);
             });
         },
         1,
         {1, 0, 0, -3}},
        {"perpendicular plane through a direction",
         [] {
             return intoPlane3([](sMKPlane3* q) {
                 return MKGetPlanePerpendicularToLineByPoint3(line3({0, 0, 0}, {1, 0, 0}).get(),
                                                              point3(0, 1, 0, 0).get(), q);
             });
         },
         0},
    });
}

// The exports named "by line and plane" take the plane first, and "by line
// and point" the point first: calling them in the order of their names is a
// kind error.
TEST(Constructions, ArgumentOrderTrapsAreKindErrors) {
    Line3 l = line3({0, 0, 0}, {1, 0, 0});
    Plane3 q = plane3(1, 0, 0, -1);
    Point3 p = point3(0, 1, 0);
    Point3 out(MKCreatePoint3());
    Plane3 plane(MKCreatePlane3());
    EXPECT_EQ(MKGetPointByLineAndPlane3(reinterpret_cast<sMKPlane3*>(l.get()),
                                        reinterpret_cast<sMKLine3*>(q.get()), out.get()),
              -1);
    EXPECT_EQ(MKGetPlaneByLineAndPoint3(reinterpret_cast<sMKPoint3*>(l.get()),
                                        reinterpret_cast<sMKLine3*>(p.get()), plane.get()),
              -1);
    EXPECT_EQ(MKGetPointByLineAndPlane3(q.get(), l.get(), out.get()), 1);
    EXPECT_EQ(MKGetPlaneByLineAndPoint3(p.get(), l.get(), plane.get()), 1);
    // Every export refuses a wrong output kind.
    EXPECT_EQ(MKGetLineByTwoPoints3(p.get(), out.get(), reinterpret_cast<sMKLine3*>(plane.get())), -1);
    EXPECT_EQ(MKGetPolarPointAtInfinity2(line2(1, 0, 0).get(), nullptr), -1);
    EXPECT_EQ(MKGetPointSumOfPointAndVector3(p.get(), reinterpret_cast<sMKVector3*>(p.get()), out.get()), -1);
}

TEST(Constructions, PointSumIsNotScaled) {
    Point3 p(MKCreatePoint3());
    const double origin[4] = {0, 0, 0, 1};
    MKSetPointDoubleCoordinates3(origin, p.get());
    Point3 out(MKCreatePoint3());
    ASSERT_EQ(MKGetPointSumOfPointAndVector3(p.get(), vector3(1, 1, 1).get(), out.get()), 1);
    EXPECT_EQ(coords(out.get()), (std::vector<double>{1, 1, 1, 1}));
    // A stored point (2, 0, 0, 1)/sqrt(5): the vector is scaled by its weight.
    Point3 q = point3(2, 0, 0);
    ASSERT_EQ(MKGetPointSumOfPointAndVector3(q.get(), vector3(1, 0, 0).get(), out.get()), 1);
    const double s = 1.0 / std::sqrt(5.0);
    EXPECT_TRUE(near(coords(out.get()), {3 * s, 0, 0, s}));
}

// An output that is also an input gets the right result.
TEST(Constructions, OutputMayBeAnInput) {
    Point3 p = point3(0, 0, 0);
    Point3 q = point3(2, 4, 6);
    ASSERT_EQ(MKGetMiddleOfTwoPoints3(p.get(), q.get(), p.get()), 1);
    EXPECT_TRUE(sameDirection(coords(p.get()), {1, 2, 3, 1}));
    ASSERT_EQ(MKGetMiddleOfTwoPoints3(p.get(), q.get(), q.get()), 1);
    EXPECT_TRUE(sameDirection(coords(q.get()), {1.5, 3, 4.5, 1}));

    Point3 r(MKCreatePoint3());
    const double origin[4] = {0, 0, 0, 1};
    MKSetPointDoubleCoordinates3(origin, r.get());
    ASSERT_EQ(MKGetPointSumOfPointAndVector3(r.get(), vector3(1, 2, 3).get(), r.get()), 1);
    EXPECT_EQ(coords(r.get()), (std::vector<double>{1, 2, 3, 1}));

    Point2 a = point2(1, 1);
    ASSERT_EQ(MKGetPointSumOfPointAndVector2(a.get(), vector2(1, 0).get(), a.get()), 1);
    EXPECT_TRUE(sameDirection(coords(a.get()), {2, 1, 1}));

    Line3 l = line3({0, 0, 0}, {1, 0, 0});
    ASSERT_EQ(MKGetPolarLineAtInfinity3(l.get(), l.get()), 1);
    EXPECT_TRUE(sameDirection(coords(l.get()), {0, 0, 0, 1, 0, 0}, false));

    Point3 u = point3(5, 5, 5);
    Line3 axis = line3({0, 0, 0}, {0, 0, 1});
    Point3 v = point3(3, 0, 0);
    // The point-at-infinity of a line written over one of its own inputs.
    ASSERT_EQ(MKGetPointAtInfinity3(axis.get(), u.get()), 1);
    EXPECT_TRUE(near(coords(u.get()), {0, 0, 1, 0}));
    ASSERT_EQ(
        MKGetPointByLineAndPlane3(plane3(1, 0, 0, -3).get(), line3({0, 0, 0}, {1, 0, 0}).get(), v.get()), 1);
    EXPECT_TRUE(sameDirection(coords(v.get()), {3, 0, 0, 1}));
}

// A line built through a plane construction keeps a usable frame.
TEST(Constructions, ResultsCarryTheirFrames) {
    Line3 l(MKCreateLine3());
    ASSERT_EQ(MKGetLineByTwoPlanes3(plane3(1, 0, 0, -1).get(), plane3(0, 1, 0, -2).get(), l.get()), 1);
    EXPECT_EQ(MKIsPointOnLine3(point3(1, 2, 7).get(), l.get()), 1);
    Plane3 q(MKCreatePlane3());
    ASSERT_EQ(MKGetPlanePerpendicularToLineByPoint3(l.get(), point3(0, 0, 4).get(), q.get()), 1);
    EXPECT_EQ(MKIsPointOnPlane3(point3(9, -3, 4).get(), q.get()), 1);
    Point3 foot(MKCreatePoint3());
    ASSERT_EQ(MKGetPointByLineAndPlane3(q.get(), l.get(), foot.get()), 1);
    EXPECT_TRUE(sameDirection(coords(foot.get()), {1, 2, 4, 1}, false));
}

}  // namespace

namespace {

// The internal constructions other families build on.
TEST(InternalConstructions, DirectionsAndDistancesAlongLines) {
    using namespace mk::LinearSystems;
    mk::LinearSystems::Line3 axis;
    const double origin[4] = {0, 0, 0, 1}, unitX[4] = {1, 0, 0, 1};
    ASSERT_TRUE(axis.setByTwoPoints(origin, unitX, 39));

    double p[4];
    const double start[4] = {2, 0, 0, 2};  // (1, 0, 0)
    ASSERT_TRUE(mk::pointAtDistanceOnLine3(start, axis, 2.5, p, 39));
    EXPECT_TRUE(near(std::vector<double>(p, p + 4), {3.5, 0, 0, 1}));
    ASSERT_TRUE(mk::pointAtDistanceOnLine3(start, axis, -1.0, p, 39));
    EXPECT_TRUE(near(std::vector<double>(p, p + 4), {0, 0, 0, 1}));
    const double direction[4] = {0, 1, 0, 0};
    EXPECT_FALSE(mk::pointAtDistanceOnLine3(direction, axis, 1.0, p, 39));

    const double x[4] = {1, 2, 2, 5};
    ASSERT_TRUE(mk::oppositePointAtInfinity3(x, p, 39));
    EXPECT_TRUE(near(std::vector<double>(p, p + 4), {-1.0 / 3, -2.0 / 3, -2.0 / 3, 0}));
    const double weightOnly[4] = {0, 0, 0, 1};
    EXPECT_FALSE(mk::oppositePointAtInfinity3(weightOnly, p, 39));

    mk::LinearSystems::Plane3 floor;
    const double z[4] = {0, 0, 1, 0};
    ASSERT_TRUE(floor.setCoordinates(z, 39));
    ASSERT_TRUE(mk::crossPointAtInfinity3(axis, floor, p, 39));
    EXPECT_TRUE(near(std::vector<double>(p, p + 4), {0, 1, 0, 0}));
    ASSERT_TRUE(mk::normalPointAtInfinity3(floor, p, 39));
    EXPECT_TRUE(near(std::vector<double>(p, p + 4), {0, 0, 1, 0}));
}

}  // namespace

namespace {

// Values that are not numbers or not finite never crash a construction;
// the answers stay within the documented codes.
TEST(Constructions, NonFiniteInputsAreHandled) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    const std::vector<std::vector<double>> bad = {
        {nan, 0, 0, 1}, {inf, 1, 0, 1}, {nan, nan, nan, nan}, {inf, -inf, 0, 0}};
    for (const auto& v : bad) {
        Point3 p(MKCreatePoint3());
        MKSetPointDoubleCoordinates3(v.data(), p.get());
        Plane3 q(MKCreatePlane3());
        MKSetPlaneDoubleCoordinates3(v.data(), q.get());
        Line3 l(MKCreateLine3());
        const double dm[6] = {v[0], v[1], v[2], v[3], v[0], v[1]};
        MKSetLineDoubleCoordinates3(dm, l.get());
        Point3 good = point3(1, 2, 3);
        Line3 axis = line3({0, 0, 0}, {1, 0, 0});
        Plane3 floor = plane3(0, 0, 1, 0);
        Point3 outP(MKCreatePoint3());
        Line3 outL(MKCreateLine3());
        Plane3 outQ(MKCreatePlane3());
        const int answers[] = {
            MKGetLineByTwoPoints3(p.get(), good.get(), outL.get()),
            MKGetPlaneByThreePoints3(p.get(), good.get(), point3(0, 1, 0).get(), outQ.get()),
            MKGetPointByLineAndPlane3(q.get(), l.get(), outP.get()),
            MKGetPointByLineAndPlane3(floor.get(), l.get(), outP.get()),
            MKGetLineByTwoPlanes3(q.get(), floor.get(), outL.get()),
            MKGetPointByTwoCoplanarLines3(l.get(), axis.get(), outP.get()),
            MKGetPlaneByTwoCoplanarLines3(l.get(), axis.get(), outQ.get()),
            MKGetBisectorPlaneByThreePoints3(p.get(), good.get(), point3(0, 1, 0).get(), outQ.get()),
            MKGetPlanePerpendicularToLineByPoint3(l.get(), p.get(), outQ.get()),
            MKGetLineAtInfinity3(q.get(), outL.get()),
            MKGetPolarLineAtInfinity3(l.get(), outL.get()),
            MKGetMiddleOfTwoPoints3(p.get(), good.get(), outP.get()),
            MKIsPointOnLine3(p.get(), l.get()),
            MKIsLineOnPlane3(l.get(), q.get()),
        };
        for (int a : answers) EXPECT_TRUE(a == 0 || a == 1) << a;
        sMKPoint3* system[3] = {p.get(), good.get(), outP.get()};
        const int rank = MKGetPointSystemRank3(3, system);
        EXPECT_TRUE(rank >= 0 && rank <= 4);
        sMKPoint3* four[4] = {p.get(), good.get(), p.get(), good.get()};
        const int rank4 = MKGetPointSystemRank3(4, four);
        EXPECT_TRUE(rank4 >= 0 && rank4 <= 4);
    }
}

}  // namespace

}  // namespace constructions_test
