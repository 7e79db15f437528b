// Export to PNG and HTML: the document renders its active view into a
// bitmap object through its window, the bitmap writes itself as PNG, and
// the HTML page is the language tables' template filled with the picture's
// name and size, written last beside the picture and a copy of the document.
#include "ExportPicture.h"

#include <ovxbase/BaseIds.h>
#include <ovxbase/DEBitmaps.h>
#include <ovxbase/DEHelpers.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxde/DEValueText.h>
#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxinterfaceqt/DEDialogs.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "application.h"

namespace app {

namespace {

// Turns a document's active view into files and converts the text that goes into them.
// exportPicture obtains a path and chooses the PNG or HTML route by its extension; both routes
// return an ExportOutcome, which reportExport turns into a status and, for a failure, a message
// box. exportPng and exportHtml take the same routes without dialog or message. Each route sets
// the outcome's file and reason before the step they describe, so an early return already names
// what failed. The dialog runner and clipboard class are process-wide settings that replace the
// defaults when set.
constexpr char16_t kReplacement = 0xFFFD;
// The percent sign is in the list, so one that is already in a name is encoded as well and decodes
// back to itself.
constexpr char kPercentEncoded[] = "+<>#@\"&%$:,;?={}|^~[]'`\\ \n\t\r";

// Returns a reference to a function-local static, created on first use, so the setter and
// exportPicture share one runner. An empty runner means the ordinary file dialog.
ExportDialogRunner& exportDialogSlot() {
    static ExportDialogRunner runner;
    return runner;
}

// Zero, the initial value, selects DE_ID_CLIPBOARD.
int& exportClipboardClass() {
    static int classId = 0;
    return classId;
}

bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The code point at text[i], advancing i past it; a lone surrogate gives
// U+FFFD.
char32_t nextCodePoint(std::u16string_view text, size_t& i) {
    // The caller guarantees i < text.size(); at least one unit is consumed, so loops over the text
    // always advance.
    const char32_t u = text[i++];
    if (isHighSurrogate(u)) {
        // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        if (i < text.size() && isLowSurrogate(text[i])) return 0x10000 + ((u - 0xD800) << 10) + (text[i++] - 0xDC00);
        // Only the lone high surrogate is consumed; the unit after it is read afresh by the next
        // call.
        return kReplacement;
    }
    return isLowSurrogate(u) ? kReplacement : u;
}

// Characters XML text can carry.
bool isXmlCharacter(char32_t c) {
    // Below 0x20 only tab, line feed and carriage return are allowed. Surrogates need no test here
    // because nextCodePoint has already replaced lone ones.
    if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
    return c != 0xFFFE && c != 0xFFFF;
}

// For 7-bit text only, since each char becomes one UTF-16 unit without decoding.
void appendAscii(std::u16string& out, const char* text) {
    for (; *text != 0; ++text) out += static_cast<char16_t>(*text);
}

// The lead byte shows the length and each following byte carries six bits: U+20AC becomes E2 82
// AC. Surrogate values are not checked for; callers pass what nextCodePoint returns, which
// contains none.
void appendCodePointAsUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::u16string wide(const QString& s) { return s.toStdU16String(); }

bool isA(sDEObject* object, const char16_t* className) {
    const int id = DEGetStringIndex(className, 0);
    return object != nullptr && id > 0 && DEIsA(object, id) > 0;
}

sDEObject* activeViewOf(sDEObject* document) {
    return document != nullptr ? DELookupAttributeElement(document, DE_ID_ACTIVE_VIEW, 0, false, DE_ID_VIEW) : nullptr;
}

// Writes the bytes into the file; true when all of them reached it.
bool writeFile(const QString& path, const char* bytes, size_t count) {
    const std::u16string p = wide(path);
    sDEByteStream* stream = DEGetByteStreamToLocalFile(p.c_str());
    if (stream == nullptr) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    for (size_t done = 0; done < count;) {
        // write takes an int length, so the data goes out in pieces of at most 1 MiB; 2.5 MiB
        // takes three calls.
        const int piece = static_cast<int>(std::min<size_t>(count - done, 1 << 20));
        stream->write(stream->user, data + done, piece);
        done += static_cast<size_t>(piece);
    }
    // Success is known only once the stream is closed, so the result comes from this call and not
    // from the loop.
    return DEDestroyByteStreamToLocalFile(stream) == 1;
}

// Writes the bitmap as PNG into the file.
bool saveBitmap(sDEObject* bitmap, const QString& path) {
    const std::u16string p = wide(path);
    sDEByteStream* stream = DEGetByteStreamToLocalFile(p.c_str());
    if (stream == nullptr) return false;
    const bool saved = DEProcessMessage(bitmap, DE_ID_SAVE_BITMAP_TO_FILE, stream) == 1;
    // The closing call stands on the left of && so that it runs even when saving failed; the other
    // way round, a failed save would leave the stream open.
    return DEDestroyByteStreamToLocalFile(stream) == 1 && saved;
}

using ObjectHandle = std::unique_ptr<sDEObject, int (*)(sDEObject*)>;

// The active view rendered by the document's window into a new bitmap, tile
// by tile with a progress dialog; the window's answer: 1 rendered, 0 closed
// by the user.
int renderView(sDEObject* document, sDEObject* view, int resolution, ObjectHandle& bitmap) {
    // The bitmap goes into the caller's handle at once, so it is released there whether or not
    // rendering succeeds. Failure to create it gives -1, which callers tell apart from the 0 of a
    // user who stopped.
    bitmap.reset(DECreateObject(DE_ID_BITMAP, nullptr, nullptr));
    if (!bitmap) return -1;
    DEPrintDocumentToBitmapInfo info{document, nullptr, view, 0, 0, resolution, 2, bitmap.get(), true};
    return DEProcessMessage(document, DE_ID_PRINT_TO_BITMAP, &info);
}

// Every line feed that does not follow a carriage return gets one.
QString withCrLf(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Looks at the input rather than the output, so existing pairs stay as they are:
        // "a\nb\r\n" becomes "a\r\nb\r\n".
        if (text[i] == QLatin1Char('\n') && (i == 0 || text[i - 1] != QLatin1Char('\r'))) out += QLatin1Char('\r');
        out += text[i];
    }
    return out;
}

}  // namespace

// Null leaves out untouched, while any other text replaces its contents. The text must not point
// into out, which is emptied before the text is read.
void escapeXmlText(std::u16string& out, const char16_t* text) {
    if (text == nullptr) return;
    out.clear();
    const std::u16string_view view(text);
    for (size_t i = 0; i < view.size();) {
        char32_t c = nextCodePoint(view, i);
        // Characters that XML cannot carry are replaced rather than dropped, so a control
        // character such as 0x01 comes out as &#65533;.
        if (!isXmlCharacter(c)) c = kReplacement;
        switch (c) {
            case '"': appendAscii(out, "&quot;"); break;
            case '&': appendAscii(out, "&amp;"); break;
            case '\'': appendAscii(out, "&apos;"); break;
            case '<': appendAscii(out, "&lt;"); break;
            case '>': appendAscii(out, "&gt;"); break;
            default:
                // Everything beyond ASCII becomes a decimal reference, so the result is pure ASCII
                // and does not depend on the page's encoding: é gives &#233;, and U+1F600 gives a
                // single &#128512; rather than two surrogates.
                if (c < 128) {
                    out += static_cast<char16_t>(c);
                } else {
                    appendAscii(out, "&#");
                    appendAscii(out, std::to_string(static_cast<unsigned long>(c)).c_str());
                    out += u';';
                }
        }
    }
}

// Works on the UTF-8 bytes, not on characters, so é becomes %C3%A9 and a space %20. The result
// replaces the contents of out and is pure ASCII.
void percentEncodeUtf8(std::string& out, std::u16string_view text) {
    std::string utf8;
    appendWideAsUtf8(utf8, text);
    static const char kHex[] = "0123456789ABCDEF";
    out.clear();
    for (const char ch : utf8) {
        // char may be signed; without the cast, bytes from 128 up could be negative and both the
        // comparison and the shift would go wrong.
        const auto byte = static_cast<unsigned char>(ch);
        // strchr also finds the terminating zero of the list, so a zero byte in the text is
        // encoded as %00.
        if (byte >= 128 || std::strchr(kPercentEncoded, ch) != nullptr) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += ch;
        }
    }
}

// Adds to out without clearing it, unlike escapeXmlText and percentEncodeUtf8. Lone surrogates
// come out as U+FFFD.
void appendWideAsUtf8(std::string& out, std::u16string_view text) {
    for (size_t i = 0; i < text.size();) appendCodePointAsUtf8(out, nextCodePoint(text, i));
}

void appendUtf8AsWide(std::u16string& out, std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        // The lead byte alone decides the length. Continuation bytes (0x80 to 0xBF) and 0xF8
        // upwards start no sequence and leave length at 0.
        const auto lead = static_cast<unsigned char>(bytes[i]);
        size_t length = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if (lead >= 0xC0 && lead < 0xE0) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead < 0xF8) {
            length = 4;
            c = lead & 0x07;
        }
        if (length == 0 || i + length > bytes.size()) {
            ++i;  // no sequence starts here, or it is cut off
            continue;
        }
        for (size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        i += length;
        // One to three bytes give at most 0xFFFF, which fits one unit. Larger values are split: F0
        // 9F 98 80 decodes to 0x1F600 and is written as D83D DE00.
        if (length < 4 || c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else if (c <= 0x10FFFF) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += kReplacement;
        }
    }
}

void setExportDialogRunner(ExportDialogRunner runner) { exportDialogSlot() = std::move(runner); }
// Zero or a negative value brings back the default class, because the HTML export uses only
// positive ones.
void setExportClipboardClass(int classId) { exportClipboardClass() = classId; }

int Application::getDocumentContext(DEPrintDialogInfo* pid) {
    if (DEFailsHere(pid != nullptr, u"ExportPicture.cpp", __LINE__, u"pid!=0")) return -1;
    *pid = DEPrintDialogInfo{};
    // The structure has been reset by now, so without an active document the caller gets an empty
    // context and not leftovers from an earlier call.
    if (activeDocument_ == nullptr) return 0;
    pid->document = activeDocument_;
    pid->page = DELookupAttributeElement(activeDocument_, DE_ID_ACTIVE_PAGE, 0, false, DE_ID_PAGE);
    pid->view = activeViewOf(activeDocument_);
    return 1;
}

// A printer command with the document context: 1 when the printer interface
// answered 0 or more, -1 otherwise; 0 when a document is needed and none is
// active.
int Application::printerCommand(int message, bool needsDocument) {
    if (needsDocument && activeDocument_ == nullptr) return 0;
    DEPrintDialogInfo context{};
    // The return value is not needed: with no active document the context stays empty, which is
    // what commands that need no document send.
    getDocumentContext(&context);
    const int status = printerInterface_ != nullptr ? DEProcessMessage(printerInterface_, message, &context) : -1;
    // The keyboard goes back to the document before the status is examined, so this happens after
    // a failed command too.
    returnKeyboardToDocument();
    return DEFailsHere(status >= 0, u"ExportPicture.cpp", __LINE__, u"status >= 0") ? -1 : 1;
}

int Application::exportPicture(sDEObject* document) {
    if (document == nullptr) return -1;
    QString proposed;
    formatDocumentString(&proposed, document);
    sDEObject* view = activeViewOf(document);
    bool html = false;
    // The dialog offers HTML only for a gview3; a gnetview3 can still be exported as a picture,
    // and any other view ends here with 0.
    if (isA(view, u"gview3")) html = true;
    else if (!isA(view, u"gnetview3")) return 0;
    QString filter;
    // A runner that was set takes the place of the file dialog. Either one returns the path and
    // stores the chosen filter, which matters for the PNG quality below.
    const QString path = exportDialogSlot() ? exportDialogSlot()(proposed, html, &filter)
                                            : runFileDialogObject(object_, 3, proposed, html, true, &filter);
    if (path.isEmpty()) return 0;
    const int slash = static_cast<int>(path.lastIndexOf(QLatin1Char('/')));
    // Remembers the folder for next time: "/pictures/a.png" stores "/pictures". A slash at
    // position 0 would leave an empty folder, so it is not stored.
    if (slash > 0) setSettingsString(object_, QStringLiteral("app_settings/recent_directory"), path.left(slash));
    if (path.endsWith(QLatin1String(".png"))) {
        // Both PNG filters end in the same extension, so only the filter text distinguishes high
        // from low quality. It has to match the language table's string exactly.
        const bool high = filter == lookupString(object_, QStringLiteral("file_dialog_png_high_filter_string"));
        const int quality = settingsInt(
            object_, high ? QStringLiteral("app_settings/high_bitmap_quality") : QStringLiteral("app_settings/low_bitmap_quality"),
            100);
        return reportExport(exportPngFile(document, path, quality));
    }
    if (path.endsWith(QLatin1String(".html"))) return reportExport(exportHtmlFiles(document, path));
    return 0;
}

// A failed export, unless the user stopped it, shows what failed and why.
int Application::reportExport(const ExportOutcome& outcome) {
    if (outcome.written) return 1;
    if (outcome.cancelled) return 0;
    QString text = lookupString(object_, QStringLiteral("export_picture_error_string"));
    // The reason is part of the string's key: "write" looks up export_picture_write_reason_string.
    // A new reason therefore needs a string of its own in the language tables.
    const QString reason = lookupString(object_, QStringLiteral("export_picture_") + outcome.reason + QStringLiteral("_reason_string"));
    text.replace(QLatin1String("${0}"), outcome.file);
    text.replace(QLatin1String("${1}"), reason);
    // The message info holds only a pointer to this text, so the string must stay alive until the
    // dialog has been answered.
    const std::u16string t = wide(text);
    DEMessageBoxDialogInfo info{0, DE_MB_OK, DE_MB_CRITICAL, 0, reinterpret_cast<const unsigned short*>(t.c_str())};
    processMessage(DE_ID_RUN_MESSAGE_BOX_DIALOG, &info);
    return 0;
}

// False stands for both a failure and a stop by the user, and no message is shown.
bool Application::exportPng(sDEObject* document, const QString& path, int quality) {
    return exportPngFile(document, path, quality).written;
}

bool Application::exportHtml(sDEObject* document, const QString& path) {
    return exportHtmlFiles(document, path).written;
}

Application::ExportOutcome Application::exportPngFile(sDEObject* document, const QString& path, int quality) {
    ExportOutcome outcome;
    outcome.file = path;
    outcome.reason = QStringLiteral("render");
    sDEObject* view = activeViewOf(document);
    if (view == nullptr || !path.endsWith(QLatin1String(".png"))) return outcome;
    ObjectHandle bitmap(nullptr, &DEDestroyObject);
    const int rendered = renderView(document, view, quality, bitmap);
    // Only 0 means that the user stopped; any other answer except 1 is a failure and is reported
    // with the reason "render".
    outcome.cancelled = rendered == 0;
    if (rendered != 1) return outcome;
    outcome.reason = QStringLiteral("write");
    outcome.written = saveBitmap(bitmap.get(), path);
    return outcome;
}

Application::ExportOutcome Application::exportHtmlFiles(sDEObject* document, const QString& path) {
    ExportOutcome outcome;
    outcome.file = path;
    outcome.reason = QStringLiteral("render");
    sDEObject* view = activeViewOf(document);
    if (view == nullptr || !path.endsWith(QLatin1String(".html"))) return outcome;
    // The 5 is the length of ".html". For "/d/fig.html" the base is "/d/fig_html" and the name
    // "fig", giving "/d/fig_html.png" and "/d/fig_html.ovx" beside the page.
    const QString base = path.left(path.size() - 5) + QStringLiteral("_html");
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).chopped(5);
    const QString picturePath = base + QStringLiteral(".png");
    const QString copyPath = base + QStringLiteral(".ovx");

    // The copy: the document's XML as the clipboard carries it.
    outcome.file = copyPath;
    outcome.reason = QStringLiteral("copy");
    {
        const int clipboardClass = exportClipboardClass() > 0 ? exportClipboardClass() : DE_ID_CLIPBOARD;
        ObjectHandle clipboard(DECreateObject(clipboardClass, nullptr, nullptr), &DEDestroyObject);
        if (!clipboard) return outcome;
        DECopyToClipboardInfo copy{DE_CLIPBOARD_DOCUMENT, view, 0, clipboard.get()};
        DEClipboardData data{DE_CLIPBOARD_DOCUMENT, nullptr};
        if (DEProcessMessage(document, DE_ID_COPY_TO_CLIPBOARD, &copy) != 1 ||
            DEProcessMessage(clipboard.get(), DE_ID_GET_CLIPBOARD_DATA, &data) != 1 || data.data == nullptr)
            return outcome;
        outcome.reason = QStringLiteral("write");
        // The data is written while the clipboard object that supplied it still exists; the
        // enclosing block then releases that object before the picture is rendered. strlen
        // requires the text to end with a zero.
        if (!writeFile(copyPath, data.data, std::strlen(data.data))) return outcome;
    }

    // The picture, at 100 dots per inch.
    outcome.file = picturePath;
    outcome.reason = QStringLiteral("render");
    ObjectHandle bitmap(nullptr, &DEDestroyObject);
    const int rendered = renderView(document, view, 100, bitmap);
    outcome.cancelled = rendered == 0;
    if (rendered != 1) return outcome;
    outcome.reason = QStringLiteral("write");
    DEBitmapInfo size{};
    // The size is read from the bitmap itself, so the width and height in the page match the
    // picture just saved.
    if (!saveBitmap(bitmap.get(), picturePath) || DEProcessMessage(bitmap.get(), DE_ID_GET_BITMAP_INFO, &size) != 1)
        return outcome;

    // The page, last: it refers only to files that were written.
    outcome.file = path;
    outcome.reason = QStringLiteral("template");
    bool found = false;
    QString page = lookupString(object_, QStringLiteral("export_to_html_template_string"), &found);
    // A missing template is detected through the flag, not through an empty text, and ends the
    // export before the page file is opened.
    if (!found) return outcome;
    page = withCrLf(page);
    std::string encoded;
    // The page refers to the shared stem without an extension, "./fig_html" in the example above.
    percentEncodeUtf8(encoded, wide(name + QStringLiteral("_html")));
    std::u16string escaped;
    const std::u16string plainName = wide(name);
    escapeXmlText(escaped, plainName.c_str());
    // Percent encoding has already turned $, { and } in the name into codes, so this insertion
    // cannot introduce another placeholder.
    page.replace(QLatin1String("${0}"), QStringLiteral("./") + QString::fromLatin1(encoded.c_str()));
    page.replace(QLatin1String("${1}"), QString::asprintf("%d", size.width));
    page.replace(QLatin1String("${2}"), QString::asprintf("%d", size.height));
    // Filled in last because escapeXmlText leaves $ and braces alone: a document named "${1}"
    // keeps that text as its title instead of receiving the width.
    page.replace(QLatin1String("${3}"), QString::fromStdU16String(escaped));
    std::string bytes;
    appendWideAsUtf8(bytes, wide(page));
    outcome.reason = QStringLiteral("write");
    outcome.written = writeFile(path, bytes.data(), bytes.size());
    return outcome;
}

}  // namespace app
