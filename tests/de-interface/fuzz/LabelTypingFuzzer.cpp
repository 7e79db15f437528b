// libFuzzer target: keys made of the input bytes typed into the name label
// of a point (characters, editing keys, input-method compositions, unknown
// kinds), while a construction runs or not. Every answer is taken or not;
// outside a composition the name never starts with a blank nor holds two in
// a row, and no label text ever holds half of a surrogate pair.
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEHelpers.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/InterfaceIds.h>

#include <string>

#include "Document.h"
#include "FakeTextKit.h"
#include "FuzzInput.h"
#include "LabelTyping.h"

// Starts the engine once per process, then builds for each input a new document with one free
// point and turns the bytes into at most 256 input events for that point's name label. Document
// and label live on from key to key, so the effect of a key can depend on the keys before it.
// After each key the label's markup is read back and checked, which ties a failure to the key that
// caused it.
extern "C" int InitModule(void*);

namespace {

bool startOnce() {
    // The chain stops at the first step that fails. The static keeps that result, so after a
    // failed start later inputs return at once without trying again.
    static const bool started = DEInitialize(u"h64", nullptr) == 1 &&
                                DELoadModule(u"base", nullptr, nullptr) == 1 &&
                                DELoadModule(u"geometry3", nullptr, nullptr) == 1 && InitModule(nullptr) == 0 &&
                                iftest::registerFakeTextKit();
    return started;
}

// Indexed by selector % 12. Characters fill three slots so that typing outweighs editing; -1 is a
// kind without a name here.
constexpr int kKinds[] = {DE_KEY_CHARACTER,         DE_KEY_CHARACTER, DE_KEY_CHARACTER,   DE_KEY_BACKSPACE,
                          DE_KEY_DELETE,            DE_KEY_LEFT,      DE_KEY_RIGHT,       DE_KEY_CONTROL_SPACE,
                          DE_KEY_COMPOSITION_START, DE_KEY_COMPOSITION, DE_KEY_COMPOSITION_END, -1};

bool isBlank(char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); }

bool pairedSurrogates(const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
        const bool low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
        // A high half followed by a low half is skipped as one: D83D DE00 passes. D83D alone or at
        // the end, or DE00 first, falls through to the failing return.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        if (high || low) return false;
    }
    return true;
}

// A name label of point, as a construction would have made it.
sDEObject* nameLabel(sDEObject* document, sDEObject* point) {
    sDEObject* relation = DECreateObject(DE_ID_LABEL_RELATION, document, nullptr);
    sDEObject* label = DECreateObject(DE_ID_GLABEL, document, nullptr);
    DESetAttribute(relation, DE_ID_IN_OBJECT, 1, &point);
    DESetAttribute(relation, DE_ID_OUT_LABEL, 1, &label);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    TKSetLabelText(de::getTextHandle(label), u"P");
    return label;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!startOnce()) return 0;
    sDEObject* document = DECreateObject(DE_ID_DOCUMENT, nullptr, nullptr);
    FUZZ_CHECK(document != nullptr);
    de::Document* state = de::documentOf(document);
    const double place[4] = {1, 2, 3, 1};
    sDEObject* point = DECreateObject(DE_ID_POINT3, document, nullptr);
    sDEObject* relation = DECreateObject(DE_ID_FREE_POINT_IN_SPACE3, document, const_cast<double*>(place));
    DESetAttribute(relation, DE_ID_OUT_POINT, 1, &point);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);

    ovxfuzz::InputReader in(data, size);
    int keys = 0;
    while (!in.empty() && keys++ < 256) {
        // Runs in the first round and again whenever an earlier key left the point without a name
        // label.
        if (de::getNameLabel(point) == nullptr) nameLabel(document, point);
        const uint8_t selector = in.byte();
        DEProcessInputEventInfo key{};
        // 240 is 20 times 12, so each slot gets 20 selector values. The upper 16 take a kind from
        // the input, masked so that it is not negative as an int.
        key.keyKind = selector < 240 ? kKinds[selector % 12] : static_cast<int>(in.word() & 0x7FFFFFFF);
        const int low = in.byte();
        key.keyChar = low | (in.byte() << 8);
        // A multiple of 8 allows half the remaining bytes as the count of units, enough to use
        // them all up at two bytes each; otherwise the next byte gives at most 255.
        const size_t length = in.byte() % 8 == 0 ? in.remaining() / 2 : in.byte();
        std::u16string text;
        for (size_t i = 0; i < length && !in.empty(); ++i) {
            const int first = in.byte();
            text.push_back(static_cast<char16_t>(first | (in.byte() << 8)));
        }
        // The text is read even when it is dropped, and it outlives the call that gets its
        // pointer.
        key.keyText = selector % 5 == 0 ? nullptr : text.c_str();
        const bool constructing = (selector & 0x80) != 0;
        // Selector 0xC1 (193), for example, is a character (193 % 12 = 1) with text (193 % 5 = 3),
        // sent to the label while constructing.
        sDEObject* target = (selector & 0x40) != 0 ? de::getNameLabel(point) : point;
        de::processLabelInputEvent(target, *state, &key, constructing);

        sDEObject* label = de::getNameLabel(point);
        const std::u16string markup = label != nullptr ? iftest::markupOf(label) : std::u16string();
        FUZZ_CHECK(pairedSurrogates(markup));
        // Without an object tag find gives npos, and the whole markup is the name.
        const std::u16string name = markup.substr(0, markup.find(u"<zkobject"));
        // A length of zero or more means an open composition, whose blanks are not checked.
        if (state->labelIMLength < 0 && state->labelTarget != nullptr) {
            FUZZ_CHECK(name.empty() || !isBlank(name.front()));
            for (std::size_t i = 1; i < name.size(); ++i) FUZZ_CHECK(!(isBlank(name[i]) && isBlank(name[i - 1])));
        }
        FUZZ_CHECK(name.size() <= 1024);
    }
    DEDestroyObject(document);
    return 0;
}
