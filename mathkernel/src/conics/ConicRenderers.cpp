/*
 * Collects conic pieces as control points and running lengths, then sends them to a graphic
 * device. ConicArcProcessor::process appends to two arrays that stay in step with count_, and
 * flush() checks them, scales the lengths and sends begin, extra vertices, batch and end in that
 * order. The extra vertices come from a virtual hook, so cone and cylinder share this path.
 * ConicCubicProcessor keeps no pieces and passes each cubic on at once.
 */
#include "conics/ConicRenderers.h"

#include <cmath>

#include "reals/Tolerance.h"
#include "subsets/GraphicCommands.h"

namespace mk {
namespace QuadraticSystems {

void ConicArcProcessor::process(const TriangleRecord* record, int chart) {
    if (record == nullptr || record->kind != kConicPieceRecord || record->points == nullptr) return;
    // The record holds P0, P2 and T in steps of 4 values; only the first three of each are used,
    // and they are stored in the order P0, T, P2.
    const double* p0 = record->points;
    const double* p2 = record->points + 4;
    const double* t = record->points + 8;
    double chord = 0.0;
    for (int i = 0; i < 3; ++i) chord += (p2[i] - p0[i]) * (p2[i] - p0[i]);
    chord = std::sqrt(chord);
    controls_.insert(controls_.end(), p0, p0 + 3);
    controls_.insert(controls_.end(), t, t + 3);
    controls_.insert(controls_.end(), p2, p2 + 3);
    // Each piece stores its own start and end length, so chords 2 and 3 give 0, 2, 2, 5.
    lengths_.push_back(length_);
    lengths_.push_back(length_ + chord);
    length_ += chord;
    ++count_;
}

bool ConicRendererBase::beginPrimitive() {
    if (device_ == nullptr) return false;
    sendCommand(device_, MK_GRAPHIC_BEGIN, kind_);
    return true;
}

void ConicRendererBase::sendVector(const double* vector) {
    sendCommand(device_, MK_GRAPHIC_VERTEX, 0, vector, nullptr);
}

bool ConicRendererBase::flush() {
    const int n = count_;
    if (device_ == nullptr || n <= 0) return false;
    if (controls_.size() != static_cast<std::size_t>(9 * n) ||
        lengths_.size() != static_cast<std::size_t>(2 * n))
        return false;
    // A last length of 2.6 gives the scale 3 / 2.6, so the group ends on 3; a zero or non-finite
    // total falls back to 1.
    if (sign(scale) <= 0) {
        const double last = lengths_.back();
        scale = last > 0.0 && std::isfinite(last) ? std::floor(last + 0.5) / last : 1.0;
    }
    for (double& length : lengths_) length *= scale;
    beginPrimitive();
    sendExtraVertices();
    MKGraphicCommand batch{MK_GRAPHIC_VERTEX, n, 0, controls_.data(), lengths_.data()};
    if (device_->callback != nullptr) device_->callback(device_->user, &batch);
    sendCommand(device_, MK_GRAPHIC_END, 0);
    return true;
}

ConicCubicProcessor::~ConicCubicProcessor() {
    // process() never sets begun, so the end command depends on the code that sent the begin
    // setting it.
    if (begun && device_ != nullptr) {
        sendCommand(device_, MK_GRAPHIC_END, 0);
        begun = false;
    }
}

int ConicCubicProcessor::process(const double* controls, void* argument) {
    if (device_ == nullptr || controls == nullptr) return 0;
    double points[16];
    std::copy(controls, controls + 16, points);
    const double attribute = 0.0;
    int answer = 0;
    for (int k = 0; k < 4; ++k)
        answer = sendCommand(device_, MK_GRAPHIC_VERTEX, 4, points + 4 * k, &attribute);
    return answer;
}

}  // namespace QuadraticSystems
}  // namespace mk
