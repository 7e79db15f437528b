// Exported functions of plane and space transformations.
#include <ovxmk/MKTransformations.h>

#include "algebra/GeometricFits.h"
#include "algebra/TupleText.h"
#include "algebra/Vectors.h"
#include "linear/Line3.h"
#include "linear/Plane3.h"
#include "linear/Points.h"
#include "reals/Scalar.h"
#include "transformations/ProjectiveTransformation2.h"
#include "transformations/ProjectiveTransformation3.h"

using mk::checked;
using mk::guarded;
using mk::kExportBits;
using mk::LinearAlgebra::Vector2;
using mk::LinearAlgebra::Vector3;
using mk::LinearSystems::Line3;
using mk::LinearSystems::Plane3;
using mk::LinearSystems::Point2;
using mk::LinearSystems::Point3;
using mk::ProjectiveTransformations::ProjectiveTransformation2;
using mk::ProjectiveTransformations::ProjectiveTransformation3;
using Real = mk::Scalar<double>;

namespace {

// Masks the orientation argument of the rotation by an angle: 256 counts as 0, while 257 counts as
// 1.
constexpr int kLowByte = 0xFF;

// Writes the stored numbers column by column, so the buffer needs room for 9 doubles in the plane
// and 16 in space. They can differ by a factor from what was set: a plane identity stored through
// setMatrix comes back with about 0.577 on its diagonal.
template <class T>
int getMatrix(T& transfo, double* out) {
    if (out == nullptr) return -1;
    for (int i = 0; i < T::kSize; ++i) out[i] = transfo.matrix[i];
    return 0;
}

// Returns 0 on success and -1 otherwise, unlike the building functions below, which return 1 and
// 0. After a -1 for rejected numbers the transformation already holds them; after a -1 for a null
// array it is unchanged. A singular matrix is rejected in the plane but accepted in space.
template <class T>
int setMatrix(const double* in, T& transfo) {
    if (in == nullptr) return -1;
    return transfo.setMatrix(in, kExportBits) ? 0 : -1;
}

// The text is the matrix form over the stored numbers: one inner tuple per
// column.
template <class T>
int serializeTransfo(const T& transfo, MKTextSink* sink) {
    return mk::serializeMatrix(sink, T::kOrder, T::kOrder, transfo.matrix);
}

// The numbers go straight into the stored matrix and not through setMatrix, so no scaling to unit
// norm takes place here.
template <class T>
int parseTransfo(T& transfo, const DEWChar* text, const DEWChar** end) {
    return mk::parseMatrix(text, end, T::kOrder, T::kOrder, transfo.matrix);
}

}  // namespace

// The constructor sets the identity, so the new transformation can be composed onto at once.
MK_API sMKTransfo2* MKCreateTransfo2() {
    return mk::created<sMKTransfo2, ProjectiveTransformation2>();
}

MK_API sMKTransfo3* MKCreateTransfo3() {
    return mk::created<sMKTransfo3, ProjectiveTransformation3>();
}

MK_API int MKDestroyTransfo2(sMKTransfo2* transfo) {
    return mk::destroyValue<ProjectiveTransformation2>(transfo);
}

MK_API int MKDestroyTransfo3(sMKTransfo3* transfo) {
    return mk::destroyValue<ProjectiveTransformation3>(transfo);
}

// The source comes first and the destination second.
MK_API int MKCopyTransfo2(sMKTransfo2* source, sMKTransfo2* destination) {
    return mk::copyValue<ProjectiveTransformation2>(source, destination);
}

MK_API int MKCopyTransfo3(sMKTransfo3* source, sMKTransfo3* destination) {
    return mk::copyValue<ProjectiveTransformation3>(source, destination);
}

MK_API int MKGetTransfoDoubleMatrix2(sMKTransfo2* transfo, double* out) {
    return guarded([&] { return getMatrix(checked<ProjectiveTransformation2>(transfo), out); });
}

MK_API int MKGetTransfoDoubleMatrix3(sMKTransfo3* transfo, double* out) {
    return guarded([&] { return getMatrix(checked<ProjectiveTransformation3>(transfo), out); });
}

MK_API int MKSetTransfoDoubleMatrix2(const double* in, sMKTransfo2* transfo) {
    return guarded([&] { return setMatrix(in, checked<ProjectiveTransformation2>(transfo)); });
}

MK_API int MKSetTransfoDoubleMatrix3(const double* in, sMKTransfo3* transfo) {
    return guarded([&] { return setMatrix(in, checked<ProjectiveTransformation3>(transfo)); });
}

// Success is 0 here, as in the matrix access functions, and not 1 as in the functions that build a
// translation or rotation.
MK_API int MKSetTransfoToIdentity2(sMKTransfo2* transfo) {
    return guarded([&] {
        checked<ProjectiveTransformation2>(transfo).setIdentity();
        return 0;
    });
}

MK_API int MKSetTransfoToIdentity3(sMKTransfo3* transfo) {
    return guarded([&] {
        checked<ProjectiveTransformation3>(transfo).setIdentity();
        return 0;
    });
}

// Replaces the whole matrix; to add a translation to an existing transformation, use
// MKConcatTranslation2. Both handles are checked before anything is written.
MK_API int MKGetTranslationByVector2(sMKVector2* vector, sMKTransfo2* transfo) {
    return guarded([&] {
        const Vector2& v = checked<Vector2>(vector);
        checked<ProjectiveTransformation2>(transfo).setTranslation(v.coords);
        return 1;
    });
}

MK_API int MKGetTranslationByVector3(sMKVector3* vector, sMKTransfo3* transfo) {
    return guarded([&] {
        const Vector3& v = checked<Vector3>(vector);
        checked<ProjectiveTransformation3>(transfo).setTranslation(v.coords);
        return 1;
    });
}

// On 0 the transformation has been reset to the identity, so the earlier matrix is lost. The other
// building functions of this family leave it unchanged when they return 0.
MK_API int MKGetTranslationByTwoPoints2(sMKPoint2* from, sMKPoint2* to, sMKTransfo2* transfo) {
    return guarded([&] {
        const Point2& p = checked<Point2>(from);
        const Point2& q = checked<Point2>(to);
        auto& t = checked<ProjectiveTransformation2>(transfo);
        return t.setTranslationByTwoPoints(p.coords, q.coords, kExportBits) ? 1 : 0;
    });
}

// As in the plane, a point at infinity gives 0 and leaves the identity behind.
MK_API int MKGetTranslationByTwoPoints3(sMKPoint3* from, sMKPoint3* to, sMKTransfo3* transfo) {
    return guarded([&] {
        const Point3& p = checked<Point3>(from);
        const Point3& q = checked<Point3>(to);
        auto& t = checked<ProjectiveTransformation3>(transfo);
        return t.setTranslationByTwoPoints(p.coords, q.coords, kExportBits) ? 1 : 0;
    });
}

// A factor of -1 gives the half-turn about the centre, since the matrix is then -1 on the diagonal
// with twice the centre in the last column. A factor of zero returns 0.
MK_API int MKGetDilationByCenterAndFactor2(sMKPoint2* center, sMKReal* factor, sMKTransfo2* transfo) {
    return guarded([&] {
        const Point2& c = checked<Point2>(center);
        const double k = checked<Real>(factor).value;
        auto& t = checked<ProjectiveTransformation2>(transfo);
        return t.setDilation(c.coords, k, kExportBits) ? 1 : 0;
    });
}

// The centre is divided by its weight first, so (2, 4, 6, 2) and (1, 2, 3, 1) give the same
// dilation.
MK_API int MKGetDilationByCenterAndFactor3(sMKPoint3* center, sMKReal* factor, sMKTransfo3* transfo) {
    return guarded([&] {
        const Point3& c = checked<Point3>(center);
        const double k = checked<Real>(factor).value;
        auto& t = checked<ProjectiveTransformation3>(transfo);
        return t.setDilation(c.coords, k, kExportBits) ? 1 : 0;
    });
}

// Returns 0 for a centre at infinity, with the transformation unchanged.
MK_API int MKGetPointReflectionByCenter3(sMKPoint3* center, sMKTransfo3* transfo) {
    return guarded([&] {
        const Point3& c = checked<Point3>(center);
        auto& t = checked<ProjectiveTransformation3>(transfo);
        return t.setPointReflection(c.coords, kExportBits) ? 1 : 0;
    });
}

// The coefficients need no unit normal, because the reflection divides them by its length: (0, 0,
// 2, -4) and (0, 0, 1, -2) give the same mirror.
MK_API int MKGetPlaneReflectionByPlane3(sMKPlane3* mirror, sMKTransfo3* transfo) {
    return guarded([&] {
        const Plane3& plane = checked<Plane3>(mirror);
        auto& t = checked<ProjectiveTransformation3>(transfo);
        return t.setPlaneReflection(plane.coefficients, kExportBits) ? 1 : 0;
    });
}

// The direction enters the matrix twice as a factor, so a line and the same line with reversed
// direction give the same result.
MK_API int MKGetLineReflectionByAxis3(sMKLine3* axis, sMKTransfo3* transfo) {
    return guarded([&] {
        const Line3& line = checked<Line3>(axis);
        auto& t = checked<ProjectiveTransformation3>(transfo);
        return t.setLineReflection(line.d(), line.m(), kExportBits) ? 1 : 0;
    });
}

// Returns 0 when a point lies on the axis or at infinity, or when the axis yields no direction or
// finite point. The second point is in general not the image of the first: only its half-plane is
// reached. Swapping the two points gives the opposite rotation.
MK_API int MKGetRotationByAxisAndPoints3(sMKLine3* axis, sMKPoint3* from, sMKPoint3* to,
                                         sMKTransfo3* transfo) {
    return guarded([&] {
        const Line3& line = checked<Line3>(axis);
        const Point3& a = checked<Point3>(from);
        const Point3& b = checked<Point3>(to);
        auto& t = checked<ProjectiveTransformation3>(transfo);
        return t.setRotationByAxisAndPoints(line.d(), line.m(), a.coords, b.coords, kExportBits) ? 1 : 0;
    });
}

// The sign is settled here, before the angle is turned into radians. With 90 degrees, orientation
// 1 passes 90 and orientation 0 or 256 passes -90.
MK_API int MKGetRotationByAxisAndAngle3(sMKLine3* axis, sMKReal* degrees, int orientation,
                                        sMKTransfo3* transfo) {
    return guarded([&] {
        const Line3& line = checked<Line3>(axis);
        double angle = checked<Real>(degrees).value;
        auto& t = checked<ProjectiveTransformation3>(transfo);
        // Only the low byte of the orientation counts: 0 turns the other way.
        if ((orientation & kLowByte) == 0) angle = -angle;
        return t.setRotationByAxisAndAngle(line.d(), line.m(), angle, kExportBits) ? 1 : 0;
    });
}

// Both arrays must hold three point handles. Null arrays give -1, a fit that fails gives 0 and a
// successful one gives 1.
MK_API int MKGetSimilitudeByTwoTriangles3(sMKPoint3* const* first, sMKPoint3* const* second,
                                          sMKTransfo3* transfo) {
    return guarded([&] {
        if (first == nullptr || second == nullptr) return -1;
        const double* sources[3];
        const double* targets[3];
        for (int i = 0; i < 3; ++i) {
            // The first triangle supplies the sources and the second the targets; the fit below
            // takes the targets first, so the order of its arguments is easy to swap by mistake.
            sources[i] = checked<Point3>(first[i]).coords;
            targets[i] = checked<Point3>(second[i]).coords;
        }
        auto& t = checked<ProjectiveTransformation3>(transfo);
        double matrix[ProjectiveTransformation3::kSize];
        // The fit works on a copy that starts from the current matrix and is written back only on
        // success, so a failed fit cannot leave the transformation half changed.
        for (int i = 0; i < ProjectiveTransformation3::kSize; ++i) matrix[i] = t.matrix[i];
        if (!mk::fitSimilitude3(targets, sources, matrix, kExportBits)) return 0;
        for (int i = 0; i < ProjectiveTransformation3::kSize; ++i) t.matrix[i] = matrix[i];
        return 1;
    });
}

// The transformation is the first argument here, not the last as in the other building functions.
// The order of the points matters: A becomes the origin, B and C the directions of the axes, and D
// the point (1, 1). Returns 0, with the matrix unchanged, when the points do not fix such a frame.
MK_API int MKGetTransfoByFourPoints2(sMKTransfo2* transfo, sMKPoint2* a, sMKPoint2* b, sMKPoint2* c,
                                     sMKPoint2* d) {
    return guarded([&] {
        auto& t = checked<ProjectiveTransformation2>(transfo);
        const Point2& pa = checked<Point2>(a);
        const Point2& pb = checked<Point2>(b);
        const Point2& pc = checked<Point2>(c);
        const Point2& pd = checked<Point2>(d);
        return t.setByFourPoints(pa.coords, pb.coords, pc.coords, pd.coords, kExportBits) ? 1 : 0;
    });
}

// The vector is read in the coordinates before the stored transformation, so a stored scale or
// rotation also acts on it.
MK_API int MKConcatTranslation2(sMKTransfo2* transfo, sMKVector2* vector) {
    return guarded([&] {
        auto& t = checked<ProjectiveTransformation2>(transfo);
        t.concatTranslation(checked<Vector2>(vector).coords);
        return 1;
    });
}

// The weight row takes part too, so the composition also holds for a matrix that is not affine.
MK_API int MKConcatTranslation3(sMKTransfo3* transfo, sMKVector3* vector) {
    return guarded([&] {
        auto& t = checked<ProjectiveTransformation3>(transfo);
        t.concatTranslation(checked<Vector3>(vector).coords);
        return 1;
    });
}

// The components are one factor per axis, applied about the origin before the stored matrix. With
// a stored translation by 5 and a factor of 2, x = 1 goes to 2 and then to 7; the translation
// itself is not scaled.
MK_API int MKConcatScale2(sMKTransfo2* transfo, sMKVector2* factors) {
    return guarded([&] {
        auto& t = checked<ProjectiveTransformation2>(transfo);
        t.concatScale(checked<Vector2>(factors).coords);
        return 1;
    });
}

// A factor of 1 leaves its axis alone, and three equal factors on a new transformation give a
// dilation about the origin.
MK_API int MKConcatScale3(sMKTransfo3* transfo, sMKVector3* factors) {
    return guarded([&] {
        auto& t = checked<ProjectiveTransformation3>(transfo);
        t.concatScale(checked<Vector3>(factors).coords);
        return 1;
    });
}

// A planar rotation composition is not defined by this kernel: accepted,
// nothing changes.
MK_API int MKConcatRotation2(sMKTransfo2* transfo, sMKReal* degrees) {
    return guarded([&] {
        // The results are unused; the calls are there so that both handles are still checked. The
        // return value 0 matches the other concat functions, where 1 stands for a composition that
        // was made.
        checked<ProjectiveTransformation2>(transfo);
        checked<Real>(degrees);
        return 0;
    });
}

// The angle is in degrees and there is no orientation argument, so a negative angle turns the
// other way. The vector gives only the direction of an axis through the origin; a zero vector
// returns 0 and changes nothing.
MK_API int MKConcatRotation3(sMKTransfo3* transfo, sMKReal* degrees, sMKVector3* axis) {
    return guarded([&] {
        auto& t = checked<ProjectiveTransformation3>(transfo);
        const double angle = checked<Real>(degrees).value;
        const Vector3& v = checked<Vector3>(axis);
        return t.concatRotation(angle, v.coords, kExportBits) ? 1 : 0;
    });
}

MK_API int MKSerializeTransfo2(sMKTransfo2* transfo, MKTextSink* sink) {
    return guarded([&] { return serializeTransfo(checked<ProjectiveTransformation2>(transfo), sink); });
}

// The text has four inner tuples of four numbers, each one a column, so a translation appears in
// the last tuple and not at the end of each.
MK_API int MKSerializeTransfo3(sMKTransfo3* transfo, MKTextSink* sink) {
    return guarded([&] { return serializeTransfo(checked<ProjectiveTransformation3>(transfo), sink); });
}

// The return value is the one of the matrix parser, passed on unchanged. The text is read by
// columns, in the same layout as the serialised form.
MK_API int MKParseTransfo2(sMKTransfo2* transfo, const DEWChar* text, const DEWChar** end) {
    return guarded([&] { return parseTransfo(checked<ProjectiveTransformation2>(transfo), text, end); });
}

// Expects the 4 × 4 form, so text written for a plane transformation does not have the matching
// shape.
MK_API int MKParseTransfo3(sMKTransfo3* transfo, const DEWChar* text, const DEWChar** end) {
    return guarded([&] { return parseTransfo(checked<ProjectiveTransformation3>(transfo), text, end); });
}
