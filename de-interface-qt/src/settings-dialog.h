// The settings dialog: the program's preferences (language, default
// template, print quality, bitmap size, page layout, antialiasing) and the
// default and hidden styles of the drawn kinds. Pages, kinds, choices and
// texts all come from the settings object's menus, files and string tables.
#ifndef DEQT_SETTINGS_DIALOG_H
#define DEQT_SETTINGS_DIALOG_H

#include <ovxbase/DEGraphicObject.h>
#include <ovxde/DEObject.h>

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>

#include "QtUtils.h"
#include "template-selection-dialog.h"

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace deqt {

class StyleBox;

// One style the dialog edits: the gstyle member's name (point3_style,
// point3_hidden_style), its attributes under the item's own mask, and its
// icon in one of the two style views.
struct AttributesItem {
    QString styleName;
    DEGraphicAttributesInfo info{};
    QListWidgetItem* icon = nullptr;
};

// The picture of a selected icon: every pixel keeps its colour, its alpha is
// lowered by 80 (80 and below become 0).
QImage fadedImage(const QImage& image);

// Paints the icons of the page bar and the style views: the picture centred
// above its text; selected, a highlight rectangle 2 pixels wider on each side
// and 1 pixel taller than the picture under its faded copy, and the text on
// the highlight. Faded pictures are cached by picture and size.
class IconItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const QImage& faded(const QPixmap& pixmap) const;
    mutable QHash<qint64, QImage> faded_;
};

// The page of a menu element: its name with every "_" removed and the
// character after it upper-cased (settings_main_page_menu gives
// "settingsMainPageMenu").
QString pageNameFromMenu(const QString& name);
// The value of the string "language_string" of a strings file; empty when the
// file cannot be read or has none.
QString languageDisplayName(const QString& path);
// The languages and the bitmap sizes of the folder
// "app_settings/language_directory": strings_<code>.ovx and
// bitmaps_<size>.ovx. Codes and sizes that are not plain names are left out.
QList<ChoiceItem> languageChoiceItems(sDEObject* owner);
QList<ChoiceItem> bitmapSizeChoiceItems(sDEObject* owner);
// Fills the combo with the items' texts; current is the last item whose key
// is the key's value (the first item when none is).
void fillChoiceCombo(QComboBox* combo, const QList<ChoiceItem>& items, sDEObject* owner, const QString& key);
// The style items of the menu "settings" + suffix + "_style_page_menu" of the
// owner into the view and the list ("_default": point3_style, other suffixes:
// point3<suffix>_style). False for an empty suffix.
bool fillStylePage(const QString& suffix, sDEObject* owner, QListWidget* view, QList<AttributesItem>& styles);
// Whether an OpenGL context asking for 4 samples gets multisampling.
bool multisampleAvailable();

class SettingsDialogUI : public QDialog {
    Q_OBJECT
public:
    SettingsDialogUI(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

    QVBoxLayout* SettingsDialogUILayout;
    QListWidget* iconSettings;
    QStackedWidget* stackPages;
    QWidget* settingsMainPageMenu;
    QGridLayout* settingsMainPageMenuLayout;
    QLabel* textLanguage;
    QComboBox* comboLanguage;
    QLabel* textLabel1_2_2;
    QComboBox* comboTemplate;
    QLabel* textLabel1_2_2_2;
    QComboBox* comboPrintQuality;
    QLabel* textBitmapSize;
    QComboBox* comboBitmapSize;
    QLabel* textPagesLayout;
    QComboBox* comboPagesLayout;
    QLabel* textAntialias;
    QComboBox* comboAntialias;
    QWidget* settingsDefaultStylePageMenu;
    QGridLayout* settingsDefaultStylePageMenuLayout;
    QListWidget* mIconStyle;
    StyleBox* mStyleBox;
    QWidget* settingsHiddenStylePageMenu;
    QGridLayout* settingsHiddenStylePageMenuLayout;
    QListWidget* mIconHiddenStyle;
    StyleBox* mHiddenStyleBox;
    QHBoxLayout* layoutDialogButtons;
    QPushButton* buttonDefault;
    QPushButton* buttonOk;
    QPushButton* buttonCancel;

protected slots:
    virtual void languageChange();
};

class SettingsDialog : public SettingsDialogUI {
    Q_OBJECT
public:
    struct SettingsItem {
        QListWidgetItem* icon = nullptr;
        QWidget* page = nullptr;
    };

    SettingsDialog(sDEObject* object, QWidget* parent);

    // run_modal_dialog: 1 after the run, -1 without owner.
    int run();
    // The pages, the style lists and the values of the owner.
    bool setUpPages();
    void loadValues(bool useDefaults);

    const QList<SettingsItem>& pages() const { return pages_; }
    const QList<AttributesItem>& styles() const { return styles_; }
    const QList<TemplateItem>& templates() const { return templates_; }

public slots:
    void currentItemChanged(QListWidgetItem* icon);
    void currentStyleItemChanged(QListWidgetItem* icon);
    void styleValuesChanged(const DEGraphicAttributesInfo* info);
    void useDefault();
    void apply();

protected:
    void changeEvent(QEvent* event) override;

private:
    sDEObject* owner() const;
    void addPages(sDEObject* owner);

    sDEObject* object_;
    QList<SettingsItem> pages_;
    QList<TemplateItem> templates_;
    QList<ChoiceItem> languages_;
    QList<ChoiceItem> printQualities_;
    QList<ChoiceItem> pagesLayouts_;
    QList<ChoiceItem> bitmapSizes_;
    QList<ChoiceItem> antialiasModes_;
    QList<AttributesItem> styles_;
};

int settings_dialog_proc(sDEObject* object, int message, void* argument);
bool register_settings_dialog();

}  // namespace deqt

#endif
