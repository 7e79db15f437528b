// The tool bar of a document: one button per tool set, each with a pop-up
// menu of the set's tools, showing the icon of the set's current tool.
#ifndef DEQT_DOCUMENT_TOOLBAR_H
#define DEQT_DOCUMENT_TOOLBAR_H

#include <ovxde/DEObject.h>

#include <QHash>
#include <QIcon>
#include <QToolBar>
#include <QToolButton>

class QMenu;

class QTimer;

namespace deqt {

class DocumentToolBar;

// One tool of a group as the tool bar object describes it.
struct PlannedTool {
    sDEObject* tool;
    QIcon icon;
    QString text;
    bool separatorBefore;  // in the group's pop-up
};

class ToolGroup : public QToolButton {
    Q_OBJECT
public:
    ToolGroup(DocumentToolBar* bar);

    void addTool(const QIcon& icon, const QString& text, sDEObject* tool);
    void addPendingSeparator() { mPendingSeparator = true; }
    // Gives the group's items, in their order, new icons, texts and tools,
    // and shows the first item again, as a group just built shows it.
    void retakeTools(const QList<PlannedTool>& tools);
    QMenu* popup() const { return mPopup; }
    QAction* currentItem() const { return mCurrent; }
    QAction* highlightedItem() const { return mHighlighted; }

public slots:
    void buttonPressed();
    void buttonClicked();
    void activateItem(QAction* item);
    void highlighItem(QAction* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void delayedOpenPopup();

private:
    void moveOpenPopupTo(ToolGroup* group);

    QAction* mCurrent = nullptr;
    QAction* mHighlighted = nullptr;
    QMenu* mPopup;
    QTimer* mHoldTimer;  // a button held this long opens its pop-up
    DocumentToolBar* mBar;
    QHash<QAction*, QIcon> mIcons;
    bool mPendingSeparator = false;
};

class DocumentToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit DocumentToolBar(QWidget* parent);

    bool setToolbar(sDEObject* bar);
    void clear();
    sDEObject* currentTool() const { return mCurrent; }
    sDEObject* toolOf(QAction* item) const { return mTools.value(item, nullptr); }
    void mapTool(QAction* item, sDEObject* tool) { mTools.insert(item, tool); }
    void activateGroup(ToolGroup* group, QAction* item);
    void activateTool(sDEObject* tool);
    QMenu* openPopupGroup() const;
    QList<ToolGroup*> groups() const;
    // The groups in their order on the bar.
    QList<ToolGroup*> groupsInOrder() const;
    // The group next to one on the bar, step groups on, around the row.
    ToolGroup* neighbourGroup(ToolGroup* group, int step) const;
    ToolGroup* activeGroup() const;
    void selectPreviousGroup() { selectGroup(-1); }
    void selectNextGroup() { selectGroup(1); }
    void selectPreviousTool() { selectTool(-1); }
    void selectNextTool() { selectTool(1); }
    // Left and Right select the previous or next group, Up and Down the
    // previous or next tool of the active group; true for those four keys.
    bool selectByArrowKey(int key);

signals:
    void toolActivated(void* tool);
    void toolHighlighted(void* tool);

private:
    struct PlannedGroup {
        bool separatorBefore = false;
        QList<PlannedTool> tools;
    };
    // The groups a tool bar object asks for, as far as they can be read;
    // false when reading failed on the way.
    static bool planGroups(sDEObject* bar, QList<PlannedGroup>& groups);
    // The groups and separators of a plan, in order: a bar built from
    // another plan of the same shape is relabelled in place.
    static QString shapeOf(const QList<PlannedGroup>& groups);
    // The largest picture of the plan's tools; invalid without any.
    static QSize pictureSize(const QList<PlannedGroup>& groups);
    void build(const QList<PlannedGroup>& groups);
    void retake(const QList<PlannedGroup>& groups);
    void selectGroup(int step);
    void selectTool(int step);

    QHash<QAction*, sDEObject*> mTools;
    sDEObject* mCurrent = nullptr;
    QString mShape;  // of the plan the bar's widgets were built from
};

}  // namespace deqt

#endif
