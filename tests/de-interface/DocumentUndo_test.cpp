// Undo and redo of a document: recorded steps, the dirty flag against the
// saved position, failed steps and returning to the last recorded state;
// a figure driven through degenerate states and back by undo and redo.
#include <ovxde/DEConsole.h>

#include <ovxgeometry3/Geometry3Ids.h>

#include <string>
#include <vector>

#include "Document.h"
#include "FigureBuilders.h"
#include "InterfaceFixture.h"
#include "WideText.h"

namespace documentundo_test {

namespace {

// Each test starts from a document with one snapshot and an empty undo list. In the stack messages
// 1 means the undo list and 2 the redo list.
class DocumentUndo : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        document = makeDocument();
        ASSERT_NE(document, nullptr);
        // The first mark answers 1 because it takes a snapshot, but it adds no undo step, as there
        // is no earlier state to return to. Later marks compare with this snapshot.
        ASSERT_EQ(mark(), 1);  // the first snapshot
        ASSERT_EQ(stackSize(1), 0);
    }

    int mark() { return DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr); }
    int stackSize(int stack) {
        // The count starts at -5, which is no valid size, so a handler that answers without
        // filling the record is noticed. After a refusal, answered with -1, the count is not
        // looked at.
        DEOperateDocumentStackInfo info{stack, -5};
        const int answer = DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &info);
        if (answer >= 0) {
            EXPECT_EQ(answer, info.count);
        }
        return answer;
    }
    // Answers the number of steps really taken, which may be less than count: asking for 5 with 3
    // recorded gives 3. An empty list gives 0 and an unknown stack -1.
    int operate(int stack, int count) {
        DEOperateDocumentStackInfo info{stack, count};
        return DEProcessMessage(document, DE_ID_OPERATE_DOCUMENT_STACK, &info);
    }
    int dirty() { return DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr); }
    // Despite the name of the message, sending it with a null argument marks the document clean.
    void setClean() { DEProcessMessage(document, DE_ID_SET_DOCUMENT_DIRTY, nullptr); }

    // A real of the document with a value.
    sDEObject* real(double value) {
        sDEObject* r = DECreateObject(DE_ID_REAL, document, nullptr);
        EXPECT_NE(r, nullptr);
        DEAssignID(r);
        setValue(r, value);
        return r;
    }
    // The label stands for the value: it is part of every undo snapshot.
    static void setValue(sDEObject* r, double value) {
        DEProcessMessage(r, DE_ID_SET_REAL_DOUBLE_VALUE, &value);
        // Holds one character for the value, so use whole numbers from 0 to 9: 2 becomes "r2", and
        // a fraction would be cut off.
        const std::u16string label = u"r" + std::u16string(1, static_cast<char16_t>(u'0' + static_cast<int>(value)));
        DEProcessMessage(r, DE_ID_SET_OBJECT_LABEL, const_cast<char16_t*>(label.c_str()));
    }
    // Reads the value back from the label, not from the number stored in the real. The stream may
    // deliver the text in pieces, so they are appended; a label that is not two characters long
    // gives -1.
    static double valueOf(sDEObject* r) {
        std::u16string label;
        sDEOutStream out{[](void* user, const DEWChar* text, int count) {
                             static_cast<std::u16string*>(user)->append(text, text + count);
                         },
                         &label};
        DEProcessMessage(r, DE_ID_GET_OBJECT_LABEL, &out);
        return label.size() == 2 ? label[1] - u'0' : -1;
    }
    int realCount() {
        DEObjectEnumerator none{[](void*, void*) {}, nullptr};
        return DEGetMembersMatchingClass(document, DE_ID_REAL, &none);
    }

    sDEObject* document = nullptr;
};

TEST_F(DocumentUndo, RecordingWithoutChangeAnswersZero) {
    EXPECT_EQ(mark(), 0);
    EXPECT_EQ(stackSize(1), 0);
    EXPECT_EQ(dirty(), 0);
    real(2);
    EXPECT_EQ(mark(), 1);
    EXPECT_EQ(mark(), 0);
    EXPECT_EQ(stackSize(1), 1);
    EXPECT_EQ(dirty(), 1);
    // Two marks were sent after the change, but the flag went up once, so the window heard of it
    // once.
    ASSERT_EQ(iftest::windowLog().titles.size(), 1u);
    EXPECT_TRUE(iftest::windowLog().dirty.back());
}

TEST_F(DocumentUndo, UndoAndRedoAsManyStepsAsThereAre) {
    sDEObject* r = real(1);
    ASSERT_EQ(mark(), 1);
    setValue(r, 2);
    ASSERT_EQ(mark(), 1);
    real(5);
    ASSERT_EQ(mark(), 1);
    EXPECT_EQ(realCount(), 2);
    EXPECT_EQ(operate(1, 5), 3);
    EXPECT_EQ(realCount(), 0);
    EXPECT_EQ(stackSize(1), 0);
    EXPECT_EQ(stackSize(2), 3);
    EXPECT_EQ(dirty(), 0);  // back at the clean start
    EXPECT_EQ(operate(2, 2), 2);
    ASSERT_EQ(realCount(), 1);
    // The callback overwrites its target for each item found, which is enough here because exactly
    // one real exists at this point.
    DEObjectEnumerator first{[](void* user, void* item) { *static_cast<void**>(user) = item; }, nullptr};
    sDEObject* restored = nullptr;
    first.user = &restored;
    DEGetMembersMatchingClass(document, DE_ID_REAL, &first);
    // The two redone steps are the creation with value 1 and the change to 2; the second real
    // belongs to the third step. The real is looked up again because undoing its creation removed
    // it, so r must not be used here.
    EXPECT_EQ(valueOf(restored), 2);
    EXPECT_EQ(dirty(), 1);
    EXPECT_EQ(operate(3, 1), -1);
    EXPECT_EQ(stackSize(4), -1);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_OPERATE_DOCUMENT_STACK, nullptr), -1);
    // Clearing the redo list keeps the saved position.
    DEOperateDocumentStackInfo clear{2, 0};
    EXPECT_EQ(DEProcessMessage(document, DE_ID_CLEAR_DOCUMENT_STACK, &clear), 1);
    EXPECT_EQ(stackSize(2), 0);
    EXPECT_EQ(operate(2, 1), 0);
}

TEST_F(DocumentUndo, ACleanStateLostAmongDiscardedRedoStepsStaysLost) {
    real(1);
    ASSERT_EQ(mark(), 1);
    // The clean state is now at position 1. Undoing to 0 puts it on the redo list, and recording
    // the new step discards that list, so the saved position becomes -1. The later redo reaches
    // position 1 again, but it is another state and stays dirty.
    setClean();
    EXPECT_EQ(operate(1, 1), 1);
    EXPECT_EQ(dirty(), 1);
    real(7);
    ASSERT_EQ(mark(), 1);
    EXPECT_EQ(de::documentOf(document)->savedPosition, -1);
    EXPECT_EQ(operate(1, 1), 1);
    EXPECT_EQ(dirty(), 1);
    EXPECT_EQ(operate(2, 1), 1);
    EXPECT_EQ(dirty(), 1);
}

TEST_F(DocumentUndo, AStepWithoutDirtyingKeepsACleanDocumentClean) {
    de::Document* state = de::documentOf(document);
    ASSERT_NE(state, nullptr);
    real(3);
    // The step is recorded without raising the flag, while the saved position stays at the start.
    // Undoing returns to that position, so the document is clean; redoing leaves it, and now the
    // document counts as dirty.
    EXPECT_EQ(de::recordUndoStep(*state, false), 1);
    EXPECT_EQ(dirty(), 0);
    EXPECT_EQ(operate(1, 1), 1);
    EXPECT_EQ(dirty(), 0);
    EXPECT_EQ(operate(2, 1), 1);
    EXPECT_EQ(dirty(), 1);
}

TEST_F(DocumentUndo, AStepThatFailsIsDroppedWithTheRedoList) {
    struct Log {
        std::u16string text;
        int warnings = 0;
    } log;
    // The console is shared by the process and the recording one points to a local object, so the
    // old one is kept and put back right after the failing call.
    DEConsole saved{};
    DEGetConsole(&saved);
    DEConsole recording{[](void* user, int code) { static_cast<Log*>(user)->warnings += code == DEWarning; },
                        [](void* user, const DEWChar* text, int count) {
                            static_cast<Log*>(user)->text.append(text, text + count);
                        },
                        &log};
    real(1);
    ASSERT_EQ(mark(), 1);
    real(2);
    ASSERT_EQ(mark(), 1);
    // Leaves one step on each list, so that the test can see both emptied by the failure.
    ASSERT_EQ(operate(1, 1), 1);
    ASSERT_EQ(stackSize(2), 1);
    setClean();
    de::Document* state = de::documentOf(document);
    state->undoList.back().undo.reset();  // a tree that cannot apply
    DESetConsole(&recording);
    EXPECT_EQ(operate(1, 1), -1);
    DESetConsole(&saved);
    EXPECT_EQ(log.warnings, 1);
    EXPECT_EQ(log.text, u"An error occured during undo/redo operation.");
    EXPECT_EQ(stackSize(1), 0);
    EXPECT_EQ(stackSize(2), 0);
    // The document was clean just before. The failure gives up the saved position, so no later
    // undo or redo can bring it back to clean.
    EXPECT_EQ(dirty(), 1);
    EXPECT_EQ(state->savedPosition, -1);
    // The snapshot was taken again: nothing new to record.
    EXPECT_EQ(mark(), 0);
}

TEST_F(DocumentUndo, RecoveringReturnsToTheLastRecordedState) {
    sDEObject* r = real(4);
    ASSERT_EQ(mark(), 1);
    // This change is not marked, so it is what recovering throws away.
    setValue(r, 9);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_RECOVER_LAST_DOCUMENT_STATE, nullptr), 1);
    // The real itself outlives the recovery, since it existed in the recorded state; only its
    // label goes back from "r9" to "r4". The undo list keeps its one step.
    EXPECT_EQ(valueOf(r), 4);
    EXPECT_EQ(stackSize(1), 1);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_RECOVER_LAST_DOCUMENT_STATE, nullptr), 0);
    // A document that was never marked has no snapshot to return to, which answers -1. A document
    // that already matches its snapshot answers 0.
    sDEObject* fresh = DECreateObject(DE_ID_DOCUMENT, application, nullptr);
    EXPECT_EQ(DEProcessMessage(fresh, DE_ID_RECOVER_LAST_DOCUMENT_STATE, nullptr), -1);
}

class DocumentUndoFigure : public DocumentUndo {
protected:
    // The free point's relation moves it; the tasks run.
    static void moveTo(sDEObject* point, double x, double y, double z) {
        const double p[3] = {x, y, z};
        // A failed ASSERT leaves this helper but not the test that called it. The coordinates go
        // to the relation that controls the point, and the tasks must run afterwards so that
        // dependent objects are recomputed before their values are read.
        ASSERT_EQ(DEProcessMessage(DEGetControllingRelation(point), DE_ID_SET_AFFINE_DOUBLE_COORDINATES,
                                   const_cast<double*>(p)),
                  1);
        DEProcessTasks(0);
    }
    // The value texts of the outputs, each after "defined:", or "undefined".
    static std::string values(const std::vector<sDEObject*>& outputs) {
        std::string text;
        for (sDEObject* o : outputs) {
            // A negative answer from the check is treated like an object that is not defined.
            if (DECheckObjectStateBits(o, DE_STATE_DEFINED, DE_STATE_DEFINED) <= 0) {
                text += "undefined ";
                continue;
            }
            text += "defined:";
            sDETreeRep* root = DECreateTreeRep(DE_ID_OBJECT, nullptr);
            DEProcessMessage(o, DE_ID_SERIALIZE_VALUE_ELEMENTS, root);
            // Joins the texts of the root's direct children without a separator. An output that is
            // defined but writes no text comes out as "defined:" alone. The blank added after each
            // output is why the expected strings end with one.
            for (sDETreeRep* c = root->child; c != nullptr; c = c->next)
                if (c->text != nullptr) text += ovxtest::u8(c->text);
            DEDestroyTreeRep(root);
            text += " ";
        }
        return text;
    }
};

TEST_F(DocumentUndoFigure, UndoAndRedoThroughADegenerateFigureRestoreEveryOutput) {
    sDEObject* a = iftest::freePoint(document, 0, 0, 0);
    sDEObject* b = iftest::freePoint(document, 1, 0, 0);
    sDEObject* c = iftest::freePoint(document, 0, 1, 0);
    // The order line, segment, plane, circle matters: the expected strings below are cut from the
    // start string by position.
    std::vector<sDEObject*> outputs = {iftest::lineThrough(document, a, b), iftest::segmentThrough(document, a, b)};
    for (int cls : {DE_ID_PLANE_BY_THREE_POINTS3, DE_ID_CIRCLE_BY_THREE_POINTS3}) {
        sDEObject* relation = DECreateObject(cls, document, nullptr);
        sDEObject* out = DECreateObject(cls == DE_ID_PLANE_BY_THREE_POINTS3 ? DE_ID_PLANE3 : DE_ID_CONIC3, document,
                                        nullptr);
        sDEObject* points[3] = {a, b, c};
        DESetAttribute(relation, DE_ID_IN_POINTS, 3, points);
        DESetAttribute(relation, cls == DE_ID_PLANE_BY_THREE_POINTS3 ? DE_ID_OUT_PLANE : DE_ID_OUT_CONIC, 1, &out);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
        outputs.push_back(out);
    }
    DEAssignIDToMembers(document);
    // Active, as a document makes what it holds.
    DEObjectEnumerator activate{[](void*, void* o) {
                                    DESetObjectStateBits(static_cast<sDEObject*>(o), DE_STATE_ACTIVE,
                                                         DE_STATE_ACTIVE);
                                },
                                nullptr};
    DEGetMembersMatchingClass(document, 0, &activate);
    DEProcessTasks(0);
    ASSERT_EQ(mark(), 1);
    const std::string start = values(outputs);
    ASSERT_EQ(start.find("undefined"), std::string::npos) << start;
    // B onto A: the line, plane and circle are undefined, the segment is a
    // point; then C on the line: plane and circle undefined; then C far away.
    moveTo(b, 0, 0, 0);
    ASSERT_EQ(mark(), 1);
    const std::string together = values(outputs);
    EXPECT_EQ(together, "undefined defined: undefined undefined ");
    // Both moves come before a single mark, so they form one undo step, and the state between them
    // is never returned to.
    moveTo(b, 1, 0, 0);
    moveTo(c, 2, 0, 0);
    ASSERT_EQ(mark(), 1);
    const std::string collinear = values(outputs);
    // With b back at (1,0,0) the line and segment read as at the start. The text searched for is
    // the plane z = 0, the third output, so the cut keeps the first two.
    EXPECT_EQ(collinear, start.substr(0, start.find("defined:(0,0,1,0)")) + "undefined undefined ");
    moveTo(c, 0, 1e9, 0);
    ASSERT_EQ(mark(), 1);
    const std::string far = values(outputs);
    // A circle of radius 5e8 is beyond the kernel's conics: undefined.
    EXPECT_EQ(far, start.substr(0, start.rfind("defined:")) + "undefined ");
    // The document stands at the far state, so three undo steps pass the earlier states backwards.
    // The loop below redoes them forwards, and the tasks run after each step before the values are
    // compared.
    for (const std::string* expected : {&collinear, &together, &start}) {
        ASSERT_EQ(operate(1, 1), 1);
        DEProcessTasks(0);
        EXPECT_EQ(values(outputs), *expected);
    }
    for (const std::string* expected : {&together, &collinear, &far}) {
        ASSERT_EQ(operate(2, 1), 1);
        DEProcessTasks(0);
        EXPECT_EQ(values(outputs), *expected);
    }
}


}  // namespace

}  // namespace documentundo_test
