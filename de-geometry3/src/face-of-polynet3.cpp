// face_of_polynet3: one face of a polyhedron as a region of its own, made as
// an implicit object where a pick falls on the face. It follows the face
// while the polyhedron changes; the face is the net's face at its index.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DEValues.h>
#include <ovxinterface/DEPicking.h>

#include <string>

#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

struct FaceRep {
    int face;  // the face's index in the net; -1 for none
};

constexpr int kFaceMode = 3;  // the nearest face along the pick ray

int& faceOf(void* rep) {
    return static_cast<FaceRep*>(rep)->face;
}

Computed compute(ConstructionInputs& in) {
    void* rep = in.data();
    if (G3_FAILS(rep != 0)) return Computed::Failed;
    DESubplane3Info region{};
    DEPolynet3Info polyhedron{};
    if (DEProcessMessage(in.output, DE_ID_GET_SUBPLANE3_INFO, &region) < 0 ||
        DEProcessMessage(in.objects[0], DE_ID_GET_POLYNET3_INFO, &polyhedron) < 0 || polyhedron.net == nullptr)
        return Computed::Undefined;
    // -1 means no face (at creation, after a missed pick): the kernel would
    // take it for the reference face.
    if (faceOf(rep) < 0) return Computed::Undefined;
    int symbol[2] = {0, 0};
    const bool ok = MK(in.mk, MKGetNetFace3)(polyhedron.net, faceOf(rep), region.plane, region.subset, &region.type,
                                              symbol) > 0;
    region.regularP = symbol[0];
    region.regularQ = symbol[1];
    return definedIf(ok && DEProcessMessage(in.output, DE_ID_SET_SUBPLANE3_INFO, &region) > 0);
}

// Chooses the face the pick ray meets first.
int placeOnPick(sDEObject* relation, const DEPickList* list) {
    MKPickRay ray{};
    if (!pickRayOf(list, ray)) return 0;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(mk != 0)) return -1;
    sDEObject* polyhedron = input(relation, DE_ID_IN_POLYNET, 0, true, DE_ID_POLYNET3);
    if (polyhedron == nullptr) return 0;
    DEPolynet3Info info{};
    int status = DEProcessMessage(polyhedron, DE_ID_GET_POLYNET3_INFO, &info);
    if (G3_FAILS(status >= 0)) return -1;
    void* rep = DEGetRep(relation, DE_ID_FACE_OF_POLYNET3);
    if (G3_FAILS(rep != 0)) return -1;
    int found[2] = {-1, -1};  // the face, and a second index the kernel fills
    status = MK(mk, MKPickNetElement3)(info.net, kFaceMode, &ray, found);
    if (G3_FAILS(status >= 0)) return -1;
    faceOf(rep) = status > 0 ? found[0] : -1;
    return status > 0 ? 1 : 0;
}

// The relation of a face output and its data; null when it is not one.
sDEObject* faceRelationOf(sDEObject* output) {
    sDEObject* relation = DEGetControllingRelation(output);
    return DEIsA(relation, DE_ID_FACE_OF_POLYNET3) == 1 ? relation : nullptr;
}

// Two outputs stand for the same face of the same defined polyhedron.
int areOutputsEqual(sDEObject* const* pair) {
    if (G3_FAILS(pair != 0)) return -1;
    sDEObject* relations[2] = {faceRelationOf(pair[0]), faceRelationOf(pair[1])};
    sDEObject* polyhedra[2] = {};
    void* reps[2] = {};
    for (int i = 0; i < 2; ++i) {
        if (relations[i] == nullptr) return 0;
        polyhedra[i] = input(relations[i], DE_ID_IN_POLYNET, 0, true, DE_ID_POLYNET3);
        if (polyhedra[i] == nullptr) return 0;
        reps[i] = DEGetRep(relations[i], DE_ID_FACE_OF_POLYNET3);
        if (G3_FAILS(reps[i] != 0)) return -1;
    }
    return polyhedra[0] == polyhedra[1] && faceOf(reps[0]) == faceOf(reps[1]) ? 1 : 0;
}

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    sDEObject* polyhedron = input(relation, DE_ID_IN_POLYNET, 0, false);
    if (polyhedron == nullptr) return -1;
    if (other == polyhedron || DEProcessMessage(polyhedron, DE_ID_DOES_BELONG_TO, other) == 1) return 1;
    sDEObject* otherRelation = DEIsA(other, DE_ID_SUBPLANE3) == 1 ? faceRelationOf(other) : nullptr;
    if (otherRelation == nullptr || input(otherRelation, DE_ID_IN_POLYNET, 0, false) != polyhedron) return 0;
    void* mine = DEGetRep(relation, DE_ID_FACE_OF_POLYNET3);
    void* theirs = DEGetRep(otherRelation, DE_ID_FACE_OF_POLYNET3);
    if (G3_FAILS(mine != 0 && theirs != 0)) return -1;
    return faceOf(mine) == faceOf(theirs) ? 1 : 0;
}

// "desc": the polyhedron and the face's index; the prefix, when given,
// before the key.
int describe(sDEObject* relation, DEGetTextFacetInfo* gtf) {
    void* rep = DEGetRep(relation, DE_ID_FACE_OF_POLYNET3);
    if (G3_FAILS(rep != 0)) return -1;
    std::u16string key;
    if (gtf->prefix != nullptr && gtf->prefix[0] != 0) key = std::u16string(gtf->prefix) + u"_";
    key += u"fopn3_description_string";
    std::u16string text;
    appendStringValue(relation, key.c_str(), text);
    sDEObject* polyhedron = input(relation, DE_ID_IN_POLYNET, 0, false);
    if (polyhedron != nullptr) setDescriptionStringArg(text, 0, polyhedron);
    const std::string face = std::to_string(faceOf(rep));
    setStringArg(text, 1, std::u16string(face.begin(), face.end()).c_str());
    writeToOutStream(gtf->out, text.c_str());
    return 1;
}

int textFacet(sDEObject* relation, DEGetTextFacetInfo* gtf) {
    if (G3_FAILS(gtf != 0)) return -1;
    const std::u16string facet = gtf->facet != nullptr ? gtf->facet : u"";
    if (facet == u"type") {
        writeToOutStream(gtf->out, u"face_of_polynet3");
        return 1;
    }
    return facet == u"desc" ? describe(relation, gtf) : 0;
}

int messages(sDEObject* relation, int message, void* argument, DEMessageProc) {
    switch (message) {
        case DE_ID_GET_TEXT_FACET:
            return textFacet(relation, static_cast<DEGetTextFacetInfo*>(argument));
        case DE_ID_ARE_OUTPUTS_EQUAL:
            return areOutputsEqual(static_cast<sDEObject* const*>(argument));
        case DE_ID_SET_POSITION_FROM_PICK_VECTOR:
            return placeOnPick(relation, static_cast<const DEPickList*>(argument));
        case DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS:
            return 1025;
        default:
            return kUnhandled;
    }
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_FACE_OF_POLYNET3);
    r.input(DE_ID_IN_POLYNET, 1, InputKind::Polynet);
    r.output(DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3);
    r.dataSize(sizeof(FaceRep));
    r.element(DE_ID_POSITION, offsetof(FaceRep, face), sizeof(int), codec::indexOrNone);
    r.messages = &messages;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    return r;
}();

}  // namespace

bool register_face_of_polynet3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
