// tetrahedron_by_four_points3: the tetrahedron on four points, flat when
// they are coplanar.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SolidConstructions.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// Builds a solid from four picked points through a table row that ConstructionClass turns into a
// class. The row names the inputs and the output net, compute fills that net through the kernel,
// and feedback previews the partial picks. A missing point handle or net gives an undefined
// result.
Computed compute(ConstructionInputs& in) {
    sMKPoint3* p[4];
    sMKNet3* net = outputNet(in);
    if (!pointHandlesOf(in, 0, 4, p) || net == nullptr) return Computed::Undefined;
    return storedSolid(in.output, MK(in.mk, MKGetTetrahedronByFourPoints3)(p[0], p[1], p[2], p[3], net), {2, 1});
}

// The first edge, then the first face, shown also on clicks.
void feedback(const PickState& picks) {
    if (picks.count() == 2)
        makePreview(picks.pci, Preview::SegmentByTwoPoints, {picks.entries[0], picks.entries[1]});
    else if (picks.count() == 3)
        makePreview(picks.pci, Preview::TriangleByThreePoints,
                    {picks.entries[0], picks.entries[1], picks.entries[2]});
}

// Built at compile time because the row is a template argument of ConstructionClass.
constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_TETRAHEDRON_BY_FOUR_POINTS3);
    r.input(DE_ID_IN_POINTS, 4, InputKind::Point);
    r.output(DE_ID_OUT_POLYNET, DE_ID_POLYNET3);
    r.prompts(u"tbfp3_tetrahedron_by_x_string", u"tbfp3_by_x_string", u"tbfp3_by_x_string",
              u"tbfp3_and_by_x_string");
    r.descriptionKey = u"tbfp3_description_string";
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.feedback = &feedback;
    r.compute = &compute;
    // The same four points give the same tetrahedron in whatever order they were picked.
    r.sameConstruction = SameInputs::AnyOrder;
    r.objectsOn.roles = kAllRoles;
    r.roots.roles = kAllRoles;
    return r;
}();

}  // namespace

bool register_tetrahedron_by_four_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
