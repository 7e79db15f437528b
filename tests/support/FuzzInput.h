// Helpers of the fuzz targets: reading structured values from the input
// bytes, and a check that stops the run with a message.
#ifndef OVX_TESTS_FUZZINPUT_H
#define OVX_TESTS_FUZZINPUT_H

#include <ovx/DEWChar.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Stops the run when the condition does not hold: libFuzzer keeps the input
// as a finding, the replaying test program fails.
#define FUZZ_CHECK(condition)                                                                    \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);  \
            std::abort();                                                                        \
        }                                                                                        \
    } while (false)

namespace ovxfuzz {

// The input bytes taken as UTF-16 units (an odd last byte is dropped).
inline std::u16string wideText(const uint8_t* data, size_t size) {
    std::u16string text(size / 2, u'\0');
    if (!text.empty()) std::memcpy(&text[0], data, text.size() * 2);
    return text;
}

// Consumes the input from the front; reads past the end give zeros.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return position_ >= size_; }
    size_t remaining() const { return empty() ? 0 : size_ - position_; }

    uint8_t byte() { return empty() ? 0 : data_[position_++]; }
    uint64_t word() {
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(byte()) << (8 * i);
        return value;
    }
    // Any double, NaN and infinities included.
    double rawDouble() {
        const uint64_t bits = word();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // The rest of the input.
    const uint8_t* rest() const { return data_ + (empty() ? size_ : position_); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

}  // namespace ovxfuzz

#endif
