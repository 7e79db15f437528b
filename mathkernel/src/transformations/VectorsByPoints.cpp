// The vector between two points, an export of the vector kind that needs
// the point classes.
#include <ovxmk/MKVectors.h>

#include "algebra/Vectors.h"
#include "linear/Points.h"

using mk::checked;
using mk::guarded;
using mk::kExportBits;
using mk::LinearAlgebra::Vector2;
using mk::LinearAlgebra::Vector3;
using mk::LinearSystems::Point2;
using mk::LinearSystems::Point3;

namespace {

// result = to - from in affine coordinates; 0, result untouched, when either
// point is at infinity.
template <class P, class V>
int vectorByTwoPoints(const P& from, const P& to, V& result) {
    double r[V::kSize];
    if (!mk::vectorBetweenHomogeneousPoints(P::kSize, from.coords, to.coords, r, kExportBits)) return 0;
    for (int i = 0; i < V::kSize; ++i) result.coords[i] = r[i];
    return 1;
}

}  // namespace

MK_API int MKGetVectorByTwoPoints2(sMKPoint2* from, sMKPoint2* to, sMKVector2* result) {
    return guarded([&] {
        const Point2& p = checked<Point2>(from);
        const Point2& q = checked<Point2>(to);
        return vectorByTwoPoints(p, q, checked<Vector2>(result));
    });
}

MK_API int MKGetVectorByTwoPoints3(sMKPoint3* from, sMKPoint3* to, sMKVector3* result) {
    return guarded([&] {
        const Point3& p = checked<Point3>(from);
        const Point3& q = checked<Point3>(to);
        return vectorByTwoPoints(p, q, checked<Vector3>(result));
    });
}
