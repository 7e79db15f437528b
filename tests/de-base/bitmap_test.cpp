// Bitmaps: PNG data in documents, PNG files, sizes, and bad or huge input.
#include <ovxbase/DEBitmaps.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEValueText.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "BaseModuleFixture.h"
#include "BaseObjects.h"
#include "DrawnDoubles.h"
#include "PngCoding.h"
#include "WideText.h"

namespace bitmap_test {

using namespace ovxtest;

namespace {

// PNG bytes written by libpng from rows of samples.
std::vector<unsigned char> writePng(int width, int height, int depth, int colorType, int interlace,
                                    const std::vector<std::vector<unsigned char>>& rows,
                                    const std::vector<png_color>& palette = {},
                                    const std::vector<unsigned char>& alphas = {}) {
    // The rows hold samples already packed as PNG stores them, with 16-bit samples high byte first
    // and small ones several to a byte. There must be at least as many rows as the height, since
    // libpng follows that many pointers.
    std::vector<unsigned char> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t n) {
            // libpng hands over the output in pieces of varying size, so each piece is appended to
            // the vector behind the io pointer.
            auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, depth, colorType, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The setters only record the palette and its alpha values; png_write_png puts them out later,
    // in the order the format requires.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!alphas.empty()) png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    std::vector<png_bytep> pointers;
    // libpng takes writable row pointers even for writing, hence the cast. They point into the
    // caller's rows, which must outlive the write call.
    for (const auto& row : rows) pointers.push_back(const_cast<png_bytep>(row.data()));
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

void appendText(void* user, const DEWChar* text, int count) {
    static_cast<std::u16string*>(user)->append(text, count);
}

// Puts the encoded lines between newlines, the same layout the bitmap writes for its own PNG data.
std::u16string base64(const std::vector<unsigned char>& bytes) {
    std::u16string text = u"\n";
    sDEOutStream out{appendText, &text};
    DEWriteBase64Data(static_cast<int>(bytes.size()), bytes.data(), &out);
    return text + u"\n";
}

// A PNG header announcing a size, with its CRC, and nothing after it.
std::vector<unsigned char> headerOnly(unsigned width, unsigned height) {
    // The 8 signature bytes, then the chunk length 13 and the chunk type.
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,
                                      0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    auto be32 = [&](unsigned v) {
        // PNG numbers are stored high byte first: 20000 is 0x4E20 and becomes 00 00 4E 20.
        for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<unsigned char>(v >> s));
    };
    be32(width);
    be32(height);
    // Bit depth 8 and colour type 6, which is RGBA, followed by the compression, filter and
    // interlace methods. With the two sizes this makes the announced 13 bytes.
    png.insert(png.end(), {8, 6, 0, 0, 0});
    // A chunk's CRC covers its type and data but not its length, so it starts at 8 + 4 = 12 and
    // runs over 4 + 13 = 17 bytes. A wrong CRC would by itself be a reason to refuse the header.
    be32(static_cast<unsigned>(crc32(0, png.data() + 12, 17)));
    return png;
}

// Collects console output as pairs of level and text while it lives. The console gets this
// object's address, so the log must not be copied or moved.
struct ConsoleLog {
    std::vector<std::pair<int, std::string>> messages;
    int level = 0;
    std::u16string text;
    ConsoleLog() {
        DEConsole console{&marker, &write, this};
        DESetConsole(&console);
    }
    ~ConsoleLog() { DESetConsole(nullptr); }
    static void marker(void* user, int code) {
        auto* log = static_cast<ConsoleLog*>(user);
        // A message is a level marker, any number of text pieces and an end marker. Only the end
        // marker stores it, so text without one never shows up in messages.
        if (code == DEEnd) {
            log->messages.emplace_back(log->level, u8(log->text));
            log->text.clear();
        } else {
            log->level = code;
        }
    }
    static void write(void* user, const DEWChar* text, int count) {
        static_cast<ConsoleLog*>(user)->text.append(text, count);
    }
};

// Fixture with one fresh bitmap under a document. The helpers work on that bitmap unless they are
// given another object, such as a copy made in the test.
class Bitmap : public BaseModuleTest {
protected:
    void SetUp() override {
        BaseModuleTest::SetUp();
        ASSERT_TRUE(FakeDocument::registerClass());
        root = FakeDocument::create();
        bitmap = DECreateObject(DE_ID_BITMAP, root, nullptr);
        ASSERT_NE(bitmap, nullptr);
    }
    void TearDown() override {
        if (root != nullptr) DEDestroyObject(root);
        BaseModuleTest::TearDown();
    }
    DEBitmapInfo info(sDEObject* object = nullptr) {
        DEBitmapInfo record{};
        EXPECT_EQ(DEProcessMessage(object ? object : bitmap, DE_ID_GET_BITMAP_INFO, &record), 1);
        return record;
    }
    bool defined(sDEObject* object = nullptr) {
        return DEGetObjectStateBits(object ? object : bitmap, DE_STATE_DEFINED) != 0;
    }
    int readPngData(const std::u16string& text, sDEObject* object = nullptr) {
        return parseElement(object ? object : bitmap, DE_ID_PNG_DATA, text.c_str());
    }
    // Copies the samples out, so the result stays usable when the bitmap changes. Rows follow each
    // other without padding at 4 bytes a pixel: 40 x 30 gives 4800 bytes.
    std::vector<unsigned char> pixels(const DEBitmapInfo& record) {
        return std::vector<unsigned char>(record.pixels, record.pixels + record.width * record.height * 4);
    }

    sDEObject* root = nullptr;
    sDEObject* bitmap = nullptr;
};

TEST_F(Bitmap, RgbaAndResolutionRoundTripThroughPngData) {
    std::vector<unsigned char> rgba(40 * 30 * 4);
    // An uneven pattern that wraps at 256, for example 700 + 7 = 707 and so 195 at index 100. It
    // keeps the compressed data from shrinking to almost nothing, as the test needs several lines
    // of text.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(i * 7 + i / 13);
    // The two resolutions differ so that swapped axes would be noticed.
    DEBitmapInfo record{40, 30, 3780, 2835, rgba.data()};
    ASSERT_EQ(DEProcessMessage(bitmap, DE_ID_SET_BITMAP_INFO, &record), 1);
    EXPECT_TRUE(defined());
    WrittenElements written(bitmap);
    const std::u16string text = written.text(DE_ID_PNG_DATA);
    ASSERT_GT(text.size(), 2u);
    EXPECT_EQ(text.front(), u'\n');
    EXPECT_EQ(text.back(), u'\n');
    // Skips the leading newline; from here on each line must end with its own.
    size_t start = 1;
    size_t lines = 0;
    while (start < text.size()) {
        const size_t end = text.find(u'\n', start);
        // Has to stop the test: with npos, end + 1 would wrap to 0 and the loop would begin again.
        ASSERT_NE(end, std::u16string::npos);
        // Another line follows, so this one must be full: 57 bytes make 57 / 3 * 4 = 76
        // characters. Only the last line may be shorter.
        if (end + 1 < text.size()) {
            EXPECT_EQ(end - start, 76u) << "line " << lines;
        }
        EXPECT_LE(end - start, 76u);
        start = end + 1;
        ++lines;
    }
    EXPECT_GT(lines, 1u);

    sDEObject* copy = DECreateObject(DE_ID_BITMAP, root, nullptr);
    ASSERT_EQ(readPngData(text, copy), 1);
    EXPECT_TRUE(defined(copy));
    const DEBitmapInfo read = info(copy);
    EXPECT_EQ(read.width, 40);
    EXPECT_EQ(read.height, 30);
    EXPECT_EQ(read.xPixelsPerMetre, 3780);
    EXPECT_EQ(read.yPixelsPerMetre, 2835);
    EXPECT_EQ(pixels(read), rgba);
}

TEST_F(Bitmap, AOnePixelBitmapIsOneLineBetweenNewlines) {
    unsigned char pixel[4] = {1, 2, 3, 4};
    DEBitmapInfo record{1, 1, 0, 0, pixel};
    DEProcessMessage(bitmap, DE_ID_SET_BITMAP_INFO, &record);
    WrittenElements written(bitmap);
    const std::u16string text = written.text(DE_ID_PNG_DATA);
    sDEObject* copy = DECreateObject(DE_ID_BITMAP, root, nullptr);
    ASSERT_EQ(readPngData(text, copy), 1);
    EXPECT_EQ(pixels(info(copy)), std::vector<unsigned char>({1, 2, 3, 4}));
    // A PNG is longer than 57 bytes: full lines first, then the short one.
    EXPECT_EQ(text.find(u'\n', 1), 77u);
}

TEST_F(Bitmap, Base64LinesEndWithAnEmptyLineAfterWholeGroups) {
    std::u16string text;
    {
        // The inner block ends the buffer's life before the text is looked at, so anything it
        // writes on destruction is included.
        de::Base64WriteBuffer out(text);
        // 114 bytes are exactly two groups of 57, which leaves nothing for a short last line.
        std::vector<unsigned char> bytes(114, 0xAB);
        out.write(bytes.data(), bytes.size());
    }
    // The leading newline, two lines of 76 characters with their newlines, and the newline of the
    // empty last line.
    ASSERT_EQ(text.size(), 1u + 77u + 77u + 1u);
    EXPECT_EQ(text.substr(text.size() - 2), u"\n\n");
}

TEST_F(Bitmap, GreyPaletteAndInterlacedImagesReadAsRgba) {
    // Grey 16 bits: the high bytes 0x12 and 0xF0.
    auto grey = writePng(2, 1, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, {{0x12, 0x34, 0xF0, 0x00}});
    ASSERT_EQ(readPngData(base64(grey)), 1);
    EXPECT_EQ(pixels(info()), std::vector<unsigned char>({0x12, 0x12, 0x12, 255, 0xF0, 0xF0, 0xF0, 255}));

    // Palette with a transparency entry for index 1.
    auto indexed = writePng(3, 1, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, {{0, 1, 0}},
                            {{10, 20, 30}, {40, 50, 60}}, {255, 0});
    ASSERT_EQ(readPngData(base64(indexed)), 1);
    // The transparent entry keeps its colour 40, 50, 60 and only its alpha becomes 0.
    EXPECT_EQ(pixels(info()), std::vector<unsigned char>({10, 20, 30, 255, 40, 50, 60, 0, 10, 20, 30, 255}));

    // Grey with 2 bits, and an interlaced RGB image.
    auto small = writePng(4, 1, 2, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, {{0x1B}});
    ASSERT_EQ(readPngData(base64(small)), 1);
    // 0x1B is 00 01 10 11 in bits, so the four samples are 0, 1, 2 and 3. Stretched from 0..3 to
    // 0..255 a step is 85, so the second pixel, at byte 4, reads 0x55.
    EXPECT_EQ(pixels(info())[4], 0x55);
    std::vector<std::vector<unsigned char>> rows;
    std::vector<unsigned char> expected;
    for (int y = 0; y < 9; ++y) {
        std::vector<unsigned char> row;
        for (int x = 0; x < 9; ++x) {
            // Red follows x and green follows y, so a pixel put in the wrong place by an interlace
            // pass has the wrong colour. The largest value is 8 * 20 = 160 and fits a byte.
            const unsigned char r = static_cast<unsigned char>(x * 20),
                                g = static_cast<unsigned char>(y * 20), b = 7;
            row.insert(row.end(), {r, g, b});
            expected.insert(expected.end(), {r, g, b, 255});
        }
        rows.push_back(row);
    }
    auto interlaced = writePng(9, 9, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, rows);
    ASSERT_EQ(readPngData(base64(interlaced)), 1);
    EXPECT_EQ(pixels(info()), expected);
    // The file carries no resolution, which reads as 0.
    EXPECT_EQ(info().xPixelsPerMetre, 0);
}

TEST_F(Bitmap, BadInputLeavesTheBitmapUndefinedWithAMessage) {
    // The bitmap starts out defined, so the first failing read has to take that state away; the
    // later cases must leave it undefined.
    unsigned char pixel[4] = {1, 2, 3, 4};
    DEBitmapInfo record{1, 1, 0, 0, pixel};
    DEProcessMessage(bitmap, DE_ID_SET_BITMAP_INFO, &record);
    struct Case {
        std::u16string text;
        int level;
        const char* message;
    };
    auto png =
        writePng(2, 2, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 1, 2, 3}});
    // Half of a valid file: the signature is right, but the data breaks off.
    std::vector<unsigned char> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    const Case cases[] = {
        {u"\nAB=C\n", DEWarning, "Invalid Base64 data for bitmap"},
        {u"", DEWarning, "Invalid Base64 data for bitmap"},
        {base64({'n', 'o', 't', ' ', 'p', 'n', 'g'}), DEError, "Error while parsing bitmap file"},
        {base64(truncated), DEError, "Error while parsing bitmap file"},
        {base64(headerOnly(20000, 1)), DEError, "Error while parsing bitmap file"},     // over the side limit
        {base64(headerOnly(16384, 8192)), DEError, "Error while parsing bitmap file"},  // 512 MiB
        {base64(headerOnly(0, 5)), DEError, "Error while parsing bitmap file"},
    };
    for (const Case& c : cases) {
        // A new log for each case, so exactly one message must come from this read. Text that is
        // not Base64, including empty text, gives a warning; bytes that decode but are no usable
        // PNG give an error.
        ConsoleLog log;
        EXPECT_EQ(readPngData(c.text), 0) << c.message;
        EXPECT_FALSE(defined());
        ASSERT_EQ(log.messages.size(), 1u) << c.message;
        EXPECT_EQ(log.messages[0].first, c.level);
        EXPECT_EQ(log.messages[0].second, c.message);
        WrittenElements written(bitmap);
        // An undefined bitmap writes no PNG element at all, not an empty one.
        EXPECT_EQ(written.count(DE_ID_PNG_DATA), 0);
    }
}

TEST_F(Bitmap, SizesItCannotHoldAreRefusedWithoutChange) {
    unsigned char pixels2x1[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    DEBitmapInfo record{2, 1, 0, 0, pixels2x1};
    ASSERT_EQ(DEProcessMessage(bitmap, DE_ID_SET_BITMAP_INFO, &record), 1);
    // Each side may be refused for itself, as with -1 or 16385, or the two together: 16384 x 8192
    // x 4 bytes is 512 MiB.
    for (DEBitmapInfo bad :
         {DEBitmapInfo{-1, 5, 0, 0, nullptr}, DEBitmapInfo{5, -1, 0, 0, nullptr},
          DEBitmapInfo{16385, 1, 0, 0, nullptr}, DEBitmapInfo{16384, 8192, 0, 0, nullptr}}) {
        EXPECT_EQ(DEProcessMessage(bitmap, DE_ID_SET_BITMAP_INFO, &bad), -1);
        EXPECT_EQ(info().width, 2);
        // Byte 4 is the first sample of the second pixel, so the old pixels are still there and
        // not just the old width.
        EXPECT_EQ(info().pixels[4], 5);
    }
    // A null pixel pointer resizes to zeroed pixels and marks it defined.
    DEBitmapInfo blank{3, 2, 0, 0, nullptr};
    ASSERT_EQ(DEProcessMessage(bitmap, DE_ID_SET_BITMAP_INFO, &blank), 1);
    EXPECT_TRUE(defined());
    // 3 x 2 pixels of 4 bytes are 24 bytes.
    EXPECT_EQ(pixels(info()), std::vector<unsigned char>(24, 0));
    // An empty bitmap cannot be encoded.
    DEBitmapInfo empty{0, 0, 0, 0, nullptr};
    // Setting a size of 0 x 0 is accepted; only writing it fails, and that answer comes back
    // through the second argument below.
    ASSERT_EQ(DEProcessMessage(bitmap, DE_ID_SET_BITMAP_INFO, &empty), 1);
    int answer = 0;
    WrittenElements written(bitmap, &answer);
    EXPECT_EQ(answer, -1);
}

// The stream holds this object's address as its user pointer, so a sink must stay where it was
// built.
struct ByteSink {
    std::vector<unsigned char> bytes;
    sDEByteStream stream{&write, this, nullptr};
    static void write(void* user, const unsigned char* data, int count) {
        auto* sink = static_cast<ByteSink*>(user);
        sink->bytes.insert(sink->bytes.end(), data, data + count);
    }
};

TEST_F(Bitmap, SavingToAFileWritesAPngThatReadsBack) {
    ByteSink sink;
    EXPECT_EQ(DEProcessMessage(bitmap, DE_ID_SAVE_BITMAP_TO_FILE, &sink.stream), 0);  // undefined: passed on
    EXPECT_TRUE(sink.bytes.empty());
    unsigned char rgba[8] = {255, 0, 0, 255, 0, 0, 255, 128};
    // Only one axis has a resolution; it must still reach the file.
    DEBitmapInfo record{2, 1, 100, 0, rgba};
    DEProcessMessage(bitmap, DE_ID_SET_BITMAP_INFO, &record);
    ASSERT_EQ(DEProcessMessage(bitmap, DE_ID_SAVE_BITMAP_TO_FILE, &sink.stream), 1);
    ASSERT_GT(sink.bytes.size(), 8u);
    EXPECT_EQ(sink.bytes[1], 'P');
    // Decoded without a bitmap object, so the caller owns the pixels after success and has to free
    // them.
    de::BitmapPixels read{};
    de::MemoryByteSource source(sink.bytes.data(), sink.bytes.size());
    ASSERT_TRUE(de::decodeBitmapPng(source, read));
    EXPECT_EQ(read.width, 2);
    EXPECT_EQ(read.xPixelsPerMetre, 100);
    // PNG is lossless, so all 2 x 1 x 4 = 8 bytes match, including the alpha of 128.
    EXPECT_EQ(std::memcmp(read.pixels, rgba, 8), 0);
    de::freeBitmapPixels(read);
}

TEST_F(Bitmap, ACopyTakesSizeResolutionAndPixels) {
    unsigned char rgba[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    // Width and height differ, as do the two resolutions, so a mixed-up field would show.
    DEBitmapInfo record{1, 2, 50, 60, rgba};
    DEProcessMessage(bitmap, DE_ID_SET_BITMAP_INFO, &record);
    sDEObject* copy = DECreateObject(DE_ID_BITMAP, root, nullptr);
    EXPECT_GE(DEProcessMessage(copy, DE_ID_COPY_VALUE, bitmap), 0);
    const DEBitmapInfo read = info(copy);
    EXPECT_EQ(read.height, 2);
    EXPECT_EQ(read.yPixelsPerMetre, 60);
    // The copy's pixels lie in other memory than the local array, with equal contents.
    EXPECT_NE(read.pixels, rgba);
    EXPECT_EQ(pixels(read), std::vector<unsigned char>(rgba, rgba + 8));
}

}  // namespace

}  // namespace bitmap_test
