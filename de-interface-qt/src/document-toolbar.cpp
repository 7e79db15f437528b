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

ToolGroup::ToolGroup(DocumentToolBar* bar) : QToolButton(bar), mBar(bar) {
    setCheckable(true);
    // The pop-up is opened here after the button has been held for 200 ms
    // (Qt's own delayed pop-up waits for its style's delay, and blocks).
    mPopup = new QMenu(this);
    mHoldTimer = new QTimer(this);
    mHoldTimer->setSingleShot(true);
    mHoldTimer->setInterval(kHoldDelay);
    connect(mHoldTimer, &QTimer::timeout, this, [this] {
        if (isDown()) delayedOpenPopup();
    });
    connect(this, &QToolButton::clicked, this, &ToolGroup::buttonClicked);
    connect(this, &QToolButton::pressed, this, &ToolGroup::buttonPressed);
    connect(mPopup, &QMenu::triggered, this, &ToolGroup::activateItem);
    connect(mPopup, &QMenu::hovered, this, &ToolGroup::highlighItem);
    mPopup->installEventFilter(this);
}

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

void ToolGroup::highlighItem(QAction* item) {
    if (!item || item == mHighlighted || !mIcons.contains(item)) return;
    mHighlighted = item;
    setIcon(mIcons.value(item));
    emit mBar->toolHighlighted(mBar->toolOf(item));
}

void ToolGroup::activateItem(QAction* item) {
    if (!item || !mIcons.contains(item)) return;
    setIcon(mIcons.value(item));
    setToolTip(stripAmpersands(item->text()));
    mCurrent = item;
    mHighlighted = item;
    mBar->activateGroup(this, item);
}

void ToolGroup::buttonPressed() {
    if (isChecked() && !mPopup->isVisible()) return;  // the held button opens the pop-up
    mHighlighted = nullptr;
    highlighItem(mCurrent);
}

void ToolGroup::buttonClicked() {
    mBar->activateGroup(this, mCurrent);
}

void ToolGroup::mousePressEvent(QMouseEvent* event) {
    // The right button (or Alt) reaches the tool bar's context menu.
    if (event->button() == Qt::RightButton || (event->modifiers() & Qt::AltModifier)) return event->ignore();
    QToolButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && isDown()) mHoldTimer->start();
}

void ToolGroup::mouseReleaseEvent(QMouseEvent* event) {
    mHoldTimer->stop();
    QToolButton::mouseReleaseEvent(event);
}

void ToolGroup::enterEvent(QEnterEvent* event) {
    QMenu* open = mBar->openPopupGroup();
    if (open && open != mPopup) moveOpenPopupTo(this);
    QToolButton::enterEvent(event);
}

void ToolGroup::moveOpenPopupTo(ToolGroup* group) {
    if (QMenu* open = mBar->openPopupGroup()) open->close();
    QTimer::singleShot(1, group, &ToolGroup::delayedOpenPopup);
}

void ToolGroup::delayedOpenPopup() {
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return;
    mHighlighted = nullptr;
    highlighItem(mCurrent);
    setDown(true);
    mPopup->popup(mapToGlobal(QPoint(0, height())));
}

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
            ToolGroup* next = mBar->neighbourGroup(this, key == Qt::Key_Left ? -1 : 1);
            if (next && next != this) moveOpenPopupTo(next);
            return true;
        }
        case QEvent::Hide:
            setDown(false);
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

QList<ToolGroup*> DocumentToolBar::groups() const {
    return findChildren<ToolGroup*>(QString(), Qt::FindDirectChildrenOnly);
}

QList<ToolGroup*> DocumentToolBar::groupsInOrder() const {
    QList<ToolGroup*> all;
    for (QAction* action : actions()) {
        if (auto* group = qobject_cast<ToolGroup*>(widgetForAction(action))) all.append(group);
    }
    return all;
}

ToolGroup* DocumentToolBar::neighbourGroup(ToolGroup* group, int step) const {
    QList<ToolGroup*> all = groupsInOrder();
    int index = static_cast<int>(all.indexOf(group));
    if (index < 0) return nullptr;
    int n = static_cast<int>(all.size());
    return all[((index + step) % n + n) % n];
}

ToolGroup* DocumentToolBar::activeGroup() const {
    for (ToolGroup* group : groups()) {
        if (group->isChecked()) return group;
    }
    return nullptr;
}

void DocumentToolBar::clear() {
    mTools.clear();
    mCurrent = nullptr;
    // Removing an action leaves its group without a parent: the groups and
    // the separators go with the actions the bar made for them (a widget
    // action deletes its group).
    const QList<QAction*> old = actions();
    QToolBar::clear();
    for (QAction* action : old)
        if (action->parent() == this) delete action;
}

bool DocumentToolBar::setToolbar(sDEObject* bar) {
    clear();
    int nToolsets = DEGetAttributeSize(bar, DE_ID_TOOLSETS);
    if (DEQT_FAILS(kSource, nToolsets >= 0)) return false;
    sDEObject* arrow = namedMember(bar, QStringLiteral("popup_arrow_bitmap"));
    sDEObject* separatorTool = namedMember(bar, QStringLiteral("separator_tool"));
    sDEObject* separatorToolset = namedMember(bar, QStringLiteral("separator_toolset"));
    bool added = false;
    bool pendingSeparator = false;
    for (int i = 0; i < nToolsets; ++i) {
        sDEObject* toolset = DEGetAttributeElement(bar, DE_ID_TOOLSETS, i);
        if (DEQT_FAILS(kSource, toolset != 0)) return false;
        if (toolset == separatorToolset) {
            if (added) pendingSeparator = true;
            continue;
        }
        if (pendingSeparator) {
            addSeparator();
            pendingSeparator = false;
        }
        int nTools = DEGetAttributeSize(toolset, DE_ID_TOOLS);
        if (DEQT_FAILS(kSource, nTools >= 0)) return false;
        auto* toolGroup = new ToolGroup(this);
        addWidget(toolGroup);
        added = true;
        for (int j = 0; j < nTools; ++j) {
            sDEObject* tool = DEGetAttributeElement(toolset, DE_ID_TOOLS, j);
            if (!tool) continue;
            if (tool == separatorTool) {
                if (toolGroup->hasItems()) toolGroup->addPendingSeparator();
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
            if (!bitmap) continue;
            QIcon icon = iconSetFromBitmap(bitmap, nTools >= 2 ? arrow : nullptr);
            QString text;
            if (info.text) getStringValue(text, info.text);
            toolGroup->addTool(icon, text, tool);
        }
    }
    return true;
}

void DocumentToolBar::activateGroup(ToolGroup* group, QAction* item) {
    for (ToolGroup* g : groups()) g->setChecked(g == group);
    if (!mTools.contains(item)) mTools.insert(item, nullptr);
    mCurrent = mTools.value(item);
    emit toolActivated(mCurrent);
}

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
    for (int k = 1; k < n; ++k) {
        QAction* candidate = items[((index + step * k) % n + n) % n];
        if (!candidate->isSeparator() && candidate->isEnabled()) {
            group->activateItem(candidate);
            return;
        }
    }
}

}  // namespace deqt
