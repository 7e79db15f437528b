// The rich-text markup of the text kit: the stored form with the system's own
// elements (formula spans, live object values, anchored object texts), its
// display form, the conversions between them, the label and expression rules,
// and the style sheet of the formula elements.
#ifndef DEQT_TEXT_KERNEL_H
#define DEQT_TEXT_KERNEL_H

#include <ovxde/DEConsole.h>
#include <ovxde/DEObject.h>

#include <QFont>
#include <QMap>
#include <QString>

struct sTKHandle;

namespace deqt {

using AttributeMap = QMap<QString, QString>;

// Object elements nested inside object texts are expanded down to this
// depth; deeper ones show their own content.
constexpr int kMaxObjectDepth = 8;
// What one conversion expands at most, however the object texts quote each
// other: past either figure the remaining elements show their own content, so
// texts that quote several others at every level cannot grow without bound.
constexpr int kMaxObjectExpansions = 4096;
constexpr qsizetype kMaxExpandedLength = qsizetype(1) << 20;

QString toDisplayMarkup(sTKHandle* handle, const QString& markup, int* counter, bool wrap);
QString toDisplayMarkup(sDEObject* owner, const QString& markup, int* counter, bool wrap);
QString expandObjectTag(const AttributeMap& attributes, sDEObject* owner, int* counter);
bool objectTagsToAnchors(QString& text, const QString& tag, int* counter);
QString anchorsToObjectTags(const QString& text);
QString markupExpressionText(const QString& text);
bool parseElementAt(const QString& text, int position, AttributeMap* attributes, QString* content, int* end);
bool parseTagAttributes(const QString& text, AttributeMap* attributes);
QString buildElement(const QString& name, const AttributeMap& attributes, const QString& content);
// The anchor numbered qvid in a display form: the attribute pairs of its
// name (the number and the attributes of the element it came from), its
// content and, when asked, the name itself; false when there is no such
// anchor or it does not parse.
bool findDisplayAnchor(const QString& display, int qvid, AttributeMap* pairs, QString* content,
                       QString* name = nullptr);
bool setTextFacetFromAttributes(sDEObject* object, const AttributeMap& attributes, const QString& text);
int countSubscriptEscapes(const QString& text, int position, bool mode);
int textToClipboardHtml(sTKHandle* handle, sDEOutStream* out);
// The label rule: a label's plain text as stored markup.
QString labelTextToMarkup(const QString& text);
// The expression line while it is edited, as display markup.
QString expressionLineMarkup(const QString& text);
// Qt's rich-text escape of "<", ">" and "&" (and double quotes, so an escaped
// text can sit inside an attribute value).
QString escapeRichText(const QString& text);
// The integer of an attribute; false when it is missing or not an integer.
bool attributeInt(const AttributeMap& attributes, const QString& name, int* value);

// The look of the formula elements and the margins of Qt's block elements at
// a zoom factor; the layout turns it into the document's default style sheet.
class OVXStyleSheet {
public:
    OVXStyleSheet();
    // Stores the factor and the font's size and recomputes the margins; false
    // when both are unchanged.
    bool scaleFonts(double factor, const QFont& font);
    // The cascading style sheet of the block margins and anchors.
    QString css() const;
    // Left and first-line margin of a list line (rxmli).
    int listIndent() const { return listIndent_; }
    double factor() const { return factor_; }

private:
    double factor_ = 1.0;
    int fontSize_ = 0;
    int listIndent_ = 20;
};

}  // namespace deqt

#endif
