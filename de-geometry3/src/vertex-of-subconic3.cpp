// vertex_of_subconic3: a point on one end of an arc (position 0 its start,
// 2 its end, as the arc's vertices are start, middle and end).
#include <ovxinterface/DEPicking.h>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "PlacedElement.h"

namespace de {

namespace {

using namespace construction;

// The stored index counts in the arc's full vertex array, not in the pair of ends, so it goes to
// copyVertex unchanged together with the vertex count. An arc that gives no info makes the point
// undefined, not failed.
Computed compute(ConstructionInputs& in) {
    auto* rep = static_cast<OnePosition*>(in.data());
    DESubconic3Info arc{};
    if (G3_FAILS(rep != 0)) return Computed::Failed;
    if (DEProcessMessage(in.objects[0], DE_ID_GET_SUBCONIC3_INFO, &arc) < 0) return Computed::Undefined;
    return copyVertex(in, arc.vertexCount, arc.vertices, rep->index);
}

// The arc's two ends; false when it has none.
bool endsOf(sDEObject* arc, sMKPoint3* (&ends)[2]) {
    // Fewer than three vertices are refused because element 2 is read below. Only the pointers are
    // copied, so ends refers to the arc's own points.
    DESubconic3Info info{};
    if (DEProcessMessage(arc, DE_ID_GET_SUBCONIC3_INFO, &info) < 0 || info.vertexCount < 3) return false;
    ends[0] = info.vertices[0];
    ends[1] = info.vertices[2];
    return true;
}

// Offers just the two ends to pickPoint, so the middle vertex can never be chosen.
int pick(const PlacedContext& c, MKPickRay& ray) {
    sMKPoint3* ends[2];
    if (!endsOf(c.input, ends)) return -1;
    const int index = pickPoint(c.mk, ray, 2, ends);
    // An index of -1 is a plain miss; anything lower is a failure and leaves the position alone.
    if (index < -1) return -1;
    // Turns the index among the ends into one among the vertices: -1 stays -1, 0 stays 0 and 1
    // becomes 2. Storing 1 would name the arc's middle.
    c.position[0] = index < 0 ? -1 : index == 0 ? 0 : 2;
    return index >= 0 ? 1 : 0;
}

int fromCoordinates(const PlacedContext& c, const double* place) {
    sMKPoint3* ends[2];
    if (!endsOf(c.input, ends)) return -1;
    // The nearest end is wanted here, so there is no miss to report: the answer is 1 or -1.
    const int index = nearestPoint(c.mk, place, 2, ends);
    if (index < 0) return -1;
    c.position[0] = index == 0 ? 0 : 2;
    return 1;
}

// Works on the whole vertex array as compute does, since a stored position of 2 names the arc's
// end only there.
int belongsFurther(const PlacedContext& c, sDEObject* other) {
    DESubconic3Info arc{};
    if (DEProcessMessage(c.input, DE_ID_GET_SUBCONIC3_INFO, &arc) < 0) return -1;
    return isOnVertex(c, other, arc.vertexCount, arc.vertices);
}

constexpr PlacedRules kRules = [] {
    PlacedRules r;
    r.classId = DE_ID_VERTEX_OF_SUBCONIC3;
    r.inputAttribute = DE_ID_IN_SUBCONIC;
    r.inputClass = DE_ID_SUBCONIC3;
    r.outputClass = DE_ID_POINT3;
    r.typeName = u"vertex_of_subconic3";
    r.descriptionKey = u"vosc3_description_string";
    r.delegatesDrag = true;
    r.pick = &pick;
    r.fromCoordinates = &fromCoordinates;
    r.belongsFurther = &belongsFurther;
    return r;
}();

// Ties compute to the rules above; register_vertex_of_subconic3 then registers the class from this
// one row.
constexpr ConstructionRow kRow = [] {
    ConstructionRow r =
        placedRow<kRules>(InputKind::Subconic, DE_ID_OUT_POINT, codec::indexInParentheses, &compute);
    return r;
}();

}  // namespace

bool register_vertex_of_subconic3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
