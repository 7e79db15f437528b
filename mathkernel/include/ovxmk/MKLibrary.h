// Entry points of the math kernel library. The core calls the first two
// through the kernel table: MKInitLibraryInternal once after binding the
// table, MKFreeLibraryInternal before it unloads the library.
#ifndef OVXMK_MKLIBRARY_H
#define OVXMK_MKLIBRARY_H

#include <ovxmk/MKTypes.h>

// Keeps the console record (the kernel writes nothing to it) and builds the
// kernel's shared tables that do not exist yet. 1; -1 for a null console.
MK_API int MKInitLibraryInternal(MKConsole* console);
// Frees the shared tables; 1, also when there is nothing left to free.
MK_API int MKFreeLibraryInternal(void);
// 318.
MK_API int MKGetLibraryVersion(void);

#endif
