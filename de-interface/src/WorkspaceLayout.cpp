// Workspace layout of a document: pages in rows and columns, centred in
// their cells, each laying out its views, and the scroll offsets that centre
// the content in the window.
#include "WorkspaceLayout.h"

#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEViews.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "CopyPaste.h"
#include "InterfaceClasses.h"
#include "InterfaceSupport.h"

namespace de {

namespace {

// Builds the box tree that places a document's pages and views in the window, and keeps the
// document's active page, active view and view lists up to date. layoutWorkspace collects pages as
// PageEntry values, sizes a grid, converts it to pixels and then asks each page or view to lay out
// its own content inside its box. The active page and view live as document attributes that
// getActivePage and getActiveView fill on first need; the layer lookups depend on them. deletePage
// removes its views through deleteView, and insertPagesFromFile carries pages over by way of a
// temporary document and clipboard.
struct PageEntry {
    sDEObject* page;
    double width;
    double height;
    int number;
};

// Truncates a pixel size; false when it is not finite or beyond int.
bool toPixels(double value, int* out) {
    // The range is tested before the cast because converting an out-of-range double to int is
    // undefined. NaN needs the isfinite test, since it would pass both comparisons. Truncation
    // goes towards zero: 10.9 gives 10.
    if (!std::isfinite(value) || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return false;
    *out = static_cast<int>(value);
    return true;
}

// Holds only for a positive answer, so zero and negative answers both make the searches for an
// active page or view pass the object over.
bool pickable(sDEObject* object) { return DECheckObjectStateBits(object, DE_STATE_NO_PICKING, 0) > 0; }

}  // namespace

// The layout structure is both input and output: width and height come in as the window size in
// pixels and leave as the size of the whole content, and zoom is replaced when a fit flag is set.
// Answers 0, or -1 on failure. Once the root box exists it is stored in layout->root, even if a
// later step fails.
int layoutWorkspace(sDEObject* document, DEDocumentWorkspaceLayoutInfo* layout) {
    const bool single = (layout->flags & DE_LAYOUT_SINGLE) != 0;
    double fitWidth = 0, fitHeight = 0;
    // A view takes precedence over a page as the object to fit; with neither, both sizes stay 0
    // and the fitting step uses the whole content.
    if (layout->view != nullptr) {
        DEViewInfo info{};
        if (DEFailsHere(DEProcessMessage(layout->view, DE_ID_GET_VIEW_INFO, &info) >= 0, u"WorkspaceLayout.cpp",
                        __LINE__, u"status >= 0"))
            return -1;
        fitWidth = info.values.width;
        fitHeight = info.values.height;
    } else if (layout->page != nullptr) {
        DEPageInfo info{};
        if (DEFailsHere(DEProcessMessage(layout->page, DE_ID_GET_PAGE_INFO, &info) >= 0, u"WorkspaceLayout.cpp",
                        __LINE__, u"status >= 0"))
            return -1;
        fitWidth = info.width;
        fitHeight = info.height;
    }

    // The content: the view or page to fit alone, or every page by number.
    std::vector<PageEntry> pages;
    std::vector<double> columnWidths, rowHeights;
    int perRow = 1, rows = 1;
    double totalWidth = 0, totalHeight = 0;
    const bool viewAlone = single && layout->view != nullptr;
    if (viewAlone) {
        totalWidth = fitWidth;
        totalHeight = fitHeight;
    } else if (single && layout->page != nullptr) {
        pages.push_back({layout->page, fitWidth, fitHeight, 0});
        columnWidths = {fitWidth};
        rowHeights = {fitHeight};
        totalWidth = fitWidth;
        totalHeight = fitHeight;
    } else {
        for (sDEObject* page : membersOfClass(document, DE_ID_PAGE)) {
            DEPageInfo info{};
            // A page that gives no information still takes a slot, with zero size and number 0;
            // the reset discards anything partly filled in.
            if (DEProcessMessage(page, DE_ID_GET_PAGE_INFO, &info) < 1) info = DEPageInfo{0, 0, 0, nullptr, nullptr};
            pages.push_back({page, info.width, info.height, info.number});
        }
        // The stable sort keeps pages with equal numbers in member order.
        std::stable_sort(pages.begin(), pages.end(),
                         [](const PageEntry& a, const PageEntry& b) { return a.number < b.number; });
        const int n = static_cast<int>(pages.size());
        // Five pages give 1 row of 5 when horizontal, (5 + 1) / 2 = 3 rows of 2 for two pages, and
        // otherwise 5 rows of 1. The horizontal flag wins if both are set.
        rows = (layout->flags & DE_LAYOUT_HORIZONTAL) != 0 ? 1
               : (layout->flags & DE_LAYOUT_TWO_PAGES) != 0 ? (n + 1) / 2
                                                             : n;
        // Without pages n is 0, and these two minimums prevent a division by zero here and an
        // empty grid; the total size then stays 0 and the function answers -1 below.
        if (rows < 1) rows = 1;
        perRow = (n + rows - 1) / rows;
        if (perRow < 1) perRow = 1;
        columnWidths.assign(perRow, 0);
        rowHeights.assign(rows, 0);
        for (int i = 0; i < n; ++i) {
            // The widest page sets its column and the tallest its row. With 2 per row, the page at
            // index 3 falls in column 1, row 1.
            columnWidths[i % perRow] = std::max(columnWidths[i % perRow], pages[i].width);
            rowHeights[i / perRow] = std::max(rowHeights[i / perRow], pages[i].height);
        }
        for (double w : columnWidths) totalWidth += w;
        for (double h : rowHeights) totalHeight += h;
    }
    // Written as negated comparisons so that a NaN total is refused as well as zero and negative
    // ones.
    if (!(totalWidth > 0) || !(totalHeight > 0)) return -1;
    if (pages.size() <= 1) perRow = rows = 1;

    // Fitting: without a page or view to fit, the whole content is fitted.
    if ((layout->flags & (DE_LAYOUT_FIT_WIDTH | DE_LAYOUT_FIT_HEIGHT)) != 0) {
        if (fitWidth <= 0 || fitHeight <= 0) {
            fitWidth = totalWidth;
            fitHeight = totalHeight;
        }
        // Starts as a ceiling that the flags can only lower; with both set the smaller zoom wins,
        // so both dimensions fit. Margins are not zoomed and are taken off first: 1000 pixels at
        // 40 per cm with margin 1 and a width of 21 give (25 - 2) / 21, about 1.095.
        double zoom = 1e10;
        if ((layout->flags & DE_LAYOUT_FIT_WIDTH) != 0)
            zoom = std::min(zoom, (layout->width / layout->pixelsPerCmX - 2 * layout->margin) / fitWidth);
        if ((layout->flags & DE_LAYOUT_FIT_HEIGHT) != 0)
            zoom = std::min(zoom, (layout->height / layout->pixelsPerCmY - 2 * layout->margin) / fitHeight);
        layout->zoom = zoom;
    }
    const double zoom = layout->zoom;
    const double sx = layout->pixelsPerCmX, sy = layout->pixelsPerCmY, margin = layout->margin;

    // Kept now because layout->width and height are overwritten with the content size below, while
    // the centring at the end needs the window.
    const int windowWidth = layout->width, windowHeight = layout->height;
    int width = 0, height = 0;
    // There is one margin before, between and after the cells. Two columns with total width 42,
    // zoom 0.5, margin 1 and 40 pixels per cm need (3 + 21) * 40 = 960 pixels.
    if (!toPixels(((perRow + 1) * margin + totalWidth * zoom) * sx, &width) ||
        !toPixels(((rows + 1) * margin + totalHeight * zoom) * sy, &height))
        return -1;
    layout->width = width;
    layout->height = height;
    layout->xOffset = 0;
    layout->yOffset = 0;
    DEBoxHierarchy* root = DECreateBoxHierarchy(0, 0, width, height, document, nullptr);
    if (root == nullptr) return -1;
    layout->root = root;

    int answer = 0;
    if (viewAlone) {
        int x = 0, y = 0, w = 0, h = 0;
        if (!toPixels(margin * sx, &x) || !toPixels(margin * sy, &y) || !toPixels(zoom * sx * fitWidth, &w) ||
            !toPixels(zoom * sy * fitHeight, &h))
            return -1;
        DEBoxHierarchy* box = DECreateBoxHierarchy(x, y, w, h, layout->view, root);
        if (box == nullptr) return -1;
        root->children = box;
        // The scale handed on is in pixels per cm with the zoom included, so the view places its
        // elements at the size of its box.
        DEElementsLayoutInfo inner{box, 0, zoom * sx, zoom * sy};
        if (DEProcessMessage(layout->view, DE_ID_GET_ELEMENTS_LAYOUT, &inner) < 0) answer = -1;
    } else {
        // Points at the link to fill next, first the root's child and then each box's next, so the
        // sibling boxes keep the order of the pages.
        DEBoxHierarchy** tail = &root->children;
        double x = margin, y = margin;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const PageEntry& entry = pages[i];
            const double cellWidth = columnWidths[i % perRow] * zoom;
            const double cellHeight = rowHeights[i / perRow] * zoom;
            int bx = 0, by = 0, bw = 0, bh = 0;
            // Half the spare room of the cell goes before the page. In a cell 30 wide, a page 20
            // wide at zoom 1 with x = 1 starts at (5 + 1) * 40 = 240 pixels for 40 pixels per cm.
            if (!toPixels(((cellWidth - entry.width * zoom) / 2 + x) * sx, &bx) ||
                !toPixels(((cellHeight - entry.height * zoom) / 2 + y) * sy, &by) ||
                !toPixels(entry.width * zoom * sx, &bw) || !toPixels(entry.height * zoom * sy, &bh))
                return -1;
            DEBoxHierarchy* box = DECreateBoxHierarchy(bx, by, bw, bh, entry.page, root);
            if (box == nullptr) return -1;
            *tail = box;
            tail = &box->next;
            DEElementsLayoutInfo inner{box, 0, zoom * sx, zoom * sy};
            // A page that fails does not stop the others; the failure shows only in the final
            // answer.
            if (DEProcessMessage(entry.page, DE_ID_GET_ELEMENTS_LAYOUT, &inner) < 0) answer = -1;
            x += cellWidth + margin;
            // The row is full: x returns to the margin and y moves down by the row's height, which
            // is the same for each page in it.
            if ((static_cast<int>(i) + 1) % perRow == 0) {
                x = margin;
                y += cellHeight + margin;
            }
        }
    }

    // Centring on the object to fit, else on the whole workspace.
    int rx = 0, ry = 0, rw = width, rh = height;
    DEBoxHierarchy* reference = nullptr;
    sDEObject* fit = layout->view != nullptr ? layout->view : layout->page;
    // On success rx and ry hold the place of the fitted object's box within the root; otherwise
    // they are reset, and the whole workspace is the reference.
    if (fit != nullptr && DEGetObjectBoxInHierarchy(root, fit, &reference, &rx, &ry) && reference != nullptr) {
        rw = reference->width;
        rh = reference->height;
    } else {
        rx = ry = 0;
    }
    // A box smaller than the window is centred: 600 pixels wide at 240 in a window of 1000 gives
    // 240 - 200 = 40. Content of 960 in the same window gives -20, a negative offset that leaves
    // space before it. A larger box keeps its own corner as the offset.
    if (windowWidth > rw) rx -= (windowWidth - rw) / 2;
    if (windowHeight > rh) ry -= (windowHeight - rh) / 2;
    layout->xOffset = rx;
    layout->yOffset = ry;
    return answer;
}

// Works on its own copy of the list and returns it reordered; the caller's vector is not changed.
std::vector<sDEObject*> pagesByNumber(std::vector<sDEObject*> pages) {
    std::vector<std::pair<int, sDEObject*>> numbered;
    for (sDEObject* page : pages) {
        DEPageInfo info{};
        // A page whose query fails is sorted as number 0 and not dropped, so the result has as
        // many entries as the input.
        numbered.emplace_back(DEProcessMessage(page, DE_ID_GET_PAGE_INFO, &info) < 0 ? 0 : info.number, page);
    }
    // Only the numbers are compared: comparing whole pairs would order ties by address, which can
    // differ from run to run.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < numbered.size(); ++i) pages[i] = numbered[i].second;
    return pages;
}

// The members are kept by address, so the first page the user sees is the
// first by number, not the first member: the page that becomes active when
// the active one went (an undone paste of pages) is always the same.
sDEObject* getActivePage(sDEObject* document) {
    // A stored page is returned as it is, without the picking test applied to the candidates
    // below.
    if (sDEObject* page = DEGetAttributeElement(document, DE_ID_ACTIVE_PAGE, 0)) return page;
    for (sDEObject* page : pagesByNumber(membersOfClass(document, DE_ID_PAGE))) {
        if (!pickable(page)) continue;
        // The choice is stored, so this getter may change the document, and later calls return the
        // same page until the attribute is cleared.
        DESetAttribute(document, DE_ID_ACTIVE_PAGE, 1, &page);
        return page;
    }
    return nullptr;
}

// Without a stored view, only the active page's list is searched, and that lookup may itself
// choose an active page. Null when that page has no pickable view.
sDEObject* getActiveView(sDEObject* document) {
    if (sDEObject* view = DEGetAttributeElement(document, DE_ID_ACTIVE_VIEW, 0)) return view;
    sDEObject* page = getActivePage(document);
    if (page == nullptr) return nullptr;
    const int count = DEGetAttributeSize(page, DE_ID_VIEWS);
    for (int i = 0; i < count; ++i) {
        sDEObject* view = DEGetAttributeElement(page, DE_ID_VIEWS, i);
        if (view == nullptr || !pickable(view)) continue;
        DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &view);
        // The owner is told only when a view is newly chosen here, not when a stored one is
        // returned.
        if (sDEObject* owner = DEGetOwner(document))
            DEProcessMessage(owner, DE_ID_NOTIFY_LAYOUT_ACTIVE_CHANGED, nullptr);
        return view;
    }
    return nullptr;
}

namespace {

// Goes through getActivePage, so asking for a layer can set the active page. Null without an
// active page or when its information is not available.
sDEObject* pageLayer(sDEObject* document, bool hidden) {
    sDEObject* page = getActivePage(document);
    DEPageInfo info{};
    if (page == nullptr || DEProcessMessage(page, DE_ID_GET_PAGE_INFO, &info) != 1) return nullptr;
    return hidden ? info.hidden_layer : info.default_layer;
}

}  // namespace

sDEObject* getDefaultLayer(sDEObject* document) { return pageLayer(document, false); }
sDEObject* getHiddenLayer(sDEObject* document) { return pageLayer(document, true); }

// Takes the view out of the other pages' lists and puts it last on the given page; a null page
// leaves it on none. The position is then written, limited to the page and snapped to the grid if
// asked.
bool moveViewToPage(sDEObject* document, sDEObject* view, sDEObject* page, bool snap, double x, double y) {
    bool listsChanged = false;
    for (sDEObject* each : membersOfClass(document, DE_ID_PAGE)) {
        std::vector<sDEObject*> views;
        bool held = false;
        const int count = DEGetAttributeSize(each, DE_ID_VIEWS);
        for (int i = 0; i < count; ++i) {
            sDEObject* entry = DEGetAttributeElement(each, DE_ID_VIEWS, i);
            // Each occurrence of the view is left out, and empty entries are dropped too, so a
            // rewritten list has neither duplicates of it nor gaps.
            if (entry == view) {
                held = true;
            } else if (entry != nullptr) {
                views.push_back(entry);
            }
        }
        if (each == page) views.push_back(view);
        if (each != page && !held) continue;
        // For the list A, V the rebuilt list is also A, V, and nothing is written. For V, A the
        // sizes match but the last entry differs, so the list is rewritten as A, V.
        if (each == page && held && views.size() == static_cast<std::size_t>(count) &&
            DEGetAttributeElement(each, DE_ID_VIEWS, count - 1) == view)
            continue;  // already last on this page
        if (views.empty()) {
            DEClearAttribute(each, DE_ID_VIEWS);
        } else {
            DESetAttribute(each, DE_ID_VIEWS, static_cast<int>(views.size()), views.data());
        }
        listsChanged = true;
    }
    bool written = false;
    DEViewValuesInfo values{};
    // The current values are read first because they are written back as a whole; only x and y are
    // meant to change.
    if (DEProcessMessage(view, DE_ID_GET_VIEW_VALUES, &values) == 1) {
        values.x = x;
        values.y = y;
        DEPageInfo info{};
        if (page != nullptr && DEProcessMessage(page, DE_ID_GET_PAGE_INFO, &info) == 1) {
            // The far edges are tested last and so win over the zero limit. On a page 21 wide, a
            // view 8 wide dropped at 15 moves to 13.
            values.x = std::max(values.x, 0.0);
            values.y = std::max(values.y, 0.0);
            if (values.x + values.width > info.width) values.x = info.width - values.width;
            if (values.y + values.height > info.height) values.y = info.height - values.height;
        }
        double grid = 0;
        if (snap && doubleSetting(DEGetOwner(DEGetOwner(view)), u"app_settings/layout_grid_size", &grid) &&
            grid > 0) {
            // Rounding down after the limits moves the view towards the origin, so snapping cannot
            // push it over the far edge: 13 on a grid of 2 becomes 12.
            values.x = grid * std::floor(values.x / grid);
            values.y = grid * std::floor(values.y / grid);
        }
        DEProcessMessage(view, DE_ID_SET_VIEW_VALUES, &values);
        written = true;
    }
    // A new position alone asks for a fresh workspace layout only when the view is on no page.
    if (listsChanged || (page == nullptr && written)) {
        DEUpdateWorkspaceLayoutInfo request{page == nullptr, false, 0, 0};
        DEProcessMessage(document, DE_ID_UPDATE_WORKSPACE_LAYOUT, &request);
    }
    return true;
}

namespace {

// The enumeration callback: user must point to a vector of object pointers that outlives the
// enumeration.
void appendObject(void* user, void* item) {
    if (item != nullptr)
        static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
}

// Whether every object that follows the object's value is in the set: then
// nothing outside it loses an input when the object goes.
bool usedOnlyWithin(sDEObject* object, sDEObjectSet* set) {
    std::vector<sDEObject*> observers;
    DEObjectEnumerator enumerator{&appendObject, &observers};
    DEGetObservers(object, DE_EVENT_VALUE_CHANGED, -1, &enumerator);
    // An object without observers passes, since all_of is true for an empty range.
    return std::all_of(observers.begin(), observers.end(),
                       [set](sDEObject* observer) { return DEIsObjectInSet(set, observer) > 0; });
}

}  // namespace

// Removes the view together with the inputs that serve nothing else, then the relations
// controlling them, and finally tidies the view lists of the document's pages.
void deleteView(sDEObject* document, sDEObject* view) {
    if (document == nullptr || view == nullptr) return;
    sDEObjectSet* set = DECreateObjectSet();
    if (set == nullptr) return;
    DEInsertObjectInSet(set, view);
    DEExtendSetToInputs(set, 0, document);
    std::vector<sDEObject*> objects;
    DEObjectEnumerator enumerator{&appendObject, &objects};
    DEGetObjectsInSet(set, &enumerator);
    // Decide first, destroy after: destroying changes the links looked at.
    std::vector<sDEObject*> doomed;
    for (sDEObject* object : objects) {
        // Objects of this class stay even when only this view uses them.
        if (DEIsA(object, DE_ID_GOBJECT) > 0) continue;
        // An input another view or a drawn object still uses (a shared
        // layer, a named colour) stays.
        if (object != view && !usedOnlyWithin(object, set)) continue;
        doomed.push_back(object);
    }
    // The set has to live until here, because usedOnlyWithin looks observers up in it.
    DEDestroyObjectSet(set);
    std::vector<sDEObject*> relations;
    for (sDEObject* object : doomed) {
        // Relations are gathered while their objects still exist. Each is listed once, as several
        // objects may share one, and those already doomed are left to the second loop; otherwise a
        // relation would be destroyed twice.
        sDEObject* relation = DEGetControllingRelation(object);
        if (relation != nullptr &&
            std::find(relations.begin(), relations.end(), relation) == relations.end() &&
            std::find(doomed.begin(), doomed.end(), relation) == doomed.end())
            relations.push_back(relation);
    }
    for (sDEObject* relation : relations) DEDestroyObject(relation);
    for (sDEObject* object : doomed) DEDestroyObject(object);
    // Entries of destroyed views are empty now: the lists are rewritten
    // without them.
    for (sDEObject* page : membersOfClass(document, DE_ID_PAGE)) {
        const int count = DEGetAttributeSize(page, DE_ID_VIEWS);
        std::vector<sDEObject*> views;
        for (int i = 0; i < count; ++i)
            if (sDEObject* entry = DEGetAttributeElement(page, DE_ID_VIEWS, i)) views.push_back(entry);
        // Equal sizes mean there was no empty entry, so the attribute is not written needlessly.
        if (views.size() == static_cast<std::size_t>(count)) continue;
        if (views.empty()) {
            DEClearAttribute(page, DE_ID_VIEWS);
        } else {
            DESetAttribute(page, DE_ID_VIEWS, static_cast<int>(views.size()), views.data());
        }
    }
}

void deletePage(sDEObject* document, sDEObject* page) {
    if (document == nullptr || page == nullptr) return;
    // Clearing the attribute lets the next getActivePage call choose another page.
    if (DEGetAttributeElement(document, DE_ID_ACTIVE_PAGE, 0) == page)
        DEClearAttribute(document, DE_ID_ACTIVE_PAGE);
    // At most as many rounds as there are views: a view that cannot go
    // does not hold the loop.
    for (int left = DEGetAttributeSize(page, DE_ID_VIEWS); left > 0; --left) {
        // Index 0 is right in each round: deleteView rewrites the list without the destroyed view,
        // which brings the next one to the front.
        sDEObject* view = DEGetAttributeElement(page, DE_ID_VIEWS, 0);
        if (view == nullptr) break;
        deleteView(document, view);
    }
    DEDestroyObject(page);
}

// True only when the paste succeeded. The file is read into a temporary document under the same
// owner, which is destroyed before anything is pasted.
bool insertPagesFromFile(sDEObject* document, const DEWChar* path) {
    if (document == nullptr || path == nullptr) return false;
    sDETreeRep* tree = DEParseTreeRepFromLocalFile(path);
    if (tree == nullptr) return false;
    sDEObject* source = DECreateObject(DE_ID_DOCUMENT, DEGetOwner(document), nullptr);
    if (source == nullptr) {
        DEDestroyTreeRep(tree);
        return false;
    }
    DEParseObjectElements(tree, source, nullptr);
    DEDestroyTreeRep(tree);
    // The queued tasks are run before the pages and views are gathered, so the copy sees the
    // document after them.
    DEProcessMessage(source, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
    DEProcessTasks(0);
    ObjectSet layout;
    for (sDEObject* page : membersOfClass(source, DE_ID_PAGE)) layout.insert(page);
    for (sDEObject* view : membersOfClass(source, DE_ID_VIEW)) layout.insert(view);
    DEExtendSetToInputs(layout.get(), 1, source);
    sDEObject* clipboard = DECreateObject(DE_ID_CLIPBOARD, nullptr, nullptr);
    const bool copied = clipboard != nullptr && copyLayoutToClipboard(layout.get(), source, clipboard);
    DEDestroyObject(source);
    // The short circuit keeps a failed copy, or a missing clipboard, from reaching the paste. The
    // clipboard is destroyed on both paths.
    const bool pasted = copied && pasteLayoutFromClipboard(document, nullptr, -1, -1, clipboard);
    if (clipboard != nullptr) DEDestroyObject(clipboard);
    return pasted;
}

}  // namespace de
