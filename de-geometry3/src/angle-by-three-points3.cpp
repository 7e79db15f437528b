// angle_by_three_points3: the angle at the middle one of three points, in
// degrees, with its mark at that vertex.
#include <algorithm>
#include <cmath>

#include "BaseServices.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "GeometryMath.h"
#include "MeasureConstructions.h"

namespace de {

namespace {

using namespace construction;

constexpr double kHalfDiagonal = 0.7071067811865476;
constexpr double kRightAngleTolerance = 0.001;  // degrees

// A side direction across a straight angle: perpendicular to d, in the
// plane of its largest component and the larger of the two others.
bool acrossStraightAngle(const double d[3], double w[3]) {
    int n = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(d[k]) > std::fabs(d[n])) n = k;
    const int a = (n + 1) % 3, b = (n + 2) % 3;
    const int k = std::fabs(d[b]) > std::fabs(d[a]) ? b : a;
    w[0] = w[1] = w[2] = 0.0;
    w[n] = d[k];
    w[k] = -d[n];
    return normalize3(w);
}

// The mark at the vertex b between the sides towards p0 and p2, of radius
// the shorter side and at most 1; a square corner when `square`.
bool markOf(const double p0[3], const double b[3], const double p2[3], bool square, DEAngleMark3Info& mark) {
    double u[3] = {p0[0] - b[0], p0[1] - b[1], p0[2] - b[2]};
    double v[3] = {p2[0] - b[0], p2[1] - b[1], p2[2] - b[2]};
    const double r = std::min({std::sqrt(dot3(u, u)), std::sqrt(dot3(v, v)), 1.0});
    if (!normalize3(u) || !normalize3(v)) return false;
    double w[3] = {u[0] + v[0], u[1] + v[1], u[2] + v[2]};
    if (!normalize3(w)) {
        double d[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        if (!normalize3(d) || !acrossStraightAngle(d, w)) return false;
        for (int k = 0; k < 3; ++k) {
            u[k] = d[k];
            v[k] = -d[k];
        }
    }
    const double s = square ? r * kHalfDiagonal : r;
    mark.square = square;
    for (int k = 0; k < 3; ++k) {
        mark.start[k] = b[k] + s * u[k];
        mark.middle[k] = b[k] + r * w[k];
        mark.end[k] = b[k] + s * v[k];
    }
    return true;
}

Computed compute(ConstructionInputs& in) {
    auto* real = static_cast<sMKReal*>(handleOf(in.output));
    sMKPoint3* p[3] = {};
    for (int i = 0; i < 3; ++i) p[i] = static_cast<sMKPoint3*>(handleOf(in.objects[i]));
    const bool ok = real != nullptr && p[0] != nullptr && p[1] != nullptr && p[2] != nullptr &&
                    MK(in.mk, MKGetAngleByThreePoints3)(p[1], p[0], p[2], 1, real) > 0;
    const Computed result = measured(in, ok ? kRealExists : kRealUndefined, {1, 0, 0});
    if (!ok || in.outputs[1] == nullptr) {
        in.defined[1] = false;
        return result;
    }
    double x = 0.0, at[3][3];
    DEAngleMark3Info mark{};
    in.defined[1] = MK(in.mk, MKGetRealDoubleValue)(real, &x) >= 0 && affinePoint(in.mk, p[0], at[0]) &&
                    affinePoint(in.mk, p[1], at[1]) && affinePoint(in.mk, p[2], at[2]) &&
                    markOf(at[0], at[1], at[2], std::fabs(x - 90.0) < kRightAngleTolerance, mark) &&
                    DEProcessMessage(in.outputs[1], DE_ID_SET_ANGLE_MARK3_INFO, &mark) == 1;
    return result;
}

// Every pick is a point distinct from the earlier ones; the third may lie
// where the first does (an angle of zero).
bool distinctPicks(const PickState& picks) {
    const int last = picks.count() - 1;
    sDEObject* candidate = picks.entries[last];
    for (int j = 0; j < last; ++j) {
        sDEObject* earlier = picks.entries[j];
        if (picks.objects[j] == picks.objects[last] || areOutputsEqual(earlier, candidate) == 1) return false;
        if (!(last == 2 && j == 0) && arePointsEqual(earlier, candidate) == 1) return false;
    }
    return true;
}

void feedback(const PickState& picks) {
    if (picks.count() == 2 && picks.pci->preview)
        makePreview(picks.pci, Preview::SegmentByTwoPoints, {picks.entries[0], picks.entries[1]});
}

int place(Placement& placement) {
    const PickState& picks = placement.picks;
    if (picks.pci->preview) {
        makePreview(picks.pci, Preview::SegmentByTwoPoints, {picks.entries[1], picks.entries[0]});
        makePreview(picks.pci, Preview::SegmentByTwoPoints, {picks.entries[1], picks.entries[2]});
    }
    return placeValueLabel(placement, placement.outputs[1], u"angle_by_three_points_label_string");
}

// The same vertex and the same two other points, in either order.
int belongsTo(sDEObject* relation, sDEObject* other) {
    if (other == nullptr) return -1;
    sDEObject* controller = DEGetControllingRelation(other);
    if (DEIsA(other, DE_ID_REAL) != 1 || DEIsA(controller, DE_ID_ANGLE_BY_THREE_POINTS3) != 1) return 0;
    sDEObject* mine[3];
    sDEObject* theirs[3];
    for (int i = 0; i < 3; ++i) {
        mine[i] = input(relation, DE_ID_IN_POINTS, i, true);
        theirs[i] = input(controller, DE_ID_IN_POINTS, i, true);
        if (mine[i] == nullptr || theirs[i] == nullptr) return 0;
    }
    if (mine[1] != theirs[1]) return 0;
    return (mine[0] == theirs[0] && mine[2] == theirs[2]) || (mine[0] == theirs[2] && mine[2] == theirs[0]);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_ANGLE_BY_THREE_POINTS3);
    r.input(DE_ID_IN_POINTS, 3, InputKind::Point);
    realAndMarkOutputs(r, DE_ID_OUT_ANGLE_MARK, DE_ID_ANGLE_MARK3);
    r.prompts(u"abtp3_angle_by_x_string", u"abtp3_defined_in_x_string", u"abtp3_and_by_x_string");
    r.descriptionKey = u"abtp3_description_string";
    r.acceptedEvents = 1921;
    r.pickTest = &distinctPicks;
    r.feedback = &feedback;
    r.compute = &compute;
    r.computeIncomplete = true;
    r.place = &place;
    r.doesBelongTo = &belongsTo;
    r.messages = &angleMessages;
    return r;
}();

}  // namespace

bool register_angle_by_three_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
