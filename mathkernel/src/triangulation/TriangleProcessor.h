// Visitor of the triangles of a region (and of other pieces handed out as
// triangle records): renderers, area sums, nearest-point searches.
#ifndef OVXMK_NETS_TRIANGLEPROCESSOR_H
#define OVXMK_NETS_TRIANGLEPROCESSOR_H

namespace mk {

// One triangle handed to a TriangleProcessor; valid during the call only.
struct TriangleRecord {
    int kind = 0;                   // 2 for a triangle of a triangulation
    const double* points = nullptr; // the three corners P0, P1, P2 as (u, v) pairs
    int vertexIndex[3] = {-1, -1, -1}; // polygon vertex index of each corner, -1 for none
    int edgeIndex[3] = {-1, -1, -1};   // edge k joins Pk and P(k+1 mod 3)
    // Edge k: 1 polygon edge, 2 cut edge drawn as boundary, 4 cut edge not
    // drawn, 3 edge of the outer border, 0 any other edge.
    int edgeState[3] = {0, 0, 0};
};

class TriangleProcessor {
public:
    virtual ~TriangleProcessor() = default;
    virtual void process(const TriangleRecord* record, int chart) = 0;
};

}  // namespace mk

#endif
