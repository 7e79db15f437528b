// Polyhedral nets: planar faces, each a polygon in its own 2D coordinates
// that a placement carries into space, glued pairwise along their edges.
// The same structure holds a closed solid and every unfolding of it; each
// glued pair carries the dihedral angle between its two faces.
#ifndef OVXMK_NETS_NET_H
#define OVXMK_NETS_NET_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "algebra/DenseAlgebra.h"
#include "library/Object.h"
#include "nets/FaceArray.h"
#include "nets/FacePointer.h"
#include "nets/NetGeometry.h"
#include "reals/Tolerance.h"

struct MKGraphicDevice;
struct MKPickRay;
struct MKNetFoldingEdgeInfo;

namespace mk {

class WideTextWriter;
class WideTextReader;
class PolygonalSurfaceSubset;
namespace LinearSystems {
class Plane3;
}

namespace Nets {

constexpr double kPi = 3.141592653589793;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Where a face's 2D coordinates go in space: (u, v) -> X + D (u e1 + v e2).
struct Placement {
    double position[3] = {0.0, 0.0, 0.0};
    // e1, e2 and the normal n, one after the other.
    double rotation[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
    double scale = 1.0;
    // The unit quaternion the rotation was read from, zero when it was not
    // read: written again while the rotation is still the one it gives, so
    // that a text read and written again is the same text.
    double quaternionRead[4] = {0.0, 0.0, 0.0, 0.0};

    const double* e1() const { return rotation; }
    const double* e2() const { return rotation + 3; }
    const double* normal() const { return rotation + 6; }
    double* e1() { return rotation; }
    double* e2() { return rotation + 3; }
    double* normal() { return rotation + 6; }
    void setIdentity() { *this = Placement(); }
    // Frame and position from a similitude of scale 1 (4 x 4 by columns: e1,
    // e2, the normal and the position); the quaternion read is left as it is.
    void setFromSimilitude(const double matrix[16]) {
        for (int r = 0; r < 3; ++r) {
            e1()[r] = matrix[0 * 4 + r];
            e2()[r] = matrix[1 * 4 + r];
            normal()[r] = matrix[2 * 4 + r];
            position[r] = matrix[3 * 4 + r];
        }
        scale = 1.0;
    }
};

struct Vertex {
    double u = 0.0;
    double v = 0.0;
    double position[4] = {0.0, 0.0, 0.0, 0.0};
    double planeValue = 0.0;  // transient: value in the plane of a cut
    int side = 0;             // transient: -1, 0 or 1 of that plane
    bool auxiliary = false;   // no polygon corner: never picked, drawn or reported
};

class Face;

struct HalfEdge {
    Face* face = nullptr;
    HalfEdge* next = nullptr;
    HalfEdge* previous = nullptr;
    HalfEdge* partner = nullptr;
    double currentAngle = 0.0;
    double foldedAngle = 0.0;
    // The degrees the current angle was read from: written again while the
    // angle is still the one they give.
    double degreesRead = 0.0;
    int startVertex = -1;
    int edgeIndex = -1;

    // The start vertex of the next half-edge, or -1.
    int endVertex() const { return next != nullptr ? next->startVertex : -1; }
    // Recomputes the current and folded angle of a glued pair from the
    // placed faces; nothing without a partner.
    void updateDihedralAngle();
    // The angle of a glued pair: the half-edge from `start` to `end` on the
    // face of normal `own`, its partner's face of normal `other`.
    static double dihedralAngle(const double* start, const double* end, const double* own, const double* other);
    // Places the partner's face across this half-edge at its current angle.
    void placeChildFace();
};

struct Triangle {
    int corners[3] = {0, 0, 0};
};

class Face {
public:
    Face() = default;
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    // ---- Structure ----

    // Empties vertices, half-edges and triangles; identity placement, empty
    // symbol, tag, n and k 0.
    void clear();
    // The same, keeping the memory of the vertex, half-edge and triangle
    // arrays and of the first block of half-edges for the shape set next:
    // the face then reads as a new one.
    void clearKeepingStorage();
    // Sets the three counts: new vertices and triangles are zero, new
    // half-edges unlinked; those beyond the counts are freed.
    void resize(int vertexCount, int halfEdgeCount, int triangleCount);
    // Every half-edge's edge index becomes its position.
    void numberEdges();
    // Half-edge i runs from vertex i to i + 1 (the last back to 0), linked
    // in one cycle, owned by this face, without partner.
    void linkBoundaryCycle();
    // Every vertex position from (u, v) and the placement.
    void placeVertices();
    // Copies everything but the half-edges' links (next, previous, partner).
    void copyContentsFrom(const Face& source);
    // The face as clearKeepingStorage and setConvexPolygon(points, 3) leave
    // it, then placed by the similitude `matrix` (4 x 4 by columns: e1, e2,
    // the normal and the position; scale 1) with every vertex placed.
    void setPlacedTriangle(const double points[6], const double matrix[16]);
    // Whether every vertex lies in the plane (a, b, c, d), within the net's
    // reference-face tolerance.
    bool liesOnPlane(const double plane[4]) const;

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    int halfEdgeCount() const { return static_cast<int>(halfEdges.size()); }
    int triangleCount() const { return static_cast<int>(triangles.size()); }
    bool hasVertex(int i) const { return i >= 0 && i < vertexCount(); }
    HalfEdge* halfEdge(int i) const {
        return i >= 0 && i < halfEdgeCount() ? halfEdges[static_cast<size_t>(i)] : nullptr;
    }
    // A vertex's position in space; null for a missing vertex.
    const double* positionOf(int vertex) const {
        return hasVertex(vertex) ? vertices[static_cast<size_t>(vertex)].position : nullptr;
    }

    // ---- Shapes (2D, placement unchanged, no partners; false: refused) ----

    bool setRegularPolygon(double size, int sides, int step);
    bool setTriangleBySides(double a, double b, double c);
    bool setRectangle(double a, double b);
    // points: m (u, v) pairs.
    bool setConvexPolygon(const double* points, int m);
    bool setPolygon(int m, const double* points);

    // ---- Text ----

    void write(WideTextWriter& out) const;
    // Reads a face record; `vertexBudget` is what the shapes may still
    // build in all (lowered by every shape read). False on any error.
    bool parse(WideTextReader& in, long long& vertexBudget);

    // ---- Drawing, picking ----

    // walkBound: the net's half-edge count, bounding the walks around corners.
    void discretizeGraphic(MKGraphicDevice* device, bool removeDuplicates, long long walkBound) const;
    // The ray's crossing of the face's plane: the face coordinates of the hit
    // and its depth; false when the ray runs parallel or the hit lies behind.
    bool intersectRay(const MKPickRay& ray, double hit[2], double* depth) const;
    // mode 1 corner, 2 edge, 3 nearest face, 4 farthest face.
    bool pick(int mode, MKPickRay& ray, int out[2], bool removeDuplicates) const;
    // The glued edge of this face under the ray (see Net::pickFoldingEdge).
    bool pickFoldingEdge(MKPickRay& ray, const HalfEdge* remembered, MKNetFoldingEdgeInfo& info) const;

    // ---- Cutting ----

    void classifyVertices(const double plane[4], int bits);
    void splitByPlane(int bits);
    void discardNegativePart(int bits);

    // The arrays of a triangle fit in the face itself.
    FaceArray<Vertex, 3> vertices;
    // The half-edges in edge-index order; the face owns them (they live in
    // its blocks below, so a face's half-edges lie together in memory).
    FaceArray<HalfEdge*, 3> halfEdges;
    FaceArray<Triangle, 1> triangles;
    std::u16string symbol;
    int regularSides = 0;
    int regularStep = 0;
    Placement placement;
    int tag = 0;
    int index = 0;
    bool visited = false;

private:
    friend struct FaceDisposal;
    friend class FaceMaker;
    // No symbol, tag, regular polygon, index or walk mark.
    void resetDescription();
    struct Block;
    // The block of faces this one was made in, null for one made alone.
    Block* block_ = nullptr;

    // A fresh unlinked half-edge from this face's blocks; `expected` sizes a
    // new block when the last one is full.
    HalfEdge* newHalfEdge(size_t expected = 4);
    // resize for a shape that writes every vertex and triangle itself.
    void resizeForShape(int vertexCount, int halfEdgeCount, int triangleCount);
    // Appends a half-edge record owned by this face.
    HalfEdge* appendHalfEdge();
    // Splits half-edge h at a new vertex: h' from the new vertex, after h.
    HalfEdge* splitHalfEdge(HalfEdge* h, int vertex);

    // Half-edges come from the block inside the face first, then from the
    // heap blocks in order; every block is kept until the face is cleared
    // (clearKeepingStorage hands them out again from the first).
    static constexpr size_t kLocalHalfEdges = 3;
    struct HalfEdgeBlock {
        std::unique_ptr<HalfEdge[]> records;
        size_t size = 0;
    };
    HalfEdge localHalfEdges_[kLocalHalfEdges];
    std::vector<HalfEdgeBlock> halfEdgeBlocks_;
    // The block handing out half-edges: -1 the local one, else its position.
    int currentBlock_ = -1;
    uint32_t currentBlockUsed_ = 0;

    void releaseHalfEdges();
};

// A new face, made alone.
FacePointer makeFace();

// New faces made together in one block of memory sized for `count`, each
// built only when it is asked for: the memory of faces never asked for is
// never touched. The block goes with the last of its faces (or with the
// maker when it made none).
class FaceMaker {
public:
    // std::bad_alloc when no memory is left.
    explicit FaceMaker(size_t count);
    ~FaceMaker();
    FaceMaker(const FaceMaker&) = delete;
    FaceMaker& operator=(const FaceMaker&) = delete;

    size_t remaining() const { return count_ - made_; }
    // The next face; there must be room left.
    FacePointer make();

private:
    Face::Block* block_ = nullptr;
    Face* faces_ = nullptr;
    size_t count_ = 0;
    size_t made_ = 0;
};

class NetEdgeProcessor;

class Net final : public Object {
public:
    Net() = default;
    Net(const Net&) = delete;
    Net& operator=(const Net&) = delete;

    // ---- Structure ----

    void clear();
    // Empties the net as clear does, handing over its faces (to be cleared
    // with Face::clearKeepingStorage and appended again).
    std::vector<FacePointer> takeFaces();
    // The face's index becomes the face count before; the net owns it.
    Face& appendFace(FacePointer face);
    Face& appendNewFace();
    void renumberFaces();
    // Deep copy; nothing happens when the source is this net.
    void copyFrom(const Net& source);
    int faceCount() const { return static_cast<int>(faces.size()); }
    // The face of an index, -1 standing for the reference face; null when
    // there is none.
    Face* face(int index) const;
    // The half-edge of a face and an edge index; null when either is missing.
    HalfEdge* halfEdge(int face, int edge) const;
    long long halfEdgeTotal() const;

    // Unglues pairs that no longer meet and, on request, glues edges that meet.
    void checkGluing(bool glueNewPairs);
    // The first face lying in the plane becomes the reference face (its
    // index), else -1.
    int setReferenceFaceOnPlane(const double plane[4]);
    // Whether half-edge s is the first visit of its start corner: walking
    // around the corner meets no face of smaller index. A walk is cut short
    // after `bound` steps (the net's half-edge count).
    static bool isFirstAroundCorner(const HalfEdge* s, long long bound);

    // ---- Text ----

    void write(WideTextWriter& out) const;
    bool parse(WideTextReader& in);

    // ---- Reference solids ----

    // 4 convex, 5 star, 0 without construction (the net left empty); the
    // index must lie in 1..24.
    int setReferencePolyhedron(int index, double edgeLength);

    // ---- Traversal ----

    // Breadth-first spanning tree from a face: one call per tree half-edge
    // (on the parent side), each face of a level taking one new neighbour
    // per pass.
    void forEachSpanningEdge(Face* start, NetEdgeProcessor& processor);

    // ---- Queries ----

    int countUniqueVertices(int count, double* const* points) const;
    bool getFacePolygon(int face, LinearSystems::Plane3& plane, PolygonalSurfaceSubset& subset, int* result,
                        int kind[2]) const;
    bool nearestVertex(const double point[4], int out[2]) const;
    bool nearestEdge(const double p[4], const double q[4], int out[2]) const;
    bool pickElement(int mode, MKPickRay& ray, int out[2]) const;
    bool pickFoldingEdge(MKPickRay& ray, MKNetFoldingEdgeInfo& info);
    // 1 with the total area, 0 when an area is undefined, -1 for a face
    // without polygon.
    int computeArea(double* area) const;
    // 1 with the volume, -1 on a broken face.
    int computeVolume(double* volume) const;

    // ---- Cutting ----

    bool isClosed() const;
    void splitByPlane(const double plane[4], int bits);
    void discardNegativeParts(int bits);
    // The new face's index, or -1 when the hole cannot be capped.
    int capHole(int bits);

    std::vector<FacePointer> faces;
    int referenceFace = -1;
    double storedVolume = -1.0;

    // Working memory of the conversion of a hull into this net, kept (not
    // copied) between conversions: a half-edge waiting for the second face
    // of its edge, with the normal of its own face.
    struct GluingSlot {
        const void* edge;
        HalfEdge* half;
        double normal[3];
    };
    // Room for `gluingCapacity` slots, not initialised.
    std::unique_ptr<GluingSlot[]> gluingSlots;
    size_t gluingCapacity = 0;
};

inline bool Face::liesOnPlane(const double plane[4]) const {
    constexpr int bits = kNetBits * 3 / 4;
    for (const Vertex& v : vertices)
        if (toleranceSign(bits, dotProduct(4, plane, 1, v.position, 1)) != 0) return false;
    return true;
}

inline double HalfEdge::dihedralAngle(const double* start, const double* end, const double* own,
                                      const double* other) {
    double d[3];
    difference3(end, start, d);
    // Rounding may carry the dot product of two unit normals past +-1.
    const double c = std::max(-1.0, std::min(1.0, dot3(own, other)));
    double alpha = std::acos(c);
    double nxn[3];
    cross3(own, other, nxn);
    if (dot3(d, nxn) < 0.0) alpha = -alpha;
    return kPi - alpha;
}

// The visitor of Net::forEachSpanningEdge.
class NetEdgeProcessor {
public:
    virtual ~NetEdgeProcessor() = default;
    virtual void process(HalfEdge* halfEdge) = 0;
};

// The rotation (e1, e2, n) as a unit quaternion (w, x, y, z) and back.
void rotationToQuaternion(const double rotation[9], double quaternion[4]);
void quaternionToRotation(const double quaternion[4], double rotation[9]);

// The shape items' numbers: what a face of the symbol needs in vertices.
constexpr long long kMaxNetVertices = 1000000;

}  // namespace Nets
}  // namespace mk

#endif
