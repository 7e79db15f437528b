// Records of tools and tool bars.
#ifndef OVXINTERFACE_DETOOLS_H
#define OVXINTERFACE_DETOOLS_H

#include <ovxde/DEObject.h>

// get_tool_info (zeroed by the asker).
struct DEToolInfo {
    sDEObject* text;  // string
    sDEObject* bitmap;
};

#endif
