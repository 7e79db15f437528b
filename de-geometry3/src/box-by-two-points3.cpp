// box_by_two_points3: the box with faces parallel to the coordinate planes
// on two opposite corners.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SolidConstructions.h"

namespace de {

namespace {

using namespace construction;

Computed compute(ConstructionInputs& in) {
    auto* p = static_cast<sMKPoint3*>(handleOf(in.objects[0]));
    auto* q = static_cast<sMKPoint3*>(handleOf(in.objects[1]));
    sMKNet3* net = outputNet(in);
    // The same kernel point twice makes no box.
    if (p == nullptr || q == nullptr || p == q || net == nullptr) return Computed::Undefined;
    return storedSolid(in.output, MK(in.mk, MKGetXYZBoxByTwoPoints3)(p, q, net), {3, 1});
}

// The box's own messages (its corners' manipulation joins them here).
int messages(sDEObject*, int, void*, DEMessageProc) {
    return kUnhandled;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_BOX_BY_TWO_POINTS3);
    r.input(DE_ID_IN_POINTS, 2, InputKind::Point);
    r.output(DE_ID_OUT_POLYNET, DE_ID_POLYNET3);
    r.prompts(u"bbtp3_box_by_x_string", u"bbtp3_and_by_x_string");
    r.descriptionKey = u"bbtp3_description_string";
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.compute = &compute;
    r.messages = &messages;
    r.sameConstruction = SameInputs::AnyOrder;
    r.objectsOn.roles = kAllRoles;
    r.roots.roles = kAllRoles;
    return r;
}();

}  // namespace

bool register_box_by_two_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
