// Loading the base module: its identifiers and its 27 classes.
#include <dlfcn.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>

#include "BaseModuleFixture.h"
#include "WideText.h"

namespace base_main_test {

using ovxtest::u8;

namespace {

using BaseMain = ovxtest::BaseModuleTest;

// The 27 classes in the order they are registered.
const int kBaseClasses[] = {2002, 2007, 2008, 2012, 2025, 2024, 2063, 2068, 2084,
                            2085, 2086, 2083, 2088, 2093, 2092, 2095, 2122, 2121,
                            2123, 2130, 2129, 2154, 2161, 2030, 2062, 2089, 2067};

TEST_F(BaseMain, BindsItsIdentifiers) {
    EXPECT_EQ(u8(DEGetString(2000)), "allowed_subtypes");
    EXPECT_EQ(u8(DEGetString(2089)), "layer");
    EXPECT_EQ(u8(DEGetString(2162)), "text_interface");
    EXPECT_EQ(u8(DEGetString(2190)), "y");
    EXPECT_EQ(DEGetString(2153), nullptr);
    EXPECT_EQ(DEGetString(2191), nullptr);
    EXPECT_EQ(DEGetStringIndex(u"state", 0), 1027);
    EXPECT_EQ(DEGetStringIndex(u"string", 0), DE_ID_STRING);
    EXPECT_EQ(DEGetStringIndex(u"tk_set_label_text", 0), 2187);
}

TEST_F(BaseMain, RegistersTheClassesOnTheirBases) {
    EXPECT_EQ(DEIsClassA(DE_ID_LAYER, DE_ID_INT), 1);
    EXPECT_EQ(DEIsClassA(DE_ID_GSTYLE, DE_ID_GOBJECT), 1);
    EXPECT_EQ(DEIsClassA(DE_ID_GLABEL, DE_ID_GOBJECT), 1);
    EXPECT_EQ(DEIsClassA(DE_ID_FREE_LABEL, DE_ID_LABEL_RELATION), 1);
    EXPECT_EQ(DEIsClassA(DE_ID_INT, DE_ID_LAYER), 0);
    for (int id : kBaseClasses) {
        EXPECT_NE(DEGetClassMessageProc(id), nullptr) << id;
        EXPECT_EQ(DEIsClassA(id, DE_ID_OBJECT), 1) << id;
    }
    // text_interface is a name only; the Qt module registers the class.
    EXPECT_EQ(DEGetClassMessageProc(DE_ID_TEXT_INTERFACE), nullptr);
    // A layer is an int but for its class id.
    EXPECT_EQ(DEGetClassMessageProc(DE_ID_LAYER), DEGetClassMessageProc(DE_ID_INT));
}

TEST_F(BaseMain, ASecondStartBindsTheSameNamesAndIsRefusedTheClasses) {
    void* library = dlopen("libovxde-base.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto init = reinterpret_cast<DEInitModuleProc>(dlsym(library, "InitModule"));
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init(nullptr), -1);
    EXPECT_EQ(u8(DEGetString(2190)), "y");
    EXPECT_EQ(DEGetStringIndex(u"state", 0), 1027);
    dlclose(library);
}

// Loads the module into a fresh engine after binding one of its ids to
// another name; the identifiers stop there, the classes still register.
TEST(BaseMainConflict, AConflictingIdStopsTheIdentifiersButNotTheClasses) {
    ASSERT_EQ(DEInitialize(u"h64", nullptr), 1);
    ASSERT_EQ(DESetStringIndex(u"someone_elses_name", 2100), 2100);
    EXPECT_EQ(DELoadModule(u"base", nullptr, nullptr), -1);
    EXPECT_EQ(u8(DEGetString(2099)), "out_object");
    EXPECT_EQ(DEGetString(2101), nullptr);
    EXPECT_EQ(DEGetStringIndex(u"out_real", 0), 0);
    for (int id : kBaseClasses) EXPECT_NE(DEGetClassMessageProc(id), nullptr) << id;
    DETerminate();
}

}  // namespace

}  // namespace base_main_test
