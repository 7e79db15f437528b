// The history pane of a document window: the construction history that the
// document's history object writes, drawn through the text kit, scrolled,
// with its objects pointed at and clicked as in the views, the parents of an
// object in a popup, an options panel, a context menu, copying and printing.
#ifndef DEQT_DOCUMENT_HISTORY_H
#define DEQT_DOCUMENT_HISTORY_H

#include <ovxbase/DETextKit.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DEHistory.h>

#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "QtUtils.h"

class QCheckBox;
class QPagedPaintDevice;
class QScrollBar;

namespace deqt {

class DocumentHistoryPopup;

// The drawing area of the pane (and of a parents popup).
class DocumentHistoryView : public QWidget {
    Q_OBJECT
public:
    explicit DocumentHistoryView(QWidget* parent);

    void setDocument(sDEObject* document);
    sDEObject* document() const { return document_; }
    sDEObject* history() const { return history_; }
    sTKHandle* text() const { return text_; }
    // A popup's view: its own text for the history of the document.
    void setHistoryText(sDEObject* document, sDEObject* history, sTKHandle* text);

    int scrollOffset() const { return scrollOffset_; }
    void setScrollOffset(int offset);
    int hoveredAnchor() const { return hoveredAnchor_; }
    // Gives the hovered parents anchor its colour back and forgets it.
    void restyleHoveredAnchor(bool forget);
    DocumentHistoryPopup* popup() const { return popup_; }
    // The history's values; false without history.
    bool values(DEHistoryValuesInfo* values) const;
    // The text height for a layout width, in the history's font.
    int textHeight(int width) const;
    // Turns a mouse move or button release into an event of the document.
    void handleMouse(QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void cancelPointing();

    sDEObject* document_ = nullptr;
    sDEObject* history_ = nullptr;
    sTKHandle* text_ = nullptr;
    int scrollOffset_ = 0;
    QPointer<DocumentHistoryPopup> popup_;
    int hoveredAnchor_ = -1;
};

// The parents of an object, in a popup menu holding one view.
class DocumentHistoryPopup : public QMenu {
    Q_OBJECT
public:
    DocumentHistoryPopup(sDEObject* history, QWidget* parent);
    ~DocumentHistoryPopup() override;

    // Shows the parents of the object at a global position until the popup
    // closes.
    void showParents(sDEObject* object, const QPoint& position);
    // Recomputes the parents text of the object shown.
    void updateText();
    DocumentHistoryView* view() const { return view_; }
    sDEObject* object() const { return object_; }

private:
    DocumentHistoryView* view_;
    sDEObject* object_ = nullptr;
};

class DocumentHistoryConfigPanelButton : public QToolButton {
    Q_OBJECT
public:
    explicit DocumentHistoryConfigPanelButton(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class DocumentHistoryConfigPanel : public QWidget {
    Q_OBJECT
public:
    explicit DocumentHistoryConfigPanel(QWidget* parent);

    DocumentHistoryConfigPanelButton* printButton;
    DocumentHistoryConfigPanelButton* copyButton;
    DocumentHistoryConfigPanelButton* fontButton;
    QCheckBox* hiddenFilter;
    QCheckBox* shortDescription;
    QCheckBox* syntheticFilter;
    QCheckBox* wordWrap;
};

class DocumentHistory : public QWidget {
    Q_OBJECT
public:
    // Asked where printing goes: a paged device ready to draw on, or null
    // when the user cancels.
    using PrintTarget = std::function<std::unique_ptr<QPagedPaintDevice>(QWidget* parent)>;
    using FontChooser = std::function<bool(FontDialogInfo* info, QWidget* parent)>;

    explicit DocumentHistory(QWidget* parent);

    void setDocument(sDEObject* document);
    // 1 when the history text changed.
    int refresh();
    void saveWindowInfo(sDEObject* settings);
    void loadWindowInfo(sDEObject* settings);

    DocumentHistoryView* view() const { return view_; }
    DocumentHistoryConfigPanel* panel() const { return panel_; }
    QScrollBar* scrollBar() const { return scrollBar_; }
    // The printer's setup dialog and the font dialog, replaceable by tests.
    void setPrintTarget(PrintTarget target) { printTarget_ = std::move(target); }
    void setFontChooser(FontChooser chooser) { fontChooser_ = std::move(chooser); }
    // Draws the history HTML page by page; the number of pages.
    static int printHtml(QPagedPaintDevice* device, const QString& html, const QFont& font);

public slots:
    void slotScrollBarValueChanged(int value);
    void slotFont();
    void slotShowHidden();
    void slotShortDesc();
    void slotCopy();
    void slotPrint();
    void slotSynthetic();
    void slotToggleConfigPanel();
    void slotWordWrap();

protected slots:
    virtual void languageChange();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A new language relabels the pane and its dock at once.
    void changeEvent(QEvent* event) override;

private:
    void updateLayout(bool refreshOnly);
    void toggleValue(int DEHistoryValuesInfo::*field);
    bool historyHtml(QString* html) const;
    void showContextMenu(const QPoint& globalPosition);

    DocumentHistoryView* view_;
    DocumentHistoryConfigPanel* panel_;
    QScrollBar* scrollBar_;
    DocumentHistoryConfigPanelButton* collapseButton_;
    DocumentHistoryConfigPanelButton* expandButton_;
    PrintTarget printTarget_;
    FontChooser fontChooser_;
};

}  // namespace deqt

#endif
