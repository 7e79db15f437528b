// Tube geometry along curve pieces.
#include "TubeDrawing.h"

#include <GL/gl.h>

#include <cmath>

namespace de {

void glDrawCone(int level, bool normals, double radius, double length, const double axis[3],
                const double tip[3]) {
    level = level < 1 ? 1 : (level > 8 ? 8 : level);
    const int m = 4 * level;
    const double a = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    if (!(a > 0) || !std::isfinite(a)) return;
    const double w[3] = {axis[0] / a, axis[1] / a, axis[2] / a};
    int least = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(w[i]) < std::fabs(w[least])) least = i;
    double other[3] = {0, 0, 0};
    other[least] = 1;
    double u1[3] = {w[1] * other[2] - w[2] * other[1], w[2] * other[0] - w[0] * other[2],
                    w[0] * other[1] - w[1] * other[0]};
    const double n1 = std::sqrt(u1[0] * u1[0] + u1[1] * u1[1] + u1[2] * u1[2]);
    for (double& c : u1) c /= n1;
    const double u2[3] = {w[1] * u1[2] - w[2] * u1[1], w[2] * u1[0] - w[0] * u1[2],
                          w[0] * u1[1] - w[1] * u1[0]};
    const double base[3] = {tip[0] - length * w[0], tip[1] - length * w[1], tip[2] - length * w[2]};
    const double slant = std::hypot(radius, length);
    auto ring = [&](double angle, double out[3]) {
        for (int i = 0; i < 3; ++i) out[i] = u1[i] * std::cos(angle) + u2[i] * std::sin(angle);
    };
    auto sideNormal = [&](const double n[3]) {
        if (normals && slant > 0)
            glNormal3d((radius * w[0] + length * n[0]) / slant, (radius * w[1] + length * n[1]) / slant,
                       (radius * w[2] + length * n[2]) / slant);
    };
    const double step = 6.283185307179586 / m;
    glBegin(GL_TRIANGLES);
    for (int k = 0; k < m; ++k) {
        double n0[3];
        double n1v[3];
        double mid[3];
        ring(k * step, n0);
        ring((k + 1) * step, n1v);
        ring((k + 0.5) * step, mid);
        sideNormal(n0);
        glVertex3d(base[0] + radius * n0[0], base[1] + radius * n0[1], base[2] + radius * n0[2]);
        sideNormal(n1v);
        glVertex3d(base[0] + radius * n1v[0], base[1] + radius * n1v[1], base[2] + radius * n1v[2]);
        sideNormal(mid);
        glVertex3dv(tip);
    }
    glEnd();
    glBegin(GL_TRIANGLE_FAN);
    if (normals) glNormal3d(-w[0], -w[1], -w[2]);
    glVertex3dv(base);
    for (int k = m; k >= 0; --k) {
        double n[3];
        ring(k * step, n);
        glVertex3d(base[0] + radius * n[0], base[1] + radius * n[1], base[2] + radius * n[2]);
    }
    glEnd();
}

}  // namespace de
