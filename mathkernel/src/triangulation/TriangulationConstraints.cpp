// Constraint edges (polygon edges and cut lines), cuts by lines, even-odd
// region classification and the single-loop test of the outline.
#include "triangulation/Triangulation.h"

#include "algebra/DenseAlgebra.h"
#include "triangulation/TriangulationGeometry.h"
#include "reals/Tolerance.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace mk {

namespace {

using Edge = Triangulation::Edge;
using Vertex = Triangulation::Vertex;
using Triangle = Triangulation::Triangle;
using Element = Triangulation::Element;
using triangulation::crossOfDirections;
using triangulation::directionCrossSign;
using triangulation::directionDotSign;
using triangulation::dotOfDirections;

constexpr int kDepthLimit = 256;
constexpr int kCrossingLimit = 512;
constexpr int kRepeatCheckPeriod = 32;
// Forcing one constraint edge flips at most this many edges, and at most
// kFlipsPerCrossingSquared times the square of the number of edges it
// crossed at first (never fewer than kFewestForcingFlips): flipping out k
// crossings takes on the order of k * k flips, while rounding can make a few
// diagonals flip back and forth for ever.
constexpr int kForcingFlipLimit = 1000000;
constexpr int kFlipsPerCrossingSquared = 8;
constexpr int kFewestForcingFlips = 1024;

struct Point {
    double p[2];
    explicit Point(const Vertex* v) : p{v->x, v->y} {}
    Point(double x, double y) : p{x, y} {}
};

// The side of V against the directed line A->B: 1 left, -1 right, 0 on it.
int sideOfLine(const double a[2], const double b[2], double x, double y, int bits) {
    return directionCrossSign(b[0] - a[0], b[1] - a[1], x - a[0], y - a[1], bits);
}

// The flags of segmentIntersection for a crossing of the edge E0-E1 at the
// meeting point: a crossing within the tolerance of an end passes through
// that end (1 or 2), since a vertex there would leave a triangle against the
// end that is flat up to rounding; else the flags as they were.
int crossingThroughNearEnd(int flags, const double meet[2], const Point& e0, const Point& e1, int bits) {
    if (flags != 0) return flags;
    auto near = [&](const Point& end) {
        return compareAbsolute(meet[0], bits, end.p[0]) == 0 && compareAbsolute(meet[1], bits, end.p[1]) == 0;
    };
    return near(e0) ? 1 : (near(e1) ? 2 : 0);
}

void clearEdgeMarks(Triangulation* tri, int mask) {
    for (Edge* e = tri->edges; e != nullptr; e = e->next) e->flags &= ~mask;
}

void clearTriangleMarks(Triangulation* tri, int mask) {
    for (Triangle* t = tri->triangles; t != nullptr; t = t->next) t->flags &= ~mask;
}

void tradePolygonBit(Edge* edge) {
    if (edge->flags & Triangulation::kPolygonEdge) {
        edge->flags &= ~Triangulation::kPolygonEdge;
        edge->flags |= Triangulation::kRemovedPolygonEdge;
    }
}

// The triangle across an edge from the given one.
Triangle* across(const Edge* edge, const Triangle* triangle) {
    int side = Triangulation::sideOf(edge, triangle);
    if (side < 0) return nullptr;
    return Triangulation::faceOn(edge, 1 - side);
}

// Appends one entry of the crossing walk; checks the entry cap and, every
// 32 entries, that the walk does not come back to an element.
int appendCrossing(GrowableArray<Element>& entries, int kind, void* element) {
    if (!entries.push(Element{kind, element})) return -4;
    int count = entries.size();
    if (count > kCrossingLimit) return -99;
    if (count % kRepeatCheckPeriod == 0) {
        for (int i = 0; i + 1 < count; ++i)
            if (entries[i].element == element) return -98;
    }
    return 1;
}

// Inserts the point where a constraint meets a constrained edge, unless the
// vertex would leave a flat or turned triangle (the point lies within the
// tolerance of an edge but on its far side, or in line with a corner): then
// nothing changes and the answer is 0. A vertex within the tolerance takes
// the point's place; else the crossed edge itself is split when that keeps
// every triangle counterclockwise: the point lies on it up to rounding, but
// may lie within the tolerance of a nearly parallel edge next to it too,
// and splitting that one would leave the crossed edge whole and a flat
// triangle against it.
int insertSplitPoint(Triangulation* tri, const double meet[2], Edge* crossed, Vertex** split,
                     int bits) {
    Element element;
    if (Triangulation::locateElement(meet[0], meet[1], tri, &element, bits) != 1) return -1;
    if (element.kind != 3) {
        const Element onCrossed{2, crossed};
        if (Triangulation::insertionKeepsOrientation(onCrossed, meet[0], meet[1])) element = onCrossed;
    }
    if (!Triangulation::insertionKeepsOrientation(element, meet[0], meet[1])) return 0;
    return Triangulation::insertLocatedPoint(tri, element, meet[0], meet[1], split, bits);
}

void stampIndex(Vertex* vertex, const int* triple, int slot) {
    if (vertex != nullptr && triple != nullptr && vertex->index == -1) vertex->index = triple[slot];
}

// Every triangle loses the bit of the cut; polygon edges become removed ones.
void removeEverything(Triangulation* tri, int triangleBit) {
    for (Triangle* t = tri->triangles; t != nullptr; t = t->next) t->flags &= ~triangleBit;
    for (Edge* e = tri->edges; e != nullptr; e = e->next) tradePolygonBit(e);
}

}  // namespace

int Triangulation::insertConstraint(Triangulation* tri, double px, double py, double qx,
                                    double qy, const int* triple, int bits) {
    Vertex* a = nullptr;
    int answer = insertPoint(tri, px, py, &a, bits);
    if (answer != 1) return answer;
    if (a == nullptr) return -30;
    a->flags |= kVertexPolygon;
    stampIndex(a, triple, 0);
    // The walk to the other end follows the constraint from its first end:
    // it crosses the triangles the constraint crosses, however far a start
    // chosen by distance would lie from it in triangles.
    Vertex* b = nullptr;
    answer = insertPointFrom(tri, qx, qy, a, &b, bits);
    if (answer != 1) return answer;
    if (b == nullptr) return -30;
    b->flags |= kVertexPolygon;
    stampIndex(b, triple, 1);
    ConstraintEdge request;
    request.a = a;
    request.b = b;
    request.flags = kPolygonEdge;
    request.index = triple != nullptr ? triple[2] : -1;
    request.bits = bits;
    return insertConstraintEdge(tri, request);
}

int Triangulation::insertConstraintEdge(Triangulation* tri, const ConstraintEdge& request) {
    Vertex* a = request.a;
    Vertex* b = request.b;
    if (tri == nullptr || a == nullptr || b == nullptr) return 0;
    if (a == b) return -1;
    if (request.depth > kDepthLimit) return -999;
    const int bits = request.bits;

    Edge* edge = findEdgeBetween(a, b);
    if (edge == nullptr) {
        int count = 0;
        Element* list = nullptr;
        if (collectCrossings(tri, a, b, &count, &list, bits) != 1) {
            std::free(list);
            return -3;
        }
        if (count < 0) {
            std::free(list);
            return -4;
        }
        if (count == 0) {
            std::free(list);
            return -6;
        }
        if (list == nullptr) return -5;

        // The first vertex passed through or constrained edge crossed splits
        // the constraint in two.
        Vertex* split = nullptr;
        int code = 0;
        for (int i = 0; i < count && split == nullptr && code == 0; ++i) {
            const Element& entry = list[i];
            if (entry.kind == 3) {
                if (entry.element == nullptr) code = -7;
                else split = static_cast<Vertex*>(entry.element);
            } else if (entry.kind == 2) {
                auto* crossed = static_cast<Edge*>(entry.element);
                if (crossed == nullptr) {
                    code = -8;
                } else if (crossed->flags & kConstrainedMask) {
                    Point pa(a), pb(b), e0(crossed->origin), e1(crossed->destination);
                    double meet[2];
                    int flags = 0;
                    if (segmentIntersection(pa.p, e0.p, pb.p, e1.p, &flags, meet, bits) != 1) {
                        code = -10;
                    } else if (insertSplitPoint(tri, meet, crossed, &split, bits * 3 / 4) != 1) {
                        code = -11;
                    } else if (split == nullptr) {
                        code = -12;
                    }
                }
            } else {
                code = -9;
            }
        }
        if (code != 0) {
            std::free(list);
            return code;
        }
        if (split != nullptr) {
            std::free(list);
            if (split == a || split == b) return -13;
            ConstraintEdge first = request;
            first.b = split;
            first.depth = request.depth + 1;
            int answer = insertConstraintEdge(tri, first);
            if (answer != 1) return answer;
            ConstraintEdge second = request;
            second.a = split;
            second.depth = request.depth + 1;
            return insertConstraintEdge(tri, second);
        }

        GrowableArray<Edge*> crossing(32);
        bool listed = crossing.reserve(count);
        for (int i = 0; listed && i < count; ++i) {
            if (list[i].kind != 2 || list[i].element == nullptr) {
                std::free(list);
                return -15;
            }
            listed = crossing.push(static_cast<Edge*>(list[i].element));
        }
        std::free(list);
        if (!listed) return -14;
        Point pa(a), pb(b);
        int answer = removeCrossingsByFlips(tri, pa.p, pb.p, crossing, bits);
        for (int i = 0; i < crossing.size(); ++i)
            if (crossing[i] != nullptr) crossing[i]->flags &= ~kEdgeCrossing;
        if (answer != 1) return -16;
        edge = findEdgeBetween(a, b);
        if (edge == nullptr) return -17;
    }
    edge->flags |= request.flags;
    if (request.index >= 0 && edge->index == -1) edge->index = request.index;
    if (request.out != nullptr) *request.out = edge;
    return 1;
}

int Triangulation::collectCrossings(Triangulation* tri, Vertex* a, Vertex* b, int* count,
                                    Element** list, int bits) {
    if (tri == nullptr || a == nullptr || b == nullptr || count == nullptr || list == nullptr)
        return 0;
    if (a == b) return -1;
    if (*list != nullptr) return -99;
    *count = 0;
    GrowableArray<Element> entries(32);
    GrowableArray<Edge*> link(32);
    GrowableArray<Triangle*> linkFaces(32);
    const Point target(b);

    TurnLimit turnLimit(tri);
    Vertex* current = a;      // the last vertex passed through
    Edge* crossed = nullptr;  // the last edge crossed, when walking from an edge
    Triangle* ahead = nullptr; // the triangle entered across it
    for (;;) {
        const Point from(current);
        if (crossed == nullptr) {
            // From a vertex: look for the first edge of its link that the
            // segment meets ahead of it.
            link.clear();
            linkFaces.clear();
            Edge* start = current->edge;
            Edge* edge = start;
            for (int steps = 0;; ++steps) {
                if (edge == nullptr || turnLimit.reached(steps)) return -2;
                int side = edge->origin == current ? 0 : (edge->destination == current ? 1 : -1);
                if (side < 0) return -2;
                Triangle* face = faceOn(edge, side);
                if (face != nullptr) {
                    Edge* e[3];
                    if (triangleEdges(face, nullptr, e) != 1) return -2;
                    for (Edge* candidate : e) {
                        if (candidate->origin != current && candidate->destination != current) {
                            if (!link.push(candidate) || !linkFaces.push(face)) return -4;
                            break;
                        }
                    }
                }
                edge = nextAround(edge, current);
                if (edge == start) break;
            }
            bool found = false;
            for (int i = 0; i < link.size() && !found; ++i) {
                Edge* e = link[i];
                if (e->origin == nullptr || e->destination == nullptr) return -2;
                const Point e0(e->origin), e1(e->destination);
                double meet[2];
                int flags = 0;
                if (segmentIntersection(from.p, e0.p, target.p, e1.p, &flags, meet, bits) != 1)
                    continue;
                if (directionDotSign(meet[0] - from.p[0], meet[1] - from.p[1],
                                     target.p[0] - from.p[0], target.p[1] - from.p[1], bits) <= 0)
                    continue;
                flags = crossingThroughNearEnd(flags, meet, e0, e1, bits);
                if (flags == 3) return -6;
                found = true;
                if (flags == 0) {
                    int answer = appendCrossing(entries, 2, e);
                    if (answer != 1) return answer;
                    crossed = e;
                    ahead = across(e, linkFaces[i]);
                } else {
                    Vertex* passed = (flags & 1) ? e->origin : e->destination;
                    if (passed == b) {
                        *count = entries.size();
                        *list = entries.release();
                        return 1;
                    }
                    int answer = appendCrossing(entries, 3, passed);
                    if (answer != 1) return answer;
                    current = passed;
                }
            }
            if (!found) return -7;
            continue;
        }

        // From an edge crossing: the other two edges of the triangle entered.
        if (ahead == nullptr) return -9;
        Edge* e[3];
        if (triangleEdges(ahead, nullptr, e) != 1) return -9;
        int k = 0;
        while (k < 3 && e[k] != crossed) ++k;
        if (k == 3) return -9;
        bool found = false;
        for (int step = 1; step <= 2 && !found; ++step) {
            Edge* side = e[(k + step) % 3];
            if (side->origin == b || side->destination == b) {
                *count = entries.size();
                *list = entries.release();
                return 1;
            }
            const Point s0(side->origin), s1(side->destination);
            int flags = 0;
            double meet[2];
            if (segmentIntersection(from.p, s0.p, target.p, s1.p, &flags, meet, bits) != 1)
                continue;
            flags = crossingThroughNearEnd(flags, meet, s0, s1, bits);
            if (flags == 3) return -6;
            found = true;
            if (flags == 0) {
                int answer = appendCrossing(entries, 2, side);
                if (answer != 1) return answer;
                Triangle* next = across(side, ahead);
                crossed = side;
                ahead = next;
            } else {
                Vertex* passed = (flags & 1) ? side->origin : side->destination;
                int answer = appendCrossing(entries, 3, passed);
                if (answer != 1) return answer;
                current = passed;
                crossed = nullptr;
                ahead = nullptr;
            }
        }
        if (!found) return -10;
    }
}

int Triangulation::removeCrossingsByFlips(Triangulation* tri, const double a[2],
                                          const double b[2], GrowableArray<Edge*>& list,
                                          int bits) {
    for (int i = 0; i < list.size(); ++i)
        if (list[i] != nullptr) list[i]->flags |= kEdgeCrossing;
    // A side of a flipped quadrilateral (or the new diagonal itself) that
    // the segment still crosses strictly goes back on the list.
    auto stillCrossing = [&](Edge* edge) {
        if (edge == nullptr || (edge->flags & kEdgeCrossing) || edge->origin == nullptr ||
            edge->destination == nullptr)
            return false;
        const Point e0(edge->origin), e1(edge->destination);
        int flags = 0;
        return segmentIntersection(a, e0.p, b, e1.p, &flags, nullptr, bits) == 1 && flags == 0;
    };
    const long long crossings = list.size();
    const int flipLimit = static_cast<int>(std::min<long long>(
        kForcingFlipLimit, std::max<long long>(kFewestForcingFlips, kFlipsPerCrossingSquared * crossings * crossings)));
    int flips = 0;
    for (;;) {
        if (list.empty()) return 1;
        bool busy = false;
        bool flipped = false;
        // Edges put back during a pass wait for the next one, so a diagonal
        // that still crosses is not turned straight back before its
        // neighbours have been looked at again.
        const int passSize = list.size();
        for (int i = 0; i < passSize; ++i) {
            Edge* e = list[i];
            if (e == nullptr || (e->flags & kEdgeCrossing) == 0) continue;
            busy = true;
            if (e->leftFace == nullptr || e->rightFace == nullptr) return -2;
            if (e->flags & kConstrainedMask) return -3;
            int answer = needsFlip(e, false, bits);
            if (answer < 0) return -4;
            if (answer != 1) continue;
            list[i] = nullptr;
            e->flags &= ~kEdgeCrossing;
            Edge* p = e->leftPrev;
            if (p == nullptr || sideOf(p, e->leftFace) < 0) return -5;
            Edge* s = e->rightPrev;
            if (s == nullptr || sideOf(s, e->rightFace) < 0) return -6;
            Edge* pp = predecessorOn(p, sideOf(p, e->leftFace));
            if (pp == nullptr) return -7;
            Edge* sp = predecessorOn(s, sideOf(s, e->rightFace));
            if (sp == nullptr) return -8;
            if (flipEdge(e) != 1) return -9;
            flipped = true;
            if (++flips > flipLimit) return -11;
            Edge* sides[5] = {p, s, pp, sp, e};
            for (Edge* side : sides) {
                if (!stillCrossing(side)) continue;
                if (!list.push(side)) return -10;
                side->flags |= kEdgeCrossing;
            }
        }
        if (busy && !flipped) return -11;
        // The edges still crossing move to the front, in their order, so
        // that a pass reads only those: a segment that keeps flipping the
        // same few diagonals does not make every later pass longer.
        int kept = 0;
        for (int i = 0; i < list.size(); ++i)
            if (list[i] != nullptr && (list[i]->flags & kEdgeCrossing) != 0) list[kept++] = list[i];
        list.truncate(kept);
    }
}

bool Triangulation::floodFill(Triangle* triangle, bool inside, GrowableArray<Triangle*>& work) {
    work.clear();
    if (!work.push(triangle)) return false;
    while (!work.empty()) {
        Triangle* t = work.back();
        work.pop();
        if (t == nullptr || (t->flags & kTriangleMark)) continue;
        t->flags |= kTriangleMark;
        if (inside) t->flags |= kInside;
        else t->flags &= ~kInside;
        Edge* e[3];
        if (triangleEdges(t, nullptr, e) != 1) continue;
        for (Edge* edge : e) {
            if (edge->flags & kPolygonMask) continue;
            Triangle* next = across(edge, t);
            if (next != nullptr && (next->flags & kTriangleMark) == 0 && !work.push(next))
                return false;
        }
    }
    return true;
}

int Triangulation::classifyRegions(Triangulation* tri) {
    if (tri == nullptr) return 0;
    clearTriangleMarks(tri, kTriangleMark | kInside);
    GrowableArray<Triangle*> work(64);
    GrowableArray<Edge*> interior(64);
    Edge* firstBorderPolygonEdge = nullptr;
    for (Edge* e = tri->edges; e != nullptr; e = e->next) {
        bool border = isOuterBorderEdge(e) != 0;
        bool polygon = (e->flags & kPolygonMask) != 0;
        if (border && !polygon) {
            for (Triangle* face : {e->leftFace, e->rightFace})
                if (face != nullptr && (face->flags & kTriangleMark) == 0 &&
                    !floodFill(face, false, work))
                    return 0;
        } else if (border) {
            if (firstBorderPolygonEdge == nullptr) firstBorderPolygonEdge = e;
        } else if (polygon) {
            if (!interior.push(e)) return 0;
        }
    }
    for (Edge* e = firstBorderPolygonEdge; e != nullptr; e = e->next) {
        if (!isOuterBorderEdge(e) || (e->flags & kPolygonMask) == 0) continue;
        Triangle* face = e->leftFace != nullptr ? e->leftFace : e->rightFace;
        if (face != nullptr && (face->flags & kTriangleMark) == 0 && !floodFill(face, true, work))
            return 0;
    }
    // Parity: across each polygon edge between a classified and an
    // unclassified region, the unclassified one takes the opposite state.
    // Every pass looks at all polygon edges not yet settled, so no region
    // next to a classified one is left behind.
    for (;;) {
        bool collected = false;
        bool filled = false;
        int kept = 0;
        for (int i = 0; i < interior.size(); ++i) {
            Edge* e = interior[i];
            bool leftDone = (e->leftFace->flags & kTriangleMark) != 0;
            bool rightDone = (e->rightFace->flags & kTriangleMark) != 0;
            if (leftDone && rightDone) continue;
            interior[kept++] = e;
            if (leftDone == rightDone) continue;
            collected = true;
            Triangle* known = leftDone ? e->leftFace : e->rightFace;
            Triangle* unknown = leftDone ? e->rightFace : e->leftFace;
            if (!floodFill(unknown, (known->flags & kInside) == 0, work)) return 0;
            filled = true;
        }
        interior.truncate(kept);
        if (!collected || !filled) break;
    }
    return 1;
}

bool Triangulation::traceBoundary(Triangulation* tri) {
    if (tri == nullptr) return false;
    clearEdgeMarks(tri, kEdgeVisited);
    Edge* start = nullptr;
    int polygonEdges = 0;
    for (Edge* e = tri->edges; e != nullptr; e = e->next) {
        if (e->flags & kPolygonMask) {
            if (start == nullptr) start = e;
            ++polygonEdges;
        }
    }
    if (start == nullptr) return false;
    bool answer = false;
    Edge* current = start;
    Vertex* vertex = start->origin;
    TurnLimit turnLimit(tri);
    for (int steps = 0; steps <= polygonEdges; ++steps) {
        // The other polygon edge at this vertex; more than two: no single loop.
        if (vertex == nullptr || vertex->edge == nullptr) break;
        Edge* other = nullptr;
        int around = 0;
        bool broken = false;
        Edge* edge = vertex->edge;
        for (int walk = 0;; ++walk) {
            if (edge == nullptr || turnLimit.reached(walk)) {
                broken = true;
                break;
            }
            if (edge->flags & kPolygonMask) {
                ++around;
                if (edge != current) other = edge;
            }
            edge = nextAround(edge, vertex);
            if (edge == vertex->edge) break;
        }
        if (broken || around > 2 || other == nullptr) break;
        current->flags |= kEdgeVisited;
        vertex = otherEnd(other, vertex);
        current = other;
        if (current == start) {
            answer = true;
            for (Edge* e = tri->edges; e != nullptr; e = e->next)
                if ((e->flags & kPolygonMask) && (e->flags & kEdgeVisited) == 0) answer = false;
            break;
        }
    }
    clearEdgeMarks(tri, kEdgeVisited);
    return answer;
}

int Triangulation::segmentIntersection(const double a0[2], const double b0[2],
                                       const double a1[2], const double b1[2], int* flags,
                                       double point[2], int bits) {
    if (a0 == nullptr || b0 == nullptr || a1 == nullptr || b1 == nullptr) return -1;
    if (flags != nullptr) *flags = 0;
    const double da[2] = {a1[0] - a0[0], a1[1] - a0[1]};
    const double db[2] = {b1[0] - b0[0], b1[1] - b0[1]};
    int sb0 = directionCrossSign(da[0], da[1], b0[0] - a0[0], b0[1] - a0[1], bits);
    int sb1 = directionCrossSign(da[0], da[1], b1[0] - a0[0], b1[1] - a0[1], bits);
    if (sb0 != 0 && sb0 == sb1) return 0;
    int sa0 = directionCrossSign(db[0], db[1], a0[0] - b0[0], a0[1] - b0[1], bits);
    int sa1 = directionCrossSign(db[0], db[1], a1[0] - b0[0], a1[1] - b0[1], bits);
    if (sa0 != 0 && sa0 == sa1) return 0;
    int onLine = (sb0 == 0 ? 1 : 0) | (sb1 == 0 ? 2 : 0);
    if (flags != nullptr) *flags = onLine;
    if (point != nullptr) {
        const double* exact = (onLine & 1) ? b0 : ((onLine & 2) ? b1 : nullptr);
        double denominator = da[0] * db[1] - da[1] * db[0];
        if (exact == nullptr && denominator == 0.0) exact = b0;
        if (exact != nullptr) {
            point[0] = exact[0];
            point[1] = exact[1];
        } else {
            double t = ((b0[0] - a0[0]) * db[1] - (b0[1] - a0[1]) * db[0]) / denominator;
            point[0] = a0[0] + t * da[0];
            point[1] = a0[1] + t * da[1];
        }
    }
    return 1;
}

int Triangulation::lineCrossesSegment(const double s0[2], const double a[2], const double b[2],
                                      const double s1[2], int* flags, double point[2],
                                      int bits) {
    if (s0 == nullptr || a == nullptr || b == nullptr || s1 == nullptr) return -1;
    if (flags != nullptr) *flags = 0;
    int side0 = sideOfLine(a, b, s0[0], s0[1], bits);
    int side1 = sideOfLine(a, b, s1[0], s1[1], bits);
    if (side0 != 0 && side0 == side1) return 0;
    int onLine = (side0 == 0 ? 1 : 0) | (side1 == 0 ? 2 : 0);
    if (flags != nullptr) *flags = onLine;
    if (point != nullptr) {
        const double ds[2] = {s1[0] - s0[0], s1[1] - s0[1]};
        const double dl[2] = {b[0] - a[0], b[1] - a[1]};
        const double* exact = (onLine & 1) ? s0 : ((onLine & 2) ? s1 : nullptr);
        double denominator = ds[0] * dl[1] - ds[1] * dl[0];
        if (exact == nullptr && denominator == 0.0) exact = s0;
        if (exact != nullptr) {
            point[0] = exact[0];
            point[1] = exact[1];
        } else {
            double t = ((a[0] - s0[0]) * dl[1] - (a[1] - s0[1]) * dl[0]) / denominator;
            point[0] = s0[0] + t * ds[0];
            point[1] = s0[1] + t * ds[1];
        }
    }
    return 1;
}

double Triangulation::orientationValue(const double a[2], const double b[2], const double c[2]) {
    return (c[1] - a[1]) * (b[0] - a[0]) - (b[1] - a[1]) * (c[0] - a[0]);
}

int Triangulation::insertLineAcrossBorder(Triangulation* tri, double ax, double ay, double bx,
                                          double by, Vertex** v1, Vertex** v2, int bits) {
    *v1 = nullptr;
    *v2 = nullptr;
    Edge* start = getBoundaryEdge(tri);
    if (start == nullptr) return -1;
    const double a[2] = {ax, ay};
    const double b[2] = {bx, by};
    const int limit = 2 * countEdges(tri) + 16;
    Edge* edge = start;
    for (int steps = 0;; ++steps) {
        if (steps > limit) return -2;
        int outer = edge->rightFace == nullptr ? 1 : (edge->leftFace == nullptr ? 0 : -1);
        if (outer < 0) return -3;
        if (edge->origin == nullptr || edge->destination == nullptr) return -4;
        Edge* next = predecessorOn(edge, outer);
        const Point s0(edge->origin), s1(edge->destination);
        double meet[2];
        int flags = 0;
        if (lineCrossesSegment(s0.p, a, b, s1.p, &flags, meet, bits) == 1 && flags != 3) {
            Vertex* vertex = nullptr;
            if (flags & 1) {
                vertex = edge->origin;
            } else if (flags & 2) {
                vertex = edge->destination;
            } else {
                // The border runs along the axes: keep the point on it.
                if (s0.p[1] == s1.p[1]) meet[1] = s0.p[1];
                if (s0.p[0] == s1.p[0]) meet[0] = s0.p[0];
                if (insertPoint(tri, meet[0], meet[1], &vertex, bits) != 1) return -5;
                if (vertex == nullptr) return -6;
            }
            if (*v1 == nullptr) {
                *v1 = vertex;
            } else if (vertex != *v1) {
                *v2 = vertex;
                return 1;
            }
        }
        if (next == nullptr) return -7;
        edge = next;
        if (edge == start) break;
    }
    return 1;
}

int Triangulation::cutByLine(Triangulation* tri, double ax, double ay, double bx, double by,
                             int kind, const int* triple, int bits) {
    if (tri == nullptr || (kind != 0 && kind != 1)) return 0;
    if (compareAbsolute(ax, bits, bx) == 0 && compareAbsolute(ay, bits, by) == 0) return 0;
    const double a[2] = {ax, ay};
    const double b[2] = {bx, by};
    const int triangleBit = kind == 0 ? kNotCutAway : kInside;
    const int edgeFlag = kind == 0 ? kCutEdgeHidden : kCutEdgeBoundary;

    // Marks left by earlier walks would stop the fill: start clean.
    clearEdgeMarks(tri, kEdgeVisited);
    Vertex* v1 = nullptr;
    Vertex* v2 = nullptr;
    if (insertLineAcrossBorder(tri, ax, ay, bx, by, &v1, &v2, bits) != 1) return -1;
    if (v1 == nullptr || v2 == nullptr) {
        if (tri->vertices == nullptr) return -5;
        for (Vertex* v = tri->vertices; v != nullptr; v = v->next) {
            int side = sideOfLine(a, b, v->x, v->y, bits);
            if (side == 0) continue;
            if (side < 0) removeEverything(tri, triangleBit);
            return 1;
        }
        return -6;
    }
    stampIndex(v1, triple, 0);
    stampIndex(v2, triple, 1);
    Edge* cut = nullptr;
    ConstraintEdge request;
    request.a = v1;
    request.b = v2;
    request.flags = edgeFlag | kEdgeVisited;
    request.index = triple != nullptr ? triple[2] : -1;
    request.out = &cut;
    request.bits = bits;
    if (insertConstraintEdge(tri, request) != 1) {
        clearEdgeMarks(tri, kEdgeVisited);
        return -2;
    }
    if (cut == nullptr) {
        clearEdgeMarks(tri, kEdgeVisited);
        return -3;
    }
    double along = dotOfDirections(cut->destination->x - cut->origin->x,
                                   cut->destination->y - cut->origin->y, b[0] - a[0],
                                   b[1] - a[1], bits);
    Triangle* first = along > 0.0 ? cut->rightFace : cut->leftFace;
    if (first == nullptr) {
        clearEdgeMarks(tri, kEdgeVisited);
        // Along the border with the rectangle on the kept side: nothing to remove.
        return isOuterBorderEdge(cut) ? 1 : -4;
    }

    clearTriangleMarks(tri, kTriangleMark);
    GrowableArray<Triangle*> work(64);
    int answer = 1;
    if (!work.push(first)) answer = -7;
    while (answer == 1 && !work.empty()) {
        Triangle* t = work.back();
        work.pop();
        if (t->flags & kTriangleMark) continue;
        t->flags |= kTriangleMark;
        t->flags &= ~triangleBit;
        Edge* e[3];
        if (triangleEdges(t, nullptr, e) != 1) continue;
        for (Edge* edge : e) {
            if (edge->flags & kEdgeVisited) {
                edge->flags &= ~kEdgeVisited;
                continue;
            }
            tradePolygonBit(edge);
            Triangle* next = across(edge, t);
            if (next != nullptr && (next->flags & kTriangleMark) == 0 && !work.push(next)) {
                answer = -7;
                break;
            }
        }
    }
    clearEdgeMarks(tri, kEdgeVisited);
    clearTriangleMarks(tri, kTriangleMark);
    return answer;
}

int Triangulation::cutByTwoLines(Triangulation* tri, double a1x, double a1y, double b1x,
                                 double b1y, double a2x, double a2y, double b2x, double b2y,
                                 int kind, const int* triple1, const int* triple2, int bits) {
    if (tri == nullptr || (kind != 0 && kind != 1)) return 0;
    if (compareAbsolute(a1x, bits, b1x) == 0 && compareAbsolute(a1y, bits, b1y) == 0) return 0;
    if (compareAbsolute(a2x, bits, b2x) == 0 && compareAbsolute(a2y, bits, b2y) == 0) return 0;
    const int triangleBit = kind == 0 ? kNotCutAway : kInside;
    const int edgeFlag = kind == 0 ? kCutEdgeHidden : kCutEdgeBoundary;
    const double a1[2] = {a1x, a1y}, b1[2] = {b1x, b1y};
    const double a2[2] = {a2x, a2y}, b2[2] = {b2x, b2y};

    auto insertLine = [&](const double* a, const double* b, const int* triple) {
        Vertex* v1 = nullptr;
        Vertex* v2 = nullptr;
        if (insertLineAcrossBorder(tri, a[0], a[1], b[0], b[1], &v1, &v2, bits) != 1) return -1;
        if (v1 == nullptr || v2 == nullptr) return 1;  // the line misses the rectangle
        stampIndex(v1, triple, 0);
        stampIndex(v2, triple, 1);
        ConstraintEdge request;
        request.a = v1;
        request.b = v2;
        request.flags = edgeFlag;
        request.index = triple != nullptr ? triple[2] : -1;
        request.bits = bits;
        return insertConstraintEdge(tri, request) == 1 ? 1 : -2;
    };
    // The side of the first corner of a triangle that is off the line.
    auto sideOfTriangle = [&](const Triangle* t, const double* a, const double* b, int* side) {
        Vertex* v[3];
        if (triangleEdges(t, v, nullptr) != 1) return false;
        *side = 0;
        for (Vertex* vertex : v) {
            *side = sideOfLine(a, b, vertex->x, vertex->y, bits);
            if (*side != 0) break;
        }
        return true;
    };

    int answer = insertLine(a1, b1, triple1);
    if (answer != 1) return answer;
    for (Triangle* t = tri->triangles; t != nullptr; t = t->next) {
        t->flags &= ~kTriangleMark;
        int side = 0;
        if (!sideOfTriangle(t, a1, b1, &side)) return -3;
        if (side > 0) t->flags |= kTriangleMark;
    }
    answer = insertLine(a2, b2, triple2);
    if (answer == -1) return -4;
    if (answer != 1) return -5;
    for (Triangle* t = tri->triangles; t != nullptr; t = t->next) {
        int k = (t->flags & kTriangleMark) ? 1 : -1;
        int q = 0;
        if (!sideOfTriangle(t, a2, b2, &q)) return -6;
        if (q != 0 && q != k) {
            bool had = (t->flags & triangleBit) != 0;
            t->flags &= ~triangleBit;
            Edge* e[3];
            if (had && triangleEdges(t, nullptr, e) == 1)
                for (Edge* edge : e) tradePolygonBit(edge);
        }
    }
    clearTriangleMarks(tri, kTriangleMark);
    return 1;
}

int Triangulation::cutByLineEquation(int bits, Triangulation* tri, double a, double b, double c,
                                     const int* triple) {
    if (tri == nullptr) return 0;
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    if (twoPointsOnLine2(&x1, &y1, a, b, c, tri->xmax, &x2, &y2, bits) != 1) return 0;
    return cutByLine(tri, x1, y1, x2, y2, 1, triple, bits);
}

int Triangulation::cutByTwoLineEquations(Triangulation* tri, double a1, double b1, double c1,
                                         double a2, double b2, double c2, int bits) {
    if (tri == nullptr) return 0;
    double p[4], q[4];
    if (twoPointsOnLine2(&p[0], &p[1], a1, b1, c1, tri->xmax, &p[2], &p[3], bits) != 1) return 0;
    if (twoPointsOnLine2(&q[0], &q[1], a2, b2, c2, tri->xmax, &q[2], &q[3], bits) != 1) return 0;
    return cutByTwoLines(tri, p[0], p[1], p[2], p[3], q[0], q[1], q[2], q[3], 1, nullptr, nullptr,
                         bits);
}

}  // namespace mk
