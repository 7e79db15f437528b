// One keystroke in the expression palette: the palette hands the tool the
// formula's text (process_expression_window_input), the tool translates and
// evaluates it over its inputs and sends the palette its state record. The
// formula has 60 characters over 10 numbers of the figure, clicked as the
// user clicks them; each keystroke retypes its last operator (- or +), so
// that every keystroke leaves a formula to evaluate.
// Beside it, the kernel's part alone: reading the same formula and
// evaluating it over ten values.
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEMathKernel.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DETools.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxmk/MKExpressions.h>
#include <ovxmk/MKReals.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Document.h"
#include "ExpressionPaletteStandIn.h"
#include "ExpressionText.h"
#include "PickEvents.h"

extern "C" int InitModule(void*);

namespace {

#define BENCH_MK(name) DEMathKernelFunction<decltype(&::name)>(DEGetMathKernelInstance(), MK_SLOT_##name)

constexpr int kPaletteClass = 9701;
constexpr int kHolderClass = 9702;

// 60 characters over the ten inputs a to j, and the same with its last
// operator retyped.
const std::u16string kFormula = u"a*b+c/d-e^2+sqrt(f*f+g*g)+sin(h)*cos(i)-abs(j-a)+(b+c)*(d-e)";
const std::u16string kRetyped = u"a*b+c/d-e^2+sqrt(f*f+g*g)+sin(h)*cos(i)-abs(j-a)+(b+c)*(d+e)";

// A document of ten numbers and the expression tool that clicked them all.
struct Scene {
    Scene() {
        if (DEInitialize(u"h64", nullptr) != 1 || DELoadModule(u"base", nullptr, nullptr) != 1 ||
            DELoadModule(u"geometry3", nullptr, nullptr) != 1 || InitModule(nullptr) != 0 ||
            DERegisterClass(kPaletteClass, DE_ID_OBJECT, 0, &iftest::paletteProc) <= 0 ||
            DERegisterClass(kHolderClass, DE_ID_OBJECT, 0, &iftest::holderProc) <= 0)
            std::abort();
        application = DECreateObject(DE_ID_SETTINGS, nullptr, nullptr);
        document = DECreateObject(DE_ID_DOCUMENT, application, nullptr);
        iftest::palette() = DECreateObject(kPaletteClass, application, nullptr);
        sDEObject* holder = DECreateObject(kHolderClass, application, nullptr);
        tool = DECreateObject(DE_ID_EXPRESSION_TOOL, holder, nullptr);
        if (document == nullptr || tool == nullptr) std::abort();
        de::documentOf(document)->activeTool = tool;
        // Clicks reach the tool through the document's active view.
        sDEObject* page = DECreateObject(DE_ID_PAGE, document, nullptr);
        sDEObject* view = DECreateObject(DE_ID_GVIEW3, document, nullptr);
        if (page == nullptr || view == nullptr) std::abort();
        DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &view);
        for (int i = 0; i < 10; ++i) {
            sDEObject* number = DECreateObject(DE_ID_REAL, document, nullptr);
            double value = 0.5 + i;
            DEProcessMessage(number, DE_ID_SET_REAL_DOUBLE_VALUE, &value);
            DESetObjectStateBits(number, DE_STATE_DEFINED, DE_STATE_DEFINED);
            DEAssignID(number);
            DEPickInfo pick = iftest::pickOfNothing();
            pick.kind = 1;
            pick.object = number;
            if (iftest::sendPickEvent(document, DE_EVENT_CLICK, pick) != 1) std::abort();
        }
    }
    int type(const std::u16string& text) {
        DEProcessExpressionWindowInputInfo info{0, text.c_str(), static_cast<int>(text.size())};
        return DEProcessMessage(tool, DE_ID_PROCESS_EXPRESSION_WINDOW_INPUT, &info);
    }

    sDEObject* application = nullptr;
    sDEObject* document = nullptr;
    sDEObject* tool = nullptr;
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_ExpressionKeystroke(benchmark::State& state) {
    Scene& s = scene();
    if (kFormula.size() != 60 || kRetyped.size() != 60 || s.type(kFormula) != 1 || iftest::paletteRecord().result.empty()) {
        state.SkipWithError("the formula does not evaluate");
        return;
    }
    bool full = false;
    for (auto _ : state) {
        full = !full;
        if (s.type(full ? kFormula : kRetyped) != 1) {
            state.SkipWithError("keystroke refused");
            break;
        }
        benchmark::DoNotOptimize(iftest::paletteRecord().result.data());
    }
}

void BM_KernelEvaluationAlone(benchmark::State& state) {
    scene();
    const std::u16string formula = de::kernelFormulaOfText(kFormula, 10);
    const std::u16string retyped = de::kernelFormulaOfText(kRetyped, 10);
    sMKExpression* expression = BENCH_MK(MKCreateExpression)();
    sMKReal* value = BENCH_MK(MKCreateReal)();
    sMKReal* result = BENCH_MK(MKCreateReal)();
    const MKExpressionUnits none{0, 0, 0};
    bool full = false;
    for (auto _ : state) {
        full = !full;
        if (BENCH_MK(MKInitializeExpression)(expression, (full ? formula : retyped).c_str()) < 0) {
            state.SkipWithError("the kernel does not read the formula");
            break;
        }
        for (int i = 0; i < 10; ++i) {
            BENCH_MK(MKSetRealDoubleValue)(0.5 + i, value);
            BENCH_MK(MKSetVariableValueI)(expression, i, value, &none);
        }
        MKExpressionUnits units{0, 0, 0};
        benchmark::DoNotOptimize(BENCH_MK(MKEvaluateExpression)(expression, result, &units));
    }
    BENCH_MK(MKDestroyReal)(result);
    BENCH_MK(MKDestroyReal)(value);
    BENCH_MK(MKDestroyExpression)(expression);
}

}  // namespace

BENCHMARK(BM_ExpressionKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KernelEvaluationAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
