// Solids built directly as hull polyhedra: flat polygons, prisms (and the
// boxes over them) and pyramids, grown from a two-point base by splitting
// edges and faces; their stored volume and reference face.
#include <cmath>
#include <vector>

#include "algebra/DenseAlgebra.h"
#include "linear/Atlases.h"
#include "linear/Plane3.h"
#include "nets/ConvexHull3D.h"
#include "nets/Net.h"
#include "reals/Tolerance.h"
#include "subsets/LinearMeasures.h"
#include "subsets/PolygonConstructions.h"
#include "subsets/PolygonalSurfaceSubset.h"

namespace mk {

namespace {

using Edge = ConvexHull3D::Edge;
using Face = ConvexHull3D::Face;
using Vertex = ConvexHull3D::Vertex;
using Polyhedron = ConvexHull3D::Polyhedron;

// Takes f to be on the right whenever it is not on the left, so f must border the edge. An edge
// with f on both sides gives 0.
inline int sideOf(const Edge* e, const Face* f) {
    return e->leftFace == f ? 0 : 1;
}
// The slot holds the edge that comes before e on the walk around the face on that side; splitEdge
// and splitFace go round a face by following it backwards.
inline Edge* predecessorOn(const Edge* e, int side) {
    return side == 0 ? e->leftPrev : e->rightPrev;
}
inline void setPredecessor(Edge* e, int side, Edge* p) {
    (side == 0 ? e->leftPrev : e->rightPrev) = p;
}
// The left face runs along e from origin to destination and the right face runs against it, so the
// same edge starts at different vertices for its two faces.
inline Vertex* startOn(const Edge* e, int side) {
    return side == 0 ? e->origin : e->destination;
}

// A point's affine coordinates; false at infinity.
bool affine(const double* h, double out[3], int bits) {
    if (h == nullptr) return false;
    // Dividing a copy leaves the caller's homogeneous point as it was. NaN and infinite entries
    // are refused before the division, and out is written only on success.
    double c[4] = {h[0], h[1], h[2], h[3]};
    if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2]) || !std::isfinite(c[3]))
        return false;
    if (!dehomogenize(4, c, 1, bits)) return false;
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
    return true;
}

void place(Vertex* v, const double* p) {
    v->x = p[0];
    v->y = p[1];
    v->z = p[2];
}

// Run this after the vertices have their positions. It stops at the first face that fails, and the
// builders then clear the whole polyhedron rather than keep a half-finished one.
bool computeAllNormals(Polyhedron& ph, int bits) {
    for (Face* f = ph.faces; f != nullptr; f = f->next)
        if (ConvexHull3D::computeFaceNormal(f, bits) != 1) return false;
    return true;
}

}  // namespace

// Lays two faces back to back over one ring of count edges, one face on the left of the ring and
// one on the right. Returns 1 on success, 0 for fewer than three points or no array, -1 when
// records cannot be made, -2 for a point without affine coordinates and -3 when a normal fails. ph
// is emptied first, so a failed call also discards its old content.
int ConvexHull3D::buildFlatPolygon(Polyhedron& ph, int count, const double* const* points, int convex,
                                   int bits) {
    clear(ph);
    if (count < 3 || points == nullptr) return 0;
    Face* f1 = newFace(ph);
    Face* f2 = f1 != nullptr ? newFace(ph) : nullptr;
    if (f2 == nullptr) {
        clear(ph);
        return -1;
    }
    f1->convex = f2->convex = static_cast<unsigned char>(convex & 0xff);
    std::vector<Vertex*> vs;
    std::vector<Edge*> es;
    try {
        // With the room reserved here, the push_back calls below do not reallocate, so only these
        // two lines need the guard.
        vs.reserve(static_cast<size_t>(count));
        es.reserve(static_cast<size_t>(count));
    } catch (...) {
        clear(ph);
        return -1;
    }
    for (int j = 0; j < count; ++j) {
        double p[3];
        if (!affine(points[j], p, bits)) {
            clear(ph);
            return -2;
        }
        Vertex* v = newVertex(ph);
        Edge* e = v != nullptr ? newEdge(ph) : nullptr;
        if (e == nullptr) {
            clear(ph);
            return -1;
        }
        place(v, p);
        vs.push_back(v);
        es.push_back(e);
    }
    for (int j = 0; j < count; ++j) {
        Edge* e = es[j];
        e->origin = vs[j];
        e->destination = vs[(j + 1) % count];
        e->leftFace = f1;
        e->rightFace = f2;
        // Edge j runs from vertex j to j + 1. The left face meets edge j - 1 before it, while the
        // right face goes round the other way and meets j + 1 first. With count 4, edge 0 gets
        // leftPrev 3 and rightPrev 1; adding count keeps the index from going negative at j = 0.
        e->leftPrev = es[(j + count - 1) % count];
        e->rightPrev = es[(j + 1) % count];
        vs[j]->edge = e;
    }
    f1->edge = f2->edge = es[0];
    if (!computeAllNormals(ph, bits)) {
        clear(ph);
        return -3;
    }
    return 1;
}

// Cuts e in two at a new vertex m: e keeps its origin and now ends at m, and a new edge f runs
// from m to the old destination between the same two faces. The vertex is returned without a
// position, which the caller must set. Null means that nothing was relinked.
Vertex* ConvexHull3D::splitEdge(Polyhedron& ph, Edge* e) {
    if (e == nullptr || e->leftFace == nullptr) return nullptr;
    Face* lf = e->leftFace;
    // s: the edge that follows e around its left face.
    Edge* s = nullptr;
    {
        Edge* x = e;
        // Edges store only predecessors, so the follower of e is found by walking backwards round
        // the face until an edge names e as its predecessor. The step limit ends the walk on a
        // ring that does not come back to e.
        for (int steps = 0; steps <= ph.edgeCount; ++steps) {
            const int side = sideOf(x, lf);
            Edge* p = predecessorOn(x, side);
            if (p == nullptr) return nullptr;
            if (p == e && x != e) {
                s = x;
                break;
            }
            if (p == e) {  // a face of one edge
                s = x;
                break;
            }
            x = p;
        }
    }
    if (s == nullptr) return nullptr;
    Edge* f = newEdge(ph);
    if (f == nullptr) return nullptr;
    Vertex* m = newVertex(ph);
    if (m == nullptr) {
        freeEdge(ph, f);
        return nullptr;
    }
    Vertex* oldDestination = e->destination;
    f->origin = m;
    f->destination = oldDestination;
    f->leftFace = e->leftFace;
    f->rightFace = e->rightFace;
    f->leftPrev = e;
    // On the right face the walk runs from the old destination to m and then along e, so f takes
    // over e's former predecessor there and becomes e's predecessor itself.
    f->rightPrev = e->rightPrev;
    // e no longer reaches this vertex, so the vertex must refer to the new piece instead.
    if (oldDestination != nullptr) oldDestination->edge = f;
    e->rightPrev = f;
    e->destination = m;
    if (s->leftPrev == e)
        s->leftPrev = f;
    else
        s->rightPrev = f;
    // The builders read this reference to go on with the piece between m and the old destination.
    m->edge = f;
    return m;
}

// Divides a face by a new edge from a to b. The old face stays on the left of that edge and a new
// face g takes the boundary stretch from a to b. Both vertices must occur exactly once on the
// face; otherwise null is returned before anything is changed.
Edge* ConvexHull3D::splitFace(Polyhedron& ph, Face* face, Vertex* a, Vertex* b) {
    if (face == nullptr || a == nullptr || b == nullptr || a == b || face->edge == nullptr) return nullptr;
    Edge* ea = nullptr;
    Edge* eb = nullptr;
    Edge* e0 = face->edge;
    Edge* e = e0;
    int steps = 0;
    do {
        if (e->leftFace != face && e->rightFace != face) return nullptr;
        const int side = sideOf(e, face);
        Vertex* st = startOn(e, side);
        // ea and eb are the edges that leave a and b on the walk around this face. A second hit
        // means the boundary touches the vertex twice and the cut would be ambiguous.
        if (st == a) {
            if (ea != nullptr) return nullptr;
            ea = e;
        }
        if (st == b) {
            if (eb != nullptr) return nullptr;
            eb = e;
        }
        e = predecessorOn(e, side);
        if (e == nullptr || ++steps > ph.edgeCount) return nullptr;
    } while (e != e0);
    if (ea == nullptr || eb == nullptr) return nullptr;
    Edge* ne = newEdge(ph);
    if (ne == nullptr) return nullptr;
    Face* g = newFace(ph);
    if (g == nullptr) {
        freeEdge(ph, ne);
        return nullptr;
    }
    const int sa = sideOf(ea, face);
    const int sb = sideOf(eb, face);
    ne->origin = a;
    ne->destination = b;
    ne->leftFace = face;
    ne->rightFace = g;
    // Both old predecessors must be read before the two setPredecessor calls overwrite them: the
    // edge arriving at a precedes the new edge on its left side, and the edge arriving at b
    // precedes it on its right side.
    ne->leftPrev = predecessorOn(ea, sa);
    ne->rightPrev = predecessorOn(eb, sb);
    setPredecessor(eb, sb, ne);
    setPredecessor(ea, sa, ne);
    // The part from a to b moves to the new face.
    for (Edge* x = ne->rightPrev; x != ne;) {
        const int side = sideOf(x, face);
        // The side and the predecessor are taken while x still refers to the old face; once the
        // face pointer is changed, sideOf would no longer find the right side.
        Edge* p = predecessorOn(x, side);
        if (side == 0)
            x->leftFace = g;
        else
            x->rightFace = g;
        if (p == nullptr) return nullptr;
        x = p;
    }
    a->edge = b->edge = ne;
    // The edge that face referred to may have moved to g, while the new edge borders both of them.
    face->edge = g->edge = ne;
    return ne;
}

namespace {

// The two-point starts of the prism and the pyramid, linked by their tables.
struct EdgeRow {
    // The numbers are positions in the vectors filled by makeRecords, so the rows and the order in
    // which the records are made must agree.
    int origin, destination, leftPrev, rightPrev, leftFace, rightFace;
};

// On failure, or when a push_back throws, the records made so far stay in ph, and the caller has
// to clear it.
bool makeRecords(Polyhedron& ph, int faces, int edges, int vertices, std::vector<Face*>& f,
                 std::vector<Edge*>& e, std::vector<Vertex*>& v) {
    for (int i = 0; i < faces; ++i) {
        Face* x = ConvexHull3D::newFace(ph);
        if (x == nullptr) return false;
        f.push_back(x);
    }
    for (int i = 0; i < edges; ++i) {
        Edge* x = ConvexHull3D::newEdge(ph);
        if (x == nullptr) return false;
        e.push_back(x);
    }
    for (int i = 0; i < vertices; ++i) {
        Vertex* x = ConvexHull3D::newVertex(ph);
        if (x == nullptr) return false;
        v.push_back(x);
    }
    return true;
}

void linkRows(const EdgeRow* rows, int n, std::vector<Face*>& f, std::vector<Edge*>& e,
              std::vector<Vertex*>& v) {
    for (int i = 0; i < n; ++i) {
        const EdgeRow& r = rows[i];
        e[i]->origin = v[r.origin];
        e[i]->destination = v[r.destination];
        e[i]->leftPrev = e[r.leftPrev];
        e[i]->rightPrev = e[r.rightPrev];
        e[i]->leftFace = f[r.leftFace];
        e[i]->rightFace = f[r.rightFace];
    }
}

}  // namespace

// Starts from a prism over a two-sided base made of the first and last points, then inserts the
// points between them one by one. The start has 4 faces, 6 edges and 4 vertices, and one pass adds
// 1, 3 and 2; a base of 4 points needs two passes and ends with 6, 12 and 8. Returns 1 on success,
// 0 for bad arguments, -1 for missing records, -3 for a bad vector or end point, -4 for a failed
// pass and -6 for a failed normal.
int ConvexHull3D::buildPrism(Polyhedron& ph, int count, const double* const* points, const double* vector,
                             int convex, int bits) {
    clear(ph);
    if (count < 3 || points == nullptr || vector == nullptr) return 0;
    const double len = std::sqrt(vector[0] * vector[0] + vector[1] * vector[1] + vector[2] * vector[2]);
    if (!std::isfinite(len)) return -3;
    // A vector of zero length within the tolerance leaves no sides, so the result is the flat
    // polygon, with that builder's return codes.
    if (toleranceSign(bits, len) == 0) return buildFlatPolygon(ph, count, points, convex, bits);
    std::vector<Face*> f;
    std::vector<Edge*> e;
    std::vector<Vertex*> v;
    try {
        if (!makeRecords(ph, 4, 6, 4, f, e, v)) {
            clear(ph);
            return -1;
        }
    } catch (...) {
        clear(ph);
        return -1;
    }
    enum { S0, S1, Bottom, Top };
    // Vertices 0 and 2 are the first and last base points, and 1 and 3 lie above them. Bottom and
    // Top begin as faces of two edges. S1 stands over the closing edge from the last point to the
    // first and is not split again; S0 is the side that the loop divides.
    static const EdgeRow rows[6] = {
        {0, 2, 2, 4, S0, Bottom}, {1, 3, 5, 3, Top, S0},    {0, 1, 4, 1, S1, S0},
        {2, 3, 0, 5, S0, S1},     {2, 0, 3, 0, S1, Bottom}, {3, 1, 1, 2, Top, S1},
    };
    linkRows(rows, 6, f, e, v);
    f[S0]->edge = f[Bottom]->edge = e[0];
    f[S1]->edge = e[2];
    f[Top]->edge = e[5];
    v[0]->edge = e[0];
    v[1]->edge = v[3]->edge = e[1];
    v[2]->edge = e[3];
    f[Bottom]->convex = f[Top]->convex = static_cast<unsigned char>(convex & 0xff);
    double p[3];
    auto lift = [&](Vertex* to, const Vertex* from) {
        to->x = from->x + vector[0];
        to->y = from->y + vector[1];
        to->z = from->z + vector[2];
    };
    if (!affine(points[0], p, bits)) {
        clear(ph);
        return -3;
    }
    place(v[0], p);
    if (!affine(points[count - 1], p, bits)) {
        clear(ph);
        return -3;
    }
    place(v[2], p);
    lift(v[1], v[0]);
    lift(v[3], v[2]);
    Edge* b = e[0];
    Edge* t = e[1];
    for (int k = 1; k <= count - 2; ++k) {
        Vertex* m = splitEdge(ph, b);
        if (m == nullptr) {
            clear(ph);
            return -4;
        }
        // Must be read before splitFace, which points m->edge at the new upright edge. b is then
        // the base edge from m to the last point, and t below is its counterpart on top.
        b = m->edge;
        Vertex* top = splitEdge(ph, t);
        if (top == nullptr) {
            clear(ph);
            return -4;
        }
        t = top->edge;
        // The new face takes the stretch from m past the last point to top, which includes b and
        // t. Hence b->leftFace is the remaining strip on the next pass, and the finished side
        // stays behind.
        if (splitFace(ph, b->leftFace, m, top) == nullptr || !affine(points[k], p, bits)) {
            clear(ph);
            return -4;
        }
        place(m, p);
        lift(top, m);
    }
    if (!computeAllNormals(ph, bits)) {
        clear(ph);
        return -6;
    }
    return 1;
}

// Works like buildPrism, but one apex replaces the top face. The start has 3 faces, 4 edges and 3
// vertices, and one pass adds 1, 2 and 1, so a base of 4 points ends with 5, 8 and 5. The return
// codes have the same meaning as there.
int ConvexHull3D::buildPyramid(Polyhedron& ph, int count, const double* const* points, const double* apex,
                               int convex, int bits) {
    clear(ph);
    if (count < 3 || points == nullptr || apex == nullptr) return 0;
    // The comparison is homogeneous, so a multiple of a base point also counts as that point. An
    // apex on a base vertex would make sides without area, and the flat base is built instead.
    for (int i = 0; i < count; ++i)
        if (points[i] != nullptr && areProportional(4, apex, 1, points[i], 1, bits))
            return buildFlatPolygon(ph, count, points, convex, bits);
    std::vector<Face*> f;
    std::vector<Edge*> e;
    std::vector<Vertex*> v;
    try {
        if (!makeRecords(ph, 3, 4, 3, f, e, v)) {
            clear(ph);
            return -1;
        }
    } catch (...) {
        clear(ph);
        return -1;
    }
    enum { S0, S1, Base };
    // Here vertex 1 is the last base point and vertex 2 the apex. S1 is the triangle over the
    // closing edge, and S0 is the one the loop divides.
    static const EdgeRow rows[4] = {
        {0, 1, 1, 3, S0, Base},
        {0, 2, 3, 2, S1, S0},
        {1, 2, 0, 1, S0, S1},
        {1, 0, 2, 0, S1, Base},
    };
    linkRows(rows, 4, f, e, v);
    f[S0]->edge = f[Base]->edge = e[0];
    f[S1]->edge = e[1];
    v[0]->edge = v[1]->edge = e[0];
    v[2]->edge = e[1];
    f[Base]->convex = static_cast<unsigned char>(convex & 0xff);
    double p[3];
    if (!affine(points[0], p, bits)) {
        clear(ph);
        return -3;
    }
    place(v[0], p);
    if (!affine(points[count - 1], p, bits)) {
        clear(ph);
        return -3;
    }
    place(v[1], p);
    if (!affine(apex, p, bits)) {
        clear(ph);
        return -3;
    }
    place(v[2], p);
    Edge* b = e[0];
    for (int k = 1; k <= count - 2; ++k) {
        Vertex* m = splitEdge(ph, b);
        if (m == nullptr) {
            clear(ph);
            return -4;
        }
        // As in the prism, this is read before splitFace redirects m->edge to the edge towards the
        // apex.
        b = m->edge;
        if (splitFace(ph, b->leftFace, m, v[2]) == nullptr || !affine(points[k], p, bits)) {
            clear(ph);
            return -4;
        }
        place(m, p);
    }
    if (!computeAllNormals(ph, bits)) {
        clear(ph);
        return -6;
    }
    return 1;
}

// The corners may be any two opposite ones, since the extents keep their signs. Returns 0 when a
// corner has no affine coordinates, -100 when two or more extents vanish, and otherwise the code
// of the builder it ends in.
int ConvexHull3D::buildBox(const double* const corners[2], Polyhedron& ph, int bits) {
    clear(ph);
    double a[3], c[3];
    if (!affine(corners[0], a, bits) || !affine(corners[1], c, bits)) return 0;
    const double ext[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    int zeros = 0, axis = -1;
    for (int i = 0; i < 3; ++i)
        if (toleranceSign(bits, ext[i]) == 0) {
            ++zeros;
            axis = i;
        }
    if (zeros >= 2) return -100;
    double q[4][4];
    const double* pts[4] = {q[0], q[1], q[2], q[3]};
    auto corner = [&](int i, double dx, double dy, double dz) {
        q[i][0] = a[0] + dx;
        q[i][1] = a[1] + dy;
        q[i][2] = a[2] + dz;
        q[i][3] = 1.0;
    };
    if (zeros == 0) {
        corner(0, 0, 0, 0);
        corner(1, ext[0], 0, 0);
        corner(2, ext[0], ext[1], 0);
        corner(3, 0, ext[1], 0);
        const double up[3] = {0.0, 0.0, ext[2]};
        return buildPrism(ph, 4, pts, up, 1, bits);
    }
    // One extent vanishes, and the rectangle is spanned by the other two axes in cyclic order. For
    // extents (2, 0, 3) the axis is 1, a1 is 2 and a2 is 0, so the corners are a, a + (0, 0, 3), a
    // + (2, 0, 3) and a + (2, 0, 0). The tiny extent itself is dropped.
    const int a1 = (axis + 1) % 3;
    const int a2 = (axis + 2) % 3;
    double e1[3] = {0, 0, 0}, e2[3] = {0, 0, 0};
    e1[a1] = ext[a1];
    e2[a2] = ext[a2];
    corner(0, 0, 0, 0);
    corner(1, e1[0], e1[1], e1[2]);
    corner(2, e1[0] + e2[0], e1[1] + e2[1], e1[2] + e2[2]);
    corner(3, e2[0], e2[1], e2[2]);
    return buildFlatPolygon(ph, 4, pts, 1, bits);
}

// Volume from base area and height. For kind 0 the handle is the apex in four homogeneous
// coordinates; otherwise it is the three-component prism vector. Returns 0 with the stored volume
// unchanged when a step fails. The entries of points must not be null.
int ConvexHull3D::storeSolidVolume(int count, const double* const* points, int kind, Nets::Net& net,
                                   const double* handle, int bits) {
    if (count < 3 || points == nullptr || handle == nullptr) return 0;
    const PlaneTopology* atlas = planeTopology();
    if (atlas == nullptr) return 0;
    std::vector<double> coords(4 * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k) coords[4 * static_cast<size_t>(i) + k] = points[i][k];
    LinearSystems::Plane3 plane;
    PolygonalSurfaceSubset subset(atlas, bits);
    if (polygonByPoints3(count, coords.data(), plane, subset, nullptr, bits) <= 0) return 0;
    double area = 0.0;
    if (subset.computeArea(plane, &area) <= 0) return 0;
    double top[4];
    if (kind == 0) {
        for (int k = 0; k < 4; ++k) top[k] = handle[k];
    } else {
        double p[3];
        if (!affine(points[0], p, bits)) return 0;
        top[0] = p[0] + handle[0];
        top[1] = p[1] + handle[1];
        top[2] = p[2] + handle[2];
        top[3] = 1.0;
    }
    double foot[4], h = 0.0;
    if (!distanceBetweenPointAndPlane3(top, plane, nullptr, foot, &h, bits)) return 0;
    // h is the distance from the base plane, so a slanted prism counts only its height across the
    // base. An area of 6 and a height of 4 give 8 for kind 0 and 24 otherwise.
    net.storedVolume = kind == 0 ? area * h * 0.3333333333333333 : area * h;
    return 1;
}

bool ConvexHull3D::planeOfFirstThreePoints(int count, const double* const* points, double plane[4], int bits) {
    if (count < 3 || points == nullptr || points[0] == nullptr || points[1] == nullptr || points[2] == nullptr)
        return false;
    double rows[12], work[4 * 3 + 3];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) rows[4 * i + k] = points[i][k];
    // A plane passes through a point when their product is zero, so its coefficients span the null
    // space of the three rows. Rank 3 makes it unique up to scale; collinear or coincident points
    // have a lower rank and are refused.
    return solveNullSpace(4, rows, 4, plane, 1, work, bits) == 3;
}

int ConvexHull3D::selectReferenceFaceByFirstThreePoints(int count, const double* const* points,
                                                        Nets::Net& net, int bits) {
    double plane[4];
    if (planeOfFirstThreePoints(count, points, plane, bits)) return net.setReferenceFaceOnPlane(plane);
    // Without a plane the earlier reference face must not stay in force.
    net.referenceFace = -1;
    return -1;
}

}  // namespace mk
