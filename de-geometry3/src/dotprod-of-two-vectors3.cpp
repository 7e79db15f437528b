// dotprod_of_two_vectors3: the dot product of two vectors, shown by a label
// fixed in the view.
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <string>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "MeasureConstructions.h"

namespace de {

namespace {

using namespace construction;

// Computes the dot product of two vectors into a real number and labels it. compute gets each
// vector's kernel handle through kernelVector, which turns a missing or unreadable vector into
// null, and reports to measured whether a value exists. Apart from this, messages logs the kind of
// pick on constructor input before the usual handling goes on, and belongsTo compares two such
// measures by means of kRow.
sMKVector3* kernelVector(sDEObject* vector) {
    DEVector3Info info{};
    return vector != nullptr && DEProcessMessage(vector, DE_ID_GET_VECTOR3_INFO, &info) >= 0 ? info.vec : nullptr;
}

Computed compute(ConstructionInputs& in) {
    auto* real = static_cast<sMKReal*>(handleOf(in.output));
    sMKVector3* u = kernelVector(in.objects[0]);
    sMKVector3* v = kernelVector(in.objects[1]);
    // The null tests come first, so the kernel is called with three valid handles or not at all.
    // Its return value is a status; the product goes into real.
    const bool ok =
        real != nullptr && u != nullptr && v != nullptr && MK(in.mk, MKGetDotProductOfTwoVectors3)(u, v, real) > 0;
    return measured(in, ok ? kRealExists : kRealUndefined, {0, 0, 0});
}

int place(Placement& placement) {
    return placeValueLabel(placement, nullptr, u"expression_label_string");
}

// Every constructor input names the kind of the chosen pick entry on the
// console, pointer moves included.
int logPickKind(const DEProcessConstructorInputInfo* pci) {
    // A null argument becomes a null event here, so the check below covers both cases.
    const DEProcessInputEventInfo* event = pci != nullptr ? pci->event : nullptr;
    if (G3_FAILS(event != 0)) return -1;
    const DEPickList* pv = event->picks;
    if (G3_FAILS(pv != 0)) return -1;
    // Valid indices run from 0 to count - 1: with 3 entries, 2 passes and 3 returns -1.
    const int pickID = pci->pickIndex;
    if (G3_FAILS(pickID >= 0 && pickID < pv->count) || pv->items == nullptr) return -1;
    const std::string kind = std::to_string(pv->items[pickID].kind);
    // Digits and a minus sign are plain ASCII, so widening char by char is enough.
    writeConsoleLine(DEDebug, u"PickType = " + std::u16string(kind.begin(), kind.end()));
    return 0;
}

// Declared ahead because kRow needs its address while its body needs kRow.
int belongsTo(sDEObject* relation, sDEObject* other);

int messages(sDEObject*, int message, void* argument, DEMessageProc) {
    if (message == DE_ID_PROCESS_CONSTRUCTOR_INPUT) {
        if (logPickKind(static_cast<DEProcessConstructorInputInfo*>(argument)) < 0) return -1;
        // Logging must not consume the input: kUnhandled leaves the message to the normal
        // handling.
        return kUnhandled;
    }
    if (message == DE_ID_GET_OBJECTS_ON) return 0;
    return answerTypeFacet(message, argument, u"expression");
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_DOTPROD_OF_TWO_VECTORS3);
    r.input(DE_ID_IN_VECTORS, 2, InputKind::Vector);
    r.output(DE_ID_OUT_REAL, DE_ID_REAL);
    r.prompts(u"dpotv3_dotprod_of_x_string", u"dpotv3_and_x_string");
    r.descriptionKey = u"dpotv3_description_string";
    r.acceptedEvents = 1921;
    // The same vector may be picked twice: (3, 4, 0) with itself gives 25, its squared length.
    r.repeatsAllowed = true;
    r.compute = &compute;
    r.computeIncomplete = true;
    r.place = &place;
    r.doesBelongTo = &belongsTo;
    r.messages = &messages;
    return r;
}();

int belongsTo(sDEObject* relation, sDEObject* other) {
    return isSameMeasure(kRow, relation, other);
}

}  // namespace

bool register_dotprod_of_two_vectors3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
