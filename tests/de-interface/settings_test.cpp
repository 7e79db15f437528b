// Settings nodes: typed values under paths with their "default_" fallbacks,
// conversions of texts read from a file, and the settings file itself.
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxinterface/DESettings.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "CommaLocale.h"
#include "InterfaceFixture.h"
#include "WideText.h"

namespace settings_test {

using ovxtest::u16;
using ovxtest::u8;

namespace {

// Checks settings stored under slash-separated paths, both in memory and through a file. Each test
// sends messages to an application or a settings node by way of small helpers that fill a record,
// send it and return the raw answer: 1 for done or found, 0 for not found, -1 for a request that
// cannot be carried out. Reads fall back from a path to the same path with "default_" before its
// first segment. The file tests write to a temporary path, read it back and delete it at the end.
class Settings : public iftest::InterfaceTest {
protected:
    int setInt(sDEObject* node, const char16_t* key, int value) {
        DESettingsIntValueInfo info{key, value};
        return DEProcessMessage(node, DE_ID_SET_SETTINGS_INT_VALUE, &info);
    }
    int setDouble(sDEObject* node, const char16_t* key, double value) {
        DESettingsDoubleValueInfo info{key, value};
        return DEProcessMessage(node, DE_ID_SET_SETTINGS_DOUBLE_VALUE, &info);
    }
    int setString(sDEObject* node, const char16_t* key, const char16_t* value) {
        DESettingsStringValueInfo info{key, value};
        return DEProcessMessage(node, DE_ID_SET_SETTINGS_STRING_VALUE, &info);
    }
    int getInt(sDEObject* node, const char16_t* key, int* value) {
        // The -777 is put in first, so a read that finds nothing is recognizable: the caller's
        // variable is overwritten with it even when the answer is 0.
        DESettingsIntValueInfo info{key, -777};
        int answer = DEProcessMessage(node, DE_ID_GET_SETTINGS_INT_VALUE, &info);
        *value = info.value;
        return answer;
    }
    int getDouble(sDEObject* node, const char16_t* key, double* value) {
        DESettingsDoubleValueInfo info{key, -777};
        int answer = DEProcessMessage(node, DE_ID_GET_SETTINGS_DOUBLE_VALUE, &info);
        *value = info.value;
        return answer;
    }
    int getString(sDEObject* node, const char16_t* key, std::u16string* value) {
        // Starts as null, which becomes an empty string below because a std::u16string cannot be
        // built from a null pointer. The text is copied, so later changes to the node do not
        // affect the caller.
        DESettingsStringValueInfo info{key, nullptr};
        int answer = DEProcessMessage(node, DE_ID_GET_SETTINGS_STRING_VALUE, &info);
        *value = info.value != nullptr ? info.value : u"";
        return answer;
    }
    int io(sDEObject* node, const std::string& path, bool save) {
        // The record holds only a pointer, so this string must stay alive until the message
        // returns.
        std::u16string wide = u16(path);
        DEIoSettingsInfo info{wide.c_str(), save};
        return DEProcessMessage(node, DE_ID_IO_SETTINGS, &info);
    }
    std::string tempPath(const char* name) {
        // The process id keeps test runs going on at the same time from sharing a file.
        return std::string("/tmp/ovx-settings-") + std::to_string(getpid()) + "-" + name + ".ovx";
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        // A file that cannot be opened gives an empty text here, so the searches that follow fail
        // rather than the read.
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(Settings, TypedValuesAndTheirDefaults) {
    ASSERT_EQ(setInt(application, u"app_settings/margin", 7), 1);
    int i = 0;
    double d = 0;
    std::u16string s;
    EXPECT_EQ(getInt(application, u"app_settings/margin", &i), 1);
    EXPECT_EQ(i, 7);
    // An integer is not found as a double unless the default path holds one.
    EXPECT_EQ(getDouble(application, u"app_settings/margin", &d), 0);
    EXPECT_EQ(d, -777);
    // The integer 7 is still stored at the plain path, yet the double is found: the fallback looks
    // for the requested type, not just for the key.
    ASSERT_EQ(setDouble(application, u"default_app_settings/margin", 2.5), 1);
    EXPECT_EQ(getDouble(application, u"app_settings/margin", &d), 1);
    EXPECT_EQ(d, 2.5);
    // A write replaces the key's type.
    ASSERT_EQ(setString(application, u"app_settings/margin", u"wide"), 1);
    EXPECT_EQ(getInt(application, u"app_settings/margin", &i), 0);
    EXPECT_EQ(getString(application, u"app_settings/margin", &s), 1);
    EXPECT_EQ(s, u"wide");
    // Missing nodes, names and keys are not found and not created.
    EXPECT_EQ(getInt(application, u"no_such_node_xyz/margin", &i), 0);
    // Passing 0 only looks the name up; an index below 1 shows that the failed read did not
    // register it.
    EXPECT_EQ(DEGetStringIndex(u"no_such_node_xyz", 0) < 1, true);
    EXPECT_EQ(getInt(application, u"app_settings/unknown_key_xyz", &i), 0);
}

TEST_F(Settings, BoolChecksStopAtAStoredValue) {
    ASSERT_EQ(setInt(application, u"default_app_settings/flag", 1), 1);
    EXPECT_EQ(DEProcessMessage(application, DE_ID_CHECK_SETTINGS_BOOL_VALUE, (void*)u"app_settings/flag"), 1);
    // A stored 0 hides the default 1, so the fallback depends on whether a value is present and
    // not on whether it is true. Removing the entry brings the default back.
    ASSERT_EQ(setInt(application, u"app_settings/flag", 0), 1);
    EXPECT_EQ(DEProcessMessage(application, DE_ID_CHECK_SETTINGS_BOOL_VALUE, (void*)u"app_settings/flag"), 0);
    EXPECT_EQ(DEProcessMessage(application, DE_ID_REMOVE_SETTINGS_ENTRY, (void*)u"app_settings/flag"), 1);
    EXPECT_EQ(DEProcessMessage(application, DE_ID_CHECK_SETTINGS_BOOL_VALUE, (void*)u"app_settings/flag"), 1);
}

TEST_F(Settings, MissingRecordsAnswerMinusOne) {
    EXPECT_EQ(DEProcessMessage(application, DE_ID_GET_SETTINGS_INT_VALUE, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(application, DE_ID_SET_SETTINGS_DOUBLE_VALUE, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(application, DE_ID_GET_SETTINGS_STRING_VALUE, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(application, DE_ID_CHECK_SETTINGS_BOOL_VALUE, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(application, DE_ID_IO_SETTINGS, nullptr), -1);
    DESettingsIntValueInfo noKey{nullptr, 1};
    EXPECT_EQ(DEProcessMessage(application, DE_ID_SET_SETTINGS_INT_VALUE, &noKey), -1);
    DEIoSettingsInfo noPath{nullptr, true};
    // A record without a path answers 0, like a file that cannot be read, whereas no record at all
    // answers -1.
    EXPECT_EQ(DEProcessMessage(application, DE_ID_IO_SETTINGS, &noPath), 0);
    // Empty segments do not resolve.
    EXPECT_EQ(setInt(application, u"app_settings//x", 1), -1);
    EXPECT_EQ(setInt(application, u"", 1), -1);
    EXPECT_EQ(setInt(application, u"app_settings/", 1), -1);
}

TEST_F(Settings, ThreeSegmentsCreateTwoNestedNodes) {
    ASSERT_EQ(setInt(application, u"outer_node/inner_node/count", 3), 1);
    // The lookup does not add names, so the write above must have registered this one.
    sDEObject* outer = DEGetMemberByID(application, DEGetStringIndex(u"outer_node", 0));
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(DEIsA(outer, DE_ID_SETTINGS), 1);
    sDEObject* inner = DEGetMemberByID(outer, DEGetStringIndex(u"inner_node", 0));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(DEGetOwner(inner), outer);
    int i = 0;
    // Paths are relative to the node that gets the message: outer_node finds the same 3 without
    // its own name in front.
    EXPECT_EQ(getInt(outer, u"inner_node/count", &i), 1);
    EXPECT_EQ(i, 3);
}

TEST_F(Settings, TheFileKeepsTheUserNodesInOrder) {
    // Stored as integer, double, string, the reverse of the order expected in the file, so the
    // file cannot simply be following the order of writing.
    ASSERT_EQ(setInt(application, u"app_settings/count", 12), 1);
    ASSERT_EQ(setDouble(application, u"app_settings/ratio", 0.1234567), 1);
    // Holds a non-ASCII letter and characters that XML must escape; the same text is expected
    // after reading back.
    ASSERT_EQ(setString(application, u"app_settings/name", u"Maß & <x>"), 1);
    ASSERT_EQ(setInt(application, u"default_app_settings/count", 4), 1);
    ASSERT_NE(DECreateObject(DE_ID_STRING, application, nullptr), nullptr);  // not saved
    const std::string path = tempPath("order");
    {
        // With a decimal comma in force, locale-dependent formatting would give 1,235e-01; the
        // file must have a point.
        ovxtest::ScopedCommaLocale comma;
        ASSERT_EQ(io(application, path, true), 1);
    }
    const std::string text = readFile(path);
    const auto root = text.find("<application");
    const auto version = text.find("<orvelml_version>2.1.2 (318,Windows NT)</orvelml_version>");
    const auto node = text.find("<settings");
    ASSERT_NE(root, std::string::npos) << text;
    ASSERT_NE(version, std::string::npos) << text;
    ASSERT_NE(node, std::string::npos) << text;
    EXPECT_LT(root, version);
    EXPECT_LT(version, node);
    EXPECT_EQ(text.find("default_app_settings"), std::string::npos) << text;
    EXPECT_EQ(text.find("<string"), std::string::npos) << text;
    // Strings, then doubles, then integers; the double with four digits.
    const auto name = text.find("<name>");
    const auto ratio = text.find("<ratio>1.235e-01</ratio>");
    const auto count = text.find("<count>12</count>");
    ASSERT_NE(ratio, std::string::npos) << text;
    EXPECT_LT(name, ratio);
    EXPECT_LT(ratio, count);

    // Read back into a fresh application: texts until their first typed get.
    sDEObject* other = DECreateObject(DE_ID_APPLICATION, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    // The default node is not in the file, so loading must leave this 99 alone, neither clearing
    // it nor replacing it with the 4 of the first application.
    ASSERT_EQ(setInt(other, u"default_app_settings/count", 99), 1);
    {
        ovxtest::ScopedCommaLocale comma;
        ASSERT_EQ(io(other, path, false), 1);
    }
    std::u16string s;
    EXPECT_EQ(getString(other, u"app_settings/count", &s), 1);
    EXPECT_EQ(s, u"12");
    int i = 0;
    // This get converts the text "12" to an integer in place, which is why the string get that
    // succeeded just before now answers 0.
    EXPECT_EQ(getInt(other, u"app_settings/count", &i), 1);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(getString(other, u"app_settings/count", &s), 0);
    double d = 0;
    {
        // The text becomes a double here and not while loading, so the comma locale has to be in
        // force again for this step.
        ovxtest::ScopedCommaLocale comma;
        EXPECT_EQ(getDouble(other, u"app_settings/ratio", &d), 1);
    }
    // Saving rounded 0.1234567 to 1.235e-01, so 0.1235 is all that can come back.
    EXPECT_DOUBLE_EQ(d, 0.1235);
    EXPECT_EQ(getString(other, u"app_settings/name", &s), 1);
    EXPECT_EQ(s, u"Maß & <x>");
    EXPECT_EQ(getInt(other, u"default_app_settings/count", &i), 1);
    EXPECT_EQ(i, 99);
    DEDestroyObject(other);
    std::remove(path.c_str());
}

TEST_F(Settings, ReadingTakesOnlyTheNodesTheWriterWrites) {
    const std::string path = tempPath("foreign");
    {
        std::ofstream out(path);
        // Of all this only the app_settings node may be taken: the default node, the loose value
        // and the string object are passed over, and the unfamiliar version does not stop the
        // read.
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<application>"
               "<orvelml_version>9</orvelml_version><loose>1</loose>"
               "<settings><id>default_app_settings</id><count>5</count></settings>"
               "<settings><id>app_settings</id><count>6</count></settings>"
               "<string><id>stray_string</id></string></application>\n";
    }
    ASSERT_EQ(io(application, path, false), 1);
    int i = 0;
    EXPECT_EQ(getInt(application, u"app_settings/count", &i), 1);
    EXPECT_EQ(i, 6);
    EXPECT_EQ(getInt(application, u"default_app_settings/count", &i), 0);
    EXPECT_EQ(DEGetMemberByID(application, DEGetStringIndex(u"stray_string", 0)), nullptr);
    std::string s;
    // A file that does not exist answers 0, the same as the badly formed one below.
    EXPECT_EQ(io(application, tempPath("missing-file"), false), 0);
    {
        std::ofstream out(path);
        out << "<application><settings>";  // not well formed
    }
    EXPECT_EQ(io(application, path, false), 0);
    std::remove(path.c_str());
}

}  // namespace

}  // namespace settings_test
