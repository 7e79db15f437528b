// The application's window fields: one window of each kept class, the
// windows refreshed by the notifications and the document changes, and the
// windows saved when the program closes, in their order.
#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/InterfaceIds.h>

#include <utility>
#include <vector>

#include "application.h"

namespace application_windows_test {

namespace {

// What the stand-in windows were sent: message and class, in order.
std::vector<std::pair<int, int>>& windowLog() {
    static std::vector<std::pair<int, int>> log;
    return log;
}

int standInWindowProc(sDEObject* o, int message, void* argument) {
    if (message == DE_ID_REFRESH_WINDOW || message == DE_ID_SAVE_WINDOW_INFO) windowLog().emplace_back(message, DEGetClass(o));
    return object_proc(o, message, argument);
}

const int kPalettes[] = {DE_ID_HELP_WINDOW,        DE_ID_STYLE_BOX,          DE_ID_VIEW_PALETTE,
                         DE_ID_ANIMATION_PALETTE,  DE_ID_REPLAY_CONSTRUCTION_PALETTE, DE_ID_EXPRESSION_PALETTE,
                         DE_ID_COORDINATES_PALETTE};

class ApplicationWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_GE(DEInitialize(u"h64", nullptr), 0);
        for (const char16_t* module : {u"base", u"geometry3", u"interface"}) ASSERT_GE(DELoadModule(module, nullptr, nullptr), 0);
        ASSERT_TRUE(app::register_application());
        for (int classId : kPalettes) ASSERT_GT(DERegisterClass(classId, DE_ID_OBJECT, 0, standInWindowProc), 0);
        ASSERT_GT(DERegisterClass(DE_ID_APPLICATION_WINDOW, DE_ID_OBJECT, 0, standInWindowProc), 0);
    }
    static void TearDownTestSuite() { DETerminate(); }
    void SetUp() override {
        windowLog().clear();
        application = DECreateObject(DE_ID_APPLICATION, nullptr, nullptr);
        ASSERT_NE(application, nullptr);
        a = app::applicationOf(application);
        for (int classId : kPalettes) ASSERT_NE(DECreateObject(classId, application, nullptr), nullptr);
    }
    void TearDown() override {
        DEDestroyObject(application);
        windowLog().clear();
    }
    // The classes the last messages of that kind went to, and forgets them.
    static std::vector<int> sent(int message) {
        std::vector<int> classes;
        for (auto [m, c] : windowLog())
            if (m == message) classes.push_back(c);
        windowLog().clear();
        return classes;
    }

    sDEObject* application = nullptr;
    app::Application* a = nullptr;
};

TEST_F(ApplicationWindows, OneWindowOfEachClassIsKept) {
    for (int classId : kPalettes) {
        ASSERT_NE(a->windowOfClass(classId), nullptr) << classId;
        DEQueryAcceptMemberInfo second{classId};
        EXPECT_EQ(DEProcessMessage(application, DE_ID_QUERY_ACCEPT_MEMBER, &second), 0) << classId;
    }
    DEQueryAcceptMemberInfo document{DE_ID_DOCUMENT};
    EXPECT_EQ(DEProcessMessage(application, DE_ID_QUERY_ACCEPT_MEMBER, &document), 1);
    sDEObject* styleBox = a->windowOfClass(DE_ID_STYLE_BOX);
    DEDestroyObject(styleBox);
    EXPECT_EQ(a->windowOfClass(DE_ID_STYLE_BOX), nullptr);
    DEQueryAcceptMemberInfo again{DE_ID_STYLE_BOX};
    EXPECT_EQ(DEProcessMessage(application, DE_ID_QUERY_ACCEPT_MEMBER, &again), 1);
}

TEST_F(ApplicationWindows, NotificationsRefreshTheirPalettesInOrder) {
    struct Case {
        int message;
        std::vector<int> refreshed;
    };
    const Case cases[] = {
        {DE_ID_NOTIFY_SELECTION_CHANGED, {DE_ID_STYLE_BOX, DE_ID_ANIMATION_PALETTE, DE_ID_EXPRESSION_PALETTE, DE_ID_COORDINATES_PALETTE}},
        {DE_ID_NOTIFY_LAYOUT_ACTIVE_CHANGED, {DE_ID_VIEW_PALETTE, DE_ID_ANIMATION_PALETTE}},
        {DE_ID_NOTIFY_ANIMATION_STATE_CHANGED, {DE_ID_ANIMATION_PALETTE}},
        {DE_ID_NOTIFY_REPLAY_CONSTRUCTION_STATE_CHANGED, {DE_ID_REPLAY_CONSTRUCTION_PALETTE}},
        {DE_ID_NOTIFY_TOOL_ACTIVATED, {DE_ID_HELP_WINDOW, DE_ID_ANIMATION_PALETTE, DE_ID_EXPRESSION_PALETTE}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DEProcessMessage(application, c.message, nullptr), 0) << c.message;
        EXPECT_EQ(sent(DE_ID_REFRESH_WINDOW), c.refreshed) << c.message;
    }
    // An absent window is skipped.
    DEDestroyObject(a->windowOfClass(DE_ID_ANIMATION_PALETTE));
    DEProcessMessage(application, DE_ID_NOTIFY_LAYOUT_ACTIVE_CHANGED, nullptr);
    EXPECT_EQ(sent(DE_ID_REFRESH_WINDOW), std::vector<int>{DE_ID_VIEW_PALETTE});
    // Without a rotation nothing is configured.
    EXPECT_EQ(DEProcessMessage(application, DE_ID_CONFIGURE_AUTO_ROTATE, nullptr), 0);
}

TEST_F(ApplicationWindows, DocumentsComingAndGoingRefreshEveryPaletteAndClosingSavesThem) {
    sDEObject* document = DECreateObject(DE_ID_DOCUMENT, application, nullptr);
    ASSERT_NE(document, nullptr);
    windowLog().clear();
    DEProcessMessage(application, DE_ID_NOTIFY_DOCUMENT_ACTIVATED, document);
    EXPECT_EQ(sent(DE_ID_REFRESH_WINDOW),
              (std::vector<int>{DE_ID_HELP_WINDOW, DE_ID_STYLE_BOX, DE_ID_VIEW_PALETTE, DE_ID_ANIMATION_PALETTE,
                                DE_ID_EXPRESSION_PALETTE, DE_ID_REPLAY_CONSTRUCTION_PALETTE, DE_ID_COORDINATES_PALETTE}));
    DEProcessMessage(application, DE_ID_CLOSE_DOCUMENT, document);
    const std::vector<int> closing = sent(DE_ID_REFRESH_WINDOW);
    const std::vector<int> closeOrder{DE_ID_STYLE_BOX,          DE_ID_VIEW_PALETTE,        DE_ID_ANIMATION_PALETTE,
                                      DE_ID_EXPRESSION_PALETTE, DE_ID_REPLAY_CONSTRUCTION_PALETTE, DE_ID_COORDINATES_PALETTE,
                                      DE_ID_HELP_WINDOW};
    ASSERT_GE(closing.size(), closeOrder.size());
    EXPECT_EQ(std::vector<int>(closing.end() - static_cast<long>(closeOrder.size()), closing.end()), closeOrder);

    ASSERT_NE(DECreateObject(DE_ID_APPLICATION_WINDOW, application, nullptr), nullptr);
    a->setUsesUserSettingsFile(false);
    windowLog().clear();
    EXPECT_EQ(DEProcessMessage(application, DE_ID_CLOSE_APPLICATION, nullptr), 0);
    EXPECT_EQ(sent(DE_ID_SAVE_WINDOW_INFO),
              (std::vector<int>{DE_ID_APPLICATION_WINDOW, DE_ID_STYLE_BOX, DE_ID_VIEW_PALETTE, DE_ID_HELP_WINDOW,
                                DE_ID_ANIMATION_PALETTE, DE_ID_EXPRESSION_PALETTE, DE_ID_REPLAY_CONSTRUCTION_PALETTE,
                                DE_ID_COORDINATES_PALETTE}));
}

}  // namespace

}  // namespace application_windows_test
