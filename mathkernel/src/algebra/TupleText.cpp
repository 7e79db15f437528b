#include "algebra/TupleText.h"

#include "reals/Tolerance.h"

namespace mk {

namespace {

// The largest value the text forms of the kernel hold: a 4×4 matrix.
constexpr int kMaxNumbers = 16;

}  // namespace

void writeDoubleTuple(int n, WideTextWriter& stream, const double* values, int stride) {
    stream.put(u'(');
    for (int i = 0; i < n; ++i) {
        if (i > 0) stream.put(u',');
        writeDouble(values[i * stride], stream);
    }
    stream.put(u')');
}

void writeDoubleMatrix(int c, WideTextWriter& stream, int r, const double* values, int rowStride) {
    stream.put(u'(');
    for (int i = 0; i < r; ++i) {
        if (i > 0) stream.put(u',');
        writeDoubleTuple(c, stream, values + i * rowStride, 1);
    }
    stream.put(u')');
}

void writeHomogeneousPoint(int n, WideTextWriter& stream, const double* values, int stride, int bits) {
    const double w = values[(n - 1) * stride];
    if (toleranceSign(bits, w) == 0) {
        writeDoubleTuple(n, stream, values, stride);
        return;
    }
    const double reciprocal = 1.0 / w;
    stream.put(u'(');
    for (int i = 0; i < n - 1; ++i) {
        writeDouble(values[i * stride] * reciprocal, stream);
        stream.put(u',');
    }
    stream.put(u'1');
    stream.put(u')');
}

bool readDelimiter(WideTextReader& stream, char16_t expected) {
    if (stream.fail()) return false;
    if (stream.peek() != expected) {
        stream.setFail();
        return false;
    }
    stream.advance();
    return true;
}

bool readDoubleTuple(WideTextReader& stream, int n, double* values, int stride) {
    for (int i = 0; i < n; ++i) {
        if (!readDelimiter(stream, i == 0 ? u'(' : u',')) return false;
        if (!readDouble(stream, values[i * stride])) return false;
    }
    return readDelimiter(stream, u')');
}

bool readDoubleMatrix(double* values, WideTextReader& stream, int c, int r, int rowStride) {
    for (int i = 0; i < r; ++i) {
        if (!readDelimiter(stream, i == 0 ? u'(' : u',')) return false;
        if (!readDoubleTuple(stream, c, values + i * rowStride, 1)) return false;
    }
    return readDelimiter(stream, u')');
}

int serializeTuple(MKTextSink* sink, int n, const double* values) {
    return serializeValueText(sink, [&](WideTextWriter& out) { writeDoubleTuple(n, out, values, 1); });
}

int serializeMatrix(MKTextSink* sink, int c, int r, const double* values) {
    return serializeValueText(sink, [&](WideTextWriter& out) { writeDoubleMatrix(c, out, r, values, c); });
}

int parseTuple(const DEWChar* text, const DEWChar** end, int n, double* target) {
    if (n < 1 || n > kMaxNumbers) return -1;
    return parseValueText(text, end, [&](WideTextReader& in) {
        double read[kMaxNumbers];
        if (!readDoubleTuple(in, n, read, 1)) return false;
        for (int i = 0; i < n; ++i) target[i] = read[i];
        return true;
    });
}

int parseMatrix(const DEWChar* text, const DEWChar** end, int c, int r, double* target) {
    if (c < 1 || r < 1 || c * r > kMaxNumbers) return -1;
    return parseValueText(text, end, [&](WideTextReader& in) {
        double read[kMaxNumbers];
        if (!readDoubleMatrix(read, in, c, r, c)) return false;
        for (int i = 0; i < c * r; ++i) target[i] = read[i];
        return true;
    });
}

}  // namespace mk
