// The tview class: a text view showing its input in_text, the text object.
// Every other message goes to its base class.
#include "InterfaceClasses.h"
#include "InterfaceSupport.h"

namespace {

DEMessageProc baseProc = nullptr;

int tview_proc(sDEObject* object, int message, void* argument) {
    const int answer = de::oneInputAttribute(object, message, argument, DE_ID_IN_TEXT, u"tview.cpp");
    if (answer != 0) return answer;
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_tview() {
    return registerInterfaceClass(DE_ID_TVIEW, DE_ID_VIEW, 0, &tview_proc, &baseProc, u"tview.cpp", __LINE__);
}
