// The kernel table: the math kernel's functions bound by name into fixed
// slots. Slot 0 holds the kernel library, slots 1 to 679 its functions in the
// order of MKFunctionNames.h; a function the kernel does not export is bound
// to a stub that returns null ("MKCreate..." names) or -2 (every other name).
#ifndef OVXDE_DEMATHKERNEL_H
#define OVXDE_DEMATHKERNEL_H

#include <ovxde/DEExport.h>
#include <ovxmk/MKFunctionNames.h>
#include <ovxmk/MKTypes.h>

#define DE_MK_SLOT_COUNT (OVX_MK_FUNCTION_COUNT + 1)

// Slot numbers by function name: MK_SLOT_MKCreateReal is 43.
enum MKFunctionSlot {
    MK_SLOT_LIBRARY = 0,
#define OVX_MK_SLOT_ENUMERATOR(name) MK_SLOT_##name,
    OVX_MK_FUNCTIONS(OVX_MK_SLOT_ENUMERATOR, OVX_MK_SLOT_ENUMERATOR)
#undef OVX_MK_SLOT_ENUMERATOR
    MK_SLOT_END
};

// Qt defines `slots` as a keyword macro; the member keeps its name in any
// order of inclusion.
#pragma push_macro("slots")
#undef slots
typedef struct MKFunctionTable {
    void* slots[DE_MK_SLOT_COUNT];
} MKFunctionTable;
#pragma pop_macro("slots")

// The table while a kernel is loaded (between the first DEInitialize and the
// last DETerminate), else null.
DE_API MKFunctionTable* DEGetMathKernelInstance(void);
// Always null; the same routine is the table's stub for missing creators.
DE_API void* DEGetMathKernelInstance110(void);

#ifdef __cplusplus
// The function in a slot, with the signature of the kernel function named
// for it: DEMathKernelFunction<sMKReal* (*)()>(table, MK_SLOT_MKCreateReal).
#pragma push_macro("slots")
#undef slots
template <class Function>
inline Function DEMathKernelFunction(const MKFunctionTable* table, int slot) {
    return reinterpret_cast<Function>(table->slots[slot]);
}
#pragma pop_macro("slots")
#endif

#endif
