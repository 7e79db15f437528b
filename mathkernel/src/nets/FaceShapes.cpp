// The shapes of a net face: regular and star polygons, a triangle by its
// sides, a rectangle, and polygons given by their points (a fan for convex
// ones, the planar triangulation for any other).
#include <cmath>
#include <string>
#include <vector>

#include "algebra/DenseAlgebra.h"
#include "linear/Atlases.h"
#include "linear/Plane3.h"
#include "nets/Net.h"
#include "nets/NetGeometry.h"
#include "reals/NumberText.h"
#include "reals/Tolerance.h"
#include "subsets/PolygonConstructions.h"
#include "subsets/PolygonalSurfaceSubset.h"
#include "triangulation/TriangleProcessor.h"
#include "triangulation/Triangulation.h"

namespace mk {
namespace Nets {

namespace {

// Fills a net face with vertices, a boundary and triangles in the face's own (u, v) coordinates.
// Each setter refuses unusable input, sizes the arrays, writes the outline's vertices first and
// any extra ones after them, and has the boundary linked into a cycle. Shapes described by lengths
// accept only lengths that are positive beyond the tolerance, and they record a text symbol.
// Polygons given by points go to a fan or, from setPolygon with more than three corners, through a
// planar triangulation whose triangles a collector gathers and the face then copies.
bool isPositive(double x) {
    return toleranceSign(kNetBits, x) > 0;
}

// Twice the signed area of the polygon (x, y) pairs: positive when it runs
// counter-clockwise.
double doubledSignedArea(int m, const double* points) {
    // Sums the cross product of each corner with the next, the last one wrapping to the first. The
    // unit square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2, and the same corners in
    // reverse order give -2.
    double sum = 0.0;
    for (int i = 0; i < m; ++i) {
        const int j = (i + 1) % m;
        sum += points[2 * i] * points[2 * j + 1] - points[2 * j] * points[2 * i + 1];
    }
    return sum;
}

void putInt(WideTextWriter& out, int value) {
    out.put(std::to_string(value).c_str());
}

}  // namespace

// Collects the triangles of a polygon's triangulation as (x, y) corners of
// the plane z = 0 the polygon was built in.
class GeneralFaceTriangleProcessor final : public TriangleProcessor {
public:
    GeneralFaceTriangleProcessor(const LinearSystems::Plane3& plane, int bits) : plane_(plane), bits_(bits) {
        corners_.reserve(24);
    }

    void process(const TriangleRecord* record, int chart) override {
        // Records of another kind add nothing, and after a failure the remaining triangles are
        // passed over.
        if (failed_ || record == nullptr || record->kind != 2) return;
        if (corners_.capacity() - corners_.size() < 6) corners_.reserve(corners_.size() + 48);
        for (int k = 0; k < 3; ++k) {
            double point[4];
            const double u = record->points[2 * k], v = record->points[2 * k + 1];
            if (!plane_.pointFromParameter(chart, &u, &v, point, bits_) ||
                !dehomogenize(4, point, 1, bits_)) {
                // Failing at the second or third corner leaves two or four values of an unfinished
                // triangle behind, so the corners count only while failed() is false.
                failed_ = true;
                return;
            }
            corners_.push_back(point[0]);
            corners_.push_back(point[1]);
        }
    }

    bool failed() const { return failed_; }
    // Six values per triangle.
    const std::vector<double>& corners() const { return corners_; }

private:
    // Held by reference, so the plane has to outlive the collector.
    const LinearSystems::Plane3& plane_;
    int bits_;
    bool failed_ = false;
    std::vector<double> corners_;
};

bool Face::setRegularPolygon(double size, int sides, int step) {
    // With step 2 at least five sides are needed: for four, 2 * step equals the number of sides
    // and the shape is refused.
    if (sides < 3 || step < 1 || step > 2 || 2 * step >= sides || !isPositive(size)) return false;
    const int n = sides;
    // The size is the length of an edge, a chord that spans step * 2 * pi / n of the circle. A
    // hexagon of size 1 gets the radius 1 / (2 * sin(pi / 6)) = 1.
    const double radius = size / (2.0 * std::sin(step * kPi / n));
    regularSides = n;
    regularStep = step;
    WideTextWriter text;
    if (step == 1) {
        resize(n + 1, n, n);
        for (int i = 0; i < n; ++i) {
            const double angle = i * 2.0 * kPi / n;
            vertices[i] = Vertex();
            vertices[i].u = radius * std::cos(angle);
            vertices[i].v = radius * std::sin(angle);
            triangles[i] = Triangle{{n, i, (i + 1) % n}};
        }
        vertices[n] = Vertex();
        vertices[n].auxiliary = true;
        text.put("R(");
        putInt(text, n);
    } else {
        resize(2 * n, n, n);
        // The distance from the centre at which two neighbouring star edges cross: an edge passes
        // the centre at radius * cos(2 * pi / n), and the crossing lies pi / n to the side of that
        // nearest point. For n = 5 this is about 0.309 / 0.809 = 0.382 of the radius.
        const double inner = radius * std::cos(2.0 * kPi / n) / std::cos(kPi / n);
        for (int i = 0; i < n; ++i) {
            // Two steps round the circle per index, so that vertices i and i + 1 are the ends of
            // one star edge.
            const double outerAngle = i * 4.0 * kPi / n;
            const double innerAngle = kPi / n + i * 4.0 * kPi / n;
            vertices[i] = Vertex();
            vertices[i].u = radius * std::cos(outerAngle);
            vertices[i].v = radius * std::sin(outerAngle);
            vertices[n + i] = Vertex();
            vertices[n + i].u = inner * std::cos(innerAngle);
            vertices[n + i].v = inner * std::sin(innerAngle);
            triangles[i] = Triangle{{i, n + i, n + (i + 2) % n}};
        }
        text.put("S(");
        putInt(text, n);
        text.put(",2");
    }
    text.put(",");
    writeDouble(size, text);
    text.put(")");
    symbol = text.text();
    linkBoundaryCycle();
    return true;
}

bool Face::setTriangleBySides(double a, double b, double c) {
    if (!isPositive(a) || !isPositive(b) || !isPositive(c)) return false;
    // The third corner lies at distance c from the first and b from the second. Sides 3, 4, 5 give
    // x = (9 + 25 - 16) / 6 = 3 and y = 4, which is 4 away from (3, 0).
    const double x = (a * a + c * c - b * b) / (2.0 * a);
    // Holds the triangle inequality: x reaches c or -c just when the three corners fall on one
    // line. Sides 1, 2, 3 give x = (1 + 9 - 4) / 2 = 3 = c and are refused. It also keeps the
    // square root below from a negative argument.
    if (compareRelative(x, c, kNetBits) >= 0 || compareRelative(x, -c, kNetBits) <= 0) return false;
    const double y = std::sqrt(c * c - x * x);
    resize(3, 3, 1);
    const double corners[3][2] = {{0.0, 0.0}, {a, 0.0}, {x, y}};
    for (int i = 0; i < 3; ++i) {
        vertices[i] = Vertex();
        vertices[i].u = corners[i][0];
        vertices[i].v = corners[i][1];
    }
    triangles[0] = Triangle{{0, 1, 2}};
    regularSides = regularStep = 0;
    WideTextWriter text;
    text.put("T(");
    writeDouble(a, text);
    text.put(",");
    writeDouble(b, text);
    text.put(",");
    writeDouble(c, text);
    text.put(")");
    symbol = text.text();
    linkBoundaryCycle();
    return true;
}

bool Face::setRectangle(double a, double b) {
    if (!isPositive(a) || !isPositive(b)) return false;
    resize(4, 4, 2);
    const double corners[4][2] = {{0.0, 0.0}, {a, 0.0}, {a, b}, {0.0, b}};
    for (int i = 0; i < 4; ++i) {
        vertices[i] = Vertex();
        vertices[i].u = corners[i][0];
        vertices[i].v = corners[i][1];
    }
    triangles[0] = Triangle{{0, 1, 2}};
    triangles[1] = Triangle{{0, 2, 3}};
    regularSides = regularStep = 0;
    WideTextWriter text;
    text.put("B(");
    writeDouble(a, text);
    text.put(",");
    writeDouble(b, text);
    text.put(")");
    symbol = text.text();
    linkBoundaryCycle();
    return true;
}

bool Face::setConvexPolygon(const double* points, int m) {
    if (m < 3 || points == nullptr) return false;
    regularSides = regularStep = 0;
    if (m == 3) {
        resizeForShape(3, 3, 1);
        triangles[0] = Triangle{{0, 1, 2}};
    } else if (m == 4) {
        resizeForShape(4, 4, 2);
        triangles[0] = Triangle{{0, 1, 2}};
        triangles[1] = Triangle{{0, 2, 3}};
    } else {
        // The fan turns about the mean of the corners, which lies inside a convex polygon. Five
        // corners make six vertices and five triangles, the last being {5, 4, 0}.
        resizeForShape(m + 1, m, m);
        double mu = 0.0, mv = 0.0;
        for (int i = 0; i < m; ++i) {
            mu += points[2 * i];
            mv += points[2 * i + 1];
            triangles[i] = Triangle{{m, i, (i + 1) % m}};
        }
        vertices[m] = Vertex();
        vertices[m].u = mu / m;
        vertices[m].v = mv / m;
        vertices[m].auxiliary = true;
    }
    for (int i = 0; i < m; ++i) {
        vertices[i] = Vertex();
        vertices[i].u = points[2 * i];
        vertices[i].v = points[2 * i + 1];
    }
    linkBoundaryCycle();
    return true;
}

bool Face::setPolygon(int m, const double* points) {
    if (m < 3 || points == nullptr) return false;
    // A quadrilateral does not take this short way: it may be concave, and the fixed diagonal from
    // corner 0 to corner 2 could then run outside it.
    if (m == 3) return setConvexPolygon(points, m);
    regularSides = regularStep = 0;
    // From here on a false return leaves the face with its new outline and no triangles.
    resize(m, m, 0);
    std::vector<double> space(4 * static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        vertices[i] = Vertex();
        vertices[i].u = points[2 * i];
        vertices[i].v = points[2 * i + 1];
        space[4 * i] = points[2 * i];
        space[4 * i + 1] = points[2 * i + 1];
        space[4 * i + 2] = 0.0;
        space[4 * i + 3] = 1.0;
    }
    linkBoundaryCycle();
    const PlaneTopology* atlas = planeTopology();
    if (atlas == nullptr) return false;
    LinearSystems::Plane3 plane;
    PolygonalSurfaceSubset subset(atlas, kNetBits);
    if (polygonByPoints3(m, space.data(), plane, subset, nullptr, kNetBits) <= 0) return false;
    GeneralFaceTriangleProcessor collector(plane, kNetBits);
    for (int chart = 0; chart < subset.chartCount(); ++chart)
        Triangulation::forEachTriangle(&collector, &subset.triangulation(chart), chart);
    const std::vector<double>& corners = collector.corners();
    const int t = static_cast<int>(corners.size() / 6);
    if (collector.failed() || t == 0) return false;
    // The triangulation runs in the plane's chart, whose parameters may be a
    // mirror image of the face's own (u, v): each triangle takes the turn of
    // the face's boundary, as the triangles of a fan do.
    const bool counterClockwise = doubledSignedArea(m, points) > 0.0;
    // The outline's vertices and boundary are not written again, so they must survive this second
    // sizing. Every triangle brings three vertices of its own, with shared corners repeated: five
    // corners and three triangles make 5 + 9 = 14 vertices.
    resize(m + 3 * t, m, t);
    for (int j = 0; j < t; ++j) {
        const bool flip = (doubledSignedArea(3, &corners[6 * j]) > 0.0) != counterClockwise;
        for (int k = 0; k < 3; ++k) {
            Vertex& v = vertices[m + 3 * j + k];
            v = Vertex();
            v.u = corners[6 * j + 2 * k];
            v.v = corners[6 * j + 2 * k + 1];
            v.auxiliary = true;
        }
        // Swapping the last two corners reverses the turn. With m = 5, triangle 1 is {8, 9, 10},
        // or {8, 10, 9} when flipped.
        triangles[j] = flip ? Triangle{{m + 3 * j, m + 3 * j + 2, m + 3 * j + 1}}
                            : Triangle{{m + 3 * j, m + 3 * j + 1, m + 3 * j + 2}};
    }
    return true;
}

}  // namespace Nets
}  // namespace mk
