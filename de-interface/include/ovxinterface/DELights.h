// The values of a light object, as the 3D views hand them to OpenGL.
#ifndef OVXINTERFACE_DELIGHTS_H
#define OVXINTERFACE_DELIGHTS_H

// get_light_value, set_light_value: four groups of red, green, blue, alpha
// (x, y, z, w for the position; w = 0 for a directional light).
struct DELightValueInfo {
    float position[4];
    float ambient[4];
    float diffuse[4];
    float specular[4];
};

static_assert(sizeof(DELightValueInfo) == 64, "DELightValueInfo layout");

#endif
