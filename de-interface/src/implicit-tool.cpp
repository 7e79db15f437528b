// The implicit_tool class: the tool that creates implicit objects. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int implicit_tool_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_implicit_tool() {
    return registerInterfaceClass(DE_ID_IMPLICIT_TOOL, DE_ID_TOOL, 0, &implicit_tool_proc, &baseProc, u"implicit-tool.cpp", __LINE__);
}
