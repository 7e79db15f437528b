// File names and folders of the libraries the core loads at run time (the
// modules and the math kernel), and loading them.
#ifndef OVXDE_LIBRARYFILES_H
#define OVXDE_LIBRARYFILES_H

#include <ovx/DEWChar.h>

#include <cstddef>
#include <string>

namespace de {

// prefix + the first maxChars characters of name (UTF-8) + ".so"; empty when
// the name cannot name a library file: null or empty, holding "/" or "..", or
// not valid UTF-16.
std::string libraryFileName(const char* prefix, const DEWChar* name, std::size_t maxChars);

// The folder of the core library itself, without a trailing "/"; empty when
// it cannot be found.
std::string coreLibraryFolder();

// fileName inside directory, or inside the core's folder when directory is
// null or empty; empty when the folder is unknown or the path too long.
std::string libraryPath(const std::string& fileName, const char* directory);

// dlopen with RTLD_NOW | RTLD_LOCAL of an explicit path; null on failure and
// for an empty path (never a search of the library path).
void* openLibrary(const std::string& path);
void closeLibrary(void* library);
void* librarySymbol(void* library, const char* name);

}  // namespace de

#endif
