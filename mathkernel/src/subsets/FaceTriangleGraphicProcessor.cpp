/*
 * Draws the triangles of kind 2 of a region, marking which edges and corners belong to its
 * outline.
 */
#include "subsets/FaceTriangleGraphicProcessor.h"

#include "subsets/PlaneDiscretization.h"

namespace mk {

int FaceTriangleGraphicProcessor::edgeFlags(const TriangleRecord& record) {
    int flags = 0;
    for (int i = 0; i < 3; ++i) {
        // Edge states {1, 0, 2} and vertex numbers {-1, 5, -1} give 1 + 4 + 16 = 21.
        if (record.edgeState[i] == 1 || record.edgeState[i] == 2) flags |= kTriangleEdgeFlag[i];
        if (record.vertexIndex[i] >= 0) flags |= kTriangleVertexFlag[i];
    }
    return flags;
}

void FaceTriangleGraphicProcessor::process(const TriangleRecord* record, int chart) {
    if (record == nullptr || record->kind != 2 || record->points == nullptr) return;
    // Six numbers: one parameter pair per corner.
    const double* p = record->points;
    discretizeSurfaceTriangle(surface_, chart, p, p + 2, p + 4, device_, edgeFlags(*record), bits_);
}

}  // namespace mk
