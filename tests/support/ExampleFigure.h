// Helpers of the tests that show the shipped example (three points and a
// line) in a rendering area and drag a point: members of a document, point
// coordinates, where a 3D view shows a place of space, the line's direction,
// marks in a rendered frame, and a drag as a user makes it.
#ifndef OVX_TESTS_EXAMPLEFIGURE_H
#define OVX_TESTS_EXAMPLEFIGURE_H

#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEMathKernel.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxmk/MKLinear.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <QPointF>
#include <QRect>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "DocumentMembers.h"
#include "ViewPlaces.h"

namespace ovxtest {

using Vector3 = std::array<double, 3>;

inline Vector3 coordinates(sDEObject* point) {
    Vector3 xyz{NAN, NAN, NAN};
    EXPECT_EQ(DEProcessMessage(point, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz.data()), 1);
    return xyz;
}

inline double distance(const Vector3& a, const Vector3& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Whether a colour is far from another one.
inline bool differs(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 60;
}

// How many pixels of a square of the frame around a place are not the
// colour of the view's paper.
inline int marked(const QImage& frame, QPointF at, int radius, QRgb paper) {
    int count = 0;
    const QPoint centre = at.toPoint();
    for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
        for (int x = centre.x() - radius; x <= centre.x() + radius; ++x)
            if (frame.valid(x, y) && differs(frame.pixel(x, y), paper)) ++count;
    return count;
}

// Where a 3D view whose box is given shows a place of space, in area
// pixels: the view's rotation, then its lens, then the view's size in
// centimetres stretched over its box.
inline QPointF projected(sDEObject* view, const QRect& box, const Vector3& place) {
    const std::array<double, 2> share = viewShare(view, place);
    return QPointF(box.x() + (share[0] + 0.5) * box.width(), box.y() + (0.5 - share[1]) * box.height());
}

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

// A user's drag on an area: the pointer moves to a place, the button is
// pressed and held past the press-and-hold delay, moved in four steps and
// released; Qt handles events meanwhile.
inline void pressHoldAndDrag(QWidget* area, QPoint from, QPoint to) {
    const auto run = [](int milliseconds) {
        QElapsedTimer timer;
        timer.start();
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        } while (timer.elapsed() < milliseconds);
    };
    const auto mouse = [area](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(area->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(area, &event);
    };
    mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    run(900);
    for (int step = 1; step <= 4; ++step) {
        mouse(QEvent::MouseMove, from + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton);
        run(20);
    }
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

}  // namespace ovxtest

#endif
