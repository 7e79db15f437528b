// A region of a surface: a polygon, triangle, sector or half-plane of a
// plane, or a region of a quadric. It keeps one planar constrained
// triangulation per chart of the surface's atlas and the polygon's vertex
// list. Polygons (kinds 3 to 5) keep their region in chart 2 only and
// address it with unbounded chart-2 coordinates: the point of plane weights
// (w0, w1, w2) has the polygon coordinates (w0 / w2, w1 / w2).
#ifndef OVXMK_SUBSETS_POLYGONALSURFACESUBSET_H
#define OVXMK_SUBSETS_POLYGONALSURFACESUBSET_H

#include <cstddef>
#include <vector>

#include "library/Object.h"
#include "linear/Surface.h"
#include "linear/SurfaceTopology.h"
#include "triangulation/Triangulation.h"
#include "subsets/PolygonVertexArray.h"

struct MKGraphicDevice;

namespace mk {

// Made with new, a region lies in the dense slots of its class
// (DenseSlots.h): a figure's polygons are made by the thousand.
class PolygonalSurfaceSubset final : public Object {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* subset, std::size_t size) noexcept;

    // The chart that holds a polygon's region.
    static constexpr int kPolygonChart = 2;

    // The whole surface: every chart started on the square [-1, 1]^2. Throws
    // std::bad_alloc when a triangulation cannot be made.
    explicit PolygonalSurfaceSubset(const SurfaceTopology* atlas, int bits = kExportBits);
    PolygonalSurfaceSubset(const PolygonalSurfaceSubset&) = delete;
    PolygonalSurfaceSubset& operator=(const PolygonalSurfaceSubset&) = delete;

    const SurfaceTopology* atlas() const { return atlas_; }
    int chartCount() const { return static_cast<int>(triangulations_.size()); }
    bool isValidChart(int chart) const { return chart >= 0 && chart < chartCount(); }
    // A chart handed out for change: the kept triangle's layout is dropped.
    Triangulation& triangulation(int chart) {
        keptTriangleValid_ = false;
        return triangulations_[static_cast<size_t>(chart)];
    }
    const Triangulation& triangulation(int chart) const {
        return triangulations_[static_cast<size_t>(chart)];
    }
    int bits() const { return bits_; }

    int kind() const { return vertices.kind; }
    void setKind(int kind) { vertices.kind = kind; }
    bool isPolygon() const { return kind() >= 3 && kind() <= 5; }

    // ---- Region ----

    // Restarts every chart on the full square; the kind and the vertices
    // stay. False when a chart cannot be started.
    bool setToFull();
    // Empties every chart.
    void clearAll();
    // Copies every chart, the kind, the vertices and the precision from a
    // subset of the same atlas (charts beyond the smaller count are left as
    // they are); false when memory runs out. The source's triangulations
    // are only touched in their scratch links.
    bool copyFrom(PolygonalSurfaceSubset& source);

    // ---- Queries ----

    // The polygon coordinates of a chart parameter; false when the third
    // weight vanishes.
    static bool polygonCoordinates(int chart, double u, double v, double* pu, double* pv, int bits);
    // A form over the chart weights (l0, l1, l2) written in chart i's
    // (u, v): the coefficients of u and v, then the constant.
    static void chartForm(const double* form, int chart, double out[3]) {
        out[0] = form[(chart + 1) % 3];
        out[1] = form[(chart + 2) % 3];
        out[2] = form[chart % 3];
    }
    // Where a chart point lies (Triangulation::locatePoint): the locator's
    // answer, result[0] 0 outside, 1 inside, 2 on a boundary edge, 3 on an
    // outline vertex.
    int locate(int chart, double u, double v, int result[2]) const;
    // The number of the triangulation vertex at a chart point; false when
    // the point is not a vertex of the chart's triangulation.
    bool vertexNumberAt(int chart, double u, double v, int* number) const;
    // Whether a chart point lies in the closed region: inside, or on an edge
    // or a vertex of an inside triangle (the chart's border and the corners
    // where cut lines meet included). Answers the locator's answer, 1 when
    // the point could be located.
    int locateInRegion(int chart, double u, double v, bool* contained) const;
    // Inside, on an edge or on a vertex of the region.
    bool containsParameter(int chart, double u, double v) const;
    // Polygons: the vertex count; other kinds: the entries tagged 0.
    int vertexCount() const;
    // The entry of a vertex index: polygons take it cyclically; other kinds
    // look for the entry whose triangulation vertex carries the number.
    bool vertexEntry(int index, PolygonVertex* entry) const;
    // The first n vertices' points (4 doubles each, divided by their last
    // coordinate) of the entries tagged 0 among them; `written` receives
    // their number. False, the n points zeroed, when n is out of range or a
    // vertex cannot be evaluated or is at infinity.
    bool getVertices(const Surface& surface, int n, double* points, int* written) const;
    // Polygons only: the mean of the vertices, weight 1.
    bool computeIsobarycenter(const Surface& surface, double point[4]) const;
    // The vertex nearest (in polygon coordinates) to the point of the given
    // plane weights; answers its triangulation vertex number.
    bool nearestVertex(const double weights[3], int* number) const;

    // ---- Measures and walks ----

    // 1 with the area of the region, 0 when it reaches infinity, -1 when a
    // triangle cannot be evaluated.
    int computeArea(const Surface& surface, double* area) const;
    // The length of the region's boundary, with the same three answers.
    int computeLength(const Surface& surface, double* length) const;
    // Every chart's inside triangles to the surface's triangle drawing.
    void discretizeGraphic(const Surface& surface, MKGraphicDevice* device) const;
    // Keeps a parameter inside the region, else moves it to the nearest
    // point of the region: 1 when it now lies in the region, 0 when it cannot
    // be handled.
    int projectParameter(const Surface& surface, int* chart, double* u, double* v) const;

    // ---- A triangle moved again and again ----

    // The triangulation a triangle leaves in the polygon chart, as the last
    // move of its vertices found it: its seven vertices, where each one goes
    // (kTrianglePlace + a polygon vertex index, or the corner bits kHighX and
    // kHighY of the bounding rectangle), the corners of its eight triangles
    // as numbers of those vertices, in the order the triangle list and
    // Triangulation::triangleEdges give them, and which of these triangles
    // run counterclockwise (bit t for triangle t; a move keeps every
    // orientation). It stays true as long as
    // no chart is handed out for change (triangulation(chart), setToFull,
    // clearAll and copyFrom drop it), so that the next move need not walk
    // the triangulation again.
    struct KeptTriangle {
        static constexpr int kVertices = 7;
        static constexpr int kTriangles = 8;
        static constexpr unsigned char kHighX = 1;
        static constexpr unsigned char kHighY = 2;
        static constexpr unsigned char kTrianglePlace = 4;
        Triangulation::Vertex* vertex[kVertices];
        unsigned char place[kVertices];
        unsigned char corner[kTriangles][3];
        unsigned char counterclockwise;
    };
    // The layout the last move left, or null.
    const KeptTriangle* keptTriangle() const { return keptTriangleValid_ ? &keptTriangle_ : nullptr; }
    // Records the layout of the triangulation just moved to the given
    // rectangle; with a layout recorded, movedPolygonChart() gives the chart
    // to move its vertices again without dropping the layout.
    void keepTriangle(const KeptTriangle& layout) {
        keptTriangle_ = layout;
        keptTriangleValid_ = true;
    }
    Triangulation& movedPolygonChart() { return triangulations_[static_cast<size_t>(kPolygonChart)]; }
    // Asks the cache early for what moving the kept triangle writes: the
    // bounds of the polygon chart, the vertex entries and the seven
    // vertices. A hint only: nothing changes.
    void prefetchKeptTriangle() const {
        if (!keptTriangleValid_ || vertices.count() == 0 || chartCount() <= kPolygonChart) return;
        __builtin_prefetch(&triangulations_[static_cast<size_t>(kPolygonChart)].xmin, 1);
        __builtin_prefetch(&vertices[0], 1);
        for (const Triangulation::Vertex* v : keptTriangle_.vertex) __builtin_prefetch(v, 1);
    }

    PolygonVertexArray vertices;

private:
    const SurfaceTopology* atlas_;
    std::vector<Triangulation> triangulations_;
    int bits_;
    bool keptTriangleValid_ = false;
    KeptTriangle keptTriangle_;
};

}  // namespace mk

#endif
