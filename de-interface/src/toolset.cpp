// The tool set class: a group of tools in a tool bar, with its caption and
// button picture.
#include <ovxinterface/DETools.h>

#include "InterfaceClasses.h"

namespace de {

namespace {

DEMessageProc baseProc = nullptr;

// Looks at element 0 only and gives null when it is absent or of another class, so callers can use
// the result without a class check of their own.
sDEObject* elementOfClass(sDEObject* toolset, int attribute, int classId) {
    sDEObject* element = DEGetAttributeElement(toolset, attribute, 0);
    return element != nullptr && DEIsA(element, classId) > 0 ? element : nullptr;
}

int dispatch(sDEObject* toolset, int message, void* argument) {
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            // The tool set counts as defined from its creation on. The break still hands the
            // message to the base class.
            DESetObjectStateBits(toolset, DE_STATE_DEFINED, DE_STATE_DEFINED);
            break;
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* info = static_cast<const DEQueryAcceptAttributeInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"toolset.cpp", __LINE__, u"qaa != 0")) return -1;
            // Tools are accepted in any number, but caption and picture only as a single element.
            // A size of 2 for either goes to the base class to decide.
            if (info->attributeId == DE_ID_TOOLS) return 1;
            if ((info->attributeId == DE_ID_TOOLSET_STRING || info->attributeId == DE_ID_TOOLSET_BITMAP) &&
                info->size == 1)
                return 1;
            break;
        }
        case DE_ID_GET_TOOLSET_INFO: {
            auto* info = static_cast<DEToolsetInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"toolset.cpp", __LINE__, u"info != 0")) return -1;
            // A missing caption or picture is no error: its pointer is null and the answer is
            // still 0.
            info->string = elementOfClass(toolset, DE_ID_TOOLSET_STRING, DE_ID_STRING);
            info->bitmap = elementOfClass(toolset, DE_ID_TOOLSET_BITMAP, DE_ID_BITMAP);
            return 0;
        }
        default:
            break;
    }
    return baseProc(toolset, message, argument);
}

int toolset_proc(sDEObject* object, int message, void* argument) {
    try {
        // Without an object there is nothing to dispatch on, so the base class answers.
        if (object == nullptr) return baseProc(object, message, argument);
        return dispatch(object, message, argument);
    } catch (...) {
        return -1;
    }
}

}  // namespace

bool register_toolset() {
    // The data size is 0 because the tool set keeps everything in its attributes.
    return registerInterfaceClass(DE_ID_TOOLSET, DE_ID_OBJECT, 0, &toolset_proc, &baseProc, u"toolset.cpp",
                                  __LINE__);
}

}  // namespace de
