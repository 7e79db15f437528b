// The gnetview3 class: a view of the unfolded net of one polyhedron, its
// input target_polynet, laid flat and turned to fit the view. Every other
// message goes to the view class.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DEValues.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DERendering.h>

#include <string>
#include <string_view>

#include "InterfaceClasses.h"
#include "InterfaceSupport.h"
#include "RenderPasses.h"

namespace {

DEMessageProc baseProc = nullptr;

bool fails(bool condition, int line, const DEWChar* text) {
    return DEFailsHere(condition, u"gnetview3.cpp", line, text) != 0;
}

// The facet "the_type_label": the view's kind, as the string tables name it.
int typeLabel(sDEObject* view, DEGetTextFacetInfo* facet) {
    std::u16string text;
    if (!de::appendStringValue(view, u"this_gnetview3_string", text)) return 0;
    if (facet->out != nullptr && facet->out->write != nullptr)
        facet->out->write(facet->out->user, text.data(), static_cast<int>(text.size()));
    return 1;
}

int gnetview3_proc(sDEObject* object, int message, void* argument) {
    const int answer = de::oneInputAttribute(object, message, argument, DE_ID_TARGET_POLYNET, u"gnetview3.cpp");
    if (answer != 0) return answer;
    switch (message) {
        case DE_ID_GET_TEXT_FACET: {
            auto* gtf = static_cast<DEGetTextFacetInfo*>(argument);
            if (fails(gtf != nullptr, __LINE__, u"gtf != 0")) return -1;
            if (gtf->facet != nullptr && std::u16string_view(gtf->facet) == u"the_type_label")
                return typeLabel(object, gtf);
            break;
        }
        case DE_ID_GLRENDER_VIEW: {
            auto* rv = static_cast<const DEGlrenderViewInfo*>(argument);
            if (fails(rv != nullptr, __LINE__, u"rv != 0")) return -1;
            // Without a defined polyhedron nothing is drawn: the page's paper
            // stays visible, and the view counts as drawn.
            sDEObject* target = DELookupAttributeElement(object, DE_ID_TARGET_POLYNET, 0, 1, DE_ID_POLYNET3);
            if (target == nullptr) return 0;
            return de::renderGNetView3(object, target, rv) ? 1 : -1;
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
