// Feeds arbitrary text to the rich-text markup of the Qt module: element and
// attribute parsing, rebuilt elements, the label and expression rules, and
// the display conversion of stored markup whose objects are answered by a
// fake owner (which may quote objects again, down to the nesting limit),
// followed by the HTML rewrite and the way back to stored object tags.
//
// Input: byte 0 picks the part; the rest is UTF-16 text. For the display
// conversion the text is split at its first U+0001: the markup, then the
// facet text every quoted object answers.
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEObject.h>

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "text-kernel.h"
#include "text-layout.h"

namespace de {
bool registerInterfaceStrings();
}

namespace {

constexpr int kFakeOwner = 9480;
std::u16string facetText;
sDEObject* owner = nullptr;

int fakeOwnerProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_GET_TEXT_FACET) {
        auto* info = static_cast<DEGetTextFacetInfo*>(argument);
        if (info == nullptr || info->out == nullptr) return -1;
        if (facetText.empty()) return 0;
        info->out->write(info->out->user, facetText.c_str(), static_cast<int>(facetText.size()));
        return 1;
    }
    if (message == DE_ID_SET_TEXT_FACET) return 1;
    return object_proc(object, message, argument);
}

QString qText(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

void fuzzElements(const QString& text) {
    deqt::AttributeMap attributes;
    QString content;
    int parsed = 0;
    for (int p = text.indexOf(QLatin1Char('<')); p >= 0 && parsed < 64;
         p = text.indexOf(QLatin1Char('<'), p + 1)) {
        int end = -1;
        ++parsed;
        if (!deqt::parseElementAt(text, p, &attributes, &content, &end)) continue;
        FUZZ_CHECK(end > p && end <= text.size());
        const QString rebuilt = deqt::buildElement(QStringLiteral("zkobject"), attributes, content);
        deqt::AttributeMap again;
        QString againContent;
        int againEnd = -1;
        deqt::parseElementAt(rebuilt, 0, &again, &againContent, &againEnd);
        FUZZ_CHECK(againEnd <= rebuilt.size());
        int value = 0;
        deqt::attributeInt(attributes, QStringLiteral("index"), &value);
    }
    deqt::AttributeMap tag;
    deqt::parseTagAttributes(text, &tag);
}

void fuzzRules(const QString& text, uint8_t selector) {
    deqt::labelTextToMarkup(text);
    deqt::markupExpressionText(text);
    deqt::expressionLineMarkup(text);
    deqt::escapeRichText(text);
    const int position = text.isEmpty() ? 0 : selector % (text.size() + 1);
    const int count = deqt::countSubscriptEscapes(text, position, (selector & 1) != 0);
    FUZZ_CHECK(count >= 0);
}

void fuzzDisplay(const std::u16string& input, bool wrap) {
    const size_t split = input.find(u'\x01');
    const std::u16string markup = input.substr(0, split);
    facetText = split == std::u16string::npos ? std::u16string() : input.substr(split + 1);
    int counter = 0;
    const QString display = deqt::toDisplayMarkup(owner, qText(markup), &counter, wrap);
    FUZZ_CHECK(counter >= 0);
    deqt::displayMarkupToHtml(display, 20);
    deqt::anchorsToObjectTags(display);
    QString copy = display;
    int anchors = 0;
    deqt::objectTagsToAnchors(copy, QStringLiteral("zkobject"), &anchors);
    facetText.clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A run without the engine would test nothing.
    if (DEInitialize(u"h64", nullptr) != 1 || !de::registerInterfaceStrings() ||
        DERegisterClass(kFakeOwner, DE_ID_OBJECT, 0, &fakeOwnerProc) != 1)
        std::abort();
    owner = DECreateObject(kFakeOwner, nullptr, nullptr);
    if (owner == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (owner == nullptr || size < 1) return 0;
    const uint8_t part = data[0];
    const std::u16string input = ovxfuzz::wideText(data + 1, size - 1);
    switch (part % 4) {
        case 0:
            fuzzElements(qText(input));
            break;
        case 1:
            fuzzRules(qText(input), part);
            break;
        default:
            fuzzDisplay(input, part % 4 == 3);
            break;
    }
    return 0;
}
