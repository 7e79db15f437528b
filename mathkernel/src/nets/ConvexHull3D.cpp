// The incremental 3D convex hull: records, predicates, the first triangle,
// point insertion with its coplanar merge, and the planar fall-back.
#include "nets/ConvexHull3D.h"


#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "algebra/DenseAlgebra.h"
#include "algebra/GeometricFits.h"
#include "LargePages.h"
#include "reals/Tolerance.h"

namespace mk {

using Vertex = ConvexHull3D::Vertex;
using Edge = ConvexHull3D::Edge;
using Face = ConvexHull3D::Face;
using Polyhedron = ConvexHull3D::Polyhedron;

namespace {

constexpr int kSwept = 6;

inline void sub3(const double* a, const double* b, double* r) {
    r[0] = a[0] - b[0];
    r[1] = a[1] - b[1];
    r[2] = a[2] - b[2];
}

inline void cross(const double* a, const double* b, double* r) {
    r[0] = a[1] * b[2] - a[2] * b[1];
    r[1] = a[2] * b[0] - a[0] * b[2];
    r[2] = a[0] * b[1] - a[1] * b[0];
}

inline const double* xyz(const Vertex* v) {
    return &v->x;
}

// The face's plane passes through the origin of its edge: kept in the face,
// so that a point's side reads the face record alone.
inline void takePlanePoint(Face* f) {
    const Vertex* o = f->edge != nullptr ? f->edge->origin : nullptr;
    if (o == nullptr) return;
    f->point[0] = o->x;
    f->point[1] = o->y;
    f->point[2] = o->z;
}

// Fetches the lines of a face's plane and marks ahead of their use.
inline void prefetchFace(const Face* f) {
    __builtin_prefetch(f);
    __builtin_prefetch(reinterpret_cast<const char*>(f) + offsetof(Face, state));
}

// Side 0 of an edge is its left face, side 1 its right face.
inline int sideOf(const Edge* e, const Face* f) {
    return e->leftFace == f ? 0 : 1;
}
inline Edge* predecessorOn(const Edge* e, int side) {
    return side == 0 ? e->leftPrev : e->rightPrev;
}
inline Face* faceOn(const Edge* e, int side) {
    return side == 0 ? e->leftFace : e->rightFace;
}
// Where the edge starts on the face of a side.
inline Vertex* startOn(const Edge* e, int side) {
    return side == 0 ? e->origin : e->destination;
}
inline Vertex* endOn(const Edge* e, int side) {
    return side == 0 ? e->destination : e->origin;
}

template <class Record>
void linkFront(Record*& head, Record* r) {
    r->next = head;
    r->previous = nullptr;
    if (head != nullptr) head->previous = r;
    head = r;
}

template <class Record>
void unlink(Record*& head, Record* r) {
    if (r->previous != nullptr)
        r->previous->next = r->next;
    else
        head = r->next;
    if (r->next != nullptr) r->next->previous = r->previous;
}

}  // namespace

// ---- Storage ----

namespace {

// Runs from 1 MiB up are mapped on their own in whole large pages.
constexpr size_t kMappedFrom = size_t{1} << 20;

}  // namespace

unsigned char* ConvexHull3D::acquireStorage(size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes < kMappedFrom) return static_cast<unsigned char*>(std::malloc(bytes));
    return static_cast<unsigned char*>(ovx::mapLargePages(bytes));
}

void ConvexHull3D::releaseStorage(unsigned char* data, size_t bytes) {
    if (data == nullptr) return;
    if (bytes == 0) bytes = 1;
    if (bytes < kMappedFrom) {
        std::free(data);
        return;
    }
    ovx::unmapLargePages(data, bytes);
}

// ---- Records ----

namespace {

// A new record with every field at its start value: the last freed one when
// there is one, else the next one of the last block (when it is full, a new
// block of the wanted size, or of twice the size); null when no memory is
// left. Records own nothing, so a block's storage is released without
// running anything on them.
template <class Record>
Record* takeRecord(Polyhedron::Pool<Record>& pool) {
    static_assert(std::is_trivially_destructible<Record>::value, "records are released with their block");
    static_assert(alignof(Record) <= alignof(std::max_align_t), "block storage is aligned for any record");
    if (pool.spare != nullptr) {
        Record* r = pool.spare;
        pool.spare = r->next;
        return new (r) Record{};
    }
    if (pool.used == pool.size) {
        const size_t grown = pool.size == 0 ? 16 : std::min<size_t>(2 * pool.size, 1 << 14);
        try {
            pool.blocks.reserve(pool.blocks.size() + 1);
        } catch (...) {
            return nullptr;
        }
        size_t size = pool.wanted > grown ? pool.wanted : grown;
        pool.wanted = 0;
        ConvexHull3D::Storage block(size * sizeof(Record));
        if (block.data() == nullptr && size != grown) {
            // Too much at once: grow as without a reservation.
            size = grown;
            block = ConvexHull3D::Storage(size * sizeof(Record));
        }
        if (block.data() == nullptr) return nullptr;
        pool.blocks.push_back(std::move(block));
        pool.size = size;
        pool.used = 0;
    }
    void* storage = pool.blocks.back().data() + pool.used++ * sizeof(Record);
    return new (storage) Record{};
}

template <class Record>
void reservePool(Polyhedron::Pool<Record>& pool, size_t count) {
    // Only what the current block cannot hold; and never past what a size
    // can count.
    const size_t left = pool.size - pool.used;
    const size_t most = static_cast<size_t>(-1) / (2 * sizeof(Record));
    pool.wanted = count <= left ? 0 : std::min(count - left, most);
}

template <class Record>
void spareRecord(Polyhedron::Pool<Record>& pool, Record* r) {
    r->next = pool.spare;
    pool.spare = r;
}

// Every record a pool has made, live or kept for reuse, in the order they
// lie in memory.
template <class Record, class Visit>
void forEachMadeRecord(Polyhedron::Pool<Record>& pool, Visit visit) {
    for (size_t b = 0; b < pool.blocks.size(); ++b) {
        auto* records = reinterpret_cast<Record*>(pool.blocks[b].data());
        const size_t made = b + 1 == pool.blocks.size() ? pool.used : pool.blocks[b].size() / sizeof(Record);
        for (size_t i = 0; i < made; ++i) visit(records[i]);
    }
}

template <class Record>
void releasePool(Polyhedron::Pool<Record>& pool) {
    pool.blocks.clear();
    pool.used = pool.size = pool.wanted = 0;
    pool.spare = nullptr;
}

}  // namespace

Vertex* ConvexHull3D::newVertex(Polyhedron& ph) {
    auto* v = takeRecord(ph.vertexPool);
    if (v != nullptr) linkFront(ph.vertices, v);
    return v;
}

Edge* ConvexHull3D::newEdge(Polyhedron& ph) {
    auto* e = takeRecord(ph.edgePool);
    if (e != nullptr) {
        linkFront(ph.edges, e);
        e->serial = ++ph.serials;
        ++ph.edgeCount;
    }
    return e;
}

Face* ConvexHull3D::newFace(Polyhedron& ph) {
    auto* f = takeRecord(ph.facePool);
    if (f != nullptr) {
        f->convex = 1;
        linkFront(ph.faces, f);
    }
    return f;
}

void ConvexHull3D::freeVertex(Polyhedron& ph, Vertex* v) {
    unlink(ph.vertices, v);
    spareRecord(ph.vertexPool, v);
}

void ConvexHull3D::freeEdge(Polyhedron& ph, Edge* e) {
    unlink(ph.edges, e);
    --ph.edgeCount;
    spareRecord(ph.edgePool, e);
}

void ConvexHull3D::freeFace(Polyhedron& ph, Face* f) {
    unlink(ph.faces, f);
    spareRecord(ph.facePool, f);
}

void ConvexHull3D::clear(Polyhedron& ph) {
    ph.faces = nullptr;
    ph.edges = nullptr;
    ph.vertices = nullptr;
    releasePool(ph.facePool);
    releasePool(ph.edgePool);
    releasePool(ph.vertexPool);
    ph.edgeCount = 0;
}

void ConvexHull3D::reserveRecords(Polyhedron& ph, int points) {
    if (points < 4) return;
    // The slack covers the cone an insertion builds before it frees the
    // region it replaces.
    const size_t n = static_cast<size_t>(points);
    reservePool(ph.vertexPool, n + 8);
    reservePool(ph.edgePool, 3 * n + 64);
    reservePool(ph.facePool, 2 * n + 64);
}

int ConvexHull3D::isUnmarked(int kind, const void* record, int value) {
    switch (kind) {
        case 0:
            return static_cast<const Vertex*>(record)->mark != value ? 1 : 0;
        case 1:
            return static_cast<const Edge*>(record)->state != value ? 1 : 0;
        default:
            return static_cast<const Face*>(record)->state != value ? 1 : 0;
    }
}

void ConvexHull3D::deleteRecords(Polyhedron& ph, RecordTest test, int value) {
    if (test == nullptr) {
        clear(ph);
        return;
    }
    for (Face* f = ph.faces; f != nullptr;) {
        Face* n = f->next;
        if (test(2, f, value) == 1) freeFace(ph, f);
        f = n;
    }
    for (Edge* e = ph.edges; e != nullptr;) {
        Edge* n = e->next;
        if (test(1, e, value) == 1) freeEdge(ph, e);
        e = n;
    }
    for (Vertex* v = ph.vertices; v != nullptr;) {
        Vertex* n = v->next;
        if (test(0, v, value) == 1) freeVertex(ph, v);
        v = n;
    }
}

void ConvexHull3D::markReachable(Edge* edge, int value) {
    std::vector<Edge*> stack;
    stack.push_back(edge);
    while (!stack.empty()) {
        Edge* e = stack.back();
        stack.pop_back();
        if (e == nullptr || e->state == value) continue;
        e->state = value;
        if (e->leftFace != nullptr) e->leftFace->state = value;
        if (e->rightFace != nullptr) e->rightFace->state = value;
        if (e->origin != nullptr) e->origin->mark = value;
        if (e->destination != nullptr) e->destination->mark = value;
        stack.push_back(e->rightPrev);
        stack.push_back(e->leftPrev);
    }
}

int ConvexHull3D::computeFaceNormal(Face* face, int bits) {
    if (face == nullptr || face->edge == nullptr) return 0;
    Edge* e0 = face->edge;
    if (e0->leftFace != face && e0->rightFace != face) return 0;
    const int s0 = sideOf(e0, face);
    const Vertex* a = startOn(e0, s0);
    const Vertex* b = endOn(e0, s0);
    if (a == nullptr || b == nullptr) return 0;
    double ab[3];
    sub3(xyz(b), xyz(a), ab);
    Edge* e = predecessorOn(e0, s0);
    // Any walk is bounded by the edge records a face can have; a broken
    // cycle stops at its first missing link.
    for (int steps = 0; e != nullptr && e != e0 && steps < 1 << 30; ++steps) {
        if (e->leftFace != face && e->rightFace != face) return 0;
        const int s = sideOf(e, face);
        const Vertex* c = startOn(e, s);
        if (c == nullptr) return 0;
        double ac[3], n[3];
        sub3(xyz(c), xyz(a), ac);
        cross(ab, ac, n);
        if (normalizeVector(3, n, 1, bits)) {
            face->normal[0] = n[0];
            face->normal[1] = n[1];
            face->normal[2] = n[2];
            takePlanePoint(face);
            return 1;
        }
        e = predecessorOn(e, s);
    }
    return 0;
}

int ConvexHull3D::countRecords(const Polyhedron& ph, int* vertices, int* edges, int* faces) {
    int nv = 0, ne = 0, nf = 0;
    for (const Vertex* v = ph.vertices; v != nullptr; v = v->next) ++nv;
    for (const Edge* e = ph.edges; e != nullptr; e = e->next) ++ne;
    for (const Face* f = ph.faces; f != nullptr; f = f->next) ++nf;
    if (vertices != nullptr) *vertices = nv;
    if (edges != nullptr) *edges = ne;
    if (faces != nullptr) *faces = nf;
    return nf;
}

// ---- Predicates ----

int ConvexHull3D::pointsCoincide(const double* p, const double* q, int bits) {
    double d[3];
    sub3(p, q, d);
    return normalizeVector(3, d, 1, bits) ? 0 : 1;
}

int ConvexHull3D::pointsCollinear(const double* a, const double* b, const double* p, int bits) {
    double ab[3], ap[3], c[3];
    sub3(b, a, ab);
    sub3(p, a, ap);
    cross(ab, ap, c);
    return toleranceSign(bits, c[0]) == 0 && toleranceSign(bits, c[1]) == 0 && toleranceSign(bits, c[2]) == 0
               ? 1
               : 0;
}

int ConvexHull3D::sideOfPlane(const double* p, const double* v, const double* n, int bits) {
    const double d = (p[0] - v[0]) * n[0] + (p[1] - v[1]) * n[1] + (p[2] - v[2]) * n[2];
    return toleranceSign(bits, d);
}

// ---- Hull object ----

int ConvexHull3D::addInputPoint(ConvexHull3D& hull, const double xyz3[3]) {
    if (xyz3 == nullptr) return 0;
    try {
        // The array grows 32 entries at a time as far as callers see; its
        // storage grows geometrically underneath, so n points cost O(n).
        hull.points.insert(hull.points.end(), xyz3, xyz3 + 3);
        if (hull.count + 1 >= hull.capacity) hull.capacity += 32;
    } catch (...) {
        return 0;
    }
    ++hull.count;
    return 1;
}

bool ConvexHull3D::reserveInputPoints(ConvexHull3D& hull, int n) {
    if (n < 0) return false;
    try {
        hull.points.reserve(hull.points.size() + 3 * static_cast<size_t>(n));
    } catch (...) {
        return false;
    }
    return true;
}

int ConvexHull3D::isInputCoplanar(const ConvexHull3D& hull, int bits) {
    if (hull.count < 4) return 0;
    // The points read in place, each with weight 1.
    PlaneMoments moments;
    for (int i = 0; i < hull.count; ++i) moments.add(&hull.points[3 * static_cast<size_t>(i)]);
    return arePointsPlanar(moments, bits) ? 1 : 0;
}

int ConvexHull3D::isPolyhedronCoplanar(const Polyhedron& ph, int bits) {
    try {
        std::vector<double> h;
        for (const Vertex* v = ph.vertices; v != nullptr; v = v->next) {
            h.insert(h.end(), {v->x, v->y, v->z, 1.0});
        }
        if (h.empty()) return 0;
        const int n = static_cast<int>(h.size() / 4);
        // Three points or fewer always lie in one plane.
        if (n < 4) return 1;
        double c[3], u[3], w[3];
        return fitPlaneToPoints(n, h.data(), 4, c, u, w, bits) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void ConvexHull3D::destroy(ConvexHull3D& hull) {
    LargeVector<double>().swap(hull.points);
    clear(hull.polyhedron);
    hull.count = hull.capacity = 0;
    hull.flat = 0;
}

// ---- First triangle ----

int ConvexHull3D::initTriangle(ConvexHull3D& hull, int bits, std::vector<int>* lost) {
    Polyhedron& ph = hull.polyhedron;
    clear(ph);
    const int n = hull.count;
    if (n < 3) return 0;
    const double* pts = hull.points.data();
    auto at = [&](int i) { return pts + 3 * i; };
    int a = 0, b = -1, c = -1;
    std::vector<int> passed;  // skipped or replaced before C
    int i = 1;
    for (; i < n && b < 0; ++i) {
        if (pointsCoincide(at(a), at(i), bits) == 1) {
            passed.push_back(i);
            continue;
        }
        b = i;
    }
    for (; i < n && c < 0; ++i) {
        const double* p = at(i);
        if (pointsCoincide(at(a), p, bits) == 1 || pointsCoincide(at(b), p, bits) == 1) {
            passed.push_back(i);
            continue;
        }
        if (pointsCollinear(at(a), at(b), p, bits) == 1) {
            double ab[3], ap[3];
            sub3(at(b), at(a), ab);
            sub3(p, at(a), ap);
            if (ap[0] * ap[0] + ap[1] * ap[1] + ap[2] * ap[2] >
                ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2]) {
                passed.push_back(b);
                b = i;
            } else {
                passed.push_back(i);
            }
            continue;
        }
        c = i;
    }
    if (b < 0 || c < 0) return 0;
    if (lost != nullptr) {
        // The points on the far side of A from B would never reach the hull.
        double ab[3];
        sub3(at(b), at(a), ab);
        std::vector<int> far;
        for (int k : passed) {
            double ap[3];
            sub3(at(k), at(a), ap);
            if (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2] < 0.0) far.push_back(k);
        }
        std::sort(far.begin(), far.end());
        lost->swap(far);
    }
    Vertex* v1 = newVertex(ph);
    Vertex* v2 = v1 != nullptr ? newVertex(ph) : nullptr;
    Vertex* v3 = v2 != nullptr ? newVertex(ph) : nullptr;
    Edge* e1 = v3 != nullptr ? newEdge(ph) : nullptr;
    Edge* e2 = e1 != nullptr ? newEdge(ph) : nullptr;
    Edge* e3 = e2 != nullptr ? newEdge(ph) : nullptr;
    Face* f1 = e3 != nullptr ? newFace(ph) : nullptr;
    Face* f2 = f1 != nullptr ? newFace(ph) : nullptr;
    if (f2 == nullptr) {
        clear(ph);
        return -1;
    }
    const double* A = at(a);
    const double* B = at(b);
    const double* C = at(c);
    v1->x = A[0], v1->y = A[1], v1->z = A[2];
    v2->x = B[0], v2->y = B[1], v2->z = B[2];
    v3->x = C[0], v3->y = C[1], v3->z = C[2];
    auto link = [&](Edge* e, Vertex* o, Vertex* d, Edge* lp, Edge* rp) {
        e->origin = o;
        e->destination = d;
        e->leftPrev = lp;
        e->rightPrev = rp;
        e->leftFace = f1;
        e->rightFace = f2;
    };
    link(e1, v1, v2, e3, e2);
    link(e2, v2, v3, e1, e3);
    link(e3, v3, v1, e2, e1);
    v1->edge = v2->edge = e1;
    v3->edge = e2;
    f1->edge = f2->edge = e1;
    double ab[3], ac[3], nn[3];
    sub3(B, A, ab);
    sub3(C, A, ac);
    cross(ab, ac, nn);
    if (!normalizeVector(3, nn, 1, bits)) {
        clear(ph);
        return -3;
    }
    for (int k = 0; k < 3; ++k) {
        f1->normal[k] = nn[k];
        f2->normal[k] = -nn[k];
    }
    takePlanePoint(f1);
    takePlanePoint(f2);
    hull.flat = 1;
    return c + 1;
}

// ---- Insertion ----

namespace {

// A walk along the edge cycle of a face.
struct CycleWalk {
    Face* face;
    Edge* first;
    Edge* edge;
    int steps;
};

// The scratch lists of one insertion, kept between insertions.
struct Workspace {
    std::vector<Face*> region;     // faces the point replaces
    std::vector<Face*> tested;     // faces found behind while growing
    std::vector<Edge*> horizon;    // edges between the region and the rest
    std::vector<Edge*> interior;   // edges with both faces in the region
    std::vector<Vertex*> inner;    // vertices only the region touches
    std::vector<Face*> cone;       // faces made for the point
    std::vector<Edge*> coneEdges;  // edges made for the point
    std::vector<CycleWalk> walks;  // face cycles walked side by side
    std::vector<Face*> around;     // the faces found across them
    const int* runs = nullptr;     // the conflict store, when there is one
};

// Fetches what a face brings into the region: its edges and the run of its
// waiting points.
inline void prefetchJoining(const int* runs, const Face* f) {
    __builtin_prefetch(f->edge);
    if (f->others[0] != nullptr) __builtin_prefetch(f->others[0]);
    if (f->others[1] != nullptr) __builtin_prefetch(f->others[1]);
    if (runs != nullptr && f->conflictCount > 0) __builtin_prefetch(runs + f->conflicts);
}

// Fetches the faces around a triangle and the ends of its edges, once its
// edges are at hand.
inline void prefetchAround(const Face* f) {
    for (const Edge* e : {f->edge, f->others[0], f->others[1]}) {
        if (e == nullptr) return;
        const Face* g = e->leftFace == f ? e->rightFace : e->leftFace;
        if (g != nullptr) prefetchFace(g);
        __builtin_prefetch(e->origin);
        __builtin_prefetch(e->destination);
    }
}

// Fetches a vertex's coordinates and walk stamp.
inline void prefetchVertex(const Vertex* v) {
    if (v == nullptr) return;
    __builtin_prefetch(v);
    __builtin_prefetch(&v->stamp);
}

// The face across an edge of f, fetched for its test, with what the
// replacement that follows reads of the edge: its ends and its serial.
inline Face* across(Edge* e, const Face* f, std::vector<Face*>& around) {
    Face* g = faceOn(e, 1 - sideOf(e, f));
    if (g == nullptr) return nullptr;
    prefetchFace(g);
    __builtin_prefetch(&e->serial);
    prefetchVertex(e->origin);
    prefetchVertex(e->destination);
    around.push_back(g);
    return g;
}

// Whether a face's `others` with its `edge` make its whole cycle; checked on
// the three edges read side by side, so the walk can trust them.
inline bool isTriangleCycle(const Face* f) {
    Edge* const cycle[3] = {f->edge, f->others[0], f->others[1]};
    if (cycle[1] == nullptr || cycle[2] == nullptr) return false;
    for (int i = 0; i < 3; ++i) {
        const Edge* e = cycle[i];
        if (e->leftFace != f && e->rightFace != f) return false;
        if (predecessorOn(e, sideOf(e, f)) != cycle[(i + 1) % 3]) return false;
    }
    return true;
}

// How a region growth marks the faces it meets. The insertion's own growth
// marks in `removed` and `state`, which the replacement reads; a growth run
// ahead of its insertion marks in `probe` alone, with its own tag, and stops
// where another growth run ahead has marked a face first.
struct InsertionMarks {
    bool foreign(const Face*) const { return false; }
    bool seen(const Face* g) const { return g->removed || g->state == 1; }
    void start(Face* f) const { f->removed = true; }
    void behind(Face* g) const { g->state = 1; }
    void join(Face* g, int side) const {
        g->state = side == 0 ? 2 : 3;
        g->removed = true;
    }
};

struct AheadMarks {
    static constexpr unsigned char kTag = 0x3f, kBehind = 0x40, kInPlane = 0x80, kSees = 0xc0;
    unsigned char tag;  // 1 to kTag
    bool foreign(const Face* g) const { return g->probe != 0 && (g->probe & kTag) != tag; }
    bool seen(const Face* g) const { return g->probe != 0; }
    void start(Face* f) const { f->probe = static_cast<unsigned char>(tag | kSees); }
    void behind(Face* g) const { g->probe = static_cast<unsigned char>(tag | kBehind); }
    void join(Face* g, int side) const {
        g->probe = static_cast<unsigned char>(tag | (side == 0 ? kInPlane : kSees));
    }
};

// The lists of one region growth.
struct Growth {
    std::vector<Face*>& region;
    std::vector<Face*>& tested;
    std::vector<CycleWalk>& walks;
    std::vector<Face*>& around;
    const int* runs;
    bool anyInPlane;
};

// Grows the region from the faces already in it across the faces that see
// the point or hold it in their plane. Faces found behind are marked so.
// The region found does not depend on the order of the walk, so it grows a
// generation at a time: the edges of all faces that joined last are read
// side by side (a triangle's all at once, any other face's one step of its
// cycle in turn), so that they are fetched together (readEdges); the faces
// across them are fetched as they are found and tested once every face is
// done (testAround). Growths that do not meet can so advance side by side.
template <class Marks>
int startGrowth(Growth& g, const Marks& marks) {
    g.walks.clear();
    for (Face* f : g.region) {
        if (f->edge == nullptr) return -11;
        marks.start(f);
        g.walks.push_back({f, f->edge, f->edge, 0});
    }
    return 1;
}

int readEdges(Growth& g) {
    auto& walks = g.walks;
    auto& around = g.around;
    around.clear();
    size_t live = 0;
    for (const CycleWalk& k : walks) {
        Face* f = k.face;
        if (!isTriangleCycle(f)) {
            walks[live++] = k;
            continue;
        }
        for (Edge* e : {k.first, f->others[0], f->others[1]})
            if (across(e, f, around) == nullptr) return -21;
    }
    while (live > 0) {
        size_t kept = 0;
        for (size_t i = 0; i < live; ++i) {
            CycleWalk k = walks[i];
            if (across(k.edge, k.face, around) == nullptr) return -21;
            Edge* e = predecessorOn(k.edge, sideOf(k.edge, k.face));
            if (e == nullptr) return -21;
            if (e == k.first || ++k.steps >= (1 << 30)) continue;
            __builtin_prefetch(e);
            k.edge = e;
            walks[kept++] = k;
        }
        live = kept;
    }
    walks.clear();
    return 1;
}

// 1, or 0 when a face another growth marked stops this one.
template <class Marks>
int testAround(Growth& w, const Marks& marks, const double* p, int bits) {
    for (Face* g : w.around) {
        if (marks.foreign(g)) return 0;
        if (marks.seen(g)) continue;
        const int side = ConvexHull3D::sideOfPlane(p, g->point, g->normal, bits);
        if (side < 0) {
            marks.behind(g);
            w.tested.push_back(g);
            continue;
        }
        Edge* e = g->edge;
        if (e == nullptr) return -11;
        prefetchJoining(w.runs, g);
        marks.join(g, side);
        if (side == 0) w.anyInPlane = true;
        w.region.push_back(g);
        w.walks.push_back({g, e, e, 0});
    }
    return 1;
}

int growRegion(Workspace& w, const double* p, int bits, bool* anyInPlane) {
    Growth g{w.region, w.tested, w.walks, w.around, w.runs, *anyInPlane};
    const InsertionMarks marks;
    int r = startGrowth(g, marks);
    while (r == 1 && !g.walks.empty()) {
        r = readEdges(g);
        if (r == 1) r = testAround(g, marks, p, bits);
    }
    *anyInPlane = g.anyInPlane;
    return r;
}

}  // namespace

namespace {

// Replaces the region (faces with `removed` set) by the cone from p:
// horizon, hole walk, cone, coplanar merge and the removal of what the
// point hides. `literal` sweeps the whole structure; otherwise the removed
// records are freed where they are.
int replaceRegion(ConvexHull3D& hull, Workspace& w, const double* p, bool anyInPlane, bool literal,
                  int bits) {
    Polyhedron& ph = hull.polyhedron;
    const int bound = ph.edgeCount + 1;
    w.horizon.clear();
    w.interior.clear();
    w.inner.clear();
    w.cone.clear();
    w.coneEdges.clear();
    // Horizon edges (state 4) and interior edges (state 5). The neighbours
    // in the lists of what will be freed are fetched for the unlinking.
    for (Face* f : w.region) {
        if (!literal) {
            __builtin_prefetch(f->next);
            __builtin_prefetch(f->previous);
        }
        Edge* e0 = f->edge;
        if (e0 == nullptr) return -11;
        Edge* e = e0;
        int steps = 0;
        do {
            if (e->leftFace == nullptr || e->rightFace == nullptr) return -21;
            const int s = sideOf(e, f);
            Face* g = faceOn(e, 1 - s);
            if (!g->removed) {
                e->state = 4;
                w.horizon.push_back(e);
            } else {
                e->state = 5;
                if (s == 0) {
                    w.interior.push_back(e);
                    if (!literal) {
                        __builtin_prefetch(e->next);
                        __builtin_prefetch(e->previous);
                    }
                }
            }
            e = predecessorOn(e, s);
            if (e == nullptr) return -21;
            if (++steps > bound) return -35;
        } while (e != e0);
    }
    if (w.horizon.empty()) return -22;
    // The first horizon edge in list order is the newest.
    Edge* h0 = w.horizon[0];
    for (Edge* e : w.horizon)
        if (e->serial > h0->serial) h0 = e;
    // The vertices no kept face touches.
    const std::uint64_t onHorizon = ++ph.stamps;
    for (Edge* e : w.horizon) {
        if (e->origin == nullptr || e->destination == nullptr) return -12;
        e->origin->stamp = e->destination->stamp = onHorizon;
    }
    if (!literal) {
        const std::uint64_t seen = ++ph.stamps;
        for (Edge* e : w.interior) {
            for (Vertex* v : {e->origin, e->destination}) {
                if (v != nullptr && v->stamp != onHorizon && v->stamp != seen) {
                    v->stamp = seen;
                    w.inner.push_back(v);
                }
            }
        }
    }

    Vertex* nv = ConvexHull3D::newVertex(ph);
    if (nv == nullptr) return -23;
    nv->x = p[0], nv->y = p[1], nv->z = p[2];

    // Hole walk: link the horizon edges into one cycle through the
    // predecessors of their open sides.
    const std::uint64_t walked = ++ph.stamps;
    size_t visited = 0;
    for (Edge* h = h0;;) {
        if (h->state != 4) return -31;
        if (h->leftFace == nullptr || h->rightFace == nullptr) return -32;
        const int r = h->rightFace->removed ? 1 : 0;
        Vertex* d = r == 0 ? h->origin : h->destination;
        if (d == nullptr) return -32;
        if (d->stamp == walked) return -35;
        d->stamp = walked;
        if (++visited > w.horizon.size()) return -35;
        Edge* e = h;
        Edge* f = nullptr;
        for (int steps = 0;; ++steps) {
            if (steps > bound) return -33;
            const int i = d == e->origin ? 0 : 1;
            f = predecessorOn(e, i);
            if (f == nullptr) return -33;
            if (f == h) return -34;
            if (e != h) {
                if (i == 0) {
                    e->origin = nullptr;
                    e->leftPrev = nullptr;
                    e->leftFace = nullptr;
                } else {
                    e->destination = nullptr;
                    e->rightPrev = nullptr;
                    e->rightFace = nullptr;
                }
            }
            if (f->state == 4) break;
            e = f;
        }
        if (r == 0) {
            h->leftFace->edge = nullptr;
            h->leftFace = nullptr;
            h->leftPrev = f;
        } else {
            h->rightFace->edge = nullptr;
            h->rightFace = nullptr;
            h->rightPrev = f;
        }
        d->edge = h;
        if (f == h0) break;
        h = f;
    }
    if (visited != w.horizon.size()) return -35;

    // Cone.
    Edge* g = ConvexHull3D::newEdge(ph);
    if (g == nullptr) return -41;
    w.coneEdges.push_back(g);
    Edge* first = g;
    g->destination = nv;
    nv->edge = g;
    for (Edge* h = h0;;) {
        const int r = h->leftFace != nullptr ? 1 : 0;
        Edge* succ = predecessorOn(h, r);
        if (succ == nullptr) return -31;
        Face* m = ConvexHull3D::newFace(ph);
        if (m == nullptr) return -42;
        w.cone.push_back(m);
        Edge* t = first;
        if (succ != h0) {
            t = ConvexHull3D::newEdge(ph);
            if (t == nullptr) return -43;
            w.coneEdges.push_back(t);
        }
        g->origin = r == 0 ? h->destination : h->origin;
        g->leftPrev = h;
        g->leftFace = m;
        m->edge = g;
        m->others[0] = h;
        m->others[1] = t;
        if (r == 0) {
            h->leftPrev = t;
            h->leftFace = m;
        } else {
            h->rightPrev = t;
            h->rightFace = m;
        }
        t->destination = nv;
        t->rightPrev = g;
        t->rightFace = m;
        if (ConvexHull3D::computeFaceNormal(m, bits) != 1) return -44;
        g = t;
        if (succ == h0) break;
        h = succ;
    }

    // Coplanar merge around the new vertex.
    if (anyInPlane) {
        Edge* l = nv->edge;
        if (l == nullptr) return -51;
        Edge* m = nullptr;
        for (int steps = 0;; ++steps) {
            if (steps > bound + static_cast<int>(w.coneEdges.size())) return -53;
            int i;
            if (l->origin == nv)
                i = 0;
            else if (l->destination == nv)
                i = 1;
            else
                return -52;
            Edge* o = predecessorOn(l, i);
            if (o == nullptr) return -53;
            Face* t = faceOn(l, 1 - i);
            if (t == nullptr) return -54;
            Vertex* u = o->origin == nv ? o->destination : o->origin;
            if (u == nullptr) return -55;
            if (ConvexHull3D::sideOfPlane(xyz(u), xyz(nv), t->normal, bits) == 0) {
                if (ConvexHull3D::mergeFacesAcrossEdge(l) != 1) return -56;
            } else if (m == nullptr) {
                m = l;
            }
            if (o == m) break;
            l = o;
        }
    }

    // Removal of what the point hides.
    if (literal) {
        for (Vertex* v = ph.vertices; v != nullptr; v = v->next) v->mark = 0;
        ConvexHull3D::markReachable(nv->edge, kSwept);
        ConvexHull3D::deleteRecords(ph, ConvexHull3D::isUnmarked, kSwept);
    } else {
        for (Face* f : w.region) ConvexHull3D::freeFace(ph, f);
        for (Edge* e : w.interior) ConvexHull3D::freeEdge(ph, e);
        for (Vertex* v : w.inner) ConvexHull3D::freeVertex(ph, v);
        for (Face* f : w.tested) f->state = kSwept;
        for (Edge* e : w.horizon) e->state = kSwept;
        nv->mark = kSwept;
        size_t kept = 0;
        for (Edge* e : w.coneEdges) {
            if (e->origin == nullptr && e->destination == nullptr) {
                ConvexHull3D::freeEdge(ph, e);
            } else {
                e->state = kSwept;
            }
        }
        for (Face* f : w.cone) {
            if (f->edge == nullptr) {
                ConvexHull3D::freeFace(ph, f);
            } else {
                f->state = kSwept;
                w.cone[kept++] = f;
            }
        }
        w.cone.resize(kept);
    }
    w.region.clear();
    w.tested.clear();
    hull.flat = 0;
    return 1;
}

// Classifies every face (state 1, 2, 3) and every edge; the region grows
// from every face that sees the point strictly. 2 when every face holds the
// point in its plane, 0 when none sees it strictly, else 1.
int classifyAll(ConvexHull3D& hull, Workspace& w, const double* p, int bits, bool* anyInPlane) {
    bool allInPlane = true, anyVisible = false;
    w.region.clear();
    w.tested.clear();
    for (Face* f = hull.polyhedron.faces; f != nullptr; f = f->next) {
        if (f->edge == nullptr) return -11;
        if (f->edge->origin == nullptr) return -12;
        takePlanePoint(f);
        const int s = ConvexHull3D::sideOfPlane(p, f->point, f->normal, bits);
        f->state = s < 0 ? 1 : s == 0 ? 2 : 3;
        f->removed = false;
        if (s != 0) allInPlane = false;
        if (s > 0) {
            anyVisible = true;
            w.region.push_back(f);
        }
    }
    for (Edge* e = hull.polyhedron.edges; e != nullptr; e = e->next) e->state = 5;
    if (allInPlane) return 2;
    if (!anyVisible) return 0;
    // Faces in the point's plane that the growth does not reach stay.
    const int grown = growRegion(w, p, bits, anyInPlane);
    if (grown < 0) return grown;
    for (Face* f = hull.polyhedron.faces; f != nullptr; f = f->next)
        if (!f->removed) f->state = 1;
    return 1;
}

int insertLiteral(ConvexHull3D& hull, Workspace& w, const double* p, int bits) {
    if (hull.polyhedron.faces == nullptr || p == nullptr) return -1;
    bool anyInPlane = false;
    const int c = classifyAll(hull, w, p, bits, &anyInPlane);
    if (c < 0) return c;
    if (c == 2) return ConvexHull3D::Compute2D(hull, p, bits);
    if (c == 0) return 0;
    return replaceRegion(hull, w, p, anyInPlane, true, bits);
}

}  // namespace

int ConvexHull3D::addPoint(ConvexHull3D& hull, const double* p, int bits) {
    Workspace w;
    try {
        return insertLiteral(hull, w, p, bits);
    } catch (...) {
        return -1;
    }
}

int ConvexHull3D::mergeFacesAcrossEdge(Edge* l) {
    Face* p = l->leftFace;
    Face* q = l->rightFace;
    if (p == nullptr) return -1;
    if (q == nullptr) return -2;
    if (p == q) return -3;
    Edge* lp = l->leftPrev;
    Edge* rp = l->rightPrev;
    if (lp == nullptr) return -100;
    if (lp->leftFace == p && lp->rightFace == q) return -101;
    if (lp->leftFace == q && lp->rightFace == p) return -102;
    if (rp == nullptr) return -103;
    if (rp->leftFace == p && rp->rightFace == q) return -104;
    if (rp->leftFace == q && rp->rightFace == p) return -105;
    // A face cycle is never longer than the edges of both faces; walks stop
    // at a generous bound instead of running on.
    const int bound = 1 << 30;
    // The successor of l on q takes l's left predecessor.
    {
        Edge* e = rp;
        int steps = 0;
        for (;;) {
            if (e->leftFace != q && e->rightFace != q) return -11;
            const int s = sideOf(e, q);
            Edge* pe = predecessorOn(e, s);
            if (pe == nullptr) return -11;
            if (pe == l) {
                if (s == 0)
                    e->leftPrev = lp;
                else
                    e->rightPrev = lp;
                break;
            }
            e = pe;
            if (e == rp || ++steps > bound) return -10;
        }
    }
    // p's cycle moves to q; the successor of l on p takes l's right predecessor.
    {
        Edge* e = lp;
        bool found = false;
        int steps = 0;
        while (e != l) {
            if (e->leftFace != p && e->rightFace != p) return -21;
            const int s = sideOf(e, p);
            Edge* pe = predecessorOn(e, s);
            if (pe == nullptr) return -21;
            if (s == 0)
                e->leftFace = q;
            else
                e->rightFace = q;
            if (pe == l) {
                if (s == 0)
                    e->leftPrev = rp;
                else
                    e->rightPrev = rp;
                found = true;
            }
            e = pe;
            if (++steps > bound) return -21;
        }
        if (!found) return -20;
    }
    if (l->origin != nullptr && l->origin->edge == l) l->origin->edge = lp;
    if (l->destination != nullptr && l->destination->edge == l) l->destination->edge = rp;
    if (q->edge == l) {
        q->edge = rp;
        takePlanePoint(q);
    }
    q->others[0] = q->others[1] = nullptr;
    p->others[0] = p->others[1] = nullptr;
    p->edge = nullptr;
    l->origin = l->destination = nullptr;
    l->leftPrev = l->rightPrev = nullptr;
    l->leftFace = l->rightFace = nullptr;
    l->state = 0;
    return 1;
}

// ---- Planar fall-back ----

int ConvexHull3D::Compute2D(ConvexHull3D& hull, const double* p, int bits) {
    Polyhedron& ph = hull.polyhedron;
    if (ph.vertices == nullptr) return -101;
    std::vector<double> pts;
    std::vector<double> flat2;
    try {
        for (const Vertex* v = ph.vertices; v != nullptr; v = v->next)
            pts.insert(pts.end(), {v->x, v->y, v->z});
        pts.insert(pts.end(), {p[0], p[1], p[2]});
    } catch (...) {
        return -102;
    }
    const int n = static_cast<int>(pts.size() / 3);
    const double* o = pts.data();
    double axis[3] = {0, 0, 0};
    bool found = false;
    for (int i = 1; i < n && !found; ++i) {
        if (pointsCoincide(o, &pts[3 * i], bits) == 0) {
            sub3(&pts[3 * i], o, axis);
            found = true;
        }
    }
    if (!found) return -104;
    double second[3];
    cross(ph.faces->normal, axis, second);
    normalizeVector(3, axis, 1, bits);
    normalizeVector(3, second, 1, bits);
    try {
        flat2.resize(2 * static_cast<size_t>(n));
    } catch (...) {
        return -103;
    }
    for (int i = 0; i < n; ++i) {
        double d[3];
        sub3(&pts[3 * i], o, d);
        flat2[2 * i] = d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2];
        flat2[2 * i + 1] = d[0] * second[0] + d[1] * second[1] + d[2] * second[2];
    }
    double normal[3] = {ph.faces->normal[0], ph.faces->normal[1], ph.faces->normal[2]};
    int hullCount = 0;
    int* indices = nullptr;
    const int r = CH2_computeConvexHull2D(n, reinterpret_cast<const double(*)[2]>(flat2.data()), bits,
                                          &hullCount, &indices);
    hull.flat = 1;
    if (r != 1 || hullCount < 3) {
        std::free(indices);
        return -106;
    }
    clear(ph);
    Face* f1 = newFace(ph);
    Face* f2 = f1 != nullptr ? newFace(ph) : nullptr;
    std::vector<Vertex*> vs;
    std::vector<Edge*> es;
    bool ok = f2 != nullptr;
    try {
        for (int j = 0; ok && j < hullCount; ++j) {
            Vertex* v = newVertex(ph);
            Edge* e = v != nullptr ? newEdge(ph) : nullptr;
            if (e == nullptr) {
                ok = false;
                break;
            }
            const double* q = &pts[3 * indices[j]];
            v->x = q[0], v->y = q[1], v->z = q[2];
            vs.push_back(v);
            es.push_back(e);
        }
    } catch (...) {
        ok = false;
    }
    std::free(indices);
    if (!ok) {
        clear(ph);
        return -105;
    }
    const int m = hullCount;
    for (int j = 0; j < m; ++j) {
        Edge* e = es[j];
        e->origin = vs[j];
        e->destination = vs[(j + 1) % m];
        e->leftFace = f1;
        e->rightFace = f2;
        e->leftPrev = es[(j + m - 1) % m];
        e->rightPrev = es[(j + 1) % m];
        vs[j]->edge = e;
    }
    f1->edge = f2->edge = es[0];
    computeFaceNormal(f1, bits);
    computeFaceNormal(f2, bits);
    (void)normal;
    return 1;
}

// ---- Planar hull ----

namespace {

using Point2 = const double (*)[2];

int findExtremePoint(int n, Point2 pts, int kind) {
    int best = 0;
    for (int i = 1; i < n; ++i) {
        const double x = pts[i][0], y = pts[i][1];
        const double bx = pts[best][0], by = pts[best][1];
        bool better = false;
        switch (kind) {
            case 0:
                better = y < by || (y == by && x > bx);
                break;
            case 1:
                better = x > bx || (x == bx && y < by);
                break;
            case 2:
                better = y > by || (y == by && x < bx);
                break;
            default:
                better = x < bx || (x == bx && y > by);
                break;
        }
        if (better) best = i;
    }
    return best;
}

void collectRightSide(int a, int b, const std::vector<int>& set, Point2 pts, int bits,
                      std::vector<int>& out) {
    out.clear();
    double d[2] = {pts[b][0] - pts[a][0], pts[b][1] - pts[a][1]};
    normalizeVector(2, d, 1, bits);
    for (int q : set) {
        if (q == a || q == b) continue;
        double v[2] = {pts[q][0] - pts[a][0], pts[q][1] - pts[a][1]};
        normalizeVector(2, v, 1, bits);
        const double c = d[0] * v[1] - v[0] * d[1];
        if (toleranceSign(bits, c) < 0) out.push_back(q);
    }
}

int findFarthestPoint(int a, int b, const std::vector<int>& set, Point2 pts, int bits) {
    double n[2] = {pts[b][1] - pts[a][1], pts[a][0] - pts[b][0]};
    normalizeVector(2, n, 1, bits);
    int best = -1;
    double bestValue = 0.0;
    for (int q : set) {
        if (q == a || q == b) continue;
        const double value = (pts[q][0] - pts[a][0]) * n[0] + (pts[q][1] - pts[a][1]) * n[1];
        if (best < 0 || value > bestValue) {
            best = q;
            bestValue = value;
        }
    }
    return best;
}

// Appends the hull vertices from a up to, not including, b; an explicit
// stack in place of the recursion keeps deep chains off the call stack.
void buildChain(int a, int b, std::vector<int> set, Point2 pts, int bits, std::vector<int>& out) {
    struct Task {
        int a, b;
        std::vector<int> set;
    };
    std::vector<Task> stack;
    stack.push_back({a, b, std::move(set)});
    std::vector<int> left, right;
    while (!stack.empty()) {
        Task t = std::move(stack.back());
        stack.pop_back();
        const int c = t.set.empty() ? -1 : findFarthestPoint(t.a, t.b, t.set, pts, bits);
        if (c < 0) {
            out.push_back(t.a);
            continue;
        }
        collectRightSide(t.a, c, t.set, pts, bits, left);
        collectRightSide(c, t.b, t.set, pts, bits, right);
        stack.push_back({c, t.b, right});
        stack.push_back({t.a, c, left});
    }
}

}  // namespace

int ConvexHull3D::CH2_computeConvexHull2D(int n, const double (*points)[2], int bits, int* hullCount,
                                          int** hullIndices) {
    if (hullCount != nullptr) *hullCount = 0;
    if (hullIndices != nullptr) *hullIndices = nullptr;
    if (n < 1 || points == nullptr || hullCount == nullptr || hullIndices == nullptr) return 0;
    try {
        const int a = findExtremePoint(n, points, 0);
        const int b = findExtremePoint(n, points, 2);
        std::vector<int> all(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) all[i] = i;
        std::vector<int> chain, side;
        collectRightSide(a, b, all, points, bits, side);
        buildChain(a, b, side, points, bits, chain);
        collectRightSide(b, a, all, points, bits, side);
        buildChain(b, a, side, points, bits, chain);
        auto* out = static_cast<int*>(std::malloc(sizeof(int) * (chain.empty() ? 1 : chain.size())));
        if (out == nullptr) return -3;
        for (size_t i = 0; i < chain.size(); ++i) out[i] = chain[i];
        *hullCount = static_cast<int>(chain.size());
        *hullIndices = out;
        return 1;
    } catch (...) {
        return -3;
    }
}

// ---- Compute ----

namespace {

// The planes of the faces pending points may wait on, copied together so
// that testing many points against them stays in the cache.
struct FacePlane {
    double v[3];
    double n[3];
    Face* face;
};

void preparePlanes(const std::vector<Face*>& faces, std::vector<FacePlane>& planes) {
    planes.clear();
    for (Face* g : faces)
        planes.push_back({{g->point[0], g->point[1], g->point[2]}, {g->normal[0], g->normal[1], g->normal[2]}, g});
}

// Conflict lists: each pending point waits on one face it sees strictly.
// A point's place in the insertion order holds its coordinates with its
// owner; a face's points are one run of places in a common store, so that
// the points of the faces an insertion removes are read in sequence and
// fetched side by side rather than one after another along links.
struct Waiting {
    double xyz[3];
    ConvexHull3D::Face* owner;
};

class ConflictLists {
public:
    explicit ConflictLists(ConvexHull3D::LargeVector<Waiting>& pending) : pending_(pending) {
        // Runs of removed faces stay behind as garbage until the store
        // passes its limit; then the other store takes the live runs only
        // (at most one entry per pending point). Both are sized once, so
        // neither grows nor is made anew.
        const long long total = static_cast<long long>(pending.size());
        limit_ = static_cast<size_t>(std::min<long long>(3 * total + 1024, 0x7fffffff));
        runs_.reserve(limit_);
        kept_.reserve(limit_);
    }

    const double* point(int position) const { return pending_[static_cast<size_t>(position)].xyz; }
    const int* runs() const { return runs_.data(); }
    Face* owner(int position) const { return pending_[static_cast<size_t>(position)].owner; }

    // The places after `current` that wait on the faces of the region;
    // the region's runs are left behind as garbage.
    void collect(const std::vector<Face*>& region, int current, std::vector<int>& out) {
        out.clear();
        for (Face* g : region) {
            const int* run = runs_.data() + g->conflicts;
            for (int i = 0; i < g->conflictCount; ++i) {
                const int j = run[i];
                if (j <= current) continue;
                out.push_back(j);
                __builtin_prefetch(&pending_[static_cast<size_t>(j)]);
            }
            g->conflictCount = 0;
        }
    }

    // Each place waits on the first of the planes' faces that sees its
    // point strictly: (P - V) . N at least 2^-bits, the kernel's zero test
    // of sideOfPlane; on none when no face does. The faces' runs are new.
    void assign(const std::vector<int>& places, const std::vector<FacePlane>& planes, double least,
                Polyhedron& ph) {
        slot_.resize(places.size());
        counts_.assign(planes.size() + 1, 0);
        for (size_t i = 0; i < places.size(); ++i) {
            Waiting& w = pending_[static_cast<size_t>(places[i])];
            const double* p = w.xyz;
            int found = -1;
            for (size_t g = 0; g < planes.size(); ++g) {
                const FacePlane& f = planes[g];
                const double d =
                    (p[0] - f.v[0]) * f.n[0] + (p[1] - f.v[1]) * f.n[1] + (p[2] - f.v[2]) * f.n[2];
                if (d >= least) {
                    found = static_cast<int>(g);
                    break;
                }
            }
            w.owner = found >= 0 ? planes[static_cast<size_t>(found)].face : nullptr;
            slot_[i] = found;
            if (found >= 0) ++counts_[static_cast<size_t>(found) + 1];
        }
        const size_t added = places.size();
        if (runs_.size() + added > limit_) compact(ph);
        size_t at = runs_.size();
        for (size_t g = 0; g < planes.size(); ++g) {
            Face* f = planes[g].face;
            f->conflicts = static_cast<int>(at);
            f->conflictCount = counts_[g + 1];
            const size_t count = static_cast<size_t>(counts_[g + 1]);
            counts_[g + 1] = static_cast<int>(at);  // where the next entry goes
            at += count;
        }
        runs_.resize(at);
        for (size_t i = 0; i < places.size(); ++i)
            if (slot_[i] >= 0)
                runs_[static_cast<size_t>(counts_[static_cast<size_t>(slot_[i]) + 1]++)] = places[i];
    }

private:
    // Keeps the runs of the faces that have one: the faces of the hull, as
    // a removed face's run was emptied when its points were collected. The
    // faces are read in the order they lie in memory, not along their list.
    void compact(Polyhedron& ph) {
        kept_.clear();
        forEachMadeRecord(ph.facePool, [&](Face& f) {
            if (f.conflictCount <= 0) return;
            const int from = f.conflicts;
            f.conflicts = static_cast<int>(kept_.size());
            kept_.insert(kept_.end(), runs_.begin() + from, runs_.begin() + from + f.conflictCount);
        });
        runs_.swap(kept_);
    }

    ConvexHull3D::LargeVector<Waiting>& pending_;
    ConvexHull3D::LargeVector<int> runs_;
    ConvexHull3D::LargeVector<int> kept_;  // the other store, for compacting
    size_t limit_ = 0;
    std::vector<int> slot_;
    std::vector<int> counts_;
};

// Region growths run ahead: the regions of a group of points that follow
// one another in the insertion order, grown side by side on the hull as it
// stands before the first of them goes in, so that the fetches of their
// records overlap instead of following one another. A point's insertion
// takes its region grown ahead when the hull cannot have changed where it
// lies: the growths of a group that meet stop one of them (it grows again
// at its turn, as do all after it in the group), and growths that do not
// meet share no face, so the insertions before a point's in the group
// replaced nothing its growth saw (their replacements touch only their
// regions and the faces around them, all marked by their growths). A
// coplanar merge reaches further, so after one the rest of the group grows
// again too.
constexpr int kAheadGroup = 8;

struct GrowthAhead {
    bool grown = false;  // false when stopped by another growth, or failed, or no point
    std::vector<Face*> region, tested, around;
    std::vector<CycleWalk> walks;
    Growth growth{region, tested, walks, around, nullptr, false};

    GrowthAhead() = default;
    GrowthAhead(const GrowthAhead&) = delete;
    GrowthAhead& operator=(const GrowthAhead&) = delete;

    // Clears the marks this growth made; with `take`, turns them into the
    // insertion's own marks first and hands its region over.
    void finish(bool take, Workspace& w) {
        for (Face* g : region) {
            if (take) {
                g->removed = true;
                g->state = (g->probe & AheadMarks::kSees) == AheadMarks::kInPlane ? 2 : 3;
            }
            g->probe = 0;
        }
        for (Face* g : tested) {
            if (take) g->state = 1;
            g->probe = 0;
        }
        if (take) {
            w.region.swap(region);
            w.tested.swap(tested);
        }
        region.clear();
        tested.clear();
        grown = false;
    }
};

using AheadGroup = GrowthAhead[kAheadGroup];

// Grows the regions of the points of places [first, last) side by side.
void growAhead(const ConflictLists& lists, int first, int last, const int* runs, int bits,
               AheadGroup& group) {
    for (int i = 0; i < kAheadGroup; ++i) {
        GrowthAhead& a = group[i];
        a.grown = false;
        if (first + i >= last) continue;
        Face* f = lists.owner(first + i);
        // Only one growth starts on a face.
        if (f == nullptr || f->probe != 0) continue;
        a.growth.runs = runs;
        a.growth.anyInPlane = false;
        a.region.push_back(f);
        a.grown = startGrowth(a.growth, AheadMarks{static_cast<unsigned char>(i + 1)}) == 1;
    }
    for (bool growing = true; growing;) {
        growing = false;
        for (GrowthAhead& a : group)
            if (a.grown && !a.walks.empty()) a.grown = readEdges(a.growth) == 1;
        for (int i = 0; i < kAheadGroup; ++i) {
            GrowthAhead& a = group[i];
            if (!a.grown || a.around.empty()) continue;
            a.grown = testAround(a.growth, AheadMarks{static_cast<unsigned char>(i + 1)},
                                 lists.point(first + i), bits) == 1;
            a.around.clear();
            if (a.grown && !a.walks.empty()) growing = true;
        }
    }
}

}  // namespace

int ConvexHull3D::compute(ConvexHull3D& hull, int bits) {
    auto release = [&] {
        LargeVector<double>().swap(hull.points);
        hull.count = hull.capacity = 0;
    };
    try {
        // The points in insertion order: after the first triangle's, then
        // those its scan lost.
        std::vector<int> order;
        if (hull.polyhedron.faces == nullptr) {
            std::vector<int> lost;
            const int r = initTriangle(hull, bits, &lost);
            if (r < 0) {
                release();
                return -1;
            }
            if (r == 0) {
                release();
                return 0;
            }
            if (hull.polyhedron.faces == nullptr) {
                release();
                return -2;
            }
            reserveRecords(hull.polyhedron, hull.count);
            order.reserve(static_cast<size_t>(hull.count - r) + lost.size());
            for (int i = r; i < hull.count; ++i) order.push_back(i);
            order.insert(order.end(), lost.begin(), lost.end());
        } else {
            order.reserve(static_cast<size_t>(hull.count));
            for (int i = 0; i < hull.count; ++i) order.push_back(i);
        }
        const bool literal = hull.mode == Mode::kWholeStructure;
        LargeVector<Waiting> pending(order.size());
        for (size_t j = 0; j < order.size(); ++j) {
            const double* q = &hull.points[3 * static_cast<size_t>(order[j])];
            pending[j] = Waiting{{q[0], q[1], q[2]}, nullptr};
        }
        std::vector<int>().swap(order);
        Workspace w;
        bool active = false;
        ConflictLists lists(pending);
        std::vector<int> orphans;
        std::vector<FacePlane> planes;
        AheadGroup ahead;
        int aheadFirst = 0, aheadLast = 0;
        bool aheadSound = false;
        const double least = std::ldexp(1.0, -bits);
        const int total = static_cast<int>(pending.size());
        for (int k = 0; k < total; ++k) {
            const double* p = lists.point(k);
            int r;
            if (literal || !active) {
                r = insertLiteral(hull, w, p, bits);
                if (r == 1 && !literal && hull.flat == 0) {
                    // The hull has volume: the points still to come wait on
                    // faces. (A cloud that began flat rebuilt its records.)
                    active = true;
                    reserveRecords(hull.polyhedron, hull.count);
                    std::vector<Face*> faces;
                    for (Face* f = hull.polyhedron.faces; f != nullptr; f = f->next) faces.push_back(f);
                    preparePlanes(faces, planes);
                    orphans.clear();
                    for (int j = k + 1; j < total; ++j) orphans.push_back(j);
                    lists.assign(orphans, planes, least, hull.polyhedron);
                }
            } else {
                w.runs = lists.runs();
                const bool grouped = hull.polyhedron.edgeCount >= hull.aheadFrom;
                // While this point goes in, the faces of the points whose
                // regions grow next (past the group's, when regions grow
                // ahead) are fetched in stages: the face of the third, the
                // edges of the second, the faces around the first (an owner
                // may still change; a stale one costs fetches only).
                const int lead = grouped ? kAheadGroup : 0;
                if (k + lead + 3 < total) {
                    const Face* next = lists.owner(k + lead + 3);
                    if (next != nullptr) prefetchFace(next);
                }
                if (k + lead + 2 < total) {
                    const Face* next = lists.owner(k + lead + 2);
                    if (next != nullptr) prefetchJoining(w.runs, next);
                }
                if (k + lead + 1 < total) {
                    const Face* next = lists.owner(k + lead + 1);
                    if (next != nullptr) prefetchAround(next);
                }
                if (grouped && k >= aheadLast) {
                    aheadFirst = k;
                    aheadLast = std::min(total, k + kAheadGroup);
                    aheadSound = true;
                    growAhead(lists, aheadFirst, aheadLast, w.runs, bits, ahead);
                }
                Face* f = lists.owner(k);
                w.region.clear();
                w.tested.clear();
                bool anyInPlane = false;
                bool taken = false;
                if (k >= aheadFirst && k < aheadLast) {
                    GrowthAhead& a = ahead[k - aheadFirst];
                    taken = aheadSound && a.grown && f != nullptr && a.region.front() == f;
                    if (taken) anyInPlane = a.growth.anyInPlane;
                    a.finish(taken, w);
                    if (!taken && f != nullptr) aheadSound = false;
                }
                if (f == nullptr) continue;
                if (taken) {
                    r = 1;
                } else {
                    w.region.push_back(f);
                    f->state = 3;
                    r = growRegion(w, p, bits, &anyInPlane);
                }
                if (anyInPlane) aheadSound = false;
                if (r >= 0) {
                    // Each pending point is on the list of its one owner.
                    lists.collect(w.region, k, orphans);
                    r = replaceRegion(hull, w, p, anyInPlane, false, bits);
                    if (r == 1) {
                        // A point's new owner depends on the cone's order
                        // only, not on the order the orphans come in.
                        preparePlanes(w.cone, planes);
                        lists.assign(orphans, planes, least, hull.polyhedron);
                    }
                }
            }
            if (r < 0) {
                clear(hull.polyhedron);
                hull.flat = 0;
                release();
                return -3;
            }
        }
        forEachMadeRecord(hull.polyhedron.facePool, [](Face& f) { f.conflicts = f.conflictCount = 0; });
        release();
        return 1;
    } catch (...) {
        clear(hull.polyhedron);
        hull.flat = 0;
        release();
        return -3;
    }
}

}  // namespace mk
