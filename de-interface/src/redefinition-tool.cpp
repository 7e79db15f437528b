// The redefinition_tool class: the tool that redefines a construction. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int redefinition_tool_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_redefinition_tool() {
    return registerInterfaceClass(DE_ID_REDEFINITION_TOOL, DE_ID_TOOL, 0, &redefinition_tool_proc, &baseProc, u"redefinition-tool.cpp", __LINE__);
}
