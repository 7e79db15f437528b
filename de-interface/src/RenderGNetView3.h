// The net view pass's parts: the collector of an unfolded net's faces and
// edges, and the turn that fits the net to the view.
#ifndef OVXINTERFACE_SRC_RENDERGNETVIEW3_H
#define OVXINTERFACE_SRC_RENDERGNETVIEW3_H

#include <ovxmk/MKGraphics.h>

#include <vector>

namespace de {

// One vertex of the flat net: (x/w, y/w), the vertex command's flags and
// second word.
struct NetVertex2 {
    double x;
    double y;
    int flags;
    int word;
};

// Receives the discretization of a net lying in the plane z = 0: segments
// into the edge list, triangles into the face list.
struct DENetPrimitiveCollector {
    MKGraphicDevice device;
    int currentKind = 0;  // 0 outside a primitive
    double fitAngle = 0;  // degrees
    double fitCentreX = 0;
    double fitCentreY = 0;
    std::vector<NetVertex2> edges;
    std::vector<NetVertex2> faces;

    DENetPrimitiveCollector();
};

unsigned char collectNetPrimitiveCallback(void* user, const MKGraphicCommand* command);

// Chooses, among the angles 0, 5, ... 175 degrees, the direction along
// which the edges fit a view of width by height with the aspect closest to
// the view's, and the net's centre in that frame.
void fitNetToView(DENetPrimitiveCollector& collector, double width, double height);

}  // namespace de

#endif
