// The paste_tool class: the tool that places pasted objects. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int paste_tool_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_paste_tool() {
    return registerInterfaceClass(DE_ID_PASTE_TOOL, DE_ID_TOOL, 0, &paste_tool_proc, &baseProc, u"paste-tool.cpp", __LINE__);
}
