// vertex_of_subline3: a point on one end of a segment or on a ray's
// origin (an index into the subline's vertices).
#include <ovxinterface/DEPicking.h>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "PlacedElement.h"

namespace de {

namespace {

using namespace construction;

// The index needs no translation: pick, fromCoordinates and this method all count in
// line.vertices. The vertex count goes along because it depends on the kind of subline.
Computed compute(ConstructionInputs& in) {
    auto* rep = static_cast<OnePosition*>(in.data());
    DESubline3Info line{};
    if (G3_FAILS(rep != 0)) return Computed::Failed;
    if (DEProcessMessage(in.objects[0], DE_ID_GET_SUBLINE3_INFO, &line) < 0) return Computed::Undefined;
    return copyVertex(in, line.vertexCount, line.vertices, rep->index);
}

// Tests the ray against as many vertices as the subline reports. The index found is stored as it
// is, so on a miss the position becomes -1 and the answer 0.
int pick(const PlacedContext& c, MKPickRay& ray) {
    DESubline3Info line{};
    if (G3_FAILS(DEProcessMessage(c.input, DE_ID_GET_SUBLINE3_INFO, &line) >= 0)) return -1;
    const int index = pickPoint(c.mk, ray, line.vertexCount, line.vertices);
    // Lower than -1 means failure, not a miss, and must return before the position is overwritten.
    if (index < -1) return -1;
    c.position[0] = index;
    return index >= 0 ? 1 : 0;
}

int fromCoordinates(const PlacedContext& c, const double* place) {
    DESubline3Info line{};
    if (G3_FAILS(DEProcessMessage(c.input, DE_ID_GET_SUBLINE3_INFO, &line) >= 0)) return -1;
    const int index = nearestPoint(c.mk, place, line.vertexCount, line.vertices);
    // Every negative index is a failure here, even -1, which pick takes as a miss. The old
    // position then survives.
    if (index < 0) return -1;
    c.position[0] = index;
    return 1;
}

// Hands over the same vertex array the stored position counts in; a subline that gives no info
// answers -1 rather than "not on it".
int belongsFurther(const PlacedContext& c, sDEObject* other) {
    DESubline3Info line{};
    if (DEProcessMessage(c.input, DE_ID_GET_SUBLINE3_INFO, &line) < 0) return -1;
    return isOnVertex(c, other, line.vertexCount, line.vertices);
}

// Sets no number of positions, so the default of PlacedRules holds; it has to suit the OnePosition
// record that compute reads.
constexpr PlacedRules kRules = [] {
    PlacedRules r;
    r.classId = DE_ID_VERTEX_OF_SUBLINE3;
    r.inputAttribute = DE_ID_IN_SUBLINE;
    r.inputClass = DE_ID_SUBLINE3;
    r.outputClass = DE_ID_POINT3;
    r.typeName = u"vertex_of_subline3";
    r.descriptionKey = u"vosl3_description_string";
    r.delegatesDrag = true;
    r.pick = &pick;
    r.fromCoordinates = &fromCoordinates;
    r.belongsFurther = &belongsFurther;
    return r;
}();

constexpr ConstructionRow kRow = [] {
    ConstructionRow r =
        placedRow<kRules>(InputKind::Subline, DE_ID_OUT_POINT, codec::indexInParentheses, &compute);
    return r;
}();

}  // namespace

bool register_vertex_of_subline3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
