// Label relations: dragging labels near their anchors and pinning them in
// views, their position in a view, and their definedness.
#include <cmath>

#include "LabelScene.h"

namespace label_relation_test {

using namespace ovxtest;

namespace {

using LabelRelation = LabelScene;

// The anchor lies at (1, 1), so a pointer moved from there to (1.5, 1) is half a unit away. That
// is near enough to keep the label anchored, with the distance dragged as its offset.
TEST_F(LabelRelation, ADragOfHalfAUnitStaysAnchored) {
    makeLabel(makeInt(document, 1));
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS, nullptr), 2);
    EXPECT_EQ(drag(DE_EVENT_DRAG_START, 1.0, 1.0), 1);
    EXPECT_EQ(drag(DE_EVENT_DRAG_MOVE, 1.5, 1.0), 1);
    // The start of the drag adds nothing to this count; the single move accounts for the one.
    EXPECT_EQ(AnchoredLabel::moves(), 1);
    EXPECT_DOUBLE_EQ(offset().dx, 0.5);
    EXPECT_DOUBLE_EQ(offset().dy, 0.0);
    EXPECT_EQ(pinnedView(), nullptr);
    EXPECT_EQ(drag(DE_EVENT_DRAG_END, 1.5, 1.0), 1);
}

// The pointer ends four units from the anchor, and a label with a target is then pinned. Its
// offset changes meaning with that: it becomes the position in the view, (5, 1), and no longer the
// distance (4, 0) from the anchor.
TEST_F(LabelRelation, AFarDragPinsALabelWithATarget) {
    makeLabel(makeInt(document, 1));
    ASSERT_EQ(drag(DE_EVENT_DRAG_START, 1.0, 1.0), 1);
    // Pinned, the label goes where the view places the pointer's ray, not
    // by its pixels (here half a unit right of the centre, a quarter up).
    ASSERT_EQ(drag(DE_EVENT_DRAG_MOVE, 5.0, 1.0, 150, 25), 1);
    EXPECT_EQ(pinnedView(), view);
    EXPECT_DOUBLE_EQ(offset().dx, 5.0);
    EXPECT_DOUBLE_EQ(offset().dy, 1.0);
}

// Without a target the same four units do not pin the label. The offset (0, 4) is shortened to
// length one in its own direction, which gives (0, 1). The second move ends seven units away, past
// the limit of six.
TEST_F(LabelRelation, AFarDragKeepsANameLabelAnchoredAtLengthOne) {
    makeLabel();
    ASSERT_EQ(drag(DE_EVENT_DRAG_START, 1.0, 1.0), 1);
    ASSERT_EQ(drag(DE_EVENT_DRAG_MOVE, 1.0, 5.0), 1);
    EXPECT_EQ(pinnedView(), nullptr);
    EXPECT_DOUBLE_EQ(offset().dx, 0.0);
    EXPECT_DOUBLE_EQ(offset().dy, 1.0);
    // Beyond six units it is pinned too.
    ASSERT_EQ(drag(DE_EVENT_DRAG_MOVE, 1.0, 8.0), 1);
    EXPECT_EQ(pinnedView(), view);
}

TEST_F(LabelRelation, APinnedLabelDraggedBackNearItsAnchorIsUnpinned) {
    makeLabel(makeInt(document, 1));
    // The pin is set directly, so the drag starts from a pinned label and its moves decide whether
    // the pin stays.
    setOne(relation, DE_ID_IN_VIEW, view);
    ASSERT_EQ(drag(DE_EVENT_DRAG_START, 3.0, 1.0), 1);
    ASSERT_EQ(drag(DE_EVENT_DRAG_MOVE, 2.5, 1.0), 1);
    EXPECT_EQ(pinnedView(), view);  // still 1.5 units away: re-pinned
    // Half a unit from the anchor at x = 1, the label goes back to being anchored and the view is
    // cleared from the relation.
    ASSERT_EQ(drag(DE_EVENT_DRAG_MOVE, 1.5, 1.0), 1);
    EXPECT_EQ(pinnedView(), nullptr);
}

TEST_F(LabelRelation, AFreeLabelIsPinnedToTheViewUnderTheMouse) {
    makeLabel(nullptr, DE_ID_FREE_LABEL);
    // The label starts out pinned to a view other than the one the mouse events come from, so the
    // drag has to replace the pin and not just keep it.
    sDEObject* other = DECreateObject(FakeView::classId(), document, nullptr);
    setOne(relation, DE_ID_IN_VIEW, other);
    DELabelAnchorInfo anchor{};
    // A free label has no anchor to give and answers 0, yet w is still set to 1 in the struct,
    // which began as zeros.
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_GET_LABEL_ANCHOR, &anchor), 0);
    EXPECT_EQ(anchor.w, 1.0);
    ASSERT_EQ(drag(DE_EVENT_DRAG_START, 0.0, 0.0, 100, 50), 1);
    ASSERT_EQ(drag(DE_EVENT_DRAG_MOVE, 0.2, -0.1, 120, 50), 1);
    EXPECT_EQ(pinnedView(), view);
    // The drag began at the origin, so the offset equals the way the pointer went. The tolerance
    // allows for rounding in the view's conversion.
    EXPECT_NEAR(offset().dx, 0.2, 1e-12);
    EXPECT_NEAR(offset().dy, -0.1, 1e-12);
}

TEST_F(LabelRelation, DragsThatCannotBePlacedChangeNothing) {
    makeLabel();
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_PROCESS_MANIPULATOR_INPUT, nullptr), -1);
    // With no ray from the view the start is refused. The ray is restored before the click, so
    // that the click's 0 comes from its event type alone.
    picks.hasRay = false;
    EXPECT_EQ(drag(DE_EVENT_DRAG_START, 1.0, 1.0), 0);
    picks.hasRay = true;
    EXPECT_EQ(drag(DE_EVENT_CLICK, 1.0, 1.0), 0);
    // A label on a layer the view does not show is not dragged.
    sDEObject* layer = DECreateObject(DE_ID_LAYER, document, nullptr);
    sDEObject* shown = DECreateObject(DE_ID_LAYER, document, nullptr);
    // The label is on one layer and the view shows another, so the drag is refused. Showing the
    // label's own layer then makes the same start succeed, which proves that the layer was the
    // reason.
    setOne(label, DE_ID_GRAPHIC_LAYERS, layer);
    setOne(view, FakeView::layersId(), shown);
    EXPECT_EQ(drag(DE_EVENT_DRAG_START, 1.0, 1.0), 0);
    setOne(view, FakeView::layersId(), layer);
    EXPECT_EQ(drag(DE_EVENT_DRAG_START, 1.0, 1.0), 1);
    // Without anchor or pin (the base class has no anchor) nothing is dragged.
    sDEObject* bare = DECreateObject(DE_ID_LABEL_RELATION, document, nullptr);
    setOne(bare, DE_ID_OUT_LABEL, label);
    // The message goes to the bare relation by hand, with the fixture's event and input struct.
    // The type has to be set again because the struct keeps what the last drag left in it.
    event.type = DE_EVENT_DRAG_START;
    EXPECT_EQ(DEProcessMessage(bare, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi), 0);
    EXPECT_EQ(offset().dx, 0.0);
}

// While anchored, the label is at the anchor (1, 1) plus the offset (0.25, -0.5), that is (1.25,
// 0.5). Once the relation has a view the anchor drops out and the offset alone is the position.
TEST_F(LabelRelation, ThePositionInAViewIsTheAnchorsPlusTheOffset) {
    makeLabel();
    DELabelOffsetInfo shift{0.25, -0.5};
    DEProcessMessage(label, DE_ID_SET_LABEL_OFFSET, &shift);
    DEGetLabelPosInfo pos{view, 0, 0};
    EXPECT_EQ(DEProcessMessage(label, DE_ID_GET_LABEL_POS, &pos), 1);
    EXPECT_DOUBLE_EQ(pos.x, 1.25);
    EXPECT_DOUBLE_EQ(pos.y, 0.5);
    setOne(relation, DE_ID_IN_VIEW, view);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_GET_LABEL_POS, &pos), 1);
    EXPECT_DOUBLE_EQ(pos.x, 0.25);
    EXPECT_DOUBLE_EQ(pos.y, -0.5);
}

TEST_F(LabelRelation, DestroyingThePinningViewResetsTheOffset) {
    makeLabel();
    sDEObject* other = DECreateObject(FakeView::classId(), document, nullptr);
    setOne(relation, DE_ID_IN_VIEW, other);
    DELabelOffsetInfo shift{0.25, -0.5};
    DEProcessMessage(label, DE_ID_SET_LABEL_OFFSET, &shift);
    DEDestroyObject(other);
    // The offset is looked at after the pending tasks have run, so the reset may happen either
    // during the destruction or in a task that it queued.
    DEProcessTasks(0);
    EXPECT_EQ(offset().dx, 0.0);
    EXPECT_EQ(offset().dy, 0.0);
}

TEST_F(LabelRelation, ALabelFollowsTheDefinednessOfItsObject) {
    makeLabel();
    // Without a target the label depends on its point: once that is undefined, operating makes the
    // label undefined as well.
    setDefined(point, false);
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    EXPECT_EQ(DEGetObjectStateBits(label, DE_STATE_DEFINED), 0);
    // The point is still undefined here. The label becomes defined again because the new target, a
    // defined int, now decides.
    setOne(relation, DE_ID_IN_TARGET, makeInt(document, 1));
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    EXPECT_NE(DEGetObjectStateBits(label, DE_STATE_DEFINED), 0);
}

TEST_F(LabelRelation, ATextEmbeddingObjectsIsLaidOutAgainOnOperate) {
    makeLabel();
    parseElement(label, DE_ID_VALUE, u"<zkobject index=0 facet=x/>");
    // The count is taken after the label is made and its text parsed, as both may already have
    // invalidated a layout. What is tested is the one further call made by operating.
    const int before = FakeTextKit::invalidations();
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    EXPECT_EQ(FakeTextKit::invalidations(), before + 1);
}

TEST_F(LabelRelation, PlacingByAPickVectorMovesTheAnchorAndUnpins) {
    makeLabel();
    setOne(relation, DE_ID_IN_VIEW, view);
    DELabelOffsetInfo shift{0.25, -0.5};
    DEProcessMessage(label, DE_ID_SET_LABEL_OFFSET, &shift);
    picks.hasRay = false;
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_SET_POSITION_FROM_PICK_VECTOR, &picks), 0);
    picks.hasRay = true;
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_SET_POSITION_FROM_PICK_VECTOR, &picks), 1);
    // One move after two messages: the call without a ray answered 0 and left the anchor where it
    // was. The successful one also drops the view and the offset, so the label sits right at its
    // new place.
    EXPECT_EQ(AnchoredLabel::moves(), 1);
    EXPECT_EQ(pinnedView(), nullptr);
    EXPECT_EQ(offset().dx, 0.0);
}

TEST_F(LabelRelation, ASecondEqualLabelBelongsToTheFirst) {
    sDEObject* target = makeInt(document, 1);
    makeLabel(target);
    // The next makeLabel() replaces the fixture's label and relation, so the first pair is kept
    // here to be asked about the later labels.
    sDEObject* first = label;
    sDEObject* firstRelation = relation;
    makeLabel(target);
    EXPECT_EQ(DEProcessMessage(firstRelation, DE_ID_DOES_BELONG_TO, label), 1);
    // This third label has no target, so it is not equal to the first and does not belong to it. A
    // label does belong to itself, as the last check shows.
    makeLabel();
    EXPECT_EQ(DEProcessMessage(firstRelation, DE_ID_DOES_BELONG_TO, label), 0);
    EXPECT_EQ(DEProcessMessage(first, DE_ID_DOES_BELONG_TO, first), 1);
}

}  // namespace

}  // namespace label_relation_test
