// Value texts of points, lines, planes, parameters and the regular-polygon
// symbol, with their exported serializers and parsers.
#include "linear/ValueText.h"

#include <ovxmk/MKValueTexts.h>

#include <charconv>
#include <climits>

#include "algebra/DenseAlgebra.h"
#include "algebra/TupleText.h"
#include "linear/Line2.h"
#include "linear/Line3.h"
#include "linear/Parameters.h"
#include "linear/Plane3.h"
#include "linear/Points.h"
#include "reals/Tolerance.h"

namespace mk {

void writeCurveParameter(const CurveParameter& parameter, WideTextWriter& stream) {
    // A 32-bit int takes at most 11 characters, sign included, so the conversion cannot run out of
    // room.
    char digits[16];
    const auto done = std::to_chars(digits, digits + sizeof digits, parameter.chart);
    stream.put(u'(');
    // The digits and the minus sign are ASCII, so widening each char gives the same character in
    // UTF-16.
    for (const char* c = digits; c != done.ptr; ++c) stream.put(static_cast<char16_t>(*c));
    stream.put(u',');
    writeDouble(parameter.t, stream);
    stream.put(u')');
}

bool readCurveParameter(CurveParameter& parameter, WideTextReader& stream) {
    // Both numbers wait in locals until the closing bracket is read: "(2,0.5" without its bracket
    // leaves the parameter's old chart and t in place.
    int chart = 0;
    double t = 0.0;
    if (!readDelimiter(stream, u'(') || !readInt(stream, chart) || !readDelimiter(stream, u',') ||
        !readValueNumber(stream, t) || !readDelimiter(stream, u')'))
        return false;
    parameter.chart = chart;
    parameter.t = t;
    return true;
}

// Integer division rounds the bound down: n = 7 allows d from 1 to 3, and n = 6 also allows 1 to
// 3, the last being the case 2d = n.
bool isValidRegularPolygonSymbol(int n, int d) {
    // Every symbol the reader produces: 2d <= n, written so that it cannot
    // overflow. {6/3} and the like are read, so they are written too.
    return n >= 3 && d >= 1 && d <= n / 2;
}

// Builds the text in a narrow buffer and widens it at the end. The longest valid symbol,
// {2147483647/1073741823}, has 23 characters and so fits the capacity of 24. No terminating zero
// is written; the caller must use the returned length.
int formatRegularPolygonSymbol(int n, int d, char16_t (&buffer)[kSymbolTextCapacity]) {
    if (!isValidRegularPolygonSymbol(n, d)) return -1;
    char text[kSymbolTextCapacity];
    char* const last = text + kSymbolTextCapacity;
    char* p = text;
    *p++ = '{';
    auto done = std::to_chars(p, last, n);
    if (done.ec != std::errc()) return -1;
    p = done.ptr;
    // A density of 1 is left out, so {5, 1} becomes "{5}"; the reader starts d at 1 and gets the
    // same pair back.
    if (d != 1) {
        if (p == last) return -1;
        *p++ = '/';
        done = std::to_chars(p, last, d);
        if (done.ec != std::errc()) return -1;
        p = done.ptr;
    }
    if (p == last) return -1;
    *p++ = '}';
    const int length = static_cast<int>(p - text);
    // The caller's buffer is filled only once the whole text exists, so a return of -1 leaves it
    // untouched.
    for (int i = 0; i < length; ++i) buffer[i] = static_cast<char16_t>(text[i]);
    return length;
}

// Brings every accepted text to a pair that isValidRegularPolygonSymbol accepts, so whatever is
// read here can be written again.
bool readRegularPolygonSymbol(int symbol[2], WideTextReader& stream) {
    int n = 0;
    if (!readDelimiter(stream, u'{') || !readInt(stream, n) || n < 3) return false;
    int d = 1;
    if (stream.peek() == u'/') {
        stream.advance();
        if (!readInt(stream, d) || d < 1) return false;
        // Steps of d and d + n around n vertices reach the same vertex: "{7/12}" gives 12 mod 7 =
        // 5, which the fold below turns into 7 - 5 = 2. A multiple of n, as in "{6/12}", would
        // join each vertex to itself and fails.
        d %= n;
        if (d == 0) return false;
        // Stepping d forward draws the same figure as stepping n - d back. Exactly half is kept:
        // for "{6/3}" 3 is not above 6 / 2, so d stays 3.
        if (d > n / 2) d = n - d;
    }
    if (!readDelimiter(stream, u'}')) return false;
    // Written after the closing brace has been accepted, so a text that breaks off early changes
    // neither entry.
    symbol[0] = n;
    symbol[1] = d;
    return true;
}

}  // namespace mk

using mk::checked;
using mk::guarded;
using mk::kExportBits;
using mk::WideTextReader;
using mk::WideTextWriter;
using mk::LinearSystems::Line2;
using mk::LinearSystems::Line3;
using mk::LinearSystems::Plane3;
using mk::LinearSystems::Point1;
using mk::LinearSystems::Point2;
using mk::LinearSystems::Point3;
using mk::LinearSystems::PointInPolygonRep;
using mk::LinearSystems::PointOnLineRep;
using mk::LinearSystems::PointOnPlaneRep;

namespace {

// The count comes from the array's own type, so the number of values asked for cannot differ from
// the room there is.
template <int N>
bool readUnitTuple(WideTextReader& in, double (&out)[N]) {
    return mk::readUnitTuple(in, N, out, kExportBits);
}

// Serializers of the vectors kept at unit length.
int serializeUnitTuple(MKTextSink* sink, int n, const double* values) {
    return mk::serializeValueText(sink,
                                  [&](WideTextWriter& out) { mk::writeUnitTuple(n, out, values, 1, kExportBits); });
}

// P::kSize counts the weight as well, so a Point3 passes four coordinates and a Point1 two.
template <class P>
int serializePoint(const P& point, MKTextSink* sink) {
    return mk::serializeValueText(sink, [&](WideTextWriter& out) {
        mk::writeHomogeneousPoint(P::kSize, out, point.coords, 1, kExportBits);
    });
}

// Reads straight into the point's coordinates, with no copy as in parseCarrier: a point has no
// derived fields to recompute. What a failed read leaves in them is therefore decided by
// readPointTuple.
template <class P>
int parsePoint(P& point, const DEWChar* text, const DEWChar** end) {
    return mk::parseValueText(
        text, end, [&](WideTextReader& in) { return mk::readPointTuple(in, P::kSize, point.coords, kExportBits); });
}

// Lines and planes are recomputed from the numbers read on a copy, which
// replaces the value only when reading, scaling and recomputing all
// succeeded.
template <int N, class Carrier>
int parseCarrier(Carrier& carrier, const DEWChar* text, const DEWChar** end) {
    // N is named by the caller and must be the number of coefficients the carrier's
    // setUnitCoordinates reads: 3 for Line2, 6 for Line3, 4 for Plane3.
    return mk::parseValueText(text, end, [&](WideTextReader& in) {
        double values[N];
        if (!readUnitTuple(in, values)) return false;
        // The copy is needed because a setter can store its coefficients and still fail while
        // refreshing the frame; done in place, that would leave new coefficients beside an old
        // frame.
        Carrier candidate = carrier;
        // The unit form of the setter keeps the numbers as readUnitTuple delivers them, instead of
        // dividing by their norm once more and perhaps changing the last digits.
        if (!candidate.setUnitCoordinates(values, kExportBits)) return false;
        carrier = candidate;
        return true;
    });
}

// Shared by line and conic parameters, whose handles all lead to a CurveParameter; the text does
// not tell which kind of curve it belongs to.
int serializeCurveParameter(const mk::CurveParameter& parameter, MKTextSink* sink) {
    return mk::serializeValueText(sink,
                                  [&](WideTextWriter& out) { mk::writeCurveParameter(parameter, out); });
}

int parseCurveParameter(mk::CurveParameter& parameter, const DEWChar* text, const DEWChar** end) {
    return mk::parseValueText(text, end,
                              [&](WideTextReader& in) { return mk::readCurveParameter(parameter, in); });
}

}  // namespace

// In this and the following exports the handle is converted inside the lambda, so that the
// conversion runs under guarded just as the work after it does.
MK_API int MKSerializePoint1(sMKPoint1* point, MKTextSink* sink) {
    return guarded([&] { return serializePoint(checked<Point1>(point), sink); });
}

MK_API int MKSerializePoint2(sMKPoint2* point, MKTextSink* sink) {
    return guarded([&] { return serializePoint(checked<Point2>(point), sink); });
}

MK_API int MKSerializePoint3(sMKPoint3* point, MKTextSink* sink) {
    return guarded([&] { return serializePoint(checked<Point3>(point), sink); });
}

MK_API int MKParsePoint1(sMKPoint1* point, const DEWChar* text, const DEWChar** end) {
    return guarded([&] { return parsePoint(checked<Point1>(point), text, end); });
}

MK_API int MKParsePoint2(sMKPoint2* point, const DEWChar* text, const DEWChar** end) {
    return guarded([&] { return parsePoint(checked<Point2>(point), text, end); });
}

MK_API int MKParsePoint3(sMKPoint3* point, const DEWChar* text, const DEWChar** end) {
    return guarded([&] { return parsePoint(checked<Point3>(point), text, end); });
}

MK_API int MKSerializeLine2(sMKLine2* line, MKTextSink* sink) {
    return guarded([&] { return serializeUnitTuple(sink, 3, checked<Line2>(line).coefficients); });
}

// All six Plücker coordinates are written, and MKParseLine3 expects the same six.
MK_API int MKSerializeLine3(sMKLine3* line, MKTextSink* sink) {
    return guarded([&] { return serializeUnitTuple(sink, 6, checked<Line3>(line).pluecker); });
}

// Only the equation goes into the text. The basis points are not saved, so a plane made from three
// points can come back with a different frame, and stored weights over the old basis need not fit
// it.
MK_API int MKSerializePlane3(sMKPlane3* plane, MKTextSink* sink) {
    return guarded([&] { return serializeUnitTuple(sink, 4, checked<Plane3>(plane).coefficients); });
}

MK_API int MKParseLine2(sMKLine2* line, const DEWChar* text, const DEWChar** end) {
    return guarded([&] { return parseCarrier<3>(checked<Line2>(line), text, end); });
}

MK_API int MKParseLine3(sMKLine3* line, const DEWChar* text, const DEWChar** end) {
    return guarded([&] { return parseCarrier<6>(checked<Line3>(line), text, end); });
}

// The frame is rebuilt from the coefficients read; on failure the plane keeps its old equation and
// frame together.
MK_API int MKParsePlane3(sMKPlane3* plane, const DEWChar* text, const DEWChar** end) {
    return guarded([&] { return parseCarrier<4>(checked<Plane3>(plane), text, end); });
}

MK_API int MKSerializeLineParameter2(sMKLineParameter2* parameter, MKTextSink* sink) {
    return guarded([&] { return serializeCurveParameter(checked<mk::CurveParameter>(parameter), sink); });
}

MK_API int MKSerializeConicParameter2(sMKConicParameter2* parameter, MKTextSink* sink) {
    return guarded([&] { return serializeCurveParameter(checked<mk::CurveParameter>(parameter), sink); });
}

MK_API int MKSerializeConicParameter3(sMKConicParameter3* parameter, MKTextSink* sink) {
    return guarded([&] { return serializeCurveParameter(checked<mk::CurveParameter>(parameter), sink); });
}

// The chart and t are stored as they stand in the text; neither is compared with a curve here.
MK_API int MKParseLineParameter2(sMKLineParameter2* parameter, const DEWChar* text, const DEWChar** end) {
    return guarded([&] { return parseCurveParameter(checked<mk::CurveParameter>(parameter), text, end); });
}

MK_API int MKParseConicParameter2(sMKConicParameter2* parameter, const DEWChar* text, const DEWChar** end) {
    return guarded([&] { return parseCurveParameter(checked<mk::CurveParameter>(parameter), text, end); });
}

MK_API int MKParseConicParameter3(sMKConicParameter3* parameter, const DEWChar* text, const DEWChar** end) {
    return guarded([&] { return parseCurveParameter(checked<mk::CurveParameter>(parameter), text, end); });
}

MK_API int MKSerializeLineParameter3(sMKLineParameter3* parameter, MKTextSink* sink) {
    return guarded([&] {
        const PointOnLineRep& p = checked<PointOnLineRep>(parameter);
        // The weights are separate fields, while the serializer wants consecutive doubles, so they
        // are gathered in order first.
        const double values[2] = {p.r0, p.r1};
        return serializeUnitTuple(sink, 2, values);
    });
}

MK_API int MKSerializePlaneParameter3(sMKPlaneParameter3* parameter, MKTextSink* sink) {
    return guarded([&] {
        const PointOnPlaneRep& p = checked<PointOnPlaneRep>(parameter);
        // The order r0, r1, r2 must match the order in which MKParsePlaneParameter3 assigns them.
        const double values[3] = {p.r0, p.r1, p.r2};
        return serializeUnitTuple(sink, 3, values);
    });
}

// (index, s, t) with the index written as a number.
MK_API int MKSerializePolygonParameter3(sMKPolygonParameter3* parameter, MKTextSink* sink) {
    return guarded([&] {
        const PointInPolygonRep& p = checked<PointInPolygonRep>(parameter);
        // A double holds every 32-bit int exactly, so the index survives the conversion. The plain
        // tuple form is used since scaling to unit length would change the index and both
        // coordinates.
        const double values[3] = {static_cast<double>(p.index), p.s, p.t};
        return mk::serializeTuple(sink, 3, values);
    });
}

MK_API int MKParseLineParameter3(sMKLineParameter3* parameter, const DEWChar* text, const DEWChar** end) {
    return guarded([&] {
        PointOnLineRep& p = checked<PointOnLineRep>(parameter);
        return mk::parseValueText(text, end, [&](WideTextReader& in) {
            // The fields are assigned only after the whole tuple has been read and accepted, so r0
            // and r1 are never a mix of old and new values.
            double values[2];
            if (!readUnitTuple(in, values)) return false;
            p.r0 = values[0];
            p.r1 = values[1];
            return true;
        });
    });
}

MK_API int MKParsePlaneParameter3(sMKPlaneParameter3* parameter, const DEWChar* text, const DEWChar** end) {
    return guarded([&] {
        PointOnPlaneRep& p = checked<PointOnPlaneRep>(parameter);
        return mk::parseValueText(text, end, [&](WideTextReader& in) {
            double values[3];
            if (!readUnitTuple(in, values)) return false;
            p.r0 = values[0];
            p.r1 = values[1];
            p.r2 = values[2];
            return true;
        });
    });
}

// The first number must be an integer under the tolerance (and one an int
// holds); it is stored as that integer.
MK_API int MKParsePolygonParameter3(sMKPolygonParameter3* parameter, const DEWChar* text,
                                    const DEWChar** end) {
    return guarded([&] {
        PointInPolygonRep& p = checked<PointInPolygonRep>(parameter);
        return mk::parseValueText(text, end, [&](WideTextReader& in) {
            double values[3];
            // Read without scaling to unit length, to match how MKSerializePolygonParameter3
            // writes the three values.
            if (!mk::readDoubleTuple(in, 3, values, 1)) return false;
            if (!mk::isNearInteger(kExportBits, values[0])) return false;
            // Rounding matters for a value just under an integer: one slightly below 3 that passes
            // the test above becomes 3, where a bare cast would cut it to 2.
            const double index = mk::roundHalfUp(values[0]);
            // The range is tested on the double because converting one that does not fit an int is
            // undefined in C++. Written as a negated conjunction, the test also turns away a NaN.
            if (!(index >= INT_MIN && index <= INT_MAX)) return false;
            p.index = static_cast<int>(index);
            p.s = values[1];
            p.t = values[2];
            return true;
        });
    });
}

MK_API int MKSerializeRegularPolygonSymbol(const int* symbol, MKTextSink* sink) {
    return guarded([&] {
        // The sink is checked here because this export calls its write function directly instead
        // of going through serializeValueText.
        if (symbol == nullptr || sink == nullptr || sink->write == nullptr) return -1;
        char16_t buffer[mk::kSymbolTextCapacity];
        const int length = mk::formatRegularPolygonSymbol(symbol[0], symbol[1], buffer);
        // The text is complete before anything is sent, so an invalid symbol such as {5, 3}
        // reaches the sink not even in part.
        if (length < 0) return -1;
        sink->write(sink->user, buffer, length);
        return 0;
    });
}

MK_API int MKParseRegularPolygonSymbol(int* symbol, const DEWChar* text, const DEWChar** end) {
    return guarded([&] {
        // Set before the null test, so that a call without a symbol still reports that nothing of
        // the text was consumed. The symbol must have room for two ints.
        if (end != nullptr) *end = text;
        if (symbol == nullptr) return -1;
        return mk::parseValueText(
            text, end, [&](WideTextReader& in) { return mk::readRegularPolygonSymbol(symbol, in); });
    });
}
