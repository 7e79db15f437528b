// The arrow_tool class: the selection and manipulation tool. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int arrow_tool_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_arrow_tool() {
    return registerInterfaceClass(DE_ID_ARROW_TOOL, DE_ID_TOOL, 0, &arrow_tool_proc, &baseProc, u"arrow-tool.cpp", __LINE__);
}
