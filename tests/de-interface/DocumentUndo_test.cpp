// Undo and redo of a document: recorded steps, the dirty flag against the
// saved position, failed steps and returning to the last recorded state.
#include <ovxde/DEConsole.h>

#include "Document.h"
#include "InterfaceFixture.h"

namespace documentundo_test {

namespace {

class DocumentUndo : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        document = makeDocument();
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(mark(), 1);  // the first snapshot
        ASSERT_EQ(stackSize(1), 0);
    }

    int mark() { return DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr); }
    int stackSize(int stack) {
        DEOperateDocumentStackInfo info{stack, -5};
        const int answer = DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &info);
        if (answer >= 0) {
            EXPECT_EQ(answer, info.count);
        }
        return answer;
    }
    int operate(int stack, int count) {
        DEOperateDocumentStackInfo info{stack, count};
        return DEProcessMessage(document, DE_ID_OPERATE_DOCUMENT_STACK, &info);
    }
    int dirty() { return DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr); }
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
        const std::u16string label = u"r" + std::u16string(1, static_cast<char16_t>(u'0' + static_cast<int>(value)));
        DEProcessMessage(r, DE_ID_SET_OBJECT_LABEL, const_cast<char16_t*>(label.c_str()));
    }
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
    DEObjectEnumerator first{[](void* user, void* item) { *static_cast<void**>(user) = item; }, nullptr};
    sDEObject* restored = nullptr;
    first.user = &restored;
    DEGetMembersMatchingClass(document, DE_ID_REAL, &first);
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
    EXPECT_EQ(dirty(), 1);
    EXPECT_EQ(state->savedPosition, -1);
    // The snapshot was taken again: nothing new to record.
    EXPECT_EQ(mark(), 0);
}

TEST_F(DocumentUndo, RecoveringReturnsToTheLastRecordedState) {
    sDEObject* r = real(4);
    ASSERT_EQ(mark(), 1);
    setValue(r, 9);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_RECOVER_LAST_DOCUMENT_STATE, nullptr), 1);
    EXPECT_EQ(valueOf(r), 4);
    EXPECT_EQ(stackSize(1), 1);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_RECOVER_LAST_DOCUMENT_STATE, nullptr), 0);
    sDEObject* fresh = DECreateObject(DE_ID_DOCUMENT, application, nullptr);
    EXPECT_EQ(DEProcessMessage(fresh, DE_ID_RECOVER_LAST_DOCUMENT_STATE, nullptr), -1);
}

}  // namespace

}  // namespace documentundo_test
