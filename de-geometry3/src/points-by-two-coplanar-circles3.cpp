// points_by_two_coplanar_circles3: where two circles of one plane meet.
#include "Geometry3Classes.h"
#include "PointPairs.h"

namespace de {

namespace {

using namespace construction;

// Reads the kernel conic out of an object only if its type marks it as accepted here, and uses
// that one test twice: to decide what may be picked and to fetch the handles when computing. The
// two conics then go straight to the coplanar-circle intersection, and its count sets which
// outputs are present.
sMKConic3* circleOf(sDEObject* object) {
    DEConic3Info info{};
    // A failed query and any type other than 7 or 1 both give null, which callers read as a
    // refusal.
    if (DEProcessMessage(object, DE_ID_GET_CONIC3_INFO, &info) < 0 || (info.type != 7 && info.type != 1))
        return nullptr;
    return info.conic;
}

bool isCircle(const PickState&, sDEObject* object) {
    return circleOf(object) != nullptr;
}

Computed compute(ConstructionInputs& in) {
    PointPair pair;
    sMKConic3* a = circleOf(in.objects[0]);
    sMKConic3* b = circleOf(in.objects[1]);
    if (a == nullptr || b == nullptr || !readOutputs(in, pair)) return Computed::Undefined;
    const int n = MK(in.mk, MKGetPointsByTwoCoplanarCircles3)(a, b, pair.points[0], pair.points[1]);
    // Zero points and a failure are treated alike.
    if (n <= 0) return Computed::Undefined;
    pair.presentFirst(n);
    // No placement: an existing first point leaves output 0 undefined.
    return finishPair(in, pair, false);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r = pairRow(DE_ID_POINTS_BY_TWO_COPLANAR_CIRCLES3, u"pbtcc3_intersection_of_x_string",
                                u"pbtcc3_with_x_string", &compute, &pairMessages<OutputMatch::EitherOrder>);
    // The role admits conics in general; isCircle narrows it to those compute can use.
    r.input(DE_ID_IN_CIRCLES, 2, InputKind::Conic).fits = &isCircle;
    return r;
}();

}  // namespace

bool register_points_by_two_coplanar_circles3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
