// Structural and geometric checks of hull polyhedra, and the point clouds
// the hull tests run on.
#ifndef OVX_TESTS_HULLCHECKS_H
#define OVX_TESTS_HULLCHECKS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "nets/ConvexHull3D.h"

namespace hulltest {

using mk::ConvexHull3D;
using P3 = std::array<double, 3>;
using Cloud = std::vector<P3>;

inline const double* at(const ConvexHull3D::Vertex* v) {
    return &v->x;
}

// The corners of a face in its running direction (backwards along the
// predecessors, then reversed).
inline std::vector<const ConvexHull3D::Vertex*> faceCorners(const ConvexHull3D::Face* f) {
    std::vector<const ConvexHull3D::Vertex*> out;
    const ConvexHull3D::Edge* e0 = f->edge;
    const ConvexHull3D::Edge* e = e0;
    int guard = 0;
    do {
        const int s = e->leftFace == f ? 0 : 1;
        out.push_back(s == 0 ? e->origin : e->destination);
        e = s == 0 ? e->leftPrev : e->rightPrev;
    } while (e != nullptr && e != e0 && ++guard < 1000000);
    std::reverse(out.begin(), out.end());
    return out;
}

inline double volumeOf(const ConvexHull3D::Polyhedron& ph) {
    double v = 0.0;
    for (auto* f = ph.faces; f != nullptr; f = f->next) {
        auto c = faceCorners(f);
        for (size_t i = 1; i + 1 < c.size(); ++i) {
            const double* a = at(c[0]);
            const double* b = at(c[i]);
            const double* d = at(c[i + 1]);
            v += (a[0] * (b[1] * d[2] - b[2] * d[1]) - a[1] * (b[0] * d[2] - b[2] * d[0]) +
                  a[2] * (b[0] * d[1] - b[1] * d[0])) /
                 6.0;
        }
    }
    return v;
}

struct Counts {
    int vertices = 0, edges = 0, faces = 0;
};

inline Counts counts(const ConvexHull3D::Polyhedron& ph) {
    Counts c;
    ConvexHull3D::countRecords(ph, &c.vertices, &c.edges, &c.faces);
    return c;
}

// Every check of a closed hull of the cloud: links, Euler, corners taken
// from the cloud, the cloud inside every face plane, convex faces, no two
// glued faces in one plane.
inline void expectSoundHull(const ConvexHull3D::Polyhedron& ph, const Cloud& cloud) {
    double size = 0.0;
    for (auto& p : cloud)
        for (double x : p) size = std::max(size, std::fabs(x));
    const double tol = 1e-9 * std::max(size, 1.0);
    std::set<P3> input(cloud.begin(), cloud.end());
    Counts c = counts(ph);
    ASSERT_EQ(c.vertices - c.edges + c.faces, 2);
    for (auto* v = ph.vertices; v != nullptr; v = v->next)
        ASSERT_TRUE(input.count(P3{v->x, v->y, v->z})) << "corner not an input point";
    for (auto* e = ph.edges; e != nullptr; e = e->next) {
        ASSERT_NE(e->leftFace, nullptr);
        ASSERT_NE(e->rightFace, nullptr);
        ASSERT_NE(e->leftFace, e->rightFace);
        ASSERT_NE(e->origin, nullptr);
        ASSERT_NE(e->destination, nullptr);
        // Predecessors meet the edge where the Part's convention says.
        auto endOn = [](const ConvexHull3D::Edge* x, const ConvexHull3D::Face* f) {
            return x->leftFace == f ? x->destination : x->origin;
        };
        ASSERT_EQ(endOn(e->leftPrev, e->leftFace), e->origin);
        ASSERT_EQ(endOn(e->rightPrev, e->rightFace), e->destination);
    }
    for (auto* f = ph.faces; f != nullptr; f = f->next) {
        auto corners = faceCorners(f);
        ASSERT_GE(corners.size(), 3u);
        const double* n = f->normal;
        const double* o = at(corners[0]);
        for (auto& p : cloud) {
            const double d = (p[0] - o[0]) * n[0] + (p[1] - o[1]) * n[1] + (p[2] - o[2]) * n[2];
            ASSERT_LE(d, tol) << "input point outside a face";
        }
        // Convex: every turn agrees with the normal.
        const size_t m = corners.size();
        for (size_t i = 0; i < m; ++i) {
            const double* a = at(corners[i]);
            const double* b = at(corners[(i + 1) % m]);
            const double* d = at(corners[(i + 2) % m]);
            const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const double w[3] = {d[0] - b[0], d[1] - b[1], d[2] - b[2]};
            const double t = (u[1] * w[2] - u[2] * w[1]) * n[0] + (u[2] * w[0] - u[0] * w[2]) * n[1] +
                             (u[0] * w[1] - u[1] * w[0]) * n[2];
            ASSERT_GE(t, -tol * size) << "reflex corner";
        }
    }
    // No glued pair coplanar: some corner of one face lies off the other's plane.
    const double coplanar = std::ldexp(1.0, -39);
    for (auto* e = ph.edges; e != nullptr; e = e->next) {
        const ConvexHull3D::Face* f = e->leftFace;
        const ConvexHull3D::Face* g = e->rightFace;
        bool off = false;
        const double* o = at(faceCorners(f)[0]);
        for (auto* v : faceCorners(g)) {
            const double* p = at(v);
            const double d =
                (p[0] - o[0]) * f->normal[0] + (p[1] - o[1]) * f->normal[1] + (p[2] - o[2]) * f->normal[2];
            if (std::fabs(d) >= coplanar) off = true;
        }
        ASSERT_TRUE(off) << "glued faces in one plane";
    }
}

// The whole structure as text-free data: vertices in list order, then each
// face's normal and corners (as vertex positions in the list).
inline std::vector<double> snapshot(const ConvexHull3D::Polyhedron& ph) {
    std::vector<double> out;
    std::vector<const ConvexHull3D::Vertex*> vs;
    for (auto* v = ph.vertices; v != nullptr; v = v->next) {
        vs.push_back(v);
        out.insert(out.end(), {v->x, v->y, v->z});
    }
    for (auto* f = ph.faces; f != nullptr; f = f->next) {
        out.insert(out.end(), {-1.0, f->normal[0], f->normal[1], f->normal[2]});
        for (auto* c : faceCorners(f))
            out.push_back(static_cast<double>(std::find(vs.begin(), vs.end(), c) - vs.begin()));
    }
    return out;
}

inline Cloud ballCloud(int n, unsigned seed) {
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Cloud c;
    while (static_cast<int>(c.size()) < n) {
        P3 p{u(g), u(g), u(g)};
        if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] <= 1.0) c.push_back(p);
    }
    return c;
}

inline Cloud sphereCloud(int n, unsigned seed) {
    std::mt19937_64 g(seed);
    std::normal_distribution<double> u(0.0, 1.0);
    Cloud c;
    while (static_cast<int>(c.size()) < n) {
        P3 p{u(g), u(g), u(g)};
        const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (r < 1e-6) continue;
        c.push_back({p[0] / r, p[1] / r, p[2] / r});
    }
    return c;
}

// Every integer point with x^2 + y^2 + z^2 = 2025.
inline Cloud integerSphere() {
    Cloud c;
    for (int x = -45; x <= 45; ++x)
        for (int y = -45; y <= 45; ++y)
            for (int z = -45; z <= 45; ++z)
                if (x * x + y * y + z * z == 2025) c.push_back({double(x), double(y), double(z)});
    return c;
}

// The grid points on the surface of the cube [0, k]^3.
inline Cloud cubeSurfaceGrid(int k) {
    Cloud c;
    for (int x = 0; x <= k; ++x)
        for (int y = 0; y <= k; ++y)
            for (int z = 0; z <= k; ++z)
                if (x == 0 || y == 0 || z == 0 || x == k || y == k || z == k)
                    c.push_back({double(x), double(y), double(z)});
    return c;
}

// Every point repeated 1 to 4 times, shuffled.
inline Cloud repeatedShuffled(const Cloud& cloud, unsigned seed) {
    std::mt19937 g(seed);
    Cloud out;
    for (auto& p : cloud) {
        const int times = 1 + static_cast<int>(g() % 4);
        for (int i = 0; i < times; ++i) out.push_back(p);
    }
    std::shuffle(out.begin(), out.end(), g);
    return out;
}

inline void fill(ConvexHull3D& h, const Cloud& cloud) {
    for (auto& p : cloud) ConvexHull3D::addInputPoint(h, p.data());
}

}  // namespace hulltest

#endif
