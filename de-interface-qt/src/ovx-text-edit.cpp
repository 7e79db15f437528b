// The in-place editor of a whole rich text.
#include "ovx-text-edit.h"

#include <ovxbase/BaseIds.h>
#include <ovxinterface/InterfaceIds.h>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include "QtUtils.h"
#include "color-picker.h"
#include "text-layout.h"

namespace deqt {

namespace {

// Stands for an anchor's text while the document is written out.
constexpr char16_t kAnchorPlaceholder = 0xE000;

}  // namespace

// Works on a clone, so the edited document, its caret and its undo history stay untouched. Named
// anchors are first collected as runs, then each run's text is replaced by one placeholder, which
// is finally removed from the HTML; what remains is the anchor tag with nothing inside.
QString richTextWithEmptyAnchors(const QTextDocument* document) {
    std::unique_ptr<QTextDocument> copy(document->clone());
    struct Run {
        int from;
        int to;
        QTextCharFormat format;
    };
    QVector<Run> runs;
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        QString last;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString name = format.isAnchor() ? format.anchorNames().join(QLatin1Char(' ')) : QString();
            const int end = fragment.position() + fragment.length();
            // One anchor with mixed formatting comes as several fragments, which must become one
            // run or the anchor would be written more than once. Name "a" at 5 to 8 and again, in
            // bold, at 8 to 12 gives the single run 5 to 12. Since last starts empty in each
            // block, a run does not cross paragraphs.
            if (!name.isEmpty() && name == last && !runs.isEmpty() && runs.back().to == fragment.position())
                runs.back().to = end;
            else if (!name.isEmpty())
                runs.append({fragment.position(), end, format});
            // Text without an anchor name clears this, so two anchors of the same name with text
            // between them stay separate.
            last = name;
        }
    }
    QTextCursor cursor(copy.get());
    // Goes from the last run to the first, because each replacement changes the length of the
    // text. Shrinking 5 to 12 first would move a later run at 20 to 25 down by 6 and make its
    // stored positions wrong.
    for (int i = runs.size() - 1; i >= 0; --i) {
        cursor.setPosition(runs[i].from);
        cursor.setPosition(runs[i].to, QTextCursor::KeepAnchor);
        // An anchor with no text has no fragment to carry its format and would vanish from the
        // HTML, so one character has to stay until toHtml is done.
        cursor.insertText(QString(QChar(kAnchorPlaceholder)), runs[i].format);
    }
    QString html = copy->toHtml();
    html.remove(QChar(kAnchorPlaceholder));
    return html;
}

OvxTextEdit::OvxTextEdit(QWidget* parent, int flags)
    : QTextEdit(parent), flags_(flags), styleSheet_(std::make_unique<OVXStyleSheet>()) {
    // A document of the kit: images never come from files or the network.
    setDocument(new TextDocument(nullptr, this));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAcceptRichText(true);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setAutoFormatting(QTextEdit::AutoNone);
    document()->setDefaultStyleSheet(styleSheet_->css());
    // Connected after setDocument, since the connection belongs to the document object and not to
    // the editor.
    connect(document(), &QTextDocument::modificationChanged, this, &OvxTextEdit::slotModificationChanged);
}

OvxTextEdit::~OvxTextEdit() = default;

QVariant OvxTextEdit::loadResource(int type, const QUrl& name) { return loadTextResource(topOwner, type, name); }

void OvxTextEdit::setColor(const QColor& color) {
    QPalette p = palette();
    p.setBrush(QPalette::Base, QBrush(color));
    setPalette(p);
}

void OvxTextEdit::setFont(const QFont& font, double scale) {
    QFont scaled(font);
    // A font sized in pixels reports a point size of -1 and is left unscaled. Otherwise 10 points
    // at scale 1.5 become 15.
    if (scaled.pointSizeF() > 0) scaled.setPointSizeF(scaled.pointSizeF() * scale);
    QTextEdit::setFont(scaled);
    document()->setDefaultFont(scaled);
    // Kept for slotFont, which converts between shown and unscaled sizes.
    scale_ = scale;
    if (styleSheet_->scaleFonts(scale, font)) document()->setDefaultStyleSheet(styleSheet_->css());
}

// The order matters: the document gets its context before any content is parsed, and the style
// sheet before setHtml, because QTextDocument applies a default style sheet only to HTML set
// afterwards. The modified flag is cleared last, so that loading does not count as an edit. The
// cursor argument is not used.
void OvxTextEdit::setText(const QString& text, int) {
    if (auto* own = qobject_cast<TextDocument*>(document())) own->setContext(topOwner);
    const QString html = displayMarkupToHtml(text, styleSheet_->listIndent());
    document()->setDefaultStyleSheet(styleSheet_->css());
    setHtml(html);
    markAnchorRuns(document(), html, styleSheet_->css());
    document()->setModified(false);
}

QString OvxTextEdit::text() const { return richTextWithEmptyAnchors(document()); }

bool OvxTextEdit::isModified() const { return document()->isModified(); }

bool OvxTextEdit::insertRichText(const QString& html) {
    QTextCursor cursor = textCursor();
    // A single-line editor takes only the characters: two paragraphs "one" and "two" go in as "one
    // two", without their formatting.
    if (flags_ & SingleLine) {
        cursor.insertText(QTextDocumentFragment::fromHtml(html).toPlainText().replace(QLatin1Char('\n'), QLatin1Char(' ')));
    } else {
        cursor.insertHtml(displayMarkupToHtml(html, styleSheet_->listIndent()));
    }
    setTextCursor(cursor);
    return true;
}

void OvxTextEdit::insertFromMimeData(const QMimeData* source) {
    // Pasted and dropped content is held to the same single-line rule as insertRichText.
    if ((flags_ & SingleLine) && source) {
        insertPlainText(source->text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

bool OvxTextEdit::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Left unaccepted so that Escape reaches the parent widget.
        if (key->key() == Qt::Key_Escape) {
            key->ignore();
            return false;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Swaps the meaning of Return and Control+Return by sending on a copy with the Control
            // bit flipped: plain Return arrives in keyPressEvent with Control, Control+Return
            // without it. The copy has its own accepted state, so the original is accepted by hand
            // and does not travel on to the parent.
            QKeyEvent toggled(QEvent::KeyPress, key->key(), key->modifiers() ^ Qt::ControlModifier, key->text(),
                              key->isAutoRepeat(), static_cast<ushort>(key->count()));
            bool answer = QTextEdit::event(&toggled);
            key->accept();
            return answer;
        }
    }
    bool answer = QTextEdit::event(event);
    // Accepting a ShortcutOverride makes Qt deliver the key as a normal key press instead of
    // firing a shortcut. This runs after the base class so that the choice made here is the final
    // one.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad bit is dropped so that keypad digits count as unmodified keys.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier) {
            if (key->key() == Qt::Key_Escape)
                key->ignore();
            else if (key->key() < 0x1000)
                key->accept();
        } else if ((modifiers & Qt::ControlModifier) && key->key() == Qt::Key_A) {
            key->accept();
        }
    }
    return answer;
}

void OvxTextEdit::keyPressEvent(QKeyEvent* event) {
    // A plain Return (the editor's Control+Return) starts a paragraph,
    // which a single-line editor refuses.
    if ((flags_ & SingleLine) && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & Qt::ControlModifier)) {
        // Accepted although nothing is inserted, so that the refused key does not go on to the
        // parent.
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

// Extends Qt's standard menu; the caller owns the result, and the submenus and the picker are its
// children. The colour entry needs the default_palette member of topOwner and is left out when
// there is none.
QMenu* OvxTextEdit::createPopupMenu(const QPoint& position) {
    QMenu* menu = createStandardContextMenu(position);
    if (!(flags_ & NoColorEntry) && topOwner) {
        if (sDEObject* palette = namedMember(topOwner, QStringLiteral("default_palette"))) {
            auto* picker = new ColorPicker(palette, nullptr, menu);
            picker->setTitle(tr("te_color_menu_string"));
            connect(picker, &ColorPicker::picked, this, &OvxTextEdit::slotColor);
            menu->addMenu(picker);
        }
    }
    if (!(flags_ & NoFontEntry)) menu->addAction(tr("te_font_menu_string"), this, &OvxTextEdit::slotFont);
    QMenu* vertical = menu->addMenu(tr("te_valign_menu_string"));
    vertical->addAction(tr("te_valign_normal_menu_string"), this, &OvxTextEdit::slotAlignNormal);
    vertical->addAction(tr("te_valign_subscript_menu_string"), this, &OvxTextEdit::slotAlignSubScript);
    vertical->addAction(tr("te_valign_superscript_menu_string"), this, &OvxTextEdit::slotAlignSuperScript);
    // Paragraph alignment is offered only where the text may have several paragraphs.
    if (!(flags_ & SingleLine)) {
        QMenu* align = menu->addMenu(tr("te_align_menu_string"));
        align->addAction(tr("te_align_left_menu_string"), this, &OvxTextEdit::slotAlignLeft);
        align->addAction(tr("te_align_rigth_menu_string"), this, &OvxTextEdit::slotAlignRight);
        align->addAction(tr("te_align_center_menu_string"), this, &OvxTextEdit::slotAlignCenter);
        align->addAction(tr("te_align_justify_menu_string"), this, &OvxTextEdit::slotAlignJustify);
    }
    return menu;
}

void OvxTextEdit::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu(createPopupMenu(event->pos()));
    // Blocks until the menu closes, so the chosen slot has run before the menu is deleted.
    menu->exec(event->globalPos());
}

// Only the low 24 bits count and the colour is made opaque: 0x12336699 becomes 0xff336699.
void OvxTextEdit::slotColor(unsigned int color) { setTextColor(QColor::fromRgb(0xff000000u | (color & 0xffffffu))); }

void OvxTextEdit::slotFont() {
    FontDialogInfo info{};
    QFont font = currentFont();
    std::u16string family = font.family().toStdU16String();
    // Gives the dialog a writable buffer of the stated capacity. The string must outlive
    // fontFromFontInfo below, because info only points into it.
    family.resize(256);
    info.font.family = family.data();
    info.familyCapacity = 256;
    // The dialog works with unscaled whole points. At scale 1.5 a shown size of 15 goes in as 10;
    // 17 goes in as 11 (11.33 cut), and if left so comes back as 16.5.
    info.font.pointSize = static_cast<int>(font.pointSizeF() / scale_);
    if (!runFontDialog(&info, this)) return;
    QFont chosen = fontFromFontInfo(&info.font);
    chosen.setPointSizeF(chosen.pointSizeF() * scale_);
    setCurrentFont(chosen);
}

// Merging a format that holds only this one property leaves the font, colour and other attributes
// of the selection as they are.
void OvxTextEdit::setVerticalAlignment(QTextCharFormat::VerticalAlignment alignment) {
    QTextCharFormat format;
    format.setVerticalAlignment(alignment);
    mergeCurrentCharFormat(format);
}

void OvxTextEdit::slotAlignSubScript() { setVerticalAlignment(QTextCharFormat::AlignSubScript); }
void OvxTextEdit::slotAlignSuperScript() { setVerticalAlignment(QTextCharFormat::AlignSuperScript); }
void OvxTextEdit::slotAlignNormal() { setVerticalAlignment(QTextCharFormat::AlignNormal); }
void OvxTextEdit::slotAlignLeft() { setAlignment(Qt::AlignLeft); }
void OvxTextEdit::slotAlignRight() { setAlignment(Qt::AlignRight); }
void OvxTextEdit::slotAlignJustify() { setAlignment(Qt::AlignJustify); }
void OvxTextEdit::slotAlignCenter() { setAlignment(Qt::AlignCenter); }

void OvxTextEdit::slotModificationChanged(bool modified) {
    // The signal comes only when the flag changes, so the owner hears of the first edit after a
    // load and not of each further one. Clearing the flag, as setText does, sends nothing.
    if (modified && ownerOwner) DEProcessMessage(ownerOwner, DE_ID_SET_DOCUMENT_DIRTY, reinterpret_cast<void*>(1));
}

}  // namespace deqt
