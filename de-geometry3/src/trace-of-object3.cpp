// trace_of_object3: the relation that copies each new value of its object
// into its trace. An optional real works as a pen: copies are taken only
// while its absolute value is within the threshold.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DETreeRep.h>

#include <cmath>
#include <string>

#include "ClassSupport.h"
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "Kernel.h"
#include "Trace.h"
#include "ValueElements.h"

namespace de {

namespace {

struct TraceOfObject3Rep {
    bool thresholdSet;
    double threshold;
};

constexpr double kDefaultThreshold = 0.1;
constexpr int kAcceptedEvents = 0x501;

DEMessageProc baseProc = nullptr;

int base(sDEObject* object, int message, void* argument) {
    return passOn(baseProc, object, message, argument);
}

// The pen: a real object in in_real, or null. Most traces have none: the
// attribute is looked up only when it holds something.
sDEObject* penOf(sDEObject* relation) {
    if (DEGetAttributeElement(relation, DE_ID_IN_REAL, 0) == nullptr) return nullptr;
    return DELookupAttributeElement(relation, DE_ID_IN_REAL, 0, 0, DE_ID_REAL);
}

// Whether the pen is down: the real exists, reads as a finite number and
// lies within the threshold.
bool isPenDown(const MKFunctionTable* mk, sDEObject* pen, double threshold) {
    if (!isDefined(pen)) return false;
    sMKReal* real = construction::existingReal(pen);
    double v = 0.0;
    return real != nullptr && MK(mk, MKGetRealDoubleValue)(real, &v) >= 0 && std::isfinite(v) &&
           std::fabs(v) <= threshold;
}

// The threshold a document member gives a relation with a pen.
void takeDefaultThreshold(sDEObject* relation, TraceOfObject3Rep& rep) {
    const int id = DEGetStringIndex(u"trace_of_object3_threshold_default", 0);
    sDEObject* member = id > 0 ? DEGetMemberByID(DEGetTopOwner(relation), id) : nullptr;
    double value = 0.0;
    if (member == nullptr || DEProcessMessage(member, DE_ID_GET_REAL_DOUBLE_VALUE, &value) != 1 ||
        !std::isfinite(value))
        return;
    rep.thresholdSet = true;
    rep.threshold = std::fabs(value);
}

// The object in an attribute of the relation, dereferenced. References
// derive from no drawn class: an object of the class the attribute usually
// holds, or any other gobject, is taken as it is, and only anything else
// goes through the lookup. The relation reads its trace and its object at
// every step of a drag.
sDEObject* attributeObject(sDEObject* relation, int attribute, int usualClass) {
    sDEObject* element = DEGetAttributeElement(relation, attribute, 0);
    if (element != nullptr && (DEGetClass(element) == usualClass || DEIsA(element, DE_ID_GOBJECT) == 1))
        return element;
    return construction::input(relation, attribute, 0, false);
}

// Whether the object answers query_trace3_source with 1. A point, the
// object of most traces, is not sent the message: its answer is whether a
// relation controls it, read at every step of a drag.
bool isTraceable(sDEObject* object) {
    if (object == nullptr) return false;
    if (DEGetClass(object) == DE_ID_POINT3) return isControlledValue(object);
    return DEProcessMessage(object, DE_ID_QUERY_TRACE3_SOURCE, nullptr) == 1;
}

int operate(sDEObject* relation, TraceOfObject3Rep& rep) {
    sDEObject* trace = attributeObject(relation, DE_ID_OUT_TRACE, DE_ID_TRACE3);
    if (trace == nullptr) return 0;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(mk != 0)) return -1;
    sDEObject* object = attributeObject(relation, DE_ID_IN_OBJECT, DE_ID_POINT3);
    bool ok = isTraceable(object);
    if (ok) {
        sDEObject* pen = penOf(relation);
        if (pen != nullptr && !rep.thresholdSet) takeDefaultThreshold(relation, rep);
        if ((pen == nullptr || isPenDown(mk, pen, rep.threshold)) && pushIntoTrace(trace, object) < 0)
            ok = false;
    }
    setDefined(trace, ok);
    if (G3_FAILS(DENotifyObservers(trace, DE_EVENT_VALUE_CHANGED) >= 0)) return -1;
    return base(relation, DE_ID_OPERATE, nullptr);
}

int parse(sDEObject* relation, TraceOfObject3Rep& rep, sDETreeRep* element) {
    if (element == nullptr || element->elementId != DE_ID_THRESHOLD || element->text == nullptr)
        return base(relation, DE_ID_PARSE_VALUE_ELEMENT, element);
    double value = 0.0;
    if (parseElementDouble(element, &value) == 1 && value >= 0.0) {
        rep.thresholdSet = true;
        rep.threshold = value;
    }
    return 1;
}

int serialize(sDEObject* relation, TraceOfObject3Rep& rep, sDETreeRep* element) {
    if (element != nullptr && rep.thresholdSet && penOf(relation) != nullptr &&
        !insertTextElement(element, DE_ID_THRESHOLD, fixedText(rep.threshold, 8)))
        return -1;
    return base(relation, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
}

// The same object traced with the same pen (both without one counts).
int doesBelongTo(sDEObject* relation, sDEObject* other) {
    sDEObject* otherRelation = other != nullptr ? DEGetControllingRelation(other) : nullptr;
    if (otherRelation == nullptr || DEGetClass(otherRelation) != DE_ID_TRACE_OF_OBJECT3) return 0;
    sDEObject* object = DEGetAttributeElement(relation, DE_ID_IN_OBJECT, 0);
    return object != nullptr && object == DEGetAttributeElement(otherRelation, DE_ID_IN_OBJECT, 0) &&
                   DEGetAttributeElement(relation, DE_ID_IN_REAL, 0) ==
                       DEGetAttributeElement(otherRelation, DE_ID_IN_REAL, 0)
               ? 1
               : 0;
}

int describe(sDEObject* relation, DEGetTextFacetInfo* gtf) {
    if (G3_FAILS(gtf != 0)) return -1;
    if (gtf->facet == nullptr || std::u16string(gtf->facet) != u"desc")
        return base(relation, DE_ID_GET_TEXT_FACET, gtf);
    sDEObject* pen = DEGetAttributeElement(relation, DE_ID_IN_REAL, 0);
    std::u16string text;
    appendStringValue(relation, pen != nullptr ? u"toon3_description_string" : u"too3_description_string", text);
    if (sDEObject* object = DEGetAttributeElement(relation, DE_ID_IN_OBJECT, 0))
        setDescriptionStringArg(text, 0, object);
    if (pen != nullptr) setDescriptionStringArg(text, 1, pen);
    writeToOutStream(gtf->out, text.c_str());
    return 1;
}

bool isExistingReal(sDEObject* object) {
    return object != nullptr && DEIsA(object, DE_ID_REAL) == 1 && construction::existingReal(object) != nullptr;
}

bool isLocal(sDEObject* object) {
    return object != nullptr && DEGetID(object) < 0;
}

// The relation and its trace made in the owner for the picked object (and
// pen), reported to the adder: 2, or -1 when they cannot be made.
int createTrace(DEProcessConstructorInputInfo* pci, sDEObject* object, sDEObject* pen, const DEWChar* prompt) {
    pci->prompt = DEGetStringIndex(prompt, 0);
    sDEObject* relation = DECreateObject(DE_ID_TRACE_OF_OBJECT3, pci->owner, nullptr);
    sDEObject* trace = relation != nullptr ? DECreateObject(DE_ID_TRACE3, pci->owner, nullptr) : nullptr;
    if (G3_FAILS(relation != 0 && trace != 0)) {
        if (relation != nullptr) DEDestroyObject(relation);
        return -1;
    }
    DESetAttribute(relation, DE_ID_IN_OBJECT, 1, &object);
    if (pen != nullptr) DESetAttribute(relation, DE_ID_IN_REAL, 1, &pen);
    DESetAttribute(relation, DE_ID_OUT_TRACE, 1, &trace);
    construction::report(pci->adder, relation);
    construction::report(pci->adder, trace);
    DEProcessMessage(trace, DE_ID_INITIALIZE_CLASSID_TRACE3, object);
    return 2;
}

// The object alone, or the pen first and then the object.
int constructorInput(DEProcessConstructorInputInfo* pci) {
    if (G3_FAILS(pci != 0)) return -1;
    pci->prompt = 0;
    switch (pci->nInput) {
        case 0:
            pci->prompt = DE_ID_TRACE_OF_OBJECT3;
            return 1;
        case 1: {
            sDEObject* entry = pci->input != nullptr ? pci->input[0] : nullptr;
            sDEObject* picked = entry != nullptr ? DEDereference(entry) : nullptr;
            if (!isLocal(picked)) return 0;
            if (isTraceable(picked)) return createTrace(pci, entry, nullptr, u"too3_trace_of_x_string");
            if (!isExistingReal(picked)) return 0;
            pci->prompt = DEGetStringIndex(u"too3_trace_controlled_by_x_string", 0);
            return 1;
        }
        case 2: {
            if (pci->input == nullptr || pci->input[0] == nullptr || pci->input[1] == nullptr) return 0;
            sDEObject* pen = DEDereference(pci->input[0]);
            sDEObject* object = DEDereference(pci->input[1]);
            if (!isLocal(object) || !isExistingReal(pen) || !isTraceable(object)) return 0;
            return createTrace(pci, pci->input[1], pci->input[0], u"too3_of_x_string");
        }
        default:
            return 0;
    }
}

int proc(sDEObject* object, int message, void* argument) {
    auto* rep = object != nullptr ? repOf<TraceOfObject3Rep>(object, DE_ID_TRACE_OF_OBJECT3) : nullptr;
    // Operating, the message of every step of a drag, is answered first.
    if (message == DE_ID_OPERATE) {
        if (G3_FAILS(rep != 0)) return -1;
        return operate(object, *rep);
    }
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            if (G3_FAILS(rep != 0)) return -1;
            rep->thresholdSet = false;
            rep->threshold = kDefaultThreshold;
            break;
        case DE_ID_COPY_VALUE: {
            auto* source = static_cast<sDEObject*>(argument);
            auto* sourceRep =
                source != nullptr ? repOf<TraceOfObject3Rep>(source, DE_ID_TRACE_OF_OBJECT3) : nullptr;
            if (G3_FAILS(source != 0) || G3_FAILS(rep != 0 && sourceRep != 0)) return -1;
            *rep = *sourceRep;
            break;
        }
        case DE_ID_CREATE_LINKS:
            DELinkOutputAttribute(object, DE_ID_OUT_TRACE);
            DELinkInputAttribute(object, DE_ID_IN_OBJECT);
            DELinkInputAttribute(object, DE_ID_IN_REAL);
            break;
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* info = static_cast<DEQueryAcceptAttributeInfo*>(argument);
            if (info != nullptr && info->size == 1 &&
                (info->attributeId == DE_ID_IN_OBJECT || info->attributeId == DE_ID_IN_REAL ||
                 info->attributeId == DE_ID_OUT_TRACE))
                return 1;
            break;
        }
        case DE_ID_PARSE_VALUE_ELEMENT:
            if (G3_FAILS(rep != 0)) return -1;
            return parse(object, *rep, static_cast<sDETreeRep*>(argument));
        case DE_ID_SERIALIZE_VALUE_ELEMENTS:
            if (G3_FAILS(rep != 0)) return -1;
            return serialize(object, *rep, static_cast<sDETreeRep*>(argument));
        case DE_ID_DOES_BELONG_TO:
            return doesBelongTo(object, static_cast<sDEObject*>(argument));
        case DE_ID_GET_TEXT_FACET:
            return describe(object, static_cast<DEGetTextFacetInfo*>(argument));
        case DE_ID_PROCESS_CONSTRUCTOR_INPUT:
            return constructorInput(static_cast<DEProcessConstructorInputInfo*>(argument));
        case DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS:
            return kAcceptedEvents;
        default:
            break;
    }
    return base(object, message, argument);
}

}  // namespace

bool register_trace_of_object3() {
    return registerClassWithBase(DE_ID_TRACE_OF_OBJECT3, DE_ID_OBJECT, static_cast<int>(sizeof(TraceOfObject3Rep)),
                                 &proc, &baseProc);
}

}  // namespace de
