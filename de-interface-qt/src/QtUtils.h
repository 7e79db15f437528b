// Conversions between engine data and Qt: strings, string values, bitmaps,
// icons, cursors, fonts, key and mouse events, choice lists and the screen's
// resolution.
#ifndef DEQT_QTUTILS_H
#define DEQT_QTUTILS_H

#include <ovxbase/DEBitmaps.h>
#include <ovxbase/DEHelpers.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterfaceqt/DEDialogs.h>

#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>
#include <string>

class QDockWidget;
class QKeyEvent;
class QMouseEvent;
class QPaintDevice;
class QWidget;

class QLineEdit;
class QEvent;

namespace deqt {

// One entry of a choice list built from a menu definition.
struct ChoiceItem {
    QString key;                  // the element's name without its "_menu" suffix
    QString text;                 // from the language string tables
    sDEObject* object = nullptr;  // the member of that name, or null
};

// The font record of runFontDialog: the font, then the capacity of its family
// buffer in characters.
using FontDialogInfo = DEFontDialogInfo;

bool wideNToQString(QString& out, const DEWChar* text, int length);
bool wideToQString(QString& out, const DEWChar* text);
bool copyWideString(DEWChar* buffer, int capacity, const DEWChar* text);
bool qStringToWideBuffer(DEWChar* buffer, int capacity, const QString& text);
bool qStringToStdWide(std::u16string& out, const QString& text);
bool stdWideToQString(QString& out, const std::u16string& text);
// sDEOutStream writers: the user pointer is the std::u16string (respectively
// the QString) that collects the pieces.
void appendToStdWideStream(void* user, const DEWChar* text, int length);
void appendToQStringStream(void* user, const DEWChar* text, int length);
bool getStringValue(QString& out, sDEObject* object);
// Appends the string value of the member of that name found from the object
// (named lookup up the owner chain); false when there is none.
bool appendNamedString(sDEObject* object, const QString& name, QString& out);
// The member of that name found from the object, without creating the name.
sDEObject* namedMember(sDEObject* object, const QString& name);
sDEObject* topOwner(sDEObject* object);

QImage imageFromBitmapObject(sDEObject* bitmap);
QPixmap pixmapFromBitmapObject(sDEObject* bitmap);
QIcon iconSetFromBitmap(sDEObject* bitmap, sDEObject* overlay);
QPixmap colorSwatch(sDEObject* color, int width, int height);
// The bits and mask of a black-and-white cursor, 8 pixels a byte, first pixel
// in the lowest bit, rows padded to whole bytes.
void monochromeCursorData(const DEBitmapInfo& info, QByteArray* bits, QByteArray* mask);
QCursor cursorFromBitmapObject(sDEObject* bitmap, int hotX, int hotY);
QCursor cursorFromBitmapMember(const QString& baseName, sDEObject* object);
QCursor cursorForKind(int kind, sDEObject* object);
QCursor cachedCursor(int kind, sDEObject* object);
void clearImageCaches();

bool keyEventToInputKey(QKeyEvent* event, DEProcessInputEventInfo* record);
int modifierFlags(QMouseEvent* event);
QFont fontFromFontInfo(const DEFontInfo* info);
bool runFontDialog(FontDialogInfo* info, QWidget* parent);
// The chosen font into the record: the family cut to the buffer, the point
// size, the style bits rebuilt.
void storeChosenFont(FontDialogInfo* info, const QFont& font);
QList<ChoiceItem> choiceItemsFromMenu(sDEObject* object, const QString& menuName, int classId);
QString stripAmpersands(const QString& text);
// An accelerator override of Control+Z or Control+Y (Control+Shift+Z) in a
// line edit passes only when the edit can undo or redo itself; otherwise it is
// ignored and consumed, so the application's undo and redo act on the
// document. True when consumed.
bool filterLineUndoShortcut(QLineEdit* edit, QEvent* event);
// One message on the engine console at that level (DEDebug, DEWarning,
// DEError), ended with the end marker.
void writeConsole(int level, const QString& text);
void setupPaletteDock(QDockWidget* dock);
void pixelsPerCentimetre(QPaintDevice* device, double* x, double* y);

}  // namespace deqt

#endif
