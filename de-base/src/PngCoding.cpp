// PNG coding of bitmap pixels through libpng.
#include "PngCoding.h"

#include <ovxde/DEConsole.h>

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace de {

namespace {

// Codes bitmaps of four bytes per pixel to PNG and back through libpng, and carries the PNG bytes
// over streams, memory or Base64 text. libpng's callbacks reach the byte source or write buffer of
// the running call through a CodingContext. An error in a callback or in libpng ends in
// onPngError, which jumps back into readPng or writePng; these return false, and the functions
// that called them free the libpng structures. The pixel block belongs to the bitmap and is made
// and freed by setBitmapSize and freeBitmapPixels.
void writeConsole(int level, std::u16string_view text) {
    DEConsole console;
    // Without a console the message is dropped.
    if (DEGetConsole(&console) != 1) return;
    if (console.marker != nullptr) console.marker(console.user, level);
    if (console.write != nullptr) console.write(console.user, text.data(), static_cast<int>(text.size()));
    if (console.marker != nullptr) console.marker(console.user, DEEnd);
}

constexpr std::u16string_view kParseError = u"Error while parsing bitmap file";

// State shared with libpng's callbacks while one image is coded.
struct CodingContext {
    // Reading sets source and writing sets out; the other one is null. Neither is owned.
    PNGByteSource* source;
    PNGWriteBuffer* out;
    bool reading;
    bool reported;  // the error has been written to the console
};

void reportParseError(CodingContext* context) {
    // A failed decode can come here twice, from onPngError and again from decodeBitmapPng, and the
    // flag keeps it to one message. Failed writing is left to the return value.
    if (context->reading && !context->reported) writeConsole(DEError, kParseError);
    context->reported = true;
}

[[noreturn]] void onPngError(png_structp png, png_const_charp) {
    reportParseError(static_cast<CodingContext*>(png_get_error_ptr(png)));
    // libpng requires that its error handler does not return. The jump is valid just while the
    // readPng or writePng frame that called setjmp is still running.
    png_longjmp(png, 1);
}

// Given to libpng because its default handler would print warnings to stderr.
void onPngWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep bytes, png_size_t length) {
    auto* context = static_cast<CodingContext*>(png_get_io_ptr(png));
    // The callback has no return value, so a short read is passed on as a libpng error, which does
    // not come back here.
    if (!context->source->read(bytes, length)) png_error(png, "short read");
}

void writeBytes(png_structp png, png_bytep bytes, png_size_t length) {
    static_cast<CodingContext*>(png_get_io_ptr(png))->out->write(bytes, length);
}

// With a null flush function libpng would use its own, which takes the io pointer for a FILE; here
// that pointer is a CodingContext.
void flushNothing(png_structp) {}

// The libpng work of decoding. libpng's long jump lands here, so this frame
// holds nothing with a destructor.
bool readPng(png_structp png, png_infop info, BitmapPixels* bitmap) {
    // Reached a second time, with a value other than 0, after any libpng error below. The bitmap
    // may then already have its new size and part of its rows.
    if (setjmp(png_jmpbuf(png))) return false;
    // Set before the header is read, so that libpng itself refuses larger sides.
    png_set_user_limits(png, kMaxBitmapSide, kMaxBitmapSide);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    // Worked out in 64 bits, as the product can pass 32 bits: 40000 x 40000 x 4 is 6.4 billion.
    const std::int64_t bytes = std::int64_t(width) * std::int64_t(height) * 4;
    if (width == 0 || height == 0 || width > png_uint_32(kMaxBitmapSide) ||
        height > png_uint_32(kMaxBitmapSide) || bytes > kMaxBitmapBytes)
        png_error(png, "image too large");
    png_uint_32 xRes = 0;
    png_uint_32 yRes = 0;
    int unit = 0;
    int xPixelsPerMetre = 0;
    int yPixelsPerMetre = 0;
    if (png_get_pHYs(png, info, &xRes, &yRes, &unit) != 0 && unit == PNG_RESOLUTION_METER) {
        // A resolution that does not fit an int becomes 0, which writePng treats as not given.
        xPixelsPerMetre = xRes > 0x7FFFFFFFu ? 0 : int(xRes);
        yPixelsPerMetre = yRes > 0x7FFFFFFFu ? 0 : int(yRes);
    }
    if (!setBitmapSize(*bitmap, int(width), int(height))) png_error(png, "no memory");
    // Written even when the image has no resolution, so that the values of an earlier image do not
    // stay.
    bitmap->xPixelsPerMetre = xPixelsPerMetre;
    bitmap->yPixelsPerMetre = yPixelsPerMetre;

    // These settings turn palette, gray and 16-bit images into the one layout of the bitmap, 8-bit
    // RGBA. Images with neither an alpha channel nor a transparency chunk get an alpha of 255,
    // fully opaque.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparency) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !transparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Must come before png_read_update_info, which fixes the row layout that the next lines rely
    // on.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_size_t stride = png_size_t(width) * 4;
    // The rows are written straight into the pixel block, so a longer row would run past its end.
    if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row size");
    // An interlaced image takes several passes over the same rows, each filling in more pixels;
    // other images take one.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, bitmap->pixels + stride * y, nullptr);
    png_read_end(png, nullptr);
    return true;
}

// The libpng work of encoding; the long jump lands here (see readPng).
bool writePng(png_structp png, png_infop info, const BitmapPixels* bitmap, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, png_uint_32(bitmap->width), png_uint_32(bitmap->height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The chunk is written when either direction has a resolution; a missing or negative one
    // becomes 0.
    if (bitmap->xPixelsPerMetre > 0 || bitmap->yPixelsPerMetre > 0)
        png_set_pHYs(png, info, png_uint_32(bitmap->xPixelsPerMetre > 0 ? bitmap->xPixelsPerMetre : 0),
                     png_uint_32(bitmap->yPixelsPerMetre > 0 ? bitmap->yPixelsPerMetre : 0), PNG_RESOLUTION_METER);
    png_set_rows(png, info, rows);
    // Writes header, rows and end in one call, so the header fields, resolution and row pointers
    // must be set before it.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

}  // namespace

bool setBitmapSize(BitmapPixels& bitmap, int width, int height) {
    // A refused size leaves the bitmap empty rather than with its old pixels.
    if (width < 0 || height < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
        std::int64_t(width) * height * 4 > kMaxBitmapBytes) {
        freeBitmapPixels(bitmap);
        return false;
    }
    const std::int64_t bytes = std::int64_t(width) * height * 4;
    // The block is kept when it has exactly the needed size. Both ways leave all pixels zero,
    // calloc for a new block and memset for a kept one. A size of 0 succeeds with null pixels.
    if (bitmap.capacity != bytes || (bytes > 0 && bitmap.pixels == nullptr)) {
        std::free(bitmap.pixels);
        bitmap.pixels = nullptr;
        bitmap.capacity = 0;
        if (bytes > 0) {
            bitmap.pixels = static_cast<unsigned char*>(std::calloc(std::size_t(bytes), 1));
            if (bitmap.pixels == nullptr) {
                freeBitmapPixels(bitmap);
                return false;
            }
            bitmap.capacity = bytes;
        }
    } else if (bytes > 0) {
        std::memset(bitmap.pixels, 0, std::size_t(bytes));
    }
    bitmap.byteSize = bytes;
    bitmap.width = width;
    bitmap.height = height;
    return true;
}

// The resolution fields stay as they are. Calling it twice does no harm, since free accepts the
// null pointer left here.
void freeBitmapPixels(BitmapPixels& bitmap) {
    std::free(bitmap.pixels);
    bitmap.pixels = nullptr;
    bitmap.width = 0;
    bitmap.height = 0;
    bitmap.byteSize = 0;
    bitmap.capacity = 0;
}

void StreamWriteBuffer::write(const unsigned char* bytes, std::size_t length) {
    if (mStream == nullptr || mStream->write == nullptr) return;
    while (length > 0) {
        // The stream takes its count as an int, so long data goes out in blocks of at most 2^30
        // bytes.
        const int block = length > (1u << 30) ? (1 << 30) : int(length);
        mStream->write(mStream->user, bytes, block);
        bytes += block;
        length -= std::size_t(block);
    }
}

namespace {

void appendText(void* user, const DEWChar* text, int count) {
    // The user pointer is the string that flushGroup put into its stream.
    static_cast<std::u16string*>(user)->append(text, std::size_t(count));
}

}  // namespace

Base64WriteBuffer::Base64WriteBuffer(std::u16string& text) : mText(text) { mText += u'\n'; }

// Writes the last group if finish was not called, so the string must outlive the buffer.
Base64WriteBuffer::~Base64WriteBuffer() { finish(); }

void Base64WriteBuffer::flushGroup() {
    sDEOutStream out = {appendText, &mText};
    // The group is encoded on its own and followed by a line break, which splits the text into
    // lines.
    DEWriteBase64Data(mCount, mGroup, &out);
    mText += u'\n';
    mCount = 0;
}

void Base64WriteBuffer::write(const unsigned char* bytes, std::size_t length) {
    if (mFinished) return;
    for (std::size_t i = 0; i < length; ++i) {
        mGroup[mCount++] = bytes[i];
        // Flushing as soon as the group is full keeps mCount inside the array for the next byte.
        if (mCount == int(sizeof mGroup)) flushGroup();
    }
}

void Base64WriteBuffer::finish() {
    if (mFinished) return;
    // Runs even when no bytes are waiting, and then still adds the closing line break.
    flushGroup();
    mFinished = true;
}

bool Base64ByteSource::read(unsigned char* bytes, std::size_t length) {
    // Bytes decoded by the previous call but not asked for then are handed out first.
    while (length > 0 && mLeftoverCount > 0) {
        *bytes++ = mLeftover[mLeftoverStart++];
        --mLeftoverCount;
        --length;
    }
    if (length == 0) return true;
    // Four Base64 characters hold three bytes, so the whole threes are decoded straight into the
    // caller's memory.
    const std::size_t whole = length / 3 * 3;
    std::size_t done = 0;
    while (done < whole) {
        const std::size_t block = whole - done > (std::size_t(1) << 30) ? (std::size_t(1) << 30) : whole - done;
        const int got = DEReadBase64Data(mPosition, int(block), bytes + done, &mPosition);
        if (got != int(block)) return false;
        done += block;
    }
    const std::size_t rest = length - whole;
    if (rest > 0) {
        // The last one or two bytes need a full group of three, whose remainder is kept for the
        // next call. A read of 4 decodes 3 directly, takes 1 from the next group and leaves 2.
        if (DEReadBase64Data(mPosition, 3, mLeftover, &mPosition) != 3) return false;
        std::memcpy(bytes + whole, mLeftover, rest);
        mLeftoverStart = int(rest);
        mLeftoverCount = 3 - int(rest);
    }
    return true;
}

bool MemoryByteSource::read(unsigned char* bytes, std::size_t length) {
    // Compared with what is left, as adding length to the position could overflow. The position
    // moves after this test alone, so it never passes the size.
    if (length > mSize - mPosition) return false;
    std::memcpy(bytes, mBytes + mPosition, length);
    mPosition += length;
    return true;
}

bool encodeBitmapPng(const BitmapPixels& bitmap, PNGWriteBuffer& out) {
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.pixels == nullptr) return false;
    CodingContext context = {nullptr, &out, false, false};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, onPngError, onPngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Allocated here and not in writePng, so that it can still be freed after a long jump has left
    // that function.
    auto* rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * std::size_t(bitmap.height)));
    bool ok = rows != nullptr;
    if (ok) {
        const std::size_t stride = std::size_t(bitmap.width) * 4;
        // Rows lie from top to bottom without padding: with a width of 10 the stride is 40 and row
        // 2 starts at byte 80.
        for (int y = 0; y < bitmap.height; ++y) rows[y] = bitmap.pixels + stride * std::size_t(y);
        png_set_write_fn(png, &context, writeBytes, flushNothing);
        ok = writePng(png, info, &bitmap, rows);
    }
    png_destroy_write_struct(&png, &info);
    std::free(rows);
    return ok;
}

bool decodeBitmapPng(PNGByteSource& source, BitmapPixels& bitmap) {
    CodingContext context = {&source, nullptr, true, false};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, onPngError, onPngWarning);
    if (png == nullptr) {
        reportParseError(&context);
        return false;
    }
    png_infop info = png_create_info_struct(png);
    bool ok = info != nullptr;
    if (ok) {
        png_set_read_fn(png, &context, readBytes);
        ok = readPng(png, info, &bitmap);
    }
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    // Covers a failure that never went through onPngError, such as a missing info structure.
    if (!ok) reportParseError(&context);
    return ok;
}

bool decodeBitmapPngText(const DEWChar* text, BitmapPixels& bitmap) {
    // The whole text is checked before any decoding, so invalid text gives this warning and leaves
    // the bitmap untouched.
    if (text == nullptr || DECheckBase64Data(text) < 0) {
        writeConsole(DEWarning, u"Invalid Base64 data for bitmap");
        return false;
    }
    Base64ByteSource source(text);
    return decodeBitmapPng(source, bitmap);
}

}  // namespace de
