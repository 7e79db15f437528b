// A small world of classes for the tests of object elements and difference
// trees: a "doc" that accepts every member and attribute, a "point3" with a
// value element "coords", and a "jail" that refuses members.
#ifndef OVX_TESTS_CORE_OBJECTTREETESTING_H
#define OVX_TESTS_CORE_OBJECTTREETESTING_H

#include "Attributes.h"
#include "ClassRegistry.h"
#include "Object.h"
#include "StringTable.h"
#include "TaskQueue.h"
#include "TreeRep.h"
#include "WideText.h"
#include "Writers.h"
#include "Xml.h"

#include <ovxde/DEConsole.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEXml.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovxtest {

constexpr int kDoc = 3000;
constexpr int kPoint = 3001;
constexpr int kJail = 3002;
constexpr int kCoords = 3100;     // value element of point3
constexpr int kBroken = 3101;     // value element point3 rejects with -1
constexpr int kInputs = 3201;     // attributes
constexpr int kOutputs = 3210;

struct PointData {
    double x;
};

// One text per console message: warningMarker opens an entry, warningWrite adds to the last one.
inline std::vector<std::u16string>& warnings() {
    static std::vector<std::u16string> texts;
    return texts;
}

// Each code other than DEEnd starts a new empty entry; the end marker must not, or a blank warning
// would follow every real one.
inline void warningMarker(void*, int code) {
    if (code != DEEnd) warnings().emplace_back();
}
// Text that arrives before the first marker has no entry to go to and is dropped.
inline void warningWrite(void*, const DEWChar* text, int count) {
    if (!warnings().empty()) warnings().back().append(text, static_cast<size_t>(count));
}

// What docs and points answer when asked to accept an attribute; SetUp() puts it back to 1, so a
// change made by one test does not reach the next.
inline int& acceptAttributes() {
    static int answer = 1;
    return answer;
}

inline int doc_proc(sDEObject* object, int message, void* argument) {
    switch (message) {
    case de::kQueryAcceptMember: return 1;
    case de::kQueryAcceptAttribute: return acceptAttributes();
    default: return object_proc(object, message, argument);
    }
}

inline int point_proc(sDEObject* object, int message, void* argument) {
    auto* data = static_cast<PointData*>(DEGetRep(object, kPoint));
    switch (message) {
    case de::kSerializeValueElements: {
        // Knows three values: 0 is written as "0", 1 as "1" and every other number as "2", so 0.5
        // comes back as 2. Tests that compare a round trip must keep to 0, 1 and 2.
        std::u16string text = data->x == 0 ? u"0" : (data->x == 1 ? u"1" : u"2");
        DEInsertTreeRepChild(static_cast<sDETreeRep*>(argument), DECreateTreeRep(kCoords, text.c_str()));
        break;
    }
    case de::kParseValueElement: {
        const auto* element = static_cast<const sDETreeRep*>(argument);
        if (element->elementId == kBroken) return -1;
        if (element->elementId == kCoords) {
            // Looks at the first character alone: "15" gives 1, "2.5" gives 2, and a missing text
            // or another character gives 0.
            data->x = element->text && element->text[0] == u'1' ? 1 : (element->text && element->text[0] == u'2' ? 2 : 0);
            return 1;
        }
        break;
    }
    default: break;
    }
    // Messages not answered above go on to the base class, kSerializeValueElements too, so that
    // its own handling still takes place.
    return doc_proc(object, message, argument);
}

// Attributes are left to the root class here, unlike in doc_proc.
inline int jail_proc(sDEObject* object, int message, void* argument) {
    if (message == de::kQueryAcceptMember) return 0;
    return object_proc(object, message, argument);
}

// Names of the core's identifiers used here, the test classes, XML.
class ObjectTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        de::clearStringTable();
        const std::pair<int, const char16_t*> names[] = {
            {1003, u"delta"},  {1004, u"destroy_object"}, {1006, u"id"},      {1007, u"label"},
            {1020, u"object"}, {1027, u"state"},          {kDoc, u"doc"},     {kPoint, u"point3"},
            {kJail, u"jail"},  {kCoords, u"coords"},      {kBroken, u"broken"}, {kInputs, u"inputs"},
            {kOutputs, u"outputs"},
        };
        // Each id must come out as asked, because the tests use the constants above directly as
        // ids of these names.
        for (const auto& [id, name] : names) ASSERT_EQ(DESetStringIndex(name, id), id);
        de::clearClassRegistry();
        // Base classes are registered before the classes derived from them: the root class, then
        // kDoc, then kPoint.
        ASSERT_EQ(de::registerRootClass(), 1);
        ASSERT_EQ(DERegisterClass(kDoc, de::kObjectClass, 0, doc_proc), 1);
        ASSERT_EQ(DERegisterClass(kPoint, kDoc, sizeof(PointData), point_proc), 1);
        ASSERT_EQ(DERegisterClass(kJail, de::kObjectClass, 0, jail_proc), 1);
        ASSERT_TRUE(de::initializeXmlLibrary());
        DEConsole console{warningMarker, warningWrite, nullptr};
        DESetConsole(&console);
        warnings().clear();
        acceptAttributes() = 1;
        root = DECreateObject(kDoc, nullptr, nullptr);
        ASSERT_NE(root, nullptr);
    }
    // Objects go first, while their class procedures are still registered and can receive the
    // destruction messages; registry and names follow.
    void TearDown() override {
        for (sDEObject* o : extraRoots) DEDestroyObject(o);
        DEDestroyObject(root);
        de::clearTaskQueue();
        DESetConsole(nullptr);
        de::terminateXmlLibrary();
        de::clearClassRegistry();
        de::clearStringTable();
    }

    // EXPECT is used since ASSERT needs a function that returns void. Id 0 leaves the object
    // without an id.
    sDEObject* add(int classId, sDEObject* owner, int id = 0) {
        sDEObject* o = DECreateObject(classId, owner, nullptr);
        EXPECT_NE(o, nullptr);
        if (id != 0) {
            EXPECT_EQ(DEAssignSpecificID(o, id), 1);
        }
        return o;
    }
    static void setLabel(sDEObject* o, const char16_t* text) {
        DEProcessMessage(o, de::kSetObjectLabel, const_cast<char16_t*>(text));
    }
    static std::u16string label(sDEObject* o) { return de::fromHandle(o)->label; }
    static std::u16string xml(const sDETreeRep* tree) {
        std::u16string text;
        sDEOutStream out{de::appendTextCallback, &text};
        DESerializeTreeRep(tree, &out);
        return text;
    }
    static de::TreeRepPtr fromXml(const std::u16string& text) {
        std::string bytes = u8(text);
        return de::TreeRepPtr(DEParseTreeRepFromString(bytes.data(), static_cast<int>(bytes.size())));
    }
    static int memberCount(sDEObject* o) { return static_cast<int>(de::fromHandle(o)->members.size()); }

    sDEObject* root = nullptr;
    // Objects that a test makes outside root; TearDown() destroys them, so none may be listed that
    // the test destroys itself or that another listed object owns.
    std::vector<sDEObject*> extraRoots;
};

}  // namespace ovxtest

#endif
