// The style box: shows and edits the graphic attributes of the selection of
// the active document (the style_box palette), or, embedded in a dialog, of a
// default style, reporting its values through valuesChanged only.
#ifndef DEQT_STYLE_BOX_H
#define DEQT_STYLE_BOX_H

#include <ovxbase/DEGraphicObject.h>
#include <ovxde/DEObject.h>

#include <QComboBox>
#include <QWidget>
#include <array>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QToolButton;

namespace deqt {

// A combo box that tells when its list closes, chosen from or not.
class StyleComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void hidePopup() override;
signals:
    void popupClosed();
};

// The form: its widgets under the names the style box and its tests use.
class StyleBoxUI : public QWidget {
    Q_OBJECT
public:
    StyleBoxUI(QWidget* parent, const char* name, Qt::WindowFlags flags);

    QGridLayout* StyleBoxUILayout;
    QFrame* mGroupPoint;
    QLabel* mLabelPoint;
    QFrame* line15_2_3;
    QFrame* line2_2_3;
    QToolButton* buttonPointColor;
    StyleComboBox* comboBoxPointSize;
    StyleComboBox* comboBoxPointStyle;
    QFrame* mGroupCurve;
    QLabel* mLabelCurve;
    QFrame* line15_2;
    QFrame* line2_2;
    QToolButton* buttonCurveColor;
    StyleComboBox* comboBoxCurveRadius;
    StyleComboBox* comboBoxCurveStyle;
    QFrame* mGroupSurface;
    QLabel* mLabelSurface;
    QFrame* line15;
    QFrame* line2;
    QToolButton* buttonSurfaceColor;
    StyleComboBox* comboBoxSurfaceThickness;
    StyleComboBox* comboBoxSurfaceStyle;
    QFrame* mGroupOther;
    QLabel* mLabelOther;
    QFrame* line15_2_2;
    QFrame* line2_2_2;
    QToolButton* buttonLabelColor;
    QToolButton* buttonLabelFont;
    QFrame* line2_2_2_2;
    QCheckBox* checkBoxGStateHiddenParts;
    QCheckBox* checkBoxLock;

protected slots:
    virtual void languageChange();
};

class StyleBox : public StyleBoxUI {
    Q_OBJECT
public:
    explicit StyleBox(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~StyleBox() override;

    // Binds the box: object is the style_box engine object (null when
    // embedded), owner the object whose members give menus and colours.
    void setTarget(sDEObject* object, sDEObject* owner);
    // Loads a record into the widgets; null: no attribute at all.
    void setValues(const DEGraphicAttributesInfo* info);
    void setHideUnavailable(bool hide);

    const DEGraphicAttributesInfo& values() const { return values_; }
    bool isPreviewActive() const { return previewActive_; }
    sDEObject* boundObject() const { return object_; }

signals:
    void valuesChanged(const DEGraphicAttributesInfo* info);

protected slots:
    void buttonColor();
    void colorHovered(unsigned int color);
    void buttonFont();
    void languageChange() override;
    void comboActivated(int index);
    void comboHighlighted(int index);
    void comboClosed();
    void checkBoxStateChanged(int state);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct ColorEntry {
        QAbstractButton* button;
        QWidget* companion;
        sDEObject** field;
        unsigned mask;
    };
    struct ComboEntry {
        std::vector<sDEObject*> choices;
        QComboBox* combo;
        sDEObject** field;
        unsigned mask;
    };
    struct FontEntry {
        std::array<DEWChar, 1024> family;
        QAbstractButton* button;
        DEFontInfo* font;
        unsigned mask;
    };
    struct CheckEntry {
        QCheckBox* box;
        int* common;
        unsigned mask;
        unsigned bit;
        unsigned* unionWord;
        bool inverted;
    };

    void apply();
    void preview();
    void endPreview();
    void showFont(FontEntry& entry);
    void showAvailable(QWidget* widget, bool available);
    sDEObject* activeDocument() const;
    ColorEntry* colorEntryOf(QObject* button);
    ComboEntry* comboEntryOf(QObject* combo);

    DEGraphicAttributesInfo values_{};
    sDEObject* owner_ = nullptr;
    sDEObject* object_ = nullptr;
    std::vector<ColorEntry> colors_;
    std::vector<ComboEntry> combos_;
    std::vector<FontEntry> fonts_;
    std::vector<CheckEntry> checks_;
    bool ready_ = true;
    bool previewActive_ = false;
    bool hideUnavailable_ = false;
};

int style_box_proc(sDEObject* object, int message, void* argument);
bool register_style_box();

}  // namespace deqt

#endif
