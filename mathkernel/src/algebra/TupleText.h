// Tuples, matrices and homogeneous points as wide text, and the frame every
// kernel serializer and parser runs in.
//
// Forms (no blanks are ever written):
//   tuple               "(" number "," number ... ")"
//   matrix              "(" tuple "," tuple ... ")", one tuple per row
//   homogeneous point   "(" x1/w "," ... ",1)" when w is not zero, else the
//                       plain tuple of the coordinates
// Reading is strict about delimiters: a blank after "(" or "," is taken as
// part of the number that follows, a blank before "(", "," or ")" fails.
#ifndef OVXMK_ALGEBRA_TUPLETEXT_H
#define OVXMK_ALGEBRA_TUPLETEXT_H

#include <ovxmk/MKTypes.h>

#include "reals/NumberText.h"

namespace mk {

// Writes the tuple of values[0], values[stride], ... (n numbers).
void writeDoubleTuple(int n, WideTextWriter& stream, const double* values, int stride);
// Writes r row tuples of c numbers; row i starts at values[i * rowStride].
void writeDoubleMatrix(int c, WideTextWriter& stream, int r, const double* values, int rowStride);
// Writes a homogeneous point of n coordinates (weight last).
void writeHomogeneousPoint(int n, WideTextWriter& stream, const double* values, int stride, int bits);

// Read a tuple of n numbers into values[0], values[stride], ...; false, with
// the stream failed, at the first error. On failure the numbers read before
// the error may already be stored: parsers read into temporaries.
bool readDoubleTuple(WideTextReader& stream, int n, double* values, int stride);
// Reads r row tuples of c numbers; row i goes to values[i * rowStride].
bool readDoubleMatrix(double* values, WideTextReader& stream, int c, int r, int rowStride);
// Reads one expected character, without skipping white space.
bool readDelimiter(WideTextReader& stream, char16_t expected);

// Builds the whole text with `write` (a callable taking a WideTextWriter&)
// and hands it to the sink in one call. -1 when the sink or its write
// function is null; 0 otherwise.
template <class Write>
int serializeValueText(MKTextSink* sink, Write&& write) {
    if (sink == nullptr || sink->write == nullptr) return -1;
    SinkStream stream = openSinkStream(sink);
    write(stream.text);
    flushSinkStream(stream);
    return 0;
}

// Reads a value from the start of a zero-terminated text with `read` (a
// callable taking a WideTextReader& and answering true when the value was
// read and accepted). 0 with *end after the last character read; -1 on a
// syntax error or a null text, with *end at the start of the text. `read`
// commits to its target only when it succeeds, so a failed parse leaves the
// target unchanged. end may be null.
template <class Read>
int parseValueText(const DEWChar* text, const DEWChar** end, Read&& read) {
    if (text != nullptr) {
        WideTextReader stream(text);
        if (read(stream) && !stream.fail()) {
            if (end != nullptr) *end = stream.current();
            return 0;
        }
    }
    if (end != nullptr) *end = text;
    return -1;
}

// The serializer and parser bodies of the tuple and matrix kinds. Matrices
// are r rows of c numbers stored row after row.
int serializeTuple(MKTextSink* sink, int n, const double* values);
int serializeMatrix(MKTextSink* sink, int c, int r, const double* values);
int parseTuple(const DEWChar* text, const DEWChar** end, int n, double* target);
int parseMatrix(const DEWChar* text, const DEWChar** end, int c, int r, double* target);

}  // namespace mk

#endif
