// The editor part that a rich text of the text kit talks to while it is
// edited in place: the text, its caret and selection, and the anchor edited.
#ifndef DEQT_TEXT_EDITOR_H
#define DEQT_TEXT_EDITOR_H

#include <ovxde/DEObject.h>

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;
struct sTKHandle;

namespace deqt {

class TKEditor {
public:
    virtual ~TKEditor() = default;
    virtual void setColor(const QColor& color) = 0;
    virtual void setFont(const QFont& font, double scale) = 0;
    virtual void setText(const QString& text, int cursor) = 0;
    // Inserts rich text at the cursor; false when the editor takes none.
    virtual bool insertRichText(const QString& html) = 0;
    // The caret index in text(), or -1 when unknown.
    virtual int cursorPosition() const = 0;
    // The selected range; false when nothing is selected.
    virtual bool selection(int* start, int* end) const = 0;
    virtual QString text() const = 0;
    virtual bool isModified() const = 0;
    // The editor's widget, or null for an editor without one.
    virtual QWidget* widget() const = 0;

    // -1 the whole text, -2 a label, -3 the expression line, else an anchor.
    int anchor = -1;
    sTKHandle* handle = nullptr;
    sDEObject* topOwner = nullptr;
    sDEObject* object = nullptr;
    sDEObject* view = nullptr;
    sDEObject* ownerOwner = nullptr;
    int anchorCounter = 0;
};

// Shows the text being edited in the handle's layout.
void previewEditorText(sTKHandle* handle);
// The position in the editor's text of a point of the laid-out text; -1 none.
int caretIndexAt(sTKHandle* handle, int x, int y, int anchor, bool strict);
// Stores an edited text into the handle's owner: 1 stored, 0 not.
int commitEditorText(sTKHandle* handle, const QString& text, int anchor);

}  // namespace deqt

#endif
