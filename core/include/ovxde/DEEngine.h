// Starting and stopping the engine.
#ifndef OVXDE_DEENGINE_H
#define OVXDE_DEENGINE_H

#include <ovxde/DEExport.h>

// Starts the engine: clears the kernel table, installs the no-op console,
// binds the core's identifiers, starts the XML library, loads the math kernel
// "ovxmk" + variant from libraryFolder (null: the folder of the core library)
// and registers the root class. 1 when this call started the engine, 0 when it
// was already started (calls nest), -1 when a step failed.
DE_API int DEInitialize(const DEWChar* kernelVariant, const char* libraryFolder);
// 1 when this call stopped the engine, 0 while earlier starts remain
// unmatched, -1 when the engine is not started.
DE_API int DETerminate(void);
// 65854: 1 in the upper 16 bits, 318 in the lower.
DE_API int DEGetLibraryVersion(void);

#endif
