// The settings dialog's form, its behaviour and the settings_dialog class.
#include "settings-dialog.h"

#include <ovxbase/BaseIds.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/DESettings.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "DialogSupport.h"
#include "ModuleIds.h"
#include "SettingsToken.h"
#include "style-box.h"
#include "window.h"

namespace deqt {

namespace {

// Builds the preferences form, fills it from the settings object that owns the dialog object, and
// writes the choices back once the dialog is accepted. A run goes through setUpPages, which
// creates the icons and calls loadValues, then exec, then apply. Until apply, edits live in the
// combos and in styles_, so cancelling or pressing the default button stores nothing. The combos
// rely on their rows matching the kept choice lists by index, and each style is tied to its icon
// by pointer.
const DEWChar* const kSource = u"settings-dialog";

// Message procedure of the window class, set by register_settings_dialog before the class is
// registered; settings_dialog_proc hands it to dialogProc with each message it does not answer
// itself.
DEMessageProc baseProc = nullptr;

// The picture of an icon item, kept unscaled beside the item's text.
constexpr int kPixmapRole = Qt::UserRole + 1;
// Room of an item without picture.
constexpr int kNoPixmapSide = 32;
// Masks of the two style pages: the defaults also edit the layers, the label
// font and colour and the state; the hidden parts never edit the state, the
// label font, the first surface colour, the surface thickness and style.
constexpr unsigned kDefaultStyleBits = 0xf000u;
constexpr unsigned kHiddenStyleExcluded = 0xa380u;

// The keys are string table names, looked up in the fixed context "SettingsDialogUI". Without an
// installed translation, translate returns the key itself, so the key is what the label then
// shows.
QString uiText(const char* key) { return QApplication::translate("SettingsDialogUI", key); }

// Gives an empty string for a null object, an object without a positive id, and an id without a
// string, so callers can test the result by its length alone.
QString nameOf(sDEObject* object) {
    const int id = object != nullptr ? DEGetID(object) : 0;
    const DEWChar* name = id > 0 ? DEGetString(id) : nullptr;
    return name != nullptr ? QString::fromUtf16(name) : QString();
}

// The info record only borrows the two character buffers, so k and v must be named locals that
// outlive the message; temporaries would leave dangling pointers.
bool storeString(sDEObject* settings, const QString& key, const QString& value) {
    const std::u16string k = key.toStdU16String();
    const std::u16string v = value.toStdU16String();
    DESettingsStringValueInfo info{k.c_str(), v.c_str()};
    return DEProcessMessage(settings, DE_ID_SET_SETTINGS_STRING_VALUE, &info) >= 0;
}

// The menu elements of a menu member's submenus (class menu; others left out).
QList<sDEObject*> menuElements(sDEObject* owner, const QString& menuName) {
    // A missing menu gives an empty list, so callers just loop zero times. Null elements and
    // objects of another class are skipped one by one and do not end the walk.
    QList<sDEObject*> elements;
    sDEObject* menu = namedMember(owner, menuName);
    if (menu == nullptr) return elements;
    const int n = DEGetAttributeSize(menu, DE_ID_SUBMENUS);
    for (int i = 0; i < n; ++i) {
        sDEObject* element = DEGetAttributeElement(menu, DE_ID_SUBMENUS, i);
        if (DEQT_FAILS(kSource, element != 0)) continue;
        if (DEIsA(element, DE_ID_MENU) > 0) elements.append(element);
    }
    return elements;
}

// An icon item of a view with the text and picture of a menu element.
QListWidgetItem* addIconItem(QListWidget* view, const DEMenuInfo& menu) {
    // The item is created with the view as its parent, which both appends it and makes the view
    // its owner: clearing the view deletes it, and pointers kept in pages_ or styles_ go stale
    // with it.
    QString text;
    getStringValue(text, menu.text);
    auto* item = new QListWidgetItem(text, view);
    const QPixmap picture = menu.bitmap != nullptr ? pixmapFromBitmapObject(menu.bitmap) : QPixmap();
    // A menu without bitmap stores a null pixmap; the delegate then reserves a square of
    // kNoPixmapSide, so such icons still line up with the others.
    item->setData(kPixmapRole, picture);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// The files of the language folder named prefix + token + ".ovx", as
// {token, path}, sorted by name without regard to case.
QList<QPair<QString, QString>> languageFolderFiles(sDEObject* owner, const QString& prefix) {
    // The order of this list becomes the order of the combo rows, and its first entry is the one
    // chosen when the stored value matches no file.
    QList<QPair<QString, QString>> files;
    QString folder;
    if (owner == nullptr || !getSettingsString(owner, QStringLiteral("app_settings/language_directory"), &folder) ||
        folder.isEmpty())
        return files;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.ovx")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        if (!name.startsWith(prefix)) continue;
        // The 4 is the length of ".ovx". For strings_en.ovx and the prefix strings_ the name has
        // 14 characters and the prefix 8, so 14 - 8 - 4 = 2 characters remain: "en".
        const QString token = name.mid(prefix.size(), name.size() - prefix.size() - 4);
        if (isPlainName(token)) files.append({token, folder + QLatin1Char('/') + name});
    }
    return files;
}

// The style name's kind: point3 for point3_style and point3_hidden_style.
QString kindOfStyle(const QString& styleName) {
    // Cutting at "_style" first and at "_hidden" second reduces both names of a kind to the same
    // text: point3_hidden_style becomes point3_hidden, then point3. currentStyleItemChanged
    // compares these results to pair the two views.
    QString kind = styleName;
    const qsizetype style = kind.indexOf(QLatin1String("_style"));
    if (style > 0) kind.truncate(style);
    const qsizetype hidden = kind.indexOf(QLatin1String("_hidden"));
    if (hidden > 0) kind.truncate(hidden);
    return kind;
}

// The size the view's delegate gives an item.
QSize itemSize(QListWidget* view, QListWidgetItem* item) {
    QStyleOptionViewItem option;
    option.initFrom(view);
    // initFrom does not fill the item option's own font, yet the delegate's sizeHint measures with
    // it, so it is set by hand; otherwise the size would not follow the view's font.
    option.font = view->font();
    return view->itemDelegate()->sizeHint(option, view->indexFromItem(item));
}

void configureIconView(QListWidget* view) {
    // Icon mode comes with wrapping and freely movable items as its defaults. The calls below turn
    // that into a fixed strip without dragging; the flow direction is left to the caller, as the
    // page bar runs across and the style views run down.
    view->setViewMode(QListView::IconMode);
    view->setMovement(QListView::Static);
    view->setResizeMode(QListView::Adjust);
    view->setWrapping(false);
    view->setDragEnabled(false);
    view->setAcceptDrops(false);
    view->setDragDropMode(QAbstractItemView::NoDragDrop);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // A view does not take ownership of its delegate, so the view is passed as parent to have the
    // delegate deleted with it. Each view gets a delegate, and so a picture cache, of its own.
    view->setItemDelegate(new IconItemDelegate(view));
}

}  // namespace

QImage fadedImage(const QImage& image) {
    // ARGB32 is not premultiplied, so the alpha can be lowered without touching the colour
    // channels, and each pixel can be read as one QRgb. An alpha of 255 becomes 175.
    QImage faded = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < faded.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(faded.scanLine(y));
        for (int x = 0; x < faded.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha > 80 ? alpha - 80 : 0);
        }
    }
    return faded;
}

// Paint is const, hence the mutable cache. The returned reference points into the hash and holds
// only until the next insertion, so use it at once, as paint does.
const QImage& IconItemDelegate::faded(const QPixmap& pixmap) const {
    const qint64 key = pixmap.cacheKey();
    auto it = faded_.find(key);
    if (it == faded_.end() || it->size() != pixmap.size()) it = faded_.insert(key, fadedImage(pixmap.toImage()));
    return *it;
}

QSize IconItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QPixmap picture = index.data(kPixmapRole).value<QPixmap>();
    const QSize side = picture.isNull() ? QSize(kNoPixmapSide, kNoPixmapSide) : picture.size();
    const QFontMetrics metrics(option.font);
    const QString text = index.data(Qt::DisplayRole).toString();
    const int textWidth = text.isEmpty() ? 0 : metrics.horizontalAdvance(text) + 4;
    // The height adds up to the layout in paint: 3 above the picture, 2 between picture and text,
    // 3 below. A 24 by 24 picture with a text 40 wide and 16 high gives a width of max(28, 44) + 4
    // = 48 and a height of 24 + 2 + 16 + 6 = 48.
    return QSize(std::max(side.width() + 4, textWidth) + 4, side.height() + 2 + metrics.height() + 6);
}

void IconItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QPixmap picture = index.data(kPixmapRole).value<QPixmap>();
    const QSize side = picture.isNull() ? QSize(kNoPixmapSide, kNoPixmapSide) : picture.size();
    const QRect cell = option.rect;
    // Centred across the cell but fixed 3 pixels below its top, so pictures of different heights
    // share their upper edge. Changing the 3 means changing the height in sizeHint too.
    const QPoint at(cell.left() + (cell.width() - side.width()) / 2, cell.top() + 3);
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& colors = option.palette;
    painter->save();
    if (selected) {
        // Filled even when the item has no picture, so a selected icon without bitmap still shows
        // a highlighted square above its text.
        painter->fillRect(QRect(at.x() - 2, at.y() - 1, side.width() + 4, side.height() + 2), colors.highlight());
        if (!picture.isNull()) painter->drawImage(at, faded(picture));
    } else if (!picture.isNull()) {
        painter->drawPixmap(at, picture);
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        const auto* view = qobject_cast<const QListView*>(option.widget);
        const bool wrap = view != nullptr && view->wordWrap();
        QRect textRect(cell.left(), at.y() + side.height() + 2, cell.width(), cell.bottom() - at.y() - side.height() - 2);
        const int flags = Qt::AlignHCenter | Qt::AlignTop | (wrap ? Qt::TextWordWrap | Qt::TextWrapAnywhere : 0);
        // Only a view with word wrap gets the whole text; elsewhere it is shortened with an
        // ellipsis to the cell's width.
        const QString shown = wrap ? text : option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width());
        // The rectangle really taken up by the text, so the highlight hugs the words, one pixel
        // wider on each side, and does not fill the whole cell width.
        const QRect used = painter->boundingRect(textRect, flags, shown);
        if (selected) {
            painter->fillRect(used.adjusted(-1, 0, 1, 0), colors.highlight());
            painter->setPen(colors.color(QPalette::HighlightedText));
        } else {
            painter->setPen(colors.color(QPalette::Text));
        }
        painter->drawText(textRect, flags, shown);
    }
    painter->restore();
}

QString pageNameFromMenu(const QString& name) {
    QString page;
    bool upper = false;
    // The flag survives a run of underscores, so "a__b" gives "aB" just like "a_b". A leading
    // underscore makes the first letter upper case, and a trailing one simply disappears.
    for (QChar c : name) {
        if (c == QLatin1Char('_')) {
            upper = true;
            continue;
        }
        page += upper ? c.toUpper() : c;
        upper = false;
    }
    return page;
}

QString languageDisplayName(const QString& path) {
    const std::u16string p = path.toStdU16String();
    sDETreeRep* tree = DEParseTreeRepFromLocalFile(p.c_str());
    if (tree == nullptr) return QString();
    QString name;
    const int stringId = DEGetStringIndex(u"string", 0);
    // Walks the top-level elements for a string element whose first child is the key and whose
    // second child is the value. The first element with the wanted key ends the search, even if it
    // has no value.
    for (const sDETreeRep* element = tree->child; element != nullptr; element = element->next) {
        const sDETreeRep* key = element->child;
        if (element->elementId != stringId || key == nullptr || key->text == nullptr) continue;
        if (QString::fromUtf16(key->text) != QLatin1String("language_string")) continue;
        if (key->next != nullptr && key->next->text != nullptr) name = QString::fromUtf16(key->next->text);
        break;
    }
    // The text has been copied into the QString by now, so the tree can go. Leaving the loop by
    // break rather than by return is what makes every parsed tree reach this line.
    DEDestroyTreeRep(tree);
    return name;
}

QList<ChoiceItem> languageChoiceItems(sDEObject* owner) {
    QList<ChoiceItem> items;
    for (const auto& [code, path] : languageFolderFiles(owner, QStringLiteral("strings_"))) {
        ChoiceItem item;
        item.key = code;
        // A file without a display name still gets a row, with empty text, because its code
        // remains a valid key to store.
        item.text = languageDisplayName(path);
        items.append(item);
    }
    return items;
}

QList<ChoiceItem> bitmapSizeChoiceItems(sDEObject* owner) {
    QList<ChoiceItem> items;
    for (const auto& file : languageFolderFiles(owner, QStringLiteral("bitmaps_"))) {
        ChoiceItem item;
        item.key = file.first;
        item.text = file.first;
        items.append(item);
    }
    return items;
}

void fillChoiceCombo(QComboBox* combo, const QList<ChoiceItem>& items, sDEObject* owner, const QString& key) {
    QString value;
    if (owner == nullptr || !getSettingsString(owner, key, &value)) value.clear();
    // Clearing and refilling would otherwise report index changes that no user made.
    const QSignalBlocker quiet(combo);
    combo->clear();
    // The -1 for an empty list matters in apply, which takes it as a sign to leave the stored
    // value alone.
    int current = items.isEmpty() ? -1 : 0;
    for (int i = 0; i < items.size(); ++i) {
        combo->addItem(items[i].text);
        if (items[i].key == value) current = i;
    }
    combo->setCurrentIndex(current);
}

bool fillStylePage(const QString& suffix, sDEObject* owner, QListWidget* view, QList<AttributesItem>& styles) {
    if (suffix.isEmpty() || view == nullptr) return false;
    const bool defaults = suffix == QLatin1String("_default");
    int widest = 0;
    for (sDEObject* element : menuElements(owner, QStringLiteral("settings") + suffix + QStringLiteral("_style_page_menu"))) {
        DEMenuInfo menu{};
        if (DEQT_FAILS(kSource, DEProcessMessage(element, DE_ID_GET_MENU_INFO, &menu) >= 0)) continue;
        // style_<kind>_menu
        const QString name = nameOf(element);
        // "style_" and "_menu" take 6 + 5 = 11 characters, so a shorter or equal name has no kind
        // in it. style_point3_menu has 17, which leaves the 6 characters of "point3".
        if (name.size() <= 11) continue;
        const QString kind = name.mid(6, name.size() - 11);
        // The class is the part of the kind before its first underscore, so several kinds can
        // share one class while each keeps a style name of its own.
        const QString className = kind.section(QLatin1Char('_'), 0, 0);
        const std::u16string c = className.toStdU16String();
        const int classId = DEGetStringIndex(c.c_str(), 0);
        if (DEQT_FAILS(kSource, classId != 0)) continue;
        // A throwaway object without owner, made only to ask which attributes its class supports.
        // It is destroyed before the status is checked, so a failed query does not leak it.
        sDEObject* sample = DECreateObject(classId, nullptr, nullptr);
        if (DEQT_FAILS(kSource, sample != 0)) continue;
        DEGraphicAttributesInfo info{};
        const int status = DEProcessMessage(sample, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &info);
        DEDestroyObject(sample);
        if (DEQT_FAILS(kSource, status > 0)) continue;
        AttributesItem item;
        item.styleName = kind + (defaults ? QString() : suffix) + QStringLiteral("_style");
        // Default styles gain bits and hidden styles lose them. A class mask of 0x0fff becomes
        // 0xffff on the default page; a mask of 0xffff becomes 0x5c7f on the hidden one. This mask
        // stays with the item, and loadValues and styleValuesChanged both put it back after
        // replacing the attributes.
        item.info.mask = defaults ? info.mask | kDefaultStyleBits : info.mask & ~kHiddenStyleExcluded;
        item.icon = addIconItem(view, menu);
        // The first icon added becomes current, so loadValues has an item to show in the style box
        // from the start.
        if (view->count() == 1) view->setCurrentItem(item.icon);
        widest = std::max(widest, itemSize(view, item.icon).width());
        styles.append(item);
    }
    if (widest > 0) {
        // Replaces the provisional 75 pixels from the constructor. Room for the scroll bar is
        // always included, so its appearance does not cover the icons: 16 for the bar, 60 for the
        // widest icon, no spacing and a frame of 1 give 16 + 60 + 2 = 78.
        view->setFixedWidth(view->verticalScrollBar()->sizeHint().width() + 2 * view->spacing() + widest +
                            2 * view->frameWidth());
        view->setGridSize(QSize(widest, view->gridSize().height() > 0 ? view->gridSize().height() : -1));
    }
    return true;
}

bool multisampleAvailable() {
    // Creating a context is costly, so the test runs once, on the first call, and the answer is
    // kept for the life of the process. It needs a running application object.
    static const bool available = [] {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setSamples(4);
        QOpenGLContext context;
        context.setFormat(format);
        // After create, format() tells what was really granted, which may differ from the 4
        // samples asked for; any number above zero counts.
        return context.create() && context.format().samples() > 0;
    }();
    return available;
}

SettingsDialogUI::SettingsDialogUI(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(name != nullptr ? QString::fromLatin1(name) : QStringLiteral("SettingsDialogUI"));
    setModal(modal);
    setSizeGripEnabled(false);
    SettingsDialogUILayout = new QVBoxLayout(this);
    SettingsDialogUILayout->setObjectName(QStringLiteral("SettingsDialogUILayout"));
    SettingsDialogUILayout->setContentsMargins(0, 0, 0, 0);
    SettingsDialogUILayout->setSpacing(6);
    // The window always takes the size its contents ask for, so it follows the fixed sizes that
    // addPages and fillStylePage set later, and the user cannot resize it.
    SettingsDialogUILayout->setSizeConstraint(QLayout::SetFixedSize);

    iconSettings = new QListWidget(this);
    iconSettings->setObjectName(QStringLiteral("iconSettings"));
    configureIconView(iconSettings);
    iconSettings->setFlow(QListView::LeftToRight);
    iconSettings->setMinimumSize(0, 60);
    iconSettings->setMaximumSize(32767, 60);
    iconSettings->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SettingsDialogUILayout->addWidget(iconSettings);

    stackPages = new QStackedWidget(this);
    stackPages->setObjectName(QStringLiteral("stackPages"));

    settingsMainPageMenu = new QWidget(stackPages);
    // Object names of pages are lookup keys: addPages turns the menu element's name into this text
    // and searches the stack for it. Renaming a page here without its menu leaves its icon without
    // a page.
    settingsMainPageMenu->setObjectName(QStringLiteral("settingsMainPageMenu"));
    settingsMainPageMenuLayout = new QGridLayout(settingsMainPageMenu);
    settingsMainPageMenuLayout->setObjectName(QStringLiteral("settingsMainPageMenuLayout"));
    settingsMainPageMenuLayout->setContentsMargins(11, 11, 11, 11);
    settingsMainPageMenuLayout->setSpacing(6);
    // Each row holds the addresses of the member pointers, so the loop below both creates the
    // widgets and assigns the members. The order of the entries is the order of the rows on the
    // page.
    const struct {
        QLabel** label;
        const char* labelName;
        QComboBox** combo;
        const char* comboName;
    } rows[] = {{&textLanguage, "textLanguage", &comboLanguage, "comboLanguage"},
                {&textLabel1_2_2, "textLabel1_2_2", &comboTemplate, "comboTemplate"},
                {&textLabel1_2_2_2, "textLabel1_2_2_2", &comboPrintQuality, "comboPrintQuality"},
                {&textBitmapSize, "textBitmapSize", &comboBitmapSize, "comboBitmapSize"},
                {&textPagesLayout, "textPagesLayout", &comboPagesLayout, "comboPagesLayout"},
                {&textAntialias, "textAntialias", &comboAntialias, "comboAntialias"}};
    int row = 0;
    for (const auto& r : rows) {
        *r.label = new QLabel(settingsMainPageMenu);
        (*r.label)->setObjectName(QString::fromLatin1(r.labelName));
        (*r.label)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        *r.combo = new QComboBox(settingsMainPageMenu);
        (*r.combo)->setObjectName(QString::fromLatin1(r.comboName));
        (*r.combo)->setFocusPolicy(Qt::NoFocus);
        (*r.combo)->setMaxVisibleItems(20);
        settingsMainPageMenuLayout->addWidget(*r.label, row, 0);
        settingsMainPageMenuLayout->addWidget(*r.combo, row, 1);
        ++row;
    }
    // After the loop, row is one past the last entry, so this stretching spacer sits below both
    // columns and pushes the rows to the top.
    settingsMainPageMenuLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0, 1, 2);
    stackPages->addWidget(settingsMainPageMenu);

    // Builds one style page with the icon view on the left and the style box beside it, and fills
    // the caller's three member pointers. The two spacers take up spare room, so the box stays in
    // the upper left corner.
    const auto stylePage = [this](const char* pageName, QGridLayout** layout, QListWidget** view, const char* viewName,
                                  StyleBox** box, const char* boxName) {
        auto* page = new QWidget(stackPages);
        // Also a lookup key for addPages: settings_default_style_page_menu finds the page named
        // settingsDefaultStylePageMenu.
        page->setObjectName(QString::fromLatin1(pageName));
        *layout = new QGridLayout(page);
        (*layout)->setObjectName(QString::fromLatin1(pageName) + QStringLiteral("Layout"));
        (*layout)->setContentsMargins(0, 0, 0, 0);
        (*layout)->setSpacing(6);
        *view = new QListWidget(page);
        (*view)->setObjectName(QString::fromLatin1(viewName));
        configureIconView(*view);
        (*view)->setFlow(QListView::TopToBottom);
        (*view)->setMinimumSize(75, 0);
        (*view)->setMaximumSize(75, 32767);
        (*view)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        (*layout)->addWidget(*view, 0, 0, 2, 1);
        *box = new StyleBox(page, boxName);
        (*layout)->addWidget(*box, 0, 1);
        (*layout)->addItem(new QSpacerItem(10, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 1);
        (*layout)->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
        stackPages->addWidget(page);
        return page;
    };
    settingsDefaultStylePageMenu = stylePage("settingsDefaultStylePageMenu", &settingsDefaultStylePageMenuLayout,
                                             &mIconStyle, "mIconStyle", &mStyleBox, "mStyleBox");
    settingsHiddenStylePageMenu = stylePage("settingsHiddenStylePageMenu", &settingsHiddenStylePageMenuLayout,
                                            &mIconHiddenStyle, "mIconHiddenStyle", &mHiddenStyleBox, "mHiddenStyleBox");
    SettingsDialogUILayout->addWidget(stackPages);

    layoutDialogButtons = new QHBoxLayout();
    layoutDialogButtons->setObjectName(QStringLiteral("layoutDialogButtons"));
    layoutDialogButtons->setContentsMargins(8, 8, 8, 8);
    layoutDialogButtons->setSpacing(6);
    buttonDefault = new QPushButton(this);
    buttonDefault->setObjectName(QStringLiteral("buttonDefault"));
    buttonDefault->setAutoDefault(false);
    layoutDialogButtons->addWidget(buttonDefault);
    layoutDialogButtons->addStretch();
    addOkCancelButtons(this, layoutDialogButtons, &buttonOk, &buttonCancel);
    SettingsDialogUILayout->addLayout(layoutDialogButtons);

    // Must come after all labels and buttons exist, since it sets their texts. The qualified call
    // says openly that no override in a derived class runs during construction.
    SettingsDialogUI::languageChange();
    resize(QSize(349, 302).expandedTo(minimumSizeHint()));
}

// Sets only the fixed texts. The rows of the combos and the icon labels come from the settings
// object and stay as they are until they are loaded again.
void SettingsDialogUI::languageChange() {
    setWindowTitle(uiText("settings_dialog_title_string"));
    textLanguage->setText(uiText("settings_language_string"));
    textLabel1_2_2->setText(uiText("settings_template_string"));
    textLabel1_2_2_2->setText(uiText("settings_print_quality_string"));
    textBitmapSize->setText(uiText("settings_bitmap_size_string"));
    textPagesLayout->setText(uiText("settings_pages_layout_string"));
    textAntialias->setText(uiText("settings_antialias_string"));
    buttonDefault->setText(uiText("default_button_string"));
    buttonOk->setText(uiText("ok_button_string"));
    buttonCancel->setText(uiText("cancel_button_string"));
}

SettingsDialog::SettingsDialog(sDEObject* object, QWidget* parent)
    : SettingsDialogUI(parent, nullptr, true,
                       Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      object_(object) {
    // Activating an icon accepts the dialog just as the OK button does, so run goes on to apply.
    for (QListWidget* view : {iconSettings, mIconStyle, mIconHiddenStyle})
        connect(view, &QListWidget::itemActivated, this, &QDialog::accept);
    // Connected before any icon exists, so the first selection made in addPages already switches
    // the page.
    connect(iconSettings, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current, QListWidgetItem*) { currentItemChanged(current); });
    for (QListWidget* view : {mIconStyle, mIconHiddenStyle})
        connect(view, &QListWidget::currentItemChanged, this,
                [this](QListWidgetItem* current, QListWidgetItem*) { currentStyleItemChanged(current); });
    // Reloads the form with default values only; they reach the settings when the dialog is
    // accepted.
    connect(buttonDefault, &QPushButton::clicked, this, &SettingsDialog::useDefault);
    for (StyleBox* box : {mStyleBox, mHiddenStyleBox})
        connect(box, &StyleBox::valuesChanged, this, &SettingsDialog::styleValuesChanged);
}

// The settings object is the owner of the dialog's own object. It is asked for anew on each use,
// and the methods that work on it return early when it is null.
sDEObject* SettingsDialog::owner() const { return object_ != nullptr ? DEGetOwner(object_) : nullptr; }

void SettingsDialog::changeEvent(QEvent* event) {
    // Qt sends this event when a translator is installed or removed, so an open dialog changes its
    // texts at once. The base class still gets the event afterwards.
    if (event->type() == QEvent::LanguageChange) languageChange();
    SettingsDialogUI::changeEvent(event);
}

void SettingsDialog::addPages(sDEObject* settings) {
    int tallest = 0;
    for (sDEObject* element : menuElements(settings, QStringLiteral("settings_menu"))) {
        DEMenuInfo menu{};
        if (DEProcessMessage(element, DE_ID_GET_MENU_INFO, &menu) < 0) continue;
        if (DEQT_FAILS(kSource, menu.text != 0)) continue;
        SettingsItem entry;
        entry.icon = addIconItem(iconSettings, menu);
        // Only direct children of the stack are searched, so a widget deeper inside a page cannot
        // be mistaken for one. Without a match the page is null: the icon is still shown, but
        // choosing it leaves the current page in place.
        entry.page = stackPages->findChild<QWidget*>(pageNameFromMenu(nameOf(element)), Qt::FindDirectChildrenOnly);
        pages_.append(entry);
        tallest = std::max(tallest, itemSize(iconSettings, entry.icon).height());
    }
    // Must follow the loop: the selection signal runs currentItemChanged, which finds the page by
    // searching pages_.
    if (!pages_.isEmpty()) iconSettings->setCurrentItem(pages_.first().icon);
    if (tallest > 0) iconSettings->setFixedHeight(tallest + 2 * iconSettings->spacing() + 2 * iconSettings->frameWidth());
}

bool SettingsDialog::setUpPages() {
    sDEObject* settings = owner();
    if (DEQT_FAILS(kSource, settings != 0)) return false;
    for (QListWidget* view : {iconSettings, mIconStyle, mIconHiddenStyle}) {
        // Clearing deletes the items and would report a changed selection to the slots while the
        // lists are being rebuilt.
        const QSignalBlocker quiet(view);
        view->clear();
    }
    addPages(settings);
    styles_.clear();
    {
        // fillStylePage selects the first icon of each view, but the attributes are not read until
        // loadValues; blocking the signals keeps those empty values out of the style boxes.
        const QSignalBlocker quietDefault(mIconStyle);
        const QSignalBlocker quietHidden(mIconHiddenStyle);
        fillStylePage(QStringLiteral("_default"), settings, mIconStyle, styles_);
        fillStylePage(QStringLiteral("_hidden"), settings, mIconHiddenStyle, styles_);
    }
    for (StyleBox* box : {mStyleBox, mHiddenStyleBox}) {
        box->setTarget(nullptr, settings);
        box->setHideUnavailable(false);
    }
    // Last, because it needs the icons and the entries of styles_ to load attributes into, and it
    // hands the style boxes their first values.
    loadValues(false);
    return true;
}

// Rebuilds every choice list and selects the stored or the default value, depending on the key
// prefix. It only reads from the settings, which is why the default button can use it freely.
void SettingsDialog::loadValues(bool useDefaults) {
    sDEObject* settings = owner();
    if (settings == nullptr) return;
    const QString prefix = useDefaults ? QStringLiteral("default_app_settings/") : QStringLiteral("app_settings/");
    templates_ = templateItems(settings);
    // Copied in the same order as templates_, so a combo row and its list index agree; apply makes
    // the same copy before it reads the key.
    const QList<ChoiceItem> templateChoices(templates_.begin(), templates_.end());
    fillChoiceCombo(comboTemplate, templateChoices, settings, prefix + QStringLiteral("default_template"));
    languages_ = languageChoiceItems(settings);
    fillChoiceCombo(comboLanguage, languages_, settings, prefix + QStringLiteral("language"));
    printQualities_ = choiceItemsFromMenu(settings, QStringLiteral("print_quality_menu"), 0);
    fillChoiceCombo(comboPrintQuality, printQualities_, settings, prefix + QStringLiteral("print_quality"));
    pagesLayouts_ = choiceItemsFromMenu(settings, QStringLiteral("pages_layout_menu"), 0);
    fillChoiceCombo(comboPagesLayout, pagesLayouts_, settings, prefix + QStringLiteral("pages_layout"));
    // The row is hidden but its combo is still filled, because apply stores the page layout from
    // it along with the others.
    textPagesLayout->hide();
    comboPagesLayout->hide();
    bitmapSizes_ = bitmapSizeChoiceItems(settings);
    fillChoiceCombo(comboBitmapSize, bitmapSizes_, settings, prefix + QStringLiteral("bitmaps_size"));
    antialiasModes_ = choiceItemsFromMenu(settings, QStringLiteral("antialias_menu"), 0);
    fillChoiceCombo(comboAntialias, antialiasModes_, settings, prefix + QStringLiteral("antialias"));
    // Without multisampling the choice is greyed out but keeps its row, and apply still stores it.
    comboAntialias->setEnabled(multisampleAvailable());

    for (AttributesItem& item : styles_) {
        // The settings' own style wins; if there is none, or defaults were asked for, the member
        // with "default_" before the name is used, such as default_point3_style. When neither
        // exists the item keeps what it had.
        sDEObject* style = useDefaults ? nullptr : namedMember(settings, item.styleName);
        if (style == nullptr) style = namedMember(settings, QStringLiteral("default_") + item.styleName);
        if (style == nullptr) continue;
        // The query fills the whole record, including the mask, so the item's own mask is saved
        // first and put back afterwards. Without that the default and hidden pages would lose
        // their differing sets of editable attributes.
        const unsigned mask = item.info.mask;
        DEGraphicAttributesInfo info{};
        DEProcessMessage(style, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &info);
        info.mask = mask;
        info.gstateUnion = static_cast<unsigned>(info.gstate);
        item.info = info;
        // Only selected icons need their style box refreshed. Default styles come before hidden
        // ones in styles_, so a hidden box filled early through the pairing is filled again once
        // its own attributes are loaded.
        if (item.icon != nullptr && item.icon->listWidget()->currentItem() == item.icon) currentStyleItemChanged(item.icon);
    }
}

void SettingsDialog::currentItemChanged(QListWidgetItem* icon) {
    // Called with null when the selection vanishes; no entry has a null icon, so the page then
    // stays as it is.
    for (const SettingsItem& entry : pages_)
        if (entry.icon == icon && entry.page != nullptr) stackPages->setCurrentWidget(entry.page);
}

void SettingsDialog::currentStyleItemChanged(QListWidgetItem* icon) {
    if (icon == nullptr) return;
    const auto chosen = std::find_if(styles_.begin(), styles_.end(), [icon](const AttributesItem& s) { return s.icon == icon; });
    if (chosen == styles_.end()) return;
    const QString kind = kindOfStyle(chosen->styleName);
    // Selects the same kind in both views: choosing point3_hidden_style also selects point3_style.
    // That selection signals back into this method, which fills the other box. It ends there,
    // because setting an item that is already current sends no signal.
    for (const AttributesItem& item : styles_) {
        if (item.icon == nullptr || kindOfStyle(item.styleName) != kind) continue;
        QListWidget* view = item.icon->listWidget();
        view->setCurrentItem(item.icon);
        view->scrollToItem(item.icon);
    }
    StyleBox* box = icon->listWidget() == mIconStyle ? mStyleBox : mHiddenStyleBox;
    box->setValues(&chosen->info);
}

void SettingsDialog::styleValuesChanged(const DEGraphicAttributesInfo* info) {
    if (info == nullptr) return;
    // One slot serves both boxes, and sender() tells them apart. Called directly, outside a
    // signal, it has no sender and edits the style selected in the default view.
    QListWidget* view = sender() == mHiddenStyleBox ? mIconHiddenStyle : mIconStyle;
    QListWidgetItem* current = view->currentItem();
    for (AttributesItem& item : styles_) {
        if (item.icon == nullptr || item.icon != current) continue;
        // The edited attributes replace the record, but the mask belongs to the item and not to
        // the box, so it is carried over. The result stays in styles_ until apply.
        const unsigned mask = item.info.mask;
        item.info = *info;
        item.info.mask = mask;
    }
}

void SettingsDialog::useDefault() { loadValues(true); }

void SettingsDialog::apply() {
    sDEObject* settings = owner();
    if (settings == nullptr) return;
    // Set only by the watched settings: language, bitmap size and antialiasing. Going from "en" to
    // "de" sets it; a new print quality does not.
    bool changed = false;
    // The chosen item's key; an empty list stores nothing.
    const auto store = [&](QComboBox* combo, const QList<ChoiceItem>& items, const char* name, bool watched) {
        const int index = combo->currentIndex();
        if (index < 0 || index >= items.size()) return;
        const QString key = QStringLiteral("app_settings/") + QString::fromLatin1(name);
        QString before;
        // The old value has to be read before it is overwritten. A key that had no value counts as
        // changed, even if the first row was merely preselected.
        const bool known = getSettingsString(settings, key, &before);
        storeString(settings, key, items[index].key);
        if (watched && (!known || before != items[index].key)) changed = true;
    };
    const QList<ChoiceItem> templateChoices(templates_.begin(), templates_.end());
    store(comboTemplate, templateChoices, "default_template", false);
    store(comboLanguage, languages_, "language", true);
    store(comboPrintQuality, printQualities_, "print_quality", false);
    store(comboPagesLayout, pagesLayouts_, "pages_layout", false);
    store(comboBitmapSize, bitmapSizes_, "bitmaps_size", true);
    store(comboAntialias, antialiasModes_, "antialias", true);

    // Writes every style, whether edited or not, so styles that were loaded from a "default_"
    // member become members of their own in the settings.
    for (AttributesItem& item : styles_) {
        const std::u16string name = item.styleName.toStdU16String();
        const int id = DEGetStringIndex(name.c_str(), 1);
        if (id <= 0) continue;
        sDEObject* style = DEGetMemberByID(settings, id);
        if (style == nullptr) {
            unsigned mask = item.info.mask;
            // The settings object becomes the owner of the new style, and the id assigned next is
            // what lets DEGetMemberByID find it on the following apply instead of creating a
            // second one.
            style = DECreateObject(DE_ID_GSTYLE, settings, &mask);
            if (DEQT_FAILS(kSource, style != 0)) continue;
            DEAssignSpecificID(style, id);
        }
        DEProcessMessage(style, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &item.info);
    }
    // Sent last and at most once, so whoever reacts to it reads the new values and styles.
    if (changed) DEProcessMessage(settings, DE_ID_NOTIFY_LANGUAGE_CHANGED, nullptr);
}

int SettingsDialog::run() {
    sDEObject* settings = owner();
    // Setting up reads the menus and parses a strings file per language, so the wait cursor is
    // shown. It is restored before the early return, as override cursors are stacked and one left
    // behind would stay.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ready = setUpPages();
    QApplication::restoreOverrideCursor();
    if (!ready) return -1;
    DEProcessMessage(object_, DE_ID_LOAD_WINDOW_INFO, settings);
    // Anything but acceptance skips apply, yet the window info is saved either way and the result
    // is 1. The caller therefore cannot tell from the result whether settings were stored.
    if (exec() == QDialog::Accepted) apply();
    DEProcessMessage(object_, DE_ID_SAVE_WINDOW_INFO, settings);
    return 1;
}

namespace {

SettingsDialog* makeDialog(sDEObject* object, QWidget* parent) { return new SettingsDialog(object, parent); }

// Adapter for the dialog class record; the argument is ignored because run takes everything from
// the owner.
int runDialog(SettingsDialog* dialog, void*) { return dialog->run(); }

// Tells the shared dialogProc how to make and run this dialog; settings_dialog_proc passes it
// along with baseProc.
const DialogClass<SettingsDialog, void> kDialogClass{kSource, DE_ID_SETTINGS_DIALOG, makeDialog, runDialog, -1, true};

}  // namespace

int settings_dialog_proc(sDEObject* object, int message, void* argument) {
    // The run takes no record.
    if (object != nullptr && message == DE_ID_RUN_MODAL_DIALOG) {
        auto* rep = static_cast<DialogRep<SettingsDialog>*>(DEGetRep(object, DE_ID_SETTINGS_DIALOG));
        // The order of the two tests matters: the second reads through rep and is reached only
        // when rep is not null. Either failure gives -1, the same result as a run without owner.
        if (DEQT_FAILS(kSource, rep != 0) || DEQT_FAILS(kSource, rep->dialog != 0)) return -1;
        return rep->dialog->run();
    }
    return dialogProc(kDialogClass, baseProc, object, message, argument);
}

bool register_settings_dialog() {
    // Must be fetched before registering, since messages may reach settings_dialog_proc from then
    // on and it passes baseProc along. If the window class has no procedure yet, nothing is
    // registered, so that class has to come first.
    baseProc = DEGetClassMessageProc(DE_ID_WINDOW);
    if (DEQT_FAILS(kSource, baseProc != 0)) return false;
    return DERegisterClass(DE_ID_SETTINGS_DIALOG, DE_ID_WINDOW, sizeof(DialogRep<SettingsDialog>), settings_dialog_proc) > 0;
}

}  // namespace deqt
