/*
 * Wraps engine messages and math kernel calls in checked helpers for geometry objects. A value is
 * read by testing the object's class and defined bit, then sending it a message that fills in a
 * handle or a record; the line and plane handles, the distance answers and the constraint answers
 * build on those record readers. Kernel functions are reached through a function table that is
 * either passed in or fetched on the spot. Points created here for scratch work are destroyed
 * before the function returns. Some integer results have three values: 1 for success, 0 for no
 * usable answer and -1 for a failure.
 */
#include "Geometry3Utils.h"

#include <ovxbase/DEHelpers.h>
#include <ovxinterface/DEPicking.h>

#include <cmath>

#include "BaseServices.h"
#include "ClassSupport.h"
#include "GeometryMath.h"
#include "Kernel.h"

namespace de {

bool isDefined(sDEObject* object) {
    return object != nullptr && DECheckObjectStateBits(object, DE_STATE_DEFINED, DE_STATE_DEFINED) > 0;
}

void setDefined(sDEObject* object, bool flag) {
    if (object != nullptr) DESetObjectStateBits(object, DE_STATE_DEFINED, flag ? DE_STATE_DEFINED : 0u);
}

// The bit is changed before the observers are told, so they see the new state. A failed
// notification does not restore the old bit.
bool setDefinedAndNotify(sDEObject* object, bool flag) {
    setDefined(object, flag);
    const int status = DENotifyObservers(object, DE_EVENT_VALUE_CHANGED);
    return !G3_FAILS(status >= 0);
}

// Hands the stream back in every case, null included, so calls can be chained. The length is
// counted here, so the text must end with a zero character.
sDEOutStream* writeToOutStream(sDEOutStream* stream, const DEWChar* text) {
    if (stream != nullptr && stream->write != nullptr && text != nullptr)
        stream->write(stream->user, text, static_cast<int>(std::char_traits<DEWChar>::length(text)));
    return stream;
}

void writeConsoleLine(int level, const std::u16string& text) {
    DEConsole console{};
    // The write callback is required, but the marker is optional: without it the text still goes
    // out, just not bracketed by the level and the end mark.
    if (DEGetConsole(&console) != 1 || console.write == nullptr) return;
    if (console.marker) console.marker(console.user, level);
    console.write(console.user, text.c_str(), static_cast<int>(text.size()));
    if (console.marker) console.marker(console.user, DEEnd);
}

// The length comes from count alone, so the text needs no terminating zero. The user pointer must
// designate a WideString, because the cast cannot check it.
void appendTextCallback(void* user, const DEWChar* text, int count) {
    if (user != nullptr && text != nullptr && count > 0) static_cast<WideString*>(user)->append(text, count);
}

void appendObjectToList(void* user, void* object) {
    static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(object));
}

sMKPoint3* getPointHandle(sDEObject* object) {
    if (object == nullptr || G3_FAILS(DEGetMathKernelInstance() != 0)) return nullptr;
    if (DEIsA(object, DE_ID_POINT3) != 1 || !isDefined(object)) return nullptr;
    // Starting from null means that an object which answers successfully without writing a handle
    // still yields null.
    sMKPoint3* handle = nullptr;
    return DEProcessMessage(object, DE_ID_GET_MK_HANDLE, &handle) >= 0 ? handle : nullptr;
}

namespace {

bool isLineKind(sDEObject* object) {
    return DEIsA(object, DE_ID_LINE3) == 1 || DEIsA(object, DE_ID_SUBLINE3) == 1 ||
           DEIsA(object, DE_ID_VECTOR3) == 1;
}

bool isPlaneKind(sDEObject* object) {
    return DEIsA(object, DE_ID_PLANE3) == 1 || DEIsA(object, DE_ID_SUBPLANE3) == 1;
}

}  // namespace

// Accepts lines, sublines and vectors alike. Success does not promise a usable direction: a record
// typed as a point or a null vector also passes, and getLineHandle filters those out.
bool getSubline3Info(DESubline3Info* out, sDEObject* object) {
    if (out == nullptr || object == nullptr || G3_FAILS(DEGetMathKernelInstance() != 0)) return false;
    if (!isLineKind(object) || !isDefined(object)) return false;
    return DEProcessMessage(object, DE_ID_GET_SUBLINE3_INFO, out) > 0;
}

bool getSubplane3Info(DESubplane3Info* out, sDEObject* object) {
    if (out == nullptr || object == nullptr || G3_FAILS(DEGetMathKernelInstance() != 0)) return false;
    if (!isPlaneKind(object) || !isDefined(object)) return false;
    return DEProcessMessage(object, DE_ID_GET_SUBPLANE3_INFO, out) > 0;
}

sMKLine3* getLineHandle(sDEObject* object) {
    DESubline3Info info{};
    if (!getSubline3Info(&info, object)) return nullptr;
    // These two degenerate types have no direction, so they must not pass as lines; isLineLike
    // answers false for them as a result.
    if (info.type == DE_SUBLINE3_POINT || info.type == DE_SUBLINE3_NULL_VECTOR) return nullptr;
    return info.line;
}

sMKPlane3* getPlaneHandle(sDEObject* object) {
    DESubplane3Info info{};
    return getSubplane3Info(&info, object) ? info.plane : nullptr;
}

sMKConic3* getConicHandle(sDEObject* object) {
    if (object == nullptr || G3_FAILS(DEGetMathKernelInstance() != 0)) return nullptr;
    if ((DEIsA(object, DE_ID_CONIC3) != 1 && DEIsA(object, DE_ID_SUBCONIC3) != 1) || !isDefined(object))
        return nullptr;
    DESubconic3Info info{};
    return DEProcessMessage(object, DE_ID_GET_SUBCONIC3_INFO, &info) >= 1 ? info.conic : nullptr;
}

bool getPolynet3Info(DEPolynet3Info* out, sDEObject* object) {
    if (out == nullptr || object == nullptr || G3_FAILS(DEGetMathKernelInstance() != 0)) return false;
    if (DEIsA(object, DE_ID_POLYNET3) != 1 || !isDefined(object)) return false;
    return DEProcessMessage(object, DE_ID_GET_POLYNET3_INFO, out) > 0;
}

// Leaves out the defined test that getPolynet3Info makes, so an undefined folded net is still
// answered. The output is written only once the net, its controlling relation and the folding
// context have all been obtained, so a false answer leaves it unchanged.
bool getNetFoldingInfo(sDEObject* object, NetFoldingInfo* out) {
    if (out == nullptr || object == nullptr || G3_FAILS(DEGetMathKernelInstance() != 0)) return false;
    DEPolynet3Info info{};
    if (DEIsA(object, DE_ID_POLYNET3) != 1 || DEProcessMessage(object, DE_ID_GET_POLYNET3_INFO, &info) <= 0 ||
        info.type != 6)
        return false;
    sDEObject* relation = DEGetControllingRelation(object);
    sMKNetFoldingContext3* context = nullptr;
    if (relation == nullptr || DEProcessMessage(relation, DE_ID_GET_FOLDING_CONTEXT, &context) <= 0)
        return false;
    *out = NetFoldingInfo{info.net, context, relation};
    return true;
}

// Uses the subline records rather than getLineHandle, so the subsets reach the kernel and the
// distance is between the segments or rays, not between their carrier lines. The kernel's own
// return value is passed on unchanged.
int lineLikeDistance(sDEObject* object, DEComputeDistance3Info* acd) {
    if (G3_FAILS(acd != 0)) return -1;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    DESubline3Info self{}, other{};
    if (mk == nullptr || acd->anchor0 == nullptr || acd->anchor1 == nullptr || acd->distance == nullptr ||
        !getSubline3Info(&self, object) || !getSubline3Info(&other, acd->other))
        return -1;
    return MK(mk, MKGetDistanceBetweenTwoLines3)(self.line, self.subset, other.line, other.subset,
                                                 acd->anchor0, acd->anchor1, acd->distance);
}

bool isLineLikeDistanceTarget(sDEObject* other) {
    return isLineKind(other);
}

// The return value says whether the message was one of the three handled here; the reply itself
// goes into answer. A failed distance therefore returns true with answer -1, and an unhandled
// message leaves answer untouched.
bool answerLineLikeDistance(sDEObject* object, int message, void* argument, int& answer) {
    switch (message) {
        case DE_ID_COMPUTE_DISTANCE3:
            answer = lineLikeDistance(object, static_cast<DEComputeDistance3Info*>(argument));
            return true;
        case DE_ID_QUERY_DISTANCE3_SOURCE:
            answer = 1;
            return true;
        case DE_ID_QUERY_DISTANCE3_TARGET:
            answer = isLineLikeDistanceTarget(static_cast<sDEObject*>(argument)) ? 1 : 0;
            return true;
        default:
            return false;
    }
}

bool isPointDistanceTarget(sDEObject* other) {
    return DEIsA(other, DE_ID_POINT3) == 1 || isLineKind(other) || isPlaneKind(other);
}

// The kernel's reading 1 becomes type 4 and its reading 0 becomes type 6; anything else gives -1.
// Only the return code matters here, and the coordinates are discarded.
int sphereImageType(const MKFunctionTable* mk, sMKQuadric3* quadric) {
    double values[5];
    const int kind = MK(mk, MKGetSphereDoubleCoordinates3)(quadric, values);
    return kind == 1 ? 4 : kind == 0 ? 6 : -1;
}

// The quadric must already hold the computed image. Its type is set before the record is sent, so
// the destination receives both together.
int storeSphereImageType(const MKFunctionTable* mk, sDEObject* destination, DEQuadric3Info& image) {
    const int type = sphereImageType(mk, image.quadric);
    if (type < 0) return -1;
    image.type = type;
    return DEProcessMessage(destination, DE_ID_SET_QUADRIC3_INFO, &image) >= 0 ? 1 : -1;
}

// The target's handle is fetched directly instead of through getPointHandle, which would refuse a
// target that is not defined yet. The result is written only after every point has been read, so
// an early return leaves the target's value alone.
int meanOfPoints(const MKFunctionTable* mk, int count, sMKPoint3* const* points, sDEObject* target) {
    sMKPoint3* handle = nullptr;
    if (mk == nullptr || count <= 0 || DEIsA(target, DE_ID_POINT3) != 1 ||
        DEProcessMessage(target, DE_ID_GET_MK_HANDLE, &handle) != 1 || handle == nullptr)
        return -1;
    double sum[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < count; ++i) {
        double c[4];
        if (MK(mk, MKGetPointDoubleCoordinates3)(points[i], c) != 0) return -1;
        if (c[3] == 0.0 || std::fabs(c[3]) < std::ldexp(1.0, -40)) return 0;
        // Each point is divided by its own w before summing, since homogeneous coordinates carry
        // arbitrary scales. For (2, 0, 0, 2) and (3, 0, 0, 1) the places are x = 1 and x = 3, so
        // the mean is x = 2.
        for (int k = 0; k < 3; ++k) sum[k] += c[k] / c[3];
    }
    const double mean[4] = {sum[0] / count, sum[1] / count, sum[2] / count, 1.0};
    return MK(mk, MKSetPointDoubleCoordinates3)(mean, handle) < 0 ? -1 : 1;
}

// Both passes share the same two scratch points. This works because measureRatio turns the first
// distance into a double before asking for the second. Distances 3 and 6 give a factor of 0.5.
int firstSideRatio(const MKFunctionTable* mk, const std::function<bool(int, sMKPoint3**)>& firstTwo,
                   sMKReal* factor) {
    if (mk == nullptr) return -1;
    sMKPoint3* vertex[2] = {MK(mk, MKCreatePoint3)(), MK(mk, MKCreatePoint3)()};
    int answer = -1;
    if (!G3_FAILS(vertex[0] != 0 && vertex[1] != 0))
        answer = measureRatio(
            mk,
            [&](sMKReal* real, int i) {
                return firstTwo(i, vertex) &&
                       MK(mk, MKGetDistanceBetweenTwoPoints3)(vertex[0], vertex[1], real) == 1;
            },
            factor);
    // Runs on failure too: if only one of the two points could be created, that one must still be
    // released.
    for (sMKPoint3* v : vertex)
        if (v != nullptr) MK(mk, MKDestroyPoint3)(v);
    return answer;
}

int storeConicInversionImage(const MKFunctionTable* mk, sDEObject* destination, DEConic3Info& image) {
    const int kind = MK(mk, MKGetAffineKindOfConic3)(image.conic);
    // Any other affine kind is refused before image.type is touched or the destination is
    // messaged.
    if (kind != 7 && kind != 6) return -1;
    image.type = kind;
    if (DEProcessMessage(destination, DE_ID_SET_CONIC3_INFO, &image) < 0) return -1;
    // A line has no plane of its own: the kernel's answer is not needed.
    MK(mk, MKGetPlaneOfConic3)(image.conic, image.plane);
    return 1;
}

bool isLineLike(sDEObject* object) {
    return getLineHandle(object) != nullptr;
}

bool isPlaneLike(sDEObject* object) {
    return getPlaneHandle(object) != nullptr;
}

// Works on the dereferenced objects and does not ask whether they are defined. Missing handles
// count as not equal, while a missing kernel or an unexpected kernel answer gives -1, so callers
// must not treat the result as a plain boolean.
int arePointsEqual(sDEObject* a, sDEObject* b) {
    a = g3::dereference(a);
    b = g3::dereference(b);
    if (DEIsA(a, DE_ID_POINT3) != 1 || DEIsA(b, DE_ID_POINT3) != 1) return 0;
    sMKPoint3* ha = nullptr;
    sMKPoint3* hb = nullptr;
    if (DEProcessMessage(a, DE_ID_GET_MK_HANDLE, &ha) < 0 ||
        DEProcessMessage(b, DE_ID_GET_MK_HANDLE, &hb) < 0 || ha == nullptr || hb == nullptr)
        return 0;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (mk == nullptr) return -1;
    const int answer = MK(mk, MKArePointsEqual3)(ha, hb);
    return answer == 1 ? 1 : answer == 0 ? 0 : -1;
}

bool isFreePoint(sDEObject* relation) {
    for (int id : {DE_ID_FREE_POINT_IN_SPACE3, DE_ID_FREE_POINT_ON_PLANE3, DE_ID_FREE_POINT_ON_LINE3,
                   DE_ID_FREE_POINT_ON_CONIC3, DE_ID_FREE_POINT_ON_QUADRIC3})
        if (DEIsA(relation, id) == 1) return true;
    return false;
}

void moveFreePointTo(sDEObject* relation, const double place[3], const double direction[3], double back) {
    if (DEIsA(relation, DE_ID_FREE_POINT_IN_SPACE3) == 1) {
        // The message takes a pointer to mutable data, so the const input is copied first.
        double xyz[3] = {place[0], place[1], place[2]};
        DEProcessMessage(relation, DE_ID_SET_AFFINE_DOUBLE_COORDINATES, xyz);
    } else {
        DEPickList along{};
        along.hasRay = true;
        for (int i = 0; i < 3; ++i) {
            // With place (1, 2, 3), direction (0, 0, 1) and back 2 the ray starts at (1, 2, 1) and
            // reaches the place after two direction lengths. If direction is not of unit length,
            // back is measured in multiples of it.
            along.rayOrigin[i] = place[i] - back * direction[i];
            along.rayDirection[i] = direction[i];
        }
        DEProcessMessage(relation, DE_ID_SET_POSITION_FROM_PICK_VECTOR, &along);
    }
    DEScheduleOperate(relation);
}

bool movesAlone(sDEObject* relation, sDEObject* point, std::initializer_list<int> attributes) {
    if (!isFreePoint(DEGetControllingRelation(point))) return false;
    // The entries are computed from the point when it lies among their
    // inputs, walked back: the same links as the point's dependents walked
    // forward, and far fewer than a dragged point's dependents.
    sDEObjectSet* sources = DECreateObjectSet();
    if (sources == nullptr) return false;
    for (int attribute : attributes) {
        sDEObject* entry = DEGetAttributeElement(relation, attribute, 0);
        // Both the entry and the object it dereferences to are seeded, so a dependence on the
        // point through either one is found.
        for (sDEObject* object : {entry, DEDereference(entry)})
            if (object != nullptr) DEInsertObjectInSet(sources, object);
    }
    // A failed extension counts as not alone: an incomplete set could lack the point and wrongly
    // allow the drag.
    const bool alone = DEExtendSetToInputs(sources, 1, nullptr) >= 0 && DEIsObjectInSet(sources, point) != 1;
    DEDestroyObjectSet(sources);
    return alone;
}

// Answers the first matching plane in enumeration order, so when several contain the object the
// choice depends on that order. Only planes among the members of the object's owner are
// considered.
sDEObject* findPlaneContainingObject(sDEObject* object) {
    sDEObject* owner = DEGetOwner(object);
    if (owner == nullptr) return nullptr;
    std::vector<sDEObject*> planes;
    DEObjectEnumerator list{&appendObjectToList, &planes};
    DEGetMembersMatchingClass(owner, DE_ID_PLANE3, &list);
    // An undefined plane carries nothing: its handle keeps a value it no
    // longer has. Nor does a plane still waiting for its recompute in this
    // run: its handle keeps the value it had before the inputs moved, and
    // whether it is recomputed before the object must not matter.
    for (sDEObject* plane : planes)
        if (isDefined(plane) && DECheckPrimitiveSynchronized(plane, 0) == 1 &&
            DEProcessMessage(object, DE_ID_DOES_BELONG_TO, plane) > 0)
            return plane;
    return nullptr;
}

// Nothing is written to out until the direction is known, so a 0 leaves it unchanged. The
// direction is copied as the kernel gives it, without rescaling.
int setLineDirectionConstraint(sDEObject* object, sDEObject* data, DEQueryFreeTranslateConstraintsInfo* out) {
    DESubline3Info info{};
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (out == nullptr || mk == nullptr || !getSubline3Info(&info, object) || info.line == nullptr) return 0;
    sMKPoint3* direction = MK(mk, MKCreatePoint3)();
    if (direction == nullptr) return 0;
    double p[4] = {0, 0, 0, 0};
    const bool ok = MK(mk, MKGetPointAtInfinity3)(info.line, direction) >= 0 &&
                    MK(mk, MKGetPointDoubleCoordinates3)(direction, p) >= 0;
    MK(mk, MKDestroyPoint3)(direction);
    if (!ok) return 0;
    for (int i = 0; i < 3; ++i) out->direction1[i] = p[i];
    out->kind = DE_FREE_TRANSLATE_ALONG_DIRECTION;
    // The data object is attached only when the line is bounded by a subset; a full line needs
    // none.
    out->data = info.subset != nullptr ? data : nullptr;
    return 1;
}

namespace {

// The plane's normal direction (x, y, z of its polar point at infinity).
bool planeNormal(const MKFunctionTable* mk, sMKPlane3* plane, double normal[3]) {
    sMKPoint3* polar = MK(mk, MKCreatePoint3)();
    if (polar == nullptr) return false;
    double p[4] = {0, 0, 0, 0};
    const bool ok = MK(mk, MKGetPolarPointAtInfinity3)(plane, polar) >= 0 &&
                    MK(mk, MKGetPointDoubleCoordinates3)(polar, p) >= 0;
    // Destroyed before the outcome is looked at, so a failed kernel call does not leak the point.
    MK(mk, MKDestroyPoint3)(polar);
    for (int i = 0; i < 3; ++i) normal[i] = p[i];
    return ok;
}

}  // namespace

int setPlaneConstraint(sDEObject* object, DEQueryFreeTranslateConstraintsInfo* out, sDEObject* data) {
    DESubplane3Info info{};
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (out == nullptr || mk == nullptr || !getSubplane3Info(&info, object) || info.plane == nullptr)
        return 0;
    double normal[1][3];
    if (!planeNormal(mk, info.plane, normal[0])) return 0;
    double basis[3][3];
    // Column 0 of the basis is parallel to the normal, so columns 1 and 2 are perpendicular unit
    // directions within the plane. Normal (0, 0, 1) gives (0, 1, 0) and (-1, 0, 0). A zero normal
    // has rank 0 and is refused.
    if (householderRankAndBasis(1, normal, basis, std::ldexp(1.0, -20)) < 1) return 0;
    for (int i = 0; i < 3; ++i) {
        out->direction1[i] = basis[i][1];
        out->direction2[i] = basis[i][2];
    }
    out->kind = DE_FREE_TRANSLATE_IN_PLANE;
    out->data = info.subset != nullptr ? data : nullptr;
    return 1;
}

int setPlaneNormalConstraint(sDEObject* object, DEQueryFreeTranslateConstraintsInfo* out) {
    DESubplane3Info info{};
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (out == nullptr || mk == nullptr || !getSubplane3Info(&info, object) || info.plane == nullptr)
        return 0;
    double normal[3];
    if (!planeNormal(mk, info.plane, normal)) return 0;
    // The kernel's points have unit norm; the constraint carries a unit normal.
    const double n = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    // Written as a negation so that NaN is refused along with zero.
    if (!(n > 0.0)) return 0;
    for (int i = 0; i < 3; ++i) out->direction1[i] = normal[i] / n;
    out->kind = DE_FREE_TRANSLATE_ALONG_DIRECTION;
    out->data = nullptr;
    return 1;
}

// The kernel passes its text through the sink, which appends to whatever the string already holds.
// Nothing is rolled back on failure, so pieces already delivered stay in it.
bool appendPointValueText(const MKFunctionTable* mk, sMKPoint3* point, WideString& text) {
    MKTextSink sink{&appendTextCallback, &text};
    return mk != nullptr && MK(mk, MKSerializePoint3)(point, &sink) >= 0;
}

}  // namespace de
