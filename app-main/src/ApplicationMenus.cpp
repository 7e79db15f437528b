// The application's menu commands, the states of its menu items and the two
// menus built at run time: the recent files and the list of open documents.
#include <ovxbase/BaseIds.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/DESettings.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxinterfaceqt/DEDialogs.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <QDir>
#include <QFile>
#include <QUrl>
#include <algorithm>
#include <iterator>

#include "AppUtils.h"
#include "application.h"

namespace app {

namespace {

// Longest label that is left uncut, in characters. It is a threshold and not a cap: the file name
// is kept whole, so a shortened label can still be longer.
constexpr int kMaxLabel = 40;

// The result owns the characters. Callers that pass c_str() in a message keep it in a named
// variable until the message has returned.
std::u16string wide(const QString& s) { return s.toStdU16String(); }

// Gives an empty string for a null object, for one without a positive ID and for an ID without
// text. Commands are compared by this name, so such an item matches none of the named ones.
QString nameOf(sDEObject* object) {
    const int id = object != nullptr ? DEGetID(object) : 0;
    const DEWChar* name = id > 0 ? DEGetString(id) : nullptr;
    return name != nullptr ? QString::fromUtf16(name) : QString();
}

// Accepts a null owner and an unknown name, and answers null for both, so callers test only the
// result.
sDEObject* memberNamed(sDEObject* owner, const char16_t* name) {
    const int id = DEGetStringIndex(name, 0);
    return owner != nullptr && id > 0 ? DEGetMemberByID(owner, id) : nullptr;
}

// The answer can be 0 for a name that is not known; callers check for a value above 0 before they
// hand it to DEIsA.
int classNamed(const char16_t* name) { return DEGetStringIndex(name, 0); }

// Enumerator callback: the user pointer is the vector that membersOf and setMembers fill.
void collect(void* user, void* item) { static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item)); }

// A null owner or a class ID that is not positive gives an empty list, which lets itemState count
// pages without first testing for a document.
std::vector<sDEObject*> membersOf(sDEObject* owner, int classId) {
    std::vector<sDEObject*> list;
    if (owner == nullptr || classId <= 0) return list;
    DEObjectEnumerator e{&collect, &list};
    DEGetMembersMatchingClass(owner, classId, &e);
    return list;
}

// The size is the answer of the message itself, unlike stackSize, which reads it from the record.
// Without a document it is 0.
int setSize(sDEObject* document, int set) {
    DEDocumentSetInfo info{set, 0, nullptr, nullptr};
    return document != nullptr ? DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET_SIZE, &info) : 0;
}

std::vector<sDEObject*> setMembers(sDEObject* document, int set) {
    std::vector<sDEObject*> list;
    DEObjectEnumerator e{&collect, &list};
    // The enumerator goes in the last field; it points to the local list, so it may be used only
    // while the message runs.
    DEDocumentSetInfo info{set, 0, nullptr, &e};
    if (document != nullptr) DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET, &info);
    return list;
}

int stackSize(sDEObject* document, int stack) {
    DEOperateDocumentStackInfo info{stack, 0};
    // A negative answer means that the count in the record cannot be used, and the stack is taken
    // as empty.
    if (document == nullptr || DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &info) < 0) return 0;
    return info.count;
}

// The record is reset first, so a document that does not answer leaves defaults and not values of
// an earlier call. The result tells whether the document filled it in.
bool documentValues(sDEObject* document, DEDocumentValuesInfo* values) {
    *values = DEDocumentValuesInfo{};
    return document != nullptr && DEProcessMessage(document, DE_ID_GET_DOCUMENT_VALUES, values) >= 1;
}

// Sent after each change of the document values, so that the workspace follows the new scale, page
// or flags. The document must not be null; the callers have checked it.
void updateLayout(sDEObject* document) {
    DEUpdateWorkspaceLayoutInfo info{true, false, 0, 0};
    DEProcessMessage(document, DE_ID_UPDATE_WORKSPACE_LAYOUT, &info);
}

// Fixed display scales of the scale menu.
struct ScaleItem {
    // Name of the menu item, compared as a whole.
    const char* name;
    // Factor written to displayScale, 0.25 for a quarter of the size. itemState compares it for
    // equality to place the check mark.
    double scale;
};
constexpr ScaleItem kScales[] = {{"document_scale_1_4_menu", 0.25},
                                 {"document_scale_1_2_menu", 0.5},
                                 {"document_scale_1_1_menu", 1},
                                 {"document_scale_2_1_menu", 2},
                                 {"document_scale_4_1_menu", 4}};

// One page layout and the bits that select it in the flags of the document values.
struct LayoutItem {
    const char* name;
    int flags;
};
// Bits 8 and 16 together hold the layout, and the vertical one is the state with both clear. A
// further layout bit would also have to enter the masks in setPagesLayout and itemState.
constexpr LayoutItem kLayouts[] = {{"vertical_pages_layout_menu", 0},
                                   {"horizontal_pages_layout_menu", 8},
                                   {"two_pages_layout_menu", 16}};

// The palette items and the classes of their windows.
struct PaletteItem {
    // Name of the menu item that shows or hides the window.
    const char* name;
    // Class by which windowOfClass finds the window; the menu item and the window have no other
    // link here.
    int classId;
};
const PaletteItem kPalettes[] = {{"view_style_palette_menu", DE_ID_STYLE_BOX},
                                 {"view_view_palette_menu", DE_ID_VIEW_PALETTE},
                                 {"view_animation_palette_menu", DE_ID_ANIMATION_PALETTE},
                                 {"view_expression_palette_menu", DE_ID_EXPRESSION_PALETTE},
                                 {"view_replay_construction_palette_menu", DE_ID_REPLAY_CONSTRUCTION_PALETTE},
                                 {"view_coordinates_palette_menu", DE_ID_COORDINATES_PALETTE},
                                 {"view_help_palette_menu", DE_ID_HELP_WINDOW}};

// The menu items whose commands are not built yet. Whatever their state row
// says, they are disabled, and choosing one (by its key) runs nothing. An
// item leaves this list when its command is built.
const char* const kUnbuiltItems[] = {
    // The update page of the maker.
    "help_update_menu",
};

// The commands the application runs itself (beside the recent files, the
// window list, the scales, the page layouts and the palettes); every other
// item goes to the active document.
const char* const kApplicationCommands[] = {
    "file_exit_menu", "file_new_menu", "file_new_template_menu", "file_open_menu", "file_revert_to_save_menu", "file_close_menu",
    "file_closeall_menu", "file_save_menu", "file_saveas_menu", "file_export_menu", "file_page_setup_menu",
    "file_print_menu", "file_print_preview_menu", "file_consoledump_menu", "edit_toolbar_menu",
    "toolbar_customize_menu", "edit_preferences_menu", "edit_paste_menu", "toolbar_full_menu",
    "toolbar_custom_menu", "document_scale_fit_view_menu", "document_scale_fit_page_menu", "edit_undo_menu",
    "edit_redo_menu", "window_cascade_menu", "window_tile_horizontal_menu", "window_tile_vertical_menu",
    "help_about_menu", "help_quick_start_menu", "help_tutorial_menu", "help_update_menu",
};

// Asked in three places: runsMenuCommand and runMenuCommand refuse the item, and menuValue
// disables it. One entry in the list therefore covers the command and its state.
bool isUnbuiltItem(const QString& name) {
    return std::any_of(std::begin(kUnbuiltItems), std::end(kUnbuiltItems),
                       [&name](const char* item) { return name == QLatin1String(item); });
}

// Compares whole names, with case; a part of a name does not match.
bool oneOf(const QString& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name == QLatin1String(n)) return true;
    return false;
}

}  // namespace

// Works in three steps: drop the recent folder, shorten what is still too long, then double the
// ampersands. With the folder "/home/docs", "/home/docs/a.ovx" becomes "a.ovx", while
// "/home/docs/old/a.ovx" keeps its path because another slash follows the folder.
QString makeRecentFileMenuLabel(const QString& path, const QString& folder) {
    QString label = path;
    // A file lying directly in the folder is named alone.
    if (!folder.isEmpty() && label.size() > folder.size() + 1 && label.startsWith(folder) &&
        label.at(folder.size()) == QLatin1Char('/') && label.indexOf(QLatin1Char('/'), folder.size() + 1) < 0)
        label = label.mid(folder.size() + 1);
    // The middle of the path is replaced by "..." and the last component stays. A long name
    // without a slash has nothing to cut at and is left as it is.
    if (label.size() > kMaxLabel && label.contains(QLatin1Char('/'))) {
        const int last = static_cast<int>(label.lastIndexOf(QLatin1Char('/')));
        // The search for the end of the head starts before the last slash and no later than index
        // 30. A last slash at 0 is handled apart, since 0 - 1 would be a negative position, which
        // lastIndexOf counts from the end of the string.
        const int limit = last == 0 ? 30 : std::min(last - 1, 30);
        const int head = limit >= 0 ? static_cast<int>(label.lastIndexOf(QLatin1Char('/'), limit)) : -1;
        // With slashes at 0, 5, 25 and 36 the limit is 30 and the head ends at 25: the label is
        // the first 26 characters, "..." and the part from index 36 on. If no earlier slash is
        // found, the label begins with "..." instead.
        if (head >= 0 && head != last) label = label.left(head + 1) + QStringLiteral("...") + label.mid(last);
        else label = QStringLiteral("...") + label.mid(last);
    }
    // A single ampersand in a menu label marks the shortcut letter, so a literal one has to be
    // doubled. Doing this last keeps the added characters out of the length test and keeps the cut
    // from splitting a pair.
    label.replace(QLatin1String("&"), QLatin1String("&&"));
    return label;
}

// Numbers 1 to 9 get a shortcut digit: 3 gives "&3 a.ovx" and 12 gives "12 a.ovx". The name must
// already have its ampersands doubled, as makeRecentFileMenuLabel does.
QString windowMenuLabel(int number, const QString& name) {
    const QString prefix = number >= 1 && number <= 9 ? QStringLiteral("&%1 ").arg(number) : QStringLiteral("%1 ").arg(number);
    return prefix + name;
}

QString versionText(bool withBuild) { return withBuild ? QStringLiteral("2.1.2 (318)") : QStringLiteral("2.1.2"); }

QString Application::aboutText() {
    const std::u16string key = u"app_settings/dont_display_build_number";
    DESettingsIntValueInfo info{key.c_str(), 0};
    // The build number is hidden only if the setting can be read and is 1; a setting that is
    // missing leaves it visible.
    const bool hideBuild = DEProcessMessage(object_, DE_ID_GET_SETTINGS_INT_VALUE, &info) == 1 && info.value == 1;
    QString text = lookupString(object_, QStringLiteral("about_string"));
    text.replace(QLatin1String("${0}"), versionText(!hideBuild));
    // Without a plug-in text the placeholder is replaced by nothing, so the box shows neither
    // "${1}" nor an empty line for it.
    const QString plugin = pluginText_.isEmpty() ? QString()
                                                 : QStringLiteral("<i>Plug-in ") + pluginText_ + QStringLiteral("</i><br>");
    text.replace(QLatin1String("${1}"), plugin);
    return text;
}

QString Application::updateAddress() {
    QString address = QStringLiteral("https://update.orvel3d.org/cgi-local/orvel3D-update.pl?version=") + versionText(true);
    int answer = 0;
    const QString language = settingsString(object_, QStringLiteral("app_settings/language"), &answer);
    if (answer == 1 && !language.isEmpty()) address += QStringLiteral("&lang=") + language;
    return address;
}

// Looks the item up without adding it, so asking about a foreign item leaves the map unchanged. An
// empty answer means that it is no recent file item.
QString Application::recentFileOf(sDEObject* item) const {
    auto it = recentItems_.find(item);
    return it != recentItems_.end() ? it->second : QString();
}

// Null for an item that is not in the window list; runMenuCommand uses this as its test for such
// items.
sDEObject* Application::documentOf(sDEObject* item) const {
    auto it = windowItems_.find(item);
    return it != windowItems_.end() ? it->second : nullptr;
}

// Decides whether runMenuCommand handles an item or forwards it at once. A new branch there is
// reached only if its name also stands in one of the tables tested here. Recent files and open
// documents are recognised by the item's address, not by a name.
bool Application::runsMenuCommand(const QString& name, sDEObject* item) const {
    if (isUnbuiltItem(name)) return false;
    const auto named = [&name](const char* n) { return name == QLatin1String(n); };
    return std::any_of(std::begin(kApplicationCommands), std::end(kApplicationCommands), named) ||
           std::any_of(std::begin(kScales), std::end(kScales), [&](const ScaleItem& s) { return named(s.name); }) ||
           std::any_of(std::begin(kLayouts), std::end(kLayouts), [&](const LayoutItem& l) { return named(l.name); }) ||
           std::any_of(std::begin(kPalettes), std::end(kPalettes), [&](const PaletteItem& p) { return named(p.name); }) ||
           recentItems_.count(item) != 0 || windowItems_.count(item) != 0;
}

// Destroys the items the parent lists.
void Application::destroyDynamicItems(sDEObject* parent) {
    // The items are gathered first, because the attribute that lists them is cleared before they
    // are destroyed. In this order the parent never lists an item that is already gone. Null
    // elements are skipped.
    std::vector<sDEObject*> old;
    for (int i = 0, n = DEGetAttributeSize(parent, DE_ID_SUBMENUS); i < n; ++i)
        if (sDEObject* item = DEGetAttributeElement(parent, DE_ID_SUBMENUS, i)) old.push_back(item);
    DEClearAttribute(parent, DE_ID_SUBMENUS);
    for (sDEObject* item : old) DEDestroyObject(item);
}

namespace {

// A new dynamic menu item of the application with its label and, when not
// empty, its accelerator.
sDEObject* makeItem(sDEObject* application, const QString& label, const QString& accelerator) {
    // The application owns the new item; it shows up in a menu only when setItems has put it into
    // the parent's submenu attribute.
    sDEObject* item = DECreateObject(DE_ID_MENU, application, nullptr);
    if (item == nullptr) return nullptr;
    DEAssignID(item);
    // Creates a string object owned by the item, gives it the text and sets it as the item's
    // attribute. If the string cannot be created, the attribute stays unset and the item is still
    // used.
    auto addString = [item](int attribute, const QString& text) {
        sDEObject* s = DECreateObject(DE_ID_STRING, item, nullptr);
        if (s == nullptr) return;
        const std::u16string t = text.toStdU16String();
        DEProcessMessage(s, DE_ID_SET_STRING_VALUE, const_cast<char16_t*>(t.c_str()));
        DESetAttribute(item, attribute, 1, &s);
    };
    addString(DE_ID_MENU_STRING, label);
    if (!accelerator.isEmpty()) addString(DE_ID_MENU_ACCEL, accelerator);
    return item;
}

// Replaces the parent's whole submenu list. An empty list clears the attribute, and itemState
// disables the recent files menu when it finds that attribute empty.
void setItems(sDEObject* parent, const std::vector<sDEObject*>& items) {
    if (items.empty()) DEClearAttribute(parent, DE_ID_SUBMENUS);
    else DESetAttribute(parent, DE_ID_SUBMENUS, static_cast<int>(items.size()), items.data());
}

}  // namespace

// Builds both dynamic menus anew and returns the application menu, or null if there is none. Each
// part is skipped if its parent item is not found. Items from before the call are destroyed, so
// their pointers must not be kept across it.
sDEObject* Application::updateWindowMenus() {
    for (const char16_t* name : {u"window_menu", u"view_menu", u"document_menu"})
        if (sDEObject* item = memberNamed(object_, name)) {
            // A state of 0 takes away disabled, hidden and checked marks from these three top
            // menus.
            DEMenuValueInfo cleared{item, 0, 0};
            DEProcessMessage(item, DE_ID_SET_MENU_VALUE, &cleared);
        }
    const QString folder = settingsString(object_, QStringLiteral("app_settings/recent_directory"));
    if (sDEObject* recent = memberNamed(object_, u"file_open_recent_menu")) {
        destroyDynamicItems(recent);
        // The keys are addresses of items that have just been destroyed. A new item could get the
        // same address, so no old entry may stay behind.
        recentItems_.clear();
        std::vector<sDEObject*> items;
        int answer = 0;
        const QString list = settingsString(object_, QStringLiteral("app_settings/recent_files"), &answer);
        // Only an answer of 1 means that the list was read; otherwise the menu ends up empty.
        if (answer == 1) {
            const int max = settingsInt(object_, QStringLiteral("app_settings/max_recent_files"), 4);
            for (const QString& entry : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                // The limit counts items that were made, so an entry whose item could not be
                // created does not use up a place. A maximum of 0 gives an empty menu.
                if (static_cast<int>(items.size()) >= max) break;
                sDEObject* item = makeItem(object_, makeRecentFileMenuLabel(entry, folder), QString());
                if (item == nullptr) continue;
                // The map keeps the full path, since the label may be shortened and has its
                // ampersands doubled and cannot be turned back into one.
                recentItems_[item] = entry;
                items.push_back(item);
            }
        }
        setItems(recent, items);
    }
    if (sDEObject* windows = memberNamed(object_, u"window_list_menu")) {
        windowItems_.clear();
        destroyDynamicItems(windows);
        std::vector<sDEObject*> items;
        int number = 0;
        for (sDEObject* document : documents_) {
            // Counted before the item is made, so the number stays the document's position in
            // documents_ even if an item before it could not be created.
            ++number;
            QString name;
            formatDocumentString(&name, document);
            // Only the first nine documents have a digit key: the third gets "Ctrl+3", the tenth
            // gets no accelerator.
            const QString accel = number <= 9 ? QStringLiteral("Ctrl+%1").arg(number) : QString();
            sDEObject* item = makeItem(object_, windowMenuLabel(number, makeRecentFileMenuLabel(name, folder)), accel);
            if (item == nullptr) continue;
            windowItems_[item] = document;
            items.push_back(item);
        }
        setItems(windows, items);
    }
    return memberNamed(object_, u"application_menu");
}

// While this holds, menuActivated runs nothing and menuValue reports each item as disabled.
// Without a main window the answer is false.
bool Application::hasModalDialog() {
    return mainWindow_ != nullptr && DEProcessMessage(mainWindow_, DE_ID_HAS_MODAL_DIALOG, nullptr) == 1;
}

// Reads the whole record, changes the scale and writes it back, so that the remaining values of
// the document are kept.
int Application::setDisplayScale(double scale) {
    if (activeDocument_ == nullptr) return 0;
    DEDocumentValuesInfo values;
    documentValues(activeDocument_, &values);
    values.displayScale = scale;
    values.page = nullptr;
    values.view = nullptr;
    // Clears the two low bits that fitDocument sets, and the one above them, so that the given
    // scale is not overruled by a fit. The layout bits stay: 11 becomes 8.
    values.flags &= ~7;
    DEProcessMessage(activeDocument_, DE_ID_SET_DOCUMENT_VALUES, &values);
    updateLayout(activeDocument_);
    // The message takes a number and no record, so the 1 travels in the pointer itself and must
    // not be dereferenced.
    DEProcessMessage(activeDocument_, DE_ID_SET_DOCUMENT_DIRTY, reinterpret_cast<void*>(1));
    return 0;
}

// Fits the active page or the active view into the window in two passes. The first names the
// target and sets the fit bits; the second writes the values back without them, so that the fit
// happens once and does not stay switched on.
int Application::fitDocument(bool page) {
    if (activeDocument_ == nullptr) return 0;
    sDEObject* target = DEGetAttributeElement(activeDocument_, page ? DE_ID_ACTIVE_PAGE : DE_ID_ACTIVE_VIEW, 0);
    if (target == nullptr) return 0;
    DEDocumentValuesInfo values;
    documentValues(activeDocument_, &values);
    // No scale is prescribed in this pass; the target and the two low flag bits stand in its
    // place.
    values.displayScale = 0;
    values.page = page ? target : nullptr;
    values.view = page ? nullptr : target;
    values.flags |= 3;
    DEProcessMessage(activeDocument_, DE_ID_SET_DOCUMENT_VALUES, &values);
    updateLayout(activeDocument_);
    // Read again after the layout, so the second pass writes the values the document holds now and
    // not the 0 from above.
    documentValues(activeDocument_, &values);
    values.page = nullptr;
    values.view = nullptr;
    // Takes back just the bits set above. With the horizontal layout the flags go from 8 to 11 and
    // return to 8.
    values.flags &= ~3;
    DEProcessMessage(activeDocument_, DE_ID_SET_DOCUMENT_VALUES, &values);
    updateLayout(activeDocument_);
    DEProcessMessage(activeDocument_, DE_ID_SET_DOCUMENT_DIRTY, reinterpret_cast<void*>(1));
    return 1;
}

int Application::setPagesLayout(int flags) {
    if (activeDocument_ == nullptr) return 0;
    DEDocumentValuesInfo values;
    documentValues(activeDocument_, &values);
    // Both layout bits are cleared before the new one is set, so two layouts are never on
    // together. Flags of 19 with a request for 8 give 19 & ~24 = 3, then 3 | 8 = 11.
    values.flags = (values.flags & ~(8 | 16)) | flags;
    DEProcessMessage(activeDocument_, DE_ID_SET_DOCUMENT_VALUES, &values);
    updateLayout(activeDocument_);
    return 0;
}

// The document's "document_toolbar" member refers to the toolbar in use through its target
// attribute. Switching means pointing it to the application's default toolbar or to the one
// embedded in the document, then having the window load it again.
int Application::switchDocumentToolbar(bool full) {
    if (activeDocument_ == nullptr) return 0;
    DEToolbarsInfo toolbars{};
    DEProcessMessage(activeDocument_, DE_ID_GET_TOOLBARS_INFO, &toolbars);
    sDEObject* ref = memberNamed(activeDocument_, u"document_toolbar");
    if (DEFailsHere(ref != nullptr, u"ApplicationMenus.cpp", __LINE__, u"ref!=0")) return 1;
    // If the wanted toolbar is already in use, nothing is reloaded, the current tool stays active
    // and the document is not marked as changed.
    if (full && toolbars.documentToolbar != nullptr && toolbars.documentToolbar == toolbars.defaultToolbar) return 1;
    if (!full && toolbars.documentToolbar != nullptr && toolbars.documentToolbar == toolbars.embeddedToolbar) return 1;
    sDEObject* target = full ? memberNamed(object_, u"default_document_toolbar") : memberNamed(activeDocument_, u"embedded_toolbar");
    if (DEFailsHere(target != nullptr, u"ApplicationMenus.cpp", __LINE__, u"x!=0")) return 1;
    // The target has to be set before the messages below, which make the document and its window
    // take over the toolbar.
    DESetAttribute(ref, DE_ID_TARGET, 1, &target);
    DEProcessMessage(activeDocument_, DE_ID_RELOAD_DOCUMENT_TOOLBAR, nullptr);
    DEProcessMessage(activeDocument_, DE_ID_SET_WINDOW_TOOLBAR, nullptr);
    // The tool in use may not exist on the new toolbar, so the arrow tool is activated.
    DEProcessMessage(activeDocument_, DE_ID_ACTIVATE_TOOL, memberNamed(object_, u"arrow_tool"));
    DEProcessMessage(activeDocument_, DE_ID_SET_DOCUMENT_DIRTY, reinterpret_cast<void*>(1));
    return 1;
}

// Stack 1 is undo and 2 is redo, as in itemState. One step is taken, then the document's tasks are
// queued and those palettes that are on screen are refreshed.
int Application::undoRedo(int stack) {
    if (activeDocument_ == nullptr) return 0;
    DEOperateDocumentStackInfo info{stack, 1};
    DEProcessMessage(activeDocument_, DE_ID_OPERATE_DOCUMENT_STACK, &info);
    DEProcessMessage(activeDocument_, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
    refreshShownPalettes({DE_ID_STYLE_BOX, DE_ID_VIEW_PALETTE, DE_ID_ANIMATION_PALETTE});
    return 1;
}

// A window that does not exist or is hidden is passed over, so nothing is drawn for a palette the
// user cannot see.
void Application::refreshShownPalettes(std::initializer_list<int> classIds) {
    for (int classId : classIds)
        if (sDEObject* window = windowOfClass(classId))
            if (DEProcessMessage(window, DE_ID_IS_WINDOW_SHOWN, nullptr) == 1)
                DEProcessMessage(window, DE_ID_REFRESH_WINDOW, nullptr);
}

// A style chosen outside the document (the style box) for the selection, in
// one undo step.
int Application::setGraphicAttributes(DEGraphicAttributesInfo* info) {
    if (info == nullptr || activeDocument_ == nullptr) return 0;
    DEProcessMessage(activeDocument_, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, info);
    // Marked after the attributes are set, so that the recorded state includes the new style.
    DEProcessMessage(activeDocument_, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
    // The view shows the new style at once, not with the next input.
    DEProcessMessage(activeDocument_, DE_ID_REFRESH_WINDOW, nullptr);
    refreshWindows({DE_ID_STYLE_BOX});
    return 1;
}

// The answer to "is it shown" picks the message, hide or show. A palette whose window does not
// exist is ignored, and itemState shows its item as disabled.
int Application::togglePalette(int classId) {
    sDEObject* window = windowOfClass(classId);
    if (window != nullptr)
        DEProcessMessage(window, DEProcessMessage(window, DE_ID_IS_WINDOW_SHOWN, nullptr) != 0 ? DE_ID_HIDE_WINDOW : DE_ID_SHOW_WINDOW,
                         nullptr);
    return 1;
}

int Application::openAddress(const QString& address) {
    // The splash screen is closed first, so that it does not cover the browser or the error box.
    if (mainWindow_ != nullptr) DEProcessMessage(mainWindow_, DE_ID_CLOSE_SPLASH_SCREEN, nullptr);
    const std::u16string a = wide(address);
    const int opened =
        DEProcessClassMessage(DE_ID_APPLICATION_WINDOW, DE_ID_OPEN_URL_IN_DEFAULT_BROWSER, const_cast<char16_t*>(a.c_str()));
    if (opened >= 1) return opened;
    // Nothing opened: a box names the file (or the address) instead.
    const QUrl url(address);
    const QString shown = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : address;
    const std::u16string text = wide(setStringArg(lookupString(object_, QStringLiteral("open_url_error_string")), shown));
    // The record wants unsigned short characters, which have the same width as char16_t. It holds
    // only the pointer, so the text must live until the box is closed.
    DEMessageBoxDialogInfo info{0, DE_MB_OK, DE_MB_CRITICAL, 0, reinterpret_cast<const unsigned short*>(text.c_str())};
    processMessage(DE_ID_RUN_MESSAGE_BOX_DIALOG, &info);
    return 0;
}

// Creates a dialog of the class in the application, runs it once with the
// record and destroys it; its answer, or -1 when it could not be made.
int Application::runDialog(int classId, void* record, sDEObject* creationArgument) {
    sDEObject* dialog = DECreateObject(classId, object_, creationArgument);
    if (dialog == nullptr) return -1;
    const int status = DEProcessMessage(dialog, DE_ID_RUN_MODAL_DIALOG, record);
    // The dialog is gone before the keyboard returns to the document, and the status was saved
    // before that. Callers can tell a dialog that could not be made by the negative value.
    DEDestroyObject(dialog);
    returnKeyboardToDocument();
    return status;
}

// File → New from template: the chosen template opens as an untitled
// document; a path that does not fit the buffer opens nothing.
int Application::newFromTemplate() {
    constexpr int kCapacity = 1024;
    std::u16string path(kCapacity, u'\0');
    const std::u16string folder = wide(applicationDir_ + QStringLiteral("/templates"));
    // The dialog writes the chosen path into this buffer, which is why the string is created at
    // its full size.
    DETemplateSelectionDialogInfo request{folder.c_str(), path.data(), kCapacity};
    const int status = runDialog(DE_ID_TEMPLATE_SELECTION_DIALOG, &request, mainWindow_);
    // A negative status is reported as a failure; 0 passes quietly as no choice. Both end here
    // without opening a document.
    if (DEFailsHere(status >= 0 ? 1 : 0, u"ApplicationMenus.cpp", __LINE__, u"status >= 0") || status == 0) return status;
    // Ensures a terminator whatever the dialog wrote, since the path is read back up to the first
    // zero. At most 1023 characters of it count.
    path[kCapacity - 1] = u'\0';
    return openDocument(QString::fromUtf16(path.c_str()), true, nullptr) ? 1 : -1;
}

// Runs one command chosen by the item's name or, for recent files and open documents, by the item
// itself. The item's state is not consulted here, so each branch that needs a document tests for
// it again.
int Application::runMenuCommand(const QString& name, sDEObject* item, void* argument) {
    sDEObject* document = activeDocument_;
    if (isUnbuiltItem(name)) return 0;
    // Items that the application does not run go to the active document with the original
    // argument, before any name is compared.
    if (!runsMenuCommand(name, item)) return forward(DE_ID_NOTIFY_MENU_ACTIVATED, argument);
    if (name == QLatin1String("file_exit_menu")) return closeApplication();
    if (name == QLatin1String("file_new_menu")) {
        int answer = 0;
        const QString tmpl = settingsString(object_, QStringLiteral("app_settings/default_template"), &answer);
        // Without a default template in the settings there is nothing to start from, and the
        // command answers -1, as it does for a file that cannot be read.
        if (answer != 1 || tmpl.isEmpty()) return -1;
        QFile file(applicationDir_ + QStringLiteral("/templates/") + tmpl + QStringLiteral(".ovx"));
        if (!file.open(QIODevice::ReadOnly)) return -1;
        const QByteArray text = file.readAll();
        // The contents are passed along with the name, so the template read here is what opens.
        return openDocument(file.fileName(), true, &text) ? 1 : -1;
    }
    if (name == QLatin1String("file_new_template_menu")) return newFromTemplate();
    if (name == QLatin1String("file_open_menu")) {
        const QString path = runFileDialog(object_, 1, QString());
        if (path.isEmpty()) return 0;
        const std::u16string p = wide(path);
        // Goes through the same load message as the recent files and the command line, so they all
        // open a document in one way.
        return processMessage(DE_ID_LOAD_DOCUMENT, const_cast<char16_t*>(p.c_str()));
    }
    if (name == QLatin1String("file_revert_to_save_menu")) {
        // Only a changed document is loaded again, and its label serves as the path. itemState
        // makes the same two tests and also wants an entry on the undo stack.
        if (document == nullptr || DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr) != 1 ||
            formatDocumentString(nullptr, document))
            return 0;
        const std::u16string p = wide(objectLabel(document));
        return processMessage(DE_ID_LOAD_DOCUMENT, const_cast<char16_t*>(p.c_str()));
    }
    if (recentItems_.count(item) != 0) {
        // This is a copy of the path, so it stays valid even if the load leads to
        // updateWindowMenus, which clears recentItems_.
        const std::u16string p = wide(recentItems_[item]);
        return processMessage(DE_ID_LOAD_DOCUMENT, const_cast<char16_t*>(p.c_str()));
    }
    if (name == QLatin1String("file_close_menu")) return document != nullptr ? closeDocument(document) : 0;
    if (name == QLatin1String("file_closeall_menu")) {
        // Relies on closeDocument to move activeDocument_ on to another document or to null. An
        // answer of 1 stops the loop and leaves the remaining documents open.
        while (activeDocument_ != nullptr)
            if (closeDocument(activeDocument_) == 1) break;
        return 1;
    }
    if (name == QLatin1String("file_save_menu")) return document != nullptr ? saveDocument(document, false) : 0;
    if (name == QLatin1String("file_saveas_menu")) return document != nullptr ? saveDocument(document, true) : 0;
    if (name == QLatin1String("file_export_menu")) return document != nullptr ? exportPicture(document) : 0;
    if (name == QLatin1String("file_page_setup_menu")) return printerCommand(DE_ID_RUN_PAGE_SETUP_DIALOG, false);
    if (name == QLatin1String("file_print_menu")) return printerCommand(DE_ID_RUN_PRINT_DIALOG, true);
    if (name == QLatin1String("file_print_preview_menu")) return printerCommand(DE_ID_RUN_PREVIEW_DIALOG, true);
    if (name == QLatin1String("file_consoledump_menu")) {
        if (document == nullptr) return 0;
        QString description;
        formatDocumentString(&description, document);
        sDETreeRep* tree = DESerializeObject(document);
        QString xml;
        // If the document cannot be serialised, the message is still written, with the description
        // alone.
        if (tree != nullptr) {
            std::u16string text;
            // The text arrives in pieces with a length, so each is appended by its count and not
            // up to a terminator.
            sDEOutStream out{[](void* user, const DEWChar* t, int count) {
                                 static_cast<std::u16string*>(user)->append(t, static_cast<size_t>(count));
                             },
                             &text};
            DESerializeTreeRep(tree, &out);
            // The tree belongs to this branch and is released once its text has been collected.
            DEDestroyTreeRep(tree);
            xml = QString::fromStdU16String(text);
        }
        consoleMessage(DEDebug, QStringLiteral("ACTIVE DOCUMENT ") + description + QStringLiteral(":\n") + xml);
        return 1;
    }
    if (oneOf(name, {"edit_toolbar_menu", "toolbar_customize_menu"})) {
        if (document == nullptr) return 0;
        const int status = runDialog(DE_ID_TOOLBAR_CONFIGURATION_DIALOG, document, mainWindow_);
        DEFailsHere(status >= 0, u"ApplicationMenus.cpp", __LINE__, u"status >= 0");
        return 1;
    }
    if (name == QLatin1String("edit_preferences_menu")) {
        const int status = runDialog(DE_ID_SETTINGS_DIALOG, nullptr, mainWindow_);
        if (DEFailsHere(status >= 0, u"ApplicationMenus.cpp", __LINE__, u"status >= 0")) return -1;
        // Runs for each answer of the dialog that is not negative, 0 included.
        ioSettingsFile(true);
        return 1;
    }
    if (name == QLatin1String("edit_paste_menu")) {
        sDEObject* clipboard = memberNamed(object_, u"clipboard");
        // A whole document (format 5) opens as a new one only if the clipboard does not also offer
        // format 3. In the remaining cases none of the branches below match, and the last line
        // forwards the paste to the active document.
        if (clipboard != nullptr && !hasClipboardData(clipboard, 3) && hasClipboardData(clipboard, 5)) {
            DEClipboardData data{5, nullptr};
            if (DEProcessMessage(clipboard, DE_ID_GET_CLIPBOARD_DATA, &data) == 1 && data.data != nullptr) {
                // Makes its own copy up to the terminator, so opening the document does not depend
                // on the clipboard keeping its data.
                const QByteArray text(data.data);
                openDocument(QStringLiteral("__clipboard"), true, &text);
                return 1;
            }
        }
    }
    if (oneOf(name, {"toolbar_full_menu", "toolbar_custom_menu"}))
        return document != nullptr ? switchDocumentToolbar(name == QLatin1String("toolbar_full_menu")) : 0;
    for (const ScaleItem& s : kScales)
        if (name == QLatin1String(s.name)) return setDisplayScale(s.scale);
    if (name == QLatin1String("document_scale_fit_view_menu")) return fitDocument(false);
    if (name == QLatin1String("document_scale_fit_page_menu")) return fitDocument(true);
    for (const LayoutItem& l : kLayouts)
        if (name == QLatin1String(l.name)) return setPagesLayout(l.flags);
    if (name == QLatin1String("edit_undo_menu")) return undoRedo(1);
    if (name == QLatin1String("edit_redo_menu")) return undoRedo(2);
    for (const PaletteItem& p : kPalettes)
        if (name == QLatin1String(p.name)) return togglePalette(p.classId);
    if (oneOf(name, {"window_cascade_menu", "window_tile_horizontal_menu", "window_tile_vertical_menu"})) {
        // Cascade is 1, tiling vertically 2 and tiling horizontally 3; the window gets the address
        // of the number.
        int mode = name == QLatin1String("window_cascade_menu") ? 1 : name == QLatin1String("window_tile_horizontal_menu") ? 3 : 2;
        if (mainWindow_ != nullptr) DEProcessMessage(mainWindow_, DE_ID_LAYOUT_WORKSPACE, &mode);
        return 1;
    }
    if (sDEObject* target = documentOf(item)) {
        DEProcessMessage(target, DE_ID_ACTIVATE_DOCUMENT, nullptr);
        return 1;
    }
    if (name == QLatin1String("help_about_menu")) {
        const std::u16string text = wide(aboutText());
        DEMessageBoxDialogInfo info{0, 1, 4, 0, reinterpret_cast<const unsigned short*>(text.c_str())};
        processMessage(DE_ID_RUN_MESSAGE_BOX_DIALOG, &info);
        return 1;
    }
    if (name == QLatin1String("help_quick_start_menu"))
        return openAddress(QStringLiteral("file://") + applicationDir_ + QStringLiteral("/docs/user_manual.pdf"));
    if (name == QLatin1String("help_tutorial_menu"))
        return openAddress(QStringLiteral("file://") + applicationDir_ + QStringLiteral("/tutorials/index.html"));
    if (name == QLatin1String("help_update_menu")) return openAddress(updateAddress());
    // Of the commands listed for the application, paste is the one that can get here, when it is
    // meant for the active document.
    return forward(DE_ID_NOTIFY_MENU_ACTIVATED, argument);
}

// Entry point for a chosen item. During a modal dialog the command is dropped with 0; a missing
// record is reported and gives -1.
int Application::menuActivated(void* argument) {
    auto* info = static_cast<DEMenuActivationInfo*>(argument);
    if (DEFailsHere(info != nullptr, u"ApplicationMenus.cpp", __LINE__, u"info != 0")) return -1;
    if (hasModalDialog()) return 0;
    return runMenuCommand(nameOf(info->item), info->item, argument);
}

// The state of an item handled here: 1 with *state set, 0 when the item
// goes to the active document.
int Application::itemState(const QString& name, sDEObject* item, int* state) {
    sDEObject* document = activeDocument_;
    // State for items that need nothing more than an open document.
    const int disabledWithout = document == nullptr ? DE_MENU_DISABLED : 0;
    if (oneOf(name, {"file_save_menu", "file_saveas_menu", "file_print_menu", "file_print_preview_menu",
                     "file_close_menu", "file_closeall_menu"})) {
        *state = disabledWithout;
        return 1;
    }
    if (name == QLatin1String("file_export_menu")) {
        sDEObject* view = document != nullptr ? DEGetAttributeElement(document, DE_ID_ACTIVE_VIEW, 0) : nullptr;
        // The classes are looked up by name and may be unknown, so each ID is tested before use.
        // The active view can be exported if it belongs to either of them or to a class derived
        // from them.
        const int gview = classNamed(u"gview3"), netView = classNamed(u"gnetview3");
        const bool drawn = view != nullptr && ((gview > 0 && DEIsA(view, gview) > 0) || (netView > 0 && DEIsA(view, netView) > 0));
        *state = drawn ? 0 : DE_MENU_DISABLED;
        return 1;
    }
    if (name == QLatin1String("file_revert_to_save_menu")) {
        // Besides the tests that the command makes itself, at least one undo step is needed, so
        // the item is not offered when the stack is empty.
        const bool enabled = document != nullptr && DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr) == 1 &&
                             !formatDocumentString(nullptr, document) && stackSize(document, 1) >= 1;
        *state = enabled ? 0 : DE_MENU_DISABLED;
        return 1;
    }
    if (name == QLatin1String("file_open_recent_menu")) {
        *state = DEGetAttributeSize(item, DE_ID_SUBMENUS) > 0 ? 0 : DE_MENU_DISABLED;
        return 1;
    }
    if (name == QLatin1String("edit_hide_show_menu")) {
        *state = setSize(document, 1) > 0 ? 0 : DE_MENU_DISABLED;
        return 1;
    }
    if (name == QLatin1String("edit_clear_trace_menu")) {
        // The item is offered if set 1 holds at least one trace whose controlling relation is of
        // the class "trace_of_object3". Otherwise it is hidden as well as disabled.
        const int trace = classNamed(u"trace3"), relation = classNamed(u"trace_of_object3");
        bool found = false;
        for (sDEObject* object : setMembers(document, 1)) {
            sDEObject* controller = DEGetControllingRelation(object);
            if (trace > 0 && DEIsA(object, trace) > 0 && controller != nullptr && relation > 0 && DEIsA(controller, relation) > 0)
                found = true;
        }
        *state = found ? 0 : DE_MENU_DISABLED | DE_MENU_HIDDEN;
        return 1;
    }
    if (oneOf(name, {"edit_copy_bitmap_menu", "document_scale_fit_view_menu"})) {
        // With a document open, the document decides about these two items; here only the case
        // without one is settled.
        if (document != nullptr) return 0;
        *state = DE_MENU_DISABLED;
        return 1;
    }
    if (oneOf(name, {"edit_copy_menu", "edit_cut_menu", "edit_delete_menu"})) {
        *state = setSize(document, 1) > 0 || setSize(document, 3) > 0 ? 0 : DE_MENU_DISABLED;
        return 1;
    }
    if (name == QLatin1String("edit_paste_menu")) {
        // A whole document pastes as a new one; pages and views (layout) and
        // objects paste into the active document.
        sDEObject* clipboard = memberNamed(object_, u"clipboard");
        const bool pastable = hasClipboardData(clipboard, 5) ||
                              (document != nullptr && (hasClipboardData(clipboard, 3) || hasClipboardData(clipboard, 4)));
        *state = pastable ? 0 : DE_MENU_DISABLED;
        return 1;
    }
    if (oneOf(name, {"edit_undo_menu", "edit_redo_menu"})) {
        *state = stackSize(document, name == QLatin1String("edit_undo_menu") ? 1 : 2) >= 1 ? 0 : DE_MENU_DISABLED;
        return 1;
    }
    if (oneOf(name, {"select_all_menu", "select_none_menu", "edit_toolbar_menu", "toolbar_customize_menu",
                     "document_scale_menu", "document_insert_default_view_menu", "normal_text_view_menu",
                     "document_insert_view_menu", "document_insert_page_menu"})) {
        *state = disabledWithout;
        return 1;
    }
    if (oneOf(name, {"toolbar_full_menu", "toolbar_custom_menu"})) {
        // Starts with null pointers, so a document that does not fill the record counts as having
        // no embedded toolbar, and both items are hidden.
        DEToolbarsInfo toolbars{};
        if (document != nullptr) DEProcessMessage(document, DE_ID_GET_TOOLBARS_INFO, &toolbars);
        const bool full = name == QLatin1String("toolbar_full_menu");
        if (document == nullptr || toolbars.embeddedToolbar == nullptr || (full && toolbars.defaultToolbar == nullptr))
            *state = DE_MENU_DISABLED | DE_MENU_HIDDEN;
        else
            *state = toolbars.documentToolbar == (full ? toolbars.defaultToolbar : toolbars.embeddedToolbar) ? DE_MENU_CHECKED : 0;
        return 1;
    }
    for (const ScaleItem& s : kScales)
        if (name == QLatin1String(s.name)) {
            DEDocumentValuesInfo values;
            if (document == nullptr) *state = DE_MENU_DISABLED;
            else *state = documentValues(document, &values) && values.displayScale == s.scale ? DE_MENU_CHECKED : 0;
            return 1;
        }
    // Read only after the simpler items are settled, as the branches from here on need it.
    sDEObject* page = document != nullptr ? DEGetAttributeElement(document, DE_ID_ACTIVE_PAGE, 0) : nullptr;
    if (oneOf(name, {"document_scale_fit_page_menu", "document_copy_page_menu"})) {
        *state = page != nullptr ? 0 : DE_MENU_DISABLED;
        return 1;
    }
    if (name == QLatin1String("document_insert_net_page_menu")) {
        DEObjectResultInfo net{nullptr};
        *state = page != nullptr && DEProcessMessage(document, DE_ID_GET_TARGET_NET, &net) >= 1 && net.object != nullptr
                     ? 0
                     : DE_MENU_DISABLED;
        return 1;
    }
    // Counts 0 without a document, so the tests for at least two pages below also cover that case.
    const int pages = static_cast<int>(membersOf(document, DE_ID_PAGE).size());
    // One page has to remain, so removing is offered only from two pages on.
    if (name == QLatin1String("document_remove_page_menu")) {
        *state = page != nullptr && pages >= 2 ? 0 : DE_MENU_DISABLED;
        return 1;
    }
    for (const LayoutItem& l : kLayouts)
        if (name == QLatin1String(l.name)) {
            DEDocumentValuesInfo values;
            if (document == nullptr || pages < 2) *state = DE_MENU_DISABLED;
            else *state = documentValues(document, &values) && (values.flags & (8 | 16)) == l.flags ? DE_MENU_CHECKED : 0;
            return 1;
        }
    for (const PaletteItem& p : kPalettes)
        if (name == QLatin1String(p.name)) {
            sDEObject* window = windowOfClass(p.classId);
            if (window == nullptr) *state = DE_MENU_DISABLED;
            else *state = DEProcessMessage(window, DE_ID_IS_WINDOW_SHOWN, nullptr) == 1 ? DE_MENU_CHECKED : 0;
            return 1;
        }
    // The item of the active document is checked; the others in the list stay enabled without a
    // mark.
    if (windowItems_.count(item) != 0) {
        *state = windowItems_[item] == document ? DE_MENU_CHECKED : 0;
        return 1;
    }
    // With a document open, each item not settled above is left to it. The names below therefore
    // matter only when no document is open.
    if (document != nullptr) return 0;
    if (oneOf(name, {"context_show_hidden_menu", "document_history_window_menu", "context_show_locked_menu",
                     "context_lock_menu"}))
        *state = DE_MENU_DISABLED;
    else if (name == QLatin1String("context_unlock_menu"))
        *state = DE_MENU_HIDDEN;
    else if (name == QLatin1String("context_trace_size_menu"))
        *state = DE_MENU_DISABLED | DE_MENU_HIDDEN;
    else
        return -1;
    return 1;
}

// Fills in the state of one item: itemState decides, or the active document, or last the item
// itself. The answer tells whether one of them did, and the state is reset first so that no old
// value is passed on.
int Application::menuValue(void* argument) {
    auto* value = static_cast<DEMenuValueInfo*>(argument);
    if (DEFailsHere(value != nullptr, u"ApplicationMenus.cpp", __LINE__, u"value != 0")) return -1;
    value->state = 0;
    if (hasModalDialog()) {
        value->state = DE_MENU_DISABLED;
        return 1;
    }
    const QString name = nameOf(value->item);
    int answer = 0;
    int state = 0;
    const int handled = itemState(name, value->item, &state);
    if (handled == 1) {
        value->state = state;
        answer = 1;
    } else if (handled == 0) {
        // Items of the document: the document answers, or else the item itself.
        answer = DEProcessMessage(activeDocument_, DE_ID_GET_MENU_VALUE, value);
        if (answer <= 0) {
            // The document may have written to the record although it gave no answer, so the state
            // is cleared before the item is asked.
            value->state = 0;
            answer = value->item != nullptr ? DEProcessMessage(value->item, DE_ID_GET_MENU_VALUE, value) : 0;
        }
    }
    // Comes last so that it holds against each of the answers above. The bit is added, so a hidden
    // item stays hidden.
    if (isUnbuiltItem(name)) {
        value->state |= DE_MENU_DISABLED;
        answer = 1;
    }
    return answer;
}

}  // namespace app
