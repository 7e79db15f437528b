// What the text kit does with the text of an editor attached to a handle:
// shows it while it is edited and stores it when the edit is committed.
#include "text-editor.h"

#include "text-interface.h"
#include "text-kernel.h"
#include "text-layout.h"

namespace deqt {

namespace {

const QString kObjectStart = QStringLiteral("<zkobject");

}  // namespace

void previewEditorText(sTKHandle* handle) {
    if (!isLiveHandle(handle) || !handle->editor) return;
    TKEditor* editor = handle->editor;
    const QString text = editor->text();
    if (editor->anchor == -2) {
        int cut = handle->markup.indexOf(kObjectStart);
        QString markup = labelTextToMarkup(text);
        if (cut >= 0) markup += QStringView(handle->markup).mid(cut);
        int counter = 0;
        handle->layout->setText(toDisplayMarkup(handle->owner, markup, &counter, false));
    } else if (editor->anchor == -3) {
        handle->layout->setText(expressionLineMarkup(text));
    } else {
        int counter = 0;
        handle->layout->setText(toDisplayMarkup(handle->owner, handle->markup, &counter, false));
    }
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
    if (anchor > 0) {
        int counter = 0;
        const QString display = toDisplayMarkup(handle->owner, handle->markup, &counter, false);
        const QString key = QStringLiteral("<a name=\"qvid=") + QString::number(anchor);
        int p = display.indexOf(key);
        AttributeMap attributes;
        QString content;
        int end = 0;
        if (p < 0 || !parseElementAt(display, p, &attributes, &content, &end)) return 0;
        AttributeMap pairs;
        QString name = attributes.value(QStringLiteral("name"));
        if (name.startsWith(QLatin1Char('"'))) name = name.mid(1, name.size() - 2);
        if (!parseTagAttributes(name, &pairs)) return 0;
        return setTextFacetFromAttributes(handle->owner, pairs, text) ? 1 : 0;
    }
    return 0;
}

}  // namespace deqt
