/*
 * Represents a region of a surface as one triangulation per chart, with faces marked inside or
 * not, together with a list of vertex entries. Containment questions go through locateInRegion,
 * for a polygon after its parameters are converted to kPolygonChart, while area, length, drawing
 * and projection hand the triangles or boundary edges of every chart to a processor. The entries
 * and the triangulations must stay in step, because vertexNumberAt finds an entry's number by
 * looking up its position in the triangulation.
 */
#include "subsets/PolygonalSurfaceSubset.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "linear/DenseSlots.h"
#include "linear/Frame.h"
#include "reals/Tolerance.h"
#include "subsets/FaceTriangleGraphicProcessor.h"
#include "subsets/PolygonGeometricAreaProcessor.h"
#include "subsets/PolygonLengthProcessor.h"
#include "subsets/SurfacePoints.h"
#include "subsets/TriangleProjectionProcessor.h"

namespace mk {

namespace {

// Restarts a chart as the square from (-1, -1) to (1, 1); any answer but 1 counts as failure.
bool startFull(Triangulation& tri, int bits) {
    return Triangulation::initBoundingBox(bits, &tri, -1.0, -1.0, 1.0, 1.0) == 1;
}

}  // namespace

// PolygonalSurfaceSubset is final: every size asked is its own.
void* PolygonalSurfaceSubset::operator new(std::size_t) {
    return LinearSystems::denseSlotsOf<PolygonalSurfaceSubset>().allocate();
}

// Storage must go back to the same slots operator new took it from; this also runs when the
// constructor throws.
void PolygonalSurfaceSubset::operator delete(void* subset, std::size_t) noexcept {
    LinearSystems::denseSlotsOf<PolygonalSurfaceSubset>().release(subset);
}

// A null atlas gives a subset without charts, for which setToFull succeeds trivially. A
// constructor has no return value, so a failed start is thrown.
PolygonalSurfaceSubset::PolygonalSurfaceSubset(const SurfaceTopology* atlas, int bits)
    : atlas_(atlas), bits_(bits) {
    const int charts = atlas != nullptr ? atlas->chartCount() : 0;
    triangulations_.resize(static_cast<size_t>(charts));
    if (!setToFull()) throw std::bad_alloc();
}

// Stops at the first chart that fails, leaving the earlier ones restarted. The vertex entries are
// not touched.
bool PolygonalSurfaceSubset::setToFull() {
    keptTriangleValid_ = false;
    for (Triangulation& tri : triangulations_)
        if (!startFull(tri, bits_)) return false;
    return true;
}

// Resets the triangulations only; the vertex entries and their kind stay as they were.
void PolygonalSurfaceSubset::clearAll() {
    keptTriangleValid_ = false;
    for (Triangulation& tri : triangulations_) Triangulation::reset(&tri);
}

// Copies the charts both subsets have; further charts here keep their content. The steps are not
// undone on failure: false can leave some charts copied while the vertices and bits_ are still the
// old ones.
bool PolygonalSurfaceSubset::copyFrom(PolygonalSurfaceSubset& source) {
    if (&source == this) return true;
    keptTriangleValid_ = false;
    const int charts = std::min(chartCount(), source.chartCount());
    for (int c = 0; c < charts; ++c)
        if (Triangulation::copyFrom(&triangulation(c), &source.triangulation(c)) != 1) return false;
    if (!vertices.copyFrom(source.vertices)) return false;
    bits_ = source.bits_;
    return true;
}

// Turns chart parameters into homogeneous plane weights and divides by the third, so weights (2,
// 4, 2) give (1, 2). A third weight that is zero within tolerance is a point at infinity and
// answers false. Since u and v come by value, pu and pv may point to the caller's own u and v.
bool PolygonalSurfaceSubset::polygonCoordinates(int chart, double u, double v, double* pu, double* pv,
                                                int bits) {
    double w[3];
    if (!LinearSystems::planeWeightsFromChart(chart, u, v, w)) return false;
    if (toleranceSign(bits, w[2]) == 0) return false;
    *pu = w[0] / w[2];
    *pv = w[1] / w[2];
    return true;
}

// The result is preset to (0, -1), so it is defined even for an invalid chart.
int PolygonalSurfaceSubset::locate(int chart, double u, double v, int result[2]) const {
    result[0] = 0;
    result[1] = -1;
    if (!isValidChart(chart)) return 0;
    return Triangulation::locatePoint(bits_, &triangulation(chart), u, v, result);
}

bool PolygonalSurfaceSubset::vertexNumberAt(int chart, double u, double v, int* number) const {
    if (!isValidChart(chart)) return false;
    Triangulation::Element element;
    if (Triangulation::locateElement(u, v, &triangulation(chart), &element, bits_) != 1) return false;
    // Kind 3 is a vertex; a position on an edge or in a face has no number, and the output then
    // stays unwritten.
    if (element.kind != 3 || element.element == nullptr) return false;
    *number = static_cast<const Triangulation::Vertex*>(element.element)->index;
    return true;
}

// The return value tells whether the question could be answered, and contained holds the answer: 1
// with contained false means outside. Any other answer of locate is passed on.
int PolygonalSurfaceSubset::locateInRegion(int chart, double u, double v, bool* contained) const {
    *contained = false;
    int result[2];
    const int answer = locate(chart, u, v, result);
    if (answer != 1) return answer;
    if (result[0] != 0) {
        *contained = true;
        return 1;
    }
    // The locator does not count every point of the region's closure: the
    // border of the chart's square and the corners where two cut lines meet
    // touch inside triangles without being boundary elements.
    Triangulation::Element element;
    // When the second lookup gives no element, the locator's answer stands: not contained.
    if (Triangulation::locateElement(u, v, &triangulation(chart), &element, bits_) != 1 ||
        element.element == nullptr)
        return 1;
    // An edge belongs to the closed region as soon as one of its two faces is inside.
    if (element.kind == 2) {
        const auto* edge = static_cast<const Triangulation::Edge*>(element.element);
        *contained = Triangulation::isInside(edge->leftFace) || Triangulation::isInside(edge->rightFace);
    } else if (element.kind == 3) {
        const auto* vertex = static_cast<const Triangulation::Vertex*>(element.element);
        // Walks the edges around the vertex until one has an inside face on the tested side or the
        // walk is back at its start.
        const Triangulation::Edge* start = vertex->edge;
        const Triangulation::Edge* edge = start;
        // Bounds the walk, which would not end if the edge links never led back to start.
        Triangulation::TurnLimit turnLimit(&triangulation(chart));
        for (int steps = 0; edge != nullptr && !turnLimit.reached(steps); ++steps) {
            // The side depends on which end of the edge the vertex is; an edge that does not touch
            // it ends the walk.
            const int side = edge->origin == vertex ? 0 : edge->destination == vertex ? 1 : -1;
            if (side < 0) break;
            if (Triangulation::isInside(Triangulation::faceOn(edge, side))) {
                *contained = true;
                break;
            }
            edge = Triangulation::nextAround(edge, vertex);
            if (edge == start) break;
        }
    }
    return 1;
}

bool PolygonalSurfaceSubset::containsParameter(int chart, double u, double v) const {
    if (!isValidChart(chart)) return false;
    // A polygon's region lies in kPolygonChart alone, so the parameters must be converted before
    // the chart number is replaced.
    if (isPolygon()) {
        if (!polygonCoordinates(chart, u, v, &u, &v, bits_)) return false;
        chart = kPolygonChart;
    }
    bool contained = false;
    return locateInRegion(chart, u, v, &contained) == 1 && contained;
}

// A polygon counts all its entries without looking at tags; other subsets count those with tag 0.
int PolygonalSurfaceSubset::vertexCount() const {
    if (isPolygon()) return vertices.count();
    int count = 0;
    for (int i = 0; i < vertices.count(); ++i)
        if (vertices[i].tag == 0) ++count;
    return count;
}

// For a polygon the index is an entry number taken cyclically: with 4 vertices, 5 gives entry 1.
// Otherwise it is compared with the number stamped in the triangulation, and an entry that lies on
// no triangulation vertex ends the search with false.
bool PolygonalSurfaceSubset::vertexEntry(int index, PolygonVertex* entry) const {
    if (isPolygon()) {
        const int i = vertices.wrapIndex(index);
        if (i < 0) return false;
        *entry = vertices[i];
        return true;
    }
    for (int i = 0; i < vertices.count(); ++i) {
        const PolygonVertex& candidate = vertices[i];
        if (candidate.tag != 0) continue;
        int number = -1;
        if (!vertexNumberAt(candidate.chart, candidate.u, candidate.v, &number)) return false;
        if (number == index) {
            *entry = candidate;
            return true;
        }
    }
    return false;
}

bool PolygonalSurfaceSubset::getVertices(const Surface& surface, int n, double* points, int* written) const {
    if (written != nullptr) *written = 0;
    // A failure zeroes all n points, so the buffer must hold 4 n doubles even when the call is
    // refused, and no partial list is left behind.
    const auto fail = [&] {
        if (points != nullptr && n > 0) std::fill(points, points + 4 * static_cast<size_t>(n), 0.0);
        if (written != nullptr) *written = 0;
        return false;
    };
    if (n < 0 || n > vertexCount() || (n > 0 && points == nullptr)) return fail();
    const int scan = std::min(n, vertices.count());
    int out = 0;
    for (int i = 0; i < scan; ++i) {
        const PolygonVertex& entry = vertices[i];
        // Skipped entries leave no gap in the output, so written can be below n and callers must
        // go by it.
        if (entry.tag != 0) continue;
        if (evaluateAffine(surface, entry.chart, entry.u, entry.v, points + 4 * out, bits_) !=
            Evaluation::kFinite)
            return fail();
        ++out;
    }
    if (written != nullptr) *written = out;
    return true;
}

bool PolygonalSurfaceSubset::computeIsobarycenter(const Surface& surface, double point[4]) const {
    if (!isPolygon()) return false;
    const int n = vertexCount();
    if (n <= 0) return false;
    std::vector<double> points(4 * static_cast<size_t>(n));
    int written = 0;
    if (!getVertices(surface, n, points.data(), &written) || written == 0) return false;
    // Sums homogeneous coordinates and divides by the summed weight: (0,0,0,1), (2,0,0,1) and
    // (1,3,0,1) add up to (3,3,0,3) and give (1,1,0).
    double sum[4] = {0.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < written; ++i)
        for (int k = 0; k < 4; ++k) sum[k] += points[4 * static_cast<size_t>(i) + k];
    if (toleranceSign(bits_, sum[3]) == 0) return false;
    for (int k = 0; k < 3; ++k) point[k] = sum[k] / sum[3];
    point[3] = 1.0;
    return true;
}

// Measures distance in the coordinates of kPolygonChart, not in space, so entries of other charts
// cannot be compared and are skipped. On a tie the earlier entry wins.
bool PolygonalSurfaceSubset::nearestVertex(const double weights[3], int* number) const {
    if (toleranceSign(bits_, weights[2]) == 0) return false;
    const double pu = weights[0] / weights[2], pv = weights[1] / weights[2];
    int best = -1;
    double bestDistance = 0.0;
    for (int i = 0; i < vertices.count(); ++i) {
        const PolygonVertex& entry = vertices[i];
        if (entry.tag != 0 || entry.chart != kPolygonChart) continue;
        const double distance = std::hypot(entry.u - pu, entry.v - pv);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (best < 0) return false;
    // best is an entry number; the caller gets the number stamped at that position in the
    // triangulation.
    int found = -1;
    if (!vertexNumberAt(vertices[best].chart, vertices[best].u, vertices[best].v, &found) || found < 0)
        return false;
    *number = found;
    return true;
}

// One processor runs through all charts, so the sum covers the whole region. The area is written
// even when the answer is not 1 and may then be partial.
int PolygonalSurfaceSubset::computeArea(const Surface& surface, double* area) const {
    PolygonGeometricAreaProcessor processor(surface, bits_);
    for (int c = 0; c < chartCount(); ++c) Triangulation::forEachTriangle(&processor, &triangulation(c), c);
    *area = processor.area();
    return processor.result();
}

int PolygonalSurfaceSubset::computeLength(const Surface& surface, double* length) const {
    PolygonLengthProcessor processor(surface, bits_);
    for (int c = 0; c < chartCount(); ++c) {
        // The callback receives a single pointer, so the chart number travels with the processor
        // in target.
        SegmentProcessorTarget target{&processor, c};
        if (Triangulation::forEachBoundaryEdge(&Triangulation::segmentToProcessor, &triangulation(c),
                                               &target) < 0) {
            *length = processor.length();
            return -1;
        }
    }
    *length = processor.length();
    return processor.result();
}

void PolygonalSurfaceSubset::discretizeGraphic(const Surface& surface, MKGraphicDevice* device) const {
    FaceTriangleGraphicProcessor processor(surface, device, bits_);
    for (int c = 0; c < chartCount(); ++c) Triangulation::forEachTriangle(&processor, &triangulation(c), c);
}

// Leaves a parameter already in the region unchanged; otherwise replaces it with the one the
// projection processor finds among the region's triangles. Answers 0 when the point cannot be
// located or evaluated.
int PolygonalSurfaceSubset::projectParameter(const Surface& surface, int* chart, double* u, double* v) const {
    // The chart must be valid for the surface, which evaluates it, and for this subset, whose
    // triangulations it indexes.
    if (!surface.isValidChart(*chart) || !isValidChart(*chart)) return 0;
    int where = *chart;
    double lu = *u, lv = *v;
    bool located = true;
    if (isPolygon()) {
        // A point at infinity of the polygon's plane lies outside it.
        located = polygonCoordinates(*chart, *u, *v, &lu, &lv, bits_);
        where = kPolygonChart;
    }
    if (located) {
        bool contained = false;
        if (locateInRegion(where, lu, lv, &contained) != 1) return 0;
        if (contained) return 1;
    }
    double target[4];
    // Uses the original chart and parameters, since lu and lv may belong to kPolygonChart.
    if (evaluateAffine(surface, *chart, *u, *v, target, bits_) != Evaluation::kFinite) return 0;
    TriangleProjectionProcessor processor(surface, target, bits_);
    for (int c = 0; c < chartCount(); ++c) Triangulation::forEachTriangle(&processor, &triangulation(c), c);
    if (!processor.valid()) return 0;
    // Finding no triangle, as in an empty region, still answers 1 and leaves the parameter as it
    // came.
    if (processor.found()) {
        *chart = processor.chart();
        *u = processor.u();
        *v = processor.v();
    }
    return 1;
}

}  // namespace mk
