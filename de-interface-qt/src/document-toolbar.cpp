// The document tool bar and its tool groups.
#include "document-toolbar.h"

#include <ovxinterface/DETools.h>

#include <QApplication>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "ModuleIds.h"
#include "QtUtils.h"

namespace deqt {

namespace {

const DEWChar* const kSource = u"document-toolbar";
constexpr int kHoldDelay = 200;  // ms

}  // namespace

// The bar is both Qt parent and owner of the tool map: items live in this group's pop-up, but the
// tool behind each one is looked up through mBar.
ToolGroup::ToolGroup(DocumentToolBar* bar) : QToolButton(bar), mBar(bar) {
    setCheckable(true);
    // The pop-up is opened here after the button has been held for 200 ms
    // (Qt's own delayed pop-up waits for its style's delay, and blocks).
    mPopup = new QMenu(this);
    mHoldTimer = new QTimer(this);
    mHoldTimer->setSingleShot(true);
    mHoldTimer->setInterval(kHoldDelay);
    // The button may have come up without a release reaching it here, for instance when the
    // pointer was dragged off it, so the timer opens the pop-up only if it is still down.
    connect(mHoldTimer, &QTimer::timeout, this, [this] {
        if (isDown()) delayedOpenPopup();
    });
    connect(this, &QToolButton::clicked, this, &ToolGroup::buttonClicked);
    connect(this, &QToolButton::pressed, this, &ToolGroup::buttonPressed);
    connect(mPopup, &QMenu::triggered, this, &ToolGroup::activateItem);
    connect(mPopup, &QMenu::hovered, this, &ToolGroup::highlighItem);
    // Pointer moves, Left and Right, and the closing of the pop-up are handled in eventFilter,
    // which sees the menu's events before the menu does.
    mPopup->installEventFilter(this);
}

// A requested separator is put in only when another tool follows it, so the pop-up cannot end with
// one. The item must be entered in mIcons and in the bar's map: highlighItem and activateItem
// ignore items without an icon entry.
void ToolGroup::addTool(const QIcon& icon, const QString& text, sDEObject* tool) {
    if (mPendingSeparator) {
        mPopup->addSeparator();
        mPendingSeparator = false;
    }
    QAction* item = mPopup->addAction(text);
    mIcons.insert(item, icon);
    mBar->mapTool(item, tool);
    if (!mCurrent) {
        // The group shows its first tool; building the bar highlights no
        // tool in the document (each would show its help for a moment).
        mCurrent = item;
        mHighlighted = item;
        setIcon(icon);
        setToolTip(stripAmpersands(text));
    }
}

// Relabels the existing actions instead of making new ones. Separators are passed over without
// advancing i, so a pop-up holding item, separator, item takes tools[0] and tools[1]. Clearing
// mCurrent first makes the first item the shown one again.
void ToolGroup::retakeTools(const QList<PlannedTool>& tools) {
    mIcons.clear();
    mCurrent = nullptr;
    mHighlighted = nullptr;
    qsizetype i = 0;
    for (QAction* item : mPopup->actions()) {
        if (item->isSeparator() || i >= tools.size()) continue;
        const PlannedTool& tool = tools[i++];
        item->setText(tool.text);
        mIcons.insert(item, tool.icon);
        mBar->mapTool(item, tool.tool);
        if (!mCurrent) {
            mCurrent = item;
            mHighlighted = item;
            setIcon(tool.icon);
            setToolTip(stripAmpersands(tool.text));
        }
    }
    // No group is active after a retake, just as after a build.
    setChecked(false);
}

// Does nothing for the item already highlighted, so callers that need the signal again clear
// mHighlighted first. Separators are not in mIcons and are ignored too.
void ToolGroup::highlighItem(QAction* item) {
    if (!item || item == mHighlighted || !mIcons.contains(item)) return;
    mHighlighted = item;
    setIcon(mIcons.value(item));
    emit mBar->toolHighlighted(mBar->toolOf(item));
}

// Sets mHighlighted directly, so no toolHighlighted is sent here; the bar announces the choice
// with toolActivated. The group's own state is updated before that signal goes out, so its
// receivers see the new current item.
void ToolGroup::activateItem(QAction* item) {
    if (!item || !mIcons.contains(item)) return;
    setIcon(mIcons.value(item));
    setToolTip(stripAmpersands(item->text()));
    mCurrent = item;
    mHighlighted = item;
    mBar->activateGroup(this, item);
}

// Clearing mHighlighted makes highlighItem announce the current tool even when its icon is already
// showing.
void ToolGroup::buttonPressed() {
    if (isChecked() && !mPopup->isVisible()) return;  // the held button opens the pop-up
    mHighlighted = nullptr;
    highlighItem(mCurrent);
}

// Qt toggles a checkable button before it sends clicked, so a click on the active group has just
// unchecked it; activateGroup checks it again.
void ToolGroup::buttonClicked() {
    mBar->activateGroup(this, mCurrent);
}

void ToolGroup::mousePressEvent(QMouseEvent* event) {
    // The right button (or Alt) reaches the tool bar's context menu.
    if (event->button() == Qt::RightButton || (event->modifiers() & Qt::AltModifier)) return event->ignore();
    QToolButton::mousePressEvent(event);
    // The base class decides whether the press takes the button down, so it has to run before
    // isDown is asked.
    if (event->button() == Qt::LeftButton && isDown()) mHoldTimer->start();
}

void ToolGroup::mouseReleaseEvent(QMouseEvent* event) {
    // A release within the 200 ms is a plain click and must not open the pop-up afterwards.
    mHoldTimer->stop();
    QToolButton::mouseReleaseEvent(event);
}

void ToolGroup::enterEvent(QEnterEvent* event) {
    QMenu* open = mBar->openPopupGroup();
    if (open && open != mPopup) moveOpenPopupTo(this);
    QToolButton::enterEvent(event);
}

// The open pop-up is closed first because delayedOpenPopup gives up while any pop-up is active.
// The new one opens from a timer, once the current event has been handled; with the group as
// context, the call is dropped if the group is destroyed meanwhile.
void ToolGroup::moveOpenPopupTo(ToolGroup* group) {
    if (QMenu* open = mBar->openPopupGroup()) open->close();
    QTimer::singleShot(1, group, &ToolGroup::delayedOpenPopup);
}

void ToolGroup::delayedOpenPopup() {
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return;
    mHighlighted = nullptr;
    highlighItem(mCurrent);
    // The button is drawn pressed while its pop-up is open; the Hide case in eventFilter lets it
    // up again.
    setDown(true);
    mPopup->popup(mapToGlobal(QPoint(0, height())));
}

// Returning true keeps an event from the menu. That is done only where the pop-up moves to another
// group and for Left and Right, which the menu would otherwise interpret itself.
bool ToolGroup::eventFilter(QObject* watched, QEvent* event) {
    if (watched != mPopup) return QToolButton::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseMove: {
            // The open pop-up holds the pointer, so the other buttons of the
            // bar see no enter event: the pointer over one of them moves the
            // pop-up there.
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if (mPopup->geometry().contains(global)) break;
            for (ToolGroup* group : mBar->groups()) {
                if (group == this || !group->isVisible()) continue;
                if (group->rect().contains(group->mapFromGlobal(global))) {
                    moveOpenPopupTo(group);
                    return true;
                }
            }
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Left && key != Qt::Key_Right) break;
            // The row wraps around, so with a single group the neighbour is this group itself; the
            // pop-up then stays open and the key is still swallowed.
            ToolGroup* next = mBar->neighbourGroup(this, key == Qt::Key_Left ? -1 : 1);
            if (next && next != this) moveOpenPopupTo(next);
            return true;
        }
        case QEvent::Hide:
            setDown(false);
            // Hovering may have left another item's icon on the button, so the current one is put
            // back. That announces this group's tool, which need not be the active one, so the
            // bar's current tool is announced last.
            mHighlighted = nullptr;
            highlighItem(mCurrent);
            emit mBar->toolHighlighted(mBar->currentTool());
            break;
        default:
            break;
    }
    return QToolButton::eventFilter(watched, event);
}

DocumentToolBar::DocumentToolBar(QWidget* parent) : QToolBar(QString(), parent) {
    setMovable(false);
    setContentsMargins(0, 0, 0, 0);
}

// Finds the groups by parentage, in the order of the child list; code that depends on the position
// on the bar uses groupsInOrder.
QList<ToolGroup*> DocumentToolBar::groups() const {
    return findChildren<ToolGroup*>(QString(), Qt::FindDirectChildrenOnly);
}

QList<ToolGroup*> DocumentToolBar::groupsInOrder() const {
    QList<ToolGroup*> all;
    for (QAction* action : actions()) {
        // Separators also have widgets on the bar; the cast leaves them out.
        if (auto* group = qobject_cast<ToolGroup*>(widgetForAction(action))) all.append(group);
    }
    return all;
}

ToolGroup* DocumentToolBar::neighbourGroup(ToolGroup* group, int step) const {
    QList<ToolGroup*> all = groupsInOrder();
    int index = static_cast<int>(all.indexOf(group));
    if (index < 0) return nullptr;
    int n = static_cast<int>(all.size());
    // The % operator keeps the sign of its left side, so n is added before the second one. With
    // three groups, index 0 and step -1: -1 % 3 is -1, plus 3 is 2, the last group.
    return all[((index + step) % n + n) % n];
}

ToolGroup* DocumentToolBar::activeGroup() const {
    for (ToolGroup* group : groups()) {
        if (group->isChecked()) return group;
    }
    return nullptr;
}

void DocumentToolBar::clear() {
    // The keys are pop-up items that are destroyed along with their groups below, so the map must
    // not outlive them.
    mTools.clear();
    mCurrent = nullptr;
    mShape.clear();
    // Removing an action leaves its group without a parent: the groups and
    // the separators go with the actions the bar made for them (a widget
    // action deletes its group).
    const QList<QAction*> old = actions();
    QToolBar::clear();
    for (QAction* action : old)
        if (action->parent() == this) delete action;
}

// Fills the plan as it reads, so after a failure it still holds the groups read so far, the last
// one possibly with only some of its tools.
bool DocumentToolBar::planGroups(sDEObject* bar, QList<PlannedGroup>& groups) {
    int nToolsets = DEGetAttributeSize(bar, DE_ID_TOOLSETS);
    if (DEQT_FAILS(kSource, nToolsets >= 0)) return false;
    sDEObject* arrow = namedMember(bar, QStringLiteral("popup_arrow_bitmap"));
    sDEObject* separatorTool = namedMember(bar, QStringLiteral("separator_tool"));
    sDEObject* separatorToolset = namedMember(bar, QStringLiteral("separator_toolset"));
    bool pendingSeparator = false;
    for (int i = 0; i < nToolsets; ++i) {
        sDEObject* toolset = DEGetAttributeElement(bar, DE_ID_TOOLSETS, i);
        if (DEQT_FAILS(kSource, toolset != 0)) return false;
        if (toolset == separatorToolset) {
            // A separator is only remembered until the next group. Those at the start are dropped,
            // several in a row become one, and one at the end never appears. Separator tools
            // inside a set are treated the same way.
            if (!groups.isEmpty()) pendingSeparator = true;
            continue;
        }
        int nTools = DEGetAttributeSize(toolset, DE_ID_TOOLS);
        if (DEQT_FAILS(kSource, nTools >= 0)) return false;
        // The reference stays valid because nothing is appended to the plan until this set has
        // been read.
        PlannedGroup& group = groups.emplace_back();
        group.separatorBefore = pendingSeparator;
        pendingSeparator = false;
        bool pendingItemSeparator = false;
        for (int j = 0; j < nTools; ++j) {
            sDEObject* tool = DEGetAttributeElement(toolset, DE_ID_TOOLS, j);
            if (!tool) continue;
            if (tool == separatorTool) {
                if (!group.tools.isEmpty()) pendingItemSeparator = true;
                continue;
            }
            DEToolInfo info{};
            int status = DEProcessMessage(tool, DE_ID_GET_TOOL_INFO, &info);
            if (DEQT_FAILS(kSource, status >= 0)) return false;
            sDEObject* bitmap = info.bitmap;
            if (!bitmap) {
                bitmap = namedMember(tool, QStringLiteral("default_tool_bitmap"));
                if (bitmap) writeConsole(DEDebug, QStringLiteral("DocumentWindow::setToolbar() : ASSIGN DEFAULT BITMAP"));
            }
            // A tool without a picture is left out, but a separator waiting before it is kept for
            // the next tool that has one.
            if (!bitmap) continue;
            QString text;
            if (info.text) getStringValue(text, info.text);
            // The arrow is passed on only for sets of two or more elements; nTools counts every
            // element, separators included.
            group.tools.append(PlannedTool{tool, iconSetFromBitmap(bitmap, nTools >= 2 ? arrow : nullptr), text,
                                           pendingItemSeparator});
            pendingItemSeparator = false;
        }
    }
    return true;
}

// Three tools with a separator before the third, then a bar separator and a set of one tool, give
// [tt-t]|[t]. Texts, icons and tools are not part of the shape. An empty plan gives an empty
// string, which setToolbar takes as nothing to reuse.
QString DocumentToolBar::shapeOf(const QList<PlannedGroup>& groups) {
    QString shape;
    for (const PlannedGroup& group : groups) {
        if (group.separatorBefore) shape += QLatin1Char('|');
        shape += QLatin1Char('[');
        for (const PlannedTool& tool : group.tools) shape += QLatin1String(tool.separatorBefore ? "-t" : "t");
        shape += QLatin1Char(']');
    }
    return shape;
}

void DocumentToolBar::build(const QList<PlannedGroup>& groups) {
    clear();
    for (const PlannedGroup& planned : groups) {
        if (planned.separatorBefore) addSeparator();
        auto* group = new ToolGroup(this);
        addWidget(group);
        for (const PlannedTool& tool : planned.tools) {
            if (tool.separatorBefore) group->addPendingSeparator();
            group->addTool(tool.icon, tool.text, tool.tool);
        }
    }
    // Set last, since clear empties it at the start.
    mShape = shapeOf(groups);
}

// The items stay the same keys, but the map is emptied so that no old tool remains behind them;
// retakeTools enters the new ones.
void DocumentToolBar::retake(const QList<PlannedGroup>& planned) {
    mTools.clear();
    mCurrent = nullptr;
    const QList<ToolGroup*> built = groupsInOrder();
    for (qsizetype i = 0; i < built.size() && i < planned.size(); ++i) built[i]->retakeTools(planned[i].tools);
}

// Whichever way the bar is filled, no group is checked and currentTool is null afterwards, and
// toolActivated is not sent.
bool DocumentToolBar::setToolbar(sDEObject* bar) {
    // What is read before a failure is shown, as far as it goes.
    QList<PlannedGroup> groups;
    const bool complete = planGroups(bar, groups);
    // The same groups with the same numbers of tools and separators (as
    // after a language change): the widgets stay and take the new texts,
    // icons and tools, which spares rebuilding and laying out every group.
    if (!mShape.isEmpty() && shapeOf(groups) == mShape && groupsInOrder().size() == groups.size())
        retake(groups);
    else
        build(groups);
    const QSize side = pictureSize(groups);
    if (side.isValid()) {
        setIconSize(side);
        for (ToolGroup* group : this->groups()) group->setIconSize(side);
    }
    return complete;
}

// Width and height grow separately: pictures of 32x16 and 16x24 give 32x24.
QSize DocumentToolBar::pictureSize(const QList<PlannedGroup>& groups) {
    // The tools' own pictures (the set the preferences chose) decide the
    // size of the buttons; Qt's style would scale them all to its own.
    QSize side;
    for (const PlannedGroup& group : groups)
        for (const PlannedTool& tool : group.tools)
            for (const QSize& size : tool.icon.availableSizes()) side = side.expandedTo(size);
    return side;
}

// Keeps at most one group checked, and sends toolActivated even if the tool was already current.
// The item is null for a group without tools, which makes the current tool null.
void DocumentToolBar::activateGroup(ToolGroup* group, QAction* item) {
    for (ToolGroup* g : groups()) g->setChecked(g == group);
    if (!mTools.contains(item)) mTools.insert(item, nullptr);
    mCurrent = mTools.value(item);
    emit toolActivated(mCurrent);
}

// Looks the tool up backwards in the map and goes through the group, so that its icon and tooltip
// change as well. A tool that is not on the bar changes nothing; if several items stand for the
// same tool, the hash order decides which is taken.
void DocumentToolBar::activateTool(sDEObject* tool) {
    for (auto it = mTools.begin(); it != mTools.end(); ++it) {
        if (it.value() != tool || !it.key()) continue;
        for (ToolGroup* group : groups()) {
            if (group->popup()->actions().contains(it.key())) {
                group->activateItem(it.key());
                return;
            }
        }
    }
}

QMenu* DocumentToolBar::openPopupGroup() const {
    for (ToolGroup* group : groups()) {
        if (group->popup()->isVisible()) return group->popup();
    }
    return nullptr;
}

bool DocumentToolBar::selectByArrowKey(int key) {
    switch (key) {
        case Qt::Key_Left:
            selectPreviousGroup();
            return true;
        case Qt::Key_Right:
            selectNextGroup();
            return true;
        case Qt::Key_Up:
            selectPreviousTool();
            return true;
        case Qt::Key_Down:
            selectNextTool();
            return true;
        default:
            return false;
    }
}

void DocumentToolBar::selectGroup(int step) {
    QList<ToolGroup*> all = groupsInOrder();
    if (all.isEmpty()) return;
    int index = static_cast<int>(all.indexOf(activeGroup()));
    int n = static_cast<int>(all.size());
    // With no active group, either direction starts at the first one. The group then comes back
    // with the tool it last had.
    int next = index < 0 ? 0 : ((index + step) % n + n) % n;
    ToolGroup* group = all[next];
    activateGroup(group, group->currentItem());
}

void DocumentToolBar::selectTool(int step) {
    ToolGroup* group = activeGroup();
    if (!group) return;
    QList<QAction*> items = group->popup()->actions();
    int index = static_cast<int>(items.indexOf(group->currentItem()));
    if (index < 0) return;
    int n = static_cast<int>(items.size());
    // Tries each other item once, in the direction of step, and stops before coming back to the
    // current one. With items A, separator, B, C and A current, step 1 skips the separator and
    // takes B, while step -1 wraps to index 3 and takes C.
    for (int k = 1; k < n; ++k) {
        QAction* candidate = items[((index + step * k) % n + n) % n];
        if (!candidate->isSeparator() && candidate->isEnabled()) {
            group->activateItem(candidate);
            return;
        }
    }
}

}  // namespace deqt
