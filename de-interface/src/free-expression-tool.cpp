// The free_expression_tool class: the tool that drops a formula label into a view. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int free_expression_tool_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_free_expression_tool() {
    return registerInterfaceClass(DE_ID_FREE_EXPRESSION_TOOL, DE_ID_TOOL, 0, &free_expression_tool_proc, &baseProc, u"free-expression-tool.cpp", __LINE__);
}
