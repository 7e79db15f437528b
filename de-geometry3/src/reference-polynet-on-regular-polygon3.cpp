// reference_polynet_on_regular_polygon3: a reference solid glued onto a
// regular polygon or onto a face of another solid. The solid's first face of
// the same p/q symbol is laid onto the support, on the side away from the
// viewer at construction (the other side with Control).
#include <ovxbase/DEValues.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "ReferencePolyhedra.h"

namespace de {

namespace {

using namespace construction;
using Rep = ReferenceOnPolygonRep;

// The support's symbol and its first three corners.
bool readSupport(const MKFunctionTable* mk, sDEObject* support, int face, int symbol[2],
                 sMKPoint3* const corners[3]) {
    DEPolynet3Info net{};
    if (DEIsA(support, DE_ID_POLYNET3) == 1) {
        // On a solid, the kernel supplies the symbol and the corners for the stored face index;
        // any refusal leaves the support unread.
        if (!getPolynet3Info(&net, support) || net.net == nullptr ||
            MK(mk, MKGetNetFaceSymbol)(net.net, face, symbol) <= 0)
            return false;
        for (int k = 0; k < 3; ++k)
            if (MK(mk, MKGetNetVertex3)(net.net, face, k, corners[k]) < 1) return false;
        return true;
    }
    DESubplane3Info polygon{};
    if (!getSubplane3Info(&polygon, support)) return false;
    // A polygon carries its own symbol and has no face index, so face is ignored from here on.
    symbol[0] = polygon.regularP;
    symbol[1] = polygon.regularQ;
    // The cast drops only the const of the handle array; the kernel writes through the handles
    // into the caller's points.
    return MK(mk, MKGetCoordinatesOfSubplaneVertices3)(3, polygon.plane, polygon.subset,
                                                       const_cast<sMKPoint3**>(corners)) >= 1;
}

// Failed is for a lost record or scratch points that cannot be made. A support of the wrong class,
// an unreadable one, or a solid without a matching face gives Undefined.
Computed compute(ConstructionInputs& in) {
    auto* rep = static_cast<Rep*>(in.data());
    if (G3_FAILS(rep != 0)) return Computed::Failed;
    sDEObject* support = in.objects[0];
    if (DEIsA(support, DE_ID_POLYNET3) != 1 && DEIsA(support, DE_ID_SUBPLANE3) != 1) return Computed::Undefined;
    // target holds plain copies of the handles in corners, so corners has to stay in scope until
    // placeFaceOn has run.
    Temporary<sMKPoint3> corners[3] = {temporaryPoint(in.mk), temporaryPoint(in.mk), temporaryPoint(in.mk)};
    sMKPoint3* target[3] = {corners[0].handle, corners[1].handle, corners[2].handle};
    if (target[0] == nullptr || target[1] == nullptr || target[2] == nullptr) return Computed::Failed;
    int symbol[2] = {0, 0};
    // A polygon whose regularP is 0 is readable but has no symbol to match, so it ends here
    // instead of reaching the face search.
    if (!readSupport(in.mk, support, rep->face, symbol, target) || symbol[0] < 1) return Computed::Undefined;
    ReferenceSolid solid(in.mk, rep->symbol);
    if (solid.type <= 0) return Computed::Undefined;
    // The symbols must agree: a square support and a solid with only triangular faces give a
    // negative index and an undefined output.
    const int face = solid.faceWithSymbol(symbol);
    if (face < 0) return Computed::Undefined;
    return solid.placeFaceOn(face, target, rep->invert != 0, in.output);
}

// The support's normal points away from the viewer: (B - A) x (C - A) of
// its first three corners along the pick ray.
bool facesAway(const MKFunctionTable* mk, sDEObject* polygon, const MKPickRay& ray) {
    // Each failure below answers false, so place carries on without a flip instead of refusing the
    // pick.
    DESubplane3Info info{};
    int count = 0;
    if (!getSubplane3Info(&info, polygon) || MK(mk, MKGetNumberOfSubplaneVertices3)(info.plane, info.subset, &count) < 0 ||
        count < 3)
        return false;
    Temporary<sMKPoint3> corners[3] = {temporaryPoint(mk), temporaryPoint(mk), temporaryPoint(mk)};
    sMKPoint3* p[3] = {corners[0].handle, corners[1].handle, corners[2].handle};
    double h[3][4];
    // This is the same request readSupport makes, so the side is judged from the very corners
    // compute lays the face on.
    if (MK(mk, MKGetCoordinatesOfSubplaneVertices3)(3, info.plane, info.subset, p) < 1) return false;
    for (int k = 0; k < 3; ++k)
        if (MK(mk, MKGetPointDoubleCoordinates3)(p[k], h[k]) < 0) return false;
    double u[3], v[3];
    if (!homogeneousPointDifference(h[1], h[0], u) || !homogeneousPointDifference(h[2], h[0], v)) return false;
    // With A = (0,0,0), B = (1,0,0) and C = (0,1,0), u = (1,0,0) and v = (0,1,0) give n = (0,0,1).
    // A ray along (0,0,1) then gives 1, facing away, and one along (0,0,-1) gives -1. Only the
    // sign counts, so n is not normalised.
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return n[0] * ray.direction[0] + n[1] * ray.direction[1] + n[2] * ray.direction[2] > 0;
}

// The face picked on a solid support, or the polygon's side; the prototype's
// symbol and the Control bit.
int place(Placement& placement) {
    const PickState& picks = placement.picks;
    auto* rep = static_cast<Rep*>(DEGetRep(placement.relation, DE_ID_REFERENCE_POLYNET_ON_REGULAR_POLYGON3));
    const auto* prototype = static_cast<const Rep*>(picks.prototypeData());
    if (G3_FAILS(rep != 0) || G3_FAILS(prototype != 0) || G3_FAILS(picks.mk != 0)) return -1;
    const DEPickList* list = picks.pci->event != nullptr ? picks.pci->event->picks : nullptr;
    MKPickRay ray{};
    const bool hasRay = pickRayOf(list, ray);
    sDEObject* support = picks.objects[0];
    bool flip = false;
    if (DEIsA(support, DE_ID_POLYNET3) == 1) {
        DEPolynet3Info net{};
        // A face can only be found along a ray, so a solid without one is declined before the
        // record is changed.
        if (!hasRay || !getPolynet3Info(&net, support)) return 0;
        int found[2] = {-1, -1};
        const int status = MK(picks.mk, MKPickNetElement3)(net.net, 3, &ray, found);
        if (G3_FAILS(status >= 0)) return -1;
        if (status == 0) return 0;
        rep->face = found[0];
    } else {
        // -1 stands for no face; writeFace leaves it out of the text.
        rep->face = -1;
        flip = hasRay && facesAway(picks.mk, support, ray);
    }
    rep->symbol = prototype->symbol;
    // The two bits cancel: Control alone or a flip alone stores 1, both or neither store 0. On a
    // solid flip stays false, so Control decides by itself.
    rep->invert = (picks.control() != flip) ? 1 : 0;
    return 1;
}

const DEWChar* promptFor(const PickState& picks) {
    return DEIsA(picks.last(), DE_ID_POLYNET3) == 1 ? u"rporp_reference_polyhedron_on_a_face_of_x_string"
                                                     : u"rporp_reference_polyhedron_on_x_string";
}

// compute tests for the same two classes and readSupport has a branch for each, so a new kind of
// support has to be added in all three.
bool isSupport(const PickState&, sDEObject* object) {
    return DEIsA(object, DE_ID_SUBPLANE3) == 1 || DEIsA(object, DE_ID_POLYNET3) == 1;
}

// The face is written for a solid support only.
int writeFace(const ElementContext& c, std::u16string& text) {
    const int face = *static_cast<const int*>(c.field);
    if (face < 0 || DEIsA(input(c.relation, DE_ID_IN_SUPPORT, 0, false), DE_ID_POLYNET3) != 1) return 0;
    return codec::indexOrNone.write(c, text);
}

int initFace(const ElementContext& c, void* argument) {
    return codec::indexOrNone.init(c, argument);
}

int parseFace(const ElementContext& c, const DEWChar* text) {
    return codec::indexOrNone.parse(c, text);
}

// Only writing differs from codec::indexOrNone. The null entries are release and copy: the field
// is a plain int that owns nothing.
constexpr ElementCodec supportFace{&initFace, nullptr, nullptr, &parseFace, &writeFace};

// get_free_translate_roots: the polygon's own relation answers.
int getFreeTranslateRoots(sDEObject* relation, DEGetFreeTranslateRootsInfo* ftr) {
    sDEObject* support = input(relation, DE_ID_IN_SUPPORT, 0, true);
    if (DEIsA(support, DE_ID_SUBPLANE3) != 1) return -1;
    sDEObject* owner = DEGetControllingRelation(support);
    // The owner fills the caller's own ftr, and its answer is returned unchanged; a polygon
    // without a controlling relation gives 0.
    return owner != nullptr ? DEProcessMessage(owner, DE_ID_GET_FREE_TRANSLATE_ROOTS, ftr) : 0;
}

int messages(sDEObject* relation, int message, void* argument, DEMessageProc base) {
    if (message == DE_ID_GET_OBJECTS_ON) return base(relation, message, argument);
    return kUnhandled;
}

// The row is a template argument of ConstructionClass, so everything set here must be a constant
// expression.
constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_REFERENCE_POLYNET_ON_REGULAR_POLYGON3);
    r.input(DE_ID_IN_SUPPORT, 1, InputKind::Any).fits = &isSupport;
    r.output(DE_ID_OUT_POLYNET, DE_ID_POLYNET3);
    r.acceptedEvents = 1921;
    r.promptFor = &promptFor;
    r.nameOutput = &nameReferenceOutput;
    r.place = &place;
    r.descriptionKey = u"rporp_description_string";
    r.compute = &compute;
    r.getFreeTranslateRoots = &getFreeTranslateRoots;
    r.messages = &messages;
    r.dataSize(sizeof(Rep));
    // Offset and size in each element must match the member of Rep; a changed field type needs its
    // size changed here too.
    r.element(DE_ID_INVERT, offsetof(Rep, invert), sizeof(unsigned char), codec::onOff);
    r.element(DE_ID_FACE, offsetof(Rep, face), sizeof(int), supportFace);
    r.element(DE_ID_SYMBOL, offsetof(Rep, symbol), sizeof(int), referenceSymbol);
    // These are the two keys promptFor can return, so a new prompt belongs in both places.
    r.keys({u"rporp_reference_polyhedron_on_a_face_of_x_string", u"rporp_reference_polyhedron_on_x_string"});
    return r;
}();

}  // namespace

bool register_reference_polynet_on_regular_polygon3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
