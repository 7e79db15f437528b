// Helpers of the base module's tests: objects under a root, value elements
// read and written, saved documents and a recorder of value notifications.
#ifndef OVX_TESTS_DEBASE_BASETESTING_H
#define OVX_TESTS_DEBASE_BASETESTING_H

#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BaseModuleFixture.h"
#include "WideText.h"

namespace ovxtest {

inline void appendTo(void* user, const DEWChar* text, int count) {
    static_cast<std::u16string*>(user)->append(text, static_cast<size_t>(count));
}

// A stream that appends to its text.
struct StreamText {
    std::u16string text;
    sDEOutStream stream{&appendTo, &text};
    StreamText() = default;
    StreamText(const StreamText&) = delete;
    StreamText& operator=(const StreamText&) = delete;
};

// A class whose objects count the value changes of the subjects they
// observe; registered under an id above the base module's.
constexpr int kRecorderClass = 9400;
inline int recordedNotifications = 0;

inline int recorderProc(sDEObject* object, int message, void* argument) {
    if (message == 1019) ++recordedNotifications;  // notify_subject_value_changed
    return object_proc(object, message, argument);
}

// A class whose objects take any member: the root of the test objects.
constexpr int kContainerClass = 9401;

inline int containerProc(sDEObject* object, int message, void* argument) {
    if (message == 1024) return 1;  // query_accept_member
    return object_proc(object, message, argument);
}

class BaseObjectsTest : public BaseModuleTest {
protected:
    void SetUp() override {
        BaseModuleTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(DERegisterClass(kRecorderClass, DE_ID_OBJECT, 0, &recorderProc), 1);
        ASSERT_EQ(DERegisterClass(kContainerClass, DE_ID_OBJECT, 0, &containerProc), 1);
        root = DECreateObject(kContainerClass, nullptr, nullptr);
        ASSERT_NE(root, nullptr);
        recordedNotifications = 0;
    }
    void TearDown() override {
        if (root != nullptr) DEDestroyObject(root);
        BaseModuleTest::TearDown();
    }

    // A new object under the root (or the given owner).
    sDEObject* make(int classId, sDEObject* owner = nullptr) {
        sDEObject* object = DECreateObject(classId, owner != nullptr ? owner : root, nullptr);
        EXPECT_NE(object, nullptr) << classId;
        return object;
    }

    // Counts the value changes of the object from now on.
    void watch(sDEObject* object) {
        sDEObject* recorder = make(kRecorderClass);
        DERegisterObserverInSubject(recorder, object, DE_EVENT_VALUE_CHANGED, DE_ACTION_NOTIFY);
        recordedNotifications = 0;
    }
    int notifications() const { return recordedNotifications; }

    // Sends parse_value_element with one element.
    static int parse(sDEObject* object, int elementId, const DEWChar* text) {
        sDETreeRep* element = DECreateTreeRep(elementId, text);
        int answer = DEProcessMessage(object, DE_ID_PARSE_VALUE_ELEMENT, element);
        DEDestroyTreeRep(element);
        return answer;
    }

    // The XML of the value elements serialize_value_elements writes, without
    // the line breaks between elements.
    static std::string valueElements(sDEObject* object, int* answer = nullptr) {
        sDETreeRep* element = DECreateTreeRep(DE_ID_OBJECT, nullptr);
        int result = DEProcessMessage(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
        if (answer != nullptr) *answer = result;
        StreamText xml;
        if (element->child != nullptr) DESerializeTreeRep(element->child, &xml.stream);
        DEDestroyTreeRep(element);
        std::string text = u8(xml.text);
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        return text;
    }

    static bool isDefined(sDEObject* object) {
        return DECheckObjectStateBits(object, DE_STATE_DEFINED, DE_STATE_DEFINED) == 1;
    }

    // The whole object element as XML.
    static std::string saved(sDEObject* object) {
        sDETreeRep* tree = DESerializeObject(object);
        StreamText xml;
        DESerializeTreeRep(tree, &xml.stream);
        DEDestroyTreeRep(tree);
        return u8(xml.text);
    }

    sDEObject* root = nullptr;
};

}  // namespace ovxtest

#endif
