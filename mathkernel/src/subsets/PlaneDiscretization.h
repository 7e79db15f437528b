// Drawing one triangle of a surface chart: triangles, the boundary edges
// among its sides and the outline vertices among its corners, each stream a
// balanced group of commands.
#ifndef OVXMK_SUBSETS_PLANEDISCRETIZATION_H
#define OVXMK_SUBSETS_PLANEDISCRETIZATION_H

#include <ovxmk/MKGraphics.h>

#include "linear/Plane3.h"
#include "linear/Surface.h"

namespace mk {

// Edge flags of a triangle handed to the drawing: edge i (joining corners i
// and i + 1 mod 3) is a boundary edge of the region, corner i an outline
// vertex.
constexpr int kTriangleEdgeFlag[3] = {1, 2, 4};
constexpr int kTriangleVertexFlag[3] = {8, 16, 32};

// The triangle (chart, uv0, uv1, uv2) of a plane: every corner is evaluated
// before anything is sent, so a corner that cannot be evaluated (or an
// invalid chart) sends nothing and answers false; otherwise the groups the
// device accepts are sent and the answer is true.
bool discretizePlaneTriangle(const LinearSystems::Plane3& plane, int chart, const double* uv0,
                             const double* uv1, const double* uv2, MKGraphicDevice* device, int edgeFlags,
                             int bits);

// The triangle drawing of any surface: planes use the routine above, other
// surfaces their own interface operation.
bool discretizeSurfaceTriangle(const Surface& surface, int chart, const double* uv0, const double* uv1,
                               const double* uv2, MKGraphicDevice* device, int edgeFlags, int bits);

}  // namespace mk

#endif
