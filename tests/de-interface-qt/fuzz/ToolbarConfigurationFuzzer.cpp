// Drives the toolbar configuration dialog's columns (no Qt) with drags,
// moves, presses, releases, cancels, resets and saves made of the input
// bytes, over a small application tool bar and a document of the real
// interface module. After every step the tool pool offers one separator, at
// its top, and no empty tool column stands beside others; after a save the
// arrow tool is on the bar and loading the document again gives the same bar.
//
// Input: byte 0 picks the width limit (so that columns fall outside it) and
// the bitmap size; then each step is one byte of operation and a few bytes
// of arguments.
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/InterfaceIds.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "InterfaceClasses.h"
#include "ToolbarConfigurationModel.h"

namespace {

const char kTools[] = R"(<settings>
  <arrow_tool><id>arrow_tool</id></arrow_tool>
  <tool><id>a_tool</id></tool><tool><id>b_tool</id></tool><tool><id>c_tool</id></tool>
  <tool><id>d_tool</id></tool><tool><id>e_tool</id></tool><tool><id>f_tool</id></tool>
  <tool><id>g_tool</id></tool><tool><id>separator_tool</id></tool>
  <toolset><id>separator_toolset</id></toolset>
  <toolset><id>pointer_toolset</id><tools>arrow_tool</tools></toolset>
  <toolset><id>one_toolset</id><tools>a_tool separator_tool b_tool c_tool</tools></toolset>
  <toolset><id>two_toolset</id><tools>d_tool e_tool</tools></toolset>
  <toolset><id>three_toolset</id><tools>f_tool separator_tool g_tool a_tool</tools></toolset>
  <toolbar><id>full_toolbar</id><toolsets>pointer_toolset one_toolset separator_toolset two_toolset separator_toolset three_toolset</toolsets></toolbar>
  <ref><id>default_document_toolbar</id><target>full_toolbar</target></ref>
</settings>)";

bool started = false;
sDEObject* root = nullptr;
sDEObject* arrow = nullptr;

void start() {
    if (started) return;
    started = true;
    if (DEInitialize(u"h64", nullptr) != 1 || DELoadModule(u"base", nullptr, nullptr) != 1) return;
    if (!de::registerInterfaceStrings() || !de::registerInterfaceClasses()) return;
    sDETreeRep* tree = DEParseTreeRepFromString(kTools, static_cast<int>(sizeof kTools - 1));
    if (tree == nullptr) return;
    root = DEParseObject(tree, nullptr, nullptr);
    DEDestroyTreeRep(tree);
    arrow = root != nullptr ? DEGetMemberByID(root, DEGetStringIndex(u"arrow_tool", 0)) : nullptr;
}

using deqt::ToolbarConfigurationModel;
using deqt::ToolbarPlace;

// The shown columns: their tools, a separator column as one null.
std::vector<std::vector<sDEObject*>> shownBar(const ToolbarConfigurationModel& model) {
    std::vector<std::vector<sDEObject*>> bar;
    for (const deqt::ToolsMenu& column : model.columns()) {
        std::vector<sDEObject*> tools;
        if (column.separatorColumn) tools.push_back(nullptr);
        for (const deqt::ToolItem& cell : column.items) tools.push_back(cell.tool);
        bar.push_back(tools);
    }
    return bar;
}

void checkInvariants(const ToolbarConfigurationModel& model) {
    const auto& pool = model.toolPool().items;
    FUZZ_CHECK(!pool.empty() && pool[0].separator);
    for (size_t i = 1; i < pool.size(); ++i) FUZZ_CHECK(!pool[i].separator);
    const auto& columns = model.columns();
    FUZZ_CHECK(!columns.empty());
    for (const deqt::ToolsMenu& column : columns)
        FUZZ_CHECK(column.separatorColumn || !column.items.empty() || columns.size() == 1);
    FUZZ_CHECK(model.separatorPool().items.empty());
}

bool onBar(const ToolbarConfigurationModel& model, sDEObject* tool) {
    for (const deqt::ToolsMenu& column : model.columns())
        for (const deqt::ToolItem& cell : column.items)
            if (cell.tool == tool) return true;
    return false;
}

// A place of the area picked by a byte: a header or a cell of a shown
// column or of the pools.
ToolbarPlace pickPlace(const ToolbarConfigurationModel& model, uint8_t which, uint8_t cell) {
    const int n = static_cast<int>(model.columns().size());
    const int column = static_cast<int>(which % (n + 2)) - 2;
    const deqt::ToolsMenu* c = model.column(column);
    const int cells = c != nullptr ? static_cast<int>(c->items.size()) : 0;
    return {column, static_cast<int>(cell % (cells + 1)) - 1};
}

// A point near one side of a place (the drag's grab offsets added).
void pointOf(const ToolbarConfigurationModel& model, const ToolbarPlace& place, uint8_t side, int* x, int* y) {
    int left = 0, top = 0, width = 0, height = 0;
    if (const deqt::ToolItem* cell = model.cell(place)) {
        left = cell->x, top = cell->y, width = cell->width, height = cell->height;
    } else if (const deqt::ToolsMenu* column = model.column(place.column)) {
        left = column->x, top = column->y, width = column->width, height = column->height;
    }
    switch (side % 5) {
        case 0: *x = left + 1, *y = top + height / 2; break;
        case 1: *x = left + width - 1, *y = top + height / 2; break;
        case 2: *x = left + width / 2, *y = top + 1; break;
        case 3: *x = left + width / 2, *y = top + height - 1; break;
        default: *x = left + width / 2, *y = top + height / 2; break;
    }
    *x += 2;
    *y += 2;
}

void checkSave(ToolbarConfigurationModel& model, sDEObject* document) {
    const bool saved = model.save();
    checkInvariants(model);
    if (!saved) return;
    FUZZ_CHECK(onBar(model, arrow));
    ToolbarConfigurationModel again(root);
    FUZZ_CHECK(again.load(document, false));
    FUZZ_CHECK(shownBar(again) == shownBar(model));
    FUZZ_CHECK(again.matchesDocument());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start();
    if (root == nullptr || arrow == nullptr) return 0;
    ovxfuzz::InputReader in(data, size);
    sDEObject* document = DECreateObject(DE_ID_DOCUMENT, root, nullptr);
    if (document == nullptr) return 0;
    ToolbarConfigurationModel model(root);
    const uint8_t setup = in.byte();
    model.setLimits(200 + (setup & 0x0f) * 60, 300 + (setup >> 4) * 40);
    model.setBaseSize((setup & 0x10) != 0 ? 32 : 48);
    FUZZ_CHECK(model.load(document, false));
    checkInvariants(model);
    for (int step = 0; step < 200 && !in.empty(); ++step) {
        const uint8_t op = in.byte();
        switch (op % 8) {
            case 0:
            case 1: {  // a whole drag between two places
                const ToolbarPlace from = pickPlace(model, in.byte(), in.byte());
                int x = 0, y = 0;
                pointOf(model, from, 4, &x, &y);
                model.move(x - 2, y - 2);
                model.press(x - 2, y - 2);
                const ToolbarPlace to = pickPlace(model, in.byte(), in.byte());
                pointOf(model, to, in.byte(), &x, &y);
                model.move(x, y);
                if (model.dragging() && !model.target().valid()) FUZZ_CHECK(model.targetSign() == 0);
                model.release(x, y);
                break;
            }
            case 2: {  // a move anywhere
                const int x = in.byte() * 5 - 20, y = in.byte() * 4 - 20;
                model.move(x, y);
                break;
            }
            case 3: {
                const int x = in.byte() * 5 - 20, y = in.byte() * 4 - 20;
                model.press(x, y);
                break;
            }
            case 4:
                model.release(model.cursorX(), model.cursorY());
                break;
            case 5:
                (op & 0x10) != 0 ? model.cancelDrag() : model.leave();
                break;
            case 6:
                FUZZ_CHECK(model.load(document, (op & 0x10) != 0));
                break;
            default:
                checkSave(model, document);
                break;
        }
        checkInvariants(model);
        FUZZ_CHECK(model.minimumWidth() <= model.maxWidth() && model.minimumHeight() <= model.maxHeight());
    }
    checkSave(model, document);
    DEDestroyObject(document);
    return 0;
}
