// The toolbar configuration dialog over the real interface module: the
// columns loaded from the document, drags and drops (a table of moves and of
// drops that change nothing), saving into the document and reading it back,
// bad tool bars, and the dialog itself: its buttons, the drag picture, Escape
// during a drag, tool tips, retranslation and the engine class.
#include "toolbar-configuration-dialog.h"

#include <ovxbase/DEHelpers.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DETools.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <QElapsedTimer>

#include "QtShellTesting.h"

namespace toolbar_configuration_dialog_test {

namespace {

using deqt::ToolbarConfigurationModel;
using deqt::ToolbarPlace;

// A small full tool bar: the arrow alone, a group with a separator inside, a
// separator between groups, and a group of two.
const char* const kTools = R"(<application>
  <arrow_tool><id>arrow_tool</id></arrow_tool>
  <tool><id>point_tool</id></tool>
  <tool><id>line_tool</id></tool>
  <tool><id>plane_tool</id></tool>
  <tool><id>sphere_tool</id></tool>
  <tool><id>separator_tool</id></tool>
  <string><id>point_tool_string</id><value>&amp;Point</value></string>
  <string><id>line_tool_string</id><value>Line</value></string>
  <string><id>separator_toolset_string</id><value>Separator between tool groups</value></string>
  <toolset><id>separator_toolset</id></toolset>
  <toolset><id>pointer_toolset</id><tools>arrow_tool</tools></toolset>
  <toolset><id>points_toolset</id><tools>point_tool separator_tool line_tool</tools></toolset>
  <toolset><id>solids_toolset</id><tools>plane_tool sphere_tool</tools></toolset>
  <toolbar><id>full_toolbar</id><toolsets>pointer_toolset points_toolset separator_toolset solids_toolset</toolsets></toolbar>
  <ref><id>default_document_toolbar</id><target>full_toolbar</target></ref>
</application>)";

const char* const kFull = "arrow | point - line | # | plane sphere / -";

int parseInto(sDEObject* owner, const std::string& xml) {
    sDETreeRep* tree = DEParseTreeRepFromString(xml.c_str(), static_cast<int>(xml.size()));
    if (tree == nullptr) return -1;
    const int count = DEParseObjectElements(tree, owner, nullptr);
    DEDestroyTreeRep(tree);
    return count;
}

std::string documentText(sDEObject* document) {
    sDETreeRep* tree = DESerializeObject(document);
    if (tree == nullptr) return {};
    std::u16string text;
    sDEOutStream out{[](void* user, const DEWChar* chars, int count) {
                         static_cast<std::u16string*>(user)->append(chars, static_cast<size_t>(count));
                     },
                     &text};
    DESerializeTreeRep(tree, &out);
    DEDestroyTreeRep(tree);
    return ovxtest::u8(text);
}

std::string toolName(sDEObject* tool) {
    const DEWChar* name = DEGetString(DEGetID(tool));
    std::string text = name != nullptr ? ovxtest::u8(name) : std::string("?");
    const std::string suffix = "_tool";
    if (text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
        text.resize(text.size() - suffix.size());
    return text;
}

std::string cellsOf(const deqt::ToolsMenu& column) {
    std::string text;
    for (const deqt::ToolItem& cell : column.items) {
        if (!text.empty()) text += ' ';
        text += cell.separator ? "-" : toolName(cell.tool);
    }
    return text;
}

// "arrow | point - line | # | plane / - sphere": the columns ("#" a
// separator column, "-" a separator cell), then the tool pool.
std::string describe(const ToolbarConfigurationModel& model) {
    std::string text;
    for (const deqt::ToolsMenu& column : model.columns()) {
        if (!text.empty()) text += " | ";
        text += column.separatorColumn ? "#" : cellsOf(column);
    }
    return text + " / " + cellsOf(model.toolPool());
}

ToolbarPlace header(int column) { return {column, -1}; }
ToolbarPlace cellAt(int column, int cell) { return {column, cell}; }
const ToolbarPlace kPool{ToolbarPlace::kToolPool, -1};
const ToolbarPlace kSeparatorPool{ToolbarPlace::kSeparatorPool, -1};
ToolbarPlace poolCell(int cell) { return {ToolbarPlace::kToolPool, cell}; }

QRect rectOf(const ToolbarConfigurationModel& model, const ToolbarPlace& place) {
    if (const deqt::ToolItem* cell = model.cell(place)) return {cell->x, cell->y, cell->width, cell->height};
    const deqt::ToolsMenu* column = model.column(place.column);
    return column != nullptr ? QRect(column->x, column->y, column->width, column->height) : QRect();
}

// A cursor position over a place nearest to the side of the sign (the drag's
// grab offsets added).
QPoint dropPoint(const ToolbarConfigurationModel& model, const ToolbarPlace& place, int sign) {
    const QRect r = rectOf(model, place);
    QPoint p;
    switch (sign) {
        case deqt::kSignLeft: p = {r.x() + 1, r.y() + r.height() / 2}; break;
        case deqt::kSignRight: p = {r.x() + r.width() - 1, r.y() + r.height() / 2}; break;
        case deqt::kSignAbove: p = {r.x() + r.width() / 2, r.y() + 1}; break;
        default: p = {r.x() + r.width() / 2, r.y() + r.height() - 1}; break;
    }
    return p + QPoint(2, 2);
}

struct Move {
    ToolbarPlace from;
    ToolbarPlace to;
    int sign;
};

// Starts a drag at `from` and moves it over `to`.
void dragOver(ToolbarConfigurationModel& model, const Move& m) {
    const QPoint start = rectOf(model, m.from).center();
    model.move(start.x(), start.y());
    ASSERT_EQ(model.hovered(), m.from);
    ASSERT_TRUE(model.press(start.x(), start.y()));
    const QPoint over = dropPoint(model, m.to, m.sign);
    model.move(over.x(), over.y());
}

void drag(ToolbarConfigurationModel& model, const Move& m) {
    dragOver(model, m);
    model.release(model.cursorX(), model.cursorY());
}

// Acts on the modal dialog once it shows.
void whenShown(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* shown = QApplication::activeModalWidget();
        if (shown == nullptr) return;
        timer->stop();
        timer->deleteLater();
        act(shown);
    });
    timer->start();
}

// Every sign shown on the area.
int shownSigns(const ToolbarConfigurationModel& model) {
    int signs = 0;
    auto add = [&signs](const deqt::ToolsMenu& column) {
        signs |= column.flags & deqt::kSigns;
        for (const deqt::ToolItem& cell : column.items) signs |= cell.flags & deqt::kSigns;
    };
    for (const deqt::ToolsMenu& column : model.columns()) add(column);
    add(model.toolPool());
    add(model.separatorPool());
    return signs;
}

class ToolbarConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ovxtest::startRealModules(started);
        application = DECreateObject(DE_ID_APPLICATION, nullptr, nullptr);
        ASSERT_NE(application, nullptr);
        ASSERT_GT(parseInto(application, kTools), 0);
        document = openDocument("");
        ASSERT_NE(document, nullptr);
    }
    void TearDown() override {
        if (application != nullptr) DEDestroyObject(application);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (started) ovxtest::stopRealModules();
    }
    sDEObject* openDocument(const std::string& members) {
        const std::string xml = "<document>" + members + "</document>";
        sDETreeRep* tree = DEParseTreeRepFromString(xml.c_str(), static_cast<int>(xml.size()));
        if (tree == nullptr) return nullptr;
        sDEObject* d = DEParseObject(tree, application, nullptr);
        DEDestroyTreeRep(tree);
        return d;
    }
    sDEObject* named(const char16_t* name) { return DEGetMemberByID(application, DEGetStringIndex(name, 0)); }
    void setBitmapsSize(const std::u16string& value) {
        DESettingsStringValueInfo info{u"app_settings/bitmaps_size", value.c_str()};
        ASSERT_GT(DEProcessMessage(application, DE_ID_SET_SETTINGS_STRING_VALUE, &info), 0);
    }
    ToolbarConfigurationModel loaded(sDEObject* d, bool full = false) {
        ToolbarConfigurationModel model(application);
        EXPECT_TRUE(model.load(d, full));
        return model;
    }

    sDEObject* application = nullptr;
    sDEObject* document = nullptr;
    bool started = false;
};

TEST_F(ToolbarConfigurationTest, CellSizeFollowsTheBitmapSize) {
    struct Case {
        const char16_t* setting;  // null: none
        int width, height;
    };
    for (const Case& c : {Case{nullptr, 50, 38}, Case{u"abc", 50, 38}, Case{u"0", 50, 38}, Case{u"-16", 50, 38},
                          Case{u"32", 34, 26}, Case{u"48", 50, 38}}) {
        if (c.setting != nullptr) setBitmapsSize(c.setting);
        ToolbarConfigurationModel model(application);
        model.readBaseSize(document);
        EXPECT_EQ(model.cellWidth(), c.width) << (c.setting ? ovxtest::u8(c.setting) : "none");
        EXPECT_EQ(model.cellHeight(), c.height);
    }
}

TEST_F(ToolbarConfigurationTest, LoadsTheFullBarAndLaysItOut) {
    ToolbarConfigurationModel model = loaded(document);
    EXPECT_EQ(describe(model), kFull);
    EXPECT_TRUE(model.matchesFull());
    EXPECT_TRUE(model.matchesDocument());
    // Columns from x 13, cells 4 apart below the header; a separator column
    // is 7 wide and the next column 19 further.
    const auto& columns = model.columns();
    EXPECT_EQ(QRect(columns[0].x, columns[0].y, columns[0].width, columns[0].height), QRect(13, 5, 50, 38));
    EXPECT_EQ(columns[1].x, 13 + 50 + 12);
    EXPECT_EQ(rectOf(model, cellAt(1, 0)), QRect(75, 47, 50, 38));
    EXPECT_EQ(rectOf(model, cellAt(1, 1)), QRect(75, 89, 50, 6));
    EXPECT_EQ(rectOf(model, cellAt(1, 2)), QRect(75, 99, 50, 38));
    EXPECT_EQ(columns[2].x, 137);
    EXPECT_EQ(columns[2].width, 7);
    EXPECT_EQ(columns[3].x, 156);
    EXPECT_EQ(model.dividerX(), 156 + 50 + 12);
    EXPECT_EQ(model.separatorPool().x, model.dividerX() + 19);
    EXPECT_EQ(model.toolPool().x, model.dividerX() + 7 + 31);
    EXPECT_EQ(model.minimumWidth(), 500);
}

TEST_F(ToolbarConfigurationTest, DropsMoveToolsAndColumns) {
    struct Case {
        const char* name;
        std::vector<Move> moves;
        const char* after;
    };
    const Case cases[] = {
        {"a tool to the pool", {{cellAt(3, 1), kPool, 8}}, "arrow | point - line | # | plane / - sphere"},
        {"a tool to the pool and back",
         {{cellAt(3, 1), kPool, 8}, {poolCell(1), cellAt(3, 0), 8}},
         kFull},
        {"a tool into a new column", {{cellAt(1, 2), header(3), 2}}, "arrow | point - | # | plane sphere | line / -"},
        {"a tool to the top of its column", {{cellAt(3, 1), header(3), 8}}, "arrow | point - line | # | sphere plane / -"},
        {"a tool beside a separator column", {{cellAt(1, 0), header(2), 2}},
         "arrow | - line | # | point | plane sphere / -"},
        {"a tool below another", {{cellAt(1, 0), cellAt(3, 0), 8}}, "arrow | - line | # | plane point sphere / -"},
        {"a separator from the pool to a header goes to its top", {{poolCell(0), header(3), 1}},
         "arrow | point - line | # | - plane sphere / -"},
        {"separator columns from their pool, each time",
         {{kSeparatorPool, header(1), 1}, {kSeparatorPool, header(1), 1}},
         "arrow | # | # | point - line | # | plane sphere / -"},
        {"a separator column moves", {{header(2), header(0), 2}}, "arrow | # | point - line | plane sphere / -"},
        {"a separator column dropped on the pool goes", {{header(2), kPool, 1}}, "arrow | point - line | plane sphere / -"},
        {"a column to the pool", {{header(3), kPool, 8}}, "arrow | point - line | # / - plane sphere"},
        {"a column into a new column", {{header(3), header(0), 1}}, "plane sphere | arrow | point - line | # / -"},
        {"a column to the top of another", {{header(3), header(0), 8}}, "plane sphere arrow | point - line | # / -"},
        {"a column above a cell arrives reversed", {{header(3), cellAt(1, 0), 4}},
         "arrow | sphere plane point - line | # / -"},
        {"a column below a cell keeps its order", {{header(3), cellAt(1, 2), 8}},
         "arrow | point - line plane sphere | # / -"},
        {"every tool into the lone empty column",
         {{header(0), kPool, 8}, {header(0), kPool, 8}, {header(1), kPool, 8}, {header(0), kPool, 8},
          {kPool, header(0), 8}},
         "- plane sphere point line arrow / -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolbarConfigurationModel model = loaded(document);
        for (const Move& m : c.moves) {
            drag(model, m);
            // The pool offers one separator, at its top; no empty column
            // stays beside others.
            const auto& pool = model.toolPool().items;
            ASSERT_FALSE(pool.empty());
            EXPECT_TRUE(pool[0].separator);
            EXPECT_EQ(std::count_if(pool.begin(), pool.end(), [](const deqt::ToolItem& i) { return i.separator; }), 1);
            for (const deqt::ToolsMenu& column : model.columns())
                EXPECT_TRUE(column.separatorColumn || !column.items.empty() || model.columns().size() == 1);
        }
        EXPECT_EQ(describe(model), c.after);
        EXPECT_EQ(shownSigns(model), 0);
        EXPECT_EQ(model.matchesFull(), std::string(c.after) == kFull);
    }
}

TEST_F(ToolbarConfigurationTest, DropsThatChangeNothingShowNoSign) {
    struct Case {
        const char* name;
        Move move;
    };
    const Case cases[] = {
        {"a lone tool right of its own column", {cellAt(0, 0), header(0), 2}},
        {"a lone tool left of the next column", {cellAt(0, 0), header(1), 1}},
        {"a tool onto itself", {cellAt(3, 0), cellAt(3, 0), 4}},
        {"a first tool to the top of its column", {cellAt(1, 0), header(1), 8}},
        {"a tool below the one above it", {cellAt(1, 2), cellAt(1, 1), 8}},
        {"a tool above the one below it", {cellAt(3, 0), cellAt(3, 1), 4}},
        {"a separator onto a separator column", {cellAt(1, 1), header(2), 2}},
        {"a column to the top of a separator column", {header(3), header(2), 8}},
        {"the tool pool to the top of a separator column", {kPool, header(2), 8}},
        {"a column onto itself", {header(3), header(3), 1}},
        {"a column right of its left neighbour", {header(3), header(2), 2}},
        {"a column left of its right neighbour", {header(1), header(2), 1}},
        {"a column onto its own cell", {header(1), cellAt(1, 0), 4}},
        {"a separator column onto a cell", {header(2), cellAt(3, 0), 4}},
        {"a separator column to the top of a column", {header(2), header(3), 8}},
        {"the separator pool onto the tool pool", {kSeparatorPool, kPool, 8}},
        {"onto the separator pool", {cellAt(3, 0), kSeparatorPool, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolbarConfigurationModel model = loaded(document);
        dragOver(model, c.move);
        EXPECT_TRUE(model.dragging());
        EXPECT_FALSE(model.target().valid());
        EXPECT_EQ(model.targetSign(), 0);
        EXPECT_EQ(shownSigns(model), 0);
        model.release(model.cursorX(), model.cursorY());
        EXPECT_EQ(describe(model), kFull);
    }
    // A real target shows its sign until the drag is cancelled.
    ToolbarConfigurationModel model = loaded(document);
    dragOver(model, {cellAt(3, 1), kPool, 8});
    EXPECT_EQ(model.toolPool().flags, deqt::kHighlighted | deqt::kSignBelow);
    EXPECT_TRUE(model.cancelDrag());
    EXPECT_EQ(model.toolPool().flags, deqt::kHighlighted);
    EXPECT_FALSE(model.dragging());
    EXPECT_EQ(describe(model), kFull);
}

TEST_F(ToolbarConfigurationTest, SavingWritesTheDocumentsOwnBarWithTheArrowAndReadsBack) {
    ToolbarConfigurationModel model = loaded(document);
    drag(model, {cellAt(0, 0), kPool, 8});  // the arrow out
    drag(model, {cellAt(0, 2), header(2), 2});
    EXPECT_EQ(describe(model), "point - | # | plane sphere | line / - arrow");
    ASSERT_TRUE(model.save());
    // The arrow is back at the top of the first column; the separator that
    // ended a column went.
    EXPECT_EQ(describe(model), "arrow point | # | plane sphere | line / -");

    sDEObject* embedded = DEGetMemberByID(document, DEGetStringIndex(u"embedded_toolbar", 0));
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(DEGetOwner(embedded), document);
    DEToolbarsInfo info{};
    ASSERT_EQ(DEProcessMessage(document, DE_ID_GET_TOOLBARS_INFO, &info), 1);
    EXPECT_EQ(info.embeddedToolbar, embedded);
    EXPECT_EQ(info.documentToolbar, embedded);
    EXPECT_EQ(DEGetAttributeElement(embedded, DE_ID_TOOLSETS, 1), named(u"separator_toolset"));
    EXPECT_EQ(DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr), 1);
    EXPECT_EQ(describe(loaded(document)), "arrow point | # | plane sphere | line / -");
    EXPECT_TRUE(loaded(document).matchesDocument());

    // Written and read again.
    const std::string text = documentText(document);
    const size_t start = text.find('>', text.find("<document")) + 1;
    const std::string members = text.substr(start, text.rfind("</document>") - start);
    sDEObject* reopened = openDocument(members);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(describe(loaded(reopened)), "arrow point | # | plane sphere | line / -");

    // Restoring the full bar and saving replaces the stored one.
    ToolbarConfigurationModel again = loaded(reopened, true);
    ASSERT_TRUE(again.save());
    EXPECT_EQ(describe(loaded(reopened)), kFull);
    const std::string second = documentText(reopened);
    EXPECT_EQ(second.find("<toolbar>"), second.rfind("<toolbar>"));
}

TEST_F(ToolbarConfigurationTest, SavingDropsSeparatorsAtEndsRepeatedOnesAndOtherBars) {
    sDEObject* d = openDocument(R"(
      <toolset><id>a_toolset</id><tools>separator_tool point_tool separator_tool separator_tool line_tool separator_tool</tools></toolset>
      <toolset><id>b_toolset</id><tools>plane_tool</tools></toolset>
      <toolset><id>unused_toolset</id><tools>sphere_tool</tools></toolset>
      <toolbar><id>embedded_toolbar</id><toolsets>separator_toolset a_toolset separator_toolset separator_toolset b_toolset</toolsets></toolbar>
      <toolbar><id>other_toolbar</id><toolsets>b_toolset</toolsets></toolbar>)");
    ASSERT_NE(d, nullptr);
    ToolbarConfigurationModel model = loaded(d);
    EXPECT_EQ(describe(model), "# | - point - - line - | # | # | plane / - arrow sphere");
    EXPECT_FALSE(model.matchesFull());
    ASSERT_TRUE(model.save());
    EXPECT_EQ(describe(loaded(d)), "arrow point - line | # | plane / - sphere");
    const std::string text = documentText(d);
    for (const char* gone : {"other_toolbar", "unused_toolset", "a_toolset", "b_toolset"})
        EXPECT_EQ(text.find(gone), std::string::npos) << gone;
}

TEST_F(ToolbarConfigurationTest, BadBarsLoadWhatTheToolsAccept) {
    // Non-tools, a repeated tool, a tool set that is none and a missing one.
    sDEObject* d = openDocument(R"(
      <string><id>odd_string</id><value>x</value></string>
      <toolset><id>a_toolset</id><tools>point_tool odd_string point_tool full_toolbar line_tool</tools></toolset>
      <toolbar><id>embedded_toolbar</id><toolsets>odd_string a_toolset plane_tool</toolsets></toolbar>)");
    ASSERT_NE(d, nullptr);
    ToolbarConfigurationModel model = loaded(d);
    EXPECT_EQ(describe(model), "point point line / - arrow plane sphere");
    ASSERT_TRUE(model.save());
    EXPECT_EQ(describe(loaded(d)), "arrow point point line / - plane sphere");

    // Thousands of tools among as many non-tools.
    sDEObject* big = openDocument("");
    sDEObject* bar = DECreateObject(DE_ID_TOOLBAR, nullptr, nullptr);
    sDEObject* set = DECreateObject(DE_ID_TOOLSET, big, nullptr);
    std::vector<sDEObject*> tools;
    for (int i = 0; i < 3000; ++i) {
        tools.push_back(named(i % 2 == 0 ? u"sphere_tool" : u"point_tool"));
        tools.push_back(named(u"point_tool_string"));
    }
    ASSERT_EQ(DESetAttribute(set, DE_ID_TOOLS, static_cast<int>(tools.size()), tools.data()), 1);
    ASSERT_EQ(DESetOwner(bar, big), 1);
    ASSERT_EQ(DEAssignSpecificID(bar, DEGetStringIndex(u"embedded_toolbar", 1)), 1);
    ASSERT_EQ(DESetAttribute(bar, DE_ID_TOOLSETS, 1, &set), 1);
    ToolbarConfigurationModel many = loaded(big);
    ASSERT_EQ(many.columns().size(), 1u);
    EXPECT_EQ(many.columns()[0].items.size(), 3000u);
    // The long column wraps at 13 cell heights.
    const deqt::ToolItem& last = many.columns()[0].items.back();
    EXPECT_LE(last.y, 38 * 13 + 38 + 4);
    EXPECT_GT(last.x, many.columns()[0].x);
    EXPECT_LE(many.minimumWidth(), many.maxWidth());
    ASSERT_TRUE(many.save());
    EXPECT_EQ(loaded(big).columns()[0].items.size(), 3001u);
}

TEST_F(ToolbarConfigurationTest, NothingLoadsWithoutDocumentOrFullBar) {
    ToolbarConfigurationModel model(application);
    EXPECT_FALSE(model.load(nullptr, false));
    EXPECT_FALSE(model.save());
    DEDestroyObject(named(u"default_document_toolbar"));
    DEDestroyObject(named(u"full_toolbar"));
    EXPECT_FALSE(model.load(document, false));
    EXPECT_EQ(DEGetMemberByID(document, DEGetStringIndex(u"embedded_toolbar", 0)), nullptr);
}

// The dialog on the same tool bar.
class ToolbarConfigurationDialogTest : public ToolbarConfigurationTest {
protected:
    void send(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    static void key(QWidget* widget, int k) {
        QKeyEvent event(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    // The tip shown once the delay has passed (at most 2 s), else empty.
    static QString tipAfterDelay(deqt::ToolbarConfigurationDialog& dialog) {
        QElapsedTimer timer;
        timer.start();
        while (dialog.shownToolTip().isEmpty() && timer.elapsed() < 2000) ovxtest::pump(20);
        return dialog.shownToolTip();
    }
    QColor pixel(deqt::ToolbarConfigurationDialog& dialog, const QPoint& at) {
        return QColor(dialog.picture().pixel(at));
    }
};

TEST_F(ToolbarConfigurationDialogTest, ButtonsFollowTheBarAndEscapeEndsOnlyTheDrag) {
    deqt::ToolbarConfigurationDialog dialog(application, nullptr);
    ASSERT_TRUE(dialog.load(document));
    dialog.show();
    ovxtest::pump(50);
    const QRect screen = dialog.screen()->availableGeometry();
    EXPECT_EQ(dialog.maximumWidth(), std::max(300, screen.width() * 95 / 100));
    EXPECT_EQ(dialog.maximumHeight(), std::max(300, screen.height() * 95 / 100));
    // The full bar: neither reset nor restore changes anything.
    EXPECT_FALSE(dialog.buttonReset->isEnabled());
    EXPECT_FALSE(dialog.buttonRestore->isEnabled());

    QWidget* area = dialog.drawingArea;
    auto& model = dialog.model();
    const QRect sphere = rectOf(model, cellAt(3, 1));
    send(area, QEvent::MouseMove, sphere.center(), Qt::NoButton);
    EXPECT_EQ(pixel(dialog, sphere.topLeft() + QPoint(10, 10)), QColor(255, 255, 255));
    send(area, QEvent::MouseButtonPress, sphere.center(), Qt::LeftButton);
    const QPoint overPool = dropPoint(model, kPool, 8);
    send(area, QEvent::MouseMove, overPool, Qt::LeftButton);
    ASSERT_TRUE(model.dragging());
    // The source is tinted, the pool's header shows the sign below it.
    EXPECT_EQ(pixel(dialog, sphere.topLeft() + QPoint(10, 10)), QColor(225, 225, 255));
    const QRect pool = rectOf(model, kPool);
    EXPECT_EQ(pixel(dialog, QPoint(pool.center().x(), pool.bottom() + 2)), QColor(0, 0, 0));

    key(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(model.dragging());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(pixel(dialog, QPoint(pool.center().x(), pool.bottom() + 2)), QColor(0, 0, 0));
    send(area, QEvent::MouseButtonRelease, overPool, Qt::NoButton);
    EXPECT_EQ(describe(model), kFull);

    // Return during a drag ends the drag too, not the dialog.
    send(area, QEvent::MouseMove, sphere.center(), Qt::NoButton);
    send(area, QEvent::MouseButtonPress, sphere.center(), Qt::LeftButton);
    send(area, QEvent::MouseMove, overPool, Qt::LeftButton);
    key(dialog.buttonOk, Qt::Key_Return);
    EXPECT_FALSE(model.dragging());
    EXPECT_TRUE(dialog.isVisible());

    send(area, QEvent::MouseMove, sphere.center(), Qt::NoButton);
    send(area, QEvent::MouseButtonPress, sphere.center(), Qt::LeftButton);
    send(area, QEvent::MouseMove, overPool, Qt::LeftButton);
    send(area, QEvent::MouseButtonRelease, overPool, Qt::NoButton);
    EXPECT_EQ(describe(model), "arrow | point - line | # | plane / - sphere");
    EXPECT_TRUE(dialog.buttonReset->isEnabled());
    EXPECT_TRUE(dialog.buttonRestore->isEnabled());
    dialog.buttonReset->click();
    EXPECT_EQ(describe(model), kFull);
    EXPECT_FALSE(dialog.buttonReset->isEnabled());

    // Escape without a drag closes the dialog.
    key(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// The dialog is placed at its first size and then grows to the columns of a
// long bar: grown, it stays on the screen with its OK and Cancel buttons.
TEST_F(ToolbarConfigurationDialogTest, AGrownDialogStaysOnTheScreen) {
    sDEObject* big = openDocument("");
    sDEObject* bar = DECreateObject(DE_ID_TOOLBAR, nullptr, nullptr);
    sDEObject* set = DECreateObject(DE_ID_TOOLSET, big, nullptr);
    std::vector<sDEObject*> tools;
    for (int i = 0; i < 400; ++i) tools.push_back(named(i % 2 == 0 ? u"sphere_tool" : u"point_tool"));
    ASSERT_EQ(DESetAttribute(set, DE_ID_TOOLS, static_cast<int>(tools.size()), tools.data()), 1);
    ASSERT_EQ(DESetOwner(bar, big), 1);
    ASSERT_EQ(DEAssignSpecificID(bar, DEGetStringIndex(u"embedded_toolbar", 1)), 1);
    ASSERT_EQ(DESetAttribute(bar, DE_ID_TOOLSETS, 1, &set), 1);

    deqt::ToolbarConfigurationDialog dialog(application, nullptr);
    ASSERT_TRUE(dialog.load(big));
    const QRect screen = dialog.screen()->availableGeometry();
    dialog.move(screen.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    dialog.show();
    ovxtest::pump(100);
    ASSERT_GT(dialog.width(), screen.width() / 2) << "the long bar widens the dialog";
    EXPECT_TRUE(screen.contains(dialog.frameGeometry())) << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y();
    EXPECT_TRUE(screen.contains(dialog.buttonOk->mapToGlobal(dialog.buttonOk->rect().bottomRight())));
    dialog.reject();
}

TEST_F(ToolbarConfigurationDialogTest, ToolTipsShowAfterADelayWithoutAmpersands) {
    deqt::ToolbarConfigurationDialog dialog(application, nullptr);
    ASSERT_TRUE(dialog.load(document));
    dialog.show();
    ovxtest::pump(50);
    auto& model = dialog.model();
    send(dialog.drawingArea, QEvent::MouseMove, rectOf(model, cellAt(1, 0)).center(), Qt::NoButton);
    EXPECT_TRUE(dialog.shownToolTip().isEmpty());
    EXPECT_EQ(tipAfterDelay(dialog), QStringLiteral("Point"));
    send(dialog.drawingArea, QEvent::MouseMove, rectOf(model, header(2)).center(), Qt::NoButton);
    EXPECT_TRUE(dialog.shownToolTip().isEmpty());
    EXPECT_EQ(tipAfterDelay(dialog), QStringLiteral("Separator between tool groups"));
    // A tool without text has no tip.
    send(dialog.drawingArea, QEvent::MouseMove, rectOf(model, cellAt(3, 0)).center(), Qt::NoButton);
    EXPECT_TRUE(tipAfterDelay(dialog).isEmpty());
}

class PrefixTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override {
        return QString::fromLatin1(context) == QLatin1String("ToolbarConfigurationDialogUI")
                   ? QStringLiteral("fr:") + QString::fromLatin1(source)
                   : QString();
    }
    bool isEmpty() const override { return false; }
};

TEST_F(ToolbarConfigurationDialogTest, TextsFollowTheLanguage) {
    deqt::ToolbarConfigurationDialog dialog(application, nullptr);
    ASSERT_TRUE(dialog.load(document));
    EXPECT_EQ(dialog.helpText->text(), QStringLiteral("toolbar_configuration_dialog_help_string"));
    PrefixTranslator translator;
    QApplication::installTranslator(&translator);
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("fr:toolbar_configuration_dialog_title_string"));
    EXPECT_EQ(dialog.buttonRestore->text(), QStringLiteral("fr:toolbar_configuration_dialog_restore_button_string"));
    QApplication::removeTranslator(&translator);
    QApplication::processEvents();
    EXPECT_EQ(dialog.buttonOk->text(), QStringLiteral("ok_button_string"));
}

TEST_F(ToolbarConfigurationDialogTest, TheEngineClassSavesOnOkOnly) {
    sDEObject* mainWindow = DECreateObject(DE_ID_APPLICATION_WINDOW, application, application);
    ASSERT_NE(mainWindow, nullptr);
    auto run = [&](sDEObject* d, bool ok) {
        sDEObject* dialog = DECreateObject(DE_ID_TOOLBAR_CONFIGURATION_DIALOG, application, mainWindow);
        EXPECT_NE(dialog, nullptr);
        whenShown([ok](QWidget* widget) {
            auto* shown = qobject_cast<deqt::ToolbarConfigurationDialog*>(widget);
            ASSERT_NE(shown, nullptr);
            auto& model = shown->model();
            model.move(rectOf(model, cellAt(3, 1)).center().x(), rectOf(model, cellAt(3, 1)).center().y());
            model.press(model.cursorX(), model.cursorY());
            const QPoint over = dropPoint(model, kPool, 8);
            model.move(over.x(), over.y());
            model.release(over.x(), over.y());
            (ok ? shown->buttonOk : shown->buttonCancel)->click();
        });
        const int answer = DEProcessMessage(dialog, DE_ID_RUN_MODAL_DIALOG, d);
        DEDestroyObject(dialog);
        return answer;
    };
    EXPECT_EQ(run(document, false), 1);
    EXPECT_EQ(DEGetMemberByID(document, DEGetStringIndex(u"embedded_toolbar", 0)), nullptr);
    EXPECT_EQ(run(document, true), 1);
    EXPECT_EQ(describe(loaded(document)), "arrow | point - line | # | plane / - sphere");
    sDEObject* dialog = DECreateObject(DE_ID_TOOLBAR_CONFIGURATION_DIALOG, application, mainWindow);
    EXPECT_EQ(DEProcessMessage(dialog, DE_ID_RUN_MODAL_DIALOG, nullptr), -1);
    DEDestroyObject(dialog);
    // Without a parent window there is no dialog to run.
    if (sDEObject* orphan = DECreateObject(DE_ID_TOOLBAR_CONFIGURATION_DIALOG, application, nullptr)) {
        EXPECT_EQ(DEProcessMessage(orphan, DE_ID_RUN_MODAL_DIALOG, document), -1);
        DEDestroyObject(orphan);
    }
    DEDestroyObject(mainWindow);
}

}  // namespace

}  // namespace toolbar_configuration_dialog_test
