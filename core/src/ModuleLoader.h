// The module registry: module libraries loaded by name, with use counts.
#ifndef OVXDE_MODULELOADER_H
#define OVXDE_MODULELOADER_H

#include <ovxde/DEModule.h>

#include <map>
#include <string>

namespace de {

// One loaded module. The library stays loaded while the record exists; the
// record owns no cleanup of its own (modules stay loaded until unloaded or
// until the process ends).
struct ModuleRecord {
    void* library = nullptr;
    DEInitModuleProc init = nullptr;
    DEExitModuleProc exit = nullptr;
    int info = 0;
    int useCount = 0;
};

// Module name as the host passed it (case counts) to its record.
using ModuleTable = std::map<std::u16string, ModuleRecord>;
ModuleTable& moduleTable();

// Longest part of a module name that enters its file name.
constexpr std::size_t kModuleFileNameChars = 128;

// 1 loaded or use count raised; -1 failure.
int loadModule(const DEWChar* name, void* argument, const char* directory);
// 1 unloaded or use count lowered; 0 not loaded; -1 refused by ExitModule.
int unloadModule(const DEWChar* name);
// The kept info; 0 when not loaded.
int moduleInfo(const DEWChar* name);

}  // namespace de

#endif
