// Everything outside the triangulation reads it through these visits: the
// inside triangles one record each, the boundary edges of the region in list
// order or chained through their end points, and whole copies.
#include "triangulation/Triangulation.h"

#include <cstdlib>

namespace mk {

namespace {

using Edge = Triangulation::Edge;
using Vertex = Triangulation::Vertex;
using Triangle = Triangulation::Triangle;

// The tests run in priority order, so an edge carrying several marks gets the first match: a
// polygon edge that is also a cut edge gives 1, and a hidden cut edge on the outer border gives 4,
// not 3.
int edgeState(const Edge* edge) {
    if (edge->flags & Triangulation::kPolygonEdge) return 1;
    if (edge->flags & Triangulation::kCutEdgeBoundary) return 2;
    if (edge->flags & Triangulation::kCutEdgeHidden) return 4;
    if (Triangulation::isOuterBorderEdge(edge)) return 3;
    return 0;
}

// Fails without touching the record when an end point is missing, so callers must check the result
// before passing the record on.
bool makeSegmentRecord(const Edge* edge, SegmentRecord* record) {
    if (edge->origin == nullptr || edge->destination == nullptr) return false;
    record->origin[0] = edge->origin->x;
    record->origin[1] = edge->origin->y;
    record->destination[0] = edge->destination->x;
    record->destination[1] = edge->destination->y;
    record->originIndex = edge->origin->index;
    record->destinationIndex = edge->destination->index;
    record->edgeIndex = edge->index;
    return true;
}

// A triangle record with its own copy of the corners.
struct CollectedTriangle {
    TriangleRecord record;
    double points[6];
};

// User data for collectTriangle. The flag is needed because a stop caused by a failed push still
// yields a positive count from forEachTriangleRecord, just like a normal stop.
struct Collection {
    GrowableArray<CollectedTriangle>* triangles;
    bool failed;
};

bool collectTriangle(const TriangleRecord* record, void* user) {
    auto* collection = static_cast<Collection*>(user);
    CollectedTriangle entry;
    entry.record = *record;
    for (int i = 0; i < 6; ++i) entry.points[i] = record->points[i];
    // The incoming pointer refers to an array local to the visiting loop, which is gone after this
    // call. forEachTriangle points it at the entry's own copy later.
    entry.record.points = nullptr;
    if (!collection->triangles->push(entry)) {
        collection->failed = true;
        return false;
    }
    return true;
}

// Every copy link must be null again once a copy ends or fails, since the links live in the
// source's own records and would otherwise keep pointing into the destination.
template <class Record>
void clearCopyLinks(Record* head) {
    for (Record* r = head; r != nullptr; r = r->next) r->copy = nullptr;
}

// Makes one zero-filled copy per record of the source list, linked in the
// same order; false when a record cannot be allocated.
template <class Record>
bool copyList(Record* source, Record** destination, RecordPool<Record>& pool) {
    // The tail holds the address of the link to fill next, first the list head and then each
    // copy's next field, so the first record needs no special case. An empty source writes
    // nothing, so the head must already be null.
    Record** tail = destination;
    for (Record* r = source; r != nullptr; r = r->next) {
        Record* copy = pool.allocate();
        if (copy == nullptr) return false;
        r->copy = copy;
        *tail = copy;
        tail = &copy->next;
    }
    return true;
}

// Translates a source pointer to its counterpart in the destination. Valid only between copyList
// and clearCopyLinks; null stays null.
template <class Record>
Record* copyOf(Record* record) {
    return record != nullptr ? record->copy : nullptr;
}

}  // namespace

// Returns the number of records handed out, including the one at which the callback asked to stop.
// Negative results mean no callback (-1) or a triangle whose corners and edges could not be
// gathered (-2, -3); records delivered before such an error are not taken back.
int Triangulation::forEachTriangleRecord(const Triangulation* tri, TriangleCallback callback,
                                         void* user) {
    if (callback == nullptr) return -1;
    if (tri == nullptr) return 0;
    int count = 0;
    for (const Triangle* t = tri->triangles; t != nullptr; t = t->next) {
        if (!isInside(t)) continue;
        Vertex* v[3];
        Edge* e[3];
        int answer = triangleEdges(t, v, e);
        if (answer == -1) return -2;
        if (answer != 1) return -3;
        // The corners live in this loop pass only, so a callback that keeps the record must copy
        // them. They are interleaved: corner 2 sits in points[4] and points[5].
        double points[6];
        TriangleRecord record;
        record.kind = 2;
        record.points = points;
        for (int i = 0; i < 3; ++i) {
            points[2 * i] = v[i]->x;
            points[2 * i + 1] = v[i]->y;
            record.vertexIndex[i] = v[i]->index;
            // Slot k joins Pk and P(k+1): E1, E2, then E0.
            const Edge* edge = e[(i + 1) % 3];
            record.edgeIndex[i] = edge->index;
            record.edgeState[i] = edgeState(edge);
        }
        ++count;
        if (!callback(&record, user)) break;
    }
    return count;
}

// Collects everything first and processes afterwards, so the processor sees either all inside
// triangles or, after an error or a failed push, none.
void Triangulation::forEachTriangle(TriangleProcessor* processor, const Triangulation* tri,
                                    int chart) {
    if (processor == nullptr || tri == nullptr) return;
    GrowableArray<CollectedTriangle> triangles(32);
    Collection collection{&triangles, false};
    int count = forEachTriangleRecord(tri, collectTriangle, &collection);
    if (collection.failed || count <= 0) return;
    // The pointers are set only once the array has stopped growing, because each one refers into
    // its own entry and would go stale if growth moved the entries.
    for (int i = 0; i < triangles.size(); ++i) triangles[i].record.points = triangles[i].points;
    for (int i = 0; i < triangles.size(); ++i) processor->process(&triangles[i].record, chart);
}

// Decides what both boundary visits report. Polygon edges count whatever lies beside them; other
// edges depend on which side is inside.
bool Triangulation::isRegionBoundaryEdge(const Edge* edge) {
    if (edge == nullptr) return false;
    if (edge->flags & kPolygonEdge) return true;
    bool left = isInside(edge->leftFace);
    bool right = isInside(edge->rightFace);
    if (edge->flags & (kCutEdgeBoundary | kCutEdgeHidden)) return left != right;
    // An unmarked edge qualifies only where the triangulation ends, with a triangle on exactly one
    // side. Between two triangles it is rejected even if just one of them is inside.
    if ((edge->leftFace == nullptr) == (edge->rightFace == nullptr)) return false;
    return left || right;
}

// Reports in list order, so successive segments need not touch. The count includes the segment at
// which the callback stopped.
int Triangulation::forEachBoundaryEdge(BoundaryEdgeCallback callback, const Triangulation* tri,
                                       void* user) {
    if (callback == nullptr) return -1;
    if (tri == nullptr) return 0;
    int count = 0;
    for (const Edge* e = tri->edges; e != nullptr; e = e->next) {
        if (!isRegionBoundaryEdge(e)) continue;
        SegmentRecord record;
        if (!makeSegmentRecord(e, &record)) return -2;
        ++count;
        if (!callback(&record, user)) break;
    }
    return count;
}

// Visits the same edges as forEachBoundaryEdge, but follows connected ones. For a square whose
// first listed edge is P0P1, the origin is walked first, giving P0P1, P3P0, P2P3, P1P2. Progress
// is marked in the flags of the triangulation itself, so a callback must not start another such
// walk on it.
int Triangulation::forEachBoundaryEdgeInChains(void* user, BoundaryEdgeCallback callback,
                                               Triangulation* tri) {
    if (callback == nullptr) return -1;
    if (tri == nullptr) return 0;
    for (Vertex* v = tri->vertices; v != nullptr; v = v->next) v->flags &= ~kVertexVisited;
    for (Edge* e = tri->edges; e != nullptr; e = e->next) e->flags &= ~kEdgeVisited;

    // Depth first through the shared end points, with an explicit stack so
    // that a long outline cannot exhaust the call stack.
    struct Frame {
        Edge* edge;
        int end;        // next end point to take: 0 origin, 1 destination, 2 none
        Vertex* vertex; // the end point being turned around, null between ends
        Edge* start;
        Edge* next;
        int steps;
    };
    GrowableArray<Frame> stack(32);
    TurnLimit turnLimit(tri);
    int count = 0;
    bool stopped = false;
    // 2: a reported edge whose ends remain to be walked; 1: nothing more to
    // do; 0: the callback stopped the walk; negative: a broken structure.
    auto enter = [&](Edge* edge) {
        if (edge == nullptr) return -1;
        if (edge->origin == nullptr || edge->destination == nullptr) return -2;
        if (edge->flags & kEdgeVisited) return 1;
        // Marked before the boundary test, so interior edges met while turning around a vertex are
        // also judged only once.
        edge->flags |= kEdgeVisited;
        if (!isRegionBoundaryEdge(edge)) return 1;
        SegmentRecord record;
        if (!makeSegmentRecord(edge, &record)) return -3;
        ++count;
        if (!callback(&record, user)) return 0;
        return 2;
    };
    auto push = [&](Edge* edge) { return stack.push(Frame{edge, 0, nullptr, nullptr, nullptr, 0}); };

    int answer = 1;
    // Each edge is tried as a starting point, which reaches outlines not connected to the earlier
    // ones; edges already walked return 1 from enter and are passed over.
    for (Edge* top = tri->edges; top != nullptr && answer == 1 && !stopped; top = top->next) {
        int entered = enter(top);
        if (entered == 0) stopped = true;
        else if (entered < 0) answer = entered;
        else if (entered == 2 && !push(top)) answer = -3;
        while (answer == 1 && !stopped && !stack.empty()) {
            Frame& frame = stack.back();
            if (frame.vertex == nullptr) {
                if (frame.end == 2) {
                    stack.pop();
                    continue;
                }
                Vertex* v = frame.end == 0 ? frame.edge->origin : frame.edge->destination;
                ++frame.end;
                // One full turn around a vertex meets all its edges, so the second edge arriving
                // there has nothing left to find.
                if (v->flags & kVertexVisited) continue;
                v->flags |= kVertexVisited;
                // The turn starts just past the arriving edge, which therefore comes up last and
                // is skipped as visited.
                Edge* first = nextAround(frame.edge, v);
                if (first == nullptr) {
                    answer = -4;
                    break;
                }
                frame.vertex = v;
                frame.start = first;
                frame.next = first;
                frame.steps = 0;
                continue;
            }
            // At step 0 next equals start as well, hence the steps test. With three edges at the
            // vertex, steps 0 to 2 take them and the fourth pass ends the turn.
            if (frame.steps > 0 && frame.next == frame.start) {
                frame.vertex = nullptr;
                continue;
            }
            // Bounds the turn in case broken links never lead back to the start edge.
            if (turnLimit.reached(frame.steps++)) {
                answer = -4;
                break;
            }
            Edge* edge = frame.next;
            Edge* after = nextAround(edge, frame.vertex);
            if (after == nullptr) {
                answer = -4;
                break;
            }
            // Stored before the push below, which may move the stack's storage and leave the frame
            // reference dangling. The pushed edge is walked to its end before this turn resumes.
            frame.next = after;
            int child = enter(edge);
            if (child == 0) stopped = true;
            else if (child < 0) answer = child;
            else if (child == 2 && !push(edge)) answer = -3;
        }
    }
    for (Vertex* v = tri->vertices; v != nullptr; v = v->next) v->flags &= ~kVertexVisited;
    for (Edge* e = tri->edges; e != nullptr; e = e->next) e->flags &= ~kEdgeVisited;
    // The different negative codes all become -2 here, while a stop by the callback still returns
    // the count so far.
    return answer == 1 ? count : -2;
}

// Adapter with the signature of a boundary edge callback; user must be a SegmentProcessorTarget. A
// missing processor returns false, which ends the visit at the first segment.
bool Triangulation::segmentToProcessor(const SegmentRecord* record, void* user) {
    if (record == nullptr || user == nullptr) return false;
    auto* target = static_cast<SegmentProcessorTarget*>(user);
    if (target->processor == nullptr) return false;
    target->processor->process(2, record->origin, record->destination, target->chart);
    return true;
}

// Copies in two phases: first a blank record for each source record, then the contents. Links may
// point forward in a list or into another list, so all counterparts must exist before any link is
// translated. The source is modified temporarily through its copy links.
int Triangulation::copyFrom(Triangulation* destination, Triangulation* source) {
    if (destination == nullptr || source == nullptr) return -2;
    // Must come before the recycling, which would otherwise discard the very records to be copied.
    if (destination == source) return 1;
    recycle(destination);
    destination->xmin = destination->xmax = destination->ymin = destination->ymax = 0.0;
    bool made = copyList(source->vertices, &destination->vertices, destination->vertexPool) &&
                copyList(source->edges, &destination->edges, destination->edgePool) &&
                copyList(source->triangles, &destination->triangles, destination->trianglePool);
    // A partial copy is dropped entirely; the destination's former contents are already gone by
    // now.
    if (!made) {
        clearCopyLinks(source->vertices);
        clearCopyLinks(source->edges);
        clearCopyLinks(source->triangles);
        clear(destination);
        return -2;
    }
    for (Vertex* v = source->vertices; v != nullptr; v = v->next) {
        Vertex* c = v->copy;
        c->edge = copyOf(v->edge);
        c->x = v->x;
        c->y = v->y;
        c->flags = v->flags;
        c->index = v->index;
    }
    for (Edge* e = source->edges; e != nullptr; e = e->next) {
        Edge* c = e->copy;
        c->origin = copyOf(e->origin);
        c->destination = copyOf(e->destination);
        c->leftPrev = copyOf(e->leftPrev);
        c->rightPrev = copyOf(e->rightPrev);
        c->leftFace = copyOf(e->leftFace);
        c->rightFace = copyOf(e->rightFace);
        c->flags = e->flags;
        c->index = e->index;
    }
    for (Triangle* t = source->triangles; t != nullptr; t = t->next) {
        Triangle* c = t->copy;
        c->edge = copyOf(t->edge);
        c->flags = t->flags;
    }
    // Has to be translated while the copy links are still set.
    destination->boundaryEdge = copyOf(source->boundaryEdge);
    clearCopyLinks(source->vertices);
    clearCopyLinks(source->edges);
    clearCopyLinks(source->triangles);
    destination->xmin = source->xmin;
    destination->xmax = source->xmax;
    destination->ymin = source->ymin;
    destination->ymax = source->ymax;
    destination->delaunay = source->delaunay;
    return 1;
}

}  // namespace mk
