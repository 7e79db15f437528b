// A scene for label tests: a document holding a point, a view of the class
// "view" and a label of it placed by an anchored_label relation, with an
// input event over a 200 x 100 pixel view box (0.01 units a pixel) whose
// pick ray runs down the z axis.
#ifndef OVX_TESTS_LABELSCENE_H
#define OVX_TESTS_LABELSCENE_H

#include <ovxbase/DELayoutTree.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include "BaseModuleFixture.h"
#include "BaseObjects.h"
#include "DrawnDoubles.h"

namespace ovxtest {

class LabelScene : public BaseModuleTest {
protected:
    void SetUp() override {
        BaseModuleTest::SetUp();
        ASSERT_TRUE(FakeTextKit::registerClass());
        ASSERT_TRUE(FakeDocument::registerClass());
        ASSERT_TRUE(FakeView::registerClass());
        ASSERT_TRUE(AnchoredLabel::registerClass());
        ASSERT_TRUE(TestPoint::registerClass(u"test_point"));
        document = FakeDocument::create();
        view = DECreateObject(FakeView::classId(), document, nullptr);
        point = DECreateObject(TestPoint::id(), document, nullptr);
        setDefined(point);
        box = DECreateBoxHierarchy(0, 0, 200, 100, view, nullptr);
        event.box = box;
        event.pixelSize = 0.01;
        event.picks = &picks;
        picks.hasRay = true;
        picks.rayDirection[2] = -1.0;
        pmi.event = &event;
    }
    void TearDown() override {
        DEDestroyBoxHierarchy(box);
        if (document != nullptr) DEDestroyObject(document);
        BaseModuleTest::TearDown();
    }

    // A label of the point anchored at (1, 1, 0); target optional.
    sDEObject* makeLabel(sDEObject* target = nullptr, int relationClass = 0) {
        relation =
            DECreateObject(relationClass ? relationClass : AnchoredLabel::classId(), document, nullptr);
        label = DECreateObject(DE_ID_GLABEL, document, nullptr);
        setOne(relation, DE_ID_OUT_LABEL, label);
        setOne(relation, DE_ID_IN_OBJECT, point);
        if (target != nullptr) setOne(relation, DE_ID_IN_TARGET, target);
        if (relationClass == 0) AnchoredLabel::setAnchor(relation, 1.0, 1.0, 0.0);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        DEProcessTasks(0);
        return label;
    }
    // The event of a drag step with the ray over (x, y) and the mouse at
    // pixel (px, py) of the box.
    int drag(int type, double x, double y, int px = 100, int py = 50) {
        event.type = type;
        event.boxX = px;
        event.boxY = py;
        picks.rayOrigin[0] = x;
        picks.rayOrigin[1] = y;
        picks.rayOrigin[2] = 10.0;
        pmi.event = &event;
        return DEProcessMessage(relation, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi);
    }
    DELabelOffsetInfo offset() {
        DELabelOffsetInfo info{-99, -99};
        DEProcessMessage(label, DE_ID_GET_LABEL_OFFSET, &info);
        return info;
    }
    sDEObject* pinnedView() { return DEGetAttributeElement(relation, DE_ID_IN_VIEW, 0); }

    sDEObject* document = nullptr;
    sDEObject* view = nullptr;
    sDEObject* point = nullptr;
    sDEObject* relation = nullptr;
    sDEObject* label = nullptr;
    DEBoxHierarchy* box = nullptr;
    DEPickList picks{};
    DEProcessInputEventInfo event{};
    DEProcessManipulatorInputInfo pmi{};
};

}  // namespace ovxtest

#endif
