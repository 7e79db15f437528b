// The tool class: the base class of the tools. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int tool_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_tool() {
    return registerInterfaceClass(DE_ID_TOOL, DE_ID_OBJECT, 0, &tool_proc, &baseProc, u"tool.cpp", __LINE__);
}
