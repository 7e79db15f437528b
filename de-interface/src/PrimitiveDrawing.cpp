// The command callback of the OpenGL graphic device: primitives arrive as a
// begin, runs of vertices and an end.
#include <ovxmk/MKGraphics.h>

#include "DEGraphicDeviceToGL.h"

namespace de {

unsigned char glDeviceDrawPrimitive(void* user, const MKGraphicCommand* command) {
    auto* device = static_cast<DEGraphicDeviceToGL*>(user);
    if (device == nullptr || command == nullptr) return 0;
    switch (command->command) {
        case MK_GRAPHIC_BEGIN:
            device->mActivePrimitive = command->second;
            device->mPrimitiveTag = command->third;
            device->mTextureOffset = 0.0;
            device->mVertexCount = 0;
            device->mVerticesPerPrimitive = mkGraphicVerticesPerPrimitive(command->second);
            device->mParametersPerVertex = mkGraphicAttributesPerVertex(command->second);
            return 1;
        case MK_GRAPHIC_END:
            device->mActivePrimitive = 0;
            device->mVertexCount = 0;
            return 1;
        default:
            return 1;
    }
}

}  // namespace de
