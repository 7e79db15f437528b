// The 3D view: its info record with the four matrices, the label offset, the
// type label, drags handed to the relations that turn and zoom the figure,
// labels dropped on the view, automatic rotation and a lens of its own.
#include <gtest/gtest.h>
#include <ovxbase/DEValues.h>
#include <ovxinterface/DEClipboard.h>

#include <string>

#include "BaseObjects.h"
#include "InterfaceFixture.h"
#include "View3Scene.h"

namespace gview3_test {

namespace {

using v3test::diagonal;
using v3test::identity;
using v3test::Matrix;
using v3test::relationLog;
using v3test::RelationLog;

Matrix translation(double x, double y, double z) {
    Matrix a = identity();
    a.m[12] = x;
    a.m[13] = y;
    a.m[14] = z;
    return a;
}

class GView3Test : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        ASSERT_TRUE(v3test::registerStandIns());
        document = makeDocument();
        ASSERT_NE(document, nullptr);
        scene = v3test::makeView3(document, 10, 8, translation(1, 2, 3), diagonal(2, 4, 1));
    }

    int send(int message, void* argument = nullptr) {
        return DEProcessMessage(scene.view, message, argument);
    }

    // Both relations: a crystal ball on the projection, a free lens on the lens.
    void addRelations() {
        ball = v3test::makeController(v3test::kCrystalBall, DE_ID_PROJECTION, document, scene.projection);
        zoom = v3test::makeController(v3test::kFreeLens, DE_ID_OUT_LENS, document, scene.lens);
        ASSERT_EQ(DEGetControllingRelation(scene.projection), ball);
        ASSERT_EQ(DEGetControllingRelation(scene.lens), zoom);
    }

    int drag(int type, DEProcessManipulatorInputInfo& pmi, DEProcessInputEventInfo& event) {
        event.type = type;
        pmi.event = &event;
        pmi.owner = document;
        return send(DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi);
    }

    sDEObject* document = nullptr;
    v3test::View3 scene;
    sDEObject* ball = nullptr;
    sDEObject* zoom = nullptr;
};

TEST_F(GView3Test, InfoHoldsTheFourTransformsAndTheirMatrices) {
    DEGView3Info info;
    std::memset(&info, 0x5a, sizeof info);
    ASSERT_EQ(send(DE_ID_GET_GVIEW3_INFO, &info), 1);
    EXPECT_EQ(info.view.values.width, 10);
    EXPECT_EQ(info.view.values.height, 8);
    EXPECT_EQ(info.projection, scene.projection);
    EXPECT_EQ(info.clipping, scene.clipping);
    EXPECT_EQ(info.surfaceClipping, scene.surfaceClipping);
    EXPECT_EQ(info.lens, scene.lens);
    EXPECT_EQ(info.projectionMatrix[12], 1);
    EXPECT_EQ(info.projectionMatrix[14], 3);
    EXPECT_EQ(info.clippingMatrix[0], 0.1);
    EXPECT_EQ(info.surfaceClippingMatrix[10], 0.1);
    EXPECT_EQ(info.lensMatrix[5], 4);
    EXPECT_EQ(send(DE_ID_GET_GVIEW3_INFO, nullptr), -1);
}

TEST_F(GView3Test, AViewWithoutLensAnswersZeroAfterTheFirstThreeMatrices) {
    DEClearAttribute(scene.view, DE_ID_OPTICS);
    DEGView3Info info;
    ASSERT_EQ(send(DE_ID_GET_GVIEW3_INFO, &info), 0);
    EXPECT_EQ(info.surfaceClipping, scene.surfaceClipping);
    EXPECT_EQ(info.surfaceClippingMatrix[0], 0.1);
    EXPECT_EQ(info.lens, nullptr);
    EXPECT_EQ(info.lensMatrix[0], 0);

    // An undefined transform counts as missing.
    v3test::setOne(scene.view, DE_ID_OPTICS, scene.lens);
    ovxtest::setDefined(scene.clipping, false);
    ASSERT_EQ(send(DE_ID_GET_GVIEW3_INFO, &info), 0);
    EXPECT_EQ(info.projection, scene.projection);
    EXPECT_EQ(info.clipping, nullptr);
    EXPECT_EQ(info.surfaceClipping, nullptr);
}

TEST_F(GView3Test, AcceptsOneElementOfItsOwnAttributes) {
    const struct {
        int attribute;
        int size;
        int answer;
    } rows[] = {{DE_ID_PROJECTION, 1, 1}, {DE_ID_CLIPPING, 1, 1},    {DE_ID_SURFACE_CLIPPING, 1, 1},
                {DE_ID_OPTICS, 1, 1},     {DE_ID_AUTO_ROTATE, 1, 1}, {DE_ID_PROJECTION, 2, 0},
                {DE_ID_LAYERS, 3, 1},     {DE_ID_OUT_LENS, 1, 0}};
    for (const auto& row : rows) {
        DEQueryAcceptAttributeInfo qaa{row.size, row.attribute};
        EXPECT_EQ(send(DE_ID_QUERY_ACCEPT_ATTRIBUTE, &qaa) > 0 ? 1 : 0, row.answer) << row.attribute;
    }
    EXPECT_EQ(send(DE_ID_QUERY_ACCEPT_ATTRIBUTE, nullptr), -1);
}

TEST_F(GView3Test, LabelOffsetIsTheAnchorRelativeToTheCentreInViewUnits) {
    // Projection: translation (1, 2, 3); lens: scales 2 and 4. The anchor
    // (1, 1, 0) goes to (2, 3) in view units whatever the lens scale.
    DECalculateLabelOffsetInfo clo{{1, 1, 0, 1}, -7, -7};
    ASSERT_EQ(send(DE_ID_CALCULATE_LABEL_OFFSET, &clo), 1);
    EXPECT_DOUBLE_EQ(clo.dx, 2);
    EXPECT_DOUBLE_EQ(clo.dy, 3);

    // A homogeneous anchor is divided by its weight.
    DECalculateLabelOffsetInfo half{{2, 2, 0, 2}, 0, 0};
    ASSERT_EQ(send(DE_ID_CALCULATE_LABEL_OFFSET, &half), 1);
    EXPECT_DOUBLE_EQ(half.dx, 2);
    EXPECT_DOUBLE_EQ(half.dy, 3);

    // A lens that cannot be inverted: answer 1, nothing written.
    Matrix flat = diagonal(1, 1, 0, 0);
    DEProcessMessage(scene.lens, DE_ID_SET_TRANSFO3_DOUBLE_VALUE, flat.m);
    DECalculateLabelOffsetInfo untouched{{1, 1, 0, 1}, -7, -7};
    EXPECT_EQ(send(DE_ID_CALCULATE_LABEL_OFFSET, &untouched), 1);
    EXPECT_EQ(untouched.dx, -7);
    EXPECT_EQ(untouched.dy, -7);

    DEClearAttribute(scene.view, DE_ID_OPTICS);
    EXPECT_EQ(send(DE_ID_CALCULATE_LABEL_OFFSET, &untouched), -1);
    EXPECT_EQ(send(DE_ID_CALCULATE_LABEL_OFFSET, nullptr), -1);
}

int facetText(sDEObject* view, const DEWChar* facet, std::u16string& text) {
    text.clear();
    sDEOutStream out{
        [](void* user, const DEWChar* t, int n) { static_cast<std::u16string*>(user)->append(t, n); }, &text};
    DEGetTextFacetInfo gtf{};
    gtf.facet = facet;
    gtf.out = &out;
    return DEProcessMessage(view, DE_ID_GET_TEXT_FACET, &gtf);
}

sDEObject* makeString(sDEObject* owner, const DEWChar* name, const DEWChar* text) {
    sDEObject* string = DECreateObject(DE_ID_STRING, owner, nullptr);
    DEProcessMessage(string, DE_ID_SET_STRING_VALUE, const_cast<DEWChar*>(text));
    ovxtest::setDefined(string);
    return ovxtest::named(string, name);
}

TEST_F(GView3Test, TypeLabelNamesTheLens) {
    std::u16string text;
    // An unnamed lens gives no label.
    makeString(document, u"this_gview3_string", u"3D view");
    EXPECT_EQ(facetText(scene.view, u"the_type_label", text), 0);

    ovxtest::named(scene.lens, u"oblique_lens");
    EXPECT_EQ(facetText(scene.view, u"the_type_label", text), 0);  // no "oblique_lens_string"
    makeString(document, u"oblique_lens_string", u"oblique");
    EXPECT_EQ(facetText(scene.view, u"the_type_label", text), 1);
    EXPECT_EQ(text, u"3D view (oblique)");
}

TEST_F(GView3Test, DragsTurnThenZoomTheFigureThroughTheRelations) {
    addRelations();
    RelationLog& log = relationLog();
    DEProcessInputEventInfo event{};
    DEProcessManipulatorInputInfo pmi{};

    // Start: both relations get the event; the answer is the lens relation's.
    log.startAnswer = 3;
    EXPECT_EQ(drag(4, pmi, event), 3);
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].relation, ball);
    EXPECT_EQ(log.events[1].relation, zoom);
    EXPECT_EQ(log.liveData, 2);
    ASSERT_NE(pmi.manipulationData, nullptr);

    // The crystal ball takes the move: the lens relation is not asked.
    log.events.clear();
    log.moveAnswer[0] = 1;
    EXPECT_EQ(drag(5, pmi, event), 1);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].activePart, -1);

    // Then the lens relation: both see that the ball took the last move.
    log.events.clear();
    log.moveAnswer[0] = 0;
    log.moveAnswer[1] = 1;
    EXPECT_EQ(drag(5, pmi, event), 1);
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].activePart, 1);
    EXPECT_EQ(log.events[1].activePart, 1);

    // Nobody takes it: the last answer, and the lens stays the last taker.
    log.events.clear();
    log.moveAnswer[1] = 0;
    EXPECT_EQ(drag(5, pmi, event), 0);
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].activePart, 0);

    // End: both relations free their drag data; the ball's answer.
    log.events.clear();
    log.endAnswer[0] = 4;
    log.endAnswer[1] = 5;
    EXPECT_EQ(drag(6, pmi, event), 4);
    EXPECT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.liveData, 0);
    EXPECT_EQ(pmi.manipulationData, nullptr);
}

TEST_F(GView3Test, DragsWithoutRelationsOrOnASelectedView) {
    DEProcessInputEventInfo event{};
    DEProcessManipulatorInputInfo pmi{};
    // Without relations: nothing to ask; the drag still ends cleanly.
    EXPECT_EQ(drag(4, pmi, event), 0);
    ASSERT_NE(pmi.manipulationData, nullptr);
    EXPECT_EQ(drag(5, pmi, event), 0);
    EXPECT_EQ(drag(6, pmi, event), 2);
    EXPECT_EQ(pmi.manipulationData, nullptr);
    // A move or an end without a start fails.
    EXPECT_EQ(drag(5, pmi, event), -1);
    EXPECT_EQ(drag(6, pmi, event), -1);
    // Other event types answer 0.
    EXPECT_EQ(drag(3, pmi, event), 0);

    // A selected view is a page element: the relations get nothing.
    addRelations();
    DESetObjectStateBits(scene.view, DE_STATE_SELECTED, DE_STATE_SELECTED);
    drag(4, pmi, event);
    EXPECT_TRUE(relationLog().events.empty());
    EXPECT_EQ(relationLog().liveData, 0);
}

TEST_F(GView3Test, ARelationFailingAtTheStartFailsTheDrag) {
    addRelations();
    relationLog().startAnswer = -1;
    DEProcessInputEventInfo event{};
    DEProcessManipulatorInputInfo pmi{};
    EXPECT_EQ(drag(4, pmi, event), -1);
    EXPECT_EQ(pmi.manipulationData, nullptr);
    EXPECT_EQ(relationLog().events.size(), 1u);
}

// Data dragged over the view: an object id text in format 6.
constexpr int kDataClass = 9200;
int dataProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_QUERY_ACCEPT_ATTRIBUTE) return 1;
    if (message == DE_ID_GET_CLIPBOARD_DATA) {
        auto* data = static_cast<DEClipboardData*>(argument);
        if (data->format != 6) return 0;
        static std::string text;
        text = std::to_string(DEGetID(DEGetAttributeElement(object, DE_ID_TARGET, 0))) + " 1.5 2.5";
        data->data = text.c_str();
        return 1;
    }
    return object_proc(object, message, argument);
}

TEST_F(GView3Test, ALabelDroppedOnTheViewMovesToThePointer) {
    ASSERT_GT(DERegisterClass(kDataClass, DE_ID_OBJECT, 0, &dataProc), 0);
    sDEObject* label = DECreateObject(DE_ID_GLABEL, document, nullptr);
    ASSERT_NE(label, nullptr);
    ASSERT_GT(DEAssignID(label), 0);
    sDEObject* mover = v3test::makeController(v3test::kCrystalBall, DE_ID_PROJECTION, document, label);
    ASSERT_EQ(DEGetControllingRelation(label), mover);
    sDEObject* data = DECreateObject(kDataClass, document, nullptr);
    v3test::setOne(data, DE_ID_TARGET, label);

    RelationLog& log = relationLog();
    DEProcessInputEventInfo event{};
    event.dragObject = data;
    event.dragSource = scene.view;
    DEProcessManipulatorInputInfo pmi{};

    // Over the view: the label relation gets a move without drag object.
    log.moveAnswer[0] = 1;
    EXPECT_EQ(drag(10, pmi, event), 1);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].relation, mover);
    EXPECT_EQ(log.events[0].type, 5);
    EXPECT_EQ(log.events[0].dragObject, nullptr);
    EXPECT_EQ(event.type, 10);
    EXPECT_EQ(pmi.object, label);
    EXPECT_EQ(event.dragObject, nullptr);

    // The relation declines: the drag object comes back.
    event.dragObject = data;
    log.moveAnswer[0] = 0;
    EXPECT_EQ(drag(10, pmi, event), 0);
    EXPECT_EQ(event.dragObject, data);

    // Dropped: consumed.
    EXPECT_EQ(drag(11, pmi, event), 2);
    EXPECT_EQ(event.type, 11);

    // Not from a drag source, or naming no label: the view procedure answers,
    // and the relation hears nothing.
    log.events.clear();
    event.dragSource = nullptr;
    event.dragObject = data;
    drag(11, pmi, event);
    event.dragSource = scene.view;
    v3test::setOne(data, DE_ID_TARGET, scene.lens);
    drag(11, pmi, event);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(GView3Test, AutoRotationGoesThroughTheProjectionRelation) {
    EXPECT_EQ(send(DE_ID_PERFORM_AUTO_ROTATE), 0);
    EXPECT_EQ(send(DE_ID_QUERY_CAN_AUTO_ROTATE), 0);
    addRelations();
    EXPECT_EQ(send(DE_ID_QUERY_CAN_AUTO_ROTATE), 1);
    EXPECT_EQ(send(DE_ID_PERFORM_AUTO_ROTATE), 0);  // no auto_rotate element
    sDEObject* speed = ovxtest::makeReal(document, 0.5);
    v3test::setOne(scene.view, DE_ID_AUTO_ROTATE, speed);
    EXPECT_EQ(send(DE_ID_PERFORM_AUTO_ROTATE), 7);
    EXPECT_EQ(send(DE_ID_RESET_AUTO_ROTATE_TIMER), 7);
    EXPECT_EQ(relationLog().autoRotateCalls, 2);
    EXPECT_EQ(relationLog().autoRotateArgument, speed);

    // Accepted events: the relation's with drops and alternate clicks.
    EXPECT_EQ(send(DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS), 0x1018);
    DESetObjectStateBits(scene.view, DE_STATE_SELECTED, DE_STATE_SELECTED);
    EXPECT_EQ(send(DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS), 0x100B);
}

int memberCount(sDEObject* owner) {
    int count = 0;
    DEObjectEnumerator counter{[](void* user, void*) { ++*static_cast<int*>(user); }, &count};
    DEGetMembersMatchingClass(owner, 0, &counter);
    return count;
}

TEST_F(GView3Test, TheDocumentTurnsItsViewsAndTurnedWhenOneOfThemDid) {
    addRelations();
    v3test::setOne(scene.view, DE_ID_AUTO_ROTATE, ovxtest::makeReal(document, 5));
    relationLog().autoRotateCalls = 0;
    relationLog().autoRotateAnswer = 1;
    EXPECT_EQ(DEProcessMessage(document, DE_ID_PERFORM_AUTO_ROTATE, nullptr), 1);
    relationLog().autoRotateAnswer = 0;
    EXPECT_EQ(DEProcessMessage(document, DE_ID_PERFORM_AUTO_ROTATE, nullptr), 0);
    EXPECT_EQ(relationLog().autoRotateCalls, 2);
}

TEST_F(GView3Test, MakeLensScalable) {
    // A lens of the view's own owner without relation is already free.
    EXPECT_EQ(send(DE_ID_MAKE_LENS_SCALABLE), 1);
    EXPECT_EQ(DEGetAttributeElement(scene.view, DE_ID_OPTICS, 0), scene.lens);

    // A lens controlled by a free lens: 1; by another relation: 0.
    sDEObject* zoomer = v3test::makeController(v3test::kFreeLens, DE_ID_OUT_LENS, document, scene.lens);
    EXPECT_EQ(send(DE_ID_MAKE_LENS_SCALABLE), 1);
    DEDestroyObject(zoomer);
    v3test::makeController(v3test::kCrystalBall, DE_ID_PROJECTION, document, scene.lens);
    EXPECT_EQ(send(DE_ID_MAKE_LENS_SCALABLE), 0);

    // A lens shared from another owner: the view gets its own copy of the
    // lens in its owner, driven by a new free lens.
    sDEObject* other = makeDocument();
    sDEObject* shared = v3test::makeMatrixObject(v3test::kLens, other, diagonal(3, 3, 1));
    v3test::setOne(scene.view, DE_ID_OPTICS, shared);
    const int members = memberCount(document);
    EXPECT_EQ(send(DE_ID_MAKE_LENS_SCALABLE), 1);
    sDEObject* own = DEGetAttributeElement(scene.view, DE_ID_OPTICS, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_EQ(DEGetOwner(own), document);
    DEProcessTasks(0);  // the new relation's links
    sDEObject* driver = DEGetControllingRelation(own);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(DEIsA(driver, DE_ID_FREE_LENS), 1);
    EXPECT_EQ(memberCount(document), members + 2);

    DEClearAttribute(scene.view, DE_ID_OPTICS);
    EXPECT_EQ(send(DE_ID_MAKE_LENS_SCALABLE), 0);
    DEDestroyObject(other);
}

}  // namespace

}  // namespace gview3_test
