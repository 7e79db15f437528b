#include "linear/Line3.h"

#include <algorithm>
#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "linear/Atlases.h"
#include "linear/DenseSlots.h"
#include "reals/Tolerance.h"

namespace mk {
namespace LinearSystems {

namespace {

bool isAtInfinity(const double* point, int bits) {
    return toleranceSign(bits, point[3]) == 0;
}

// Q(X) = (X_w d + m x X', -d.X'): a plane through X that does not contain
// the line (d, m).
void separatingPlane(const double* x, const double* d, const double* m, double* plane) {
    double mx[3];
    crossProduct3(m, 1, x, 1, mx, 1);
    for (int i = 0; i < 3; ++i) plane[i] = x[3] * d[i] + mx[i];
    plane[3] = -dotProduct(3, d, 1, x, 1);
}

}  // namespace

// Line3 is final: every size asked is its own.
void* Line3::operator new(std::size_t) {
    return denseSlotsOf<Line3>().allocate();
}

void Line3::operator delete(void* line, std::size_t) noexcept {
    denseSlotsOf<Line3>().release(line);
}

bool Line3::setCoordinates(const double* dm, int bits) {
    double values[6];  // dm may be this line's own coordinates
    std::copy(dm, dm + 6, values);
    std::copy(values, values + 6, pluecker);  // null values stay stored unscaled
    return normalizeVector(6, values, 1, bits) && setUnitCoordinates(values, bits);
}

bool Line3::setUnitCoordinates(const double* dm, int bits) {
    double values[6];  // dm may be this line's own coordinates
    std::copy(dm, dm + 6, values);
    std::copy(values, values + 6, pluecker);
    return update(kFrameFromEquation, bits);
}

bool Line3::setByTwoPoints(const double* pointA, const double* pointB, int bits) {
    double pa[4], pb[4];  // the points may be this line's own basis
    std::copy(pointA, pointA + 4, pa);
    std::copy(pointB, pointB + 4, pb);
    std::copy(pa, pa + 4, a);
    std::copy(pb, pb + 4, b);
    return update(kFrameFromBasis, bits);
}

bool Line3::update(int flags, int bits) {
    bool ok = true;
    if (flags & kBasisFromEquation) basisFromEquation(bits);
    if (flags & kOrientBasis) {
        if (a[3] < 0.0) negateVector(4, a, 1);
        if (b[3] < 0.0) negateVector(4, b, 1);
    }
    if (flags & kEquationFromBasis) ok = equationFromBasis(bits) && ok;
    if (flags & kPointToWeights) computePointToWeights();
    if (flags & kRepresentationMaps) computeRepMaps(bits);
    return ok;
}

void Line3::basisFromEquation(int bits) {
    // The traces of the line on the planes x = 0, y = 0, z = 0 and w = 0.
    double traces[4][4];
    double norms[4];
    for (int i = 0; i < 4; ++i) {
        pluckerMatrixRow(traces[i], d(), i, m());
        norms[i] = vectorNorm(4, traces[i], 1);
    }
    if (toleranceSign(bits, norms[3]) != 0) {
        // The point nearest the origin and the point at infinity.
        const double dd = -dotProduct(3, d(), 1, d(), 1);
        double md[3];
        crossProduct3(m(), 1, d(), 1, md, 1);
        for (int i = 0; i < 3; ++i) a[i] = md[i] / dd;
        a[3] = 1.0;
        std::copy(traces[3], traces[3] + 4, b);
        return;
    }
    // A line at infinity: its two largest traces.
    int largest = -1;
    int second = -1;
    for (int i = 0; i < 4; ++i) {
        if (largest < 0 || norms[i] > norms[largest]) {
            second = largest;
            largest = i;
        } else if (second < 0 || norms[i] > norms[second]) {
            second = i;
        }
    }
    std::copy(traces[largest], traces[largest] + 4, a);
    std::copy(traces[second], traces[second] + 4, b);
}

bool Line3::equationFromBasis(int bits) {
    // d = beta a - alpha b, m = b x a for A = (a, alpha), B = (b, beta).
    double dm[6];
    pluckerFromTwoPoints(dm, dm + 3, b, a);
    if (!normalizeVector(6, dm, 1, bits)) return false;
    std::copy(dm, dm + 6, pluecker);
    return true;
}

void Line3::computePointToWeights() {
    separatingPlane(b, d(), m(), pointToWeights[0]);
    separatingPlane(a, d(), m(), pointToWeights[1]);
    negateVector(4, pointToWeights[1], 1);
}

void Line3::computeRepMaps(int bits) {
    const bool aInfinite = isAtInfinity(a, bits);
    const bool bInfinite = isAtInfinity(b, bits);
    const double wa = a[3];
    const double wb = b[3];
    double(&w2r)[2][2] = weightsToRep;
    double(&r2w)[2][2] = repToWeights;
    if (!aInfinite && !bInfinite) {
        // r = (b w1, a w0 + b w1): r0 / r1 is the affine fraction from A to B.
        w2r[0][0] = 0.0, w2r[0][1] = wb;
        w2r[1][0] = wa, w2r[1][1] = wb;
        r2w[0][0] = -wb, r2w[0][1] = wb;
        r2w[1][0] = wa, r2w[1][1] = 0.0;
    } else if (aInfinite && !bInfinite) {
        const double la = vectorNorm(3, a, 1);
        w2r[0][0] = la, w2r[0][1] = 0.0;
        w2r[1][0] = 0.0, w2r[1][1] = wb;
        r2w[0][0] = wb, r2w[0][1] = 0.0;
        r2w[1][0] = 0.0, r2w[1][1] = la;
    } else if (!aInfinite && bInfinite) {
        const double lb = vectorNorm(3, b, 1);
        w2r[0][0] = 0.0, w2r[0][1] = lb;
        w2r[1][0] = wa, w2r[1][1] = 0.0;
        r2w[0][0] = 0.0, r2w[0][1] = lb;
        r2w[1][0] = wa, r2w[1][1] = 0.0;
    } else {
        w2r[0][0] = 1.0, w2r[0][1] = 0.0;
        w2r[1][0] = 0.0, w2r[1][1] = 1.0;
        r2w[0][0] = 1.0, r2w[0][1] = 0.0;
        r2w[1][0] = 0.0, r2w[1][1] = 1.0;
    }
}

const CurveTopology* Line3::topology() const {
    return lineTopology();
}

bool Line3::pointFromParameter(int chart, const double* t, double* point, int bits) const {
    double w[2];
    if (!lineWeightsFromChart(chart, *t, w)) return false;
    double p[4];
    for (int i = 0; i < 4; ++i) p[i] = w[0] * a[i] + w[1] * b[i];
    if (!normalizeVector(4, p, 1, bits)) return false;
    std::copy(p, p + 4, point);
    return true;
}

bool Line3::weightsFromPoint(const double* point, double* weights, int bits) const {
    double w[2];
    for (int i = 0; i < 2; ++i) w[i] = dotProduct(4, pointToWeights[i], 1, point, 1);
    if (!normalizeVector(2, w, 1, bits)) return false;
    weights[0] = w[0];
    weights[1] = w[1];
    return true;
}

bool Line3::parameterFromPoint(const double* point, int* chart, double* t, int bits) const {
    double w[2];
    return weightsFromPoint(point, w, bits) && lineChartFromWeights(w, chart, t, bits);
}

}  // namespace LinearSystems
}  // namespace mk
