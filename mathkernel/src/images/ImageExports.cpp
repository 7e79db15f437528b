// Exported images under projective transformations.
#include <ovxmk/MKImages.h>

#include "images/Images.h"

using mk::checked;
using mk::guarded;
using mk::kExportBits;
using mk::LinearAlgebra::Vector3;
using mk::LinearSystems::Line2;
using mk::LinearSystems::Line3;
using mk::LinearSystems::Plane3;
using mk::LinearSystems::Point2;
using mk::LinearSystems::Point3;
using mk::Nets::Net;
using mk::ProjectiveTransformations::ProjectiveTransformation2;
using mk::ProjectiveTransformations::ProjectiveTransformation3;
using mk::QuadraticSystems::Conic3;
using mk::QuadraticSystems::Quadric3;

namespace {

// Checks the three handles (transformation, source, result) and runs one
// image function on them.
template <class T, class V, class TH, class VH, class F>
int image(TH* transfo, VH* source, VH* result, F function) {
    // T and V are named by the caller, while the handle types and the function are deduced. Source
    // and result share one handle type, so the image has the same kind as its source.
    return guarded([&] {
        const T& t = checked<T>(transfo);
        const V& from = checked<V>(source);
        // The result must be an existing object that passes the same check as the source. Nothing
        // here stops both handles from naming one object, in which case from and to refer to the
        // same data.
        V& to = checked<V>(result);
        // Reached only after all three checks; the function's code goes back to the caller
        // unchanged.
        return function(t, from, to);
    });
}

}  // namespace

MK_API int MKGetPointImage2(sMKTransfo2* transfo, sMKPoint2* point, sMKPoint2* result) {
    // The two types named here decide which checks the handles go through, so they must fit the
    // handle types in the signature above.
    return image<ProjectiveTransformation2, Point2>(transfo, point, result, [](auto& t, auto& p, auto& r) {
        return mk::Images::pointImage2(t, p, r, kExportBits);
    });
}

MK_API int MKGetPointImage3(sMKTransfo3* transfo, sMKPoint3* point, sMKPoint3* result) {
    return image<ProjectiveTransformation3, Point3>(transfo, point, result, [](auto& t, auto& p, auto& r) {
        return mk::Images::pointImage3(t, p, r, kExportBits);
    });
}

MK_API int MKGetVectorImage3(sMKTransfo3* transfo, sMKVector3* vector, sMKVector3* result) {
    // Unlike the other images, this one takes no kExportBits argument.
    return image<ProjectiveTransformation3, Vector3>(
        transfo, vector, result, [](auto& t, auto& v, auto& r) { return mk::Images::vectorImage3(t, v, r); });
}

MK_API int MKGetLineImage2(sMKTransfo2* transfo, sMKLine2* line, sMKLine2* result) {
    return image<ProjectiveTransformation2, Line2>(transfo, line, result, [](auto& t, auto& l, auto& r) {
        return mk::Images::lineImage2(t, l, r, kExportBits);
    });
}

MK_API int MKGetLineImage3(sMKTransfo3* transfo, sMKLine3* line, sMKLine3* result) {
    return image<ProjectiveTransformation3, Line3>(transfo, line, result, [](auto& t, auto& l, auto& r) {
        return mk::Images::lineImage3(t, l, r, kExportBits);
    });
}

MK_API int MKGetPlaneImage3(sMKTransfo3* transfo, sMKPlane3* plane, sMKPlane3* result) {
    // The lambda's parameters are generic: image passes the transformation and the source as const
    // and only the result as writable.
    return image<ProjectiveTransformation3, Plane3>(transfo, plane, result, [](auto& t, auto& p, auto& r) {
        return mk::Images::planeImage3(t, p, r, kExportBits);
    });
}

MK_API int MKGetConicImage3(sMKTransfo3* transfo, sMKConic3* conic, sMKConic3* result) {
    return image<ProjectiveTransformation3, Conic3>(transfo, conic, result, [](auto& t, auto& c, auto& r) {
        return mk::Images::conicImage3(t, c, r, kExportBits);
    });
}

MK_API int MKGetQuadricImage3(sMKTransfo3* transfo, sMKQuadric3* quadric, sMKQuadric3* result) {
    return image<ProjectiveTransformation3, Quadric3>(
        transfo, quadric, result,
        [](auto& t, auto& q, auto& r) { return mk::Images::quadricImage3(t, q, r, kExportBits); });
}

MK_API int MKGetNetImage3(sMKTransfo3* transfo, sMKNet3* net, sMKNet3* result) {
    // The net goes through the same three checks as the simpler objects, with Net as the type for
    // both source and result.
    return image<ProjectiveTransformation3, Net>(transfo, net, result, [](auto& t, auto& n, auto& r) {
        return mk::Images::netImage3(t, n, r, kExportBits);
    });
}
