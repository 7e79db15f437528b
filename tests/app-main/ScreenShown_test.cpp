// What the screen shows of the program's windows: each window, pop-up and
// drop-down the program opens is read back from the X server's root window
// and from a screen capture (xwd) on a virtual display of the test's own,
// with and without a window manager, and must be painted (more than one
// colour) and show what the window renders itself, within a small
// tolerance. A window that renders right on its own but stays black on the
// screen fails here, whatever its own rendering (QWidget::grab) says.
#include <gtest/gtest.h>
#include <ovxbase/DEHelpers.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/InterfaceIds.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDeadlineTimer>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "AppUtils.h"
#include "BadFiles.h"
#include "ProgramChild.h"
#include "ScreenReader.h"
#include "Startup.h"
#include "application.h"

namespace screen_shown_test {

namespace {

// One window as the screen showed it.
struct Seen {
    std::string name;
    bool painted = false;
    double differing = 1;
    bool capturedPainted = false;
    double capturedDiffering = 1;
};

// The share of differing pixels a window may show on the screen: a caret
// blinking, a highlight following the pointer.
constexpr double kTolerated = 0.03;

// Reads the widget's area on the screen and compares it with its own
// rendering; the pictures (the area, its own rendering and the whole root
// window) are kept when OVX_SCREEN_SHOTS names a folder.
Seen look(const char* name, QWidget* widget) {
    static ovxtest::ScreenReader reader;
    Seen seen{name};
    if (widget == nullptr) return seen;
    const ovxtest::ScreenCheck check = ovxtest::compareWithScreen(reader, widget, 4000, kTolerated);
    seen.painted = check.painted;
    seen.differing = check.differing;
    seen.capturedPainted = check.capturedPainted;
    seen.capturedDiffering = check.capturedDiffering;
    if (const char* folder = getenv("OVX_SCREEN_SHOTS")) {
        check.screen.save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name) + QStringLiteral("-screen.png")));
        check.captured.save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name) + QStringLiteral("-capture.png")));
        check.own.save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name) + QStringLiteral("-own.png")));
        reader.read(reader.screenRect())
            .save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name) + QStringLiteral("-root.png")));
    }
    return seen;
}

void expectSeen(const Seen& s) {
    EXPECT_TRUE(s.painted) << s.name << " is one colour on the screen";
    EXPECT_LE(s.differing, kTolerated) << s.name << " differs from its own rendering on the screen";
    EXPECT_TRUE(s.capturedPainted) << s.name << " is one colour in a screen capture";
    EXPECT_LE(s.capturedDiffering, kTolerated) << s.name << " differs from its own rendering in a screen capture";
}

void expectShown(const std::vector<Seen>& seen, const std::vector<std::string>& expected) {
    std::vector<std::string> names;
    for (const Seen& s : seen) {
        names.push_back(s.name);
        expectSeen(s);
    }
    EXPECT_EQ(names, expected);
}

class ScreenShown : public ::testing::Test {
protected:
    // OpenGL as a user's session gives it (the virtual server's own).
    static void SetUpTestSuite() {
        apptest::prepareProgramEnvironment(apptest::OpenGL::Display, apptest::Platform::Xcb);
    }

    // Runs the program with the arguments in a child process on the
    // screen; the hook runs once its event loop turns. The child ends with
    // the program's exit code, or 100 when a check failed there.
    static void runInChild(const QStringList& arguments, const std::function<void(sDEObject*)>& inLoop,
                           const std::function<void()>& beforeStart, int expected) {
        GTEST_FLAG_SET(death_test_style, "fast");
        EXPECT_EXIT(
            {
                if (beforeStart) beforeStart();
                apptest::endChild(apptest::runProgram(arguments, inLoop));
            },
            ::testing::ExitedWithCode(expected), "");
    }

    // runInChild on the points-and-line example, on a virtual screen of the
    // test's own, with or without a window manager; the program must end 0.
    static void runExampleOnScreen(bool windowManager, const std::function<void(sDEObject*)>& inLoop,
                                   const std::function<void()>& beforeStart = {}) {
        ovxtest::VirtualScreen screen(windowManager);
        ASSERT_TRUE(screen.ready());
        runInChild({QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx")}, inLoop, beforeStart, 0);
    }
};

// Closes the program as its close box would, answering No to a save question.
void quit(sDEObject* application) { apptest::closeProgram(application); }

// What the child saw, in order.
std::vector<Seen>& seenInChild() {
    static std::vector<Seen> seen;
    return seen;
}

// From the first turn of any event loop, a modal box's own included: each
// modal window is read from the screen as soon as it is exposed, under the
// next name, then answered with Return (its default button).
void watchModalBoxes(std::vector<std::string> names) {
    static std::vector<std::string> pending;
    pending = std::move(names);
    qAddPreRoutine([] {
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, [timer] {
            QWidget* box = QApplication::activeModalWidget();
            if (box == nullptr || box->windowHandle() == nullptr || !box->windowHandle()->isExposed()) return;
            timer->stop();
            const size_t index = seenInChild().size();
            seenInChild().push_back(look(index < pending.size() ? pending[index].c_str() : "another-box", box));
            QTest::keyClick(box, Qt::Key_Return);
            timer->start(20);
        });
        timer->start(20);
    });
}

// Every box of a start (the question after a session that did not end, then
// the reason each file of the command line did not open: missing, empty,
// not a document) is painted on the screen, with and without a window
// manager.
TEST_F(ScreenShown, TheBoxesOfAStart) {
    apptest::BadFiles files;
    const QString missing = files.path("missing.ovx");
    const QString empty = files.write("empty.ovx", QByteArray());
    const QString noise = files.write("noise.ovx", apptest::BadFiles::noise(3000));
    const std::vector<std::string> boxes{"crash-question", "missing-file", "empty-file", "noise-file"};
    for (const bool windowManager : {false, true}) {
        SCOPED_TRACE(windowManager ? "with a window manager" : "without a window manager");
        ovxtest::VirtualScreen screen(windowManager);
        ASSERT_TRUE(screen.ready());
        app::setCrashFlag();
        runInChild(
            {missing, empty, noise},
            [boxes](sDEObject* application) {
                expectShown(seenInChild(), boxes);
                quit(application);
            },
            [boxes] { watchModalBoxes(boxes); }, 0);
        EXPECT_FALSE(app::checkCrashFlag());
        app::clearCrashFlag();
    }
}

using apptest::eventually;
using apptest::exposed;
using apptest::mainWindow;

// The palettes shown floating over the main window.
std::vector<QWidget*> floatingPalettes(const QMainWindow* main) {
    std::vector<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main && w->windowType() == Qt::Tool && w->isVisible()) shown.push_back(w);
    return shown;
}

int activateItem(sDEObject* application, const char16_t* name) {
    DEMenuActivationInfo info{DEGetMemberByID(application, DEGetStringIndex(name, 0)), 0};
    return DEProcessMessage(application, DE_ID_NOTIFY_MENU_ACTIVATED, &info);
}

std::string nameOf(const std::string& window, const QObject* part) {
    return window + "-" + part->objectName().toStdString();
}

// The drop-down list of each shown combo box inside the widget, opened in
// turn: read from the screen, then closed.
void lookAtDropDowns(const std::string& window, QWidget* widget) {
    for (QComboBox* combo : widget->findChildren<QComboBox*>()) {
        if (!combo->isVisible() || !combo->isEnabled() || combo->count() == 0) continue;
        combo->showPopup();
        QWidget* list = combo->view()->window();
        if (!eventually([list] { return exposed(list); }, 5000)) {
            ADD_FAILURE() << nameOf(window, combo) << ": the list never showed";
        } else {
            seenInChild().push_back(look(nameOf(window, combo).c_str(), list));
        }
        combo->hidePopup();
        eventually([list] { return !list->isVisible(); }, 2000);
    }
}

// The colour pop-up of each shown colour button inside the widget: its
// pop-up runs its own loop, read from the screen there, then closed.
void lookAtColourPopUps(const std::string& window, QWidget* widget) {
    for (QToolButton* button : widget->findChildren<QToolButton*>()) {
        const QString name = button->objectName();
        if (!button->isVisible() || !button->isEnabled() || !name.startsWith(QLatin1String("button")) ||
            !name.endsWith(QLatin1String("Color")))
            continue;
        const std::string seenName = nameOf(window, button);
        const size_t count = seenInChild().size();
        QPointer<QTimer> poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, [poll, seenName] {
            QWidget* popup = QApplication::activePopupWidget();
            if (!exposed(popup)) return;
            poll->stop();
            seenInChild().push_back(look(seenName.c_str(), popup));
            popup->close();
        });
        poll->start(20);
        emit button->pressed();
        delete poll;
        if (seenInChild().size() == count) ADD_FAILURE() << seenName << ": no pop-up";
    }
}

// The next modal window once on the screen: read, its drop-downs read (when
// asked), then closed as Escape would.
void lookAtNextModal(const std::string& name, bool dropDowns) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, name, dropDowns] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!exposed(modal)) return;
        poll->stop();
        poll->deleteLater();
        seenInChild().push_back(look(name.c_str(), modal));
        if (dropDowns) lookAtDropDowns(name, modal);
        if (!QMetaObject::invokeMethod(modal, "reject")) modal->close();
    });
    poll->start(20);
}

// Each window the program's menus open, read from the screen with a window
// manager running: the main window, each palette of the View menu (with
// the drop-downs and colour pop-ups it has), each dialog of the menus (with
// its drop-downs).
void lookAtEveryWindow(sDEObject* application) {
    QMainWindow* main = mainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(eventually([main] { return exposed(main) && main->isActiveWindow(); }));
    app::Application* a = app::applicationOf(application);
    ASSERT_NE(a, nullptr);
    sDEObject* document = a->activeDocument();
    ASSERT_NE(document, nullptr);
    // Everything selected: the style box offers every style of the figure.
    activateItem(application, u"select_all_menu");
    // The main window alone: the palettes floating over it are hidden while
    // it is read, then shown again.
    std::vector<QPointer<QWidget>> floating;
    for (QWidget* w : floatingPalettes(main)) floating.emplace_back(w);
    for (QWidget* w : floating) w->hide();
    seenInChild().push_back(look("main-window", main));
    for (const QPointer<QWidget>& w : floating)
        if (w != nullptr) w->show();

    const struct {
        const char16_t* item;
        int classId;
        const char* name;
    } palettes[] = {
        {u"view_style_palette_menu", DE_ID_STYLE_BOX, "styles"},
        {u"view_view_palette_menu", DE_ID_VIEW_PALETTE, "view-settings"},
        {u"view_animation_palette_menu", DE_ID_ANIMATION_PALETTE, "animation"},
        {u"view_replay_construction_palette_menu", DE_ID_REPLAY_CONSTRUCTION_PALETTE, "replay-construction"},
        {u"view_expression_palette_menu", DE_ID_EXPRESSION_PALETTE, "expressions"},
        {u"view_help_palette_menu", DE_ID_HELP_WINDOW, "help"},
        {u"view_coordinates_palette_menu", DE_ID_COORDINATES_PALETTE, "coordinates"},
    };
    for (const auto& palette : palettes) {
        sDEObject* window = a->windowOfClass(palette.classId);
        if (window == nullptr) {
            ADD_FAILURE() << palette.name << ": no window";
            continue;
        }
        // The item shows a hidden palette and hides a shown one: a shown one
        // is hidden first, so that each opens as the user opens it.
        if (DEProcessMessage(window, DE_ID_IS_WINDOW_SHOWN, nullptr) == 1) activateItem(application, palette.item);
        std::vector<QPointer<QDockWidget>> before;
        for (QDockWidget* dock : main->findChildren<QDockWidget*>())
            if (dock->isVisible()) before.emplace_back(dock);
        activateItem(application, palette.item);
        QDockWidget* shown = nullptr;
        eventually([&] {
            for (QDockWidget* dock : main->findChildren<QDockWidget*>())
                if (dock->isVisible() && std::find(before.begin(), before.end(), dock) == before.end()) shown = dock;
            return shown != nullptr && exposed(shown->window());
        });
        if (shown == nullptr) {
            ADD_FAILURE() << palette.name << ": no dock showed";
            continue;
        }
        shown->raise();
        if (shown->isFloating()) shown->activateWindow();
        seenInChild().push_back(look(palette.name, shown));
        lookAtDropDowns(palette.name, shown);
        lookAtColourPopUps(palette.name, shown);
        // Hidden again, so that the next one is not covered.
        activateItem(application, palette.item);
        eventually([shown] { return !shown->isVisible(); }, 5000);
    }

    // The program's own dialogs with their drop-downs; Qt's file and page
    // dialogs as windows.
    const struct {
        const char16_t* item;
        const char* name;
        bool dropDowns;
    } dialogs[] = {
        {u"file_open_menu", "open", false},
        {u"file_saveas_menu", "save-as", false},
        {u"file_export_menu", "export", false},
        {u"file_new_template_menu", "templates", true},
        {u"file_page_setup_menu", "page-setup", false},
        {u"file_print_preview_menu", "print-preview", true},
        {u"file_print_menu", "print", false},
        {u"edit_preferences_menu", "preferences", true},
        {u"edit_toolbar_menu", "tool-bar", true},
        {u"document_insert_page_menu", "insert-page", true},
        {u"document_insert_view_menu", "insert-view", true},
        {u"style_label_font_menu", "label-font", false},
        {u"help_about_menu", "about", true},
    };
    for (const auto& dialog : dialogs) {
        const size_t count = seenInChild().size();
        lookAtNextModal(dialog.name, dialog.dropDowns);
        activateItem(application, dialog.item);
        if (seenInChild().size() == count) ADD_FAILURE() << dialog.name << ": no dialog showed";
        // A dialog left open (its item answered before it showed) ends here.
        for (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr;
             modal = QApplication::activeModalWidget())
            modal->close();
    }
}

// Every window, pop-up and drop-down the menus open is painted on the screen
// and shows what it renders, under a window manager.
TEST_F(ScreenShown, EveryWindowOfTheMenus) {
    runExampleOnScreen(true, [](sDEObject* application) {
        lookAtEveryWindow(application);
        for (const Seen& s : seenInChild()) expectSeen(s);
        quit(application);
    });
}

// The palettes floating over the main window after a start: each shows on
// the screen, whole, and asks the window manager to keep it over the main
// window as the screen has it (the main window is made once, so that the
// palettes never stand for a window that is gone).
void lookAtThePalettesOfAStart() {
    QMainWindow* main = mainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(eventually([main] { return exposed(main); }));
    ASSERT_TRUE(eventually([main] {
        const std::vector<QWidget*> shown = floatingPalettes(main);
        return !shown.empty() && std::all_of(shown.begin(), shown.end(), exposed);
    })) << "no palette showed";
    ovxtest::ScreenReader reader;
    ASSERT_TRUE(reader.valid());
    for (QWidget* palette : floatingPalettes(main)) {
        const std::string title = palette->windowTitle().toStdString();
        EXPECT_EQ(reader.transientFor(palette->winId()), main->winId()) << title;
        expectSeen(look(title.c_str(), palette));
    }
}

// With the settings of a first start, whatever earlier tests left.
TEST_F(ScreenShown, EachPaletteShowsOverTheMainWindow) {
    runExampleOnScreen(
        true,
        [](sDEObject* application) {
            lookAtThePalettesOfAStart();
            quit(application);
        },
        [] {
            const QString fresh = apptest::userFolders().filePath(QStringLiteral("config-of-a-first-start"));
            QDir(fresh).removeRecursively();
            QDir().mkpath(fresh);
            setenv("XDG_CONFIG_HOME", qPrintable(fresh), 1);
        });
}

// The label font chosen in the style box's font dialog: once the dialog is
// gone, without a click, the keyboard is the document view's again (as after
// every other dialog) and the screen shows the labels in the new font.
void chooseLabelFontInStyleBox(sDEObject* application) {
    QMainWindow* main = mainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(eventually([main] { return exposed(main) && main->isActiveWindow(); }));
    app::Application* a = app::applicationOf(application);
    ASSERT_NE(a, nullptr);
    QWidget* view = nullptr;
    for (QWidget* w : main->findChildren<QWidget*>())
        if (w->inherits("deqt::DocumentRenderingArea") && w->isVisible()) view = w;
    ASSERT_NE(view, nullptr);
    // Each object of the figure named by a letter typed while it alone is
    // selected; then their labels selected.
    sDEObject* document = a->activeDocument();
    ASSERT_NE(document, nullptr);
    const auto select = [document](std::vector<sDEObject*> objects) {
        DEDocumentSetInfo selection{1, static_cast<int>(objects.size()), objects.data(), nullptr};
        DEProcessMessage(document, DE_ID_CLEAR_DOCUMENT_SET, &selection);
        DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &selection);
    };
    activateItem(application, u"select_all_menu");
    std::vector<sDEObject*> objects;
    DEObjectEnumerator collect{
        [](void* user, void* item) { static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item)); },
        &objects};
    DEDocumentSetInfo all{1, 0, nullptr, &collect};
    DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET, &all);
    std::vector<sDEObject*> labels;
    char letter = 'A';
    for (sDEObject* object : objects) {
        select({object});
        QTest::keyClick(view, static_cast<Qt::Key>(Qt::Key_A + (letter - 'A')), Qt::NoModifier);
        ++letter;
        if (sDEObject* label = de::getNameLabel(object)) labels.push_back(label);
    }
    ASSERT_FALSE(labels.empty());
    select(labels);
    sDEObject* styles = a->windowOfClass(DE_ID_STYLE_BOX);
    ASSERT_NE(styles, nullptr);
    if (DEProcessMessage(styles, DE_ID_IS_WINDOW_SHOWN, nullptr) != 1) activateItem(application, u"view_style_palette_menu");
    QAbstractButton* fontButton = nullptr;
    ASSERT_TRUE(eventually([main, &fontButton] {
        fontButton = main->findChild<QAbstractButton*>(QStringLiteral("buttonLabelFont"));
        return fontButton != nullptr && fontButton->isVisible() && fontButton->isEnabled() && exposed(fontButton->window());
    }));
    QString family;
    for (const QString& name : QFontDatabase::families())
        if (family.isEmpty() && QFontDatabase::styles(name).contains(QStringLiteral("Bold"))) family = name;
    ASSERT_FALSE(family.isEmpty());
    bool answered = false;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, family, &answered] {
        auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (!exposed(dialog)) return;
        poll->stop();
        poll->deleteLater();
        QFont font(family, 72);
        font.setBold(true);
        dialog->setCurrentFont(font);
        answered = true;
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    poll->start(20);
    QTest::mouseClick(fontButton, Qt::LeftButton);
    ASSERT_TRUE(answered) << "no font dialog";

    // No click: a moment of the event loop only.
    eventually([main, view] { return QApplication::activeWindow() == main && QApplication::focusWidget() == view; }, 3000);
    EXPECT_EQ(QApplication::activeWindow(), main) << "the keyboard belongs to no window of the program";
    EXPECT_EQ(QApplication::focusWidget(), view) << "the keyboard is not the document view's";
    // The view's part left of the style box's window (which floats over it)
    // on the screen against the view's own rendering.
    static ovxtest::ScreenReader reader;
    QRect area = reader.widgetArea(view);
    const QRect box = reader.windowArea(fontButton->window()->winId());
    if (box.intersects(area) && box.left() > area.left()) area.setRight(box.left() - 1);
    ASSERT_GT(area.width(), view->width() / 2);
    const QRect part(QPoint(0, 0), area.size());
    QImage screen, own;
    double differing = 1;
    QDeadlineTimer bound(3000);
    do {
        QCoreApplication::processEvents();
        reader.sync();
        screen = reader.read(area);
        own = view->grab().toImage().copy(part);
        differing = ovxtest::differingShare(screen, own);
    } while (differing > 0.003 && !bound.hasExpired());
    EXPECT_FALSE(ovxtest::singleColour(screen));
    EXPECT_LE(differing, 0.003) << "the screen does not show the view with the new font";
    if (const char* folder = getenv("OVX_SCREEN_SHOTS")) {
        screen.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("label-font-view-screen.png")));
        own.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("label-font-view-own.png")));
    }
}

// With and without a window manager.
TEST_F(ScreenShown, AfterTheStyleBoxFontDialogTheViewHasTheKeyboardAndShowsTheFont) {
    for (const bool windowManager : {false, true}) {
        SCOPED_TRACE(windowManager ? "with a window manager" : "without a window manager");
        runExampleOnScreen(windowManager, [](sDEObject* application) {
            chooseLabelFontInStyleBox(application);
            quit(application);
        });
    }
}

}  // namespace

}  // namespace screen_shown_test
