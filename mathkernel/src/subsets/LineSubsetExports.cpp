// Exported functions of curve subsets: create, destroy, copy, fill, clip,
// draw, parameters in subsets, and the segment and ray constructions.
#include <ovxmk/MKSubsets.h>

#include <algorithm>

#include "algebra/Vectors.h"
#include "linear/Atlases.h"
#include "linear/ExportSupport.h"
#include "linear/Line2.h"
#include "linear/Line3.h"
#include "linear/Parameters.h"
#include "linear/Points.h"
#include "subsets/CurveSubset.h"
#include "subsets/LineParameterMaps.h"
#include "subsets/SegmentConstructions.h"
#include "transformations/ProjectiveTransformation2.h"
#include "transformations/ProjectiveTransformation3.h"

using namespace mk;
using mk::LinearAlgebra::Vector3;
using mk::LinearSystems::Line2;
using mk::LinearSystems::Line3;
using mk::LinearSystems::Point3;
using mk::LinearSystems::PointOnLineRep;
using mk::ProjectiveTransformations::ProjectiveTransformation2;
using mk::ProjectiveTransformations::ProjectiveTransformation3;

namespace {

// Containment and projection share this tolerance, so both judge an interval's boundary alike.
constexpr int kBits = kExportBits;

// A new subset of an atlas: the whole curve; null before the library has
// built its atlases or when memory runs out.
template <class Handle>
Handle* createSubset(const CurveTopology* atlas) noexcept {
    // Checked up front because the chart trees of a subset are laid out from its atlas.
    if (atlas == nullptr) return nullptr;
    // The handle type is only a label for the caller: behind all four kinds stands the same
    // CurveSubset.
    return created<Handle, CurveSubset>(atlas);
}

// Undoes every earlier clip or construction by making each chart one inside leaf. The answer is 0
// on success, unlike the predicates below, where 0 means no.
template <class Handle>
int fillSubset(Handle* subset) {
    return guarded([&] {
        checked<CurveSubset>(subset).fill(true);
        return 0;
    });
}

}  // namespace

// ---- Create, destroy, copy, fill ----

MK_API sMKLineSubset2* MKCreateLineSubset2() {
    // The subset is tied to the atlas of lines, not to one line. Which points it holds depends on
    // the line passed along with it later.
    return createSubset<sMKLineSubset2>(lineTopology());
}
MK_API sMKLineSubset3* MKCreateLineSubset3() {
    // Plane and space lines share one atlas, as their charts depend on two weights and not on the
    // dimension.
    return createSubset<sMKLineSubset3>(lineTopology());
}
MK_API sMKConicSubset2* MKCreateConicSubset2() {
    // Conics have an atlas of their own, so their chart numbers and parameters can't be mixed with
    // those of lines.
    return createSubset<sMKConicSubset2>(conicTopology());
}
MK_API sMKConicSubset3* MKCreateConicSubset3() {
    return createSubset<sMKConicSubset3>(conicTopology());
}

// The four destroy functions name CurveSubset because the opaque handle doesn't tell which type to
// delete.
MK_API int MKDestroyLineSubset2(sMKLineSubset2* subset) {
    return destroyValue<CurveSubset>(subset);
}
MK_API int MKDestroyLineSubset3(sMKLineSubset3* subset) {
    return destroyValue<CurveSubset>(subset);
}
MK_API int MKDestroyConicSubset2(sMKConicSubset2* subset) {
    return destroyValue<CurveSubset>(subset);
}
MK_API int MKDestroyConicSubset3(sMKConicSubset3* subset) {
    return destroyValue<CurveSubset>(subset);
}

// The destination must already exist as a created subset; copying doesn't make a new handle.
MK_API int MKCopyLineSubset2(sMKLineSubset2* source, sMKLineSubset2* destination) {
    return copyValue<CurveSubset>(source, destination);
}
MK_API int MKCopyLineSubset3(sMKLineSubset3* source, sMKLineSubset3* destination) {
    return copyValue<CurveSubset>(source, destination);
}
MK_API int MKCopyConicSubset2(sMKConicSubset2* source, sMKConicSubset2* destination) {
    return copyValue<CurveSubset>(source, destination);
}
MK_API int MKCopyConicSubset3(sMKConicSubset3* source, sMKConicSubset3* destination) {
    return copyValue<CurveSubset>(source, destination);
}

MK_API int MKSetToFullLineSubset2(sMKLineSubset2* subset) {
    return fillSubset(subset);
}
MK_API int MKSetToFullLineSubset3(sMKLineSubset3* subset) {
    return fillSubset(subset);
}
MK_API int MKSetToFullConicSubset2(sMKConicSubset2* subset) {
    return fillSubset(subset);
}
MK_API int MKSetToFullConicSubset3(sMKConicSubset3* subset) {
    return fillSubset(subset);
}

// ---- Clipping and drawing ----

MK_API int MKClipLineSubset2(sMKLineSubset2* subset, sMKLine2* line, sMKTransfo2* transfo) {
    // The subset is narrowed in place and successive clips add up. To clip against another view,
    // first fill the subset again or work on a copy, as parts removed here don't come back.
    return guarded([&] {
        CurveSubset& s = checked<CurveSubset>(subset);
        const Line2& l = checked<Line2>(line);
        const ProjectiveTransformation2& t = checked<ProjectiveTransformation2>(transfo);
        // Answers 0 even when the clipper can't settle and the subset stays whole, so the answer
        // doesn't tell whether anything was cut.
        s.clip(l, t.matrix, kBits);
        return 0;
    });
}

// As in the plane, but with the 4 x 4 matrix and three axes of the view box. The line itself is
// only read; just its subset changes.
MK_API int MKClipLineSubset3(sMKLineSubset3* subset, sMKLine3* line, sMKTransfo3* transfo) {
    return guarded([&] {
        CurveSubset& s = checked<CurveSubset>(subset);
        const Line3& l = checked<Line3>(line);
        const ProjectiveTransformation3& t = checked<ProjectiveTransformation3>(transfo);
        s.clip(l, t.matrix, kBits);
        return 0;
    });
}

MK_API int MKDiscretizeGraphicLine2(sMKLineSubset2* subset, sMKLine2* line, MKGraphicDevice* device) {
    // A null device is refused here, before the handles are looked at.
    if (device == nullptr) return -1;
    return guarded([&] {
        CurveSubset& s = checked<CurveSubset>(subset);
        const Line2& l = checked<Line2>(line);
        // One group of drawing commands goes out per inside interval, so a line split over two
        // charts arrives as separate pieces. The subset's drawing returns nothing, so the
        // callback's answers don't reach the caller.
        s.discretizeGraphic(l, device, kBits);
        return 0;
    });
}

MK_API int MKDiscretizeGraphicLine3(sMKLineSubset3* subset, sMKLine3* line, MKGraphicDevice* device) {
    // The device is a plain structure and not one of the library's objects, so it gets this test
    // instead of checked.
    if (device == nullptr) return -1;
    return guarded([&] {
        CurveSubset& s = checked<CurveSubset>(subset);
        const Line3& l = checked<Line3>(line);
        s.discretizeGraphic(l, device, kBits);
        return 0;
    });
}

// ---- Parameters in subsets ----

MK_API int MKIsParameterInLineSubset3(sMKLineParameter3* parameter, sMKLine3* line, sMKLineSubset3* subset) {
    return guarded([&] {
        const PointOnLineRep& p = checked<PointOnLineRep>(parameter);
        const Line3& l = checked<Line3>(line);
        const CurveSubset& s = checked<CurveSubset>(subset);
        const double rep[2] = {p.r0, p.r1};
        int chart = 0;
        double t = 0.0;
        // A null pair has no chart parameter and is reported as not contained, the same answer as
        // for a point outside.
        if (!lineChartFromRep(l, rep, &chart, &t, kBits)) return 0;
        // Containment 2, a boundary, counts as inside just like 1, so the end points of a segment
        // belong to it.
        return s.containsParameter(chart, t, kBits) ? 1 : 0;
    });
}

// Moves a parameter into the subset by the shortest way in space, measured between curve points
// and not between values of t, which aren't comparable across charts. The answer is 1 when the
// parameter now lies in the subset, whether or not it had to move.
MK_API int MKProjectParameterOnLineSubset3(sMKLineParameter3* parameter, sMKLineSubset3* subset,
                                           sMKLine3* line) {
    return guarded([&] {
        PointOnLineRep& p = checked<PointOnLineRep>(parameter);
        const CurveSubset& s = checked<CurveSubset>(subset);
        const Line3& l = checked<Line3>(line);
        const double rep[2] = {p.r0, p.r1};
        int chart = 0;
        double t = 0.0;
        if (!lineChartFromRep(l, rep, &chart, &t, kBits)) return 0;
        // Returning here keeps the stored pair exactly as it was; a trip through chart and back
        // would rescale and round it.
        if (s.containsParameter(chart, t, kBits)) return 1;
        // Both chart and t may change, as the nearest interval end can lie in another chart. The 3
        // asks for distances in three affine coordinates.
        if (!s.projectParameter(&chart, &t, l, kBits, 3)) return 0;
        // The new pair is built aside, so a failed conversion leaves the caller's parameter as it
        // was.
        double moved[2];
        if (!lineRepFromChart(l, chart, t, moved, kBits)) return 0;
        p.r0 = moved[0];
        p.r1 = moved[1];
        return 1;
    });
}

// ---- Segments and rays ----

MK_API int MKGetSegmentByTwoPoints3(sMKPoint3* a, sMKPoint3* b, sMKLine3* line, sMKLineSubset3* subset) {
    // Line and subset are filled together and have to be kept together: the intervals are
    // parameters over the basis of this very line, and with another line they would describe other
    // points.
    return guarded([&] {
        const Point3& p = checked<Point3>(a);
        const Point3& q = checked<Point3>(b);
        Line3& l = checked<Line3>(line);
        CurveSubset& s = checked<CurveSubset>(subset);
        // The flag false asks for the segment between the two points.
        return (segmentOrRayByTwoPoints3(p.coords, q.coords, false, l, s, kBits));
    });
}

MK_API int MKGetRayByTwoPoints3(sMKPoint3* a, sMKPoint3* b, sMKLine3* line, sMKLineSubset3* subset) {
    return guarded([&] {
        const Point3& p = checked<Point3>(a);
        const Point3& q = checked<Point3>(b);
        Line3& l = checked<Line3>(line);
        CurveSubset& s = checked<CurveSubset>(subset);
        // The flag true asks for the ray instead, with the same line and subset as outputs. The
        // order of the points matters here, as swapping them gives a different ray.
        return (segmentOrRayByTwoPoints3(p.coords, q.coords, true, l, s, kBits));
    });
}

MK_API int MKGetSegmentByPointAndVector3(sMKPoint3* point, sMKVector3* vector, sMKLine3* line,
                                         sMKLineSubset3* subset) {
    return guarded([&] {
        const Point3& p = checked<Point3>(point);
        const Vector3& v = checked<Vector3>(vector);
        Line3& l = checked<Line3>(line);
        CurveSubset& s = checked<CurveSubset>(subset);
        // The coordinates of point and vector are only read, while line and subset are handed over
        // to be written, as in the two functions above.
        return (segmentByPointAndVector3(p.coords, v.coords, l, s, kBits));
    });
}
