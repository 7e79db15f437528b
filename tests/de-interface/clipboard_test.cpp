// The engine clipboard: its own copy of every format written, the system
// member it passes every request to, and what it refuses.
#include <ovxde/DEObjectTree.h>
#include <ovxinterface/DEClipboard.h>

#include <map>
#include <string>
#include <vector>

#include "InterfaceFixture.h"

namespace clipboard_test {

namespace {

// The system's clipboard: it holds what it was given and what other
// programs put there, and counts the requests it hears.
struct SystemSide {
    std::map<int, std::string> held;
    std::vector<int> requests;  // message ids
    int clearAnswer = 1;
    int flushAnswer = 1;
};

SystemSide& systemSide() {
    static SystemSide side;
    return side;
}

int systemClipboardProc(sDEObject* object, int message, void* argument) {
    SystemSide& side = systemSide();
    auto* data = static_cast<DEClipboardData*>(argument);
    switch (message) {
        case DE_ID_SET_CLIPBOARD_DATA:
            side.requests.push_back(message);
            side.held[data->format] = data->data;
            return 1;
        case DE_ID_GET_CLIPBOARD_DATA: {
            side.requests.push_back(message);
            const auto found = side.held.find(data->format);
            if (found == side.held.end()) return 0;
            data->data = found->second.c_str();
            return 1;
        }
        case DE_ID_HAS_CLIPBOARD_DATA:
            side.requests.push_back(message);
            return side.held.count(data->format) != 0 ? 1 : 0;
        case DE_ID_CLEAR_CLIPBOARD:
            side.requests.push_back(message);
            side.held.clear();
            return side.clearAnswer;
        case DE_ID_FLUSH_CLIPBOARD:
            side.requests.push_back(message);
            return side.flushAnswer;
        default:
            return object_proc(object, message, argument);
    }
}

class ClipboardObject : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        systemSide() = SystemSide{};
        ASSERT_GT(DERegisterClass(DE_ID_SYSTEM_CLIPBOARD, DE_ID_OBJECT, 0, &systemClipboardProc), 0);
        clipboard = DECreateObject(DE_ID_CLIPBOARD, application, nullptr);
        ASSERT_NE(clipboard, nullptr);
    }
    void TearDown() override {
        systemSide() = SystemSide{};
        iftest::InterfaceTest::TearDown();
    }
    int request(int message, int format, const char* data = nullptr) {
        last = DEClipboardData{format, data};
        return DEProcessMessage(clipboard, message, &last);
    }
    std::string lastText() const { return last.data != nullptr ? last.data : "<null>"; }

    sDEObject* clipboard = nullptr;
    DEClipboardData last{};
};

TEST_F(ClipboardObject, WhatItWroteComesBackFromItsOwnCopyUntilItIsCleared) {
    sDEObject* system = DECreateObject(DE_ID_SYSTEM_CLIPBOARD, clipboard, nullptr);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(request(DE_ID_SET_CLIPBOARD_DATA, DE_CLIPBOARD_DOCUMENT, "<document/>"), 1);
    // The system got the same data.
    EXPECT_EQ(systemSide().held[DE_CLIPBOARD_DOCUMENT], "<document/>");
    systemSide().held[DE_CLIPBOARD_DOCUMENT] = "from another program";
    systemSide().requests.clear();
    EXPECT_EQ(request(DE_ID_GET_CLIPBOARD_DATA, DE_CLIPBOARD_DOCUMENT), 1);
    EXPECT_EQ(lastText(), "<document/>");
    EXPECT_EQ(request(DE_ID_HAS_CLIPBOARD_DATA, DE_CLIPBOARD_DOCUMENT), 1);
    EXPECT_TRUE(systemSide().requests.empty());

    // After clearing, reads go to the system, which other programs fill.
    EXPECT_EQ(DEProcessMessage(clipboard, DE_ID_CLEAR_CLIPBOARD, nullptr), 1);
    systemSide().held[DE_CLIPBOARD_LAYOUT] = "<document><page/></document>";
    EXPECT_EQ(request(DE_ID_GET_CLIPBOARD_DATA, DE_CLIPBOARD_DOCUMENT), 0);
    EXPECT_EQ(last.data, nullptr);
    EXPECT_EQ(request(DE_ID_GET_CLIPBOARD_DATA, DE_CLIPBOARD_LAYOUT), 1);
    EXPECT_EQ(lastText(), "<document><page/></document>");
    EXPECT_EQ(request(DE_ID_HAS_CLIPBOARD_DATA, DE_CLIPBOARD_LAYOUT), 1);
    // Local file names come from the system only.
    systemSide().held[DE_CLIPBOARD_LOCAL_FILES] = "/tmp/a.ovx;/tmp/b.ovx";
    EXPECT_EQ(request(DE_ID_SET_CLIPBOARD_DATA, DE_CLIPBOARD_LOCAL_FILES, "/etc/passwd"), 0);
    EXPECT_EQ(request(DE_ID_GET_CLIPBOARD_DATA, DE_CLIPBOARD_LOCAL_FILES), 1);
    EXPECT_EQ(lastText(), "/tmp/a.ovx;/tmp/b.ovx");

    // Clearing and flushing answer what the system answers.
    systemSide().clearAnswer = 0;
    systemSide().flushAnswer = 7;
    EXPECT_EQ(DEProcessMessage(clipboard, DE_ID_CLEAR_CLIPBOARD, nullptr), 0);
    EXPECT_EQ(DEProcessMessage(clipboard, DE_ID_FLUSH_CLIPBOARD, nullptr), 7);
}

TEST_F(ClipboardObject, WithoutSystemMemberItIsAContainerInMemory) {
    for (int format = 0; format <= 6; ++format) {
        EXPECT_EQ(request(DE_ID_GET_CLIPBOARD_DATA, format), 0) << format;
        EXPECT_EQ(last.data, nullptr);
        EXPECT_EQ(request(DE_ID_HAS_CLIPBOARD_DATA, format), 0) << format;
    }
    EXPECT_EQ(request(DE_ID_SET_CLIPBOARD_DATA, DE_CLIPBOARD_RICH_TEXT, "a"), 1);
    EXPECT_EQ(request(DE_ID_SET_CLIPBOARD_DATA, DE_CLIPBOARD_RICH_TEXT, "b"), 1);
    EXPECT_EQ(request(DE_ID_GET_CLIPBOARD_DATA, DE_CLIPBOARD_RICH_TEXT), 1);
    EXPECT_EQ(lastText(), "b");
    EXPECT_EQ(DEProcessMessage(clipboard, DE_ID_FLUSH_CLIPBOARD, nullptr), 1);
    EXPECT_EQ(DEProcessMessage(clipboard, DE_ID_CLEAR_CLIPBOARD, nullptr), 1);
    EXPECT_EQ(request(DE_ID_HAS_CLIPBOARD_DATA, DE_CLIPBOARD_RICH_TEXT), 0);
    // A clipboard is never written with its owner.
    sDETreeRep* element = DESerializeObject(application);
    for (const sDETreeRep* child = element->child; child != nullptr; child = child->next)
        EXPECT_NE(child->elementId, DE_ID_CLIPBOARD);
    DEDestroyTreeRep(element);
}

TEST_F(ClipboardObject, RefusesMissingRecordsDataAndUnknownFormatsAndASecondSystemMember) {
    EXPECT_EQ(request(DE_ID_SET_CLIPBOARD_DATA, DE_CLIPBOARD_LAYOUT, "kept"), 1);
    EXPECT_EQ(request(DE_ID_SET_CLIPBOARD_DATA, DE_CLIPBOARD_LAYOUT, nullptr), -1);
    for (int format : {-1, 7, 1 << 30}) {
        EXPECT_EQ(request(DE_ID_SET_CLIPBOARD_DATA, format, "x"), -1) << format;
        EXPECT_EQ(request(DE_ID_GET_CLIPBOARD_DATA, format), -1) << format;
        EXPECT_EQ(request(DE_ID_HAS_CLIPBOARD_DATA, format), -1) << format;
    }
    for (int message : {DE_ID_SET_CLIPBOARD_DATA, DE_ID_GET_CLIPBOARD_DATA, DE_ID_HAS_CLIPBOARD_DATA})
        EXPECT_EQ(DEProcessMessage(clipboard, message, nullptr), -1);
    EXPECT_EQ(request(DE_ID_GET_CLIPBOARD_DATA, DE_CLIPBOARD_LAYOUT), 1);
    EXPECT_EQ(lastText(), "kept");

    DEQueryAcceptMemberInfo system{DE_ID_SYSTEM_CLIPBOARD};
    EXPECT_EQ(DEProcessMessage(clipboard, DE_ID_QUERY_ACCEPT_MEMBER, &system), 1);
    sDEObject* first = DECreateObject(DE_ID_SYSTEM_CLIPBOARD, clipboard, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(DEProcessMessage(clipboard, DE_ID_QUERY_ACCEPT_MEMBER, &system), 0);
    EXPECT_EQ(DECreateObject(DE_ID_SYSTEM_CLIPBOARD, clipboard, nullptr), nullptr);
    // Without its system member the clipboard holds on by itself again.
    DEDestroyObject(first);
    systemSide().requests.clear();
    EXPECT_EQ(request(DE_ID_GET_CLIPBOARD_DATA, DE_CLIPBOARD_DOCUMENT), 0);
    EXPECT_EQ(DEProcessMessage(clipboard, DE_ID_CLEAR_CLIPBOARD, nullptr), 1);
    EXPECT_TRUE(systemSide().requests.empty());
    EXPECT_EQ(DEProcessMessage(clipboard, DE_ID_QUERY_ACCEPT_MEMBER, &system), 1);
}

}  // namespace

}  // namespace clipboard_test
