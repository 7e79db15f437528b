// Loading the interface module through the core: its identifiers, its 26
// classes on their bases, both ways start-up fails, and its single export.
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/InterfaceIds.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "BaseModuleFixture.h"
#include "WideText.h"

namespace interface_main_test {

using ovxtest::u8;

namespace {

// The 26 classes with their bases, in registration order.
const std::pair<int, int> kClasses[] = {
    {DE_ID_CLIPBOARD, DE_ID_OBJECT},         {DE_ID_COORDINATES_TOOL, DE_ID_OBJECT},
    {DE_ID_DOCUMENT, DE_ID_OBJECT},          {DE_ID_HISTORY, DE_ID_TEXT},
    {DE_ID_LIGHT, DE_ID_OBJECT},             {DE_ID_MENU, DE_ID_OBJECT},
    {DE_ID_PAGE, DE_ID_OBJECT},              {DE_ID_PALETTE, DE_ID_OBJECT},
    {DE_ID_PRINT, DE_ID_OBJECT},             {DE_ID_SETTINGS, DE_ID_OBJECT},
    {DE_ID_SIZE_HANDLE, DE_ID_OBJECT},       {DE_ID_TOOL, DE_ID_OBJECT},
    {DE_ID_TOOLBAR, DE_ID_OBJECT},           {DE_ID_TOOLSET, DE_ID_OBJECT},
    {DE_ID_VIEW, DE_ID_OBJECT},              {DE_ID_ARROW_TOOL, DE_ID_TOOL},
    {DE_ID_CONSTRUCTION_TOOL, DE_ID_TOOL},   {DE_ID_EXPRESSION_TOOL, DE_ID_TOOL},
    {DE_ID_FREE_EXPRESSION_TOOL, DE_ID_TOOL}, {DE_ID_GNETVIEW3, DE_ID_VIEW},
    {DE_ID_GVIEW3, DE_ID_VIEW},              {DE_ID_IMPLICIT_TOOL, DE_ID_TOOL},
    {DE_ID_PASTE_TOOL, DE_ID_TOOL},          {DE_ID_REDEFINITION_TOOL, DE_ID_TOOL},
    {DE_ID_TEXT_TOOL, DE_ID_TOOL},           {DE_ID_TVIEW, DE_ID_VIEW},
};

class InterfaceMain : public ovxtest::BaseModuleTest {
protected:
    void SetUp() override {
        ovxtest::BaseModuleTest::SetUp();
        ASSERT_EQ(DELoadModule(u"geometry3", nullptr, nullptr), 1);
        ASSERT_EQ(DELoadModule(u"interface", nullptr, nullptr), 1);
    }
    void TearDown() override {
        DEUnloadModule(u"interface");
        DEUnloadModule(u"geometry3");
        ovxtest::BaseModuleTest::TearDown();
    }
};

TEST_F(InterfaceMain, BindsEveryNameOfItsTable) {
    const std::pair<const char16_t*, int> expected[] = {
        {u"activate_document", 4000}, {u"orvelml_version", 4014}, {u"check_settings_bool_value", 4016},
        {u"font_family", 2027},       {u"font_point", 2028},      {u"font_style", 2029},
        {u"free_expression_tool", 4043}, {u"get_active_document", 4044}, {u"position", 3214},
        {u"query_can_auto_rotate", 2113}, {u"layout_workspace", 4114}, {u"light", 4119},
        {u"save_window_info", 4197}, {u"wordwrap", 4267},        {u"x", 2189},
        {u"y", 2190},
    };
    for (const auto& [name, id] : expected) EXPECT_EQ(DEGetStringIndex(name, 0), id) << u8(name);
    // Numbers of the range that the table skips stay free.
    for (int id : {4015, 4040, 4041, 4042, 4048, 4049, 4115, 4116, 4117, 4118, 4162, 4172, 4196, 4200, 4201})
        EXPECT_EQ(DEGetString(id), nullptr) << id;
    int named = 0;
    for (int id = 4000; id <= 4267; ++id) named += DEGetString(id) != nullptr;
    EXPECT_EQ(named, 260 - 7);
}

TEST_F(InterfaceMain, RegistersTheClassesOnTheirBases) {
    for (const auto& [id, base] : kClasses) {
        EXPECT_NE(DEGetClassMessageProc(id), nullptr) << id;
        EXPECT_EQ(DEIsClassA(id, base), 1) << id;
    }
    int classes = 0;
    for (int id = 4000; id <= 4267; ++id) classes += DEGetClassMessageProc(id) != nullptr;
    EXPECT_EQ(classes, 26);
    // Window and dialog classes belong to the Qt module and the programs.
    EXPECT_EQ(DEGetClassMessageProc(DE_ID_DOCUMENT_WINDOW), nullptr);
    EXPECT_EQ(DEGetClassMessageProc(DE_ID_APPLICATION), nullptr);
}

TEST(InterfaceMainWithoutBase, TheHistoryClassCannotRegister) {
    ASSERT_EQ(DEInitialize(u"h64", nullptr), 1);
    EXPECT_EQ(DELoadModule(u"interface", nullptr, nullptr), -1);
    // The base names of the table were new to the core and bound anyway.
    EXPECT_EQ(DEGetStringIndex(u"font_family", 0), 2027);
    EXPECT_EQ(DEGetStringIndex(u"y", 0), 2190);
    EXPECT_EQ(DEGetClassMessageProc(DE_ID_HISTORY), nullptr);
    EXPECT_NE(DEGetClassMessageProc(DE_ID_DOCUMENT), nullptr);
    EXPECT_NE(DEGetClassMessageProc(DE_ID_GVIEW3), nullptr);
    DETerminate();
}

TEST(InterfaceMainWithConflict, NamesAfterARefusedOneStayUnbound) {
    ASSERT_EQ(DEInitialize(u"h64", nullptr), 1);
    ASSERT_EQ(DELoadModule(u"base", nullptr, nullptr), 1);
    ASSERT_GT(DESetStringIndex(u"settings", 4500), 0);
    EXPECT_EQ(DELoadModule(u"interface", nullptr, nullptr), -1);
    EXPECT_EQ(DEGetStringIndex(u"set_window_title", 0), 4231);
    EXPECT_EQ(DEGetStringIndex(u"settings", 0), 4500);
    EXPECT_LT(DEGetStringIndex(u"settings_dialog", 0), 1);
    EXPECT_EQ(DEGetString(DE_ID_WORDWRAP), nullptr);
    // Every class was still attempted.
    EXPECT_NE(DEGetClassMessageProc(DE_ID_TVIEW), nullptr);
    EXPECT_NE(DEGetClassMessageProc(DE_ID_HISTORY), nullptr);
    DEUnloadModule(u"base");
    DETerminate();
}

TEST(InterfaceExports, OnlyInitModuleIsExported) {
    const std::string command = std::string(OVX_NM) + " -D --defined-only libovxde-interface.so";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[1024];
    while (fgets(line, sizeof line, pipe.get())) {
        std::string text(line);
        const auto space = text.rfind(' ');
        std::string name = text.substr(space + 1);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        const char type = space >= 1 ? text[space - 1] : '?';
        if (type == 'T' || type == 'D' || type == 'B' || type == 'R' || type == 'W' || type == 'V')
            names.insert(name.substr(0, name.find('@')));
    }
    EXPECT_EQ(names, std::set<std::string>{"InitModule"});
}

}  // namespace

}  // namespace interface_main_test
