// The tview class: a text view, a box of rich text on a page (a construction
// history is such a text). Its data part is its default font, taken from
// the application's settings when the view is placed in a document.
#include <ovxbase/DEHelpers.h>
#include <ovxinterface/DERendering.h>
#include <ovxinterface/DESettings.h>
#include <ovxinterface/DEViews.h>

#include <cstring>
#include <string>

#include "InterfaceClasses.h"
#include "InterfaceSupport.h"
#include "RenderPasses.h"

namespace {

DEMessageProc baseProc = nullptr;

bool fails(bool condition, int line, const DEWChar* text) {
    return DEFailsHere(condition, u"tview.cpp", line, text) != 0;
}

// The data part of a view is the font itself. The view owns the family string in it, and setFamily
// is the one place that replaces or frees it.
DEFontInfo* fontOf(sDEObject* view) {
    return static_cast<DEFontInfo*>(DEGetRep(view, DE_ID_TVIEW));
}

// The family becomes a copy of family (which may be the current one).
void setFamily(DEFontInfo* font, const DEWChar* family) {
    // The copy is made before the old string is deleted. In the other order, passing the current
    // family would read freed memory. A null family just frees the string and leaves null.
    DEWChar* copy = nullptr;
    if (family != nullptr) {
        const std::size_t length = std::char_traits<char16_t>::length(family);
        copy = new DEWChar[length + 1];
        // The extra element copies the terminating zero as well.
        std::memcpy(copy, family, (length + 1) * sizeof(DEWChar));
    }
    delete[] font->family;
    font->family = copy;
}

// The settings' text font, when the top owner of the new owner has both values.
void takeDefaultFont(sDEObject* view, sDEObject* owner) {
    // Each early return leaves the view's font as it was; a view without an owner has no settings
    // to ask.
    sDEObject* top = owner != nullptr ? DEGetTopOwner(owner) : nullptr;
    if (top == nullptr) return;
    DESettingsIntValueInfo point{u"app_settings/text_font/font_point", 0};
    DESettingsStringValueInfo family{u"app_settings/text_font/font_family", nullptr};
    // Both values must be answered with 1, so a font is never made of one setting and one
    // leftover.
    if (DEProcessMessage(top, DE_ID_GET_SETTINGS_INT_VALUE, &point) != 1 ||
        DEProcessMessage(top, DE_ID_GET_SETTINGS_STRING_VALUE, &family) != 1)
        return;
    // The cast only fits the field's type: the handler of DE_ID_SET_DEFAULT_FONT copies the string
    // and does not write to it.
    DEFontInfo font{const_cast<DEWChar*>(family.value), point.value, 0};
    DEProcessMessage(view, DE_ID_SET_DEFAULT_FONT, &font);
}

// Fills the base view's part first, then the text and the font. Answers 1 with a text, 0 without
// one and -1 when the base class fails. The family pointer is shared with the view, so it holds
// only until the font is next changed or the view is destroyed.
int getTViewInfo(sDEObject* view, DEFontInfo* font, DETViewInfo* info) {
    *info = DETViewInfo{};
    const int status = baseProc(view, DE_ID_GET_VIEW_INFO, &info->view);
    if (fails(status >= 0, __LINE__, u"s >= 0")) return -1;
    info->inText = DELookupAttributeElement(view, DE_ID_IN_TEXT, 0, 1, DE_ID_TEXT);
    info->font = *font;
    return info->inText != nullptr ? 1 : 0;
}

int render(sDEObject* view, const DEGlrenderViewInfo* rv) {
    // Only done when there is no pick list, so a picking pass does not update the text.
    if (rv->picks == nullptr) {
        // A history brings itself up to date before it is drawn.
        if (sDEObject* text = DEGetAttributeElement(view, DE_ID_IN_TEXT, 0))
            DEProcessMessage(text, DE_ID_UPDATE_HISTORY_DATA, nullptr);
    }
    return de::renderTView(view, rv) ? 0 : -1;
}

int dispatch(sDEObject* view, int message, void* argument) {
    DEFontInfo* font = view != nullptr ? fontOf(view) : nullptr;
    // With no view or no data part there is no font to work on, and the base class answers alone.
    if (font == nullptr) return baseProc(view, message, argument);
    // Any answer but 0 settles the message here; 0 lets it go on to the switch.
    if (const int answer = de::oneInputAttribute(view, message, argument, DE_ID_IN_TEXT, u"tview.cpp"))
        return answer;
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            *font = DEFontInfo{nullptr, 0, 0};
            break;
        case DE_ID_NOTIFY_DESTRUCTION:
            // Frees the family and leaves null behind, before the base class sees the destruction.
            setFamily(font, nullptr);
            break;
        case DE_ID_NOTIFY_OWNER_CHANGED:
            // The argument is the new owner, which may be null; the base class is told afterwards.
            takeDefaultFont(view, static_cast<sDEObject*>(argument));
            break;
        case DE_ID_GET_TVIEW_INFO: {
            auto* info = static_cast<DETViewInfo*>(argument);
            if (fails(info != nullptr, __LINE__, u"result != 0")) return -1;
            return getTViewInfo(view, font, info);
        }
        case DE_ID_GLRENDER_VIEW: {
            auto* rv = static_cast<const DEGlrenderViewInfo*>(argument);
            if (fails(rv != nullptr, __LINE__, u"rv != 0")) return -1;
            return render(view, rv);
        }
        case DE_ID_SET_DEFAULT_FONT: {
            auto* info = static_cast<const DEFontInfo*>(argument);
            if (fails(info != nullptr, __LINE__, u"fontInfo != 0")) return -1;
            // A font without a family is refused as a whole: size and style stay unchanged and the
            // answer is 0.
            if (info->family == nullptr) return 0;
            setFamily(font, info->family);
            font->pointSize = info->pointSize;
            font->style = info->style;
            return 1;
        }
        default:
            break;
    }
    return baseProc(view, message, argument);
}

int tview_proc(sDEObject* object, int message, void* argument) {
    try {
        return dispatch(object, message, argument);
    } catch (...) {
        return -1;
    }
}

}  // namespace

bool de::register_tview() {
    return registerInterfaceClass(DE_ID_TVIEW, DE_ID_VIEW, sizeof(DEFontInfo), &tview_proc, &baseProc, u"tview.cpp",
                                  __LINE__);
}
