// line_by_two_points3: the line through two points.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"

namespace de {

namespace {

using namespace construction;

bool compute(ConstructionInputs& in) {
    return makeFromTwoPoints(in, MK(in.mk, MKGetLineByTwoPoints3));
}

// Two distinct points at distinct places.
bool pickTest(const ConstructionInputs& in) {
    if (in.count < 2) return true;
    sDEObject* last = in.objects[in.count - 1];
    for (int j = 0; j < in.count - 1; ++j)
        if (areOutputsEqual(in.objects[j], last) == 1 || arePointsEqual(in.objects[j], last) == 1)
            return false;
    return true;
}

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    if (DEIsA(other, DE_ID_PLANE3) != 1 && DEIsA(other, DE_ID_LINE3) != 1) return 0;
    sDEObject* output = input(relation, DE_ID_OUT_LINE, 0, true);
    if (output == nullptr) return -1;
    std::vector<sDEObject*> common;
    const int n = findObjectsOnBoth(common, other, output);
    if (n < 0) return -1;
    if (n < 2) return 0;
    sDEObject* p = input(relation, DE_ID_IN_POINTS, 0, true);
    sDEObject* q = input(relation, DE_ID_IN_POINTS, 1, true);
    if (p == nullptr || q == nullptr) return -1;
    bool hasP = false, hasQ = false;
    for (sDEObject* c : common) {
        hasP = hasP || c == p;
        hasQ = hasQ || c == q;
    }
    return hasP && hasQ ? 1 : 0;
}

int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    sDEObject* p = input(relation, DE_ID_IN_POINTS, 0, false);
    sDEObject* q = input(relation, DE_ID_IN_POINTS, 1, false);
    if (p == nullptr || q == nullptr) return -1;
    report(os, p);
    report(os, q);
    return 0;
}

int roots(sDEObject* relation, DEGetFreeTranslateRootsInfo* ftr) {
    sDEObject* p = input(relation, DE_ID_IN_POINTS, 0, false);
    sDEObject* q = input(relation, DE_ID_IN_POINTS, 1, false);
    if (p == nullptr || q == nullptr) return -1;
    report(ftr->roots, p);
    report(ftr->roots, q);
    return 1;
}

const ConstructionRow kRow{
    DE_ID_LINE_BY_TWO_POINTS3,
    {{DE_ID_IN_POINTS, 2, InputKind::Point, nullptr, nullptr}},
    1,
    DE_ID_OUT_LINE,
    DE_ID_LINE3,
    DE_ID_LINE3,
    {u"lbtp3_line_by_x_string", u"lbtp3_and_x_string"},
    u"lbtp3_description_string",
    false,
    1921,
    ToolFlagRule::None,
    0,
    &compute,
    &pickTest,
    &doesBelongTo,
    &objectsOn,
    &roots,
    nullptr,
};

}  // namespace

bool register_line_by_two_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
