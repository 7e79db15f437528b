/*
 * Keeps, for each chart of a curve's atlas, one BSPTree1 of the parameters that belong to the
 * subset. Adding, removing and querying go to the tree of the chart, while forEachInterval turns
 * the leaves back into intervals for a processor. clip works the other way round: a CurveClipper
 * finds the stretches outside the view, and a processor takes them out of the trees. The atlas is
 * only pointed to, so it must outlive the subset.
 */
#include "subsets/CurveSubset.h"

#include <algorithm>

#include "algebra/DenseAlgebra.h"
#include "subsets/CurveClipper.h"
#include "subsets/CurveProcessors.h"
#include "subsets/LineCurveOperations.h"

namespace mk {

CurveSubset::CurveSubset(const CurveTopology* atlas) : atlas_(atlas) {
    const int charts = atlas != nullptr ? atlas->chartCount() : 0;
    for (int i = 0; i < charts; ++i) trees_.push_back(std::make_unique<BSPTree1>(true));
}

CurveSubset::CurveSubset(const CurveSubset& other) : atlas_(other.atlas_) {
    for (const auto& tree : other.trees_) trees_.push_back(std::make_unique<BSPTree1>(*tree));
}

CurveSubset& CurveSubset::operator=(const CurveSubset& other) {
    copyFrom(other);
    return *this;
}

CurveSubset::~CurveSubset() = default;

void CurveSubset::fill(bool inside) {
    for (auto& tree : trees_) tree->reset(inside);
}

void CurveSubset::addInterval(int chart, double lo, double hi, int bits) {
    if (isValidChart(chart)) tree(chart).visitInterval(lo, hi, BSPTree1::kMakeInside, bits);
}

void CurveSubset::removeInterval(int chart, double lo, double hi, int bits) {
    if (isValidChart(chart)) tree(chart).visitInterval(lo, hi, BSPTree1::kMakeOutside, bits);
}

int CurveSubset::containment(int chart, double t, int bits) const {
    if (!isValidChart(chart)) return 0;
    return tree(chart).contains(t, bits);
}

void CurveSubset::forEachInterval(SegmentProcessor& processor) const {
    for (int chart = 0; chart < chartCount(); ++chart) {
        bool open = false;
        double start = -1.0;
        tree(chart).forEachLeaf([&](double lower, double, int kind) {
            if (kind == BSPTree1::kInside) {
                // Neighbouring inside leaves are joined: [-1, -0.5] and [-0.5, 0.2] before an
                // outside leaf arrive as one interval [-1, 0.2]. Nothing is joined across charts.
                if (!open) start = lower;
                open = true;
            } else if (open) {
                const double end = lower;
                processor.process(1, &start, &end, chart);
                open = false;
            }
        });
        if (open) {
            const double end = 1.0;
            processor.process(1, &start, &end, chart);
        }
    }
}

bool CurveSubset::projectParameter(int* chart, double* t, const Curve& curve, int bits, int dimension) const {
    // A parameter on a boundary (2) counts as contained, so it is not moved.
    if (containment(*chart, *t, bits) != 0) return true;
    double point[4];
    // point has room for four values, dimension + 1 at most, so the range is checked before
    // anything is written to it.
    if (dimension < 1 || dimension > 3) return false;
    if (!curve.pointFromParameter(*chart, t, point, bits)) return false;
    if (!dehomogenize(dimension + 1, point, 1, bits)) return false;
    EdgeIntervalProjectionProcessor projection(curve, chart, t, bits, dimension, point);
    forEachInterval(projection);
    return true;
}

void CurveSubset::clip(const Curve& curve, const double* transform, int bits) {
    CurveClipper clipper(atlas_);
    fillClipper(curve, transform, clipper, bits);
    // Without settled states the outside stretches mean nothing, so the subset stays as it was.
    if (!clipper.resolve()) return;
    EdgeIntervalClipperProcessor remover(*this, bits);
    // The walk goes over the clipper's own entries, so the trees can change while it runs.
    clipper.forEachOutsideStretch(remover);
}

void CurveSubset::discretizeGraphic(const Curve& curve, MKGraphicDevice* device, int bits) const {
    EdgeIntervalGraphicProcessor graphic(curve, device, bits);
    forEachInterval(graphic);
}

void CurveSubset::copyFrom(const CurveSubset& other) {
    if (this == &other) return;
    // Assigning in place keeps the tree objects themselves, so references to them stay valid.
    if (trees_.size() == other.trees_.size()) {
        // Each tree is built whole before it replaces the old one.
        for (size_t i = 0; i < trees_.size(); ++i) *trees_[i] = *other.trees_[i];
    } else {
        std::vector<std::unique_ptr<BSPTree1>> trees;
        for (const auto& tree : other.trees_) trees.push_back(std::make_unique<BSPTree1>(*tree));
        trees_ = std::move(trees);
    }
    atlas_ = other.atlas_;
}

}  // namespace mk
