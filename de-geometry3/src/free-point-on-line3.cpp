// free_point_on_line3: a point the user slides along a line, a segment, a
// ray or the support of a vector, kept as a line parameter.
#include "CarrierPoint.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "GeometryMath.h"

namespace de {

namespace {

using namespace carrier;
using LineParameter = KernelParameter<sMKLineParameter3, MK_SLOT_MKCreateLineParameter3,
                                      MK_SLOT_MKDestroyLineParameter3, MK_SLOT_MKCopyLineParameter3,
                                      MK_SLOT_MKSerializeLineParameter3, MK_SLOT_MKParseLineParameter3>;

auto* lineParameter(void* p) {
    return static_cast<sMKLineParameter3*>(p);
}

// Besides the line record, this fills c.fixed for the two carriers that have no direction: the
// single vertex of a point-like segment, or the base point of a zero vector. If neither can be
// had, the read still succeeds and pointOf decides.
bool read(sDEObject* object, Carrier& c) {
    if (!getSubline3Info(&c.line, object)) return false;
    if (c.line.type == DE_SUBLINE3_POINT && c.line.vertexCount > 0 && c.line.vertices != nullptr)
        c.fixed = c.line.vertices[0];
    if (c.line.type == DE_SUBLINE3_NULL_VECTOR) {
        DEVector3Info vector{};
        if (DEProcessMessage(object, DE_ID_GET_VECTOR3_INFO, &vector) >= 0) c.fixed = vector.pt;
    }
    return true;
}

// A segment reduced to a point, or a zero vector: the point stays there.
bool slides(const Carrier& c) {
    // A missing line counts as not sliding too, which keeps pointOf from passing a null line to
    // the kernel.
    return c.line.type != DE_SUBLINE3_POINT && c.line.type != DE_SUBLINE3_NULL_VECTOR &&
           c.line.line != nullptr;
}

bool accepts(sDEObject* candidate) {
    return getLineHandle(candidate) != nullptr;
}

bool pointOf(const MKFunctionTable* mk, const Carrier& c, const Position& at, sMKPoint3* point) {
    // A carrier that does not slide ignores the parameter and copies the fixed point. With no
    // fixed point the answer is false and the point has no place.
    if (!slides(c)) return c.fixed != nullptr && MK(mk, MKCopyPoint3)(c.fixed, point) >= 0;
    return MK(mk, MKGetPointFromLineParameter3)(lineParameter(at.pos), c.line.line, point) > 0;
}

int pick(const MKFunctionTable* mk, const Carrier& c, MKPickRay* ray, void* pos) {
    return MK(mk, MKPickPointOnLine3)(c.line.line, ray, lineParameter(pos));
}

// The foot of the perpendicular from the point.
int parameterOf(const MKFunctionTable* mk, const Carrier& c, sMKPoint3* point, void* pos) {
    // The plane through the point and perpendicular to the line is cut with the line. For the x
    // axis and the point (2, 5, 0) the plane is x = 2 and the foot (2, 0, 0), whose parameter is
    // then stored.
    sMKPlane3* plane = MK(mk, MKCreatePlane3)();
    sMKPoint3* foot = MK(mk, MKCreatePoint3)();
    int answer = -1;
    if (plane != nullptr && foot != nullptr &&
        MK(mk, MKGetPlanePerpendicularToLineByPoint3)(c.line.line, point, plane) > 0 &&
        MK(mk, MKGetPointByLineAndPlane3)(plane, c.line.line, foot) > 0)
        answer = MK(mk, MKGetParameterFromLinePoint3)(foot, c.line.line, lineParameter(pos));
    // Either object may have failed to be created alone, so each is tested before it is destroyed.
    if (plane) MK(mk, MKDestroyPlane3)(plane);
    if (foot) MK(mk, MKDestroyPoint3)(foot);
    return answer;
}

int clamp(const MKFunctionTable* mk, const Carrier& c, Position& at, bool) {
    // A full line has no subset and so no bounds; segments and rays are held within theirs by the
    // projection.
    if (c.line.subset == nullptr) return 1;
    return MK(mk, MKProjectParameterOnLineSubset3)(lineParameter(at.pos), c.line.subset, c.line.line);
}

// Picking across the translation from the translated point: a unit vector
// perpendicular to it.
bool translationRay(const MKFunctionTable*, const Carrier&, const double translation[3],
                    double direction[3]) {
    // The translation is the single row of the matrix, so a rank of 1 means it has a usable
    // direction. A zero translation has rank 0 and gives no ray.
    const double vectors[1][3] = {{translation[0], translation[1], translation[2]}};
    double basis[3][3];
    if (householderRankAndBasis(1, vectors, basis, 1e-12) != 1) return false;
    // Column 0 goes with the translation itself; column 1 is the first one perpendicular to it.
    for (int i = 0; i < 3; ++i) direction[i] = basis[i][1];
    return true;
}

int constraint(const Carrier& c, sDEObject* point, DEQueryFreeTranslateConstraintsInfo* out) {
    // Anything but 1 from the helper, an error included, becomes 0, meaning no constraint.
    return setLineDirectionConstraint(c.object, point, out) == 1 ? 1 : 0;
}

bool animates(const Carrier& c) {
    // The subset is required here because step passes it to the kernel without testing it.
    return c.line.type == DE_SUBLINE3_SEGMENT && c.line.subset != nullptr;
}

// Moves from the given point by a length along the line and stores the parameter in at.pos. It
// relies on animates having accepted the carrier. at.pos may already be changed when the answer is
// negative.
int step(const MKFunctionTable* mk, const Carrier& c, sMKPoint3* from, double length, Position& at,
         bool& bounced) {
    sMKReal* real = MK(mk, MKCreateReal)();
    sMKPoint3* to = MK(mk, MKCreatePoint3)();
    int answer = -1;
    if (real != nullptr && to != nullptr && MK(mk, MKSetRealDoubleValue)(length, real) >= 0 &&
        MK(mk, MKGetPointOnLineFromPointAndArcLength3)(c.line.line, from, real, to) == 1 &&
        MK(mk, MKGetParameterFromLinePoint3)(to, c.line.line, lineParameter(at.pos)) > 0) {
        const int inside =
            MK(mk, MKIsParameterInLineSubset3)(lineParameter(at.pos), c.line.line, c.line.subset);
        bounced = inside == 0;
        // Three cases: a failed test gives -1, a place outside is projected back into the segment
        // and takes the projection's answer, and a place inside gives 1. On a segment from 0 to
        // 10, a step from 9 by 3 reaches 12, so bounced is set and the point is put back within
        // the segment.
        answer = inside < 0 ? -1
                 : bounced  ? MK(mk, MKProjectParameterOnLineSubset3)(lineParameter(at.pos), c.line.subset,
                                                                     c.line.line)
                            : 1;
    }
    if (real) MK(mk, MKDestroyReal)(real);
    if (to) MK(mk, MKDestroyPoint3)(to);
    return answer;
}

// No second kind is set, since the line parameter alone fixes the place on each carrier that
// slides.
constexpr CarrierTable kTable = [] {
    CarrierTable t{};
    t.classId = DE_ID_FREE_POINT_ON_LINE3;
    t.carrierAttribute = DE_ID_IN_LINE;
    t.prompt = u"fpol3_point_on_x_string";
    t.pos = &LineParameter::kind;
    t.read = &read;
    t.slides = &slides;
    t.accepts = &accepts;
    t.pointOf = &pointOf;
    t.pick = &pick;
    t.depthTest = true;
    t.parameterOf = &parameterOf;
    t.clamp = &clamp;
    t.translationRay = &translationRay;
    t.constraint = &constraint;
    t.animates = &animates;
    t.step = &step;
    t.affineCoordinates = true;
    t.locusDriver = true;
    return t;
}();

constexpr ConstructionRow kRow = CarrierRow<kTable>::row();

}  // namespace

// Has external linkage, unlike the rest of the file, because registerGeometry3Classes calls
// functions named in this pattern through its macro.
bool register_free_point_on_line3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
