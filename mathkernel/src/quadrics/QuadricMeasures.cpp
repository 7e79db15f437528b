// Exported areas and volumes of quadrics. Unbounded quadrics give the
// largest double and 0.
#include <ovxmk/MKQuadrics.h>

#include <cfloat>
#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "conics/ConicArcs.h"
#include "conics/ConicMeasures.h"
#include "conics/ConicRenderers.h"
#include "linear/Constructions.h"
#include "linear/ExportSupport.h"
#include "quadrics/Quadric3.h"
#include "reals/Tolerance.h"

using namespace mk;
using mk::LinearSystems::Line3;
using mk::LinearSystems::Plane3;
using mk::QuadraticSystems::Conic3;
using mk::QuadraticSystems::ConicArcProcessor;
using mk::QuadraticSystems::ConicChartRecord;
using mk::QuadraticSystems::Quadric3;

namespace {

// Passed down as the tolerance precision of the zero and equality tests. kAreaFlatnessBits is
// separate and steers only how finely a cone's rim is cut.
constexpr int kBits = kExportBits;
// The flatness precision of the pieces summed for a cone's area.
constexpr int kAreaFlatnessBits = 20;

// Reads three coordinates and ignores any fourth, so homogeneous points must be dehomogenized
// before they get here.
double distance3(const double* p, const double* q) {
    double v[3];
    for (int i = 0; i < 3; ++i) v[i] = p[i] - q[i];
    return vectorNorm(3, v, 1);
}

// Kinds 0 and 2 are measured by the exports themselves. A kind that is neither listed here nor one
// of those two makes them answer -1.
bool isUnbounded(int kind) {
    return kind == 1 || kind == 3 || kind == 4 || kind == 5;
}

}  // namespace

namespace mk {
namespace QuadraticSystems {

// Collects the pieces of a cone's base and sums the triangles they span
// with the vertex.
class ConeAreaProcessor final : public ConicArcProcessor {
public:
    // The vertex is copied in homogeneous form and may still lie at infinity; sum() is where that
    // is found out.
    ConeAreaProcessor(const ConicChartRecord* record, const double* vertex, int bits)
        : ConicArcProcessor(record, bits) {
        copyVector(4, vertex, 1, vertex_, 1);
    }
    // False unless pieces were collected and the vertex is finite.
    bool sum(double* area) {
        // Each piece must have brought nine control values (three points) and two lengths. A
        // mismatch means the lists are out of step, and indexing by piece would then read the
        // wrong points.
        const int n = count();
        if (n <= 0 || static_cast<int>(controls().size()) != 9 * n ||
            static_cast<int>(lengths().size()) != 2 * n)
            return false;
        // Works on a copy so that vertex_ stays homogeneous. Together with the reset of area_ this
        // lets sum() be called again with the same result.
        double v[4];
        copyVector(4, vertex_, 1, v, 1);
        if (!dehomogenize(4, v, 1, bits_)) return false;
        area_ = 0.0;
        for (int k = 0; k < n; ++k) {
            // The points start at offsets 0, 3 and 6. Only the end points are used, so the chord
            // stands in for the arc and the flatness of the subdivision decides the accuracy.
            const double* p0 = controls().data() + 9 * k;
            const double* p2 = p0 + 6;
            double a[3], b[3], c[3];
            for (int i = 0; i < 3; ++i) {
                a[i] = p0[i] - v[i];
                b[i] = p2[i] - v[i];
            }
            crossProduct3(a, 1, b, 1, c, 1);
            // Half the cross product is the triangle's area: edges (3,0,0) and (0,4,0) give
            // (0,0,12) and add 6.
            area_ += vectorNorm(3, c, 1) / 2.0;
        }
        *area = area_;
        return true;
    }

private:
    double vertex_[4] = {};
    double area_ = 0.0;
};

}  // namespace QuadraticSystems
}  // namespace mk

namespace {

// The area of the lateral surface of a cone or cylinder: 1, or a negative
// step code.
int coneOrCylinderArea(const Quadric3& q, double* area, int bits) {
    // Dehomogenizing fails for a vertex at infinity, and v then serves as the direction of a
    // cylinder's generators. The flag `finite` thus separates cones from cylinders in all the
    // branches below.
    double v[4];
    copyVector(4, q.column(3), 1, v, 1);
    const bool finite = dehomogenize(4, v, 1, bits);
    Conic3 base;
    Plane3 basePlane;
    double centre[4];
    if (!q.baseConic(base, bits) || !base.plane(basePlane, bits) || !base.centre(centre, bits) ||
        !dehomogenize(4, centre, 1, bits))
        return -1;
    const bool circular = base.affineKind(bits) == QuadraticSystems::kCircle;
    // A circular cylinder whose axis is normal to plane1: the area is the perimeter times the axis
    // segment between the two planes. With radius 1 and a segment of 3 that is 2 pi * 3, about
    // 18.85. A tilted second plane keeps the product valid while the planes do not meet inside the
    // cylinder, since opposite heights average to the axis segment.
    if (circular && !finite && areProportional(3, v, 1, q.plane1, 1, bits)) {
        Line3 axis;
        Plane3 first, second;
        double a[4], b[4];
        if (!axis.setByTwoPoints(v, centre, bits) || !first.setCoordinates(q.plane1, bits) ||
            !second.setCoordinates(q.plane2, bits) || !pointByLineAndPlane3(axis, first, a, bits) ||
            !pointByLineAndPlane3(axis, second, b, bits) || !dehomogenize(4, a, 1, bits) ||
            !dehomogenize(4, b, 1, bits))
            return -1;
        double length = 0.0;
        if (base.perimeter(bits, &length) != 1) return -1;
        *area = length * distance3(a, b);
        return 1;
    }
    // The closed formula needs the vertex straight above the centre, hence the test of the axis
    // against the base plane's normal. An oblique circular cone falls through to the summation.
    if (circular && finite) {
        double axis[3];
        for (int i = 0; i < 3; ++i) axis[i] = v[i] - centre[i];
        if (areProportional(3, axis, 1, basePlane.coefficients, 1, bits)) {
            double e0[4];
            copyVector(4, base.frame[0], 1, e0, 1);
            if (!dehomogenize(4, e0, 1, bits)) return -1;
            // The first frame point of the base is taken as a point of the rim, so r is the
            // radius. With r = 3 and h = 4 the slant is 5 and the area is 15 pi, about 47.12.
            const double h = vectorNorm(3, axis, 1), r = distance3(centre, e0);
            *area = M_PI * r * std::sqrt(h * h + r * r);
            return 1;
        }
    }
    if (finite) {
        // The processor is given the address of this record, so the record is declared first and
        // outlives it.
        const ConicChartRecord record = base.chartRecord(true);
        QuadraticSystems::ConeAreaProcessor processor(&record, v, bits);
        // A chart that fails ends its own pieces; a cone whose base gives no
        // piece at all has no area.
        const int first =
            QuadraticSystems::subdivideConicArc(0, record, -1.0, 1.0, processor, kAreaFlatnessBits, bits);
        const int second =
            QuadraticSystems::subdivideConicArc(1, record, -1.0, 1.0, processor, kAreaFlatnessBits, bits);
        // One failed chart discards the pieces of both, because a partly covered rim would pass
        // for a smaller area.
        if (first < 0 || second < 0) return -1;
        return processor.sum(area) ? 1 : -1;
    }
    // What is left is a cylinder that is elliptic or cut obliquely. Each step has its own negative
    // code, which MKGetAreaOfQuadric3 hands on unchanged, so a failure can be traced to its step.
    Plane3 planes[2];
    Conic3 sections[2];
    double centres[2][4];
    for (int k = 0; k < 2; ++k) {
        if (!planes[k].setCoordinates(k == 0 ? q.plane1 : q.plane2, bits)) return -88;
        if (!q.planeSection(planes[k], sections[k], bits)) return -77;
        if (!sections[k].centre(centres[k], bits)) return -66;
        if (!dehomogenize(4, centres[k], 1, bits)) return -55;
    }
    Line3 axis, infinity;
    if (!axis.setByTwoPoints(centres[0], centres[1], bits)) return -44;
    const double length = distance3(centres[0], centres[1]);
    Plane3 normalPlane;
    Conic3 normalSection;
    // The line at infinity polar to the axis holds the directions perpendicular to it, so the
    // plane through it and a centre cuts the cylinder at right angles. The perimeter has to come
    // from this section: a slanted rim is longer and would overstate the area.
    if (!polarLineAtInfinity3(axis, infinity, bits) ||
        !normalPlane.setByLineAndPoint(infinity, centres[0], bits))
        return -33;
    if (!q.planeSection(normalPlane, normalSection, bits)) return -22;
    double perimeter = 0.0;
    // An answer of 0 is refused as well, so the function returns either 1 or a negative code.
    if (normalSection.perimeter(bits, &perimeter) != 1) return -11;
    *area = perimeter * length;
    return 1;
}

// Answers 1 with a finite volume, 0 with the largest double when the section has no finite area,
// and -1 on failure.
int coneOrCylinderVolume(const Quadric3& q, double* volume, int bits) {
    double v[4];
    copyVector(4, q.column(3), 1, v, 1);
    double area = 0.0;
    if (dehomogenize(4, v, 1, bits)) {
        Conic3 base;
        Plane3 plane;
        if (!q.baseConic(base, bits) || !base.plane(plane, bits)) return -1;
        const int answer = QuadraticSystems::conicArea(base, &area, bits);
        if (answer < 0) return -1;
        if (answer == 0) {
            *volume = DBL_MAX;
            return 0;
        }
        double n[3];
        copyVector(3, plane.coefficients, 1, n, 1);
        const double norm = vectorNorm(3, n, 1);
        // A plane with a vanishing normal is the plane at infinity, and dividing by its norm would
        // be meaningless.
        if (toleranceSign(bits, norm) == 0) return -1;
        // The vertex is affine here, so the plane's value divided by the length of its normal is
        // the height, whatever the scale of the coefficients. A base area of 9 pi and a height of
        // 4 give 12 pi.
        const double height = std::fabs(dotProduct(4, plane.coefficients, 1, v, 1)) / norm;
        *volume = area * height * 0.3333333333333333;
        return 1;
    }
    Plane3 first, second;
    Conic3 section;
    double centre[4], far[4];
    Line3 axis;
    if (!first.setCoordinates(q.plane1, bits) || !second.setCoordinates(q.plane2, bits)) return -1;
    if (!q.planeSection(first, section, bits) || !section.centre(centre, bits) ||
        !dehomogenize(4, centre, 1, bits))
        return -1;
    // The axis runs from the section's centre towards the stored vertex at infinity, and `far` is
    // where it meets the second plane.
    if (!axis.setByTwoPoints(centre, q.column(3), bits) || !pointByLineAndPlane3(axis, second, far, bits) ||
        !dehomogenize(4, far, 1, bits))
        return -1;
    const double norm = vectorNorm(3, first.coefficients, 1);
    if (toleranceSign(bits, norm) == 0) return -1;
    // The height is measured perpendicular to the first plane, not along the axis, because the
    // area it multiplies lies in that plane. This keeps the product right for oblique cylinders.
    const double h = std::fabs(dotProduct(4, first.coefficients, 1, far, 1)) / norm;
    const int answer = QuadraticSystems::conicArea(section, &area, bits);
    if (answer < 0 || !std::isfinite(h)) return -1;
    if (answer == 0) {
        *volume = DBL_MAX;
        return 0;
    }
    *volume = area * h;
    return 1;
}

}  // namespace

MK_API int MKGetAreaOfQuadric3(sMKQuadric3* quadric, sMKReal* result) {
    return guarded([&] {
        const Quadric3& q = checked<Quadric3>(quadric);
        Real& r = checked<Real>(result);
        // Cleared first, so a failure below leaves 0 in the result and no value from an earlier
        // call.
        r.value = 0.0;
        if (q.kind == 0) {
            const double radius = q.coefficients[0];
            r.value = 4.0 * M_PI * radius * radius;
            return 1;
        }
        if (isUnbounded(q.kind)) {
            r.value = DBL_MAX;
            return 0;
        }
        if (q.kind != 2) return -1;
        double area = 0.0;
        const int answer = coneOrCylinderArea(q, &area, kBits);
        if (answer == 1) r.value = area;
        return answer;
    });
}

MK_API int MKGetVolumeOfQuadric3(sMKQuadric3* quadric, sMKReal* result) {
    return guarded([&] {
        const Quadric3& q = checked<Quadric3>(quadric);
        Real& r = checked<Real>(result);
        r.value = 0.0;
        if (q.kind == 0) {
            const double radius = q.coefficients[0];
            r.value = M_PI * radius * radius * radius * 0.3333333333333333 * 4.0;
            return 1;
        }
        if (isUnbounded(q.kind)) {
            r.value = DBL_MAX;
            return 0;
        }
        if (q.kind != 2) return -1;
        double volume = 0.0;
        const int answer = coneOrCylinderVolume(q, &volume, kBits);
        // Unlike in the area export, 0 is let through here, since it comes with the largest double
        // already stored in `volume`.
        if (answer >= 0) r.value = volume;
        return answer;
    });
}
