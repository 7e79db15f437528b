// Records of the triangulation and the elementary operations on its links:
// covering the rectangle, walking cycles, splitting edges and faces, flips.
#include "triangulation/Triangulation.h"

#include "reals/Tolerance.h"

#include <cmath>
#include <cstdlib>

namespace mk {

namespace {

// Side 0 is the left of the edge and every other value counts as the right, so callers must turn
// away a negative result of sideOf before they write through here.
void setPredecessor(Triangulation::Edge* edge, int side, Triangulation::Edge* value) {
    if (side == 0) edge->leftPrev = value;
    else edge->rightPrev = value;
}

void setFace(Triangulation::Edge* edge, int side, Triangulation::Triangle* value) {
    if (side == 0) edge->leftFace = value;
    else edge->rightFace = value;
}

// Unlinks the head of a list (the record made last) and gives it back.
template <class Record>
void dropHead(Record*& head, RecordPool<Record>& pool, Record* record) {
    // The pool takes back only the record it handed out last, so this undo works just while
    // nothing else of the same kind has been made since. Each kind has its own pool, so a vertex
    // or triangle requested after an edge does not get in the way.
    if (head == record) {
        head = record->next;
        pool.giveBack(record);
    }
}

}  // namespace

// The pool zero-fills the record, so the position is (0, 0) and the edge link null until the
// caller sets them. Index -1 marks a vertex without a number. New records go to the front of the
// list, which is what lets dropHead undo the latest one.
Triangulation::Vertex* Triangulation::newVertex(Triangulation* tri) {
    Vertex* vertex = tri->vertexPool.allocate();
    if (vertex == nullptr) return nullptr;
    vertex->index = -1;
    vertex->next = tri->vertices;
    tri->vertices = vertex;
    return vertex;
}

Triangulation::Edge* Triangulation::newEdge(Triangulation* tri) {
    Edge* edge = tri->edgePool.allocate();
    if (edge == nullptr) return nullptr;
    edge->index = -1;
    edge->next = tri->edges;
    tri->edges = edge;
    return edge;
}

Triangulation::Triangle* Triangulation::newTriangle(Triangulation* tri) {
    Triangle* triangle = tri->trianglePool.allocate();
    if (triangle == nullptr) return nullptr;
    // A fresh triangle starts with the inside bits set; splitFace replaces them with the flags of
    // the face it divides.
    triangle->flags = kInsideMask;
    triangle->next = tri->triangles;
    tri->triangles = triangle;
    return triangle;
}

int Triangulation::setVertexPosition(Vertex* vertex, double x, double y) {
    if (vertex == nullptr) return 0;
    vertex->x = x;
    vertex->y = y;
    return 1;
}

// Gives all memory back, so every vertex, edge and triangle pointer taken from this triangulation
// is dead afterwards. A null triangulation counts as done.
int Triangulation::clear(Triangulation* tri) {
    if (tri == nullptr) return 1;
    // The pools go before the arena: while freeing, a pool asks its arena whether it owns a block.
    // An arena released first would own nothing, and the pool would then pass pieces of arena
    // chunks to std::free.
    tri->vertexPool.release();
    tri->edgePool.release();
    tri->trianglePool.release();
    tri->recordArena.release();
    tri->forgetRecordLists();
    return 1;
}

// Unlike clear, this keeps the blocks for the next records. Old record pointers must still be
// dropped, because the same memory is zeroed and handed out again.
int Triangulation::recycle(Triangulation* tri) {
    if (tri == nullptr) return 1;
    tri->vertexPool.recycle();
    tri->edgePool.recycle();
    tri->trianglePool.recycle();
    tri->forgetRecordLists();
    return 1;
}

int Triangulation::reset(Triangulation* tri) {
    if (tri == nullptr) return 1;
    clear(tri);
    tri->xmin = tri->xmax = tri->ymin = tri->ymax = 0.0;
    clear(tri);
    return 1;
}

// Builds the starting net: two triangles that share the diagonal from (xmin, ymin) to (xmax,
// ymax). Returns 1 on success, 0 for a rectangle without extent and -1 when memory runs out; in
// both failing cases the earlier contents are gone as well.
int Triangulation::initBoundingBox(int bits, Triangulation* tri, double xmin, double ymin,
                                   double xmax, double ymax) {
    // A rectangle with an infinite or undefined side covers nothing.
    if (!std::isfinite(xmin) || !std::isfinite(xmax) || !std::isfinite(ymin) ||
        !std::isfinite(ymax) || compareAbsolute(xmin, bits, xmax) >= 0 ||
        compareAbsolute(ymin, bits, ymax) >= 0) {
        clear(tri);
        return 0;
    }
    recycle(tri);

    Triangle* t0 = newTriangle(tri);
    Triangle* t1 = newTriangle(tri);
    Edge* e[5];
    for (auto& edge : e) edge = newEdge(tri);
    Vertex* v[4];
    for (auto& vertex : v) vertex = newVertex(tri);
    bool complete = t0 != nullptr && t1 != nullptr && v[3] != nullptr;
    for (Edge* edge : e) complete = complete && edge != nullptr;
    for (Vertex* vertex : v) complete = complete && vertex != nullptr;
    // Any of the eleven requests may have failed on its own, so they are checked together before
    // the first link is written, and a partial set is dropped as a whole.
    if (!complete) {
        clear(tri);
        return -1;
    }

    setVertexPosition(v[0], xmin, ymin);
    setVertexPosition(v[1], xmax, ymin);
    setVertexPosition(v[2], xmax, ymax);
    setVertexPosition(v[3], xmin, ymax);

    // One row per edge; the numbers are positions in v and e. Each predecessor is the edge before
    // this one when the face on that side is walked with its interior on the left, so the right
    // side runs from destination to origin.
    struct Row {
        int origin, destination, leftPrev, rightPrev;
        Triangle* left;
        Triangle* right;
    };
    // For t0 the predecessors lead from e[4] to e[3], e[2] and back to e[4], that is, the corners
    // 0, 2, 3 in reverse. The null right faces of e[0] to e[3] form the outer side, whose
    // predecessors run 0, 1, 2, 3 and back to 0.
    const Row rows[5] = {
        {0, 1, 4, 1, t1, nullptr}, {1, 2, 0, 2, t1, nullptr}, {2, 3, 4, 3, t0, nullptr},
        {3, 0, 2, 0, t0, nullptr}, {0, 2, 3, 1, t0, t1},
    };
    for (int i = 0; i < 5; ++i) {
        e[i]->origin = v[rows[i].origin];
        e[i]->destination = v[rows[i].destination];
        e[i]->leftPrev = e[rows[i].leftPrev];
        e[i]->rightPrev = e[rows[i].rightPrev];
        e[i]->leftFace = rows[i].left;
        e[i]->rightFace = rows[i].right;
    }
    v[0]->edge = e[0];
    v[1]->edge = e[0];
    v[2]->edge = e[2];
    v[3]->edge = e[2];
    t0->edge = e[4];
    t1->edge = e[4];

    tri->xmin = xmin;
    tri->xmax = xmax;
    tri->ymin = ymin;
    tri->ymax = ymax;
    // Dropping the remembered edge forces a fresh search. The list starts with the newest edge,
    // e[4], which has two faces, so the search settles on e[3].
    tri->boundaryEdge = nullptr;
    getBoundaryEdge(tri);
    return 1;
}

// Collects corners and edges by following predecessors, so they come out against the direction of
// the cycle; vertices[i] is where edges[i] starts. Either array may be null. Returns 1, 0 for a
// null triangle, -1 when the cycle is broken or not three edges long, -3 when an edge does not
// border the triangle, and -4 when a corner is missing. The arrays are written only on success.
int Triangulation::triangleEdges(const Triangle* triangle, Vertex* vertices[3],
                                 Edge* edges[3]) {
    if (triangle == nullptr) return 0;
    Edge* cycle[3];
    Vertex* starts[3];
    Edge* edge = triangle->edge;
    for (int i = 0; i < 3; ++i) {
        if (edge == nullptr) return -1;
        int side = sideOf(edge, triangle);
        if (side < 0) return -3;
        cycle[i] = edge;
        starts[i] = startOn(edge, side);
        edge = predecessorOn(edge, side);
    }
    // Coming back after three steps is not proof enough: an edge that is its own predecessor does
    // so too, hence the test that all three differ.
    if (edge != triangle->edge || cycle[1] == cycle[0] || cycle[2] == cycle[0] ||
        cycle[2] == cycle[1])
        return -1;
    for (Vertex* start : starts)
        if (start == nullptr) return -4;
    for (int i = 0; i < 3; ++i) {
        if (vertices != nullptr) vertices[i] = starts[i];
        if (edges != nullptr) edges[i] = cycle[i];
    }
    return 1;
}

// Counts the edges of a face of any size, such as one with four edges after splitEdge. Negative
// results are broken links; kWalkLimit + 1 means the walk did not close within the limit.
int Triangulation::cycleLength(const Triangle* triangle) {
    if (triangle == nullptr) return -1;
    Edge* start = triangle->edge;
    if (start == nullptr) return -2;
    Edge* edge = start;
    for (int steps = 1; steps <= kWalkLimit; ++steps) {
        int side = sideOf(edge, triangle);
        if (side < 0) return -3;
        Edge* previous = predecessorOn(edge, side);
        if (previous == nullptr) return -4;
        if (previous == start) return steps;
        edge = previous;
    }
    return kWalkLimit + 1;
}

// Turns around a, starting from its stored edge, until an edge ends at b. Null means no such edge,
// but also a ring that is broken, so it does not prove that the two are unconnected.
Triangulation::Edge* Triangulation::findEdgeBetween(const Vertex* a, const Vertex* b) {
    if (a == nullptr || b == nullptr || a == b) return nullptr;
    Edge* start = a->edge;
    Edge* edge = start;
    // A vertex may have any number of edges; a broken ring that never comes
    // back to the start is caught when the walk meets a second walk going
    // at half its pace.
    Edge* slow = start;
    for (int steps = 1; edge != nullptr; ++steps) {
        if (edge->origin != a && edge->destination != a) return nullptr;
        if (otherEnd(edge, a) == b) return edge;
        edge = nextAround(edge, a);
        if (edge == start) return nullptr;
        // Example: if the ring runs start, x, y, z and then y again, the fast walk is at y after
        // step 4, and the slow one, having moved on steps 2 and 4, is at y too.
        if ((steps & 1) == 0) slow = nextAround(slow, a);
        if (edge == slow) return nullptr;
    }
    return nullptr;
}

// Edges store only predecessors, so the successor is found by walking backwards almost the whole
// cycle until an edge names this one as its predecessor. A cycle of a single edge has no successor
// and gives null.
Triangulation::Edge* Triangulation::findSuccessorEdge(Edge* edge, const Triangle* triangle) {
    if (edge == nullptr) return nullptr;
    Edge* current = edge;
    for (int steps = 0; steps < kWalkLimit; ++steps) {
        int side = sideOf(current, triangle);
        if (side < 0) return nullptr;
        Edge* previous = predecessorOn(current, side);
        if (previous == nullptr) return nullptr;
        if (previous == edge) return current == edge ? nullptr : current;
        current = previous;
    }
    return nullptr;
}

int Triangulation::isOuterBorderEdge(const Edge* edge) {
    if (edge == nullptr) return 1;
    return (edge->leftFace == nullptr || edge->rightFace == nullptr) ? 1 : 0;
}

// The remembered edge is tested again on each call, since changed links may have given it a second
// face; only then is the whole list searched.
Triangulation::Edge* Triangulation::getBoundaryEdge(Triangulation* tri) {
    if (tri->boundaryEdge != nullptr && isOuterBorderEdge(tri->boundaryEdge))
        return tri->boundaryEdge;
    tri->boundaryEdge = nullptr;
    for (Edge* e = tri->edges; e != nullptr; e = e->next) {
        if (isOuterBorderEdge(e)) {
            tri->boundaryEdge = e;
            break;
        }
    }
    return tri->boundaryEdge;
}

// Shortens edge to end at a new vertex and adds a piece from there to the old destination, with
// the same flags and index. The caller must still set the position of the vertex. Both
// neighbouring faces gain an edge, so former triangles have four until splitFace divides them.
Triangulation::Vertex* Triangulation::splitEdge(Edge* edge, Triangulation* tri) {
    if (edge == nullptr) return nullptr;
    // Looked up before anything is allocated or relinked, because the walk needs the old cycle
    // intact.
    Edge* successor = findSuccessorEdge(edge, edge->leftFace);
    if (successor == nullptr) return nullptr;
    Edge* piece = newEdge(tri);
    if (piece == nullptr) return nullptr;
    Vertex* middle = newVertex(tri);
    if (middle == nullptr) {
        dropHead(tri->edges, tri->edgePool, piece);
        return nullptr;
    }
    Vertex* oldDestination = edge->destination;
    piece->flags = edge->flags;
    piece->index = edge->index;
    piece->origin = middle;
    piece->destination = oldDestination;
    piece->leftFace = edge->leftFace;
    piece->rightFace = edge->rightFace;
    // On the left the order becomes edge, piece, successor. The right side is walked the other
    // way, so there piece comes before edge and takes over its old predecessor.
    piece->leftPrev = edge;
    piece->rightPrev = edge->rightPrev;
    // The old destination may have had edge as its stored edge, which no longer touches it.
    if (oldDestination != nullptr) oldDestination->edge = piece;
    edge->rightPrev = piece;
    edge->destination = middle;
    if (successor->leftPrev == edge) successor->leftPrev = piece;
    else successor->rightPrev = piece;
    middle->edge = piece;
    return middle;
}

// Cuts a face in two by a new edge from a to b. The given triangle keeps the part from b to a and
// the returned edge on its left; a new triangle with the same flags gets the rest. For the corners
// a, m, b, c it keeps b, c, a, and the new one takes a, m, b.
Triangulation::Edge* Triangulation::splitFace(Triangulation* tri, Triangle* triangle,
                                              Vertex* a, Vertex* b) {
    if (triangle == nullptr || a == nullptr || b == nullptr || a == b) return nullptr;
    Edge* start = triangle->edge;
    if (start == nullptr) return nullptr;
    Edge* ea = nullptr;
    Edge* eb = nullptr;
    int sideA = -1, sideB = -1;
    Edge* edge = start;
    int steps = 0;
    do {
        if (edge == nullptr || ++steps > kWalkLimit) return nullptr;
        int side = sideOf(edge, triangle);
        if (side < 0) return nullptr;
        Vertex* s = startOn(edge, side);
        if (s == a) {
            // A corner met twice on one cycle would leave the place of the cut ambiguous, so it is
            // refused while nothing has changed yet.
            if (ea != nullptr) return nullptr;
            ea = edge;
            sideA = side;
        }
        if (s == b) {
            if (eb != nullptr) return nullptr;
            eb = edge;
            sideB = side;
        }
        edge = predecessorOn(edge, side);
    } while (edge != start);
    if (ea == nullptr || eb == nullptr) return nullptr;
    Edge* pa = predecessorOn(ea, sideA);
    Edge* pb = predecessorOn(eb, sideB);
    if (pa == nullptr || pb == nullptr) return nullptr;

    Edge* joined = newEdge(tri);
    if (joined == nullptr) return nullptr;
    Triangle* other = newTriangle(tri);
    if (other == nullptr) {
        dropHead(tri->edges, tri->edgePool, joined);
        return nullptr;
    }
    other->flags = triangle->flags;
    joined->origin = a;
    joined->destination = b;
    joined->leftFace = triangle;
    joined->rightFace = other;
    joined->leftPrev = pa;
    joined->rightPrev = pb;
    setPredecessor(eb, sideB, joined);
    setPredecessor(ea, sideA, joined);

    // The part from a to b moves to the new triangle.
    edge = pb;
    for (steps = 0; edge != joined; ++steps) {
        if (edge == nullptr || steps > kWalkLimit) return nullptr;
        // The side must be read before setFace, as the edge can no longer be found by the old
        // triangle afterwards.
        int side = sideOf(edge, triangle);
        if (side < 0) return nullptr;
        setFace(edge, side, other);
        edge = predecessorOn(edge, side);
    }
    a->edge = joined;
    b->edge = joined;
    triangle->edge = joined;
    other->edge = joined;
    return joined;
}

// Replaces the diagonal of the two triangles beside e by the other one, reusing all records. Every
// check comes before the first write, so a result of 0 or below leaves the net unchanged. Only
// links are examined, not coordinates: whether the new diagonal lies inside the quadrilateral is
// for the caller to decide.
int Triangulation::flipEdge(Edge* e) {
    if (e == nullptr) return 0;
    Triangle* left = e->leftFace;
    Triangle* right = e->rightFace;
    if (left == nullptr || right == nullptr) return -1;
    Edge* p = e->leftPrev;
    Edge* s = e->rightPrev;
    if (p == nullptr || s == nullptr) return -4;
    Vertex* p0 = e->origin;
    Vertex* p1 = e->destination;
    if (p0 == nullptr || p1 == nullptr) return -5;
    int sp = sideOf(p, left);
    int ss = sideOf(s, right);
    if (sp < 0 || ss < 0) return -6;
    Edge* a = predecessorOn(p, sp);
    Edge* q = predecessorOn(s, ss);
    if (a == nullptr || q == nullptr) return -4;
    int sa = sideOf(a, left);
    int sq = sideOf(q, right);
    // Closing after three steps on both sides shows that both faces are triangles; the relinking
    // below is right for no other shape.
    if (sa < 0 || sq < 0 || predecessorOn(a, sa) != e || predecessorOn(q, sq) != e) return -7;
    Vertex* c0 = startOn(p, sp);
    Vertex* c1 = startOn(s, ss);
    if (c0 == nullptr || c1 == nullptr) return -5;

    // Before the flip, left runs e (P0 to P1), a (P1 to C0), p (C0 to P0), and right runs e
    // backwards, q (P0 to C1), s (C1 to P1). Turned to run from C0 to C1, e has P1 on its left,
    // which is why the two faces change sides.
    e->origin = c0;
    e->destination = c1;
    e->leftFace = right;
    e->rightFace = left;
    e->leftPrev = a;
    e->rightPrev = q;
    // left now holds (P0, C1, C0), right holds (P1, C0, C1).
    setPredecessor(p, sp, e);
    setFace(q, sq, left);
    setPredecessor(q, sq, p);
    setPredecessor(s, ss, e);
    setFace(a, sa, right);
    setPredecessor(a, sa, s);
    left->edge = e;
    right->edge = e;
    // P0 and P1 are no longer ends of e, so their stored edges move to p and s, which still touch
    // them. The stored edges of C0 and C1 remain valid.
    p0->edge = p;
    p1->edge = s;
    return 1;
}

// Walks the whole list, so the cost grows with the net; tri must not be null.
int Triangulation::countEdges(const Triangulation* tri) {
    int count = 0;
    for (const Edge* e = tri->edges; e != nullptr; e = e->next) ++count;
    return count;
}

}  // namespace mk
