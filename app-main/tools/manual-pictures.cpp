// Makes the user manual's pictures with the program itself, run by hand
// under a virtual display (scripts/manual-pictures):
//
//   ovx_manual_pictures <figures folder> <pictures folder>
//
// The program starts as usual, with fresh user folders. For each figure of
// the manual the tool takes the tools and clicks in the view as the manual
// tells, saves the figure as a document of the figures folder (File > Save
// as) and exports its view as a PNG picture (File > Export...), made
// smaller for the page. Then it opens each palette of the View menu and each
// dialog the manual shows, and keeps a picture of the window. The program
// runs with the English string tables. The pictures are named after the
// figures, palettes and dialogs ("figure-lines.png", "palette-styles.png",
// "dialog-preferences.png"). A palette or dialog that does not show stops the
// tool with a message; the figures are to be looked at before they are
// checked in.
#include <ovxbase/BaseIds.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxinterfaceqt/DEDialogs.h>
#include <ovxinterfaceqt/DESurfaceFormat.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ExportPicture.h"
#include "Startup.h"
#include "application.h"

namespace {

// The widest picture of the manual's pages, in pixels.
constexpr int kFigureWidth = 480;

// Thrown by fail and caught in the started hook in main, so the first failed step ends the whole
// run. The text is a std::string because it goes straight to fprintf there.
struct Failure {
    std::string message;
};

void fail(const QString& message) { throw Failure{message.toStdString()}; }

// Keeps the program running for at least the given time, even when nothing is pending. sendEvent
// delivers at once, but repaints, layouts and timers come later, and these turns let them happen
// before the next step reads the window. Each turn gives Qt's events up to about 20 ms and then
// runs the program's own tasks, which processEvents alone would not call for.
void settleEvents(int milliseconds) {
    QDeadlineTimer until(milliseconds);
    while (!until.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        DEProcessTasks(0);
    }
}

// Tools and menu items are both looked up this way, by their text name turned into a string index.
// Hand::take treats a null result as a missing tool.
sDEObject* applicationMember(sDEObject* application, const char16_t* name) {
    return DEGetMemberByID(application, DEGetStringIndex(name, 0));
}

// The result is the program's answer to the message. makeFigures takes 1 as success for saving and
// exporting; the palette and dialog steps ignore it and look for the window that should have
// appeared.
int activateItem(sDEObject* application, const char16_t* name) {
    DEMenuActivationInfo info{applicationMember(application, name), 0};
    return DEProcessMessage(application, DE_ID_NOTIFY_MENU_ACTIVATED, &info);
}

// The window is recognised by its class name in Qt's meta-object data, so renaming that class
// breaks the search without a build error. The result is null when no such window exists.
QMainWindow* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("deqt::ApplicationWindow")) return qobject_cast<QMainWindow*>(w);
    return nullptr;
}

// The view of the active document: the visible rendering area.
QWidget* viewArea() {
    QWidget* area = nullptr;
    // If several areas are visible the last one visited wins, and allWidgets promises no order.
    // That is why makeFigures closes the active document before it opens a new one.
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->inherits("deqt::DocumentRenderingArea") && widget->isVisible()) area = widget;
    return area;
}

// The clicks of a figure in the view, as the user makes them.
class Hand {
public:
    // Needs an open document with a visible view. The area's pointer is kept for the life of the
    // Hand, so make a new Hand after closing or opening a document, as makeFigures does for each
    // figure.
    explicit Hand(sDEObject* application) : application_(application) {
        area_ = viewArea();
        if (area_ == nullptr) fail(QStringLiteral("no view to click in"));
        settleEvents(300);
        // Read once, after the wait, when the layout has settled; a later change of the view's
        // size does not move it. In a view of 800 by 600 pixels the centre is (399, 299), and
        // at(-110, 70) gives (289, 369): positive dy goes down the screen.
        centre_ = area_->rect().center();
    }
    // A place of the view, from its centre.
    QPoint at(int dx, int dy) const { return centre_ + QPoint(dx, dy); }
    // A name unknown to the program stops the run here, rather than leaving the following clicks
    // to the previous tool. The tool serves the clicks that follow, so one take is enough for
    // several points.
    void take(const char16_t* tool) {
        sDEObject* member = applicationMember(application_, tool);
        if (member == nullptr) fail(QStringLiteral("no tool ") + QString::fromUtf16(tool));
        DEProcessMessage(application_, DE_ID_ACTIVATE_TOOL, member);
    }
    // The move comes first so that the view knows what lies under the pointer before the press.
    // Following Qt's convention, the release names the left button as its cause but no longer
    // lists it among the held ones.
    void click(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, modifiers);
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    // The order of the places matters: they are handed to the current tool one after another, as
    // its inputs.
    void clicks(std::initializer_list<QPoint> places) const {
        for (const QPoint& p : places) click(p);
    }
    // A press, moves in steps and the release.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton, modifiers);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
        // Ten moves with the button held make this a drag rather than a jump. Multiplying before
        // dividing makes the last step land exactly on the end: from (20, 30) to (20, -90) the
        // moves go to y = 18, 6, -6 and so on down to -90.
        for (int step = 1; step <= 10; ++step)
            mouse(QEvent::MouseMove, from + (to - from) * step / 10, Qt::NoButton, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    // The events go directly to the view, so it need not have the keyboard focus. The text is
    // passed beside the key code because no Shift is sent that would make the letter a capital.
    void key(int key, const QString& text) const {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(area_, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(area_, &release);
        settleEvents(50);
    }
    // Selects the object at p with the arrow tool and names it.
    void name(QPoint p, const QString& letter) {
        // Afterwards the arrow tool is still active and the object still selected, so a
        // construction that follows must take its own tool first.
        take(u"arrow_tool");
        click(p);
        // Needs a capital letter from A to Z, since the key code is counted from A: for "C" it is
        // Qt::Key_A + 2. An empty string is not allowed.
        key(Qt::Key_A + (letter.at(0).unicode() - 'A'), letter);
    }

private:
    // The one place where mouse events are made. The wait after each lets the program react before
    // the next arrives, so a drag with its 13 events takes at least 520 ms.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers) const {
        QMouseEvent event(type, QPointF(at), QPointF(area_->mapToGlobal(at)), button, held, modifiers);
        QApplication::sendEvent(area_, &event);
        settleEvents(40);
    }

    sDEObject* application_;
    QWidget* area_ = nullptr;
    QPoint centre_;
};

// The name serves twice, for the saved document ("lines.ovx") and for the picture
// ("figure-lines.png"). build receives a Hand on a new document and must leave the figure finished
// there.
struct Figure {
    const char* name;
    std::function<void(Hand&)> build;
    bool keepsSelection = false;  // the picture shows what is selected
};

// The figures of the manual's pages, built as each page tells.
std::vector<Figure> figures() {
    return {
        {"first-figure",
         [](Hand& h) {
             // d is where the fourth point is first set and raised is where it is after the drag
             // with Shift. Later clicks must use raised, because nothing is left at d.
             const QPoint a = h.at(-110, 70), b = h.at(110, 70), c = h.at(0, -30), d = h.at(20, 30), raised = h.at(20, -90);
             h.take(u"point_tool");
             h.clicks({a, b, c, d});
             h.take(u"arrow_tool");
             h.drag(d, raised, Qt::ShiftModifier);
             h.name(a, QStringLiteral("A"));
             h.name(b, QStringLiteral("B"));
             h.name(c, QStringLiteral("C"));
             h.name(raised, QStringLiteral("D"));
             h.take(u"tetrahedron_by_four_points3_tool");
             h.clicks({a, b, c, raised});
             h.take(u"volume_of_object3_tool");
             // Halfway along the edge from A to B, at (0, 70) from the centre, the click meets the
             // solid's edge and none of its corners.
             h.click((a + b) / 2);
         }},
        {"pointer",
         [](Hand& h) {
             const QPoint a = h.at(-120, 60), b = h.at(110, 40);
             h.take(u"line_by_two_points3_tool");
             h.clicks({a, b});
             h.take(u"arrow_tool");
             h.click(b);
             h.drag(b, h.at(110, -60), Qt::ShiftModifier);
         },
         true},
        {"points",
         [](Hand& h) {
             const QPoint a = h.at(-140, 60), b = h.at(120, 80), c = h.at(-60, -80), d = h.at(140, -60);
             h.take(u"line_by_two_points3_tool");
             h.clicks({a, b});
             h.take(u"line_by_two_points3_tool");
             h.clicks({c, d});
             h.take(u"point_middle_of_two_points3_tool");
             h.clicks({a, c});
             h.take(u"point_tool");
             h.click((a + b) / 2);
         }},
        {"lines",
         [](Hand& h) {
             const QPoint a = h.at(-140, 40), b = h.at(40, 80), c = h.at(-80, -70), d = h.at(60, -40), e = h.at(120, 20);
             h.take(u"line_by_two_points3_tool");
             h.clicks({a, b});
             h.take(u"segment_by_two_points3_tool");
             h.clicks({c, d});
             h.take(u"line_perpendicular_to_line_by_point3_tool");
             // The first click picks the line, at (-50, 60) between its two points, and the second
             // gives the place the perpendicular goes through.
             h.clicks({(a + b) / 2, e});
         }},
        {"vectors",
         [](Hand& h) {
             const QPoint o = h.at(-120, 60), u = h.at(20, 80), v = h.at(-60, -40), p = h.at(40, -60);
             h.take(u"vector_by_two_points3_tool");
             h.clicks({o, u});
             h.take(u"vector_by_two_points3_tool");
             h.clicks({o, v});
             h.take(u"vector_sum_of_two_vectors3_tool");
             // Each vector is picked at its middle: at o, where both start, a click could not tell
             // them apart. The last click is on free ground, for the sum's starting point.
             h.clicks({(o + u) / 2, (o + v) / 2, p});
         }},
        {"circles",
         [](Hand& h) {
             const QPoint a = h.at(-120, 40), b = h.at(0, 90), c = h.at(110, 20);
             h.take(u"circle_by_three_points3_tool");
             h.clicks({a, b, c});
         }},
        {"conics",
         [](Hand& h) {
             h.take(u"conic_by_five_coplanar_points3_tool");
             h.clicks({h.at(-150, 30), h.at(-60, 90), h.at(80, 80), h.at(150, 0), h.at(20, -40)});
         }},
        {"planes",
         [](Hand& h) {
             h.take(u"plane_tool");
             h.clicks({h.at(-120, 60), h.at(100, 70), h.at(0, -60)});
         }},
        {"regions",
         [](Hand& h) {
             h.take(u"triangle_by_three_points3_tool");
             h.clicks({h.at(-160, 60), h.at(-20, 80), h.at(-90, -40)});
             h.take(u"polygon_by_n_coplanar_points3_tool");
             const QPoint first = h.at(20, 40);
             // The first corner is clicked again at the end to close the polygon, so four corners
             // take five clicks.
             h.clicks({first, h.at(150, 60), h.at(170, -30), h.at(60, -60), first});
         }},
        {"regular_polygons",
         [](Hand& h) {
             // The hexagon about an axis on the ground, through a vertex beside it.
             const QPoint p = h.at(-170, 40), q = h.at(170, 40), m = h.at(0, 40);
             h.take(u"line_by_two_points3_tool");
             h.clicks({p, q});
             h.take(u"regular_polygon_6_1_tool");
             // m lies midway between p and q, so the first click picks the line as the axis. The
             // second, at (0, 110), is on free ground and sets the vertex.
             h.clicks({m, m + QPoint(0, 70)});
         }},
        {"round_solids",
         [](Hand& h) {
             h.take(u"sphere_tool");
             h.clicks({h.at(-80, 20), h.at(-20, 40)});
             // A cylinder about a line on the ground, through a point beside it.
             const QPoint p = h.at(60, 70), q = h.at(170, 50);
             h.take(u"line_by_two_points3_tool");
             h.clicks({p, q});
             h.take(u"cylinder_tool");
             h.clicks({(p + q) / 2, h.at(110, 20)});
         }},
        {"solids",
         [](Hand& h) {
             // The box's far corner raised with Shift before the box is built.
             const QPoint near = h.at(-160, 40), far = h.at(-40, 90), farRaised = h.at(-40, 10);
             h.take(u"point_tool");
             h.clicks({near, far});
             h.take(u"arrow_tool");
             // Without this step both corners would lie on the ground and the box would have no
             // height.
             h.drag(far, farRaised, Qt::ShiftModifier);
             h.take(u"box_by_two_points3_tool");
             h.clicks({near, farRaised});
             const QPoint a = h.at(20, 70), b = h.at(170, 80), c = h.at(100, -20), d = h.at(90, 40), raised = h.at(90, -60);
             h.take(u"point_tool");
             h.clicks({a, b, c, d});
             h.take(u"arrow_tool");
             h.drag(d, raised, Qt::ShiftModifier);
             h.take(u"tetrahedron_by_four_points3_tool");
             h.clicks({a, b, c, raised});
         }},
        {"nets",
         [](Hand& h) {
             const QPoint a = h.at(-100, 60), b = h.at(100, 60), c = h.at(0, -40), d = h.at(10, 20), raised = h.at(10, -100);
             h.take(u"point_tool");
             h.clicks({a, b, c, d});
             h.take(u"arrow_tool");
             h.drag(d, raised, Qt::ShiftModifier);
             h.take(u"tetrahedron_by_four_points3_tool");
             h.clicks({a, b, c, raised});
             h.take(u"polynet_free_folding_from_polynet3_tool");
             h.click((a + b) / 2);
         }},
        {"reference_solids",
         [](Hand& h) {
             // A square about an axis on the ground, and the cube glued onto it.
             const QPoint p = h.at(-170, 40), q = h.at(170, 40), m = h.at(0, 40), v = m + QPoint(0, 70);
             h.take(u"line_by_two_points3_tool");
             h.clicks({p, q});
             h.take(u"regular_polygon_4_1_tool");
             h.clicks({m, v});
             h.take(u"cube_rnet3_tool");
             // Halfway from the square's centre to its vertex, at (0, 75), the click falls inside
             // the square, away from both the axis and the vertex.
             h.click((m + v) / 2);
         }},
        {"transformations",
         [](Hand& h) {
             const QPoint a = h.at(-160, 60), b = h.at(-60, 80), c = h.at(-110, -20), o = h.at(0, 20);
             h.take(u"triangle_by_three_points3_tool");
             h.clicks({a, b, c});
             h.take(u"object_image_by_point_reflection3_tool");
             // The first click sets the centre of the reflection on free ground; the second picks
             // the triangle by the edge from a to b.
             h.clicks({o, (a + b) / 2});
         }},
        {"measures",
         [](Hand& h) {
             const QPoint a = h.at(-120, 60), b = h.at(100, 70), c = h.at(-20, -60);
             h.take(u"triangle_by_three_points3_tool");
             h.clicks({a, b, c});
             h.take(u"angle_by_three_points3_tool");
             h.clicks({b, a, c});
             h.take(u"distance_between_two_objects3_tool");
             h.clicks({a, b});
         }},
        {"expressions",
         [](Hand& h) {
             h.take(u"point_tool");
             const QPoint a = h.at(-80, 40);
             h.click(a);
             h.take(u"coordinates3_tool");
             h.click(a);
         }},
        {"traces",
         [](Hand& h) {
             // This figure must stay the last of the list: makePalettes works on the document it
             // leaves open and selects the point a by clicking at (-120, 40). Moving a or adding a
             // figure after this one means changing that click too.
             const QPoint a = h.at(-120, 40), b = h.at(100, 60);
             h.take(u"point_tool");
             h.clicks({a, b});
             h.take(u"point_middle_of_two_points3_tool");
             h.clicks({a, b});
             h.take(u"trace_of_object3_tool");
             h.click((a + b) / 2);
             h.take(u"arrow_tool");
             // The trace has to be set before this drag, because it is the move of b that carries
             // the midpoint along and draws the trace.
             h.drag(b, h.at(120, -80));
         }},
    };
}

// The picture cut to what is drawn on it, with a margin: the view's empty
// background is left out.
QImage croppedToDrawing(const QImage& image) {
    // With 32 bits a pixel and no transparency, pixels can be compared as plain numbers. A null
    // image passes through as null, and keepPicture then reports it.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // The top left pixel stands for the background. The comparison is exact, so the cut works only
    // on a background of one even colour with that corner empty.
    const QRgb background = rgb.pixel(0, 0);
    // The bounds start inside out, so the first pixel that differs sets all four, and right is
    // still -1 if none does.
    int left = rgb.width(), top = rgb.height(), right = -1, bottom = -1;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (line[x] != background) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    // Nothing is drawn, so there is nothing to cut to and the whole picture is kept.
    if (right < 0) return rgb;
    const int margin = 24;
    // Both corners belong to the rectangle, and the intersection stops the margin at the picture's
    // border. In a picture of 320 by 240, a drawing from (100, 50) to (300, 200) is cut from (76,
    // 26) to (319, 223), as the right side would otherwise reach 324.
    return rgb.copy(QRect(QPoint(left - margin, top - margin), QPoint(right + margin, bottom + margin)) & rgb.rect());
}

// A picture made to fit the page's width.
void keepPicture(QImage image, const QString& file) {
    if (image.isNull()) fail(QStringLiteral("no picture for ") + file);
    // Pictures are only made smaller, never larger, and keep their proportions: 960 by 600 becomes
    // 480 by 300, while one 400 wide stays as it is.
    if (image.width() > kFigureWidth) image = image.scaledToWidth(kFigureWidth, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_RGB32);
    if (!image.save(file, "PNG")) fail(QStringLiteral("cannot write ") + file);
    std::printf("%s\n", qPrintable(file));
}

void closeActiveDocument(sDEObject* application) {
    app::Application* a = app::applicationOf(application);
    if (sDEObject* document = a->activeDocument()) {
        // This has to come before the close, which would otherwise find the figure's changes
        // unsaved. With no document open, the function just waits.
        DEProcessMessage(document, DE_ID_SET_DOCUMENT_DIRTY, nullptr);
        DEProcessMessage(application, DE_ID_CLOSE_DOCUMENT, document);
    }
    settleEvents(200);
}

void makeFigures(sDEObject* application, const QString& figuresFolder, const QString& picturesFolder) {
    // Holds the exported pictures at full size until they are cut and scaled, and is deleted with
    // its contents when the function returns.
    QTemporaryDir scratch;
    for (const Figure& figure : figures()) {
        // Closing happens at the start of each round and not at its end, so the last figure's
        // document stays open for makePalettes.
        closeActiveDocument(application);
        activateItem(application, u"file_new_menu");
        settleEvents(500);
        Hand hand(application);
        figure.build(hand);
        // Puts the last construction tool away, so that the click below selects or deselects
        // instead of building something more.
        hand.take(u"arrow_tool");
        if (!figure.keepsSelection) hand.click(hand.at(0, 200));  // nothing selected in the picture
        settleEvents(300);

        const QString name = QString::fromLatin1(figure.name);
        const QString document = QDir(figuresFolder).filePath(name + QStringLiteral(".ovx"));
        // Stands in for the file dialog and answers with the path. It refers to a variable of this
        // round, so it must not be called later; the next round replaces it, and the end of the
        // function clears it.
        app::setFileDialogRunner([&](int, const QString&) { return document; });
        // With a file of an earlier run gone, finding one after the save proves that this run
        // wrote it.
        QFile::remove(document);
        // A message the program would show ends the tool: it is answered and
        // the figure's check below fails.
        app::setMessageBoxRunner([](const DEMessageBoxDialogInfo& info) { return info.buttons & DE_MB_OK ? DE_MB_OK : DE_MB_CANCEL; });
        if (activateItem(application, u"file_saveas_menu") != 1 || !QFileInfo(document).isFile())
            fail(QStringLiteral("cannot save ") + document);

        const QString exported = scratch.filePath(name + QStringLiteral(".png"));
        // Answers the export dialog with both the path and the file type. The type is looked up in
        // the program's string tables, so it matches the text the program itself compares with.
        app::setExportDialogRunner([&](const QString&, bool, QString* filter) {
            if (filter != nullptr) *filter = app::lookupString(application, QStringLiteral("file_dialog_png_low_filter_string"));
            return exported;
        });
        if (activateItem(application, u"file_export_menu") != 1) fail(QStringLiteral("cannot export ") + name);
        keepPicture(croppedToDrawing(QImage(exported)), QDir(picturesFolder).filePath(QStringLiteral("figure-") + name + QStringLiteral(".png")));
    }
    // Both runners refer to variables of the loop that no longer exist, so they are removed before
    // anything else can open a dialog.
    app::setFileDialogRunner({});
    app::setExportDialogRunner({});
}

// The dock that a View item shows.
QDockWidget* shownDock(const std::vector<QDockWidget*>& before) {
    // The item's dock is found by comparison: the first visible one that was not visible before.
    // Null means that the item showed nothing new, as when it hid its palette.
    for (QDockWidget* dock : mainWindow()->findChildren<QDockWidget*>())
        if (dock->isVisible() && std::find(before.begin(), before.end(), dock) == before.end()) return dock;
    return nullptr;
}

// Must be called before the item is activated, as shownDock needs the earlier state.
std::vector<QDockWidget*> visibleDocks() {
    std::vector<QDockWidget*> docks;
    for (QDockWidget* dock : mainWindow()->findChildren<QDockWidget*>())
        if (dock->isVisible()) docks.push_back(dock);
    return docks;
}

void makePalettes(sDEObject* application, const QString& picturesFolder) {
    const struct {
        const char16_t* item;
        const char* name;
    } palettes[] = {{u"view_style_palette_menu", "styles"},
                    {u"view_view_palette_menu", "view-settings"},
                    {u"view_animation_palette_menu", "animation"},
                    {u"view_expression_palette_menu", "expressions"},
                    {u"view_replay_construction_palette_menu", "construction-replay"},
                    {u"view_coordinates_palette_menu", "coordinates"},
                    {u"view_help_palette_menu", "tool-help"}};
    // Each item shows or hides its palette. Every palette is hidden first, so
    // that each shows alone: an item that showed its palette is chosen again.
    for (const auto& palette : palettes) {
        const std::vector<QDockWidget*> before = visibleDocks();
        activateItem(application, palette.item);
        settleEvents(300);
        // A new dock means the palette was hidden and the first activation showed it, so a second
        // hides it again. With no new dock, the first activation has already hidden it.
        if (shownDock(before) != nullptr) activateItem(application, palette.item);
        settleEvents(300);
    }
    // The palettes show the first point of the last figure, selected; the
    // tool help, the line tool's help.
    Hand hand(application);
    // The Hand is made after the palettes are hidden, since docks take room from the view and its
    // centre is read only once.
    hand.take(u"arrow_tool");
    hand.click(hand.at(-120, 40));
    for (const auto& palette : palettes) {
        // The view compares the texts; comparing the pointers would depend on where the literals
        // are stored. The help comes last in the table, so the other palettes are pictured with
        // the arrow tool and the selected point.
        if (palette.item == std::u16string_view(u"view_help_palette_menu")) hand.take(u"line_by_two_points3_tool");
        const std::vector<QDockWidget*> before = visibleDocks();
        activateItem(application, palette.item);
        settleEvents(600);
        QDockWidget* dock = shownDock(before);
        if (dock == nullptr) fail(QStringLiteral("no palette for ") + QString::fromUtf16(palette.item));
        keepPicture(dock->grab().toImage(),
                    QDir(picturesFolder).filePath(QStringLiteral("palette-") + QLatin1String(palette.name) + QStringLiteral(".png")));
        // Hides the palette again, so that the next one is pictured alone.
        activateItem(application, palette.item);
        settleEvents(300);
    }
    // The history of the document is a window of its own beside the view.
    activateItem(application, u"document_history_window_menu");
    settleEvents(600);
    QDockWidget* history = nullptr;
    // The history dock is looked for by its object name among all widgets, not by comparison as
    // the palettes are.
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == QLatin1String("histo-dock") && widget->isVisible()) history = qobject_cast<QDockWidget*>(widget);
    if (history == nullptr) fail(QStringLiteral("no history window"));
    keepPicture(history->grab().toImage(), QDir(picturesFolder).filePath(QStringLiteral("palette-history.png")));
    activateItem(application, u"document_history_window_menu");
}

// Runs the item; once its dialog shows, keeps its picture and closes it.
void makeDialog(sDEObject* application, const char16_t* item, const QString& file) {
    // Set by the timer's callback while activateItem or the wait after it is still running, and
    // read once both are over.
    bool kept = false;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, file, &kept] {
        QWidget* modal = QApplication::activeModalWidget();
        // Not ready yet: the timer asks again 50 ms later. An exposed window is one the window
        // system really shows, which isVisible alone does not tell.
        if (modal == nullptr || !modal->isVisible() || modal->windowHandle() == nullptr || !modal->windowHandle()->isExposed())
            return;
        // Stopped at the first sighting, so the dialog is pictured and closed once.
        poll->stop();
        // The further wait gives the dialog time to fill in and paint its contents, such as
        // previews.
        QTimer::singleShot(700, [modal, file, &kept] {
            keepPicture(modal->grab().toImage(), file);
            kept = true;
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(modal, &escape);
            // For a dialog that does not close on Escape. Left open, it would keep activateItem
            // from returning.
            if (modal->isVisible()) modal->close();
        });
    });
    // Started before the item is activated, because a modal dialog holds that call until it closes
    // and the timer is what closes it.
    poll->start(50);
    activateItem(application, item);
    settleEvents(300);
    poll->deleteLater();
    if (!kept) fail(QStringLiteral("no dialog for ") + QString::fromUtf16(item));
}

void makeDialogs(sDEObject* application, const QString& figuresFolder, const QString& picturesFolder) {
    closeActiveDocument(application);
    // Written by makeFigures earlier in the same run, so the figure named "solids" must stay in
    // the list and this step must come after it.
    const QString document = QDir(figuresFolder).filePath(QStringLiteral("solids.ovx"));
    // A named variable, so that the characters stay alive while the message uses the pointer to
    // them.
    const std::u16string path = document.toStdU16String();
    DEProcessMessage(application, DE_ID_LOAD_DOCUMENT, const_cast<char16_t*>(path.c_str()));
    settleEvents(800);
    const struct {
        const char16_t* item;
        const char* name;
    } dialogs[] = {{u"edit_preferences_menu", "preferences"},  {u"edit_toolbar_menu", "tool-bar"},
                   {u"file_new_template_menu", "new-from-template"}, {u"document_insert_view_menu", "insert-view"},
                   {u"file_page_setup_menu", "page-setup"},    {u"file_print_preview_menu", "print-preview"}};
    for (const auto& dialog : dialogs)
        makeDialog(application, dialog.item,
                   QDir(picturesFolder).filePath(QStringLiteral("dialog-") + QLatin1String(dialog.name) + QStringLiteral(".png")));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ovx_manual_pictures <figures folder> <pictures folder>\n");
        return 2;
    }
    // Made absolute before the program starts, so that a change of the working folder cannot send
    // the files elsewhere.
    const QString figuresFolder = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString picturesFolder = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    QDir().mkpath(figuresFolder);
    QDir().mkpath(picturesFolder);

    // Fresh user folders: the program's own settings, in English.
    QTemporaryDir user;
    QDir(user.path()).mkpath(QStringLiteral("config"));
    QDir(user.path()).mkpath(QStringLiteral("run"));
    // The environment has to be set before runProgram, because Qt and the program read these
    // folders as they start. The temporary folder lives until main returns, and so outlasts the
    // program.
    setenv("XDG_CONFIG_HOME", qPrintable(user.filePath(QStringLiteral("config"))), 1);
    setenv("XDG_RUNTIME_DIR", qPrintable(user.filePath(QStringLiteral("run"))), 1);
    // Keeps the program off the desktop's session bus, so the run does not depend on services of
    // the user's session.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);

    deqt::setDefaultSurfaceFormat();
    int status = 0;
    app::setStartedHook([&](sDEObject* application) {
        // The work is put off until the event loop runs and the hook has returned. The references
        // to main's variables stay valid because runProgram is still running; application is
        // copied, being a parameter of the hook.
        QTimer::singleShot(0, [&, application] {
            try {
                settleEvents(1500);
                // The order is fixed: the palettes need the last figure still open, and the
                // dialogs need a document that the figures step saved.
                makeFigures(application, figuresFolder, picturesFolder);
                makePalettes(application, picturesFolder);
                makeDialogs(application, figuresFolder, picturesFolder);
            } catch (const Failure& failure) {
                std::fprintf(stderr, "ovx_manual_pictures: %s\n", failure.message.c_str());
                // Remembered rather than returned, since the program still has to be closed in the
                // normal way below.
                status = 1;
            }
            // Questions asked while closing get an answer at once, so the program does not wait
            // for a user who is not there.
            app::setMessageBoxRunner([](const DEMessageBoxDialogInfo&) { return 4u; });
            DEProcessMessage(application, DE_ID_CLOSE_APPLICATION, nullptr);
            QCoreApplication::quit();
        });
    });
    // A writable array, since argument lists are not const. The program receives just this name,
    // so it does not take the tool's two folders for documents to open.
    char program[] = "Orvel3D";
    char* arguments[] = {program, nullptr};
    int count = 1;
    const int code = app::runProgram(count, arguments);
    // A failure of the tool goes before the program's own result: with status 1 and code 0 the
    // tool returns 1.
    return status != 0 ? status : code;
}
