// label_of_plane3 and label_of_subplane3: the label of a plane or a region,
// kept at a plane parameter and, on a triangle or a convex polygon, at a
// place relative to the polygon, so that it follows its vertices. The label
// of a whole plane or a half-plane stays inside the part of the plane the
// document's surface clipping box shows.
#include <ovxde/DEIdentifiers.h>

#include "Geometry3Classes.h"
#include "LabelKind.h"

namespace de {

namespace {

// Keeps a label's place in a plane or region as two parameters, one in the plane and one relative
// to a polygon, with the anchor point derived from them. A drag enters through move, which turns
// the pick ray into parameters and schedules operate. From the region's current shape, operate
// computes the point again, and anchor passes on the point last computed. Only the two parameters
// are written and read as text, so after a read the point is stale until operate runs.
bool isPolygon(int type) {
    return type == DE_SUBPLANE3_TRIANGLE || type == DE_SUBPLANE3_CONVEX_POLYGON;
}
// These types are first clipped to the clipping box in operate. A type that is neither one of
// these nor a polygon gets only the clamp into its own subset.
bool isUnbounded(int type) {
    return type == DE_SUBPLANE3_GENERAL || type == DE_SUBPLANE3_HALF_PLANE;
}

struct PlaneLabel {
    static constexpr std::array<int, 2> kClassIds{DE_ID_LABEL_OF_PLANE3, DE_ID_LABEL_OF_SUBPLANE3};
    struct Rep {
        // The kept place for regions other than polygons. A drag sets it on polygons too, as the
        // step before the polygon parameter is found.
        sMKPlaneParameter3* anchorParameter;
        // Decides the place on a triangle or convex polygon; it is reset whenever a place is
        // settled through a subset or the box instead.
        sMKPolygonParameter3* polygonParameter;
        // Derived by operate and move. pickAlongNormal also reads its previous value, so it must
        // not be overwritten before a pick is finished.
        sMKPoint3* anchorPoint;
    };
    static constexpr std::array<int, 2> kElements{DE_ID_LABEL_ANCHOR, DE_ID_LABEL_POLY_ANCHOR};

    static bool create(const MKFunctionTable* mk, Rep& rep) {
        // The chain stops at the first failure, and handles already made stay in rep for destroy
        // to release.
        return labels::make(MK(mk, MKCreatePoint3), rep.anchorPoint) &&
               labels::make(MK(mk, MKCreatePlaneParameter3), rep.anchorParameter) &&
               labels::make(MK(mk, MKCreatePolygonParameter3), rep.polygonParameter) &&
               MK(mk, MKResetPolygonParameter3)(rep.polygonParameter) > 0;
    }
    static void destroy(const MKFunctionTable* mk, Rep& rep) {
        labels::release(MK(mk, MKDestroyPoint3), rep.anchorPoint);
        labels::release(MK(mk, MKDestroyPlaneParameter3), rep.anchorParameter);
        labels::release(MK(mk, MKDestroyPolygonParameter3), rep.polygonParameter);
        // Clears the handles so that none is left pointing at a destroyed object.
        rep = Rep{};
    }

    // Keeps the parameter of a whole plane or a half-plane inside the part
    // of it the document's surface clipping box shows: 1, 0 without that
    // box, -1 on a failure.
    static int keepVisible(const MKFunctionTable* mk, sDEObject* label, Rep& rep,
                           const DESubplane3Info& info) {
        const int id = DEGetStringIndex(u"default_surface_clipping_transfo3", 0);
        sDEObject* box = id > 0 ? DEGetMemberByID(label, id) : nullptr;
        if (box == nullptr) return 0;
        double matrix[16];
        int status = DEProcessMessage(box, DE_ID_GET_TRANSFO3_DOUBLE_VALUE, matrix);
        if (G3_FAILS(status >= 0)) return -1;
        sMKTransfo3* clipTransfo = MK(mk, MKCreateTransfo3)();
        if (G3_FAILS(clipTransfo != 0)) return -1;
        sMKPlaneSubset3* subset = MK(mk, MKCreatePlaneSubset3)();
        // The clip works on a scratch subset, so the region's own subset is never altered. The
        // projection then writes into the kept parameter itself: a label pushed inward by a
        // smaller box does not return when the box grows again.
        const bool kept =
            !G3_FAILS(subset != 0) && MK(mk, MKSetTransfoDoubleMatrix3)(matrix, clipTransfo) >= 0 &&
            (info.subset == nullptr || MK(mk, MKCopyPlaneSubset3)(info.subset, subset) >= 0) &&
            MK(mk, MKClipPlaneSubset3)(subset, info.plane, clipTransfo) >= 0 &&
            MK(mk, MKProjectParameterOnPlaneSubset3)(rep.anchorParameter, subset, info.plane) >= 0 &&
            MK(mk, MKResetPolygonParameter3)(rep.polygonParameter) > 0;
        // Reached on success and failure alike, since the chain above only sets a flag; subset may
        // still be null here.
        MK(mk, MKDestroyTransfo3)(clipTransfo);
        if (subset != nullptr) MK(mk, MKDestroyPlaneSubset3)(subset);
        return kept ? 1 : -1;
    }

    // The anchor point: on a polygon at its place relative to the polygon,
    // elsewhere at the parameter, clamped into the region without changing
    // the parameter kept.
    static int operate(sDEObject* label, Rep& rep) {
        DESubplane3Info info{};
        sDEObject* object = labels::labelled(label, true, DE_ID_GOBJECT);
        if (object == nullptr) return 0;
        const int status = DEProcessMessage(object, DE_ID_GET_SUBPLANE3_INFO, &info);
        if (G3_FAILS(status >= 0)) return -1;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        // Must come before the point is computed, because it may move the parameter used below. An
        // answer of 0, no box, is not a failure.
        if (isUnbounded(info.type) && keepVisible(mk, label, rep, info) < 0) return -1;
        if (isPolygon(info.type))
            return MK(mk, MKGetPointFromPolygonParameter3)(rep.polygonParameter, info.plane, info.subset,
                                                           rep.anchorPoint) >= 1
                       ? 1
                       : -1;
        if (info.subset == nullptr)
            return MK(mk, MKGetPointFromPlaneParameter3)(rep.anchorParameter, info.plane, rep.anchorPoint) >=
                           1
                       ? 1
                       : -1;
        // The projection overwrites its argument, so a copy is clamped. If a region shrinks past
        // the label and later grows back, the untouched parameter brings the label back to its old
        // place.
        sMKPlaneParameter3* tmpPrm = MK(mk, MKCreatePlaneParameter3)();
        if (G3_FAILS(tmpPrm != 0)) return -1;
        const bool placed = MK(mk, MKCopyPlaneParameter3)(rep.anchorParameter, tmpPrm) >= 0 &&
                            MK(mk, MKProjectParameterOnPlaneSubset3)(tmpPrm, info.subset, info.plane) >= 0 &&
                            MK(mk, MKGetPointFromPlaneParameter3)(tmpPrm, info.plane, rep.anchorPoint) >= 1 &&
                            MK(mk, MKResetPolygonParameter3)(rep.polygonParameter) > 0;
        MK(mk, MKDestroyPlaneParameter3)(tmpPrm);
        return placed ? 1 : -1;
    }

    static int anchor(sDEObject*, Rep& rep, DELabelAnchorInfo* out) {
        return labels::anchorAt(DEGetMathKernelInstance(), rep.anchorPoint, out);
    }

    // A ray that misses the plane (running parallel to it): the place of
    // the plane's line that faces the ray, reached along the plane's normal
    // from the point of that line nearest the ray. 1 when the parameter was
    // picked so.
    static int pickAlongNormal(const MKFunctionTable* mk, Rep& rep, const DESubplane3Info& info,
                               const MKPickRay& ray) {
        // Only the weight at[3] matters here: an anchor at infinity gives no plane through it to
        // work with.
        double at[4];
        if (MK(mk, MKGetPointDoubleCoordinates3)(rep.anchorPoint, at) < 0 || at[3] == 0.0) return 0;
        sMKPoint3* p = MK(mk, MKCreatePoint3)();
        sMKPoint3* q = MK(mk, MKCreatePoint3)();
        sMKLine3* rayLine = MK(mk, MKCreateLine3)();
        sMKLine3* meet = MK(mk, MKCreateLine3)();
        sMKPlane3* across = MK(mk, MKCreatePlane3)();
        sMKLineParameter3* t = MK(mk, MKCreateLineParameter3)();
        int picked = 0;
        // With the plane z = 0, the anchor at (5,0,0) and a ray from (0,3,2) along (1,0,0), across
        // is x = 5, meet is the line x = 5, z = 0, and the point on it nearest the ray is (5,3,0).
        if (p != nullptr && q != nullptr && rayLine != nullptr && meet != nullptr && across != nullptr &&
            t != nullptr) {
            const double origin[4] = {ray.origin[0], ray.origin[1], ray.origin[2], 1.0};
            // Weight 0 makes the direction a point at infinity, so the line through it and the
            // origin is the ray's line.
            const double direction[4] = {ray.direction[0], ray.direction[1], ray.direction[2], 0.0};
            double normal[4], nearest[4];
            MKPickRay onLine = ray;
            // The order matters because p and q are reused: they first define rayLine, then p
            // takes the nearest point and q the normal direction. The kept parameter is untouched
            // unless the whole chain succeeds.
            if (MK(mk, MKSetPointDoubleCoordinates3)(origin, p) >= 0 &&
                MK(mk, MKSetPointDoubleCoordinates3)(direction, q) >= 0 &&
                MK(mk, MKGetLineByTwoPoints3)(p, q, rayLine) > 0 &&
                MK(mk, MKGetPlanePerpendicularToLineByPoint3)(rayLine, rep.anchorPoint, across) > 0 &&
                MK(mk, MKGetLineByTwoPlanes3)(across, info.plane, meet) > 0 &&
                MK(mk, MKPickPointOnLine3)(meet, &onLine, t) > 0 &&
                MK(mk, MKGetPointFromLineParameter3)(t, meet, p) > 0 &&
                MK(mk, MKGetPolarPointAtInfinity3)(info.plane, q) >= 0 &&
                MK(mk, MKGetPointDoubleCoordinates3)(q, normal) >= 0 &&
                MK(mk, MKGetPointDoubleCoordinates3)(p, nearest) >= 0 && nearest[3] != 0.0) {
                // Divides out the weight: (2,4,6,2) becomes (1,2,3).
                const double from[3] = {nearest[0] / nearest[3], nearest[1] / nearest[3],
                                        nearest[2] / nearest[3]};
                const double length =
                    std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
                // Scales the normal to length 1: (0,0,2) has length 2 and gives (0,0,1).
                const double along[3] = {normal[0] / length, normal[1] / length, normal[2] / length};
                // The start already lies on the plane, so this ray meets it right there; the pick
                // serves to turn the point into a plane parameter.
                MKPickRay down{from, along, labels::kPickDistance, labels::kPickDepth};
                picked = MK(mk, MKPickPointOnPlane3)(info.plane, &down, rep.anchorParameter);
            }
        }
        if (p != nullptr) MK(mk, MKDestroyPoint3)(p);
        if (q != nullptr) MK(mk, MKDestroyPoint3)(q);
        if (rayLine != nullptr) MK(mk, MKDestroyLine3)(rayLine);
        if (meet != nullptr) MK(mk, MKDestroyLine3)(meet);
        if (across != nullptr) MK(mk, MKDestroyPlane3)(across);
        if (t != nullptr) MK(mk, MKDestroyLineParameter3)(t);
        return picked;
    }

    // The place of the plane the pick ray meets (or faces), kept within the
    // region.
    static int move(sDEObject* label, Rep& rep, DEPickList* picks) {
        MKPickRay ray{};
        sDEObject* object = labels::labelled(label, true, DE_ID_GOBJECT);
        if (!labels::pickRay(picks, ray) || object == nullptr) return 0;
        DESubplane3Info info{};
        int status = DEProcessMessage(object, DE_ID_GET_SUBPLANE3_INFO, &info);
        if (G3_FAILS(status >= 0)) return -1;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        // Only an answer of exactly 0 leads to the second attempt, whose own result does not stop
        // the drag.
        if (MK(mk, MKPickPointOnPlane3)(info.plane, &ray, rep.anchorParameter) == 0)
            pickAlongNormal(mk, rep, info, ray);
        if (info.subset != nullptr) {
            // Unlike the clamp in operate, this one changes the kept parameter, so the dragged
            // place itself ends up inside the region.
            status = MK(mk, MKProjectParameterOnPlaneSubset3)(rep.anchorParameter, info.subset, info.plane);
            if (G3_FAILS(status >= 0)) return -1;
        }
        // The point has to be current before the polygon branch, which derives its parameter from
        // it.
        if (MK(mk, MKGetPointFromPlaneParameter3)(rep.anchorParameter, info.plane, rep.anchorPoint) <= 0)
            return -1;
        if (isPolygon(info.type)) {
            if (MK(mk, MKGetParameterFromPolygonPoint3)(info.plane, info.subset, rep.anchorPoint,
                                                        rep.polygonParameter) < 1)
                return -1;
        } else if (MK(mk, MKResetPolygonParameter3)(rep.polygonParameter) < 1) {
            return 0;
        }
        // Reached only once both parameters are settled; for a plane or half-plane, operate then
        // also applies the clipping box.
        DEScheduleOperate(label);
        return 1;
    }

    static int write(sDEObject*, const MKFunctionTable* mk, Rep& rep, int element, WideString& text) {
        // Any element other than the polygon one is taken as the plane parameter, here and in
        // read, so a new entry in kElements needs its own branch in both.
        if (element == DE_ID_LABEL_POLY_ANCHOR)
            return labels::writeText(MK(mk, MKSerializePolygonParameter3), rep.polygonParameter, text);
        return labels::writeText(MK(mk, MKSerializePlaneParameter3), rep.anchorParameter, text);
    }
    static int read(const MKFunctionTable* mk, Rep& rep, int element, const DEWChar* text) {
        if (element == DE_ID_LABEL_POLY_ANCHOR)
            return labels::readText(MK(mk, MKParsePolygonParameter3), rep.polygonParameter, text);
        return labels::readText(MK(mk, MKParsePlaneParameter3), rep.anchorParameter, text);
    }
};

}  // namespace

bool register_label_of_plane3() {
    // The index selects the entry of kClassIds, so the order of that array must match these two
    // functions.
    return LabelKindClass<PlaneLabel>::registerClass<0>();
}

bool register_label_of_subplane3() {
    return LabelKindClass<PlaneLabel>::registerClass<1>();
}

}  // namespace de
