// Turns engine menu definitions into Qt menus (the menu bar or a pop-up
// context menu) and reports activations and highlights to the application.
#ifndef DEQT_MENU_HANDLER_H
#define DEQT_MENU_HANDLER_H

#include <ovxde/DEObject.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <cstdint>

class QAction;
class QMenu;
class QMenuBar;
class QTimer;
class QWidget;

namespace deqt {

class MenuHandler : public QObject {
    Q_OBJECT
public:
    ~MenuHandler() override;

    QMenu* popupMenu() const { return mPopup; }
    // Adds the menu object to the target menu (or, for the menu bar's handler,
    // to the menu bar when target is null); false when any part fails.
    bool addMenu(sDEObject* menu, QMenu* target);
    // The engine item of an action, or null.
    sDEObject* itemOf(QAction* action) const { return mItems.value(action, nullptr); }
    int shownMenus() const { return mShown; }
    // Stops reporting to the application and takes the handler's shortcuts
    // off the window, so that a replaced handler can be deleted later (it
    // may be the one whose item is running).
    void retire();

    friend MenuHandler* createMenuBarHandler(sDEObject* application, sDEObject* menu, QMenuBar* menuBar);
    friend MenuHandler* createPopupMenuHandler(sDEObject* application, sDEObject* menu, QWidget* parent);

protected slots:
    void menuActivated(QAction* action);
    void menuHighlighted(QAction* action);
    void menuAboutToShow();
    void menuAboutToHide();
    void updateTimerTimeout();

private:
    explicit MenuHandler(QObject* parent);
    void connectMenu(QMenu* menu);
    void dehighlight();
    void addAction(QAction* action, QMenu* target);

    QHash<QAction*, sDEObject*> mItems;
    QList<QPointer<QMenu>> mMenus;
    sDEObject* mApplication = nullptr;
    QMenu* mPopup = nullptr;
    QMenuBar* mMenuBar = nullptr;
    QWidget* mPopupParent = nullptr;
    QTimer* mUpdateTimer;
    int mShown = 0;
    sDEObject* mHighlighted = nullptr;
    std::intptr_t mHighlightedValue = 0;
};

MenuHandler* createMenuBarHandler(sDEObject* application, sDEObject* menu, QMenuBar* menuBar);
MenuHandler* createPopupMenuHandler(sDEObject* application, sDEObject* menu, QWidget* parent);

}  // namespace deqt

#endif
