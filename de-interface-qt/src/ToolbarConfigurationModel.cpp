// The columns of the toolbar configuration dialog: loading, normalising,
// layout, hit testing, drag targets, drops and saving.
#include "ToolbarConfigurationModel.h"

#include <ovxbase/BaseIds.h>
#include <ovxbase/DEHelpers.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DESettings.h>
#include <ovxinterface/DETools.h>
#include <ovxinterface/InterfaceIds.h>

#include <algorithm>
#include <cstdlib>

namespace deqt {

namespace {

// Holds the columns of a toolbar being edited, beside a pool of unused tools and a pool that
// supplies separator columns. load fills the columns from an engine toolbar, and mouse handling
// then runs through move, press, further moves and release. Hover, drag source and target are kept
// as column and cell indexes, with matching flags on the items, so they have to be reset whenever
// the lists change. After a drop the columns are normalised and laid out again. Nothing is written
// to the document before save, which builds new engine objects and then replaces the old ones.
const DEWChar* const kSource = u"ToolbarConfigurationModel";

// True when the condition does not hold, so a caller can write "if (fails(...)) return". Joined by
// ||, the first failed test keeps the later ones from being evaluated.
bool fails(bool condition, int line, const DEWChar* text) { return DEFailsHere(condition ? 1 : 0, kSource, line, text) != 0; }

// The member of that name seen from `from` (its own or an owner's).
sDEObject* named(sDEObject* from, const char16_t* name) {
    const int id = DEGetStringIndex(name, 0);
    return from != nullptr && id > 0 ? DEGetMemberByID(from, id) : nullptr;
}

// The document's own member of that name.
sDEObject* ownMember(sDEObject* document, const char16_t* name) {
    sDEObject* member = named(document, name);
    // The lookup may also find a member of an owner further up, so the owner is compared.
    return member != nullptr && DEGetOwner(member) == document ? member : nullptr;
}

sDEObject* topOwnerOf(sDEObject* object) {
    if (object == nullptr) return nullptr;
    while (sDEObject* owner = DEGetOwner(object)) object = owner;
    return object;
}

bool isA(sDEObject* object, int classId) { return object != nullptr && DEIsA(object, classId) > 0; }

// Follows a reference first, so a member that merely points to a toolbar serves as well as the
// toolbar itself. Anything else gives null.
sDEObject* asToolbar(sDEObject* object) {
    sDEObject* target = object != nullptr ? DEDereference(object) : nullptr;
    return isA(target, DE_ID_TOOLBAR) ? target : nullptr;
}

// A negative size, the engine's error answer, counts as no elements.
int elementCount(sDEObject* object, int attribute) {
    return object != nullptr ? std::max(0, DEGetAttributeSize(object, attribute)) : 0;
}

// Null elements are kept in the list; callers have to skip them.
std::vector<sDEObject*> elements(sDEObject* object, int attribute) {
    std::vector<sDEObject*> list;
    const int n = elementCount(object, attribute);
    list.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) list.push_back(DEGetAttributeElement(object, attribute, i));
    return list;
}

// Collects the members before anyone works on them, so save can destroy them without disturbing
// the enumeration.
std::vector<sDEObject*> membersOfClass(sDEObject* owner, int classId) {
    std::vector<sDEObject*> members;
    DEObjectEnumerator collect{[](void* user, void* item) {
                                   static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
                               },
                               &members};
    DEGetMembersMatchingClass(owner, classId, &collect);
    return members;
}

std::u16string stringValue(sDEObject* object) {
    std::u16string text;
    if (object == nullptr) return text;
    sDEOutStream out{[](void* user, const DEWChar* chars, int count) {
                         if (chars != nullptr && count > 0) static_cast<std::u16string*>(user)->append(chars, chars + count);
                     },
                     &text};
    DEProcessMessage(object, DE_ID_GET_STRING_VALUE, &out);
    return text;
}

// The sign of the allowed sides nearest to (x, y): left, right, top, bottom;
// on equal distances the earlier one.
int nearestSign(int x, int y, int left, int top, int width, int height, int allowed) {
    // The order has to match the sign bits: entry i belongs to 1 << i, so left, right, top and
    // bottom are 1, 2, 4 and 8. For a cell with top 50 and height 38, y = 80 is 30 from the top
    // and 8 from the bottom; with both allowed the result is 8. With no side allowed it is 0.
    const int distances[4] = {std::abs(x - left), std::abs(x - (left + width)), std::abs(y - top),
                              std::abs(y - (top + height))};
    int best = 0;
    int bestDistance = 0;
    for (int i = 0; i < 4; ++i) {
        const int sign = 1 << i;
        if ((allowed & sign) == 0) continue;
        if (best == 0 || distances[i] < bestDistance) {
            best = sign;
            bestDistance = distances[i];
        }
    }
    return best;
}

// The left and top bounds belong to the area, the right and bottom ones do not. Cells lie 4 apart
// and are tested with a margin of 2, so each gap is split between its neighbours with no overlap.
bool inside(int x, int y, int left, int top, int width, int height, int marginX, int marginY) {
    return x >= left - marginX && x < left + width + marginX && y >= top - marginY && y < top + height + marginY;
}

}  // namespace

// A cell is as wide as the base and three quarters as high, plus 2 pixels each: 48 gives 50 by 38,
// 24 gives 26 by 20. Zero or a negative base falls back to 48.
void ToolbarConfigurationModel::setBaseSize(int base) {
    if (base <= 0) base = 48;
    cellWidth_ = base + 2;
    cellHeight_ = base * 3 / 4 + 2;
}

void ToolbarConfigurationModel::readBaseSize(sDEObject* document) {
    int base = 48;
    if (sDEObject* owner = topOwnerOf(document)) {
        DESettingsStringValueInfo info{u"app_settings/bitmaps_size", nullptr};
        if (DEProcessMessage(owner, DE_ID_GET_SETTINGS_STRING_VALUE, &info) > 0 && info.value != nullptr) {
            const std::u16string text(info.value);
            long value = 0;
            // At most six digits are accepted, which keeps the number well inside an int. Empty
            // text, another character or a value of 0 leaves the default of 48.
            bool digits = !text.empty() && text.size() <= 6;
            for (char16_t c : text) {
                if (c < u'0' || c > u'9') digits = false;
                else value = value * 10 + (c - u'0');
            }
            if (digits && value > 0) base = static_cast<int>(value);
        }
    }
    setBaseSize(base);
}

// Takes effect at the next layOut, which cuts the minimum size to these limits and hides columns
// that do not fit the width.
void ToolbarConfigurationModel::setLimits(int maxWidth, int maxHeight) {
    maxWidth_ = std::max(1, maxWidth);
    maxHeight_ = std::max(1, maxHeight);
}

// The complete toolbar is looked up from the document's top owner, first under the default name,
// then under the geometry one. Null when the object is no document or neither name leads to a
// toolbar.
sDEObject* ToolbarConfigurationModel::fullToolbar(sDEObject* document) {
    if (!isA(document, DE_ID_DOCUMENT)) return nullptr;
    sDEObject* top = topOwnerOf(document);
    sDEObject* full = asToolbar(named(top, u"default_document_toolbar"));
    if (full == nullptr) full = asToolbar(named(top, u"3d_geometry_toolbar"));
    return full;
}

// Looks for the document's own toolbar in a fixed order: the embedded one, the one
// "document_toolbar" refers to, then another toolbar member that has toolsets. The full toolbar is
// left out of the last step, since it is not a customised one. Null means that the document has
// none.
sDEObject* ToolbarConfigurationModel::embeddedToolbar(sDEObject* document) {
    if (document == nullptr) return nullptr;
    if (sDEObject* embedded = asToolbar(ownMember(document, u"embedded_toolbar"))) return embedded;
    if (sDEObject* referenced = asToolbar(ownMember(document, u"document_toolbar"))) return referenced;
    sDEObject* full = fullToolbar(document);
    for (sDEObject* bar : membersOfClass(document, DE_ID_TOOLBAR))
        if (bar != full && elementCount(bar, DE_ID_TOOLSETS) > 0) return bar;
    return nullptr;
}

// The places are reset together with the lists, as their indexes would otherwise point into
// columns that are gone.
void ToolbarConfigurationModel::clear() {
    columns_.clear();
    toolPool_ = ToolsMenu();
    separatorPool_ = ToolsMenu();
    hover_ = dragged_ = target_ = ToolbarPlace();
    targetSign_ = 0;
    hasSeparatorCell_ = false;
}

// Fills the cell only after the engine has answered, so on false the caller's cell is unchanged.
// Separators are recognised by comparison with separatorTool_, which must be set before the first
// call.
bool ToolbarConfigurationModel::makeCell(sDEObject* tool, ToolItem* cell) const {
    if (tool == nullptr || !isA(tool, DE_ID_TOOL)) return false;
    DEToolInfo info{};
    if (DEProcessMessage(tool, DE_ID_GET_TOOL_INFO, &info) < 0) return false;
    *cell = ToolItem();
    cell->tool = tool;
    cell->text = info.text;
    cell->bitmap = info.bitmap;
    cell->separator = tool == separatorTool_;
    return true;
}

// Index of the first cell with that tool, or -1.
int ToolbarConfigurationModel::toolPoolIndexOf(sDEObject* tool) const {
    for (size_t i = 0; i < toolPool_.items.size(); ++i)
        if (toolPool_.items[i].tool == tool) return static_cast<int>(i);
    return -1;
}

// The full bar fills the pool first; then each tool of the shown bar is moved from the pool into
// its column, so a pooled tool is offered in one place at a time. When a check fails, the model
// stays cleared, without even a blank column.
bool ToolbarConfigurationModel::load(sDEObject* document, bool full) {
    clear();
    document_ = document;
    if (fails(object_ != nullptr, __LINE__, u"object!=0") || fails(document != nullptr, __LINE__, u"doc!=0"))
        return false;
    // Looked up before any cell is made, because makeCell compares each tool with the separator
    // tool.
    separatorTool_ = named(object_, u"separator_tool");
    separatorToolset_ = named(object_, u"separator_toolset");
    sDEObject* fullBar = fullToolbar(document);
    if (fails(fullBar != nullptr, __LINE__, u"fullToolbar!=0")) return false;
    if (fails(elementCount(fullBar, DE_ID_TOOLSETS) > 0, __LINE__, u"nToolsets>0")) return false;
    hasSeparatorCell_ = makeCell(separatorTool_, &separatorCell_);
    separatorPool_.separatorColumn = true;

    // The pool: every tool of the full bar once.
    std::vector<sDEObject*> pooled;
    for (sDEObject* toolset : elements(fullBar, DE_ID_TOOLSETS)) {
        if (toolset == nullptr || toolset == separatorToolset_) continue;
        for (sDEObject* tool : elements(toolset, DE_ID_TOOLS)) {
            if (tool == nullptr) continue;
            // Separators are exempt from the test for duplicates. The surplus ones disappear in
            // layOut, which leaves a single separator in the pool.
            if (tool != separatorTool_ && std::find(pooled.begin(), pooled.end(), tool) != pooled.end()) continue;
            ToolItem cell;
            if (!makeCell(tool, &cell)) continue;
            pooled.push_back(tool);
            toolPool_.items.push_back(cell);
        }
    }

    // A document without a toolbar of its own starts from the full one.
    sDEObject* shown = full ? fullBar : embeddedToolbar(document);
    if (shown == nullptr) shown = fullBar;
    for (sDEObject* toolset : elements(shown, DE_ID_TOOLSETS)) {
        if (toolset == nullptr) continue;
        ToolsMenu column;
        // The separator toolset stands for a whole separator column, which has no cells.
        if (toolset == separatorToolset_) {
            column.separatorColumn = true;
            columns_.push_back(column);
            continue;
        }
        if (!isA(toolset, DE_ID_TOOLSET)) continue;
        for (sDEObject* tool : elements(toolset, DE_ID_TOOLS)) {
            if (tool == nullptr) continue;
            const int pooledAt = toolPoolIndexOf(tool);
            // Moves the cell out of the pool. A tool that is not there, because the full bar lacks
            // it or an earlier toolset took it, gets a fresh cell below.
            if (pooledAt >= 0) {
                column.items.push_back(toolPool_.items[static_cast<size_t>(pooledAt)]);
                toolPool_.items.erase(toolPool_.items.begin() + pooledAt);
                continue;
            }
            ToolItem cell;
            if (makeCell(tool, &cell)) column.items.push_back(cell);
        }
        if (!column.items.empty()) columns_.push_back(column);
    }
    // Separators are left as loaded; the strict cleaning waits for save.
    normalize(false);
    layOut();
    return true;
}

// Removes cells without a tool and plain columns without cells. With clean set, separators at
// either end of a column or right after another one go too, as do separator columns at the start
// or after another one. It repeats until nothing changes, because a removal makes new neighbours:
// tool, separator, separator loses the last cell in the first pass and the other separator in the
// second.
void ToolbarConfigurationModel::normalize(bool clean) {
    bool changed = true;
    while (changed) {
        changed = false;
        for (ToolsMenu& column : columns_) {
            auto& items = column.items;
            for (size_t i = 0; i < items.size();) {
                const bool drop = items[i].tool == nullptr ||
                                  (clean && items[i].separator &&
                                   (i == 0 || i + 1 == items.size() || items[i - 1].separator));
                if (drop) {
                    items.erase(items.begin() + static_cast<long>(i));
                    changed = true;
                } else {
                    ++i;
                }
            }
        }
        // Columns follow the cells, since a column may have lost its last cell just above.
        for (size_t i = 0; i < columns_.size();) {
            const ToolsMenu& column = columns_[i];
            const bool drop = (!column.separatorColumn && column.items.empty()) ||
                              (clean && column.separatorColumn && (i == 0 || columns_[i - 1].separatorColumn));
            if (drop) {
                columns_.erase(columns_.begin() + static_cast<long>(i));
                changed = true;
            } else {
                ++i;
            }
        }
    }
    // A blank column stays as a place to drop tools on.
    if (columns_.empty()) columns_.push_back(ToolsMenu());
}

// Puts the header at the top and the cells below it, in further strips to the right when the
// height is used up. With a base of 48 the cells start at y = 5 + 38 + 4 = 47 and step by 42. The
// limit is 13 * 38 = 494, so the eleventh tool at 467 still fits and the twelfth opens a new strip
// 54 pixels to the right.
void ToolbarConfigurationModel::layOutColumn(ToolsMenu& column, int x) const {
    column.x = x;
    column.y = 5;
    column.width = column.separatorColumn ? 7 : cellWidth_;
    column.height = cellHeight_;
    const int firstY = column.y + cellHeight_ + 4;
    int cx = x;
    int cy = firstY;
    for (ToolItem& cell : column.items) {
        const int height = cell.separator ? 6 : cellHeight_;
        if (cy > cellHeight_ * 13) {
            cy = firstY;
            cx += cellWidth_ + 4;
        }
        cell.x = cx;
        cell.y = cy;
        cell.width = cellWidth_;
        cell.height = height;
        cy += height + 4;
    }
}

// The cells count as well, because a column with several strips reaches beyond its header.
int ToolbarConfigurationModel::rightEdge(const ToolsMenu& column) const {
    int right = column.x + column.width;
    for (const ToolItem& cell : column.items) right = std::max(right, cell.x + cell.width);
    return right;
}

// Places the columns from left to right, then the divider, the separator pool and the tool pool,
// and derives the minimum size. It also rebuilds the separator in the tool pool, which shifts
// indexes there, so places kept from before may no longer fit.
void ToolbarConfigurationModel::layOut() {
    const int limit = maxWidth_ - cellWidth_ - 31;
    int x = 13;
    int divider = 0;
    bool anyVisible = false;
    for (ToolsMenu& column : columns_) {
        layOutColumn(column, x);
        // The test uses the header width only. With a maximum width of 1000 and a base of 48 the
        // limit is 919, so a tool column shows when x + 62 is below it. Hidden columns still get
        // coordinates, but hitTest passes over them.
        column.visible = x + column.width + 12 < limit;
        if (column.visible) {
            divider = std::max(divider, rightEdge(column) + 12);
            anyVisible = true;
        }
        if (column.separatorColumn) {
            x += 19;
        } else {
            int lastX = x;
            // The next column starts after the last strip, not after the header. With a base of 48
            // a column at 13 is followed by one at 75, or at 129 if it has two strips.
            for (const ToolItem& cell : column.items) lastX = std::max(lastX, cell.x);
            x = lastX + cellWidth_ + 12;
        }
    }
    dividerX_ = anyVisible ? divider : 13;
    separatorPool_.visible = true;
    layOutColumn(separatorPool_, dividerX_ + 19);
    // The tool pool offers exactly one separator, at its top.
    auto& pool = toolPool_.items;
    // Clearing first and inserting one afterwards means that a separator dragged out is replaced
    // and one dropped in leaves no second copy.
    pool.erase(std::remove_if(pool.begin(), pool.end(), [](const ToolItem& c) { return c.separator; }), pool.end());
    if (hasSeparatorCell_) pool.insert(pool.begin(), separatorCell_);
    toolPool_.visible = true;
    // Uses the width of the separator pool, so that pool has to be laid out first.
    layOutColumn(toolPool_, dividerX_ + separatorPool_.width + 31);

    int right = rightEdge(toolPool_);
    int bottom = 0;
    auto extend = [&](const ToolsMenu& column) {
        bottom = std::max(bottom, column.y + column.height);
        for (const ToolItem& cell : column.items) bottom = std::max(bottom, cell.y + cell.height);
    };
    for (const ToolsMenu& column : columns_) {
        right = std::max(right, rightEdge(column));
        extend(column);
    }
    extend(separatorPool_);
    extend(toolPool_);
    // 488 + 12 is 500, so the two cases meet there. The result does not exceed the limits, even if
    // the contents would need more.
    minimumWidth_ = std::min(right < 488 ? 500 : right + 12, maxWidth_);
    minimumHeight_ = std::min(bottom + 6, maxHeight_);
}

// The pools have index values of their own and are tested before the range of the shown columns.
// The pointer holds until columns_ changes.
const ToolsMenu* ToolbarConfigurationModel::column(int index) const {
    if (index == ToolbarPlace::kToolPool) return &toolPool_;
    if (index == ToolbarPlace::kSeparatorPool) return &separatorPool_;
    if (index >= 0 && index < static_cast<int>(columns_.size())) return &columns_[static_cast<size_t>(index)];
    return nullptr;
}

// The cast is sound because this method is not const, so the columns behind the pointer are not
// either.
ToolsMenu* ToolbarConfigurationModel::columnAt(int index) { return const_cast<ToolsMenu*>(column(index)); }

// A header place has the cell index -1 and therefore gives null here.
const ToolItem* ToolbarConfigurationModel::cell(const ToolbarPlace& place) const {
    const ToolsMenu* c = column(place.column);
    if (c == nullptr || place.cell < 0 || place.cell >= static_cast<int>(c->items.size())) return nullptr;
    return &c->items[static_cast<size_t>(place.cell)];
}

ToolItem* ToolbarConfigurationModel::cellAt(const ToolbarPlace& place) { return const_cast<ToolItem*>(cell(place)); }

// Null for an invalid place or one that no longer exists. Callers test the pointer, so clearing
// the flags of an empty place does nothing.
int* ToolbarConfigurationModel::flagsAt(const ToolbarPlace& place) {
    if (!place.valid()) return nullptr;
    if (place.isHeader()) {
        ToolsMenu* c = columnAt(place.column);
        return c != nullptr ? &c->flags : nullptr;
    }
    ToolItem* c = cellAt(place);
    return c != nullptr ? &c->flags : nullptr;
}

// Tests the headers of all columns first, then those of the pools, and the cells last. Where areas
// touch, a header therefore wins over a cell. The sign tells which allowed side is nearest and
// becomes the side of the drop.
ToolbarHit ToolbarConfigurationModel::hitTest(int x, int y) const {
    ToolbarHit hit;
    auto header = [&](int index, int allowed) {
        const ToolsMenu* c = column(index);
        if (c == nullptr || !c->visible || !inside(x, y, c->x, c->y, c->width, c->height, 6, 2)) return false;
        hit.place = {index, -1};
        hit.sign = nearestSign(x, y, c->x, c->y, c->width, c->height, allowed);
        return true;
    };
    auto cells = [&](int index) {
        const ToolsMenu* c = column(index);
        if (c == nullptr || !c->visible) return false;
        for (size_t i = 0; i < c->items.size(); ++i) {
            const ToolItem& cell = c->items[i];
            if (!inside(x, y, cell.x, cell.y, cell.width, cell.height, 2, 2)) continue;
            hit.place = {index, static_cast<int>(i)};
            hit.sign = nearestSign(x, y, cell.x, cell.y, cell.width, cell.height, kSignAbove | kSignBelow);
            return true;
        }
        return false;
    };
    const int n = static_cast<int>(columns_.size());
    for (int i = 0; i < n; ++i)
        if (header(i, kSignLeft | kSignRight | kSignBelow)) return hit;
    // Pool headers allow the lower side only, as nothing can be placed beside a pool.
    if (header(ToolbarPlace::kToolPool, kSignBelow) || header(ToolbarPlace::kSeparatorPool, kSignBelow)) return hit;
    for (int i = 0; i < n; ++i)
        if (cells(i)) return hit;
    if (cells(ToolbarPlace::kToolPool)) return hit;
    return ToolbarHit();
}

// Compares by position: the same number of columns, separator columns in the same places and the
// same tool objects in the same order. Two toolbars with equal tools in another order differ.
bool ToolbarConfigurationModel::matchesToolbar(sDEObject* toolbar) const {
    if (toolbar == nullptr) return false;
    const std::vector<sDEObject*> toolsets = elements(toolbar, DE_ID_TOOLSETS);
    if (toolsets.size() != columns_.size()) return false;
    for (size_t i = 0; i < toolsets.size(); ++i) {
        const ToolsMenu& column = columns_[i];
        if (toolsets[i] == separatorToolset_ && separatorToolset_ != nullptr) {
            if (!column.separatorColumn) return false;
            continue;
        }
        if (column.separatorColumn) return false;
        const std::vector<sDEObject*> tools = elements(toolsets[i], DE_ID_TOOLS);
        if (tools.size() != column.items.size()) return false;
        for (size_t j = 0; j < tools.size(); ++j)
            if (tools[j] != column.items[j].tool) return false;
    }
    return true;
}

// Falls back to the full toolbar in the same way as load does when it is not asked for the full
// one.
bool ToolbarConfigurationModel::matchesDocument() const {
    sDEObject* bar = embeddedToolbar(document_);
    return matchesToolbar(bar != nullptr ? bar : fullToolbar(document_));
}

std::u16string ToolbarConfigurationModel::toolTip(const ToolbarPlace& place) const {
    std::u16string text;
    if (const ToolItem* c = cell(place)) {
        text = stringValue(c->text);
    } else if (place.isHeader()) {
        // A separator column has no cell to supply a text, so a shared string is used; the
        // separator pool meets the same condition. Other headers have no tip.
        const ToolsMenu* c = column(place.column);
        if (c != nullptr && c->separatorColumn && c->items.empty())
            text = stringValue(named(document_ != nullptr ? document_ : object_, u"separator_toolset_string"));
    }
    text.erase(std::remove(text.begin(), text.end(), u'&'), text.end());
    return text;
}

// Moves the target marks from one item to another. The old flags are cleared while target_ still
// names the old place. The sign is itself a flag bit, so the item carries the side where the drop
// would go.
void ToolbarConfigurationModel::setTarget(const ToolbarPlace& place, int sign) {
    if (place == target_ && sign == targetSign_) return;
    if (int* flags = flagsAt(target_)) *flags &= ~kTargetBits;
    target_ = place;
    targetSign_ = place.valid() ? sign : 0;
    if (int* flags = flagsAt(target_)) *flags = (*flags & ~kTargetBits) | kHighlighted | targetSign_;
}

// Returns true when a highlight was removed, which tells the caller that the picture changed. A
// running drag is not touched.
bool ToolbarConfigurationModel::leave() {
    if (!hover_.valid()) return false;
    if (int* flags = flagsAt(hover_)) *flags &= ~kTargetBits;
    hover_ = ToolbarPlace();
    return true;
}

// Picks up whatever the last move highlighted, not what lies at (x, y), so a move must come first.
// dragged_ is set before the call to move, which then takes its drag branch and works out a first
// target.
bool ToolbarConfigurationModel::press(int x, int y) {
    if (dragging() || !hover_.valid()) return false;
    dragged_ = hover_;
    hover_ = ToolbarPlace();
    if (int* flags = flagsAt(dragged_)) *flags = (*flags & ~kTargetBits) | kDragSource;
    grabX_ = 2;
    grabY_ = 2;
    move(x, y);
    return true;
}

// Has two modes: during a drag it updates the target, otherwise the highlight. Without a drag it
// returns true only when the highlighted place changed.
bool ToolbarConfigurationModel::move(int x, int y) {
    cursorX_ = x;
    cursorY_ = y;
    if (dragging()) {
        ToolbarPlace target;
        int sign = 0;
        computeTarget(x - grabX_, y - grabY_, &target, &sign);
        setTarget(target, sign);
        return true;  // the drag picture follows the cursor
    }
    const ToolbarHit hit = hitTest(x, y);
    ToolbarPlace place;
    if (hit.place.isHeader()) {
        const ToolsMenu* c = column(hit.place.column);
        // The header of a blank column is not highlighted and so cannot be picked up by press.
        if (c->separatorColumn || !c->items.empty()) place = hit.place;
    } else if (hit.place.valid()) {
        place = hit.place;
    }
    if (place == hover_) return false;
    if (int* flags = flagsAt(hover_)) *flags &= ~kTargetBits;
    hover_ = place;
    if (int* flags = flagsAt(hover_)) *flags = (*flags & ~kTargetBits) | kHighlighted;
    return true;
}

// Works out where a drop would go and corrects the side to one that drop can carry out. The
// outputs start as "no target" and are set in the last lines only, so each early return means that
// a drop here does nothing.
void ToolbarConfigurationModel::computeTarget(int x, int y, ToolbarPlace* targetOut, int* signOut) const {
    *targetOut = ToolbarPlace();
    *signOut = 0;
    const ToolbarHit hit = hitTest(x, y);
    const bool draggedColumn = dragged_.isHeader();
    const ToolsMenu* source = column(dragged_.column);
    if (source == nullptr) return;
    const bool draggedSeparatorColumn = draggedColumn && source->separatorColumn;
    ToolbarPlace target = hit.place;
    int sign = hit.sign;
    if (!target.valid()) {
        // To the right of the divider a miss counts as the tool pool, so a tool can be put back
        // without aiming at the header. On the left, only a single blank column accepts such a
        // miss.
        if (x >= separatorPool_.x) {
            target = {ToolbarPlace::kToolPool, -1};
        } else if (columns_.size() == 1 && columns_[0].items.empty() && !columns_[0].separatorColumn &&
                   columns_[0].visible && x <= columns_[0].x + columns_[0].width) {
            target = {0, -1};
            sign = kSignBelow;
        } else {
            return;
        }
    }
    if (target.column == ToolbarPlace::kSeparatorPool) return;
    if (target == ToolbarPlace{ToolbarPlace::kToolPool, -1}) {
        // 0 refuses the drop, as something from the separator pool is not in use yet. Left is the
        // sign by which drop discards a separator column; other items go to the top of the pool.
        if (dragged_.column == ToolbarPlace::kSeparatorPool) sign = 0;
        else if (draggedSeparatorColumn) sign = kSignLeft;
        else sign = kSignBelow;
    }
    const ToolsMenu* targetColumn = column(target.column);
    const ToolItem* draggedCell = draggedColumn ? nullptr : cell(dragged_);
    if (target.isHeader() && target.column >= 0) {
        // A tool cannot go into a separator column, only beside it in a new column. Near the lower
        // edge nothing is left of the sign and the drop is refused below.
        if (draggedCell != nullptr && targetColumn->separatorColumn) sign &= kSignLeft | kSignRight;
        // A separator cell goes into the column; it does not open a new one beside it.
        if (draggedCell != nullptr && draggedCell->separator && !targetColumn->separatorColumn) sign = kSignBelow;
        if (!targetColumn->separatorColumn && targetColumn->items.empty()) sign = kSignBelow;
        sign &= ~kSignAbove;
    }
    // A separator column can stand between columns or be thrown away, but cannot be merged into a
    // list of cells.
    if (draggedSeparatorColumn && (!target.isHeader() || sign == kSignBelow)) return;
    if (!target.isHeader()) sign &= kSignAbove | kSignBelow;
    if (sign == 0 || isNoOp(target, sign)) return;
    *targetOut = target;
    *signOut = sign;
}

// True for drops that would leave the arrangement as it is, and for a few that make no sense. Such
// places are not offered as targets.
bool ToolbarConfigurationModel::isNoOp(const ToolbarPlace& target, int sign) const {
    const int n = static_cast<int>(columns_.size());
    // A shown column k beside its own place: onto itself, or onto the facing
    // side of a neighbour.
    auto besideItself = [&](int k) {
        // Pools have negative indexes and no neighbours. For column 2 the useless targets are
        // column 2 itself, the right side of column 1 and the left side of column 3.
        if (k < 0) return false;
        if (!target.isHeader()) return false;
        return target.column == k || (target.column == k - 1 && sign == kSignRight) ||
               (target.column == k + 1 && target.column < n && sign == kSignLeft);
    };
    if (dragged_.isHeader()) {
        const ToolsMenu* source = column(dragged_.column);
        if (target == dragged_) return true;
        if (besideItself(dragged_.column)) return true;
        // A column of nothing but separators is not moved. The test for emptiness is needed
        // because all_of is true for an empty list, which would also hold back separator columns.
        if (!source->items.empty() &&
            std::all_of(source->items.begin(), source->items.end(), [](const ToolItem& c) { return c.separator; }))
            return true;
        if (!target.isHeader() && target.column == dragged_.column) return true;
        return false;
    }
    const ToolItem* draggedCell = cell(dragged_);
    const ToolsMenu* source = column(dragged_.column);
    const ToolsMenu* targetColumn = column(target.column);
    if (draggedCell == nullptr || targetColumn == nullptr) return true;
    if (target.isHeader()) {
        if (draggedCell->separator && targetColumn->separatorColumn) return true;
        if (sign == kSignBelow && target.column == dragged_.column && dragged_.cell == 0) return true;
        // Taking the only cell of a column into a new column right beside it would give the same
        // picture.
        if (source->items.size() == 1 && besideItself(dragged_.column)) return true;
        return false;
    }
    if (target.column != dragged_.column) return false;
    // Cell 3 stays where it is when dropped on itself, below cell 2 or above cell 4.
    return target.cell == dragged_.cell || (sign == kSignBelow && target.cell == dragged_.cell - 1) ||
           (sign == kSignAbove && target.cell == dragged_.cell + 1);
}

// Nothing has to be moved back, because cells change their place in drop alone. The former target
// keeps its highlight but loses the side mark.
bool ToolbarConfigurationModel::cancelDrag() {
    if (!dragging()) return false;
    if (int* flags = flagsAt(target_)) *flags &= kHighlighted;
    if (int* flags = flagsAt(dragged_)) *flags &= ~kDragSource;
    dragged_ = ToolbarPlace();
    target_ = ToolbarPlace();
    targetSign_ = 0;
    return true;
}

// Uses the target found by the last move; x and y are only recorded. The places are reset before
// normalize and layOut, because their indexes no longer fit the changed lists.
bool ToolbarConfigurationModel::release(int x, int y) {
    if (!dragging()) return false;
    cursorX_ = x;
    cursorY_ = y;
    drop();
    clearFlags();
    dragged_ = target_ = hover_ = ToolbarPlace();
    targetSign_ = 0;
    normalize(false);
    layOut();
    return true;
}

// Also removes the drag mark and the anchor, which travel with cells because cells are copied with
// their flags.
void ToolbarConfigurationModel::clearFlags() {
    auto clearColumn = [](ToolsMenu& column) {
        column.flags = 0;
        for (ToolItem& cell : column.items) cell.flags = 0;
    };
    for (ToolsMenu& column : columns_) clearColumn(column);
    clearColumn(toolPool_);
    clearColumn(separatorPool_);
}

namespace {

// Cells are moved by value; the target cell is marked so that it can be
// found again after the lists around it changed.
constexpr int kAnchor = 0x1000;

// The pointer and index are good only until a list is changed; items is null when no cell has the
// mark.
struct Found {
    std::vector<ToolItem>* items = nullptr;
    size_t index = 0;
};

Found findMarked(std::vector<ToolsMenu>& columns, ToolsMenu& pool, int mark) {
    for (ToolsMenu& column : columns)
        for (size_t i = 0; i < column.items.size(); ++i)
            if (column.items[i].flags & mark) return {&column.items, i};
    for (size_t i = 0; i < pool.items.size(); ++i)
        if (pool.items[i].flags & mark) return {&pool.items, i};
    return {};
}

}  // namespace

// Copies the dragged cells, takes them out of their source and inserts them at the target. An
// emptied column stays in columns_ until release normalises, so target_.column remains correct
// throughout.
void ToolbarConfigurationModel::drop() {
    if (!target_.valid() || targetSign_ == 0) return;
    const int sign = targetSign_;
    ToolsMenu* targetColumn = columnAt(target_.column);
    ToolsMenu* source = columnAt(dragged_.column);
    if (targetColumn == nullptr || source == nullptr) return;

    // The cells to move, marked, in order.
    std::vector<ToolItem> moving;
    if (dragged_.isHeader()) {
        // The separator pool has no cells to give; its drop makes a new separator column further
        // down.
        if (dragged_.column != ToolbarPlace::kSeparatorPool) moving = source->items;
    } else if (const ToolItem* c = cell(dragged_)) {
        moving.push_back(*c);
    }
    const bool fromSeparatorPool = dragged_.column == ToolbarPlace::kSeparatorPool;
    const bool movingSeparatorColumn = dragged_.isHeader() && source->separatorColumn && !fromSeparatorPool;
    // Marked before anything is removed, because taking a cell out of the same column can shift
    // the target's index. The moving cells were copied earlier, so none of the copies carries the
    // mark.
    if (!target_.isHeader()) targetColumn->items[static_cast<size_t>(target_.cell)].flags |= kAnchor;
    // Take the cells out of their column (a whole column's cells, or one).
    if (dragged_.isHeader()) {
        if (!fromSeparatorPool) source->items.clear();
    } else {
        source->items.erase(source->items.begin() + dragged_.cell);
    }
    if (movingSeparatorColumn) source->separatorColumn = false;  // emptied, it goes at the normalisation

    if (target_.isHeader() && (sign == kSignLeft || sign == kSignRight)) {
        if (target_.column == ToolbarPlace::kToolPool) return;  // a separator column dropped on the pool goes
        ToolsMenu fresh;
        fresh.separatorColumn = fromSeparatorPool || movingSeparatorColumn;
        if (!fresh.separatorColumn) fresh.items = moving;
        // In A, B, C, moving A to the right of C inserts at 3 and gives blank, B, C, A; the
        // normalisation then drops the blank one. The insertion can invalidate targetColumn and
        // source, so the method returns right after it.
        const int at = target_.column + (sign == kSignRight ? 1 : 0);
        columns_.insert(columns_.begin() + at, fresh);
        return;
    }
    if (target_.isHeader()) {  // sign 8: to the top, in order
        targetColumn->items.insert(targetColumn->items.begin(), moving.begin(), moving.end());
        return;
    }
    // Onto a cell: one by one from the last, each directly above or below it.
    for (auto it = moving.rbegin(); it != moving.rend(); ++it) {
        // Searched anew for each cell, as the previous insertion may have moved the anchor.
        // Dropping 1 and 2 below X inserts 2 first and then 1, which gives X, 1, 2.
        Found anchor = findMarked(columns_, toolPool_, kAnchor);
        if (anchor.items == nullptr) return;
        const size_t at = anchor.index + (sign == kSignBelow ? 1 : 0);
        anchor.items->insert(anchor.items->begin() + static_cast<long>(at), *it);
    }
}

// Cleans the columns, builds a new toolbar beside the old one, and swaps them once the checks have
// passed. Until the old toolbars are destroyed, a failure goes through undo and the document keeps
// what it had.
bool ToolbarConfigurationModel::save() {
    if (fails(object_ != nullptr, __LINE__, u"object!=0") || fails(document_ != nullptr, __LINE__, u"doc!=0"))
        return false;
    cancelDrag();
    normalize(true);
    if (fails(!columns_.empty(), __LINE__, u"nShownToolsMenus>0")) return false;
    // The arrow tool has to be in the saved toolbar, so one left in the pool is put in front of
    // the first column. That column cannot be a separator column, since normalize(true) removes
    // those at the start.
    sDEObject* arrow = named(topOwnerOf(document_), u"arrow_tool");
    const int arrowAt = arrow != nullptr ? toolPoolIndexOf(arrow) : -1;
    if (arrowAt >= 0) {
        columns_[0].items.insert(columns_[0].items.begin(), toolPool_.items[static_cast<size_t>(arrowAt)]);
        toolPool_.items.erase(toolPool_.items.begin() + arrowAt);
    }

    // The 1 creates the name if it does not exist yet, unlike the lookups with 0.
    const int refId = DEGetStringIndex(u"document_toolbar", 1);
    sDEObject* ref = ownMember(document_, u"document_toolbar");
    const bool newRef = ref == nullptr;
    if (fails(newRef || isA(ref, DE_ID_REF), __LINE__, u"DEIsA(docToolbarRef,DE_C_REF)>0")) return false;
    if (newRef) {
        ref = DECreateObject(DE_ID_REF, document_, nullptr);
        if (fails(ref != nullptr, __LINE__, u"docToolbarRef!=0")) return false;
        DEAssignSpecificID(ref, refId);
    }
    std::vector<sDEObject*> made;
    // Destroys what this call has created. The separator toolset is reused rather than created, so
    // it is not in the list and survives.
    auto undo = [&]() {
        for (sDEObject* object : made) DEDestroyObject(object);
        if (newRef) DEDestroyObject(ref);
        layOut();
        return false;
    };
    // Created without an owner, as are the toolsets below. The later sweep through the document's
    // toolbars and toolsets therefore does not find the new ones.
    sDEObject* toolbar = DECreateObject(DE_ID_TOOLBAR, nullptr, nullptr);
    if (fails(toolbar != nullptr, __LINE__, u"toolbar!=0")) return undo();
    made.push_back(toolbar);
    std::vector<sDEObject*> toolsets;
    toolsets.reserve(columns_.size());
    for (const ToolsMenu& column : columns_) {
        if (column.separatorColumn) {
            if (separatorToolset_ != nullptr) {
                // All separator columns share this one toolset, so it can appear in the list
                // several times. It marks a gap and is kept without tools.
                DEClearAttribute(separatorToolset_, DE_ID_TOOLS);
                toolsets.push_back(separatorToolset_);
            }
            continue;
        }
        if (column.items.empty()) continue;
        sDEObject* toolset = DECreateObject(DE_ID_TOOLSET, nullptr, nullptr);
        if (fails(toolset != nullptr, __LINE__, u"toolsets[nToolsets]!=0")) return undo();
        made.push_back(toolset);
        std::vector<sDEObject*> tools;
        for (const ToolItem& cell : column.items) tools.push_back(cell.tool);
        if (fails(DESetAttribute(toolset, DE_ID_TOOLS, static_cast<int>(tools.size()), tools.data()) >= 0, __LINE__,
                  u"tools!=0"))
            return undo();
        toolsets.push_back(toolset);
    }
    // Separator columns alone make no toolbar; at least one toolset with tools is required.
    if (fails(std::any_of(toolsets.begin(), toolsets.end(), [this](sDEObject* s) { return s != separatorToolset_; }),
              __LINE__, u"nToolsets>0"))
        return undo();

    // From here on there is no way back, so the checked steps all come before. The owner test
    // spares objects that belong to someone else, and toolsets are collected only after the
    // toolbars are gone.
    for (int classId : {DE_ID_TOOLBAR, DE_ID_TOOLSET})
        for (sDEObject* old : membersOfClass(document_, classId))
            if (old != separatorToolset_ && DEGetOwner(old) == document_) DEDestroyObject(old);
    for (sDEObject* toolset : toolsets) {
        // The shared separator toolset keeps its owner and its id.
        if (toolset == separatorToolset_) continue;
        DESetOwner(toolset, document_);
        DEAssignID(toolset);
    }
    DESetOwner(toolbar, document_);
    // This is the name embeddedToolbar asks for first, so the next load finds the saved toolbar.
    // The reference is pointed at it as well, for lookups through "document_toolbar".
    DEAssignSpecificID(toolbar, DEGetStringIndex(u"embedded_toolbar", 1));
    DEClearAttribute(toolbar, DE_ID_TOOLSETS);
    DESetAttribute(toolbar, DE_ID_TOOLSETS, static_cast<int>(toolsets.size()), toolsets.data());
    DESetAttribute(ref, DE_ID_TARGET, 1, &toolbar);
    // Sent last, when the toolbar, its toolsets and the reference are complete, because the
    // document is asked to reload from them.
    DEProcessMessage(document_, DE_ID_RELOAD_DOCUMENT_TOOLBAR, nullptr);
    DEProcessMessage(document_, DE_ID_SET_WINDOW_TOOLBAR, nullptr);
    DEProcessMessage(document_, DE_ID_ACTIVATE_TOOL, arrow);
    DEProcessMessage(document_, DE_ID_SET_DOCUMENT_DIRTY, reinterpret_cast<void*>(1));
    // The cleaning and the arrow tool may have changed the columns, so the positions are computed
    // again.
    layOut();
    return true;
}

}  // namespace deqt
