// The module registry: module libraries loaded by name, with use counts.
#include "ModuleLoader.h"

#include <string_view>

#include "Console.h"
#include "LibraryFiles.h"

namespace de {

namespace {

// "Module '" + name + "' could not be <what>." as one warning.
void warnAboutModule(const DEWChar* name, std::u16string_view what) {
    // A view cannot be built from a null pointer, so a null name gets a text of its own.
    std::u16string_view shown = name != nullptr ? std::u16string_view(name) : u"(null)";
    std::u16string tail = u"' could not be ";
    tail += what;
    tail += u".";
    writeMessage(DEWarning, {u"Module '", shown, tail});
}

}  // namespace

ModuleTable& moduleTable() {
    static ModuleTable table;
    return table;
}

int loadModule(const DEWChar* name, void* argument, const char* directory) {
    if (name == nullptr || name[0] == 0) return -1;
    ModuleTable& table = moduleTable();
    auto found = table.find(name);
    // A module already in the table is only counted: InitModule does not run again, and the
    // argument and directory of this call are not used.
    if (found != table.end()) {
        ++found->second.useCount;
        return 1;
    }
    std::string path = libraryPath(libraryFileName("libovxde-", name, kModuleFileNameChars), directory);
    void* library = openLibrary(path);
    if (library == nullptr) return -1;
    ModuleRecord record;
    record.library = library;
    record.init = reinterpret_cast<DEInitModuleProc>(librarySymbol(library, "InitModule"));
    record.exit = reinterpret_cast<DEExitModuleProc>(librarySymbol(library, "ExitModule"));
    auto info = reinterpret_cast<DEGetModuleInfoProc>(librarySymbol(library, "GetModuleInfo"));
    // A module that failed may have registered part of its classes: its code
    // stays loaded, and a later load calls InitModule again.
    if (record.init == nullptr || record.init(argument) < 0) return -1;
    // InitModule must exist and succeed, while GetModuleInfo and ExitModule are optional. The info
    // is read once, after initialisation, and kept in the record.
    record.info = info != nullptr ? info() : 0;
    record.useCount = 1;
    table.emplace(name, record);
    return 1;
}

int unloadModule(const DEWChar* name) {
    if (name == nullptr) return 0;
    ModuleTable& table = moduleTable();
    auto found = table.find(name);
    if (found == table.end()) return 0;
    ModuleRecord& record = found->second;
    // With a count of 2, the first call lowers it to 1 and returns; the second reaches 0 and asks
    // ExitModule. The test keeps the count from going below 0 when a call follows a refusal.
    if (record.useCount > 0) --record.useCount;
    if (record.useCount > 0) return 1;
    // A refusal leaves the record in the table with a count of 0 and the library loaded. A later
    // unload asks ExitModule again, and a later load raises the count to 1 without calling
    // InitModule.
    if (record.exit != nullptr && record.exit() < 0) return -1;
    // Erasing the entry destroys the record that the reference points to, so the handle is copied
    // first.
    void* library = record.library;
    table.erase(found);
    closeLibrary(library);
    return 1;
}

int moduleInfo(const DEWChar* name) {
    if (name == nullptr) return 0;
    const ModuleTable& table = moduleTable();
    auto found = table.find(name);
    return found == table.end() ? 0 : found->second.info;
}

}  // namespace de

DE_API int DELoadModule(const DEWChar* name, void* argument, const char* directory) {
    int result = de::loadModule(name, argument, directory);
    if (result == -1) de::warnAboutModule(name, u"loaded");
    return result;
}

DE_API int DEUnloadModule(const DEWChar* name) {
    int result = de::unloadModule(name);
    // Only a refusal by ExitModule is reported; unloading a module that is not loaded returns 0
    // without a warning.
    if (result == -1) de::warnAboutModule(name, u"unloaded");
    return result;
}

DE_API int DEGetModuleInfo(const DEWChar* name) {
    return de::moduleInfo(name);
}
