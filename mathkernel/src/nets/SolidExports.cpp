// Exported functions of the solids from points: each builds a hull
// polyhedron, converts it into the caller's net and sets the net's
// reference face and stored volume.
#include <ovxmk/MKSolids.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "algebra/DenseAlgebra.h"
#include "algebra/GeometricFits.h"
#include "algebra/Vectors.h"
#include "library/Object.h"
#include "linear/Points.h"
#include "nets/ConvexHull3D.h"
#include "nets/Net.h"
#include "reals/Tolerance.h"

using namespace mk;
using mk::LinearSystems::Point3;
using mk::Nets::Net;

namespace {

constexpr int kBits = kExportBits;

// The homogeneous coordinates behind an array of point handles; throws on
// a handle of another kind.
std::vector<const double*> coordinatesOf(int count, sMKPoint3** points) {
    std::vector<const double*> out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(checked<Point3>(points[i]).coords);
    return out;
}

bool finite4(const double* c) {
    return std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]) && std::isfinite(c[3]);
}

// Converts a built polyhedron, using the faces of `spare` again, and with
// a reference plane chooses the reference face meanwhile; the net is
// emptied again on any failure. 1 converted, 0 nothing to convert, -1
// failure.
int convert(ConvexHull3D::Polyhedron& ph, Net& net, std::vector<Nets::FacePointer>* spare,
            const double* referencePlane = nullptr) {
    const int r = ConvexHull3D::convertToNet(ph, &net, kBits, spare, referencePlane);
    if (r == 1) return 1;
    net.clear();
    return r == 0 ? 0 : -1;
}

// The polyhedron is freed whatever happens.
struct PolyhedronGuard {
    ConvexHull3D::Polyhedron ph;
    ~PolyhedronGuard() { ConvexHull3D::clear(ph); }
};

int solidByBase(int count, sMKPoint3** base, const double* apexOrVector, int kind, int convex, Net& net) {
    // The faces of the net computed before serve the new one.
    std::vector<Nets::FacePointer> spare = net.takeFaces();
    if (count < 3 || base == nullptr) return -1;
    std::vector<const double*> pts = coordinatesOf(count, base);
    for (const double* p : pts)
        if (!finite4(p)) return -1;
    PolyhedronGuard g;
    const int built = kind == 0
                          ? ConvexHull3D::buildPyramid(g.ph, count, pts.data(), apexOrVector, convex, kBits)
                          : ConvexHull3D::buildPrism(g.ph, count, pts.data(), apexOrVector, convex, kBits);
    if (built != 1) return -1;
    const bool flat = ConvexHull3D::isPolyhedronCoplanar(g.ph, kBits) == 1;
    const int converted = convert(g.ph, net, &spare);
    if (converted != 1) return converted;
    ConvexHull3D::selectReferenceFaceByFirstThreePoints(count, pts.data(), net, kBits);
    ConvexHull3D::storeSolidVolume(count, pts.data(), kind, net, apexOrVector, kBits);
    if (flat) return 1;
    if (kind == 0 && count == 3) return 2;
    return (convex & 0xff) != 0 ? 4 : 5;
}

}  // namespace

MK_API int MKGetConvexHullByNPoints3(int count, sMKPoint3** points, sMKNet3* net) {
    return guarded([&] {
        Net& n = checked<Net>(net);
        // The faces of the net computed before serve the new one.
        std::vector<Nets::FacePointer> spare = n.takeFaces();
        if (count < 0 || (count > 0 && points == nullptr)) return -1;
        ConvexHull3D hull;
        if (!ConvexHull3D::reserveInputPoints(hull, count)) return -1;
        // One pass: each handle checked, its point dehomogenised into the
        // hull's input, and the sums that judge the input's flatness
        // gathered meanwhile (flatness is judged on the input, which compute
        // frees). A bad handle anywhere fails the whole call before the hull
        // is computed.
        PlaneMoments moments;
        // The first three points as given, for the reference face.
        const double* first[3] = {nullptr, nullptr, nullptr};
        for (int i = 0; i < count; ++i) {
            const double* p = checked<Point3>(points[i]).coords;
            if (i < 3) first[i] = p;
            double c[4] = {p[0], p[1], p[2], p[3]};
            if (!finite4(c)) return -1;
            // A weight of 1 leaves the point as it is.
            if (c[3] != 1.0 && !dehomogenize(4, c, 1, kBits)) return -1;
            ConvexHull3D::addReservedInputPoint(hull, c);
            moments.add(c);
        }
        const bool coplanar = count >= 4 && arePointsPlanar(moments, kBits);
        const int computed = ConvexHull3D::compute(hull, kBits);
        if (computed == 0) return 0;
        if (computed < 0) return -1;
        const bool flat = coplanar || hull.flat == 1;
        // The reference face is the first on the plane of the first three
        // points, found while the faces are written; else the first face
        // (the conversion starts the net afresh, so without a plane, or
        // with no face on it, the reference face reads -1 here).
        double plane[4];
        const bool planed = ConvexHull3D::planeOfFirstThreePoints(count, first, plane, kBits);
        const int converted = convert(hull.polyhedron, n, &spare, planed ? plane : nullptr);
        if (converted != 1) return converted;
        if (n.referenceFace < 0) n.referenceFace = n.faceCount() > 0 ? 0 : -1;
        if (flat) return 1;
        return count == 4 ? 2 : 4;
    });
}

MK_API int MKGetTetrahedronByFourPoints3(sMKPoint3* p1, sMKPoint3* p2, sMKPoint3* p3, sMKPoint3* p4,
                                         sMKNet3* net) {
    if (p1 == nullptr || p2 == nullptr || p3 == nullptr || p4 == nullptr || net == nullptr) return -1;
    sMKPoint3* points[4] = {p1, p2, p3, p4};
    return MKGetConvexHullByNPoints3(4, points, net);
}

MK_API int MKGetXYZBoxByTwoPoints3(sMKPoint3* corner1, sMKPoint3* corner2, sMKNet3* net) {
    return guarded([&] {
        const double* c1 = checked<Point3>(corner1).coords;
        const double* c2 = checked<Point3>(corner2).coords;
        Net& n = checked<Net>(net);
        std::vector<Nets::FacePointer> spare = n.takeFaces();
        if (!finite4(c1) || !finite4(c2)) return -1;
        PolyhedronGuard g;
        const double* corners[2] = {c1, c2};
        const int built = ConvexHull3D::buildBox(corners, g.ph, kBits);
        if (built == 0) return 0;
        if (built != 1) return -1;
        const bool flat = ConvexHull3D::isPolyhedronCoplanar(g.ph, kBits) == 1;
        const int converted = convert(g.ph, n, &spare);
        if (converted != 1) return converted;
        if (toleranceSign(kBits, c1[3]) != 0 && toleranceSign(kBits, c2[3]) != 0) {
            const double low = std::min(c1[2] / c1[3], c2[2] / c2[3]);
            const double plane[4] = {0.0, 0.0, -1.0, low};
            n.setReferenceFaceOnPlane(plane);
        }
        return flat ? 1 : 3;
    });
}

MK_API int MKGetPyramidByPolygonAndPoint3(int count, sMKPoint3** base, sMKPoint3* apex, int convex,
                                          sMKNet3* net) {
    return guarded([&] {
        const double* top = checked<Point3>(apex).coords;
        Net& n = checked<Net>(net);
        if (!finite4(top)) {
            n.clear();
            return -1;
        }
        return solidByBase(count, base, top, 0, convex, n);
    });
}

MK_API int MKGetPrismByPolygonAndVector3Ex(int count, sMKPoint3** base, sMKVector3* vector, int convex,
                                           sMKNet3* net) {
    return guarded([&] {
        const double* v = checked<LinearAlgebra::Vector3>(vector).coords;
        Net& n = checked<Net>(net);
        if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) {
            n.clear();
            return -1;
        }
        return solidByBase(count, base, v, 1, convex, n);
    });
}

MK_API int MKGetPrismByPolygonAndVector3(int count, sMKPoint3** base, sMKVector3* vector, sMKNet3* net) {
    return MKGetPrismByPolygonAndVector3Ex(count, base, vector, 1, net);
}
