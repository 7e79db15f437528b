// Feeds arbitrary wide text to the kernel's value-text parsers: the first
// byte picks the kind, the rest is the text. A parse that succeeds consumes a
// prefix of the text, and the value's written text reads back, whole, as a
// value that writes the very same text (texts are fixed points of writing
// and reading); a parse that fails consumes nothing, and a line, a plane, a
// transformation or a symbol keeps its value.
#include "FuzzInput.h"

#include <ovxmk/MKExpressions.h>
#include <ovxmk/MKLinear.h>
#include <ovxmk/MKReals.h>
#include <ovxmk/MKTransformations.h>
#include <ovxmk/MKValueTexts.h>
#include <ovxmk/MKVectors.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Sink {
    MKTextSink sink{&Sink::write, this};
    std::u16string text;
    static void write(void* user, const DEWChar* chars, int count) {
        static_cast<Sink*>(user)->text.append(chars, static_cast<size_t>(count));
    }
};

struct Kind {
    void* (*create)();
    int (*destroy)(void*);
    int (*parse)(void*, const DEWChar*, const DEWChar**);
    int (*serialize)(void*, MKTextSink*);
    bool keptOnFailure;  // read on a copy that replaces the value only on success
};

#define OVX_KIND(Name, kept)                                                                           \
    Kind {                                                                                             \
        [] { return static_cast<void*>(MKCreate##Name()); },                                           \
            [](void* h) { return MKDestroy##Name(static_cast<sMK##Name*>(h)); },                       \
            [](void* h, const DEWChar* t, const DEWChar** e) { return MKParse##Name(static_cast<sMK##Name*>(h), t, e); }, \
            [](void* h, MKTextSink* s) { return MKSerialize##Name(static_cast<sMK##Name*>(h), s); }, kept \
    }

const Kind kKinds[] = {
    OVX_KIND(Real, true),
    OVX_KIND(Vector2, false),
    OVX_KIND(Vector3, false),
    OVX_KIND(Matrix2, false),
    OVX_KIND(Matrix3, false),
    OVX_KIND(Point1, false),
    OVX_KIND(Point2, false),
    OVX_KIND(Point3, false),
    OVX_KIND(Line2, true),
    OVX_KIND(Line3, true),
    OVX_KIND(Plane3, true),
    OVX_KIND(LineParameter2, false),
    OVX_KIND(LineParameter3, false),
    OVX_KIND(PlaneParameter3, false),
    OVX_KIND(PolygonParameter3, false),
    OVX_KIND(ConicParameter2, false),
    OVX_KIND(ConicParameter3, false),
    OVX_KIND(Transfo2, false),
    OVX_KIND(Transfo3, false),
};

// A written text split into its numbers and the characters between them.
struct Shape {
    std::string form;  // the text with each number replaced by '#'
    std::vector<double> numbers;
};

bool startsNumber(const std::u16string& text, size_t i) {
    const char16_t c = text[i];
    if ((c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.') return true;
    return text.compare(i, 3, u"nan") == 0 || text.compare(i, 3, u"inf") == 0;
}

Shape shapeOf(const std::u16string& text) {
    Shape shape;
    for (size_t i = 0; i < text.size();) {
        if (!startsNumber(text, i)) {
            FUZZ_CHECK(text[i] < 128);  // the writers write ASCII
            shape.form.push_back(static_cast<char>(text[i++]));
            continue;
        }
        std::string digits;
        while (i < text.size() && text[i] < 128 && text[i] != u',' && text[i] != u')' && text[i] != u'(' &&
               text[i] != u'}' && text[i] != u'/')
            digits.push_back(static_cast<char>(text[i++]));
        char* end = nullptr;
        const double value = std::strtod(digits.c_str(), &end);
        FUZZ_CHECK(end == digits.c_str() + digits.size());
        shape.numbers.push_back(value);
        shape.form.push_back('#');
    }
    return shape;
}

std::u16string written(const Kind& kind, void* value) {
    Sink out;
    FUZZ_CHECK(kind.serialize(value, &out.sink) == 0);
    return out.text;
}

void checkKind(const Kind& kind, const std::u16string& text) {
    void* value = kind.create();
    FUZZ_CHECK(value != nullptr);
    const std::u16string before = written(kind, value);
    const DEWChar* end = nullptr;
    const int result = kind.parse(value, text.c_str(), &end);
    if (result != 0) {
        FUZZ_CHECK(result == -1);
        FUZZ_CHECK(end == text.c_str());
        const std::u16string after = written(kind, value);
        if (kind.keptOnFailure) FUZZ_CHECK(after == before);
        kind.destroy(value);
        return;
    }
    FUZZ_CHECK(end > text.c_str() && end <= text.c_str() + text.size());
    const std::u16string once = written(kind, value);
    void* back = kind.create();
    FUZZ_CHECK(kind.parse(back, once.c_str(), &end) == 0);
    FUZZ_CHECK(end == once.c_str() + once.size());
    const std::u16string twice = written(kind, back);
    shapeOf(once);  // numbers and ASCII delimiters only
    FUZZ_CHECK(twice == once);
    kind.destroy(back);
    kind.destroy(value);
}

void checkSymbol(const std::u16string& text) {
    int symbol[2] = {-7, -7};
    const DEWChar* end = nullptr;
    if (MKParseRegularPolygonSymbol(symbol, text.c_str(), &end) != 0) {
        FUZZ_CHECK(end == text.c_str());
        FUZZ_CHECK(symbol[0] == -7 && symbol[1] == -7);
        return;
    }
    FUZZ_CHECK(symbol[0] >= 3 && symbol[1] >= 1 && symbol[1] <= symbol[0] / 2);
    Sink out;
    FUZZ_CHECK(MKSerializeRegularPolygonSymbol(symbol, &out.sink) == 0);
    int again[2] = {0, 0};
    FUZZ_CHECK(MKParseRegularPolygonSymbol(again, out.text.c_str(), &end) == 0);
    FUZZ_CHECK(end == out.text.c_str() + out.text.size());
    FUZZ_CHECK(again[0] == symbol[0] && again[1] == symbol[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t count = sizeof kKinds / sizeof kKinds[0];
    const size_t pick = data[0] % (count + 1);
    std::u16string text = ovxfuzz::wideText(data + 1, size - 1);
    text = text.substr(0, text.find(u'\0'));
    if (pick == count) checkSymbol(text);
    else checkKind(kKinds[pick], text);
    return 0;
}
