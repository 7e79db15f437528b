// subplane3: a region of a plane (a half-plane, a sector, a triangle, a
// convex or general polygon, a regular polygon p/q), always built by a
// construction and recomputed after loading.
#include <ovxbase/DEValues.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "Geometry3Classes.h"
#include "ImplicitObjects.h"
#include "ValueDrawing.h"
#include "ValueKind.h"

namespace de {

namespace {

// Keeps a region as two kernel handles, a plane and a subset of it, with a type and a symbol p/q
// that is 0/0 when the region has none. The hooks given to ValueKindClass create, copy, transform
// and draw this record, and handle answers measures and queries from it. Vertices are not stored:
// barycenter and dilationFactor ask the kernel for them each time and free their points
// afterwards. The polygon types form one unbroken range from triangle to polygon, and the range
// test here depends on that order.
bool isPolygon(int type) {
    return type >= DE_SUBPLANE3_TRIANGLE && type <= DE_SUBPLANE3_POLYGON;
}

// Sixteen characters hold any 32-bit int, the longest being the 11 of -2147483648. to_chars writes
// no terminating zero, so the end of the text comes from written.ptr.
std::u16string decimalText(int value) {
    char buffer[16];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::u16string(buffer, written.ptr);
}

// The record of a region, read by every recomputation of its construction.
// The data block ends right before the object, on a line boundary, and the
// base classes' data take its first 48 bytes: the lead puts the 32-byte
// record wholly in the block's second line (the one next to the object)
// instead of across two lines; the block keeps its two lines.
struct Subplane3Lead {
    // 48 + 16 = 64, so the record starts with the second 64-byte line. Without these bytes it
    // would run from 48 to 80 and cross the boundary.
    unsigned char unused[16];
};
// The lead must stay the first base, as bases are laid out in this order. Deriving from
// DESubplane3Info also lets the record be passed wherever the plain info is expected.
struct Subplane3Record : Subplane3Lead, DESubplane3Info {};

struct Subplane3Kind {
    using Rep = Subplane3Record;
    static constexpr int kClassId = DE_ID_SUBPLANE3;
    static constexpr unsigned kMask = 0x293BF;
    static constexpr int kDimension = 3;
    static constexpr int kLabelClass = DE_ID_LABEL_OF_SUBPLANE3;
    static constexpr const DEWChar* kCoordinatesFacet = nullptr;
    static constexpr std::array<int, 0> kValueElements{};

    using Class = ValueKindClass<Subplane3Kind>;

    // Bit names of allowed_subtypes, bit i for type i.
    static constexpr std::array<const DEWChar*, 7> kSubtypeNames{
        u"undefined",      u"half_plane",      u"sector", u"triangle",
        u"convex_polygon", u"general_polygon", u"general"};
    static int subtypeOf(const Rep& rep) { return rep.type; }
    // A regular polygon p/q reads "p/q_rgon3".
    static std::u16string typeFacet(const Rep& rep) {
        // The symbol is looked at before the type: p = 5 and q = 2 read "5/2_rgon3" whatever the
        // type says.
        if (rep.regularP >= 1)
            return decimalText(rep.regularP) + u"/" + decimalText(rep.regularQ) + u"_rgon3";
        // Indexed by type, so the order must follow the type values; type 3 gives "triangle3".
        static const DEWChar* const kFacets[] = {u"subplane3", u"half_plane3",     u"sector3",
                                                 u"triangle3", u"convex_polygon3", u"polygon3",
                                                 u"subplane3"};
        // The range test keeps an unexpected type from reading outside the table.
        return rep.type >= 0 && rep.type <= DE_SUBPLANE3_GENERAL ? kFacets[rep.type] : u"subplane3";
    }

    static bool create(const MKFunctionTable* mk, Rep& rep) {
        // The region counts as general until a construction sets its type.
        rep.type = DE_SUBPLANE3_GENERAL;
        rep.plane = MK(mk, MKCreatePlane3)();
        if (G3_FAILS(rep.plane != 0)) return false;
        rep.subset = MK(mk, MKCreatePlaneSubset3)();
        return !G3_FAILS(rep.subset != 0);
    }
    static bool destroy(const MKFunctionTable* mk, Rep& rep) {
        bool ok = true;
        // The call comes before ok in the && so that a failure on one handle does not stop the
        // other from being destroyed.
        if (rep.plane != nullptr) ok = MK(mk, MKDestroyPlane3)(rep.plane) >= 0 && ok;
        if (rep.subset != nullptr) ok = MK(mk, MKDestroyPlaneSubset3)(rep.subset) >= 0 && ok;
        rep.plane = nullptr;
        rep.subset = nullptr;
        return ok;
    }
    // The copy keeps its own allowed subtypes.
    static bool copy(const MKFunctionTable* mk, const Rep& source, Rep& destination) {
        if (MK(mk, MKCopyPlane3)(source.plane, destination.plane) < 0 ||
            MK(mk, MKCopyPlaneSubset3)(source.subset, destination.subset) < 0)
            return false;
        // The fields are copied one by one on purpose: assigning the whole record would overwrite
        // the destination's handles with the source's, and both records would then destroy the
        // same kernel objects.
        destination.type = source.type;
        destination.regularP = source.regularP;
        destination.regularQ = source.regularQ;
        return true;
    }

    static int render(const MKFunctionTable* mk, sDEObject* object, Rep& rep, const DEGraphicDevice& dev) {
        if (!isDefined(object)) return 0;
        sMKPlaneSubset3* scratch = nullptr;
        const int drawn = drawPlaneRegion(mk, rep.plane, rep.subset, rep.type, dev, scratch);
        // Freed here whether or not the drawing succeeded.
        if (scratch != nullptr) MK(mk, MKDestroyPlaneSubset3)(scratch);
        return drawn;
    }

    static int applyTransfo(const MKFunctionTable* mk, sMKTransfo3* transfo, Rep& source, Rep& destination) {
        const int status = MK(mk, MKGetPlaneImage3)(transfo, source.plane, destination.plane);
        if (G3_FAILS(status >= 0)) return -1;
        // The subset is copied as it is and only the plane is transformed; type and symbol follow
        // unchanged, so the image stays the same kind of region.
        const int status2 = MK(mk, MKCopyPlaneSubset3)(source.subset, destination.subset);
        if (G3_FAILS(status2 >= 0)) return -1;
        destination.type = source.type;
        destination.regularP = source.regularP;
        destination.regularQ = source.regularQ;
        return status;
    }

    // The polygon's vertices into new kernel points (empty on a failure).
    static std::vector<sMKPoint3*> vertices(const MKFunctionTable* mk, Rep& rep) {
        int n = 0;
        std::vector<sMKPoint3*> points;
        if (MK(mk, MKGetNumberOfSubplaneVertices3)(rep.plane, rep.subset, &n) != 1 || n <= 0) return points;
        // All points are created before any is checked; a failed creation leaves a null in the
        // list, which release skips.
        for (int i = 0; i < n; ++i) points.push_back(MK(mk, MKCreatePoint3)());
        bool made = true;
        for (sMKPoint3* p : points) made = made && p != nullptr;
        // made is tested first, so the kernel is not given a list with a null in it.
        if (!made ||
            MK(mk, MKGetCoordinatesOfSubplaneVertices3)(n, rep.plane, rep.subset, points.data()) <= 0) {
            // The vector holds plain pointers, and clear alone would leak the points.
            release(mk, points);
            points.clear();
        }
        // The caller owns these points and must pass them to release.
        return points;
    }
    // The vector keeps its pointers, which are dangling after this call; the caller must clear it
    // or let it go.
    static void release(const MKFunctionTable* mk, std::vector<sMKPoint3*>& points) {
        for (sMKPoint3* p : points)
            if (p != nullptr) MK(mk, MKDestroyPoint3)(p);
    }

    // The mean of the polygon's vertices.
    static int barycenter(const MKFunctionTable* mk, Rep& rep, sDEObject* target) {
        sMKPoint3* handle = nullptr;
        // The handle is fetched only to prove that the target has a kernel point; the mean is
        // written through the target itself. A bad target gives -1 even for a region that has no
        // barycenter.
        if (DEIsA(target, DE_ID_POINT3) != 1 || DEProcessMessage(target, DE_ID_GET_MK_HANDLE, &handle) != 1)
            return -1;
        if (!isPolygon(rep.type)) return 0;
        std::vector<sMKPoint3*> points = vertices(mk, rep);
        // This is the mean of the corners, not the centre of the area. A square from (0, 0) to (2,
        // 2) with a fifth vertex at (1, 0) gives (1, 0.8), not (1, 1).
        const int answer =
            points.empty() ? -1 : meanOfPoints(mk, static_cast<int>(points.size()), points.data(), target);
        release(mk, points);
        return answer;
    }

    // Two regular polygons of one symbol: the ratio of their sides.
    static int dilationFactor(const MKFunctionTable* mk, Rep& rep, DEGetDilationFactorInfo* gdf) {
        if (G3_FAILS(gdf != 0)) return -1;
        if (rep.regularP == 0 && rep.regularQ == 0) return 0;
        DESubplane3Info other{};
        if (DEProcessMessage(gdf->other, DE_ID_GET_SUBPLANE3_INFO, &other) != 1) return -1;
        // Regular polygons are surely similar only when their symbols agree, so 5/1 against 5/2
        // has no ratio and answers 0.
        if (other.regularP != rep.regularP || other.regularQ != rep.regularQ) return 0;
        // One side is enough for similar polygons. The callback fetches the first two vertices of
        // this region for i = 0 and of the other one for i = 1.
        return firstSideRatio(
            mk,
            [&](int i, sMKPoint3** two) {
                const DESubplane3Info& region = i == 0 ? rep : other;
                return MK(mk, MKGetCoordinatesOfSubplaneVertices3)(2, region.plane, region.subset, two) == 1;
            },
            gdf->factor);
    }

    // A half-plane has no finite area or perimeter, so only polygons pass; a symbol is accepted
    // whatever the type.
    static bool measured(const Rep& rep) { return rep.regularP >= 1 || isPolygon(rep.type); }

    static bool handle(sDEObject* object, Rep* rep, int message, void* argument, int& answer) {
        if (SubtypeMessages<Subplane3Kind>::handle(rep, message, argument, answer)) return true;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        switch (message) {
            case DE_ID_GET_SUBPLANE3_INFO:
                // Naming the base type hands out the plain info without the lead bytes.
                return answerInfo<DESubplane3Info>(argument, *rep, answer);
            // The type and the symbol only.
            case DE_ID_SET_SUBPLANE3_INFO:
                return answerSetInfo<DESubplane3Info>(argument, answer, [rep](const DESubplane3Info& info) {
                    rep->type = info.type;
                    rep->regularP = info.regularP;
                    rep->regularQ = info.regularQ;
                });
            case DE_ID_COMPUTE_AREA3: {
                auto* aca = static_cast<DEComputeArea3Info*>(argument);
                if (G3_FAILS(aca != 0) || G3_FAILS(mk != 0)) return answerFailed(answer);
                // A missing place for the result is a failure, and the kernel is not called.
                answer = aca->area != nullptr
                             ? MK(mk, MKGetAreaOfSubplane3)(rep->plane, rep->subset, aca->computationMethod,
                                                            aca->area)
                             : -1;
                return true;
            }
            case DE_ID_COMPUTE_LENGTH3: {
                auto* acl = static_cast<DEComputeLength3Info*>(argument);
                if (G3_FAILS(acl != 0) || G3_FAILS(mk != 0)) return answerFailed(answer);
                answer = acl->length != nullptr
                             ? MK(mk, MKGetLengthOfSubplane3)(rep->plane, rep->subset, acl->length)
                             : -1;
                return true;
            }
            case DE_ID_QUERY_AREA3_TARGET:
                answer = measured(*rep) ? 1 : 0;
                return true;
            case DE_ID_QUERY_LENGTH3_TARGET:
                answer = measured(*rep) ? 1 : 0;
                // The stream is optional; a caller that passes one gets the word for this kind of
                // length, and only when the region can be measured.
                if (answer == 1 && argument != nullptr)
                    writeToOutStream(static_cast<sDEOutStream*>(argument), u"perimeter");
                return true;
            case DE_ID_GET_BARYCENTER:
                if (G3_FAILS(mk != 0)) return answerFailed(answer);
                answer = barycenter(mk, *rep, static_cast<sDEObject*>(argument));
                return true;
            case DE_ID_QUERY_GET_BARYCENTER:
                // Agrees with barycenter, which answers 0 for the other types.
                answer = isPolygon(rep->type) ? 1 : 0;
                return true;
            case DE_ID_GET_DILATION_FACTOR:
                if (G3_FAILS(mk != 0)) return answerFailed(answer);
                answer = dilationFactor(mk, *rep, static_cast<DEGetDilationFactorInfo*>(argument));
                return true;
            case DE_ID_QUERY_DEFINE_DILATION_FACTOR:
                // The opposite of the 0/0 test in dilationFactor; the two must change together.
                answer = rep->regularP != 0 || rep->regularQ != 0 ? 1 : 0;
                return true;
            case DE_ID_QUERY_TRACE3_SOURCE:
                return answerTraceSource(object, answer);
            case DE_ID_CREATE_IMPLICIT_OBJECTS:
                return answerImplicit(
                    implicit::forSubplane(object, static_cast<DECreateImplicitObjects*>(argument)), answer);
            default:
                return false;
        }
    }
};

}  // namespace

// Subplane3Kind is local to its file, so this call is how the class is made known elsewhere.
bool register_subplane3() {
    return Subplane3Kind::Class::registerClass();
}

}  // namespace de
