// What the toolbar configuration dialog edits, without Qt: the columns of the
// document's tool bar, the pool of tools not on it and the pool of separator
// columns; their layout on the drawing area, hit testing, the targets of a
// drag and the drop; loading from and saving into the document.
#ifndef DEQT_TOOLBAR_CONFIGURATION_MODEL_H
#define DEQT_TOOLBAR_CONFIGURATION_MODEL_H

#include <ovxde/DEObject.h>

#include <string>
#include <vector>

namespace deqt {

// Drawing state bits of cells and column headers.
enum ToolbarCellFlags : int {
    kSignLeft = 0x1,
    kSignRight = 0x2,
    kSignAbove = 0x4,
    kSignBelow = 0x8,
    kSigns = 0xf,
    kHighlighted = 0x10,
    kTargetBits = 0x1f,
    kDragSource = 0x20,
};

// One tool cell.
struct ToolItem {
    sDEObject* tool = nullptr;    // for a separator: the separator tool
    sDEObject* text = nullptr;    // tool tip
    sDEObject* bitmap = nullptr;  // picture
    bool separator = false;
    int x = 0, y = 0, width = 0, height = 0;
    int flags = 0;
};

// One column: a tool set of the bar, a separator between tool sets, or a pool.
// The rectangle is that of its header cell.
struct ToolsMenu {
    std::vector<ToolItem> items;
    int x = 0, y = 0, width = 0, height = 0;
    int flags = 0;
    bool visible = false;
    bool separatorColumn = false;
};

// A column (an index among the shown columns, or one of the pools) and one
// of its cells (-1: the header).
struct ToolbarPlace {
    static constexpr int kNone = -3;
    static constexpr int kSeparatorPool = -2;
    static constexpr int kToolPool = -1;
    int column = kNone;
    int cell = -1;

    bool valid() const { return column != kNone; }
    bool isHeader() const { return valid() && cell < 0; }
    bool operator==(const ToolbarPlace& o) const { return column == o.column && cell == o.cell; }
    bool operator!=(const ToolbarPlace& o) const { return !(*this == o); }
};

// A hit: the place and the side of it nearest to the cursor.
struct ToolbarHit {
    ToolbarPlace place;
    int sign = 0;
};

class ToolbarConfigurationModel {
public:
    // Named members (separators, the arrow tool) are found from `object` up
    // its owner chain.
    explicit ToolbarConfigurationModel(sDEObject* object = nullptr) : object_(object) {}

    // Cell size from a base size (48 unless a positive one is given); from
    // the setting "app_settings/bitmaps_size" of the document's top owner.
    void setBaseSize(int base);
    void readBaseSize(sDEObject* document);
    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }
    void setLimits(int maxWidth, int maxHeight);
    int maxWidth() const { return maxWidth_; }
    int maxHeight() const { return maxHeight_; }

    // The application's full tool bar, and the one the document uses (null
    // when it has none).
    static sDEObject* fullToolbar(sDEObject* document);
    static sDEObject* embeddedToolbar(sDEObject* document);

    // Loads the document's tool bar (full: the full tool bar) into columns,
    // normalises and lays out; false when nothing can be loaded.
    bool load(sDEObject* document, bool full);
    void clear();
    // Plain: drops emptied columns; clean also drops separators at the ends
    // of columns, repeated ones and leading separator columns.
    void normalize(bool clean);
    void layOut();
    // Writes the columns into the document as its own tool bar; false when
    // nothing could be saved (the document is then unchanged).
    bool save();

    // The columns shown against a tool bar: same tool sets, tools and order.
    bool matchesToolbar(sDEObject* toolbar) const;
    bool matchesFull() const { return matchesToolbar(fullToolbar(document_)); }
    bool matchesDocument() const;

    ToolbarHit hitTest(int x, int y) const;

    // Pointer events of the drawing area; each answers whether the picture
    // changed.
    bool leave();
    bool press(int x, int y);
    bool move(int x, int y);
    bool release(int x, int y);
    bool cancelDrag();
    bool dragging() const { return dragged_.valid(); }

    sDEObject* document() const { return document_; }
    sDEObject* separatorTool() const { return separatorTool_; }
    const std::vector<ToolsMenu>& columns() const { return columns_; }
    const ToolsMenu& separatorPool() const { return separatorPool_; }
    const ToolsMenu& toolPool() const { return toolPool_; }
    const ToolsMenu* column(int index) const;
    const ToolItem* cell(const ToolbarPlace& place) const;
    ToolbarPlace hovered() const { return hover_; }
    ToolbarPlace dragged() const { return dragged_; }
    ToolbarPlace target() const { return target_; }
    int targetSign() const { return targetSign_; }
    int cursorX() const { return cursorX_; }
    int cursorY() const { return cursorY_; }
    int grabX() const { return grabX_; }
    int grabY() const { return grabY_; }
    int dividerX() const { return dividerX_; }
    int minimumWidth() const { return minimumWidth_; }
    int minimumHeight() const { return minimumHeight_; }
    // The tool tip of a place: its cell's text without "&", for a separator
    // column header the document's "separator_toolset_string".
    std::u16string toolTip(const ToolbarPlace& place) const;

private:
    ToolsMenu* columnAt(int index);
    ToolItem* cellAt(const ToolbarPlace& place);
    int* flagsAt(const ToolbarPlace& place);
    bool makeCell(sDEObject* tool, ToolItem* cell) const;
    int toolPoolIndexOf(sDEObject* tool) const;
    void layOutColumn(ToolsMenu& column, int x) const;
    void setTarget(const ToolbarPlace& place, int sign);
    void computeTarget(int x, int y, ToolbarPlace* target, int* sign) const;
    bool isNoOp(const ToolbarPlace& target, int sign) const;
    void drop();
    void clearFlags();
    int rightEdge(const ToolsMenu& column) const;

    sDEObject* object_ = nullptr;
    sDEObject* document_ = nullptr;
    sDEObject* separatorTool_ = nullptr;
    sDEObject* separatorToolset_ = nullptr;
    ToolItem separatorCell_;  // the pool's separator
    bool hasSeparatorCell_ = false;
    std::vector<ToolsMenu> columns_;
    ToolsMenu toolPool_;
    ToolsMenu separatorPool_;
    ToolbarPlace hover_;
    ToolbarPlace dragged_;
    ToolbarPlace target_;
    int targetSign_ = 0;
    int cursorX_ = 0, cursorY_ = 0;
    int grabX_ = 0, grabY_ = 0;
    int dividerX_ = 13;
    int maxWidth_ = 1 << 20, maxHeight_ = 1 << 20;
    int cellWidth_ = 50, cellHeight_ = 38;
    int minimumWidth_ = 500, minimumHeight_ = 300;
};

}  // namespace deqt

#endif
