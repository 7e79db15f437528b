// The commands of the edit, style, document and context menus run by a
// document, the states of the items that depend on the document, and the
// style previews of the style and colour items. Each item is one row of a
// table, found by its name or by the suffix of the member it names.
#include "MenuCommands.h"

#include <ovxbase/BaseIds.h>
#include <ovxbase/DEGraphicObject.h>
#include <ovxbase/DETextKit.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DESettings.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterfaceqt/DEDialogs.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "CopyPaste.h"
#include "Document.h"
#include "InterfaceSupport.h"
#include "SelectionServices.h"
#include "WorkspaceLayout.h"
#include "menu.h"

namespace de {

namespace {

// Menu messages enter through processMenuMessage and part three ways: an activation runs a
// command, a highlight previews a style on the selection, and a value request computes the item's
// state. Activation walks kCommands from the top and hands the matching function a Command. These
// functions work on the document's sets, where set 1 holds the selected objects and set 3 the
// selected views, and on its active page and view. Commands that change the document record an
// undo step after the change, so the order of change and recordStep matters. Previews record none
// and are undone from the last recorded state.
constexpr const DEWChar* kSource = u"MenuCommands.cpp";
// The family buffer handed to the font dialog, terminator included.
constexpr std::size_t kFontFamilyCapacity = 1024;

// Null counts as no instance of a class, so callers can pass the result of a lookup without
// testing it first.
bool isA(sDEObject* object, int classId) { return object != nullptr && DEIsA(object, classId) > 0; }

// The view refers to the characters DEGetString returned and owns nothing. A null object, an
// object without a positive ID and an ID without a string give an empty view, which matches no row
// and makes processMenuCommand answer 0.
std::u16string_view nameOf(sDEObject* object) {
    const int id = object != nullptr ? DEGetID(object) : 0;
    const DEWChar* name = id > 0 ? DEGetString(id) : nullptr;
    return name != nullptr ? std::u16string_view(name) : std::u16string_view();
}

// A copy of the set, so that a command can reset the document's state, clear the set or delete its
// members while it walks the list.
std::vector<sDEObject*> members(const Document& document, int set) {
    return std::vector<sDEObject*>(document.sets[set].begin(), document.sets[set].end());
}

int recordStep(Document& document) { return recordUndoStep(document, true); }

// Runs the dialog once with the record and destroys it; the keyboard is the
// document's again afterwards. The dialog's answer.
int runDialogOnce(Document& document, sDEObject* dialog, void* record) {
    // The answer is taken before the dialog is destroyed and the document activated, as neither
    // may change it. The record belongs to the caller and outlives the dialog, so results written
    // to it can be read after the return.
    const int answer = DEProcessMessage(dialog, DE_ID_RUN_MODAL_DIALOG, record);
    DEDestroyObject(dialog);
    document.send(DE_ID_ACTIVATE_DOCUMENT);
    return answer;
}

sDEObject* clipboardOf(const Document& document) { return memberNamed(document.object, u"clipboard"); }

// The owner of the document: the application, which applies styles and
// view attributes to its active document.
int sendToOwner(Document& document, int message, void* argument) {
    // Without an owner nothing is sent and the answer is 0, the same as for a message that was not
    // handled.
    sDEObject* owner = document.currentOwner();
    return owner != nullptr ? DEProcessMessage(owner, message, argument) : 0;
}

DEViewInfo viewInfo(sDEObject* view) {
    // The record is zeroed first, so a null view or a view that leaves it untouched reads as one
    // with no layers and null attributes.
    DEViewInfo info{};
    if (view != nullptr) DEProcessMessage(view, DE_ID_GET_VIEW_INFO, &info);
    return info;
}

// The picture of a view into a new bitmap object, or null: resolution in
// dots per inch, two by two samples per pixel.
sDEObject* viewPicture(Document& document, sDEObject* view, int resolution) {
    // The bitmap has no owner object; on success the caller takes it over and must destroy it.
    // When the document answers anything but 1 it is destroyed here, so null leaves nothing to
    // release.
    sDEObject* bitmap = DECreateObject(DE_ID_BITMAP, nullptr, nullptr);
    if (bitmap == nullptr) return nullptr;
    DEPrintDocumentToBitmapInfo request{document.object, nullptr, view, 0, 0, resolution, 2, bitmap, false};
    if (document.send(DE_ID_PRINT_TO_BITMAP, &request) != 1) {
        DEDestroyObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

// Puts the picture of a view on the clipboard; false when there is none.
bool copyViewPicture(Document& document, sDEObject* view, int resolution, sDEObject* clipboard) {
    sDEObject* bitmap = viewPicture(document, view, resolution);
    if (bitmap == nullptr) return false;
    const bool copied = copyBitmapToClipboard(bitmap, clipboard);
    // The bitmap is a temporary of this function and is destroyed whether or not the copy
    // succeeded, which is why the result is held in a variable first.
    DEDestroyObject(bitmap);
    return copied;
}

// The item's choice of a graphic attribute, in the order the previews try
// them; false for any other item.
bool styleOfItem(const DEMenuActivationInfo* info, DEGraphicAttributesInfo* style) {
    *style = DEGraphicAttributesInfo{};
    // In each row one of name and suffix is set and the other is null; the field is a pointer to
    // the member of the attributes record that the choice is stored in.
    struct Row {
        const DEWChar* name;  // an item with a colour value, or
        const DEWChar* suffix;  // an item naming a member
        sDEObject* DEGraphicAttributesInfo::*field;
    };
    // Border rows write the same fields as curve rows: a choice ending in "_border_radius" lands
    // in curveRadius, just as "_curve_radius" does. Activation reaches this table through the
    // applyStyle rows of kCommands, so a new style item needs a row in both tables.
    static const Row kRows[] = {
        {u"style_point_color_menu", nullptr, &DEGraphicAttributesInfo::pointColor},
        {nullptr, u"_point_style", &DEGraphicAttributesInfo::pointStyle},
        {nullptr, u"_point_size", &DEGraphicAttributesInfo::pointSize},
        {u"style_curve_color_menu", nullptr, &DEGraphicAttributesInfo::curveColor1},
        {nullptr, u"_curve_style", &DEGraphicAttributesInfo::curveStyle},
        {nullptr, u"_curve_radius", &DEGraphicAttributesInfo::curveRadius},
        {u"style_border_color_menu", nullptr, &DEGraphicAttributesInfo::curveColor1},
        {nullptr, u"_border_style", &DEGraphicAttributesInfo::curveStyle},
        {nullptr, u"_border_radius", &DEGraphicAttributesInfo::curveRadius},
        {u"style_surface_color_menu", nullptr, &DEGraphicAttributesInfo::surfaceColor1},
        {nullptr, u"_surface_style", &DEGraphicAttributesInfo::surfaceStyle},
        {nullptr, u"_surface_thickness", &DEGraphicAttributesInfo::surfaceThickness},
        {u"style_label_color_menu", nullptr, &DEGraphicAttributesInfo::labelColor},
    };
    for (const Row& row : kRows) {
        sDEObject* choice = nullptr;
        if (row.name != nullptr) {
            std::intptr_t value = 0;
            if (!getMenuItemValue(&value, info, row.name)) continue;
            // A colour item carries its object in the integer menu value, hence the cast back to a
            // pointer. The value may be 0, which stores null and still counts as a match.
            choice = reinterpret_cast<sDEObject*>(value);
        } else if (!getMenuItemChoice(info, row.suffix, &choice)) {
            continue;
        }
        // The first matching row ends the search, so one field at most is set and the others keep
        // the empty values given at the top.
        style->*row.field = choice;
        return true;
    }
    return false;
}

// The layers a view shows.
std::vector<sDEObject*> viewLayers(const DEViewInfo& info) {
    // The count is held between 0 and the size of the layers array: a count of -1 gives an empty
    // list, and one above DE_NB_MAX_VIEW_LAYERS stops at the array's end.
    const int count = std::min(info.attributes.nLayers, DE_NB_MAX_VIEW_LAYERS);
    return std::vector<sDEObject*>(info.attributes.layers, info.attributes.layers + std::max(count, 0));
}

// The state of the show-hidden item: checked when the active view shows the
// hidden layer, grayed without a 3D view.
int showHiddenState(Document& document) {
    sDEObject* view = getActiveView(document.object);
    if (view == nullptr) return DE_MENU_DISABLED;
    sDEObject* hidden = getHiddenLayer(document.object);
    // The null test on the layers keeps an empty slot from matching when the document has no
    // hidden layer, where both pointers would be null and the item would be ticked.
    int state = 0;
    for (sDEObject* layer : viewLayers(viewInfo(view)))
        if (layer != nullptr && layer == hidden) state = DE_MENU_CHECKED;
    // The disabled bit is added to the state rather than replacing it, so a text or net view that
    // shows the hidden layer gives an item both checked and grayed.
    if (isA(view, DE_ID_TVIEW) || isA(view, DE_ID_GNETVIEW3)) state |= DE_MENU_DISABLED;
    return state;
}

// The item's own checked bit, flipped.
void flipChecked(sDEObject* item) {
    DEMenuValueInfo value{item, 0, 0};
    DEProcessMessage(item, DE_ID_GET_MENU_VALUE, &value);
    // Exclusive or touches the checked bit alone: a state of checked and disabled becomes
    // disabled, and a second flip brings the first state back.
    value.state ^= DE_MENU_CHECKED;
    DEProcessMessage(item, DE_ID_SET_MENU_VALUE, &value);
}

int historyWindowState(Document& document) {
    int visible = 0;
    // The tests run from left to right, so the window is asked only when it exists and the
    // document has a 3D view. The visibility is used only after an answer of 1, since otherwise it
    // still holds its initial 0.
    if (membersOfClass(document.object, DE_ID_GVIEW3).empty() || document.window == nullptr ||
        DEProcessMessage(document.window, DE_ID_GET_HISTORY_WINDOW_VISIBILITY, &visible) != 1)
        return DE_MENU_DISABLED;
    return visible != 0 ? DE_MENU_CHECKED : 0;
}

// One command: the document, the activation and, for an item naming a
// member, the member.
struct Command {
    // Built anew for each row that processMenuCommand tries, so the choice found for one suffix
    // cannot leak into the next row. For rows with an exact name the choice stays null, and such
    // commands must not rely on it.
    Document& document;
    const DEMenuActivationInfo* info;
    sDEObject* choice;
};

int deleteSelection(Command& c) {
    Document& d = c.document;
    // Selected views take precedence: when set 3 has members they are deleted and the selected
    // objects are left alone, so one command does not delete both kinds.
    const std::vector<sDEObject*> views = members(d, 3);
    if (!views.empty()) {
        // The reset comes before the deletions, so that the document's state is cleared while the
        // views still exist; the list of views was copied above and does not depend on it.
        d.send(DE_ID_RESET_DOCUMENT_STATE);
        for (sDEObject* view : views) deleteView(d.object, view);
        recordStep(d);
        return 1;
    }
    ObjectSet doomed;
    for (sDEObject* object : members(d, 1))
        if (DECheckObjectStateBits(object, DE_STATE_NO_SERIALIZE, 0) > 0) doomed.insert(object);
    d.send(DE_ID_RESET_DOCUMENT_STATE);
    deleteObjectsWithDependents(d.object, doomed.get());
    recordStep(d);
    return 1;
}

// The first selected view with its inputs as layout, with the rich text of
// a text view, or else the document reduced to the view and its picture;
// without selected views the selected objects.
int copySelection(Command& c) {
    Document& d = c.document;
    sDEObject* clipboard = clipboardOf(d);
    const std::vector<sDEObject*> views = members(d, 3);
    // With nothing selected the clipboard keeps what it holds.
    if (views.empty() && d.sets[1].empty()) return 0;
    // The empty selection was turned away above, before this line clears the clipboard; in the
    // other order a copy of nothing would lose what it held.
    if (clipboard == nullptr || DEProcessMessage(clipboard, DE_ID_CLEAR_CLIPBOARD, nullptr) != 1) return 0;
    bool copied = false;
    if (!views.empty()) {
        ObjectSet layout;
        for (sDEObject* view : views) layout.insert(view);
        DEExtendSetToInputs(layout.get(), 1, d.object);
        // This result alone decides the answer for views. The rich text, the reduced document and
        // the picture are further formats added to a successful layout, and a failure in one of
        // them does not turn the copy into a failure.
        copied = copyLayoutToClipboard(layout.get(), d.object, clipboard);
        sDEObject* first = views.front();
        if (copied && isA(first, DE_ID_TVIEW)) {
            DETViewInfo text{};
            sTKHandle* handle = nullptr;
            TextSink markup;
            // Each step needs the one before it: the view's record gives the text object, that
            // object gives the handle, and the handle is serialized only when it is not null. A
            // break in the chain leaves the layout as the view's one format.
            if (DEProcessMessage(first, DE_ID_GET_TVIEW_INFO, &text) == 1 &&
                DEProcessMessage(text.inText, DE_ID_GET_TEXT_HANDLE, &handle) == 1 && handle != nullptr &&
                TKTextSerialize(handle, markup.stream()) >= 0)
                copyTextToClipboard(markup.text.c_str(), clipboard);
        } else if (copied) {
            copyDocumentToClipboard(d.object, first, clipboard);
            copyViewPicture(d, first, 100, clipboard);
        }
    } else {
        ObjectSet selection;
        for (sDEObject* object : members(d, 1)) selection.insert(object);
        copied = copyObjectsToClipboard(d.object, selection.get(), clipboard);
    }
    // Flushed once after the formats of either branch have been added, and also when the copy
    // failed, since the clipboard has already been cleared by then.
    DEProcessMessage(clipboard, DE_ID_FLUSH_CLIPBOARD, nullptr);
    return copied ? 1 : 0;
}

int copyBitmap(Command& c, const DEWChar* qualityKey) {
    Document& d = c.document;
    sDEObject* clipboard = clipboardOf(d);
    sDEObject* view = getActiveView(d.object);
    if (clipboard == nullptr || view == nullptr || DEProcessMessage(clipboard, DE_ID_CLEAR_CLIPBOARD, nullptr) != 1)
        return 0;
    int quality = 100;
    // The default is set again when the setting cannot be read, so the picture is made at 100 dots
    // per inch whatever the failed call left in the variable.
    if (!intSetting(DEGetTopOwner(d.object), qualityKey, &quality)) quality = 100;
    if (!copyViewPicture(d, view, quality, clipboard)) return 0;
    DEProcessMessage(clipboard, DE_ID_FLUSH_CLIPBOARD, nullptr);
    return 1;
}

int copyBitmapLow(Command& c) { return copyBitmap(c, u"app_settings/low_bitmap_quality"); }
int copyBitmapMedium(Command& c) { return copyBitmap(c, u"app_settings/medium_bitmap_quality"); }
int copyBitmapHigh(Command& c) { return copyBitmap(c, u"app_settings/high_bitmap_quality"); }

// Runs a command the way a user's click does: the item is looked up by name and its activation
// sent to the document. A document without that item answers 0.
int activateNamedItem(Document& d, const DEWChar* name) {
    sDEObject* item = memberNamed(d.object, name);
    if (item == nullptr) return 0;
    DEMenuActivationInfo info{item, 0};
    return d.send(DE_ID_NOTIFY_MENU_ACTIVATED, &info);
}

// Cut deletes only what its copy put on the clipboard.
int cutSelection(Command& c) {
    // The copy answers 1 only when the layout or the objects reached the clipboard; with nothing
    // selected it answers 0 and the delete command is not started.
    if (activateNamedItem(c.document, u"edit_copy_menu") != 1) return 0;
    return activateNamedItem(c.document, u"edit_delete_menu");
}

int paste(Command& c) {
    Document& d = c.document;
    sDEObject* clipboard = clipboardOf(d);
    sDEObject* page = getActivePage(d.object);
    if (clipboard == nullptr) return 1;
    // Layout is tried before objects, because a copied view puts layout on the clipboard and
    // should come back as a view on the page. If there is no page or no layout to paste, the
    // objects are tried in the active view.
    if (page != nullptr && pasteLayoutFromClipboard(d.object, page, -1, -1, clipboard)) {
        recordStep(d);
        return 1;
    }
    sDEObject* view = getActiveView(d.object);
    if (view == nullptr || !pasteObjectsFromClipboard(d.object, page, view, clipboard)) return 1;
    // The step is left out in this branch since the paste is not finished until the objects are
    // put down; recording here would split one paste into two steps. Without a paste tool the
    // objects stay where they were pasted and the step is recorded at once.
    if (sDEObject* pasteTool = memberNamed(d.object, u"paste_tool"); isA(pasteTool, DE_ID_PASTE_TOOL)) {
        // The pasted objects follow the pointer; putting them down is the step.
        d.send(DE_ID_NOTIFY_TOOL_ACTIVATED, pasteTool);
        d.send(DE_ID_REQUEST_MOUSE_MOVE_EVENT);
    } else {
        recordStep(d);
    }
    return 1;
}

// Each selected object drawn on the hidden layer goes to the default one,
// every other to the hidden one. Layers are told apart by their values, as
// the views show them: an object without a layer of its own, or on a layer
// of the document with the default value, is a shown one.
int hideShow(Command& c) {
    Document& d = c.document;
    sDEObject* shown = getDefaultLayer(d.object);
    sDEObject* hidden = getHiddenLayer(d.object);
    int hiddenValue = 0;
    // Both layers and the hidden layer's value are needed before the first object is touched, so a
    // failure here leaves the selection unchanged.
    if (shown == nullptr || hidden == nullptr || DEProcessMessage(hidden, DE_ID_GET_INT_VALUE, &hiddenValue) < 0)
        return 0;
    for (sDEObject* object : members(d, 1)) {
        DEGraphicAttributesValuesInfo values{};
        // With a hidden value of 7, an object whose value is 7 goes to the default layer, while
        // one with 0 or 3 goes to the hidden one. The test against 0 keeps an object without a
        // layer from counting as hidden if the hidden layer's own value were 0.
        const bool isHidden = DEProcessMessage(object, DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES, &values) >= 0 &&
                              values.layers != 0 && values.layers == hiddenValue;
        DEGraphicAttributesInfo layer{};
        layer.layers = isHidden ? shown : hidden;
        DEProcessMessage(object, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &layer);
    }
    // The selection is cleared before the step is recorded, so the recorded state holds the moved
    // objects unselected.
    DEDocumentSetInfo clear{1, 0, nullptr, nullptr};
    d.send(DE_ID_CLEAR_DOCUMENT_SET, &clear);
    recordStep(d);
    return 1;
}

int selectAll(Command& c) {
    Document& d = c.document;
    DEDocumentSetInfo clear{1, 0, nullptr, nullptr};
    // The old selection goes first, so the result is what the view shows and not a union with
    // earlier choices. Without an active view the selection ends up empty and the answer is 0.
    d.send(DE_ID_CLEAR_DOCUMENT_SET, &clear);
    sDEObject* view = getActiveView(d.object);
    if (view == nullptr) return 0;
    const DEViewInfo info = viewInfo(view);
    const int* shown = info.attrValues.layers;
    // The count is brought into the array's bounds here because both the search below and the read
    // of its first element depend on it.
    const int shownCount = std::min(std::max(info.attrValues.nLayers, 0), DE_NB_MAX_VIEW_LAYERS);
    std::vector<sDEObject*> chosen;
    for (sDEObject* object : membersOfClass(d.object, DE_ID_GOBJECT)) {
        // Requires the no-display and no-picking bits both to be clear, so objects that are not
        // drawn or cannot be picked do not enter the selection.
        if (DECheckObjectStateBits(object, DE_STATE_NO_DISPLAY | DE_STATE_NO_PICKING, 0) <= 0) continue;
        DEGraphicAttributesValuesInfo values{};
        if (DEProcessMessage(object, DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES, &values) < 0) continue;
        // Without a layer an object is drawn on the view's first one.
        const int layer = values.layers != 0 || shownCount == 0 ? values.layers : shown[0];
        if (std::find(shown, shown + shownCount, layer) != shown + shownCount) chosen.push_back(object);
    }
    DEDocumentSetInfo select{1, static_cast<int>(chosen.size()), chosen.data(), nullptr};
    d.send(DE_ID_INSERT_IN_DOCUMENT_SET, &select);
    return 1;
}

int selectNone(Command& c) {
    // Clears the selected objects and the selected views, the two sets that delete and copy read,
    // so neither finds anything afterwards.
    for (int set : {1, 3}) {
        DEDocumentSetInfo clear{set, 0, nullptr, nullptr};
        c.document.send(DE_ID_CLEAR_DOCUMENT_SET, &clear);
    }
    return 1;
}

int labelFont(Command& c) {
    Document& d = c.document;
    DEGraphicAttributesInfo current{};
    d.send(DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &current);
    sDEObject* dialog = DECreateObject(DE_ID_FONT_DIALOG, nullptr, d.window);
    if (DEFailsHere(dialog != nullptr, kSource, __LINE__, u"fontDialog != 0")) return -1;
    // The buffer must live until the owner has been sent the chosen font, because the font record
    // holds a pointer into it rather than the text itself.
    std::u16string family(kFontFamilyCapacity, u'\0');
    if (current.labelFont.family != nullptr) {
        const std::u16string proposed(current.labelFont.family);
        // At most 1023 of the 1024 characters are filled. The buffer starts as zeros, so the last
        // one remains as terminator even for a longer family name, which is cut.
        std::copy_n(proposed.begin(), std::min<std::size_t>(proposed.size(), kFontFamilyCapacity - 1), family.begin());
    }
    DEFontDialogInfo font{DEFontInfo{family.data(), current.labelFont.pointSize, current.labelFont.style},
                          static_cast<int>(kFontFamilyCapacity)};
    // The font is applied only when the dialog answers 1; any other answer changes nothing, and
    // the command still counts as handled.
    if (runDialogOnce(d, dialog, &font) == 1) {
        DEGraphicAttributesInfo chosen{};
        chosen.labelFont = font.font;
        sendToOwner(d, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &chosen);
    }
    return 1;
}

int applyStyle(Command& c) {
    DEGraphicAttributesInfo style{};
    // An answer of 0 matters for the suffix rows that lead here: processMenuCommand then goes on
    // to the later rows instead of stopping.
    if (!styleOfItem(c.info, &style)) return 0;
    sendToOwner(c.document, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &style);
    return 1;
}

int renderHiddenParts(Command& c) {
    DEGraphicAttributesInfo current{};
    c.document.send(DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &current);
    DEGraphicAttributesInfo flipped{};
    flipped.gstate = current.gstate ^ DE_GSTATE_NO_HIDDEN;
    // Flipping can leave 0, when the current state is the no-hidden bit alone. DE_GSTATE_DEFINED
    // then stands in for it, so the record still carries a state; a 0 would look like the
    // untouched field of an empty record.
    if (flipped.gstate == 0) flipped.gstate = DE_GSTATE_DEFINED;
    sendToOwner(c.document, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &flipped);
    return 1;
}

// A template view with what it shows, pasted into the active page; a history
// view stands on a page of its own.
int insertTemplateView(Document& d, sDEObject* templateView) {
    // Sent with a null tool before the paste, so that no tool stays active while the document
    // gains a view.
    d.send(DE_ID_ACTIVATE_TOOL, nullptr);
    sDEObject* page = getActivePage(d.object);
    if (DEFailsHere(page != nullptr, kSource, __LINE__, u"page!=0")) return -1;
    sDEObject* owner = DEGetOwner(templateView);
    // A clipboard of its own carries the template, so the user's clipboard keeps its content. It
    // has no owner object and is destroyed on each path that leaves after this line.
    sDEObject* privateClipboard = DECreateObject(DE_ID_CLIPBOARD, nullptr, nullptr);
    if (owner == nullptr || privateClipboard == nullptr) {
        if (privateClipboard != nullptr) DEDestroyObject(privateClipboard);
        return 0;
    }
    ObjectSet layout;
    layout.insert(templateView);
    // The inputs are gathered within the template's owner, not the target document, because that
    // is where the objects it shows are members.
    DEExtendSetToInputs(layout.get(), 1, owner);
    bool pasted = false;
    bool copied = false;
    {
        // The templates are members of the application, which keeps its
        // members out of saving; copied, they are saved as a document's are.
        std::vector<sDEObject*> unmarked;
        // Only objects that had the no-serialize bit are cleared and remembered. The bit goes back
        // on exactly those right after the copy, also when it failed; an early return between the
        // two loops would leave templates marked as savable.
        for (sDEObject* object : layout.members())
            if (DECheckObjectStateBits(object, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE) > 0) {
                DESetObjectStateBits(object, DE_STATE_NO_SERIALIZE, 0);
                unmarked.push_back(object);
            }
        copied = copyLayoutToClipboard(layout.get(), owner, privateClipboard);
        for (sDEObject* object : unmarked) DESetObjectStateBits(object, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE);
    }
    if (copied) {
        sDEObject* shown = DEGetAttributeElement(templateView, DE_ID_IN_TEXT, 0);
        // A null page stands for a history view, which must not land on the active page; other
        // templates go to the active page.
        pasted = pasteLayoutFromClipboard(d.object, isA(shown, DE_ID_HISTORY) ? nullptr : page, -1, -1,
                                          privateClipboard);
    }
    DEDestroyObject(privateClipboard);
    if (!pasted) return 0;
    recordStep(d);
    return 1;
}

int templateView(Command& c) {
    // A choice that is not a view answers 0, which lets the rows after "_view" be tried for the
    // same item.
    if (!isA(c.choice, DE_ID_VIEW)) return 0;
    return insertTemplateView(c.document, c.choice);
}

int backgroundColor(Command& c) {
    std::intptr_t value = 0;
    if (!getMenuItemValue(&value, c.info, u"document_view_background_color_menu")) return 0;
    // Checked before the change is sent, so without an active view nothing is altered and no undo
    // step is made.
    if (getActiveView(c.document.object) == nullptr) return 0;
    DEViewAttributesInfo attributes{};
    attributes.background_color = reinterpret_cast<sDEObject*>(value);
    sendToOwner(c.document, DE_ID_SET_VIEW_ATTRIBUTES, &attributes);
    recordStep(c.document);
    return 1;
}

int autoRotate(Command& c) {
    if (c.choice == nullptr || getActiveView(c.document.object) == nullptr) return 0;
    DEViewAttributesInfo attributes{};
    attributes.auto_rotate = c.choice;
    sendToOwner(c.document, DE_ID_SET_VIEW_ATTRIBUTES, &attributes);
    recordStep(c.document);
    return 1;
}

int insertView(Command& c) {
    Document& d = c.document;
    sDEObject* dialog = DECreateObject(DE_ID_VIEW_SELECTION_DIALOG, d.currentOwner(), d.window);
    // A missing dialog answers -1, which sets a failure apart from the 0 of a dialog closed
    // without a choice.
    if (DEFailsHere(dialog != nullptr, kSource, __LINE__, u"selectionDialog != 0")) return -1;
    const int result = runDialogOnce(d, dialog, nullptr);
    if (DEFailsHere(result >= 0, kSource, __LINE__, u"result >= 0")) return -1;
    if (result == 0) return 0;
    // The answer names a template view, or the menu item of one.
    sDEObject* chosen = DEGetMemberByID(d.object, result);
    // A menu item as the answer runs through the same table as a click on it, and its answer
    // becomes this command's. The undo step is then the business of the command it starts.
    if (isA(chosen, DE_ID_MENU)) {
        DEMenuActivationInfo info{chosen, 0};
        return processMenuCommand(d, &info);
    }
    return isA(chosen, DE_ID_VIEW) ? insertTemplateView(d, chosen) : 0;
}

// The language text of a key, found from the document upwards.
std::u16string stringOfKey(Document& d, const DEWChar* key) {
    std::u16string text;
    appendStringValue(d.object, key, text);
    return text;
}

int insertPage(Command& c) {
    Document& d = c.document;
    sDEObject* dialog = DECreateObject(DE_ID_TEMPLATE_SELECTION_DIALOG, d.currentOwner(), d.window);
    if (DEFailsHere(dialog != nullptr, kSource, __LINE__, u"selectionDialog != 0")) return -1;
    const std::u16string title = stringOfKey(d, u"tsd_page_caption_string");
    // The title text is held in a local string, so the pointer handed over stays valid until the
    // dialog has run and been destroyed.
    DEProcessMessage(dialog, DE_ID_SET_WINDOW_TITLE, const_cast<DEWChar*>(title.c_str()));
    std::u16string folder;
    DESettingsStringValueInfo setting{u"app_settings/template_directory", nullptr};
    if (DEProcessMessage(DEGetTopOwner(d.object), DE_ID_GET_SETTINGS_STRING_VALUE, &setting) == 1 &&
        setting.value != nullptr)
        folder = setting.value;
    constexpr int kCapacity = 4096;
    std::u16string fileName(kCapacity, u'\0');
    // An empty folder setting is passed as null, so the dialog is not given an empty path. The
    // file name buffer is the caller's and is read after the dialog is gone.
    DETemplateSelectionDialogInfo request{folder.empty() ? nullptr : folder.c_str(), fileName.data(), kCapacity};
    const int status = runDialogOnce(d, dialog, &request);
    if (DEFailsHere(status >= 0, kSource, __LINE__, u"status >= 0")) return -1;
    if (status == 0) return 0;
    // Puts a terminator in the last place whatever the dialog wrote, so the name read on the next
    // line ends within the buffer.
    fileName[kCapacity - 1] = u'\0';
    if (!insertPagesFromFile(d.object, fileName.c_str())) return 0;
    recordStep(d);
    return 1;
}

int insertNetPage(Command& c) {
    Document& d = c.document;
    DEObjectResultInfo net{nullptr};
    sDEObject* active = getActivePage(d.object);
    // The target net, the active page and, below, its page record are checked before anything is
    // created, so these early returns have nothing to clean up.
    if (d.send(DE_ID_GET_TARGET_NET, &net) < 1 || net.object == nullptr || active == nullptr) return 0;
    DEPageInfo activeInfo{};
    if (DEFailsHere(DEProcessMessage(active, DE_ID_GET_PAGE_INFO, &activeInfo) >= 0, kSource, __LINE__,
                    u"status >= 0"))
        return -1;
    sDEObject* page = DECreateObject(DE_ID_PAGE, d.object, nullptr);
    if (DEFailsHere(page != nullptr, kSource, __LINE__, u"netPage != 0")) return -1;
    sDEObject* view = DECreateObject(DE_ID_GNETVIEW3, d.object, nullptr);
    if (DEFailsHere(view != nullptr, kSource, __LINE__, u"netView != 0")) {
        // The page was created first and would stay behind in the document without its view, so it
        // is destroyed before the failure is answered.
        DEDestroyObject(page);
        return -1;
    }
    DEAssignID(page);
    DEAssignID(view);
    for (sDEObject* other : membersOfClass(d.object, DE_ID_PAGE)) {
        DEPageInfo info{};
        // Makes room right after the active page. With pages 1 to 4 and page 2 active, 3 and 4
        // become 4 and 5, and the new page takes 3. The new page is skipped, as its number is set
        // below.
        if (other == page || DEProcessMessage(other, DE_ID_GET_PAGE_INFO, &info) != 1 || info.number <= activeInfo.number)
            continue;
        ++info.number;
        DEProcessMessage(other, DE_ID_SET_PAGE_INFO, &info);
    }
    DEPageInfo info{};
    DEProcessMessage(page, DE_ID_GET_PAGE_INFO, &info);
    info.number = activeInfo.number + 1;
    DEProcessMessage(page, DE_ID_SET_PAGE_INFO, &info);
    // The view is 3 less than the page in both directions, twice the 1.5 given next: a page of 21
    // by 29.7 gives 18 by 26.7.
    DEViewValuesInfo values{info.width - 3, info.height - 3, 1.5, 1.5, false};
    DEProcessMessage(view, DE_ID_SET_VIEW_VALUES, &values);
    DESetAttribute(page, DE_ID_VIEWS, 1, &view);
    DESetAttribute(view, DE_ID_TARGET_POLYNET, 1, &net.object);
    // Links are made after the attributes that name the view and the net, since they are built
    // from these inputs. The layout is then updated before the page and view become active and the
    // view is scrolled to.
    DEProcessMessage(page, DE_ID_CREATE_LINKS, nullptr);
    DEProcessMessage(view, DE_ID_CREATE_LINKS, nullptr);
    d.send(DE_ID_QUEUE_DOCUMENT_TASKS);
    DEUpdateWorkspaceLayoutInfo relayout{true, false, 0, 0};
    d.send(DE_ID_UPDATE_WORKSPACE_LAYOUT, &relayout);
    DESetAttribute(d.object, DE_ID_ACTIVE_PAGE, 1, &page);
    DESetAttribute(d.object, DE_ID_ACTIVE_VIEW, 1, &view);
    d.send(DE_ID_SCROLL_TO_LAYOUT_OBJECT, view);
    recordStep(d);
    return 1;
}

int showHidden(Command& c) {
    Document& d = c.document;
    if (getActiveView(d.object) == nullptr) return 0;
    const int state = showHiddenState(d);
    DEViewAttributesInfo attributes{};
    attributes.layers[0] = getDefaultLayer(d.object);
    attributes.layers[1] = getHiddenLayer(d.object);
    // One layer means the default alone, two add the hidden one. A checked item goes back to one;
    // an unchecked item goes to two, unless the document has no hidden layer.
    attributes.nLayers = (state & DE_MENU_CHECKED) != 0 || attributes.layers[1] == nullptr ? 1 : 2;
    if (attributes.layers[0] == nullptr) return 0;
    DEProcessMessage(DEGetTopOwner(d.object), DE_ID_SET_VIEW_ATTRIBUTES, &attributes);
    flipChecked(c.info->item);
    recordStep(d);
    return 1;
}

int showLocked(Command& c) {
    sDEObject* view = getActiveView(c.document.object);
    if (view == nullptr) return 0;
    DEViewValuesInfo values{};
    if (DEProcessMessage(view, DE_ID_GET_VIEW_VALUES, &values) != 1) return 0;
    // The values are read in full, changed in one field and written back, so the view's size and
    // place are kept. A view that cannot give its values is left alone.
    values.show_locked = !values.show_locked;
    DEProcessMessage(view, DE_ID_SET_VIEW_VALUES, &values);
    recordStep(c.document);
    return 1;
}

int removePage(Command& c) {
    sDEObject* page = DEGetAttributeElement(c.document.object, DE_ID_ACTIVE_PAGE, 0);
    // Without an active page nothing is deleted and no step is recorded.
    if (page == nullptr) return 0;
    deletePage(c.document.object, page);
    recordStep(c.document);
    return 1;
}

// The page with what its views show, as layout; the clipboard keeps what it
// held in the other formats.
int copyPage(Command& c) {
    Document& d = c.document;
    sDEObject* clipboard = clipboardOf(d);
    sDEObject* page = DEGetAttributeElement(d.object, DE_ID_ACTIVE_PAGE, 0);
    if (clipboard == nullptr || page == nullptr) return 0;
    // Unlike copySelection this does not clear the clipboard first, which is what keeps the other
    // formats in place.
    ObjectSet layout;
    layout.insert(page);
    DEExtendSetToInputs(layout.get(), 1, d.object);
    if (!copyLayoutToClipboard(layout.get(), d.object, clipboard)) return 0;
    DEProcessMessage(clipboard, DE_ID_FLUSH_CLIPBOARD, nullptr);
    return 1;
}

int numericalPrecision(Command& c) {
    int precision = 0;
    if (c.choice == nullptr || DEProcessMessage(c.choice, DE_ID_GET_INT_VALUE, &precision) != 1) return 0;
    // The step is recorded only when the document answers 1 to the change, yet the item counts as
    // handled either way, so no later suffix row is tried for it.
    if (c.document.send(DE_ID_SET_SELECTION_NUMERICAL_PRECISION, &precision) == 1) recordStep(c.document);
    return 1;
}

// The selected numbers allow approximate values when they did not, and the
// other way round; the item stays ticked as they are.
int allowApprox(Command& c) {
    Document& d = c.document;
    const int state = allowApproxItemState(d, 1);
    // The new setting is derived from the state the menu would show: a checked item means
    // approximate values are allowed now, so 0 is sent; an unchecked one sends 1.
    const int allow = (state & DE_MENU_CHECKED) != 0 ? 0 : 1;
    if (!setCommonNumberSetting(d, 1, DE_ID_SET_NUMBER_ALLOW_APPROX, allow)) return 0;
    DEMenuValueInfo value{c.info->item, 0, state ^ DE_MENU_CHECKED};
    DEProcessMessage(c.info->item, DE_ID_SET_MENU_VALUE, &value);
    recordStep(d);
    return 1;
}

int setLocked(Command& c, bool lock) {
    const LockableSelection counts = lockableSelection(c.document);
    // Only objects whose state will differ are touched. With two unlocked and one locked object
    // selected, locking changes the two; if there is nothing to change, no step is recorded and
    // the answer is still 1.
    const std::vector<sDEObject*>& changing = lock ? counts.unlocked : counts.locked;
    for (sDEObject* object : changing) DESetObjectStateBits(object, DE_STATE_LOCKED, lock ? DE_STATE_LOCKED : 0);
    if (changing.empty()) return 1;
    recordStep(c.document);
    DEGraphicAttributesInfo refresh{};
    sendToOwner(c.document, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &refresh);
    return 1;
}

int lock(Command& c) { return setLocked(c, true); }
int unlock(Command& c) { return setLocked(c, false); }

int centerViewOnSelection(Command& c) {
    Document& d = c.document;
    // The command works for exactly one selected object; an empty or larger selection gives null
    // here and the answer -1.
    sDEObject* target = d.sets[1].size() == 1 ? *d.sets[1].begin() : nullptr;
    if (DEFailsHere(target != nullptr, kSource, __LINE__, u"target != 0")) return -1;
    // A temporary point that receives the target's barycentre and is handed to the camera. It is
    // created as a member of the document, so it must be destroyed below whether or not the view
    // was centred, and before the step is recorded.
    sDEObject* center = DECreateObject(DE_ID_POINT3, d.object, nullptr);
    if (DEFailsHere(center != nullptr, kSource, __LINE__, u"newCenter != 0")) return -1;
    DEAssignID(center);
    constexpr unsigned kBits = 0x701;
    DESetObjectStateBits(center, kBits, kBits);
    bool centred = false;
    sDEObject* view = getActiveView(d.object);
    if (DEProcessMessage(target, DE_ID_GET_BARYCENTER, center) == 1 && isA(view, DE_ID_GVIEW3)) {
        DEGView3Info info{};
        // The camera is the relation that controls the view's projection. If the view gives no
        // record, has no projection or the projection has no such relation, the view stays as it
        // is and no step is recorded.
        sDEObject* camera = DEProcessMessage(view, DE_ID_GET_GVIEW3_INFO, &info) >= 0 && info.projection != nullptr
                                ? DEGetControllingRelation(info.projection)
                                : nullptr;
        centred = camera != nullptr && DEProcessMessage(camera, DE_ID_SET_PROJECTION_CENTER, center) == 1;
    }
    DEDestroyObject(center);
    if (centred) recordStep(d);
    return 1;
}

int historyWindow(Command& c) {
    Document& d = c.document;
    if (d.window == nullptr) return 1;
    int visible = 0;
    DEProcessMessage(d.window, DE_ID_GET_HISTORY_WINDOW_VISIBILITY, &visible);
    // Visibility belongs to the window and not to the document's content, so switching it records
    // no undo step.
    int next = visible != 0 ? 0 : 1;
    DEProcessMessage(d.window, DE_ID_SET_HISTORY_WINDOW_VISIBILITY, &next);
    return 1;
}

// Traces: the selected traces that a trace relation fills.
std::vector<sDEObject*> selectedTraces(const Document& document) {
    std::vector<sDEObject*> traces;
    // Both tests are needed: a trace object that no trace relation controls is left out, so
    // clearing, resizing and the menu state agree on which traces count.
    for (sDEObject* object : members(document, 1))
        if (isA(object, DE_ID_TRACE3) && isA(DEGetControllingRelation(object), DE_ID_TRACE_OF_OBJECT3))
            traces.push_back(object);
    return traces;
}

bool isTraceSizeItem(std::u16string_view name) {
    constexpr std::u16string_view kPrefix = u"trace_size_";
    constexpr std::u16string_view kSuffix = u"_menu";
    // The length test keeps prefix and suffix from sharing characters: "trace_size_menu" has 15,
    // fewer than the 11 and 5 of the two parts, and is refused, while "trace_size_big_menu"
    // passes.
    return name.size() > kPrefix.size() + kSuffix.size() && name.substr(0, kPrefix.size()) == kPrefix &&
           name.substr(name.size() - kSuffix.size()) == kSuffix;
}

// The size a trace-size item names: the integer setting named as the item
// without "_menu"; 0 without one.
int traceSizeSetting(const Document& document, std::u16string_view item) {
    // For "trace_size_small_menu" the key becomes "app_settings/trace_size_small". The item's name
    // must end in "_menu", as the last five characters are cut without a test.
    std::u16string key = u"app_settings/";
    key += item.substr(0, item.size() - std::u16string_view(u"_menu").size());
    DESettingsIntValueInfo setting{key.c_str(), 0};
    if (DEProcessMessage(DEGetTopOwner(document.object), DE_ID_GET_SETTINGS_INT_VALUE, &setting) != 1) return 0;
    return setting.value;
}

// Sends the message to every selected trace; when one changed, what depends
// on them is brought up to date and the step recorded.
int changeTraces(Command& c, int message, void* argument) {
    bool changed = false;
    for (sDEObject* trace : selectedTraces(c.document))
        changed = DEProcessMessage(trace, message, argument) == 1 || changed;
    if (changed) {
        DEProcessTasks(0);
        recordStep(c.document);
    }
    return 1;
}

int clearTraces(Command& c) { return changeTraces(c, DE_ID_CLEAR_TRACE3, nullptr); }

int resizeTraces(Command& c) {
    int size = traceSizeSetting(c.document, nameOf(c.info->item));
    // A missing setting reads as 0 and is refused here together with a size of 1, so no trace is
    // resized to a length it cannot use.
    if (DEFailsHere(size > 1, kSource, __LINE__, u"size>1")) return 0;
    return changeTraces(c, DE_ID_SET_SIZE_TRACE3, &size);
}

// The trace-size items: grayed and hidden without traces; with traces of
// one size, each size item checked when it names that size; with traces of
// several sizes, as the menu holds them.
void traceSizeState(const Document& document, std::u16string_view name, DEMenuValueInfo* info) {
    const std::vector<sDEObject*> traces = selectedTraces(document);
    if (traces.empty()) {
        info->state = DE_MENU_DISABLED | DE_MENU_HIDDEN;
        return;
    }
    const int size = DEProcessMessage(traces[0], DE_ID_GET_SIZE_TRACE3, nullptr);
    // A differing size returns before the state is written, so the caller keeps the state it
    // passed in. Three traces of sizes 100, 100 and 500 leave at the third.
    for (sDEObject* trace : traces)
        if (DEProcessMessage(trace, DE_ID_GET_SIZE_TRACE3, nullptr) != size) return;
    // "context_trace_size_menu" also comes through here but does not begin with the size prefix,
    // so with traces of one size it is shown unchecked.
    info->state = isTraceSizeItem(name) && traceSizeSetting(document, name) == size ? DE_MENU_CHECKED : 0;
}

// The command rows in the order they are tested: an item named exactly, or
// an item naming a member whose name ends with the suffix.
struct CommandRow {
    // Exactly one of name and suffix is set in a row. The kind also decides what an answer of 0
    // means: final for a name, try the next row for a suffix.
    const DEWChar* name;
    const DEWChar* suffix;
    int (*run)(Command&);
};

// Several rows may share one function, which then looks at the item again to find what was asked,
// as applyStyle and resizeTraces do. A trace size added here also needs a setting of the matching
// name for traceSizeSetting.
const CommandRow kCommands[] = {
    {u"edit_delete_menu", nullptr, &deleteSelection},
    {u"edit_copy_menu", nullptr, &copySelection},
    {u"edit_copy_bitmap_low_menu", nullptr, &copyBitmapLow},
    {u"edit_copy_bitmap_medium_menu", nullptr, &copyBitmapMedium},
    {u"edit_copy_bitmap_high_menu", nullptr, &copyBitmapHigh},
    {u"edit_cut_menu", nullptr, &cutSelection},
    {u"edit_paste_menu", nullptr, &paste},
    {u"edit_hide_show_menu", nullptr, &hideShow},
    {u"select_all_menu", nullptr, &selectAll},
    {u"select_none_menu", nullptr, &selectNone},
    {u"style_label_font_menu", nullptr, &labelFont},
    {u"style_point_color_menu", nullptr, &applyStyle},
    {nullptr, u"_point_style", &applyStyle},
    {nullptr, u"_point_size", &applyStyle},
    {u"style_curve_color_menu", nullptr, &applyStyle},
    {nullptr, u"_curve_style", &applyStyle},
    {nullptr, u"_curve_radius", &applyStyle},
    {u"style_border_color_menu", nullptr, &applyStyle},
    {nullptr, u"_border_style", &applyStyle},
    {nullptr, u"_border_radius", &applyStyle},
    {u"style_surface_color_menu", nullptr, &applyStyle},
    {nullptr, u"_surface_style", &applyStyle},
    {nullptr, u"_surface_thickness", &applyStyle},
    {u"style_label_color_menu", nullptr, &applyStyle},
    {u"style_render_hidden_parts_menu", nullptr, &renderHiddenParts},
    {nullptr, u"_view", &templateView},
    {u"document_view_background_color_menu", nullptr, &backgroundColor},
    {nullptr, u"_auto_rotate", &autoRotate},
    {u"document_insert_view_menu", nullptr, &insertView},
    {u"document_insert_page_menu", nullptr, &insertPage},
    {u"document_insert_net_page_menu", nullptr, &insertNetPage},
    {u"context_insert_net_page_menu", nullptr, &insertNetPage},
    {u"context_show_hidden_menu", nullptr, &showHidden},
    {u"context_show_locked_menu", nullptr, &showLocked},
    {u"document_remove_page_menu", nullptr, &removePage},
    {u"document_copy_page_menu", nullptr, &copyPage},
    {nullptr, u"_numerical_precision", &numericalPrecision},
    {u"context_allow_approx_menu", nullptr, &allowApprox},
    {u"context_lock_menu", nullptr, &lock},
    {u"context_unlock_menu", nullptr, &unlock},
    {u"context_center_current_view_on_selection_menu", nullptr, &centerViewOnSelection},
    {u"document_history_window_menu", nullptr, &historyWindow},
    {u"edit_clear_trace_menu", nullptr, &clearTraces},
    {u"trace_size_smallest_menu", nullptr, &resizeTraces},
    {u"trace_size_small_menu", nullptr, &resizeTraces},
    {u"trace_size_normal_menu", nullptr, &resizeTraces},
    {u"trace_size_big_menu", nullptr, &resizeTraces},
    {u"trace_size_biggest_menu", nullptr, &resizeTraces},
};

// Item states.

void autoRotateState(Document& d, DEMenuValueInfo* info) {
    sDEObject* view = getActiveView(d.object);
    // A view that cannot rotate is treated like no view, so its attribute is not read and the
    // choice is passed as null.
    const bool shown = view != nullptr && DEProcessMessage(view, DE_ID_QUERY_CAN_AUTO_ROTATE, nullptr) == 1;
    showMenuChoice(shown ? viewInfo(view).attributes.auto_rotate : nullptr, info->item, shown);
}

void backgroundColorState(Document& d, DEMenuValueInfo* info) {
    sDEObject* view = getActiveView(d.object);
    setMenuItemShown(info->item,
                     view != nullptr ? reinterpret_cast<std::intptr_t>(viewInfo(view).attributes.background_color) : 0,
                     view != nullptr);
}

}  // namespace

// One of the two items is visible in each case. With 2 unlocked and 1 locked the lock item is
// offered; with 0 and 3 the unlock item is; with 0 and 0 the lock item remains, grayed.
int lockItemState(bool lockItem, int unlockedCount, int lockedCount) {
    if (unlockedCount > 0) return lockItem ? 0 : DE_MENU_HIDDEN;
    if (lockedCount > 0) return lockItem ? DE_MENU_HIDDEN : 0;
    return lockItem ? DE_MENU_DISABLED : DE_MENU_HIDDEN;
}

int allowApproxItemState(Document& document, int set) {
    int approx = 0;
    // Numbers without a common setting hide the item, since a single tick could not describe them.
    if (!getCommonNumberSetting(document, set, DE_ID_GET_NUMBER_ALLOW_APPROX, &approx)) return DE_MENU_HIDDEN;
    return approx > 0 ? DE_MENU_CHECKED : 0;
}

int processMenuCommand(Document& document, const DEMenuActivationInfo* info) {
    if (DEFailsHere(info != nullptr, kSource, __LINE__, u"info!=0")) return -1;
    const std::u16string_view name = nameOf(info->item);
    if (name.empty()) return 0;
    for (const CommandRow& row : kCommands) {
        Command command{document, info, nullptr};
        // A row with a name is compared with the item's own name; otherwise the suffix lookup runs
        // and stores the member it finds in the command, where the function reads it.
        if (row.name != nullptr ? name != row.name : !getMenuItemChoice(info, row.suffix, &command.choice)) continue;
        const int answer = row.run(command);
        // An item naming a member of another kind is no command of this row.
        if (row.suffix != nullptr && answer == 0) continue;
        return answer;
    }
    return 0;
}

int getMenuItemState(Document& document, DEMenuValueInfo* info) {
    if (DEFailsHere(info != nullptr, kSource, __LINE__, u"value != 0")) return -1;
    const std::u16string_view name = nameOf(info->item);
    sDEObject* view = getActiveView(document.object);
    if (name == u"document_view_auto_rotate_menu" || name == u"document_view_background_color_menu") {
        if (name == u"document_view_auto_rotate_menu") {
            autoRotateState(document, info);
        } else {
            backgroundColorState(document, info);
        }
        // The two functions above write to the item itself, so its value is read back to fill the
        // caller's record with the fresh state.
        return DEProcessMessage(info->item, DE_ID_GET_MENU_VALUE, info);
    }
    if (name == u"edit_copy_bitmap_menu") {
        // The state is written only to gray the item; otherwise the record keeps what the caller
        // put in it.
        if (view == nullptr || isA(view, DE_ID_TVIEW)) info->state = DE_MENU_DISABLED;
        return 1;
    }
    if (name == u"document_scale_fit_view_menu") {
        if (view == nullptr) info->state = DE_MENU_DISABLED;
        return 1;
    }
    if (name == u"context_show_hidden_menu") {
        info->state = showHiddenState(document);
        return 1;
    }
    if (name == u"context_show_locked_menu") {
        if (view == nullptr) {
            info->state = DE_MENU_DISABLED;
        } else {
            DEViewValuesInfo values{};
            DEProcessMessage(view, DE_ID_GET_VIEW_VALUES, &values);
            // Outside a 3D view the item is grayed but still shows its tick from the view's
            // values, which are zeroed first and so read as unticked if the view gives none.
            info->state = (values.show_locked ? DE_MENU_CHECKED : 0) | (isA(view, DE_ID_GVIEW3) ? 0 : DE_MENU_DISABLED);
        }
        return 1;
    }
    if (name == u"context_lock_menu" || name == u"context_unlock_menu") {
        const LockableSelection counts = lockableSelection(document);
        info->state = lockItemState(name == u"context_lock_menu", static_cast<int>(counts.unlocked.size()),
                                    static_cast<int>(counts.locked.size()));
        return 1;
    }
    if (name == u"document_history_window_menu") {
        info->state = historyWindowState(document);
        return 1;
    }
    if (name == u"context_trace_size_menu" || isTraceSizeItem(name)) {
        traceSizeState(document, name, info);
        return 1;
    }
    // Items whose state does not depend on the document report the value they hold themselves. A
    // null item has an empty name, passes the comparisons above and ends here with 0.
    return info->item != nullptr ? DEProcessMessage(info->item, DE_ID_GET_MENU_VALUE, info) : 0;
}

int previewMenuItem(const DEMenuActivationInfo* info, Document& document, bool highlighted) {
    if (DEFailsHere(info != nullptr, kSource, __LINE__, u"info!=0")) return -1;
    DEGraphicAttributesInfo style{};
    if (styleOfItem(info, &style)) {
        if (!highlighted) {
            recoverLastDocumentState(document);
            return 1;
        }
        // The preview goes straight to the selected objects and not through the owner as
        // applyStyle does. No step is recorded, so leaving the item can return to the last
        // recorded state.
        for (sDEObject* object : members(document, 1))
            DEProcessMessage(object, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &style);
        return 1;
    }
    std::intptr_t value = 0;
    if (!getMenuItemValue(&value, info, u"document_view_background_color_menu")) return 0;
    if (!highlighted) {
        recoverLastDocumentState(document);
    } else if (getActiveView(document.object) != nullptr) {
        // Reached only for a highlighted background colour with an active view; without a view the
        // item still counts as handled and nothing is previewed.
        DEViewAttributesInfo attributes{};
        attributes.background_color = reinterpret_cast<sDEObject*>(value);
        document.send(DE_ID_SET_VIEW_ATTRIBUTES, &attributes);
    }
    return 1;
}

// The return value says whether the message was one of the menu's, and the answer carries the
// result, which may be 0 or -1 for a handled message. For other messages the answer is left
// untouched.
bool processMenuMessage(Document& document, int message, void* argument, int& answer) {
    switch (message) {
        case DE_ID_NOTIFY_MENU_ACTIVATED:
            answer = processMenuCommand(document, static_cast<const DEMenuActivationInfo*>(argument));
            return true;
        case DE_ID_NOTIFY_MENU_HIGHLIGHTED:
        case DE_ID_NOTIFY_MENU_DEHIGHLIGHTED:
            answer = previewMenuItem(static_cast<const DEMenuActivationInfo*>(argument), document,
                                     message == DE_ID_NOTIFY_MENU_HIGHLIGHTED);
            return true;
        case DE_ID_GET_MENU_VALUE:
            answer = getMenuItemState(document, static_cast<DEMenuValueInfo*>(argument));
            return true;
        default:
            return false;
    }
}

}  // namespace de
