// The document tool bar built from engine tool bars, tool sets and tools.
#include "document-toolbar.h"

#include <ovxinterface/DETools.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <map>
#include <utility>

#include "SpyDocument.h"
#include "document-rendering-area.h"
#include "document-window.h"

namespace document_toolbar_test {

namespace {

std::map<sDEObject*, DEToolInfo>& toolInfos() {
    static std::map<sDEObject*, DEToolInfo> infos;
    return infos;
}

int toolProc(sDEObject* o, int message, void* argument) {
    if (message == DE_ID_QUERY_ACCEPT_MEMBER) return 1;
    if (message == DE_ID_GET_TOOL_INFO) {
        *static_cast<DEToolInfo*>(argument) = toolInfos()[o];
        return 1;
    }
    return object_proc(o, message, argument);
}

class ToolbarTest : public ovxtest::QtShellTest {
protected:
    void SetUp() override {
        QtShellTest::SetUp();
        toolInfos().clear();
        ASSERT_EQ(DERegisterClass(DE_ID_TOOLBAR, DE_ID_OBJECT, 0, ovxtest::containerProc), 1);
        ASSERT_EQ(DERegisterClass(DE_ID_TOOLSET, DE_ID_OBJECT, 0, ovxtest::containerProc), 1);
        ASSERT_EQ(DERegisterClass(DE_ID_TOOL, DE_ID_OBJECT, 0, toolProc), 1);
        bar = DECreateObject(DE_ID_TOOLBAR, application, nullptr);
        separatorSet = DECreateObject(DE_ID_TOOLSET, bar, nullptr);
        name(separatorSet, u"separator_toolset");
        separatorTool = DECreateObject(DE_ID_TOOL, bar, nullptr);
        name(separatorTool, u"separator_tool");
        addBitmap(bar, u"popup_arrow_bitmap", 4, 4, 255, 0, 0);
    }
    sDEObject* tool(const std::u16string& text, bool withBitmap = true) {
        sDEObject* t = DECreateObject(DE_ID_TOOL, bar, nullptr);
        DEToolInfo info{};
        info.text = addString(t, u"", text);
        if (withBitmap) info.bitmap = addBitmap(t, u"", 4, 4, 0, 0, 255);
        toolInfos()[t] = info;
        return t;
    }
    sDEObject* toolset(std::vector<sDEObject*> tools) {
        sDEObject* s = DECreateObject(DE_ID_TOOLSET, bar, nullptr);
        DESetAttribute(s, DE_ID_TOOLS, static_cast<int>(tools.size()), tools.data());
        return s;
    }
    void toolsets(std::vector<sDEObject*> sets) {
        DESetAttribute(bar, DE_ID_TOOLSETS, static_cast<int>(sets.size()), sets.data());
    }
    static QColor iconColour(const QIcon& icon) { return QColor(icon.pixmap(4, 4).toImage().pixel(1, 1)); }
    // The tool bar of `bar` in a shown window; null when it refuses the bar.
    deqt::DocumentToolBar* shownToolBar(QMainWindow& window) {
        auto* toolbar = new deqt::DocumentToolBar(&window);
        window.addToolBar(toolbar);
        if (!toolbar->setToolbar(bar)) return nullptr;
        window.show();
        ovxtest::pump(50);
        return toolbar;
    }

    sDEObject* bar = nullptr;
    sDEObject* separatorSet = nullptr;
    sDEObject* separatorTool = nullptr;
};

TEST_F(ToolbarTest, SeparatorsAndThePopupArrowFollowTheToolSets) {
    sDEObject* a = tool(u"&Arrow");
    sDEObject* b1 = tool(u"Point");
    sDEObject* b2 = tool(u"Line");
    sDEObject* c = tool(u"Nothing to show", false);
    sDEObject* setA = toolset({a});
    sDEObject* setB = toolset({b1, separatorTool, b2});
    sDEObject* setC = toolset({c});
    toolsets({separatorSet, setA, separatorSet, separatorSet, setB, setC});

    deqt::DocumentToolBar toolbar(nullptr);
    ASSERT_TRUE(toolbar.setToolbar(bar));
    QList<QAction*> actions = toolbar.actions();
    ASSERT_EQ(actions.size(), 4);  // group, separator, group, group
    EXPECT_FALSE(actions[0]->isSeparator());
    EXPECT_TRUE(actions[1]->isSeparator());
    QList<deqt::ToolGroup*> groups;
    for (QAction* action : actions) {
        if (auto* g = qobject_cast<deqt::ToolGroup*>(toolbar.widgetForAction(action))) groups.append(g);
    }
    ASSERT_EQ(groups.size(), 3);
    // One tool: its own icon; several (separators count): the arrow over it.
    EXPECT_EQ(iconColour(groups[0]->icon()), QColor(0, 0, 255));
    EXPECT_EQ(iconColour(groups[1]->icon()), QColor(255, 0, 0));
    EXPECT_EQ(groups[0]->toolTip(), QStringLiteral("Arrow"));
    QList<QAction*> items = groups[1]->popup()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[1]->isSeparator());
    // A group whose tools all lack a bitmap is there, empty.
    EXPECT_TRUE(groups[2]->popup()->actions().isEmpty());

    std::vector<void*> activated;
    QObject::connect(&toolbar, &deqt::DocumentToolBar::toolActivated,
                     [&activated](void* t) { activated.push_back(t); });
    groups[1]->click();
    ASSERT_EQ(activated.size(), 1u);
    EXPECT_EQ(activated[0], b1);
    EXPECT_TRUE(groups[1]->isChecked());
    EXPECT_FALSE(groups[0]->isChecked());
    toolbar.selectNextTool();  // skips the separator
    EXPECT_EQ(toolbar.currentTool(), b2);
    toolbar.selectNextTool();  // wraps
    EXPECT_EQ(toolbar.currentTool(), b1);
    toolbar.activateTool(a);
    EXPECT_EQ(toolbar.currentTool(), a);
    EXPECT_TRUE(groups[0]->isChecked());
    toolbar.selectPreviousGroup();  // wraps to the last group
    EXPECT_TRUE(groups[2]->isChecked());

    // Set again with tool sets of the same shape (as a new language sets
    // it), the bar keeps its groups and pop-ups and takes the new texts,
    // icons and tools: each group shows its first tool again, none is
    // checked, no tool is current and none is highlighted.
    sDEObject* d = tool(u"&Plane");
    toolInfos()[d].bitmap = addBitmap(d, u"", 4, 4, 0, 255, 0);
    DESetAttribute(setA, DE_ID_TOOLS, 1, &d);
    toolInfos()[b1].text = addString(b1, u"", u"Punkt");
    toolbar.activateTool(b2);
    int highlighted = 0;
    QObject::connect(&toolbar, &deqt::DocumentToolBar::toolHighlighted, [&highlighted](void*) { ++highlighted; });
    ASSERT_TRUE(toolbar.setToolbar(bar));
    EXPECT_EQ(highlighted, 0);
    EXPECT_EQ(toolbar.actions(), actions);
    EXPECT_EQ(toolbar.currentTool(), nullptr);
    for (deqt::ToolGroup* g : groups) EXPECT_FALSE(g->isChecked());
    EXPECT_EQ(groups[0]->toolTip(), QStringLiteral("Plane"));
    EXPECT_EQ(groups[1]->toolTip(), QStringLiteral("Punkt"));
    EXPECT_EQ(groups[1]->currentItem(), items[0]);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Punkt"));
    EXPECT_EQ(items[2]->text(), QStringLiteral("Line"));
    EXPECT_EQ(toolbar.toolOf(groups[0]->popup()->actions().value(0)), d);
    EXPECT_EQ(toolbar.toolOf(items[0]), b1);
    EXPECT_EQ(iconColour(groups[0]->icon()), QColor(0, 255, 0));
    toolbar.activateTool(d);
    EXPECT_EQ(toolbar.currentTool(), d);
    EXPECT_TRUE(groups[0]->isChecked());

    // Another shape (a tool more) builds the bar anew: the old groups, their
    // pop-ups and the old separators are gone, none left behind as a hidden
    // window of its own.
    QList<QPointer<QObject>> old;
    for (QAction* action : actions) old.append(action);
    for (deqt::ToolGroup* g : groups) old.append(g), old.append(g->popup());
    sDEObject* widerB[] = {b1, separatorTool, b2, tool(u"Circle")};
    DESetAttribute(setB, DE_ID_TOOLS, 4, widerB);
    ASSERT_TRUE(toolbar.setToolbar(bar));
    EXPECT_EQ(highlighted, 0);
    EXPECT_EQ(toolbar.actions().size(), 4);
    for (const QPointer<QObject>& o : old) EXPECT_TRUE(o.isNull());
    for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<deqt::ToolGroup*>(top), nullptr);
}

// The buttons show the tools' pictures at their own size, so that the
// picture size chosen in the preferences (a 32 or a 48 pixel set) shows; a
// reload with the other set (the same groups) follows it.
TEST_F(ToolbarTest, TheButtonsShowThePicturesAtTheirOwnSize) {
    deqt::DocumentToolBar toolbar(nullptr);
    for (int side : {48, 32, 48}) {
        SCOPED_TRACE(side);
        sDEObject* a = tool(u"Arrow");
        sDEObject* b = tool(u"Point");
        sDEObject* c = tool(u"Line");
        for (sDEObject* t : {a, b, c}) toolInfos()[t].bitmap = addBitmap(t, u"", side, side, 0, 0, 255);
        toolsets({toolset({a}), toolset({b, c})});
        ASSERT_TRUE(toolbar.setToolbar(bar));
        EXPECT_EQ(toolbar.iconSize(), QSize(side, side));
        for (deqt::ToolGroup* group : toolbar.groups()) EXPECT_EQ(group->iconSize(), QSize(side, side));
    }
}

TEST_F(ToolbarTest, AnOpenPopupFollowsThePointerAndTheArrowKeysToTheNeighbouringGroups) {
    sDEObject* a1 = tool(u"Arrow");
    sDEObject* b1 = tool(u"Point");
    sDEObject* c1 = tool(u"Line");
    toolsets(
        {toolset({a1, tool(u"Text")}), toolset({b1, tool(u"Midpoint")}), toolset({c1, tool(u"Segment")})});
    QMainWindow window;
    deqt::DocumentToolBar* toolbar = shownToolBar(window);
    ASSERT_NE(toolbar, nullptr);
    QList<deqt::ToolGroup*> groups = toolbar->groupsInOrder();
    ASSERT_EQ(groups.size(), 3);
    std::vector<void*> activated;
    QObject::connect(toolbar, &deqt::DocumentToolBar::toolActivated,
                     [&activated](void* t) { activated.push_back(t); });
    auto openGroup = [&]() -> int {
        QMenu* open = toolbar->openPopupGroup();
        for (int i = 0; i < groups.size(); ++i)
            if (groups[i]->popup() == open) return i;
        return -1;
    };

    QMetaObject::invokeMethod(groups[0], "delayedOpenPopup");
    ovxtest::pump(50);
    ASSERT_EQ(openGroup(), 0);
    EXPECT_TRUE(groups[0]->isDown());
    // The pointer, held by the pop-up, reaches the next button.
    const QPoint over = groups[1]->mapToGlobal(groups[1]->rect().center());
    QMenu* popup = groups[0]->popup();
    QMouseEvent move(QEvent::MouseMove, QPointF(popup->mapFromGlobal(over)), QPointF(over), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(popup, &move);
    ovxtest::pump(50);
    EXPECT_EQ(openGroup(), 1);
    EXPECT_FALSE(groups[0]->isDown());
    EXPECT_TRUE(groups[1]->isDown());
    // Right and Left move it on, around the row.
    struct Step {
        int key;
        int opens;
    };
    for (const Step& step : {Step{Qt::Key_Right, 2}, Step{Qt::Key_Right, 0}, Step{Qt::Key_Left, 2}}) {
        QMenu* current = toolbar->openPopupGroup();
        ASSERT_NE(current, nullptr);
        QKeyEvent key(QEvent::KeyPress, step.key, Qt::NoModifier);
        QApplication::sendEvent(current, &key);
        ovxtest::pump(50);
        EXPECT_EQ(openGroup(), step.opens) << step.key;
    }
    // Entering another button while a pop-up is open moves it there too.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(groups[1]->mapToGlobal(QPoint(2, 2))));
    QApplication::sendEvent(groups[1], &enter);
    ovxtest::pump(50);
    EXPECT_EQ(openGroup(), 1);
    // None of this chose a tool.
    EXPECT_TRUE(activated.empty());
    toolbar->openPopupGroup()->close();
    ovxtest::pump(20);
    EXPECT_EQ(openGroup(), -1);
    // Without an open pop-up, entering a button opens nothing.
    QApplication::sendEvent(groups[2], &enter);
    ovxtest::pump(50);
    EXPECT_EQ(openGroup(), -1);

    // A pop-up opened by holding the button down follows the pointer too.
    const QPoint pressAt = groups[0]->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pressAt), QPointF(groups[0]->mapToGlobal(pressAt)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    int openWhileHeld = -2;
    QTimer::singleShot(1000, [&] {
        openWhileHeld = openGroup();
        QMenu* held = groups[0]->popup();
        QMouseEvent moveOver(QEvent::MouseMove, QPointF(held->mapFromGlobal(over)), QPointF(over),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(held, &moveOver);
    });
    QApplication::sendEvent(groups[0], &press);
    ovxtest::pump(1300);
    EXPECT_EQ(openWhileHeld, 0);
    EXPECT_EQ(openGroup(), 1);
    EXPECT_TRUE(activated.empty());
    if (QMenu* open = toolbar->openPopupGroup()) open->close();
    ovxtest::pump(20);
}

TEST_F(ToolbarTest, AHeldButtonOpensItsPopupAfter200MsAndAClickChoosesItsTool) {
    sDEObject* a1 = tool(u"Arrow");
    toolsets({toolset({a1, tool(u"Text")})});
    QMainWindow window;
    deqt::DocumentToolBar* toolbar = shownToolBar(window);
    ASSERT_NE(toolbar, nullptr);
    deqt::ToolGroup* group = toolbar->groupsInOrder().value(0);
    ASSERT_NE(group, nullptr);
    std::vector<void*> activated;
    QObject::connect(toolbar, &deqt::DocumentToolBar::toolActivated,
                     [&activated](void* t) { activated.push_back(t); });
    const QPoint at = group->rect().center();
    const auto mouse = [&](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(group->mapToGlobal(at)), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(group, &event);
    };
    // A click: no pop-up, the group's tool is chosen.
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    ovxtest::pump(50);
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    ovxtest::pump(300);
    EXPECT_EQ(toolbar->openPopupGroup(), nullptr);
    EXPECT_EQ(activated, (std::vector<void*>{a1}));
    // Held: the pop-up is open well before Qt's own delay (600 ms), and nothing is chosen.
    activated.clear();
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    ovxtest::pump(350);
    EXPECT_EQ(toolbar->openPopupGroup(), group->popup());
    EXPECT_TRUE(activated.empty());
    if (QMenu* open = toolbar->openPopupGroup()) open->close();
    ovxtest::pump(20);
}

TEST_F(ToolbarTest, TheDocumentWindowCarriesTheToolBarAndActivatesItsTools) {
    sDEObject* document = ovxtest::createSpyDocument(application);
    sDEObject* a = tool(u"Arrow");
    sDEObject* b = tool(u"Point");
    toolsets({toolset({a}), toolset({b})});
    sDEObject* window = DECreateObject(DE_ID_DOCUMENT_WINDOW, document, nullptr);
    auto* w = *static_cast<deqt::DocumentWindow**>(DEGetRep(window, DE_ID_DOCUMENT_WINDOW));
    ASSERT_EQ(DEProcessMessage(window, DE_ID_SET_WINDOW_TOOLBAR, bar), 0);
    ASSERT_NE(w->toolbar(), nullptr);
    ASSERT_EQ(w->toolbar()->groups().size(), 2);
    ASSERT_EQ(w->toolbar()->groups()[1]->popup()->actions().size(), 1);
    ovxtest::SpyDocument::get().otherMessages.clear();
    EXPECT_EQ(DEProcessMessage(window, DE_ID_ACTIVATE_TOOL, b), 0);
    EXPECT_EQ(w->toolbar()->currentTool(), b);
    auto& messages = ovxtest::SpyDocument::get().otherMessages;
    EXPECT_NE(std::find(messages.begin(), messages.end(), DE_ID_NOTIFY_TOOL_ACTIVATED), messages.end());
    EXPECT_EQ(DEProcessMessage(window, DE_ID_SET_WINDOW_TOOLBAR, nullptr), 0);
    EXPECT_EQ(w->toolbar(), nullptr);
}

// A right click on the tool bar, on a group or beside the groups, opens the
// document's tool bar menu (full or own bar, customize) where it was made,
// and no menu of Qt's own (one of whose items, without text, hid the bar).
TEST_F(ToolbarTest, ARightClickOnTheBarOpensTheDocumentsToolBarMenu) {
    sDEObject* document = ovxtest::createSpyDocument(application);
    sDEObject* menu = DECreateObject(DE_ID_MENU, application, nullptr);
    name(menu, u"toolbar_context_menu");
    toolsets({toolset({tool(u"Arrow")}), toolset({tool(u"Point")})});
    sDEObject* window = DECreateObject(DE_ID_DOCUMENT_WINDOW, document, nullptr);
    auto* w = *static_cast<deqt::DocumentWindow**>(DEGetRep(window, DE_ID_DOCUMENT_WINDOW));
    ASSERT_EQ(DEProcessMessage(window, DE_ID_SET_WINDOW_TOOLBAR, bar), 0);
    w->resize(600, 400);
    w->show();
    ovxtest::pump(50);
    deqt::DocumentToolBar* toolbar = w->toolbar();
    ASSERT_NE(toolbar, nullptr);
    auto& popups = ovxtest::SpyDocument::get().popups;
    popups.clear();
    deqt::ToolGroup* group = toolbar->groups()[1];
    const QPoint onGroup = group->rect().center();
    const QPoint besideGroups(toolbar->width() - 5, toolbar->height() / 2);
    for (const auto& [widget, at] : {std::pair<QWidget*, QPoint>{group, onGroup}, {toolbar, besideGroups}}) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
        EXPECT_TRUE(event.isAccepted());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
    ASSERT_EQ(popups.size(), 2u);
    for (const DEPopupContextMenuInfo& popup : popups) EXPECT_EQ(popup.menu, menu);
    // The menu is asked for where the click was, in workspace pixels.
    const QPoint area = w->area()->mapFromGlobal(group->mapToGlobal(onGroup));
    const QPoint workspace = area - w->area()->mapToArea(QPoint(0, 0));
    EXPECT_EQ(QPoint(popups[0].x, popups[0].y), workspace);
}

}  // namespace

}  // namespace document_toolbar_test
