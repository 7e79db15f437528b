// Exported functions of the real kind.
#include <ovxmk/MKReals.h>

#include "library/Object.h"
#include "reals/NumberText.h"
#include "reals/RootFractionTable.h"
#include "reals/Scalar.h"
#include "reals/Tolerance.h"

namespace {

using Real = mk::Scalar<double>;

const Real& realOf(const sMKReal* handle) {
    // The cast only serves the call of checked; the result is handed out as const again.
    return mk::checked<Real>(const_cast<sMKReal*>(handle));
}

Real& realOf(sMKReal* handle) {
    return mk::checked<Real>(handle);
}

}  // namespace

MK_API sMKReal* MKCreateReal(void) {
    return mk::created<sMKReal, Real>();
}

MK_API int MKDestroyReal(sMKReal* real) {
    return mk::destroyValue<Real>(real);
}

MK_API int MKCopyReal(const sMKReal* source, sMKReal* destination) {
    return mk::guarded([&] {
        // The value is read before the destination is looked up, so copying a real onto itself is
        // harmless.
        const double value = realOf(source).value;
        realOf(destination).value = value;
        return 0;
    });
}

MK_API int MKAreRealsEqual(const sMKReal* a, const sMKReal* b) {
    return mk::guarded([&] {
        const double x = realOf(a).value;
        const double y = realOf(b).value;
        // The test is on the absolute difference: 1e-13 and 2e-13 count as equal, because they
        // differ by less than 2^-39, about 1.8e-12.
        return mk::compareAbsolute(x, mk::kExportBits, y) == 0 ? 1 : 0;
    });
}

MK_API int MKGetRealDoubleValue(const sMKReal* real, double* out) {
    return mk::guarded([&] {
        const double value = realOf(real).value;
        if (out == nullptr) return -1;
        *out = value;
        return 0;
    });
}

MK_API int MKSetRealDoubleValue(double value, sMKReal* real) {
    return mk::guarded([&] {
        realOf(real).value = value;
        return 0;
    });
}

MK_API int MKIsRealZero(const sMKReal* real) {
    return mk::guarded([&] {
        return mk::toleranceSign(mk::kExportBits, realOf(real).value) == 0 ? 1 : 0;
    });
}

MK_API int MKIsRealInfinity(const sMKReal* real) {
    return mk::guarded([&] {
        const double value = realOf(real).value;
        // A finite value counts as infinite from 2^159 (about 7.3e47) up, whatever its sign, since
        // the exponent follows the frexp convention.
        return value != 0.0 && mk::binaryExponent(value) >= 160 ? 1 : 0;
    });
}

MK_API int MKSerializeReal(const sMKReal* real, MKTextSink* sink) {
    return mk::guarded([&] {
        const double value = realOf(real).value;
        if (sink == nullptr || sink->write == nullptr) return -1;
        mk::SinkStream stream = mk::openSinkStream(sink);
        mk::writeDouble(value, stream.text);
        mk::flushSinkStream(stream);
        return 0;
    });
}

MK_API int MKParseReal(sMKReal* real, const DEWChar* text, const DEWChar** end) {
    // Set before anything can fail, so after a failure the caller finds the start of the text
    // here.
    if (end != nullptr) *end = text;
    return mk::guarded([&] {
        Real& target = realOf(real);
        if (text == nullptr) return -1;
        mk::WideTextReader in(text);
        double value = 0.0;
        // Parsing goes into a local, so a failed read leaves the real at its old value. Text after
        // the number is no error: for "2.5 abc" the end pointer is left at the space.
        if (!mk::readValueNumber(in, value)) return -1;
        target.value = value;
        if (end != nullptr) *end = in.current();
        return 0;
    });
}

MK_API int MKGetRealApproximation(double x, int out[4]) {
    if (out == nullptr) return -1;
    return mk::guarded([&] {
        const mk::RootFractionTable* table = mk::realApproximationTable();
        // A table that is not built gives the same answer, 0, as a number without a recognised
        // form; -1 is returned for a null output.
        if (table == nullptr) return 0;
        return mk::approximateReal(*table, x, out) ? 1 : 0;
    });
}
