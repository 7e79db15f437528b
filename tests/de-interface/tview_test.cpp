// The text view's own messages: its text and font in the info record, the
// font the settings give it when it is placed in a document, and fonts set
// afterwards.
#include <gtest/gtest.h>
#include <ovxinterface/DESettings.h>
#include <ovxinterface/DEViews.h>

#include <string>

#include "FakeTextKit.h"
#include "InterfaceFixture.h"

namespace tview_test {

namespace {

// Both tests read the view back through its info record, so they check what a caller of the
// messages would see. The base fixture supplies the application, whose settings are written here,
// and the documents.
class TextView : public iftest::InterfaceTest {
protected:
    bool registerBeforeGeometry() override { return iftest::registerFakeTextKit(); }

    // Writes the point size first and the family only if one is given, so a null family leaves
    // that setting as it was. A failed ASSERT in here ends this helper, not the test that called
    // it.
    void setFontSettings(int point, const char16_t* family) {
        DESettingsIntValueInfo size{u"app_settings/text_font/font_point", point};
        ASSERT_EQ(DEProcessMessage(application, DE_ID_SET_SETTINGS_INT_VALUE, &size), 1);
        if (family == nullptr) return;
        DESettingsStringValueInfo name{u"app_settings/text_font/font_family", family};
        ASSERT_EQ(DEProcessMessage(application, DE_ID_SET_SETTINGS_STRING_VALUE, &name), 1);
    }
    // The record starts zeroed, so a field that the view leaves alone reads as null or 0.
    static DETViewInfo info(sDEObject* view, int* answer = nullptr) {
        DETViewInfo result{};
        const int a = DEProcessMessage(view, DE_ID_GET_TVIEW_INFO, &result);
        if (answer != nullptr) *answer = a;
        return result;
    }
    // A null family becomes an empty string, because a std::u16string must not be built from null.
    static std::u16string family(const DETViewInfo& i) { return i.font.family != nullptr ? i.font.family : u""; }
};

TEST_F(TextView, APlacedViewTakesTheSettingsFontAndKeepsItWithoutThem) {
    setFontSettings(14, u"DejaVu Serif");
    sDEObject* document = makeDocument();
    sDEObject* view = DECreateObject(DE_ID_TVIEW, nullptr, nullptr);
    // The settings are already written, but a view without an owner has not taken them yet.
    EXPECT_EQ(family(info(view)), u"");
    ASSERT_EQ(DESetOwner(view, document), 1);
    DETViewInfo placed = info(view);
    EXPECT_EQ(family(placed), u"DejaVu Serif");
    EXPECT_EQ(placed.font.pointSize, 14);
    EXPECT_EQ(placed.font.style, 0u);

    // Moved where the settings have no family, the view keeps its font.
    sDEObject* lonely = DECreateObject(DE_ID_DOCUMENT, nullptr, nullptr);
    // This document was created without an owner, so it does not stand under the application that
    // holds the settings.
    ASSERT_EQ(DESetOwner(view, lonely), 1);
    EXPECT_EQ(family(info(view)), u"DejaVu Serif");
    EXPECT_EQ(info(view).font.pointSize, 14);
    DEDestroyObject(lonely);
}

TEST_F(TextView, ItsInfoHoldsItsTextAndAFontSetLater) {
    sDEObject* document = makeDocument();
    sDEObject* view = DECreateObject(DE_ID_TVIEW, document, nullptr);
    // The preset -5 shows that the 0 below comes from the message: a view without a text answers
    // 0, one with a text answers 1.
    int answer = -5;
    DETViewInfo empty = info(view, &answer);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(empty.inText, nullptr);
    sDEObject* text = DECreateObject(DE_ID_TEXT, document, nullptr);
    DESetAttribute(view, DE_ID_IN_TEXT, 1, &text);
    DEViewValuesInfo values{4, 3, 1, 2, false};
    DEProcessMessage(view, DE_ID_SET_VIEW_VALUES, &values);
    DETViewInfo filled = info(view, &answer);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(filled.inText, text);
    EXPECT_EQ(filled.view.values.width, 4);
    EXPECT_EQ(filled.view.values.y, 2);

    DEFontInfo none{nullptr, 20, DE_FONT_BOLD};
    // A font without a family answers 0 although its size and style are filled in; a null record
    // answers -1.
    EXPECT_EQ(DEProcessMessage(view, DE_ID_SET_DEFAULT_FONT, &none), 0);
    EXPECT_EQ(DEProcessMessage(view, DE_ID_SET_DEFAULT_FONT, nullptr), -1);
    char16_t family[] = u"Mono";
    DEFontInfo mono{family, 9, DE_FONT_ITALIC | DE_FONT_UNDERLINE};
    EXPECT_EQ(DEProcessMessage(view, DE_ID_SET_DEFAULT_FONT, &mono), 1);
    family[0] = u'X';  // the view keeps its own copy
    DETViewInfo set = info(view);
    EXPECT_EQ(std::u16string(set.font.family), u"Mono");
    EXPECT_EQ(set.font.pointSize, 9);
    EXPECT_EQ(set.font.style, DE_FONT_ITALIC | DE_FONT_UNDERLINE);
    // Its own family given back is kept too.
    DEFontInfo same = set.font;
    // The family pointer in this record is the one the view reported, so the view must copy the
    // string before it releases its old one.
    EXPECT_EQ(DEProcessMessage(view, DE_ID_SET_DEFAULT_FONT, &same), 1);
    EXPECT_EQ(std::u16string(info(view).font.family), u"Mono");
}

}  // namespace

}  // namespace tview_test
