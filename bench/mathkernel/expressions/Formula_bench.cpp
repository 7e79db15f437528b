// Speed of formulas: evaluating a 20-node formula with variables, and
// parsing texts of growing size. When the formula library muparser is
// installed, the same formula through it runs beside each evaluation case.
#include <ovxmk/MKExpressions.h>
#include <ovxmk/MKReals.h>

#include "expressions/Expression.h"
#include "expressions/Parser.h"

#include <benchmark/benchmark.h>

#include <string>

#ifdef OVX_BENCH_PEER
#include <muParser.h>
#endif

namespace {

// 10 leaves (8 variables), 9 operators and one function: 20 nodes.
const char16_t kFormula[] = u"a*b + c*d - (a - b)*(c + x) + sqrt(y)*2";

void setVariable(sMKExpression* formula, const char16_t* name, double value, int length) {
    sMKReal* real = MKCreateReal();
    MKSetRealDoubleValue(value, real);
    const MKExpressionUnits units{0, length, 0};
    MKSetVariableValueN(formula, name, real, &units);
    MKDestroyReal(real);
}

void setVariables(sMKExpression* formula) {
    setVariable(formula, u"a", 1.5, 1);
    setVariable(formula, u"b", 2.25, 1);
    setVariable(formula, u"c", 3.0, 1);
    setVariable(formula, u"d", 0.75, 1);
    setVariable(formula, u"x", 4.5, 1);
    setVariable(formula, u"y", 16.0, 4);
}

// The formula through its handle, variables set, and a real for the result.
struct ExportedFormula {
    sMKExpression* formula = MKCreateExpression();
    bool parsed = MKInitializeExpression(formula, kFormula) == 1;
    sMKReal* result = MKCreateReal();

    ExportedFormula() { setVariables(formula); }
    ~ExportedFormula() {
        MKDestroyReal(result);
        MKDestroyExpression(formula);
    }
};

// Through the exported function, as the modules call it.
void BM_EvaluateExported(benchmark::State& state) {
    const ExportedFormula f;
    if (!f.parsed) state.SkipWithError("does not parse");
    MKExpressionUnits units{0, 0, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(MKEvaluateExpression(f.formula, f.result, &units));
        benchmark::ClobberMemory();
    }
    double value = 0;
    MKGetRealDoubleValue(f.result, &value);
    if (units.lengthDimension != 2) state.SkipWithError("wrong units");
    state.counters["value"] = value;
}
BENCHMARK(BM_EvaluateExported)->Iterations(1000000);

#ifdef OVX_BENCH_PEER
// The same formula and values through the peer library.
struct PeerFormula {
    double a = 1.5, b = 2.25, c = 3.0, d = 0.75, x = 4.5, y = 16.0;
    mu::Parser parser;
    PeerFormula() {
        parser.DefineVar("a", &a);
        parser.DefineVar("b", &b);
        parser.DefineVar("c", &c);
        parser.DefineVar("d", &d);
        parser.DefineVar("x", &x);
        parser.DefineVar("y", &y);
        parser.SetExpr("a*b + c*d - (a - b)*(c + x) + sqrt(y)*2");
    }
};

void BM_EvaluatePeer(benchmark::State& state) {
    PeerFormula f;
    double value = 0.0;
    for (auto _ : state) {
        value = f.parser.Eval();
        benchmark::DoNotOptimize(value);
        benchmark::ClobberMemory();
    }
    state.counters["value"] = value;
}
BENCHMARK(BM_EvaluatePeer)->Iterations(1000000);
#endif

// The same formula with a variable changing between evaluations.
void BM_EvaluateChangingVariable(benchmark::State& state) {
    const ExportedFormula f;
    sMKReal* a = MKCreateReal();
    const MKExpressionUnits length{0, 1, 0};
    MKExpressionUnits units{0, 0, 0};
    double value = 0.0;
    for (auto _ : state) {
        value += 0.001;
        MKSetRealDoubleValue(value, a);
        MKSetVariableValueI(f.formula, 0, a, &length);
        benchmark::DoNotOptimize(MKEvaluateExpression(f.formula, f.result, &units));
    }
    MKDestroyReal(a);
}
BENCHMARK(BM_EvaluateChangingVariable)->Iterations(1000000);

#ifdef OVX_BENCH_PEER
void BM_EvaluatePeerChangingVariable(benchmark::State& state) {
    PeerFormula f;
    double value = 0.0;
    for (auto _ : state) {
        value += 0.001;
        f.a = value;
        benchmark::DoNotOptimize(f.parser.Eval());
    }
}
BENCHMARK(BM_EvaluatePeerChangingVariable)->Iterations(1000000);
#endif

// The kernel's own evaluation, without the export's handle checks.
void BM_EvaluateInternal(benchmark::State& state) {
    mk::Expressions::Expression formula;
    formula.initialize(kFormula);
    mk::Expressions::Value value;
    for (int i = 0; i < formula.variableCount(); ++i) {
        value.number = 1.0 + i;
        value.units = MKExpressionUnits{0, 1, 0};
        formula.setVariableValue(i, value);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(formula.evaluate(value));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EvaluateInternal)->Iterations(1000000);

// A shallow formula of 2^k copies of x: parse time should grow with the text.
std::u16string balanced(int levels) {
    std::u16string text = u"x";
    for (int i = 0; i < levels; ++i) text = u"(" + text + u")*(" + text + u"+1)";
    return text;
}

void BM_ParseBalanced(benchmark::State& state) {
    const std::u16string text = balanced(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        mk::Expressions::Expression formula;
        benchmark::DoNotOptimize(formula.initialize(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
    state.counters["chars"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseBalanced)->DenseRange(6, 12, 2);

// Hostile texts, refused: a long chain of signs, ten thousand parentheses,
// a sum of ten thousand terms.
void BM_ParseRefused(benchmark::State& state) {
    std::u16string text;
    if (state.range(0) == 0) {
        text = std::u16string(60000, u'-') + u"1";
    } else if (state.range(0) == 1) {
        text = std::u16string(10000, u'(') + u"1" + std::u16string(10000, u')');
    } else {
        text = u"1";
        for (int i = 0; i < 10000; ++i) text += u"+1";
    }
    for (auto _ : state) {
        mk::Expressions::Expression formula;
        benchmark::DoNotOptimize(formula.initialize(text));
    }
    state.counters["chars"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseRefused)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
