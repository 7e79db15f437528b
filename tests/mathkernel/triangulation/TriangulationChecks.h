// Structural checks of a triangulation shared by its tests: every triangle a
// counter-clockwise 3-cycle, neighbours and predecessors consistent, the
// triangles tiling the covered rectangle, constraint segments present.
#ifndef OVX_TESTS_NETS_TRIANGULATIONCHECKS_H
#define OVX_TESTS_NETS_TRIANGULATIONCHECKS_H

#include "triangulation/Triangulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace ovxtest {

using Tri = mk::Triangulation;

inline double signedArea(const Tri::Vertex* a, const Tri::Vertex* b, const Tri::Vertex* c) {
    return 0.5 * ((b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x));
}

inline int countTriangles(const Tri& tri) {
    int n = 0;
    for (auto* t = tri.triangles; t != nullptr; t = t->next) ++n;
    return n;
}

inline int countVertices(const Tri& tri) {
    int n = 0;
    for (auto* v = tri.vertices; v != nullptr; v = v->next) ++n;
    return n;
}

// Area of the inside triangles (those a processor would visit).
inline double insideArea(const Tri& tri) {
    double area = 0.0;
    for (auto* t = tri.triangles; t != nullptr; t = t->next) {
        if (!Tri::isInside(t)) continue;
        Tri::Vertex* v[3];
        if (Tri::triangleEdges(t, v, nullptr) == 1) area += signedArea(v[0], v[2], v[1]);
    }
    return area;
}

// Adds a failure for every broken invariant.
inline void expectValid(const Tri& tri) {
    std::set<const void*> triangles, edges, vertices;
    for (auto* t = tri.triangles; t != nullptr; t = t->next) triangles.insert(t);
    for (auto* e = tri.edges; e != nullptr; e = e->next) edges.insert(e);
    for (auto* v = tri.vertices; v != nullptr; v = v->next) vertices.insert(v);
    const double tol = 1e-12 * (1.0 + std::fabs(tri.xmax - tri.xmin) + std::fabs(tri.ymax - tri.ymin));

    double area = 0.0;
    for (auto* t = tri.triangles; t != nullptr; t = t->next) {
        ASSERT_EQ(Tri::cycleLength(t), 3);
        Tri::Vertex* v[3];
        Tri::Edge* e[3];
        ASSERT_EQ(Tri::triangleEdges(t, v, e), 1);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(edges.count(e[i]));
            ASSERT_TRUE(vertices.count(v[i]));
        }
        // Corners come clockwise from the recorded edge: (v0, v2, v1) is the
        // counter-clockwise order.
        double a = signedArea(v[0], v[2], v[1]);
        EXPECT_GT(a, 0.0) << "triangle not counter-clockwise: (" << v[0]->x << ", " << v[0]->y << ") (" << v[2]->x
                          << ", " << v[2]->y << ") (" << v[1]->x << ", " << v[1]->y << ")";
        area += a;
        EXPECT_NE(Tri::sideOf(t->edge, t), -1);
    }
    double rectangle = (tri.xmax - tri.xmin) * (tri.ymax - tri.ymin);
    EXPECT_NEAR(area, rectangle, 1e-9 * (1.0 + std::fabs(rectangle)));

    int edgeCount = 0;
    for (auto* e = tri.edges; e != nullptr; e = e->next) {
        ++edgeCount;
        ASSERT_NE(e->origin, nullptr);
        ASSERT_NE(e->destination, nullptr);
        EXPECT_NE(e->origin, e->destination);
        EXPECT_TRUE(e->leftFace != nullptr || e->rightFace != nullptr);
        for (int side = 0; side < 2; ++side) {
            Tri::Triangle* face = Tri::faceOn(e, side);
            if (face != nullptr) {
                EXPECT_TRUE(triangles.count(face));
            }
            Tri::Edge* previous = Tri::predecessorOn(e, side);
            ASSERT_NE(previous, nullptr);
            ASSERT_TRUE(edges.count(previous));
            // The predecessor meets the edge at that side's end point and
            // borders the same face.
            int previousSide = Tri::sideOf(previous, face);
            ASSERT_NE(previousSide, -1);
            EXPECT_EQ(Tri::endOn(previous, previousSide), Tri::startOn(e, side));
        }
    }
    int vertexCount = 0;
    for (auto* v = tri.vertices; v != nullptr; v = v->next) {
        ++vertexCount;
        EXPECT_GE(v->x, tri.xmin - tol);
        EXPECT_LE(v->x, tri.xmax + tol);
        EXPECT_GE(v->y, tri.ymin - tol);
        EXPECT_LE(v->y, tri.ymax + tol);
        ASSERT_NE(v->edge, nullptr);
        EXPECT_TRUE(v->edge->origin == v || v->edge->destination == v);
    }
    // A triangulated disc: V - E + F = 1.
    if (tri.triangles != nullptr) {
        EXPECT_EQ(vertexCount - edgeCount + countTriangles(tri), 1);
    }
}

// The edges carrying any of the flags along the segment P-Q cover it.
inline void expectConstraintPresent(const Tri& tri, double px, double py, double qx, double qy,
                                    int flags = Tri::kPolygonEdge) {
    double dx = qx - px, dy = qy - py;
    double length = std::hypot(dx, dy);
    auto onSegment = [&](const Tri::Vertex* v) {
        double t = ((v->x - px) * dx + (v->y - py) * dy) / (length * length);
        double distance = std::fabs((v->x - px) * dy - (v->y - py) * dx) / length;
        return distance < 1e-7 && t > -1e-9 && t < 1 + 1e-9;
    };
    double covered = 0.0;
    for (auto* e = tri.edges; e != nullptr; e = e->next) {
        if ((e->flags & flags) == 0) continue;
        if (onSegment(e->origin) && onSegment(e->destination))
            covered += std::hypot(e->destination->x - e->origin->x,
                                  e->destination->y - e->origin->y);
    }
    EXPECT_NEAR(covered, length, 1e-7) << "constraint (" << px << ", " << py << ") - (" << qx
                                       << ", " << qy << ")";
}

// No unconstrained interior edge has the opposite apex strictly inside the
// circle of the other triangle.
inline void expectDelaunay(const Tri& tri, int bits = 39) {
    for (auto* e = tri.edges; e != nullptr; e = e->next) {
        if (e->leftFace == nullptr || e->rightFace == nullptr) continue;
        if (e->flags & Tri::kConstrainedMask) continue;
        EXPECT_EQ(Tri::needsFlip(e, true, bits), 0)
            << "edge (" << e->origin->x << ", " << e->origin->y << ") - (" << e->destination->x
            << ", " << e->destination->y << ")";
    }
}

// Inserts a closed outline as constraint edges numbered from 0.
inline int insertOutline(Tri& tri, const std::vector<std::pair<double, double>>& points,
                         int firstIndex = 0) {
    int n = static_cast<int>(points.size());
    for (int i = 0; i < n; ++i) {
        const auto& p = points[i];
        const auto& q = points[(i + 1) % n];
        int triple[3] = {firstIndex + i, firstIndex + (i + 1) % n, firstIndex + i};
        int answer = Tri::insertConstraint(&tri, p.first, p.second, q.first, q.second, triple, 39);
        if (answer != 1) return answer;
    }
    return 1;
}

}  // namespace ovxtest

#endif
