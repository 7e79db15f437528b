// Export of a document as a PNG picture of its active view, or as an HTML
// page showing such a picture beside a copy of the document; and the text
// helpers the page is written with.
#ifndef OVX_APP_EXPORTPICTURE_H
#define OVX_APP_EXPORTPICTURE_H

#include <QString>
#include <functional>
#include <string>
#include <string_view>

namespace app {

// out += the text with every character of code 128 or more written as a
// decimal character reference, one per code point, and the five XML
// specials as their entities. Characters XML cannot carry (lone surrogates,
// controls other than tab, line feed and carriage return) become U+FFFD. A
// null text leaves out unchanged.
void escapeXmlText(std::u16string& out, const char16_t* text);
// out := the UTF-8 bytes of the text, each byte of 128 or more and each of
// the characters + < > # @ " & % $ : , ; ? = { } | ^ ~ [ ] ' ` \, blank,
// line feed, tab and carriage return written as "%" and two upper-case
// hexadecimal digits.
void percentEncodeUtf8(std::string& out, std::u16string_view text);
// Appends the text as UTF-8: a surrogate pair as one four-byte sequence, a
// lone surrogate as U+FFFD.
void appendWideAsUtf8(std::string& out, std::u16string_view text);
// Appends one 16-bit unit per 1-, 2- or 3-byte UTF-8 sequence and a
// surrogate pair per 4-byte one. A lead byte that starts no sequence, or a
// sequence cut off by the end, is skipped byte by byte; continuation bytes
// are taken without test.
void appendUtf8AsWide(std::u16string& out, std::string_view bytes);

// Chooses the export file through a file_dialog in export mode: the path,
// empty when cancelled, and the text of the chosen filter. Tests replace the
// dialog with a runner; empty restores it.
using ExportDialogRunner = std::function<QString(const QString& proposed, bool htmlFilter, QString* filter)>;
void setExportDialogRunner(ExportDialogRunner runner);
// The engine class the document's copy goes through: the clipboard. Tests
// put a class of the same contract in its place; 0 restores the clipboard.
void setExportClipboardClass(int classId);

}  // namespace app

#endif
