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

// One command as the device received it, with copies of its arrays.
struct RecordedCommand {
    int command = 0;
    int second = 0;
    int third = 0;
    std::vector<double> point;
    std::vector<double> attributes;
};

// A graphic device that logs every command. Vertex positions hold
// `pointSize` values; attribute counts follow the kind of the open group.
class RecordingDevice {
public:
    explicit RecordingDevice(int accepted = MK_GRAPHIC_ACCEPT_POINTS | MK_GRAPHIC_ACCEPT_LINES |
                                            MK_GRAPHIC_ACCEPT_TRIANGLES,
                             int pointSize = 4)
        : pointSize_(pointSize) {
        device_.viewportWidth = 640;
        device_.viewportHeight = 480;
        device_.displayValue1 = 20.0;
        device_.displayValue2 = 2.0;
        device_.acceptedKinds = accepted;
        device_.callback = &RecordingDevice::receive;
        device_.user = this;
    }

    MKGraphicDevice* device() { return &device_; }
    const std::vector<RecordedCommand>& commands() const { return commands_; }

    // True when every begin is closed by an end before the next begin and
    // at the end of the stream.
    bool balanced() const {
        bool open = false;
        for (const auto& c : commands_) {
            if (c.command == MK_GRAPHIC_BEGIN) {
                if (open) return false;
                open = true;
            } else if (c.command == MK_GRAPHIC_END) {
                if (!open) return false;
                open = false;
            } else if (!open) {
                return false;
            }
        }
        return !open;
    }

private:
    static unsigned char receive(void* user, const MKGraphicCommand* command) {
        auto* self = static_cast<RecordingDevice*>(user);
        RecordedCommand c;
        c.command = command->command;
        c.second = command->second;
        c.third = command->third;
        if (command->command == MK_GRAPHIC_BEGIN) self->kind_ = command->second;
        if (command->command == MK_GRAPHIC_VERTEX) {
            int positions = self->pointSize_;
            int n = mkGraphicAttributesPerVertex(self->kind_);
            if (self->kind_ >= 10 && self->kind_ <= 12) {
                // Conic, cone and cylinder groups: a batch vertex (second
                // field n > 0) holds 9 n control coordinates and 2 n running
                // lengths; apex and vector vertices hold one 4-vector.
                const int pieces = command->second;
                positions = pieces > 0 ? 9 * pieces : 4;
                n = pieces > 0 ? 2 * pieces : 0;
            }
            if (command->point != nullptr) c.point.assign(command->point, command->point + positions);
            if (command->attributes != nullptr)
                c.attributes.assign(command->attributes, command->attributes + n);
        }
        self->commands_.push_back(c);
        return 1;
    }

    MKGraphicDevice device_{};
    int pointSize_;
    int kind_ = 0;
    std::vector<RecordedCommand> commands_;
};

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
