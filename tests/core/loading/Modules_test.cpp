// Loading module libraries by name: use counts, entry points, warnings and
// the folder a module is taken from.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEModule.h>

#include "LoadingSupport.h"
#include "TestModuleProbe.h"
#include "WideText.h"

namespace modules_test {

using ovxtest::u16;

namespace {

// Whether the library file of the bin folder is mapped in the process.
bool isLoaded(const std::string& fileName) {
    std::string path = ovxtest::programFolder() + "/" + fileName;
    // RTLD_NOLOAD gives a handle only if the library is already mapped, but that handle counts as
    // a use. Without the dlclose the check itself would keep the library loaded.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
}

// The recorder makes one entry per write, so the expected message is split just as the core writes
// it: with "loaded" the fourth entry is "' could not be loaded.".
std::vector<std::u16string> warning(const std::u16string& name, const std::u16string& what) {
    return {u"<marker 2>", u"Module '", name, u"' could not be " + what + u".", u"<marker 4>"};
}

// Records console output for every test, so a test can also assert that nothing was written. The
// recorder is a member, so it must be detached before the fixture is destroyed.
class ModuleLoading : public ::testing::Test {
protected:
    void SetUp() override { console.install(); }
    void TearDown() override { DESetConsole(nullptr); }
    ovxtest::RecordingConsole console;
};

TEST_F(ModuleLoading, CountsLoadsAndFreesTheLibraryAtTheLastUnload) {
    TestModuleProbe probe, ignored;
    // Relies on earlier tests having unloaded the module fully; a library left mapped would spoil
    // the check after the last unload.
    ASSERT_FALSE(isLoaded("libovxde-test-full.so"));
    EXPECT_EQ(DELoadModule(u"test-full", &probe, nullptr), 1);
    EXPECT_EQ(probe.initCalls, 1);
    // GetModuleInfo has already run once when DELoadModule returns, before the test asks for the
    // value.
    EXPECT_EQ(probe.infoCalls, 1);
    EXPECT_EQ(DEGetModuleInfo(u"test-full"), 42);
    // The module registered its identifier in the process's one core.
    EXPECT_EQ(ovxtest::u8(DEGetString(9000)), "test_module_identifier");

    // A second load only counts; its argument and folder are ignored.
    EXPECT_EQ(DELoadModule(u"test-full", &ignored, "/nonexistent"), 1);
    EXPECT_EQ(ignored.initCalls, 0);
    EXPECT_EQ(probe.initCalls, 1);

    // Two loads made a use count of 2. The first unload lowers it to 1 and leaves ExitModule
    // alone, the second reaches 0, calls it and frees the library, and a third finds no module and
    // answers 0.
    EXPECT_EQ(DEUnloadModule(u"test-full"), 1);
    EXPECT_EQ(probe.exitCalls, 0);
    EXPECT_TRUE(isLoaded("libovxde-test-full.so"));
    EXPECT_EQ(DEUnloadModule(u"test-full"), 1);
    EXPECT_EQ(probe.exitCalls, 1);
    EXPECT_FALSE(isLoaded("libovxde-test-full.so"));
    EXPECT_EQ(DEUnloadModule(u"test-full"), 0);
    EXPECT_EQ(DEGetModuleInfo(u"test-full"), 0);
    EXPECT_TRUE(console.calls.empty());
}

TEST_F(ModuleLoading, OptionalEntryPointsMayBeMissing) {
    TestModuleProbe probe;
    EXPECT_EQ(DELoadModule(u"test-bare", &probe, nullptr), 1);  // InitModule answers 3
    // A module without GetModuleInfo answers 0, the same as a name that was never loaded, so 0
    // does not tell the two apart.
    EXPECT_EQ(DEGetModuleInfo(u"test-bare"), 0);
    EXPECT_EQ(DEUnloadModule(u"test-bare"), 1);
    EXPECT_FALSE(isLoaded("libovxde-test-bare.so"));

    EXPECT_EQ(DEGetModuleInfo(u"never-loaded"), 0);
    EXPECT_EQ(DEGetModuleInfo(nullptr), 0);
    EXPECT_EQ(DEUnloadModule(nullptr), 0);
    EXPECT_EQ(DEUnloadModule(u"never-loaded"), 0);
    EXPECT_TRUE(console.calls.empty());
}

TEST_F(ModuleLoading, AFailingInitModuleIsCalledAgainByTheNextLoad) {
    TestModuleProbe probe;
    EXPECT_EQ(DELoadModule(u"test-failing", &probe, nullptr), -1);
    EXPECT_EQ(console.calls, warning(u"test-failing", u"loaded"));
    EXPECT_EQ(DELoadModule(u"test-failing", &probe, nullptr), -1);
    EXPECT_EQ(probe.initCalls, 2);
    // Not recorded, but its code stays loaded: it may have registered classes.
    EXPECT_EQ(DEUnloadModule(u"test-failing"), 0);
    EXPECT_EQ(DEGetModuleInfo(u"test-failing"), 0);
    EXPECT_TRUE(isLoaded("libovxde-test-failing.so"));

    console.calls.clear();
    // InitModule is the one entry point a module must have; without it the load fails just as if
    // it had answered with an error.
    EXPECT_EQ(DELoadModule(u"test-no-init", &probe, nullptr), -1);
    EXPECT_EQ(console.calls, warning(u"test-no-init", u"loaded"));
    EXPECT_EQ(DEGetModuleInfo(u"test-no-init"), 0);
}

TEST_F(ModuleLoading, NamesThatCannotNameAModuleFileAreRefused) {
    // shown is the name as the warning prints it, which differs from name only for null.
    struct Case {
        const DEWChar* name;
        std::u16string shown;
    };
    // "not-built" has no file, while the names with a slash or ".." would lead to other paths or
    // look as if they did. An unpaired surrogate has no valid UTF-8 form, so it cannot become a
    // file name.
    const Case cases[] = {
        {nullptr, u"(null)"},
        {u"", u""},
        {u"not-built", u"not-built"},
        {u"../bin/test-full", u"../bin/test-full"},
        {u"elsewhere/test-full", u"elsewhere/test-full"},
        {u"..", u".."},
        {u"test..full", u"test..full"},
        {u"test-full\xD800", u"test-full\xD800"},  // unpaired surrogate
    };
    for (const Case& c : cases) {
        console.calls.clear();
        TestModuleProbe probe;
        EXPECT_EQ(DELoadModule(c.name, &probe, nullptr), -1) << ovxtest::u8(c.shown);
        EXPECT_EQ(console.calls, warning(c.shown, u"loaded")) << ovxtest::u8(c.shown);
        EXPECT_EQ(probe.initCalls, 0);
    }
}

TEST_F(ModuleLoading, ARefusedUnloadKeepsTheModuleUntilExitModuleAgrees) {
    TestModuleProbe probe;
    // A negative answer from ExitModule refuses the unload.
    probe.exitResult = -1;
    ASSERT_EQ(DELoadModule(u"test-full", &probe, nullptr), 1);
    EXPECT_EQ(DEUnloadModule(u"test-full"), -1);
    EXPECT_EQ(console.calls, warning(u"test-full", u"unloaded"));
    EXPECT_TRUE(isLoaded("libovxde-test-full.so"));
    EXPECT_EQ(DEGetModuleInfo(u"test-full"), 42);

    // Loading it again only counts; unloading asks ExitModule again.
    EXPECT_EQ(DELoadModule(u"test-full", &probe, nullptr), 1);
    EXPECT_EQ(probe.initCalls, 1);
    // The refused unload had already used up the first load, so the second load leaves one use and
    // this unload asks ExitModule again. Had that use been kept, the count would be 2 here and the
    // call would just answer 1.
    EXPECT_EQ(DEUnloadModule(u"test-full"), -1);
    EXPECT_EQ(probe.exitCalls, 2);
    EXPECT_EQ(DEUnloadModule(u"test-full"), -1);
    EXPECT_EQ(probe.exitCalls, 3);

    probe.exitResult = 0;
    EXPECT_EQ(DEUnloadModule(u"test-full"), 1);
    EXPECT_EQ(probe.exitCalls, 4);
    EXPECT_FALSE(isLoaded("libovxde-test-full.so"));
    EXPECT_EQ(DEUnloadModule(u"test-full"), 0);
}

TEST_F(ModuleLoading, LongNamesLoadTheFileOfTheirFirst128Characters) {
    const std::u16string fileName = u16(OVX_TEST_LONG_MODULE_NAME);
    ASSERT_EQ(fileName.size(), 128u);
    // 128 + 72 makes 200 characters. Index 150 lies behind the cut at 128, so both spellings lead
    // to the same file but remain different module names.
    const std::u16string name = fileName + std::u16string(72, u'x');
    std::u16string otherCase = name;
    otherCase[150] = u'X';

    TestModuleProbe probe;
    EXPECT_EQ(DELoadModule(name.c_str(), &probe, nullptr), 1);
    EXPECT_EQ(DEGetModuleInfo(name.c_str()), 128);
    // Modules are recorded under the full name given, so the shortened name that matches the file
    // is unknown.
    EXPECT_EQ(DEGetModuleInfo(fileName.c_str()), 0);
    // Names differing in letter case are two modules, even over one file.
    EXPECT_EQ(DEGetModuleInfo(otherCase.c_str()), 0);
    EXPECT_EQ(DELoadModule(otherCase.c_str(), &probe, nullptr), 1);
    EXPECT_EQ(probe.initCalls, 2);

    EXPECT_EQ(DEUnloadModule(name.c_str()), 1);
    // Both modules share one library file, so unloading the first must leave the second one's code
    // mapped and answering.
    EXPECT_EQ(DEGetModuleInfo(otherCase.c_str()), 128);
    EXPECT_EQ(DEUnloadModule(otherCase.c_str()), 1);
    EXPECT_EQ(probe.exitCalls, 2);
    EXPECT_TRUE(console.calls.empty());
}

TEST_F(ModuleLoading, ModulesComeFromTheCoreFolderOrTheGivenOneOnly) {
    TestModuleProbe probe;
    // On the library search path (LD_LIBRARY_PATH) but not beside the core.
    EXPECT_EQ(DELoadModule(u"test-elsewhere", &probe, nullptr), -1);
    EXPECT_EQ(probe.initCalls, 0);
    EXPECT_EQ(DELoadModule(u"test-elsewhere", &probe, OVX_TEST_ELSEWHERE_FOLDER), 1);
    EXPECT_EQ(DEGetModuleInfo(u"test-elsewhere"), 77);
    EXPECT_EQ(DEUnloadModule(u"test-elsewhere"), 1);

    const std::string folder = ovxtest::programFolder();
    EXPECT_EQ(DELoadModule(u"test-bare", &probe, folder.c_str()), 1);
    EXPECT_EQ(DEUnloadModule(u"test-bare"), 1);
    EXPECT_EQ(DELoadModule(u"test-bare", &probe, (folder + "/").c_str()), 1);
    EXPECT_EQ(DEUnloadModule(u"test-bare"), 1);
    // One load of test-elsewhere and two of test-bare make 3; the first, failed load called
    // nothing.
    EXPECT_EQ(probe.initCalls, 3);
    // A given folder replaces the core's folder and is not merely tried first, or test-bare would
    // be found beside the core.
    EXPECT_EQ(DELoadModule(u"test-bare", &probe, "/nonexistent"), -1);
}

}  // namespace

}  // namespace modules_test
