// A small 3-vector value type for the tessellation of tubes and surface
// pieces, with the "zero at b bits" tests of the renderer.
#ifndef OVXINTERFACE_SRC_VECTOR3_H
#define OVXINTERFACE_SRC_VECTOR3_H

#include <cmath>

namespace de {

// True when |value| is below 2^-bits (NaN is never zero).
inline bool zeroAtBits(double value, int bits) {
    return std::fabs(value) < std::ldexp(1.0, -bits);
}

struct Vector3 {
    double x = 0;
    double y = 0;
    double z = 0;

    Vector3() = default;
    Vector3(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    explicit Vector3(const double* p) : x(p[0]), y(p[1]), z(p[2]) {}

    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(double s) const { return {x * s, y * s, z * s}; }
    Vector3& operator+=(const Vector3& o) { return *this = *this + o; }

    double dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vector3 cross(const Vector3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    double length() const { return std::sqrt(dot(*this)); }
    bool finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

inline Vector3 operator*(double s, const Vector3& v) {
    return v * s;
}

// v / |v|; false (v unchanged) when |v| is zero at the given bits or not
// finite.
inline bool normalizeAtBits(Vector3& v, int bits) {
    const double l = v.length();
    if (zeroAtBits(l, bits) || !std::isfinite(l)) return false;
    v = v * (1.0 / l);
    return true;
}

// Two unit vectors e1, e2 perpendicular to the unit vector w, with
// e1 x e2 = w.
inline void perpendicularPair(const Vector3& w, Vector3& e1, Vector3& e2) {
    const double a[3] = {std::fabs(w.x), std::fabs(w.y), std::fabs(w.z)};
    Vector3 axis(a[0] <= a[1] && a[0] <= a[2] ? 1 : 0, a[1] < a[0] && a[1] <= a[2] ? 1 : 0,
                 a[2] < a[0] && a[2] < a[1] ? 1 : 0);
    e1 = w.cross(axis);
    const double l = e1.length();
    e1 = l > 0 ? e1 * (1.0 / l) : Vector3(0, 0, 0);
    e2 = w.cross(e1);
}

}  // namespace de

#endif
