// The expression_tool class: the tool that edits expressions. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int expression_tool_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_expression_tool() {
    return registerInterfaceClass(DE_ID_EXPRESSION_TOOL, DE_ID_TOOL, 0, &expression_tool_proc, &baseProc, u"expression-tool.cpp", __LINE__);
}
