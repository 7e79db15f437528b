// Exported images under inversions.
#include <ovxmk/MKImages.h>

#include "images/Inversions.h"
#include "linear/Points.h"
#include "reals/Scalar.h"

using mk::checked;
using mk::guarded;
using mk::kExportBits;
using mk::LinearSystems::Line3;
using mk::LinearSystems::Plane3;
using mk::LinearSystems::Point3;
using mk::QuadraticSystems::Conic3;
using mk::QuadraticSystems::Quadric3;
using Real = mk::Scalar<double>;

namespace {

// Checks the four handles (centre, power, source, result) in order and runs
// one inversion on their values.
template <class S, class R, class SH, class RH, class F>
int inversion(sMKPoint3* centre, sMKReal* power, SH* source, RH* result, F function) {
    // S and R name the kernel types behind the source and result handles and must be given by the
    // caller, while the handle types and the function are deduced. All four handles are checked
    // before the function runs, so no inversion starts with a result that failed its check. The
    // centre is passed as its raw homogeneous coordinates.
    return guarded([&] {
        const Point3& c = checked<Point3>(centre);
        const double k = checked<Real>(power).value;
        const S& from = checked<S>(source);
        R& to = checked<R>(result);
        return function(c.coords, k, from, to);
    });
}

}  // namespace

// invertPoint stores into r.coords only after its last test, so point and result may be the same
// handle.
MK_API int MKGetPointImageByInversion3(sMKPoint3* centre, sMKReal* power, sMKPoint3* point,
                                       sMKPoint3* result) {
    return inversion<Point3, Point3>(
        centre, power, point, result, [](const double* c, double k, const Point3& p, Point3& r) {
            return mk::Images::invertPoint(c, k, p.coords, r.coords, kExportBits);
        });
}

MK_API int MKGetLineImageByInversion3(sMKPoint3* centre, sMKReal* power, sMKLine3* line, sMKConic3* result) {
    // The result is a conic because a line generally becomes a circle; a line through the centre
    // comes back as a conic too.
    return inversion<Line3, Conic3>(centre, power, line, result,
                                    [](const double* c, double k, const Line3& l, Conic3& r) {
                                        return mk::Images::invertLine(c, k, l, r, kExportBits);
                                    });
}

MK_API int MKGetCircleImageByInversion3(sMKPoint3* centre, sMKReal* power, sMKConic3* circle,
                                        sMKConic3* result) {
    // Any conic handle passes the checks here. It is invertCircle that tests for a circle and
    // answers 0 for other kinds.
    return inversion<Conic3, Conic3>(centre, power, circle, result,
                                     [](const double* c, double k, const Conic3& s, Conic3& r) {
                                         return mk::Images::invertCircle(c, k, s, r, kExportBits);
                                     });
}

MK_API int MKGetPlaneImageByInversion3(sMKPoint3* centre, sMKReal* power, sMKPlane3* plane,
                                       sMKQuadric3* result) {
    // Unlike the point, line and circle exports, 0 is a written result here, namely a plane.
    // Failure inside invertPlane is -1, so callers must not treat the answer as true or false.
    return inversion<Plane3, Quadric3>(centre, power, plane, result,
                                       [](const double* c, double k, const Plane3& p, Quadric3& r) {
                                           return mk::Images::invertPlane(c, k, p, r, kExportBits);
                                       });
}

MK_API int MKGetSphereImageByInversion3(sMKPoint3* centre, sMKReal* power, sMKQuadric3* sphere,
                                        sMKQuadric3* result) {
    // The answers are read as for planes: 1 a sphere, 0 a plane, -1 nothing written. A quadric of
    // another kind than 0 gets -1 from invertSphere.
    return inversion<Quadric3, Quadric3>(centre, power, sphere, result,
                                         [](const double* c, double k, const Quadric3& s, Quadric3& r) {
                                             return mk::Images::invertSphere(c, k, s, r, kExportBits);
                                         });
}
