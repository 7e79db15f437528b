// Point location by walking from triangle to triangle, point insertion by
// splitting the triangle or edge it falls in, and edge flips restoring the
// empty-circle property around a new vertex.
#include "triangulation/Triangulation.h"

#include "algebra/DenseAlgebra.h"
#include "triangulation/TriangulationGeometry.h"
#include "reals/Tolerance.h"

#include <cmath>

namespace mk {

namespace {

constexpr int kLocateStepLimit = 10000;
// A single restoration never needs more flips than this; reaching it means
// the tolerance lets two configurations flip back and forth.
constexpr int kFlipLimit = 1000000;

using triangulation::certainlyCounterclockwise;
using triangulation::crossOfDirections;
using triangulation::directionCrossSign;

using Edge = Triangulation::Edge;
using Vertex = Triangulation::Vertex;
using Triangle = Triangulation::Triangle;

void clearQueued(GrowableArray<Edge*>& stack) {
    for (int i = 0; i < stack.size(); ++i) stack[i]->flags &= ~Triangulation::kEdgeQueued;
    stack.clear();
}

// True when d lies inside the circle through the counterclockwise triangle
// (a, b, c) whatever the rounding of the computation (the error bound of the
// floating-point evaluation from the input coordinates).
bool certainlyInsideCircle(const Vertex* a, const Vertex* b, const Vertex* c, const Vertex* d) {
    const double epsilon = 0x1p-53;
    const double errorBound = (10.0 + 96.0 * epsilon) * epsilon;
    double adx = a->x - d->x, ady = a->y - d->y;
    double bdx = b->x - d->x, bdy = b->y - d->y;
    double cdx = c->x - d->x, cdy = c->y - d->y;
    double alift = adx * adx + ady * ady;
    double blift = bdx * bdx + bdy * bdy;
    double clift = cdx * cdx + cdy * cdy;
    double bc = bdx * cdy - cdx * bdy;
    double ca = cdx * ady - adx * cdy;
    double ab = adx * bdy - bdx * ady;
    double det = alift * bc + blift * ca + clift * ab;
    double permanent = (std::fabs(bdx * cdy) + std::fabs(cdx * bdy)) * alift +
                       (std::fabs(cdx * ady) + std::fabs(adx * cdy)) * blift +
                       (std::fabs(adx * bdy) + std::fabs(bdx * ady)) * clift;
    return det > errorBound * permanent;
}

// The sine of the angle under which the point sees an edge from its end to
// its start: the larger, the more directly the edge faces the point.
double crossTowards(const Vertex* const ends[2], double x, double y, int bits) {
    const Vertex* s = ends[0];
    const Vertex* t = ends[1];
    return crossOfDirections(t->x - x, t->y - y, s->x - x, s->y - y, bits);
}

// A triangle with the vertex as a corner (null when its links are not sound).
Triangle* faceAt(const Vertex* vertex) {
    const Edge* edge = vertex->edge;
    if (edge == nullptr || (edge->origin != vertex && edge->destination != vertex)) return nullptr;
    return edge->leftFace != nullptr ? edge->leftFace : edge->rightFace;
}

double squaredDistance(const Vertex* vertex, double x, double y) {
    const double dx = vertex->x - x, dy = vertex->y - y;
    return dx * dx + dy * dy;
}

// The triangle's first corner (null when it has none).
const Vertex* firstCorner(const Triangle* triangle) {
    const Edge* edge = triangle != nullptr ? triangle->edge : nullptr;
    return edge != nullptr ? edge->origin : nullptr;
}

// Where a location walk starts, and the corner of that triangle it is
// measured from. The vertex the last insertion found or made comes first:
// the next point of an outline is one edge away from it, however far and
// however many thin triangles lie between as the crow flies. The newest
// triangle and the triangle the last walk ended in are taken instead when
// a corner of theirs is much nearer the point, and, when the start lies
// many triangles away (its distance against the size of an average
// triangle), so are a few vertices spread over the vertex records.
Triangle* walkStart(const Triangulation* tri, double x, double y, const Vertex** from) {
    constexpr int kSamples = 8;
    constexpr double kNearSteps = 16.0;
    constexpr double kMuchNearer = 1.0 / 16.0;  // a quarter of the distance, squared
    Triangle* best = nullptr;
    double nearest = HUGE_VAL;
    double bar = HUGE_VAL;
    auto consider = [&](Triangle* triangle, const Vertex* corner) {
        if (triangle == nullptr || corner == nullptr) return;
        const double d = squaredDistance(corner, x, y);
        if (best == nullptr || (d < nearest && d < bar)) {
            nearest = d;
            best = triangle;
            *from = corner;
        }
    };
    if (tri->lastVertex != nullptr) {
        consider(faceAt(tri->lastVertex), tri->lastVertex);
        if (best != nullptr) bar = nearest * kMuchNearer;
    }
    consider(tri->triangles, firstCorner(tri->triangles));
    consider(tri->locateHint, firstCorner(tri->locateHint));
    if (best == nullptr) {
        *from = nullptr;
        return tri->triangles;
    }
    const long count = tri->vertexPool.size();
    const long triangles = tri->trianglePool.size();
    if (count <= 4 * kSamples || triangles <= 0) return best;
    const double averageArea = (tri->xmax - tri->xmin) * (tri->ymax - tri->ymin) / triangles;
    if (!(nearest > kNearSteps * kNearSteps * averageArea)) return best;
    for (int k = 0; k < kSamples; ++k) {
        const Vertex* vertex = tri->vertexPool.at((count * (2 * k + 1)) / (2 * kSamples));
        consider(faceAt(vertex), vertex);
    }
    return best;
}

// The side of (px, py) against the line from a to (bx, by): positive on the
// left. A guide for the walk only: the walk's answers come from the
// direction tests.
double sideOfLine(const Vertex* a, double bx, double by, double px, double py) {
    return (bx - a->x) * (py - a->y) - (by - a->y) * (px - a->x);
}
double sideOfLine(const Vertex* a, double bx, double by, const Vertex* p) {
    return sideOfLine(a, bx, by, p->x, p->y);
}

// The triangle at the vertex whose corner holds the direction to the point
// (the first triangle the line from the vertex to the point enters); the
// given one when no triangle does or the turn does not close.
Triangle* turnTowards(const Triangulation* tri, const Vertex* vertex, double x, double y,
                      Triangle* fallback) {
    Edge* start = vertex->edge;
    if (start == nullptr) return fallback;
    Edge* edge = start;
    Triangulation::TurnLimit turnLimit(tri);
    for (int steps = 0; !turnLimit.reached(steps); ++steps) {
        const int side = edge->origin == vertex ? 0 : (edge->destination == vertex ? 1 : -1);
        if (side < 0) return fallback;
        Triangle* face = Triangulation::faceOn(edge, side);
        if (face != nullptr) {
            // Counterclockwise around the face from the vertex: along this
            // edge to its far end, then to the corner across.
            const Vertex* along = Triangulation::endOn(edge, side);
            Edge* before = Triangulation::predecessorOn(edge, side);
            const Vertex* across = before != nullptr ? Triangulation::otherEnd(before, vertex) : nullptr;
            if (along != nullptr && across != nullptr && sideOfLine(vertex, along->x, along->y, across) > 0.0 &&
                sideOfLine(vertex, along->x, along->y, x, y) >= 0.0 &&
                sideOfLine(vertex, across->x, across->y, x, y) <= 0.0)
                return face;
        }
        edge = Triangulation::nextAround(edge, vertex);
        if (edge == nullptr) return fallback;
        if (edge == start) return fallback;
    }
    return fallback;
}

// Of two edges of a triangle that both have the point beyond them, the one
// the line from the walk's start corner to the point leaves through: the
// edge whose far end lies across the line from the corner they share. Null
// when the line does not tell (the walk has no start corner, or the line
// passes through a corner: then *through is that corner when it is the one
// the edges share).
Edge* edgeAlongLine(Edge* first, Edge* second, const Vertex* from, double x, double y,
                    const Vertex** through) {
    *through = nullptr;
    if (from == nullptr) return nullptr;
    const Vertex* shared = nullptr;
    if (first->origin == second->origin || first->origin == second->destination)
        shared = first->origin;
    else if (first->destination == second->origin || first->destination == second->destination)
        shared = first->destination;
    if (shared == nullptr) return nullptr;
    const double middle = sideOfLine(from, x, y, shared);
    if (middle == 0.0) {
        *through = shared;
        return nullptr;
    }
    const double firstEnd = sideOfLine(from, x, y, Triangulation::otherEnd(first, shared));
    const double secondEnd = sideOfLine(from, x, y, Triangulation::otherEnd(second, shared));
    if ((firstEnd < 0.0) != (middle < 0.0) && firstEnd != 0.0) return first;
    if ((secondEnd < 0.0) != (middle < 0.0) && secondEnd != 0.0) return second;
    return nullptr;
}

bool flippable(const Edge* edge) {
    return edge != nullptr && edge->leftFace != nullptr && edge->rightFace != nullptr &&
           (edge->flags & Triangulation::kConstrainedMask) == 0;
}

}  // namespace

int Triangulation::locateElement(double x, double y, const Triangulation* tri, Element* out,
                                 int bits) {
    return locateElementFrom(x, y, tri, nullptr, out, bits);
}

int Triangulation::locateElementFrom(double x, double y, const Triangulation* tri,
                                     const Vertex* start, Element* out, int bits) {
    if (out == nullptr) return -3;
    out->kind = 0;
    out->element = nullptr;
    if (tri == nullptr || tri->triangles == nullptr) return 1;
    // An undefined point lies nowhere in the rectangle.
    if (!std::isfinite(x) || !std::isfinite(y)) return 1;
    // The walk follows the line from the start corner to the point, so it
    // visits the triangles that line crosses, however thin.
    const Vertex* from = start;
    Triangle* triangle = start != nullptr ? faceAt(start) : nullptr;
    if (triangle == nullptr) triangle = walkStart(tri, x, y, &from);
    if (from != nullptr) triangle = turnTowards(tri, from, x, y, triangle);
    // A walk of a sound structure visits no triangle twice: past the usual
    // cap it may take as many steps as there are triangles.
    long limit = kLocateStepLimit;
    for (long steps = 0;; ++steps) {
        if (steps > limit) {
            if (limit >= tri->trianglePool.size()) return -1;
            limit = tri->trianglePool.size();
        }
        Vertex* v[3];
        Edge* e[3];
        int answer = triangleEdges(triangle, v, e);
        if (answer == -1) return -2;
        if (answer != 1) return -3;
        tri->locateHint = triangle;
        const Vertex* ends[3][2];
        int state[3];
        int count = 0, last = -1, inside = -1;
        for (int i = 0; i < 3; ++i) {
            int side = sideOf(e[i], triangle);
            const Vertex* s = startOn(e[i], side);
            const Vertex* t = endOn(e[i], side);
            if (s == nullptr || t == nullptr) return -3;
            ends[i][0] = s;
            ends[i][1] = t;
            state[i] = directionCrossSign(t->x - x, t->y - y, s->x - x, s->y - y, bits);
            if (state[i] < 0) {
                inside = i;
            } else {
                ++count;
                last = i;
            }
        }
        Edge* cross = nullptr;
        const Vertex* through = nullptr;
        if (count == 0) {
            out->kind = 1;
            out->element = triangle;
            return 1;
        } else if (count == 1) {
            if (state[last] == 0) {
                out->kind = 2;
                out->element = e[last];
                return 1;
            }
            cross = e[last];
        } else if (count == 2) {
            int a = (inside + 1) % 3;
            int b = (inside + 2) % 3;
            if (state[a] == 0 && state[b] == 0) {
                Vertex* shared = nullptr;
                if (e[a]->origin == e[b]->origin || e[a]->origin == e[b]->destination)
                    shared = e[a]->origin;
                else if (e[a]->destination == e[b]->origin ||
                         e[a]->destination == e[b]->destination)
                    shared = e[a]->destination;
                if (shared == nullptr) return -4;
                out->kind = 3;
                out->element = shared;
                return 1;
            }
            if (state[a] == 0) cross = e[b];
            else if (state[b] == 0) cross = e[a];
            else if ((cross = edgeAlongLine(e[a], e[b], from, x, y, &through)) == nullptr) {
                if (through != nullptr && through != from) {
                    // The line passes through a corner: it goes on from there.
                    from = through;
                    triangle = turnTowards(tri, from, x, y, triangle);
                    continue;
                }
                cross = crossTowards(ends[b], x, y, bits) > crossTowards(ends[a], x, y, bits)
                            ? e[b]
                            : e[a];
            }
        } else {
            return -98;
        }
        if (cross == nullptr) return -4;
        int side = sideOf(cross, triangle);
        Triangle* next = faceOn(cross, 1 - side);
        if (next == nullptr) return 1;  // beyond the rectangle
        triangle = next;
    }
}

int Triangulation::locatePoint(int bits, const Triangulation* tri, double x, double y,
                               int out[2]) {
    out[0] = 0;
    out[1] = -1;
    Element element;
    if (locateElement(x, y, tri, &element, bits) != 1) return 0;
    switch (element.kind) {
    case 0:
        return 1;
    case 1: {
        auto* triangle = static_cast<Triangle*>(element.element);
        if (triangle == nullptr) return -1;
        if (isInside(triangle)) out[0] = 1;
        return 1;
    }
    case 2: {
        auto* edge = static_cast<Edge*>(element.element);
        if (edge == nullptr) return -2;
        if (edge->flags & kPolygonEdge) {
            out[0] = 2;
            out[1] = edge->index;
            return 1;
        }
        bool left = isInside(edge->leftFace);
        bool right = isInside(edge->rightFace);
        if ((edge->flags & kCutEdgeBoundary) == 0) {
            if ((edge->flags & kCutEdgeHidden) == 0 && left && right) out[0] = 1;
        } else if (left != right) {
            out[0] = 2;
            out[1] = edge->index;
        }
        return 1;
    }
    case 3: {
        auto* vertex = static_cast<Vertex*>(element.element);
        if (vertex == nullptr) return -3;
        Edge* start = vertex->edge;
        if (start == nullptr) return -4;
        int total = 0, insideCount = 0;
        Edge* polygonEdge = nullptr;
        Edge* edge = start;
        TurnLimit turnLimit(tri);
        for (int steps = 0;; ++steps) {
            if (turnLimit.reached(steps)) return -5;
            int side = edge->origin == vertex ? 0 : (edge->destination == vertex ? 1 : -1);
            if (side < 0) return -4;
            Triangle* face = faceOn(edge, side);
            if (face != nullptr) {
                ++total;
                if (isInside(face)) ++insideCount;
            }
            if (polygonEdge == nullptr && (edge->flags & kPolygonEdge)) polygonEdge = edge;
            edge = nextAround(edge, vertex);
            if (edge == nullptr) return -5;
            if (edge == start) break;
        }
        if (total == 0) return -6;
        bool polygonVertex = (vertex->flags & kVertexPolygon) != 0;
        if (insideCount == total) {
            out[0] = polygonVertex ? 3 : 1;
            out[1] = polygonVertex ? vertex->index : -1;
        } else if (insideCount > 0) {
            if (polygonVertex) {
                out[0] = 3;
                out[1] = vertex->index;
            } else if (polygonEdge != nullptr) {
                out[0] = 2;
                out[1] = polygonEdge->index;
            }
        }
        return 1;
    }
    default:
        return 0;
    }
}

int Triangulation::insertPoint(Triangulation* tri, double x, double y, Vertex** out,
                               int bits) {
    return insertPointFrom(tri, x, y, nullptr, out, bits);
}

int Triangulation::insertPointFrom(Triangulation* tri, double x, double y, const Vertex* start,
                                   Vertex** out, int bits) {
    if (out != nullptr) *out = nullptr;
    Element element;
    if (locateElementFrom(x, y, tri, start, &element, bits) != 1) return -1;
    return insertLocatedPoint(tri, element, x, y, out, bits);
}

bool Triangulation::insertionKeepsOrientation(const Element& element, double x, double y) {
    const double p[2] = {x, y};
    // The triangle's corners counterclockwise; each corner the split moves
    // to the point must leave a counterclockwise triangle.
    auto keeps = [&](const Triangle* triangle, const Vertex* first, const Vertex* second) {
        Vertex* v[3];
        if (triangle == nullptr || triangleEdges(triangle, v, nullptr) != 1) return true;
        const Vertex* corners[3] = {v[0], v[2], v[1]};
        for (int i = 0; i < 3; ++i) {
            if (corners[i] != first && corners[i] != second) continue;
            double c[3][2];
            for (int k = 0; k < 3; ++k) {
                c[k][0] = k == i ? p[0] : corners[k]->x;
                c[k][1] = k == i ? p[1] : corners[k]->y;
            }
            if (!certainlyCounterclockwise(c[0], c[1], c[2])) return false;
        }
        return true;
    };
    if (element.kind == 1) {
        const auto* triangle = static_cast<const Triangle*>(element.element);
        Vertex* v[3];
        if (triangle == nullptr || triangleEdges(triangle, v, nullptr) != 1) return true;
        return keeps(triangle, v[0], v[1]) && keeps(triangle, v[2], nullptr);
    }
    if (element.kind == 2) {
        const auto* edge = static_cast<const Edge*>(element.element);
        if (edge == nullptr) return true;
        return keeps(edge->leftFace, edge->origin, edge->destination) &&
               keeps(edge->rightFace, edge->origin, edge->destination);
    }
    return true;
}

namespace {

// The element a point inside a triangle or on an edge goes into so that
// every triangle the split makes turns counterclockwise beyond rounding:
// the located one, or, for a point located inside a triangle but flat
// against one of its edges (within rounding of it, though beyond the
// tolerance as seen from a near end), that edge. False when neither keeps
// the orientation.
bool settleInsertion(Triangulation::Element* element, double x, double y) {
    if (element->kind != 1 && element->kind != 2) return true;
    if (Triangulation::insertionKeepsOrientation(*element, x, y)) return true;
    if (element->kind != 1 || element->element == nullptr) return false;
    Edge* e[3];
    if (Triangulation::triangleEdges(static_cast<Triangle*>(element->element), nullptr, e) != 1) return false;
    for (Edge* edge : e) {
        const Triangulation::Element onEdge{2, edge};
        if (Triangulation::insertionKeepsOrientation(onEdge, x, y)) {
            *element = onEdge;
            return true;
        }
    }
    return false;
}

}  // namespace

int Triangulation::insertLocatedPoint(Triangulation* tri, const Element& located, double x,
                                      double y, Vertex** out, int bits) {
    if (out != nullptr) *out = nullptr;
    Element element = located;
    if (!settleInsertion(&element, x, y)) return -5;
    Vertex* inserted = nullptr;
    switch (element.kind) {
    case 0:
        return 0;
    case 3:
        if (element.element == nullptr) return -30;
        tri->lastVertex = static_cast<Vertex*>(element.element);
        if (out != nullptr) *out = static_cast<Vertex*>(element.element);
        return 1;
    case 1: {
        auto* triangle = static_cast<Triangle*>(element.element);
        if (triangle == nullptr) return -10;
        Vertex* v[3];
        if (triangleEdges(triangle, v, nullptr) != 1) return -11;
        Edge* joined = splitFace(tri, triangle, v[0], v[1]);
        if (joined == nullptr) return -12;
        Triangle* rest = joined->rightFace;
        if (rest == nullptr) return -13;
        inserted = splitEdge(joined, tri);
        if (inserted == nullptr) return -14;
        setVertexPosition(inserted, x, y);
        if (cycleLength(rest) != 4) return -15;
        if (splitFace(tri, rest, inserted, v[2]) == nullptr) return -16;
        break;
    }
    case 2: {
        auto* edge = static_cast<Edge*>(element.element);
        if (edge == nullptr) return -20;
        Triangle* left = edge->leftFace;
        Triangle* right = edge->rightFace;
        if (left == nullptr && right == nullptr) return -22;
        Vertex* apexLeft = nullptr;
        Vertex* apexRight = nullptr;
        if (left != nullptr) {
            Edge* p = edge->leftPrev;
            if (p == nullptr || sideOf(p, left) < 0) return -21;
            apexLeft = startOn(p, sideOf(p, left));
        }
        if (right != nullptr) {
            Edge* p = edge->rightPrev;
            if (p == nullptr || sideOf(p, right) < 0) return -21;
            apexRight = startOn(p, sideOf(p, right));
        }
        inserted = splitEdge(edge, tri);
        if (inserted == nullptr) return -23;
        setVertexPosition(inserted, x, y);
        if (left != nullptr && splitFace(tri, left, apexLeft, inserted) == nullptr) return -24;
        if (right != nullptr && splitFace(tri, right, apexRight, inserted) == nullptr)
            return -25;
        break;
    }
    default:
        return -4;
    }
    restoreDelaunay(tri, inserted, bits);
    tri->lastVertex = inserted;
    if (out != nullptr) *out = inserted;
    return 1;
}

int Triangulation::restoreDelaunay(Triangulation* tri, Vertex* vertex, int bits) {
    if (tri == nullptr || tri->delaunay == 0) return 1;
    if (vertex == nullptr) return 0;
    Edge* start = vertex->edge;
    if (start == nullptr) return -1;
    GrowableArray<Edge*> stack(32);
    auto queue = [&](Edge* candidate) {
        if (!flippable(candidate) || (candidate->flags & kEdgeQueued)) return true;
        if (needsFlip(candidate, true, bits) != 1) return true;
        if (!stack.push(candidate)) return false;
        candidate->flags |= kEdgeQueued;
        return true;
    };

    Edge* edge = start;
    for (int steps = 0;; ++steps) {
        if (steps >= kWalkLimit) {
            clearQueued(stack);
            return -3;
        }
        Edge* opposite = edge->origin == vertex ? edge->rightPrev : edge->leftPrev;
        if (!queue(edge) || !queue(opposite)) {
            clearQueued(stack);
            return -2;
        }
        edge = nextAround(edge, vertex);
        if (edge == nullptr) {
            clearQueued(stack);
            return -3;
        }
        if (edge == start) break;
    }
    if (stack.empty()) return -4;

    int flips = 0;
    Edge* flippedBefore = nullptr;
    while (!stack.empty()) {
        Edge* r = stack.back();
        stack.pop();
        if ((r->flags & kEdgeQueued) == 0) continue;
        r->flags &= ~kEdgeQueued;
        // A flip of a neighbour may have changed this quadrilateral since it
        // was queued: test it again, so only strictly convex ones turn.
        if (!flippable(r) || needsFlip(r, true, bits) != 1) continue;
        Triangle* left = r->leftFace;
        Triangle* right = r->rightFace;
        Edge* p = r->leftPrev;
        Edge* s = r->rightPrev;
        Edge* a = p != nullptr && sideOf(p, left) >= 0 ? predecessorOn(p, sideOf(p, left))
                                                         : nullptr;
        Edge* q = s != nullptr && sideOf(s, right) >= 0 ? predecessorOn(s, sideOf(s, right))
                                                          : nullptr;
        if (a == nullptr || q == nullptr) {
            clearQueued(stack);
            return -5;
        }
        if (flipEdge(r) != 1) {
            clearQueued(stack);
            return -6;
        }
        flippedBefore = r;
        if (++flips > kFlipLimit) {
            clearQueued(stack);
            return -9;
        }
        // The edge turned just before this one is not queued again: on
        // points that are cocircular up to rounding, two flips could
        // otherwise undo each other for ever.
        Edge* sides[4] = {p, s, a, q};
        for (Edge* side : sides) {
            if (side == flippedBefore) continue;
            if (!queue(side)) {
                clearQueued(stack);
                return -2;
            }
        }
    }
    return 1;
}

int Triangulation::needsFlip(const Edge* edge, bool circleTest, int bits) {
    if (edge == nullptr) return -1;
    const Vertex* p0 = edge->origin;
    const Vertex* p1 = edge->destination;
    if (p0 == nullptr || p1 == nullptr || edge->leftPrev == nullptr ||
        edge->rightPrev == nullptr)
        return 0;
    const Vertex* c0 = otherEnd(edge->leftPrev, p0);
    const Vertex* c1 = otherEnd(edge->rightPrev, p1);
    if (c0 == nullptr || c1 == nullptr) return 0;
    if (directionCrossSign(p0->x - c0->x, p0->y - c0->y, c1->x - c0->x, c1->y - c0->y, bits) <= 0)
        return 0;
    if (directionCrossSign(c1->x - c0->x, c1->y - c0->y, p1->x - c0->x, p1->y - c0->y, bits) <= 0)
        return 0;
    // Measured from c0 alone, a triangle with a short side may pass although
    // it is flat up to rounding from its far corner: both new triangles must
    // turn counterclockwise from every corner.
    const double a[2] = {c0->x, c0->y}, b[2] = {p0->x, p0->y}, c[2] = {c1->x, c1->y}, d[2] = {p1->x, p1->y};
    if (!certainlyCounterclockwise(a, b, c) || !certainlyCounterclockwise(a, c, d)) return 0;
    if (!circleTest) return 1;
    return inCircle(c0, p0, p1, c1, bits) == 1 ? 1 : 0;
}

namespace {

// The circle test of Triangulation::inCircle in its normalising form: each
// row (x - a, lift) scaled to unit length, the determinant zero under twice
// the tolerance, then the rounding-proof test.
int inCircleNormalized(const Vertex* a, const Vertex* d, const Vertex* b, const Vertex* c,
                       int bits) {
    double rows[3][3];
    const Vertex* points[3] = {b, c, d};
    for (int i = 0; i < 3; ++i) {
        const Vertex* x = points[i];
        rows[i][0] = x->x - a->x;
        rows[i][1] = x->y - a->y;
        rows[i][2] = (a->x + x->x) * (x->x - a->x) + (a->y + x->y) * (x->y - a->y);
        if (!normalizeVector(3, rows[i], 1, bits)) return -2;
    }
    double det = rows[0][0] * (rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1]) -
                 rows[0][1] * (rows[1][0] * rows[2][2] - rows[1][2] * rows[2][0]) +
                 rows[0][2] * (rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0]);
    if (toleranceSign(2 * bits, det) >= 0) return 0;
    // Inside only when the plain lifted determinant of the counterclockwise
    // triangle (D, B, A) and the point C is positive beyond its rounding
    // error: on points that are cocircular up to rounding the normalised
    // test can say "inside" for both diagonals of one quadrilateral, and the
    // flips would go round in circles.
    return certainlyInsideCircle(d, b, a, c) ? 1 : 0;
}

// The rounding of both forms of the determinant, in units of the product
// of the row lengths, with a wide margin.
constexpr double kCircleMargin = 0x1p-40;

}  // namespace

// The answers of inCircleNormalized, mostly without scaling the rows: the
// rows' squared lengths are compared with the squared tolerance, the
// rounding-proof test runs first (its answer 0 is final), and the plain
// determinant is compared with the product of the row lengths unless it
// lies within rounding of the tolerance.
int Triangulation::inCircle(const Vertex* a, const Vertex* d, const Vertex* b, const Vertex* c,
                            int bits) {
    if (a == nullptr || b == nullptr || c == nullptr || d == nullptr) return -1;
    if (bits < 1 || bits > triangulation::kPlainBitsMax)
        return inCircleNormalized(a, d, b, c, bits);
    const double unit = triangulation::powerOfTwo(-bits);
    const double unit2 = unit * unit;
    double rows[3][3];
    double squares[3];
    const Vertex* points[3] = {b, c, d};
    for (int i = 0; i < 3; ++i) {
        const Vertex* x = points[i];
        rows[i][0] = x->x - a->x;
        rows[i][1] = x->y - a->y;
        rows[i][2] = (a->x + x->x) * (x->x - a->x) + (a->y + x->y) * (x->y - a->y);
        squares[i] = rows[i][0] * rows[i][0] + rows[i][1] * rows[i][1] + rows[i][2] * rows[i][2];
        if (!(squares[i] >= triangulation::kPlainSquareMin &&
              squares[i] <= triangulation::kPlainSquareMax))
            return inCircleNormalized(a, d, b, c, bits);
        if (squares[i] < unit2 * (1.0 - 0x1p-40)) return -2;  // a row of length zero
        if (squares[i] <= unit2 * (1.0 + 0x1p-40)) return inCircleNormalized(a, d, b, c, bits);
    }
    if (!certainlyInsideCircle(d, b, a, c)) return 0;
    const double det = rows[0][0] * (rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1]) -
                       rows[0][1] * (rows[1][0] * rows[2][2] - rows[1][2] * rows[2][0]) +
                       rows[0][2] * (rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0]);
    const double scale = std::sqrt(squares[0] * squares[1]) * std::sqrt(squares[2]);
    const double limit = 2 * bits <= 1022 ? triangulation::powerOfTwo(-2 * bits) : 0.0;
    if (det <= -(limit + kCircleMargin) * scale) return 1;
    if (det >= -(limit - kCircleMargin) * scale) return 0;
    return inCircleNormalized(a, d, b, c, bits);
}

}  // namespace mk
