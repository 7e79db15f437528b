// PNG coding of bitmap pixels: RGBA images to PNG bytes (raw or as the
// Base64 lines of a document's png_data element) and back.
#ifndef OVXBASE_SRC_PNGCODING_H
#define OVXBASE_SRC_PNGCODING_H

#include <ovxde/DEValueText.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace de {

// Largest decoded image: 256 MiB of pixels, at most 16384 pixels a side.
constexpr std::int64_t kMaxBitmapBytes = std::int64_t(256) << 20;
constexpr int kMaxBitmapSide = 16384;

// The pixel store of a bitmap: RGBA bytes, rows top first; the buffer is
// owned (std::malloc) and zeroed when allocated.
struct BitmapPixels {
    int width;
    int height;
    int xPixelsPerMetre;
    int yPixelsPerMetre;
    unsigned char* pixels;
    std::int64_t byteSize;
    std::int64_t capacity;
};

// Resizes to width x height; a new buffer is allocated (zeroed) when the
// byte size changes. False (and an empty store) for a negative or too large
// size or when memory is exhausted.
bool setBitmapSize(BitmapPixels& bitmap, int width, int height);
// Frees the pixels; the store becomes 0 x 0.
void freeBitmapPixels(BitmapPixels& bitmap);

// Receiver of the PNG writer's bytes.
class PNGWriteBuffer {
public:
    virtual ~PNGWriteBuffer() = default;
    virtual void write(const unsigned char* bytes, std::size_t length) = 0;
};

// Passes every block to a byte stream.
class StreamWriteBuffer : public PNGWriteBuffer {
public:
    explicit StreamWriteBuffer(sDEByteStream* stream) : mStream(stream) {}
    void write(const unsigned char* bytes, std::size_t length) override;

private:
    sDEByteStream* mStream;
};

// Base64 text in lines of 76 characters: "\n" first, each group of 57 bytes
// as one line ended by "\n", the rest (0 to 56 bytes) as a last line ended by
// "\n" when the buffer is finished or destroyed.
class Base64WriteBuffer : public PNGWriteBuffer {
public:
    explicit Base64WriteBuffer(std::u16string& text);
    ~Base64WriteBuffer() override;
    void write(const unsigned char* bytes, std::size_t length) override;
    void finish();

private:
    void flushGroup();
    std::u16string& mText;
    unsigned char mGroup[57];
    int mCount = 0;
    bool mFinished = false;
};

// Source of the PNG reader's bytes.
class PNGByteSource {
public:
    virtual ~PNGByteSource() = default;
    // Exactly length bytes, or false.
    virtual bool read(unsigned char* bytes, std::size_t length) = 0;
};

// Bytes decoded from Base64 text as they are asked for.
class Base64ByteSource : public PNGByteSource {
public:
    explicit Base64ByteSource(const DEWChar* text) : mPosition(text) {}
    bool read(unsigned char* bytes, std::size_t length) override;

private:
    const DEWChar* mPosition;
    unsigned char mLeftover[3] = {0, 0, 0};
    int mLeftoverStart = 0;
    int mLeftoverCount = 0;
};

// Bytes of a block in memory.
class MemoryByteSource : public PNGByteSource {
public:
    MemoryByteSource(const unsigned char* bytes, std::size_t size) : mBytes(bytes), mSize(size) {}
    bool read(unsigned char* bytes, std::size_t length) override;

private:
    const unsigned char* mBytes;
    std::size_t mSize;
    std::size_t mPosition = 0;
};

// Writes the bitmap as an 8-bit RGBA PNG (pHYs when a resolution is set).
// False for an empty bitmap or when libpng fails.
bool encodeBitmapPng(const BitmapPixels& bitmap, PNGWriteBuffer& out);
// Reads a PNG into the bitmap as 8-bit RGBA. False when the bytes are not a
// PNG libpng accepts, are too large or run short; the console then has
// "Error while parsing bitmap file".
bool decodeBitmapPng(PNGByteSource& source, BitmapPixels& bitmap);
// png_data text: false with the warning "Invalid Base64 data for bitmap"
// when the text is not Base64.
bool decodeBitmapPngText(const DEWChar* text, BitmapPixels& bitmap);

}  // namespace de

#endif
