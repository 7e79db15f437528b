// The trace items of the edit and context menus: clearing the selected
// traces, setting their size from the program's settings, and the states of
// the size items.
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DESettings.h>

#include <string>
#include <vector>

#include "ClipboardScene.h"

namespace tracemenus_test {

namespace {

using cliptest::ClipboardScene;

// A free point traced with three copies read from the file (the relation's
// first operate adds the point's place), and a second trace of size 50.
const std::string kTracedFigure = R"(
  <point3><id>%1</id></point3>
  <free_point_in_space3><id>%11</id><position>(1,0,0,1)</position><out_point>%1</out_point></free_point_in_space3>
  <trace3><id>%5</id><class_name>point3</class_name><size>250</size><value>(1,0,0,1)(2,0,0,1)(3,0,0,1)</value></trace3>
  <trace_of_object3><id>%15</id><in_object>%1</in_object><out_trace>%5</out_trace></trace_of_object3>
  <trace3><id>%6</id><class_name>point3</class_name><size>50</size></trace3>
  <trace_of_object3><id>%16</id><in_object>%1</in_object><out_trace>%6</out_trace></trace_of_object3>)";

// The order matches the sizes listed in SetUp, from smallest to biggest. Each name ends in the
// five characters "_menu", which SetUp cuts off to get the name of the matching setting, so a new
// item must keep that ending.
const char16_t* const kSizeItems[] = {u"trace_size_smallest_menu", u"trace_size_small_menu",
                                      u"trace_size_normal_menu", u"trace_size_big_menu",
                                      u"trace_size_biggest_menu"};

// Every test starts from the same opened figure with known size settings. The tests select
// members, activate menu items by name, then compare the traces and the number of undo steps with
// the state recorded at the end of SetUp.
class TraceMenus : public ClipboardScene {
protected:
    void SetUp() override {
        ClipboardScene::SetUp();
        const int sizes[] = {10, 50, 250, 1000, 5000};
        for (int i = 0; i < 5; ++i) {
            std::u16string key = u"app_settings/";
            const std::u16string item = kSizeItems[i];
            // Dropping the last five characters turns the item into its setting:
            // "trace_size_smallest_menu" has 24 characters, the first 19 give
            // "app_settings/trace_size_smallest", and that key gets 10.
            key += item.substr(0, item.size() - 5);
            setting(key, sizes[i]);
        }
        document = openDocument(kTracedFigure);
        ASSERT_NE(document, nullptr);
        // The negative numbers pick the members that the figure text calls %5, %6 and %1.
        trace = member(document, -5);
        other = member(document, -6);
        point = member(document, -1);
        // Three saved copies and the one added on opening make 4. The later checks for 4 rely on
        // this start.
        ASSERT_EQ(filled(trace), 4);
        // Taken last, so that steps made while opening the figure do not count in newSteps.
        steps = undoSteps(document);
    }
    // Values are stored as given, even 1 or 2000000; the limits only show when a size item is
    // activated. A failed assertion here leaves this helper but does not stop the calling test by
    // itself.
    void setting(const std::u16string& key, int value) {
        DESettingsIntValueInfo info{key.c_str(), value};
        ASSERT_EQ(DEProcessMessage(program, DE_ID_SET_SETTINGS_INT_VALUE, &info), 1);
    }
    // The copies a trace holds: the points of its saved value.
    static int filled(sDEObject* t) {
        // Counts the opening brackets between the value tags of the trace's saved text, so
        // "(1,0,0,1)(2,0,0,1)" gives 2. A trace saved without a value counts as 0.
        const std::string text = documentText(t);
        const std::size_t start = text.find("<value>");
        if (start == std::string::npos) return 0;
        const std::size_t end = text.find("</value>", start);
        int n = 0;
        for (std::size_t i = start; i < end; ++i) n += text[i] == '(';
        return n;
    }
    static int size(sDEObject* t) { return DEProcessMessage(t, DE_ID_GET_SIZE_TRACE3, nullptr); }
    // Undo steps added since SetUp, not since the previous check: a test that expects one step
    // after each of two actions must compare with 1 and then 2.
    int newSteps() { return undoSteps(document) - steps; }

    sDEObject* document = nullptr;
    sDEObject *trace = nullptr, *other = nullptr, *point = nullptr;
    int steps = 0;
};

// The first activation shows that an answer of 1 does not mean something changed: with only a
// point selected no undo step appears. With a mixed selection the trace loses its copies but keeps
// its size of 250, all in one step.
TEST_F(TraceMenus, ClearingEmptiesTheSelectedTracesAndUndoBringsTheCopiesBack) {
    select(document, {point});
    EXPECT_EQ(activate(document, u"edit_clear_trace_menu"), 1);
    EXPECT_EQ(newSteps(), 0) << "no trace selected";

    select(document, {trace, point});
    EXPECT_EQ(activate(document, u"edit_clear_trace_menu"), 1);
    EXPECT_EQ(filled(trace), 0);
    EXPECT_EQ(size(trace), 250);
    EXPECT_EQ(newSteps(), 1);
    DEOperateDocumentStackInfo undo{1, 1};
    ASSERT_GE(DEProcessMessage(document, DE_ID_OPERATE_DOCUMENT_STACK, &undo), 0);
    // Fetched again by its number, so the check after the undo does not depend on the old pointer.
    trace = member(document, -5);
    EXPECT_EQ(filled(trace), 4);
}

TEST_F(TraceMenus, ASizeItemResizesTheSelectedTracesAndIsChecked) {
    select(document, {trace});
    EXPECT_EQ(activate(document, u"trace_size_smallest_menu"), 1);
    EXPECT_EQ(size(trace), 10);
    EXPECT_EQ(filled(trace), 4);
    EXPECT_EQ(newSteps(), 1);
    // Only the item whose setting equals the trace's new size of 10 is checked; the other four
    // report 0.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stateOf(document, kSizeItems[i]), i == 0 ? DE_MENU_CHECKED : 0) << i;
    EXPECT_EQ(stateOf(document, u"context_trace_size_menu"), 0);

    // Traces of two sizes leave the items as the menu holds them.
    select(document, {trace, other});
    // The last argument is the state the item has beforehand. The selected traces now have sizes
    // 10 and 50, so a checked item stays checked and, below, an unchecked one stays unchecked.
    EXPECT_EQ(stateOf(document, u"trace_size_small_menu", DE_MENU_CHECKED), DE_MENU_CHECKED);
    EXPECT_EQ(stateOf(document, u"trace_size_big_menu", 0), 0);
    // Without traces the items are grayed and hidden.
    select(document, {point});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stateOf(document, kSizeItems[i]), 9) << i;
    EXPECT_EQ(stateOf(document, u"context_trace_size_menu"), 9);
}

TEST_F(TraceMenus, SizeSettingsBelowTwoOrBeyondTheCapChangeNothing) {
    select(document, {trace});
    setting(u"app_settings/trace_size_small", 1);
    EXPECT_EQ(activate(document, u"trace_size_small_menu"), 0);
    setting(u"app_settings/trace_size_big", 2000000);
    // Too small a setting answers 0, but one beyond the cap answers 1 and still resizes nothing.
    // The size and the undo steps have to be checked as well as the answer.
    EXPECT_EQ(activate(document, u"trace_size_big_menu"), 1);
    EXPECT_EQ(size(trace), 250);
    EXPECT_EQ(newSteps(), 0);
}

}  // namespace

}  // namespace tracemenus_test
