// Binding math kernels into the kernel table: the real kernel, a library
// without any kernel name, and a stand-in that writes to its console.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEMathKernel.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "LoadingSupport.h"
#include "WideText.h"

namespace kerneltable_test {

namespace {

// Starts the core with several kernel variants and checks what each slot of its function table
// then holds: the library's own function or one of two stubs. A missing function whose name starts
// with MKCreate gets a stub that returns null, any other missing function a stub that returns -2.
// kSlots follows the table's numbering, so a slot number leads to the name to look up with dlsym
// and to whether the kernel is meant to export it. DETerminate ends each run, and the table
// pointer is not used after it.
struct SlotName {
    const char* name;
    bool exported;
};

#define OVX_TEST_EXPORTED(name) {#name, true},
#define OVX_TEST_ABSENT(name) {#name, false},
// Entry 0 is a nameless filler because function slots begin at 1, which puts MKInitLibraryInternal
// at index 1. Loops over this array start at 1 so that no null name reaches dlsym or strncmp.
const SlotName kSlots[DE_MK_SLOT_COUNT] = {{nullptr, false},
                                           OVX_MK_FUNCTIONS(OVX_TEST_EXPORTED, OVX_TEST_ABSENT)};
#undef OVX_TEST_EXPORTED
#undef OVX_TEST_ABSENT

// Creators return a pointer, so their stub has to answer null; the -2 of the other stub would look
// like a valid handle. The 8 is the length of "MKCreate".
bool isCreator(const char* name) {
    return std::strncmp(name, "MKCreate", 8) == 0;
}

// The core fills a missing creator's slot with the address of this very function, so slots can be
// compared with it by pointer.
void* nullStub() {
    return reinterpret_cast<void*>(&DEGetMathKernelInstance110);
}

// Calls the slot as a function without parameters. That fits MKGetLibraryVersion, and
// MKGetPointImage1 only because its slot holds the failing stub.
int callInt(const MKFunctionTable* table, int slot) {
    return DEMathKernelFunction<int (*)()>(table, slot)();
}

// Expects a core that is not started, so the other tests have to stop it before they end. The four
// numbers pin the slot order: a name inserted early in the list would shift every later slot, and
// code built with the old numbers would call the wrong function.
TEST(KernelTable, IsNullUntilAKernelIsLoaded) {
    EXPECT_EQ(DEGetMathKernelInstance(), nullptr);
    EXPECT_EQ(DEGetMathKernelInstance110(), nullptr);
    EXPECT_EQ(MK_SLOT_MKInitLibraryInternal, 1);
    EXPECT_EQ(MK_SLOT_MKGetLibraryVersion, 3);
    EXPECT_EQ(MK_SLOT_MKCreateReal, 43);
    EXPECT_EQ(MK_SLOT_MKGetRealApproximation, 679);
}

TEST(KernelTable, BindsTheRealKernelWithStubsForWhatItLeavesOut) {
    ASSERT_EQ(DEInitialize(u"h64", nullptr), 1);
    const MKFunctionTable* table = DEGetMathKernelInstance();
    ASSERT_NE(table, nullptr);
    // This slot holds the dlopen handle of the kernel, which lets the test look names up in that
    // library itself.
    void* library = table->slots[MK_SLOT_LIBRARY];
    ASSERT_NE(library, nullptr);

    EXPECT_EQ(callInt(table, MK_SLOT_MKGetLibraryVersion), 318);
    EXPECT_EQ(callInt(table, MK_SLOT_MKGetPointImage1), -2);
    auto createComplex = DEMathKernelFunction<sMKComplex* (*)()>(table, MK_SLOT_MKCreateComplex);
    EXPECT_EQ(createComplex(), nullptr);
    // The failing stub has no name the test could use. Its address is taken from a slot that has
    // just answered -2 and serves as the reference for the others.
    void* failingStub = table->slots[MK_SLOT_MKGetPointImage1];

    // Every name the kernel leaves out holds a stub; every name it exports
    // holds its function.
    int nullStubs = 0, failingStubs = 0, notYetBuilt = 0;
    // A name marked absent must be missing from the library and have the stub of its kind. A
    // listed name must have the library's own address if dlsym finds it, and otherwise a stub as
    // well.
    for (int slot = 1; slot < DE_MK_SLOT_COUNT; ++slot) {
        const SlotName& s = kSlots[slot];
        void* found = dlsym(library, s.name);
        if (!s.exported) {
            EXPECT_EQ(found, nullptr) << s.name << " must not be exported";
            if (isCreator(s.name)) {
                EXPECT_EQ(table->slots[slot], nullStub()) << s.name;
                ++nullStubs;
            } else {
                EXPECT_EQ(table->slots[slot], failingStub) << s.name;
                ++failingStubs;
            }
        } else if (found != nullptr) {
            EXPECT_EQ(table->slots[slot], found) << s.name;
        } else {
            // A listed function that the library lacks is counted and printed, not failed, as long
            // as its slot holds the right stub.
            EXPECT_EQ(table->slots[slot], isCreator(s.name) ? nullStub() : failingStub) << s.name;
            ++notYetBuilt;
        }
    }
    // 12 + 209 = 221, the number of absent names that the test of the exports expects.
    EXPECT_EQ(nullStubs, 12);
    EXPECT_EQ(failingStubs, 209);
    if (notYetBuilt > 0) std::printf("kernel functions not exported yet: %d\n", notYetBuilt);

    EXPECT_EQ(DETerminate(), 1);
    EXPECT_EQ(DEGetMathKernelInstance(), nullptr);
}

TEST(KernelTable, ConicsAndQuadricsAreBoundWithoutQuadricTexts) {
    ASSERT_EQ(DEInitialize(u"h64", nullptr), 1);
    const MKFunctionTable* table = DEGetMathKernelInstance();
    ASSERT_NE(table, nullptr);
    void* library = table->slots[MK_SLOT_LIBRARY];
    for (int slot : {MK_SLOT_MKCreateConic3, MK_SLOT_MKParseConic3, MK_SLOT_MKPickPointOnQuadric3,
                     MK_SLOT_MKDiscretizeGraphicQuadric3}) {
        EXPECT_NE(dlsym(library, kSlots[slot].name), nullptr) << kSlots[slot].name;
        EXPECT_EQ(table->slots[slot], dlsym(library, kSlots[slot].name)) << kSlots[slot].name;
    }
    auto create = DEMathKernelFunction<sMKQuadric3* (*)()>(table, MK_SLOT_MKCreateQuadric3);
    auto destroy = DEMathKernelFunction<int (*)(sMKQuadric3*)>(table, MK_SLOT_MKDestroyQuadric3);
    auto serialize =
        DEMathKernelFunction<int (*)(sMKQuadric3*, MKTextSink*)>(table, MK_SLOT_MKSerializeQuadric3);
    sMKQuadric3* quadric = create();
    ASSERT_NE(quadric, nullptr);
    // -2 is the failing stub's answer. The quadric is a live handle, so the answer comes from the
    // slot and not from a bad object.
    EXPECT_EQ(serialize(quadric, nullptr), -2);
    EXPECT_EQ(destroy(quadric), 0);
    EXPECT_EQ(DETerminate(), 1);
}

TEST(KernelTable, PlaneConicsAreBoundWithoutAffineKind) {
    ASSERT_EQ(DEInitialize(u"h64", nullptr), 1);
    const MKFunctionTable* table = DEGetMathKernelInstance();
    ASSERT_NE(table, nullptr);
    void* library = table->slots[MK_SLOT_LIBRARY];
    for (int slot :
         {MK_SLOT_MKCreateConic2, MK_SLOT_MKGetConicByFivePoints2, MK_SLOT_MKGetPointsByLineAndConic2,
          MK_SLOT_MKDiscretizeGraphicConic2, MK_SLOT_MKGetPointFromConicParameter2}) {
        EXPECT_NE(dlsym(library, kSlots[slot].name), nullptr) << kSlots[slot].name;
        EXPECT_EQ(table->slots[slot], dlsym(library, kSlots[slot].name)) << kSlots[slot].name;
    }
    auto create = DEMathKernelFunction<sMKConic2* (*)()>(table, MK_SLOT_MKCreateConic2);
    auto destroy = DEMathKernelFunction<int (*)(sMKConic2*)>(table, MK_SLOT_MKDestroyConic2);
    auto affineKind = DEMathKernelFunction<int (*)(sMKConic2*)>(table, MK_SLOT_MKGetAffineKindOfConic2);
    sMKConic2* conic = create();
    ASSERT_NE(conic, nullptr);
    // The conic was created by the real kernel, yet this slot answers -2: the table mixes real
    // functions and stubs for one type.
    EXPECT_EQ(affineKind(conic), -2);
    EXPECT_EQ(destroy(conic), 0);
    EXPECT_EQ(DETerminate(), 1);
}

TEST(KernelTable, CreatesAndDestroysKernelValuesThroughTheTable) {
    ASSERT_EQ(DEInitialize(u"h64", nullptr), 1);
    const MKFunctionTable* table = DEGetMathKernelInstance();
    ASSERT_NE(table, nullptr);
    if (dlsym(table->slots[MK_SLOT_LIBRARY], "MKCreateReal") == nullptr) {
        // GTEST_SKIP returns from the test at once, so the core is stopped first; otherwise the
        // next test would find it running.
        DETerminate();
        GTEST_SKIP() << "the kernel does not export MKCreateReal yet";
    }
    auto create = DEMathKernelFunction<sMKReal* (*)()>(table, MK_SLOT_MKCreateReal);
    auto destroy = DEMathKernelFunction<int (*)(sMKReal*)>(table, MK_SLOT_MKDestroyReal);
    auto copy = DEMathKernelFunction<int (*)(sMKReal*, sMKReal*)>(table, MK_SLOT_MKCopyReal);
    auto set = DEMathKernelFunction<int (*)(double, sMKReal*)>(table, MK_SLOT_MKSetRealDoubleValue);
    auto get = DEMathKernelFunction<int (*)(sMKReal*, double*)>(table, MK_SLOT_MKGetRealDoubleValue);
    auto destroyVector = DEMathKernelFunction<int (*)(sMKVector3*)>(table, MK_SLOT_MKDestroyVector3);
    sMKReal* a = create();
    sMKReal* b = create();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Starting at -1 shows that the 0.0 read next was written by the call and is the value of a
    // new real.
    double value = -1;
    EXPECT_EQ(get(b, &value), 0);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(set(2.5, a), 0);
    // The source comes first and the target second: b goes from 0.0 to the 2.5 of a.
    EXPECT_EQ(copy(a, b), 0);
    EXPECT_EQ(get(b, &value), 0);
    EXPECT_EQ(value, 2.5);
    // A handle of another kind is refused and stays alive.
    EXPECT_EQ(destroyVector(reinterpret_cast<sMKVector3*>(a)), -1);
    EXPECT_EQ(destroy(a), 0);
    EXPECT_EQ(destroy(b), 0);
    EXPECT_EQ(destroy(nullptr), -1);
    EXPECT_EQ(DETerminate(), 1);
}

// The kernel's shared tables are built when the core starts it, and again
// after a full stop.
TEST(KernelTable, StartingTheKernelBuildsItsSharedTables) {
    // The second round starts the kernel after a complete stop, so tables that were built once and
    // not again would fail with "run 1".
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(DEInitialize(u"h64", nullptr), 1);
        const MKFunctionTable* table = DEGetMathKernelInstance();
        ASSERT_NE(table, nullptr);
        if (dlsym(table->slots[MK_SLOT_LIBRARY], "MKGetRealApproximation") == nullptr) {
            DETerminate();
            GTEST_SKIP() << "the kernel does not export MKGetRealApproximation yet";
        }
        auto approximate = DEMathKernelFunction<int (*)(double, int*)>(table, MK_SLOT_MKGetRealApproximation);
        // The array starts zeroed, so the 1 and the 2 expected in {1, 0, 0, 2} must come from the
        // call. Success is 1 here, not the 0 of the value functions.
        int form[4] = {0, 0, 0, 0};
        EXPECT_EQ(approximate(0.5, form), 1) << "run " << run;
        EXPECT_EQ(std::vector<int>(form, form + 4), (std::vector<int>{1, 0, 0, 2}));
        EXPECT_EQ(DETerminate(), 1);
    }
}

TEST(KernelTable, ALibraryWithoutKernelNamesGetsAStubInEverySlot) {
    // The variant enters the file name with its first 20 characters only.
    for (const DEWChar* variant : {u"test-empty-kernel-20", u"test-empty-kernel-20-and-ten-more"}) {
        // "test-empty-kernel-20" is exactly 20 characters long, so the longer variant is cut to
        // the same name and loads the same file. Starting succeeds even though the library has no
        // init function.
        ASSERT_EQ(DEInitialize(variant, nullptr), 1) << ovxtest::u8(variant);
        const MKFunctionTable* table = DEGetMathKernelInstance();
        ASSERT_NE(table, nullptr);
        // The marker function proves that the intended library was loaded, as its table alone
        // would hold nothing but stubs.
        EXPECT_NE(dlsym(table->slots[MK_SLOT_LIBRARY], "TestKernelMarker"), nullptr);
        void* failingStub = table->slots[MK_SLOT_MKInitLibraryInternal];
        EXPECT_NE(failingStub, nullStub());
        for (int slot = 1; slot < DE_MK_SLOT_COUNT; ++slot) {
            // Picks the creators by slot range, which works only while they stand together in the
            // list, from MKCreateCircleArcParameter3 to MKCreateVector3. A creator added outside
            // that range fails here.
            bool creator = slot >= MK_SLOT_MKCreateCircleArcParameter3 && slot <= MK_SLOT_MKCreateVector3;
            EXPECT_EQ(table->slots[slot], creator ? nullStub() : failingStub) << kSlots[slot].name;
        }
        EXPECT_EQ(callInt(table, MK_SLOT_MKGetLibraryVersion), -2);
        EXPECT_EQ(DETerminate(), 1);
    }
}

TEST(KernelTable, KernelMessagesReachTheCoreConsoleWithAPrefix) {
    ASSERT_EQ(DEInitialize(u"test-console", nullptr), 1);
    const MKFunctionTable* table = DEGetMathKernelInstance();
    ASSERT_NE(table, nullptr);
    void* library = table->slots[MK_SLOT_LIBRARY];
    auto initCalls = reinterpret_cast<int (*)()>(dlsym(library, "TestKernelInitCalls"));
    auto write = reinterpret_cast<void (*)(int, const DEWChar*, int)>(dlsym(library, "TestKernelWrite"));
    ASSERT_NE(initCalls, nullptr);
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(initCalls(), 1);
    EXPECT_EQ(callInt(table, MK_SLOT_MKGetLibraryVersion), 7);

    // A console set after the start still receives the kernel's messages.
    ovxtest::RecordingConsole console;
    console.install();
    struct Case {
        int kernelCode;
        const char16_t* marker;
    };
    // Codes 1 to 3 pass through unchanged, while 0, 7 and -1 arrive as marker 3. Code 4 ends a
    // message and is tried separately below.
    const Case cases[] = {{1, u"<marker 1>"}, {2, u"<marker 2>"}, {3, u"<marker 3>"},
                          {0, u"<marker 3>"}, {7, u"<marker 3>"}, {-1, u"<marker 3>"}};
    for (const Case& c : cases) {
        console.calls.clear();
        // The text has 8 characters but the count is 7, so "careful" without the exclamation mark
        // must arrive: the count decides, not the terminator.
        write(c.kernelCode, u"careful!", 7);
        std::vector<std::u16string> expected = {c.marker, u"[MathKernel] ", u"careful", u"<marker 4>"};
        EXPECT_EQ(console.calls, expected) << "kernel code " << c.kernelCode;
    }
    // No prefix after the end marker.
    console.calls.clear();
    // TestKernelWrite sends marker 4 after each text, so two of them surround the "x".
    write(4, u"x", 1);
    EXPECT_EQ(console.calls, (std::vector<std::u16string>{u"<marker 4>", u"x", u"<marker 4>"}));

    // Stopping the engine frees the kernel, which still has its console.
    console.calls.clear();
    EXPECT_EQ(DETerminate(), 1);
    EXPECT_EQ(console.calls,
              (std::vector<std::u16string>{u"<marker 1>", u"[MathKernel] ", u"freed", u"<marker 4>"}));
    // The core's console still points at the local recorder, so it is detached before the recorder
    // goes out of scope.
    DESetConsole(nullptr);
}

}  // namespace

}  // namespace kerneltable_test
