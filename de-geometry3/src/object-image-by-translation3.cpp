// object_image_by_translation3: the image of an object moved by a vector, or
// from one point to another.
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "ImageConstructions.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;
using ScratchVector = Scratch<sMKVector3, MK_SLOT_MKCreateVector3, MK_SLOT_MKDestroyVector3>;

// Moves an object by a vector, or by the step from one point to another. While picking, fitsVector
// and fitsPoint let only one of the two alternatives be filled, and complete waits for it and for
// the source. Then place empties the attribute of the other alternative; build, called through
// imageBy, brings either form down to one vector and makes the translation from it. The constants
// give the order of the r.input calls.
constexpr int kVector = 0;
constexpr int kPoints = 1;
constexpr int kSource = 2;

// Two points, when there are, are preferred to the vector.
bool build(const ConstructionInputs& in, sMKTransfo3* transfo) {
    ScratchVector shift(in.mk);
    if (!shift) return false;
    sMKPoint3* from = getPointHandle(in.byRole(kPoints, 0));
    sMKPoint3* to = getPointHandle(in.byRole(kPoints, 1));
    bool made = false;
    // Both handles are needed. If one is missing the vector is tried instead, and in a relation
    // placed by points that role is empty, so no image results.
    if (from != nullptr && to != nullptr) {
        made = MK(in.mk, MKGetVectorByTwoPoints3)(from, to, shift.get()) > 0;
    } else {
        DEVector3Info vector{};
        sDEObject* given = in.byRole(kVector);
        // The vector is copied into the scratch handle so that both branches end with shift filled
        // and share the last step.
        made = given != nullptr && DEProcessMessage(given, DE_ID_GET_VECTOR3_INFO, &vector) > 0 &&
               vector.vec != nullptr && MK(in.mk, MKCopyVector3)(vector.vec, shift.get()) >= 0;
    }
    // made guards the call: without it the translation would be built from a vector that was never
    // set.
    return made && MK(in.mk, MKGetTranslationByVector3)(shift.get(), transfo) > 0;
}

Computed compute(ConstructionInputs& in) {
    return imageBy(in, &build);
}

bool fitsVector(const PickState& picks, sDEObject*) {
    return picks.filled[kPoints] == 0;
}

bool fitsPoint(const PickState& picks, sDEObject*) {
    return picks.filled[kVector] == 0;
}

Step complete(PickState& picks) {
    // One point alone does not count as a shift: with filled[kPoints] at 1 and the source picked,
    // the answer is Step::Wait.
    const bool shift = picks.filled[kVector] == 1 || picks.filled[kPoints] == 2;
    return shift && picks.filled[kSource] == 1 ? Step::Complete : Step::Wait;
}

// The arrow from the first point to the second while the source is chosen.
void feedback(const PickState& picks) {
    // Both entries are read below, so the preview has to wait for the second point.
    if (picks.filled[kPoints] == 2 && picks.pci->preview)
        makePreview(picks.pci, Preview::VectorByTwoPoints, {picks.entryByRole(kPoints, 0), picks.entryByRole(kPoints, 1)});
}

int place(Placement& placement) {
    const bool byPoints = placement.picks.filled[kPoints] == 2;
    // Picking by two points empties the vector, and picking a vector empties the points. This
    // matters to build, which would prefer any points left behind.
    DESetAttribute(placement.relation, byPoints ? DE_ID_IN_VECTOR : DE_ID_IN_POINTS, 0, nullptr);
    return 2;
}

const DEWChar* description(sDEObject* relation) {
    // A vector among the stored inputs selects the first wording; without one the relation is
    // described by its points.
    return input(relation, DE_ID_IN_VECTOR, 0, true, DE_ID_VECTOR3) != nullptr ? u"oibt3_description_string"
                                                                             : u"oibttp3_description_string";
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_OBJECT_IMAGE_BY_TRANSLATION3);
    InputRole& vector = r.input(DE_ID_IN_VECTOR, 1, InputKind::Vector, u"oibt3_translate_by_x_string", u"oibt3_by_x_string");
    vector.shape = RoleShape::Optional;
    vector.fits = &fitsVector;
    InputRole& points = r.input(DE_ID_IN_POINTS, 2, InputKind::Point, u"oibt3_translate_from_x_string",
                                u"oibt3_from_x_string");
    points.secondPrompt = u"oibt3_to_x_string";
    points.shape = RoleShape::Optional;
    points.fits = &fitsPoint;
    r.input(DE_ID_IN_OBJECT, 1, InputKind::Any, u"oibt3_translate_x_string", u"oibt3_x_string").fits =
        &fitsTransfoTarget;
    r.output(DE_ID_OUT_OBJECT, 0);
    r.createdClassOf = &transformedClass;
    r.describeInOrder({kSource, kVector, kPoints});
    r.describe = &description;
    r.keys({u"oibt3_description_string", u"oibttp3_description_string"});
    r.acceptedEvents = 1921;
    r.step = &complete;
    r.feedback = &feedback;
    r.compute = &compute;
    r.place = &place;
    return r;
}();

}  // namespace

bool register_object_image_by_translation3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
