// A hull polyhedron becomes a net: one face per polyhedron face in list
// order, each a polygon in its own frame placed into space, every edge glued
// to its partner with the dihedral angle between them.
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "algebra/GeometricFits.h"
#include "nets/ConvexHull3D.h"
#include "nets/Net.h"
#include "reals/Tolerance.h"

namespace mk {

namespace {

using Edge = ConvexHull3D::Edge;
using Face = ConvexHull3D::Face;
using Vertex = ConvexHull3D::Vertex;

inline int sideOf(const Edge* e, const Face* f) {
    return e->leftFace == f ? 0 : 1;
}
inline Edge* predecessorOn(const Edge* e, int side) {
    return side == 0 ? e->leftPrev : e->rightPrev;
}
inline Vertex* startOn(const Edge* e, int side) {
    return side == 0 ? e->origin : e->destination;
}
inline Vertex* endOn(const Edge* e, int side) {
    return side == 0 ? e->destination : e->origin;
}

// Scales a vector to unit length unless its length is zero in the kernel's sense.
inline void scaleToUnit(double* v, const similitudeFit::ZeroTest& isZero) {
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!isZero(len)) {
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
}

}  // namespace

namespace {

// Where a face starts its edge: the corner, and the face's side of the edge.
struct Step {
    Edge* edge;
    const Vertex* corner;
    int side;
};

// A face's cycle read: its steps (the ring's array only grows; its first m
// steps are the face's), its first corner and its frame, u along its first
// edge and v = u x N. m, or a conversion failure code.
int readFace(const Face* f, long long bound, std::vector<Step>& ring, const Vertex*& o, double u[3], double v[3],
             const similitudeFit::ZeroTest& isZero) {
    Edge* e0 = f->edge;
    if (e0 == nullptr) return -20;
    if (e0->leftFace != f && e0->rightFace != f) return -20;
    const int s0 = sideOf(e0, f);
    o = startOn(e0, s0);
    const Vertex* end = endOn(e0, s0);
    if (o == nullptr || end == nullptr) return -22;
    // Computed in registers and stored once: reading back lanes just
    // stored one by one would stall.
    double along[3] = {end->x - o->x, end->y - o->y, end->z - o->z};
    const double* n = f->normal;
    double across[3] = {along[1] * n[2] - along[2] * n[1], along[2] * n[0] - along[0] * n[2],
                        along[0] * n[1] - along[1] * n[0]};
    scaleToUnit(along, isZero);
    scaleToUnit(across, isZero);
    std::copy(along, along + 3, u);
    std::copy(across, across + 3, v);
    // Vertex k is where Ek starts on the face.
    Edge* e = e0;
    int k = 0;
    do {
        if (e->leftFace != f && e->rightFace != f) return -13;
        const int s = sideOf(e, f);
        const Vertex* c = startOn(e, s);
        if (c == nullptr) return -13;
        if (static_cast<size_t>(k) == ring.size()) ring.resize(2 * ring.size() + 8);
        ring[static_cast<size_t>(k)] = {e, c, s};
        e = predecessorOn(e, s);
        if (e == nullptr) return -14;
        if (++k > bound) return -13;
    } while (e != e0);
    return k;
}

// A corner in the face's frame (first corner o, axes u and v): its (u, v).
inline void inFrame(const Vertex* c, const Vertex* o, const double u[3], const double v[3], double* uv) {
    const double d[3] = {c->x - o->x, c->y - o->y, c->z - o->z};
    uv[0] = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
    uv[1] = d[0] * v[0] + d[1] * v[1] + d[2] * v[2];
}

// A triangle's corners in its frame (three (u, v) pairs) and in space
// (three rows of x, y, z).
void triangleCorners(const Step* ring, const Vertex* o, const double u[3], const double v[3], double points[6],
                     double corners[3][3]) {
    for (int i = 0; i < 3; ++i) {
        const Vertex* c = ring[i].corner;
        inFrame(c, o, u, v, points + 2 * i);
        corners[i][0] = c->x;
        corners[i][1] = c->y;
        corners[i][2] = c->z;
    }
}

// The triangle after the one converted, read and fitted together with it
// (the two fits overlap); taken in its own turn, its steps then in the
// conversion's second ring.
struct TriangleAhead {
    const Face* face = nullptr;
    double points[6];
    double corners[3][3];
    double matrix[16];
};

// Twice the room for gluing slots, the `used` first kept; null when no
// memory is left (the slots then stay as they were).
Nets::Net::GluingSlot* growSlots(Nets::Net& net, size_t used) {
    try {
        const size_t grown = std::max<size_t>(16, 2 * used);
        std::unique_ptr<Nets::Net::GluingSlot[]> more(new Nets::Net::GluingSlot[grown]);
        std::copy(net.gluingSlots.get(), net.gluingSlots.get() + used, more.get());
        net.gluingSlots = std::move(more);
        net.gluingCapacity = grown;
    } catch (...) {
        return nullptr;
    }
    return net.gluingSlots.get();
}

int convertFaces(ConvexHull3D::Polyhedron& ph, Nets::Net* net, int bits, std::vector<Nets::FacePointer>* spare,
                 const double* referencePlane) {
    std::vector<Nets::FacePointer> reused = net->takeFaces();
    if (spare != nullptr) {
        if (reused.empty())
            reused.swap(*spare);
        else
            for (auto& f : *spare) reused.push_back(std::move(f));
        spare->clear();
    }
    if (ph.faces == nullptr) return 0;
    const long long bound = ph.edgeCount + 1;
    // The faces taken back stay in the net's own array (its storage kept),
    // each cleared as its new face is set; those left over go at the end.
    net->faces.swap(reused);
    const size_t kept = net->faces.size();
    // The faces missing are made in one block of memory, room for as many
    // as the edges allow: every face has three sides at least and every
    // edge two, so a polyhedron that converts has at most 2/3 as many faces
    // as edges. Each is built when its turn comes.
    const size_t mostFaces = 2 * static_cast<size_t>(ph.edgeCount > 0 ? ph.edgeCount : 0) / 3;
    std::unique_ptr<Nets::FaceMaker> maker;
    int number = 0;
    // The first of an edge's two faces (in list order) to be converted
    // leaves its half-edge in `waiting` and the slot's number in the edge's
    // state; the second glues its own half-edge to that one. A state that
    // names no slot of this edge is one left by the hull's computation: the
    // edge is met for the first time.
    // The slot keeps the normal of the waiting half-edge's face, so that the
    // second face glues and finds the angle without reading the first's
    // records again; its half-edge is null once glued. The slots are the
    // net's own, kept from its last conversion: a net computed again writes
    // to memory it already has.
    using Waiting = Nets::Net::GluingSlot;
    const size_t slotCount = static_cast<size_t>(ph.edgeCount > 0 ? ph.edgeCount : 0);
    try {
        if (net->gluingCapacity < slotCount) {
            net->gluingSlots.reset();
            net->gluingCapacity = 0;
            net->gluingSlots.reset(new Waiting[slotCount]);
            net->gluingCapacity = slotCount;
        }
        net->faces.reserve(std::max(kept, mostFaces));
    } catch (...) {
        return -12;
    }
    // Slots [0, used) are in use.
    Waiting* waiting = net->gluingSlots.get();
    size_t used = 0;
    long long open = 0;
    const similitudeFit::ZeroTest isZero(bits);
    std::vector<double> polygon;
    std::vector<Step> ring(8), ringAhead(8);
    TriangleAhead following;
    // The first face found on the reference plane.
    int reference = -1;

    for (Face* f = ph.faces; f != nullptr; f = f->next) {
        // Fetched while this face is converted, in stages, each a face
        // before it is read: the record of the fourth face ahead, the edges
        // of the third (a triangle's `others` name its other two), and the
        // corners and waiting slots of the second, so that the next face,
        // read with this one when both are triangles, finds its own there.
        if (const Face* g1 = f->next) {
            if (const Face* g2 = g1->next) {
                if (const Face* g3 = g2->next) {
                    if (const Face* g4 = g3->next) {
                        // A face record spans two or three lines: its
                        // other edges lie a line past its start, its link
                        // to the next a line or two.
                        __builtin_prefetch(g4);
                        __builtin_prefetch(&g4->others[0]);
                        __builtin_prefetch(&g4->next);
                    }
                    // An edge's faces and state may lie a line past its
                    // corners.
                    for (const Edge* x : {g3->edge, g3->others[0], g3->others[1]}) {
                        if (x == nullptr) break;
                        __builtin_prefetch(x);
                        __builtin_prefetch(&x->state);
                    }
                }
                for (const Edge* x : {g2->edge, g2->others[0], g2->others[1]}) {
                    if (x == nullptr) break;
                    __builtin_prefetch(x->origin);
                    __builtin_prefetch(x->destination);
                    if (x->state >= 0 && static_cast<size_t>(x->state) < used) {
                        // A slot may end on the next line.
                        const Waiting* w = &waiting[static_cast<size_t>(x->state)];
                        __builtin_prefetch(w);
                        __builtin_prefetch(&w->normal[2]);
                    }
                }
            }
        }
        // The half-edges this face glues to, written once it is placed.
        for (const Edge* x : {f->edge, f->others[0], f->others[1]}) {
            if (x == nullptr) break;
            if (x->state >= 0 && static_cast<size_t>(x->state) < used) {
                const Waiting& w = waiting[static_cast<size_t>(x->state)];
                if (w.edge == x && w.half != nullptr) __builtin_prefetch(w.half, 1);
            }
        }
        const size_t position = static_cast<size_t>(number);
        if (number == INT_MAX) return -12;
        f->state = number++;
        if (position == net->faces.size()) {
            try {
                if (maker == nullptr || maker->remaining() == 0)
                    maker = std::make_unique<Nets::FaceMaker>(mostFaces > position ? mostFaces - position : 1);
                net->faces.push_back(maker->make());
            } catch (...) {
                return -12;
            }
        } else if (position + 1 < net->faces.size()) {
            const Nets::Face* ahead = net->faces[position + 1].get();
            __builtin_prefetch(ahead);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 64);
            if (!ahead->vertices.empty()) __builtin_prefetch(ahead->vertices.data(), 1);
            if (!ahead->halfEdges.empty()) __builtin_prefetch(ahead->halfEdges.data());
            if (position + 2 < net->faces.size()) {
                // A face taken back is written over nearly whole: the one
                // after it is fetched for writing meanwhile, every line of
                // it, so that its stores do not wait on memory in turn.
                const char* bytes = reinterpret_cast<const char*>(net->faces[position + 2].get());
                for (size_t k = 0; k < sizeof(Nets::Face); k += 64) __builtin_prefetch(bytes + k, 1);
            }
        }
        // The polygon: ring[k] is where Ek starts on the face.
        const Vertex* o = nullptr;
        double u[3], v[3];
        int m;
        const bool readAhead = following.face == f;
        if (readAhead) {
            ring.swap(ringAhead);
            m = 3;
        } else {
            m = readFace(f, bound, ring, o, u, v, isZero);
            if (m < 0) return m;
        }
        if (m < 3) return -11;
        Nets::Face& nf = *net->faces[position];
        // The face's normal, as its placement holds it, taken from the
        // matrix the placement was set from: reading the placement just
        // written would wait on its stores.
        double normal[3];
        if (m == 3) {
            // The similitude carrying local vertices 0, 1, 2 onto their
            // places in space. A triangle made by an insertion next in the
            // list is read now and fitted with this one.
            double own[6], ownCorners[3][3], ownMatrix[16];
            const double* points = own;
            const double* matrix = ownMatrix;
            if (readAhead) {
                points = following.points;
                matrix = following.matrix;
                following.face = nullptr;
            } else {
                triangleCorners(ring.data(), o, u, v, own, ownCorners);
                const Face* g = f->next;
                bool fitted = false;
                if (g != nullptr && g->others[0] != nullptr) {
                    const Vertex* og = nullptr;
                    double ug[3], vg[3];
                    if (readFace(g, bound, ringAhead, og, ug, vg, isZero) == 3) {
                        triangleCorners(ringAhead.data(), og, ug, vg, following.points, following.corners);
                        const double* const pairPoints[2] = {own, following.points};
                        const double(*const pairCorners[2])[3] = {ownCorners, following.corners};
                        double* const pairMatrices[2] = {ownMatrix, following.matrix};
                        fitted = similitudeFit::fitTwoPlanarTriangles(pairPoints, pairCorners, pairMatrices, isZero);
                        if (fitted) following.face = g;
                    }
                }
                if (!fitted && !fitPlanarTriangleSimilitude3(own, ownCorners, ownMatrix, bits)) return -15;
            }
            nf.setPlacedTriangle(points, matrix);
            std::copy(matrix + 8, matrix + 11, normal);
            nf.index = static_cast<int>(position);
        } else {
            try {
                polygon.resize(2 * static_cast<size_t>(m));
            } catch (...) {
                return -12;
            }
            for (int i = 0; i < m; ++i) inFrame(ring[static_cast<size_t>(i)].corner, o, u, v, &polygon[2 * i]);
            // Placement: the similitude carrying local vertices 0, 1, k onto
            // their places in space, with the first k that spans a triangle.
            double matrix[16];
            bool fitted = false;
            auto local = [&](int i, double* out) {
                out[0] = polygon[2 * i];
                out[1] = polygon[2 * i + 1];
                out[2] = 0.0;
                out[3] = 1.0;
            };
            auto space = [&](int i, double* out) {
                const Vertex* c = ring[static_cast<size_t>(i)].corner;
                out[0] = c->x;
                out[1] = c->y;
                out[2] = c->z;
                out[3] = 1.0;
            };
            double s[3][4], t[3][4];
            local(0, s[0]);
            local(1, s[1]);
            space(0, t[0]);
            space(1, t[1]);
            for (int j = 2; j < m && !fitted; ++j) {
                local(j, s[2]);
                space(j, t[2]);
                const double* targets[3] = {t[0], t[1], t[2]};
                const double* sources[3] = {s[0], s[1], s[2]};
                fitted = fitSimilitude3(targets, sources, matrix, bits);
            }
            if (!fitted) return -15;
            if (position < kept) nf.clearKeepingStorage();
            nf.index = static_cast<int>(position);
            const bool accepted = f->convex != 0 ? nf.setConvexPolygon(polygon.data(), m)
                                                 : nf.setPolygon(m, polygon.data());
            if (!accepted) return -17;
            nf.placement.setFromSimilitude(matrix);
            std::copy(matrix + 8, matrix + 11, normal);
            nf.placeVertices();
        }
        if (referencePlane != nullptr && reference < 0 && nf.liesOnPlane(referencePlane))
            reference = static_cast<int>(position);
        // Gluing: net edge k of the face is its E(k+1). The first face of an
        // edge leaves its half-edge waiting; the second, placed now, glues
        // to it with the dihedral angle seen from its own side. Net edge i
        // runs from corner i to corner `next`; 0 when glued or waiting.
        auto glue = [&](int i, int next) __attribute__((always_inline)) -> int {
            const Step& step = ring[static_cast<size_t>(next)];
            Edge* x = step.edge;
            if ((step.side == 0 ? x->rightFace : x->leftFace) == nullptr) return -23;
            Nets::HalfEdge* mine = nf.halfEdge(i);
            if (mine == nullptr) return -25;
            const int slot = x->state;
            if (slot >= 0 && static_cast<size_t>(slot) < used && waiting[slot].edge == x) {
                Waiting& w = waiting[slot];
                Nets::HalfEdge* theirs = w.half;
                if (theirs == nullptr) return -27;
                w.half = nullptr;
                mine->partner = theirs;
                theirs->partner = mine;
                const double angle = Nets::HalfEdge::dihedralAngle(nf.vertices[static_cast<size_t>(i)].position,
                                                                   nf.vertices[static_cast<size_t>(next)].position,
                                                                   normal, w.normal);
                mine->currentAngle = mine->foldedAngle = angle;
                theirs->currentAngle = theirs->foldedAngle = angle;
                --open;
                return 0;
            }
            if (used >= static_cast<size_t>(INT_MAX)) return -26;
            // An edge waits once, so the edge count is room enough unless
            // the faces name edges the count missed.
            if (used == net->gluingCapacity) {
                waiting = growSlots(*net, used);
                if (waiting == nullptr) return -12;
            }
            x->state = static_cast<int>(used);
            waiting[used++] = {x, mine, {normal[0], normal[1], normal[2]}};
            ++open;
            return 0;
        };
        if (m == 3) {
            // A triangle's three edges written out.
            int r = glue(0, 1);
            if (r == 0) r = glue(1, 2);
            if (r == 0) r = glue(2, 0);
            if (r != 0) return r;
        } else {
            for (int i = 0; i < m; ++i)
                if (const int r = glue(i, i + 1 < m ? i + 1 : 0)) return r;
        }
    }
    // Every edge met by one face only is a face missing from the list.
    if (open != 0) return -26;
    net->faces.erase(net->faces.begin() + number, net->faces.end());
    if (referencePlane != nullptr) net->referenceFace = reference;
    return 1;
}

}  // namespace

int ConvexHull3D::convertToNet(Polyhedron& ph, Nets::Net* net, int bits, std::vector<Nets::FacePointer>* spare,
                               const double* referencePlane) {
    if (net == nullptr) return -1;
    const int converted = convertFaces(ph, net, bits, spare, referencePlane);
    // A failure leaves no half-converted faces behind.
    if (converted < 0) net->clear();
    return converted;
}

}  // namespace mk
