// A shipped example document opened with the real modules (base, geometry,
// interface) as the program opens it, in its document window: read alone,
// shown at a size, or opened with the pointer tool active and drawn at its
// final size; helpers tell where the view shows a place of space and whether
// the frame shows something there.
#ifndef OVX_TESTS_EXAMPLEWINDOW_H
#define OVX_TESTS_EXAMPLEWINDOW_H

#include <ovxbase/DELabels.h>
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

#include "ExampleFigure.h"
#include "ObjectText.h"
#include "QtShellTesting.h"
#include "document-rendering-area.h"
#include "document-window.h"

#ifndef OVX_SOURCE_DIR
#error "OVX_SOURCE_DIR must name the source tree"
#endif

namespace ovxtest {

class ExampleWindowTest : public ::testing::Test {
protected:
    // Reads etc/examples/<name> as the program opens a document (after its
    // constants), gives it its window and runs its tasks; the window is not
    // shown yet.
    void read(const std::string& name = "points-and-line.ovx") {
        startRealModules(started);
        if (HasFatalFailure()) return;
        application = DECreateObject(DE_ID_APPLICATION, nullptr, nullptr);
        ASSERT_NE(application, nullptr);
        ASSERT_TRUE(readProgramConstants(OVX_SOURCE_DIR, application));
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

    // Where the view shows a place of space, in area pixels.
    QPointF projected(const Vector3& place) { return ovxtest::projected(view, area->objectRect(view), place); }

    // The colour of the view's paper, at a corner of its box away from the
    // figure.
    QRgb paperOf(const QImage& frame) {
        const QRect box = area->objectRect(view);
        return frame.pixel(box.x() + 8, box.y() + box.height() - 8);
    }

    // How many pixels of a square around a place differ between two frames.
    static int changed(const QImage& one, const QImage& other, QPointF at, int radius) {
        int count = 0;
        const QPoint centre = at.toPoint();
        for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
            for (int x = centre.x() - radius; x <= centre.x() + radius; ++x)
                if (one.valid(x, y) && differs(one.pixel(x, y), other.pixel(x, y))) ++count;
        return count;
    }

    // Where a label is placed: its anchor as the view shows it, moved by the
    // label's offset (centimetres of the view); its text lies beside that
    // place, on the side away from the anchor.
    QPointF labelPlace(sDEObject* relation) {
        DELabelAnchorInfo anchor{};
        EXPECT_EQ(DEProcessMessage(relation, DE_ID_GET_LABEL_ANCHOR, &anchor), 1);
        sDEObject* label = DEGetAttributeElement(relation, DE_ID_OUT_LABEL, 0);
        DELabelOffsetInfo offset{};
        EXPECT_GE(DEProcessMessage(label, DE_ID_GET_LABEL_OFFSET, &offset), 0);
        DEGView3Info info{};
        EXPECT_EQ(DEProcessMessage(view, DE_ID_GET_GVIEW3_INFO, &info), 1);
        const QRect box = area->objectRect(view);
        const double perCentimetre = box.width() / info.view.values.width;
        return projected({anchor.x, anchor.y, anchor.z}) + QPointF(offset.dx, -offset.dy) * perCentimetre;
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
