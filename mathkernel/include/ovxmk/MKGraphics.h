// Records shared by the kernel's discretizers and pickers and the rendering
// side: the graphic device a caller hands to the discretizers, the commands
// it receives, and the pick ray.
#ifndef OVXMK_MKGRAPHICS_H
#define OVXMK_MKGRAPHICS_H

#include <ovxmk/MKTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

// Command codes of MKGraphicCommand.command.
#define MK_GRAPHIC_BEGIN 1
#define MK_GRAPHIC_END 2
#define MK_GRAPHIC_VERTEX 3

// Bits of MKGraphicDevice.acceptedKinds (its low byte is tested).
#define MK_GRAPHIC_ACCEPT_POINTS 1
#define MK_GRAPHIC_ACCEPT_LINES 2
#define MK_GRAPHIC_ACCEPT_TRIANGLES 4

// Primitive kinds of a begin command.
#define MK_PRIMITIVE_POINTS 1
#define MK_PRIMITIVE_LINE_PIECES 2
#define MK_PRIMITIVE_TRIANGLES 3

// Vertex flag of the end points of a triangle's boundary edge.
#define MK_VERTEX_BOUNDARY_EDGE 4
// Vertex flag of the end points of a net edge without partner (an open edge).
#define MK_VERTEX_NET_BOUNDARY_EDGE 8

// One command, built by the producer for the duration of one callback call.
//   begin (1):  second = primitive kind, third = 0 (a net face's triangles:
//               the face's tag)
//   vertex (3): second = vertex flag, third = 0, point = homogeneous position
//               (4 values for space carriers, 3 for plane lines), attributes =
//               the vertex's attribute values or NULL when the kind has none
//   end (2):    the other fields are not meaningful
struct MKGraphicCommand {
    int command;
    int second;
    int third;
    const double* point;
    const double* attributes;
};

typedef unsigned char (*MKGraphicCallback)(void* user, const struct MKGraphicCommand* command);

// The renderer record; supplied and owned by the caller, never kept.
struct MKGraphicDevice {
    int viewportWidth;
    int viewportHeight;
    double displayValue1;  // the rendering side passes 20.0
    double displayValue2;  // the rendering side passes 2.0
    int acceptedKinds;     // MK_GRAPHIC_ACCEPT_... bits
    MKGraphicCallback callback;
    void* user;
};

// The picking record; supplied and owned by the caller.
struct MKPickRay {
    const double* origin;     // 3 world coordinates; 2 plane coordinates for plane carriers
    const double* direction;  // 3 coordinates of unit length
    double distance;          // in: tolerance or best distance so far; out: the new hit's
    double depth;             // out: (hit - origin) . direction
};

// Vertices per primitive of a kind: every run of that many vertex commands
// after a begin is one primitive. Unknown kinds count one vertex.
static inline int mkGraphicVerticesPerPrimitive(int kind) {
    static const int counts[14] = {1, 1, 2, 3, 3, 4, 4, 9, 10, 2, 1, 2, 3, 2};
    return kind >= 1 && kind <= 13 ? counts[kind] : 1;
}

// Attribute values per vertex of a kind; unknown kinds have none.
static inline int mkGraphicAttributesPerVertex(int kind) {
    static const int counts[14] = {0, 0, 1, 2, 1, 2, 1, 2, 2, 2, 1, 2, 2, 1};
    return kind >= 1 && kind <= 13 ? counts[kind] : 0;
}

#ifdef __cplusplus
}
#endif

#endif
