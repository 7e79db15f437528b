// Feeds arbitrary bytes as a settings file through io_settings into a
// settings root, then asks typed values under paths the bytes may have
// named and saves the result again. The engine runs with the real kernel
// and the base module from the program's folder; the interface module is
// linked in and started directly.
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DESettings.h>
#include <ovxinterface/InterfaceIds.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "InterfaceClasses.h"

namespace {

std::u16string widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

bool started = false;
bool ready = false;
std::string inputPath;
std::string outputPath;

void start() {
    if (started) return;
    started = true;
    if (DEInitialize(u"h64", nullptr) != 1 || DELoadModule(u"base", nullptr, nullptr) != 1) return;
    if (!de::registerInterfaceStrings() || !de::registerInterfaceClasses()) return;
    ready = true;
    const std::string stem = "/tmp/ovx-settings-fuzz-" + std::to_string(getpid());
    inputPath = stem + "-in.ovx";
    outputPath = stem + "-out.ovx";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start();
    if (!ready) return 0;
    if (FILE* file = std::fopen(inputPath.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    sDEObject* root = DECreateObject(DE_ID_SETTINGS, nullptr, nullptr);
    if (root == nullptr) return 0;
    const std::u16string in = widen(inputPath);
    DEIoSettingsInfo read{in.c_str(), false};
    DEProcessMessage(root, DE_ID_IO_SETTINGS, &read);
    const char16_t* keys[] = {u"app_settings/count", u"app_settings/ratio", u"app_settings/name",
                              u"a/b/c",              u"default_app_settings/count", u"x"};
    for (const char16_t* key : keys) {
        DESettingsIntValueInfo i{key, 0};
        DEProcessMessage(root, DE_ID_GET_SETTINGS_INT_VALUE, &i);
        DESettingsDoubleValueInfo d{key, 0};
        DEProcessMessage(root, DE_ID_GET_SETTINGS_DOUBLE_VALUE, &d);
        DESettingsStringValueInfo s{key, nullptr};
        DEProcessMessage(root, DE_ID_GET_SETTINGS_STRING_VALUE, &s);
        DEProcessMessage(root, DE_ID_CHECK_SETTINGS_BOOL_VALUE, const_cast<char16_t*>(key));
    }
    const std::u16string out = widen(outputPath);
    DEIoSettingsInfo write{out.c_str(), true};
    DEProcessMessage(root, DE_ID_IO_SETTINGS, &write);
    DEDestroyObject(root);
    std::remove(inputPath.c_str());
    std::remove(outputPath.c_str());
    return 0;
}
