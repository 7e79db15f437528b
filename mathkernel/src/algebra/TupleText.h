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
//
// Every value text is a fixed point of writing and reading: the text a value
// writes reads back as that very value, and the value read writes the same
// text again, so a document saved, read and saved again is the same bytes.
//  - Numbers: 17 significant digits name one double, so a normal number reads
//    back as itself; zero, -0 and subnormal numbers are written and read as 0.
//  - Vectors kept at unit length (line and plane coefficients, homogeneous
//    parameters, points at infinity): reading keeps a vector whose length is
//    one within rounding as it is read instead of scaling it a second time
//    (unitVectorOfText), and writing writes what that reading makes of the
//    stored vector (writeUnitTuple), so a value never read before settles at
//    its first save.
//  - Points of finite weight are written as their affine coordinates and
//    read as the unit vector of those, with a positive weight (pointOfText).
//    Among the neighbours of the quotients x_i/w, the coordinates whose
//    reading gives the stored doubles are written, the fewest digits first;
//    when none does, those of the value that the reading of the quotients
//    makes of it (writeHomogeneousPoint).
// A kind whose reading recomputes its value in other ways settles the same
// way: it writes the text of the value that reading its text gives.
#ifndef OVXMK_ALGEBRA_TUPLETEXT_H
#define OVXMK_ALGEBRA_TUPLETEXT_H

#include <ovxmk/MKTypes.h>

#include "reals/NumberText.h"

namespace mk {

// Writes the tuple of values[0], values[stride], ... (n numbers).
void writeDoubleTuple(int n, WideTextWriter& stream, const double* values, int stride);
// True when the n values have unit Euclidean length within rounding.
bool hasUnitLength(int n, const double* values, int stride);
// What reading makes of a vector that is kept at unit length: the values as
// they are when they have unit length within rounding, else scaled to unit
// length (normalizeVector); false, values unchanged, when they are zero
// under the tolerance or not finite.
bool unitVectorOfText(int n, double* values, int stride, int bits);
// Writes the tuple of a vector kept at unit length: the values that reading
// it keeps (unitVectorOfText of the values), or the values as they are when
// they have no unit vector.
void writeUnitTuple(int n, WideTextWriter& stream, const double* values, int stride, int bits);
// Writes r row tuples of c numbers; row i starts at values[i * rowStride].
void writeDoubleMatrix(int c, WideTextWriter& stream, int r, const double* values, int rowStride);
// What reading makes of the n numbers of a point's text (n <= 4, weight
// last): the unit vector of a point at infinity (its weight zero under the
// tolerance) as unitVectorOfText gives it, else the unit vector of its
// affine coordinates x_i / w (each as its text reads), scaled by
// normalizeVector; the weight is made positive, the sign a finite point's
// text gives back. False when the numbers have no unit vector.
bool pointOfText(int n, double* values, int bits);
// Writes a homogeneous point of n coordinates (weight last, n <= 4) whose
// text reads back as the point by pointOfText: the affine coordinates of a
// finite point, the unit tuple of a point at infinity.
void writeHomogeneousPoint(int n, WideTextWriter& stream, const double* values, int stride, int bits);
// Reads a tuple of n numbers and makes it a unit vector as unitVectorOfText
// does; false, with the stream failed, when the text is no such tuple or
// the vector has no unit vector. values are written only on success.
bool readUnitTuple(WideTextReader& stream, int n, double* values, int bits);
// Reads the tuple of a point as pointOfText makes it; failures as
// readUnitTuple.
bool readPointTuple(WideTextReader& stream, int n, double* values, int bits);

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
