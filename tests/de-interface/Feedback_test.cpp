// The document's feedback: the tooltip's texts and its place, the free
// points that flash on request, and the context menu of objects with its
// items set up for the selection.
#include <gtest/gtest.h>
#include <ovxbase/DEGraphicObject.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DEValues.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/DEViews.h>

#include <map>
#include <string>
#include <vector>

#include "BaseObjects.h"
#include "Document.h"
#include "FakeTextKit.h"
#include "Feedback.h"
#include "FigureBuilders.h"
#include "InterfaceFixture.h"

namespace feedback_test {

namespace {

// Checks `expandTooltipText` on its own, with no document. In these rows a number between `${` and
// `}` becomes a reference to one of `count` objects, `${x}` becomes the argument, and a malformed
// placeholder such as `${1a}` or an unclosed `${2` stays in the text as written.
TEST(FeedbackTooltipText, PlaceholdersBecomeTheArgumentOrObjectReferences) {
    struct Case {
        const char16_t* text;
        int count;
        bool lastIsNew;
        int kind;
        const char16_t* expected;
    };
    // The index is reduced to the range of `count`: with 3 objects -1 gives 2, and -4 gives -1 and
    // then 2 again. The long row needs the exact remainder, -9 + 10 = 1; cutting the number off at
    // the smallest int, -2147483648, would give 2. With no objects the index is 0. The "a_new"
    // facets need `lastIsNew`, the last object and a fitting kind: kind 6 gets one where kind 5
    // does not, and `${0}` of three objects keeps "the".
    const Case cases[] = {
        {u"Line through ${0}", 2, false, 0, u"Line through <zkobject index=0 facet=the_type_label></zkobject>"},
        {u"${-1}", 3, true, 6, u"<zkobject index=2 facet=a_new_type_label></zkobject>"},
        {u"${-1}", 3, true, 5, u"<zkobject index=2 facet=the_type_label></zkobject>"},
        {u"${-1}", 3, false, 6, u"<zkobject index=2 facet=the_type_label></zkobject>"},
        {u"${0}", 3, true, 6, u"<zkobject index=0 facet=the_type_label></zkobject>"},
        {u"${1:origin}", 2, true, 1, u"<zkobject index=1 facet=a_new_origin_type_label></zkobject>"},
        {u"${-4}", 3, false, 0, u"<zkobject index=2 facet=the_type_label></zkobject>"},
        {u"${-99999999999999999999999}", 10, false, 0, u"<zkobject index=1 facet=the_type_label></zkobject>"},
        {u"${7}", 0, false, 0, u"<zkobject index=0 facet=the_type_label></zkobject>"},
        {u"on ${x}.", 1, false, 0, u"on a plane."},
        {u"${y} ${1a} ${} ${-} ${2", 3, false, 0, u"${y} ${1a} ${} ${-} ${2"},
        {u"no placeholder", 0, false, 0, u"no placeholder"},
    };
    // The message narrows the text to char one character at a time, which keeps it readable
    // because the table's texts are plain ASCII.
    for (const Case& c : cases)
        EXPECT_EQ(de::expandTooltipText(c.text, u"a plane", c.count, c.lastIsNew, c.kind), c.expected)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
}

// Gives each test a fresh document and two ways to look at it: messages, as a program would send
// them, and `state`, the C++ object behind the document, whose sets are read directly. The views,
// strings and menus that the feedback code works on are made by the tests themselves and carry
// specific ids taken from their names.
class Feedback : public iftest::InterfaceTest {
protected:
    // Registers the fake text kit, whose fixed character width makes the tooltip's size
    // predictable and whose `markupOf` lets a test read back the text that was set.
    bool registerBeforeGeometry() override { return iftest::registerFakeTextKit(); }
    // The base class is set up first because the document is built on it. A failed assertion here
    // keeps the test body from running, so the tests use `document` and `state` without checking
    // them.
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        document = makeDocument();
        ASSERT_NE(document, nullptr);
        state = de::documentOf(document);
    }

    // The tooltip view a program gives its documents.
    void addTooltipView() {
        // No pointer to this view is handed to the feedback code. What ties the two together is
        // the document as owner and the specific id "tooltip_view", so both must be in place
        // before a tooltip is shown.
        tooltip = DECreateObject(DE_ID_TVIEW, nullptr, nullptr);
        DESetOwner(tooltip, document);
        text = DECreateObject(DE_ID_TEXT, document, nullptr);
        DESetAttribute(tooltip, DE_ID_IN_TEXT, 1, &text);
        ASSERT_EQ(DEAssignSpecificID(tooltip, DEGetStringIndex(u"tooltip_view", 1)), 1);
    }
    // Creates an object under a specific id and remembers it in `objects` by the same name. The
    // owner is the application unless one is given. The id is returned because a tooltip names its
    // texts by such keys. The check is an EXPECT since gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    int named(int classId, const char16_t* name, sDEObject* owner = nullptr) {
        sDEObject* object = DECreateObject(classId, owner != nullptr ? owner : application, nullptr);
        const int id = DEGetStringIndex(name, 1);
        EXPECT_EQ(DEAssignSpecificID(object, id), 1);
        objects[name] = object;
        return id;
    }
    // The cast is there only because message arguments are passed as a non-const `void*`.
    int string(const char16_t* name, const char16_t* value) {
        const int id = named(DE_ID_STRING, name);
        DEProcessMessage(objects[name], DE_ID_SET_STRING_VALUE, const_cast<char16_t*>(value));
        return id;
    }
    // The fields start at -1 so that a message left unanswered cannot pass for a hidden tooltip,
    // whose width and height are 0.
    DEViewValuesInfo tooltipPlace() {
        DEViewValuesInfo values{-1, -1, -1, -1, false};
        DEProcessMessage(tooltip, DE_ID_GET_VIEW_VALUES, &values);
        return values;
    }
    // The state starts at -1, which differs from 0, the value the tests expect for an item that is
    // shown, enabled and unticked.
    int menuState(const char16_t* name) {
        DEMenuValueInfo info{objects[name], 0, -1};
        EXPECT_EQ(DEProcessMessage(objects[name], DE_ID_GET_MENU_VALUE, &info), 1);
        return info.state;
    }
    // Replaces the content of document set 1, the selection, instead of adding to it: the set is
    // cleared before the insertion. The list is copied because the info takes a non-const array.
    void select(const std::vector<sDEObject*>& selected) {
        DEDocumentSetInfo clear{1, 0, nullptr, nullptr};
        DEProcessMessage(document, DE_ID_CLEAR_DOCUMENT_SET, &clear);
        std::vector<sDEObject*> list = selected;
        DEDocumentSetInfo insert{1, static_cast<int>(list.size()), list.data(), nullptr};
        DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &insert);
    }
    // A right-click on object (picked as kind) sent to the document as a
    // view sends it.
    int rightClick(sDEObject* object, int kind = 1) {
        // The item, the list and the event live on this stack frame and point to one another, so
        // they are valid only until the message returns.
        DEPickInfo item{};
        item.kind = kind;
        item.object = object;
        DEPickList picks{};
        picks.count = 1;
        picks.capacity = 1;
        picks.items = &item;
        DEProcessInputEventInfo event{};
        // The alternate flag below is what makes this click a right-click. The position 40, 30
        // comes back in the popup log, where the test compares x.
        event.type = DE_EVENT_CLICK;
        event.x = 40;
        event.y = 30;
        event.flags = DE_EVENT_FLAG_ALTERNATE;
        event.picks = &picks;
        DEProcessManipulatorInputInfo pmi{&event, nullptr, document, nullptr, 0, nullptr, 0, 0};
        return DEProcessMessage(document, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi);
    }

    sDEObject* document = nullptr;
    de::Document* state = nullptr;
    sDEObject* tooltip = nullptr;
    sDEObject* text = nullptr;
    // Filled by `named`. Looking up a name that was never registered with `[]` adds a null entry
    // and yields a null object, so a misspelt name shows up as a failing message and not as a
    // compile error.
    std::map<std::u16string, sDEObject*> objects;
};

TEST_F(Feedback, TheTooltipShowsItsTextMeasuredAtTheAnchorAndHides) {
    addTooltipView();
    sDEObject* p = iftest::freePoint(document, 0, 0, 0);
    sDEObject* q = iftest::freePoint(document, 1, 0, 0);
    const int textKey = string(u"probe_tooltip_string", u"From ${0} to ${x}");
    const int argumentKey = string(u"probe_argument_string", u"there");
    // `${0}` in the text refers to the first of these. Both are expected in the text's input
    // objects, although the text quotes only one.
    sDEObject* quoted[2] = {p, q};
    de::ConstructionTooltip shown;
    shown.text = textKey;
    shown.argument = argumentKey;
    shown.count = 2;
    shown.objects = quoted;
    shown.x = 100;
    shown.y = 80;
    shown.anchorBottom = true;
    shown.continuesAfter = true;
    // The text and the argument are passed as keys of the named strings and looked up from there.
    // `continuesAfter` adds the ellipsis at the end of the markup.
    de::showConstructionTooltip(*state, shown);
    const std::u16string markup = u"From <zkobject index=0 facet=the_type_label></zkobject> to there&hellip;";
    EXPECT_EQ(iftest::markupOf(text), markup);
    EXPECT_EQ(DEGetAttributeSize(text, DE_ID_IN_OBJECTS), 2);
    // The fake kit measures 7 pixels a character, wrapping at 300; the box
    // keeps two pixels more.
    const int lines = (7 * static_cast<int>(markup.size()) + 299) / 300;
    // The markup has 72 characters, tags included, so it measures 504 pixels. That makes (504 +
    // 299) / 300 = 2 lines, a width of 300 + 2 = 302 and a height of 28. Anchored at the bottom,
    // the box starts at y = 80 - 28 = 52.
    DEViewValuesInfo place = tooltipPlace();
    EXPECT_EQ(place.width, (7 * static_cast<int>(markup.size()) < 300 ? 7.0 * markup.size() : 300.0) + 2);
    EXPECT_EQ(place.height, 14.0 * lines);
    EXPECT_EQ(place.x, 100);
    EXPECT_EQ(place.y, 80 - 14.0 * lines);
    EXPECT_EQ(iftest::fakeTextKit().devices, 0);

    // Anchored at its right edge, the box ends at the anchor.
    shown.anchorRight = true;
    // The new text has no placeholder and gets its ellipsis in front: 13 characters, 91 pixels,
    // one line. The width is 93, so the box starts at x = 100 - 93 = 7, and without the bottom
    // anchor y stays 80.
    shown.anchorBottom = false;
    shown.continuesAfter = false;
    shown.continuesBefore = true;
    shown.text = argumentKey;
    de::showConstructionTooltip(*state, shown);
    EXPECT_EQ(iftest::markupOf(text), u"&hellip;there");
    place = tooltipPlace();
    EXPECT_EQ(place.x, 100 - place.width);
    EXPECT_EQ(place.y, 80);

    // Hiding shrinks the view to nothing and also empties the text's input objects, so a hidden
    // tooltip no longer refers to the points.
    de::hideConstructionTooltip(*state);
    place = tooltipPlace();
    EXPECT_EQ(place.width, 0);
    EXPECT_EQ(place.height, 0);
    EXPECT_EQ(DEGetAttributeSize(text, DE_ID_IN_OBJECTS), 0);
    // A missing text shows nothing.
    de::showConstructionTooltip(*state, de::ConstructionTooltip{});
    EXPECT_EQ(tooltipPlace().width, 0);
    EXPECT_EQ(iftest::markupOf(text), u"");
}

TEST_F(Feedback, FreePointsFlashWhileThereAreUnlockedOnes) {
    sDEObject* p = iftest::freePoint(document, 0, 0, 0);
    sDEObject* q = iftest::freePoint(document, 1, 0, 0);
    iftest::lineThrough(document, p, q);
    int on = 1;
    // The mode off, nothing flashes.
    EXPECT_EQ(DEProcessMessage(document, DE_ID_HILITE_FREE_POINTS, nullptr), 0);
    EXPECT_TRUE(state->sets[4].empty());
    EXPECT_EQ(DEProcessMessage(document, DE_ID_SET_FREE_POINTS_HILITE_MODE, &on), 1);
    // A null argument is answered with -1 and leaves the mode as it was: the next request still
    // flashes.
    EXPECT_EQ(DEProcessMessage(document, DE_ID_SET_FREE_POINTS_HILITE_MODE, nullptr), -1);
    // With q locked, only p may enter set 4. The line is in the document too and must stay out, as
    // it is no free point.
    DESetObjectStateBits(q, DE_STATE_LOCKED, DE_STATE_LOCKED);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_HILITE_FREE_POINTS, nullptr), 1);
    EXPECT_EQ(state->sets[4], (std::set<sDEObject*>{p}));
    DESetObjectStateBits(p, DE_STATE_LOCKED, DE_STATE_LOCKED);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_HILITE_FREE_POINTS, nullptr), 0);
    // The mode reads 0 although no message switched it off: once the last free point is locked,
    // the earlier setting no longer counts.
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_FREE_POINTS_HILITE_MODE, nullptr), 0);
}

TEST_F(Feedback, ARightClickShowsTheMenuWithTheObjectSelectedForItsDuration) {
    named(DE_ID_MENU, u"document_context_menu");
    named(DE_ID_MENU, u"context_lock_menu");
    named(DE_ID_MENU, u"context_unlock_menu");
    sDEObject* p = iftest::freePoint(document, 0, 0, 0);
    sDEObject* q = iftest::freePoint(document, 1, 0, 0);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS, nullptr), 8);
    EXPECT_EQ(rightClick(p), 1);
    // An ASSERT, because the lines below index the first entry.
    ASSERT_EQ(iftest::windowLog().popups.size(), 1u);
    EXPECT_EQ(iftest::windowLog().popups[0].menu, objects[u"document_context_menu"]);
    // The log holds the number of selected objects at the moment the menu opened. It is 1 there,
    // while set 1 is empty again after the click, so p was selected only as long as the menu was
    // up.
    EXPECT_EQ(iftest::windowLog().popups[0].selectedObjects, 1);
    EXPECT_EQ(iftest::windowLog().popups[0].x, 40);
    EXPECT_TRUE(state->sets[1].empty());
    // Inside an existing selection the selection stays.
    select({p, q});
    EXPECT_EQ(rightClick(q), 1);
    EXPECT_EQ(iftest::windowLog().popups.back().selectedObjects, 2);
    EXPECT_EQ(state->sets[1], (std::set<sDEObject*>{p, q}));
    // Nothing under the pointer that a menu is for: no menu.
    EXPECT_EQ(rightClick(p, 30), 0);
    EXPECT_EQ(iftest::windowLog().popups.size(), 2u);
}

TEST_F(Feedback, TheLockItemsFollowTheSelectionsLockCounts) {
    named(DE_ID_MENU, u"context_lock_menu");
    named(DE_ID_MENU, u"context_unlock_menu");
    sDEObject* p = iftest::freePoint(document, 0, 0, 0);
    sDEObject* q = iftest::freePoint(document, 1, 0, 0);
    sDEObject* line = iftest::lineThrough(document, p, q);
    DESetObjectStateBits(q, DE_STATE_LOCKED, DE_STATE_LOCKED);
    struct Case {
        const char* what;
        std::vector<sDEObject*> selected;
        int lock, unlock;
    };
    // The line counts as neither locked nor unlocked. One unlocked point is enough to offer
    // locking, even with q locked beside it; unlocking is offered only when the lockable objects
    // are all locked. In each row one item is hidden and the other shown, and with nothing
    // lockable the shown one is the disabled lock item.
    const Case cases[] = {
        {"nothing lockable", {line}, DE_MENU_DISABLED, DE_MENU_HIDDEN},
        {"some unlocked", {p, q, line}, 0, DE_MENU_HIDDEN},
        {"all locked", {q, line}, DE_MENU_HIDDEN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        select(c.selected);
        de::updateContextMenu(*state, 1);
        EXPECT_EQ(menuState(u"context_lock_menu"), c.lock);
        EXPECT_EQ(menuState(u"context_unlock_menu"), c.unlock);
    }
}

TEST_F(Feedback, TheStyleAndPrecisionItemsShowWhatTheSelectionHas) {
    for (const char16_t* name :
         {u"context_lock_menu", u"context_unlock_menu", u"style_point_style_menu", u"style_surface_style_menu",
          u"style_point_color_menu", u"numerical_precision_menu", u"context_allow_approx_menu",
          u"context_center_current_view_on_selection_menu"})
        named(DE_ID_MENU, name);
    // The choices of the point style menu and of the precision menu.
    sDEObject* sphere = ovxtest::makeInt(application, 1);
    // A choice is a pair: the value object "sphere_point_style" and the menu item of the same name
    // with "_menu" added. The item expected to be ticked is the one whose value object the
    // selection uses.
    DEAssignSpecificID(sphere, DEGetStringIndex(u"sphere_point_style", 1));
    sDEObject* cube = ovxtest::makeInt(application, 2);
    DEAssignSpecificID(cube, DEGetStringIndex(u"cube_point_style", 1));
    named(DE_ID_MENU, u"sphere_point_style_menu");
    named(DE_ID_MENU, u"cube_point_style_menu");
    sDEObject* choices[2] = {objects[u"sphere_point_style_menu"], objects[u"cube_point_style_menu"]};
    DESetAttribute(objects[u"style_point_style_menu"], DE_ID_SUBMENUS, 2, choices);
    named(DE_ID_MENU, u"2_numerical_precision_menu");
    named(DE_ID_MENU, u"3_numerical_precision_menu");
    sDEObject* precisions[2] = {objects[u"2_numerical_precision_menu"], objects[u"3_numerical_precision_menu"]};
    DESetAttribute(objects[u"numerical_precision_menu"], DE_ID_SUBMENUS, 2, precisions);
    // Only precision 3 gets a value object here. The item for 2 has none and is expected to stay
    // unticked.
    DEAssignSpecificID(ovxtest::makeInt(application, 3), DEGetStringIndex(u"3_numerical_precision", 1));

    sDEObject* p = iftest::freePoint(document, 0, 0, 0);
    DEGraphicAttributesInfo style{};
    // The mask tells which fields of the info are meant, so the zeroed rest of the structure does
    // not count as attributes to set.
    style.mask = DE_GA_POINT_STYLE;
    style.pointStyle = cube;
    DEProcessMessage(p, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &style);
    select({p});
    de::updateContextMenu(*state, 1);
    EXPECT_EQ(menuState(u"style_point_style_menu"), 0);
    EXPECT_EQ(menuState(u"cube_point_style_menu"), DE_MENU_CHECKED);
    EXPECT_EQ(menuState(u"sphere_point_style_menu"), 0);
    // A point has no surface and shows no number, so the surface style, precision and
    // approximation items are hidden, not just disabled.
    EXPECT_EQ(menuState(u"style_surface_style_menu"), DE_MENU_HIDDEN);
    EXPECT_EQ(menuState(u"numerical_precision_menu"), DE_MENU_HIDDEN);
    EXPECT_EQ(menuState(u"context_allow_approx_menu"), DE_MENU_HIDDEN);
    EXPECT_EQ(menuState(u"context_center_current_view_on_selection_menu"), DE_MENU_DISABLED);

    // A label showing a number with precision 3, approximations allowed.
    sDEObject* label = iftest::labelOf(document, p, u"<zkobject index=0 facet=coords precision=3 approx=1></zkobject>");
    select({label});
    de::updateContextMenu(*state, 1);
    EXPECT_EQ(menuState(u"numerical_precision_menu"), 0);
    EXPECT_EQ(menuState(u"3_numerical_precision_menu"), DE_MENU_CHECKED);
    EXPECT_EQ(menuState(u"2_numerical_precision_menu"), 0);
    EXPECT_EQ(menuState(u"context_allow_approx_menu"), DE_MENU_CHECKED);
}

TEST_F(Feedback, TheApproximationItemFlipsWhatTheSelectedNumbersAllowInOneStep) {
    named(DE_ID_MENU, u"context_allow_approx_menu");
    sDEObject* p = iftest::freePoint(document, 0, 0, 0);
    sDEObject* allowing = iftest::labelOf(document, p, u"<zkobject index=0 facet=coords precision=3 approx=1></zkobject>");
    sDEObject* exact = iftest::labelOf(document, p, u"<zkobject index=0 facet=coords precision=3 approx=0></zkobject>");
    const auto allows = [](sDEObject* label) {
        // The answer is written into the first element. It starts at -7 so that a value left
        // unwritten matches neither 0 nor 1.
        int record[2] = {-7, 0};
        EXPECT_EQ(DEProcessMessage(label, DE_ID_GET_NUMBER_ALLOW_APPROX, record), 1);
        return record[0];
    };
    const auto steps = [this] {
        DEOperateDocumentStackInfo size{1, 0};
        return DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &size);
    };
    // Sends the document the notification of a chosen item directly, without opening a menu. The
    // answer is 1 when numbers were changed and 0 when there were none.
    const auto choose = [this] {
        DEMenuActivationInfo info{objects[u"context_allow_approx_menu"], 0};
        return DEProcessMessage(document, DE_ID_NOTIFY_MENU_ACTIVATED, &info);
    };
    DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
    // The later checks compare with this count, taken after the mark, so the steps that building
    // the figure may have left do not matter.
    const int before = steps();
    // No selected number: nothing to set, no step.
    select({p});
    EXPECT_EQ(choose(), 0);
    EXPECT_EQ(steps(), before);

    // Allowed: the command forbids, unticks the item and records one step;
    // chosen again it allows.
    select({allowing});
    de::updateContextMenu(*state, 1);
    EXPECT_EQ(menuState(u"context_allow_approx_menu"), DE_MENU_CHECKED);
    EXPECT_EQ(choose(), 1);
    EXPECT_EQ(allows(allowing), 0);
    // No `updateContextMenu` runs between the choice and this check, so the command itself must
    // refresh the tick. The next choice depends on it, since it flips what the item shows.
    EXPECT_EQ(menuState(u"context_allow_approx_menu"), 0);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(choose(), 1);
    EXPECT_EQ(allows(allowing), 1);
    EXPECT_EQ(menuState(u"context_allow_approx_menu"), DE_MENU_CHECKED);
    EXPECT_EQ(steps(), before + 2);

    // Numbers that disagree show the item unticked: choosing it allows both.
    select({allowing, exact});
    de::updateContextMenu(*state, 1);
    EXPECT_EQ(menuState(u"context_allow_approx_menu"), 0);
    // An unticked item means the command allows. The label that already allowed keeps its 1 and
    // the exact one goes from 0 to 1, after which the two agree and the item is ticked.
    EXPECT_EQ(choose(), 1);
    EXPECT_EQ(allows(allowing), 1);
    EXPECT_EQ(allows(exact), 1);
    EXPECT_EQ(menuState(u"context_allow_approx_menu"), DE_MENU_CHECKED);
}

TEST_F(Feedback, AContextCommandDestroyingTheObjectLeavesNoDanglingSelection) {
    named(DE_ID_MENU, u"document_context_menu");
    named(DE_ID_MENU, u"context_lock_menu");
    named(DE_ID_MENU, u"context_unlock_menu");
    sDEObject* p = iftest::freePoint(document, 0, 0, 0);
    // The command chosen deletes the point while the menu is open.
    struct Deleter {
        static int proc(sDEObject* object, int message, void* argument) {
            if (message == DE_ID_POPUP_CONTEXT_MENU) {
                sDEObject* doc = DEGetOwner(object);
                de::Document* d = de::documentOf(doc);
                // While the menu is open, `contextSelected` names the object that the right-click
                // selected for its duration. This is the pointer that must not outlive the object.
                sDEObject* victim = d->contextSelected;
                if (victim != nullptr) {
                    // The relation goes first, because it is found through the point and so has to
                    // be asked for while the point still exists.
                    DEDestroyObject(DEGetControllingRelation(victim));
                    DEDestroyObject(victim);
                }
                return 1;
            }
            // Every message other than the popup goes to the fixture's window procedure, so the
            // replacement behaves like the usual window.
            return iftest::documentWindowProc(object, message, argument);
        }
    };
    ASSERT_GT(DERegisterClass(9160, DE_ID_DOCUMENT_WINDOW, 0, &Deleter::proc), 0);
    // The document's own window is removed before one of the new class is created with the
    // document as its owner, so that the popup message reaches `Deleter`.
    DEDestroyObject(state->window);
    ASSERT_NE(DECreateObject(9160, document, nullptr), nullptr);
    EXPECT_EQ(rightClick(p), 1);
    // The click still counts as handled, yet the code that ran after the menu closed must find p
    // gone: both the pointer and set 1 have to be empty, with no attempt to deselect a destroyed
    // object.
    EXPECT_EQ(state->contextSelected, nullptr);
    EXPECT_TRUE(state->sets[1].empty());
}

}  // namespace

}  // namespace feedback_test
