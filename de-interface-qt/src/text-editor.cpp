// What the text kit does with the text of an editor attached to a handle:
// shows it while it is edited and stores it when the edit is committed.
#include "text-editor.h"

#include "text-interface.h"
#include "text-kernel.h"
#include "text-layout.h"

namespace deqt {

namespace {

// Connects an in-place editor with the rich text it edits. The editor's anchor picks the route: -1
// the whole text, -2 a label, -3 the expression line, otherwise a numbered anchor.
// previewEditorText changes only the layout, while commitEditorText changes the markup or a facet
// of the owner; caretIndexAt turns a point into an index in the edited text.
const QString kObjectStart = QStringLiteral("<zkobject");

}  // namespace

void previewEditorText(sTKHandle* handle) {
    if (!isLiveHandle(handle) || !handle->editor) return;
    TKEditor* editor = handle->editor;
    const QString text = editor->text();
    if (editor->anchor == -2) {
        int cut = handle->markup.indexOf(kObjectStart);
        QString markup = labelTextToMarkup(text);
        // Only the text before the first object is edited; everything from that object on is
        // appended unchanged.
        if (cut >= 0) markup += QStringView(handle->markup).mid(cut);
        int counter = 0;
        handle->layout->setText(toDisplayMarkup(handle->owner, markup, &counter, false));
    } else if (editor->anchor == -3) {
        handle->layout->setText(expressionLineMarkup(text));
    } else {
        int counter = 0;
        QString display = toDisplayMarkup(handle->owner, handle->markup, &counter, false);
        if (counter < editor->anchor) return;
        const QString key = QStringLiteral("<a name=\"qvid=") + QString::number(editor->anchor) + QLatin1Char(' ');
        int p = display.indexOf(key);
        int close = p < 0 ? -1 : display.indexOf(QLatin1Char('>'), p);
        int end = close < 0 ? -1 : display.indexOf(QLatin1String("</a>"), close);
        if (end < 0) return;
        // An empty text would leave the anchor without a character in the layout, so a blank
        // stands in for it.
        const QString shown = text.isEmpty() ? QStringLiteral("&nbsp;") : escapeRichText(text);
        display.replace(close + 1, end - close - 1, QLatin1String("<rxmnor>") + shown + QLatin1String("</rxmnor>"));
        handle->layout->setText(display);
    }
}

int caretIndexAt(sTKHandle* handle, int x, int y, int anchor, bool strict) {
    if (!isLiveHandle(handle)) return -1;
    int paragraph = 0, index = 0;
    if (!handle->layout->hitTest(x, y, strict, &paragraph, &index)) return -1;
    const int kind = anchor == -3 ? -2 : anchor;
    auto carries = [&](int at) {
        AttributeMap pairs;
        int qvid = 0;
        return parseTagAttributes(handle->layout->anchorNameAt(paragraph, at), &pairs) &&
               attributeInt(pairs, QStringLiteral("qvid"), &qvid) && qvid == kind;
    };
    // The character before is tried as well, so a hit just behind the anchor's last character
    // still counts.
    if (strict && kind >= 0 && !carries(index) && !(index > 0 && carries(index - 1))) return -1;
    int start = 0;
    if (kind >= 0) handle->layout->anchorText(kind, nullptr, &start, nullptr);
    // The escapes are in the editor's text but not in the shown one, so they move the result
    // right: index 5 with 2 escapes gives 7.
    if (anchor == -3 && handle->editor)
        start -= countSubscriptEscapes(handle->editor->text(), index, true);
    return index - start;
}

int commitEditorText(sTKHandle* handle, const QString& text, int anchor) {
    if (!isLiveHandle(handle)) return 0;
    if (anchor == -1) {
        handle->markup = anchorsToObjectTags(text);
        return 1;
    }
    if (anchor == -2) {
        int cut = handle->markup.indexOf(kObjectStart);
        QString markup = labelTextToMarkup(text);
        if (cut >= 0) markup += QStringView(handle->markup).mid(cut);
        handle->markup = markup;
        return 1;
    }
    if (anchor >= 0) {
        int counter = 0;
        const QString display = toDisplayMarkup(handle->owner, handle->markup, &counter, false);
        AttributeMap pairs;
        QString content;
        // The text of a numbered anchor is not kept in the markup: the anchor's attributes name
        // the facet of the owner that receives it.
        if (!findDisplayAnchor(display, anchor, &pairs, &content)) return 0;
        return setTextFacetFromAttributes(handle->owner, pairs, text) ? 1 : 0;
    }
    return 0;
}

}  // namespace deqt
