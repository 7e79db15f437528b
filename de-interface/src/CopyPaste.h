// Moving parts of a document through the clipboard, and the operations the
// edit commands use beside copying.
#ifndef OVXINTERFACE_SRC_COPYPASTE_H
#define OVXINTERFACE_SRC_COPYPASTE_H

#include <ovxde/DEConsole.h>
#include <ovxde/DEObject.h>

#include <string>

namespace de {

// The UTF-8 text of 16-bit text written in pieces through stream(). A
// surrogate pair becomes one four-byte sequence, also when the pieces split
// it; a lone surrogate becomes U+FFFD.
class Utf8Writer {
public:
    Utf8Writer() = default;
    Utf8Writer(const Utf8Writer&) = delete;
    Utf8Writer& operator=(const Utf8Writer&) = delete;

    sDEOutStream* stream() { return &stream_; }
    void write(const DEWChar* text, int length);
    // The text written; a high surrogate still waiting for its pair is
    // written as U+FFFD first.
    const std::string& text();

private:
    void codePoint(char32_t c);

    std::string bytes_;
    char16_t pendingHigh_ = 0;
    sDEOutStream stream_{&writeCallback, this};
    static void writeCallback(void* user, const DEWChar* text, int count);
};

// The stream callback of a Utf8Writer (user): appends the text as UTF-8.
void writeUtf8ToStreamCallback(void* user, const DEWChar* text, int length);

// A tree whose root is an element of the owner's class holding the elements
// of the members of set owned by owner that may be written, in set order.
// Null when there is no owner or set; freed with DEDestroyTreeRep.
sDETreeRep* serializeOwnedMembers(sDEObject* owner, sDEObjectSet* set);

// Each copy answers true when its format was written (a clipboard answering
// exactly 1).
// The PNG picture of a bitmap object (format 1).
bool copyBitmapToClipboard(sDEObject* bitmap, sDEObject* clipboard);
// Pages and views with what they show (format 3); the callers extend the
// set to its inputs first.
bool copyLayoutToClipboard(sDEObjectSet* set, sDEObject* owner, sDEObject* clipboard);
// Figure objects with their constructions back to the points, points that
// depend on nothing else that travels freed where they are (format 4).
bool copyObjectsToClipboard(sDEObject* owner, sDEObjectSet* set, sDEObject* clipboard);
// The whole document, or the document reduced to one page or view (format 5).
bool copyDocumentToClipboard(sDEObject* document, sDEObject* target, sDEObject* clipboard);
// A text (format 0).
bool copyTextToClipboard(const DEWChar* text, sDEObject* clipboard);

// Pastes the figure objects of the clipboard onto the page's layers and
// selects them. False when nothing could be pasted; the document is then
// unchanged.
bool pasteObjectsFromClipboard(sDEObject* document, sDEObject* page, sDEObject* view, sDEObject* clipboard);
// Pastes pages and views: new pages after page (or after every page
// without one), views without a page onto page, placed at (x, y) in page
// units, an axis below 0 centred.
bool pasteLayoutFromClipboard(sDEObject* document, sDEObject* page, double x, double y, sDEObject* clipboard);

// Destroys the objects of set with everything that depends on them (their
// relations, their outputs, the numbers and marks their labels show); pages
// and views stay. The set is extended in place. False without owner or set.
bool deleteObjectsWithDependents(sDEObject* owner, sDEObjectSet* set);

// Whether two distinct points, planes or vectors have equal values.
bool areObjectsEqual(sDEObject* a, sDEObject* b);

}  // namespace de

#endif
