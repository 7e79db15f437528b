// Conversions between engine data and Qt.
#include "QtUtils.h"

#include <QApplication>
#include <QBitmap>
#include <QDockWidget>
#include <QFontDialog>
#include <QHash>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cstring>

#include "ModuleIds.h"

namespace deqt {

namespace {

// Translates between engine objects and their Qt counterparts: strings, bitmaps, icons, cursors,
// fonts, input events and menu entries, with some help for docks and line edits. Named lookups go
// through namedMember, and the value is then fetched by sending a message to the member found.
// Bitmaps pass from engine pixels to a QImage and from there to pixmaps, icons and colour cursors.
// Three tables keep finished icons and cursors between calls until clearImageCaches empties them.
// Missing input is answered with a plain result such as false, an empty image or the arrow cursor.
const DEWChar* const kSource = u"QtUtils";

QHash<int, QCursor>& cursorCache() {
    static QHash<int, QCursor> cache;
    return cache;
}

QHash<int, QIcon>& iconCache() {
    static QHash<int, QIcon> cache;
    return cache;
}

QHash<int, QIcon>& overlayIconCache() {
    static QHash<int, QIcon> cache;
    return cache;
}

// The 0 looks the name up without creating it; an unknown name then gives an id that namedMember
// turns into null.
int identifier(const QString& name) {
    std::u16string wide = name.toStdU16String();
    return DEGetStringIndex(wide.c_str(), 0);
}

// Writes the value on success only, so a caller can preset a default. cursorFromBitmapMember
// relies on this for its hot spots of -1.
bool intMember(sDEObject* object, const QString& name, int* value) {
    sDEObject* member = namedMember(object, name);
    if (!member) return false;
    int v = 0;
    if (DEProcessMessage(member, DE_ID_GET_INT_VALUE, &v) < 0) return false;
    *value = v;
    return true;
}

}  // namespace

// A negative length is refused here because QString::fromUtf16 takes -1 as "read up to the
// terminating zero".
bool wideNToQString(QString& out, const DEWChar* text, int length) {
    if (!text || length < 0) return false;
    out = QString::fromUtf16(text, length);
    return true;
}

bool wideToQString(QString& out, const DEWChar* text) {
    if (!text) return false;
    out = QString::fromUtf16(text);
    return true;
}

// Copies at most capacity - 1 characters and ends them with a zero: "abcdef" into a buffer of 4
// becomes "abc". A null text gives an empty string and still counts as success.
bool copyWideString(DEWChar* buffer, int capacity, const DEWChar* text) {
    if (!buffer || capacity < 1) return false;
    int n = 0;
    if (text) {
        while (n < capacity - 1 && text[n] != 0) {
            buffer[n] = text[n];
            ++n;
        }
    }
    buffer[n] = 0;
    return true;
}

// Clears the whole buffer first, so no characters of a longer earlier text stay behind the new
// end. With a capacity of 5, "Helvetica" becomes "Helv".
bool qStringToWideBuffer(DEWChar* buffer, int capacity, const QString& text) {
    if (!buffer || capacity < 1) return false;
    std::fill(buffer, buffer + capacity, DEWChar(0));
    int n = std::min<int>(capacity - 1, text.size());
    for (int i = 0; i < n; ++i) buffer[i] = text.at(i).unicode();
    buffer[n] = 0;
    return true;
}

bool qStringToStdWide(std::u16string& out, const QString& text) {
    out = text.toStdU16String();
    return true;
}

bool stdWideToQString(QString& out, const std::u16string& text) {
    out = QString::fromStdU16String(text);
    return true;
}

void appendToStdWideStream(void* user, const DEWChar* text, int length) {
    if (!user || !text || length <= 0) return;
    static_cast<std::u16string*>(user)->append(text, length);
}

void appendToQStringStream(void* user, const DEWChar* text, int length) {
    if (!user || !text || length <= 0) return;
    static_cast<QString*>(user)->append(QString::fromUtf16(text, length));
}

// The engine may deliver the text in pieces, which the stream writer appends. The output is not
// cleared first, so text already in it stays in front.
bool getStringValue(QString& out, sDEObject* object) {
    if (!object) return false;
    sDEOutStream stream{appendToQStringStream, &out};
    return DEProcessMessage(object, DE_ID_GET_STRING_VALUE, &stream) >= 0;
}

sDEObject* namedMember(sDEObject* object, const QString& name) {
    int id = identifier(name);
    return (object && id > 0) ? DEGetMemberByID(object, id) : nullptr;
}

bool appendNamedString(sDEObject* object, const QString& name, QString& out) {
    sDEObject* member = namedMember(object, name);
    return member && getStringValue(out, member);
}

// Climbs until an object has no owner; an object without one is its own top.
sDEObject* topOwner(sDEObject* object) {
    if (!object) return nullptr;
    while (sDEObject* owner = DEGetOwner(object)) object = owner;
    return object;
}

// Asks the engine for the pixel record and copies it into an image with memory of its own. A null
// image stands for each failure, so callers test isNull().
QImage imageFromBitmapObject(sDEObject* bitmap) {
    if (!bitmap) return QImage();
    DEBitmapInfo info{};
    int status = DEProcessMessage(bitmap, DE_ID_GET_BITMAP_INFO, &info);
    if (DEQT_FAILS(kSource, status >= 0)) return QImage();
    if (info.width <= 0 || info.height <= 0 || !info.pixels) return QImage();
    QImage image(info.width, info.height, QImage::Format_ARGB32);
    if (image.isNull()) return QImage();
    // Four bytes a pixel in the order red, green, blue, alpha, with no padding between rows, so
    // one running pointer serves the whole image. In a bitmap 3 wide, pixel (1, 2) starts at byte
    // (2 * 3 + 1) * 4 = 28.
    const unsigned char* p = info.pixels;
    for (int y = 0; y < info.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < info.width; ++x, p += 4) row[x] = qRgba(p[0], p[1], p[2], p[3]);
    }
    return image;
}

QPixmap pixmapFromBitmapObject(sDEObject* bitmap) {
    return QPixmap::fromImage(imageFromBitmapObject(bitmap));
}

QIcon iconSetFromBitmap(sDEObject* bitmap, sDEObject* overlay) {
    if (DEQT_FAILS(kSource, bitmap != 0)) return QIcon();
    if (DEQT_FAILS(kSource, DEIsA(bitmap, DE_ID_BITMAP) > 0)) return QIcon();
    int id = DEGetID(bitmap);
    auto make = [&]() {
        if (!overlay) return QIcon(pixmapFromBitmapObject(bitmap));
        QImage base = imageFromBitmapObject(bitmap);
        QImage top = imageFromBitmapObject(overlay);
        // The overlay is drawn in its own size at the top left corner. The painter ends with this
        // block, before the base image is converted below. If the overlay cannot be read, the base
        // is used as it is.
        if (!base.isNull() && !top.isNull()) {
            QPainter painter(&base);
            painter.drawImage(QRect(0, 0, top.width(), top.height()), top);
        }
        return QIcon(QPixmap::fromImage(base));
    };
    // Bitmaps without an id would all share one key, so their icons are built anew on each call.
    if (id <= 0) return make();
    // The overlay is not part of the key: the first one used with a bitmap
    // stays in effect for it.
    QHash<int, QIcon>& cache = overlay ? overlayIconCache() : iconCache();
    auto it = cache.find(id);
    if (it == cache.end()) it = cache.insert(id, make());
    return it.value();
}

// Draws a framed rectangle in the object's colour. Without a readable colour it shows red diagonal
// crosses on light gray instead. The pixmap is at least 1 by 1, since a painter cannot work on an
// empty one.
QPixmap colorSwatch(sDEObject* color, int width, int height) {
    QPixmap pixmap(std::max(width, 1), std::max(height, 1));
    QBrush brush;
    int value = 0;
    if (color && DEProcessMessage(color, DE_ID_GET_COLOR_VALUE, &value) >= 0) {
        // Red is in the lowest byte, then green, then blue: 0xFF8040 gives red 0x40, green 0x80
        // and blue 0xFF.
        brush = QBrush(QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF));
        pixmap.fill(brush.color());
    } else {
        pixmap.fill(Qt::lightGray);
        brush = QBrush(Qt::red, Qt::DiagCrossPattern);
    }
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.setBrush(brush);
    // Qt draws a one-pixel outline one pixel beyond the given width and height, so 1 is taken off
    // to keep the right and bottom edges inside.
    painter.drawRect(0, 0, width - 1, height - 1);
    return pixmap;
}

void monochromeCursorData(const DEBitmapInfo& info, QByteArray* bits, QByteArray* mask) {
    int rowBytes = (info.width + 7) / 8;
    bits->fill(0, rowBytes * info.height);
    mask->fill(0, rowBytes * info.height);
    const unsigned char* p = info.pixels;
    for (int y = 0; y < info.height; ++y) {
        for (int x = 0; x < info.width; ++x, p += 4) {
            if (p[3] == 0) continue;  // transparent
            // In a bitmap 10 wide a row takes 2 bytes; pixel (9, 1) falls into byte 1 * 2 + 1 = 3,
            // at bit value 1 << 1 = 2.
            int byte = y * rowBytes + x / 8;
            char bit = static_cast<char>(1 << (x % 8));
            (*mask)[byte] = static_cast<char>((*mask)[byte] | bit);
            // The first colour byte alone decides between black and white. A mask bit without a
            // data bit is white in a Qt cursor, and neither bit is transparent.
            if (p[0] < 128) (*bits)[byte] = static_cast<char>((*bits)[byte] | bit);  // black
        }
    }
}

// Builds a colour cursor when the primary screen has at least 24 bits of depth, otherwise a
// black-and-white one from bits and mask. An absent or unreadable bitmap gives the arrow.
QCursor cursorFromBitmapObject(sDEObject* bitmap, int hotX, int hotY) {
    if (!bitmap) return QCursor(Qt::ArrowCursor);
    DEBitmapInfo info{};
    int status = DEProcessMessage(bitmap, DE_ID_GET_BITMAP_INFO, &info);
    if (DEQT_FAILS(kSource, status >= 0)) return QCursor(Qt::ArrowCursor);
    if (info.width <= 0 || info.height <= 0 || !info.pixels) return QCursor(Qt::ArrowCursor);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && screen->depth() >= 24) {
        // A colour cursor; a hot spot of -1 is the centre, rounded down.
        int hx = hotX == -1 ? info.width / 2 : hotX;
        int hy = hotY == -1 ? info.height / 2 : hotY;
        return QCursor(pixmapFromBitmapObject(bitmap), hx, hy);
    }
    QByteArray bits, mask;
    monochromeCursorData(info, &bits, &mask);
    QBitmap bitmapBits =
        QBitmap::fromData(QSize(info.width, info.height), reinterpret_cast<const uchar*>(bits.constData()),
                          QImage::Format_MonoLSB);
    QBitmap bitmapMask =
        QBitmap::fromData(QSize(info.width, info.height), reinterpret_cast<const uchar*>(mask.constData()),
                          QImage::Format_MonoLSB);
    // Hot spots of -1 can go through unchanged, as QCursor itself takes the centre for negative
    // values.
    return QCursor(bitmapBits, bitmapMask, hotX, hotY);
}

// Combines three members by suffix: for "pen_cursor_24" these are "pen_cursor_24_bitmap",
// "pen_cursor_24_hotspot_x" and "pen_cursor_24_hotspot_y". A hot spot member that is missing
// leaves -1, the centre.
QCursor cursorFromBitmapMember(const QString& baseName, sDEObject* object) {
    sDEObject* bitmap = namedMember(object, baseName + "_bitmap");
    int hotX = -1, hotY = -1;
    intMember(object, baseName + "_hotspot_x", &hotX);
    intMember(object, baseName + "_hotspot_y", &hotY);
    return cursorFromBitmapObject(bitmap, hotX, hotY);
}

QCursor cursorForKind(int kind, sDEObject* object) {
    switch (kind) {
        case 13:
            return cursorFromBitmapMember("finger_cursor_24", object);
        case 17:
            return cursorFromBitmapMember("drag_cursor_24", object);
        case 18:
            return cursorFromBitmapMember("cristal_ball_cursor", object);
        case 19:
            return cursorFromBitmapMember("pen_cursor_24", object);
        case 20:
            return cursorFromBitmapMember("panning_cursor", object);
        default:
            break;
    }
    // The remaining numbers up to 16 are those of Qt::CursorShape and can be cast. 13 is left out
    // because it is drawn from a bitmap above; kinds outside the handled ranges give the arrow.
    if ((kind >= 0 && kind <= 12) || (kind >= 14 && kind <= 16))
        return QCursor(static_cast<Qt::CursorShape>(kind));
    return QCursor(Qt::ArrowCursor);
}

// The kind is the whole key: the object matters only for the call that fills the entry, until the
// caches are cleared.
QCursor cachedCursor(int kind, sDEObject* object) {
    QHash<int, QCursor>& cache = cursorCache();
    auto it = cache.find(kind);
    if (it == cache.end()) it = cache.insert(kind, cursorForKind(kind, object));
    return it.value();
}

// Needed when bitmaps change behind the same ids or kinds, as cached entries are not compared with
// their source.
void clearImageCaches() {
    cursorCache().clear();
    iconCache().clear();
    overlayIconCache().clear();
}

// Sorts a key press into editing keys with a keyKind of their own and characters with keyKind 0.
// On false the record holds keyKind -1 and keyChar 0.
bool keyEventToInputKey(QKeyEvent* event, DEProcessInputEventInfo* record) {
    if (!event || !record) return false;
    record->keyKind = -1;
    record->keyChar = 0;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            record->keyKind = 1;
            return true;
        case Qt::Key_Escape:
            record->keyKind = 2;
            return true;
        case Qt::Key_Backspace:
            record->keyKind = 3;
            return true;
        case Qt::Key_Left:
            record->keyKind = 5;
            return true;
        case Qt::Key_Right:
            record->keyKind = 6;
            return true;
        case Qt::Key_Delete:
            record->keyKind = 7;
            return true;
        case Qt::Key_Space:
            // Only Control+Space has a kind of its own; a plain space goes on to the text path and
            // arrives as a character.
            if (event->modifiers() & Qt::ControlModifier) {
                record->keyKind = 4;
                return true;
            }
            break;
        default:
            break;
    }
    QString text = event->text();
    if (text.isEmpty()) return false;
    char16_t first = text.at(0).unicode();
    // Control characters are no input: Tab (9) or the 1 that Control+A may produce ends here.
    if (first != 0 && first < 32) return false;
    record->keyKind = 0;
    record->keyChar = first;
    return true;
}

// Both button() and buttons() are asked: on a release the button is no longer among those held,
// and during a move button() is empty. The right button and Alt set the same flag.
int modifierFlags(QMouseEvent* event) {
    int flags = 0;
    if (event->button() == Qt::RightButton) flags |= DE_EVENT_FLAG_ALTERNATE;
    if (event->modifiers() & Qt::ShiftModifier) flags |= DE_EVENT_FLAG_SHIFT;
    if (event->buttons() & Qt::RightButton) flags |= DE_EVENT_FLAG_ALTERNATE;
    if (event->modifiers() & Qt::ControlModifier) flags |= DE_EVENT_FLAG_CONTROL;
    if (event->modifiers() & Qt::AltModifier) flags |= DE_EVENT_FLAG_ALTERNATE;
    return flags;
}

// Starts from the application font and returns it unchanged when the record is null or has no
// positive point size. Style bits are 1 bold, 2 italic, 4 strikeout and 8 underline, so 9 is bold
// and underlined.
QFont fontFromFontInfo(const DEFontInfo* info) {
    QFont font = QApplication::font();
    if (info && info->pointSize > 0) {
        font.setFamily(info->family ? QString::fromUtf16(info->family) : QString());
        font.setPointSize(info->pointSize);
        font.setWeight((info->style & 1) ? QFont::Bold : QFont::Normal);
        font.setItalic((info->style & 2) != 0);
        font.setUnderline((info->style & 8) != 0);
        font.setStrikeOut((info->style & 4) != 0);
    }
    return font;
}

// The dialog starts with the font in the record. When the user cancels, the record stays as it
// was.
bool runFontDialog(FontDialogInfo* info, QWidget* parent) {
    if (!info) return false;
    bool ok = false;
    QFont font = QFontDialog::getFont(&ok, fontFromFontInfo(&info->font), parent);
    if (!ok) return false;
    storeChosenFont(info, font);
    return true;
}

void storeChosenFont(FontDialogInfo* info, const QFont& font) {
    if (info->font.family) qStringToWideBuffer(info->font.family, info->familyCapacity, font.family());
    info->font.pointSize = font.pointSize();
    unsigned style = 0;
    // Weights above Medium count as bold, so a DemiBold choice comes back from fontFromFontInfo as
    // Bold.
    if (font.weight() > QFont::Medium) style |= 1;
    if (font.italic()) style |= 2;
    if (font.underline()) style |= 8;
    if (font.strikeOut()) style |= 4;
    info->font.style = style;
}

// Goes through the submenus in order and skips elements that are no menus or have no name. With a
// classId of 0 an entry is kept even when its object is null; otherwise the object must exist and
// be of that class.
QList<ChoiceItem> choiceItemsFromMenu(sDEObject* object, const QString& menuName, int classId) {
    QList<ChoiceItem> items;
    sDEObject* menu = namedMember(object, menuName);
    if (!menu) return items;
    int n = DEGetAttributeSize(menu, DE_ID_SUBMENUS);
    for (int i = 0; i < n; ++i) {
        sDEObject* element = DEGetAttributeElement(menu, DE_ID_SUBMENUS, i);
        if (!element || DEIsA(element, DE_ID_MENU) < 1) continue;
        const DEWChar* name = DEGetString(DEGetID(element));
        if (!name) continue;
        QString textKey = QString::fromUtf16(name) + "_string";
        ChoiceItem item;
        appendNamedString(object, textKey, item.text);
        // The 12 characters cut off are "_menu" and "_string": "size_menu" gives
        // "size_menu_string" and the key "size". The limit at 0 matters for names shorter than 5,
        // because left() with a negative count returns the whole string.
        item.key = textKey.left(std::max<qsizetype>(0, textKey.size() - 12));
        item.object = namedMember(object, item.key);
        if (classId == 0 || (item.object && DEIsA(item.object, classId) >= 1)) items.append(item);
    }
    return items;
}

void writeConsole(int level, const QString& text) {
    DEConsole console{};
    if (DEGetConsole(&console) < 0) return;
    // Held in a variable so that the pointer passed to write stays valid during the call.
    const std::u16string t = text.toStdU16String();
    if (console.marker) console.marker(console.user, level);
    if (console.write) console.write(console.user, t.c_str(), static_cast<int>(t.size()));
    if (console.marker) console.marker(console.user, DEEnd);
}

// Takes out each mnemonic mark of a menu text: "&Open" becomes "Open". Doubled ampersands go as
// well.
QString stripAmpersands(const QString& text) {
    QString copy = text;
    copy.remove(QLatin1Char('&'));
    return copy;
}

namespace {

// The dock as wide as its form needs, never under 220 pixels; a floating
// dock draws its frame around the form.
void fitPaletteDock(QDockWidget* dock) {
    int width = 220;
    if (QWidget* form = dock->widget()) {
        // Brings the layout up to date first; otherwise the minimum sizes read below could be
        // those from before the last change.
        if (form->layout() != nullptr) form->layout()->activate();
        int frame = 0;
        if (dock->isFloating()) frame = 2 * dock->style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, dock);
        width = std::max({width, form->minimumWidth() + frame, form->minimumSizeHint().width() + frame});
    }
    // Setting the width can resize the form, which calls this function again through the fitter.
    // The comparison ends that circle once the width is right.
    if (dock->minimumWidth() != width || dock->maximumWidth() != width) dock->setFixedWidth(width);
}

// A form laid out at a fixed size grows when its lists get their entries,
// after the dock was set up: the dock follows it, and its own floating. The
// fitter belongs to the form and looks at sizes only, never at the events
// of a form or dock being destroyed.
class PaletteDockFitter : public QObject {
public:
    // As a child of the form the fitter is deleted with it. Passing it as the context of the
    // connection also ends the connection then.
    PaletteDockFitter(QDockWidget* dock, QWidget* form) : QObject(form), dock_(dock) {
        connect(dock, &QDockWidget::topLevelChanged, this, [this] { fitPaletteDock(dock_); });
        form->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) fitPaletteDock(dock_);
        // The form still has to handle the event itself.
        return false;
    }

private:
    // Not owned; the dock must exist whenever the form gets a resize or layout request.
    QDockWidget* dock_;
};

}  // namespace

// Call it after the dock has got its form: without one the dock is fixed at 220 pixels and no
// fitter is made, so a form set later is not followed.
void setupPaletteDock(QDockWidget* dock) {
    if (!dock) return;
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                      QDockWidget::DockWidgetFloatable);
    // Never narrower than the form inside it, which would clip it.
    fitPaletteDock(dock);
    if (QWidget* form = dock->widget()) new PaletteDockFitter(dock, form);
}

// The factor is 1 / 2.54, so 96 dots an inch give about 37.8 pixels. Either result pointer may be
// null, the device may not.
void pixelsPerCentimetre(QPaintDevice* device, double* x, double* y) {
    const double perInch = 0.39370078740157477;
    if (x) *x = device->logicalDpiX() * perInch;
    if (y) *y = device->logicalDpiY() * perInch;
}

// Meant for an event filter. Qt sends ShortcutOverride before it tries shortcuts, and a widget
// that accepts it gets the key as ordinary input. Ignoring the event and keeping it from the edit
// lets the shortcut run.
bool filterLineUndoShortcut(QLineEdit* edit, QEvent* event) {
    if (edit == nullptr || event == nullptr || event->type() != QEvent::ShortcutOverride) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & Qt::ControlModifier) == 0 || (key->key() != Qt::Key_Z && key->key() != Qt::Key_Y))
        return false;
    const bool redo = key->key() == Qt::Key_Y || (key->modifiers() & Qt::ShiftModifier) != 0;
    if (redo ? edit->isRedoAvailable() : edit->isUndoAvailable()) return false;
    event->ignore();
    return true;
}

}  // namespace deqt
