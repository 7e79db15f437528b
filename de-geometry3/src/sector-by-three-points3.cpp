// sector_by_three_points3: the angular sector with its apex at a point
// between two others. The user picks a point of the first side, the apex and
// a point of the second side.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

constexpr int kApex = 0;
constexpr int kSides = 1;

Computed compute(ConstructionInputs& in) {
    DESubplane3Info region{};
    sMKPoint3* p[3];
    if (!pointHandlesOf(in, 0, 3, p) || !outputRegion(in, region)) return Computed::Undefined;
    // The type is stored whatever the kernel answered.
    const int t = MK(in.mk, MKGetSectorByThreePoints3)(p[0], p[1], p[2], region.plane, region.subset);
    storeSubplaneType(in.output, t);
    return definedIf(t > 0);
}

// The second pick is the apex.
int roleOfPick(const PickState& picks, sDEObject* object) {
    if (DEIsA(object, DE_ID_POINT3) != 1) return -1;
    return picks.count() == 1 ? kApex : kSides;
}

// Once the apex is picked, the ray of the first side.
void feedback(const PickState& picks) {
    if (picks.count() == 2 && picks.pci->preview)
        makePreview(picks.pci, Preview::RayByTwoPoints, {picks.entries[1], picks.entries[0]});
}

int doesBelongTo(sDEObject* relation, sDEObject* other);

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_SECTOR_BY_THREE_POINTS3);
    r.input(DE_ID_IN_ORIGIN, 1, InputKind::Point);
    r.input(DE_ID_IN_POINTS, 2, InputKind::Point);
    r.output(DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3);
    r.prompts(u"sbtp3_sector_by_x_string", u"sbtp3_by_x_string", u"sbtp3_and_by_x_string");
    r.descriptionKey = u"srbtp3_description_string";
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.roleOfPick = &roleOfPick;
    r.feedback = &feedback;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.objectsOn.roles = kAllRoles;
    r.roots.roles = kAllRoles;
    return r;
}();

// Only the sector of the same apex and sides.
int doesBelongTo(sDEObject* relation, sDEObject* other) {
    if (DEIsA(other, DE_ID_PLANE3) != 1 && DEIsA(other, DE_ID_SUBPLANE3) != 1) return 0;
    std::vector<sDEObject*> mine;
    if (!inputsOf(relation, kRow, kAllRoles, mine)) return -1;
    if (DEIsA(other, DE_ID_PLANE3) == 1) return 0;
    return isSameConstruction(kRow, relation, other, SameInputs::AnyOrder);
}

}  // namespace

bool register_sector_by_three_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
