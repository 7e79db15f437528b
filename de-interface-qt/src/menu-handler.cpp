// The menu handler.
#include "menu-handler.h"

#include <ovxinterface/DEMenus.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>

#include "ModuleIds.h"
#include "QtUtils.h"
#include "color-picker.h"
#include "interface-qt-Main.h"

namespace deqt {

namespace {

// Builds Qt actions and popups recursively from an engine menu tree and sends what the user does
// with them back to the application object as engine messages. A create function makes the handler
// and calls addMenu, which records the engine item of an action in mItems; the slots later look
// actions up there to report highlights and activations. Item states are asked of the engine again
// when a menu opens, and a menu bar's actions are enabled once its menus have closed, so that
// shortcuts work. Activation, a new highlight and hiding go through dehighlight first, so the
// engine hears the end of one highlight before the next event.
const DEWChar* const kSource = u"menu-handler";

// A name without a positive index matches nothing, so an object whose own id is 0 is not taken for
// it.
bool isNamed(sDEObject* object, const char16_t* name) {
    int id = DEGetStringIndex(name, 0);
    return id > 0 && DEGetID(object) == id;
}

}  // namespace

MenuHandler::MenuHandler(QObject* parent) : QObject(parent) {
    mUpdateTimer = new QTimer(this);
    mUpdateTimer->setSingleShot(true);
    connect(mUpdateTimer, &QTimer::timeout, this, &MenuHandler::updateTimerTimeout);
}

// A menu bar handler's popups have no parent, so they are freed here; those of a context menu are
// children of mPopup and may be gone already, which the QPointer shows. Deletion is deferred
// because a menu may still be on the call stack.
MenuHandler::~MenuHandler() {
    mItems.clear();
    for (const QPointer<QMenu>& menu : mMenus) {
        if (menu) menu->deleteLater();
    }
    mMenus.clear();
}

void MenuHandler::retire() {
    // With no application the activation and highlight slots return at once, and a pending
    // highlight is dropped without a message.
    mApplication = nullptr;
    mHighlighted = nullptr;
    QWidget* window = mMenuBar ? mMenuBar->window() : nullptr;
    for (auto it = mItems.begin(); it != mItems.end(); ++it) {
        // Undoes the window->addAction of addMenu. Clearing the shortcuts as well keeps them from
        // being ambiguous with the same keys of a new handler.
        if (window) window->removeAction(it.key());
        it.key()->setShortcuts({});
    }
    if (mMenuBar) disconnect(mMenuBar, nullptr, this, nullptr);
}

void MenuHandler::connectMenu(QMenu* menu) {
    connect(menu, &QMenu::triggered, this, &MenuHandler::menuActivated);
    connect(menu, &QMenu::hovered, this, &MenuHandler::menuHighlighted);
    connect(menu, &QMenu::aboutToShow, this, &MenuHandler::menuAboutToShow);
    connect(menu, &QMenu::aboutToHide, this, &MenuHandler::menuAboutToHide);
}

void MenuHandler::addAction(QAction* action, QMenu* target) {
    if (target) {
        target->addAction(action);
    } else if (mMenuBar) {
        mMenuBar->addAction(action);
    }
}

// Calls itself for submenus. An item with neither text nor picture is a group: it gets no action,
// and its children go straight into the target. A failure returns false at once and leaves what
// was added so far in place, so the create functions delete the handler.
bool MenuHandler::addMenu(sDEObject* menu, QMenu* target) {
    DEMenuInfo info{};
    int status = DEProcessMessage(menu, DE_ID_GET_MENU_INFO, &info);
    if (DEQT_FAILS(kSource, status >= 0)) return false;
    QMenu* owner = target;
    if (info.state & DE_MENU_SEPARATOR) {
        QAction* separator = new QAction(owner ? static_cast<QObject*>(owner) : mMenuBar);
        separator->setSeparator(true);
        addAction(separator, target);
        return true;
    }
    QPixmap pixmap = pixmapFromBitmapObject(info.bitmap);
    QString text, shortcut;
    if (info.text) getStringValue(text, info.text);
    if (info.accelerator) getStringValue(shortcut, info.accelerator);
    bool group = pixmap.isNull() && !info.text;

    int n = DEGetAttributeSize(menu, DE_ID_SUBMENUS);
    QMenu* popup = nullptr;
    if (n >= 1) {
        if (!group) {
            popup = new QMenu(mPopupParent);
            mMenus.append(popup);
            connectMenu(popup);
        }
        for (int i = 0; i < n; ++i) {
            sDEObject* element = DEGetAttributeElement(menu, DE_ID_SUBMENUS, i);
            if (!element || DEIsA(element, DE_ID_MENU) < 1) continue;
            if (popup && isNamed(element, u"color_popup_menu")) {
                // The menu becomes a colour picker of the element's palette.
                sDEObject* palette = namedMember(element, QStringLiteral("default_palette"));
                if (DEQT_FAILS(kSource, palette != nullptr)) return false;
                auto* current = reinterpret_cast<sDEObject*>(info.value);
                // The plain popup leaves the list while its pointer still compares equal; the
                // picker then takes its place as the item's popup.
                mMenus.removeAll(popup);
                delete popup;
                auto* picker = new ColorPicker(palette, current, mPopupParent);
                popup = picker;
                mMenus.append(popup);
                connectMenu(popup);
                // The picker's box action stands for the same engine item as the entry that opens
                // the picker; menuAboutToShow finds the item through it.
                if (picker->boxAction()) mItems.insert(picker->boxAction(), menu);
                pixmap = squareColorSwatch(current, 12);
                break;
            }
            bool ok = addMenu(element, group ? target : popup);
            if (DEQT_FAILS(kSource, ok)) return false;
        }
    }
    if (group) return true;

    // A submenu is represented by its popup's own menuAction, so text, icon and state set below
    // apply to the entry that opens it.
    QAction* action =
        popup ? popup->menuAction() : new QAction(owner ? static_cast<QObject*>(owner) : mMenuBar);
    action->setText(text);
    if (!pixmap.isNull()) action->setIcon(QIcon(pixmap));
    mItems.insert(action, menu);
    // A bar separates two alternative shortcuts: "Ctrl+Z|Alt+Backspace" has it at index 6, so
    // left(6) gives Ctrl+Z and mid(7) gives Alt+Backspace.
    int bar = shortcut.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        QKeySequence first(shortcut.left(bar), QKeySequence::PortableText);
        QKeySequence second(shortcut.mid(bar + 1), QKeySequence::PortableText);
        action->setShortcuts({first, second});
    } else if (!shortcut.isEmpty()) {
        action->setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
    }
    if (mMenuBar && !action->shortcuts().isEmpty()) {
        // The shortcuts work while the menus are closed.
        action->setShortcutContext(Qt::WindowShortcut);
        if (QWidget* window = mMenuBar->window()) window->addAction(action);
    }
    action->setEnabled(!(info.state & DE_MENU_DISABLED));
    if (info.state & DE_MENU_CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    action->setVisible(!(info.state & DE_MENU_HIDDEN));
    // An item placed directly on the menu bar has no QMenu whose triggered signal was connected,
    // so its own signal is used.
    if (!popup && mMenuBar && !target) {
        connect(action, &QAction::triggered, this, [this, action] { menuActivated(action); });
    }
    addAction(action, target);
    return true;
}

// The pair is copied and the fields cleared before the message goes out, so a call that comes back
// in while the engine handles it finds nothing left to report.
void MenuHandler::dehighlight() {
    if (!mHighlighted || !mApplication) return;
    DEMenuActivationInfo info{mHighlighted, mHighlightedValue};
    mHighlighted = nullptr;
    mHighlightedValue = 0;
    DEProcessMessage(mApplication, DE_ID_NOTIFY_MENU_DEHIGHLIGHTED, &info);
}

void MenuHandler::menuActivated(QAction* action) {
    if (!mApplication) return;
    // A menu also reports the actions of its submenus: each action is
    // handled once, from the menu that holds it.
    auto* from = qobject_cast<QMenu*>(sender());
    if (from && !from->actions().contains(action)) return;
    dehighlight();
    sDEObject* item = mItems.value(action, nullptr);
    // Actions that open a submenu are not activations; the highlight has already been ended by
    // then.
    if (!item || action->menu()) return;
    DEMenuActivationInfo info{item, 0};
    if (auto* picker = qobject_cast<ColorPicker*>(from))
        info.value = reinterpret_cast<std::intptr_t>(picker->currentColor());
    bool wait = isNamed(item, u"edit_undo_menu") || isNamed(item, u"edit_redo_menu");
    if (wait) QApplication::setOverrideCursor(Qt::WaitCursor);
    DEProcessMessage(mApplication, DE_ID_NOTIFY_MENU_ACTIVATED, &info);
    if (wait) QApplication::restoreOverrideCursor();
}

void MenuHandler::menuHighlighted(QAction* action) {
    if (!mApplication) return;
    sDEObject* item = mItems.value(action, nullptr);
    std::intptr_t value = 0;
    if (auto* picker = qobject_cast<ColorPicker*>(sender()))
        value = reinterpret_cast<std::intptr_t>(picker->currentColor());
    // Item and value are compared together: moving from one colour to another in the same picker
    // keeps the item but changes the value, so it is reported as a new highlight.
    if (item == mHighlighted && value == mHighlightedValue) return;
    dehighlight();
    if (!item) return;
    DEMenuActivationInfo info{item, value};
    DEProcessMessage(mApplication, DE_ID_NOTIFY_MENU_HIGHLIGHTED, &info);
    mHighlighted = item;
    mHighlightedValue = value;
}

void MenuHandler::menuAboutToShow() {
    ++mShown;
    auto* menu = qobject_cast<QMenu*>(sender());
    if (!menu || !mApplication) return;
    if (auto* picker = qobject_cast<ColorPicker*>(menu)) {
        // A picker has one engine item, so its current colour is asked for and the per-action loop
        // below is skipped.
        DEMenuValueInfo value{mItems.value(picker->boxAction(), nullptr), 0, 1};
        if (value.item && DEProcessMessage(mApplication, DE_ID_GET_MENU_VALUE, &value) > 0)
            picker->setCurrentColor(reinterpret_cast<sDEObject*>(value.value));
        return;
    }
    // Item states come from the engine; a separator shows only after a
    // visible item of its section.
    bool visibleSinceSeparator = false;
    QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        sDEObject* item = mItems.value(action, nullptr);
        // Actions without an engine item are the separators. With hidden A, separator 1, visible
        // B, separator 2, hidden C, the first separator is hidden because nothing visible precedes
        // it, the second is shown, and the backward loop then hides it because C is hidden: B
        // stands alone.
        if (!item) {
            if (action->isSeparator()) {
                action->setVisible(visibleSinceSeparator);
                visibleSinceSeparator = false;
            }
            continue;
        }
        DEMenuValueInfo value{item, 0, 1};
        // Without a positive answer the action keeps the state it had.
        if (DEProcessMessage(mApplication, DE_ID_GET_MENU_VALUE, &value) > 0) {
            action->setEnabled(!(value.state & DE_MENU_DISABLED));
            if (value.state & DE_MENU_CHECKED) action->setCheckable(true);
            // An action becomes checkable the first time it is checked and stays so, so that a
            // later unchecked state can clear the mark.
            if (action->isCheckable()) action->setChecked((value.state & DE_MENU_CHECKED) != 0);
            action->setVisible(!(value.state & DE_MENU_HIDDEN));
            if (value.value) {
                action->setIcon(QIcon(squareColorSwatch(reinterpret_cast<sDEObject*>(value.value), 12)));
            }
        }
        if (action->isVisible()) visibleSinceSeparator = true;
    }
    // No separator closes a menu either.
    for (int i = actions.size() - 1; i >= 0; --i) {
        if (!actions[i]->isVisible()) continue;
        if (actions[i]->isSeparator()) actions[i]->setVisible(false);
        break;
    }
}

void MenuHandler::menuAboutToHide() {
    if (!mApplication) return;
    dehighlight();
    if (mMenuBar) {
        --mShown;
        // The count is kept from going negative, and closing the last menu enables the actions at
        // once.
        if (mShown <= 0) {
            mShown = 0;
            updateTimerTimeout();
        }
    }
}

void MenuHandler::updateTimerTimeout() {
    // While a menu is open its disabled entries must stay as the engine gave them. Qt does not
    // fire the shortcut of a disabled action, hence the enabling afterwards; menuAboutToShow sets
    // the real states again.
    if (mShown > 0 || !mMenuBar) return;
    // Shortcuts reach their items whatever state the menus showed last.
    for (auto it = mItems.begin(); it != mItems.end(); ++it) {
        if (!it.key()->menu()) it.key()->setEnabled(true);
    }
}

// The menu bar owns the handler. mMenuBar must be set before addMenu, which uses it for placing
// top-level actions, as their parent and for window shortcuts. Null comes back when there is no
// menu bar or an item fails.
MenuHandler* createMenuBarHandler(sDEObject* application, sDEObject* menu, QMenuBar* menuBar) {
    if (!menuBar) return nullptr;
    auto* handler = new MenuHandler(menuBar);
    handler->setObjectName(QStringLiteral("menuBarHandler"));
    handler->mApplication = application;
    handler->mMenuBar = menuBar;
    QObject::connect(menuBar, &QMenuBar::hovered, handler, &MenuHandler::menuHighlighted);
    int n = DEGetAttributeSize(menu, DE_ID_SUBMENUS);
    for (int i = 0; i < n; ++i) {
        sDEObject* element = DEGetAttributeElement(menu, DE_ID_SUBMENUS, i);
        if (!element || DEIsA(element, DE_ID_MENU) < 1) continue;
        if (!handler->addMenu(element, nullptr)) {
            delete handler;
            return nullptr;
        }
    }
    return handler;
}

// Here mMenuBar stays null, so shortcuts are not added to a window. If the root menu has neither
// text nor picture, addMenu treats it as a group and its entries land directly in mPopup;
// otherwise it becomes an entry there.
MenuHandler* createPopupMenuHandler(sDEObject* application, sDEObject* menu, QWidget* parent) {
    auto* handler = new MenuHandler(parent);
    handler->setObjectName(QStringLiteral("popupMenuHandler"));
    handler->mApplication = application;
    handler->mPopup = new QMenu(parent);
    handler->mMenus.append(handler->mPopup);
    handler->mPopupParent = handler->mPopup;
    handler->connectMenu(handler->mPopup);
    if (!handler->addMenu(menu, handler->mPopup)) {
        delete handler;
        return nullptr;
    }
    return handler;
}

}  // namespace deqt
