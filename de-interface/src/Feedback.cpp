// Feedback of a document beside the flash of new objects: the free points
// flash on request so that the user sees what can be dragged, the tooltip
// view near the pointer explains the construction in progress, and a
// right-click on an object opens the context menu set up for the selection.
#include "Feedback.h"

#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DETextKit.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/DEPicking.h>
#include <ovxinterface/DEViews.h>

#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Document.h"
#include "InterfaceClasses.h"
#include "InterfaceSupport.h"
#include "MenuCommands.h"
#include "SelectionServices.h"
#include "WorkspaceLayout.h"
#include "menu.h"

namespace de {

namespace {

constexpr int kSelection = 1;
constexpr int kFlashSet = 4;
// The width offered to the text layout, and the width kept when the text cannot be measured.
constexpr int kTooltipWidth = 300;
constexpr int kWidthSlack = 2;  // pixels

// Null and a negative answer of DEIsA both count as no, so lookup results can be passed in without
// a test.
bool isA(sDEObject* object, int classId) { return object != nullptr && DEIsA(object, classId) > 0; }

// condition is what must hold, and the answer is true when it does not. Callers pass their own
// __LINE__ so that the report names their place and not this helper.
bool fails(bool condition, int line, const DEWChar* text) {
    return DEFailsHere(condition, u"Feedback.cpp", line, text) != 0;
}

// A point without a controlling relation arrives here as null and is not free.
bool isFreePointRelation(sDEObject* relation) {
    static constexpr int kClasses[] = {DE_ID_FREE_POINT_IN_SPACE3, DE_ID_FREE_POINT_ON_CONIC3,
                                       DE_ID_FREE_POINT_ON_LINE3, DE_ID_FREE_POINT_ON_PLANE3,
                                       DE_ID_FREE_POINT_ON_QUADRIC3};
    for (int classId : kClasses)
        if (isA(relation, classId)) return true;
    return false;
}

void clearSet(Document& document, int set) {
    DEDocumentSetInfo info{set, 0, nullptr, nullptr};
    document.send(DE_ID_CLEAR_DOCUMENT_SET, &info);
}

void insertInSet(Document& document, int set, sDEObject* object) {
    DEDocumentSetInfo info{set, 1, &object, nullptr};
    document.send(DE_ID_INSERT_IN_DOCUMENT_SET, &info);
}

// ---------------------------------------------------------------------------
// The tooltip.

// The document's own member named name.
sDEObject* ownMember(Document& document, const DEWChar* name) {
    // The lookup by name may answer a member with another owner; the owner test turns that into
    // null.
    sDEObject* member = memberNamed(document.object, name);
    return member != nullptr && DEGetOwner(member) == document.object ? member : nullptr;
}

sDEObject* tooltipView(Document& document) {
    sDEObject* view = ownMember(document, u"tooltip_view");
    return isA(view, DE_ID_TVIEW) ? view : nullptr;
}

sDEObject* tooltipText(sDEObject* view) {
    // A null view gives a null text, so the callers test only the text to know that both exist.
    return view != nullptr ? DELookupAttributeElement(view, DE_ID_IN_TEXT, 0, 0, DE_ID_TEXT) : nullptr;
}

std::u16string stringOfKey(Document& document, int key) {
    std::u16string text;
    // Keys of 0 or below, and keys without a member, give an empty string. An empty main text is
    // what makes showConstructionTooltip hide the view.
    if (sDEObject* string = key > 0 ? DEGetMemberByID(document.object, key) : nullptr)
        appendStringValue(string, text);
    return text;
}

void hideView(sDEObject* view) {
    // Position and size all become zero. The view itself stays in the document, so
    // showConstructionTooltip can give it a size again.
    DEViewValuesInfo none{};
    DEProcessMessage(view, DE_ID_SET_VIEW_VALUES, &none);
}

// Index of object n (negative: from the end) of count objects, n given by its
// decimal digits; 0 without objects.
int objectIndex(bool negative, std::u16string_view digits, int count) {
    // Besides giving the index for an empty list, this keeps the remainders below from dividing by
    // zero.
    if (count <= 0) return 0;
    // Reducing after each digit keeps the value below count, so a long run of digits cannot
    // overflow. For the digits 12 and 5 objects it goes 1, then 12 % 5 = 2.
    long long remainder = 0;
    for (char16_t digit : digits) remainder = (remainder * 10 + (digit - u'0')) % count;
    // With 3 objects, -1 gives (3 - 1) % 3 = 2, the last one. The outer remainder matters for -3,
    // where count - 0 would be 3, one past the end, and becomes 0.
    return static_cast<int>(negative ? (count - remainder) % count : remainder);
}

// The reference an object placeholder's content stands for; false when the
// content is no "[sign]digits[:suffix]".
bool objectReference(std::u16string_view content, int count, bool lastIsNew, int kind, std::u16string& out) {
    std::size_t at = 0;
    const bool negative = at < content.size() && content[at] == u'-';
    if (at < content.size() && (content[at] == u'-' || content[at] == u'+')) ++at;
    const std::size_t first = at;
    while (at < content.size() && content[at] >= u'0' && content[at] <= u'9') ++at;
    // Content is rejected here, before out is touched, so expandTooltipText can still copy the
    // whole placeholder as it stands.
    if (at == first || (at < content.size() && content[at] != u':')) return false;
    const int index = objectIndex(negative, content.substr(first, at - first), count);
    // Only the last object can be the new one, and the four kinds listed are excepted. Without
    // objects index is 0 and count - 1 is -1, so the wording stays with "the".
    const bool madeNow = lastIsNew && index == count - 1 && kind != 4 && kind != 5 && kind != 13 && kind != 22;
    // The facet is built from the article, the optional suffix and a fixed ending. With 2 objects,
    // the last one new and a kind not excepted, the content -1:foo gives index 1 and facet
    // a_new_foo_type_label; the content 0 gives index 0 and the_type_label.
    std::u16string facet = madeNow ? u"a_new" : u"the";
    if (at < content.size()) {
        facet += u'_';
        facet += content.substr(at + 1);
    }
    facet += u"_type_label";
    out += u"<zkobject index=";
    out += intText(index);
    out += u" facet=";
    out += facet;
    out += u"></zkobject>";
    return true;
}

// ---------------------------------------------------------------------------
// The context menu.

sDEObject* menuItem(Document& document, const DEWChar* name) { return memberNamed(document.object, name); }

void setItemState(sDEObject* item, int state) {
    // A menu item the document lacks is skipped, so most callers hand over the lookup result
    // directly.
    if (item == nullptr) return;
    DEMenuValueInfo info{item, 0, state};
    DEProcessMessage(item, DE_ID_SET_MENU_VALUE, &info);
}

// The style items: a colour item takes the merged colour as its value, the
// others mark the choice named after the merged attribute object.
void setUpStyleItems(Document& document, const DEGraphicAttributesInfo& merged) {
    const unsigned mask = merged.mask;
    // The merged curve attributes feed two groups of items, and this bit picks the group. When it
    // is set, a common curve style shows style_curve_style_menu and hides style_border_style_menu;
    // when it is clear, the other way round.
    const bool curves = (mask & 0x10000u) != 0;
    struct StyleItem {
        const DEWChar* name;
        sDEObject* attribute;
        bool shown;
        bool colour;
    };
    const StyleItem items[] = {
        {u"style_point_color_menu", merged.pointColor, (mask & DE_GA_POINT_COLOR) != 0, true},
        {u"style_point_style_menu", merged.pointStyle, (mask & DE_GA_POINT_STYLE) != 0, false},
        {u"style_point_size_menu", merged.pointSize, (mask & DE_GA_POINT_SIZE) != 0, false},
        {u"style_curve_color_menu", merged.curveColor1, curves && (mask & DE_GA_CURVE_COLOR1) != 0, true},
        {u"style_curve_style_menu", merged.curveStyle, curves && (mask & DE_GA_CURVE_STYLE) != 0, false},
        {u"style_curve_radius_menu", merged.curveRadius, curves && (mask & DE_GA_CURVE_RADIUS) != 0, false},
        {u"style_border_color_menu", merged.curveColor1, !curves && (mask & DE_GA_CURVE_COLOR1) != 0, true},
        {u"style_border_style_menu", merged.curveStyle, !curves && (mask & DE_GA_CURVE_STYLE) != 0, false},
        {u"style_border_radius_menu", merged.curveRadius, !curves && (mask & DE_GA_CURVE_RADIUS) != 0, false},
        {u"style_surface_color_menu", merged.surfaceColor1, (mask & DE_GA_SURFACE_COLOR1) != 0, true},
        {u"style_surface_style_menu", merged.surfaceStyle, (mask & DE_GA_SURFACE_STYLE) != 0, false},
        {u"style_surface_thickness_menu", merged.surfaceThickness, (mask & DE_GA_SURFACE_THICKNESS) != 0, false},
        {u"style_label_color_menu", merged.labelColor, (mask & DE_GA_LABEL_COLOR) != 0, true},
    };
    // Rows that are not shown are passed on as well, because the items outlive one click and would
    // otherwise keep the state of the previous selection.
    for (const StyleItem& item : items) {
        sDEObject* menu = menuItem(document, item.name);
        if (item.colour)
            setMenuItemShown(menu, reinterpret_cast<std::intptr_t>(item.attribute), item.shown);
        else
            showMenuChoice(item.attribute, menu, item.shown);
    }
    setItemState(menuItem(document, u"style_label_font_menu"), (mask & DE_GA_LABEL_FONT) != 0 ? 0 : DE_MENU_HIDDEN);
    // The item stays hidden unless the merged attributes include a graphic state. The flag has the
    // opposite sense of the item: DE_GSTATE_NO_HIDDEN set means unchecked, clear means checked.
    int hiddenParts = DE_MENU_HIDDEN;
    if ((mask & DE_GA_GSTATE) != 0) hiddenParts = (merged.gstate & DE_GSTATE_NO_HIDDEN) != 0 ? 0 : DE_MENU_CHECKED;
    setItemState(menuItem(document, u"style_render_hidden_parts_menu"), hiddenParts);
}

void setUpNumberItems(Document& document, int set) {
    int precision = 0;
    sDEObject* precisionMenu = menuItem(document, u"numerical_precision_menu");
    // With a common setting the choice is found by its name: precision 3 marks the member
    // 3_numerical_precision. Without one the menu is hidden and no choice is marked.
    if (getCommonNumberSetting(document, set, DE_ID_GET_NUMBER_PRECISION, &precision)) {
        const std::u16string name = intText(precision) + u"_numerical_precision";
        showMenuChoice(memberNamed(document.object, name.c_str()), precisionMenu, true);
    } else {
        showMenuChoice(nullptr, precisionMenu, false);
    }
    setItemState(menuItem(document, u"context_allow_approx_menu"), allowApproxItemState(document, set));
}

void setUpLockItems(Document& document, const DEGraphicAttributesInfo& merged) {
    sDEObject* lock = menuItem(document, u"context_lock_menu");
    sDEObject* unlock = menuItem(document, u"context_unlock_menu");
    // Both items must exist before either is changed; when one is missing, the other keeps its old
    // state.
    if (fails(lock != nullptr, __LINE__, u"it_lock.menu!=0") || fails(unlock != nullptr, __LINE__, u"it_unlock.menu!=0"))
        return;
    setItemState(lock, lockItemState(true, merged.selectedUnlockedCount, merged.selectedLockedCount));
    setItemState(unlock, lockItemState(false, merged.selectedUnlockedCount, merged.selectedLockedCount));
}

// The active 3D view can be centred on the only selected object.
bool canCenterViewOnSelection(Document& document) {
    sDEObject* view = getActiveView(document.object);
    if (!isA(view, DE_ID_GVIEW3)) return false;
    DEGView3Info info{};
    if (DEProcessMessage(view, DE_ID_GET_GVIEW3_INFO, &info) < 0) return false;
    // Centring is asked of the relation that controls the view's projection, so a projection
    // without such a relation cannot be centred.
    sDEObject* camera = info.projection != nullptr ? DEGetControllingRelation(info.projection) : nullptr;
    if (camera == nullptr || DEProcessMessage(camera, DE_ID_QUERY_SET_PROJECTION_CENTER, nullptr) <= 0) return false;
    // This test has to come before begin() is dereferenced below, since an empty selection has no
    // first element.
    if (document.sets[kSelection].size() != 1) return false;
    return DEProcessMessage(*document.sets[kSelection].begin(), DE_ID_QUERY_GET_BARYCENTER, nullptr) == 1;
}

// The first pick of an object itself: a point, a label, a view's or a text's object.
sDEObject* pickedObject(const DEPickList* picks) {
    if (picks == nullptr || picks->items == nullptr) return nullptr;
    // The smaller of the two bounds the loop, so items is not read past its capacity when count is
    // larger.
    const int count = picks->count < picks->capacity ? picks->count : picks->capacity;
    for (int i = 0; i < count; ++i) {
        const int kind = picks->items[i].kind;
        if (kind == 1 || kind == 12 || kind == 20 || kind == 21 || kind == 28) return picks->items[i].object;
    }
    return nullptr;
}

}  // namespace

// Answers whether there was a point to flash. processFeedbackMessage stores the answer as the new
// mode, so a document without free, unlocked points switches the mode off by itself.
bool hiliteFreePoints(Document& document) {
    std::vector<sDEObject*> points;
    DEObjectEnumerator collect{[](void* user, void* item) {
                                   static_cast<std::vector<sDEObject*>*>(user)->push_back(
                                       static_cast<sDEObject*>(item));
                               },
                               &points};
    // The points are collected first and put into the flash set afterwards, so the enumeration is
    // finished before the document receives messages.
    DEGetMembersMatchingClass(document.object, DE_ID_POINT3, &collect);
    bool any = false;
    for (sDEObject* point : points) {
        if (!isFreePointRelation(DEGetControllingRelation(point))) continue;
        if (DECheckObjectStateBits(point, DE_STATE_LOCKED, DE_STATE_LOCKED) > 0) continue;
        insertInSet(document, kFlashSet, point);
        any = true;
    }
    // One refresh after the loop serves all inserted points, and none is sent when nothing was
    // inserted.
    if (any) document.send(DE_ID_REFRESH_WINDOW);
    return any;
}

// Replaces the placeholders of a tooltip text: x in braces becomes the argument, an object
// reference becomes its markup, and other content is copied with its braces. With the argument "a
// line", "Pick ${x} now" becomes "Pick a line now". Inserted text is not searched again, so
// placeholders inside the argument stay as they are.
std::u16string expandTooltipText(const std::u16string& text, const std::u16string& argument, int count,
                                 bool lastIsNew, int kind) {
    std::u16string out;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t open = text.find(u"${", from);
        // When there is no opening, close takes the same npos, so the one test below ends the loop
        // for a missing opening and for a missing brace; the rest of the text is then copied after
        // the loop.
        const std::size_t close = open == std::u16string::npos ? open : text.find(u'}', open + 2);
        if (close == std::u16string::npos) break;
        out.append(text, from, open - from);
        const std::u16string_view content(text.data() + open + 2, close - open - 2);
        if (content == u"x")
            out += argument;
        else if (!objectReference(content, count, lastIsNew, kind, out))
            out.append(text, open, close + 1 - open);
        from = close + 1;
    }
    if (from < text.size()) out.append(text, from, std::u16string::npos);
    return out;
}

void showConstructionTooltip(Document& document, const ConstructionTooltip& tooltip) {
    sDEObject* view = tooltipView(document);
    sDEObject* text = tooltipText(view);
    if (text == nullptr) return;
    std::u16string markup = expandTooltipText(stringOfKey(document, tooltip.text),
                                              stringOfKey(document, tooltip.argument), tooltip.count,
                                              tooltip.lastIsNew, tooltip.kind);
    // Without a main text there is nothing to explain, ellipses or not.
    if (!markup.empty()) {
        if (tooltip.continuesAfter) markup += u"&hellip;";
        if (tooltip.continuesBefore) markup.insert(0, u"&hellip;");
    }
    // The indexes written into the markup count within these objects, with the same tooltip.count.
    // They are set before the markup is parsed, and those of an earlier tooltip are cleared when
    // there are none now.
    if (tooltip.count > 0 && tooltip.objects != nullptr)
        DESetAttribute(text, DE_ID_IN_OBJECTS, tooltip.count, const_cast<sDEObject**>(tooltip.objects));
    else
        DEClearAttribute(text, DE_ID_IN_OBJECTS);
    sTKHandle* handle = getTextHandle(text);
    // An empty markup is parsed too, so the previous text is gone before the view is hidden below.
    if (fails(TKTextParse(handle, markup.c_str()) >= 0, __LINE__, u"status>=0")) return;
    if (markup.empty()) {
        hideView(view);
        return;
    }
    DETViewInfo info{};
    DEProcessMessage(view, DE_ID_GET_TVIEW_INFO, &info);
    // The small bitmap is never shown; it only gives the text layout a device to measure with, in
    // the font of the view.
    sTKRenderDevice* device = TKCreateBitmapDevice(32, 32, nullptr);
    int width = kTooltipWidth;
    int height = 0;
    if (device != nullptr) {
        TKSetFont(device, &info.font, 1.0);
        // The width a layout used can fall a fraction of a pixel short of
        // what its lines need when they are laid out again at that width: the
        // box keeps a little more.
        if (TKGetTextBoundingRect(handle, device, &width, &height) == 1) width += kWidthSlack;
        TKDestroyDevice(device);
    }
    DEViewValuesInfo values{};
    // The current values are read first so that fields other than the four set below keep what
    // they had.
    DEProcessMessage(view, DE_ID_GET_VIEW_VALUES, &values);
    values.width = width;
    values.height = height;
    // The position depends on the measured size, so it comes last. With anchorRight, x is the
    // right edge: x 500 and width 122 put the left edge at 378. anchorBottom does the same for the
    // lower edge.
    values.x = tooltip.x - (tooltip.anchorRight ? width : 0);
    values.y = tooltip.y - (tooltip.anchorBottom ? height : 0);
    DEProcessMessage(view, DE_ID_SET_VIEW_VALUES, &values);
}

void hideConstructionTooltip(Document& document) {
    sDEObject* view = tooltipView(document);
    sDEObject* text = tooltipText(view);
    if (text == nullptr) return;
    // The text lets go of the construction's objects here, while its parsed content stays until
    // the next tooltip replaces it.
    DEClearAttribute(text, DE_ID_IN_OBJECTS);
    if (getTextHandle(text) != nullptr) hideView(view);
}

// Brings the menu items in line with the present selection and answers the menu to open, or null
// when the document has none. The argument set reaches only the number items; the centring item
// reads the selection set itself.
sDEObject* updateContextMenu(Document& document, int set) {
    DEGraphicAttributesInfo merged{};
    getSelectionGraphicAttributes(document, &merged);
    setUpStyleItems(document, merged);
    if (sDEObject* item = menuItem(document, u"context_insert_net_page_menu"))
        setItemState(item, getTargetNet(document) != nullptr ? 0 : DE_MENU_HIDDEN);
    setUpNumberItems(document, set);
    setUpLockItems(document, merged);
    setItemState(menuItem(document, u"context_center_current_view_on_selection_menu"),
                 canCenterViewOnSelection(document) ? 0 : DE_MENU_DISABLED);
    return menuItem(document, u"document_context_menu");
}

// Answers 1 once the menu was opened and 0 when the input is left to others: no event, another
// kind of click, or no suitable object under the pointer. The caller has already ruled out a null
// pmi.
int showContextMenu(Document& document, DEProcessManipulatorInputInfo* pmi) {
    const DEProcessInputEventInfo* event = pmi->event;
    if (event == nullptr || event->type != DE_EVENT_CLICK || (event->flags & DE_EVENT_FLAG_ALTERNATE) == 0) return 0;
    sDEObject* object = pickedObject(event->picks);
    if (object == nullptr) return 0;
    document.contextSelected = nullptr;
    // A click on a selected object keeps the whole selection, so the menu applies to all of it.
    // Otherwise the object becomes the only selection, and contextSelected remembers that this was
    // done just for the menu.
    if (document.sets[kSelection].count(object) == 0) {
        clearSet(document, kSelection);
        insertInSet(document, kSelection, object);
        document.contextSelected = object;
    }
    // The menu is set up after the selection is settled, because its items are derived from it.
    sDEObject* menu = updateContextMenu(document, kSelection);
    if (menu == nullptr) return 0;
    DEPopupContextMenuInfo popup{event->x, event->y, menu};
    document.send(DE_ID_POPUP_CONTEXT_MENU, &popup);
    // The command chosen may have destroyed the object (the document then
    // forgot it).
    sDEObject* temporary = document.contextSelected;
    document.contextSelected = nullptr;
    // The temporary selection is removed only if it is still exactly that one object. A command
    // that selected something else keeps its result.
    if (temporary != nullptr && document.sets[kSelection].size() == 1 &&
        *document.sets[kSelection].begin() == temporary)
        clearSet(document, kSelection);
    return 1;
}

// True means the message was handled and answer is set; false leaves answer untouched for the
// caller to go on.
bool processFeedbackMessage(Document& document, int message, void* argument, int& answer) {
    switch (message) {
        case DE_ID_HILITE_FREE_POINTS:
            // With the mode off nothing is searched and the answer is 0. With it on, the mode
            // survives only if a point was found.
            if (document.freePointsHilite) document.freePointsHilite = hiliteFreePoints(document);
            answer = document.freePointsHilite ? 1 : 0;
            return true;
        case DE_ID_GET_FREE_POINTS_HILITE_MODE:
            answer = document.freePointsHilite ? 1 : 0;
            return true;
        case DE_ID_SET_FREE_POINTS_HILITE_MODE:
            if (argument == nullptr) {
                answer = -1;
            } else {
                document.freePointsHilite = *static_cast<const int*>(argument) != 0;
                answer = 1;
            }
            return true;
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            answer = 8;
            return true;
        case DE_ID_PROCESS_MANIPULATOR_INPUT: {
            auto* pmi = static_cast<DEProcessManipulatorInputInfo*>(argument);
            // A null argument is reported and answered with -1, yet still counts as handled.
            answer = fails(pmi != nullptr, __LINE__, u"pmi != 0") ? -1 : showContextMenu(document, pmi);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace de
