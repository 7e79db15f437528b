// Small helpers shared by the interface classes: value elements and texts.
#ifndef OVXINTERFACE_SRC_INTERFACESUPPORT_H
#define OVXINTERFACE_SRC_INTERFACESUPPORT_H

#include <ovxde/DEConsole.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEValueText.h>
#include <ovxinterface/DESettings.h>
#include <ovxinterface/InterfaceIds.h>

#include <charconv>
#include <string>

namespace de {

// "%.3f" and "%d" without the locale.
inline std::u16string fixed3Text(double value) {
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return std::u16string(buffer, result.ptr);
}
inline std::u16string intText(int value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::u16string(buffer, result.ptr);
}

// Puts a value element in front of the element's children; false when it
// cannot be made.
inline bool insertValueElement(sDETreeRep* element, int id, const std::u16string& text) {
    sDETreeRep* value = DECreateTreeRep(id, text.c_str());
    if (value == nullptr) return false;
    DEInsertTreeRepChild(element, value);
    return true;
}

// The member of owner named name, searched up the owner chain.
inline sDEObject* memberNamed(sDEObject* owner, const DEWChar* name) {
    const int id = DEGetStringIndex(name, 0);
    return owner != nullptr && id > 0 ? DEGetMemberByID(owner, id) : nullptr;
}

// A double setting asked of a settings object; false when not answered 1.
inline bool doubleSetting(sDEObject* settings, const DEWChar* key, double* value) {
    if (settings == nullptr) return false;
    DESettingsDoubleValueInfo info{key, 0};
    if (DEProcessMessage(settings, DE_ID_GET_SETTINGS_DOUBLE_VALUE, &info) != 1) return false;
    *value = info.value;
    return true;
}

}  // namespace de

#endif
