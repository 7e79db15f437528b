// Tools, tool sets and tool bars: resources found by name, the help HTML,
// accelerator prefixes, and the active tool set and tools of a tool bar.
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DETools.h>

#include <string>

#include "InterfaceClasses.h"
#include "InterfaceFixture.h"
#include "WideText.h"

namespace tools_test {

using ovxtest::u8;

namespace {

// Checks how tools, tool sets and tool bars answer queries about themselves, through messages to
// objects owned by the application. The help tests depend on names: resources are added one by one
// under the tool's name plus a suffix, and the HTML is read again after each. The tool bar test is
// one long sequence in which later answers rest on the indexes set earlier, so its steps cannot be
// reordered.
class Tools : public iftest::InterfaceTest {
protected:
    sDEObject* named(int classId, const char16_t* name, sDEObject* owner) {
        sDEObject* object = DECreateObject(classId, owner, nullptr);
        EXPECT_NE(object, nullptr);
        EXPECT_GT(DEAssignSpecificID(object, DEGetStringIndex(name, 1)), 0) << u8(name);
        return object;
    }
    // The link to a tool is the name alone: the string "probe_line_tool_help_string" serves the
    // tool "probe_line_tool" without any attribute between them. The cast is needed because a
    // message argument is a non-const pointer.
    sDEObject* text(const char16_t* name, const char16_t* value) {
        sDEObject* s = named(DE_ID_STRING, name, application);
        DEProcessMessage(s, DE_ID_SET_STRING_VALUE, const_cast<char16_t*>(value));
        return s;
    }
    std::string help(sDEObject* tool, int* answer) {
        std::u16string html;
        // The stream calls a plain function pointer, so the lambda captures nothing and gets the
        // string through user. Pieces are appended by count, with no need for a terminator.
        sDEOutStream out{[](void* user, const DEWChar* chars, int count) {
                             static_cast<std::u16string*>(user)->append(chars, chars + count);
                         },
                         &html};
        DEGetToolHelpInfo info{&out};
        *answer = DEProcessMessage(tool, DE_ID_GET_TOOL_HELP, &info);
        return u8(html);
    }
};

TEST(AcceleratorPrefixes, EachAmpersandGoesAndTheNextCharacterStays) {
    EXPECT_EQ(de::withoutAcceleratorPrefixes(u"&Line"), u"Line");
    EXPECT_EQ(de::withoutAcceleratorPrefixes(u"A && B"), u"A & B");
    // Read from the left: the first ampersand goes and the second stays, the third goes and x
    // stays, and the last has nothing after it and just goes, leaving "&x".
    EXPECT_EQ(de::withoutAcceleratorPrefixes(u"&&&x&"), u"&x");
    EXPECT_EQ(de::withoutAcceleratorPrefixes(u""), u"");
}

TEST_F(Tools, HelpHtmlByWhatExists) {
    sDEObject* tool = named(DE_ID_ARROW_TOOL, u"probe_line_tool", application);
    int answer = 0;
    // A named tool without resources still answers 1, with empty help; -1 is kept for tools that
    // have no name.
    EXPECT_EQ(help(tool, &answer), "");
    EXPECT_EQ(answer, 1);
    text(u"probe_line_tool_help_string", u"Click two points.");
    EXPECT_EQ(help(tool, &answer), "Click two points.");
    // A title puts a table before the help text, and its accelerator marks are taken out: "&Line
    // && ray" becomes "Line & ray".
    text(u"probe_line_tool_string", u"&Line && ray");
    EXPECT_EQ(help(tool, &answer),
              "<table cellpadding=\"0\" cellspacing=\"0\"><tr><td valign=\"middle\"><font color=\"#000080\"><b>"
              "Line & ray</b></font></td></tr></table>Click two points.");
    // Registering the name is enough for the image cell; no bitmap object is made, which is why
    // the bitmap asked for below is still null.
    DEGetStringIndex(u"probe_line_tool_bitmap", 1);
    EXPECT_EQ(help(tool, &answer),
              "<table cellpadding=\"0\" cellspacing=\"0\"><tr><td><img src=\"probe_line_tool_bitmap\"></td>"
              "<td valign=\"middle\"><font color=\"#000080\"><b>Line & ray</b></font></td></tr></table>"
              "Click two points.");
    EXPECT_EQ(answer, 1);
    // Tools without a name have no help; missing records answer -1.
    sDEObject* local = DECreateObject(DE_ID_TOOL, application, nullptr);
    // Gives the tool an id but no name, so there is nothing to build resource names from.
    DEAssignID(local);
    help(local, &answer);
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(DEProcessMessage(tool, DE_ID_GET_TOOL_HELP, nullptr), -1);
    // Filled with a valid object beforehand, so the nulls expected below must have been written by
    // the call.
    DEToolInfo info{tool, tool};
    EXPECT_EQ(DEProcessMessage(local, DE_ID_GET_TOOL_INFO, &info), 1);
    EXPECT_EQ(info.text, nullptr);
    EXPECT_EQ(info.bitmap, nullptr);
    EXPECT_EQ(DEProcessMessage(tool, DE_ID_GET_TOOL_INFO, &info), 1);
    EXPECT_NE(info.text, nullptr);
    EXPECT_EQ(info.bitmap, nullptr);
    EXPECT_EQ(DECheckObjectStateBits(tool, DE_STATE_DEFINED, DE_STATE_DEFINED), 1);
}

TEST_F(Tools, ToolbarIndexes) {
    sDEObject* toolbar = DECreateObject(DE_ID_TOOLBAR, application, nullptr);
    ASSERT_NE(toolbar, nullptr);
    sDEObject* sets[2];
    sDEObject* tools[3];
    for (sDEObject*& t : tools) t = DECreateObject(DE_ID_TOOL, application, nullptr);
    for (sDEObject*& s : sets) s = DECreateObject(DE_ID_TOOLSET, application, nullptr);
    // The first set gets tools 0 and 1, the second tool 2 alone, so the tool object in an answer
    // also tells which set it came from.
    ASSERT_GT(DESetAttribute(sets[0], DE_ID_TOOLS, 2, tools), 0);
    ASSERT_GT(DESetAttribute(sets[1], DE_ID_TOOLS, 1, tools + 2), 0);
    // Only the first set is attached for now; the second joins later, after the first already has
    // an active tool.
    ASSERT_GT(DESetAttribute(toolbar, DE_ID_TOOLSETS, 1, sets), 0);
    DEToolbarInfo info{0, 0, -1, nullptr, nullptr};
    EXPECT_EQ(DEProcessMessage(toolbar, DE_ID_GET_TOOLBAR_INFO, &info), 0);
    EXPECT_EQ(info.activeTool, 0);
    // Makes tool 1 the active one in set 0; the checks to the end of the test build on this.
    DEToolbarInfo set{0, 0, 1, nullptr, nullptr};
    EXPECT_EQ(DEProcessMessage(toolbar, DE_ID_SET_TOOLBAR_INFO, &set), 0);
    info = DEToolbarInfo{1, 0, 0, nullptr, nullptr};
    EXPECT_EQ(DEProcessMessage(toolbar, DE_ID_GET_TOOLBAR_INFO, &info), 0);
    EXPECT_EQ(info.activeToolset, sets[0]);
    EXPECT_EQ(info.activeToolObject, tools[1]);
    // A tool set added later starts at its first tool.
    ASSERT_GT(DESetAttribute(toolbar, DE_ID_TOOLSETS, 2, sets), 0);
    // Asks about set 1 while set 0 is still the active one; the new set answers with index 0 and
    // its only tool, tools[2].
    info = DEToolbarInfo{3, 1, -1, nullptr, nullptr};
    EXPECT_EQ(DEProcessMessage(toolbar, DE_ID_GET_TOOLBAR_INFO, &info), 0);
    EXPECT_EQ(info.activeTool, 0);
    EXPECT_EQ(info.activeToolObject, tools[2]);
    // The bar has two sets, so index 2 is just past the end and is refused.
    info.activeToolsetIndex = 2;
    EXPECT_EQ(DEProcessMessage(toolbar, DE_ID_GET_TOOLBAR_INFO, &info), -1);
    // activeTool -1 changes only the active tool set.
    set = DEToolbarInfo{0, 1, -1, nullptr, nullptr};
    EXPECT_EQ(DEProcessMessage(toolbar, DE_ID_SET_TOOLBAR_INFO, &set), 0);
    info = DEToolbarInfo{0, 0, 0, nullptr, nullptr};
    DEProcessMessage(toolbar, DE_ID_GET_TOOLBAR_INFO, &info);
    // The request held index 0 and comes back with 1: with 0 in the first field the answer is
    // about the active set, whatever index was sent.
    EXPECT_EQ(info.activeToolsetIndex, 1);
    info = DEToolbarInfo{2, 0, 0, nullptr, nullptr};
    DEProcessMessage(toolbar, DE_ID_GET_TOOLBAR_INFO, &info);
    // With 2 in the first field the index sent is respected: set 0 still has tool 1 active
    // although set 1 is now the active set, so each set keeps its own index.
    EXPECT_EQ(info.activeTool, 1);
    set.activeToolsetIndex = -1;
    EXPECT_EQ(DEProcessMessage(toolbar, DE_ID_SET_TOOLBAR_INFO, &set), -1);
    EXPECT_EQ(DEProcessMessage(toolbar, DE_ID_SET_TOOLBAR_INFO, nullptr), -1);
    // A tool set takes one caption, not two.
    sDEObject* captions[2] = {DECreateObject(DE_ID_STRING, application, nullptr),
                              DECreateObject(DE_ID_STRING, application, nullptr)};
    // The first number is how many captions are proposed; the question itself changes nothing in
    // the set.
    DEQueryAcceptAttributeInfo one{1, DE_ID_TOOLSET_STRING}, two{2, DE_ID_TOOLSET_STRING};
    EXPECT_EQ(DEProcessMessage(sets[0], DE_ID_QUERY_ACCEPT_ATTRIBUTE, &one), 1);
    EXPECT_NE(DEProcessMessage(sets[0], DE_ID_QUERY_ACCEPT_ATTRIBUTE, &two), 1);
    ASSERT_GT(DESetAttribute(sets[0], DE_ID_TOOLSET_STRING, 1, captions), 0);
    DEToolsetInfo setInfo{};
    EXPECT_EQ(DEProcessMessage(sets[0], DE_ID_GET_TOOLSET_INFO, &setInfo), 0);
    EXPECT_EQ(setInfo.string, captions[0]);
    // No bitmap was given to the set, so the field stays null beside the caption.
    EXPECT_EQ(setInfo.bitmap, nullptr);
}

}  // namespace

}  // namespace tools_test
