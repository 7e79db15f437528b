// Vectors of the plane and of space and their exported functions.
#include "algebra/Vectors.h"

#include <ovxmk/MKVectors.h>

#include "algebra/TupleText.h"
#include "reals/Scalar.h"
#include "reals/Tolerance.h"

namespace mk {

// Puts q_i/qw - p_i/pw over the common denominator pw·qw, so there is one division for all
// coordinates. For p = (2, 4, 2) and q = (9, 3, 3), the affine points (1, 2) and (3, 1), w is 6
// and r becomes (2, -1). The weights are read first and each r[i] needs only p[i] and q[i], so r
// may share storage with p or q.
bool vectorBetweenHomogeneousPoints(int n, const double* p, const double* q, double* r, int bits) {
    const double pw = p[n - 1];
    const double qw = q[n - 1];
    const double w = pw * qw;
    // The tolerance is applied to the product of the weights, not to each weight, and before r is
    // written.
    if (toleranceSign(bits, w) == 0) return false;
    const double scale = 1.0 / w;
    for (int i = 0; i < n - 1; ++i) r[i] = (q[i] * pw - qw * p[i]) * scale;
    return true;
}

}  // namespace mk

using mk::checked;
using mk::guarded;
using mk::LinearAlgebra::Vector2;
using mk::LinearAlgebra::Vector3;
using Real = mk::Scalar<double>;

MK_API sMKVector2* MKCreateVector2() {
    return mk::created<sMKVector2, Vector2>();
}

MK_API sMKVector3* MKCreateVector3() {
    return mk::created<sMKVector3, Vector3>();
}

MK_API int MKDestroyVector2(sMKVector2* vector) {
    return mk::destroyValue<Vector2>(vector);
}

MK_API int MKDestroyVector3(sMKVector3* vector) {
    return mk::destroyValue<Vector3>(vector);
}

MK_API int MKCopyVector2(sMKVector2* source, sMKVector2* destination) {
    return mk::copyValue<Vector2>(source, destination);
}

MK_API int MKCopyVector3(sMKVector3* source, sMKVector3* destination) {
    return mk::copyValue<Vector3>(source, destination);
}

namespace {

// Coordinates travel through one real each; every real is checked just
// before it is used, so a wrong handle late in the list answers -1 after the
// earlier coordinates have moved.
template <class V>
int getThroughReals(V& vector, sMKReal* const* reals) {
    // If one real is passed for several coordinates, the last of them stays in it, since the
    // stores run in index order.
    for (int i = 0; i < V::kSize; ++i) checked<Real>(reals[i]).value = vector.coords[i];
    return 0;
}

template <class V>
int setThroughReals(sMKReal* const* reals, V& vector) {
    // The vector is written coordinate by coordinate, so a wrong handle in the second place leaves
    // the first coordinate already replaced.
    for (int i = 0; i < V::kSize; ++i) vector.coords[i] = checked<Real>(reals[i]).value;
    return 0;
}

template <class V, class Handle>
int getDoubles(Handle* handle, double* out) {
    // The handle is checked before the null test, and out must have room for kSize numbers.
    return guarded([&] {
        const V& v = checked<V>(handle);
        if (out == nullptr) return -1;
        for (int i = 0; i < V::kSize; ++i) out[i] = v.coords[i];
        return 0;
    });
}

template <class V, class Handle>
int setDoubles(const double* in, Handle* handle) {
    return guarded([&] {
        V& v = checked<V>(handle);
        // The null test stands before the loop, so a null array leaves the vector as it was.
        if (in == nullptr) return -1;
        for (int i = 0; i < V::kSize; ++i) v.coords[i] = in[i];
        return 0;
    });
}

template <class V, class Handle>
int serializeVector(Handle* handle, MKTextSink* sink) {
    // The handle is checked while the arguments are evaluated, so a wrong one ends the call before
    // serializeTuple touches the sink.
    return guarded([&] { return mk::serializeTuple(sink, V::kSize, checked<V>(handle).coords); });
}

template <class V, class Handle>
int parseVector(Handle* handle, const DEWChar* text, const DEWChar** end) {
    // The vector's own coordinates can be the target because parseTuple stores only after a full
    // read. The kind fixes the count of numbers: "(1,2)" fills a Vector2 but fails for a Vector3.
    // A wrong handle fails before parseTuple runs, so *end is then not set.
    return guarded([&] { return mk::parseTuple(text, end, V::kSize, checked<V>(handle).coords); });
}

}  // namespace

MK_API int MKGetVectorCoordinates2(sMKVector2* vector, sMKReal* x, sMKReal* y) {
    return guarded([&] {
        sMKReal* const reals[] = {x, y};
        // The vector is checked as an argument, before the loop in getThroughReals, so a wrong
        // vector handle changes none of the reals.
        return getThroughReals(checked<Vector2>(vector), reals);
    });
}

MK_API int MKGetVectorCoordinates3(sMKVector3* vector, sMKReal* x, sMKReal* y, sMKReal* z) {
    return guarded([&] {
        sMKReal* const reals[] = {x, y, z};
        return getThroughReals(checked<Vector3>(vector), reals);
    });
}

MK_API int MKSetVectorCoordinates2(sMKReal* x, sMKReal* y, sMKVector2* vector) {
    return guarded([&] {
        sMKReal* const reals[] = {x, y};
        // The vector handle is checked before the first real is read; the reals are then checked
        // one at a time inside the loop.
        return setThroughReals(reals, checked<Vector2>(vector));
    });
}

MK_API int MKSetVectorCoordinates3(sMKReal* x, sMKReal* y, sMKReal* z, sMKVector3* vector) {
    return guarded([&] {
        sMKReal* const reals[] = {x, y, z};
        return setThroughReals(reals, checked<Vector3>(vector));
    });
}

MK_API int MKGetVectorDoubleCoordinates2(sMKVector2* vector, double* out) {
    return getDoubles<Vector2>(vector, out);
}

MK_API int MKGetVectorDoubleCoordinates3(sMKVector3* vector, double* out) {
    return getDoubles<Vector3>(vector, out);
}

MK_API int MKSetVectorDoubleCoordinates2(const double* in, sMKVector2* vector) {
    return setDoubles<Vector2>(in, vector);
}

MK_API int MKSetVectorDoubleCoordinates3(const double* in, sMKVector3* vector) {
    return setDoubles<Vector3>(in, vector);
}

// The operations compute into locals before storing, so the result may be
// any of the operands.
MK_API int MKGetVectorSumOfTwoVectors2(sMKVector2* u, sMKVector2* v, sMKVector2* result) {
    return guarded([&] {
        const Vector2& a = checked<Vector2>(u);
        const Vector2& b = checked<Vector2>(v);
        // The result handle is checked along with the operands before anything is stored. Success
        // answers 1 here and in the other operations, while the coordinate getters and setters
        // answer 0.
        Vector2& r = checked<Vector2>(result);
        r.set(a.x() + b.x(), a.y() + b.y());
        return 1;
    });
}

MK_API int MKGetVectorSumOfTwoVectors3(sMKVector3* u, sMKVector3* v, sMKVector3* result) {
    return guarded([&] {
        const Vector3& a = checked<Vector3>(u);
        const Vector3& b = checked<Vector3>(v);
        Vector3& r = checked<Vector3>(result);
        r.set(a.x() + b.x(), a.y() + b.y(), a.z() + b.z());
        return 1;
    });
}

MK_API int MKGetVectorCrossProductOfTwoVectors3(sMKVector3* u, sMKVector3* v, sMKVector3* result) {
    return guarded([&] {
        const Vector3& a = checked<Vector3>(u);
        const Vector3& b = checked<Vector3>(v);
        Vector3& r = checked<Vector3>(result);
        // The product follows the right-hand rule: (1, 0, 0) times (0, 1, 0) gives (0, 0, 1), and
        // swapping u and v reverses the sign. Storing x early would spoil y and z when the result
        // is also an operand.
        const double x = a.y() * b.z() - a.z() * b.y();
        const double y = a.z() * b.x() - a.x() * b.z();
        const double z = a.x() * b.y() - a.y() * b.x();
        r.set(x, y, z);
        return 1;
    });
}

MK_API int MKGetDotProductOfTwoVectors3(sMKVector3* u, sMKVector3* v, sMKReal* result) {
    return guarded([&] {
        const Vector3& a = checked<Vector3>(u);
        const Vector3& b = checked<Vector3>(v);
        Real& r = checked<Real>(result);
        // The terms are added in the order x, y, z, and changing that order can change the last
        // bits of the result. For (1, 2, 3) and (4, -5, 6) the sum runs 4, -6, 12.
        double sum = a.x() * b.x();
        sum += a.y() * b.y();
        sum += a.z() * b.z();
        r.value = sum;
        // The 1 reports success only; a dot product of zero also answers 1, with the value left in
        // the real.
        return 1;
    });
}

MK_API int MKSerializeVector2(sMKVector2* vector, MKTextSink* sink) {
    return serializeVector<Vector2>(vector, sink);
}

MK_API int MKSerializeVector3(sMKVector3* vector, MKTextSink* sink) {
    return serializeVector<Vector3>(vector, sink);
}

MK_API int MKParseVector2(sMKVector2* vector, const DEWChar* text, const DEWChar** end) {
    return parseVector<Vector2>(vector, text, end);
}

MK_API int MKParseVector3(sMKVector3* vector, const DEWChar* text, const DEWChar** end) {
    return parseVector<Vector3>(vector, text, end);
}
