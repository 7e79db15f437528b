// The example window's helpers and the kernel's view of a line: its direction
// and whether it runs through two places. Include this header before any Qt
// header: the kernel table has a member that Qt's keywords would rename.
#ifndef OVX_TESTS_EXAMPLELINE_H
#define OVX_TESTS_EXAMPLELINE_H

#include <ovxde/DEMathKernel.h>
#include <ovxmk/MKLinear.h>

#include "ExampleWindow.h"

namespace ovxtest {

// The unit direction of a line (its first three kernel coordinates).
inline Vector3 lineDirection(sDEObject* line) {
    sMKLine3* handle = nullptr;
    EXPECT_EQ(DEProcessMessage(line, DE_ID_GET_MK_HANDLE, &handle), 1);
    double c[6] = {0, 0, 0, 0, 0, 0};
    DEMathKernelFunction<decltype(&::MKGetLineDoubleCoordinates3)>(DEGetMathKernelInstance(),
                                                                     MK_SLOT_MKGetLineDoubleCoordinates3)(handle, c);
    const double n = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    return {c[0] / n, c[1] / n, c[2] / n};
}

inline bool lineRunsAlong(sDEObject* line, const Vector3& from, const Vector3& to) {
    const Vector3 u = lineDirection(line);
    const double n = distance(from, to);
    const double dot = (u[0] * (to[0] - from[0]) + u[1] * (to[1] - from[1]) + u[2] * (to[2] - from[2])) / n;
    return std::fabs(std::fabs(dot) - 1) < 1e-9;
}

}  // namespace ovxtest

#endif
