// Texts of circle-arc parameters (one number) and quadric parameters
// "(chart,u,v)".
#include <ovxmk/MKValueTexts.h>

#include <charconv>
#include <cmath>

#include "algebra/TupleText.h"
#include "conics/Conic3.h"
#include "linear/ExportSupport.h"
#include "linear/Parameters.h"

using namespace mk;
using mk::QuadraticSystems::PointOnCircleArcRep;

namespace {

void writeQuadricParameter(const SurfaceParameter& parameter, WideTextWriter& out) {
    // A 32-bit int takes at most 11 characters with its sign, so 16 are enough and the conversion
    // result needs no error check.
    char digits[16];
    const auto done = std::to_chars(digits, digits + sizeof digits, parameter.chart);
    out.put(u'(');
    // to_chars writes plain chars without a terminator, so the loop stops at done.ptr and widens
    // each digit for the UTF-16 writer.
    for (const char* c = digits; c != done.ptr; ++c) out.put(static_cast<char16_t>(*c));
    out.put(u',');
    writeDouble(parameter.u, out);
    out.put(u',');
    writeDouble(parameter.v, out);
    out.put(u')');
}

// "(" int "," number "," number ")" with no blank before a delimiter; the
// parameter changes only when the whole text was read.
bool readQuadricParameter(SurfaceParameter& parameter, WideTextReader& in) {
    // Values are gathered in locals, so a text that breaks off after u, such as "(2,0.5", leaves
    // the parameter as it was.
    int chart = 0;
    double u = 0.0, v = 0.0;
    // Each reader consumes input, and || runs them from left to right, so the order of the calls
    // is the grammar itself; the first failure stops the reading.
    if (!readDelimiter(in, u'(') || !readInt(in, chart) || !readDelimiter(in, u',') || !readValueNumber(in, u) ||
        !readDelimiter(in, u',') || !readValueNumber(in, v) || !readDelimiter(in, u')'))
        return false;
    // Checked after the closing delimiter but before the first assignment, so a non-finite u or v
    // rejects the text without a partial update.
    if (!std::isfinite(u) || !std::isfinite(v)) return false;
    parameter.chart = chart;
    parameter.u = u;
    parameter.v = v;
    return true;
}

}  // namespace

MK_API int MKSerializeCircleArcParameter3(sMKCircleArcParameter3* parameter, MKTextSink* sink) {
    return guarded([&] {
        const PointOnCircleArcRep& p = checked<PointOnCircleArcRep>(parameter);
        // The text is the bare position, with no brackets or chart, unlike the quadric form.
        return serializeValueText(sink, [&](WideTextWriter& out) { writeDouble(p.position, out); });
    });
}

MK_API int MKParseCircleArcParameter3(sMKCircleArcParameter3* parameter, const DEWChar* text,
                                      const DEWChar** end) {
    return guarded([&] {
        PointOnCircleArcRep& p = checked<PointOnCircleArcRep>(parameter);
        return parseValueText(text, end, [&](WideTextReader& in) {
            double value = 0.0;
            // The number goes into a local first, so a failed or non-finite read keeps the old
            // position.
            if (!readValueNumber(in, value) || !std::isfinite(value)) return false;
            p.position = value;
            return true;
        });
    });
}

MK_API int MKSerializeQuadricParameter3(sMKQuadricParameter3* parameter, MKTextSink* sink) {
    return guarded([&] {
        const SurfaceParameter& p = checked<SurfaceParameter>(parameter);
        return serializeValueText(sink, [&](WideTextWriter& out) { writeQuadricParameter(p, out); });
    });
}

MK_API int MKParseQuadricParameter3(sMKQuadricParameter3* parameter, const DEWChar* text,
                                    const DEWChar** end) {
    return guarded([&] {
        SurfaceParameter& p = checked<SurfaceParameter>(parameter);
        // Chart, u and v are replaced together or not at all, since readQuadricParameter assigns
        // them after its last check.
        return parseValueText(text, end, [&](WideTextReader& in) { return readQuadricParameter(p, in); });
    });
}
