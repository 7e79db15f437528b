// Texts of space conics.
#include <ovxmk/MKValueTexts.h>

#include <algorithm>
#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "algebra/TupleText.h"
#include "conics/Conic3.h"
#include "conics/QuadraticSolver.h"
#include "linear/ExportSupport.h"
#include "reals/Tolerance.h"

using namespace mk;
using mk::QuadraticSystems::Conic3;

namespace {

constexpr int kBits = kExportBits;
// The kind, followed by three groups of four numbers.
constexpr int kConicTextNumbers = 13;

// The 12 numbers after the kind: control vectors of a proper conic, frame
// points of the other kinds; false when the conic has no text.
bool conicTextNumbers(const Conic3& conic, double* numbers) {
    if (conic.kind == 0) return conic.controlVectors(numbers, kBits);
    if (conic.kind != 1 && conic.kind != 2) return false;
    for (int i = 0; i < 3; ++i) std::copy(conic.frame[i], conic.frame[i] + 4, numbers + 4 * i);
    return true;
}

// Rebuilds a line pair from its stored frame points: the pair yz = 0 in
// frame coordinates through R = E1 - 2 E0 and S = E2 - 2 E0.
bool rebuildLinePair(Conic3& conic) {
    // E0 and E1 are made affine first because R and S mix points, and such sums depend on the
    // weights. The work is done on copies, so the stored frame keeps its own weights.
    double e0[4], e1[4];
    std::copy(conic.frame[0], conic.frame[0] + 4, e0);
    std::copy(conic.frame[1], conic.frame[1] + 4, e1);
    if (!dehomogenize(4, e0, 1, kBits) || !dehomogenize(4, e1, 1, kBits)) return false;
    double r[4], s[4];
    for (int i = 0; i < 4; ++i) {
        r[i] = e1[i] - 2.0 * e0[i];
        s[i] = conic.frame[2][i] - 2.0 * e0[i];
    }
    // Three frame points fill only three columns of the 4 x 4 system, so the plane vector serves
    // as the fourth before factoring.
    double n[4];
    if (!conic.planeVector(n, kBits)) return false;
    std::copy(conic.frame[0], conic.frame[0] + 4, conic.factors);
    std::copy(conic.frame[1], conic.frame[1] + 4, conic.factors + 4);
    std::copy(conic.frame[2], conic.frame[2] + 4, conic.factors + 8);
    std::copy(n, n + 4, conic.factors + 12);
    factorLU(4, 4, conic.factors, 4, conic.pivots, kBits);
    double q3[4], q4[4];
    conic.frameCoordinates(r, q3);
    conic.frameCoordinates(s, q4);
    // The line through R and S in frame coordinates, as their cross product. With E0 and E1 of
    // weight 1, R = (-2, 1, 0) and S = (-2, 0, 1) give h = (1, 2, 2) before normalizing. A zero h
    // means that R and S do not span a line, and the rebuild fails.
    double h[3] = {q3[1] * q4[2] - q3[2] * q4[1], q3[2] * q4[0] - q3[0] * q4[2],
                   q3[0] * q4[1] - q3[1] * q4[0]};
    if (!normalizeVector(3, h, 1, kBits)) return false;
    // In the same example a and b vanish because R has z = 0 and S has y = 0, while c = 4 h[0],
    // which leaves just the yz term.
    conic.a = q3[2] * q4[2] * h[2];
    conic.b = q3[1] * q4[1] * h[1];
    conic.c = q3[0] * q4[0] * h[0];
    // The diagonal is zero because the conic passes through all three frame points; a, b and c
    // couple xy, xz and yz.
    const double m[9] = {0.0, conic.a, conic.b, conic.a, 0.0, conic.c, conic.b, conic.c, 0.0};
    std::copy(m, m + 9, conic.matrix);
    adjugateSymmetric3(conic.matrix, conic.dual);
    // Without a yz term there is no line pair. By now the conic has been changed, so a caller must
    // pass a copy it can drop.
    return toleranceSign(kBits, conic.c) != 0;
}

// Reads the 13 numbers into a copy of the conic and rebuilds it; the conic
// takes the copy only when the rebuild succeeded.
bool readConic(Conic3& conic, WideTextReader& in) {
    double numbers[kConicTextNumbers];
    if (!readDoubleTuple(in, kConicTextNumbers, numbers, 1)) return false;
    for (double v : numbers)
        if (!std::isfinite(v)) return false;
    // The kind is cut towards zero, so 1.9 reads as 1 and -0.5 as 0. The range test comes before
    // the cast to int, which is undefined for values an int cannot hold.
    const double truncated = std::trunc(numbers[0]);
    if (truncated < 0.0 || truncated > 2.0) return false;
    Conic3 result(conic);
    result.kind = static_cast<int>(truncated);
    const double* rest = numbers + 1;
    switch (result.kind) {
        case 0: {
            double points[20];
            if (!QuadraticSystems::fivePointsFromControlVectors(rest, points, kBits)) return false;
            // Five points of four coordinates define the conic. The returned value becomes the
            // kind, so a text of kind 0 may yield a line pair of kind 1.
            const int built = result.setByFivePoints(points, kBits);
            if (built != 0 && built != 1) return false;
            result.kind = built;
            break;
        }
        case 1:
            for (int i = 0; i < 3; ++i) std::copy(rest + 4 * i, rest + 4 * i + 4, result.frame[i]);
            if (!rebuildLinePair(result)) return false;
            break;
        default:
            // Kind 2 stores its frame points alone; update() must succeed on them before the copy
            // is accepted.
            for (int i = 0; i < 3; ++i) std::copy(rest + 4 * i, rest + 4 * i + 4, result.frame[i]);
            if (!result.update(kBits)) return false;
            break;
    }
    conic = result;
    return true;
}

}  // namespace

MK_API int MKSerializeConic3(sMKConic3* conic, MKTextSink* sink) {
    return guarded([&] {
        const Conic3& c = checked<Conic3>(conic);
        if (sink == nullptr || sink->write == nullptr) return -1;
        double numbers[kConicTextNumbers];
        numbers[0] = c.kind;
        // The numbers are complete before anything is written, so a conic without a text leaves
        // the sink untouched.
        if (!conicTextNumbers(c, numbers + 1)) return -1;
        return serializeTuple(sink, kConicTextNumbers, numbers);
    });
}

MK_API int MKParseConic3(sMKConic3* conic, const DEWChar* text, const DEWChar** end) {
    return guarded([&] {
        Conic3& c = checked<Conic3>(conic);
        return parseValueText(text, end, [&](WideTextReader& in) { return readConic(c, in); });
    });
}
