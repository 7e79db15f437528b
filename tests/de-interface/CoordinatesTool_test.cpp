// The coordinates constructor inside the construction tool of the tool bar:
// a click on a point labels it with its coordinates, offset from the point,
// in one undo step.
#include <ovxbase/BaseIds.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxgeometry3/DEConstructions3.h>
#include <ovxgeometry3/Geometry3Ids.h>

#include <string>
#include <vector>

#include "Document.h"
#include "FakeTextKit.h"
#include "FigureBuilders.h"
#include "InterfaceFixture.h"
#include "InterfaceSupport.h"
#include "PickEvents.h"
#include "ShippedTools.h"

namespace coordinatestool_test {

namespace {

class CoordinatesToolTest : public iftest::InterfaceTest {
protected:
    bool registerBeforeGeometry() override { return iftest::registerFakeTextKit(); }
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        document = makeDocument();
        ASSERT_NE(document, nullptr);
        ASSERT_NE(DECreateObject(DE_ID_PAGE, document, nullptr), nullptr);
        sDEObject* view = DECreateObject(DE_ID_GVIEW3, document, nullptr);
        DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &view);
        viewBox.object = view;
        viewBox.width = 400;
        viewBox.height = 300;
        // The construction tool of the expressions on the tool bar.
        tool = iftest::toolOnTheBar(application, u"coordinates3_tool");
        ASSERT_NE(tool, nullptr);
        const std::vector<sDEObject*> constructors = de::membersOfClass(tool, DE_ID_COORDINATES_TOOL);
        ASSERT_EQ(constructors.size(), 1u);
        constructor = constructors[0];
        de::documentOf(document)->activeTool = tool;
    }

    DEBoxHierarchy viewBox{};
    sDEObject* document = nullptr;
    sDEObject* tool = nullptr;
    sDEObject* constructor = nullptr;
};

TEST_F(CoordinatesToolTest, APointGetsALabelOfItsCoordinatesBesideIt) {
    sDEObject* point = iftest::freePoint(document, 1, 2, 3);
    DEAssignID(point);
    DEAssignID(DEGetControllingRelation(point));
    ASSERT_GE(DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr), 0);
    const std::size_t labels = de::membersOfClass(document, DE_ID_GLABEL).size();
    DEOperateDocumentStackInfo stack{1, 0};
    const int steps = DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &stack);
    DEPickInfo pick{};
    pick.kind = 1;
    pick.object = point;
    EXPECT_EQ(iftest::sendPickEvent(document, DE_EVENT_CLICK, pick, 1, 2, -1, 0, &viewBox), 2);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &stack), steps + 1);
    const std::vector<sDEObject*> made = de::membersOfClass(document, DE_ID_GLABEL);
    ASSERT_EQ(made.size(), labels + 1);
    sDEObject* label = nullptr;
    for (sDEObject* l : made)
        if (DEGetAttributeElement(DEGetControllingRelation(l), DE_ID_IN_OBJECT, 0) == point) label = l;
    ASSERT_NE(label, nullptr);
    sDEObject* relation = DEGetControllingRelation(label);
    EXPECT_EQ(DEGetAttributeElement(relation, DE_ID_IN_TARGET, 0), point);
    const std::u16string markup = iftest::markupOf(label);
    EXPECT_EQ(markup.rfind(u"<zkobject index=0 facet=", 0), 0u) << std::string(markup.begin(), markup.end());
    EXPECT_NE(markup.find(u" precision=1 approx=1></zkobject>"), std::u16string::npos);
    DELabelOffsetInfo offset{};
    ASSERT_GE(DEProcessMessage(label, DE_ID_GET_LABEL_OFFSET, &offset), 0);
    EXPECT_DOUBLE_EQ(offset.dx, 0.4);
    EXPECT_DOUBLE_EQ(offset.dy, -0.4);
}

TEST_F(CoordinatesToolTest, PromptsAndRefusals) {
    DEProcessConstructorInputInfo pci{};
    EXPECT_EQ(DEProcessMessage(constructor, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci), 1);
    EXPECT_EQ(pci.prompt, 4028);
    sDEObject* page = DECreateObject(DE_ID_PAGE, document, nullptr);
    sDEObject* inputs[2] = {page, page};
    pci.nInput = 1;
    pci.input = inputs;
    EXPECT_EQ(DEProcessMessage(constructor, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci), 0) << "nothing to show";
    pci.nInput = 2;
    EXPECT_EQ(DEProcessMessage(constructor, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci), 0);
    EXPECT_EQ(DEProcessMessage(constructor, DE_ID_PROCESS_CONSTRUCTOR_INPUT, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(constructor, DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS, nullptr), 1281);
}

}  // namespace

namespace {

// The implicit tool asked directly, as the document asks it.
class ImplicitToolTest : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        document = makeDocument();
        tool = DECreateObject(DE_ID_IMPLICIT_TOOL, document, nullptr);
        ASSERT_NE(tool, nullptr);
        ASSERT_NE(DECreateObject(DE_ID_POINT3, tool, nullptr), nullptr) << "a prototype member";
    }
    int offer(sDEObject* candidate, int kind, std::vector<sDEObject*>* existing = nullptr) {
        DEPickInfo pick{};
        pick.kind = kind;
        pick.object = candidate;
        pick.implicit[0] = candidate;
        DEPickList picks{};
        picks.count = 1;
        picks.capacity = 1;
        picks.items = &pick;
        DEProcessInputEventInfo event{};
        event.type = DE_EVENT_CLICK;
        event.picks = &picks;
        DEObjectEnumerator collect{[](void* user, void* item) {
                                       static_cast<std::vector<sDEObject*>*>(user)->push_back(
                                           static_cast<sDEObject*>(item));
                                   },
                                   existing};
        DEProcessConstructorInputInfo pci{};
        pci.nInput = 1;
        pci.input = &candidate;
        pci.event = &event;
        pci.owner = document;
        pci.coincidentAdder = existing != nullptr ? &collect : nullptr;
        return DEProcessMessage(tool, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci);
    }

    sDEObject* document = nullptr;
    sDEObject* tool = nullptr;
};

TEST_F(ImplicitToolTest, NewImplicitPointsAndExistingDoublesAreTakenOtherObjectsNot) {
    sDEObject* implicit = iftest::freePoint(document, 1, 0, 0);
    EXPECT_EQ(offer(implicit, 3), 2);
    sDEObject* existing = iftest::freePoint(document, 0, 1, 0);
    DEAssignID(existing);
    EXPECT_EQ(offer(existing, 1), 0) << "an object that existed is taken only as a double";
    std::vector<sDEObject*> reported;
    EXPECT_EQ(offer(existing, 29, &reported), 2);
    EXPECT_EQ(reported, std::vector<sDEObject*>{existing});
    sDEObject* page = DECreateObject(DE_ID_PAGE, document, nullptr);
    EXPECT_EQ(offer(page, 3), 0) << "no prototype of its class";
    EXPECT_EQ(DEProcessMessage(tool, DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS, nullptr), 897);
}

}  // namespace

}  // namespace coordinatestool_test
