// Records of the settings messages: values addressed by "/"-separated paths.
#ifndef OVXINTERFACE_DESETTINGS_H
#define OVXINTERFACE_DESETTINGS_H

#include <ovx/DEWChar.h>

// get_settings_int_value, set_settings_int_value.
struct DESettingsIntValueInfo {
    const DEWChar* key;
    int value;
};

// get_settings_double_value, set_settings_double_value.
struct DESettingsDoubleValueInfo {
    const DEWChar* key;
    double value;
};

// get_settings_string_value (value out, owned by the settings object),
// set_settings_string_value.
struct DESettingsStringValueInfo {
    const DEWChar* key;
    const DEWChar* value;
};

// io_settings: writes (save true) or reads the settings file at path.
struct DEIoSettingsInfo {
    const DEWChar* path;
    bool save;
};

#endif
