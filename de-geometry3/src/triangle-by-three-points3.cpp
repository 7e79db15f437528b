// triangle_by_three_points3: the triangle of three points.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// Computes the plane region spanned by three points and describes that construction to the class
// template. The kernel writes the plane and subset directly into the output's own objects, after
// which the type and symbol are stored. Incidence is answered from the three input points and
// never looks at the computed output.
Computed compute(ConstructionInputs& in) {
    DESubplane3Info region{};
    sMKPoint3* p[3];
    int symbol[2] = {0, 0};
    if (!pointHandlesOf(in, 0, 3, p) || !outputRegion(in, region)) return Computed::Undefined;
    // Plane and subset are rewritten on every call, so the shortcut below skips only the storing
    // of type and symbol. A type of 0 or less never takes the shortcut.
    const int type = MK(in.mk, MKGetTriangleByThreePoints3)(p[0], p[1], p[2], region.plane, region.subset, symbol);
    // A triangle computed again mostly keeps the type and symbol it has.
    if (type > 0 && type == region.type && symbol[0] == region.regularP && symbol[1] == region.regularQ)
        return Computed::Defined;
    return storedRegion(in.output, type, symbol);
}

// The first side, shown also on clicks.
void feedback(const PickState& picks) {
    if (picks.count() == 2)
        makePreview(picks.pci, Preview::SegmentByTwoPoints, {picks.entries[0], picks.entries[1]});
}

// A triangle lies in a plane or a convex region holding its three vertices.
int doesBelongTo(sDEObject* relation, sDEObject* other) {
    if (DEIsA(other, DE_ID_SUBPLANE3) == 1) {
        const int type = regionType(other);
        if (type < 0) return -1;
        // Relies on the region types between these two being consecutive and convex: a convex
        // region that holds three vertices holds the whole triangle, which a non-convex one need
        // not.
        if (type < DE_SUBPLANE3_HALF_PLANE || type > DE_SUBPLANE3_CONVEX_POLYGON) return 0;
    } else if (DEIsA(other, DE_ID_PLANE3) != 1) {
        return 0;
    }
    for (int i = 0; i < 3; ++i) {
        sDEObject* vertex = input(relation, DE_ID_IN_POINTS, i, false);
        if (vertex == nullptr) return -1;
        const int on = DEProcessMessage(vertex, DE_ID_DOES_BELONG_TO, other);
        // The first vertex that is not on the carrier settles the answer: 1, 0, -1 gives 0, as the
        // third is never asked.
        if (on < 1) return on < 0 ? -1 : 0;
    }
    return 1;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_TRIANGLE_BY_THREE_POINTS3);
    r.input(DE_ID_IN_POINTS, 3, InputKind::Point);
    r.output(DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3);
    r.prompts(u"tbtp3_triangle_by_x_string", u"tbtp3_by_x_string", u"tbtp3_and_by_x_string");
    r.descriptionKey = u"tbtp3_description_string";
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.feedback = &feedback;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.objectsOn.roles = kAllRoles;
    r.roots.roles = kAllRoles;
    return r;
}();

}  // namespace

bool register_triangle_by_three_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
