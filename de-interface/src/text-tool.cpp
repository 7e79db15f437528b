// The text_tool class: the tool that edits label and text-view text in place. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int text_tool_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_text_tool() {
    return registerInterfaceClass(DE_ID_TEXT_TOOL, DE_ID_TOOL, 0, &text_tool_proc, &baseProc, u"text-tool.cpp", __LINE__);
}
