// The convex hull of points in space, built point after point as a closed
// polyhedral surface of vertex, edge and face records, and the solids that
// the kernel builds from points on the same structure. Every list runs from
// the newest record to the oldest; that order is observable (faces become
// net faces in list order).
#ifndef OVXMK_NETS_CONVEXHULL3D_H
#define OVXMK_NETS_CONVEXHULL3D_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "nets/FacePointer.h"

namespace mk {

namespace Nets {
class Net;
}

struct ConvexHull3D {
    struct Edge;
    struct Face;

    // Raw storage for records and for the arrays that grow with the point
    // count. Large runs are mapped on their own, on huge-page boundaries,
    // and offered to the system's transparent huge pages: a hull of many
    // points then takes a few page faults instead of one per 4 KiB, and its
    // walks over the records miss the address cache far less. Whether a run
    // is mapped follows from its size alone, so it is released by its size.
    static unsigned char* acquireStorage(size_t bytes);  // null when no memory is left
    static void releaseStorage(unsigned char* data, size_t bytes);

    // One run, owned (empty when no memory is left).
    class Storage {
    public:
        Storage() = default;
        explicit Storage(size_t bytes) : data_(acquireStorage(bytes)), size_(data_ != nullptr ? bytes : 0) {}
        Storage(Storage&& other) noexcept : data_(other.data_), size_(other.size_) {
            other.data_ = nullptr;
            other.size_ = 0;
        }
        Storage& operator=(Storage&& other) noexcept {
            if (this != &other) {
                releaseStorage(data_, size_);
                data_ = other.data_;
                size_ = other.size_;
                other.data_ = nullptr;
                other.size_ = 0;
            }
            return *this;
        }
        Storage(const Storage&) = delete;
        Storage& operator=(const Storage&) = delete;
        ~Storage() { releaseStorage(data_, size_); }
        unsigned char* data() const { return data_; }
        size_t size() const { return size_; }

    private:
        unsigned char* data_ = nullptr;
        size_t size_ = 0;
    };

    // The standard allocator interface on that storage, for the arrays that
    // grow with the point count.
    template <class T>
    struct LargeAllocator {
        using value_type = T;
        LargeAllocator() = default;
        template <class U>
        LargeAllocator(const LargeAllocator<U>&) {}
        T* allocate(size_t n) {
            if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
            unsigned char* data = acquireStorage(n * sizeof(T));
            if (data == nullptr) throw std::bad_alloc();
            return reinterpret_cast<T*>(data);
        }
        void deallocate(T* p, size_t n) {
            releaseStorage(reinterpret_cast<unsigned char*>(p), n * sizeof(T));
        }
        template <class U>
        bool operator==(const LargeAllocator<U>&) const {
            return true;
        }
        template <class U>
        bool operator!=(const LargeAllocator<U>&) const {
            return false;
        }
    };
    template <class T>
    using LargeVector = std::vector<T, LargeAllocator<T>>;

    struct Vertex {
        Vertex* next = nullptr;
        Edge* edge = nullptr;
        double x = 0.0, y = 0.0, z = 0.0;
        int mark = 0;
        // List link toward the head, so a record leaves its list in place.
        Vertex* previous = nullptr;
        std::uint64_t stamp = 0;  // walk stamp of an insertion
    };

    struct Edge {
        Edge* next = nullptr;
        Vertex* origin = nullptr;
        Vertex* destination = nullptr;
        Edge* leftPrev = nullptr;
        Edge* rightPrev = nullptr;
        Face* leftFace = nullptr;
        Face* rightFace = nullptr;
        int state = 0;
        Edge* previous = nullptr;
        std::uint64_t serial = 0;  // creation order: newer records are greater
    };

    struct Face {
        // What testing a point against the face reads comes first, together:
        // the plane (a point of it and the normal) and the marks.
        Edge* edge = nullptr;
        double normal[3] = {0.0, 0.0, 0.0};
        // The origin of `edge` when the normal was set (and kept so when
        // `edge` moves): a point's side of the face reads the face alone.
        double point[3] = {0.0, 0.0, 0.0};
        unsigned char convex = 1;
        bool removed = false;  // in the region an insertion replaces
        // The mark of a region growth run ahead of its insertion (which
        // walk met the face, and how); 0 outside such a walk.
        unsigned char probe = 0;
        int state = 0;
        // For a triangle made by an insertion, the two edges that follow
        // `edge` along its cycle, so that its edges are found at once (and
        // checked against each other before they are trusted); null for any
        // other face.
        Edge* others[2] = {nullptr, nullptr};
        Face* next = nullptr;
        Face* previous = nullptr;
        // The pending points (by their positions in the insertion order)
        // that wait on this face, seeing it strictly: a run of
        // `conflictCount` entries from `conflicts` in the computation's own
        // store.
        int conflicts = 0;
        int conflictCount = 0;
    };

    struct Polyhedron {
        Vertex* vertices = nullptr;
        Edge* edges = nullptr;
        Face* faces = nullptr;
        std::uint64_t serials = 0;  // the last edge serial handed out
        std::uint64_t stamps = 0;   // the last vertex walk stamp
        int edgeCount = 0;          // bounds every walk along the records
        // Where the records live: blocks owned by the structure, freed
        // records kept for reuse (linked through `next`, the last freed
        // first, so that reuse finds it still in the cache); clear releases
        // all. A block is raw storage whose records are made as they are
        // handed out, so memory the structure never uses is never touched.
        // `wanted` sizes the next block when the number of records to come
        // is known (see reserveRecords).
        template <class Record>
        struct Pool {
            std::vector<Storage> blocks;
            size_t used = 0;
            size_t size = 0;
            size_t wanted = 0;
            Record* spare = nullptr;
        };
        Pool<Vertex> vertexPool;
        Pool<Edge> edgePool;
        Pool<Face> facePool;
    };

    // How compute finds the faces a point replaces: from the point's
    // conflict face (the default), or by classifying every face and sweeping
    // every record after each insertion (selected by tests only; both give
    // the same hull).
    enum class Mode { kConflictLists, kWholeStructure };

    int count = 0;
    int capacity = 0;
    LargeVector<double> points;  // 3 per point
    Polyhedron polyhedron;
    int flat = 0;
    Mode mode = Mode::kConflictLists;
    // The edge count from which the regions of several points that follow
    // one another are grown side by side (see compute): once the records
    // outgrow the processor's caches, so that the fetches of the records
    // overlap. Tests lower it; the hull is the same either way.
    int aheadFrom = 1 << 15;

    ConvexHull3D() = default;
    ConvexHull3D(const ConvexHull3D&) = delete;
    ConvexHull3D& operator=(const ConvexHull3D&) = delete;
    ~ConvexHull3D() { destroy(*this); }

    // ---- Hull object ----

    static int addInputPoint(ConvexHull3D& hull, const double xyz[3]);
    // Room for `n` more input points, so that addReservedInputPoint adds
    // them without a new block; false when no memory is left.
    static bool reserveInputPoints(ConvexHull3D& hull, int n);
    // addInputPoint of a point into that room.
    static void addReservedInputPoint(ConvexHull3D& hull, const double xyz[3]) {
        hull.points.insert(hull.points.end(), xyz, xyz + 3);
        if (hull.count + 1 >= hull.capacity) hull.capacity += 32;
        ++hull.count;
    }
    static int compute(ConvexHull3D& hull, int bits);
    static int isInputCoplanar(const ConvexHull3D& hull, int bits);
    static int isPolyhedronCoplanar(const Polyhedron& polyhedron, int bits);
    static void destroy(ConvexHull3D& hull);

    // ---- Records ----

    static void clear(Polyhedron& polyhedron);
    // Sizes the next block of each pool for the hull of `points` points
    // (at most 2n - 4 faces and 3n - 6 edges, and the few records an
    // insertion holds before it frees the ones it replaces).
    static void reserveRecords(Polyhedron& polyhedron, int points);
    using RecordTest = int (*)(int kind, const void* record, int value);
    static void deleteRecords(Polyhedron& polyhedron, RecordTest test, int value);
    static int isUnmarked(int kind, const void* record, int value);
    static void markReachable(Edge* edge, int value);
    static Vertex* newVertex(Polyhedron& polyhedron);
    static Edge* newEdge(Polyhedron& polyhedron);
    static Face* newFace(Polyhedron& polyhedron);
    static void freeVertex(Polyhedron& polyhedron, Vertex* v);
    static void freeEdge(Polyhedron& polyhedron, Edge* e);
    static void freeFace(Polyhedron& polyhedron, Face* f);
    static int computeFaceNormal(Face* face, int bits);
    static int countRecords(const Polyhedron& polyhedron, int* vertices, int* edges, int* faces);

    // ---- Predicates ----

    static int pointsCoincide(const double* p, const double* q, int bits);
    static int pointsCollinear(const double* a, const double* b, const double* p, int bits);
    static int sideOfPlane(const double* p, const double* v, const double* n, int bits);

    // ---- Construction ----

    // The first triangle; answers the index of the first point left for
    // addPoint (1 or more), 0 when the points span no plane, or an error.
    // `lost` receives the points the scan passed by on the far side of A.
    static int initTriangle(ConvexHull3D& hull, int bits, std::vector<int>* lost);
    static int addPoint(ConvexHull3D& hull, const double* p, int bits);
    static int mergeFacesAcrossEdge(Edge* l);
    static int Compute2D(ConvexHull3D& hull, const double* p, int bits);
    static int CH2_computeConvexHull2D(int n, const double (*points)[2], int bits, int* hullCount,
                                       int** hullIndices);

    // ---- Nets and solids ----

    // The net's faces on entry, and then those of `spare`, are used again
    // for the new ones (the net reads as if built afresh). With a
    // `referencePlane`, the net's reference face becomes the first face
    // lying on it, or -1, as Net::setReferenceFaceOnPlane would choose it
    // afterwards: each face is tried as it is written, while it is at hand.
    static int convertToNet(Polyhedron& polyhedron, Nets::Net* net, int bits,
                            std::vector<Nets::FacePointer>* spare = nullptr,
                            const double* referencePlane = nullptr);
    static int buildFlatPolygon(Polyhedron& polyhedron, int count, const double* const* points, int convex,
                                int bits);
    static int buildBox(const double* const corners[2], Polyhedron& polyhedron, int bits);
    static int buildPrism(Polyhedron& polyhedron, int count, const double* const* points,
                          const double* vector, int convex, int bits);
    static int buildPyramid(Polyhedron& polyhedron, int count, const double* const* points,
                            const double* apex, int convex, int bits);
    static Vertex* splitEdge(Polyhedron& polyhedron, Edge* e);
    static Edge* splitFace(Polyhedron& polyhedron, Face* f, Vertex* a, Vertex* b);
    static int storeSolidVolume(int count, const double* const* points, int kind, Nets::Net& net,
                                const double* handle, int bits);
    static int selectReferenceFaceByFirstThreePoints(int count, const double* const* points, Nets::Net& net,
                                                     int bits);
    // The plane through the first three of `count` points (homogeneous);
    // false when there are fewer or they span no plane.
    static bool planeOfFirstThreePoints(int count, const double* const* points, double plane[4], int bits);
};

}  // namespace mk

#endif
