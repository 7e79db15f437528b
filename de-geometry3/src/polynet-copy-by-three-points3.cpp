// polynet_copy_by_three_points3: a copy of a polyhedron placed so that the
// first three corners of its first face land on three points, mirrored when
// `invert` is set. The tool's prototype carries the source polyhedron; the
// user picks only the points (Shift at the third: mirrored).
#include <ovxde/DEIdentifiers.h>

#include <cstddef>
#include <utility>

#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SolidConstructions.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

constexpr int kPoints = 0;
constexpr int kSource = 1;

struct CopyRep {
    unsigned char invert;
};

bool invertOf(const ConstructionInputs& in) {
    return static_cast<const CopyRep*>(in.data())->invert != 0;
}

Computed compute(ConstructionInputs& in) {
    DEPolynet3Info source{};
    sMKNet3* net = outputNet(in);
    sMKPoint3* to[3];
    if (net == nullptr || !polynetRecord(in.byRole(kSource), source) || !isDefined(in.byRole(kSource)) ||
        !pointHandlesOf(in, 0, 3, to))
        return Computed::Undefined;
    ScratchPoints from(in.mk);
    if (!from.add(3)) return Computed::Undefined;
    for (int i = 0; i < 3; ++i)
        if (MK(in.mk, MKGetNetVertex3)(source.net, 0, i, from.data()[i]) <= 0) return Computed::Undefined;
    if (invertOf(in)) std::swap(from.data()[0], from.data()[1]);
    ScratchTransfo transfo(in.mk);
    if (!transfo || MK(in.mk, MKGetSimilitudeByTwoTriangles3)(from.data(), to, transfo.get()) <= 0 ||
        G3_FAILS(MK(in.mk, MKGetNetImage3)(transfo.get(), source.net, net) >= 0))
        return Computed::Undefined;
    // A tetrahedron or box is no longer axis-bound or regular once moved:
    // it becomes a convex polyhedron; other kinds stay what they were.
    const int type = source.type >= 2 && source.type <= 4 ? 4 : source.type;
    storePolynetType(in.output, type);
    return Computed::Defined;
}

// The picks are points only; the source comes from the prototype.
int roleOfPick(const PickState& picks, sDEObject* object) {
    return DEIsA(object, DE_ID_POINT3) == 1 && picks.filled[kPoints] < 3 ? kPoints : -1;
}

int place(Placement& placement) {
    sDEObject* source = DEGetAttributeElement(placement.picks.prototype, DE_ID_IN_POLYNET, 0);
    DESetAttribute(placement.relation, DE_ID_IN_POLYNET, 1, &source);
    int shifted = (placement.picks.eventFlags() & 4) != 0 ? 1 : 0;
    return DEProcessMessage(placement.relation, DE_ID_SET_POLYNET_COPY_ORIENTATION, &shifted) > 0 ? 1 : -1;
}

const ConstructionRow& row();

// Without a source polyhedron of its own the prototype takes no pick.
int constructorInput(sDEObject* prototype, DEProcessConstructorInputInfo* pci) {
    if (input(prototype, DE_ID_IN_POLYNET, 0, true, DE_ID_POLYNET3) == nullptr) return 0;
    const int n = pci->nInput;
    if (n == 0) {
        pci->prompt = DE_ID_POLYNET_COPY_BY_THREE_POINTS3;
        return 1;
    }
    if (n < 0 || n > 3 || pci->input == nullptr) return 0;
    PickState picks;
    picks.row = &row();
    picks.prototype = prototype;
    picks.pci = pci;
    picks.mk = DEGetMathKernelInstance();
    if (judgePicks(picks) != 1) return 0;
    static const DEWChar* const prompts[] = {u"pcbtp3_polynet_copy_by_x_string", u"pcbtp3_by_x_string",
                                             u"pcbtp3_and_by_x_string"};
    pci->prompt = DEGetStringIndex(prompts[n - 1], 0);
    return n < 3 ? 1 : createFromPicks(picks);
}

// The same copy: the same source on the same points, or on the first two
// exchanged with the other mirror flag.
int doesBelongTo(sDEObject* relation, sDEObject* other) {
    sDEObject* controller = DEGetControllingRelation(other);
    if (DEIsA(other, DE_ID_POLYNET3) != 1 || DEIsA(controller, DE_ID_POLYNET_COPY_BY_THREE_POINTS3) != 1) return 0;
    if (input(relation, DE_ID_IN_POLYNET, 0, false) != input(controller, DE_ID_IN_POLYNET, 0, false)) return 0;
    sDEObject* mine[3];
    sDEObject* theirs[3];
    for (int i = 0; i < 3; ++i) {
        mine[i] = input(relation, DE_ID_IN_POINTS, i, true, DE_ID_POINT3);
        theirs[i] = input(controller, DE_ID_IN_POINTS, i, true, DE_ID_POINT3);
    }
    const auto* a = static_cast<const CopyRep*>(dataOf(relation, row()));
    const auto* b = static_cast<const CopyRep*>(dataOf(controller, row()));
    if (a == nullptr || b == nullptr || mine[2] != theirs[2] || mine[2] == nullptr) return 0;
    const bool sameFlag = (a->invert != 0) == (b->invert != 0);
    if (mine[0] == theirs[0] && mine[1] == theirs[1]) return sameFlag ? 1 : 0;
    if (mine[0] == theirs[1] && mine[1] == theirs[0]) return sameFlag ? 0 : 1;
    return 0;
}

int messages(sDEObject* relation, int message, void* argument, DEMessageProc) {
    if (message != DE_ID_SET_POLYNET_COPY_ORIENTATION) return kUnhandled;
    auto* rep = static_cast<CopyRep*>(dataOf(relation, row()));
    if (G3_FAILS(argument != 0) || rep == nullptr) return -1;
    rep->invert = *static_cast<const int*>(argument) != 0 ? 1 : 0;
    return 1;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_POLYNET_COPY_BY_THREE_POINTS3);
    r.input(DE_ID_IN_POINTS, 3, InputKind::Point);
    r.input(DE_ID_IN_POLYNET, 1, InputKind::Polynet).shape = RoleShape::Optional;
    r.output(DE_ID_OUT_POLYNET, DE_ID_POLYNET3);
    r.dataSize(sizeof(CopyRep));
    r.element(DE_ID_INVERT, offsetof(CopyRep, invert), sizeof(unsigned char), codec::flagWhenSet);
    r.descriptionKey = u"pcbtp3_description_string";
    r.acceptedEvents = 1921;
    r.repeatsAllowed = true;
    r.roleOfPick = &roleOfPick;
    r.place = &place;
    r.constructorInput = &constructorInput;
    r.messages = &messages;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.objectsOn = {roleBit(kPoints), -1, true, false};
    r.roots = {roleBit(kPoints), -1, true, false};
    r.keys({u"pcbtp3_polynet_copy_by_x_string", u"pcbtp3_by_x_string", u"pcbtp3_and_by_x_string"});
    return r;
}();

const ConstructionRow& row() {
    return kRow;
}

}  // namespace

bool register_polynet_copy_by_three_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
