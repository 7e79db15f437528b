// Hands each inside triangle of a region to the surface's triangle drawing,
// with the edge flags of its boundary edges and outline vertices.
#ifndef OVXMK_SUBSETS_FACETRIANGLEGRAPHICPROCESSOR_H
#define OVXMK_SUBSETS_FACETRIANGLEGRAPHICPROCESSOR_H

#include "linear/Surface.h"
#include "triangulation/TriangleProcessor.h"

struct MKGraphicDevice;

namespace mk {

class FaceTriangleGraphicProcessor final : public TriangleProcessor {
public:
    FaceTriangleGraphicProcessor(const Surface& surface, MKGraphicDevice* device, int bits)
        : surface_(surface), device_(device), bits_(bits) {}

    void process(const TriangleRecord* record, int chart) override;

    // The edge flags of a triangle record: 1, 2, 4 for boundary edges 0, 1,
    // 2 (edge state 1 or 2), 8, 16, 32 for corners 0, 1, 2 that carry a
    // vertex number.
    static int edgeFlags(const TriangleRecord& record);

private:
    const Surface& surface_;
    MKGraphicDevice* device_;
    int bits_;
};

}  // namespace mk

#endif
