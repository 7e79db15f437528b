// conic_by_quadric_and_plane3: the section of a quadric by a plane.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DEValues.h>

#include "BaseServices.h"
#include "ConicConstructions.h"
#include "Geometry3Classes.h"

namespace de {

namespace {

using namespace construction;

// Cuts a quadric with a plane and keeps the section as a conic with its own plane and type.
// compute writes into the handles held by the output object, then stores the type: 7 for a sphere,
// otherwise whatever affineConicType finds. The incidence functions use the two inputs, and
// messages adds a text facet that names the section after the kind of quadric.
Computed compute(ConstructionInputs& in) {
    DEQuadric3Info quadric{};
    DEConic3Info out{};
    auto* plane = static_cast<sMKPlane3*>(handleOf(in.objects[1]));
    if (plane == nullptr || DEProcessMessage(in.objects[0], DE_ID_GET_QUADRIC3_INFO, &quadric) < 0 ||
        quadric.quadric == nullptr || DEProcessMessage(in.output, DE_ID_GET_CONIC3_INFO, &out) < 0 ||
        out.conic == nullptr || out.plane == nullptr)
        return Computed::Undefined;
    // The section has to be written first, because its plane is then read back from it. An answer
    // of 0 from the section call already means Undefined, while the plane call fails only on a
    // negative one.
    if (MK(in.mk, MKGetConicByQuadricAndPlane3)(quadric.quadric, plane, out.conic) <= 0 ||
        MK(in.mk, MKGetPlaneOfConic3)(out.conic, out.plane) < 0)
        return Computed::Undefined;
    // A sphere's section is a circle.
    storeConicType(in.output, quadric.type == 4 ? 7 : affineConicType(in.mk, out.conic));
    return Computed::Defined;
}

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    sDEObject* quadric = input(relation, DE_ID_IN_QUADRIC, 0, true);
    sDEObject* plane = input(relation, DE_ID_IN_PLANE, 0, true);
    if (quadric == nullptr || plane == nullptr) return -1;
    if (isOneOf(other, {quadric, plane})) return 1;
    // The section is part of both inputs, so whatever contains the plane or the quadric contains
    // it too. Only a 1 settles the matter here; a 0 or a failure falls through to the test for
    // conics.
    if (DEProcessMessage(plane, DE_ID_DOES_BELONG_TO, other) == 1 ||
        DEProcessMessage(quadric, DE_ID_DOES_BELONG_TO, other) == 1)
        return 1;
    if (DEIsA(other, DE_ID_CONIC3) != 1) return 0;
    // A conic on both the plane and the quadric is this section.
    for (sDEObject* carrier : {plane, quadric}) {
        const int answer = DEProcessMessage(other, DE_ID_DOES_BELONG_TO, carrier);
        if (answer < 0) return -1;
        if (answer == 0) return 0;
    }
    return 1;
}

// What lies on both the quadric and the plane lies on the section, so the common objects are
// reported as they are.
int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    std::vector<sDEObject*> common;
    if (findObjectsOnBoth(common, input(relation, DE_ID_IN_QUADRIC, 0, false),
                          input(relation, DE_ID_IN_PLANE, 0, false)) < 0)
        return -1;
    for (sDEObject* object : common) report(os, object);
    return 0;
}

// "implicit_def": the text naming a section of the quadric's kind, e.g.
// "conic_by_sphere3_and_plane3_implicit_string".
int implicitDefinition(sDEObject* relation, DEGetTextFacetInfo* gtf) {
    sDEObject* quadric = input(relation, DE_ID_IN_QUADRIC, 0, true, DE_ID_QUADRIC3);
    std::u16string key = u"conic_by_";
    // The quadric's own type facet becomes the middle of the key: sphere3 gives the example above.
    // Without a quadric or a facet the answer is 0 and nothing is written.
    if (quadric == nullptr || !appendTextFacet(quadric, u"type", key)) return 0;
    key += u"_and_plane3_implicit_string";
    std::u16string text;
    if (!g3::appendStringValue(relation, key.c_str(), text)) return 0;
    writeToOutStream(gtf->out, text.c_str());
    return 1;
}

int messages(sDEObject* object, int message, void* argument, DEMessageProc) {
    // The argument is cast only once the message is known, since its type depends on the message.
    if (message != DE_ID_GET_TEXT_FACET) return kUnhandled;
    auto* gtf = static_cast<DEGetTextFacetInfo*>(argument);
    if (G3_FAILS(gtf != 0)) return -1;
    // Other facets, or none at all, are left unhandled instead of being answered with a failure.
    if (gtf->facet == nullptr || std::u16string(gtf->facet) != u"implicit_def") return kUnhandled;
    return implicitDefinition(object, gtf);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_CONIC_BY_QUADRIC_AND_PLANE3);
    r.input(DE_ID_IN_QUADRIC, 1, InputKind::Quadric);
    r.input(DE_ID_IN_PLANE, 1, InputKind::Plane);
    r.output(DE_ID_OUT_CONIC, DE_ID_CONIC3);
    r.prompts(u"cbqap3_conic_by_x_string", u"cbqap3_and_x_string");
    r.descriptionKey = u"cbqap3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.getObjectsOn = &objectsOn;
    r.messages = &messages;
    // implicitDefinition assembles these keys at run time, so they cannot be found by searching
    // for their use. A new quadric type facet needs its own key here.
    r.keys({u"conic_by_sphere3_and_plane3_implicit_string", u"conic_by_cone3_and_plane3_implicit_string",
            u"conic_by_cylinder3_and_plane3_implicit_string",
            u"conic_by_one_plane_quadric3_and_plane3_implicit_string",
            u"conic_by_quadric3_and_plane3_implicit_string"});
    return r;
}();

}  // namespace

bool register_conic_by_quadric_and_plane3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
