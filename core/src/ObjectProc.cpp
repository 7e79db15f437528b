// The procedure of the root class "object".
#include <ovxde/DETreeRep.h>
#include <ovxde/DEValueText.h>

#include <string>

#include "Activity.h"
#include "Object.h"
#include "Writers.h"

namespace de {
namespace {

// Answers the messages sent to an object of the root class, which concern its label, its state
// bits and its activity. object_proc turns the handle into an Object and passes it with the
// untyped argument to one helper per message; a null object gives -1 there, and an unknown message
// gives 0. Label and state are written as child elements of a tree node and read back one element
// at a time, both directions sharing the same mask and name table for the state.
int copyValue(Object* object, void* argument) {
    if (argument == nullptr) return -1;
    const Object* source = fromHandle(static_cast<sDEObject*>(argument));
    // The old state is overwritten whole: two bits come from the source, two are forced on, and
    // the rest, such as active, end up cleared. The label is not copied.
    object->state = (source->state & (DE_STATE_DEFINED | DE_STATE_INACTIVABLE)) | DE_STATE_NO_DISPLAY |
                    DE_STATE_NO_PICKING;
    return 0;
}

int getLabel(Object* object, void* argument) {
    if (argument == nullptr) return -1;
    writeString(*static_cast<const sDEOutStream*>(argument), object->label.text());
    return 0;
}

// The names of the set bits among the bits written into documents, in
// ascending order, separated by one blank.
std::u16string stateText(uint32_t state) {
    std::u16string text;
    for (int bit = 0; bit < kStateNameCount; ++bit) {
        // A bit without a name is left out, since the text could not express it.
        if ((state & kSerializableStateMask & (1u << bit)) == 0 || kStateNames[bit] == nullptr) continue;
        if (!text.empty()) text += u' ';
        text += kStateNames[bit];
    }
    return text;
}

int insertElement(sDETreeRep* parent, int elementId, const std::u16string& text) {
    sDETreeRep* node = DECreateTreeRep(elementId, text.c_str());
    if (node == nullptr) return -1;
    DEInsertTreeRepChild(parent, node);
    return 0;
}

int serializeValueElements(Object* object, void* argument) {
    if (argument == nullptr) return -1;
    auto* element = static_cast<sDETreeRep*>(argument);
    if (!object->label.empty() && insertElement(element, kLabelElement, object->label.text()) < 0) return -1;
    // Zero bits write no element, so reading such a document back never reaches parseState.
    if ((object->state & kSerializableStateMask) != 0 &&
        insertElement(element, kStateElement, stateText(object->state)) < 0)
        return -1;
    return 0;
}

// A state element replaces the bits written into documents only; the bits
// the engine keeps for itself (defined, active, ...) stay.
int parseState(Object* object, const DEWChar* text) {
    // Null text counts as no bits set and clears the serializable ones.
    uint32_t bits = 0;
    if (text != nullptr) {
        unsigned read = 0;
        // Parsed into a local first, so text that fails leaves the object's state as it was.
        if (DEParseBitset(text, nullptr, kStateNameCount, kStateNames, &read) != 1) return -1;
        bits = read;
    }
    // With mask 0110, state 1010 and parsed bits 0100, the kept part is 1000 and the result 1100.
    object->state = (object->state & ~kSerializableStateMask) | (bits & kSerializableStateMask);
    return 1;
}

// Returns 1 for an element taken, 0 for one this class does not know, -1 on failure.
int parseValueElement(Object* object, void* argument) {
    if (argument == nullptr) return -1;
    const auto* element = static_cast<const sDETreeRep*>(argument);
    switch (element->elementId) {
        case kLabelElement:
            object->label = element->text ? std::u16string(element->text) : std::u16string();
            return 1;
        case kStateElement:
            return parseState(object, element->text);
        default:
            return 0;
    }
}

}  // namespace
}  // namespace de

DE_API int object_proc(sDEObject* object, int message, void* argument) {
    de::Object* o = de::fromHandle(object);
    switch (message) {
        case de::kCopyValue:
            return o ? de::copyValue(o, argument) : -1;
        case de::kGetObjectLabel:
            return o ? de::getLabel(o, argument) : -1;
        case de::kParseValueElement:
            return o ? de::parseValueElement(o, argument) : -1;
        case de::kSerializeValueElements:
            return o ? de::serializeValueElements(o, argument) : -1;
        case de::kSetObjectLabel:
            if (o == nullptr) return -1;
            // A null argument empties the label; other text is copied, so the caller keeps its
            // buffer.
            o->label = argument ? std::u16string(static_cast<const DEWChar*>(argument)) : std::u16string();
            return 1;
        case de::kUpdateActivity:
            return o ? de::updateRelationActivity(o) : -1;
        default:
            return 0;
    }
}
