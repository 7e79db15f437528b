// A shipped example document opened with the real modules (base, geometry,
// interface) as the program opens it, in its document window: read alone,
// shown at a size, or opened with the pointer tool active and drawn at its
// final size; helpers tell where the view shows a place of space and whether
// the frame shows something there.
#ifndef OVX_TESTS_EXAMPLEWINDOW_H
#define OVX_TESTS_EXAMPLEWINDOW_H

#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEViews.h>

#include <QImage>
#include <QMouseEvent>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "QtShellTesting.h"
#include "document-rendering-area.h"
#include "document-window.h"

#ifndef OVX_SOURCE_DIR
#error "OVX_SOURCE_DIR must name the source tree"
#endif

namespace ovxtest {

using Vector3 = std::array<double, 3>;

inline std::vector<sDEObject*> membersOf(sDEObject* document, int classId) {
    std::vector<sDEObject*> members;
    DEObjectEnumerator collect{
        [](void* user, void* item) {
            static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
        },
        &members};
    DEGetMembersMatchingClass(document, classId, &collect);
    return members;
}

inline Vector3 coordinates(sDEObject* point) {
    Vector3 xyz{NAN, NAN, NAN};
    EXPECT_EQ(DEProcessMessage(point, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz.data()), 1);
    return xyz;
}

inline double distance(const Vector3& a, const Vector3& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Whether a colour is far from another one.
inline bool differs(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 60;
}

class ExampleWindowTest : public ::testing::Test {
protected:
    // Reads etc/examples/<name> as the program opens a document, gives it its
    // window and runs its tasks; the window is not shown yet.
    void read(const std::string& name = "points-and-line.ovx") {
        startRealModules(started);
        if (HasFatalFailure()) return;
        application = DECreateObject(DE_ID_APPLICATION, nullptr, nullptr);
        ASSERT_NE(application, nullptr);
        const std::string path = std::string(OVX_SOURCE_DIR) + "/etc/examples/" + name;
        const std::u16string wide(path.begin(), path.end());
        sDETreeRep* tree = DEParseTreeRepFromLocalFile(wide.c_str());
        ASSERT_NE(tree, nullptr);
        int problems = 0;
        document = DEParseObjectChecked(tree, application, nullptr, &problems);
        DEDestroyTreeRep(tree);
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(problems, 0);
        windowObject = DECreateObject(DE_ID_DOCUMENT_WINDOW, document, nullptr);
        ASSERT_NE(windowObject, nullptr);
        auto* rep = static_cast<deqt::DocumentWindow**>(DEGetRep(windowObject, DE_ID_DOCUMENT_WINDOW));
        ASSERT_NE(rep, nullptr);
        window = *rep;
        ASSERT_NE(window, nullptr);
        area = window->area();
        DEProcessMessage(document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
        DEProcessTasks(0);
    }

    // Shows the window at the size; the area keeps its final size (a loaded
    // machine may lay it out late).
    void showWindow(int width, int height) {
        window->resize(width, height);
        window->show();
        waitForStableArea();
    }
    void waitForStableArea() {
        QSize last;
        for (int stable = 0, i = 0; stable < 5 && i < 300; ++i) {
            pump(20);
            stable = window->area()->size() == last ? stable + 1 : 0;
            last = window->area()->size();
        }
    }

    // Reads etc/examples/<name> and shows it with the pointer tool active,
    // focused and drawn at its final size; the view is the document's only
    // 3D view.
    void open(const std::string& name) {
        read(name);
        if (HasFatalFailure()) return;
        ASSERT_GE(DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr), 0);

        // The pointer tool is the active tool.
        sDEObject* arrow = DECreateObject(DE_ID_ARROW_TOOL, document, nullptr);
        ASSERT_NE(arrow, nullptr);
        ASSERT_GE(DEProcessMessage(document, DE_ID_NOTIFY_TOOL_ACTIVATED, arrow), 0);

        window->resize(900, 900);
        window->show();
        area->activateWindow();
        for (int i = 0; i < 200 && !area->isActiveWindow(); ++i) pump(10);
        ASSERT_TRUE(area->isActiveWindow());
        area->setFocus(Qt::MouseFocusReason);
        pump(100);
        // The area is drawn at its final size before any place is computed
        // or pointed at.
        waitForStableArea();
        area->grabFramebuffer();
        pump(50);

        std::vector<sDEObject*> views = membersOf(document, DE_ID_GVIEW3);
        ASSERT_EQ(views.size(), 1u);
        view = views.front();
    }
    void TearDown() override {
        // The window goes with its document.
        if (document) DEDestroyObject(document);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (application) DEDestroyObject(application);
        if (started) stopRealModules();
    }

    // Where the view shows a place of space, in area pixels: the view's
    // rotation, then its lens, then the view's size in centimetres stretched
    // over its box.
    QPointF projected(const Vector3& place) {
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
        // The lens answers centimetres of the view.
        const double x = seen[0] / seen[3] / info.view.values.width;
        const double y = seen[1] / seen[3] / info.view.values.height;
        const QRect box = area->objectRect(view);
        return QPointF(box.x() + (x + 0.5) * box.width(), box.y() + (0.5 - y) * box.height());
    }

    // How many pixels of a square of the frame around a place are not the
    // colour of the view's paper.
    static int marked(const QImage& frame, QPointF at, int radius, QRgb paper) {
        int count = 0;
        const QPoint centre = at.toPoint();
        for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
            for (int x = centre.x() - radius; x <= centre.x() + radius; ++x)
                if (frame.valid(x, y) && differs(frame.pixel(x, y), paper)) ++count;
        return count;
    }
    // The colour of the view's paper, at a corner of its box away from the
    // figure.
    QRgb paperOf(const QImage& frame) {
        const QRect box = area->objectRect(view);
        return frame.pixel(box.x() + 8, box.y() + box.height() - 8);
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(area->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(area, &event);
    }

    bool started = false;
    sDEObject* application = nullptr;
    sDEObject* document = nullptr;
    sDEObject* windowObject = nullptr;
    deqt::DocumentWindow* window = nullptr;
    deqt::DocumentRenderingArea* area = nullptr;
    sDEObject* view = nullptr;
};

}  // namespace ovxtest

#endif
