// A fixture for tests on the shipped example with the real modules (base,
// geometry, interface): the example read as the program opens a document,
// its tasks run, and its document window. The window is shown by
// showWindow, which waits until the rendering area keeps its size.
#ifndef OVX_TESTS_EXAMPLEWINDOWFIXTURE_H
#define OVX_TESTS_EXAMPLEWINDOWFIXTURE_H

#include "QtShellTesting.h"
#include "document-rendering-area.h"
#include "document-window.h"

#ifndef OVX_SOURCE_DIR
#error "OVX_SOURCE_DIR must name the source tree"
#endif

namespace ovxtest {

class ExampleWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        startRealModules(started);
        if (HasFatalFailure()) return;
        application = DECreateObject(DE_ID_APPLICATION, nullptr, nullptr);
        ASSERT_NE(application, nullptr);
        int problems = 0;
        document = readExample(OVX_SOURCE_DIR, application, &problems);
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(problems, 0);
        windowObject = DECreateObject(DE_ID_DOCUMENT_WINDOW, document, nullptr);
        ASSERT_NE(windowObject, nullptr);
        auto* rep = static_cast<deqt::DocumentWindow**>(DEGetRep(windowObject, DE_ID_DOCUMENT_WINDOW));
        ASSERT_NE(rep, nullptr);
        window = *rep;
        ASSERT_NE(window, nullptr);
        DEProcessMessage(document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
        DEProcessTasks(0);
    }
    void TearDown() override {
        // The window goes with its document.
        if (document) DEDestroyObject(document);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (application) DEDestroyObject(application);
        if (started) stopRealModules();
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

    bool started = false;
    sDEObject* application = nullptr;
    sDEObject* document = nullptr;
    sDEObject* windowObject = nullptr;
    deqt::DocumentWindow* window = nullptr;
};

}  // namespace ovxtest

#endif
