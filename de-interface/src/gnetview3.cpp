// The gnetview3 class: a view of the net of one polyhedron, its input
// target_polynet. Every other message goes to the view class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int gnetview3_proc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_CREATE_LINKS:
            DELinkInputAttribute(object, DE_ID_TARGET_POLYNET);
            break;
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* query = static_cast<const DEQueryAcceptAttributeInfo*>(argument);
            if (DEFailsHere(query != nullptr, u"gnetview3.cpp", __LINE__, u"qaa != 0")) return -1;
            if (query->attributeId == DE_ID_TARGET_POLYNET && query->size == 1) return 1;
            break;
        }
        default:
            break;
    }
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_gnetview3() {
    return registerInterfaceClass(DE_ID_GNETVIEW3, DE_ID_VIEW, 0, &gnetview3_proc, &baseProc, u"gnetview3.cpp", __LINE__);
}
