// One frame of 200 labels of 20 characters as the OpenGL device draws them:
// each label measured on a small bitmap device, then rendered on a bitmap
// device of its size and its pixels taken with TKGetBitmap.
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DETextKit.h>

#include <string>
#include <vector>

#include "TextKitEngine.h"

namespace {

struct Labels {
    sDEObject* owner = nullptr;
    std::vector<sTKHandle*> texts;
};

// Built on the first call and then kept, so parsing the markup stays outside the timed loop. If
// the engine does not start, the list stays empty, which the benchmark takes as its sign to skip.
Labels& labels() {
    static Labels made = [] {
        Labels l;
        if (!ovxbench::startTextKitEngine()) return l;
        l.owner = DECreateObject(ovxbench::kContainer, nullptr, nullptr);
        for (int i = 0; i < 200; ++i) {
            sTKHandle* text = TKCreateText(l.owner);
            std::u16string markup = u"Point A" + std::u16string(1, u'a' + i % 26) + u" at (1.25, 3.50)";
            // The markup is 24 characters before this, so the resize cuts it and the fill
            // character is not used: label 0 becomes "Point Aa at (1.25, 3". The letter repeats
            // after 26 labels.
            markup.resize(20, u'x');
            TKTextParse(text, markup.c_str());
            l.texts.push_back(text);
        }
        return l;
    }();
    return made;
}

void BM_LabelFrame(benchmark::State& state) {
    Labels& l = labels();
    if (l.texts.empty() || l.texts.front() == nullptr) {
        state.SkipWithError("no engine");
        return;
    }
    char16_t family[] = u"Arial";
    const DEFontInfo font{family, 10, 0};
    unsigned char background[4] = {255, 255, 255, 0};
    unsigned char tint[3] = {0, 0, 0};
    for (auto _ : state) {
        for (sTKHandle* text : l.texts) {
            // The text is measured first because the size of the second device depends on the
            // result; both devices get the same font and scale so that the measure holds for the
            // drawing.
            sTKRenderDevice* measure = TKCreateBitmapDevice(16, 16, nullptr);
            TKSetFont(measure, &font, 1.0);
            int width = 0, height = 0;
            TKGetTextBoundingRect(text, measure, &width, &height);
            TKDestroyDevice(measure);
            // One pixel of margin on each side, matching the offset of 1, 1 below: a text of 90 x
            // 12 gets a bitmap of 92 x 14.
            sTKRenderDevice* pixels = TKCreateBitmapDevice(width + 2, height + 2, background);
            TKSetFont(pixels, &font, 1.0);
            TKRenderText(text, pixels, 1, 1, 0, 0, width, height, false);
            int w = 0, h = 0;
            const unsigned char* data = nullptr;
            TKGetBitmap(pixels, &w, &h, &data, tint);
            benchmark::DoNotOptimize(data);
            TKDestroyDevice(pixels);
        }
    }
    // The time reported is per frame, the item rate per label: 10 rounds count as 2,000 items.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(l.texts.size()));
}

BENCHMARK(BM_LabelFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
