// Exported measures of space conics: the affine kind, the origin, lengths,
// areas, arc lengths and arc angles, and three points splitting a circle.
// Unbounded conics give the largest double and 0.
#include "conics/ConicMeasures.h"

#include <ovxmk/MKConics.h>

#include <cfloat>
#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "conics/Conic3.h"
#include "conics/LengthAndAngleOfCircleArcProcessor.h"
#include "linear/ExportSupport.h"
#include "linear/Points.h"
#include "subsets/CurveProcessors.h"
#include "subsets/CurveSubset.h"

using namespace mk;
using mk::LinearSystems::Point3;
using mk::QuadraticSystems::Conic3;
using mk::QuadraticSystems::LengthAndAngleOfCircleArcProcessor;

namespace {

// Measures take one of two paths at this precision: whole conics go through perimeter or
// conicArea, subsets through measureArc, which runs a processor over the intervals. The
// whole-conic measures clear the result first and report failure as -1; the subset measures write
// only on success and report failure as 0.
constexpr int kBits = kExportBits;
constexpr double kRadiansToDegrees = 57.29577951308232;

// The length and turned angle of a circle subset, or the segment length of
// a double line (angle 0); false when the subset cannot be measured (a
// double line through its point at infinity, an interval that fails) or
// the conic is neither.
bool measureArc(const Conic3& conic, const CurveSubset& subset, double* length, double* angle, int bits) {
    const int affine = conic.affineKind(bits);
    if (affine == QuadraticSystems::kDoubleLine) {
        // This test has to come before the distance: a piece that runs through infinity has the
        // same two endpoints as the bounded segment between them, and would wrongly get that
        // segment's length.
        if (subset.containsParameter(6, -1.0, bits)) return false;
        EndpointsProcessor ends(conic, bits, 4);
        subset.forEachInterval(ends);
        double first[4], second[4];
        if (!ends.endpoints(first, second)) return false;
        // Both ends need weight 1 before they are subtracted. For (1,0,0,1) and (4,0,0,2) the raw
        // difference in x is 3, while the points 1 and 2 lie only 1 apart.
        if (!dehomogenize(4, first, 1, bits) || !dehomogenize(4, second, 1, bits)) return false;
        double v[3];
        for (int i = 0; i < 3; ++i) v[i] = second[i] - first[i];
        *length = vectorNorm(3, v, 1);
        *angle = 0.0;
        return true;
    }
    // Ellipses, parabolas, hyperbolas and line pairs stop here, so the arc exports answer 0 for
    // them.
    if (affine != QuadraticSystems::kCircle) return false;
    // The order matters: setUp prepares the processor, forEachInterval feeds it the pieces of the
    // subset, and only after valid has confirmed them are length and angle read.
    LengthAndAngleOfCircleArcProcessor processor(conic, bits);
    if (!processor.setUp()) return false;
    subset.forEachInterval(processor);
    if (!processor.valid()) return false;
    *length = processor.length();
    *angle = processor.angle();
    return true;
}

// The circle's radius |E0 - centre|; false when a point is at infinity.
bool circleRadius(const Conic3& conic, double* radius, int bits) {
    double centre[4], e0[4];
    // The conic is const and dehomogenize works in place, so the frame point is copied first.
    copyVector(4, conic.frame[0], 1, e0, 1);
    if (!conic.centre(centre, bits) || !dehomogenize(4, centre, 1, bits) || !dehomogenize(4, e0, 1, bits))
        return false;
    double v[3];
    for (int i = 0; i < 3; ++i) v[i] = e0[i] - centre[i];
    *radius = vectorNorm(3, v, 1);
    return true;
}

}  // namespace

namespace mk {
namespace QuadraticSystems {

// Chooses the formula by affine kind. The area starts at 0, but callers should use it only when
// the answer is not negative, since the ellipse case can fail after writing it.
int conicArea(const Conic3& conic, double* area, int bits) {
    *area = 0.0;
    switch (conic.affineKind(bits)) {
        case kEllipse: {
            // The signs of the semi-axes do not matter: 3 and -2 give pi * 3 * 2, about 18.85. A
            // product that overflows is reported as a failure.
            double a = 0.0, b = 0.0;
            if (!conic.semiAxes(&a, &b, bits)) return -1;
            *area = M_PI * std::fabs(a) * std::fabs(b);
            return std::isfinite(*area) ? 1 : -1;
        }
        case kCircle: {
            // The radius comes from the centre and a frame point instead of the semi-axes; radius
            // 2 gives about 12.57.
            double r = 0.0;
            if (!circleRadius(conic, &r, bits)) return -1;
            *area = M_PI * r * r;
            return 1;
        }
        case kParabola:
        case kHyperbola:
        case kLinePair:
        case kDoubleLine:
            *area = DBL_MAX;
            return 0;
        // A negative kind, which affineKind returns on failure, also ends here.
        default:
            return -1;
    }
}

}  // namespace QuadraticSystems
}  // namespace mk

MK_API int MKGetAffineKindOfConic3(sMKConic3* conic) {
    return guarded([&] {
        const int kind = checked<Conic3>(conic).affineKind(kBits);
        // Any negative kind is folded into the single error value -1.
        return kind >= 0 ? kind : -1;
    });
}

MK_API int MKGetOriginOfConic3(sMKConic3* conic, sMKPoint3* result) {
    return guarded([&] {
        const Conic3& c = checked<Conic3>(conic);
        // This is the frame's first point. For a circle it lies on the curve, as circleRadius
        // relies on, and is not the centre; for a line pair it is the common point.
        checked<Point3>(result).assign(c.frame[0]);
        return 1;
    });
}

MK_API int MKGetLengthOfConic3(sMKConic3* conic, sMKReal* result) {
    return guarded([&] {
        const Conic3& c = checked<Conic3>(conic);
        Real& r = checked<Real>(result);
        // Cleared only after both handles have been resolved; a failed perimeter then leaves 0 in
        // the result and not an old value.
        r.value = 0.0;
        double length = 0.0;
        const int answer = c.perimeter(kBits, &length);
        if (answer < 0) return -1;
        r.value = length;
        return answer;
    });
}

MK_API int MKGetAreaOfConic3(sMKConic3* conic, sMKReal* result) {
    return guarded([&] {
        const Conic3& c = checked<Conic3>(conic);
        Real& r = checked<Real>(result);
        r.value = 0.0;
        double area = 0.0;
        const int answer = QuadraticSystems::conicArea(c, &area, kBits);
        // The largest double with answer 0 passes this test and is stored, so the caller must look
        // at the answer to tell it from a real area.
        if (answer < 0) return -1;
        r.value = area;
        return answer;
    });
}

MK_API int MKGetLengthOfConicArc3(sMKConic3* conic, sMKConicSubset3* subset, sMKReal* result) {
    return guarded([&] {
        const Conic3& c = checked<Conic3>(conic);
        const CurveSubset& s = checked<CurveSubset>(subset);
        Real& r = checked<Real>(result);
        double length = 0.0, angle = 0.0;
        // On failure the result keeps its earlier value, unlike the whole-conic length above.
        if (!measureArc(c, s, &length, &angle, kBits)) return 0;
        r.value = length;
        return 1;
    });
}

MK_API int MKGetAngleByCircleArc3(sMKConic3* conic, sMKConicSubset3* subset, int degrees, sMKReal* result) {
    return guarded([&] {
        const Conic3& c = checked<Conic3>(conic);
        const CurveSubset& s = checked<CurveSubset>(subset);
        Real& r = checked<Real>(result);
        double length = 0.0, angle = 0.0;
        if (!measureArc(c, s, &length, &angle, kBits)) return 0;
        // Only the low byte of the flag counts: 1 asks for degrees, while 256 has a zero low byte
        // and gives radians. A quarter turn is 90 or about 1.571. A double line's segment gives
        // angle 0 with answer 1.
        r.value = (degrees & 0xff) != 0 ? angle * kRadiansToDegrees : angle;
        return 1;
    });
}
