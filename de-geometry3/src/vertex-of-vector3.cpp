// vertex_of_vector3: a point on a vector's origin (position 0) or on its
// end (position 1).
#include <ovxinterface/DEPicking.h>

#include <algorithm>
#include <cmath>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "PlacedElement.h"

namespace de {

namespace {

using namespace construction;

// The vector's end point: its origin translated by it.
bool endOf(const MKFunctionTable* mk, const DEVector3Info& vector, sMKPoint3* end) {
    // The transformation is a temporary kernel object owned by this function, so no return may
    // come between its creation and the destroy call at the end.
    sMKTransfo3* shift = MK(mk, MKCreateTransfo3)();
    if (shift == nullptr) return false;
    // The translation must be made before it is applied; if that fails, the && skips the image and
    // end is not written.
    const bool ok = MK(mk, MKGetTranslationByVector3)(vector.vec, shift) > 0 &&
                    MK(mk, MKGetPointImage3)(shift, vector.pt, end) >= 0;
    // The destroy call stands left of && so that it runs even when ok is false; the other way
    // round, a failed translation would leak the object.
    return MK(mk, MKDestroyTransfo3)(shift) >= 0 && ok;
}

// Position 0 copies the origin and position 1 is worked out by endOf. Any other index, such as the
// -1 a missed pick stores, gives an undefined point.
Computed compute(ConstructionInputs& in) {
    auto* rep = static_cast<OnePosition*>(in.data());
    if (G3_FAILS(rep != 0)) return Computed::Failed;
    DEVector3Info vector{};
    auto* point = static_cast<sMKPoint3*>(handleOf(in.output));
    if (point == nullptr || DEProcessMessage(in.objects[0], DE_ID_GET_VECTOR3_INFO, &vector) < 0 ||
        vector.pt == nullptr || vector.vec == nullptr)
        return Computed::Undefined;
    if (rep->index == 0) return definedIf(MK(in.mk, MKCopyPoint3)(vector.pt, point) >= 0);
    if (rep->index == 1) return definedIf(endOf(in.mk, vector, point));
    return Computed::Undefined;
}

// The pick of the origin or the end: the one nearest to the ray within the
// tolerance, in front of the eye.
int pick(const PlacedContext& c, MKPickRay& ray) {
    // Cleared first, so every early return leaves no vertex chosen, and the last line can tell a
    // hit by the position alone.
    c.position[0] = -1;
    DEVector3Info vector{};
    if (G3_FAILS(DEProcessMessage(c.input, DE_ID_GET_VECTOR3_INFO, &vector) >= 0)) return -1;
    double origin[4], v[3];
    if (MK(c.mk, MKGetPointDoubleCoordinates3)(vector.pt, origin) < 0) return -1;
    // The fourth coordinate is the divisor of the homogeneous point. Below 2^-40, about 9.1e-13,
    // the origin is practically at infinity and the pick is a miss. The negated comparison also
    // turns away NaN, which a plain "less than" would let through.
    if (!(std::fabs(origin[3]) >= std::ldexp(1.0, -40))) return 0;
    if (MK(c.mk, MKGetVectorDoubleCoordinates3)(vector.vec, v) != 0) return -1;
    // Starting at the tolerance lets one comparison do both jobs: a candidate must be within it
    // and nearer than the one before. On a tie the origin stays chosen, as it is tried first.
    double best = kPickTolerance;
    for (int k = 0; k < 2; ++k) {
        // w leads from the ray's origin to the candidate, k = 0 being the vector's origin and k =
        // 1 its end; along is its projection on the ray. This holds only for a direction of length
        // 1. With direction (0, 0, 1) and w = (3, 4, 5), along is 5, the rest is (3, 4, 0) and the
        // distance is 5.
        double w[3], along = 0;
        for (int i = 0; i < 3; ++i) {
            w[i] = origin[i] / origin[3] + k * v[i] - ray.origin[i];
            along += w[i] * ray.direction[i];
        }
        if (along < 0) continue;
        double d2 = 0;
        for (int i = 0; i < 3; ++i)
            d2 += (w[i] - along * ray.direction[i]) * (w[i] - along * ray.direction[i]);
        const double distance = std::sqrt(d2);
        if (distance < best) {
            best = distance;
            c.position[0] = k;
        }
    }
    return c.position[0] >= 0 ? 1 : 0;
}

// A point on a vector by two points lies on this vertex when it is at the same place.
int belongsFurther(const PlacedContext& c, sDEObject* other) {
    // Answers 1 for on the vertex, 0 for not on it and -1 for a failure. Vectors made by another
    // construction, and objects that are not points, end here with 0.
    sDEObject* controller = DEGetControllingRelation(c.input);
    if (controller == nullptr || DEIsA(controller, DE_ID_VECTOR_BY_TWO_POINTS3) != 1 ||
        DEIsA(other, DE_ID_POINT3) != 1)
        return 0;
    std::vector<sDEObject*> on;
    // The callback captures nothing, so that it converts to a plain function pointer; the list
    // reaches it through the user pointer.
    DEGetObjectsOnInfo os{
        [](void* user, sDEObject* o) { static_cast<std::vector<sDEObject*>*>(user)->push_back(o); }, &on};
    if (DEProcessMessage(controller, DE_ID_GET_OBJECTS_ON, &os) < 0) return -1;
    if (std::find(on.begin(), on.end(), other) == on.end()) return 0;
    // Being in the list does not tell which end of the vector the other point is at, so its place
    // is compared with this relation's own output point.
    sMKPoint3* mine = getPointHandle(input(c.relation, DE_ID_OUT_POINT, 0, true));
    sMKPoint3* theirs = getPointHandle(other);
    if (mine == nullptr || theirs == nullptr) return -1;
    return MK(c.mk, MKArePointsEqual3)(mine, theirs) == 1 ? 1 : 0;
}

// Only position 0 is the origin; any other value, -1 included, gets the name of the end.
const DEWChar* typeName(const int* position) {
    return position[0] == 0 ? u"origin_of_vector3" : u"vertex_of_vector3";
}

// Must split the positions as typeName does, or the name and the description would speak of
// different ends.
const DEWChar* descriptionKey(const int* position) {
    return position[0] == 0 ? u"vovo3_description_string" : u"vove3_description_string";
}

// The name and description depend on the position, so functions are set in place of fixed texts.
constexpr PlacedRules kRules = [] {
    PlacedRules r;
    r.classId = DE_ID_VERTEX_OF_VECTOR3;
    r.inputAttribute = DE_ID_IN_VECTOR;
    r.inputClass = DE_ID_VECTOR3;
    r.outputClass = DE_ID_POINT3;
    r.typeNameOf = &typeName;
    r.descriptionKeyOf = &descriptionKey;
    r.delegatesDrag = true;
    r.pick = &pick;
    r.belongsFurther = &belongsFurther;
    return r;
}();

constexpr ConstructionRow kRow = [] {
    ConstructionRow r =
        placedRow<kRules>(InputKind::Vector, DE_ID_OUT_POINT, codec::indexInParentheses, &compute);
    // Lists both keys descriptionKey can return, as the rules hold no fixed key; a key added there
    // belongs here too.
    r.keys({u"vovo3_description_string", u"vove3_description_string"});
    return r;
}();

}  // namespace

bool register_vertex_of_vector3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
