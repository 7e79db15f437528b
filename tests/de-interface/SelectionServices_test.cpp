// The document's services over its selection: the precision numbers agree
// on, the net the net commands act on, the lock counts of the merged
// attributes, and the coordinates editor reading the selected point (also
// through its coordinates label), moving it, or making a new free point.
#include <gtest/gtest.h>
#include <ovxbase/DEGraphicObject.h>
#include <ovxgeometry3/DEValues3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEDocuments.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <limits>
#include <vector>

#include <ovxbase/DELabels.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

#include "BaseObjects.h"
#include "FakeTextKit.h"
#include "InterfaceSupport.h"
#include "SelectionMove.h"
#include "FigureBuilders.h"
#include "InterfaceFixture.h"

namespace selectionservices_test {

namespace {

// Gives a test a document with a layer and an active page, and drives it through messages. The
// document's sets are addressed by index: 1 is the selection that select() fills, and 4 is the set
// in which a newly made point is looked for. Tests that read computed positions build their
// objects first and then call settle().
class SelectionServices : public iftest::InterfaceTest {
protected:
    bool registerBeforeGeometry() override { return iftest::registerFakeTextKit(); }
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        document = makeDocument();
        ASSERT_NE(document, nullptr);
        // The layer is an integer object that gets the id of the string "default_layer". It is
        // kept in a field because a point made from coordinates must later show this very object
        // as its first graphic layer.
        layer = ovxtest::makeInt(document, 1);
        ASSERT_EQ(DEAssignSpecificID(layer, DEGetStringIndex(u"default_layer", 1)), 1);
        sDEObject* page = DECreateObject(DE_ID_PAGE, document, nullptr);
        DESetAttribute(document, DE_ID_ACTIVE_PAGE, 1, &page);
        // This comes last, once the layer and the page are in place. Tests then count undo steps
        // from here: after two points and a line are built directly, the first coordinate edit is
        // still expected to be step 1.
        ASSERT_GE(DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr), 0);
    }

    // A new selection, of which the application tells the document back.
    void select(const std::vector<sDEObject*>& objects) {
        // The old selection is cleared first, because inserting would otherwise add to it. With an
        // empty list the insert carries a count of 0, so select({}) leaves nothing selected. The
        // notification goes last, since it is what makes the document look at the finished
        // selection.
        DEDocumentSetInfo clear{1, 0, nullptr, nullptr};
        DEProcessMessage(document, DE_ID_CLEAR_DOCUMENT_SET, &clear);
        std::vector<sDEObject*> list(objects);
        DEDocumentSetInfo insert{1, static_cast<int>(list.size()), list.data(), nullptr};
        DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &insert);
        DEProcessMessage(document, DE_ID_NOTIFY_SELECTION_CHANGED, nullptr);
    }
    // The figure computes.
    void settle() {
        // The order matters: members get their ids, the document queues its tasks, and only then
        // are the queued tasks run.
        DEAssignIDToMembers(document);
        DEProcessMessage(document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
        DEProcessTasks(0);
    }
    std::vector<sDEObject*> set(int index) {
        // The message gets no list to fill. It hands the members one by one to the enumerator,
        // whose user pointer is the vector, so the result keeps the order in which the document
        // walks the set.
        std::vector<sDEObject*> objects;
        DEObjectEnumerator collect{[](void* user, void* item) {
                                       static_cast<std::vector<sDEObject*>*>(user)->push_back(
                                           static_cast<sDEObject*>(item));
                                   },
                                   &objects};
        DEDocumentSetInfo info{index, 0, nullptr, &collect};
        DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET, &info);
        return objects;
    }
    sDEObject* labelOf(sDEObject* point, const char16_t* markup, bool coordinates = false) {
        return iftest::labelOf(document, point, markup, coordinates);
    }
    int count(int classId) {
        // The callback does nothing, because the number of matches is the return value.
        DEObjectEnumerator none{[](void*, void*) {}, nullptr};
        return DEGetMembersMatchingClass(document, classId, &none);
    }
    int undoSteps() {
        DEOperateDocumentStackInfo size{1, 0};
        // The number of steps is the message's own answer, not a field read back from the struct.
        return DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &size);
    }
    static std::array<double, 3> position(sDEObject* point) {
        // Starting from NAN means that a coordinate left unwritten compares unequal to anything
        // expected. The answer is checked with EXPECT, as ASSERT cannot be used in a function that
        // returns a value.
        std::array<double, 3> xyz{NAN, NAN, NAN};
        EXPECT_EQ(DEProcessMessage(point, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz.data()), 1);
        return xyz;
    }
    int edit(bool newPoint, double x, double y, double z) {
        // The answer is passed on unchanged: the tests expect 1 for an accepted edit and -1 for a
        // refused one.
        DEEditionCoordinatesInfo info{newPoint, x, y, z};
        return DEProcessMessage(document, DE_ID_SET_EDITION_COORDINATES, &info);
    }

    sDEObject* document = nullptr;
    sDEObject* layer = nullptr;
};

TEST_F(SelectionServices, SelectedNumbersAgreeOnAPrecisionOrAnswerMinusOne) {
    sDEObject* p = iftest::freePoint(document, 0, 0, 0);
    sDEObject* two = labelOf(p, u"<zkobject index=0 facet=coords precision=2 approx=1></zkobject>");
    sDEObject* three = labelOf(p, u"<zkobject index=0 facet=coords precision=3 approx=1></zkobject>");
    sDEObject* alsoTwo = labelOf(p, u"<zkobject index=0 facet=coords precision=2 approx=0></zkobject>");
    int value = 7;
    select({p});
    // The point has three number labels but is no number itself, and selecting it does not bring
    // its labels in, so the answer is 0.
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_SELECTION_NUMERICAL_PRECISION, &value), 0);
    // The two labels differ in approx but share precision 2, so they agree. The point among them
    // does not disturb the result.
    select({two, alsoTwo, p});
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_SELECTION_NUMERICAL_PRECISION, &value), 1);
    EXPECT_EQ(value, 2);
    select({two, three});
    // Precisions 2 and 3 disagree. The message still answers 1 and reports the disagreement as -1
    // in the value, whereas a null argument makes the answer itself -1.
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_SELECTION_NUMERICAL_PRECISION, &value), 1);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_SELECTION_NUMERICAL_PRECISION, nullptr), -1);
    // Setting reaches every selected number.
    int five = 5;
    // The selection is still the pair with precisions 2 and 3. Reading 5 afterwards therefore
    // needs both labels to have changed; with just one changed, the value would be -1 again.
    EXPECT_EQ(DEProcessMessage(document, DE_ID_SET_SELECTION_NUMERICAL_PRECISION, &five), 1);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_SELECTION_NUMERICAL_PRECISION, &value), 1);
    EXPECT_EQ(value, 5);
}

TEST_F(SelectionServices, TheTargetNetIsTheOnlyFoldedNetOrTheOnlySelectedOne) {
    auto net = [&](int type) {
        sDEObject* object = DECreateObject(DE_ID_POLYNET3, document, nullptr);
        DEPolynet3Info info{type, nullptr, 0};
        DEProcessMessage(object, DE_ID_SET_POLYNET3_INFO, &info);
        return object;
    };
    auto target = [&] {
        // The result starts as null, so the check ties the two outputs together: 1 comes with an
        // object and 0 comes without one.
        DEObjectResultInfo result{nullptr};
        const int answer = DEProcessMessage(document, DE_ID_GET_TARGET_NET, &result);
        EXPECT_EQ(answer, result.object != nullptr ? 1 : 0);
        return result.object;
    };
    // Type 6 is the folded kind here. One such net is the target without being selected, a second
    // makes the choice ambiguous, selecting one of them settles it, and selecting both makes it
    // ambiguous again.
    sDEObject* first = net(6);
    net(4);  // not a folded net
    EXPECT_EQ(target(), first);
    sDEObject* second = net(6);
    EXPECT_EQ(target(), nullptr);
    select({second});
    EXPECT_EQ(target(), second);
    select({first, second});
    EXPECT_EQ(target(), nullptr);
}

TEST_F(SelectionServices, TheMergedAttributesCountTheLockableSelectedObjects) {
    sDEObject* p = iftest::freePoint(document, 0, 0, 0);
    sDEObject* q = iftest::freePoint(document, 1, 0, 0);
    sDEObject* line = iftest::lineThrough(document, p, q);
    DEGraphicAttributesInfo merged{};
    // With nothing selected there is nothing to merge, and the answer is 0.
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &merged), 0);
    // Of the three objects selected next, p counts as unlocked and q as locked, while the line
    // enters neither count. The two counts therefore add up to 2, not 3.
    DESetObjectStateBits(q, DE_STATE_LOCKED, DE_STATE_LOCKED);
    select({p, q, line});
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &merged), 1);
    // The line's relation does not let it be locked.
    EXPECT_EQ(merged.selectedUnlockedCount, 1);
    EXPECT_EQ(merged.selectedLockedCount, 1);
}

TEST_F(SelectionServices, TheCoordinatesEditorReadsThePointItsLabelOrANewPoint) {
    sDEObject* p = iftest::freePoint(document, 1, 2, 3);
    sDEObject* q = iftest::freePoint(document, 4, 5, 6);
    sDEObject* line = iftest::lineThrough(document, p, q);
    settle();
    // The last argument separates the two labels: this one is built as a coordinates label and
    // leads the editor to p, while the plain label of q leads to no point.
    sDEObject* coordinates = labelOf(p, u"<zkobject index=0 facet=coords></zkobject>", true);
    sDEObject* name = labelOf(q, u"Q");
    sDEObject* window = DECreateObject(DE_ID_REAL, document, nullptr);
    // The document finds the window through this log, so it has to be set before the first
    // select() of the loop for the links to be made.
    iftest::windowLog().coordinatesWindow = window;
    struct Case {
        const char* what;
        std::vector<sDEObject*> selected;
        int answer;
        bool newPoint;
        std::array<double, 3> xyz;
        sDEObject* observed;  // what the coordinates window observes
    };
    // What the window observes does not depend on whether the editor can read it: a name label or
    // a line is observed although the answer is -1. Two selected points leave the window with no
    // subject.
    const Case cases[] = {
        {"nothing", {}, 1, true, {0, 0, 0}, nullptr},
        {"a point", {p}, 1, false, {1, 2, 3}, p},
        {"its coordinates label", {coordinates}, 1, false, {1, 2, 3}, p},
        {"a name label", {name}, -1, false, {0, 0, 0}, name},
        {"a line", {line}, -1, false, {0, 0, 0}, line},
        {"two points", {p, q}, -1, false, {0, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        select(c.selected);
        // The fields start out wrong on purpose: newPoint is the opposite of what is expected and
        // the coordinates are -9. For the empty selection it goes in as false and must come back
        // as true with 0, 0, 0, so an unwritten field shows up.
        DEEditionCoordinatesInfo info{!c.newPoint, -9, -9, -9};
        EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_EDITION_COORDINATES, &info), c.answer);
        if (c.answer == 1) {
            EXPECT_EQ(info.newPoint, c.newPoint);
            EXPECT_EQ((std::array<double, 3>{info.x, info.y, info.z}), c.xyz);
        }
        // Selecting linked the window to the object shown.
        std::vector<sDEObject*> subjects;
        DEObjectEnumerator collect{[](void* user, void* item) {
                                       static_cast<std::vector<sDEObject*>*>(user)->push_back(
                                           static_cast<sDEObject*>(item));
                                   },
                                   &subjects};
        DEGetMatchingSubjects(window, 1, 0, &collect);
        // The comparison is with the whole list, so a link left over from the previous case would
        // fail it as well.
        EXPECT_EQ(subjects, c.observed != nullptr ? std::vector<sDEObject*>{c.observed} : std::vector<sDEObject*>{});
    }
    // The selections below are made without a window to link.
    iftest::windowLog().coordinatesWindow = nullptr;

    // The coordinates are accepted within the bound, by the selected point
    // or, with nothing selected, for a new point.
    for (const std::vector<sDEObject*>& selected : {std::vector<sDEObject*>{}, std::vector<sDEObject*>{p}}) {
        select(selected);
        // The bound is inclusive, as 1000 and -1000 are accepted. One coordinate beyond it, here y
        // = 1000.5, is enough to refuse the whole triple.
        double inside[3] = {1000, -1000, 0.5}, outside[3] = {0, 1000.5, 0};
        EXPECT_EQ(DEProcessMessage(document, DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_VALUES, inside), 1)
            << selected.size();
        EXPECT_EQ(DEProcessMessage(document, DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_VALUES, outside), 0)
            << selected.size();
    }
}

TEST_F(SelectionServices, SettingCoordinatesMovesThePointOrMakesOneFreeSelectedAndFlashing) {
    sDEObject* p = iftest::freePoint(document, 1, 2, 3);
    sDEObject* q = iftest::freePoint(document, 4, 5, 6);
    sDEObject* line = iftest::lineThrough(document, p, q);
    settle();
    // The baseline is 2, from p and q. The refused edits below must leave it unchanged.
    const int points = count(DE_ID_POINT3);

    select({p});
    EXPECT_EQ(edit(false, 7, 8, 9), 1);
    EXPECT_EQ(position(p), (std::array<double, 3>{7, 8, 9}));
    EXPECT_EQ(undoSteps(), 1);
    // A new point is refused while a point is the target, and a point that
    // is not finite is no point.
    EXPECT_EQ(edit(true, 1, 1, 1), -1);
    select({});
    EXPECT_EQ(edit(true, NAN, 0, 0), -1);
    EXPECT_EQ(edit(true, 0, std::numeric_limits<double>::infinity(), 0), -1);
    // A refused edit leaves no trace: no point, no free point relation without its point, and no
    // undo step.
    EXPECT_EQ(count(DE_ID_POINT3), points);
    EXPECT_EQ(count(DE_ID_FREE_POINT_IN_SPACE3), points);
    EXPECT_EQ(undoSteps(), 1);

    // Without a target a point is made, whatever else is selected.
    for (const std::vector<sDEObject*>& before : {std::vector<sDEObject*>{}, std::vector<sDEObject*>{line}}) {
        select(before);
        // The steps are read again in each round, because the round before has added one.
        const int steps = undoSteps();
        EXPECT_EQ(edit(true, 2, 3, 4), 1);
        std::vector<sDEObject*> selected = set(1);
        // The new point joins the selection instead of replacing it. With the line selected
        // before, the set grows from 1 to 2, and taking the line out leaves the new point at the
        // front whatever the order was.
        ASSERT_EQ(selected.size(), before.size() + 1);
        if (!before.empty()) selected.erase(std::find(selected.begin(), selected.end(), line));
        sDEObject* made = selected.front();
        EXPECT_GT(DEIsA(made, DE_ID_POINT3), 0);
        EXPECT_GT(DEIsA(DEGetControllingRelation(made), DE_ID_FREE_POINT_IN_SPACE3), 0);
        EXPECT_EQ(position(made), (std::array<double, 3>{2, 3, 4}));
        EXPECT_EQ(set(4), (std::vector<sDEObject*>{made}));
        EXPECT_EQ(DEGetAttributeElement(made, DE_ID_GRAPHIC_LAYERS, 0), layer);
        // settle() has not run since the edit, so this is the id the edit itself left on the
        // point.
        EXPECT_LT(DEGetID(made), 0);
        EXPECT_EQ(undoSteps(), steps + 1);
        // Set 4 is emptied so that the next round finds just its own point there.
        DEDocumentSetInfo clear{4, 0, nullptr, nullptr};
        DEProcessMessage(document, DE_ID_CLEAR_DOCUMENT_SET, &clear);
    }
    // One point was made in each of the two rounds, so 2 becomes 4.
    EXPECT_EQ(count(DE_ID_POINT3), points + 2);
}

// The document as its file holds it.
std::string savedBytes(sDEObject* document, const std::string& path) {
    // The tree belongs to this function and is destroyed once it is written. The file stays on
    // disk for the caller to remove.
    sDETreeRep* tree = DESerializeObject(document);
    EXPECT_NE(tree, nullptr);
    // Each byte of the path becomes one UTF-16 unit, which is right for ASCII paths such as the
    // ones used here.
    const std::u16string wide(path.begin(), path.end());
    EXPECT_GT(DESerializeTreeRepToLocalFile(tree, wide.c_str()), 0);
    DEDestroyTreeRep(tree);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST_F(SelectionServices, PointsSetByCoordinatesThenMovedTogetherSaveTheSameBytesAfterReading) {
    // The values are chosen to be hard to save exactly: fractions with no finite binary form, and
    // magnitudes from 1e-9 to 1e9 in one point.
    const double places[3][3] = {{2, 3, 4}, {0.1, 0.2, 0.3}, {1e-9, 1e9, -7.0 / 3}};
    std::vector<sDEObject*> points;
    for (const auto& xyz : places) {
        // Clearing first is required, as a new point is refused while a point is selected. It also
        // makes the new point the sole member of the selection, so front() is that point.
        select({});
        ASSERT_EQ(edit(true, xyz[0], xyz[1], xyz[2]), 1);
        points.push_back(set(1).front());
    }
    // The three move together, grabbed at the first one, by a ray straight
    // down moved from above (2, 3) to above (3, 2).
    select(points);
    de::ObjectSet group;
    for (sDEObject* point : points) group.insert(point);
    DEPickList picks{};
    picks.hasRay = true;
    picks.rayDirection[2] = -1;
    DEProcessInputEventInfo event{};
    // The event points to the picks and the manipulator input points to the event, so changing
    // those two in the loop is enough for the next call to see the new ray.
    event.picks = &picks;
    DEProcessManipulatorInputInfo pmi{&event, nullptr, document, nullptr, 0, nullptr, 0, 0};
    de::SelectionMove move;
    // The last place is repeated, so the drag ends where its last move left it and the end adds no
    // distance.
    const double path[][2] = {{2, 3}, {2.5, 2.5}, {3, 2}, {3, 2}};
    const int types[] = {DE_EVENT_DRAG_START, DE_EVENT_DRAG_MOVE, DE_EVENT_DRAG_MOVE, DE_EVENT_DRAG_END};
    for (int i = 0; i < 4; ++i) {
        picks.rayOrigin[0] = path[i][0];
        picks.rayOrigin[1] = path[i][1];
        picks.rayOrigin[2] = 10;
        event.type = types[i];
        // The calls share the state in move and run as one begin, two steps and one end.
        const bool ok = i == 0   ? de::beginSelectionMove(group.get(), points[0], move, &pmi)
                        : i == 3 ? de::endSelectionMove(&pmi, move)
                                 : de::moveSelectionStep(group.get(), move, &pmi);
        ASSERT_TRUE(ok) << "step " << i;
        DEProcessTasks(0);
    }
    // Each moved by (1, -1, 0).
    for (int i = 0; i < 3; ++i) {
        const std::array<double, 3> moved = position(points[static_cast<std::size_t>(i)]);
        // The tolerance grows with the value: 1e9 moves to 999999999 and may be off by about
        // 0.001, while the coordinate near 1e-9 may be off by about 1e-12.
        const double expected[3] = {places[i][0] + 1, places[i][1] - 1, places[i][2]};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(moved[k], expected[k], 1e-12 * (1 + std::fabs(expected[k]))) << i << " " << k;
    }

    // The process id keeps test processes running at the same time from writing to the same files.
    const std::string base = "/tmp/ovx-selection-" + std::to_string(getpid());
    const std::string first = savedBytes(document, base + "-1.ovx");
    sDETreeRep* tree = DEParseTreeRepFromString(first.data(), static_cast<int>(first.size()));
    ASSERT_NE(tree, nullptr);
    sDEObject* again = DEParseObject(tree, application, nullptr);
    DEDestroyTreeRep(tree);
    ASSERT_NE(again, nullptr);
    // The figure read back is computed before it is saved again, so the equality also covers what
    // the computation writes into the points, not just the parsed text.
    DEProcessMessage(again, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
    DEProcessTasks(0);
    EXPECT_EQ(savedBytes(again, base + "-2.ovx"), first);
    // This makes sure that the equal bytes really hold free points.
    EXPECT_NE(first.find("<free_point_in_space3>"), std::string::npos);
    // The second document was created under the application, beside the fixture's own, and this
    // test destroys it itself.
    DEDestroyObject(again);
    std::remove((base + "-1.ovx").c_str());
    std::remove((base + "-2.ovx").c_str());
}

}  // namespace

}  // namespace selectionservices_test
