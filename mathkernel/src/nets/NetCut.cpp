// Cutting a closed net by a half-space: faces are split along the plane,
// the parts on the other side removed, and the hole capped by a new face.
#include <ovxmk/MKNets.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "algebra/DenseAlgebra.h"
#include "algebra/GeometricFits.h"
#include "library/Object.h"
#include "linear/Plane3.h"
#include "linear/Points.h"
#include "nets/Net.h"
#include "nets/NetGeometry.h"
#include "reals/Tolerance.h"

namespace mk {
namespace Nets {

namespace {

// The point between vertices r and e where the plane value vanishes.
Vertex interpolateVertex(const Vertex& r, const Vertex& e) {
    // The weights sum to 1 and are chosen so that the plane value cancels: with values 3 at r and
    // -1 at e, dd is 4, alpha 1/4 and beta 3/4, and 1/4 * 3 + 3/4 * -1 = 0. Callers must rule out
    // dd == 0 beforehand.
    const double dd = r.planeValue - e.planeValue;
    const double alpha = -e.planeValue / dd;
    const double beta = r.planeValue / dd;
    Vertex x;
    x.u = alpha * r.u + beta * e.u;
    x.v = alpha * r.v + beta * e.v;
    for (int k = 0; k < 4; ++k) x.position[k] = alpha * r.position[k] + beta * e.position[k];
    // Set to exact zero instead of being computed again, so that rounding cannot put the new
    // vertex on one side and have its edges cut a second time.
    x.planeValue = 0.0;
    x.side = 0;
    x.auxiliary = false;
    return x;
}

// The vertices of a face lying on the cutting plane, found by their (u, v)
// through a grid of cells far wider than the zero test, so that a crossing
// point meets the vertex it coincides with without a search of the face.
class OnPlaneVertices {
public:
    explicit OnPlaneVertices(int bits) : bits_(bits) {}

    void add(int index, double u, double v) {
        Cell c;
        if (cellOf(u, v, &c))
            cells_[c].push_back(index);
        else
            far_.push_back(index);
    }

    // The vertex of smallest index at a distance zero under the test, or -1.
    int find(double u, double v, const FaceArray<Vertex, 3>& vertices) const {
        int best = -1;
        const auto consider = [&](int i) {
            const Vertex& w = vertices[static_cast<size_t>(i)];
            // The index is compared first, so a distance is computed just for a candidate that
            // could win. The smallest index wins whatever the order in which cells are visited.
            if ((best < 0 || i < best) && toleranceSign(bits_, length2(w.u - u, w.v - v)) == 0) best = i;
        };
        Cell c;
        if (cellOf(u, v, &c)) {
            // The point and its match may lie on two sides of a cell border, so the eight
            // neighbouring cells are searched along with the point's own.
            for (double du = -1; du <= 1; ++du)
                for (double dv = -1; dv <= 1; ++dv) {
                    auto it = cells_.find(Cell{c.u + du, c.v + dv});
                    if (it != cells_.end())
                        for (int i : it->second) consider(i);
                }
        }
        // Searched even when the point has a cell, since a vertex just beyond the limit of cellOf
        // can lie next to a point just within it.
        for (int i : far_) consider(i);
        return best;
    }

private:
    struct Cell {
        double u, v;
        bool operator==(const Cell& o) const { return u == o.u && v == o.v; }
    };
    struct CellHash {
        size_t operator()(const Cell& c) const {
            // Equal doubles hash equally, 0.0 and -0.0 included, which agrees with the == of Cell.
            return std::hash<double>()(c.u) * 31u + std::hash<double>()(c.v);
        }
    };
    // Cells of 2^-20: a distance of at most 2^-bits crosses at most one
    // cell border in each direction. Coordinates too large for exact cell
    // numbers go to one list searched in full.
    static bool cellOf(double u, double v, Cell* c) {
        constexpr double kCell = 1.0 / 1048576.0;
        const double cu = std::floor(u / kCell), cv = std::floor(v / kCell);
        // Below 4.0e15, under 2^53, whole numbers are exact in a double, so adding or subtracting
        // 1 in find names the true neighbour. The negated comparisons also send NaN and infinities
        // to the far list.
        if (!(std::fabs(cu) < 4.0e15) || !(std::fabs(cv) < 4.0e15)) return false;
        *c = Cell{cu, cv};
        return true;
    }

    int bits_;
    std::unordered_map<Cell, std::vector<int>, CellHash> cells_;
    std::vector<int> far_;
};

// The half-edges a walk has met: those of a given list (which must outlive
// the record) by their place in it, found at once when their edge index
// names it, any other by its address.
class MetHalfEdges {
public:
    MetHalfEdges(HalfEdge* const* list, size_t count) : list_(list), count_(count) {
        // Up to 16 half-edges are marked in the array inside the object, with no allocation. For a
        // longer list shortMet_ stays unset and must not be read.
        if (count_ > kShort) longMet_.assign(count_, 0);
        std::fill(shortMet_, shortMet_ + (count_ <= kShort ? count_ : 0), false);
    }
    bool met(const HalfEdge* h) {
        const size_t i = find(h);
        if (i == kNone) return others_ != nullptr && others_->count(h) != 0;
        return count_ <= kShort ? shortMet_[i] : longMet_[i] != 0;
    }
    // Meets h: false when it was met before.
    bool meet(const HalfEdge* h) {
        const size_t i = find(h);
        if (i == kNone) {
            if (others_ == nullptr) others_ = std::make_unique<std::unordered_set<const HalfEdge*>>();
            return others_->insert(h).second;
        }
        // exchange sets the mark and hands back the old one: a first meeting finds false and
        // returns true, a second finds true and returns false.
        if (count_ <= kShort) return !std::exchange(shortMet_[i], true);
        return std::exchange(longMet_[i], static_cast<char>(1)) == 0;
    }

private:
    static constexpr size_t kShort = 16;
    static constexpr size_t kNone = static_cast<size_t>(-1);

    size_t find(const HalfEdge* h) {
        // The edge index is just a guess, confirmed by comparing the pointer at that place. A
        // stale or foreign index therefore costs a search but cannot give a wrong place.
        const size_t guess = static_cast<size_t>(h->edgeIndex);
        if (h->edgeIndex >= 0 && guess < count_ && list_[guess] == h) return guess;
        const auto before = [](const Position& a, const HalfEdge* b) { return std::less<const HalfEdge*>()(a.first, b); };
        // Built once, at the first guess that fails, and kept. The list must not change while this
        // record is in use, or the places found here would be out of date.
        if (positions_.empty() && count_ > 0) {
            positions_.reserve(count_);
            for (size_t i = 0; i < count_; ++i) positions_.push_back({list_[i], i});
            // std::less orders unrelated pointers consistently, which the built-in < does not
            // promise. The search below has to use the same order.
            std::sort(positions_.begin(), positions_.end(),
                      [](const Position& a, const Position& b) { return std::less<const HalfEdge*>()(a.first, b.first); });
        }
        const auto it = std::lower_bound(positions_.begin(), positions_.end(), h, before);
        return it != positions_.end() && it->first == h ? it->second : kNone;
    }

    HalfEdge* const* list_;
    size_t count_;
    bool shortMet_[kShort];
    std::vector<char> longMet_;
    // The list sorted by address, made when an edge index does not serve.
    using Position = std::pair<const HalfEdge*, size_t>;
    std::vector<Position> positions_;
    std::unique_ptr<std::unordered_set<const HalfEdge*>> others_;
};

}  // namespace

// ---- Faces ----

void Face::classifyVertices(const double plane[4], int bits) {
    for (Vertex& v : vertices) {
        // Both results are kept: side decides whether something crosses the plane, planeValue
        // gives the weights of the crossing point.
        v.planeValue = dotProduct(4, plane, 1, v.position, 1);
        v.side = toleranceSign(bits, v.planeValue);
    }
}

// Puts a new half-edge after h in its cycle: h keeps its start and now stops at vertex, and the
// new one covers the rest. Both halves lie on the same fold, so the angles are copied. Partners
// are left to the caller, who alone knows how the other face was split.
HalfEdge* Face::splitHalfEdge(HalfEdge* h, int vertex) {
    HalfEdge* added = appendHalfEdge();
    added->startVertex = vertex;
    added->currentAngle = h->currentAngle;
    added->degreesRead = h->degreesRead;
    added->foldedAngle = h->foldedAngle;
    added->next = h->next;
    added->previous = h;
    if (h->next != nullptr) h->next->previous = added;
    h->next = added;
    return added;
}

// Cuts boundary, outline and triangles in that order, because each step uses the on-plane vertices
// made before it. The vertices of the whole net must be classified first: step 1 also reads plane
// values in neighbouring faces and adds vertices to them.
void Face::splitByPlane(int bits) {
    // An index without a vertex counts as lying on the plane, so it never makes a crossing.
    const auto sideOf = [this](int i) { return hasVertex(i) ? vertices[static_cast<size_t>(i)].side : 0; };
    // 1. Edges crossing the plane, split together with their partners.
    const int initial = halfEdgeCount();
    // The count is fixed before the loop, since the halves added here touch the plane and need no
    // visit. For the same reason an edge already split from the neighbour's side is passed over
    // when its own face is reached: one end has side 0 and the product is 0.
    for (int i = 0; i < initial; ++i) {
        HalfEdge* h = halfEdges[static_cast<size_t>(i)];
        const int r = h->startVertex, e = h->endVertex();
        if (!hasVertex(r) || !hasVertex(e) || sideOf(r) * sideOf(e) >= 0) continue;
        const Vertex& vr = vertices[static_cast<size_t>(r)];
        const Vertex& ve = vertices[static_cast<size_t>(e)];
        if (vr.planeValue - ve.planeValue == 0.0) continue;
        // The new vertex is computed before push_back can move the array. After this line vr and
        // ve may dangle and must not be used.
        vertices.push_back(interpolateVertex(vr, ve));
        HalfEdge* hs = splitHalfEdge(h, vertexCount() - 1);
        HalfEdge* g = h->partner;
        if (g == nullptr || g->face == nullptr || g->face == this) continue;
        Face& other = *g->face;
        const int gr = g->startVertex, ge = g->endVertex();
        if (!other.hasVertex(gr) || !other.hasVertex(ge)) continue;
        const Vertex& wr = other.vertices[static_cast<size_t>(gr)];
        const Vertex& we = other.vertices[static_cast<size_t>(ge)];
        if (wr.planeValue - we.planeValue == 0.0) continue;
        other.vertices.push_back(interpolateVertex(wr, we));
        HalfEdge* gs = other.splitHalfEdge(g, other.vertexCount() - 1);
        // Partners run in opposite directions, so the halves pair crosswise. If h ran from r to e,
        // it now covers r to x and matches gs, from x to r, while hs, from x to e, matches g, from
        // e to x.
        h->partner = gs;
        gs->partner = h;
        hs->partner = g;
        g->partner = hs;
    }

    // 2. The chord between the two points where the plane meets the boundary.
    int f0 = -1, f1 = -1;
    double farthest = 0.0;
    // f0 is the first vertex on the plane and f1 the one farthest from it. The farthest gives the
    // most reliable direction, and a face that meets the plane in a single point leaves f1 at -1
    // or the distance at zero, so no chord is made.
    for (int i = 0; i < vertexCount(); ++i) {
        if (vertices[static_cast<size_t>(i)].side != 0) continue;
        if (f0 < 0) {
            f0 = i;
            continue;
        }
        double d[3];
        difference3(vertices[static_cast<size_t>(i)].position, vertices[static_cast<size_t>(f0)].position, d);
        const double distance = length3(d);
        if (distance > farthest) {
            farthest = distance;
            f1 = i;
        }
    }
    if (f0 >= 0 && f1 >= 0 && toleranceSign(bits, farthest) != 0) {
        // Cleared as soon as the face meets the plane in two distinct points, even if the tests
        // below then add no chord.
        regularSides = regularStep = 0;
        double u[3];
        difference3(vertices[static_cast<size_t>(f1)].position, vertices[static_cast<size_t>(f0)].position,
                    u);
        normalizeVector(3, u, 1, bits);
        // Sorts the half-edges that start on the plane by their place along the chord, with ties
        // ordered by edge index. Keys of 2.0 for edge 5 and -1.0 for edge 3 make edge 3 the first,
        // e, and edge 5 the second, d.
        std::set<std::pair<double, int>> keyed;
        for (const auto& h : halfEdges)
            if (hasVertex(h->startVertex) && sideOf(h->startVertex) == 0)
                keyed.insert({dot3(u, vertices[static_cast<size_t>(h->startVertex)].position), h->edgeIndex});
        // One chord joins exactly two places of the boundary. With another number of them the
        // outline stays in one cycle and just the triangles are split.
        if (keyed.size() == 2) {
            HalfEdge* e = halfEdge(keyed.begin()->second);
            HalfEdge* d = halfEdge(std::next(keyed.begin())->second);
            // If e already ends on the plane, the boundary itself follows the chord and a new pair
            // of half-edges would enclose nothing.
            if (e != nullptr && d != nullptr && hasVertex(e->endVertex()) && sideOf(e->endVertex()) != 0 &&
                e->previous != nullptr && d->previous != nullptr) {
                // Both predecessors are saved before linking, because the assignments below
                // overwrite d->previous and e->previous.
                HalfEdge* dPrevious = d->previous;
                HalfEdge* ePrevious = e->previous;
                // The chord breaks the cycle in two. For corners A and B below the plane, C and D
                // above, and crossings X on BC and Y on DA, e = XC and d = YA give r = YX, closing
                // X C D Y, and c = XY, closing Y A B X. One cycle can then be discarded whole.
                HalfEdge* r = appendHalfEdge();
                HalfEdge* c = appendHalfEdge();
                r->startVertex = d->startVertex;
                r->next = e;
                r->previous = dPrevious;
                c->startVertex = e->startVertex;
                c->next = d;
                c->previous = ePrevious;
                dPrevious->next = r;
                e->previous = r;
                ePrevious->next = c;
                d->previous = c;
                r->partner = c;
                c->partner = r;
                // The two pieces lie in the same plane, so the chord between them is a flat edge,
                // current and folded alike.
                r->currentAngle = r->foldedAngle = c->currentAngle = c->foldedAngle = kPi;
            }
        }
    }

    // 3. Triangles, until none crosses the plane.
    OnPlaneVertices onPlane(bits);
    // Starts with the vertices already on the plane, including crossing points added to the
    // boundary, so that a triangle edge along the boundary uses the same vertex as the boundary
    // does.
    for (int i = 0; i < vertexCount(); ++i)
        if (vertices[static_cast<size_t>(i)].side == 0)
            onPlane.add(i, vertices[static_cast<size_t>(i)].u, vertices[static_cast<size_t>(i)].v);
    // The size is read anew on each round, so triangles appended below are examined in their turn.
    // Elements are reached by index because push_back can move them. Here h, r and opposite are
    // vertex indices, not half-edges.
    for (size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const int h = triangles[t].corners[k];
            const int r = triangles[t].corners[(k + 1) % 3];
            const int opposite = triangles[t].corners[(k + 2) % 3];
            if (!hasVertex(h) || !hasVertex(r) || !hasVertex(opposite)) break;
            if (sideOf(h) * sideOf(r) >= 0) continue;
            const Vertex& vh = vertices[static_cast<size_t>(h)];
            const Vertex& vr = vertices[static_cast<size_t>(r)];
            if (vh.planeValue - vr.planeValue == 0.0) continue;
            const Vertex x = interpolateVertex(vh, vr);
            // Two triangles sharing a crossed edge compute the same point. Looking it up keeps
            // them joined at one vertex instead of adding a duplicate.
            int found = onPlane.find(x.u, x.v, vertices);
            if (found < 0) {
                vertices.push_back(x);
                // This vertex serves the triangulation and is no corner of the outline. Picking
                // and nearest-corner queries pass over auxiliary vertices.
                vertices.back().auxiliary = true;
                found = vertexCount() - 1;
                onPlane.add(found, x.u, x.v);
            }
            Triangle added;
            // Triangle t keeps the part that no longer crosses, and the part that may still cross
            // is appended. With sides +, -, - for h, r and opposite, t becomes (x, r, opposite),
            // with 0, -, -, and (h, x, opposite), with +, 0, -, is cut later, which makes three
            // triangles. Both parts keep the turning sense of the old one.
            if (sideOf(opposite) * sideOf(h) < 0) {
                triangles[t].corners[k] = found;
                added = Triangle{{h, found, opposite}};
            } else {
                triangles[t].corners[(k + 1) % 3] = found;
                added = Triangle{{found, r, opposite}};
            }
            triangles.push_back(added);
        }
}

// Expects splitByPlane to have run, so that triangles and cycles no longer cross the plane and
// each can be kept or dropped whole, judged by the sides of its vertices.
void Face::discardNegativePart(int bits) {
    (void)bits;
    const auto sideOf = [this](int i) { return hasVertex(i) ? vertices[static_cast<size_t>(i)].side : 0; };
    // 1. Triangles on the kept side.
    std::vector<Triangle> kept;
    // With no mixed signs left, the sum is positive exactly when a corner is on the kept side: 0,
    // 0, 1 stays, 0, -1, -1 goes. A triangle lying in the plane sums to 0 and goes too, leaving
    // its place to the cap.
    for (const Triangle& t : triangles)
        if (sideOf(t.corners[0]) + sideOf(t.corners[1]) + sideOf(t.corners[2]) > 0) kept.push_back(t);
    triangles = kept;

    // 2. Boundary cycles not on the kept side.
    MetHalfEdges walked(halfEdges.data(), halfEdges.size());
    const size_t count = halfEdges.size();
    std::vector<HalfEdge*> removed;
    std::unordered_set<const HalfEdge*> removedSet;
    for (size_t i = 0; i < count; ++i) {
        HalfEdge* first = halfEdges[i];
        if (walked.met(first)) continue;
        std::vector<HalfEdge*> cycle;
        int e = 0;
        HalfEdge* h = first;
        // Marking each half-edge stops the walk when it comes round to its start, and the step
        // count bounds it as well. A cycle already walked is skipped at its other members.
        for (size_t step = 0; step <= count && h != nullptr && walked.meet(h); ++step) {
            cycle.push_back(h);
            // The first side other than 0 speaks for the whole cycle. One lying wholly in the
            // plane keeps 0 and is removed with the negative ones.
            if (e == 0) e = sideOf(h->startVertex);
            h = h->next;
        }
        if (e < 1) {
            removed.insert(removed.end(), cycle.begin(), cycle.end());
            removedSet.insert(cycle.begin(), cycle.end());
        }
    }
    for (HalfEdge* h : removed) {
        // The surviving neighbour loses its partner here and so becomes open, which is how capHole
        // later finds the rim of the hole. The check that the partner points back protects a link
        // that has already gone elsewhere.
        if (h->partner != nullptr && h->partner->partner == h) h->partner->partner = nullptr;
        h->partner = nullptr;
    }
    for (HalfEdge* h : removed) {
        if (h->next != nullptr && h->next->previous == h) h->next->previous = nullptr;
        if (h->previous != nullptr && h->previous->next == h) h->previous->next = nullptr;
        h->next = h->previous = nullptr;
    }
    // 3. The others keep their order.
    std::vector<HalfEdge*> remaining;
    for (HalfEdge* h : halfEdges)
        if (removedSet.count(h) == 0) remaining.push_back(h);
    halfEdges = remaining;
    numberEdges();

    // 4. Vertices still in use, renumbered.
    std::vector<int> used(vertices.size(), 0);
    for (const auto& h : halfEdges)
        if (hasVertex(h->startVertex)) used[static_cast<size_t>(h->startVertex)] = 1;
    for (const Triangle& t : triangles)
        for (int c : t.corners)
            if (hasVertex(c)) used[static_cast<size_t>(c)] = 1;
    std::vector<int> renumbered(vertices.size(), -1);
    std::vector<Vertex> left;
    for (size_t i = 0; i < vertices.size(); ++i)
        if (used[i]) {
            renumbered[i] = static_cast<int>(left.size());
            left.push_back(vertices[i]);
        }
    vertices = left;
    // With vertices 0 and 2 in use out of three, renumbered is 0, -1, 1, so a 2 becomes 1. An
    // index that was out of range becomes -1.
    const auto map = [&](int i) {
        return i >= 0 && i < static_cast<int>(renumbered.size()) ? renumbered[i] : -1;
    };
    for (auto& h : halfEdges) h->startVertex = map(h->startVertex);
    for (Triangle& t : triangles)
        for (int& c : t.corners) c = map(c);
}

// ---- Nets ----

bool Net::isClosed() const {
    // A net without faces passes as closed, so one that a cut has emptied is not taken for a net
    // with a hole.
    for (const auto& f : faces)
        for (const auto& h : f->halfEdges)
            if (h->partner == nullptr) return false;
    return true;
}

void Net::splitByPlane(const double plane[4], int bits) {
    // The cut changes the volume, so the stored value must not outlive it.
    storedVolume = -1.0;
    // Two separate passes: splitting a face reads and extends its neighbours, which must therefore
    // be classified before the first split.
    for (const auto& f : faces) f->classifyVertices(plane, bits);
    for (const auto& f : faces) f->splitByPlane(bits);
}

void Net::discardNegativeParts(int bits) {
    for (const auto& f : faces) f->discardNegativePart(bits);
    std::vector<FacePointer> kept;
    for (auto& f : faces) {
        // Triangles decide whether a face survives, and half-edges left without triangles go with
        // it.
        if (!f->triangles.empty()) {
            kept.push_back(std::move(f));
            continue;
        }
        // Nothing may keep pointing into a face that goes.
        for (const auto& h : f->halfEdges)
            if (h->partner != nullptr && h->partner->partner == h) h->partner->partner = nullptr;
    }
    faces.swap(kept);
    renumberFaces();
}

// Closes a single hole with a fan of triangles and returns the index of the new face, or -1 when
// nothing is open or the rim cannot be capped. Each return of -1 comes before the net is touched,
// so a failure adds no partial face.
int Net::capHole(int bits) {
    std::vector<HalfEdge*> open;
    for (const auto& f : faces)
        for (const auto& h : f->halfEdges)
            if (h->partner == nullptr) open.push_back(h);
    const int m = static_cast<int>(open.size());
    if (m == 0) return -1;

    // Walk the hole's boundary: each step turns around the previous start
    // vertex to the open half-edge that ends there. Every open half-edge must
    // be taken exactly once and the walk must close.
    const long long bound = halfEdgeTotal() + 1;
    std::vector<HalfEdge*> slot(static_cast<size_t>(m), nullptr);
    std::vector<double> points(4 * static_cast<size_t>(m));
    HalfEdge* c = open.front();
    MetHalfEdges walked(open.data(), open.size());
    bool ok = true;
    for (int j = 0; j < m && ok; ++j) {
        const double* p = c->face->positionOf(c->startVertex);
        if (p == nullptr || !walked.meet(c)) {
            ok = false;
            break;
        }
        std::copy(p, p + 4, &points[4 * static_cast<size_t>(j)]);
        // Step j finds a half-edge from point j back to point j - 1, while the cap's edge j - 1
        // runs from j - 1 to j. Hence the shift by one: with m = 4, the first half-edge found
        // belongs in slot 3, opposite the cap's edge from 3 to 0.
        slot[static_cast<size_t>((j + m - 1) % m)] = c;
        HalfEdge* g = c->previous != nullptr ? c->previous->partner : nullptr;
        if (g == nullptr) {
            ok = false;
            break;
        }
        HalfEdge* turned = nullptr;
        // Here g starts at the same corner as c. Its predecessor ends there: if that one is open
        // it is the next of the rim, otherwise its partner again starts at the corner and the turn
        // goes on. The bound stops a turn that would circle without finding an open half-edge.
        for (long long step = 0; step < bound; ++step) {
            HalfEdge* previous = g->previous;
            if (previous == nullptr) break;
            if (previous->partner == nullptr) {
                turned = previous;
                break;
            }
            g = previous->partner;
        }
        if (turned == nullptr) {
            ok = false;
            break;
        }
        c = turned;
    }
    // Meeting m different half-edges and coming back to the first proves a single loop. Two holes
    // with 3 and 4 edges give m = 7, but the walk is back at its start after 3 steps and is
    // refused there.
    if (ok && c != open.front()) ok = false;
    if (!ok) return -1;

    double origin[3], e1[3], e2[3];
    // The fit works on a copy and leaves the planar coordinates of the points in it, while points
    // still holds the positions in space needed below.
    std::vector<double> fitted(points);
    if (!fitPlaneToPoints(m, fitted.data(), 4, origin, e1, e2, bits)) return -1;
    double n[3];
    cross3(e1, e2, n);
    double a[3], b[3], axb[3];
    {
        double p0[4], p1[4];
        std::copy(&points[0], &points[4], p0);
        // The remainder keeps the index in range when there is a single point.
        std::copy(&points[4 * static_cast<size_t>(1 % m)], &points[4 * static_cast<size_t>(1 % m)] + 4, p1);
        if (!dehomogenize(4, p0, 1, bits) || !dehomogenize(4, p1, 1, bits)) return -1;
        difference3(p0, origin, a);
        difference3(p1, origin, b);
    }
    cross3(a, b, axb);
    // The first two rim points, seen from the origin of the fit, should turn the way n points.
    // With a = (1, 0, 0), b = (0, 1, 0) and n = (0, 0, -1) the product is -1, so the axes are
    // exchanged, which also reverses n.
    const bool swap = dot3(axb, n) < 0.0;
    if (swap) {
        for (int k = 0; k < 3; ++k) {
            std::swap(e1[k], e2[k]);
            n[k] = -n[k];
        }
    }

    Face& cap = appendNewFace();
    cap.resize(m + 1, m, m);
    for (int j = 0; j < m; ++j) {
        Vertex& v = cap.vertices[static_cast<size_t>(j)];
        v = Vertex();
        // The planar coordinates must follow the exchanged axes: a fitted pair (2, 5) becomes u =
        // 5, v = 2.
        v.u = fitted[4 * static_cast<size_t>(j) + (swap ? 1 : 0)];
        v.v = fitted[4 * static_cast<size_t>(j) + (swap ? 0 : 1)];
        // Each rim edge forms a triangle with the hub, vertex m; the remainder closes the fan with
        // (m - 1, 0, m).
        cap.triangles[static_cast<size_t>(j)] = Triangle{{j, (j + 1) % m, m}};
    }
    cap.vertices[static_cast<size_t>(m)] = Vertex();
    cap.vertices[static_cast<size_t>(m)].auxiliary = true;
    cap.linkBoundaryCycle();
    for (int k = 0; k < 3; ++k) {
        cap.placement.position[k] = origin[k];
        cap.placement.e1()[k] = e1[k];
        cap.placement.e2()[k] = e2[k];
        cap.placement.normal()[k] = n[k];
    }
    cap.placement.scale = 1.0;
    cap.placeVertices();
    for (int j = 0; j < m; ++j) {
        HalfEdge* h = cap.halfEdges[static_cast<size_t>(j)];
        // Linking both ways closes the net along this edge. The angle is updated after the link
        // because it depends on the two faces that meet here.
        h->partner = slot[static_cast<size_t>(j)];
        h->partner->partner = h;
        h->updateDihedralAngle();
    }
    return cap.index;
}

}  // namespace Nets
}  // namespace mk

using namespace mk;
using mk::LinearSystems::Plane3;
using mk::LinearSystems::Point3;
using mk::Nets::Net;

// Keeps the part of a closed net on the side of the plane where the point lies. Returns 1 when
// faces remain, -1 when the hole could not be capped, and 0 when the input is refused or nothing
// remains. A refusal leaves the net as it was; the other outcomes have changed it.
MK_API int MKIntersectNetWithHalfSpace3(sMKNet3* net, sMKPlane3* plane, sMKPoint3* point) {
    return guarded([&] {
        Net& n = checked<Net>(net);
        const Plane3& q = checked<Plane3>(plane);
        const Point3& x = checked<Point3>(point);
        const int bits = Nets::kNetBits;
        if (!n.isClosed()) return 0;
        double p[4], at[4];
        std::copy(q.coefficients, q.coefficients + 4, p);
        std::copy(x.coords, x.coords + 4, at);
        // A negative weight would reverse the sign of s: (0, 0, -3, -1) is the point at height 3,
        // yet its product with the plane z = 0 is -3 before the division.
        if (!dehomogenize(4, at, 1, bits)) return 0;
        const double s = dotProduct(4, p, 1, at, 1);
        if (toleranceSign(bits, s) == 0) return 0;
        // The later steps keep the positive side, so the plane is turned until the point lies
        // there. p is a copy, so the caller's plane keeps its sign.
        if (s < 0.0) negateVector(4, p, 1);

        // A pointer, because face indices change when faces are dropped. The face may be gone
        // afterwards, so the pointer is just compared and not followed.
        const Nets::Face* reference = n.face(-1);
        n.splitByPlane(p, bits);
        n.discardNegativeParts(bits);
        // The reference face follows the renumbering; -1 when it went.
        n.referenceFace = -1;
        // Done before the cap is added, so a new face that happened to get the old address cannot
        // be mistaken for the reference.
        for (const auto& f : n.faces)
            if (f.get() == reference) n.referenceFace = f->index;
        // Read before capping, since -1 from capHole has two meanings: with nothing open the plane
        // missed the net or removed all of it, otherwise the cap failed.
        const bool open = !n.isClosed();
        const int cap = n.capHole(bits);
        if (cap >= 0) n.referenceFace = cap;
        // A hole left open makes no solid.
        if (cap < 0 && open) return -1;
        return n.faceCount() > 0 ? 1 : 0;
    });
}
