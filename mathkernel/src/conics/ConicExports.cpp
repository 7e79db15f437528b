// Exported functions of space conics and circle-arc parameters: values, the
// point test, picking, clipping and drawing of conic subsets.
#include <ovxmk/MKConics.h>

#include "algebra/DenseAlgebra.h"
#include "conics/Conic3.h"
#include "conics/PickRays.h"
#include "linear/Constructions.h"
#include "linear/ExportSupport.h"
#include "linear/Parameters.h"
#include "linear/Points.h"
#include "reals/Tolerance.h"
#include "subsets/CurveSubset.h"
#include "subsets/LineCurveOperations.h"
#include "subsets/PlanePicking.h"
#include "transformations/ProjectiveTransformation3.h"

using namespace mk;
using mk::LinearSystems::Line3;
using mk::LinearSystems::Point3;
using mk::ProjectiveTransformations::ProjectiveTransformation3;
using mk::QuadraticSystems::Conic3;
using mk::QuadraticSystems::PointOnCircleArcRep;

namespace {

// Point test, picking, clipping and drawing share this one precision; the exports hand it down as
// the bits argument, so the helpers below never choose a tolerance of their own. Handles are
// resolved with checked inside guarded before the conic is used.
constexpr int kBits = kExportBits;

// Joins the line pq with x into a plane. When x lies on the line the join has no definite plane
// and its four coefficients vanish, so a norm of zero within tolerance means incidence. Points p
// and q that span no line give false.
bool onLine(const double* p, const double* q, const double* x, int bits) {
    Line3 line;
    if (!line.setByTwoPoints(p, q, bits)) return false;
    double join[4];
    joinPlane3(line, x, join);
    return toleranceSign(bits, vectorNorm(4, join, 1)) == 0;
}

// The point test of the export: on the conic's plane, and on the conic or
// on one of its lines.
bool pointOnConic(const Conic3& conic, const double* x, int bits) {
    double n[4];
    // Without a plane vector there is nothing to test against, so the point counts as not on the
    // conic.
    if (!conic.planeVector(n, bits)) return false;
    if (toleranceSign(bits, dotProduct(4, n, 1, x, 1)) != 0) return false;
    switch (conic.kind) {
        case 0:
            return conic.containsPoint(x, bits);
        // Kind 1 is a pair of lines that share frame[0]; the second frame point of each line is
        // frame[1] or frame[2], and lying on either line is enough.
        case 1:
            return onLine(conic.frame[0], conic.frame[1], x, bits) ||
                   onLine(conic.frame[0], conic.frame[2], x, bits);
        // Kind 2 has a single line, so frame[2] is not read here.
        case 2:
            return onLine(conic.frame[0], conic.frame[1], x, bits);
        default:
            return false;
    }
}

}  // namespace

MK_API sMKConic3* MKCreateConic3() {
    return created<sMKConic3, Conic3>();
}
MK_API sMKCircleArcParameter3* MKCreateCircleArcParameter3() {
    return created<sMKCircleArcParameter3, PointOnCircleArcRep>();
}
MK_API int MKDestroyConic3(sMKConic3* conic) {
    return destroyValue<Conic3>(conic);
}
MK_API int MKDestroyCircleArcParameter3(sMKCircleArcParameter3* parameter) {
    return destroyValue<PointOnCircleArcRep>(parameter);
}
MK_API int MKCopyConic3(sMKConic3* source, sMKConic3* destination) {
    return copyValue<Conic3>(source, destination);
}
MK_API int MKCopyCircleArcParameter3(sMKCircleArcParameter3* source, sMKCircleArcParameter3* destination) {
    return copyValue<PointOnCircleArcRep>(source, destination);
}

MK_API int MKIsPointOnConic3(sMKPoint3* point, sMKConic3* conic) {
    return guarded([&] {
        const Point3& p = checked<Point3>(point);
        const Conic3& c = checked<Conic3>(conic);
        return pointOnConic(c, p.coords, kBits) ? 1 : 0;
    });
}

MK_API int MKPickPointOnConic3(sMKConic3* conic, MKPickRay* ray, sMKConicParameter3* parameter) {
    return guarded([&] {
        const Conic3& c = checked<Conic3>(conic);
        MKPickRay& r = checkedRay(ray);
        CurveParameter& p = checked<CurveParameter>(parameter);
        // The ray is checked for finite numbers before the search. This answer and a search
        // without a hit are both 0.
        if (!isFiniteRay(r)) return 0;
        // The pick works on locals, so the caller's parameter changes only after a hit, and then
        // chart and t change together.
        int chart = 0;
        double t = 0.0;
        if (!pickCurveParameter(c, &r, &chart, &t, kBits)) return 0;
        p.chart = chart;
        p.t = t;
        return 1;
    });
}

MK_API int MKClipConicSubset3(sMKConicSubset3* subset, sMKConic3* conic, sMKTransfo3* transfo) {
    return guarded([&] {
        CurveSubset& s = checked<CurveSubset>(subset);
        const Conic3& c = checked<Conic3>(conic);
        const ProjectiveTransformation3& t = checked<ProjectiveTransformation3>(transfo);
        // The clip changes the subset in place; conic and transformation are only read.
        s.clip(c, t.matrix, kBits);
        // Here 0 means the work was done, unlike the pick, where 0 means nothing was found.
        return 0;
    });
}

MK_API int MKDiscretizeGraphicConic3(sMKConicSubset3* subset, sMKConic3* conic, MKGraphicDevice* device) {
    // The device is a plain pointer and not a handle that checked resolves, so null is answered
    // here, before anything is drawn.
    if (device == nullptr) return -1;
    return guarded([&] {
        const CurveSubset& s = checked<CurveSubset>(subset);
        const Conic3& c = checked<Conic3>(conic);
        s.discretizeGraphic(c, device, kBits);
        return 0;
    });
}
