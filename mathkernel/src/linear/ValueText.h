// Texts of the linear values: curve parameters "(chart,t)" and the
// regular-polygon symbol "{n}" / "{n/d}". Points, lines and planes use the
// tuple forms of algebra/TupleText.h.
#ifndef OVXMK_LINEAR_VALUETEXT_H
#define OVXMK_LINEAR_VALUETEXT_H

#include "reals/NumberText.h"

namespace mk {

class CurveParameter;

// Writes "(" chart "," t ")".
void writeCurveParameter(const CurveParameter& parameter, WideTextWriter& stream);
// Reads "(" int "," number ")" into the parameter; on failure the stream is
// failed and the parameter unchanged.
bool readCurveParameter(CurveParameter& parameter, WideTextReader& stream);

// A symbol {n, d} is valid when n >= 3, d >= 1 and 2d < n.
bool isValidRegularPolygonSymbol(int n, int d);

// The symbol text in at most kSymbolTextCapacity characters; answers the
// number of characters written, or -1 for an invalid symbol.
constexpr int kSymbolTextCapacity = 24;
int formatRegularPolygonSymbol(int n, int d, char16_t (&buffer)[kSymbolTextCapacity]);

// Reads "{n}" or "{n/d}": n >= 3; d >= 1 is reduced modulo n (0 fails) and
// replaced by n - d beyond n/2, so "{5/3}" gives {5, 2}. symbol is written
// only on success.
bool readRegularPolygonSymbol(int symbol[2], WideTextReader& stream);

}  // namespace mk

#endif
