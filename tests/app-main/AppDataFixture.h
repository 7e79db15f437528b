// Fixtures for the application class with the real base, geometry and
// interface modules (no windows): the engine started once for the suite, and
// for each test an application object, which may have read the program's
// settings, menus and English string tables.
#ifndef OVX_TESTS_APPDATAFIXTURE_H
#define OVX_TESTS_APPDATAFIXTURE_H

#include <gtest/gtest.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/InterfaceIds.h>

#include <QString>
#include <string>

#include "application.h"

namespace apptest {

// The engine for the suite, and for each test an application object that
// knows the program's folder.
class AppEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_GE(DEInitialize(u"h64", nullptr), 0);
        for (const char16_t* module : {u"base", u"geometry3", u"interface"}) ASSERT_GE(DELoadModule(module, nullptr, nullptr), 0);
        ASSERT_TRUE(app::register_application());
    }
    static void TearDownTestSuite() { DETerminate(); }
    void SetUp() override {
        application = DECreateObject(DE_ID_APPLICATION, nullptr, nullptr);
        ASSERT_NE(application, nullptr);
        const std::u16string dir = QStringLiteral(OVX_BUILD_DIR).toStdU16String();
        ASSERT_EQ(DEProcessMessage(application, DE_ID_SET_APPLICATION_DIR, const_cast<char16_t*>(dir.c_str())), 1);
    }
    void TearDown() override { DEDestroyObject(application); }

    sDEObject* application = nullptr;
};

// The same, the application having read its data files and strings.
class AppDataTest : public AppEngineTest {
protected:
    void SetUp() override {
        AppEngineTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char16_t* name : {u"etc/settings", u"etc/menus"})
            ASSERT_EQ(DEProcessMessage(application, DE_ID_PARSE_APPLICATION_FILE, const_cast<char16_t*>(name)), 1);
        ASSERT_TRUE(app::loadStringTables(application, QStringLiteral("en_us")));
        a = app::applicationOf(application);
    }

    app::Application* a = nullptr;
};

}  // namespace apptest

#endif
