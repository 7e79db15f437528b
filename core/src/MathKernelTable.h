// Binding the math kernel library into the kernel table.
#ifndef OVXDE_MATHKERNELTABLE_H
#define OVXDE_MATHKERNELTABLE_H

#include <ovxde/DEMathKernel.h>

#include <cstddef>

namespace de {

// The engine's one kernel table.
MKFunctionTable& mathKernelTable();

// Longest part of a kernel variant that enters its file name.
constexpr std::size_t kKernelVariantChars = 20;

// The function name of each slot, slot 1 first (index 0 is unused).
extern const char* const kMathKernelFunctionNames[DE_MK_SLOT_COUNT];

// Zeroes all slots.
void clearMathKernelTable(MKFunctionTable& table);

// Loads "libovxmk" + variant + ".so" from directory (null: the core's folder),
// binds every slot by name (stubs for missing names) and calls
// MKInitLibraryInternal with the kernel console. The number of missing names,
// or -1 for a null table or when the library does not load.
int loadMathKernel(const DEWChar* variant, MKFunctionTable* table, const char* directory);
// Calls MKFreeLibraryInternal, frees the library and zeroes the table; 0, or
// -1 for a null table or when no kernel is loaded.
int unloadMathKernel(MKFunctionTable* table);

}  // namespace de

#endif
