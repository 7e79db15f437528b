// The menu class: its state element in files, the texts, accelerators and
// pictures it finds by its name up the owner chain, its attributes and
// members, and the utilities the document uses on menu items.
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEMenus.h>

#include <cstring>
#include <string>

#include "InterfaceClasses.h"
#include "InterfaceFixture.h"
#include "menu.h"

namespace menu_test {

namespace {

std::string serialized(sDEObject* object) {
    sDETreeRep* tree = DESerializeObject(object);
    std::u16string text;
    sDEOutStream out{[](void* user, const DEWChar* t, int n) { static_cast<std::u16string*>(user)->append(t, n); }, &text};
    DESerializeTreeRep(tree, &out);
    DEDestroyTreeRep(tree);
    return std::string(text.begin(), text.end());
}

class Menu : public iftest::InterfaceTest {
protected:
    // Reads the XML elements into the application; 1 when read.
    int parse(const char* xml) {
        const std::string text = std::string("<application>") + xml + "</application>";
        sDETreeRep* tree = DEParseTreeRepFromString(text.c_str(), static_cast<int>(text.size()));
        if (tree == nullptr) return -1;
        const int made = DEParseObjectElements(tree, application, nullptr);
        DEDestroyTreeRep(tree);
        return made;
    }
    sDEObject* named(const char16_t* name) { return DEGetMemberByID(application, DEGetStringIndex(name, 0)); }
    DEMenuValueInfo value(sDEObject* item) {
        DEMenuValueInfo v{item, -1, -1};
        DEProcessMessage(item, DE_ID_GET_MENU_VALUE, &v);
        return v;
    }
};

TEST_F(Menu, StateElementNamesTheThreeFileBitsAndNeverTheHiddenOne) {
    ASSERT_GE(parse("<menu><id>m_plain</id></menu>"
                    "<menu><id>m_five</id><menu_state>grayed separator</menu_state></menu>"),
              0);
    sDEObject* plain = named(u"m_plain");
    sDEObject* five = named(u"m_five");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(value(plain).state, 0);
    EXPECT_EQ(serialized(plain).find("menu_state"), std::string::npos);
    EXPECT_EQ(value(five).state, 5);
    EXPECT_NE(serialized(five).find("<menu_state>grayed separator</menu_state>"), std::string::npos);

    DEMenuValueInfo hidden{plain, 0, DE_MENU_HIDDEN | DE_MENU_CHECKED};
    EXPECT_EQ(DEProcessMessage(plain, DE_ID_SET_MENU_VALUE, &hidden), 1);
    EXPECT_EQ(value(plain).state, DE_MENU_HIDDEN | DE_MENU_CHECKED);
    EXPECT_NE(serialized(plain).find("<menu_state>checked</menu_state>"), std::string::npos);

    // A copy takes state and value.
    sDEObject* copy = DECreateObject(DE_ID_MENU, application, nullptr);
    ASSERT_GE(DEProcessMessage(copy, DE_ID_COPY_VALUE, five), 0);
    EXPECT_EQ(value(copy).state, 5);
}

TEST_F(Menu, AnUnknownStateNameIsRefused) {
    sDEObject* item = DECreateObject(DE_ID_MENU, application, nullptr);
    sDETreeRep* element = DECreateTreeRep(DE_ID_MENU_STATE, u"grayed blinking");
    EXPECT_EQ(DEProcessMessage(item, DE_ID_PARSE_VALUE_ELEMENT, element), -1);
    DEDestroyTreeRep(element);
    EXPECT_EQ(value(item).state, 0);
}

TEST_F(Menu, InfoComesFromNamedMembersUpTheOwnerChainThenFromAttributes) {
    ASSERT_GE(parse("<string><id>m_open_menu_string</id><value>&amp;Open</value></string>"
                    "<string><id>m_open_menu_accel</id><value>Ctrl+O</value></string>"
                    "<string><id>m_own_text</id><value>Own</value></string>"
                    "<menu><id>m_open_menu</id><menu_string>m_own_text</menu_string></menu>"
                    "<menu><id>m_other_menu</id><menu_string>m_own_text</menu_string></menu>"
                    "<menu><id>m_bar</id><submenus>m_open_menu m_other_menu</submenus></menu>"),
              0);
    DEMenuInfo info{};
    ASSERT_EQ(DEProcessMessage(named(u"m_open_menu"), DE_ID_GET_MENU_INFO, &info), 1);
    EXPECT_EQ(info.text, named(u"m_open_menu_string"));  // the name wins over the attribute
    EXPECT_EQ(info.accelerator, named(u"m_open_menu_accel"));
    EXPECT_EQ(info.bitmap, nullptr);
    DEMenuInfo other{};
    ASSERT_EQ(DEProcessMessage(named(u"m_other_menu"), DE_ID_GET_MENU_INFO, &other), 1);
    EXPECT_EQ(other.text, named(u"m_own_text"));
    EXPECT_EQ(other.accelerator, nullptr);
    ASSERT_EQ(DEGetAttributeSize(named(u"m_bar"), DE_ID_SUBMENUS), 2);
    EXPECT_EQ(DEGetAttributeElement(named(u"m_bar"), DE_ID_SUBMENUS, 1), named(u"m_other_menu"));
    EXPECT_EQ(DEProcessMessage(named(u"m_bar"), DE_ID_GET_MENU_INFO, nullptr), -1);
}

TEST_F(Menu, AttributesAndMembersItAccepts) {
    sDEObject* item = DECreateObject(DE_ID_MENU, application, nullptr);
    const struct {
        int attribute;
        int size;
        int answer;
    } attributes[] = {{DE_ID_MENU_STRING, 1, 1}, {DE_ID_MENU_ACCEL, 1, 1}, {DE_ID_MENU_BITMAP, 1, 1},
                      {DE_ID_MENU_STRING, 2, 0}, {DE_ID_SUBMENUS, 7, 1}};
    for (const auto& a : attributes) {
        DEQueryAcceptAttributeInfo query{a.size, a.attribute};
        EXPECT_EQ(DEProcessMessage(item, DE_ID_QUERY_ACCEPT_ATTRIBUTE, &query) > 0 ? 1 : 0, a.answer)
            << a.attribute << " " << a.size;
    }
    for (const auto& [classId, answer] : {std::pair{DE_ID_STRING, 1}, std::pair{DE_ID_BITMAP, 1}, std::pair{DE_ID_INT, 0}}) {
        DEQueryAcceptMemberInfo query{classId};
        EXPECT_EQ(DEProcessMessage(item, DE_ID_QUERY_ACCEPT_MEMBER, &query), answer) << classId;
    }
}

TEST_F(Menu, ShowingAChoiceChecksTheItemOfTheCurrentObject) {
    ASSERT_GE(parse("<int><id>c_red</id></int><int><id>c_blue</id></int>"
                    "<menu><id>c_sep</id><menu_state>separator</menu_state></menu>"
                    "<menu><id>c_red_menu</id></menu><menu><id>c_blue_menu</id></menu>"
                    "<menu><id>c_choice_menu</id><submenus>c_red_menu c_sep c_blue_menu</submenus></menu>"),
              0);
    sDEObject* choice = named(u"c_choice_menu");
    EXPECT_EQ(de::showMenuChoice(named(u"c_blue"), choice, true), 1);
    EXPECT_EQ(value(choice).state, 0);
    EXPECT_EQ(value(named(u"c_red_menu")).state, 0);
    EXPECT_EQ(value(named(u"c_blue_menu")).state, DE_MENU_CHECKED);
    EXPECT_EQ(value(named(u"c_sep")).state, DE_MENU_SEPARATOR);  // separators keep their state
    de::showMenuChoice(named(u"c_red"), choice, true);
    EXPECT_EQ(value(named(u"c_red_menu")).state, DE_MENU_CHECKED);
    EXPECT_EQ(value(named(u"c_blue_menu")).state, 0);
    de::showMenuChoice(nullptr, choice, false);
    EXPECT_EQ(value(choice).state, DE_MENU_HIDDEN);

    de::setMenuItemShown(named(u"c_red_menu"), 42, false);
    EXPECT_EQ(value(named(u"c_red_menu")).state, DE_MENU_HIDDEN);
    EXPECT_EQ(value(named(u"c_red_menu")).value, 42);
}

TEST_F(Menu, ItemChoicesAndValuesNeedTheFullName) {
    ASSERT_GE(parse("<int><id>thick_point_style</id></int><menu><id>thick_point_style_menu</id></menu>"
                    "<menu><id>_point_style_menu</id></menu>"),
              0);
    sDEObject* found = nullptr;
    DEMenuActivationInfo thick{named(u"thick_point_style_menu"), 0};
    EXPECT_TRUE(de::getMenuItemChoice(&thick, u"_point_style", &found));
    EXPECT_EQ(found, named(u"thick_point_style"));
    DEMenuActivationInfo bare{named(u"_point_style_menu"), 0};
    found = nullptr;
    EXPECT_FALSE(de::getMenuItemChoice(&bare, u"_point_style", &found));
    EXPECT_EQ(found, nullptr);

    std::intptr_t v = 0;
    DEMenuActivationInfo coloured{named(u"thick_point_style_menu"), 7};
    EXPECT_TRUE(de::getMenuItemValue(&v, &coloured, u"thick_point_style_menu"));
    EXPECT_EQ(v, 7);
    EXPECT_FALSE(de::getMenuItemValue(&v, &thick, u"thick_point_style_menu"));  // value 0
    EXPECT_FALSE(de::getMenuItemValue(&v, &coloured, u"other_menu"));
}

}  // namespace

}  // namespace menu_test
