// Binding the math kernel library into the kernel table.
#include "MathKernelTable.h"

#include <cstring>

#include "KernelConsole.h"
#include "LibraryFiles.h"

namespace de {

namespace {

// The stub of every missing function that is not a creator.
int missingFunction() {
    return -2;
}

// A creator's caller expects a pointer, so a missing creator is bound to an exported function that
// returns null; the other stub's -2 would read as an address.
void* nullStub() {
    return reinterpret_cast<void*>(&DEGetMathKernelInstance110);
}
void* failingStub() {
    return reinterpret_cast<void*>(&missingFunction);
}

bool isCreatorName(const char* name) {
    return std::strncmp(name, "MKCreate", 8) == 0;
}

}  // namespace

#define OVX_MK_SLOT_NAME(name) #name,
// Both kinds of entry in the function list go through the same macro, so the names stand in the
// list's own order behind the unused index 0.
const char* const kMathKernelFunctionNames[DE_MK_SLOT_COUNT] = {
    nullptr, OVX_MK_FUNCTIONS(OVX_MK_SLOT_NAME, OVX_MK_SLOT_NAME)};
#undef OVX_MK_SLOT_NAME

static_assert(MK_SLOT_END == DE_MK_SLOT_COUNT, "one slot per name after the library slot");

MKFunctionTable& mathKernelTable() {
    static MKFunctionTable table{};
    return table;
}

void clearMathKernelTable(MKFunctionTable& table) {
    for (void*& slot : table.slots) slot = nullptr;
}

// The table is cleared before the library is opened, so a failed load leaves the library slot
// null, which the rest of the code reads as no kernel loaded.
int loadMathKernel(const DEWChar* variant, MKFunctionTable* table, const char* directory) {
    if (table == nullptr) return -1;
    clearMathKernelTable(*table);
    std::string path = libraryPath(libraryFileName("libovxmk", variant, kKernelVariantChars), directory);
    void* library = openLibrary(path);
    if (library == nullptr) return -1;
    table->slots[MK_SLOT_LIBRARY] = library;
    int missing = 0;
    // Slot 0 holds the library handle, so binding starts at 1.
    for (int slot = 1; slot < DE_MK_SLOT_COUNT; ++slot) {
        const char* name = kMathKernelFunctionNames[slot];
        void* function = librarySymbol(library, name);
        if (function == nullptr) {
            // A missing name is counted but does not stop the load: with two names missing the
            // result is 2 and both slots can still be called.
            function = isCreatorName(name) ? nullStub() : failingStub();
            ++missing;
        }
        table->slots[slot] = function;
    }
    auto init = DEMathKernelFunction<int (*)(MKConsole*)>(table, MK_SLOT_MKInitLibraryInternal);
    // The call comes after the binding loop, so this slot holds the library's function or a stub
    // and is not null.
    init(&mathKernelConsole());
    return missing;
}

int unloadMathKernel(MKFunctionTable* table) {
    if (table == nullptr || table->slots[MK_SLOT_LIBRARY] == nullptr) return -1;
    auto free = DEMathKernelFunction<int (*)()>(table, MK_SLOT_MKFreeLibraryInternal);
    free();
    // Clearing the table also zeroes the library slot, so the handle is copied out first. The
    // library is closed last because the free function above is its code.
    void* library = table->slots[MK_SLOT_LIBRARY];
    clearMathKernelTable(*table);
    closeLibrary(library);
    return 0;
}

}  // namespace de

DE_API MKFunctionTable* DEGetMathKernelInstance() {
    MKFunctionTable& table = de::mathKernelTable();
    return table.slots[MK_SLOT_LIBRARY] != nullptr ? &table : nullptr;
}

DE_API void* DEGetMathKernelInstance110() {
    return nullptr;
}
