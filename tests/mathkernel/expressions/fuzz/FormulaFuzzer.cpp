// Feeds arbitrary wide text to the formula language. Every text is kept as
// written; one that parses must evaluate alike after a copy, a copy onto
// itself and a parse of its written text, and the parser must agree with the
// literal reading of the grammar.
#include "DirectParser.h"
#include "FuzzInput.h"
#include "expressions/Evaluator.h"
#include "expressions/ParseTree.h"
#include "expressions/Parser.h"

#include <ovxmk/MKExpressions.h>
#include <ovxmk/MKReals.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace mk::Expressions;

struct Sink {
    MKTextSink sink{&Sink::write, this};
    std::u16string text;
    static void write(void* user, const DEWChar* chars, int count) {
        static_cast<Sink*>(user)->text.append(chars, static_cast<size_t>(count));
    }
};

struct Result {
    int code = 0;
    double value = 0.0;
    MKExpressionUnits units{0, 0, 0};
};

bool sameResult(const Result& a, const Result& b) {
    return a.code == b.code && (a.code != 1 || (ovxtest::sameNumber(a.value, b.value) &&
                                                 a.units.angleDimension == b.units.angleDimension &&
                                                 a.units.lengthDimension == b.units.lengthDimension &&
                                                 a.units.timeDimension == b.units.timeDimension));
}

Result evaluate(sMKExpression* formula) {
    Result r;
    sMKReal* real = MKCreateReal();
    r.code = MKEvaluateExpression(formula, real, &r.units);
    MKGetRealDoubleValue(real, &r.value);
    MKDestroyReal(real);
    return r;
}

MKExpressionUnits unitsOf(int i) { return MKExpressionUnits{i % 3, i % 2, (i / 2) % 2}; }

// Gives every variable a value: by index, or by name for every other one.
void setVariables(sMKExpression* formula) {
    const int count = MKGetNumberOfVariables(formula);
    sMKReal* real = MKCreateReal();
    for (int i = 0; i < count; ++i) {
        MKSetRealDoubleValue(0.75 + i, real);
        const MKExpressionUnits units = unitsOf(i);
        if (i % 2 == 0) {
            FUZZ_CHECK(MKSetVariableValueI(formula, i, real, &units) >= 0);
        } else {
            Sink name;
            FUZZ_CHECK(MKGetVariableName(formula, i, &name.sink) >= 0);
            FUZZ_CHECK(MKGetVariableIndex(formula, name.text.c_str()) == i);
            FUZZ_CHECK(MKSetVariableValueN(formula, name.text.c_str(), real, &units) >= 0);
        }
    }
    MKDestroyReal(real);
}

bool isRandom(const std::u16string& text) { return text.find(u"and") != std::u16string::npos; }

// The parser against the direct reading of the grammar.
void compareWithTheGrammar(const std::u16string& text) {
    std::unique_ptr<Node> root;
    VariableTable variables;
    const int code = parseFormula(text, root, variables);
    ovxtest::DirectParser direct(text);
    std::unique_ptr<ovxtest::DirectParser::RNode> expected;
    const int expectedCode = direct.parse(expected);
    if (ovxtest::balanced(text)) FUZZ_CHECK(code == expectedCode);
    else FUZZ_CHECK(code != kSuccess);
    if (code != kSuccess) {
        FUZZ_CHECK(variables.empty());
        return;
    }
    FUZZ_CHECK(variables.size() == direct.variables().size());
    std::map<std::u16string, Value> values;
    for (size_t i = 0; i < variables.size(); ++i) {
        FUZZ_CHECK(variables[i].name == direct.variables()[i]);
        Value v;
        v.number = 0.75 + static_cast<double>(i);
        v.units = unitsOf(static_cast<int>(i));
        variables[i].value = v;
        values[variables[i].name] = v;
    }
    Program program;
    program.compile(*root);
    Value got, want;
    const int evaluated = evaluate(program, variables, got);
    const int wanted = direct.evaluate(*expected, values, want);
    FUZZ_CHECK(evaluated == wanted);
    if (evaluated == kSuccess && !isRandom(text)) {
        FUZZ_CHECK(ovxtest::sameNumber(got.number, want.number));
        FUZZ_CHECK(got.units.angleDimension == want.units.angleDimension);
        FUZZ_CHECK(got.units.lengthDimension == want.units.lengthDimension);
        FUZZ_CHECK(got.units.timeDimension == want.units.timeDimension);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text = ovxfuzz::wideText(data, size);
    // The exported functions take zero-terminated text.
    text = text.substr(0, text.find(u'\0'));
    // rand() draws a new number on each evaluation (blanks may stand before
    // its parenthesis): values are compared only without it.
    const bool random = isRandom(text);

    sMKExpression* formula = MKCreateExpression();
    const int parsed = MKInitializeExpression(formula, text.c_str());
    FUZZ_CHECK(parsed == 0 || parsed == 1);
    Sink stored;
    FUZZ_CHECK(MKSerializeExpression(formula, &stored.sink) == 0);
    FUZZ_CHECK(stored.text == text);
    setVariables(formula);
    const Result first = evaluate(formula);
    FUZZ_CHECK(first.code == 1 || first.code == -1);
    if (parsed == 0) FUZZ_CHECK(first.code == -1);

    // A copy parses the text again and takes the values by name.
    sMKExpression* copy = MKCreateExpression();
    MKCopyExpression(formula, copy);
    const Result copied = evaluate(copy);
    if (!random) FUZZ_CHECK(sameResult(copied, first));
    MKCopyExpression(formula, formula);
    const Result self = evaluate(formula);
    if (!random) FUZZ_CHECK(sameResult(self, first));

    // The written text reads as the same formula.
    Sink written;
    const int got = MKGetExpression(formula, &written.sink);
    FUZZ_CHECK(got == (text.empty() ? -1 : 1));
    sMKExpression* again = MKCreateExpression();
    const DEWChar* end = nullptr;
    FUZZ_CHECK(MKParseExpression(again, written.text.c_str(), &end) == 0);
    FUZZ_CHECK(end == written.text.c_str() + written.text.size());
    FUZZ_CHECK(MKInitializeExpression(again, written.text.c_str()) == parsed);
    setVariables(again);
    if (!random) FUZZ_CHECK(sameResult(evaluate(again), first));

    MKDestroyExpression(again);
    MKDestroyExpression(copy);
    MKDestroyExpression(formula);

    // The literal reading recurses along the text: modest lengths only.
    if (text.size() <= 256) compareWithTheGrammar(text);
    return 0;
}
