// Surface pieces drawn with normals and 2D texture coordinates.
#include "SurfaceDrawing.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SharedGLData.h"
#include "Vector3.h"

namespace de {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kConeBandSteps = 11;

// True when a <= b at the given bits (equal values included).
bool lessOrEqualAtBits(double a, double b, int bits) {
    return a - b < std::ldexp(1.0, -bits);
}

// True when a < b beyond the tolerance of the given bits.
bool lessAtBits(double a, double b, int bits) {
    return !lessOrEqualAtBits(b, a, bits);
}

// v / |v|, or v itself when its length is zero at the bits.
Vector3 unitOrSelf(Vector3 v, int bits) {
    normalizeAtBits(v, bits);
    return v;
}

void vertex(const Vector3& p) {
    glVertex3d(p.x, p.y, p.z);
}

void normal(const Vector3& n) {
    glNormal3d(n.x, n.y, n.z);
}

// sin(2 pi j / n) for j = 0..n-1: the shared table for up to 32 sides,
// computed for more.
std::vector<double> sidesSines(int quarterSides) {
    if (quarterSides <= 8) return sineTable(quarterSides);
    const int n = 4 * quarterSides;
    std::vector<double> sines(n);
    for (int j = 0; j < n; ++j) sines[j] = std::sin(kTwoPi * j / n);
    return sines;
}

double clampUnit(double x) {
    return x < -1 ? -1 : (x > 1 ? 1 : x);
}

// One sheet of a cone band: a strip of pairs from the A side and the C
// side towards the apex, closed by a triangle at the apex.
struct ConeSheet {
    Vector3 a;
    Vector3 c;
    Vector3 apex;
    Vector3 normalA;
    Vector3 normalC;
    Vector3 normalApex;
};

void drawConeSheet(const ConeSheet& sheet, bool reversed, bool normals, bool texCoords, double sA, double sC,
                   double lMax) {
    auto sideVertex = [&](const Vector3& from, const Vector3& n, double s, int j) {
        if (normals) normal(n);
        if (texCoords) glTexCoord2d(s, j * lMax / kConeBandSteps);
        vertex(from + (sheet.apex - from) * (static_cast<double>(j) / kConeBandSteps));
    };
    auto pair = [&](int j) {
        if (reversed) {
            sideVertex(sheet.c, sheet.normalC, sC, j);
            sideVertex(sheet.a, sheet.normalA, sA, j);
        } else {
            sideVertex(sheet.a, sheet.normalA, sA, j);
            sideVertex(sheet.c, sheet.normalC, sC, j);
        }
    };
    glBegin(GL_QUAD_STRIP);
    for (int j = 0; j < kConeBandSteps; ++j) pair(j);
    glEnd();
    glBegin(GL_TRIANGLES);
    pair(kConeBandSteps - 1);
    if (normals) normal(sheet.normalApex);
    if (texCoords) glTexCoord2d((sA + sC) / 2, lMax);
    vertex(sheet.apex);
    glEnd();
}

}  // namespace

namespace {

struct TriangleCorners {
    Vector3 a;
    Vector3 b;
    Vector3 c;
    Vector3 n;  // the unit normal of a b c
};

TriangleCorners triangleCorners(const double p0[3], const double p1[3], const double p2[3]) {
    const Vector3 a(p0);
    const Vector3 b(p1);
    const Vector3 c(p2);
    return {a, b, c, unitOrSelf((b - a).cross(c - a), 30)};
}

// One sheet of a thick triangle inside a glBegin(GL_TRIANGLES): side +1 the
// sheet moved along the normal, wound to face it; -1 the one moved against
// it, wound the other way; 0 the triangle itself.
void emitSheet(const TriangleCorners& t, int side, bool normals, bool texCoords, const double t0[2],
               const double t1[2], const double t2[2], double thickness) {
    const Vector3 along = side == 0 ? Vector3() : t.n * (side * thickness);
    auto corner = [&](const Vector3& p, const double* texture) {
        if (texCoords) glTexCoord2d(texture[0], texture[1]);
        vertex(p + along);
    };
    if (normals) normal(side < 0 ? -t.n : t.n);
    corner(t.a, t0);
    if (side < 0) {
        corner(t.c, t2);
        corner(t.b, t1);
    } else {
        corner(t.b, t1);
        corner(t.c, t2);
    }
}

// The current modelview and projection applied to p.
struct ClipMapping {
    double m[16];
    void apply(const Vector3& p, double out[4]) const {
        for (int r = 0; r < 4; ++r) out[r] = m[r] * p.x + m[4 + r] * p.y + m[8 + r] * p.z + m[12 + r];
    }
};

ClipMapping currentClipMapping() {
    double modelView[16];
    double projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    ClipMapping mapping{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += projection[4 * k + r] * modelView[4 * c + k];
            mapping.m[4 * c + r] = sum;
        }
    return mapping;
}

// The corners of one sheet in normalised device coordinates; false when one
// of them is not in front of the eye.
bool sheetInDevice(const ClipMapping& mapping, const TriangleCorners& t, double offset, double out[3][3]) {
    const Vector3 along = t.n * offset;
    const Vector3 corners[3] = {t.a + along, t.b + along, t.c + along};
    for (int i = 0; i < 3; ++i) {
        double clip[4];
        mapping.apply(corners[i], clip);
        if (!(clip[3] > 0) || !std::isfinite(clip[3])) return false;
        for (int k = 0; k < 3; ++k) out[i][k] = clip[k] / clip[3];
    }
    return true;
}

double windingInDevice(const double q[3][3]) {
    return (q[1][0] - q[0][0]) * (q[2][1] - q[0][1]) - (q[1][1] - q[0][1]) * (q[2][0] - q[0][0]);
}

}  // namespace

void glDrawThickTriangle(const double p0[3], const double p1[3], const double p2[3], bool normals,
                         bool texCoords, const double t0[2], const double t1[2], const double t2[2],
                         double thickness) {
    const TriangleCorners t = triangleCorners(p0, p1, p2);
    glBegin(GL_TRIANGLES);
    if (thickness > 0) {
        emitSheet(t, 1, normals, texCoords, t0, t1, t2, thickness);
        emitSheet(t, -1, normals, texCoords, t0, t1, t2, thickness);
    } else {
        emitSheet(t, 0, normals, texCoords, t0, t1, t2, thickness);
    }
    glEnd();
}

int nearerThickTriangleSheet(const double p0[3], const double p1[3], const double p2[3], double thickness) {
    if (!(thickness > 0)) return 0;
    const TriangleCorners t = triangleCorners(p0, p1, p2);
    const ClipMapping mapping = currentClipMapping();
    double upper[3][3];
    double lower[3][3];
    if (!sheetInDevice(mapping, t, thickness, upper) || !sheetInDevice(mapping, t, -thickness, lower))
        return 0;
    // With the eye between the two planes of the sheets (the triangle seen
    // edge on), each sheet shows on its own side: both are drawn.
    const double upperWinding = windingInDevice(upper);
    const double lowerWinding = windingInDevice(lower);
    if (!(upperWinding * lowerWinding > 0)) return 0;
    // Parallel planes with the eye on one side: the sheet nearer at one
    // point is nearer along every line of sight.
    const double upperDepth = upper[0][2] + upper[1][2] + upper[2][2];
    const double lowerDepth = lower[0][2] + lower[1][2] + lower[2][2];
    if (upperDepth < lowerDepth) return 1;
    if (lowerDepth < upperDepth) return -1;
    return 0;
}

void glDrawThickTriangleSheet(const double p0[3], const double p1[3], const double p2[3], bool normals,
                              bool texCoords, const double t0[2], const double t1[2], const double t2[2],
                              double thickness, int side) {
    const TriangleCorners t = triangleCorners(p0, p1, p2);
    glBegin(GL_TRIANGLES);
    emitSheet(t, side < 0 ? -1 : 1, normals, texCoords, t0, t1, t2, thickness);
    glEnd();
}

int sphereSphereCircle(double r1, double r2, const double c1[3], const double c2[3], double circle[3]) {
    constexpr int bits = 30;
    const Vector3 first(c1);
    const Vector3 second(c2);
    const double d = (first - second).length();
    if (zeroAtBits(d, bits)) return lessOrEqualAtBits(r2, r1, bits) ? -1 : 0;
    if (lessOrEqualAtBits(r1 + r2, d, bits)) return 0;
    if (lessAtBits(d, r1, bits) && lessOrEqualAtBits(r2, r1 - d, bits)) return -1;
    if (lessAtBits(d, r2, bits) && lessOrEqualAtBits(r1, r2 - d, bits)) return 0;
    const double h = (r2 * r2 - r1 * r1) / (d * d);
    const Vector3 p = first * ((1 + h) / 2) + second * ((1 - h) / 2);
    circle[0] = p.x;
    circle[1] = p.y;
    circle[2] = p.z;
    return 1;
}

bool glDrawSphereInSphere(const double c1[3], const double c2[3], int bands, int quarterSides, bool normals,
                          bool texCoords, double r2, double r1) {
    if (!(r1 > 0)) return false;
    double circle[3];
    const int relation = sphereSphereCircle(r1, r2, c1, c2, circle);
    if (relation == -1) return false;
    if (relation == 0) return true;
    const Vector3 bound(c1);
    const Vector3 centre(c2);
    const Vector3 toCircle = Vector3(circle) - centre;
    const double t = toCircle.length();
    Vector3 axis = toCircle;
    // A great circle: the axis points to the bounding centre.
    if (!normalizeAtBits(axis, 30)) axis = unitOrSelf(bound - centre, 30);
    Vector3 e1;
    Vector3 e2;
    perpendicularPair(axis, e1, e2);
    const double basis[9] = {axis.x, axis.y, axis.z, e1.x, e1.y, e1.z, e2.x, e2.y, e2.z};
    if ((centre - bound).dot(axis) < 0)
        glDrawSphereZone(c2, basis, bands, quarterSides, normals, texCoords, r2, r2, t);
    else
        glDrawSphereZone(c2, basis, bands, quarterSides, normals, texCoords, r2, t, -r2);
    return true;
}

void glDrawSphereZone(const double centre[3], const double basis[9], int bands, int quarterSides,
                      bool normals, bool texCoords, double radius, double hTop, double hBottom) {
    if (bands < 1 || !(radius > 0) || !std::isfinite(radius)) return;
    quarterSides = std::max(quarterSides, 1);
    const int n = 4 * quarterSides;
    const std::vector<double> sines = sidesSines(quarterSides);
    const Vector3 o(centre);
    const Vector3 axis(basis);
    const Vector3 e1(basis + 3);
    const Vector3 e2(basis + 6);
    // Rounding may take a height just past the radius.
    const double a = std::asin(clampUnit(hTop / radius));
    const double b = std::asin(clampUnit(hBottom / radius));
    auto height = [&](int i) { return radius * std::sin(a + (static_cast<double>(i) / bands) * (b - a)); };
    for (int i = 0; i < bands; ++i) {
        const double h0 = height(i);
        const double h1 = height(i + 1);
        const double pole = h0 >= 0 ? radius : -radius;
        glBegin(GL_QUAD_STRIP);
        for (int k = 0; k <= n; ++k) {
            const double s = sines[k % n];
            const double c = sines[(k + n / 4) % n];
            for (const double h : {h0, h1}) {
                const double rho2 = radius * radius - h * h;
                const double rho = rho2 > 0 ? std::sqrt(rho2) : 0.0;
                const Vector3 q = axis * h + e1 * (rho * c) + e2 * (rho * s);
                if (normals) normal(unitOrSelf(q, 30));
                if (texCoords) {
                    // Stereographic from the pole opposite the band.
                    const double x = h + pole;
                    const double scale = zeroAtBits(x, 40) ? 0.0 : 2 * radius / x;
                    glTexCoord2d(scale * rho * c, scale * rho * s);
                }
                vertex(o + q);
            }
        }
        glEnd();
    }
}

void glDrawConeBand(const double startTangent[3], const double apex[3], const double binormal[3],
                    const double a[3], const double c[3], const double endTangent[3], bool normals,
                    bool texCoords, double thickness, double sA, double sC) {
    const Vector3 top(apex);
    const Vector3 n(binormal);
    const Vector3 pA(a);
    const Vector3 pC(c);
    const Vector3 gA = top - pA;
    const Vector3 gC = top - pC;
    const bool flat = zeroAtBits(gA.dot(n), 20);
    bool reversed = false;
    ConeSheet sheet{pA, pC, top, n, n, n};
    if (flat) {
        reversed = gA.cross(gC).dot(n) < 0;
    } else {
        sheet.normalA = unitOrSelf(Vector3(startTangent).cross(gA), 25);
        sheet.normalC = unitOrSelf(Vector3(endTangent).cross(gC), 25);
        sheet.normalApex = unitOrSelf(sheet.normalA + sheet.normalC, 25);
    }
    const double lMax = std::max(gA.length(), gC.length());
    if (!(thickness > 0)) {
        drawConeSheet(sheet, reversed, normals, texCoords, sA, sC, lMax);
        return;
    }
    // Each sheet is wound to face its own normals, as the two sheets of a
    // triangle are: with two-sided lighting a face seen from its back is lit
    // with its normals turned round, so a sheet whose winding disagreed
    // with its normals would face the light from neither side.
    for (const double side : {thickness, -thickness}) {
        ConeSheet moved = sheet;
        moved.a = pA + sheet.normalA * side;
        moved.c = pC + sheet.normalC * side;
        if (flat) moved.apex = top + n * side;
        if (side < 0) {
            moved.normalA = -sheet.normalA;
            moved.normalC = -sheet.normalC;
            moved.normalApex = -sheet.normalApex;
        }
        drawConeSheet(moved, side < 0 ? !reversed : reversed, normals, texCoords, sA, sC, lMax);
    }
}

void glDrawCylinderBand(const double v[4], const double e[4], const double c[3], const double a[3],
                        const double binormal[3], const double startNormal[3], const double endNormal[3],
                        bool normals, bool texCoords, double sA, double sC) {
    const Vector3 pA(a);
    const Vector3 pC(c);
    Vector3 gA(v);
    Vector3 gC(v);
    if (!zeroAtBits(v[3], 40)) {
        const Vector3 apex = Vector3(v) * (1.0 / v[3]);
        gA = apex - pA;
        gC = apex - pC;
    }
    const Vector3 planeNormal(e);
    const double slopeA = planeNormal.dot(gA);
    const double slopeC = planeNormal.dot(gC);
    if (zeroAtBits(slopeA, 40) || zeroAtBits(slopeC, 40) || std::isnan(slopeA) || std::isnan(slopeC)) return;
    const Vector3 xA = pA - gA * ((planeNormal.dot(pA) + e[3]) / slopeA);
    const Vector3 xC = pC - gC * ((planeNormal.dot(pC) + e[3]) / slopeC);
    const Vector3 n(binormal);
    auto ringNormal = [&](const Vector3& m, const Vector3& from, const Vector3& to) {
        const Vector3 u = unitOrSelf(to - from, 25);
        Vector3 result = unitOrSelf(m - u * m.dot(u), 25);
        const double side = (to - from).dot(n);
        if (!zeroAtBits(side, 40) && side < 0) result = -result;
        return -result;
    };
    const Vector3 nA = ringNormal(Vector3(startNormal), pA, xA);
    const Vector3 nC = ringNormal(Vector3(endNormal), pC, xC);
    auto corner = [&](const Vector3& p, const Vector3& pn, double s, double t) {
        if (normals) normal(pn);
        if (texCoords) glTexCoord2d(s, t);
        vertex(p);
    };
    glBegin(GL_QUAD_STRIP);
    corner(pA, nA, sA, 0);
    corner(pC, nC, sC, 0);
    corner(xA, nA, sA, (xA - pA).length());
    corner(xC, nC, sC, (xC - pC).length());
    glEnd();
}

int unitSphereList(double r) {
    if (r < 1) return 3;
    if (r < 2) return 4;
    if (r < 4) return 5;
    if (r < 8) return 6;
    return 7;
}

}  // namespace de
