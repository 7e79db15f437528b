// vector3: a vector drawn as an arrow from its origin. Besides its
// components it keeps the origin and the segment from the origin to the tip,
// so that it also answers as a line-like object.
#include <ovxbase/DEValues.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "CoordinateFacets.h"
#include "Geometry3Classes.h"
#include "ImplicitObjects.h"
#include "ValueDrawing.h"
#include "ValueKind.h"

namespace de {

namespace {

// Components that differ by no more than this share of the larger norm are
// the same vector.
const double kSameVectorShare = std::ldexp(1.0, -39);

// Refuses infinities and NaN, which readValue looks for after the kernel has accepted a text. The
// array must hold at least count values.
bool finite(const double* values, int count) {
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

// Supplies the vector-specific hooks and constants from which ValueKindClass builds the document
// class. The rep holds four kernel objects that have to agree: components, origin, carrier line
// and the subset of that line. Reading a value rebuilds the last two from the first two, and a
// transformation carries all of them over. The type is kept separately and arrives by its own
// message, so whoever changes the kernel objects through the info must also send the type.
struct Vector3Kind {
    using Rep = DEVector3Info;
    static constexpr int kClassId = DE_ID_VECTOR3;
    static constexpr unsigned kMask = 0x1903F;
    static constexpr int kDimension = 2;
    static constexpr int kLabelClass = DE_ID_LABEL_OF_VECTOR3;
    static constexpr const DEWChar* kCoordinatesFacet = u"coords";
    static constexpr const DEWChar* kUndefinedCoordinatesKey = u"undef_vector_eqn_string";
    static constexpr std::array<int, 2> kValueElements{DE_ID_VALUE, DE_ID_ORIGIN};

    using Class = ValueKindClass<Vector3Kind>;

    // Stops at the first failure and leaves the handles made so far in the rep, where destroy can
    // release them, since it passes over null ones.
    static bool create(const MKFunctionTable* mk, Rep& rep) {
        rep.vec = MK(mk, MKCreateVector3)();
        if (G3_FAILS(rep.vec != 0)) return false;
        rep.pt = MK(mk, MKCreatePoint3)();
        if (G3_FAILS(rep.pt != 0)) return false;
        // Until it is given one, a vector starts at the origin of space: a
        // vector read with its components alone is written back with an
        // origin that reads again.
        static const double kOrigin[4] = {0, 0, 0, 1};
        if (G3_FAILS(MK(mk, MKSetPointDoubleCoordinates3)(kOrigin, rep.pt) >= 0)) return false;
        rep.line = MK(mk, MKCreateLine3)();
        if (G3_FAILS(rep.line != 0)) return false;
        rep.subset = MK(mk, MKCreateLineSubset3)();
        return !G3_FAILS(rep.subset != 0);
    }
    static bool destroy(const MKFunctionTable* mk, Rep& rep) {
        // The kernel call stands before "&& ok" in each line on purpose. With the operands
        // swapped, one failed release would short-circuit the following ones and leak their
        // handles.
        bool ok = true;
        if (rep.vec != nullptr) ok = MK(mk, MKDestroyVector3)(rep.vec) >= 0 && ok;
        if (rep.pt != nullptr) ok = MK(mk, MKDestroyPoint3)(rep.pt) >= 0 && ok;
        if (rep.line != nullptr) ok = MK(mk, MKDestroyLine3)(rep.line) >= 0 && ok;
        if (rep.subset != nullptr) ok = MK(mk, MKDestroyLineSubset3)(rep.subset) >= 0 && ok;
        rep.vec = nullptr;
        rep.pt = nullptr;
        rep.line = nullptr;
        rep.subset = nullptr;
        return ok;
    }
    static bool copy(const MKFunctionTable* mk, const Rep& source, Rep& destination) {
        if (MK(mk, MKCopyVector3)(source.vec, destination.vec) < 0 ||
            MK(mk, MKCopyPoint3)(source.pt, destination.pt) < 0 ||
            MK(mk, MKCopyLine3)(source.line, destination.line) < 0 ||
            MK(mk, MKCopyLineSubset3)(source.subset, destination.subset) < 0)
            return false;
        // Set only after all four copies succeeded. A failure part way leaves the old type beside
        // kernel objects that may already be overwritten.
        destination.type = source.type;
        return true;
    }

    // The value elements: `value` the components, `origin` the origin.
    static bool writesValue(const Rep&) { return true; }
    static bool writeValue(const MKFunctionTable* mk, const Rep& rep, int element, WideString& text) {
        if (element == DE_ID_ORIGIN) return appendPointValueText(mk, rep.pt, text);
        MKTextSink sink{&appendTextCallback, &text};
        return MK(mk, MKSerializeVector3)(rep.vec, &sink) >= 0;
    }
    // A text that reads as finite numbers; then the segment is rebuilt from
    // the origin and the components (the type stays as it was).
    static bool readValue(const MKFunctionTable* mk, Rep& rep, int element, const DEWChar* text) {
        double values[4];
        // Text is parsed straight into the rep and checked for finite numbers afterwards, so when
        // this answers false the former origin or components may already be gone.
        bool read = false;
        if (element == DE_ID_ORIGIN)
            read = MK(mk, MKParsePoint3)(rep.pt, text, nullptr) >= 0 &&
                   MK(mk, MKGetPointDoubleCoordinates3)(rep.pt, values) >= 0 && finite(values, 4);
        else
            read = MK(mk, MKParseVector3)(rep.vec, text, nullptr) >= 0 &&
                   MK(mk, MKGetVectorDoubleCoordinates3)(rep.vec, values) >= 0 && finite(values, 3);
        // Runs after either element, so their order in the document does not matter: if the
        // components come first, the segment is made with the old origin and made again once the
        // new one is read.
        if (read) MK(mk, MKGetSegmentByPointAndVector3)(rep.pt, rep.vec, rep.line, rep.subset);
        return read;
    }

    static bool homogeneous(sDEObject* object, Rep& rep, double c[4]) {
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        if (mk == nullptr || !isDefined(object) || MK(mk, MKGetVectorDoubleCoordinates3)(rep.vec, c) < 0)
            return false;
        // A vector has only three components; the 1 completes them to the four homogeneous
        // coordinates that are expected here. Components (2, 0, -1) come out as (2, 0, -1, 1).
        c[3] = 1.0;
        return true;
    }

    // The arrow; nothing when the origin is outside the view box.
    static int render(const MKFunctionTable* mk, sDEObject* object, Rep& rep, const DEGraphicDevice& dev) {
        if (!isDefined(object)) return 0;
        return drawVectorArrow(mk, rep.pt, rep.vec, dev);
    }

    static int applyTransfo(const MKFunctionTable* mk, sMKTransfo3* transfo, Rep& source, Rep& destination) {
        // Type and subset are taken over as they are; only the point, vector and line are mapped.
        // The subset then describes the same part of the image line.
        destination.type = source.type;
        const bool written = MK(mk, MKGetPointImage3)(transfo, source.pt, destination.pt) >= 0 &&
                             MK(mk, MKGetVectorImage3)(transfo, source.vec, destination.vec) >= 0 &&
                             MK(mk, MKGetLineImage3)(transfo, source.line, destination.line) >= 0 &&
                             MK(mk, MKCopyLineSubset3)(source.subset, destination.subset) >= 0;
        return G3_FAILS(written) ? -1 : 1;
    }

    // Incidence of a free vector: its segment on a plane or a line, or the
    // same components as another vector wherever its origin lies.
    static int doesBelongTo(sDEObject* object, Rep& rep, sDEObject* carrier) {
        // A constructed vector leaves the question to its relation, which can answer from its
        // inputs. The numeric tests below are thus reached only by vectors without a controlling
        // relation.
        if (sDEObject* relation = DEGetControllingRelation(object))
            return DEProcessMessage(relation, DE_ID_DOES_BELONG_TO, carrier);
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        if (G3_FAILS(mk != 0)) return -1;
        const int s = carrierIncidence(carrier, rep.line, MK(mk, MKIsLineOnPlane3), MK(mk, MKAreLinesEqual3));
        // Any answer but kOtherCarrier is final, errors included. Only a carrier that the line and
        // plane tests do not cover goes on to the comparison with another vector.
        if (s != kOtherCarrier) return s;
        if (DEGetClass(carrier) != DE_ID_VECTOR3) return 0;
        DEVector3Info other{};
        if (DEProcessMessage(carrier, DE_ID_GET_VECTOR3_INFO, &other) < 0) return -1;
        return sameComponents(mk, rep.vec, other.vec);
    }
    static int sameComponents(const MKFunctionTable* mk, sMKVector3* a, sMKVector3* b) {
        double u[3], v[3];
        if (MK(mk, MKGetVectorDoubleCoordinates3)(a, u) < 0 ||
            MK(mk, MKGetVectorDoubleCoordinates3)(b, v) < 0)
            return -1;
        // Scaling by the larger norm makes the tolerance relative. For vectors of length 5 each
        // component may differ by about 9.1e-12. Two zero vectors give a tolerance of 0 and still
        // match, as their differences are 0 too.
        const double norm = std::max(std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]),
                                     std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
        // Written as a negated "<=" so that a NaN counts as a difference; a plain ">" would be
        // false for NaN and let it pass as equal.
        for (int i = 0; i < 3; ++i)
            if (!(std::fabs(u[i] - v[i]) <= kSameVectorShare * norm)) return 0;
        return 1;
    }

    static int length(const MKFunctionTable* mk, Rep& rep, DEComputeLength3Info* acl) {
        if (G3_FAILS(acl != 0) || acl->length == nullptr) return -1;
        // A zero vector has no direction to fix a line, so its length is written directly instead
        // of being measured on the segment.
        if (rep.type == DE_SUBLINE3_NULL_VECTOR) {
            const int s = MK(mk, MKSetRealDoubleValue)(0.0, acl->length);
            return s < 0 ? s : 1;
        }
        return MK(mk, MKGetLengthOfSubline3)(rep.line, rep.subset, acl->length);
    }

    // The ratio of the two vectors' lengths; 0 when one is zero.
    static int dilationFactor(const MKFunctionTable* mk, Rep& rep, DEGetDilationFactorInfo* gdf) {
        if (G3_FAILS(gdf != 0)) return -1;
        DEVector3Info other{};
        // Requires exactly 1, so an object that does not answer the info message is refused before
        // its empty info could be used.
        if (DEProcessMessage(gdf->other, DE_ID_GET_VECTOR3_INFO, &other) != 1) return -1;
        return segmentLengthRatio(mk, rep, other, gdf->factor);
    }

    static int barycenter(const MKFunctionTable* mk, Rep& rep, sDEObject* target) {
        sMKPoint3* point = nullptr;
        if (DEIsA(target, DE_ID_POINT3) != 1 || DEProcessMessage(target, DE_ID_GET_MK_HANDLE, &point) != 1 ||
            point == nullptr)
            return -1;
        // Reports the origin, not the middle of the arrow: a vector (2, 0, 0) placed at (1, 1, 1)
        // gives (1, 1, 1). The result is written into the target's own kernel point.
        return MK(mk, MKCopyPoint3)(rep.pt, point) >= 0 ? 1 : -1;
    }

    // Returns true when the message was dealt with, with the result in answer, and false to leave
    // it to the class. The shared coordinate and distance handlers come first, so a message they
    // accept never reaches the switch.
    static bool handle(sDEObject* object, Rep* rep, int message, void* argument, int& answer) {
        if (CoordinateMessages<Vector3Kind>::handle(object, rep, message, argument, answer)) return true;
        if (answerLineLikeDistance(object, message, argument, answer)) return true;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        switch (message) {
            case DE_ID_GET_VECTOR3_INFO:
                // The info carries the rep's own handles, and constructions such as the vector by
                // two points write their results through them.
                return answerInfo(argument, *rep, answer);
            // The kernel's segment answers, as the vector constructions map
            // them: 1 (a zero vector) is stored as 6, 2 as 5.
            case DE_ID_SET_VECTOR3_TYPE: {
                if (G3_FAILS(argument != 0)) return answerFailed(answer);
                const int type = *static_cast<const int*>(argument);
                // Values other than 1 and 2 pass unchanged, so sending a type that is already
                // mapped does no harm: 6 stays 6.
                rep->type = type == 1 ? DE_SUBLINE3_NULL_VECTOR : type == 2 ? DE_SUBLINE3_VECTOR : type;
                answer = 1;
                return true;
            }
            case DE_ID_GET_SUBLINE3_INFO: {
                auto* info = static_cast<DESubline3Info*>(argument);
                if (G3_FAILS(info != 0)) return answerFailed(answer);
                // These are borrowed handles, valid only as long as this object keeps them. A
                // vector reports no vertices, so readers must take its extent from line and
                // subset.
                info->line = rep->line;
                info->subset = rep->subset;
                info->type = rep->type;
                info->vertexCount = 0;
                info->vertices = nullptr;
                answer = 1;
                return true;
            }
            case DE_ID_DOES_BELONG_TO:
                answer = doesBelongTo(object, *rep, static_cast<sDEObject*>(argument));
                return true;
            case DE_ID_COMPUTE_LENGTH3:
                // The kernel is tested only in the cases that need it, so type and info messages
                // are still answered without one.
                if (G3_FAILS(mk != 0)) return answerFailed(answer);
                answer = length(mk, *rep, static_cast<DEComputeLength3Info*>(argument));
                return true;
            case DE_ID_GET_DILATION_FACTOR:
                if (G3_FAILS(mk != 0)) return answerFailed(answer);
                answer = dilationFactor(mk, *rep, static_cast<DEGetDilationFactorInfo*>(argument));
                return true;
            case DE_ID_GET_BARYCENTER:
                if (G3_FAILS(mk != 0)) return answerFailed(answer);
                answer = barycenter(mk, *rep, static_cast<sDEObject*>(argument));
                return true;
            // These queries say only that a vector supports the operation; they answer 1 for an
            // undefined vector too, as the defined state is not consulted.
            case DE_ID_QUERY_LENGTH3_TARGET:
            case DE_ID_QUERY_GET_BARYCENTER:
            case DE_ID_QUERY_DEFINE_DILATION_FACTOR:
                answer = 1;
                return true;
            case DE_ID_QUERY_TRACE3_SOURCE:
                return answerTraceSource(object, answer);
            case DE_ID_CREATE_IMPLICIT_OBJECTS:
                return answerImplicit(
                    implicit::forVector(object, static_cast<DECreateImplicitObjects*>(argument)), answer);
            default:
                return false;
        }
    }
};

}  // namespace

bool register_vector3() {
    return Vector3Kind::Class::registerClass();
}

}  // namespace de
