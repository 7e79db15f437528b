/*
 * Holds the side tables of the two atlases. A row's position is its chart number and a column's
 * position its side, so moving or inserting a row means recoding the entries that name it.
 */
#include "linear/SurfaceTopology.h"

namespace mk {

// 22 is 16 x 1 + 4 + 2: side 0 of chart 0 meets side 2 of chart 1, reversed.
PlaneTopology::PlaneTopology()
    : SurfaceTopology({
          {22, 19, 36, 33},
          {38, 35, 4, 1},
          {6, 3, 20, 17},
      }) {}

QuadricTopology::QuadricTopology()
    : SurfaceTopology({
          // The six faces of a cube.
          {54, 35, 84, 65},
          {38, 51, 68, 81},
          {86, 67, 20, 1},
          {70, 83, 4, 17},
          {22, 3, 52, 33},
          {6, 19, 36, 49},
          // Eight charts glued without reversal.
          {160, 129, 162, 147},
          {176, 128, 178, 146},
          {113, 97, 194, 145},
          {208, 131, 115, 99},
          {96, 193, 98, 211},
          {112, 192, 114, 210},
          {177, 161, 130, 209},
          {144, 195, 179, 163},
          // Three copies of the plane atlas.
          {246, 243, 260, 257},
          {262, 259, 228, 225},
          {230, 227, 244, 241},
          {294, 291, 308, 305},
          {310, 307, 276, 273},
          {278, 275, 292, 289},
          {342, 339, 356, 353},
          {358, 355, 324, 321},
          {326, 323, 340, 337},
      }) {}

}  // namespace mk
