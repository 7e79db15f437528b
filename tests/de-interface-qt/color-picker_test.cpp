// The colour picker: cells laid out from a palette, hit tests, the release
// guard, hovering, and the picker in the menu handler's colour menu and in
// the rich-text editor's context menu.
#include "color-picker.h"

#include <ovxinterface/DEPalettes.h>

#include <QMouseEvent>
#include <QWidgetAction>
#include <memory>
#include <set>
#include <vector>

#include "QtShellTesting.h"
#include "color-box.h"
#include "menu-handler.h"
#include "ovx-text-edit.h"

namespace color_picker_test {

namespace {

// Palettes answer what the test stored for them.
struct FakePalettes {
    std::map<sDEObject*, DEPaletteValueInfo> values;
    // The message hands out a pointer into these vectors, so a palette must not gain colours while
    // a caller still uses its answer.
    std::map<sDEObject*, std::vector<sDEObject*>> colors;
    static FakePalettes& get() {
        static FakePalettes palettes;
        return palettes;
    }
};

// Fails with -1 for a palette without an entry in values, which the failing palette test brings
// about by erasing it. Other messages go to object_proc.
int fakePaletteProc(sDEObject* o, int message, void* argument) {
    auto& fake = FakePalettes::get();
    if (message == DE_ID_GET_PALETTE_VALUE) {
        auto it = fake.values.find(o);
        if (it == fake.values.end()) return -1;
        auto* out = static_cast<DEPaletteValueInfo*>(argument);
        *out = it->second;
        // The stored info has a null list and a count of 0; both are filled in here, so they match
        // the colours the palette has at the time of the request.
        out->colors = fake.colors[o].data();
        out->count = static_cast<int>(fake.colors[o].size());
        return 0;
    }
    return object_proc(o, message, argument);
}

// Collects console output. write has the plain function form a DEConsole takes, and the object
// arrives through the user pointer. Output may come in several pieces, so each is appended by its
// count.
struct ConsoleLines {
    std::u16string text;
    static void write(void* user, const DEWChar* chars, int count) {
        static_cast<ConsoleLines*>(user)->text.append(chars, chars + count);
    }
};

class ColorPickerTest : public ovxtest::QtShellTest {
protected:
    void SetUp() override {
        QtShellTest::SetUp();
        FakePalettes::get() = FakePalettes();
        ASSERT_EQ(DERegisterClass(DE_ID_PALETTE, DE_ID_OBJECT, 0, fakePaletteProc), 1);
        parent = std::make_unique<QWidget>();
    }
    void TearDown() override {
        // Destroys the widgets still parented here while the palettes they were built from still
        // have their entries.
        parent.reset();
        FakePalettes::get() = FakePalettes();
        QtShellTest::TearDown();
    }
    // A palette of count colours; colour i has red i, green 2i, blue 3i.
    sDEObject* makePalette(int count, int type, int size, int base, int width = 0) {
        sDEObject* palette = DECreateObject(DE_ID_PALETTE, application, nullptr);
        auto& fake = FakePalettes::get();
        fake.values[palette] = DEPaletteValueInfo{nullptr, 0, type, size, base, width};
        // Colour 5 has red 5, green 10 and blue 15, stored as 0x0F0A05 with red in the low byte;
        // the widget reports it as 0x050A0F. Blue fits its byte up to i = 85, where 3i is 255. The
        // different channels make a swap of red and blue show up.
        for (int i = 0; i < count; ++i)
            fake.colors[palette].push_back(
                addInt(application, u"", i | (2 * i) << 8 | (3 * i) << 16, DE_ID_COLOR));
        return palette;
    }
    sDEObject* colorOf(sDEObject* palette, int i) { return FakePalettes::get().colors[palette][i]; }
    // Sends one left button event to the widget. A move or release carries no held buttons: Qt
    // leaves the released button out of that set, and a move without buttons is a hover. sendEvent
    // handles the event before it returns, so results can be checked on the next line.
    static void mouse(QWidget* widget, QEvent::Type type, QPoint at) {
        QMouseEvent event(
            type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
            type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    static QPoint centreOf(deqt::ColorBox* box, int cell) {
        return box->cellPolygon(cell).boundingRect().center();
    }

    std::unique_ptr<QWidget> parent;
};

TEST_F(ColorPickerTest, CellsFromThePalette) {
    // A honeycomb with more colours than it holds: every colour gets its own cell.
    sDEObject* palette = makePalette(24, DE_PALETTE_HEXAGONAL, 10, 3);
    sDEObject* current = colorOf(palette, 5);
    deqt::ColorPicker picker(palette, current, parent.get());
    deqt::ColorBox* box = picker.box();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(picker.boxAction(), nullptr);
    EXPECT_EQ(picker.actions().size(), 1);
    ASSERT_GE(box->cellCount(), 24);
    // insert reports false for a centre already present, so two colours sharing one cell position
    // fail the test.
    std::set<std::pair<int, int>> centres;
    for (int i = 0; i < 24; ++i) {
        const QRect r = box->cellPolygon(i).boundingRect();
        ASSERT_FALSE(r.isEmpty()) << i;
        EXPECT_TRUE(QRect(QPoint(0, 0), box->minimumSize()).contains(r.center())) << i;
        EXPECT_TRUE(centres.insert({r.center().x(), r.center().y()}).second) << i;
    }
    // Engine colours (red in the low byte) become 0xRRGGBB.
    EXPECT_EQ(box->colorAt(5), 0x050A0Fu);
    // Colours are compared as engine objects here, not as colour values.
    EXPECT_EQ(picker.currentColor(), current);
    EXPECT_EQ(box->highlightedCell(), 5);

    // The value 0 is also the value of colour 0 in the palette. Matching by value would choose
    // cell 0, but the picker looks for the object itself and finds none.
    picker.setCurrentColor(addInt(application, u"", 0, DE_ID_COLOR));  // of no palette
    EXPECT_EQ(picker.currentColor(), nullptr);
    EXPECT_EQ(box->highlightedCell(), -1);
    picker.setCurrentColor(colorOf(palette, 23));
    EXPECT_EQ(picker.currentColor(), colorOf(palette, 23));
}

TEST_F(ColorPickerTest, DefaultGridAndFailingPalette) {
    deqt::ColorPicker grid(makePalette(10, 7, 12, 0), nullptr, parent.get());
    ASSERT_NE(grid.box(), nullptr);
    EXPECT_EQ(grid.box()->minimumSize(), QSize(29, 22));
    EXPECT_EQ(grid.currentColor(), nullptr);

    ConsoleLines lines;
    DEConsole previous{};
    DEGetConsole(&previous);
    // The recording console holds the address of the local lines, so the previous console must be
    // put back before that variable goes away.
    DEConsole recording{[](void*, int) {}, &ConsoleLines::write, &lines};
    DESetConsole(&recording);
    sDEObject* empty = makePalette(0, 1, 10, 3);
    // With the entry gone the palette message answers -1, which is a failing palette and not
    // merely one without colours.
    FakePalettes::get().values.erase(empty);
    deqt::ColorPicker failed(empty, nullptr, parent.get());
    // Restored right after the constructor and before the checks, so their own failures cannot end
    // up in the recorded text.
    DESetConsole(&previous);
    EXPECT_NE(lines.text.find(u"Assertion failed"), std::u16string::npos);
    EXPECT_EQ(failed.box(), nullptr);
    EXPECT_TRUE(failed.actions().isEmpty());
    EXPECT_EQ(failed.currentColor(), nullptr);
    // A picker without a box must still accept this call; there is no result to check, only that
    // it returns.
    failed.setCurrentColor(nullptr);
}

TEST_F(ColorPickerTest, HitTestCoversTheGapsBetweenCells) {
    deqt::ColorPicker picker(makePalette(19, DE_PALETTE_HEXAGONAL, 10, 3), nullptr, parent.get());
    deqt::ColorBox* box = picker.box();
    // Checks that cellPolygon and cellAt agree: the centre of each cell's polygon must be found as
    // that same cell.
    for (int i = 0; i < 19; ++i) EXPECT_EQ(box->cellAt(centreOf(box, i)), i);
    // The column between cells 0 and 1 of the top row lies on their shared
    // edge or in the gap: a cell is found either way.
    const int between = (centreOf(box, 0).x() + centreOf(box, 1).x()) / 2;
    // The midpoint is rounded down, so one pixel is added to ask at or just right of the middle.
    // Centres at 10 and 21 give 15, and the test asks at 16. Either neighbour is accepted, but -1
    // is not.
    const int cell = box->cellAt(QPoint(between + 1, centreOf(box, 0).y()));
    EXPECT_TRUE(cell == 0 || cell == 1) << cell;
    EXPECT_EQ(box->cellAt(QPoint(-20, -20)), -1);
    EXPECT_EQ(box->cellAt(QPoint(2, 2)), -1);  // the corner outside the honeycomb
}

TEST_F(ColorPickerTest, ReleaseGuardAndPicking) {
    sDEObject* palette = makePalette(10, DE_PALETTE_RECTANGULAR, 12, 0, 4);
    // The connected lambdas hold the address of this object, so it must stay in place while the
    // picker emits. picked and the inherited triggered are counted apart, because one pick has to
    // raise both.
    struct Count {
        std::vector<unsigned> picked;
        int triggered = 0;
        void watch(deqt::ColorPicker& picker) {
            QObject::connect(&picker, &deqt::ColorPicker::picked,
                             [this](unsigned int c) { picked.push_back(c); });
            QObject::connect(&picker, &QMenu::triggered, [this](QAction*) { ++triggered; });
        }
    };
    {
        // The release of the click that opened the popup picks nothing.
        deqt::ColorPicker picker(palette, nullptr, parent.get());
        Count count;
        count.watch(picker);
        // Sent right after the picker was made, while the guard is still armed. The next block
        // differs only by the wait before the release.
        mouse(picker.box(), QEvent::MouseButtonRelease, centreOf(picker.box(), 2));
        EXPECT_TRUE(count.picked.empty());
        EXPECT_EQ(picker.currentColor(), nullptr);
    }
    {
        deqt::ColorPicker picker(palette, nullptr, parent.get());
        Count count;
        count.watch(picker);
        // Lets the guard run out, so that a release without a press of its own counts as a pick.
        ovxtest::pump(150);
        mouse(picker.box(), QEvent::MouseButtonRelease, centreOf(picker.box(), 2));
        ASSERT_EQ(count.picked.size(), 1u);
        EXPECT_EQ(count.picked[0], 0x020406u);
        EXPECT_EQ(count.triggered, 1);
        EXPECT_EQ(picker.currentColor(), colorOf(palette, 2));
    }
    {
        // A press disarms the guard at once.
        deqt::ColorPicker picker(palette, nullptr, parent.get());
        Count count;
        count.watch(picker);
        // No wait here: the press alone must be enough for the release that follows to pick.
        mouse(picker.box(), QEvent::MouseButtonPress, centreOf(picker.box(), 3));
        mouse(picker.box(), QEvent::MouseButtonRelease, centreOf(picker.box(), 3));
        EXPECT_EQ(count.picked.size(), 1u);
        EXPECT_EQ(picker.currentColor(), colorOf(palette, 3));
    }
}

TEST_F(ColorPickerTest, HoveredColourIsCurrentOnlyWhileItIsReported) {
    sDEObject* palette = makePalette(10, DE_PALETTE_RECTANGULAR, 12, 0, 4);
    deqt::ColorPicker picker(palette, colorOf(palette, 1), parent.get());
    std::vector<sDEObject*> seen;
    bool menuHoveredFirst = false;
    // The inherited signal has to come first. The list is still empty only if the picker's own
    // hovered signal has not been emitted yet, so the flag stays false for the opposite order.
    QObject::connect(&picker, qOverload<QAction*>(&QMenu::hovered), [&](QAction* action) {
        menuHoveredFirst = seen.empty() && action == picker.boxAction();
    });
    // The current colour is read inside the slot because it is the hovered one only for the
    // duration of the signal. Once the event is done it is colour 1 again.
    QObject::connect(&picker, qOverload<unsigned int>(&deqt::ColorPicker::hovered),
                     [&](unsigned int) { seen.push_back(picker.currentColor()); });
    mouse(picker.box(), QEvent::MouseMove, centreOf(picker.box(), 6));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], colorOf(palette, 6));
    EXPECT_TRUE(menuHoveredFirst);
    EXPECT_EQ(picker.currentColor(), colorOf(palette, 1));
    // The rim stays on the hovered cell although the current colour has already gone back.
    EXPECT_EQ(picker.box()->highlightedCell(), 6);
    // Off the cells the rim goes back to the current cell.
    mouse(picker.box(), QEvent::MouseMove, QPoint(300, 300));
    EXPECT_EQ(picker.box()->highlightedCell(), 1);
    // Leaving the cells reports nothing, so listeners get no signal for a position without a
    // colour.
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(ColorPickerTest, MenuHandlerReportsThePickedColourObject) {
    sDEObject* palette = makePalette(6, DE_PALETTE_RECTANGULAR, 10, 0, 3);
    // The palette is not passed to the handler below, which finds it by this name.
    name(palette, u"default_palette");
    auto& s = ovxtest::StandIns::get();
    sDEObject* root = DECreateObject(DE_ID_MENU, application, nullptr);
    sDEObject* colors = DECreateObject(DE_ID_MENU, application, nullptr);
    name(colors, u"edit_color_menu");
    sDEObject* popup = DECreateObject(DE_ID_MENU, application, nullptr);
    name(popup, u"color_popup_menu");
    s.menus[root] = DEMenuInfo{};
    // The menu value carries the address of a colour object, so the picker starts with colour 4.
    s.menus[colors] = DEMenuInfo{addString(application, u"", u"Colour"), nullptr, nullptr,
                                 reinterpret_cast<std::intptr_t>(colorOf(palette, 4)), 0};
    s.menus[popup] = DEMenuInfo{addString(application, u"", u"x"), nullptr, nullptr, 0, 0};
    ASSERT_GT(DESetAttribute(root, DE_ID_SUBMENUS, 1, &colors), 0);
    ASSERT_GT(DESetAttribute(colors, DE_ID_SUBMENUS, 1, &popup), 0);

    // The info is copied, because the argument is only sure to be valid during the message.
    std::vector<DEMenuActivationInfo> activated;
    s.applicationAnswers[DE_ID_NOTIFY_MENU_ACTIVATED] = [&](sDEObject*, void* argument) {
        activated.push_back(*static_cast<DEMenuActivationInfo*>(argument));
        return 1;
    };
    s.applicationAnswers[DE_ID_GET_MENU_VALUE] = [&](sDEObject*, void* argument) {
        auto* value = static_cast<DEMenuValueInfo*>(argument);
        // Other items are answered with 0 and left untouched; only the colour menu has a value to
        // report.
        if (value->item != colors) return 0;
        value->value = reinterpret_cast<std::intptr_t>(colorOf(palette, 0));
        return 1;
    };
    deqt::MenuHandler* handler = deqt::createPopupMenuHandler(application, root, parent.get());
    ASSERT_NE(handler, nullptr);
    deqt::ColorPicker* picker = parent->findChild<deqt::ColorPicker*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->currentColor(), colorOf(palette, 4));
    // The action belongs to the colour menu itself and not to the popup entry below it, so a pick
    // is reported for that item.
    EXPECT_EQ(handler->itemOf(picker->boxAction()), colors);
    // Opening asks the application for the current colour.
    emit picker->aboutToShow();
    EXPECT_EQ(picker->currentColor(), colorOf(palette, 0));

    ovxtest::pump(150);
    mouse(picker->box(), QEvent::MouseButtonRelease, centreOf(picker->box(), 5));
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated[0].item, colors);
    // The value reported is the colour object of the palette, not an RGB number.
    EXPECT_EQ(activated[0].value, reinterpret_cast<std::intptr_t>(colorOf(palette, 5)));
    delete handler;
}

TEST_F(ColorPickerTest, EditorOffersColoursOfTheDefaultPalette) {
    sDEObject* palette = makePalette(6, DE_PALETTE_RECTANGULAR, 10, 0, 3);
    name(palette, u"default_palette");
    deqt::OvxTextEdit edit(parent.get(), 0);
    // Set before the menu is created, since the default palette is looked up from this owner.
    edit.topOwner = application;
    // The caller owns the returned menu. The picker is a child of it and goes with it.
    std::unique_ptr<QMenu> menu(edit.createPopupMenu(QPoint(1, 1)));
    deqt::ColorPicker* picker = menu->findChild<deqt::ColorPicker*>();
    ASSERT_NE(picker, nullptr);
    // No text is stored under this key in the test, so the title is the key itself.
    EXPECT_EQ(picker->title(), "te_color_menu_string");
    edit.setPlainText("abc");
    // The menu already exists at this point; the pick colours what is selected when it happens.
    edit.selectAll();
    ovxtest::pump(150);
    mouse(picker->box(), QEvent::MouseButtonRelease, centreOf(picker->box(), 2));
    // QRgb keeps alpha in its top byte, so the mask leaves the colour alone. Cell 2 has red 2,
    // green 4 and blue 6.
    EXPECT_EQ(edit.textColor().rgb() & 0xffffffu, 0x020406u);

    // The same editor built with this flag must offer no picker, even though the palette can still
    // be found.
    deqt::OvxTextEdit plain(parent.get(), deqt::OvxTextEdit::NoColorEntry);
    plain.topOwner = application;
    std::unique_ptr<QMenu> without(plain.createPopupMenu(QPoint(1, 1)));
    EXPECT_EQ(without->findChild<deqt::ColorPicker*>(), nullptr);
}

}  // namespace

}  // namespace color_picker_test
