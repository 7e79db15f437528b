// Base64 of byte data inside documents.
#include <ovxde/DEValueText.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace base64_test {

namespace {

// Collects the text and the number of write calls.
struct Collector {
    std::u16string text;
    int calls = 0;
    // The returned stream holds a pointer to this collector, so the collector must stay alive and
    // in place for as long as the stream is written to.
    sDEOutStream stream() {
        return {[](void* user, const DEWChar* t, int n) {
                    auto* self = static_cast<Collector*>(user);
                    // The callback gets a length, so the text is appended by count and needs no
                    // terminator.
                    self->text.append(t, static_cast<size_t>(n));
                    ++self->calls;
                },
                this};
    }
};

std::u16string encode(const std::vector<unsigned char>& bytes, int* calls = nullptr) {
    Collector c;
    sDEOutStream out = c.stream();
    DEWriteBase64Data(static_cast<int>(bytes.size()), bytes.data(), &out);
    if (calls) *calls = c.calls;
    return c.text;
}

TEST(Base64, WriteKnownVectors) {
    struct Case { std::string bytes; std::u16string text; int calls; };
    // A call is expected for each started group of three bytes: four bytes take two calls, none
    // take zero. The last row's bytes split into the six-bit values 62, 63, 62, 63, which covers
    // both non-alphanumeric digits.
    const Case cases[] = {
        {"", u"", 0},           {"f", u"Zg==", 1},         {"fo", u"Zm8=", 1},
        {"foo", u"Zm9v", 1},    {"foob", u"Zm9vYg==", 2},   {"fooba", u"Zm9vYmE=", 2},
        {"foobar", u"Zm9vYmFy", 2},
        {std::string("\xfb\xff\xbf", 3), u"+/+/", 1},
    };
    for (const Case& c : cases) {
        int calls = 0;
        EXPECT_EQ(encode({c.bytes.begin(), c.bytes.end()}, &calls), c.text) << c.bytes;
        EXPECT_EQ(calls, c.calls) << c.bytes;
    }
    // A negative size writes nothing, even with null data.
    Collector c;
    sDEOutStream out = c.stream();
    DEWriteBase64Data(-5, nullptr, &out);
    EXPECT_TRUE(c.text.empty());
}

TEST(Base64, CheckTable) {
    struct Case { const char16_t* text; int result; };
    // The result is the decoded byte count, or -1 for empty text, an incomplete group or misplaced
    // pads. "QUJDRA==" has two groups, six bytes less two pads, so 4.
    const Case cases[] = {
        {u"QQ==", 1},
        {u"QQ", -1},
        {u"Q=Q=", -1},
        {u"", -1},
        {u"QU \nJD", 3},
        {u"QUI=", 2},
        {u"Q===", -1},
        {u"====", -1},
        {u"QUJDRA==", 4},
        {u"\u00e9QUJD\u00ff", 3},   // characters from 128 up are ignored
        {u"QUJD=", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(DECheckBase64Data(c.text), c.result);
    EXPECT_EQ(DECheckBase64Data(nullptr), -1);
}

TEST(Base64, ReadStopsAtCapacityAndAtPads) {
    unsigned char buffer[16];
    const DEWChar* end = nullptr;
    // Eight characters, capacity 4: four bytes, end after the eighth character.
    const DEWChar* text = u"Zm9vYmFyZm9v";
    // The second group decodes to "bar", but only its "b" fits. The end still moves past the whole
    // group, so reading on from there would skip "ar".
    EXPECT_EQ(DEReadBase64Data(text, 4, buffer, &end), 4);
    EXPECT_EQ(end - text, 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "foob");
    // Pads carry no data: a final group with padding gives 1 or 2 bytes.
    const DEWChar* padded = u"Zm9vYg==";
    EXPECT_EQ(DEReadBase64Data(padded, 16, buffer, &end), 4);
    EXPECT_EQ(*end, 0);
    EXPECT_EQ(DEReadBase64Data(u"Zm9vYmE=", 16, buffer, &end), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "fooba");
    // A trailing partial group is dropped; unknown characters are skipped.
    const DEWChar* partial = u"Zm9v\n Ym";
    EXPECT_EQ(DEReadBase64Data(partial, 16, buffer, &end), 3);
    // The end lies past the dropped "Ym" too: four digits, two skipped characters and two digits
    // make 8.
    EXPECT_EQ(end - partial, 8);
    // Capacity 0, null arguments.
    EXPECT_EQ(DEReadBase64Data(text, 0, buffer, &end), 0);
    EXPECT_EQ(end, text);
    EXPECT_EQ(DEReadBase64Data(nullptr, 4, buffer, &end), -1);
    EXPECT_EQ(DEReadBase64Data(text, 4, nullptr, &end), -1);
}

TEST(Base64, RoundTripsEveryLength) {
    std::vector<unsigned char> bytes;
    for (int length = 1; length <= 300; ++length) {
        // As 37 is odd, any 256 successive lengths give every byte value once, so 300 lengths
        // cover them all.
        bytes.push_back(static_cast<unsigned char>(length * 37 + 11));
        std::u16string text = encode(bytes);
        int size = DECheckBase64Data(text.c_str());
        ASSERT_EQ(size, length);
        // Three spare bytes make the reader stop because the text ends, not because the buffer is
        // full.
        std::vector<unsigned char> back(static_cast<size_t>(size) + 3, 0xAA);
        ASSERT_EQ(DEReadBase64Data(text.c_str(), static_cast<int>(back.size()), back.data(), nullptr), length);
        back.resize(static_cast<size_t>(length));
        ASSERT_EQ(back, bytes);
    }
}

}  // namespace

}  // namespace base64_test
