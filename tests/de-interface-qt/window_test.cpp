// The window base class: geometry, visibility and its settings.
#include "window.h"

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>

#include "QtShellTesting.h"
#include "palette-window.h"

namespace window_test {

namespace {

using ovxtest::QtShellTest;

// Tests drive the window base by messages to an object wrapped around a plain Qt widget, then
// compare the widget, the returned DEWindowInfo and the stored settings.
class WindowTest : public QtShellTest {
protected:
    // A window class of the test alone, on the window base, for behaviour
    // that no class of the module adds to.
    int testWindowClass() {
        const int id = DEGetStringIndex(u"window_test_window", 1);
        // Registered on first use only, because a test may ask for the class several times, as the
        // geometry test does.
        if (DEGetClassMessageProc(id) == nullptr) DERegisterClass(id, DE_ID_WINDOW, 0, &deqt::window_proc);
        return id;
    }
    // The widget is handed over as the creation argument. Null is allowed and gives a window
    // object without a widget, which the last test relies on.
    sDEObject* window(int classId, QWidget* widget) {
        sDEObject* o = DECreateObject(classId, application, widget);
        EXPECT_NE(o, nullptr);
        return o;
    }
    int area(int* w, int* h) {
        deqt::desktopWorkArea(w, h);
        return 0;
    }
};

TEST_F(WindowTest, SavesItsGeometryUnderItsNameOrClass) {
    auto widget = std::make_unique<QWidget>();
    widget->setGeometry(100, 120, 300, 200);
    widget->show();
    // Lets the show take effect, so that the frame saved below is the one compared later.
    ovxtest::pump(50);
    sDEObject* w = window(testWindowClass(), widget.get());
    // The argument is the object that holds the settings, here the application; null is refused.
    ASSERT_EQ(DEProcessMessage(w, DE_ID_SAVE_WINDOW_INFO, application), 1);
    // hidden starts at -1 and state at 0, values that the checks below do not accept, so a setting
    // that was not read cannot pass.
    double x = 0, y = 0, width = 0, height = 0, state = 0, hidden = -1, dock = 0;
    // Keys are built as app_settings, then the window's name or else its class, then the field.
    ASSERT_TRUE(setting(u"app_settings/window_test_window/x", &x));
    ASSERT_TRUE(setting(u"app_settings/window_test_window/y", &y));
    ASSERT_TRUE(setting(u"app_settings/window_test_window/width", &width));
    ASSERT_TRUE(setting(u"app_settings/window_test_window/height", &height));
    ASSERT_TRUE(setting(u"app_settings/window_test_window/state", &state));
    ASSERT_TRUE(setting(u"app_settings/window_test_window/hidden", &hidden));
    // A window that is not docked stores no dock information.
    EXPECT_FALSE(setting(u"app_settings/window_test_window/dockinfo", &dock));
    // The stored rectangle includes the window frame, so it is compared with frameGeometry and not
    // with the 300 by 200 set above.
    EXPECT_EQ(QRect(x, y, width, height), widget->frameGeometry());
    EXPECT_EQ(state, 1);
    EXPECT_EQ(hidden, 0);

    // A named window is stored under its name.
    sDEObject* named = window(testWindowClass(), widget.get());
    // Same class and same widget as before; only the name differs, and it takes the place of the
    // class in the key.
    name(named, u"console");
    ASSERT_EQ(DEProcessMessage(named, DE_ID_SAVE_WINDOW_INFO, application), 1);
    EXPECT_TRUE(setting(u"app_settings/console/x", &x));
}

TEST_F(WindowTest, ClassDefaultsApplyWhenTheStoredGeometryIsIncomplete) {
    // The positions expected below are worked out for this 1280 by 1024 area, so another size
    // stops the test here.
    int W = 0, H = 0;
    deqt::desktopWorkArea(&W, &H);
    ASSERT_EQ(W, 1280);
    ASSERT_EQ(H, 1024);

    DEWindowInfo info;
    sDEObject* appWindow = window(DE_ID_APPLICATION_WINDOW, nullptr);
    ASSERT_TRUE(deqt::defaultWindowInfo(appWindow, &info));
    EXPECT_EQ(QRect(info.x, info.y, info.width, info.height), QRect(30, 40, 1041, 832));
    EXPECT_FALSE(info.hidden);
    sDEObject* docWindow = window(DE_ID_DOCUMENT_WINDOW, nullptr);
    // A document window has no class default, which is why its load at the end has nothing to
    // apply.
    EXPECT_FALSE(deqt::defaultWindowInfo(docWindow, &info));

    // Everything stored but the state: the whole style box default applies.
    sDEObject* palette = DECreateObject(DE_ID_COORDINATES_PALETTE, application, application);
    ASSERT_NE(palette, nullptr);
    QWidget* widget = deqt::paletteOf(palette, DE_ID_COORDINATES_PALETTE);
    ASSERT_NE(widget, nullptr);
    // Four values that differ from the default, so it shows if just one of them is used.
    setSetting(u"app_settings/coordinates_palette/x", 5);
    setSetting(u"app_settings/coordinates_palette/y", 6);
    setSetting(u"app_settings/coordinates_palette/width", 500);
    setSetting(u"app_settings/coordinates_palette/height", 400);
    // Shown first, so that finding it hidden afterwards proves that the load did it.
    widget->show();
    ASSERT_EQ(DEProcessMessage(palette, DE_ID_LOAD_WINDOW_INFO, application), 1);
    EXPECT_TRUE(widget->isHidden());
    // With W at 1280 this is (910, 340), not the stored (5, 6).
    EXPECT_EQ(widget->pos(), QPoint(W - 370, 340));
    EXPECT_NE(widget->size(), QSize(500, 400));
    // A document window without stored geometry applies nothing.
    EXPECT_EQ(deqt::window_proc(docWindow, DE_ID_LOAD_WINDOW_INFO, application), 0);
}

TEST_F(WindowTest, ADockedWindowReturnsToItsAreaAtItsIndex) {
    QMainWindow main;
    main.setCentralWidget(new QLabel("centre"));
    QDockWidget* docks[3];
    for (int i = 0; i < 3; ++i) {
        docks[i] = new QDockWidget(QString("dock %1").arg(i), &main);
        docks[i]->setWidget(new QLabel("palette"));
        // Vertical orientation stacks the docks in one column in the order added, so docks[1] is
        // in the middle at index 1.
        main.addDockWidget(Qt::RightDockWidgetArea, docks[i], Qt::Vertical);
    }
    main.resize(800, 600);
    main.show();
    ovxtest::pump(100);
    sDEObject* palette = window(testWindowClass(), docks[1]);
    DEWindowInfo info{};
    ASSERT_EQ(DEProcessMessage(palette, DE_ID_GET_WINDOW_INFO, &info), 1);
    EXPECT_EQ(info.state, DE_WINDOW_DOCKED_RIGHT);
    // Index 1 is stored as 2. A change to this packing would misread settings already saved.
    EXPECT_EQ(info.dockInfo, 1 << 1);
    ASSERT_EQ(DEProcessMessage(palette, DE_ID_SAVE_WINDOW_INFO, application), 1);

    // Moves the dock to the other side, so that the load has both an area and a position to bring
    // back.
    main.addDockWidget(Qt::LeftDockWidgetArea, docks[1]);
    ovxtest::pump(50);
    // Without this the check after the load could pass although the dock had never moved.
    ASSERT_EQ(main.dockWidgetArea(docks[1]), Qt::LeftDockWidgetArea);
    ASSERT_EQ(DEProcessMessage(palette, DE_ID_LOAD_WINDOW_INFO, application), 1);
    ovxtest::pump(100);
    EXPECT_EQ(main.dockWidgetArea(docks[1]), Qt::RightDockWidgetArea);
    ASSERT_EQ(DEProcessMessage(palette, DE_ID_GET_WINDOW_INFO, &info), 1);
    EXPECT_EQ(info.state, DE_WINDOW_DOCKED_RIGHT);
    // Going back to the right area is not enough: a dock simply added last would have index 2 and
    // another value here.
    EXPECT_EQ(info.dockInfo, 1 << 1);
    EXPECT_FALSE(docks[1]->isHidden());
}

TEST_F(WindowTest, StoredGeometryOutsideTheScreenIsBroughtBack) {
    auto widget = std::make_unique<QWidget>();
    sDEObject* w = window(DE_ID_WINDOW, widget.get());
    struct Case {
        QRect stored;
    };
    // Beyond the right and bottom edges, beyond the left and top edges, and larger than the whole
    // screen.
    const Case cases[] = {
        {QRect(5000, 4000, 300, 200)}, {QRect(-900, -700, 300, 200)}, {QRect(10, 10, 100000, 90000)}};
    for (const Case& c : cases) {
        // The state is 1, hidden is false and there is no dock information: an ordinary visible
        // window.
        DEWindowInfo info{c.stored.x(), c.stored.y(), c.stored.width(), c.stored.height(), 1, false, 0};
        ASSERT_EQ(DEProcessMessage(w, DE_ID_SET_WINDOW_INFO, &info), 1);
        ovxtest::pump(30);
        QRect frame = widget->frameGeometry();
        // The whole frame has to fit, not just a corner. A frame 300 wide must start at x 980 or
        // less, and the third case can only pass by shrinking.
        EXPECT_TRUE(QRect(0, 0, 1280, 1024).contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        // The test never shows the widget itself, so setting the info with hidden false has to do
        // it.
        EXPECT_TRUE(widget->isVisible());
    }
}

TEST_F(WindowTest, MissingArgumentsAndWidgetsAreRefused) {
    sDEObject* empty = window(testWindowClass(), nullptr);
    DEWindowInfo info{};
    // A null argument gives -1 and a missing widget 0. This object has neither, so the argument is
    // checked first.
    EXPECT_EQ(DEProcessMessage(empty, DE_ID_GET_WINDOW_INFO, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(empty, DE_ID_GET_WINDOW_INFO, &info), 0);
    EXPECT_EQ(DEProcessMessage(empty, DE_ID_SET_WINDOW_INFO, &info), 0);
    // Showing takes no argument, and here the missing widget itself gives -1.
    EXPECT_EQ(DEProcessMessage(empty, DE_ID_SHOW_WINDOW, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(empty, DE_ID_LOAD_WINDOW_INFO, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(empty, DE_ID_SAVE_WINDOW_INFO, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(empty, DE_ID_SAVE_WINDOW_INFO, application), 0);
    // A message to the class has no object behind it and is refused the same way.
    EXPECT_EQ(DEProcessClassMessage(DE_ID_WINDOW, DE_ID_SHOW_WINDOW, nullptr), -1);

    auto widget = std::make_unique<QWidget>();
    sDEObject* w = window(testWindowClass(), widget.get());
    // A widget that was never shown counts as hidden. The answers then change at once, without
    // pumping events.
    EXPECT_EQ(DEProcessMessage(w, DE_ID_IS_WINDOW_SHOWN, nullptr), 0);
    EXPECT_EQ(DEProcessMessage(w, DE_ID_SHOW_WINDOW, nullptr), 1);
    EXPECT_EQ(DEProcessMessage(w, DE_ID_IS_WINDOW_SHOWN, nullptr), 1);
    EXPECT_EQ(DEProcessMessage(w, DE_ID_HIDE_WINDOW, nullptr), 1);
    EXPECT_EQ(DEProcessMessage(w, DE_ID_IS_WINDOW_SHOWN, nullptr), 0);
}

}  // namespace

}  // namespace window_test
