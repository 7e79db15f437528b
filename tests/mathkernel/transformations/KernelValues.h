// Kernel values for the transformation tests, owned by the test and handed
// to the exports as handles.
#ifndef OVX_TESTS_TRANSFORMATIONS_KERNELVALUES_H
#define OVX_TESTS_TRANSFORMATIONS_KERNELVALUES_H

#include <ovxmk/MKTypes.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "algebra/Vectors.h"
#include "library/Object.h"
#include "linear/Line3.h"
#include "linear/Plane3.h"
#include "linear/Points.h"
#include "reals/Scalar.h"

namespace ovxtest {

// Turns a kernel object into the opaque handle type that the exports take. The handle does not own
// anything, so the wrapper holding the object must outlive each use.
template <class Handle>
Handle* handle(mk::Object& object) {
    // The parameter is already the mk::Object base, so the handle carries the address of that
    // base, whatever the derived type's layout.
    return reinterpret_cast<Handle*>(&object);
}

struct Real {
    mk::Scalar<double> value;
    explicit Real(double v) : value(v) {}
    sMKReal* get() { return handle<sMKReal>(value); }
};

struct Point2 {
    mk::LinearSystems::Point2 value;
    // The weight defaults to 1 for a finite point; 0 gives a point at infinity. Coordinates pass
    // through setNormalized, so the stored numbers may differ from those given.
    Point2(double x, double y, double w = 1.0) {
        const double c[3] = {x, y, w};
        value.setNormalized(c, mk::kExportBits);
    }
    sMKPoint2* get() { return handle<sMKPoint2>(value); }
};

struct Point3 {
    mk::LinearSystems::Point3 value;
    Point3(double x, double y, double z, double w = 1.0) {
        const double c[4] = {x, y, z, w};
        value.setNormalized(c, mk::kExportBits);
    }
    sMKPoint3* get() { return handle<sMKPoint3>(value); }
};

struct Vector2 {
    mk::LinearAlgebra::Vector2 value;
    Vector2(double x, double y) : value(x, y) {}
    sMKVector2* get() { return handle<sMKVector2>(value); }
};

struct Vector3 {
    mk::LinearAlgebra::Vector3 value;
    Vector3(double x, double y, double z) : value(x, y, z) {}
    sMKVector3* get() { return handle<sMKVector3>(value); }
};

// The line through two points (homogeneous, 4 coordinates each).
struct Line3 {
    mk::LinearSystems::Line3 value;
    // Each vector must hold four numbers, weight included, since only the raw pointers are passed
    // on and no size is checked.
    Line3(const std::vector<double>& a, const std::vector<double>& b) {
        value.setByTwoPoints(a.data(), b.data(), mk::kExportBits);
    }
    sMKLine3* get() { return handle<sMKLine3>(value); }
};

struct Plane3 {
    mk::LinearSystems::Plane3 value;
    // Needs four coefficients a, b, c, d of ax + by + cz + d = 0; {0, 0, 2, -2} is the plane z =
    // 1.
    explicit Plane3(const std::vector<double>& coefficients) {
        value.setCoordinates(coefficients.data(), mk::kExportBits);
    }
    sMKPlane3* get() { return handle<sMKPlane3>(value); }
};

}  // namespace ovxtest

#endif
