// The engine class text_interface: class messages only, each working on a
// rich-text handle or a render device made by the kit. Handles and devices
// are looked up among the live ones before anything of them is read.
#include "text-interface.h"

#include <ovxbase/BaseIds.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEIdentifiers.h>

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <set>

#include <ovxinterface/InterfaceIds.h>
#include <ovxinterfaceqt/DEWindows.h>

#include "ModuleIds.h"
#include "ovx-line-edit.h"
#include "ovx-text-edit.h"
#include "QtUtils.h"
#include "text-editor.h"
#include "text-kernel.h"
#include "text-layout.h"

namespace deqt {

namespace {

// Carries out the text kit's messages: making, parsing, measuring, drawing, picking and editing
// rich texts, and handling render devices. text_interface_proc lets through what isHandled lists,
// and dispatch casts the argument to the type that belongs to the message. A handle's markup is
// the master text and its layout is derived from it; upToDate is set to 0 to have ensureLayout
// rebuild the layout. A handle has one editor at a time, and endEdit closes it before another edit
// starts or the handle is destroyed.
const DEWChar* const kSource = u"text-interface";
const DEWChar* const kKernelSource = u"text-kernel";
const QString kObjectStart = QStringLiteral("<zkobject");

// Holds the address of each handle from createText to destroyText. Looking up an address does not
// read through it, so a stale pointer is turned down without touching freed memory.
std::set<const sTKHandle*>& liveHandles() {
    static std::set<const sTKHandle*> handles;
    return handles;
}

// The cast is valid only because createBitmapDevice converts to RenderDevice* before it hides the
// type.
RenderDevice* deviceOf(sTKRenderDevice* device) {
    return isLiveDevice(device) ? reinterpret_cast<RenderDevice*>(device) : nullptr;
}

// The length is passed in UTF-16 units, without the terminating zero.
void write(sDEOutStream* out, const QString& text) {
    const std::u16string wide = text.toStdU16String();
    out->write(out->user, wide.c_str(), static_cast<int>(wide.size()));
}

// Null gives an empty string, so callers cover null and empty with one isEmpty() test.
QString fromWide(const DEWChar* text) { return text ? QString::fromUtf16(text) : QString(); }

// The label's own text: the markup before its first object, as plain text.
QString labelHead(sTKHandle* handle) {
    int cut = handle->markup.indexOf(kObjectStart);
    // A temporary layout strips the tags, which leaves the handle's own layout and caret alone.
    TextLayout layout(handle->owner);
    layout.setText(cut < 0 ? handle->markup : handle->markup.left(cut));
    QString head = layout.plainText();
    // Only leading white space is dropped; blanks at the end stay part of the text.
    int i = 0;
    while (i < head.size() && head.at(i).isSpace()) ++i;
    return head.mid(i);
}

// Declared early because destroyText needs it.
void endEdit(sTKHandle* handle, bool commit, int* result);

// The unique_ptr keeps ownership until the address is in the live set, so an exception on the way
// frees the handle. After release() the handle lives until destroyText.
int createText(DETkCreateTextInfo* info) {
    auto handle = std::make_unique<sTKHandle>();
    handle->layout = std::make_unique<TextLayout>(info->object);
    handle->owner = info->object;
    info->handle = handle.get();
    liveHandles().insert(handle.get());
    handle.release();
    return 1;
}

int destroyText(sTKHandle* handle) {
    if (!isLiveHandle(handle)) return -1;
    int ignored = 0;
    // Drops an open edit without storing it; the editor points back to the handle and must go
    // first.
    endEdit(handle, false, &ignored);
    // Taken out of the live set before the delete, so later messages with this pointer get -1.
    liveHandles().erase(handle);
    handle->magic = 0;
    delete handle;
    return 1;
}

// Checks all objects before anything is stored, so a malformed markup returns -1 and leaves the
// old one in place. Otherwise 1 means the layout has to be rebuilt and 0 that it is still current.
int parseText(DETkParseTextInfo* info) {
    sTKHandle* handle = info->handle;
    if (!isLiveHandle(handle) || !info->markup) return -1;
    const QString markup = QString::fromUtf16(info->markup);
    AttributeMap attributes;
    QString content;
    int end = 0;
    // The search goes on one character after each match, not behind the element, so an object
    // nested in another one is checked too.
    for (int p = markup.indexOf(kObjectStart); p >= 0; p = markup.indexOf(kObjectStart, p + 1)) {
        if (!parseElementAt(markup, p, &attributes, &content, &end)) return -1;
    }
    if (markup != handle->markup) {
        handle->markup = markup;
        handle->upToDate = 0;
    }
    return handle->upToDate == 0 ? 1 : 0;
}

int serializeText(DETkSerializeTextInfo* info) {
    if (!isLiveHandle(info->handle) || !info->out) return -1;
    if (info->handle->markup.isEmpty()) return 0;
    write(info->out, info->handle->markup);
    return 1;
}

// Without a device it reports the size from the last layout. With one it lays the text out anew,
// and width is input as well as output: zero or less lets the text choose its width, a positive
// value wraps it to that width.
int boundingRect(DETkGetTextBoundingRectInfo* info) {
    if (!info->width || !info->height || !isLiveHandle(info->handle)) return -1;
    sTKHandle* handle = info->handle;
    if (!info->device) {
        *info->width = handle->layout->usedWidth();
        *info->height = handle->layout->height();
        return 1;
    }
    RenderDevice* device = deviceOf(info->device);
    if (!device) return -1;
    QPainter* painter = device->beginPaint();
    if (!painter || !painter->isActive()) {
        // endPaint is called after a failed beginPaint as well, so that the two stay paired.
        device->endPaint();
        return -1;
    }
    // An outdated text is cleared first, so that setFont does not work on it; ensureLayout then
    // supplies the current one.
    if (handle->upToDate == 0) handle->layout->setText(QString());
    handle->layout->setFont(painter->font(), device->scale());
    ensureLayout(handle);
    if (*info->width <= 0)
        handle->layout->layoutAutoWidth(painter);
    else
        handle->layout->layoutToWidth(painter, *info->width);
    *info->width = handle->layout->usedWidth();
    *info->height = handle->layout->height();
    device->endPaint();
    return 1;
}

// Lays the text out through boundingRect, with the clip width as the wrapping width, and then
// paints it. boundingRect also checks the handle, which is why the handle is read only after
// status 1.
int renderText(DETkRenderTextInfo* info) {
    RenderDevice* device = deviceOf(info->device);
    if (!device) return -1;
    int width = info->clipWidth, height = 0;
    DETkGetTextBoundingRectInfo rect{info->handle, info->device, &width, &height};
    int status = boundingRect(&rect);
    if (status != 1) return status;
    sTKHandle* handle = info->handle;
    // A QRect made of two points includes both corners, hence the -1: clipX 10 with width 100 ends
    // at 109.
    const QRect clip(QPoint(info->clipX, info->clipY),
                     QPoint(info->clipX + info->clipWidth - 1, info->clipY + info->clipHeight - 1));
    // boundingRect has closed its own painting, so the painter is requested again.
    QPainter* painter = device->beginPaint();
    if (!painter || !painter->isActive()) {
        device->endPaint();
        return -1;
    }
    syncCaretFromEditor(handle);
    handle->layout->paint(painter, info->x, info->y, clip, info->showCursor);
    device->endPaint();
    return 1;
}

// Replaces the whole markup, objects included, unlike the commit of a label edit, which keeps the
// old objects. An unchanged text also returns 1 but leaves the layout valid.
int setLabelText(DETkSetLabelTextInfo* info) {
    sTKHandle* handle = info->handle;
    if (!isLiveHandle(handle) || !info->text) return -1;
    const QString markup = labelTextToMarkup(QString::fromUtf16(info->text));
    if (markup != handle->markup) {
        handle->markup = markup;
        handle->upToDate = 0;
    }
    return 1;
}

// Writes the plain text before the first object, followed by the raw markup from that object on,
// so the objects keep their tags in the output.
int getLabelText(DETkGetLabelTextInfo* info) {
    sTKHandle* handle = info->handle;
    if (!isLiveHandle(handle) || !info->out) return -1;
    if (handle->markup.isEmpty()) return 0;
    QString text = labelHead(handle);
    int cut = handle->markup.indexOf(kObjectStart);
    if (cut >= 0) text += QStringView(handle->markup).mid(cut);
    write(info->out, text);
    return 1;
}

// A matching object element: its index is that integer and, when a facet is
// given, its facet that name.
bool matches(const AttributeMap& attributes, int index, const QString& facet, bool anyFacet) {
    int i = 0;
    if (!attributeInt(attributes, QStringLiteral("index"), &i) || i != index) return false;
    // A null facet from the caller accepts every object with the index; an empty one accepts only
    // objects whose facet is missing or empty.
    return anyFacet || attributes.value(QStringLiteral("facet")) == facet;
}

// Searches all objects, and the last match decides: with two matches the second value is written,
// and if the second lacks the attribute the result is 0.
int getFacetAttribute(DETkGetFacetAttributeInfo* info) {
    sTKHandle* handle = info->handle;
    const QString name = fromWide(info->attribute);
    if (!isLiveHandle(handle) || name.isEmpty() || !info->out) return -1;
    const QString facet = fromWide(info->facet);
    const QString& markup = handle->markup;
    QString found;
    int from = 0;
    for (int p = markup.indexOf(kObjectStart); p >= 0; p = markup.indexOf(kObjectStart, from)) {
        AttributeMap attributes;
        QString content;
        int end = 0;
        if (!parseElementAt(markup, p, &attributes, &content, &end)) return -1;
        if (matches(attributes, info->index, facet, !info->facet)) found = attributes.value(name);
        // end is the element's last character, so the search resumes behind the whole element and
        // objects nested in it are not looked at.
        from = end + 1;
    }
    if (found.isEmpty()) return 0;
    write(info->out, found);
    return 1;
}

// Builds a new markup piece by piece and changes each matching object. It replaces an attribute
// that already has a value but does not add one, and it rejects an empty value.
int setFacetAttribute(DETkSetFacetAttributeInfo* info) {
    sTKHandle* handle = info->handle;
    const QString name = fromWide(info->attribute);
    const QString value = fromWide(info->value);
    if (!isLiveHandle(handle) || name.isEmpty() || value.isEmpty()) return -1;
    const QString facet = fromWide(info->facet);
    const QString& markup = handle->markup;
    QString out;
    bool changed = false;
    int from = 0;
    for (int p = markup.indexOf(kObjectStart); p >= 0; p = markup.indexOf(kObjectStart, from)) {
        AttributeMap attributes;
        QString content;
        int end = 0;
        if (!parseElementAt(markup, p, &attributes, &content, &end)) return -1;
        // Copies the text between the previous object and this one.
        out += QStringView(markup).mid(from, p - from);
        if (matches(attributes, info->index, facet, !info->facet) && !attributes.value(name).isEmpty()) {
            attributes[name] = value;
            out += buildElement(QStringLiteral("zkobject"), attributes, content);
            changed = true;
        } else {
            // end is inclusive: an element from 5 to 24 has 24 + 1 - 5 = 20 characters.
            out += QStringView(markup).mid(p, end + 1 - p);
        }
        from = end + 1;
    }
    if (!changed) return 0;
    out += QStringView(markup).mid(from);
    // markup refers to this same string, so it may be overwritten only after the last piece has
    // been copied. A return of -1 in the loop therefore leaves the handle as it was.
    handle->markup = out;
    handle->upToDate = 0;
    return 1;
}

// Finds the object under a point. Facet and id are set to "none" first, but the outputs are filled
// step by step, so a result of 0 can come with the index and facet already written; callers should
// rely on them only after 1.
int pickTextElement(DETkPickTextElementInfo* info) {
    if (DEQT_FAILS(kKernelSource, info->index != 0 && info->facet != 0 && info->internalID != 0)) return -1;
    if (DEQT_FAILS(kKernelSource, isLiveHandle(info->handle) && info->handle->layout)) return -1;
    *info->facet = 0;
    *info->internalID = -1;
    int paragraph = 0, index = 0;
    if (!info->handle->layout->hitTest(info->x, info->y, true, &paragraph, &index)) return 0;
    const QString name = info->handle->layout->anchorNameAt(paragraph, index);
    if (name.isEmpty()) return 0;
    AttributeMap pairs;
    // The layout's anchor name holds the object's attributes as text, so it is parsed like the
    // inside of a tag.
    if (!parseTagAttributes(name, &pairs)) return 0;
    int objectIndex = 0;
    if (!attributeInt(pairs, QStringLiteral("index"), &objectIndex)) return 0;
    *info->index = objectIndex;
    const std::u16string facet = pairs.value(QStringLiteral("facet")).toStdU16String();
    int facetId = facet.empty() ? 0 : DEGetStringIndex(facet.c_str(), 1);
    if (facetId <= 0) return 0;
    *info->facet = facetId;
    int qvid = 0;
    if (!attributeInt(pairs, QStringLiteral("qvid"), &qvid)) return 0;
    *info->internalID = qvid;
    return 1;
}

// Closes the handle's editor, storing its text first if asked to and if it was modified. The
// result is 0 for nothing stored, 1 for stored and 2 for stored as an empty text.
void endEdit(sTKHandle* handle, bool commit, int* result) {
    *result = 0;
    TKEditor* editor = handle->editor;
    if (!editor) return;
    if (commit && editor->isModified()) {
        // Copied now, because the editor is deleted below and the empty test still needs the text.
        const QString text = editor->text();
        *result = commitEditorText(handle, text, editor->anchor);
        if (text.isEmpty() && *result == 1) *result = 2;
    }
    // Parent and focus have to be read while the widget still exists.
    QWidget* widget = editor->widget();
    QWidget* parent = widget ? widget->parentWidget() : nullptr;
    bool focused = widget && widget->hasFocus();
    if (parent) parent->setFocusProxy(nullptr);
    // Cleared before the delete, so nothing reaches the dying editor through the handle.
    handle->editor = nullptr;
    delete editor;
    // The focus returns to the window only if the editor had it, so focus that has moved elsewhere
    // is not pulled back.
    if (focused && parent) parent->setFocus();
    handle->layout->hideCaret();
    handle->layout->setSelection(-1, -1);
    // The layout may still show the preview of a dropped edit; the rebuild brings back what the
    // markup says.
    handle->upToDate = 0;
}

// The widget of the screen window showing the handle's owner, or null.
bool screenWindow(sTKHandle* handle, bool exact, QWidget** widget) {
    DEChildWindowCreationData data{};
    int status = DEProcessMessage(DEGetOwner(handle->owner), DE_ID_GET_SCREEN_WINDOW, &data);
    // An exact caller needs status 1, the other accepts any status that is not negative. Either
    // way a missing parent widget gives false.
    if (exact ? DEQT_FAILS(kSource, status == 1) : DEQT_FAILS(kSource, status >= 0)) return false;
    *widget = data.parent;
    return data.parent != nullptr;
}

void showEditor(TKEditor* editor, QWidget* parent) {
    QWidget* widget = editor->widget();
    widget->show();
    // While the edit lasts, focus given to the window goes on to the editor; endEdit removes the
    // proxy again.
    parent->setFocusProxy(widget);
    widget->setFocus();
}

// Starts an in-place edit of a label (negative anchor) or of a numbered anchor marked with edit 1.
// An edit already open is dropped unsaved. Returns 0 when the anchor cannot be edited this way.
int editLabel(DETkEditLabelInfo* info) {
    sTKHandle* handle = info->handle;
    if (!isLiveHandle(handle)) return -1;
    int ignored = 0;
    endEdit(handle, false, &ignored);
    ensureLayout(handle);
    int caret = 0;
    int position = handle->layout->document()->documentLayout()->hitTest(QPointF(info->x, info->y), Qt::FuzzyHit);
    // Turns the document position into an index within its paragraph: position 25 in a block that
    // starts at 20 gives 5. A miss leaves the caret at 0.
    if (position >= 0) caret = position - handle->layout->document()->findBlock(position).position();
    int anchor = info->anchor;
    QString text;
    if (anchor < 0) {
        text = labelHead(handle);
        anchor = -2;
    } else {
        // The edit mark is read from the display form, which also holds an
        // anchor without text (a formula not typed yet); the layout has
        // only anchors that show characters.
        int counter = 0, edit = 0;
        AttributeMap pairs;
        QString content;
        const QString display = toDisplayMarkup(handle->owner, handle->markup, &counter, false);
        if (!findDisplayAnchor(display, anchor, &pairs, &content) ||
            !attributeInt(pairs, QStringLiteral("edit"), &edit) || edit != 1)
            return 0;
        int start = 0;
        text = handle->layout->anchorText(anchor, nullptr, &start, nullptr);
        // Makes the caret relative to the anchor: 9 in the paragraph with the anchor starting at 6
        // gives 3.
        caret -= start;
    }
    QWidget* parent = nullptr;
    if (!screenWindow(handle, false, &parent)) return -1;
    auto* editor = new OvxLineEdit(parent);
    editor->anchor = anchor;
    editor->handle = handle;
    editor->topOwner = DEGetTopOwner(handle->owner);
    editor->object = handle->owner;
    editor->view = info->view;
    editor->ownerOwner = DEGetOwner(handle->owner);
    // Must be set before the preview, which takes text and anchor from handle->editor.
    handle->editor = editor;
    // The point may lie outside the edited text, so the caret is limited to 0 up to the text's
    // length.
    editor->setText(text, std::max(0, std::min(caret, static_cast<int>(text.size()))));
    previewEditorText(handle);
    // The widget is placed outside the visible area: it receives the keys, while the text being
    // typed is seen in the handle's layout.
    editor->move(-50, -50);
    showEditor(editor, parent);
    return 1;
}

// Opens an editor widget over the shown text: for qvid -1 a text editor for the whole, otherwise a
// line editor for one anchor marked with edit 2 or 3.
int editText(DETkEditTextInfo* info) {
    sTKHandle* handle = info->handle;
    if (!isLiveHandle(handle)) return -1;
    int ignored = 0;
    endEdit(handle, false, &ignored);
    // Tested after endEdit, so even a rejected request closes the open edit.
    if (info->qvid < -1) return -1;
    QWidget* parent = nullptr;
    if (!screenWindow(handle, true, &parent)) return -1;
    DEObjectLayoutInWindowInfo layout{};
    layout.object = info->view;
    const QFont font = fontFromFontInfo(info->font);
    if (info->qvid == -1) {
        int status = DEProcessMessage(DEGetOwner(handle->owner), DE_ID_GET_OBJECT_LAYOUT_IN_WINDOW, &layout);
        if (DEQT_FAILS(kSource, status == 1)) return -1;
        auto* editor = new OvxTextEdit(parent, 0);
        handle->editor = editor;
        editor->handle = handle;
        editor->topOwner = DEGetTopOwner(handle->owner);
        editor->ownerOwner = DEGetOwner(info->view);
        editor->setFont(font, layout.zoom);
        // The editor keeps the anchor counter, from which insertText goes on numbering. Its anchor
        // stays at the default -1, so a commit stores the whole text.
        editor->setText(toDisplayMarkup(handle->owner, handle->markup, &editor->anchorCounter, true), -1);
        editor->setFont(font, layout.zoom);
        if (info->color) editor->setColor(QColor(info->color[0], info->color[1], info->color[2]));
        editor->setGeometry(layout.x, layout.y, layout.width, layout.height);
        showEditor(editor, parent);
        return 1;
    }
    int counter = 0;
    const QString display = toDisplayMarkup(handle->owner, handle->markup, &counter, false);
    // A number above the count of the display form cannot belong to an anchor.
    if (info->qvid > counter) return 0;
    AttributeMap attributes;
    QString content, name;
    if (!findDisplayAnchor(display, info->qvid, &attributes, &content, &name)) return 0;
    int edit = 0;
    // 2 opens the number editor and 3 the plain line editor; anchors marked 1 belong to editLabel.
    if (!attributeInt(attributes, QStringLiteral("edit"), &edit) || (edit != 2 && edit != 3)) return 0;
    ensureLayout(handle);
    // The position comes from the layout, which must be current by now. White space in the name is
    // collapsed before the lookup.
    const QPoint at = handle->layout->anchorPosition(name.simplified());
    int status = DEProcessMessage(DEGetOwner(handle->owner), DE_ID_GET_OBJECT_LAYOUT_IN_WINDOW, &layout);
    if (DEQT_FAILS(kSource, status >= 0)) return -1;
    OvxLineEdit* editor = edit == 2 ? new OvxDoubleEdit(parent) : new OvxLineEdit(parent);
    handle->editor = editor;
    editor->handle = handle;
    editor->anchor = info->qvid;
    editor->setFont(font, layout.zoom);
    editor->setText(content, -1);
    // The anchor's position is relative to the object: an object at x 200 with the anchor at 35
    // puts the editor at 235.
    editor->move(layout.x + at.x(), layout.y + at.y());
    showEditor(editor, parent);
    return 1;
}

// 0 means that no editor was open or that nothing was stored; the other results are those of
// endEdit.
int endEditMessage(DETkEndEditInfo* info) {
    if (!isLiveHandle(info->handle)) return -1;
    if (!info->handle->editor) return 0;
    int result = 0;
    endEdit(info->handle, info->commit, &result);
    return result;
}

int insertText(sTKHandle* handle, const DEWChar* text, bool convert) {
    if (!isLiveHandle(handle) || !text) return -1;
    // Without an editor the addition shows after the next change.
    if (!handle->editor) {
        handle->markup += QString::fromUtf16(text);
        return 1;
    }
    QString inserted = QString::fromUtf16(text);
    // Text still holds object tags and is converted to the display form, with anchor numbers
    // continuing from the editor's counter so that they do not repeat. HTML goes in as it is.
    if (convert) inserted = toDisplayMarkup(handle->owner, inserted, &handle->editor->anchorCounter, true);
    handle->editor->insertRichText(inserted);
    return 1;
}

int createBitmapDevice(DETkCreateBitmapDeviceInfo* info) {
    // The inner cast matters: deviceOf turns the pointer back into a RenderDevice*, so the address
    // of that base has to be stored.
    info->device = reinterpret_cast<sTKRenderDevice*>(
        static_cast<RenderDevice*>(new Bitmap(info->width, info->height, info->background)));
    return 1;
}

// The argument's type depends on the message: the destroy and invalidate messages pass the handle
// or device itself, the others a struct. A wrong pairing would not be noticed by the compiler.
int dispatch(int message, void* argument) {
    switch (message) {
        case DE_ID_TK_CREATE_BITMAP_DEVICE:
            return createBitmapDevice(static_cast<DETkCreateBitmapDeviceInfo*>(argument));
        case DE_ID_TK_CREATE_TEXT:
            return createText(static_cast<DETkCreateTextInfo*>(argument));
        case DE_ID_TK_DESTROY_DEVICE: {
            RenderDevice* device = deviceOf(static_cast<sTKRenderDevice*>(argument));
            if (!device) return -1;
            delete device;
            return 1;
        }
        case DE_ID_TK_DESTROY_TEXT:
            return destroyText(static_cast<sTKHandle*>(argument));
        case DE_ID_TK_EDIT_LABEL:
            return editLabel(static_cast<DETkEditLabelInfo*>(argument));
        case DE_ID_TK_EDIT_TEXT:
            return editText(static_cast<DETkEditTextInfo*>(argument));
        case DE_ID_TK_END_EDIT:
            return endEditMessage(static_cast<DETkEndEditInfo*>(argument));
        case DE_ID_TK_GET_BITMAP: {
            auto* info = static_cast<DETkGetBitmapInfo*>(argument);
            RenderDevice* device = deviceOf(info->device);
            if (!device) return -1;
            return device->getBitmap(info->width, info->height, info->pixels, info->tint) ? 1 : 0;
        }
        case DE_ID_TK_GET_FACET_ATTRIBUTE:
            return getFacetAttribute(static_cast<DETkGetFacetAttributeInfo*>(argument));
        case DE_ID_TK_GET_LABEL_TEXT:
            return getLabelText(static_cast<DETkGetLabelTextInfo*>(argument));
        case DE_ID_TK_GET_TEXT_BOUNDING_RECT:
            return boundingRect(static_cast<DETkGetTextBoundingRectInfo*>(argument));
        case DE_ID_TK_INSERT_HTML: {
            auto* info = static_cast<DETkInsertHtmlInfo*>(argument);
            return insertText(info->handle, info->html, false);
        }
        case DE_ID_TK_INSERT_TEXT: {
            auto* info = static_cast<DETkInsertTextInfo*>(argument);
            return insertText(info->handle, info->text, true);
        }
        case DE_ID_TK_INVALIDATE_TEXT: {
            auto* handle = static_cast<sTKHandle*>(argument);
            if (!isLiveHandle(handle)) return -1;
            handle->upToDate = 0;
            return 1;
        }
        case DE_ID_TK_MODIFY_ANCHOR_STYLE: {
            auto* info = static_cast<DETkModifyAnchorStyleInfo*>(argument);
            if (!isLiveHandle(info->handle)) return -1;
            // The style is changed in the layout, not in the markup, so the layout has to be built
            // first.
            ensureLayout(info->handle);
            return info->handle->layout->modifyAnchorStyle(info->qvid, info->styleKind, info->value);
        }
        case DE_ID_TK_PARSE_TEXT:
            return parseText(static_cast<DETkParseTextInfo*>(argument));
        case DE_ID_TK_PICK_TEXT_ELEMENT:
            return pickTextElement(static_cast<DETkPickTextElementInfo*>(argument));
        case DE_ID_TK_RENDER_TEXT:
            return renderText(static_cast<DETkRenderTextInfo*>(argument));
        case DE_ID_TK_SERIALIZE_TEXT:
            return serializeText(static_cast<DETkSerializeTextInfo*>(argument));
        case DE_ID_TK_SET_FACET_ATTRIBUTE:
            return setFacetAttribute(static_cast<DETkSetFacetAttributeInfo*>(argument));
        case DE_ID_TK_SET_FONT: {
            auto* info = static_cast<DETkSetFontInfo*>(argument);
            RenderDevice* device = deviceOf(info->device);
            if (!device) return -1;
            device->setFont(info->font, info->scale);
            return 1;
        }
        case DE_ID_TK_SET_LABEL_TEXT:
            return setLabelText(static_cast<DETkSetLabelTextInfo*>(argument));
        default:
            return 0;
    }
}

// Must list the same messages as dispatch; one that is missing here never gets there. The separate
// test lets foreign messages with a null argument return 0 instead of failing the argument check.
bool isHandled(int message) {
    switch (message) {
        case DE_ID_TK_CREATE_BITMAP_DEVICE:
        case DE_ID_TK_CREATE_TEXT:
        case DE_ID_TK_DESTROY_DEVICE:
        case DE_ID_TK_DESTROY_TEXT:
        case DE_ID_TK_EDIT_LABEL:
        case DE_ID_TK_EDIT_TEXT:
        case DE_ID_TK_END_EDIT:
        case DE_ID_TK_GET_BITMAP:
        case DE_ID_TK_GET_FACET_ATTRIBUTE:
        case DE_ID_TK_GET_LABEL_TEXT:
        case DE_ID_TK_GET_TEXT_BOUNDING_RECT:
        case DE_ID_TK_INSERT_HTML:
        case DE_ID_TK_INSERT_TEXT:
        case DE_ID_TK_INVALIDATE_TEXT:
        case DE_ID_TK_MODIFY_ANCHOR_STYLE:
        case DE_ID_TK_PARSE_TEXT:
        case DE_ID_TK_PICK_TEXT_ELEMENT:
        case DE_ID_TK_RENDER_TEXT:
        case DE_ID_TK_SERIALIZE_TEXT:
        case DE_ID_TK_SET_FACET_ATTRIBUTE:
        case DE_ID_TK_SET_FONT:
        case DE_ID_TK_SET_LABEL_TEXT:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool isLiveHandle(const sTKHandle* handle) {
    // The order counts: magic is read only after the address was found among the live handles.
    return handle && liveHandles().count(handle) > 0 && handle->magic == kTextHandleMagic;
}

// Makes an editor the handle's current one, or detaches it with null. endEdit later deletes the
// attached editor, so it must have been created with new.
int attachTextEditor(sTKHandle* handle, TKEditor* editor) {
    if (!isLiveHandle(handle)) return -1;
    handle->editor = editor;
    if (editor) editor->handle = handle;
    handle->upToDate = 0;
    return 1;
}

int text_interface_proc(sDEObject* object, int message, void* argument) {
    // Only class messages, which come without an object, are served.
    if (object) return 0;
    if (!isHandled(message)) return 0;
    if (DEFailsHere(argument ? 1 : 0, kSource, __LINE__, u"argument != 0")) return -1;
    // Turns standard exceptions, such as a failed allocation, into -1 so that they do not pass
    // into the engine.
    try {
        return dispatch(message, argument);
    } catch (const std::exception&) {
        return -1;
    }
}

bool register_text_interface() {
    // Fetched only to make sure that the base class is registered. The instance size is 0 because
    // the state lives in the handles and devices, not in objects of this class.
    DEMessageProc baseProc = DEGetClassMessageProc(DE_ID_OBJECT);
    if (DEQT_FAILS(kSource, baseProc != 0)) return false;
    return DERegisterClass(DE_ID_TEXT_INTERFACE, DE_ID_OBJECT, 0, text_interface_proc) > 0;
}

}  // namespace deqt
