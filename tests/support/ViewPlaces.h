// Where a 3D view shows a place of space, from the view's own matrices: its
// rotation, then its lens, which answers centimetres of the view.
#ifndef OVX_TESTS_VIEWPLACES_H
#define OVX_TESTS_VIEWPLACES_H

#include <gtest/gtest.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>

#include <array>

namespace ovxtest {

// The place's offset from the view's centre as a share of the view's size:
// x to the right, y upwards (half the size at the view's edges).
inline std::array<double, 2> viewShare(sDEObject* view, const std::array<double, 3>& place) {
    DEGView3Info info{};
    EXPECT_EQ(DEProcessMessage(view, DE_ID_GET_GVIEW3_INFO, &info), 1);
    const double p[4] = {place[0], place[1], place[2], 1};
    double turned[4], seen[4];
    for (int row = 0; row < 4; ++row) {
        turned[row] = 0;
        for (int k = 0; k < 4; ++k) turned[row] += info.projectionMatrix[4 * k + row] * p[k];
    }
    for (int row = 0; row < 4; ++row) {
        seen[row] = 0;
        for (int k = 0; k < 4; ++k) seen[row] += info.lensMatrix[4 * k + row] * turned[k];
    }
    return {seen[0] / seen[3] / info.view.values.width, seen[1] / seen[3] / info.view.values.height};
}

}  // namespace ovxtest

#endif
