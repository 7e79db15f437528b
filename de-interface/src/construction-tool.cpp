// The construction_tool class: a tool offering picks to constructions. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int construction_tool_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_construction_tool() {
    return registerInterfaceClass(DE_ID_CONSTRUCTION_TOOL, DE_ID_TOOL, 0, &construction_tool_proc, &baseProc, u"construction-tool.cpp", __LINE__);
}
