// The number printer and the reader of one number, on wide text.
#include "reals/NumberText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace mk {

// ---- Writer and reader ----

void WideTextWriter::put(const char* ascii) {
    for (; *ascii != '\0'; ++ascii) text_.push_back(static_cast<char16_t>(*ascii));
}

WideTextReader::WideTextReader(const DEWChar* text) : text_(text), length_(0) {
    if (text_ == nullptr) return;
    while (text_[length_] != 0) ++length_;
}

// A null text drops the given length, so no later read can touch the pointer.
WideTextReader::WideTextReader(const DEWChar* text, std::size_t length)
    : text_(text), length_(text != nullptr ? length : 0) {}

int WideTextReader::get() {
    if (fail_ || pos_ >= length_) {
        fail_ = true;
        return -1;
    }
    return text_[pos_++];
}

namespace {

// White space of the classic locale.
bool isClassicSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// A failed reader stays where it is; reaching the end here is not a failure.
void WideTextReader::skipWhitespace() {
    while (!fail_ && pos_ < length_ && isClassicSpace(text_[pos_])) ++pos_;
}

// ---- Printer ----

void writeDouble(double x, WideTextWriter& out) {
    std::uint64_t raw = 0;
    std::memcpy(&raw, &x, sizeof raw);
    const bool negative = (raw >> 63) != 0;
    const int biased = static_cast<int>((raw >> 52) & 0x7FF);
    const std::uint64_t fraction = raw & ((std::uint64_t{1} << 52) - 1);

    if (biased == 0) {  // zero and subnormal numbers
        // The sign is dropped here, so -0 and negative subnormal numbers also give "0".
        out.put('0');
        return;
    }
    if (biased == 2047) {
        out.put(fraction != 0 ? "nan" : (negative ? "-inf" : "inf"));
        return;
    }

    // |x| = m * 2^(E-1086) with the top bit of m set; V * 10^k approximates it.
    const std::uint64_t m = ((std::uint64_t{1} << 52) | fraction) << 11;
    // P and k scale the number so that m * P / 2^64 is about |x| / 10^k, which makes the high word
    // of the product the decimal digits.
    const std::uint64_t p = kPowerTableP[biased];
    int k = kPowerTableK[biased];
    const std::uint64_t mHi = m >> 32, mLo = m & 0xFFFFFFFFu;
    const std::uint64_t pHi = p >> 32, pLo = p & 0xFFFFFFFFu;
    // High 64 bits of the 128-bit product m * P, built from 32-bit halves. The product of the two
    // low halves and the carries between the partial products are left out, so v can be up to 2
    // below the exact high word; the rounding to 17 digits follows.
    std::uint64_t v = mHi * pHi + ((mHi * pLo) >> 32) + ((mLo * pHi) >> 32);

    constexpr std::uint64_t kSeventeenDigits = 100000000000000000u;  // 10^17
    // Cuts v to at most 17 digits, rounding half up at each step. For x = 1, v starts as 10^18
    // with k = -18 and leaves as 10^16 with k = -16.
    while (v >= kSeventeenDigits) {
        v = (v + 5) / 10;
        ++k;
    }

    char digits[20];  // least significant first
    int count = 0;
    while (v != 0) {
        const int r = static_cast<int>(v % 10);
        v /= 10;
        if (count == 0 && r == 0) {
            // Zeros at the low end move into k instead of being stored. For x = 1 all sixteen go,
            // leaving the digit 1 with k = 0.
            ++k;
            continue;
        }
        digits[count++] = static_cast<char>('0' + r);
    }
    const int g = count + k - 1;  // decimal exponent of the leading digit

    if (negative) out.put('-');
    if (g > -4 && g < 10) {
        // Walks the decimal positions from the leading one, or the units, down to the last digit
        // or the units, and fills positions without a stored digit with '0'. For 0.05 (digit 5, k
        // = -2) it writes "0", ".", "0", "5"; for 1200 (digits 12, k = 2) the two final zeros are
        // filled in.
        const int lowest = k < 0 ? k : 0;
        for (int pos = g > 0 ? g : 0; pos >= lowest; --pos) {
            const int index = pos - k;
            out.put(static_cast<char16_t>(index >= 0 && index < count ? digits[index] : '0'));
            if (pos == 0 && lowest < 0) out.put('.');
        }
        return;
    }
    out.put(static_cast<char16_t>(digits[count - 1]));
    if (count > 1) {
        out.put('.');
        for (int i = count - 2; i >= 0; --i) out.put(static_cast<char16_t>(digits[i]));
    }
    // g is at least 10 or at most -4 here, so it is never 0 and its sign alone picks the text. The
    // exponent is not padded: 1e+10, 1e-5.
    out.put(g > 0 ? "e+" : "e-");
    char exponent[12];
    auto result = std::to_chars(exponent, exponent + sizeof exponent, g > 0 ? g : -g);
    *result.ptr = '\0';
    out.put(exponent);
}

std::u16string doubleText(double x) {
    WideTextWriter out;
    writeDouble(x, out);
    return out.text();
}

double numberReadBack(double x) {
    // Must agree with writeDouble on which numbers are written as "0".
    return std::fpclassify(x) == FP_ZERO || std::fpclassify(x) == FP_SUBNORMAL ? 0.0 : x;
}

// ---- Reader ----

long long decimalMagnitude(std::string_view number) {
    // For "-0.001e5" the two zeros after the point give -2 and the exponent adds 5, so the answer
    // is 3, as for 100.
    std::size_t i = 0;
    if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
    long long magnitude = 0;
    bool seenNonZero = false, afterPoint = false;
    for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
        const char c = number[i];
        if (c == '.') {
            afterPoint = true;
        } else if (!seenNonZero) {
            if (c != '0') {
                seenNonZero = true;
                if (!afterPoint) magnitude = 1;
            } else if (afterPoint) {
                --magnitude;
            }
        } else if (!afterPoint) {
            ++magnitude;
        }
    }
    long long exponent = 0;
    if (i < number.size()) {
        ++i;
        bool minus = false;
        if (i < number.size() && (number[i] == '-' || number[i] == '+')) minus = number[i++] == '-';
        for (; i < number.size(); ++i) {
            // Digits are ignored once the exponent reaches 10^9, which keeps it below 10^10 and
            // the final sum far from overflow.
            if (exponent < 1000000000LL) exponent = exponent * 10 + (number[i] - '0');
        }
        if (minus) exponent = -exponent;
    }
    if (magnitude < -1000000000LL) magnitude = -1000000000LL;
    if (magnitude > 1000000000LL) magnitude = 1000000000LL;
    return magnitude + exponent;
}

bool readDouble(WideTextReader& in, double& x) {
    if (in.fail()) return false;
    in.skipWhitespace();

    // Gather the characters of the number as the classic extraction does.
    std::string number;
    int c = in.peek();
    if (c == '+' || c == '-') {
        number.push_back(static_cast<char>(c));
        in.advance();
    }
    bool mantissa = false, point = false, scientific = false;
    // Takes characters while they can still extend a number, so "1.5.2" stops before the second
    // point and leaves the rest unread. An 'e' is taken only after a mantissa digit, but is then
    // consumed even if no exponent digits follow.
    for (;;) {
        c = in.peek();
        if (isDigit(c)) {
            number.push_back(static_cast<char>(c));
            in.advance();
            if (!scientific) mantissa = true;
        } else if (c == '.' && !point && !scientific) {
            number.push_back('.');
            in.advance();
            point = true;
        } else if ((c == 'e' || c == 'E') && !scientific && mantissa) {
            number.push_back('e');
            in.advance();
            scientific = true;
            c = in.peek();
            if (c == '+' || c == '-') {
                number.push_back(static_cast<char>(c));
                in.advance();
            }
        } else {
            break;
        }
    }

    const char* first = number.data();
    const char* last = number.data() + number.size();
    if (first != last && *first == '+') ++first;  // from_chars takes no '+'
    double value = 0.0;
    const std::from_chars_result result =
        std::from_chars(first, last, value, std::chars_format::general);
    // The conversion must use all gathered characters: "1e+" fails here instead of reading as 1.
    // The second test catches an empty text and a lone '+'.
    if (result.ptr != last || first == last) {
        in.setFail();
        return false;
    }
    if (result.ec == std::errc::result_out_of_range) {
        // The conversion reports overflow and underflow with the same code, so the text decides:
        // 1e400 has magnitude 401 and fails, 1e-400 has -399 and reads as zero.
        if (decimalMagnitude(number) > 0) {  // overflow: no number of double's range
            in.setFail();
            return false;
        }
        value = number[0] == '-' ? -0.0 : 0.0;  // underflow reads as zero
    } else if (result.ec != std::errc()) {
        in.setFail();
        return false;
    }
    x = value;
    return true;
}

bool readValueNumber(WideTextReader& in, double& x) {
    double read = 0.0;
    if (!readDouble(in, read)) return false;
    x = numberReadBack(read);
    return true;
}

bool readInt(WideTextReader& in, int& x) {
    if (in.fail()) return false;
    in.skipWhitespace();
    bool minus = false;
    int c = in.peek();
    if (c == '+' || c == '-') {
        minus = c == '-';
        in.advance();
    }
    long long value = 0;
    bool digits = false, overflow = false;
    while (isDigit(c = in.peek())) {
        in.advance();
        digits = true;
        value = value * 10 + (c - '0');
        // The limit is one above INT_MAX so that -2147483648 can be gathered before its sign is
        // applied. Beyond it the value is held at the limit, so long digit runs are consumed
        // without overflowing.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            overflow = true;
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (minus) value = -value;
    if (!digits || overflow || value > INT_MAX || value < INT_MIN) {
        in.setFail();
        return false;
    }
    x = static_cast<int>(value);
    return true;
}

// ---- Sink streams ----

SinkStream openSinkStream(MKTextSink* sink) {
    SinkStream stream;
    stream.sink = sink;
    return stream;
}

void flushSinkStream(SinkStream& stream) {
    // Without a sink or a write function the text is simply discarded.
    if (stream.sink != nullptr && stream.sink->write != nullptr) {
        const std::u16string& text = stream.text.text();
        // The pointer refers to the stream's own buffer, which is cleared right after, so the sink
        // has to copy what it wants to keep.
        stream.sink->write(stream.sink->user, text.c_str(), static_cast<int>(text.size()));
    }
    stream.text.clear();
}

}  // namespace mk
