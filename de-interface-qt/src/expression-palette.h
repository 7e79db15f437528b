// The expression palette: the input window of the expression tool. A one-line
// editor holds the formula, a read-only view beside it shows the value; the
// value is dragged into a view of the document, or committed when an existing
// formula is edited. The palette only reports to the active document's
// expression tool and shows what the tool tells it.
#ifndef DEQT_EXPRESSION_PALETTE_H
#define DEQT_EXPRESSION_PALETTE_H

#include <ovxde/DEObject.h>

#include <QWidget>

class QMimeData;
class QPushButton;
class QTextEdit;
class QVBoxLayout;
class QHBoxLayout;
struct sTKHandle;
struct DEUpdateExpressionWindowStateInfo;

namespace deqt {

class OvxLineEdit;
class OVXStyleSheet;

class ExpressionPaletteUI : public QWidget {
    Q_OBJECT
public:
    ExpressionPaletteUI(QWidget* parent, const char* name, Qt::WindowFlags flags);

    QVBoxLayout* ExpressionPaletteUILayout;
    OvxLineEdit* expressionEdit;
    QHBoxLayout* layout1;
    QTextEdit* resultEdit;
    QPushButton* commitButton;

protected slots:
    virtual void languageChange();
};

class ExpressionPalette : public ExpressionPaletteUI {
    Q_OBJECT
public:
    explicit ExpressionPalette(QWidget* parent = nullptr, const char* name = nullptr,
                               Qt::WindowFlags flags = Qt::WindowFlags());
    ~ExpressionPalette() override;

    // Binds the engine object and the container (the dock, or the palette).
    void setTarget(sDEObject* object, QWidget* container);
    // The messages the palette answers itself; false for the base procedure's.
    bool processMessage(int message, void* argument, int* answer);
    bool editMode() const { return editMode_; }
    bool firstShowPending() const { return firstShow_; }

protected slots:
    void commitButtonPressed();
    void resultEditPressed();
    void expressionEditTextChanged(const QString& text);
    void languageChange() override;
    void cursorPositionChanged(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A new language relabels the palette and its dock at once.
    void changeEvent(QEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    sDEObject* activeDocument() const;
    sDEObject* expressionTool() const;
    void applyState(const DEUpdateExpressionWindowStateInfo& state);
    void sendReturnKey();
    void setScreenFocusProxy(QWidget* proxy);
    void connectLine(bool on);

    sDEObject* object_ = nullptr;
    QWidget* container_ = nullptr;
    bool hiding_ = false;
    int lastCursor_ = -1;
    bool firstShow_ = false;
    bool editMode_ = false;
    sTKHandle* handle_ = nullptr;
    OVXStyleSheet* styleSheet_ = nullptr;
};

int expression_palette_proc(sDEObject* object, int message, void* argument);
bool register_expression_palette();

// The data of a formula dragged out of the palette: the id of the expression
// tool it comes from, under "orvel3d/interobj". The caller owns it.
QMimeData* expressionDragData(sDEObject* tool);

}  // namespace deqt

#endif
