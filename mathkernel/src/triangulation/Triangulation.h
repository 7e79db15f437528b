// Planar constrained triangulation of one chart of a surface: a rectangle of
// the chart's (u, v) plane cut into triangles, into which points and
// constraint edges are inserted, half-planes are cut away and regions are
// classified as inside or outside. Every polygonal subset keeps one per chart.
//
// The structure is plain data: records taken from pools of contiguous
// blocks, linked in singly linked lists with the newest record first (list
// order is observable: triangles are visited in list order). Every operation answers a code; no
// operation throws. One thread only, no global state.
//
// Edge convention: an edge runs from `origin` to `destination` along its
// `leftFace` and the other way along its `rightFace`. Side 0 of an edge is
// (leftFace, leftPrev, origin), side 1 is (rightFace, rightPrev,
// destination): the predecessor on a side precedes the edge around that
// side's triangle and meets it at that side's end point. Triangles run
// counterclockwise; the border edges have no triangle on their outer side and
// their predecessors on that side chain the border into a cycle.
#ifndef OVXMK_NETS_TRIANGULATION_H
#define OVXMK_NETS_TRIANGULATION_H

#include "triangulation/GrowableArray.h"
#include "triangulation/RecordPool.h"
#include "triangulation/SegmentProcessor.h"
#include "triangulation/TriangleProcessor.h"

namespace mk {

// A boundary edge handed to a boundary-edge callback.
struct SegmentRecord {
    double origin[2] = {0.0, 0.0};      // (u, v) of the edge's origin
    double destination[2] = {0.0, 0.0}; // (u, v) of its destination
    int originIndex = -1;
    int destinationIndex = -1;
    int edgeIndex = -1;
};

// User data of Triangulation::segmentToProcessor.
struct SegmentProcessorTarget {
    SegmentProcessor* processor = nullptr;
    int chart = 0;
};

class Triangulation {
public:
    struct Edge;
    struct Triangle;

    struct Vertex {
        Vertex* next;
        Edge* edge;   // one incident edge
        double x, y;
        int flags;    // kVertexPolygon, kVertexVisited
        int index;    // polygon vertex index, -1 for none
        Vertex* copy; // scratch link of copyFrom
    };

    struct Edge {
        Edge* next;
        Vertex* origin;
        Vertex* destination;
        Edge* leftPrev;
        Edge* rightPrev;
        Triangle* leftFace;
        Triangle* rightFace;
        int flags;
        int index; // polygon edge index, -1 for none
        Edge* copy;
    };

    struct Triangle {
        Triangle* next;
        Edge* edge; // one edge of its boundary
        int flags;  // kInside | kNotCutAway at creation
        Triangle* copy;
    };

    // Result of locateElement: kind 0 outside the rectangle (element null),
    // 1 strictly inside a triangle, 2 on an edge, 3 at a vertex.
    struct Element {
        int kind;
        void* element;
    };

    // A constraint edge to force between two vertices.
    struct ConstraintEdge {
        Vertex* a = nullptr;
        Vertex* b = nullptr;
        int flags = 0;
        int index = -1;
        Edge** out = nullptr;
        int depth = 0;
        int bits = 39;
    };

    using TriangleCallback = bool (*)(const TriangleRecord* record, void* user);
    using BoundaryEdgeCallback = bool (*)(const SegmentRecord* record, void* user);

    // Vertex flags.
    static constexpr int kVertexPolygon = 0x1;
    static constexpr int kVertexVisited = 0x1000;
    // Edge flags.
    static constexpr int kPolygonEdge = 0x1;
    static constexpr int kRemovedPolygonEdge = 0x2;
    static constexpr int kCutEdgeBoundary = 0x4; // cut line of kind 1
    static constexpr int kCutEdgeHidden = 0x8;   // cut line of kind 0
    static constexpr int kConstrainedMask = 0xF;
    static constexpr int kPolygonMask = 0x3;
    static constexpr int kEdgeVisited = 0x1000;
    static constexpr int kEdgeCrossing = 0x2000;
    static constexpr int kEdgeQueued = 0x4000;
    // Triangle flags.
    static constexpr int kInside = 0x10;
    static constexpr int kNotCutAway = 0x20;
    static constexpr int kInsideMask = 0x30;
    static constexpr int kTriangleMark = 0x1000;

    Vertex* vertices = nullptr;
    Edge* edges = nullptr;
    Triangle* triangles = nullptr;
    Edge* boundaryEdge = nullptr;
    int delaunay = 0;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;

    // The storage of the records (the pools' middle-sized blocks lie in the
    // arena, which outlives them), the triangle the last location ended in
    // and the vertex the last insertion found or made (where the next
    // location is likely to start near).
    RecordArena recordArena;
    RecordPool<Vertex> vertexPool{&recordArena};
    RecordPool<Edge> edgePool{&recordArena};
    RecordPool<Triangle> trianglePool{&recordArena};
    mutable Triangle* locateHint = nullptr;
    Vertex* lastVertex = nullptr;

    Triangulation() = default;
    ~Triangulation() { clear(this); }
    Triangulation(const Triangulation&) = delete;
    Triangulation& operator=(const Triangulation&) = delete;
    Triangulation(Triangulation&& other) noexcept { takeFrom(other); }
    Triangulation& operator=(Triangulation&& other) noexcept {
        if (this != &other) {
            clear(this);
            takeFrom(other);
        }
        return *this;
    }

    // ---- Records and elementary operations ----

    // Clears and covers the rectangle with two triangles. 1; 0 for an empty
    // rectangle (left empty); -1 when a record cannot be allocated (cleared).
    static int initBoundingBox(int bits, Triangulation* tri, double xmin, double ymin,
                               double xmax, double ymax);
    static Vertex* newVertex(Triangulation* tri);
    static Edge* newEdge(Triangulation* tri);
    static Triangle* newTriangle(Triangulation* tri);
    static int setVertexPosition(Vertex* vertex, double x, double y);
    static int triangleEdges(const Triangle* triangle, Vertex* vertices[3], Edge* edges[3]);
    static int cycleLength(const Triangle* triangle);
    static Edge* findEdgeBetween(const Vertex* a, const Vertex* b);
    static Edge* findSuccessorEdge(Edge* edge, const Triangle* triangle);
    static int isOuterBorderEdge(const Edge* edge);
    static Edge* getBoundaryEdge(Triangulation* tri);
    static Vertex* splitEdge(Edge* edge, Triangulation* tri);
    static Edge* splitFace(Triangulation* tri, Triangle* triangle, Vertex* a, Vertex* b);
    static int flipEdge(Edge* edge);

    // ---- Location, insertion, flips ----

    static int locateElement(double x, double y, const Triangulation* tri, Element* out,
                             int bits);
    // locateElement with the walk starting at a vertex known to lie few
    // triangles away along the line to the point (the other end of a
    // constraint edge); null starts where locateElement does.
    static int locateElementFrom(double x, double y, const Triangulation* tri,
                                 const Vertex* start, Element* out, int bits);
    static int locatePoint(int bits, const Triangulation* tri, double x, double y, int out[2]);
    static int insertPoint(Triangulation* tri, double x, double y, Vertex** out, int bits);
    // insertPoint with the location starting at a vertex (locateElementFrom).
    static int insertPointFrom(Triangulation* tri, double x, double y, const Vertex* start,
                               Vertex** out, int bits);
    // insertPoint where the location has been made already. A point inside
    // a triangle but flat against one of its edges splits that edge; -5,
    // with nothing changed, when no split leaves every triangle
    // counterclockwise.
    static int insertLocatedPoint(Triangulation* tri, const Element& element, double x, double y,
                                  Vertex** out, int bits);
    // Whether a vertex at (x, y) in the located triangle or edge leaves every
    // triangle it makes counterclockwise beyond rounding (a point within the
    // tolerance of an edge may lie on its far side or in line with a corner).
    static bool insertionKeepsOrientation(const Element& element, double x, double y);
    static int restoreDelaunay(Triangulation* tri, Vertex* vertex, int bits);
    static int needsFlip(const Edge* edge, bool circleTest, int bits);
    static int inCircle(const Vertex* a, const Vertex* d, const Vertex* b, const Vertex* c,
                        int bits);

    // ---- Constraints, cuts, classification ----

    // triple: {start vertex index, end vertex index, edge index} or null.
    static int insertConstraint(Triangulation* tri, double px, double py, double qx, double qy,
                                const int* triple, int bits);
    static int insertConstraintEdge(Triangulation* tri, const ConstraintEdge& request);
    // The crossing list (allocated with malloc, freed by the caller).
    static int collectCrossings(Triangulation* tri, Vertex* a, Vertex* b, int* count,
                                Element** list, int bits);
    static int removeCrossingsByFlips(Triangulation* tri, const double a[2], const double b[2],
                                      GrowableArray<Edge*>& list, int bits);
    static int classifyRegions(Triangulation* tri);
    static bool floodFill(Triangle* triangle, bool inside, GrowableArray<Triangle*>& work);
    static bool traceBoundary(Triangulation* tri);
    static int insertLineAcrossBorder(Triangulation* tri, double ax, double ay, double bx,
                                      double by, Vertex** v1, Vertex** v2, int bits);
    static int cutByLine(Triangulation* tri, double ax, double ay, double bx, double by,
                         int kind, const int* triple, int bits);
    static int cutByTwoLines(Triangulation* tri, double a1x, double a1y, double b1x, double b1y,
                             double a2x, double a2y, double b2x, double b2y, int kind,
                             const int* triple1, const int* triple2, int bits);
    static int cutByLineEquation(int bits, Triangulation* tri, double a, double b, double c,
                                 const int* triple);
    static int cutByTwoLineEquations(Triangulation* tri, double a1, double b1, double c1,
                                     double a2, double b2, double c2, int bits);
    // The names the polygonal subsets use: a form is (coefficient of u, of v,
    // constant). cutByFace keeps where both forms have the same sign,
    // cutByHalfPlane removes where the form is negative.
    static int cutByFace(Triangulation* tri, const double first[3], const double second[3],
                         int bits) {
        return cutByTwoLineEquations(tri, first[0], first[1], first[2], second[0], second[1],
                                     second[2], bits);
    }
    static int cutByHalfPlane(int bits, Triangulation* tri, const double form[3]) {
        return cutByLineEquation(bits, tri, form[0], form[1], form[2], nullptr);
    }

    // Segments A0-A1 and B0-B1 (points as (x, y) pairs).
    static int segmentIntersection(const double a0[2], const double b0[2], const double a1[2],
                                   const double b1[2], int* flags, double point[2], int bits);
    // The segment S0-S1 against the whole line A-B.
    static int lineCrossesSegment(const double s0[2], const double a[2], const double b[2],
                                  const double s1[2], int* flags, double point[2], int bits);
    static double orientationValue(const double a[2], const double b[2], const double c[2]);

    // ---- Visits, copying ----

    static void forEachTriangle(TriangleProcessor* processor, const Triangulation* tri,
                                int chart);
    static int forEachTriangleRecord(const Triangulation* tri, TriangleCallback callback,
                                     void* user);
    static int forEachBoundaryEdge(BoundaryEdgeCallback callback, const Triangulation* tri,
                                   void* user);
    static int forEachBoundaryEdgeInChains(void* user, BoundaryEdgeCallback callback,
                                           Triangulation* tri);
    static bool isRegionBoundaryEdge(const Edge* edge);
    // user: a SegmentProcessorTarget.
    static bool segmentToProcessor(const SegmentRecord* record, void* user);
    static int copyFrom(Triangulation* destination, Triangulation* source);
    static int clear(Triangulation* tri);
    // clear, keeping the records' storage for the records to come: a chart
    // built again and again reuses its memory.
    static int recycle(Triangulation* tri);
    static int reset(Triangulation* tri);

    // ---- Links ----

    // 0 when the triangle is the edge's leftFace, 1 when its rightFace, -1
    // otherwise (a null triangle is the outside of a border edge).
    static int sideOf(const Edge* edge, const Triangle* triangle) {
        if (edge->leftFace == triangle) return 0;
        if (edge->rightFace == triangle) return 1;
        return -1;
    }
    static Edge* predecessorOn(const Edge* edge, int side) {
        return side == 0 ? edge->leftPrev : edge->rightPrev;
    }
    static Triangle* faceOn(const Edge* edge, int side) {
        return side == 0 ? edge->leftFace : edge->rightFace;
    }
    // The edge's start on a side: origin on side 0, destination on side 1.
    static Vertex* startOn(const Edge* edge, int side) {
        return side == 0 ? edge->origin : edge->destination;
    }
    static Vertex* endOn(const Edge* edge, int side) {
        return side == 0 ? edge->destination : edge->origin;
    }
    // The next edge around a vertex of the edge (null when the vertex is
    // not an end point).
    static Edge* nextAround(const Edge* edge, const Vertex* vertex) {
        if (edge->origin == vertex) return edge->leftPrev;
        if (edge->destination == vertex) return edge->rightPrev;
        return nullptr;
    }
    static Vertex* otherEnd(const Edge* edge, const Vertex* vertex) {
        return edge->origin == vertex ? edge->destination : edge->origin;
    }
    static bool isInside(const Triangle* triangle) {
        return triangle != nullptr && (triangle->flags & kInsideMask) == kInsideMask;
    }
    // Number of edges (walks the edge list).
    static int countEdges(const Triangulation* tri);

    // The usual cap on the steps of a walk through the links.
    static constexpr int kWalkLimit = 1000;

    // Steps a full turn around a vertex may take: the usual cap, or, once a
    // turn reaches it, the number of edges of the triangulation, which no
    // turn of a sound structure exceeds (a vertex of higher degree, such as
    // the centre of a fine regular polygon, is no broken link). The edges
    // are counted at most once per limit, however many turns it bounds.
    class TurnLimit {
    public:
        explicit TurnLimit(const Triangulation* tri) : tri_(tri) {}
        // True when a turn that has taken `steps` steps must stop.
        bool reached(int steps) {
            if (steps < limit_) return false;
            if (!counted_) {
                counted_ = true;
                const int edges = countEdges(tri_);
                if (edges > limit_) limit_ = edges;
            }
            return steps >= limit_;
        }

    private:
        const Triangulation* tri_;
        int limit_ = kWalkLimit;
        bool counted_ = false;
    };

private:
    // Drops the lists and hints of the records (their storage is the
    // pools' business).
    void forgetRecordLists() {
        locateHint = nullptr;
        lastVertex = nullptr;
        vertices = nullptr;
        edges = nullptr;
        triangles = nullptr;
        boundaryEdge = nullptr;
    }
    void takeFrom(Triangulation& other) {
        vertices = other.vertices;
        edges = other.edges;
        triangles = other.triangles;
        boundaryEdge = other.boundaryEdge;
        delaunay = other.delaunay;
        xmin = other.xmin;
        xmax = other.xmax;
        ymin = other.ymin;
        ymax = other.ymax;
        vertexPool.takeFrom(other.vertexPool);
        edgePool.takeFrom(other.edgePool);
        trianglePool.takeFrom(other.trianglePool);
        recordArena.takeFrom(other.recordArena);
        locateHint = other.locateHint;
        lastVertex = other.lastVertex;
        other.vertices = nullptr;
        other.edges = nullptr;
        other.triangles = nullptr;
        other.boundaryEdge = nullptr;
        other.locateHint = nullptr;
        other.lastVertex = nullptr;
    }
};

}  // namespace mk

#endif
