/*
 * Turns the data of a point hint or an arrow hint into vertices sent straight to the device's
 * callback. A glyph is sent only if the device takes its kind of primitive, and one primitive is
 * closed before the next begins. The arrow is drawn at whatever length its direction has, which
 * normalizeArrowDirection brings to one.
 */
#include "HintGlyphs.h"

#include <cmath>
#include <initializer_list>

#include "GraphicCommands.h"

namespace de {

namespace {

bool drawable(const DEPointhintInfo& hint) {
    // The bound also limits the work: the grid and dot loops below advance one unit at a time, so
    // a huge radius or height would keep them running.
    for (double v : {hint.x, hint.y, hint.z, hint.radius})
        if (!std::isfinite(v) || std::fabs(v) > kPointHintLimit) return false;
    return true;
}

void sendSegment(const MKGraphicDevice& device, const double a[3], double ta, int flagA, const double b[3],
                 double tb, int flagB) {
    const double pa[4] = {a[0], a[1], a[2], 1.0};
    const double pb[4] = {b[0], b[1], b[2], 1.0};
    sendVertex(device, pa, flagA, &ta);
    sendVertex(device, pb, flagB, &tb);
}

// The chords of the disc of radius r around the foot along one axis: for
// axis 0 the lines x = c, for axis 1 the lines y = c.
void sendGridChords(const MKGraphicDevice& device, const DEPointhintInfo& hint, int axis) {
    const double r = hint.radius;
    const double p = axis == 0 ? hint.x : hint.y;
    const double q = axis == 0 ? hint.y : hint.x;
    // Starting from a floor puts the chords on whole coordinates, wherever the foot is. With p =
    // 0.5 and r = 2, c runs from -2 to 3, and both ends are skipped because h2 is negative there.
    const double lo = std::floor(p - r);
    const double hi = std::ceil(p + r);
    for (double c = lo; c <= hi + 0.001; c += 1.0) {
        const double h2 = r * r - (c - p) * (c - p);
        if (h2 < 0.0) continue;
        const double h = std::sqrt(h2);
        if (axis == 0) {
            const double a[3] = {c, q - h, 0.0}, b[3] = {c, q + h, 0.0};
            sendSegment(device, a, a[1], 0, b, b[1], 0);
        } else {
            const double a[3] = {q - h, c, 0.0}, b[3] = {q + h, c, 0.0};
            sendSegment(device, a, a[0], 0, b, b[0], 0);
        }
    }
}

}  // namespace

void drawPointHint(const DEPointhintInfo& hint, const MKGraphicDevice& device) {
    if (device.callback == nullptr || !drawable(hint)) return;
    if (device.acceptedKinds & MK_GRAPHIC_ACCEPT_LINES) {
        sendBegin(device, MK_PRIMITIVE_LINE_PIECES);
        sendGridChords(device, hint, 0);
        sendGridChords(device, hint, 1);
        const double foot[3] = {hint.x, hint.y, 0.0}, top[3] = {hint.x, hint.y, hint.z};
        sendSegment(device, foot, 0.0, 0, top, hint.z, 0);
        sendEnd(device);
    }
    if (device.acceptedKinds & MK_GRAPHIC_ACCEPT_POINTS) {
        sendBegin(device, MK_PRIMITIVE_POINTS);
        // The dots run from the ground towards the hint and stop short of it: z = -2.5 gives 0, -1
        // and -2, and z = 0 gives none.
        const double step = hint.z > 0.0 ? 1.0 : -1.0;
        for (double t = 0.0; std::fabs(t) < std::fabs(hint.z); t += step) {
            const double dot[4] = {hint.x, hint.y, t, 1.0};
            sendVertex(device, dot);
        }
        sendEnd(device);
    }
}

void drawArrowHint(const DEArrowhintInfo& hint, const MKGraphicDevice& device) {
    if (!deviceAccepts(device, MK_GRAPHIC_ACCEPT_LINES)) return;
    const double o[3] = {hint.x, hint.y, hint.z};
    const double d[3] = {hint.dx, hint.dy, hint.dz};
    sendBegin(device, MK_PRIMITIVE_LINE_PIECES);
    for (double side : {1.0, -1.0}) {
        double inner[3], outer[3];
        for (int i = 0; i < 3; ++i) {
            // For origin 0 and direction (1, 0, 0) the segments run from 0.5 to 1 and from -0.5 to
            // -1, leaving the middle open.
            inner[i] = o[i] + side * 0.5 * d[i];
            outer[i] = o[i] + side * d[i];
        }
        sendSegment(device, inner, 0.0, 0, outer, 0.5, 2);
    }
    sendEnd(device);
}

void normalizeArrowDirection(DEArrowhintInfo& hint) {
    const double n = std::sqrt(hint.dx * hint.dx + hint.dy * hint.dy + hint.dz * hint.dz);
    // The negated comparison also catches a NaN norm, which would pass a plain "less than" test.
    if (!(n >= std::ldexp(1.0, -40)) || !std::isfinite(n)) return;
    hint.dx /= n;
    hint.dy /= n;
    hint.dz /= n;
}

}  // namespace de
