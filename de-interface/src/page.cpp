// The page class: a sheet of paper of the workspace listing the views placed
// on it, laying out their boxes.
#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEViews.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "CopyPaste.h"
#include "InterfaceClasses.h"
#include "InterfaceSupport.h"
#include "WorkspaceLayout.h"

namespace de {

namespace {

// Keeps the size and number of a page, turns its views into a tree of boxes and handles clicks and
// dragged data on it. Messages enter at page_proc; dispatch first offers them to
// handleValueElements with the kValueElements table, then tries its own cases, and passes the rest
// to baseProc. Pointer input runs through manipulate to click or dataDragged, which may move a
// view, paste layout or open a menu. Layout requests go on from the page to each of its views,
// which fill in their own boxes.
DEMessageProc baseProc = nullptr;

constexpr int kAlternateFlag = 2;
constexpr int kControlFlag = 8;
constexpr int kMoveCursor = 9;

DEPageInfo* infoOf(sDEObject* page) { return static_cast<DEPageInfo*>(DEGetRep(page, DE_ID_PAGE)); }

// Writes the values only for a page in the defined state, but goes on to baseProc in both cases. A
// negative number means the page has none, and it is left out. The first insertion that fails
// stops the following ones and the whole call answers -1.
int serializeValues(sDEObject* page, DEPageInfo* info, sDETreeRep* element) {
    if (DECheckObjectStateBits(page, DE_STATE_DEFINED, DE_STATE_DEFINED) > 0) {
        bool made = true;
        if (info->number >= 0) made = insertValueElement(element, DE_ID_NUMBER, intText(info->number));
        made = made && insertValueElement(element, DE_ID_HEIGHT, fixed3Text(info->height));
        made = made && insertValueElement(element, DE_ID_WIDTH, fixed3Text(info->width));
        if (DEFailsHere(made, u"page.cpp", __LINE__, u"ve != 0")) return -1;
    }
    return baseProc(page, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
}

int parseValue(sDEObject* page, DEPageInfo* info, const sDETreeRep* element) {
    int answer = 0;
    switch (element->elementId) {
        case DE_ID_WIDTH:
        case DE_ID_HEIGHT: {
            // Parsed into a local first, so text that does not parse leaves the page's old size in
            // place. The same holds for the number below.
            double value = 0;
            answer = DEParseDouble(element->text, nullptr, &value);
            if (answer == 1) (element->elementId == DE_ID_WIDTH ? info->width : info->height) = value;
            break;
        }
        case DE_ID_NUMBER: {
            int value = 0;
            answer = DEParseInt(element->text, nullptr, &value);
            if (answer == 1) info->number = value;
            break;
        }
        default:
            return baseProc(page, DE_ID_PARSE_VALUE_ELEMENT, const_cast<sDETreeRep*>(element));
    }
    // Observers are told after a width, height or number element even when its text did not parse;
    // elements passed to baseProc return before this point.
    DENotifyObservers(page, 1);
    return answer;
}

// One box per view of the page, chained under the page's box.
int layoutElements(sDEObject* page, DEElementsLayoutInfo* layout) {
    const int count = DEGetAttributeSize(page, DE_ID_VIEWS);
    if (DEFailsHere(count >= 0, u"page.cpp", __LINE__, u"nViews >= 0")) return -1;
    int answer = 0;
    // tail points at the link to fill next, first the children pointer and later a next pointer.
    // Walking to the end of the chain keeps boxes that are already there and adds the views behind
    // them in attribute order.
    DEBoxHierarchy** tail = &layout->box->children;
    while (*tail != nullptr) tail = &(*tail)->next;
    for (int i = 0; i < count; ++i) {
        sDEObject* view = DEGetAttributeElement(page, DE_ID_VIEWS, i);
        if (view == nullptr || DEIsA(view, DE_ID_VIEW) <= 0) continue;
        DEViewInfo info{};
        if (DEFailsHere(DEProcessMessage(view, DE_ID_GET_VIEW_INFO, &info) >= 0, u"page.cpp", __LINE__,
                        u"status >= 0")) {
            // A view that cannot tell its place gets no box, but the others are still laid out;
            // the failure shows only in the final answer.
            answer = -1;
            continue;
        }
        const DEViewValuesInfo& v = info.values;
        // Page units become pixels by the scale, and the cast cuts the fraction off: x 1.25 at
        // scale 30 is 37.5 and gives 37.
        DEBoxHierarchy* box = DECreateBoxHierarchy(
            static_cast<int>(v.x * layout->scaleX), static_cast<int>(v.y * layout->scaleY),
            static_cast<int>(v.width * layout->scaleX), static_cast<int>(v.height * layout->scaleY), view, layout->box);
        if (DEFailsHere(box != nullptr, u"page.cpp", __LINE__, u"viewBox!=0")) return -1;
        *tail = box;
        tail = &box->next;
        // The view lays out its own content inside the new box at the same scale. The box is
        // already linked into the tree, so it stays there even when the view answers with a
        // failure.
        DEElementsLayoutInfo inner{box, layout->value, layout->scaleX, layout->scaleY};
        if (DEProcessMessage(view, DE_ID_GET_ELEMENTS_LAYOUT, &inner) < 0) answer = -1;
    }
    return answer;
}

// The text a view dragged out of the window leaves with its data: the
// view's id and the grab point, "id gx gy".
struct DraggedView {
    int id = 0;
    double grabX = 0, grabY = 0;
};

// Moves p forward in place and tells whether it moved, which readDraggedView uses to demand a gap
// between numbers. It stops at end, so it never reads past the text.
bool skipBlanks(const char*& p, const char* end) {
    const char* start = p;
    while (p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
    return p != start;
}

// Strict reading of the whole text: "12 3.5 -2" gives id 12 and the grab point 3.5, -2, while "12
// 3.5" or "12 3.5 -2 x" fails. On failure out may already be partly filled, so callers must look
// at the result first.
bool readDraggedView(const char* text, DraggedView* out) {
    if (text == nullptr) return false;
    const char* p = text;
    const char* end = text + std::strlen(text);
    skipBlanks(p, end);
    auto id = std::from_chars(p, end, out->id);
    if (id.ec != std::errc()) return false;
    p = id.ptr;
    double* numbers[2] = {&out->grabX, &out->grabY};
    for (double* number : numbers) {
        if (!skipBlanks(p, end)) return false;
        // std::from_chars accepts a minus sign but no leading plus, so the plus is skipped by
        // hand.
        if (p != end && *p == '+') ++p;
        auto read = std::from_chars(p, end, *number);
        // std::from_chars also reads "inf" and "nan"; such a grab point would spoil the position
        // computed from it.
        if (read.ec != std::errc() || !std::isfinite(*number)) return false;
        p = read.ptr;
    }
    skipBlanks(p, end);
    return p == end;
}

// Compares by identity. A negative attribute size skips the loop and answers false.
bool viewOnPage(sDEObject* page, sDEObject* view) {
    const int count = DEGetAttributeSize(page, DE_ID_VIEWS);
    for (int i = 0; i < count; ++i)
        if (DEGetAttributeElement(page, DE_ID_VIEWS, i) == view) return true;
    return false;
}

// The view of this document whose drag out of a window comes back: the
// drag's text names it and it is the drag's source (a view of another
// document may carry the same local id). Null for any other data.
sDEObject* viewDraggedBack(DEProcessManipulatorInputInfo* pmi, DraggedView* dragged) {
    const DEProcessInputEventInfo* e = pmi->event;
    if (e->dragSource == nullptr || pmi->owner == nullptr) return nullptr;
    DEClipboardData data{DE_CLIPBOARD_INTEROBJ, nullptr};
    // The caller must have checked that dragObject is not null, as dataDragged does on its first
    // lines.
    if (DEProcessMessage(e->dragObject, DE_ID_GET_CLIPBOARD_DATA, &data) <= 0 || data.data == nullptr)
        return nullptr;
    if (!readDraggedView(data.data, dragged) || dragged->id == 0) return nullptr;
    sDEObject* view = DEGetMemberByID(pmi->owner, dragged->id);
    if (view == nullptr || view != e->dragSource || DEIsA(view, DE_ID_VIEW) <= 0) return nullptr;
    return view;
}

int click(sDEObject* page, DEProcessManipulatorInputInfo* pmi) {
    // The document set is cleared on every click, before it is known whether the click opens the
    // menu or goes on to baseProc.
    DEDocumentSetInfo clear{3, 0, nullptr, nullptr};
    if (pmi->owner != nullptr) DEProcessMessage(pmi->owner, DE_ID_CLEAR_DOCUMENT_SET, &clear);
    DEProcessInputEventInfo* e = pmi->event;
    if ((e->flags & kAlternateFlag) == 0) return baseProc(page, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi);
    sDEObject* menu = memberNamed(page, u"page_context_menu");
    // Without a menu of that name the click answers 0, although the set has already been cleared.
    if (menu == nullptr) return 0;
    DEPopupContextMenuInfo popup{e->x, e->y, menu};
    if (sDEObject* owner = DEGetOwner(page)) DEProcessMessage(owner, DE_ID_POPUP_CONTEXT_MENU, &popup);
    return 1;
}

// Data dragged over or dropped on the page. A view dragged out of a window
// of this document comes back as a move: its grab point stays under the
// pointer. Other data are accepted while dragged over when they hold
// layout.
int dataDragged(sDEObject* page, DEProcessManipulatorInputInfo* pmi) {
    DEProcessInputEventInfo* e = pmi->event;
    // Paths that take the data set e->dragObject to null before they return; paths that answer 0
    // leave it in place.
    if (e->dragObject == nullptr) return 0;
    DraggedView dragged;
    if (sDEObject* view = viewDraggedBack(pmi, &dragged)) {
        e->cursor = kMoveCursor;
        // This runs for both drag event types, so the view is moved while it is dragged and again
        // when it is dropped. The pointer is converted to page units and the grab point taken off:
        // boxX 80 at pixel size 0.125 is 10, and with grabX 3 the view goes to x 7.
        moveViewToPage(pmi->owner, view, page, (e->flags & kControlFlag) == 0,
                       e->boxX * e->pixelSize - dragged.grabX, e->boxY * e->pixelSize - dragged.grabY);
        e->dragObject = nullptr;
        return 1;
    }
    if (e->type == 10) {
        DEClipboardData layout{DE_CLIPBOARD_LAYOUT, nullptr};
        // Only asks whether layout is there, without fetching it; the data themselves are used at
        // the drop.
        if (DEProcessMessage(e->dragObject, DE_ID_HAS_CLIPBOARD_DATA, &layout) != 1) return 0;
        // A view cannot be dropped on its own page.
        if (e->dragSource != nullptr && DEIsA(e->dragSource, DE_ID_VIEW) > 0 &&
            viewOnPage(page, e->dragSource))
            return 0;
        e->dragObject = nullptr;
        return 1;
    }
    // Dropped layout: pasted where it was dropped.
    DEPageInfo info{};
    const DEBoxHierarchy* box = e->box;
    // The box sizes are divisors below, so an empty box has to be turned away here.
    if (DEProcessMessage(page, DE_ID_GET_PAGE_INFO, &info) != 1 || box->width <= 0 || box->height <= 0) return 0;
    // Scales the box position to page units: a page 21 wide in a box of 420 with boxX 100 gives 5.
    // The page width stands first so that the division is done in floating point.
    const double x = info.width / box->width * e->boxX;
    const double y = info.height / box->height * e->boxY;
    if (!pasteLayoutFromClipboard(pmi->owner, page, x, y, e->dragObject)) return 0;
    e->dragObject = nullptr;
    return 2;
}

int manipulate(sDEObject* page, DEProcessManipulatorInputInfo* pmi) {
    DEProcessInputEventInfo* e = pmi->event;
    // Events without a box are left alone, because dataDragged reads the box without testing it
    // again.
    if (e == nullptr || e->box == nullptr) return 0;
    switch (e->type) {
        case 1:
            return click(page, pmi);
        case 10:
        case 11:
            return dataDragged(page, pmi);
        default:
            return baseProc(page, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi);
    }
}

// Ties the page's record, parser and serializer together for handleValueElements. The number
// starts at -1, which serializeValues treats as no number.
const ValueElementsClass<DEPageInfo> kValueElements{
    &infoOf, DE_ID_VIEWS, DEPageInfo{21.0, 29.7, -1, nullptr, nullptr}, &parseValue, &serializeValues};

int dispatch(sDEObject* page, int message, void* argument) {
    DEPageInfo* info = page != nullptr ? infoOf(page) : nullptr;
    if (info == nullptr) return baseProc(page, message, argument);
    int answer = 0;
    // Has to come before the switch: when it handles a message, its answer is final and the cases
    // below are not reached.
    if (handleValueElements(kValueElements, page, info, message, argument, answer)) return answer;
    switch (message) {
        case DE_ID_OPERATE:
            // Asks the owner to bring the workspace layout up to date, then still lets baseProc
            // see the message. A page without an owner skips the request.
            if (sDEObject* document = DEGetOwner(page)) {
                DEUpdateWorkspaceLayoutInfo request{};
                DEProcessMessage(document, DE_ID_UPDATE_WORKSPACE_LAYOUT, &request);
            }
            break;
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* query = static_cast<const DEQueryAcceptAttributeInfo*>(argument);
            if (DEFailsHere(query != nullptr, u"page.cpp", __LINE__, u"qaa != 0")) return -1;
            if (query->attributeId == DE_ID_VIEWS) return 1;
            break;
        }
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            return 0x1008;
        case DE_ID_PROCESS_MANIPULATOR_INPUT: {
            auto* pmi = static_cast<DEProcessManipulatorInputInfo*>(argument);
            if (DEFailsHere(pmi != nullptr, u"page.cpp", __LINE__, u"pmi != 0")) return -1;
            return manipulate(page, pmi);
        }
        case DE_ID_GET_ELEMENTS_LAYOUT: {
            auto* layout = static_cast<DEElementsLayoutInfo*>(argument);
            if (DEFailsHere(layout != nullptr && layout->box != nullptr, u"page.cpp", __LINE__, u"el != 0"))
                return -1;
            return layoutElements(page, layout);
        }
        case DE_ID_GET_PAGE_INFO: {
            auto* out = static_cast<DEPageInfo*>(argument);
            if (DEFailsHere(out != nullptr, u"page.cpp", __LINE__, u"result != 0")) return -1;
            *out = *info;
            // Both layers are looked up by name at each query and replace whatever the stored
            // record holds, so the answer follows members that were added or removed since.
            out->default_layer = memberNamed(page, u"default_layer");
            out->hidden_layer = memberNamed(page, u"hidden_layer");
            return 1;
        }
        case DE_ID_SET_PAGE_INFO: {
            auto* in = static_cast<const DEPageInfo*>(argument);
            if (DEFailsHere(in != nullptr, u"page.cpp", __LINE__, u"x != 0")) return -1;
            *info = *in;
            return 1;
        }
        default:
            break;
    }
    return baseProc(page, message, argument);
}

// Exceptions, such as a failed allocation while building text, end here as -1 and do not pass into
// the caller.
int page_proc(sDEObject* object, int message, void* argument) {
    try {
        return dispatch(object, message, argument);
    } catch (...) {
        return -1;
    }
}

}  // namespace

bool register_page() {
    return registerInterfaceClass(DE_ID_PAGE, DE_ID_OBJECT, sizeof(DEPageInfo), &page_proc, &baseProc,
                                  u"page.cpp", __LINE__);
}

}  // namespace de
