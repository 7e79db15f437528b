// The value-text parsers and the bit-set writer.
#include "CharClasses.h"
#include "Guard.h"
#include "Writers.h"

#include <ovxde/DEValueText.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace de {

namespace {

// Stores the stop position when the caller asked for it.
inline void setEnd(const DEWChar** end, const DEWChar* position) {
    if (end != nullptr) *end = position;
}

// Compares the characters at p with word, ignoring letter case; the length
// of word on success, 0 otherwise. Never reads past p's terminator: a
// mismatch at the terminator ends the comparison.
size_t matchWordAt(const DEWChar* p, const DEWChar* word) {
    size_t i = 0;
    for (; word[i] != 0; ++i) {
        if (foldCase(p[i]) != foldCase(word[i])) return 0;
    }
    return i;
}

// A decimal number as sign, significant digits and a power of ten.
struct DecimalNumber {
    bool negative = false;
    std::string digits;    // without leading zeros; empty for zero
    int64_t exponent = 0;  // value = digits * 10^exponent
};

// Magnitude bounds beyond which a double is infinite or zero.
constexpr int64_t kOverflowDigits = 310;
constexpr int64_t kUnderflowDigits = -330;
// Digits kept for the conversion; further digits only decide rounding.
constexpr size_t kKeptDigits = 800;
// Exponents are accumulated up to this size; anything larger is saturated.
constexpr int64_t kExponentLimit = 1000000000000000LL;

double toDouble(const DecimalNumber& number) {
    const double sign = number.negative ? -1.0 : 1.0;
    if (number.digits.empty()) return sign * 0.0;
    const int64_t length = static_cast<int64_t>(number.digits.size());
    const int64_t magnitude = length + number.exponent;  // value < 10^magnitude
    if (magnitude - 1 > kOverflowDigits) return sign * std::numeric_limits<double>::infinity();
    if (magnitude < kUnderflowDigits) return sign * 0.0;
    std::string text;
    int64_t exponent = number.exponent;
    if (number.digits.size() > kKeptDigits) {
        text.assign(number.digits, 0, kKeptDigits);
        exponent += length - static_cast<int64_t>(kKeptDigits);
        // A sticky digit keeps the discarded tail's effect on rounding.
        if (number.digits.find_first_not_of('0', kKeptDigits) != std::string::npos) {
            text.push_back('1');
            exponent -= 1;
        }
    } else {
        text = number.digits;
    }
    text.push_back('e');
    char buffer[24];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, exponent);
    text.append(buffer, written.ptr);
    double value = 0.0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return sign * value;
}

}  // namespace

}  // namespace de

using de::setEnd;

DE_API int DEParseInt(const DEWChar* text, const DEWChar** end, int* value) {
    if (text == nullptr || value == nullptr) return -1;
    setEnd(end, text);
    const DEWChar* p = de::skipSpaces(text);
    bool negative = false;
    if (*p == u'-' || *p == u'+') {
        negative = *p == u'-';
        ++p;
    }
    if (!de::isDigit(*p)) return 0;
    // Saturates only when the number really leaves the int range.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    int64_t magnitude = 0;
    bool saturated = false;
    for (; de::isDigit(*p); ++p) {
        if (saturated) continue;
        magnitude = magnitude * 10 + (*p - u'0');
        if (magnitude > limit) saturated = true;
    }
    if (saturated) *value = negative ? INT_MIN : INT_MAX;
    else *value = static_cast<int>(negative ? -magnitude : magnitude);
    setEnd(end, p);
    return 1;
}

DE_API int DEParseBool(const DEWChar* text, const DEWChar** end, int* value) {
    if (text == nullptr || value == nullptr) return -1;
    setEnd(end, text);
    const DEWChar* p = de::skipSpaces(text);
    if (size_t n = de::matchWordAt(p, u"true")) {
        *value = 1;
        setEnd(end, p + n);
        return 1;
    }
    if (size_t n = de::matchWordAt(p, u"false")) {
        *value = 0;
        setEnd(end, p + n);
        return 1;
    }
    return 0;  // the value is left as it was
}

namespace {

int parseDouble(const DEWChar* text, const DEWChar** end, double* value) {
    const DEWChar* p = de::skipSpaces(text);
    de::DecimalNumber number;
    if (*p == u'-' || *p == u'+') {
        number.negative = *p == u'-';
        ++p;
    }
    // Mantissa: digits, optionally a point and more digits; one digit at least.
    int64_t mantissaDigits = 0;
    int64_t fractionDigits = 0;
    auto takeDigit = [&number](DEWChar c) {
        if (number.digits.empty() && c == u'0') return;  // leading zero
        number.digits.push_back(static_cast<char>(c));
    };
    for (; de::isDigit(*p); ++p, ++mantissaDigits) takeDigit(*p);
    if (*p == u'.') {
        ++p;
        for (; de::isDigit(*p); ++p, ++fractionDigits) {
            // A leading zero after the point still shifts the value.
            takeDigit(*p);
        }
        mantissaDigits += fractionDigits;
    }
    if (mantissaDigits == 0) return 0;
    // Exponent: e or E, an optional sign, one digit at least.
    int64_t exponent = 0;
    if (*p == u'e' || *p == u'E') {
        const DEWChar* q = p + 1;
        bool negativeExponent = false;
        if (*q == u'-' || *q == u'+') {
            negativeExponent = *q == u'-';
            ++q;
        }
        if (!de::isDigit(*q)) return 0;  // "2em" is not read as 2
        for (; de::isDigit(*q); ++q) {
            exponent = exponent * 10 + (*q - u'0');
            if (exponent > de::kExponentLimit) exponent = de::kExponentLimit;
        }
        if (negativeExponent) exponent = -exponent;
        p = q;
    }
    // Only digits kept in number.digits carry weight: the fraction digits
    // shift the exponent, leading zeros of the fraction included.
    number.exponent = exponent - fractionDigits;
    // Trailing zeros only lengthen the text to convert.
    while (!number.digits.empty() && number.digits.back() == '0') {
        number.digits.pop_back();
        ++number.exponent;
    }
    *value = de::toDouble(number);
    setEnd(end, p);
    return 1;
}

}  // namespace

DE_API int DEParseDouble(const DEWChar* text, const DEWChar** end, double* value) {
    if (text == nullptr || value == nullptr) return -1;
    setEnd(end, text);
    // Only memory exhaustion on an enormous digit run can throw.
    return de::guarded(0, [&] { return parseDouble(text, end, value); });
}

DE_API int DEParseWord(const DEWChar* text, const DEWChar** end, const DEWChar* word) {
    if (text == nullptr || word == nullptr) return -1;
    setEnd(end, text);
    const DEWChar* p = de::skipSpaces(text);
    size_t n = de::matchWordAt(p, word);
    if (n == 0) return 0;  // an empty word never matches
    setEnd(end, p + n);
    return 1;
}

DE_API int DEParseIdentifier(const DEWChar* text, const DEWChar** end) {
    if (text == nullptr) return -1;
    setEnd(end, text);
    const DEWChar* p = text;
    if (!(de::isLetter(*p) || *p == u'-' || *p == u'_')) return 0;
    while (de::isWordChar(*p)) ++p;
    setEnd(end, p);
    return 1;
}

DE_API int DESkipSpaces(const DEWChar* text, const DEWChar** end) {
    if (text == nullptr) return -1;
    setEnd(end, de::skipSpaces(text));
    return 1;
}

DE_API int DEParseBitset(const DEWChar* text, const DEWChar** end, int count, const DEWChar* const* names,
                         unsigned* bits) {
    if (text == nullptr || names == nullptr || bits == nullptr) return -1;
    setEnd(end, text);
    unsigned read = 0;
    bool any = false;
    const DEWChar* position = text;
    for (;;) {
        position = de::skipSpaces(position);
        if (*position == 0) break;
        const DEWChar* wordEnd = position;
        while (de::isWordChar(*wordEnd)) ++wordEnd;
        const size_t length = static_cast<size_t>(wordEnd - position);
        if (length == 0) break;
        int found = -1;
        for (int i = 0; i < count && found < 0; ++i) {
            const DEWChar* name = names[i];
            if (name == nullptr || std::char_traits<char16_t>::length(name) != length) continue;
            if (de::matchWordAt(position, name) == length) found = i;
        }
        if (found < 0) break;  // stop before the unknown word
        read |= 1u << (found % 32);
        any = true;
        position = wordEnd;
    }
    const DEWChar* stop = position;
    *bits = read;
    if (!any) return 0;
    setEnd(end, stop);
    return 1;
}

DE_API int DESerializeBitset(unsigned bits, int count, const DEWChar* const* names, sDEOutStream* out) {
    if (names == nullptr || out == nullptr) return -1;
    const int last = count < 32 ? count : 32;
    bool written = false;
    for (int i = 0; i < last; ++i) {
        if (i > 7 || (bits & (1u << i)) == 0) continue;
        if (written) de::writeString(*out, u" ");
        if (names[i] != nullptr) {
            de::writeString(*out, names[i]);
            written = true;
        }
    }
    return 1;
}
