// Owned kernel values, a recording graphic device and small helpers for the
// tests of curve subsets, line drawing, picking and linear measures.
#ifndef OVX_TESTS_CURVESUBSETFIXTURES_H
#define OVX_TESTS_CURVESUBSETFIXTURES_H

#include <gtest/gtest.h>
#include <ovxmk/MKGraphics.h>
#include <ovxmk/MKReals.h>
#include <ovxmk/MKSubsets.h>
#include <ovxmk/MKTransformations.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../linear/LinearFixtures.h"
#include "RecordingDevice.h"

namespace curvetest {

using namespace lineartest;

using LineSubset2 = std::unique_ptr<sMKLineSubset2, Destroyer<sMKLineSubset2, MKDestroyLineSubset2>>;
using LineSubset3 = std::unique_ptr<sMKLineSubset3, Destroyer<sMKLineSubset3, MKDestroyLineSubset3>>;
using ConicSubset3 = std::unique_ptr<sMKConicSubset3, Destroyer<sMKConicSubset3, MKDestroyConicSubset3>>;
using Transfo2 = std::unique_ptr<sMKTransfo2, Destroyer<sMKTransfo2, MKDestroyTransfo2>>;
using Transfo3 = std::unique_ptr<sMKTransfo3, Destroyer<sMKTransfo3, MKDestroyTransfo3>>;
using Real = std::unique_ptr<sMKReal, Destroyer<sMKReal, MKDestroyReal>>;
using LineParameter2 =
    std::unique_ptr<sMKLineParameter2, Destroyer<sMKLineParameter2, MKDestroyLineParameter2>>;
using LineParameter3 =
    std::unique_ptr<sMKLineParameter3, Destroyer<sMKLineParameter3, MKDestroyLineParameter3>>;

inline LineSubset2 lineSubset2() {
    return LineSubset2(MKCreateLineSubset2());
}
inline LineSubset3 lineSubset3() {
    return LineSubset3(MKCreateLineSubset3());
}
inline Transfo2 identity2() {
    return Transfo2(MKCreateTransfo2());
}
inline Transfo3 identity3() {
    return Transfo3(MKCreateTransfo3());
}
inline Real real(double value = 0.0) {
    Real r(MKCreateReal());
    MKSetRealDoubleValue(value, r.get());
    return r;
}
inline double value(const Real& r) {
    double v = 0.0;
    MKGetRealDoubleValue(r.get(), &v);
    return v;
}

// The affine coordinates of a homogeneous point.
inline std::vector<double> affine(std::vector<double> x) {
    const double w = x.back();
    x.pop_back();
    for (double& v : x) v /= w;
    return x;
}

using ovxtest::RecordedCommand;
using ovxtest::RecordingDevice;

// The pick ray of an origin and a unit direction.
struct Ray {
    double origin[3];
    double direction[3];
    MKPickRay record;
    Ray(std::initializer_list<double> o, std::initializer_list<double> d, double distance = 1e300) {
        std::copy(o.begin(), o.end(), origin);
        std::copy(d.begin(), d.end(), direction);
        record = MKPickRay{origin, direction, distance, 0.0};
    }
};

}  // namespace curvetest

#endif
