// A document with a page and an active 3D view, used through its input
// path: a construction tool of one class made active, clicks on empty space
// under a ray straight down, the members made and the undo steps taken.
#ifndef OVX_TESTS_TOOLCLICKS_H
#define OVX_TESTS_TOOLCLICKS_H

#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEIdentifiers.h>

#include <vector>

#include "Document.h"
#include "InterfaceFixture.h"
#include "PickEvents.h"

namespace iftest {

class ToolClickTest : public InterfaceTest {
protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        document = makeDocument();
        ASSERT_NE(document, nullptr);
        state = de::documentOf(document);
        ASSERT_NE(DECreateObject(DE_ID_PAGE, document, nullptr), nullptr);
        sDEObject* view = DECreateObject(DE_ID_GVIEW3, document, nullptr);
        ASSERT_NE(view, nullptr);
        DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &view);
        viewBox.object = view;
        viewBox.width = 400;
        viewBox.height = 300;
        ASSERT_GE(DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr), 0);
    }

    // A construction tool holding one constructor of the class, made active.
    void useTool(int classId) {
        if (state->activeTool != nullptr) DEDestroyObject(state->activeTool);
        sDEObject* tool = DECreateObject(DE_ID_CONSTRUCTION_TOOL, document, nullptr);
        ASSERT_NE(tool, nullptr);
        ASSERT_NE(DECreateObject(classId, tool, nullptr), nullptr);
        state->activeTool = tool;
    }
    // A click at (x, y) over the view picking nothing under a ray straight down.
    int click(double x, double y) {
        return sendPickEvent(document, DE_EVENT_CLICK, pickOfNothing(), x, y, -1, 0, &viewBox);
    }
    std::vector<sDEObject*> members(int classId) {
        std::vector<sDEObject*> found;
        DEObjectEnumerator collect{
            [](void* user, void* item) {
                static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
            },
            &found};
        DEGetMembersMatchingClass(document, classId, &collect);
        return found;
    }
    int undoSteps() {
        DEOperateDocumentStackInfo info{1, 0};
        return DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &info);
    }

    DEBoxHierarchy viewBox{};
    sDEObject* document = nullptr;
    de::Document* state = nullptr;
};

}  // namespace iftest

#endif
