// File names and folders of the libraries the core loads at run time.
#include "LibraryFiles.h"

#include "TextCodec.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace de {

namespace {

// Turns a library name into a file name, joins it to a folder and loads the result. Failure
// travels along the chain as an empty string: libraryPath returns one for an empty file name,
// openLibrary turns it into null, and librarySymbol and closeLibrary accept that null.
bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}
bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c < 0xE000;
}

// UTF-8 of a UTF-16 text; false for an unpaired surrogate.
bool appendUtf8Strict(std::string& out, const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (isHighSurrogate(text[i])) {
            if (i + 1 >= text.size() || !isLowSurrogate(text[i + 1])) return false;
            // Each half carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (isLowSurrogate(text[i])) {
            return false;
        }
        de::appendUtf8(out, cp);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    // "/a.so" must give "/", since an empty result means that no folder is known.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::string libraryFileName(const char* prefix, const DEWChar* name, std::size_t maxChars) {
    if (name == nullptr || name[0] == 0) return std::string();
    std::u16string whole(name);
    // Both checks see the whole name, so a match beyond the maxChars cut still refuses it.
    if (whole.find(u'/') != std::u16string::npos) return std::string();
    if (whole.find(u"..") != std::u16string::npos) return std::string();
    std::u16string part = whole.substr(0, maxChars);
    // A pair cut in two by the limit loses its first half too.
    if (part.size() < whole.size() && isHighSurrogate(part.back())) part.pop_back();
    std::string fileName(prefix);
    if (!appendUtf8Strict(fileName, part)) return std::string();
    fileName += ".so";
    return fileName;
}

std::string coreLibraryFolder() {
    Dl_info info{};
    // Looking up this function's own address finds the file that contains this code. A file name
    // without a slash yields no folder and falls through to the program's path.
    if (dladdr(reinterpret_cast<void*>(&coreLibraryFolder), &info) != 0 && info.dli_fname != nullptr) {
        std::string folder = folderOf(info.dli_fname);
        if (!folder.empty()) return folder;
    }
    // Linked into a program rather than loaded as a library: the program's folder.
    char path[PATH_MAX];
    // readlink adds no terminating null, so the string is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::string();
    return folderOf(std::string(path, static_cast<std::size_t>(length)));
}

std::string libraryPath(const std::string& fileName, const char* directory) {
    if (fileName.empty()) return std::string();
    std::string folder =
        directory != nullptr && directory[0] != 0 ? std::string(directory) : coreLibraryFolder();
    if (folder.empty()) return std::string();
    std::string path = folder;
    if (path.back() != '/') path += '/';
    path += fileName;
    // PATH_MAX counts the terminating null, so the longest accepted path has PATH_MAX - 1 bytes.
    if (path.size() >= PATH_MAX) return std::string();
    return path;
}

void* openLibrary(const std::string& path) {
    if (path.empty() || path.find('/') == std::string::npos) return nullptr;
    // RTLD_NOW makes a library with unresolved symbols fail here rather than at a later call;
    // RTLD_LOCAL keeps its symbols from resolving those of libraries loaded afterwards.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void closeLibrary(void* library) {
    if (library != nullptr) dlclose(library);
}

void* librarySymbol(void* library, const char* name) {
    return library == nullptr ? nullptr : dlsym(library, name);
}

}  // namespace de
