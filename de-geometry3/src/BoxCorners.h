// Which of the two defining points of a box supplies each coordinate of one
// of its corners: the corner's coordinate matches that point's. When both
// match (a flat box) the free one supplies it, else the first.
#ifndef OVX_GEOMETRY3_BOXCORNERS_H
#define OVX_GEOMETRY3_BOXCORNERS_H

#include <algorithm>
#include <cmath>

namespace de::box {

struct Sources {
    int axis[3];  // 0 or 1 for x, y and z
};

inline bool sameCoordinate(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// p and q the defining points, corner the corner (affine), free[i][axis]
// whether point i may move along the axis.
inline Sources cornerSources(const double* p, const double* q, const double* corner, const bool (*free)[3]) {
    Sources s{{0, 0, 0}};
    for (int a = 0; a < 3; ++a) {
        const bool fromP = sameCoordinate(p[a], corner[a]);
        const bool fromQ = sameCoordinate(q[a], corner[a]);
        if (fromQ && !fromP) s.axis[a] = 1;
        if (fromP && fromQ && free[1][a] && !free[0][a]) s.axis[a] = 1;
    }
    return s;
}

}  // namespace de::box

#endif
