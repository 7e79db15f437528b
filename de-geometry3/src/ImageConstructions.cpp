/*
 * Chooses and computes the image of an object under a transformation or an inversion. During
 * picking, the tests ask a candidate whether it can be mapped, and the class of the output is
 * derived from the source. When the construction is operated, the source itself writes its image
 * into that output, and a positive answer makes the output defined.
 */
#include "ImageConstructions.h"

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SurfaceConstructions.h"

namespace de::construction {

namespace {

sDEObject* sourceOf(const PickState& picks) {
    return picks.byRole(picks.row->roleCount - 1);
}

}  // namespace

bool fitsTransfoTarget(const PickState&, sDEObject* object) {
    return DEProcessMessage(object, DE_ID_QUERY_TRANSFO3_TARGET, nullptr) >= 1;
}

bool fitsInversionTarget(const PickState&, sDEObject* object) {
    return DEProcessMessage(object, DE_ID_QUERY_INVERSION3_TARGET, nullptr) >= 1;
}

bool fitsMirrorPlane(const PickState&, sDEObject* object) {
    return DEIsA(object, DE_ID_PLANE3) == 1 || DEIsA(object, DE_ID_SUBPLANE3) == 1;
}

int transformedClass(const PickState& picks, int) {
    sDEObject* source = sourceOf(picks);
    return source != nullptr ? DEGetClass(source) : 0;
}

int invertedClass(const PickState& picks, int) {
    sDEObject* source = sourceOf(picks);
    // The answer to the query doubles as the class of the image, which may differ from the
    // source's own class.
    return source != nullptr ? DEProcessMessage(source, DE_ID_QUERY_INVERSION3_TARGET, nullptr) : 0;
}

sDEObject* transformedSource(const ConstructionInputs& in) {
    sDEObject* source = in.byRole(in.row->roleCount - 1);
    return source != nullptr && DEIsA(source, DEGetClass(in.output)) == 1 ? source : nullptr;
}

Computed imageBy(ConstructionInputs& in, TransfoBuilder build) {
    sDEObject* source = transformedSource(in);
    if (source == nullptr) return Computed::Undefined;
    ScratchTransfo transfo(in.mk);
    // A false from build ends here, so the source is not asked to apply a transformation that was
    // not filled.
    if (G3_FAILS(transfo) || !build(in, transfo.get())) return Computed::Undefined;
    DEApplyTransfo3Info apply{transfo.get(), in.output};
    return definedIf(DEProcessMessage(source, DE_ID_APPLY_TRANSFO3, &apply) > 0);
}

Computed inversionImage(ConstructionInputs& in, sMKPoint3* center, sMKReal* power) {
    // Unlike imageBy, this makes no comparison with the output's class, because an inversion may
    // give an image of another class.
    sDEObject* source = in.byRole(in.row->roleCount - 1);
    if (source == nullptr || center == nullptr || power == nullptr) return Computed::Undefined;
    DEApplyInversion3Info apply{power, center, in.output};
    return definedIf(DEProcessMessage(source, DE_ID_APPLY_INVERSION3, &apply) > 0);
}

int objectsOnAxisAndSource(sDEObject* relation, int axisAttribute, DEGetObjectsOnInfo* os) {
    sDEObject* source = input(relation, DE_ID_IN_OBJECT, 0, true);
    sDEObject* axis = input(relation, axisAttribute, 0, true);
    if (source == nullptr || axis == nullptr) return -1;
    std::vector<sDEObject*> common;
    // The common objects are collected first and reported only once the search has succeeded, so a
    // failure reports nothing.
    if (findObjectsOnBoth(common, axis, source) < 0) return -1;
    for (sDEObject* object : common) report(os, object);
    return 0;
}

}  // namespace de::construction
