// angle_by_line_and_plane3: the angle between a line and a plane, in
// degrees, with its mark at the point where the line meets the plane.
#include <cmath>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "GeometryMath.h"
#include "MeasureConstructions.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

constexpr int kLine = 0;
constexpr int kPlane = 1;
constexpr double kHalfDiagonal = 0.7071067811865476;

// The mark: its first side in the plane along the line's projection, its
// second side along the line, both of length 1 from the meeting point; a
// square corner for a line perpendicular to the plane. False when the line
// does not meet the plane in one point.
bool markOf(const MKFunctionTable* mk, sMKLine3* line, sMKPlane3* plane, DEAngleMark3Info& mark) {
    ScratchPoint meet(mk);
    double at[3], planeCoordinates[8] = {}, lineCoordinates[8] = {};
    if (!meet || MK(mk, MKGetPointByLineAndPlane3)(plane, line, meet.get()) != 1 ||
        !affinePoint(mk, meet.get(), at) || MK(mk, MKGetPlaneDoubleCoordinates3)(plane, planeCoordinates) < 0 ||
        MK(mk, MKGetLineDoubleCoordinates3)(line, lineCoordinates) < 0)
        return false;
    double n[3] = {planeCoordinates[0], planeCoordinates[1], planeCoordinates[2]};
    double u[3] = {lineCoordinates[0], lineCoordinates[1], lineCoordinates[2]};
    if (!normalize3(n) || !normalize3(u)) return false;
    if (dot3(u, n) < 0)
        for (double& c : u) c = -c;
    const double along = dot3(u, n);
    double p[3] = {u[0] - along * n[0], u[1] - along * n[1], u[2] - along * n[2]};
    mark.square = false;
    if (!normalize3(p)) {
        int t = 0;
        for (int k = 1; k < 3; ++k)
            if (std::fabs(n[k]) > std::fabs(n[t])) t = k;
        p[0] = p[1] = p[2] = 0.0;
        p[t] = -n[(t + 1) % 3];
        p[(t + 1) % 3] = n[t];
        if (!normalize3(p)) return false;
        mark.square = true;
    }
    double w[3] = {u[0] + p[0], u[1] + p[1], u[2] + p[2]};
    if (!normalize3(w)) return false;
    const double s = mark.square ? kHalfDiagonal : 1.0;
    for (int k = 0; k < 3; ++k) {
        mark.start[k] = at[k] + s * p[k];
        mark.end[k] = at[k] + s * u[k];
        mark.middle[k] = at[k] + w[k];
    }
    return true;
}

Computed compute(ConstructionInputs& in) {
    auto* real = static_cast<sMKReal*>(handleOf(in.output));
    auto* line = static_cast<sMKLine3*>(handleOf(in.byRole(kLine)));
    auto* plane = static_cast<sMKPlane3*>(handleOf(in.byRole(kPlane)));
    const bool ok = real != nullptr && line != nullptr && plane != nullptr &&
                    MK(in.mk, MKGetAngleByLineAndPlane3)(line, plane, 1, real) > 0;
    const Computed result = measured(in, ok ? kRealExists : kRealUndefined, {1, 0, 0});
    DEAngleMark3Info mark{};
    in.defined[1] = ok && in.outputs[1] != nullptr && markOf(in.mk, line, plane, mark) &&
                    DEProcessMessage(in.outputs[1], DE_ID_SET_ANGLE_MARK3_INFO, &mark) == 1;
    return result;
}

int place(Placement& placement) {
    return placeValueLabel(placement, placement.outputs[1], u"angle_by_line_and_plane_label_string");
}

int belongsTo(sDEObject* relation, sDEObject* other);

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_ANGLE_BY_LINE_AND_PLANE3);
    r.input(DE_ID_IN_LINE, 1, InputKind::Line);
    r.input(DE_ID_IN_PLANE, 1, InputKind::Plane);
    realAndMarkOutputs(r, DE_ID_OUT_ANGLE_MARK, DE_ID_ANGLE_MARK3);
    r.prompts(u"ablap3_angle_by_x_string", u"ablap3_and_x_string");
    r.descriptionKey = u"ablap3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.computeIncomplete = true;
    r.place = &place;
    r.doesBelongTo = &belongsTo;
    r.messages = &angleMessages;
    return r;
}();

int belongsTo(sDEObject* relation, sDEObject* other) {
    return isSameMeasure(kRow, relation, other);
}

}  // namespace

bool register_angle_by_line_and_plane3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
