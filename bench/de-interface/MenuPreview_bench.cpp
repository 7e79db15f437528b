// Resting on a point colour item and leaving it: the 100 selected points of
// a document of 10,000 objects take the colour, then the document comes back
// to its recorded state.
#include <benchmark/benchmark.h>

#include "ClipboardBench.h"

namespace {

void BM_PointColourHighlightAndDehighlight(benchmark::State& state) {
    static clipbench::Program program;
    static sDEObject* document = clipbench::makeDocument(program);
    std::vector<sDEObject*> points;
    for (int i = 1; i <= 100; ++i) points.push_back(DEGetMemberByID(document, -(i * 20)));
    clipbench::select(document, points);
    DEMenuActivationInfo red{program.item(u"style_point_color_menu"),
                             reinterpret_cast<std::intptr_t>(program.named(u"red_color"))};
    for (auto _ : state) {
        if (DEProcessMessage(document, DE_ID_NOTIFY_MENU_HIGHLIGHTED, &red) != 1 ||
            DEProcessMessage(document, DE_ID_NOTIFY_MENU_DEHIGHLIGHTED, &red) != 1) {
            state.SkipWithError("no preview");
            break;
        }
    }
}

}  // namespace

BENCHMARK(BM_PointColourHighlightAndDehighlight)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
