// distance_mark3: the dimension line of a measured distance, two extension
// lines at the ends and the line between them, set off from the measured
// segment. The measure stores the two ends; the mark computes its offset.
#include <cmath>

#include "GeometryMath.h"
#include "GraphicCommands.h"
#include "HintClass.h"

namespace de {

namespace {

DEMessageProc baseProc = nullptr;

// The offset: 0.8 along the part of the upward direction perpendicular to
// the segment; none for a segment of no length or within about 18 degrees of
// the vertical.
void computeOffset(DEDistanceMark3Info& mark) {
    for (double& c : mark.offset) c = 0.0;
    double d[3] = {mark.end1[0] - mark.end0[0], mark.end1[1] - mark.end0[1], mark.end1[2] - mark.end0[2]};
    if (!normalize3(d) || std::fabs(d[2]) >= 0.95) return;
    double up[3] = {-d[2] * d[0], -d[2] * d[1], 1.0 - d[2] * d[2]};
    if (!normalize3(up)) return;
    for (int k = 0; k < 3; ++k) mark.offset[k] = 0.8 * up[k];
}

int renderDistanceMark(const DEDistanceMark3Info& mark, const DEGraphicDevice& dev) {
    const MKGraphicDevice& device = dev.mkDevice;
    if (!deviceAccepts(device, MK_GRAPHIC_ACCEPT_LINES)) return 0;
    const double* o = mark.offset;
    const double offsetLength = std::sqrt(dot3(o, o));
    const double length = distance3(mark.end0, mark.end1);
    struct Vertex {
        const double* end;
        double along;  // multiple of the offset
        double parameter;
        int flag;
    } const vertices[6] = {
        {mark.end0, 0.0, 0.0, 0},          {mark.end0, 1.2, offsetLength, 0},
        {mark.end1, 0.0, 0.0, 0},          {mark.end1, 1.2, offsetLength, 0},
        {mark.end0, 1.0, 0.0, 3},          {mark.end1, 1.0, length, 3},
    };
    sendBegin(device, MK_PRIMITIVE_LINE_PIECES);
    for (const Vertex& v : vertices) {
        const double p[4] = {v.end[0] + v.along * o[0], v.end[1] + v.along * o[1], v.end[2] + v.along * o[2], 1.0};
        sendVertex(device, p, v.flag, &v.parameter);
    }
    MKGraphicCommand end{MK_GRAPHIC_END, 3, 0, nullptr, nullptr};
    device.callback(device.user, &end);
    return 0;
}

const HintClassRow<DEDistanceMark3Info> kRow{
    DE_ID_DISTANCE_MARK3,
    DEDistanceMark3Info{},
    0x19038,
    DE_ID_SET_DISTANCE_MARK3_INFO,
    nullptr,
    &computeOffset,
    DE_ID_GET_DISTANCE_MARK3_INFO,
    DE_ID_LABEL_OF_DISTANCE_MARK3,
    2,
    false,
    false,
    &renderDistanceMark,
};

int distance_mark3_proc(sDEObject* object, int message, void* argument) {
    return hintProc(kRow, baseProc, object, message, argument);
}

}  // namespace

bool register_distance_mark3() {
    return registerClassWithBase(DE_ID_DISTANCE_MARK3, DE_ID_GOBJECT, sizeof(DEDistanceMark3Info),
                                 &distance_mark3_proc, &baseProc);
}

}  // namespace de
