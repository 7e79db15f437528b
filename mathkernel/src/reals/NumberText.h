// Numbers as wide text: the kernel's number printer and the reader of one
// number, with the small wide-text writer and reader they work on. Nothing
// here depends on the process locale.
#ifndef OVXMK_REALS_NUMBERTEXT_H
#define OVXMK_REALS_NUMBERTEXT_H

#include <ovxmk/MKTypes.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mk {

// A wide text being written: an append-only UTF-16 buffer.
class WideTextWriter {
public:
    void put(char16_t c) { text_.push_back(c); }
    // Appends ASCII text.
    void put(const char* ascii);
    const std::u16string& text() const { return text_; }
    void clear() { text_.clear(); }
    // Room for n characters in all.
    void reserve(std::size_t n) { text_.reserve(n); }

private:
    std::u16string text_;
};

// A wide text being read. It never reads at or past the end it was given
// (the terminating zero of a zero-terminated text). Once a read fails the
// reader stays failed and every further read fails.
class WideTextReader {
public:
    // Reads up to the terminating zero; a null text is an empty text.
    explicit WideTextReader(const DEWChar* text);
    WideTextReader(const DEWChar* text, std::size_t length);

    // The next character, or -1 at the end; does not move.
    int peek() const { return pos_ < length_ ? text_[pos_] : -1; }
    // Takes the next character without skipping white space; -1 and the
    // fail state at the end or after a failure.
    int get();
    void skipWhitespace();

    bool fail() const { return fail_; }
    void setFail() { fail_ = true; }
    bool atEnd() const { return pos_ >= length_; }

    // Characters consumed so far, and the position they lead to.
    std::size_t consumed() const { return pos_; }
    const DEWChar* current() const { return text_ + pos_; }

    // Moves by one character without any check; used by the readers below.
    void advance() { ++pos_; }

private:
    const DEWChar* text_;
    std::size_t length_;
    std::size_t pos_ = 0;
    bool fail_ = false;
};

// The power tables of the number printer, indexed by the biased exponent
// E (0 ... 2047): k(E) is the smallest integer with 2^(E-1022) / 10^k < 2^64,
// P(E) = 2^(E-1022) / 10^k(E) rounded to the nearest integer.
extern const std::uint64_t kPowerTableP[2048];
extern const std::int32_t kPowerTableK[2048];

// Writes the number text of x: at most 17 significant digits, rounded,
// without trailing zeros; plain notation for decimal exponents -3 ... 9,
// else d.ddde+N / d.ddde-N. Zero and subnormal numbers give "0"; "nan",
// "inf", "-inf".
void writeDouble(double x, WideTextWriter& out);

// The number text of x as a UTF-16 string.
std::u16string doubleText(double x);

// The double that the number text of x reads back as: x itself for every
// normal number and for the infinities, +0 for zero, -0 and the subnormal
// numbers (all written "0").
double numberReadBack(double x);

// Reads one number as the formatted extraction of a double in the classic
// locale does: leading white space skipped, then optional sign, digits,
// optional decimal point and digits, optional exponent. On success stores
// the value and answers true; a text that is no number, or a number out of
// the range of double, sets the fail state, leaves x unchanged and answers
// false (the characters of the attempted number may have been consumed).
bool readDouble(WideTextReader& in, double& x);
// Reads one number of a value text as readDouble does, and stores the
// number its text is written back as (numberReadBack): -0 and numbers below
// the normal range read as +0, so that a value read writes the text that
// reads back as that value.
bool readValueNumber(WideTextReader& in, double& x);

// Rough decimal magnitude of a plain decimal number text ("-0.001e5"):
// position of its first non-zero digit relative to the decimal point plus
// the exponent, saturated; positive when the value is at least 1. Tells
// overflow from underflow when a conversion is out of range.
long long decimalMagnitude(std::string_view number);

// Reads one int the same way (white space, optional sign, decimal digits);
// fails on no digits or on a value out of the range of int.
bool readInt(WideTextReader& in, int& x);

// A wide text buffer bound to a caller's sink: serializers build their
// whole text in it and hand it over with one write.
struct SinkStream {
    MKTextSink* sink = nullptr;
    WideTextWriter text;
};

// Starts an empty buffer bound to the sink.
SinkStream openSinkStream(MKTextSink* sink);

// Calls the sink's write once with the whole buffered text and its length in
// characters (also when it is empty), then discards the buffer.
void flushSinkStream(SinkStream& stream);

}  // namespace mk

#endif
