// The system clipboard: the engine's clipboard formats as MIME types.
#include "system-clipboard.h"

#include <ovxde/DEValueText.h>
#include <ovxinterface/DEClipboard.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTextDocument>
#include <QUrl>
#include <string>
#include <vector>

#include "ModuleIds.h"

namespace deqt {

// Connects the engine's clipboard messages to Qt's MIME data, for the system clipboard or for one
// given local source. Data set by the engine is converted by mimeSourceForClipboardData and
// gathered in mPending until a flush hands the whole set to Qt. Requests read from source(), so
// pending data is not seen before the flush. A local clipboard is read-only: it accepts set, clear
// and flush messages but changes nothing. Registration must come first, as it sets the base
// procedure that handles the remaining messages.
const char* const kMimeRichText = "application/x-qrichtext";
const char* const kMimeLayout = "orvel3d/layout";
const char* const kMimeDocument = "application/orvel3d";
const char* const kMimeInterObject = "orvel3d/interobj";

namespace {

const DEWChar* const kSource = u"system-clipboard";

DEMessageProc baseProc = nullptr;

// The pointer is set when the object is created and null again after its destruction is announced;
// the message procedure checks it in between.
struct Rep {
    SystemClipboard* clipboard;
};

// Covers the three formats that travel as the engine's own text. Null tells the callers that a
// format has no such type and needs its own handling or none.
const char* mimeTypeOf(int format) {
    switch (format) {
        case DE_CLIPBOARD_LAYOUT:
            return kMimeLayout;
        case DE_CLIPBOARD_DOCUMENT:
            return kMimeDocument;
        case DE_CLIPBOARD_INTEROBJ:
            return kMimeInterObject;
        default:
            return nullptr;
    }
}

// Data handed to the engine by get_clipboard_data: one buffer shared by every
// system clipboard, valid until the next request.
QByteArray& sharedBuffer() {
    static QByteArray buffer;
    return buffer;
}

QString plainTextOf(const QString& richText) {
    QTextDocument document;
    document.setHtml(richText);
    QString text = document.toPlainText();
    // Each replacement is one character for one, so the length stays the same: a line separator
    // becomes a newline, a no-break space a plain space, and the round or triangular bullet a
    // hyphen.
    for (QChar& c : text) {
        switch (c.unicode()) {
            case 0x2028:
                c = QLatin1Char('\n');
                break;
            case 0x00A0:
                c = QLatin1Char(' ');
                break;
            case 0x25CF:
            case 0x25B6:
                c = QLatin1Char('-');
                break;
            default:
                break;
        }
    }
    return text;
}

QByteArray withFragmentMarkers(const QByteArray& html) {
    QByteArray out = html;
    // The two markers are tested separately, so text that already holds both passes unchanged and
    // is not wrapped twice.
    if (!out.contains("<!--StartFragment-->")) out.prepend("<!--StartFragment-->");
    if (!out.contains("<!--EndFragment-->")) out.append("<!--EndFragment-->");
    return out;
}

// Adds the formats of one source the list does not hold yet: the first
// source that provides a type gives its data.
void appendSource(QMimeData* list, const QMimeData* source) {
    for (const QString& format : source->formats()) {
        if (!list->hasFormat(format)) list->setData(format, source->data(format));
    }
}

}  // namespace

SystemClipboard::SystemClipboard(sDEObject* object, const QMimeData* local) : mObject(object), mLocal(local) {
    setObjectName(QStringLiteral("SystemClipboard"));
    // A local source does not follow the system clipboard, so it is not connected to its changes.
    if (!mLocal) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            connect(clipboard, &QClipboard::dataChanged, this, &SystemClipboard::dataChanged);
        }
    }
}

SystemClipboard::~SystemClipboard() {
    // mLocal is borrowed and not deleted, so its maker must keep it alive as long as this object.
    // Data already flushed belongs to the clipboard, and mPending is null by then.
    delete mPending;
}

const QMimeData* SystemClipboard::source() const {
    if (mLocal) return mLocal;
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
}

void SystemClipboard::dataChanged() {
    if (DEQT_FAILS(kSource, mLocal == 0)) return;
    // A flush announces itself through this same signal. The flag swallows one such signal, so the
    // engine does not clear the copy it has just published.
    if (mOwnChange) {
        mOwnChange = false;
        return;
    }
    // Another program copied: the engine's clipboard drops its own copy.
    if (sDEObject* owner = DEGetOwner(mObject)) DEProcessMessage(owner, DE_ID_CLEAR_CLIPBOARD, nullptr);
}

int SystemClipboard::getData(void* argument) {
    auto* clipboardData = static_cast<DEClipboardData*>(argument);
    if (DEQT_FAILS(kSource, clipboardData != 0)) return -1;
    // Cleared first, so the caller finds null whenever the result is not 1.
    clipboardData->data = nullptr;
    const QMimeData* from = source();
    if (!from) return 0;
    QByteArray result;
    if (clipboardData->format == DE_CLIPBOARD_LOCAL_FILES) {
        QStringList names;
        for (const QUrl& url : from->urls()) {
            // URLs that name no local file are left out. Two files come back as one string, such
            // as "/a;/b".
            if (url.isLocalFile()) names << url.toLocalFile();
        }
        result = names.join(QLatin1Char(';')).toUtf8();
    } else if (const char* type = mimeTypeOf(clipboardData->format)) {
        result = from->data(QString::fromLatin1(type));
        // Data from other programs may lack the terminating zero; anything
        // after an inner zero is not part of the text.
        int end = result.indexOf('\0');
        // Text stored as "ab" plus its zero byte arrives as three bytes and is cut to two here;
        // the zero is added again below. Text that is empty after the cut counts as no data.
        if (end >= 0) result.truncate(end);
    }
    if (result.isEmpty()) return 0;
    QByteArray& buffer = sharedBuffer();
    // The result is moved to the shared buffer because the caller gets a bare pointer that must
    // outlive this call. It must be used or copied before the next request on any system
    // clipboard.
    buffer = result;
    buffer.append('\0');
    clipboardData->data = buffer.constData();
    return 1;
}

int SystemClipboard::hasData(void* argument) {
    auto* clipboardData = static_cast<DEClipboardData*>(argument);
    if (DEQT_FAILS(kSource, clipboardData != 0)) return -1;
    const QMimeData* from = source();
    if (!from) return 0;
    // Rich text, images and files are recognised by Qt's own tests, so data from other programs
    // counts too; plain text is enough for rich text.
    switch (clipboardData->format) {
        case DE_CLIPBOARD_RICH_TEXT:
            return from->hasText() || from->hasHtml() ? 1 : 0;
        case DE_CLIPBOARD_PNG:
            return from->hasImage() ? 1 : 0;
        case DE_CLIPBOARD_LOCAL_FILES:
            return from->hasUrls() ? 1 : 0;
        default:
            break;
    }
    const char* type = mimeTypeOf(clipboardData->format);
    return type && from->hasFormat(QString::fromLatin1(type)) ? 1 : 0;
}

int SystemClipboard::setData(void* argument) {
    auto* clipboardData = static_cast<DEClipboardData*>(argument);
    if (DEQT_FAILS(kSource, clipboardData != 0)) return -1;
    if (DEQT_FAILS(kSource, clipboardData->data != 0)) return -1;
    if (mLocal) return 1;
    QMimeData* source = mimeSourceForClipboardData(clipboardData->format, clipboardData->data);
    // A format that cannot be converted is still answered with 1, as it is for a local clipboard.
    if (!source) return 1;
    if (!mPending) mPending = new QMimeData;
    // The formats of successive calls add up in mPending. A type already there keeps its first
    // data until a clear or a flush starts a new set.
    appendSource(mPending, source);
    delete source;
    return 1;
}

int SystemClipboard::processMessage(int message, void* argument) {
    switch (message) {
        case DE_ID_CLEAR_CLIPBOARD:
            if (!mLocal) {
                delete mPending;
                mPending = nullptr;
            }
            return 1;
        case DE_ID_FLUSH_CLIPBOARD:
            if (!mLocal) {
                // Set before the clipboard is touched, because dataChanged may arrive while
                // setMimeData or clear is still running.
                mOwnChange = true;
                QClipboard* clipboard = QGuiApplication::clipboard();
                if (mPending) {
                    clipboard->setMimeData(mPending);  // the clipboard owns it now
                    mPending = nullptr;
                } else {
                    // A flush with nothing pending empties the system clipboard.
                    clipboard->clear();
                }
            }
            return 1;
        case DE_ID_GET_CLIPBOARD_DATA:
            return getData(argument);
        case DE_ID_HAS_CLIPBOARD_DATA:
            return hasData(argument);
        case DE_ID_SET_CLIPBOARD_DATA:
            return setData(argument);
        default:
            return baseProc(mObject, message, argument);
    }
}

int system_clipboard_proc(sDEObject* object, int message, void* argument) {
    auto* rep = static_cast<Rep*>(DEGetRep(object, DE_ID_SYSTEM_CLIPBOARD));
    if (DEQT_FAILS(kSource, rep != 0)) return -1;
    if (message == DE_ID_NOTIFY_CREATION) {
        // The creation argument decides the kind: null makes an object for the system clipboard, a
        // MIME source makes a local one.
        rep->clipboard = new SystemClipboard(object, static_cast<const QMimeData*>(argument));
        DESetObjectStateBits(object, DE_STATE_DEFINED | DE_STATE_NO_SERIALIZE,
                             DE_STATE_DEFINED | DE_STATE_NO_SERIALIZE);
        return baseProc(object, message, argument);
    }
    if (message == DE_ID_NOTIFY_DESTRUCTION) {
        delete rep->clipboard;
        rep->clipboard = nullptr;
        return baseProc(object, message, argument);
    }
    if (!rep->clipboard) return baseProc(object, message, argument);
    return rep->clipboard->processMessage(message, argument);
}

bool register_system_clipboard() {
    // The base procedure is fetched before the class is registered, since system_clipboard_proc
    // calls it from the first creation message on.
    baseProc = DEGetClassMessageProc(DE_ID_OBJECT);
    if (DEQT_FAILS(kSource, baseProc != 0)) return false;
    return DERegisterClass(DE_ID_SYSTEM_CLIPBOARD, DE_ID_OBJECT, sizeof(Rep), system_clipboard_proc) > 0;
}

sDEObject* createLocalClipboard(const QMimeData* source) {
    // A null source must stop here: passed on as the creation argument, it would make an object
    // bound to the system clipboard. The const_cast below only fits the argument's type, and the
    // procedure restores the const.
    if (!source) return nullptr;
    return DECreateObject(DE_ID_SYSTEM_CLIPBOARD, nullptr, const_cast<QMimeData*>(source));
}

// The caller owns the result. Null means no data, a format without a conversion, or an image that
// does not decode.
QMimeData* mimeSourceForClipboardData(int format, const char* data) {
    if (!data) return nullptr;
    switch (format) {
        case DE_CLIPBOARD_RICH_TEXT: {
            QByteArray html(data);
            auto* source = new QMimeData;
            source->setText(plainTextOf(QString::fromUtf8(html)));
            QByteArray marked = withFragmentMarkers(html);
            source->setData(QString::fromLatin1(kMimeRichText), marked);
            // Other programs read rich text as HTML.
            source->setData(QStringLiteral("text/html"), marked);
            return source;
        }
        case DE_CLIPBOARD_PNG: {
            // The image comes as base64 text, widened character by character for the engine's
            // decoder. The check gives the decoded size, and the read must deliver exactly that
            // many bytes, or the image is dropped.
            std::u16string wide(data, data + std::char_traits<char>::length(data));
            if (wide.empty()) return nullptr;
            int size = DECheckBase64Data(wide.c_str());
            if (size <= 0) return nullptr;
            std::vector<unsigned char> bytes(static_cast<size_t>(size));
            if (DEReadBase64Data(wide.c_str(), size, bytes.data(), nullptr) != size) return nullptr;
            auto* source = new QMimeData;
            source->setData(QStringLiteral("image/png"),
                            QByteArray(reinterpret_cast<const char*>(bytes.data()), size));
            return source;
        }
        case DE_CLIPBOARD_LAYOUT:
        case DE_CLIPBOARD_DOCUMENT:
        case DE_CLIPBOARD_INTEROBJ: {
            // The text with its terminating zero byte.
            QByteArray bytes(data, static_cast<int>(std::char_traits<char>::length(data)) + 1);
            auto* source = new QMimeData;
            source->setData(QString::fromLatin1(mimeTypeOf(format)), bytes);
            return source;
        }
        default:
            return nullptr;
    }
}

QMimeData* dragObjectFromClipboardData(QWidget* widget, sDEObject* object) {
    (void)widget;
    QMimeData* list = nullptr;
    for (int format = 0; format <= 6; ++format) {
        DEClipboardData request{format, nullptr};
        // If the object is a system clipboard, its data lies in the shared buffer that the next
        // request overwrites. Each format is therefore converted, and so copied, within its own
        // pass.
        if (DEProcessMessage(object, DE_ID_GET_CLIPBOARD_DATA, &request) != 1 || !request.data) continue;
        QMimeData* source = mimeSourceForClipboardData(format, request.data);
        if (!source) continue;
        if (!list) list = new QMimeData;
        appendSource(list, source);
        delete source;
    }
    // The caller owns the list; it is null if no format gave any data.
    return list;
}

}  // namespace deqt
