// The coordinates_tool class: a constructor of coordinate labels, held by construction tools. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int coordinates_tool_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_coordinates_tool() {
    return registerInterfaceClass(DE_ID_COORDINATES_TOOL, DE_ID_OBJECT, 0, &coordinates_tool_proc, &baseProc, u"coordinates-tool.cpp", __LINE__);
}
