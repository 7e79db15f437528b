// The coordinates_tool class: a constructor, held by a construction tool,
// that labels a picked object with its coordinates or its equation.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DETextKit.h>
#include <ovxgeometry3/DEConstructions3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEInputEvents.h>

#include <string>

#include "InterfaceClasses.h"
#include "InterfaceSupport.h"

namespace {

// Makes a label for one picked object in answer to constructor input. constructorInput asks the
// object for its coordinates facet, sets the matching prompt and lets makeCoordinatesLabel create
// a label relation and a label, which are reported through the adder of the record. Without input
// it only prompts, and an object without such a facet is refused. The tool keeps no data between
// messages.
DEMessageProc baseProc = nullptr;

constexpr int kAcceptedEvents = 1281;

bool isA(sDEObject* object, int classId) { return object != nullptr && DEIsA(object, classId) > 0; }

int promptFor(sDEObject* object) {
    // Points and vectors have coordinates, a line has several equations, and whatever else offers
    // the facet is described by a single equation.
    const DEWChar* key = isA(object, DE_ID_POINT3) || isA(object, DE_ID_VECTOR3) ? u"ct_coordinates_of_x_string"
                         : isA(object, DE_ID_LINE3)                           ? u"ct_equations_of_x_string"
                                                                              : u"ct_equation_of_x_string";
    return DEGetStringIndex(key, 1);
}

// The label of object showing the facet, offset from its anchor.
int makeCoordinatesLabel(DEProcessConstructorInputInfo* pci, sDEObject* object, const std::u16string& facet) {
    // The object names the relation class that suits it, so no table of classes is needed here.
    const int labelClass = DEProcessMessage(object, DE_ID_GET_LABEL_RELATION_CLASS, nullptr);
    if (DEFailsHere(labelClass > 0, u"coordinates-tool.cpp", __LINE__, u"labelClass != 0")) return -1;
    sDEObject* relation = DECreateObject(labelClass, pci->owner, nullptr);
    sDEObject* label = relation != nullptr ? DECreateObject(DE_ID_GLABEL, pci->owner, nullptr) : nullptr;
    if (relation == nullptr || label == nullptr) {
        // Nothing has been reported yet, so a relation left without its label has to be destroyed
        // here.
        if (relation != nullptr) DEDestroyObject(relation);
        return -1;
    }
    DESetAttribute(relation, DE_ID_IN_OBJECT, 1, &object);
    DESetAttribute(relation, DE_ID_IN_TARGET, 1, &object);
    DESetAttribute(relation, DE_ID_OUT_LABEL, 1, &label);
    // The relation must be reported before the label: processInput of the construction tool takes
    // the first reported object as the relation to link and operate.
    de::report(pci->adder, relation);
    de::report(pci->adder, label);
    if (pci->event != nullptr && pci->event->picks != nullptr)
        DEProcessMessage(relation, DE_ID_MOVE_LABEL_ANCHOR, pci->event->picks);
    // Comes after the attributes and the anchor are set, so that the links and the first
    // computation use them.
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    if (sTKHandle* text = de::getTextHandle(label)) {
        const std::u16string markup = u"<zkobject index=0 facet=" + facet + u" precision=1 approx=1></zkobject>";
        TKTextParse(text, markup.c_str());
    }
    DELabelOffsetInfo offset{0.4, -0.4};
    DEProcessMessage(label, DE_ID_SET_LABEL_OFFSET, &offset);
    // The highest rank the construction tool looks for: it asks no further member after this
    // answer.
    return 2;
}

int constructorInput(DEProcessConstructorInputInfo* pci) {
    if (pci == nullptr) return -1;
    // Cleared first, so a refusal leaves no prompt from an earlier answer.
    pci->prompt = 0;
    // Nothing is picked yet: the answer 1 carries just the prompt of the tool.
    if (pci->nInput <= 0) {
        pci->prompt = DE_ID_COORDINATES_TOOL;
        return 1;
    }
    if (pci->nInput > 1 || pci->input == nullptr) return 0;
    sDEObject* object = DEDereference(pci->input[0]);
    if (object == nullptr) return 0;
    de::TextSink facet;
    // Refused before the prompt is set and before anything is created, so there is nothing to
    // undo.
    if (DEProcessMessage(object, DE_ID_GET_COORDINATES_FACET, facet.stream()) <= 0 || facet.text.empty()) return 0;
    pci->prompt = promptFor(object);
    return makeCoordinatesLabel(pci, object, facet.text);
}

int coordinates_tool_proc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS:
            return kAcceptedEvents;
        case DE_ID_PROCESS_CONSTRUCTOR_INPUT:
            return constructorInput(static_cast<DEProcessConstructorInputInfo*>(argument));
        default:
            return baseProc(object, message, argument);
    }
}

}  // namespace

bool de::register_coordinates_tool() {
    // The instance size is 0 because the procedure reads no data part.
    return registerInterfaceClass(DE_ID_COORDINATES_TOOL, DE_ID_OBJECT, 0, &coordinates_tool_proc, &baseProc,
                                  u"coordinates-tool.cpp", __LINE__);
}
