// Small tools shared by the base module's sources: kernel functions by name,
// text streams appending to a wide string.
#ifndef OVXBASE_SRC_BASESUPPORT_H
#define OVXBASE_SRC_BASESUPPORT_H

#include <ovxde/DEConsole.h>
#include <ovxde/DEMathKernel.h>
#include <ovxde/DEObject.h>
#include <ovxde/DETreeRep.h>
#include <ovxmk/MKExpressions.h>
#include <ovxmk/MKReals.h>
#include <ovxmk/MKSubsets.h>
#include <ovxmk/MKTypes.h>

#include <charconv>
#include <string>

namespace de {

// The kernel function of a slot, or null while no kernel is loaded.
template <class Function>
Function kernelFunction(int slot) {
    const MKFunctionTable* table = DEGetMathKernelInstance();
    return table != nullptr ? DEMathKernelFunction<Function>(table, slot) : nullptr;
}
#define OVX_MK(name) ::de::kernelFunction<decltype(&::name)>(MK_SLOT_##name)

// Write callback of text streams: appends to the std::u16string at user.
inline void appendTextCallback(void* user, const DEWChar* text, int count) {
    if (user != nullptr && text != nullptr && count > 0)
        static_cast<std::u16string*>(user)->append(text, static_cast<size_t>(count));
}

// A stream (and the same as a kernel text sink) appending to its text.
class TextStream {
public:
    TextStream() = default;
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;

    sDEOutStream* stream() { return &out; }
    MKTextSink* sink() { return &kernelOut; }

    std::u16string text;

private:
    sDEOutStream out{&appendTextCallback, &text};
    MKTextSink kernelOut{&appendTextCallback, &text};
};

// "%d" without the locale.
inline std::u16string decimalText(long long value) {
    char buffer[24];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::u16string(buffer, result.ptr);
}

inline bool isDefined(sDEObject* object) {
    return DECheckObjectStateBits(object, DE_STATE_DEFINED, DE_STATE_DEFINED) == 1;
}

inline void setDefined(sDEObject* object, bool defined) {
    DESetObjectStateBits(object, DE_STATE_DEFINED, defined ? DE_STATE_DEFINED : 0u);
}

inline int notifyValueChanged(sDEObject* object) {
    return DENotifyObservers(object, DE_EVENT_VALUE_CHANGED);
}

// The messages of a class standing for the object of its target attribute:
// create_links observes that object, a value change of it reaches the class's
// own observers, an activity change updates its primitive activity. True when
// the message is answered here (with answer); false when it goes on.
inline bool handleTargetLinks(sDEObject* object, int message, void* argument, int& answer) {
    switch (message) {
        case DE_ID_CREATE_LINKS:
            if (sDEObject* target = DEGetAttributeElement(object, DE_ID_TARGET, 0))
                DERegisterObserverInSubject(object, target, DE_EVENT_VALUE_CHANGED, DE_ACTION_NOTIFY);
            return false;
        case DE_ID_NOTIFY_SUBJECT_VALUE_CHANGED:
            if (argument == nullptr || argument != DEGetAttributeElement(object, DE_ID_TARGET, 0))
                return false;
            notifyValueChanged(object);
            answer = 0;
            return true;
        case DE_ID_NOTIFY_ACTIVITY_CHANGED:
            if (sDEObject* target = DEGetAttributeElement(object, DE_ID_TARGET, 0))
                DEUpdatePrimitiveActivity(target);
            return false;
        default:
            return false;
    }
}

// Writes the whole text to a stream in one write (nothing for an empty text).
inline void writeText(sDEOutStream* out, const std::u16string& text) {
    if (out != nullptr && out->write != nullptr && !text.empty())
        out->write(out->user, text.c_str(), static_cast<int>(text.size()));
}

// Value elements added in order in front of an object element's children.
class ElementList {
public:
    ElementList() = default;
    ElementList(const ElementList&) = delete;
    ElementList& operator=(const ElementList&) = delete;
    ~ElementList() {
        if (first != nullptr) DEDestroyTreeRep(first);
    }

    // false when the node cannot be made.
    bool add(int elementId, const std::u16string& text) {
        sDETreeRep* node = DECreateTreeRep(elementId, text.c_str());
        if (node == nullptr) return false;
        (last != nullptr ? last->next : first) = node;
        last = node;
        return true;
    }
    // Moves the list into the element; 0, or -1 for a null element.
    int insertInto(sDETreeRep* element) {
        if (element == nullptr) return -1;
        if (first != nullptr) DEInsertTreeRepChild(element, first);
        first = last = nullptr;
        return 0;
    }

private:
    sDETreeRep* first = nullptr;
    sDETreeRep* last = nullptr;
};

}  // namespace de

#endif
