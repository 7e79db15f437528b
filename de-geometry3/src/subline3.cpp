// subline3: the value of a part of a line: a segment, a ray, or the
// degenerate segment whose end points coincide.
#include <ovxbase/DEGraphicObject.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEValueText.h>
#include <ovxinterface/DEPicking.h>

#include <string>

#include "Geometry3Classes.h"
#include "ImplicitObjects.h"
#include "ValueDrawing.h"
#include "ValueKind.h"

namespace de {

namespace {

// Keeps a part of a line as two kernel handles, the line and the subset of it, next to a type and
// an array of vertices. ValueKindClass takes these static functions as its hooks: create makes the
// handles, and copy, readValue and applyTransfo later write into them instead of replacing them.
// The type decides which answers exist, so the query messages in handle test the same types as the
// functions that do the work. Across the hooks a negative answer is a failure and 0 means that the
// request does not apply.
struct Subline3Kind {
    using Rep = DESubline3Info;
    static constexpr int kClassId = DE_ID_SUBLINE3;
    static constexpr unsigned kMask = 0x1903F;
    static constexpr int kDimension = 2;
    static constexpr int kLabelClass = DE_ID_LABEL_OF_SUBLINE3;
    static constexpr const DEWChar* kCoordinatesFacet = nullptr;

    static constexpr std::array<int, 1> kValueElements{DE_ID_VALUE};

    using Class = ValueKindClass<Subline3Kind>;

    // Bit names of allowed_subtypes, bit i for type i.
    static constexpr std::array<const DEWChar*, 7> kSubtypeNames{
        u"undefined", u"point", u"segment", u"ray", u"general", u"vector", u"null-vector"};
    static int subtypeOf(const Rep& rep) { return rep.type; }
    // A degenerate segment still reads "segment3", so its name does not change at the moment its
    // end points meet.
    static const DEWChar* typeFacet(const Rep& rep) {
        switch (rep.type) {
            case DE_SUBLINE3_POINT:
            case DE_SUBLINE3_SEGMENT:
                return u"segment3";
            case DE_SUBLINE3_RAY:
                return u"ray3";
            default:
                return u"subline3";
        }
    }

    // When the subset cannot be made, rep.line stays set; destroy tests each handle for null and
    // so can take a half-made record.
    static bool create(const MKFunctionTable* mk, Rep& rep) {
        rep.line = MK(mk, MKCreateLine3)();
        if (G3_FAILS(rep.line != 0)) return false;
        rep.subset = MK(mk, MKCreateLineSubset3)();
        return !G3_FAILS(rep.subset != 0);
    }
    static bool destroy(const MKFunctionTable* mk, Rep& rep) {
        bool ok = true;
        if (rep.line != nullptr) ok = MK(mk, MKDestroyLine3)(rep.line) >= 0 && ok;
        // The kernel call stands to the left of && so that it runs even when destroying the line
        // has failed; with ok first, the subset would be skipped and leak.
        if (rep.subset != nullptr) ok = MK(mk, MKDestroyLineSubset3)(rep.subset) >= 0 && ok;
        // Null handles make a second call skip both kernel objects.
        rep.line = nullptr;
        rep.subset = nullptr;
        clearVertexArray(mk, rep.vertexCount, rep.vertices);
        return ok;
    }
    static bool copy(const MKFunctionTable* mk, const Rep& source, Rep& destination) {
        // Both handles of the destination must exist already, as the kernel writes into them. If
        // the second copy fails, the line is already the new one while the type and the vertices
        // are still the old ones.
        if (MK(mk, MKCopyLine3)(source.line, destination.line) < 0 ||
            MK(mk, MKCopyLineSubset3)(source.subset, destination.subset) < 0)
            return false;
        destination.type = source.type;
        return copyVertexArray(mk, destination.vertexCount, destination.vertices, source.vertexCount,
                               source.vertices);
    }

    // Only a proper segment stores its value: its two end points.
    static bool writesValue(const Rep& rep) {
        // The count is tested as well as the type because writeValue reads vertices 0 and 1
        // without a check of its own.
        return rep.type == DE_SUBLINE3_SEGMENT && rep.vertexCount == 2;
    }
    // Both points go into one string, first end point first; readValue relies on this order.
    static bool writeValue(const MKFunctionTable* mk, const Rep& rep, int, WideString& text) {
        return appendPointValueText(mk, rep.vertices[0], text) &&
               appendPointValueText(mk, rep.vertices[1], text);
    }
    // Builds the segment from its two points and stores the kernel's positive answer directly as
    // the type. An answer of 0 or less, or a text that does not parse, leaves the type and the
    // vertices as they were.
    static bool readValue(const MKFunctionTable* mk, Rep& rep, int, const DEWChar* text) {
        sMKPoint3* p1 = MK(mk, MKCreatePoint3)();
        sMKPoint3* p2 = MK(mk, MKCreatePoint3)();
        bool ok = false;
        if (!G3_FAILS(p1 != 0 && p2 != 0)) {
            const DEWChar* end = text;
            // Starting from -1 sends a parse failure down the same path as a kernel failure.
            int s = -1;
            // The first parse moves end to where its point stops, and the second one starts there;
            // && keeps it from running on a null or unset position.
            if (MK(mk, MKParsePoint3)(p1, text, &end) >= 0 && end != nullptr &&
                MK(mk, MKParsePoint3)(p2, end, nullptr) >= 0)
                s = MK(mk, MKGetSegmentByTwoPoints3)(p1, p2, rep.line, rep.subset);
            if (s > 0) {
                sMKPoint3* const parsed[2] = {p1, p2};
                // p1 and p2 are destroyed just below, so the record must not keep these two
                // pointers.
                ok = copyVertexArray(mk, rep.vertexCount, rep.vertices, 2, parsed);
                rep.type = s;
            }
        }
        // Reached on success and failure alike; each point is tested by itself because either
        // creation may have failed.
        if (p1 != nullptr) MK(mk, MKDestroyPoint3)(p1);
        if (p2 != nullptr) MK(mk, MKDestroyPoint3)(p2);
        return ok;
    }

    static int render(const MKFunctionTable* mk, sDEObject* object, Rep& rep, const DEGraphicDevice& dev) {
        // 0 means nothing to draw, which is no error; a degenerate segment draws neither a line
        // nor its vertices.
        if (!isDefined(object) || rep.type == DE_SUBLINE3_POINT) return 0;
        sMKLineSubset3* scratch = nullptr;
        const int drawn = drawClippedLine(mk, rep.subset, rep.line, dev, scratch);
        // drawClippedLine may hand back a subset through scratch. It is destroyed before the
        // result is tested, so a failed drawing does not leak it.
        if (scratch != nullptr) MK(mk, MKDestroyLineSubset3)(scratch);
        if (drawn < 0) return -1;
        return drawVisibleVertices(mk, rep.vertexCount, rep.vertices, dev);
    }

    static int applyTransfo(const MKFunctionTable* mk, sMKTransfo3* transfo, Rep& source, Rep& destination) {
        // Only the line and the vertices go through the transformation. The subset is copied
        // unchanged, so it has to denote the matching part of the image line.
        const int status = MK(mk, MKGetLineImage3)(transfo, source.line, destination.line);
        if (G3_FAILS(status >= 0)) return -1;
        const int status2 = MK(mk, MKCopyLineSubset3)(source.subset, destination.subset);
        if (G3_FAILS(status2 >= 0)) return -1;
        destination.type = source.type;
        // The array must have the source's size before the loop writes the images into its points.
        if (!resizeVertexArray(mk, destination.vertexCount, destination.vertices, source.vertexCount))
            return -1;
        for (int i = 0; i < source.vertexCount; ++i)
            if (MK(mk, MKGetPointImage3)(transfo, source.vertices[i], destination.vertices[i]) < 0) return -1;
        return status;
    }

    // Length of a subline: 0 for a degenerate segment.
    static int length(const MKFunctionTable* mk, Rep& rep, sMKReal* real) {
        if (rep.type == DE_SUBLINE3_POINT) {
            const int s = MK(mk, MKSetRealDoubleValue)(0.0, real);
            // Any answer of the setter that is not negative becomes 1, so the caller sees a
            // computed length.
            return s < 0 ? s : 1;
        }
        return MK(mk, MKGetLengthOfSubline3)(rep.line, rep.subset, real);
    }

    // The ratio of two segments' lengths.
    static int dilationFactor(const MKFunctionTable* mk, Rep& rep, DEGetDilationFactorInfo* gdf) {
        if (G3_FAILS(gdf != 0)) return -1;
        if (rep.type != DE_SUBLINE3_SEGMENT) return 0;
        DESubline3Info other{};
        // The other object fills this zeroed record itself; an object that does not answer with 1
        // cannot be compared, which is a failure and not a 0.
        if (DEProcessMessage(gdf->other, DE_ID_GET_SUBLINE3_INFO, &other) != 1) return -1;
        return segmentLengthRatio(mk, rep, other, gdf->factor);
    }

    // True means that answer is set and the message is finished; false hands it back to the
    // caller. The shared subtype and distance handlers come first, so the switch sees only what
    // they left.
    static bool handle(sDEObject* object, Rep* rep, int message, void* argument, int& answer) {
        if (SubtypeMessages<Subline3Kind>::handle(rep, message, argument, answer)) return true;
        if (answerLineLikeDistance(object, message, argument, answer)) return true;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        switch (message) {
            case DE_ID_GET_SUBLINE3_INFO:
                return answerInfo(argument, *rep, answer);
            // Takes the type and the vertices; the line and subset handles in the argument are
            // ignored, and the record keeps its own.
            case DE_ID_SET_SUBLINE3_INFO: {
                auto* info = static_cast<DESubline3Info*>(argument);
                if (G3_FAILS(info != 0) || G3_FAILS(mk != 0)) return answerFailed(answer);
                rep->type = info->type;
                answer =
                    copyVertexArray(mk, rep->vertexCount, rep->vertices, info->vertexCount, info->vertices)
                        ? 1
                        : -1;
                return true;
            }
            case DE_ID_COMPUTE_LENGTH3: {
                auto* acl = static_cast<DEComputeLength3Info*>(argument);
                if (G3_FAILS(acl != 0) || G3_FAILS(mk != 0)) return answerFailed(answer);
                answer = acl->length != nullptr ? length(mk, *rep, acl->length) : -1;
                return true;
            }
            case DE_ID_QUERY_LENGTH3_TARGET:
            case DE_ID_QUERY_GET_BARYCENTER:
                // A ray has no finite length and no middle, so both queries refuse it.
                answer = rep->type == DE_SUBLINE3_POINT || rep->type == DE_SUBLINE3_SEGMENT;
                return true;
            case DE_ID_GET_BARYCENTER: {
                sMKPoint3* point = nullptr;
                auto* target = static_cast<sDEObject*>(argument);
                // The result is written into the target's own kernel point, so the target must be
                // a point3 that gives out its handle.
                if (mk == nullptr || DEIsA(target, DE_ID_POINT3) != 1 ||
                    DEProcessMessage(target, DE_ID_GET_MK_HANDLE, &point) != 1) {
                    answer = -1;
                    return true;
                }
                // A degenerate segment is its own barycenter, so its first vertex is enough. A
                // segment takes the midpoint: (0, 0, 0) and (2, 4, 0) give (1, 2, 0).
                if (rep->type == DE_SUBLINE3_POINT && rep->vertexCount >= 1)
                    answer = MK(mk, MKCopyPoint3)(rep->vertices[0], point) < 0 ? -1 : 1;
                else if (rep->type == DE_SUBLINE3_SEGMENT && rep->vertexCount >= 2) {
                    const int s = MK(mk, MKGetMiddleOfTwoPoints3)(rep->vertices[0], rep->vertices[1], point);
                    answer = s < 0 ? -1 : s;
                } else
                    answer = 0;
                return true;
            }
            case DE_ID_GET_DILATION_FACTOR:
                if (G3_FAILS(mk != 0)) return answerFailed(answer);
                answer = dilationFactor(mk, *rep, static_cast<DEGetDilationFactorInfo*>(argument));
                return true;
            case DE_ID_CREATE_IMPLICIT_OBJECTS:
                return answerImplicit(
                    implicit::forSubline(object, static_cast<DECreateImplicitObjects*>(argument)), answer);
            case DE_ID_QUERY_DEFINE_DILATION_FACTOR:
                // The same test as in dilationFactor, so an object that says yes here does not
                // answer 0 there for its type.
                answer = rep->type == DE_SUBLINE3_SEGMENT;
                return true;
            case DE_ID_QUERY_TRACE3_SOURCE:
                // A segment that no relation controls is refused, whatever its type.
                answer = DEGetControllingRelation(object) != nullptr && rep->type == DE_SUBLINE3_SEGMENT;
                return true;
            default:
                return false;
        }
    }
};

}  // namespace

// The kind struct sits in the unnamed namespace, so other files register the class through this
// function.
bool register_subline3() {
    return Subline3Kind::Class::registerClass();
}

}  // namespace de
