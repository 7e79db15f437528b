#include "algebra/TupleText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "algebra/DenseAlgebra.h"
#include "reals/Tolerance.h"

namespace mk {

namespace {

// The largest value the text forms of the kernel hold: a 4×4 matrix.
constexpr int kMaxNumbers = 16;

// A unit vector computed in floating point has a squared length within a few
// units of rounding of 1 (up to (n + 3) of them for n <= 16 coordinates).
constexpr double kUnitLengthTolerance = 0x1p-48;

// The largest homogeneous point: space.
constexpr int kMaxPointSize = 4;
// Affine candidates are looked for this many doubles on either side of
// v_i / w; the affine coordinates a point was read from lie within two.
constexpr int kReach = 2;
constexpr int kCandidates = 2 * kReach + 1;
// Readings of a point that no text gives back, before its text is written
// as the quotients.
constexpr int kSettleRounds = 4;

// The number of characters of the shortest text that reads back as x.
int shortestLength(double x) {
    char buffer[32];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, x);
    return written.ec == std::errc() ? static_cast<int>(written.ptr - buffer) : 32;
}

// The affine coordinates the text form names: x_i times the reciprocal of
// the weight.
void quotientsOf(int n, const double* v, double* affine) {
    const double reciprocal = 1.0 / v[n - 1];
    for (int i = 0; i + 1 < n; ++i) affine[i] = v[i] * reciprocal;
}

// The value that reading the text of the affine coordinates a (n - 1 of
// them, the weight 1) gives; false when there is none.
bool readAffine(int n, const double* a, double* point, int bits) {
    for (int i = 0; i + 1 < n; ++i) point[i] = a[i];
    point[n - 1] = 1.0;
    return pointOfText(n, point, bits);
}

bool readsBackAs(int n, const double* a, const double* target, int bits) {
    double point[kMaxPointSize];
    if (!readAffine(n, a, point, bits)) return false;
    for (int i = 0; i < n; ++i)
        if (!(point[i] == target[i])) return false;
    return true;
}

// Finds affine coordinates whose text reads back as the unit vector v of
// finite weight; false when there are none (affine then holds the last
// ones tried). Each coordinate's candidates are the doubles around v_i / w,
// as their texts read, by the length of their shortest text and then by
// their distance: the candidates of rank 0 are tried first, then the
// quotients, then every other combination.
bool findAffineText(int n, const double* v, int bits, double* affine) {
    const int m = n - 1;
    double candidates[kMaxPointSize][kCandidates];
    for (int i = 0; i < m; ++i) {
        double* c = candidates[i];
        double below = v[i] / v[m], above = below;
        c[0] = below;
        for (int k = 1; k <= kReach; ++k) {
            below = std::nextafter(below, -HUGE_VAL);
            above = std::nextafter(above, HUGE_VAL);
            c[2 * k - 1] = below;
            c[2 * k] = above;
        }
        int length[kCandidates];
        for (int k = 0; k < kCandidates; ++k) {
            c[k] = numberReadBack(c[k]);
            length[k] = shortestLength(c[k]);
        }
        // A stable insertion sort by length keeps the order by distance.
        for (int k = 1; k < kCandidates; ++k)
            for (int j = k; j > 0 && length[j] < length[j - 1]; --j) {
                std::swap(length[j], length[j - 1]);
                std::swap(c[j], c[j - 1]);
            }
    }
    for (int i = 0; i < m; ++i) affine[i] = candidates[i][0];
    if (readsBackAs(n, affine, v, bits)) return true;
    quotientsOf(n, v, affine);
    if (readsBackAs(n, affine, v, bits)) return true;
    int rank[kMaxPointSize] = {};
    for (;;) {
        int i = 0;
        while (i < m && ++rank[i] == kCandidates) rank[i++] = 0;
        if (i == m) return false;
        for (int j = 0; j < m; ++j) affine[j] = candidates[j][rank[j]];
        if (readsBackAs(n, affine, v, bits)) return true;
    }
}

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

bool hasUnitLength(int n, const double* values, int stride) {
    const double squared = dotProduct(n, values, stride, values, stride);
    return std::fabs(squared - 1.0) <= kUnitLengthTolerance;
}

bool unitVectorOfText(int n, double* values, int stride, int bits) {
    return hasUnitLength(n, values, stride) || normalizeVector(n, values, stride, bits);
}

void writeUnitTuple(int n, WideTextWriter& stream, const double* values, int stride, int bits) {
    double unit[kMaxNumbers];
    const bool settled = n >= 1 && n <= kMaxNumbers;
    for (int i = 0; settled && i < n; ++i) unit[i] = values[i * stride];
    if (settled && unitVectorOfText(n, unit, 1, bits))
        writeDoubleTuple(n, stream, unit, 1);
    else
        writeDoubleTuple(n, stream, values, stride);
}

bool pointOfText(int n, double* values, int bits) {
    double u[kMaxPointSize];
    if (n < 1 || n > kMaxPointSize) return false;
    std::copy(values, values + n, u);
    if (!unitVectorOfText(n, u, 1, bits)) return false;
    if (toleranceSign(bits, u[n - 1]) != 0) {
        for (int i = 0; i + 1 < n; ++i) u[i] = numberReadBack(values[i] / values[n - 1]);
        u[n - 1] = 1.0;
        if (!normalizeVector(n, u, 1, bits)) return false;
    } else if (u[n - 1] < 0.0) {
        for (int i = 0; i < n; ++i) u[i] = 0.0 - u[i];  // never -0, which is written 0
    }
    std::copy(u, u + n, values);
    return true;
}

void writeHomogeneousPoint(int n, WideTextWriter& stream, const double* values, int stride, int bits) {
    double v[kMaxPointSize];
    for (int i = 0; i < n; ++i) v[i] = values[i * stride];
    // A value that no text gives back (its weight is not the reciprocal of
    // the norm of any affine point, or is negative) is written as the value
    // that the text of its quotients reads as, which some text gives back.
    double affine[kMaxPointSize];
    bool found = false;
    for (int round = 0; round < kSettleRounds && !found; ++round) {
        if (toleranceSign(bits, v[n - 1]) == 0) {
            writeUnitTuple(n, stream, v, 1, bits);
            return;
        }
        found = findAffineText(n, v, bits, affine);
        if (found) break;
        double read[kMaxPointSize];
        quotientsOf(n, v, affine);
        if (!readAffine(n, affine, read, bits)) break;
        std::copy(read, read + n, v);
    }
    if (!found) quotientsOf(n, v, affine);
    stream.put(u'(');
    for (int i = 0; i + 1 < n; ++i) {
        writeDouble(affine[i], stream);
        stream.put(u',');
    }
    stream.put(u'1');
    stream.put(u')');
}

bool readUnitTuple(WideTextReader& stream, int n, double* values, int bits) {
    double read[kMaxNumbers];
    if (n < 1 || n > kMaxNumbers || !readDoubleTuple(stream, n, read, 1)) return false;
    if (!unitVectorOfText(n, read, 1, bits)) {
        stream.setFail();
        return false;
    }
    std::copy(read, read + n, values);
    return true;
}

bool readPointTuple(WideTextReader& stream, int n, double* values, int bits) {
    double read[kMaxPointSize];
    if (n < 1 || n > kMaxPointSize || !readDoubleTuple(stream, n, read, 1)) return false;
    if (!pointOfText(n, read, bits)) {
        stream.setFail();
        return false;
    }
    std::copy(read, read + n, values);
    return true;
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
        if (!readValueNumber(stream, values[i * stride])) return false;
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
