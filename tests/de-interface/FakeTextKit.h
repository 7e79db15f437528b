// A small text kit standing in for the Qt module's: a text is its markup;
// label texts are the markup itself; the facet attributes of the first
// object element are read and written in the markup; a text measures 7
// pixels a character and 14 a line, wrapped at the width asked for.
#ifndef OVX_TESTS_FAKETEXTKIT_H
#define OVX_TESTS_FAKETEXTKIT_H

#include <ovxbase/BaseIds.h>
#include <ovxbase/DETextKit.h>
#include <ovxde/DEObject.h>

#include <set>
#include <string>

namespace iftest {

// Keeps texts as plain UTF-16 strings and answers the text kit's messages on them, so tests can
// read a label's markup without a real text engine. A handle is the address of such a string, and
// fakeText checks it against the set of live texts before it is used. The proc and the helpers
// share one static state, which registerFakeTextKit empties before it registers the class; a test
// must call it before texts are created.
struct FakeTextKitState {
    // The set owns its strings: they are deleted by the destroy message or at the next
    // registration.
    std::set<std::u16string*> texts;
    // Goes up with each device created and down with each one destroyed, so 0 means that they
    // balance.
    int devices = 0;
    DEFontInfo lastFont{};  // the font of the last measure (family borrowed)
    // A copy of the family name, since the pointer in lastFont may not outlive the call; empty
    // when the font names no family.
    std::u16string lastFamily;
};

inline FakeTextKitState& fakeTextKit() {
    static FakeTextKitState state;
    return state;
}

// Only the address is compared, so a null, foreign or already destroyed handle gives null without
// being read.
inline std::u16string* fakeText(sTKHandle* handle) {
    auto* text = reinterpret_cast<std::u16string*>(handle);
    return fakeTextKit().texts.count(text) > 0 ? text : nullptr;
}

inline void writeFake(sDEOutStream* out, const std::u16string& text) {
    if (out != nullptr && out->write != nullptr && !text.empty())
        out->write(out->user, text.c_str(), static_cast<int>(text.size()));
}

// The place of the value of attribute in the first object element.
inline bool fakeAttribute(const std::u16string& markup, const DEWChar* attribute, std::size_t& start,
                          std::size_t& end) {
    const std::size_t element = markup.find(u"<zkobject");
    if (element == std::u16string::npos) return false;
    const std::size_t close = markup.find(u'>', element);
    // The leading space makes the whole name match: looking for "x" does not find the end of
    // "max=".
    const std::u16string name = std::u16string(u" ") + attribute + u"=";
    start = markup.find(name, element);
    // A match behind the closing bracket belongs to something after the first object element and
    // does not count.
    if (start == std::u16string::npos || start > close) return false;
    start += name.size();
    // A value runs to the next space or the bracket. In "<zkobject facet=x precision=2>" the range
    // for precision covers just the "2".
    end = start;
    while (end < close && markup[end] != u' ') ++end;
    return true;
}

inline int fakeTextInterfaceProc(sDEObject*, int message, void* argument) {
    FakeTextKitState& kit = fakeTextKit();
    switch (message) {
        case DE_ID_TK_CREATE_TEXT: {
            auto* text = new std::u16string();
            kit.texts.insert(text);
            static_cast<DETkCreateTextInfo*>(argument)->handle = reinterpret_cast<sTKHandle*>(text);
            return 1;
        }
        case DE_ID_TK_DESTROY_TEXT: {
            std::u16string* text = fakeText(static_cast<sTKHandle*>(argument));
            if (text == nullptr) return -1;
            // Taken out of the set before it is deleted, so the handle is unknown from here on.
            kit.texts.erase(text);
            delete text;
            return 0;
        }
        case DE_ID_TK_PARSE_TEXT:
        case DE_ID_TK_SET_LABEL_TEXT: {
            auto* info = static_cast<DETkParseTextInfo*>(argument);
            std::u16string* text = fakeText(info->handle);
            if (text == nullptr || info->markup == nullptr) return -1;
            *text = info->markup;
            // Both messages store the markup unchanged and differ only in their answer.
            return message == DE_ID_TK_PARSE_TEXT ? 0 : 1;
        }
        case DE_ID_TK_SERIALIZE_TEXT:
        case DE_ID_TK_GET_LABEL_TEXT: {
            auto* info = static_cast<DETkSerializeTextInfo*>(argument);
            std::u16string* text = fakeText(info->handle);
            if (text == nullptr) return -1;
            writeFake(info->out, *text);
            return text->empty() ? 0 : 1;
        }
        case DE_ID_TK_GET_FACET_ATTRIBUTE: {
            auto* info = static_cast<DETkGetFacetAttributeInfo*>(argument);
            std::u16string* text = fakeText(info->handle);
            std::size_t start = 0;
            std::size_t end = 0;
            if (text == nullptr) return -1;
            // A missing attribute is answered with 0, an unknown handle with -1.
            if (!fakeAttribute(*text, info->attribute, start, end)) return 0;
            writeFake(info->out, text->substr(start, end - start));
            return 1;
        }
        case DE_ID_TK_SET_FACET_ATTRIBUTE: {
            auto* info = static_cast<DETkSetFacetAttributeInfo*>(argument);
            std::u16string* text = fakeText(info->handle);
            std::size_t start = 0;
            std::size_t end = 0;
            // Only an attribute already present can be set; a missing one is not added but
            // answered with -1.
            if (text == nullptr || !fakeAttribute(*text, info->attribute, start, end)) return -1;
            text->replace(start, end - start, info->value);
            return 1;
        }
        case DE_ID_TK_CREATE_BITMAP_DEVICE:
            ++kit.devices;
            // The device is just a non-null token, the address of the state; all devices share it,
            // so only their number is tracked.
            static_cast<DETkCreateBitmapDeviceInfo*>(argument)->device = reinterpret_cast<sTKRenderDevice*>(&kit);
            return 1;
        case DE_ID_TK_DESTROY_DEVICE:
            --kit.devices;
            return 1;
        case DE_ID_TK_SET_FONT: {
            auto* info = static_cast<DETkSetFontInfo*>(argument);
            kit.lastFont = *info->font;
            kit.lastFamily = info->font->family != nullptr ? info->font->family : u"";
            return 1;
        }
        case DE_ID_TK_GET_TEXT_BOUNDING_RECT: {
            auto* info = static_cast<DETkGetTextBoundingRectInfo*>(argument);
            std::u16string* text = fakeText(info->handle);
            if (text == nullptr) return -1;
            // The width is read as the limit and then overwritten with the result. Zero or less
            // means no wrapping, for which a very large limit stands in.
            const int limit = *info->width > 0 ? *info->width : 1 << 20;
            // Twenty characters are 140 pixels; at a limit of 100 the width becomes 100 and the
            // height 14 * ((140 + 99) / 100) = 28, two lines. An empty text measures 0 by 0.
            const int natural = 7 * static_cast<int>(text->size());
            *info->width = natural < limit ? natural : limit;
            *info->height = 14 * ((natural + limit - 1) / limit);
            return 1;
        }
        case DE_ID_TK_INVALIDATE_TEXT:
            return 1;
        default:
            return 0;
    }
}

// Registers the fake kit for a test (the engine forgets it at its end).
inline bool registerFakeTextKit() {
    FakeTextKitState& kit = fakeTextKit();
    // Texts left over from an earlier test are deleted first, because resetting the state drops
    // the only record of them.
    for (std::u16string* text : kit.texts) delete text;
    kit = FakeTextKitState{};
    return DERegisterClass(DE_ID_TEXT_INTERFACE, DE_ID_OBJECT, 0, &fakeTextInterfaceProc) > 0;
}

// An object without a text handle, an unknown handle and an empty text all give the empty string.
inline std::u16string markupOf(sDEObject* object) {
    sTKHandle* handle = de::getTextHandle(object);
    std::u16string* text = handle != nullptr ? fakeText(handle) : nullptr;
    return text != nullptr ? *text : std::u16string();
}

}  // namespace iftest

#endif
