// The view class: a rectangle on a page showing the figure, a net or a
// text. It keeps its place and size, layers, background colour and
// automatic rotation, and lays out the size handles of a selected view.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxbase/DEValues.h>
#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <cstring>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CopyPaste.h"
#include "InterfaceClasses.h"
#include "InterfaceSupport.h"
#include "WorkspaceLayout.h"

namespace de {

namespace {

DEMessageProc baseProc = nullptr;

// Bits of an event's flags, which can be set together and are therefore tested with &.
constexpr int kAlternateFlag = 2;
constexpr int kControlFlag = 8;
constexpr int kInsideFlag = 0x10;
// Plain values for an event's cursor, not bits.
constexpr int kMoveCursor = 9;
constexpr int kWaitCursor = 3;

// A view being dragged on its page: where the pointer and the view were at
// the start, and the grab point inside the view (page units).
struct ViewDrag {
    // In event coordinates; dragMove turns the way from here into page units with pixelSize. The
    // other four are in page units already.
    double startX, startY;
    double viewX, viewY;
    double grabX, grabY;
};

// The values live in the object's data part, so writing through this pointer changes the view
// without telling its observers. The callers that change something notify them.
DEViewValuesInfo* valuesOf(sDEObject* view) { return static_cast<DEViewValuesInfo*>(DEGetRep(view, DE_ID_VIEW)); }

// A view that is not yet defined writes none of its own values, only what the base class adds.
int serializeValues(sDEObject* view, DEViewValuesInfo* values, sDETreeRep* element) {
    if (DECheckObjectStateBits(view, DE_STATE_DEFINED, DE_STATE_DEFINED) > 0) {
        const std::pair<int, std::u16string> elements[] = {
            {DE_ID_SHOW_LOCKED, values->show_locked ? u"true" : u"false"},
            {DE_ID_Y, fixed3Text(values->y)},
            {DE_ID_X, fixed3Text(values->x)},
            {DE_ID_HEIGHT, fixed3Text(values->height)},
            {DE_ID_WIDTH, fixed3Text(values->width)},
        };
        for (const auto& [id, text] : elements) {
            // The first element that cannot be inserted ends the work with -1, and the base class
            // is not asked.
            if (DEFailsHere(insertValueElement(element, id, text), u"view.cpp", __LINE__, u"ve != 0")) return -1;
        }
    }
    return baseProc(view, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
}

// The four numbers differ only in their target, so the switch picks the field and the code after
// it parses once. Elements that are not the view's own go to the base class.
int parseValue(sDEObject* view, DEViewValuesInfo* values, const sDETreeRep* element) {
    double* field = nullptr;
    switch (element->elementId) {
        case DE_ID_WIDTH:
            field = &values->width;
            break;
        case DE_ID_HEIGHT:
            field = &values->height;
            break;
        case DE_ID_X:
            field = &values->x;
            break;
        case DE_ID_Y:
            field = &values->y;
            break;
        case DE_ID_SHOW_LOCKED: {
            int flag = 0;
            const int answer = DEParseBool(element->text, nullptr, &flag);
            if (answer == 1) values->show_locked = flag != 0;
            DENotifyObservers(view, 1);
            return answer;
        }
        default:
            return baseProc(view, DE_ID_PARSE_VALUE_ELEMENT, const_cast<sDETreeRep*>(element));
    }
    // Parsed into a local first, so a text that is not a number leaves the field untouched.
    double value = 0;
    const int answer = DEParseDouble(element->text, nullptr, &value);
    if (answer == 1) *field = value;
    DENotifyObservers(view, 1);
    return answer;
}

// Gives element 0 only when it exists, has the wanted class and is defined. getViewInfo takes null
// as the sign to use its default.
sDEObject* definedElement(sDEObject* view, int attribute, int classId) {
    sDEObject* element = DEGetAttributeElement(view, attribute, 0);
    if (element == nullptr || DEIsA(element, classId) <= 0) return nullptr;
    return DECheckObjectStateBits(element, DE_STATE_DEFINED, DE_STATE_DEFINED) > 0 ? element : nullptr;
}

// Reports the view twice over: attributes holds the objects, attrValues the plain values read from
// them. The objects stay owned by the document; the caller only gets pointers.
int getViewInfo(sDEObject* view, DEViewValuesInfo* values, DEViewInfo* info) {
    // Both layer counts must start at 0, as the loop uses them as write positions.
    std::memset(info, 0, sizeof *info);
    info->values = *values;
    const int count = DEGetAttributeSize(view, DE_ID_LAYERS);
    for (int i = 0; i < count; ++i) {
        sDEObject* layer = DEGetAttributeElement(view, DE_ID_LAYERS, i);
        // Elements that are missing, not integers or not defined are left out, so positions in the
        // result can differ from those in the attribute.
        if (layer == nullptr || DEIsA(layer, DE_ID_INT) <= 0) continue;
        if (DECheckObjectStateBits(layer, DE_STATE_DEFINED, DE_STATE_DEFINED) <= 0) continue;
        // Both arrays have DE_NB_MAX_VIEW_LAYERS places; further layers are dropped and the rest
        // of the information is still filled in.
        if (DEFailsHere(info->attrValues.nLayers < DE_NB_MAX_VIEW_LAYERS, u"view.cpp", __LINE__,
                        u"result->attrValues.nLayers<DE_NB_MAX_VIEW_LAYERS"))
            break;
        if (DEFailsHere(info->attributes.nLayers < DE_NB_MAX_VIEW_LAYERS, u"view.cpp", __LINE__,
                        u"result->attributes.nLayers<DE_NB_MAX_VIEW_LAYERS"))
            break;
        int value = 0;
        // A layer that gives no value is listed as an object only. With three layers of which the
        // second gives none, the counts are 3 and 2, and value 1 belongs to object 2.
        if (DEProcessMessage(layer, DE_ID_GET_INT_VALUE, &value) == 1)
            info->attrValues.layers[info->attrValues.nLayers++] = value;
        info->attributes.layers[info->attributes.nLayers++] = layer;
    }
    info->attributes.auto_rotate = definedElement(view, DE_ID_AUTO_ROTATE, DE_ID_REAL);
    // The default is a named member object and not null, so a caller can compare it with the
    // objects it offers for choice.
    if (info->attributes.auto_rotate == nullptr) info->attributes.auto_rotate = memberNamed(view, u"no_auto_rotate");
    sDEObject* color = definedElement(view, DE_ID_BACKGROUND_COLOR, DE_ID_COLOR);
    if (color == nullptr) color = memberNamed(view, u"white");
    info->attributes.background_color = color;
    // Opaque white is set first and stays when there is no colour object or when its value cannot
    // be read.
    for (unsigned char& channel : info->attrValues.background_color) channel = 255;
    if (color != nullptr) {
        DEColorValueInfo rgba{255, 255, 255, 255};
        if (DEProcessMessage(color, DE_ID_GET_COLOR_VALUE, &rgba) >= 0) {
            const unsigned char channels[4] = {rgba.red, rgba.green, rgba.blue, rgba.alpha};
            std::memcpy(info->attrValues.background_color, channels, 4);
        }
    }
    return 1;
}

// Null objects and a layer count of 0 mean "leave as it is", so this call cannot empty an
// attribute. The answer is 1 when at least one attribute was changed, otherwise 0.
int setViewAttributes(sDEObject* view, const DEViewAttributesInfo* attributes) {
    int changed = 0;
    if (attributes->background_color != nullptr) {
        sDEObject* color = attributes->background_color;
        changed += DESetAttribute(view, DE_ID_BACKGROUND_COLOR, 1, &color) > 0;
    }
    if (attributes->nLayers > 0) {
        // A larger count is cut to the limit, which also keeps the read within the layers array of
        // the info.
        const int count = attributes->nLayers < DE_NB_MAX_VIEW_LAYERS ? attributes->nLayers : DE_NB_MAX_VIEW_LAYERS;
        changed += DESetAttribute(view, DE_ID_LAYERS, count, attributes->layers) > 0;
    }
    if (attributes->auto_rotate != nullptr) {
        sDEObject* rotation = attributes->auto_rotate;
        changed += DESetAttribute(view, DE_ID_AUTO_ROTATE, 1, &rotation) > 0;
    }
    return changed > 0 ? 1 : 0;
}

int setViewValues(sDEObject* view, DEViewValuesInfo* values, const DEViewValuesInfo* next) {
    // Equal values answer 0 without notifying, which spares observers a needless update.
    if (values->width == next->width && values->height == next->height && values->x == next->x &&
        values->y == next->y && values->show_locked == next->show_locked)
        return 0;
    *values = *next;
    DENotifyObservers(view, 1);
    return 1;
}

// Collects the handles through a callback. The lambda captures nothing, as it must convert to a
// plain function pointer; the vector reaches it through the user pointer.
std::vector<sDEObject*> sizeHandles(sDEObject* view) {
    std::vector<sDEObject*> handles;
    DEObjectEnumerator enumerator{[](void* user, void* item) {
                                      static_cast<std::vector<sDEObject*>*>(user)->push_back(
                                          static_cast<sDEObject*>(item));
                                  },
                                  &handles};
    DEGetMembersMatchingClass(view, DE_ID_SIZE_HANDLE, &enumerator);
    return handles;
}

// Adds a child box for each size handle of a selected view. A view that is not selected gets none
// and answers 0.
int layoutElements(sDEObject* view, DEElementsLayoutInfo* layout) {
    if (DECheckObjectStateBits(view, DE_STATE_SELECTED, DE_STATE_SELECTED) <= 0) return 0;
    std::vector<sDEObject*> handles = sizeHandles(view);
    // The eight handles, numbered 0 to 7, are made at the first layout of the selected view; later
    // layouts find and reuse them.
    if (handles.empty()) {
        for (int index = 0; index < 8; ++index) {
            DESizeHandleCreationInfo creation{view, index};
            DECreateObject(DE_ID_SIZE_HANDLE, view, &creation);
        }
        // Read again because the creation loop does not keep its results. An empty list now means
        // that no handle could be made.
        handles = sizeHandles(view);
        if (DEFailsHere(!handles.empty(), u"view.cpp", __LINE__, u"status >= 0")) return -1;
    }
    DEBoxHierarchy* box = layout->box;
    // tail points at the link to fill next. It starts after the children the box already has, so
    // the handles are appended and nothing is replaced.
    DEBoxHierarchy** tail = &box->children;
    while (*tail != nullptr) tail = &(*tail)->next;
    for (sDEObject* handle : handles) {
        // The handle is first told the size of the view's box and then asked for its own square,
        // so the order of the two messages matters. Only width and height carry meaning here; the
        // position is passed as 0.
        DEViewValuesInfo size{static_cast<double>(box->width), static_cast<double>(box->height), 0, 0, false};
        DEProcessMessage(handle, DE_ID_SET_VIEW_VALUES, &size);
        DEViewValuesInfo square{};
        if (DEFailsHere(DEProcessMessage(handle, DE_ID_GET_VIEW_VALUES, &square) >= 0, u"view.cpp", __LINE__,
                        u"status >= 0"))
            return -1;
        // The casts cut off fractions: a square at 12.7 is placed at 12.
        DEBoxHierarchy* child =
            DECreateBoxHierarchy(static_cast<int>(square.x), static_cast<int>(square.y),
                                 static_cast<int>(square.width), static_cast<int>(square.height), handle, box);
        if (child == nullptr) return -1;
        *tail = child;
        // Moves on to the new child's own link, which keeps the boxes in the order of the handles.
        tail = &child->next;
    }
    return 1;
}

bool isSelected(sDEObject* view) {
    return DECheckObjectStateBits(view, DE_STATE_SELECTED, DE_STATE_SELECTED) > 0;
}

// Makes the view the only entry of the document's set 3; a null view just empties the set.
void setDocumentSet3(sDEObject* document, sDEObject* view) {
    DEDocumentSetInfo clear{3, 0, nullptr, nullptr};
    DEProcessMessage(document, DE_ID_CLEAR_DOCUMENT_SET, &clear);
    if (view == nullptr) return;
    DEDocumentSetInfo insert{3, 1, &view, nullptr};
    DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &insert);
}

bool objectUnderPointer(const DEPickList& picks) {
    if (picks.items == nullptr) return false;
    // The count can be higher than the room in the list: with count 12 and capacity 8 only the
    // first 8 items are read.
    const int count = picks.count < picks.capacity ? picks.count : picks.capacity;
    for (int i = 0; i < count; ++i)
        if (picks.items[i].kind != 0 && picks.items[i].kind != 30) return true;
    return false;
}

// A right click: the context menu, unless an object under the pointer of a
// view that is not selected takes the click, or the click stops an
// automatic rotation.
int contextClick(sDEObject* view, DEProcessManipulatorInputInfo* pmi) {
    DEProcessInputEventInfo* e = pmi->event;
    sDEObject* menu = memberNamed(view, u"view_context_menu");
    // Without the menu object the click is not handled and the answer is 0.
    if (menu == nullptr) return 0;
    bool inSet3 = false;
    // A selected view, or an event without picks, goes straight to the menu.
    if (!isSelected(view) && e->picks != nullptr) {
        if (objectUnderPointer(*e->picks))
            return pmi->owner != nullptr ? DEProcessMessage(pmi->owner, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi)
                                         : 0;
        sDEObject* rotation = DEGetAttributeElement(view, DE_ID_AUTO_ROTATE, 0);
        sDEObject* still = memberNamed(view, u"no_auto_rotate");
        // The view turns when its rotation object is another than the "no_auto_rotate" member. The
        // click is then used up by stopping it, and no menu opens.
        if (rotation != nullptr && still != nullptr && rotation != still) {
            DEProcessMessage(DEGetTopOwner(view), DE_ID_CONFIGURE_AUTO_ROTATE, still);
            return 1;
        }
        // The view is in set 3 while the menu message is handled, so that the menu's owner can
        // find it there; the set is emptied again below.
        setDocumentSet3(pmi->owner, view);
        inSet3 = true;
    }
    DEPopupContextMenuInfo popup{e->x, e->y, menu};
    if (sDEObject* owner = DEGetOwner(view)) DEProcessMessage(owner, DE_ID_POPUP_CONTEXT_MENU, &popup);
    // Only undone when it was done above, so the set of a view that was already selected is left
    // alone.
    if (inSet3) setDocumentSet3(pmi->owner, nullptr);
    return 1;
}

// A plain click goes to the arrow tool, which sees no picks and Control
// held: it selects the view itself.
int arrowClick(sDEObject* view, DEProcessManipulatorInputInfo* pmi) {
    sDEObject* arrow = memberNamed(DEGetTopOwner(view), u"arrow_tool");
    if (DEFailsHere(arrow != nullptr, u"view.cpp", __LINE__, u"0")) return 0;
    DEProcessInputEventInfo* e = pmi->event;
    // The event belongs to the caller, so picks and flags are saved here and put back after the
    // arrow tool has answered. Flags of 1 become 9 for the call and are 1 again afterwards.
    DEPickList* picks = e->picks;
    const int flags = e->flags;
    e->picks = nullptr;
    e->flags |= kControlFlag;
    const int answer = DEProcessMessage(arrow, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi);
    e->picks = picks;
    e->flags = flags;
    return answer;
}

// Whether the pointer of an event lies on the page its box belongs to.
bool pointerOnPage(const DEProcessInputEventInfo* e) {
    // Walks up the boxes and adds each one's offset to get the position in its parent. For a view
    // box at x 40 in a page 600 wide, boxX 10 gives 50, on the page, while boxX -45 gives -5, off
    // it. Without a page above, the answer is false.
    int x = e->boxX, y = e->boxY;
    for (const DEBoxHierarchy* box = e->box; box != nullptr; box = box->parent) {
        if (box->object != nullptr && DEIsA(box->object, DE_ID_PAGE) > 0)
            return x >= 0 && y >= 0 && x < box->width && y < box->height;
        x += box->x;
        y += box->y;
    }
    return false;
}

// A view dragged out of its page or window leaves as an engine clipboard
// object holding its layout, its picture, the document reduced to it and
// the text that lets its own document take it back: "id gx gy".
sDEObject* dragOutData(sDEObject* view, const ViewDrag& drag) {
    // The caller gets the finished object and owns it from then on. Null means that nothing can be
    // dragged out.
    sDEObject* document = DEGetOwner(view);
    sDEObject* data = DECreateObject(DE_ID_CLIPBOARD, nullptr, nullptr);
    if (DEFailsHere(data != nullptr, u"view.cpp", __LINE__, u"dropObject!=0")) return nullptr;
    ObjectSet layout;
    layout.insert(view);
    // The view alone would not be enough to rebuild it, so the set is extended by its inputs.
    DEExtendSetToInputs(layout.get(), 1, document);
    // The layout is required: without it the half-filled object is destroyed.
    if (!copyLayoutToClipboard(layout.get(), document, data)) {
        DEDestroyObject(data);
        return nullptr;
    }
    // The picture is optional. If the bitmap cannot be made or printed, the data simply goes
    // without one. The bitmap is only a helper here and is destroyed after the copy.
    if (sDEObject* bitmap = DECreateObject(DE_ID_BITMAP, nullptr, nullptr)) {
        DEPrintDocumentToBitmapInfo picture{document, nullptr, view, 0, 0, 100, 2, bitmap, false};
        if (DEProcessMessage(document, DE_ID_PRINT_TO_BITMAP, &picture) == 1) copyBitmapToClipboard(bitmap, data);
        DEDestroyObject(bitmap);
    }
    copyDocumentToClipboard(document, view, data);
    std::ostringstream text;
    // The classic locale keeps the decimal point and adds no digit grouping, whatever the user's
    // settings: id 12 grabbed at 30.5 and 8 gives "12 30.5 8". A decimal comma would change the
    // text.
    text.imbue(std::locale::classic());
    text << DEGetID(view) << ' ' << drag.grabX << ' ' << drag.grabY;
    // Kept in a named string because interObject points into it until the message has returned.
    const std::string grab = text.str();
    DEClipboardData interObject{DE_CLIPBOARD_INTEROBJ, grab.c_str()};
    DEProcessMessage(data, DE_ID_SET_CLIPBOARD_DATA, &interObject);
    return data;
}

// Moves the dragged view by the pointer's way since the drag start, on the
// page under it, on the grid unless Control is held; off its page or out of
// the window it is dragged out.
int dragMove(sDEObject* view, DEProcessManipulatorInputInfo* pmi) {
    DEProcessInputEventInfo* e = pmi->event;
    auto* drag = static_cast<ViewDrag*>(pmi->manipulationData);
    // A move without a started drag has no record to work from.
    if (drag == nullptr) return -1;
    e->cursor = kMoveCursor;
    // Counted from the drag start and not from the last move, so rounding and grid steps do not
    // add up. With startX 100, pointer at 150, pixelSize 0.5 and viewX 20, x is 45.
    const double x = (e->x - drag->startX) * e->pixelSize + drag->viewX;
    const double y = (e->y - drag->startY) * e->pixelSize + drag->viewY;
    // manipulate has already turned away events without a box. A parent that is not a page counts
    // as no page.
    sDEObject* page = e->box->parent != nullptr ? e->box->parent->object : nullptr;
    if (page != nullptr && DEIsA(page, DE_ID_PAGE) <= 0) page = nullptr;
    moveViewToPage(pmi->owner, view, page, (e->flags & kControlFlag) == 0, x, y);
    // The drag stays inside only when both hold: the pointer is on the page and the event carries
    // the inside flag.
    if (pointerOnPage(e) && (e->flags & kInsideFlag) != 0) return 1;
    // If no data could be made, the drag goes on as an ordinary move.
    if (sDEObject* data = dragOutData(view, *drag)) {
        DEDocumentSetInfo select{3, 1, &view, nullptr};
        if (pmi->owner != nullptr) DEProcessMessage(pmi->owner, DE_ID_INSERT_IN_DOCUMENT_SET, &select);
        // Handed over to the event, with the view named as the source.
        e->dragObject = data;
        e->dragSource = view;
        e->cursor = kWaitCursor;
    }
    return 1;
}

// Runs a drag over several events: type 4 creates the ViewDrag, type 5 uses it and type 6 frees
// it. Between them manipulationData owns the record, so other code must not delete or replace it.
int manipulate(sDEObject* view, DEViewValuesInfo* values, DEProcessManipulatorInputInfo* pmi) {
    DEProcessInputEventInfo* e = pmi->event;
    if (DEFailsHere(e != nullptr, u"view.cpp", __LINE__, u"rep != 0")) return -1;
    if (e->type == 6) {
        // The end of a drag frees its record even without a box (an end the
        // document makes up when the pointer left the view).
        std::unique_ptr<ViewDrag> drag(static_cast<ViewDrag*>(pmi->manipulationData));
        if (drag == nullptr) return -1;
        // The record is freed on return, so the pointer is cleared to keep later events from using
        // it.
        pmi->manipulationData = nullptr;
        e->cursor = kMoveCursor;
        return 2;
    }
    if (e->box == nullptr) return 0;
    switch (e->type) {
        case 1:
            return (e->flags & kAlternateFlag) != 0 ? contextClick(view, pmi) : arrowClick(view, pmi);
        case 3:
            e->cursor = kMoveCursor;
            return 1;
        case 4: {
            // A record left from a drag that never got its end is freed first; deleting null does
            // nothing.
            delete static_cast<ViewDrag*>(pmi->manipulationData);
            // The grab point is the pointer's place in the view's box in page units: boxX 12 at
            // pixelSize 0.5 gives 6.
            pmi->manipulationData =
                new ViewDrag{static_cast<double>(e->x), static_cast<double>(e->y), values->x, values->y,
                             e->boxX * e->pixelSize,    e->boxY * e->pixelSize};
            e->cursor = kMoveCursor;
            return 1;
        }
        case 5:
            return dragMove(view, pmi);
        case 10:
        case 11: {
            // Data dragged over the view are the page's.
            DEBoxHierarchy* box = e->box;
            DEBoxHierarchy* pageBox = box->parent;
            if (pageBox == nullptr || pageBox->object == nullptr || DEIsA(pageBox->object, DE_ID_PAGE) <= 0)
                return 0;
            const int boxX = e->boxX, boxY = e->boxY;
            // The page expects positions in its own box, so the view's offset is added: boxX 5 in
            // a view at x 40 becomes 45. Box and position are put back afterwards, as the event is
            // the caller's.
            e->box = pageBox;
            e->boxX += box->x;
            e->boxY += box->y;
            const int answer = DEProcessMessage(pageBox->object, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi);
            e->box = box;
            e->boxX = boxX;
            e->boxY = boxY;
            return answer;
        }
        default:
            return 0;
    }
}

// What handleValueElements needs to know about this class: where the values are, their defaults,
// and how to read and write them.
const ValueElementsClass<DEViewValuesInfo> kValueElements{&valuesOf, DE_ID_LAYERS, DEViewValuesInfo{},
                                                          &parseValue, &serializeValues};

int dispatch(sDEObject* view, int message, void* argument) {
    DEViewValuesInfo* values = view != nullptr ? valuesOf(view) : nullptr;
    if (values == nullptr) return baseProc(view, message, argument);
    int answer = 0;
    // Asked before the switch, so a message it takes never reaches the cases below.
    if (handleValueElements(kValueElements, view, values, message, argument, answer)) return answer;
    switch (message) {
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* info = static_cast<const DEQueryAcceptAttributeInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"view.cpp", __LINE__, u"qaa != 0")) return -1;
            // Layers and background colour are accepted whatever their size; other attributes are
            // left to the base class.
            if (info->attributeId == DE_ID_LAYERS || info->attributeId == DE_ID_BACKGROUND_COLOR) return 1;
            break;
        }
        case DE_ID_QUERY_ACCEPT_MEMBER: {
            auto* info = static_cast<const DEQueryAcceptMemberInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"view.cpp", __LINE__, u"qam != 0")) return -1;
            // Needed by layoutElements, which creates the size handles inside the view.
            if (DEIsClassA(info->classId, DE_ID_SIZE_HANDLE) > 0) return 1;
            break;
        }
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            // The accepted events depend on the selection, so the answer can change during the
            // life of a view and should not be kept.
            return isSelected(view) ? 0x100B : 8;
        case DE_ID_PROCESS_MANIPULATOR_INPUT: {
            auto* pmi = static_cast<DEProcessManipulatorInputInfo*>(argument);
            if (DEFailsHere(pmi != nullptr, u"view.cpp", __LINE__, u"pmi != 0")) return -1;
            return manipulate(view, values, pmi);
        }
        case DE_ID_GET_TEXT_FACET: {
            auto* facet = static_cast<DEGetTextFacetInfo*>(argument);
            if (DEFailsHere(facet != nullptr, u"view.cpp", __LINE__, u"gtf != 0")) return -1;
            // Only the "type" facet is answered here; the break sends any other to the base class.
            if (facet->facet == nullptr || std::u16string_view(facet->facet) != u"type") break;
            const DEWChar* name = DEGetString(DEGetClass(view));
            // The answer is 1 even when there is no name or nowhere to write it.
            if (name != nullptr && facet->out != nullptr && facet->out->write != nullptr)
                facet->out->write(facet->out->user, name,
                                  static_cast<int>(std::char_traits<char16_t>::length(name)));
            return 1;
        }
        case DE_ID_GET_ELEMENTS_LAYOUT: {
            auto* layout = static_cast<DEElementsLayoutInfo*>(argument);
            // The box is checked as well, because layoutElements uses it without a test of its
            // own.
            if (DEFailsHere(layout != nullptr && layout->box != nullptr, u"view.cpp", __LINE__, u"el != 0")) return -1;
            return layoutElements(view, layout);
        }
        case DE_ID_GET_VIEW_INFO: {
            auto* info = static_cast<DEViewInfo*>(argument);
            if (DEFailsHere(info != nullptr, u"view.cpp", __LINE__, u"result != 0")) return -1;
            return getViewInfo(view, values, info);
        }
        case DE_ID_GET_VIEW_VALUES: {
            auto* out = static_cast<DEViewValuesInfo*>(argument);
            if (DEFailsHere(out != nullptr, u"view.cpp", __LINE__, u"result != 0")) return -1;
            *out = *values;
            return 1;
        }
        case DE_ID_SET_VIEW_ATTRIBUTES: {
            auto* attributes = static_cast<const DEViewAttributesInfo*>(argument);
            if (DEFailsHere(attributes != nullptr, u"view.cpp", __LINE__, u"attributes != 0")) return -1;
            return setViewAttributes(view, attributes);
        }
        case DE_ID_SET_VIEW_VALUES: {
            auto* next = static_cast<const DEViewValuesInfo*>(argument);
            if (DEFailsHere(next != nullptr, u"view.cpp", __LINE__, u"x != 0")) return -1;
            return setViewValues(view, values, next);
        }
        default:
            break;
    }
    return baseProc(view, message, argument);
}

int view_proc(sDEObject* object, int message, void* argument) {
    try {
        return dispatch(object, message, argument);
    } catch (...) {
        // Exceptions from the containers, strings and new above end here as -1 and do not reach
        // the sender of the message.
        return -1;
    }
}

}  // namespace

bool register_view() {
    return registerInterfaceClass(DE_ID_VIEW, DE_ID_OBJECT, sizeof(DEViewValuesInfo), &view_proc, &baseProc,
                                  u"view.cpp", __LINE__);
}

}  // namespace de
