// PNG coding of a 1024 x 1024 RGBA bitmap: to the Base64 lines of a
// document's png_data, back from them, and to raw PNG bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PngCoding.h"

namespace {

// With a side of 1024 the gradients just fill a byte: 1023 / 4 and 2046 / 8 both give 255. A
// larger side would make them wrap.
constexpr int kSide = 1024;

// A picture-like image: smooth gradients with a little noise.
struct Image {
    // The bitmap below points into this vector, so the vector must keep its size and the Image
    // must outlive each use of its bitmap.
    std::vector<unsigned char> rgba;
    de::BitmapPixels bitmap{};
    Image() : rgba(static_cast<size_t>(kSide) * kSide * 4) {
        unsigned seed = 12345;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                // The fixed seed and the unsigned arithmetic, which wraps by definition, give the
                // same noise in each run, so timings and sizes stay comparable.
                seed = seed * 1103515245u + 12345u;
                unsigned char* p = &rgba[(static_cast<size_t>(y) * kSide + x) * 4];
                // The top four bits of the seed add 0 to 15. Near the right edge the sum can pass
                // 255 and wraps: 255 + 15 = 270 is stored as 14.
                p[0] = static_cast<unsigned char>(x / 4 + (seed >> 28));
                p[1] = static_cast<unsigned char>(y / 4);
                p[2] = static_cast<unsigned char>((x + y) / 8);
                p[3] = 255;
            }
        }
        bitmap = de::BitmapPixels{kSide,
                                  kSide,
                                  0,
                                  0,
                                  rgba.data(),
                                  static_cast<int64_t>(rgba.size()),
                                  static_cast<int64_t>(rgba.size())};
    }
};

// Keeps the coded bytes as they come, so the Bytes cases run without the Base64 step of the
// PngData cases.
struct ByteBuffer : de::PNGWriteBuffer {
    std::vector<unsigned char> bytes;
    void write(const unsigned char* data, size_t length) override {
        bytes.insert(bytes.end(), data, data + length);
    }
};

void EncodePngData1024(benchmark::State& state) {
    Image image;
    size_t size = 0;
    for (auto _ : state) {
        std::u16string text;
        {
            // The inner block ends the buffer's life before the text is measured, so anything its
            // destructor still writes is counted.
            de::Base64WriteBuffer out(text);
            if (!de::encodeBitmapPng(image.bitmap, out)) state.SkipWithError("encoding failed");
        }
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["text_chars"] = static_cast<double>(size);
}
BENCHMARK(EncodePngData1024)->Unit(benchmark::kMillisecond);

void DecodePngData1024(benchmark::State& state) {
    Image image;
    std::u16string text;
    {
        // Coded once, outside the timed loop; the block closes the buffer before the text is read.
        de::Base64WriteBuffer out(text);
        de::encodeBitmapPng(image.bitmap, out);
    }
    for (auto _ : state) {
        de::BitmapPixels read{};
        if (!de::decodeBitmapPngText(text.c_str(), read)) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(read.pixels);
        // Freed in each iteration, or a decoded image of about 4 MB would pile up each time. The
        // release is therefore part of the time.
        de::freeBitmapPixels(read);
    }
}
BENCHMARK(DecodePngData1024)->Unit(benchmark::kMillisecond);

void EncodePngBytes1024(benchmark::State& state) {
    Image image;
    size_t size = 0;
    for (auto _ : state) {
        ByteBuffer out;
        if (!de::encodeBitmapPng(image.bitmap, out)) state.SkipWithError("encoding failed");
        size = out.bytes.size();
    }
    state.counters["png_bytes"] = static_cast<double>(size);
}
BENCHMARK(EncodePngBytes1024)->Unit(benchmark::kMillisecond);

void DecodePngBytes1024(benchmark::State& state) {
    Image image;
    ByteBuffer out;
    de::encodeBitmapPng(image.bitmap, out);
    for (auto _ : state) {
        de::BitmapPixels read{};
        // A new source for each iteration, so that decoding starts again at the first byte.
        de::MemoryByteSource source(out.bytes.data(), out.bytes.size());
        if (!de::decodeBitmapPng(source, read)) state.SkipWithError("decoding failed");
        de::freeBitmapPixels(read);
    }
}
BENCHMARK(DecodePngBytes1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
