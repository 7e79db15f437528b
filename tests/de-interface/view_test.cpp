// A view as an element of its page: the context menu and the clicks it
// gives away, dragging it on its page, data dragged over it, its type.
#include <ovxbase/DEValues.h>
#include <ovxde/DEConsole.h>
#include <ovxinterface/DEPicking.h>
#include <ovxinterface/DESettings.h>

#include <string>

#include "WideText.h"
#include "WorkspaceFixture.h"

namespace view_test {

namespace {

using iftest::windowLog;
using iftest::Workspace;

// A view that can turn by itself, as 3D views do.
constexpr int kTurningView = 9103;

// Answers the query for the rotation attribute itself and passes the rest to the plain view's
// procedure. The message is tested first because the argument may be cast to the query record only
// for that message.
int turningViewProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_QUERY_ACCEPT_ATTRIBUTE &&
        static_cast<DEQueryAcceptAttributeInfo*>(argument)->attributeId == DE_ID_AUTO_ROTATE)
        return 1;
    return DEGetClassMessageProc(DE_ID_VIEW)(object, message, argument);
}

// Lays out one page of 20 by 30 with a view at (2, 3), 4 wide and 3 high, and keeps the view's box
// for the events. The positions expected in the tests are all worked out from these numbers.
class ViewInput : public Workspace {
protected:
    void SetUp() override {
        Workspace::SetUp();
        sheet = page(20, 30);
        shown = view(sheet, 2, 3, 4, 3);
        ASSERT_EQ(lay(0, 220, 320), 0);
        // The box tree exists only after the layout. The root's first child is the page's box and
        // the first child of that is the view's, which the check on its object confirms.
        viewBox = layout.root->children->children;
        ASSERT_NE(viewBox, nullptr);
        ASSERT_EQ(viewBox->object, shown);
    }
    // Goes straight to the view, so the answer is the view's own and not that of the page or the
    // document.
    int send(Manipulation& m) { return DEProcessMessage(shown, DE_ID_PROCESS_MANIPULATOR_INPUT, &m.pmi); }
    // Asks the document how many views its set 3 holds. The menu and the drag tests use it to see
    // whether a view was put there.
    int set3Size() {
        DEDocumentSetInfo views{3, 0, nullptr, nullptr};
        return DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET_SIZE, &views);
    }

    sDEObject* sheet = nullptr;
    sDEObject* shown = nullptr;
    DEBoxHierarchy* viewBox = nullptr;
};

TEST_F(ViewInput, ARightClickOpensTheMenuUnlessTheClickBelongsToAnObjectOrStopsTheRotation) {
    ASSERT_GT(DERegisterClass(kTurningView, DE_ID_VIEW, 0, &turningViewProc), 0);
    sDEObject* turningView = DECreateObject(kTurningView, document, nullptr);
    sDEObject* menu = named(DE_ID_MENU, u"view_context_menu");
    // The view counts as standing still when its rotation attribute is this named object, and as
    // rotating when it is another one, such as the unnamed real below. Stopping the rotation puts
    // this object back.
    sDEObject* still = named(DE_ID_REAL, u"no_auto_rotate");
    sDEObject* turning = DECreateObject(DE_ID_REAL, document, nullptr);
    DEPickInfo items[2]{};
    DEPickList picks{};
    picks.items = items;
    picks.capacity = 2;

    struct Case {
        const char* name;
        bool selected;
        bool rotating;
        int pickedKind;  // -1: no pick list
        int popups;      // menus opened
        int rotationStops;
        // Recorded while the menu is open. An unselected view with a pick list is in the set
        // during that time, so the first row has 1.
        int viewsInSetDuringMenu;
    };
    // Kind 30 is an entry that leaves the click to the view, kind 4 one that takes it unless the
    // view is selected.
    const Case cases[] = {
        {"nothing under the pointer", false, false, 30, 1, 0, 1},
        {"no pick list", false, false, -1, 1, 0, 0},
        {"a selected view, an object picked", true, false, 4, 1, 0, 0},
        {"a rotating view", false, true, 30, 0, 1, 0},
        {"an object under the pointer", false, false, 4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by the rows, so the entries of the row before must go first.
        windowLog().popups.clear();
        windowLog().autoRotations.clear();
        DESetObjectStateBits(turningView, DE_STATE_SELECTED, c.selected ? DE_STATE_SELECTED : 0);
        sDEObject* rotation = c.rotating ? turning : still;
        ASSERT_GE(DESetAttribute(turningView, DE_ID_AUTO_ROTATE, 1, &rotation), 0);
        items[0].kind = c.pickedKind;
        picks.count = 1;
        Manipulation m;
        prepare(m, document, 1, viewBox);
        m.event.flags = 2;
        m.event.x = 57;
        m.event.y = 81;
        // For -1 the event gets no list at all, so the kind written above is not seen.
        m.event.picks = c.pickedKind >= 0 ? &picks : nullptr;
        const int answer = DEProcessMessage(turningView, DE_ID_PROCESS_MANIPULATOR_INPUT, &m.pmi);
        // The last row expects neither a menu nor a stop, and its answer is left open.
        if (c.popups + c.rotationStops > 0) {
            EXPECT_EQ(answer, 1);
        }
        // An ASSERT, because the first entry is read next and must exist.
        ASSERT_EQ(static_cast<int>(windowLog().popups.size()), c.popups);
        if (c.popups > 0) {
            EXPECT_EQ(windowLog().popups[0].x, 57);
            EXPECT_EQ(windowLog().popups[0].y, 81);
            EXPECT_EQ(windowLog().popups[0].menu, menu);
            EXPECT_EQ(windowLog().popups[0].selectedViews, c.viewsInSetDuringMenu);
        }
        ASSERT_EQ(static_cast<int>(windowLog().autoRotations.size()), c.rotationStops);
        if (c.rotationStops > 0) {
            EXPECT_EQ(windowLog().autoRotations[0], still);
        }
        // The set is empty again after each row, also after the first, where it held the view
        // while the menu was open.
        EXPECT_EQ(set3Size(), 0);
    }

    // Without a menu a right click does nothing.
    DEDestroyObject(menu);
    DESetObjectStateBits(shown, DE_STATE_SELECTED, DE_STATE_SELECTED);
    Manipulation m;
    prepare(m, document, 1, viewBox);
    m.event.flags = 2;
    windowLog().popups.clear();
    EXPECT_EQ(send(m), 0);
    EXPECT_TRUE(windowLog().popups.empty());
}

TEST_F(ViewInput, DraggingMovesTheViewByThePointersWayOnTheGridUnlessControlIsHeld) {
    DESettingsDoubleValueInfo grid{u"app_settings/layout_grid_size", 0.5};
    ASSERT_EQ(DEProcessMessage(application, DE_ID_SET_SETTINGS_DOUBLE_VALUE, &grid), 1);
    // A 3D view moves on its page only while selected; otherwise its drags
    // turn its figure.
    DESetObjectStateBits(shown, DE_STATE_SELECTED, DE_STATE_SELECTED);
    Manipulation m;
    prepare(m, document, 3, viewBox);
    EXPECT_EQ(send(m), 1);
    EXPECT_EQ(m.event.cursor, 9);

    // A move without a drag record is refused.
    m.event.type = 5;
    EXPECT_EQ(send(m), -1);

    m.event.type = 4;
    m.event.x = 100;
    m.event.y = 200;
    m.event.pixelSize = 0.01;
    // The press creates the drag record that the moves need; without it the move above was
    // refused.
    ASSERT_EQ(send(m), 1);
    ASSERT_NE(m.pmi.manipulationData, nullptr);
    m.event.type = 5;
    m.event.x = 163;  // 0.63 cm to the right
    m.event.y = 180;  // 0.2 cm up
    m.event.flags = 8 | 0x10;  // Control, inside the area
    EXPECT_EQ(send(m), 1);
    // From (2, 3): 63 pixels of 0.01 give 2 + 0.63 = 2.63, and 20 pixels up give 3 - 0.2 = 2.8, as
    // y grows downwards. Control keeps the grid of 0.5 out.
    EXPECT_DOUBLE_EQ(valuesOf(shown).x, 2.63);
    EXPECT_DOUBLE_EQ(valuesOf(shown).y, 2.8);
    m.event.flags = 0x10;
    // The pointer has not moved, only Control is released. Both coordinates now go to 2.5, the 2.8
    // too, although 3.0 is nearer.
    EXPECT_EQ(send(m), 1);
    EXPECT_EQ(m.event.dragObject, nullptr);
    EXPECT_DOUBLE_EQ(valuesOf(shown).x, 2.5);
    EXPECT_DOUBLE_EQ(valuesOf(shown).y, 2.5);
    EXPECT_EQ(DEGetAttributeElement(sheet, DE_ID_VIEWS, 0), shown);

    // The end frees the record, also when the document makes the end up
    // without a box.
    m.event.type = 6;
    m.event.box = nullptr;
    EXPECT_EQ(send(m), 2);
    EXPECT_EQ(m.pmi.manipulationData, nullptr);
    // The record is gone after the first end, so a second end is refused.
    EXPECT_EQ(send(m), -1);
}

TEST_F(ViewInput, OffItsPageOrOutOfTheWindowTheViewIsDraggedOutWithItsData) {
    DESetObjectStateBits(shown, DE_STATE_SELECTED, DE_STATE_SELECTED);
    // The drag data name the view by its ID, so it needs one before the drag starts.
    DEAssignID(shown);
    struct Case {
        int boxX, boxY, flags;
    };
    // Left of the page, below it, and on the page outside the area.
    for (const Case& c : {Case{-25, 5, 0x10}, Case{5, 300, 0x10}, Case{5, 5, 0}}) {
        Manipulation m;
        prepare(m, document, 4, viewBox);
        m.event.pixelSize = 0.1;
        m.event.boxX = 10;  // grabbed 1 cm right of the view's edge, 0.5 cm down
        m.event.boxY = 5;
        ASSERT_EQ(send(m), 1);
        m.event.type = 5;
        m.event.boxX = c.boxX;
        m.event.boxY = c.boxY;
        m.event.flags = c.flags;
        EXPECT_EQ(send(m), 1);
        sDEObject* data = m.event.dragObject;
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(m.event.dragSource, shown);
        EXPECT_EQ(m.event.cursor, 3);
        DEClipboardData text{DE_CLIPBOARD_INTEROBJ, nullptr};
        ASSERT_EQ(DEProcessMessage(data, DE_ID_GET_CLIPBOARD_DATA, &text), 1);
        // The ID is followed by the grab point in cm, 10 * 0.1 = 1 and 5 * 0.1 = 0.5. It comes
        // from the press, so it is the same for all three moves.
        EXPECT_STREQ(text.data, (std::to_string(DEGetID(shown)) + " 1 0.5").c_str());
        for (int format : {DE_CLIPBOARD_LAYOUT, DE_CLIPBOARD_DOCUMENT}) {
            DEClipboardData held{format, nullptr};
            EXPECT_EQ(DEProcessMessage(data, DE_ID_HAS_CLIPBOARD_DATA, &held), 1) << format;
        }
        // The window draws no picture here.
        DEClipboardData picture{DE_CLIPBOARD_PNG, nullptr};
        EXPECT_EQ(DEProcessMessage(data, DE_ID_HAS_CLIPBOARD_DATA, &picture), 0);
        // The dragged view is in the set once, also when the same view is dragged out again in the
        // next round.
        EXPECT_EQ(set3Size(), 1);
        DEDestroyObject(data);
        m.event.type = 6;
        EXPECT_EQ(send(m), 2);
    }
}

TEST_F(ViewInput, DataDraggedOverTheViewAreThePagesAtThePagePosition) {
    sDEObject* other = page(20, 30);
    sDEObject* moved = view(other, 1, 1, 2, 2);
    sDEObject* data = DECreateObject(iftest::kDragDataClass, nullptr, nullptr);
    DEAssignID(moved);
    const std::string id = std::to_string(DEGetID(moved));
    // Says that the other view was grabbed 0.5 cm right of its edge and 0.25 cm down, the form the
    // drag test above reads.
    iftest::dragDataFormats()[DE_CLIPBOARD_INTEROBJ] = id + " 0.5 0.25";
    Manipulation m;
    prepare(m, document, 11, viewBox);
    m.event.dragObject = data;
    m.event.dragSource = moved;
    m.event.pixelSize = 0.1;
    m.event.boxX = 10;  // 1 cm into the view, which stands 2 cm into the page
    m.event.boxY = 0;
    m.event.flags = 8;
    EXPECT_EQ(send(m), 1);
    EXPECT_EQ(m.event.dragObject, nullptr);
    // The view hands the data on at the page's position, yet the event comes back with the view's
    // own box and coordinates.
    EXPECT_EQ(m.event.box, viewBox);
    EXPECT_EQ(m.event.boxX, 10);
    // The view's place plus the pointer's way into it, less the grab point: 2 + 1 - 0.5 = 2.5 and
    // 3 + 0 - 0.25 = 2.75.
    EXPECT_DOUBLE_EQ(valuesOf(moved).x, 2.5);
    EXPECT_DOUBLE_EQ(valuesOf(moved).y, 2.75);
    // The view is moved, not copied: it leaves its old page and becomes the second view here.
    EXPECT_EQ(DEGetAttributeSize(other, DE_ID_VIEWS), 0);
    EXPECT_EQ(DEGetAttributeSize(sheet, DE_ID_VIEWS), 2);
    DEDestroyObject(data);
}

TEST_F(ViewInput, TheTypeFacetIsTheClassName) {
    std::u16string text;
    // The text arrives as characters with a count, perhaps in several pieces, so the callback
    // appends and does not rely on a closing zero.
    sDEOutStream out{[](void* user, const DEWChar* chars, int count) {
                         static_cast<std::u16string*>(user)->append(chars, static_cast<std::size_t>(count));
                     },
                     &text};
    DEGetTextFacetInfo facet{};
    facet.facet = u"type";
    facet.out = &out;
    EXPECT_EQ(DEProcessMessage(shown, DE_ID_GET_TEXT_FACET, &facet), 1);
    EXPECT_EQ(text, u"gview3");
    EXPECT_EQ(DEProcessMessage(shown, DE_ID_GET_TEXT_FACET, nullptr), -1);
}

}  // namespace

}  // namespace view_test
