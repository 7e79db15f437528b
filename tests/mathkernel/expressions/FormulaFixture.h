// A formula and a real driven through the kernel's exported functions, for
// the formula tests.
#ifndef OVX_TESTS_FORMULAFIXTURE_H
#define OVX_TESTS_FORMULAFIXTURE_H

#include <ovxmk/MKExpressions.h>
#include <ovxmk/MKReals.h>

#include "WideText.h"

#include <ostream>
#include <string>

namespace ovxtest {

// Collects what a serializer writes, and how many writes it made.
struct RecordingSink {
    // The sink holds the address of its own recorder. A copied RecordingSink would still write
    // into the original, so use it where it was created.
    MKTextSink sink{&RecordingSink::write, this};
    std::u16string text;
    int writes = 0;

    static void write(void* user, const DEWChar* chars, int count) {
        auto* self = static_cast<RecordingSink*>(user);
        // The length comes from count, with no terminator assumed. Appending lets several writes
        // build up one text.
        self->text.append(chars, static_cast<std::size_t>(count));
        ++self->writes;
    }
};

struct EvaluationResult {
    int code = 0;
    double value = 0.0;
    // Negative sevens make units that were not written visible.
    MKExpressionUnits units{-7, -7, -7};
};

// Owns one formula and one result real for its whole life. Copying is deleted because two owners
// would destroy the same handles twice.
class Formula {
public:
    Formula() : formula_(MKCreateExpression()), real_(MKCreateReal()) {}
    ~Formula() {
        MKDestroyExpression(formula_);
        MKDestroyReal(real_);
    }
    Formula(const Formula&) = delete;
    Formula& operator=(const Formula&) = delete;

    sMKExpression* handle() const { return formula_; }

    int initialize(const std::string& utf8) {
        const std::u16string text = u16(utf8);
        return MKInitializeExpression(formula_, text.c_str());
    }

    // The real lives just for this call. The code is passed on, so callers can expect -1 for a
    // name the formula lacks.
    int set(const std::string& name, double value, MKExpressionUnits units = {0, 0, 0}) {
        sMKReal* real = MKCreateReal();
        MKSetRealDoubleValue(value, real);
        const int code = MKSetVariableValueN(formula_, u16(name).c_str(), real, &units);
        MKDestroyReal(real);
        return code;
    }

    EvaluationResult evaluate() {
        EvaluationResult r;
        // A marker value, so that tests can tell whether a failed evaluation left the result
        // untouched.
        MKSetRealDoubleValue(-12345.0, real_);
        r.code = MKEvaluateExpression(formula_, real_, &r.units);
        MKGetRealDoubleValue(real_, &r.value);
        return r;
    }

private:
    sMKExpression* formula_;
    sMKReal* real_;
};

}  // namespace ovxtest

// Global, like the units type itself, so that argument-dependent lookup finds it and PrintTo from
// inside GoogleTest.
inline bool operator==(const MKExpressionUnits& a, const MKExpressionUnits& b) {
    return a.angleDimension == b.angleDimension && a.lengthDimension == b.lengthDimension &&
           a.timeDimension == b.timeDimension;
}

inline void PrintTo(const MKExpressionUnits& u, std::ostream* os) {
    *os << "{angle " << u.angleDimension << ", length " << u.lengthDimension << ", time "
        << u.timeDimension << "}";
}

#endif
