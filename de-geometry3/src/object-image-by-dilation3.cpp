// object_image_by_dilation3: the image of an object by the dilation of a
// centre and a factor, the factor a number or the ratio of two objects.
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "ImageConstructions.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// Scales an object from a centre, either by a number or by the ratio of two objects. While
// picking, fitsRatio and fitsFactor keep the two alternatives apart, and complete waits for one of
// them together with the centre and the source. Then place empties the attribute of the
// alternative not used, and build, reached from compute through imageBy, works from the one that
// is left. The constants are positions in the order of the r.input calls and also index
// picks.filled.
constexpr int kCenter = 0;
constexpr int kRatio = 1;
constexpr int kFactor = 2;
constexpr int kSource = 3;

bool dilate(const ConstructionInputs& in, sMKReal* factor, sMKTransfo3* transfo) {
    sMKPoint3* center = getPointHandle(in.byRole(kCenter));
    return center != nullptr && factor != nullptr &&
           MK(in.mk, MKGetDilationByCenterAndFactor3)(center, factor, transfo) > 0;
}

// A factor, when there is one, is preferred to the ratio objects.
bool build(const ConstructionInputs& in, sMKTransfo3* transfo) {
    // A number settles the choice: if its handle cannot be had, the image is undefined and the
    // ratio objects are not tried.
    if (sDEObject* number = in.byRole(kFactor)) {
        sMKReal* factor = nullptr;
        return DEProcessMessage(number, DE_ID_GET_MK_HANDLE, &factor) == 1 && dilate(in, factor, transfo);
    }
    sDEObject* first = in.byRole(kRatio, 0);
    sDEObject* second = in.byRole(kRatio, 1);
    if (first == nullptr || second == nullptr || DEIsA(second, DEGetClass(first)) != 1) return false;
    ScratchReal ratio(in.mk);
    // The question goes to the first stored object and carries the second. Since place stores the
    // picks exchanged, picking A and then B asks B, with A in the request.
    DEGetDilationFactorInfo asked{in.byRole(kCenter), second, ratio.get()};
    return ratio && DEProcessMessage(first, DE_ID_GET_DILATION_FACTOR, &asked) == 1 &&
           dilate(in, ratio.get(), transfo);
}

Computed compute(ConstructionInputs& in) {
    return imageBy(in, &build);
}

// While no factor is picked: an object defining a dilation factor, then one
// of the first's class.
bool fitsRatio(const PickState& picks, sDEObject* object) {
    if (picks.filled[kFactor] > 0) return false;
    sDEObject* first = picks.byRole(kRatio, 0);
    return first == nullptr ? DEProcessMessage(object, DE_ID_QUERY_DEFINE_DILATION_FACTOR, nullptr) >= 1
                            : DEIsA(object, DEGetClass(first)) == 1;
}

// The counterpart of the first test in fitsRatio: one ratio object already picked rules out a
// number, just as a number rules out ratio objects.
bool fitsFactor(const PickState& picks, sDEObject*) {
    return picks.filled[kRatio] == 0;
}

Step complete(PickState& picks) {
    // A single ratio object is not enough: with centre and source picked and filled[kRatio] at 1,
    // the answer is still Step::Wait.
    const bool scaled = picks.filled[kFactor] == 1 || picks.filled[kRatio] == 2;
    return picks.filled[kCenter] == 1 && picks.filled[kSource] == 1 && scaled ? Step::Complete : Step::Wait;
}

// The ratio objects are stored second pick first; the unused alternative goes.
int place(Placement& placement) {
    const PickState& picks = placement.picks;
    if (picks.filled[kRatio] == 2) {
        sDEObject* ratio[2] = {picks.entryByRole(kRatio, 1), picks.entryByRole(kRatio, 0)};
        DESetAttribute(placement.relation, DE_ID_IN_RATIO_OBJECTS, 2, ratio);
        // The factor has to be emptied because build and description both look for a number before
        // anything else.
        DESetAttribute(placement.relation, DE_ID_IN_FACTOR, 0, nullptr);
    } else {
        DESetAttribute(placement.relation, DE_ID_IN_RATIO_OBJECTS, 0, nullptr);
    }
    return 2;
}

const DEWChar* description(sDEObject* relation) {
    // Decides from the stored inputs and not from the picks, so it agrees with the choice build
    // makes.
    return input(relation, DE_ID_IN_FACTOR, 0, true, DE_ID_REAL) != nullptr ? u"oibd3_description_string"
                                                                          : u"oibdto3_description_string";
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_OBJECT_IMAGE_BY_DILATION3);
    r.input(DE_ID_IN_CENTER, 1, InputKind::Point, u"oibd3_dilate_from_x_string", u"oibd3_from_x_string");
    InputRole& ratio = r.input(DE_ID_IN_RATIO_OBJECTS, 2, InputKind::Any, u"oibd3_dilate_in_the_ratio_of_x_string",
                               u"oibd3_in_the_ratio_of_x_string");
    ratio.secondPrompt = u"oibd3_and_x_string";
    ratio.shape = RoleShape::Optional;
    ratio.fits = &fitsRatio;
    InputRole& factor = r.input(DE_ID_IN_FACTOR, 1, InputKind::Real, u"oibd3_dilate_by_x_string", u"oibd3_by_x_string");
    factor.shape = RoleShape::Optional;
    factor.fits = &fitsFactor;
    r.input(DE_ID_IN_OBJECT, 1, InputKind::Any, u"oibd3_dilate_x_string", u"oibd3_x_string").fits =
        &fitsTransfoTarget;
    r.output(DE_ID_OUT_OBJECT, 0);
    r.createdClassOf = &transformedClass;
    // Both orders are lists of role positions; this one reads 1, 2, 0, 3, so the ratio objects
    // come first and the centre third.
    r.linkInOrder({kRatio, kFactor, kCenter, kSource});
    r.describeInOrder({kSource, kCenter, kFactor, kRatio});
    r.describe = &description;
    r.keys({u"oibd3_description_string", u"oibdto3_description_string"});
    r.acceptedEvents = 1921;
    r.step = &complete;
    r.compute = &compute;
    r.place = &place;
    return r;
}();

}  // namespace

bool register_object_image_by_dilation3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
