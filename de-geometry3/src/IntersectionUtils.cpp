// The objects two objects have in common, and the removal of intersection
// candidates that already exist as points.
#include <ovxbase/DEHelpers.h>

#include <cmath>

#include "ClassSupport.h"
#include "Geometry3Utils.h"
#include "Kernel.h"

namespace de {

namespace {

// The objects an object lies on, as its controlling relation reports them,
// and the controlling relation of each (null where there is none).
struct ObjectsOn {
    ShortObjectList objects;
    ShortObjectList controllers;
};

void appendReported(void* user, sDEObject* object) {
    static_cast<ShortObjectList*>(user)->push_back(object);
}

// Asks the object's controlling relation for the objects it lies on, and
// asks for the memory of their own controlling relations, which are looked
// up once both sides are collected (lookUpControllers).
bool collectObjectsOn(sDEObject* object, ObjectsOn& on) {
    sDEObject* relation = DEGetControllingRelation(object);
    if (relation == nullptr) return true;
    DEGetObjectsOnInfo report{&appendReported, &on.objects};
    if (DEProcessMessage(relation, DE_ID_GET_OBJECTS_ON, &report) < 0) return false;
    for (sDEObject* q : on.objects) DEPrefetchObjectMemory(q, DE_PREFETCH_CONTROLLER);
    return true;
}

void lookUpControllers(ObjectsOn& on) {
    for (sDEObject* q : on.objects) on.controllers.push_back(DEGetControllingRelation(q));
}

// The objects of one side whose controlling relation says they belong to
// the other object.
template <class List>
void appendBelonging(List& out, const ObjectsOn& side, sDEObject* other) {
    for (int i = 0; i < side.objects.size(); ++i) {
        sDEObject* relation = side.controllers[i];
        if (relation != nullptr && DEProcessMessage(relation, DE_ID_DOES_BELONG_TO, other) == 1)
            out.push_back(side.objects[i]);
    }
}

template <class List>
int findInto(List& out, sDEObject* a, sDEObject* b) {
    out.clear();
    if (a == nullptr || b == nullptr) return -1;
    ObjectsOn la, lb;
    if (!collectObjectsOn(a, la) || !collectObjectsOn(b, lb)) return -1;
    lookUpControllers(la);
    lookUpControllers(lb);
    appendBelonging(out, la, b);
    appendBelonging(out, lb, a);
    for (sDEObject* q : la.objects) {
        if (q == nullptr) continue;
        for (sDEObject* r : lb.objects)
            if (r == q) out.push_back(q);
    }
    return static_cast<int>(out.size());
}

// Scales a homogeneous point to unit length; false when its norm is zero or
// below 2^-29.
bool toUnitLength(double p[4]) {
    const double n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2] + p[3] * p[3]);
    if (!(n > 0.0) || !std::isfinite(n)) return false;
    int exponent = 0;
    std::frexp(n, &exponent);
    if (exponent < -29) return false;
    for (int i = 0; i < 4; ++i) p[i] /= n;
    return true;
}

}  // namespace

int findObjectsOnBoth(std::vector<sDEObject*>& out, sDEObject* a, sDEObject* b) {
    return findInto(out, a, b);
}

int findObjectsOnBoth(ShortObjectList& out, sDEObject* a, sDEObject* b) {
    return findInto(out, a, b);
}

int excludeExistingIntersections(sDEObject* a, sDEObject* b, int stride, int count, const double* candidates,
                                 int* enabled) {
    if (count <= 0 || candidates == nullptr || enabled == nullptr) return -1;
    ShortObjectList common;
    if (findObjectsOnBoth(common, a, b) < 0) return -1;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    // The candidates enabled on entry (most callers have two).
    constexpr int kInPlace = 8;
    int inPlace[kInPlace];
    std::vector<int> more;
    int* listedBegin = inPlace;
    int listedCount = 0;
    if (count > kInPlace) {
        more.resize(static_cast<size_t>(count));
        listedBegin = more.data();
    }
    for (int i = 0; i < count; ++i)
        if (enabled[i]) listedBegin[listedCount++] = i;
    // Without an enabled candidate there is nothing to disable.
    if (listedCount == 0) return 0;
    const int* const listedEnd = listedBegin + listedCount;
    for (sDEObject* object : common) {
        if (DEIsA(object, DE_ID_POINT3) != 1) continue;
        sMKPoint3* handle = nullptr;
        double e[4] = {0, 0, 0, 0};
        if (mk == nullptr || DEProcessMessage(object, DE_ID_GET_MK_HANDLE, &handle) < 0 ||
            handle == nullptr || MK(mk, MKGetPointDoubleCoordinates3)(handle, e) < 0)
            return -1;
        if (!toUnitLength(e)) return -1;
        int best = -1;
        double bestDistance = 0.0;
        for (const int* at = listedBegin; at != listedEnd; ++at) {
            const int index = *at;
            double c[4];
            for (int k = 0; k < 4; ++k) c[k] = candidates[index * stride + k];
            if (!toUnitLength(c)) return -1;
            for (int k = 0; k < 4; ++k) {
                if (e[k] != 0.0 && c[k] != 0.0) {
                    if ((e[k] < 0.0) != (c[k] < 0.0))
                        for (double& v : c) v = -v;
                    break;
                }
            }
            double d = 0.0;
            for (int k = 0; k < 4; ++k) d += (c[k] - e[k]) * (c[k] - e[k]);
            d = std::sqrt(d);
            if (best < 0) {
                best = index;
                bestDistance = d;
                continue;
            }
            const double delta = d - bestDistance;
            int exponent = 0;
            std::frexp(delta, &exponent);
            if (delta < 0.0 && exponent > -29) {
                best = index;
                bestDistance = d;
            }
        }
        if (best >= 0) enabled[best] = 0;
    }
    return 0;
}

}  // namespace de
