// The document rendering area driven by a stand-in document: pointer states,
// keys, picking, layout offsets, drops, the frame counter and painting.
#include "document-rendering-area.h"

#include <ovxinterface/DEViews.h>

#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <memory>

#include "ScreenReader.h"
#include "SpyDocument.h"
#include "drop-files-event.h"

namespace document_rendering_area_test {

namespace {

using ovxtest::SpyDocument;

// Each test drives a shown, active area attached to a spy document and reads back what the
// document received: input events in spy().events, drawing and pick passes in spy().renders. The
// spy is one shared object, so SetUp empties both lists last.
class AreaTest : public ovxtest::QtShellTest {
protected:
    void SetUp() override {
        QtShellTest::SetUp();
        document = ovxtest::createSpyDocument(application);
        area = std::make_unique<deqt::DocumentRenderingArea>(nullptr, false);
        area->resize(400, 300);
        area->attachDocument(document);
        area->show();
        area->activateWindow();
        // Activation depends on the window system and comes in its own time, so this waits in
        // steps of 10 ms, up to about a second, and the assertion below stops the test if it never
        // came.
        for (int i = 0; i < 100 && !area->isActiveWindow(); ++i) ovxtest::pump(10);
        ASSERT_TRUE(area->isActiveWindow());
        ovxtest::pump(50);
        area->updateLayout(area->width(), area->height());
        move(QPoint(5, 5));  // clears the swallowed first click
        // Must come after the move above, which itself reaches the document and may start a pick
        // pass. Tests compare whole lists of events, so one leftover would break them.
        spy().events.clear();
        spy().renders.clear();
    }
    void TearDown() override {
        // The area goes before the base class tears down, because on destruction it still asks the
        // document to release its context data.
        area.reset();
        QtShellTest::TearDown();
    }
    static SpyDocument& spy() { return SpyDocument::get(); }

    // stamp: when the window system saw the event (ms); 0 none.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier, quint64 stamp = 0) {
        QMouseEvent event(type, QPointF(at), QPointF(area->mapToGlobal(at)), button, buttons, modifiers);
        // Set by hand since the speed is worked out from it; the default 0 counts as no stamp and
        // makes the area drop its speed samples.
        event.setTimestamp(stamp);
        QApplication::sendEvent(area.get(), &event);
    }
    // Drop events outside a real drag: straight to the widget.
    void deliver(QEvent* event) { static_cast<QObject*>(area.get())->event(event); }
    // Qt gives an event the button that caused it and the buttons held afterwards. A press has the
    // left button in both, a release only in the first, a dragging move only in the second and a
    // hovering move in neither. The area tells a drag from a hover by this.
    void press(QPoint at) { mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    void release(QPoint at) { mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    void drag(QPoint at) { mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void move(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, modifiers);
    }
    void key(int code, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             QEvent::Type type = QEvent::KeyPress) {
        QKeyEvent event(type, code, modifiers, text);
        QApplication::sendEvent(area.get(), &event);
    }

    sDEObject* document = nullptr;
    std::unique_ptr<deqt::DocumentRenderingArea> area;
};

// A widget the document puts in the area (a text editor) shows on the
// screen above the native window the figure is drawn in.
TEST_F(AreaTest, AWidgetPutInTheAreaShowsAboveTheFigure) {
    const ovxtest::ScreenReader reader;
    if (!reader.valid()) GTEST_SKIP() << "no X display to read";
    const QColor green(10, 200, 30);
    auto* editor = new QWidget(area.get());
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Window, green);
    editor->setPalette(palette);
    editor->setAutoFillBackground(true);
    editor->setGeometry(50, 40, 120, 60);
    editor->show();
    area->update();
    // 120 by 60 pixels, 7200 in all. Every one must be green, so a native window covering even
    // part of the editor fails the test.
    const int all = editor->width() * editor->height();
    int shown = 0;
    // What is on the screen lags behind the widgets, so the picture is read again every 20 ms for
    // up to 100 rounds. The count starts from zero each round and the loop ends early once the
    // whole editor shows.
    for (int round = 0; round < 100 && shown < all; ++round) {
        ovxtest::pump(20);
        reader.sync();
        const QImage screen = reader.readWidget(editor);
        shown = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x) shown += QColor(screen.pixel(x, y)) == green ? 1 : 0;
    }
    EXPECT_EQ(shown, all);
}

TEST_F(AreaTest, AClickArrivesAtReleaseThenAMove) {
    press(QPoint(100, 100));
    EXPECT_TRUE(spy().events.empty());
    release(QPoint(110, 105));
    // Type 1 is the click and 3 a move. Nothing could be sent at the press, since it might still
    // have become a drag. The click keeps the place of the press, and the move that follows brings
    // the document to the place of the release, 10 and 5 pixels on.
    ASSERT_EQ(spy().types(), (std::vector<int>{1, 3}));
    EXPECT_EQ(spy().events[0].record.x, 100);
    EXPECT_EQ(spy().events[0].record.y, 100);
    EXPECT_EQ(spy().events[1].record.x, 110);
    EXPECT_EQ(spy().events[1].record.y, 105);
    EXPECT_NE(spy().events[0].record.flags & DE_EVENT_FLAG_INSIDE, 0);
    // Over the view: the box and the position in it.
    const DEProcessInputEventInfo& r = spy().events[0].record;
    ASSERT_NE(r.box, nullptr);
    // The position inside the box is the event's position less the view's corner: 100 - 50 across
    // and 100 - 60 down, at zoom 1.
    EXPECT_EQ(r.boxX, 50);
    EXPECT_EQ(r.boxY, 40);
    EXPECT_DOUBLE_EQ(r.zoom, 1.0);
    EXPECT_EQ(r.speedX, 0.0);
}

// The speed of a drag comes from the events' own stamps, however late they
// are handled; an event without a stamp starts the samples afresh.
TEST_F(AreaTest, PointerSpeedComesFromTheEventsStamps) {
    const double perCm = area->speedTracker().pixelsPerCmX;
    // All events stay at y 100, so the vertical speed must come out as exactly 0. Only x and the
    // stamp vary.
    const auto stamped = [this](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons held, quint64 at) {
        mouse(type, QPoint(x, 100), button, held, Qt::NoModifier, at);
    };
    stamped(QEvent::MouseButtonPress, 300, Qt::LeftButton, Qt::LeftButton, 5000);
    // The pointer goes through 260, 220, 180, 140 and 100. The first step is already 40 pixels
    // from the press, past the 32 that start a drag, so it gives type 4 and the other four give
    // type 5.
    for (int step = 1; step <= 5; ++step)  // 40 pixels leftwards every 100 ms
        stamped(QEvent::MouseMove, 300 - 40 * step, Qt::NoButton, Qt::LeftButton, 5000 + 100 * step);
    stamped(QEvent::MouseButtonRelease, 60, Qt::LeftButton, Qt::NoButton, 5600);
    // Released away from the last move: a drag move there, then the end,
    // both at the speed of the last moves.
    ASSERT_EQ(spy().types(), (std::vector<int>{4, 5, 5, 5, 5, 5, 6, 3}));
    // Index 5 is the extra drag move to the release at x 60 and index 6 the drag end. 40 pixels in
    // 100 ms is 40 / perCm centimetres in 0.1 s, negative because the pointer goes left.
    for (size_t i : {5u, 6u}) {
        EXPECT_DOUBLE_EQ(spy().events[i].record.speedX, -(40.0 / perCm) / 0.1) << i;
        EXPECT_EQ(spy().events[i].record.speedY, 0.0) << i;
    }

    spy().events.clear();
    for (int step = 0; step < 4; ++step)  // 20 pixels rightwards every 100 ms
        stamped(QEvent::MouseMove, 100 + 20 * step, Qt::NoButton, Qt::NoButton, 6000 + 100 * step);
    move(QPoint(180, 100));  // no stamp
    stamped(QEvent::MouseMove, 200, Qt::NoButton, Qt::NoButton, 6500);
    ASSERT_EQ(spy().events.size(), 6u);
    EXPECT_DOUBLE_EQ(spy().events[3].record.speedX, (20.0 / perCm) / 0.1);
    // The event without a stamp has no speed and clears the samples. The next one is stamped again
    // but has no earlier samples to be measured against, so its speed is 0 as well.
    EXPECT_EQ(spy().events[4].record.speedX, 0.0);
    EXPECT_EQ(spy().events[5].record.speedX, 0.0);
}

TEST_F(AreaTest, HoldingStillStartsADragAfter600ms) {
    press(QPoint(100, 100));
    // Past the 600 ms after which a button held still begins a drag, with 100 ms to spare for the
    // timer.
    ovxtest::pump(700);
    ASSERT_EQ(spy().types(), (std::vector<int>{4}));
    release(QPoint(100, 100));
    // The release is at the place already reported, so the drag ends with 6 and 3 and no type 5 in
    // between.
    EXPECT_EQ(spy().types(), (std::vector<int>{4, 6, 3}));
}

TEST_F(AreaTest, ThirtyTwoPixelsStartADragButThirtyOneDoNot) {
    press(QPoint(100, 100));
    // 131 - 100 is 31 pixels, one short of a drag, so the release still makes this a click at the
    // place of the press.
    drag(QPoint(131, 100));
    EXPECT_TRUE(spy().events.empty());
    release(QPoint(131, 100));
    ASSERT_EQ(spy().types(), (std::vector<int>{1, 3}));
    EXPECT_EQ(spy().events[0].record.x, 100);
    EXPECT_EQ(spy().events[1].record.x, 131);

    spy().events.clear();
    press(QPoint(100, 100));
    // The same distance counts downwards: 132 - 100 is 32, which starts the drag. Its start is
    // reported at the press, y 100, and not at the place where the limit was reached.
    drag(QPoint(100, 132));
    ASSERT_EQ(spy().types(), (std::vector<int>{4}));
    EXPECT_EQ(spy().events[0].record.y, 100);
    drag(QPoint(100, 150));
    release(QPoint(100, 150));
    ASSERT_EQ(spy().types(), (std::vector<int>{4, 5, 6, 3}));
    EXPECT_EQ(spy().events[1].record.y, 150);
    EXPECT_EQ(spy().events[2].record.y, 150);
    // A move without any button held ends the drag as a release.
    spy().events.clear();
    press(QPoint(100, 100));
    drag(QPoint(200, 100));
    drag(QPoint(210, 100));
    // Such a move means the release went unseen, for instance because it happened elsewhere.
    // Without this ending the document would stay in a drag with no button down.
    mouse(QEvent::MouseMove, QPoint(210, 100), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(spy().types(), (std::vector<int>{4, 5, 6, 3}));
}

// The drag end moves nothing: a drag released away from where it was last
// moved (right after the move that started it, or after merged moves) is
// moved to the release first.
TEST_F(AreaTest, ADragEndsWhereTheButtonWentUp) {
    struct Case {
        const char* name;
        std::vector<QPoint> drags;
        QPoint release;
        bool withoutButton;
    };
    const Case cases[] = {
        {"released on the move that started it", {QPoint(100, 140)}, QPoint(100, 140), false},
        {"released beyond the last move", {QPoint(100, 140), QPoint(100, 150)}, QPoint(100, 160), false},
        {"a move without button after the start", {QPoint(140, 100)}, QPoint(150, 100), true},
    };
    for (const Case& c : cases) {
        spy().events.clear();
        press(QPoint(100, 100));
        for (QPoint at : c.drags) drag(at);
        if (c.withoutButton)
            mouse(QEvent::MouseMove, c.release, Qt::NoButton, Qt::NoButton);
        else
            release(c.release);
        std::vector<int> expected{4};
        // The first drag position only starts the drag, so n positions give n - 1 moves of type 5.
        // The closing 5, 6, 3 come from the release. For the case with two positions the list is
        // 4, 5, 5, 6, 3.
        expected.insert(expected.end(), c.drags.size() - 1, 5);
        expected.insert(expected.end(), {5, 6, 3});
        ASSERT_EQ(spy().types(), expected) << c.name;
        // Counted from the end, as the number of moves varies: third from last is the move to the
        // release, second from last the drag end. Even in the first case that move is needed,
        // because the start was reported at the press, y 100, and not at y 140.
        const auto& moved = spy().events[expected.size() - 3].record;
        EXPECT_EQ(QPoint(moved.x, moved.y), c.release) << c.name;
        EXPECT_NE(moved.box, nullptr) << c.name;
        const auto& ended = spy().events[expected.size() - 2].record;
        EXPECT_EQ(QPoint(ended.x, ended.y), c.release) << c.name;
    }
}

TEST_F(AreaTest, TheFirstPressAfterFocusByKeyboardIsSwallowed) {
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(area.get(), &focus);
    // The press is dropped together with its release, so the document sees neither a click nor the
    // move after it. The next pair works as usual, so the state lasts for one click only.
    press(QPoint(100, 100));
    release(QPoint(100, 100));
    EXPECT_TRUE(spy().events.empty());
    press(QPoint(100, 100));
    release(QPoint(100, 100));
    EXPECT_EQ(spy().types(), (std::vector<int>{1, 3}));
}

TEST_F(AreaTest, ShiftDuringAHoverResendsTheMove) {
    move(QPoint(120, 110));
    ASSERT_EQ(spy().types(), (std::vector<int>{3}));
    // As X reports them: the modifier state before the key.
    key(Qt::Key_Shift, QString(), Qt::NoModifier);
    ASSERT_EQ(spy().types(), (std::vector<int>{3, 3}));
    EXPECT_EQ(spy().events[1].record.x, 120);
    EXPECT_EQ(spy().events[1].record.flags & DE_EVENT_FLAG_SHIFT, DE_EVENT_FLAG_SHIFT);
    // The release arrives with Shift still set in its modifiers, so the area has to take the key
    // itself into account; copying the modifiers would leave the flag on.
    key(Qt::Key_Shift, QString(), Qt::ShiftModifier, QEvent::KeyRelease);
    ASSERT_EQ(spy().types(), (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(spy().events[2].record.flags & DE_EVENT_FLAG_SHIFT, 0);
    // A Control release that leaves the bits as they were re-sends no move.
    key(Qt::Key_Control, QString(), Qt::ControlModifier, QEvent::KeyRelease);
    EXPECT_EQ(spy().events.size(), 3u);
}

TEST_F(AreaTest, KeysReachTheDocumentExceptInViewerMode) {
    key(Qt::Key_A, "a");
    key(Qt::Key_Return, "\r");
    key(Qt::Key_Space, " ", Qt::ControlModifier);
    key(Qt::Key_F2, QString());
    // Four keys give three events: F2 has no text and is not sent on. A character has kind 0 and
    // carries its letter, Return has kind 1 and Control with Space kind 4.
    ASSERT_EQ(spy().types(), (std::vector<int>{9, 9, 9}));
    EXPECT_EQ(spy().events[0].record.keyKind, 0);
    EXPECT_EQ(spy().events[0].record.keyChar, u'a');
    EXPECT_EQ(spy().events[1].record.keyKind, 1);
    EXPECT_EQ(spy().events[2].record.keyKind, 4);
    EXPECT_FALSE(spy().events[0].hadPicks);

    // With this setting at 1 the area keeps keys to itself, so the count below stays at 3. It is
    // read when a key arrives, as the area was created before the change.
    setSetting(u"default_app_settings/plugin_limitation", 1);
    key(Qt::Key_B, "b");
    EXPECT_EQ(spy().events.size(), 3u);
}

TEST_F(AreaTest, APickPassOverTheViewUsesAFivePixelClipAnd200Slots) {
    move(QPoint(200, 200));
    ASSERT_EQ(spy().renders.size(), 1u);
    const SpyDocument::Render& pick = spy().renders[0];
    EXPECT_EQ(pick.pickCapacity, 200);
    // The clip is centred on the pointer: 200 less 2 is 198, and five pixels from there reach 202.
    EXPECT_EQ(QRect(pick.record.clipX, pick.record.clipY, pick.record.clipWidth, pick.record.clipHeight),
              QRect(198, 198, 5, 5));
    EXPECT_EQ(pick.box.object, spy().viewObject);
    // A pick pass draws just the view under the pointer, as a single box without siblings, whereas
    // painting starts from the page.
    EXPECT_EQ(pick.box.next, nullptr);
    EXPECT_EQ(pick.record.flags, 0);
    ASSERT_EQ(spy().events.size(), 1u);
    EXPECT_TRUE(spy().events[0].hadPicks);
    EXPECT_EQ(spy().events[0].pickCapacity, 200);
    // The document handles the event with the area's context current (a
    // second pick pass may need it); the context is released afterwards.
    EXPECT_TRUE(spy().events[0].contextCurrent);
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);

    // Closer than five pixels to the view's edge, or outside it: no pick.
    spy().renders.clear();
    // The view's left edge is at 50, so 52 lies inside it but only two pixels in, where the five
    // pixel rule forbids a pick; 20, 20 is outside. Only the renders were cleared, so these two
    // moves are events 1 and 2.
    move(QPoint(52, 200));
    move(QPoint(20, 20));
    EXPECT_TRUE(spy().renders.empty());
    EXPECT_FALSE(spy().events[1].hadPicks);
    EXPECT_FALSE(spy().events[2].hadPicks);
}

TEST_F(AreaTest, ZoomingKeepsTheCentreOfTheArea) {
    ASSERT_EQ(area->width(), 400);
    area->setXOffset(100);
    spy().zoom = 2.0;
    area->updateLayout(400, 300);
    // The centre of the area was at workspace pixel 100 + 200 = 300. Twice the zoom puts that
    // point at 600, and taking off half the width again gives 400.
    EXPECT_EQ(area->xOffset(), 400);
    EXPECT_DOUBLE_EQ(area->zoom(), 2.0);
    // The same zoom keeps the offsets.
    area->setXOffset(123);
    area->updateLayout(400, 300);
    EXPECT_EQ(area->xOffset(), 123);
    // A workspace narrower than the area takes the proposed offset.
    spy().page = QRect(0, 0, 100, 1000);
    // The zoom changes back here too, but the page is 100 pixels wide against the area's 400, so
    // the offset the document proposes is used and not the one that keeps the centre.
    spy().proposedX = 7;
    spy().zoom = 1.0;
    area->updateLayout(400, 300);
    EXPECT_EQ(area->xOffset(), 7);
    EXPECT_EQ(area->objectRect(spy().pageObject), QRect(-7, -area->yOffset(), 100, 1000));
    // An object with no place in the layout gets a rectangle of width and height -1, which differs
    // from a default QRect, whose width is 0.
    EXPECT_EQ(area->objectRect(application), QRect(0, 0, -1, -1));
}

TEST_F(AreaTest, TwoDroppedFilesGiveOneEventAbout100msLater) {
    struct Catcher : QObject {
        std::vector<QStringList> items;
        std::vector<QString> texts;
        // Installed on the application object, this sees the event whichever object it is posted
        // to. It returns false, so the event still goes on to its receiver.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == deqt::DropFilesEvent::kType) {
                auto* drop = static_cast<deqt::DropFilesEvent*>(e);
                items.push_back(drop->items());
                texts.push_back(drop->text());
            }
            return false;
        }
    } catcher;
    qApp->installEventFilter(&catcher);
    QMimeData data;
    // The second name contains the separator used in the joined text. Only items() keeps such
    // names whole; the text below can't be split back into the two files.
    data.setUrls({QUrl::fromLocalFile("/tmp/a.ovx"), QUrl::fromLocalFile("/tmp/b;c.ovx")});
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QElapsedTimer sinceDrop;
    // Started before the drop is delivered, so the time it shows is at least as long as the area's
    // own delay has been running. Below 100 ms, the event can't be due yet.
    sinceDrop.start();
    deliver(&drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(spy().events.size(), 1u);
    EXPECT_EQ(spy().events[0].record.type, DE_EVENT_DRAG_OVER);
    ovxtest::pump(60);
    // Nothing before the delay is over (a loaded machine may overshoot the
    // pump, and then only the count below tells).
    if (sinceDrop.elapsed() < 100) {
        EXPECT_TRUE(catcher.items.empty());
    }
    // Together with the first wait this makes at least 210 ms, well past the delay. The count then
    // shows that two files are joined into a single event.
    ovxtest::pump(150);
    qApp->removeEventFilter(&catcher);
    ASSERT_EQ(catcher.items.size(), 1u);
    EXPECT_EQ(catcher.items[0], (QStringList{"/tmp/a.ovx", "/tmp/b;c.ovx"}));
    EXPECT_EQ(catcher.texts[0], QStringLiteral("pipo;/tmp/a.ovx;/tmp/b;c.ovx"));
}

TEST_F(AreaTest, DataNobodyTakesIsRefused) {
    spy().takeData = false;
    int offered = 0;
    // Replaces the application's answer for this message: the handler counts the offers and
    // returns 0, so the application declines too. Both counts below are 1, which means document
    // and application were each asked once before the drop was refused.
    ovxtest::StandIns::get().applicationAnswers[DE_ID_PROCESS_INPUT_EVENT] = [&](sDEObject*, void* argument) {
        ++offered;
        return 0;
    };
    QMimeData data;
    // The length of 5 takes in the terminating null behind the four characters.
    data.setData("application/orvel3d", QByteArray("<d/>", 5));
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    deliver(&drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(offered, 1);
    ASSERT_EQ(spy().events.size(), 1u);
    EXPECT_EQ(spy().events[0].record.type, DE_EVENT_DROP);
    EXPECT_NE(spy().events[0].record.dragObject, nullptr);
}

TEST_F(AreaTest, PaintingDrawsTheWorkspaceAndTheFrameCounter) {
    // The number is padded to three places, so the text keeps its width as the rate goes from 7 to
    // 60.
    EXPECT_EQ(deqt::DocumentRenderingArea::formatFrameCounter(60), QStringLiteral(" 60 FPS"));
    EXPECT_EQ(deqt::DocumentRenderingArea::formatFrameCounter(7), QStringLiteral("  7 FPS"));
    setSetting(u"default_app_settings/show_fps", 1);
    area->update();
    ovxtest::pump(100);
    ASSERT_FALSE(spy().renders.empty());
    const SpyDocument::Render& paint = spy().renders.back();
    // A capacity of 0 marks a pass that only draws, against the 200 slots of a pick pass. With no
    // tooltip view in this document, the last render is the workspace.
    EXPECT_EQ(paint.pickCapacity, 0);
    EXPECT_EQ(paint.box.object, spy().pageObject);
    EXPECT_EQ(QRect(paint.record.clipX, paint.record.clipY, paint.record.clipWidth, paint.record.clipHeight),
              QRect(0, 0, 400, 300));
    EXPECT_EQ(paint.record.windowHeight, 300);
    EXPECT_TRUE(area->frameCounterText().endsWith(" FPS"));
}

// A stand-in for the document's tooltip view: a view of the given pixel
// place and size.
DEViewValuesInfo& tooltipPlace() {
    static DEViewValuesInfo place{};
    return place;
}

// Answers only the question for the view's place and size, and fills no more than the values part
// of the record. Everything else is left to object_proc.
int tooltipProc(sDEObject* o, int message, void* argument) {
    if (message == DE_ID_GET_VIEW_INFO) {
        static_cast<DEViewInfo*>(argument)->values = tooltipPlace();
        return 1;
    }
    return object_proc(o, message, argument);
}

sDEObject* addTooltipView(sDEObject* document) {
    constexpr int kTooltipView = 9481;
    DERegisterClass(kTooltipView, DE_ID_VIEW, 0, tooltipProc);
    sDEObject* tooltip = DECreateObject(kTooltipView, document, nullptr);
    // The area looks the view up in the document by this name, so the object must carry exactly
    // this ID.
    DEAssignSpecificID(tooltip, DEGetStringIndex(u"tooltip_view", 1));
    return tooltip;
}

TEST_F(AreaTest, TheTooltipViewIsKeptInsideTheArea) {
    sDEObject* tooltip = addTooltipView(document);
    struct Case {
        QRectF place;  // x, y, width, height as the view answers them
        QPoint offsets;
        QRect shown;  // workspace pixels
    };
    // The area is 400 by 300, so a view 80 wide fits up to x 320 and one 40 high up to y 260. With
    // offsets 150, 120 the visible part ends at 550, 420, which gives 470 and 380. For a view
    // larger than the area, keeping the left and top edges in sight wins over the right and bottom
    // ones.
    const Case cases[] = {
        {{100, 100, 80, 40}, {0, 0}, {100, 100, 80, 40}},
        {{380, 290, 80, 40}, {0, 0}, {320, 260, 80, 40}},    // past the right and bottom edges
        {{-30, -20, 80, 40}, {0, 0}, {0, 0, 80, 40}},        // past the left and top edges
        {{10, 10, 500, 400}, {0, 0}, {0, 0, 500, 400}},      // larger: its top left corner shows
        {{10, 10, 80, 40}, {50, 20}, {50, 20, 80, 40}},      // scrolled: the visible part
        {{500, 400, 80, 40}, {150, 120}, {470, 380, 80, 40}},
        {{100, 100, 0, 40}, {0, 0}, {}},                     // no size: not drawn
        {{100, 100, 80, -1}, {0, 0}, {}},
    };
    for (const Case& c : cases) {
        // The record takes width and height first and the position after them, the other way round
        // from QRectF.
        tooltipPlace() = DEViewValuesInfo{c.place.width(), c.place.height(), c.place.x(), c.place.y(), false};
        area->setXOffset(c.offsets.x());
        area->setYOffset(c.offsets.y());
        EXPECT_EQ(area->tooltipRect(tooltip), c.shown) << c.place.x() << ", " << c.place.y();
    }
    EXPECT_EQ(area->tooltipRect(nullptr), QRect());
}

TEST_F(AreaTest, PaintingDrawsTheTooltipViewUnlessHoverIsSuppressed) {
    sDEObject* tooltip = addTooltipView(document);
    // Placed at x 380 with a width of 80, it would reach 460, so it must be drawn moved left to
    // 320. Its y of 20 fits and stays.
    tooltipPlace() = DEViewValuesInfo{80, 40, 380, 20, false};
    auto tooltipRenders = [&] {
        std::vector<SpyDocument::Render> found;
        for (const SpyDocument::Render& r : spy().renders)
            if (r.box.object == tooltip) found.push_back(r);
        return found;
    };
    area->update();
    ovxtest::pump(100);
    std::vector<SpyDocument::Render> drawn = tooltipRenders();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(QRect(drawn[0].box.x, drawn[0].box.y, drawn[0].box.width, drawn[0].box.height),
              QRect(320, 20, 80, 40));
    EXPECT_EQ(drawn[0].box.next, nullptr);
    EXPECT_EQ(drawn[0].box.children, nullptr);
    EXPECT_DOUBLE_EQ(drawn[0].record.scale, 1.0);
    EXPECT_EQ(drawn[0].pickCapacity, 0);
    EXPECT_EQ(QRect(drawn[0].record.clipX, drawn[0].record.clipY, drawn[0].record.clipWidth,
                    drawn[0].record.clipHeight),
              QRect(0, 0, 400, 300));
    // The workspace itself is drawn first.
    EXPECT_EQ(spy().renders.front().box.object, spy().pageObject);

    // While the document's delay runs, and after the pointer left the area,
    // no tooltip.
    spy().delay = 5000;
    move(QPoint(150, 150));
    spy().renders.clear();
    area->update();
    ovxtest::pump(100);
    // Shows that a paint took place at all; without this, an empty list of tooltip renders would
    // prove nothing.
    EXPECT_FALSE(spy().renders.empty());
    EXPECT_TRUE(tooltipRenders().empty());
    spy().delay = 0;
    // With the delay at 0 the pointer is put over the area once more before it leaves, so the
    // check below is about the leave event and not the long delay.
    move(QPoint(150, 150));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(area.get(), &leave);
    spy().renders.clear();
    area->update();
    ovxtest::pump(100);
    EXPECT_FALSE(spy().renders.empty());
    EXPECT_TRUE(tooltipRenders().empty());
}

TEST_F(AreaTest, ADelayedDocumentHidesHoverAndGetsTheMoveAgain) {
    QCursor::setPos(area->mapToGlobal(QPoint(150, 150)));
    ovxtest::pump(50);
    spy().events.clear();
    spy().delay = 150;
    move(QPoint(150, 150));
    // The deadline is on the same clock as DEGetTimeInMS, so a value ahead of the present means
    // hover is held back.
    EXPECT_GT(area->hoverDeadline(), DEGetTimeInMS());
    // Set to 0 before the wait, so that the repeated move isn't answered with another delay. The
    // 250 ms then outlast the 150 ms deadline set by the first move.
    spy().delay = 0;
    ovxtest::pump(250);
    ASSERT_GE(spy().events.size(), 2u);
    EXPECT_EQ(spy().events.back().record.type, DE_EVENT_MOVE);
    EXPECT_LE(area->hoverDeadline(), DEGetTimeInMS());
}

TEST_F(AreaTest, DestroyingTheAreaReleasesItsContextData) {
    area->update();
    ovxtest::pump(50);
    // Compared with the count just before, because the spy may have logged releases earlier. The
    // paint above gives the area context data to release in the first place.
    int before = spy().releases;
    area.reset();
    EXPECT_GT(spy().releases, before);
}

TEST(PointerSpeed, ThreeSamplesGiveCentimetresPerSecond) {
    deqt::PointerSpeedTracker t;
    t.pixelsPerCmX = t.pixelsPerCmY = 40;
    t.addSample(0, 0, 0);
    t.addSample(50, 20, 0);
    EXPECT_EQ(t.speedX, 0.0);
    t.addSample(100, 40, 0);
    EXPECT_EQ(t.speedX, 0.0);  // three samples only once this one is stored
    // The oldest stored sample is the one at 0 ms, so 80 pixels in 200 ms at 40 pixels per
    // centimetre give 2 cm in 0.2 s, or 10 cm per second.
    t.addSample(200, 80, 40);
    EXPECT_DOUBLE_EQ(t.speedX, (80.0 / 40) / 0.2);
    // Upward is positive while window coordinates grow downwards, so 40 pixels down, 1 cm in 0.2
    // s, come out as -5.
    EXPECT_DOUBLE_EQ(t.speedY, -(40.0 / 40) / 0.2);
    EXPECT_TRUE(t.fast);
}

}  // namespace

}  // namespace document_rendering_area_test
