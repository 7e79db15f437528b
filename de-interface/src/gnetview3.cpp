// The gnetview3 class: a view of the net of one polyhedron, its input
// target_polynet. Every other message goes to the view class.
#include "InterfaceClasses.h"
#include "InterfaceSupport.h"

namespace {

DEMessageProc baseProc = nullptr;

int gnetview3_proc(sDEObject* object, int message, void* argument) {
    const int answer = de::oneInputAttribute(object, message, argument, DE_ID_TARGET_POLYNET, u"gnetview3.cpp");
    if (answer != 0) return answer;
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_gnetview3() {
    return registerInterfaceClass(DE_ID_GNETVIEW3, DE_ID_VIEW, 0, &gnetview3_proc, &baseProc, u"gnetview3.cpp", __LINE__);
}
