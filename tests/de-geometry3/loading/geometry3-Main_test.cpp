// Loading the geometry module through the core: its identifiers, its 140
// classes on their bases, and its single export.
#include <dlfcn.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "BaseModuleFixture.h"
#include "WideText.h"

namespace geometry3_main_test {

using ovxtest::u8;

namespace {

// Checks what loading the geometry3 module leaves in the core: names bound to identifiers, classes
// on their bases, and a refusal when the module starts twice or without the base module. The
// fixture loads the module on top of the base fixture and unloads it before that one is torn down,
// since many geometry classes derive from base classes. Two tests stand outside it: one starts and
// ends the core itself, and the other only reads the library's symbol table.
class Geometry3Main : public ovxtest::BaseModuleTest {
protected:
    void SetUp() override {
        ovxtest::BaseModuleTest::SetUp();
        ASSERT_EQ(DELoadModule(u"geometry3", nullptr, nullptr), 1);
    }
    void TearDown() override {
        DEUnloadModule(u"geometry3");
        ovxtest::BaseModuleTest::TearDown();
    }
};

TEST_F(Geometry3Main, BindsItsNamesInByteOrder) {
    const std::pair<const char16_t*, int> expected[] = {
        {u"angle_by_circle_arc3", 3000},
        {u"conic3", 3026},
        {u"conic_by_five_coplanar_lines3", 3027},
        {u"line3", 3126},
        {u"point3", 3183},
        {u"volume_of_object3", 3289},
        {u"value", 2188},
        {u"in_object", 2075},
        {u"out_real", 2100},
        {u"locus1d3", 3135},
        {u"set_fpis_creation_info", 3246},
        {u"position", 3214},
    };
    for (const auto& [name, id] : expected) EXPECT_EQ(DEGetStringIndex(name, 0), id) << u8(name);
    for (int id : DE_GEOMETRY3_UNBOUND_IDS) EXPECT_EQ(DEGetString(id), nullptr) << id;
    // 3290 is the first identifier past the module's range, so a name there would mean that the
    // table runs over its end.
    EXPECT_EQ(DEGetString(3290), nullptr);
    int named = 0;
    // The range holds 290 identifiers and 285 of them have names, so five must be unbound.
    for (int id = 3000; id <= 3289; ++id) named += DEGetString(id) != nullptr;
    EXPECT_EQ(named, 285);
}

TEST_F(Geometry3Main, RegistersTheClassesOnTheirBases) {
    EXPECT_EQ(DEIsClassA(DE_ID_LABEL_OF_POINT3, DE_ID_LABEL_RELATION), 1);
    EXPECT_EQ(DEIsClassA(DE_ID_LABEL_OF_SUBLINE3, DE_ID_LABEL_RELATION), 1);
    EXPECT_EQ(DEIsClassA(DE_ID_PHOTO_LENS, DE_ID_LENS), 1);
    EXPECT_EQ(DEIsClassA(DE_ID_PARALLEL_LENS, DE_ID_LENS), 1);
    for (int id :
         {DE_ID_POINT3, DE_ID_LINE3, DE_ID_PLANE3, DE_ID_SUBLINE3, DE_ID_POINTHINT3, DE_ID_ARROWHINT3})
        EXPECT_EQ(DEIsClassA(id, DE_ID_GOBJECT), 1) << id;
    // A 0 alone could also come from a class that is not registered; the next check shows that
    // this one is registered, directly or indirectly, on the object class.
    EXPECT_EQ(DEIsClassA(DE_ID_LINE_BY_TWO_POINTS3, DE_ID_GOBJECT), 0);
    EXPECT_EQ(DEIsClassA(DE_ID_LINE_BY_TWO_POINTS3, DE_ID_OBJECT), 1);
    int classes = 0;
    for (int id = 3000; id <= 3289; ++id) classes += DEGetClassMessageProc(id) != nullptr;
    EXPECT_EQ(classes, 140);
    // The two locus identifiers have no class.
    EXPECT_EQ(DEGetClassMessageProc(DE_ID_LOCUS1D3), nullptr);
    EXPECT_EQ(DECreateObject(DE_ID_LOCUS1D3, nullptr, nullptr), nullptr);
    EXPECT_EQ(DECreateObject(DE_ID_LOCUS_OF_POINT_DRIVEN_BY_OBJECT3, nullptr, nullptr), nullptr);
}

TEST_F(Geometry3Main, ASecondStartIsRefusedTheClasses) {
    // RTLD_NOLOAD returns a handle only if the library is already in the process, so this reaches
    // the copy the fixture loaded. It still adds a reference, which the dlclose at the end gives
    // back.
    void* library = dlopen("libovxde-geometry3.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto init = reinterpret_cast<DEInitModuleProc>(dlsym(library, "InitModule"));
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init(nullptr), -1);
    EXPECT_EQ(DEGetStringIndex(u"point3", 0), 3183);
    dlclose(library);
}

TEST(Geometry3MainWithoutBase, OnlyTheClassesOnObjectAndLensRegister) {
    ASSERT_EQ(DEInitialize(u"h64", nullptr), 1);
    EXPECT_EQ(DELoadModule(u"geometry3", nullptr, nullptr), -1);
    // The failed start-up leaves the library loaded only when InitModule
    // succeeded; the classes registered before the answer stay with the core.
    EXPECT_NE(DEGetClassMessageProc(DE_ID_LINE_BY_TWO_POINTS3), nullptr);
    EXPECT_NE(DEGetClassMessageProc(DE_ID_LENS), nullptr);
    // The lens classes register because their base DE_ID_LENS is present even here, whereas
    // DE_ID_POINT3 needs DE_ID_GOBJECT, which is absent without the base module.
    EXPECT_NE(DEGetClassMessageProc(DE_ID_PHOTO_LENS), nullptr);
    EXPECT_EQ(DEGetClassMessageProc(DE_ID_POINT3), nullptr);
    EXPECT_EQ(DEGetClassMessageProc(DE_ID_LABEL_OF_POINT3), nullptr);
    DETerminate();
}

TEST(Geometry3Exports, OnlyInitModuleIsExported) {
    // The library name is relative, so the test must run in the directory that holds the library.
    const std::string command = std::string(OVX_NM) + " -D --defined-only libovxde-geometry3.so";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[1024];
    while (fgets(line, sizeof line, pipe.get())) {
        std::string text(line);
        const auto space = text.rfind(' ');
        std::string name = text.substr(space + 1);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
        // In "0000000000001139 T InitModule" the last space is at index 18, so the type letter is
        // at 17.
        const char type = space >= 1 ? text[space - 1] : '?';
        if (type == 'T' || type == 'D' || type == 'B' || type == 'R' || type == 'W' || type == 'V')
            names.insert(name.substr(0, name.find('@')));
    }
    // The comparison is exact: an extra export fails it, and so does empty output from a failed
    // command.
    EXPECT_EQ(names, std::set<std::string>{"InitModule"});
}

}  // namespace

}  // namespace geometry3_main_test
