// Tube geometry along curve pieces.
#include "TubeDrawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "SharedGLData.h"
#include "Vector3.h"

namespace de {

namespace {

// Pieces of a cubic are halved at most this often: a piece that is still
// not flat then (a degenerate or huge polygon) is drawn as it is.
constexpr int kMaxCubicDepth = 16;
constexpr int kCubicFlatBits = 6;

int clampLevel(int level) {
    return level < 1 ? 1 : (level > 8 ? 8 : level);
}

// The m = 4 level directions of a ring in the plane of e1 and e2.
struct Ring {
    Ring(int level, const Vector3& a, const Vector3& b)
        : sine(sineTable(level)), m(4 * level), e1(a), e2(b) {}
    Vector3 direction(int k) const {
        k %= m;
        return e1 * sine[(k + m / 4) % m] + e2 * sine[k];
    }
    const std::vector<double>& sine;
    int m;
    Vector3 e1;
    Vector3 e2;
};

// The vertex of the second ring paired with direction 0 of the first: the
// largest dot product, the first strictly larger value winning.
int alignedStart(const Ring& first, const Ring& second) {
    const Vector3 d0 = first.direction(0);
    double best = -1;
    int j0 = 0;
    for (int j = 0; j < second.m; ++j) {
        const double value = second.direction(j).dot(d0);
        if (value > best) {
            best = value;
            j0 = j;
        }
    }
    return j0;
}

void ringVertex(const Vector3& centre, const Vector3& direction, double radius, bool normals, bool texCoords,
                double s) {
    if (normals) glNormal3d(direction.x, direction.y, direction.z);
    if (texCoords) glTexCoord1d(s);
    const Vector3 p = centre + direction * radius;
    glVertex3d(p.x, p.y, p.z);
}

// One quad strip joining the start ring around a to the end ring around c,
// the end ring turned to pair with the start ring's direction 0.
void drawRingStrip(const Ring& startRing, const Vector3& a, const Ring& endRing, const Vector3& c,
                   bool normals, bool texCoords, double radius, double sA, double sC) {
    const int j0 = alignedStart(startRing, endRing);
    glBegin(GL_QUAD_STRIP);
    for (int k = 0; k <= startRing.m; ++k) {
        ringVertex(c, endRing.direction(j0 + k), radius, normals, texCoords, sC);
        ringVertex(a, startRing.direction(k), radius, normals, texCoords, sA);
    }
    glEnd();
}

// The unit direction of the first non-zero difference, in the order given.
bool firstDirection(std::initializer_list<Vector3> candidates, Vector3& out) {
    for (Vector3 v : candidates) {
        if (normalizeAtBits(v, 40)) {
            out = v;
            return true;
        }
    }
    return false;
}

bool allFinite(const double* values, int count) {
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

}  // namespace

void glDrawArcTube(const double end[3], const double start[3], const double binormal[3],
                   const double startNormal[3], const double endNormal[3], int level, bool normals,
                   bool texCoords, double radius, double sA, double sC) {
    level = clampLevel(level);
    const Vector3 n(binormal);
    const Ring startRing(level, Vector3(startNormal), n);
    const Ring endRing(level, Vector3(endNormal), n);
    drawRingStrip(startRing, Vector3(start), endRing, Vector3(end), normals, texCoords, radius, sA, sC);
}

void glDrawTangentTube(const double points[12], int level, bool normals, bool texCoords, double radius,
                       double sStart, double sEnd) {
    level = clampLevel(level);
    const Vector3 a0(points);
    const Vector3 a1(points + 3);
    const Vector3 b0(points + 6);
    const Vector3 b1(points + 9);
    // A control point on its end point leaves the tangent to the next one.
    Vector3 startTangent;
    Vector3 endTangent;
    if (!firstDirection({a1 - a0, b0 - a0, b1 - a0}, startTangent)) return;
    if (!firstDirection({b1 - b0, b1 - a1, b1 - a0}, endTangent)) return;
    Vector3 e1;
    Vector3 e2;
    perpendicularPair(startTangent, e1, e2);
    const Ring startRing(level, e1, e2);
    perpendicularPair(endTangent, e1, e2);
    const Ring endRing(level, e1, e2);
    drawRingStrip(startRing, a0, endRing, b1, normals, texCoords, radius, sStart, sEnd);
}

void splitBezier(int pointCount, int dimension, const double* polygon, double* output, double parameter) {
    if (pointCount < 1 || dimension < 1) return;
    std::vector<double> work(polygon, polygon + pointCount * dimension);
    double* left = output;
    double* right = output + pointCount * dimension;
    // Each round of de Casteljau gives the next point of the left polygon
    // and, from the end, of the right one.
    for (int round = 0; round < pointCount; ++round) {
        const int remaining = pointCount - round;
        for (int c = 0; c < dimension; ++c) {
            left[round * dimension + c] = work[c];
            right[(remaining - 1) * dimension + c] = work[(remaining - 1) * dimension + c];
        }
        for (int i = 0; i + 1 < remaining; ++i)
            for (int c = 0; c < dimension; ++c)
                work[i * dimension + c] =
                    (1 - parameter) * work[i * dimension + c] + parameter * work[(i + 1) * dimension + c];
    }
}

bool isFlatCubic(int bits, const double control[12]) {
    const Vector3 p0(control);
    const Vector3 chord = Vector3(control + 9) - p0;
    const double length = chord.length();
    const bool pointLike = zeroAtBits(length, bits);
    const Vector3 u = pointLike ? Vector3() : chord * (1.0 / length);
    double measure = 0;
    for (int k = 1; k <= 2; ++k) {
        const Vector3 offset = Vector3(control + 3 * k) - p0;
        double deviation = offset.length();
        if (!pointLike) {
            const double along = u.dot(offset);
            const double excess = along < 0 ? -along : (along > length ? along - length : 0.0);
            const Vector3 off = u.cross(offset);
            const double distance = std::fabs(off.x) + std::fabs(off.y) + std::fabs(off.z);
            // NaN is never zero, so never flat.
            if (std::isnan(along) || std::isnan(distance)) return false;
            deviation = std::max(excess, distance);
        }
        if (std::isnan(deviation)) return false;
        measure = std::max(measure, deviation);
    }
    return zeroAtBits(measure, bits);
}

void glDrawCubicTube(const double control[12], int level, bool normals, bool texCoords, double* textureOffset,
                     double radius) {
    if (!allFinite(control, 12) || textureOffset == nullptr) return;
    struct Piece {
        double points[12];
        int depth;
    };
    std::vector<Piece> stack;
    stack.push_back(Piece{});
    std::copy(control, control + 12, stack.back().points);
    while (!stack.empty()) {
        const Piece piece = stack.back();
        stack.pop_back();
        if (piece.depth >= kMaxCubicDepth || isFlatCubic(kCubicFlatBits, piece.points)) {
            const double c = (Vector3(piece.points + 9) - Vector3(piece.points)).length();
            glDrawTangentTube(piece.points, level, normals, texCoords, radius, *textureOffset,
                              *textureOffset + c);
            *textureOffset += c;
            continue;
        }
        double halves[24];
        splitBezier(4, 3, piece.points, halves, 0.5);
        // The half starting at P0 goes on top, so pieces come in order.
        stack.push_back(Piece{});
        std::copy(halves + 12, halves + 24, stack.back().points);
        stack.back().depth = piece.depth + 1;
        stack.push_back(Piece{});
        std::copy(halves, halves + 12, stack.back().points);
        stack.back().depth = piece.depth + 1;
    }
}

void glDrawCone(int level, bool normals, double radius, double length, const double axis[3],
                const double tip[3]) {
    level = clampLevel(level);
    Vector3 w(axis);
    const double axisLength = w.length();
    if (!(axisLength > 0) || !std::isfinite(axisLength)) return;
    w = w * (1.0 / axisLength);
    Vector3 u1;
    Vector3 u2;
    perpendicularPair(w, u1, u2);
    const Ring ring(level, u1, u2);
    const Vector3 apex(tip);
    const Vector3 base = apex - w * length;
    const double slant = std::hypot(radius, length);
    auto sideNormal = [&](const Vector3& n) {
        if (!normals || !(slant > 0)) return;
        const Vector3 v = (w * radius + n * length) * (1.0 / slant);
        glNormal3d(v.x, v.y, v.z);
    };
    auto vertex = [](const Vector3& p) { glVertex3d(p.x, p.y, p.z); };
    glBegin(GL_TRIANGLES);
    for (int k = 0; k < ring.m; ++k) {
        const Vector3 n0 = ring.direction(k);
        const Vector3 n1 = ring.direction(k + 1);
        Vector3 mid = n0 + n1;
        normalizeAtBits(mid, 40);
        sideNormal(n0);
        vertex(base + n0 * radius);
        sideNormal(n1);
        vertex(base + n1 * radius);
        sideNormal(mid);
        vertex(apex);
    }
    glEnd();
    glBegin(GL_TRIANGLE_FAN);
    if (normals) glNormal3d(-w.x, -w.y, -w.z);
    vertex(base);
    for (int k = ring.m; k >= 0; --k) vertex(base + ring.direction(k) * radius);
    glEnd();
}

void glDrawThickLine2(const double p[2], const double q[2], int level, double halfWidth) {
    level = clampLevel(level);
    double dx = q[0] - p[0];
    double dy = q[1] - p[1];
    const double length = std::hypot(dx, dy);
    if (zeroAtBits(length, 40) || !std::isfinite(length)) return;
    dx /= length;
    dy /= length;
    // o' = (-dy, dx): the unit normal; o = halfWidth o'.
    const double ox = -dy;
    const double oy = dx;
    const double h = halfWidth;
    glBegin(GL_QUADS);
    glVertex2d(p[0] + h * ox, p[1] + h * oy);
    glVertex2d(p[0] - h * ox, p[1] - h * oy);
    glVertex2d(q[0] - h * ox, q[1] - h * oy);
    glVertex2d(q[0] + h * ox, q[1] + h * oy);
    glEnd();
    const std::vector<double>& sine = sineTable(level);
    const int m = 4 * level;
    // The half circle behind p, from p + o round to p - o.
    glBegin(GL_TRIANGLE_FAN);
    glVertex2d(p[0], p[1]);
    for (int j = 0; j <= 2 * level; ++j) {
        const double s = sine[j % m];
        const double c = sine[(j + m / 4) % m];
        glVertex2d(p[0] + h * (c * ox - s * dx), p[1] + h * (c * oy - s * dy));
    }
    glEnd();
    // The half circle ahead of q, from q - o round to q + o.
    glBegin(GL_TRIANGLE_FAN);
    glVertex2d(q[0], q[1]);
    for (int j = 0; j <= 2 * level; ++j) {
        const double s = sine[j % m];
        const double c = sine[(j + m / 4) % m];
        glVertex2d(q[0] + h * (s * dx - c * ox), q[1] + h * (s * dy - c * oy));
    }
    glEnd();
}

}  // namespace de
