// The application window and the menu handler that builds its menu bar.
#include "application-window.h"

#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QShortcut>
#include <QTemporaryDir>
#include <QUrl>

#include "QtShellTesting.h"
#include "menu-handler.h"

namespace application_window_test {

namespace {

// Drives the application window through engine messages and checks both their answers and the Qt
// widget behind the object. SetUp creates the engine object and takes the widget from its rep.
// What the application would reply is set per message in the applicationAnswers of StandIns,
// mostly by lambdas that use locals of the test. Menu trees are built with item and linked with
// submenus first, and become Qt menus when DE_ID_SET_WINDOW_MENU is sent.
class ApplicationWindowTest : public ovxtest::QtShellTest {
protected:
    void SetUp() override {
        QtShellTest::SetUp();
        mainWindow = DECreateObject(DE_ID_APPLICATION_WINDOW, application, application);
        ASSERT_NE(mainWindow, nullptr);
        // The rep holds a pointer to the widget, not the widget itself, so DEGetRep yields the
        // address of that pointer and it takes one more dereference to reach the window.
        auto** rep = static_cast<deqt::ApplicationWindow**>(DEGetRep(mainWindow, DE_ID_APPLICATION_WINDOW));
        widget = *rep;
        ASSERT_NE(widget, nullptr);
    }
    // A menu item: its text, shortcut text and state.
    sDEObject* item(sDEObject* owner, const std::u16string& name, const std::u16string& text,
                    const std::u16string& accel = u"", int state = 0) {
        sDEObject* m = DECreateObject(DE_ID_MENU, owner, nullptr);
        if (!name.empty()) this->name(m, name);
        DEMenuInfo info{};
        // An empty text or shortcut leaves the field null instead of pointing to an empty string
        // object. The group in the menu test depends on this: it must have no text at all.
        if (!text.empty()) info.text = addString(m, u"", text);
        if (!accel.empty()) info.accelerator = addString(m, u"", accel);
        info.state = state;
        // This entry is what makes the object a usable menu. The menu test leaves it out for one
        // item to make a build fail.
        ovxtest::StandIns::get().menus[m] = info;
        return m;
    }
    void submenus(sDEObject* menu, std::vector<sDEObject*> elements) {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_GE(DESetAttribute(menu, DE_ID_SUBMENUS, static_cast<int>(elements.size()), elements.data()),
                  0);
    }
    // The index must be below the number of menu bar actions. The result is null for an action
    // without a submenu, so callers check it.
    QMenu* topMenu(int index) { return widget->menuBar()->actions().at(index)->menu(); }

    sDEObject* mainWindow = nullptr;
    deqt::ApplicationWindow* widget = nullptr;
};

TEST_F(ApplicationWindowTest, TheSplashScreenClosesAfterItsStoredTimeout) {
    struct Case {
        double stored;  // < 0: none stored
        int timer;
    };
    // A missing setting gives 3000, a stored 5000 is used as it is, and 0 and 2999 both give -1.
    // The 2999 case pins the limit: a value just below 3000 is not raised to it.
    for (Case c : {Case{0, -1}, Case{5000, 5000}, Case{-1, 3000}, Case{2999, -1}}) {
        auto& store = ovxtest::StandIns::get().settings[application];
        // The settings outlive one round. Without this the -1 case would find the 5000 stored by
        // the round before it instead of no value.
        store.erase(u"app_settings/splash_screen_timeout");
        if (c.stored >= 0) store[u"app_settings/splash_screen_timeout"] = c.stored;
        auto* splash = new QLabel("splash");
        splash->show();
        ASSERT_EQ(DEProcessMessage(mainWindow, DE_ID_ATTACH_SPLASH_SCREEN, splash), 1);
        EXPECT_EQ(widget->splashTimeout(), c.timer) << c.stored;
        // Only one splash screen can be attached at a time: a second attach is refused even for
        // the same widget. The close below frees the place for the next round.
        EXPECT_EQ(DEProcessMessage(mainWindow, DE_ID_ATTACH_SPLASH_SCREEN, splash), -1);
        EXPECT_EQ(DEProcessMessage(mainWindow, DE_ID_CLOSE_SPLASH_SCREEN, nullptr), 0);
        EXPECT_FALSE(splash->isVisible());
        // Closing hides the splash screen but does not delete it, so the test still owns it and
        // may read its visibility above.
        delete splash;
    }
    EXPECT_EQ(DEProcessMessage(mainWindow, DE_ID_ATTACH_SPLASH_SCREEN, nullptr), -1);
}

TEST_F(ApplicationWindowTest, AMinimisedStateRestoresHiddenUntilShown) {
    DEWindowInfo info{40, 50, 700, 500, DE_WINDOW_MINIMIZED, false, 0};
    ASSERT_EQ(DEProcessMessage(mainWindow, DE_ID_SET_WINDOW_INFO, &info), 1);
    // The minimised state is not applied to the widget: it is hidden and Qt does not report it as
    // minimised. DE_ID_SHOW_WINDOW then brings it up as a visible window.
    EXPECT_TRUE(widget->isHidden());
    EXPECT_FALSE(widget->isMinimized());
    EXPECT_EQ(DEProcessMessage(mainWindow, DE_ID_SHOW_WINDOW, nullptr), 1);
    ovxtest::pump(50);
    EXPECT_TRUE(widget->isVisible());
    // Message arguments are plain void pointers, hence the const_cast. The title is a string
    // literal, so the receiver may only read it.
    EXPECT_EQ(DEProcessMessage(mainWindow, DE_ID_SET_WINDOW_TITLE, const_cast<DEWChar*>(u"Orvel3D")), 0);
    EXPECT_EQ(widget->windowTitle(), QStringLiteral("Orvel3D"));
}

TEST_F(ApplicationWindowTest, ClosingAsksTheApplication) {
    int answer = 1;
    // The answer is captured by reference, so changing the variable between the two close calls
    // changes the reply. Here 1 keeps the window open and 0 lets it close.
    ovxtest::StandIns::get().applicationAnswers[DE_ID_CLOSE_APPLICATION] = [&](sDEObject*, void*) {
        return answer;
    };
    widget->show();
    ovxtest::pump(30);
    // QWidget::close returns false when the close event was ignored, which is how the refusal
    // shows.
    EXPECT_FALSE(widget->close());
    EXPECT_TRUE(widget->isVisible());
    answer = 0;
    EXPECT_TRUE(widget->close());
}

TEST_F(ApplicationWindowTest, StackingShareTheWorkspaceHeight) {
    widget->resize(800, 700);
    widget->show();
    ovxtest::pump(50);
    for (int i = 0; i < 3; ++i) widget->workspace()->addSubWindow(new QLabel("w"))->show();
    // One window starts maximised to check that the layout restores it before placing it. A window
    // still maximised would fail the first check of the loop.
    widget->workspace()->subWindowList().first()->showMaximized();
    ovxtest::pump(50);
    int mode = 3;
    ASSERT_EQ(DEProcessMessage(mainWindow, DE_ID_LAYOUT_WORKSPACE, &mode), 1);
    ovxtest::pump(50);
    // subWindowList gives creation order by default, so the loop expects the window created first
    // at the top.
    QList<QMdiSubWindow*> list = widget->workspace()->subWindowList();
    int H = widget->workspace()->viewport()->height();
    int y = 0;
    for (QMdiSubWindow* w : list) {
        EXPECT_FALSE(w->isMaximized());
        // Each top must equal the summed heights of the windows before it, which rules out both
        // gaps and overlaps. With heights 170, 170 and 172 the tops are 0, 170 and 340.
        EXPECT_EQ(w->geometry().top(), y);
        EXPECT_EQ(w->width(), widget->workspace()->viewport()->width());
        // The division rounds down, so leftover pixels may go to any window: for H = 500 each
        // needs at least 166, and 2 pixels remain to be shared out.
        EXPECT_GE(w->height(), H / 3);
        y += w->height();
    }
    EXPECT_EQ(DEProcessMessage(mainWindow, DE_ID_LAYOUT_WORKSPACE, nullptr), -1);
}

TEST_F(ApplicationWindowTest, ModalDialogsAndTheFrameCounterShortcut) {
    EXPECT_EQ(DEProcessMessage(mainWindow, DE_ID_HAS_MODAL_DIALOG, nullptr), 0);
    // The dialog is a local child of the window, so it is destroyed at the end of the test, before
    // TearDown runs.
    QDialog dialog(widget);
    dialog.setModal(true);
    dialog.show();
    ovxtest::pump(30);
    EXPECT_EQ(DEProcessMessage(mainWindow, DE_ID_HAS_MODAL_DIALOG, nullptr), 1);
    // The dialog still exists and keeps its modal flag, so this checks that only a visible modal
    // dialog counts.
    dialog.hide();
    EXPECT_EQ(DEProcessMessage(mainWindow, DE_ID_HAS_MODAL_DIALOG, nullptr), 0);

    EXPECT_EQ(widget->frameCounterShortcut()->key(), QKeySequence("Ctrl+F, Ctrl+P, Ctrl+S"));
    double value = -1;
    // Emitting the signal directly stands for typing the key sequence, which would need the window
    // to have keyboard focus. The first activation stores 1 and the second 0, so the shortcut
    // flips the setting.
    emit widget->frameCounterShortcut()->activated();
    ASSERT_TRUE(setting(u"default_app_settings/show_fps", &value));
    EXPECT_EQ(value, 1);
    emit widget->frameCounterShortcut()->activated();
    ASSERT_TRUE(setting(u"default_app_settings/show_fps", &value));
    EXPECT_EQ(value, 0);
}

TEST_F(ApplicationWindowTest, OnlyWebAddressesAndTheProgramsOwnDocumentsOpen) {
    QTemporaryDir dir;
    QString log = dir.filePath("urls.log");
    // Accepted addresses are read back from this file below, so the variable must be set before
    // the first call.
    qputenv("OVX_OPEN_URL_LOG", log.toLocal8Bit());
    // The application folder is the program's folder without its "/bin".
    QString folder = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..");
    QString docs = folder + "/docs/index.html";
    struct Case {
        QString url;
        int answer;
    };
    // A local file is accepted in docs or tutorials directly under the program's folder, so the
    // docs folder inside the folder of the binary is refused. The path with ".." begins like an
    // accepted one but leads out: with the folder /opt/x it resolves to /opt/etc/passwd. A check
    // on the unresolved beginning of the path would let it through.
    const Case cases[] = {
        {"https://example.org/help", 1},
        {"http://example.org/", 1},
        {QUrl::fromLocalFile(docs).toString(), 1},
        {QUrl::fromLocalFile(folder + "/tutorials/index.html").toString(), 1},
        {QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/docs/index.html").toString(), 0},
        {QUrl::fromLocalFile(folder + "/docs/../../etc/passwd").toString(), 0},
        {"file:///etc/passwd", 0},
        {"ftp://example.org/x", 0},
        {"javascript:alert(1)", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        // Keeps the converted characters alive for the call, which gets only a pointer to them.
        std::u16string url = c.url.toStdU16String();
        EXPECT_EQ(DEProcessClassMessage(DE_ID_APPLICATION_WINDOW, DE_ID_OPEN_URL_IN_DEFAULT_BROWSER,
                                        const_cast<DEWChar*>(url.c_str())),
                  c.answer)
            << c.url.toStdString();
    }
    // Removed so that later tests in this process do not see it. The loop uses EXPECT, which does
    // not return, so this line is reached after a failed case too.
    qunsetenv("OVX_OPEN_URL_LOG");
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A refused address must leave no line; a single one would make six pieces instead of five.
    QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_EQ(lines.size(), 5);  // four addresses and the final empty piece
    EXPECT_EQ(DEProcessClassMessage(DE_ID_APPLICATION_WINDOW, DE_ID_OPEN_URL_IN_DEFAULT_BROWSER, nullptr), 0);
}

TEST_F(ApplicationWindowTest, DroppedDataIsAcceptedOnlyWhenTheApplicationTakesIt) {
    bool take = false;
    int types = 0;
    ovxtest::StandIns::get().applicationAnswers[DE_ID_PROCESS_INPUT_EVENT] = [&](sDEObject*, void* argument) {
        auto* r = static_cast<DEProcessInputEventInfo*>(argument);
        // Packs the calls into one number, two decimal digits for each. Two calls of type 11 give
        // 11 and then 11 * 100 + 11 = 1111, so the last check covers both the number of calls and
        // their types.
        types = types * 100 + r->type;
        EXPECT_NE(r->dragObject, nullptr);
        // The application takes the data by clearing dragObject. The answer is 1 in both cases, so
        // the window has to decide by the pointer and not by the return value.
        if (take) r->dragObject = nullptr;
        return 1;
    };
    // The drop events keep a pointer to this object, so it must outlive both of them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/a.ovx")});
    QDropEvent refused(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // QWidget declares event as protected while QObject has it public. The cast makes the call
    // possible, and virtual dispatch still reaches the window's own handler.
    static_cast<QObject*>(widget)->event(&refused);
    EXPECT_FALSE(refused.isAccepted());
    take = true;
    QDropEvent taken(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(widget)->event(&taken);
    EXPECT_TRUE(taken.isAccepted());
    EXPECT_EQ(types, 1111);
}

TEST_F(ApplicationWindowTest, MenusFlattenGroupsBindTwoShortcutsAndReportHighlights) {
    sDEObject* root = item(application, u"", u"");
    sDEObject* edit = item(application, u"", u"&Edit");
    // The bar separates two shortcuts of the same item; both must end up on the one QAction.
    sDEObject* undo = item(application, u"edit_undo_menu", u"&Undo", u"Ctrl+Z|Alt+Backspace");
    sDEObject* hiddenA = item(application, u"", u"Hidden", u"", DE_MENU_HIDDEN);
    sDEObject* separator1 = item(application, u"", u"", u"", DE_MENU_SEPARATOR);
    sDEObject* group = item(application, u"", u"");  // no text nor bitmap: a group
    sDEObject* copy = item(application, u"", u"&Copy");
    sDEObject* paste = item(application, u"", u"&Paste", u"", DE_MENU_DISABLED);
    submenus(group, {copy, paste});
    submenus(edit, {hiddenA, separator1, undo, group});
    submenus(root, {edit});

    std::vector<std::pair<int, sDEObject*>> messages;
    // The message number is captured by value because the parameter is gone when the answer runs,
    // and the list by reference because all three answers append to it in order.
    auto record = [&](int message) {
        ovxtest::StandIns::get().applicationAnswers[message] = [&messages, message](sDEObject*,
                                                                                    void* argument) {
            messages.emplace_back(message, static_cast<DEMenuActivationInfo*>(argument)->item);
            return 1;
        };
    };
    record(DE_ID_NOTIFY_MENU_ACTIVATED);
    record(DE_ID_NOTIFY_MENU_HIGHLIGHTED);
    record(DE_ID_NOTIFY_MENU_DEHIGHLIGHTED);
    // Stands for the states the application reports when a menu opens. They differ from the built
    // ones on purpose: paste was built disabled and is reported as 0 here, so the check after the
    // popup shows which state won.
    ovxtest::StandIns::get().applicationAnswers[DE_ID_GET_MENU_VALUE] = [&](sDEObject*, void* argument) {
        auto* value = static_cast<DEMenuValueInfo*>(argument);
        value->state = value->item == hiddenA ? DE_MENU_HIDDEN : 0;
        return 1;
    };
    DEProcessMessage(mainWindow, DE_ID_NOTIFY_OWNER_CHANGED, application);
    ASSERT_EQ(DEProcessMessage(mainWindow, DE_ID_SET_WINDOW_MENU, root), 0);
    ASSERT_EQ(widget->menuBar()->actions().size(), 1);
    QMenu* menu = topMenu(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("&Edit"));
    // These action pointers are used until the menu bar is rebuilt near the end of the test, and
    // not after that.
    QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);  // hidden, separator, undo, then the group's two items in place
    EXPECT_EQ(actions[2]->text(), QStringLiteral("&Undo"));
    EXPECT_EQ(actions[2]->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Ctrl+Z"), QKeySequence("Alt+Backspace")}));
    EXPECT_EQ(actions[3]->text(), QStringLiteral("&Copy"));
    // Up to here the state comes from the item's own info, which has DE_MENU_DISABLED. No menu has
    // been opened yet.
    EXPECT_FALSE(actions[4]->isEnabled());

    // Before showing: states from the engine; no separator opens the menu.
    widget->show();
    // popup returns at once, where exec would block until the menu closes.
    menu->popup(QPoint(100, 100));
    ovxtest::pump(50);
    EXPECT_FALSE(actions[0]->isVisible());
    // With the hidden item gone the separator would be the first thing in the menu, so it is
    // hidden as well.
    EXPECT_FALSE(actions[1]->isVisible());
    EXPECT_TRUE(actions[4]->isEnabled());

    // Hover one item, then another, then close: dehighlight before highlight.
    emit menu->hovered(actions[2]);
    emit menu->hovered(actions[3]);
    // Closing must dehighlight the last hovered item, which accounts for the fourth message
    // expected below.
    menu->hide();
    ovxtest::pump(30);
    using M = std::pair<int, sDEObject*>;
    EXPECT_EQ(
        messages,
        (std::vector<M>{M{DE_ID_NOTIFY_MENU_HIGHLIGHTED, undo}, M{DE_ID_NOTIFY_MENU_DEHIGHLIGHTED, undo},
                        M{DE_ID_NOTIFY_MENU_HIGHLIGHTED, copy}, M{DE_ID_NOTIFY_MENU_DEHIGHLIGHTED, copy}}));
    // Dropped so that the next comparison sees the activation alone.
    messages.clear();
    actions[2]->trigger();
    EXPECT_EQ(messages, (std::vector<M>{M{DE_ID_NOTIFY_MENU_ACTIVATED, undo}}));
    // Closed menus leave every item enabled for its shortcut.
    EXPECT_TRUE(actions[4]->isEnabled());

    // A menu that cannot be built leaves no handler.
    sDEObject* broken = item(application, u"", u"Broken");
    // This object gets no entry in the menus table, so its info cannot be read and the build fails
    // two levels below the root.
    sDEObject* noInfo = DECreateObject(DE_ID_MENU, application, nullptr);
    submenus(broken, {noInfo});
    sDEObject* brokenRoot = item(application, u"", u"");
    submenus(brokenRoot, {broken});
    EXPECT_EQ(DEProcessMessage(mainWindow, DE_ID_SET_WINDOW_MENU, brokenRoot), -1);
    // The menu bar set earlier in this test had a handler; the failed build must not leave that
    // one in place either.
    EXPECT_EQ(widget->menuHandler(), nullptr);
}

}  // namespace

}  // namespace application_window_test
