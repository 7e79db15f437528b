// Module libraries: "libovxde-" + name + ".so", loaded by name and counted.
#ifndef OVXDE_DEMODULE_H
#define OVXDE_DEMODULE_H

#include <ovxde/DEExport.h>

// Entry points a module exports as extern "C": InitModule (required) is
// called with the host's argument right after the first load, 0 or more on
// success; ExitModule (optional) is asked before the library is freed, below 0
// refuses; GetModuleInfo (optional) gives the value DEGetModuleInfo reports.
typedef int (*DEInitModuleProc)(void* argument);
typedef int (*DEExitModuleProc)(void);
typedef int (*DEGetModuleInfoProc)(void);

// 1 loaded or use count raised; -1 failure (with a console warning). Without
// a directory the module is loaded from the folder of the core library.
DE_API int DELoadModule(const DEWChar* name, void* argument, const char* directory);
// 1 unloaded or use count lowered; 0 not loaded; -1 the module refused (with
// a console warning).
DE_API int DEUnloadModule(const DEWChar* name);
// The value GetModuleInfo gave at load; 0 when not loaded or without it.
DE_API int DEGetModuleInfo(const DEWChar* name);

#endif
