#include "ImplicitObjects.h"

#include <ovxbase/DEHelpers.h>

#include "ClassSupport.h"
#include "Geometry3Utils.h"

namespace de::implicit {

namespace {

sDEObject* createIn(sDEObject* owner, int classId) {
    return DECreateObject(classId, owner, nullptr);
}

void setInputs(sDEObject* relation, std::initializer_list<Input> inputs) {
    for (const Input& in : inputs) {
        sDEObject* objects[4];
        int n = 0;
        for (sDEObject* o : in.objects)
            if (n < 4) objects[n++] = o;
        DESetAttribute(relation, in.attribute, n, objects);
    }
}

}  // namespace

DEPickInfo* entryOf(DECreateImplicitObjects* cio) {
    if (cio == nullptr || cio->picks == nullptr || cio->picks->items == nullptr) return nullptr;
    if (cio->index < 0 || cio->index >= cio->picks->count || cio->index >= cio->picks->capacity)
        return nullptr;
    return &cio->picks->items[cio->index];
}

int makeOne(DECreateImplicitObjects* cio, int relationClass, std::initializer_list<Input> inputs,
            int outputAttribute, int outputClass) {
    DEPickInfo* entry = entryOf(cio);
    if (entry == nullptr) return -1;
    sDEObject* relation = createIn(cio->owner, relationClass);
    sDEObject* output = createIn(cio->owner, outputClass);
    if (relation == nullptr || output == nullptr) {
        if (relation) DEDestroyObject(relation);
        if (output) DEDestroyObject(output);
        return -1;
    }
    setInputs(relation, inputs);
    DESetAttribute(relation, outputAttribute, 1, &output);
    return operateAndCheckImplicit(output, relation, entry);
}

int makePointPair(DECreateImplicitObjects* cio, int relationClass, std::initializer_list<Input> inputs) {
    if (entryOf(cio) == nullptr) return -1;
    sDEObject* relation = createIn(cio->owner, relationClass);
    sDEObject* points[2] = {createIn(cio->owner, DE_ID_POINT3), createIn(cio->owner, DE_ID_POINT3)};
    if (relation == nullptr || points[0] == nullptr || points[1] == nullptr) {
        for (sDEObject* o : {relation, points[0], points[1]})
            if (o) DEDestroyObject(o);
        return -1;
    }
    setInputs(relation, inputs);
    DESetAttribute(relation, DE_ID_OUT_POINTS, 2, points);
    return operateAndCheckImplicitPointSequence(2, points, relation, cio);
}

int makeFreePoint(DECreateImplicitObjects* cio, int relationClass, int carrierAttribute, sDEObject* carrier) {
    DEPickInfo* entry = entryOf(cio);
    if (entry == nullptr) return -1;
    sDEObject* relation = createIn(cio->owner, relationClass);
    sDEObject* point = createIn(cio->owner, DE_ID_POINT3);
    if (relation == nullptr || point == nullptr) {
        if (relation) DEDestroyObject(relation);
        if (point) DEDestroyObject(point);
        return -1;
    }
    DESetAttribute(relation, carrierAttribute, 1, &carrier);
    DESetAttribute(relation, DE_ID_OUT_POINT, 1, &point);
    const int placed = DEProcessMessage(relation, DE_ID_SET_POSITION_FROM_PICK_VECTOR, cio->picks);
    if (placed <= 0) {
        DEDestroyObject(point);
        DEDestroyObject(relation);
        return placed < 0 ? -1 : 0;
    }
    return operateAndCheckImplicit(point, relation, entry);
}

namespace {

// Pick kind 7: the meeting point of two line-like objects.
int twoCurves(DECreateImplicitObjects* cio, DEPickInfo* entry) {
    if (getLineHandle(entry->object) == nullptr || getLineHandle(entry->object2) == nullptr)
        return kNotHandled;
    return makeOne(cio, DE_ID_POINT_BY_TWO_COPLANAR_LINES3,
                   {{DE_ID_IN_LINES, {entry->object, entry->object2}}}, DE_ID_OUT_POINT, DE_ID_POINT3);
}

// Pick kind 19: the common line of two planes, then a free point on it.
int pointOnCommonLine(DECreateImplicitObjects* cio, DEPickInfo* entry) {
    const int line =
        makeOne(cio, DE_ID_LINE_BY_TWO_PLANES3, {{DE_ID_IN_PLANES, {entry->object, entry->object2}}},
                DE_ID_OUT_LINE, DE_ID_LINE3);
    if (line != 1) return line;
    sDEObject* commonLine = entry->implicit[0];
    sDEObject* lineRelation = entry->implicit[1];
    sDEObject* relation = createIn(cio->owner, DE_ID_FREE_POINT_ON_LINE3);
    sDEObject* point = createIn(cio->owner, DE_ID_POINT3);
    int placed = -1;
    if (relation != nullptr && point != nullptr) {
        DESetAttribute(relation, DE_ID_IN_LINE, 1, &commonLine);
        DESetAttribute(relation, DE_ID_OUT_POINT, 1, &point);
        placed = DEProcessMessage(relation, DE_ID_SET_POSITION_FROM_PICK_VECTOR, cio->picks);
    }
    if (placed <= 0) {
        for (sDEObject* o : {point, relation, commonLine, lineRelation})
            if (o) DEDestroyObject(o);
        entry->implicit[0] = entry->implicit[1] = nullptr;
        return placed < 0 ? -1 : 0;
    }
    entry->implicit[2] = commonLine;
    entry->implicit[3] = lineRelation;
    entry->implicit[0] = entry->implicit[1] = nullptr;
    const int answer = operateAndCheckImplicit(point, relation, entry);
    if (answer != 1) {
        DEDestroyObject(commonLine);
        DEDestroyObject(lineRelation);
        entry->implicit[2] = entry->implicit[3] = nullptr;
    }
    return answer;
}

// Whether a picked object is a circle in the sense of the circle
// intersections: a circle or a circular conic, or a circle arc.
bool isCircleLike(sDEObject* object, int& failed) {
    if (getConicHandle(object) == nullptr) return false;
    DESubconic3Info info{};
    if (DEProcessMessage(object, DE_ID_GET_SUBCONIC3_INFO, &info) < 0) {
        failed = -1;
        return false;
    }
    return info.conicType == 7 || info.conicType == 1 || info.arcType == 1;
}

// Pick kind 7 on a conic or an arc: the points of a line-like and a
// conic-like object, or of two circles.
int curveCrossings(DECreateImplicitObjects* cio, DEPickInfo* entry, bool arcsAreCircles) {
    sDEObject* line = nullptr;
    sDEObject* conic = nullptr;
    // Each object takes the first free role it fits; an object that fits
    // none ends the scan.
    for (sDEObject* object : {entry->object, entry->object2}) {
        if (line == nullptr && getLineHandle(object) != nullptr)
            line = object;
        else if (conic == nullptr && getConicHandle(object) != nullptr)
            conic = object;
        else
            break;
    }
    if (line != nullptr && conic != nullptr)
        return makePointPair(cio, DE_ID_POINTS_BY_LINE_AND_CONIC3,
                             {{DE_ID_IN_LINE, {line}}, {DE_ID_IN_CONIC, {conic}}});
    int failed = 0;
    bool circles = true;
    for (sDEObject* object : {entry->object, entry->object2}) {
        if (arcsAreCircles) {
            circles = circles && isCircleLike(object, failed);
        } else {
            DEConic3Info info{};
            if (DEIsA(object, DE_ID_CONIC3) != 1) {
                circles = false;
            } else if (DEProcessMessage(object, DE_ID_GET_CONIC3_INFO, &info) < 0) {
                failed = -1;
            } else {
                circles = circles && (info.type == 7 || info.type == 1);
            }
        }
        if (failed != 0) return -1;
    }
    if (!circles) return kNotHandled;
    return makePointPair(cio, DE_ID_POINTS_BY_TWO_CIRCLES3,
                         {{DE_ID_IN_CIRCLES, {entry->object, entry->object2}}});
}

}  // namespace

int forLine(sDEObject* line, DECreateImplicitObjects* cio) {
    DEPickInfo* entry = entryOf(cio);
    if (G3_FAILS(cio != 0) || entry == nullptr) return -1;
    switch (entry->kind) {
        case 7:
            return twoCurves(cio, entry);
        case 16:
            return makeFreePoint(cio, DE_ID_FREE_POINT_ON_LINE3, DE_ID_IN_LINE, line);
        default:
            return kNotHandled;
    }
}

int forPlane(sDEObject* plane, DECreateImplicitObjects* cio) {
    DEPickInfo* entry = entryOf(cio);
    if (G3_FAILS(cio != 0) || entry == nullptr) return -1;
    switch (entry->kind) {
        case 6:
            if (!getPlaneHandle(entry->object) || !getPlaneHandle(entry->object2) ||
                !getPlaneHandle(entry->object3))
                return kNotHandled;
            return makeOne(cio, DE_ID_POINT_BY_THREE_PLANES3,
                           {{DE_ID_IN_PLANES, {entry->object, entry->object2, entry->object3}}},
                           DE_ID_OUT_POINT, DE_ID_POINT3);
        case 8: {
            sDEObject* other = entry->object != plane    ? entry->object
                               : entry->object2 != plane ? entry->object2
                                                         : nullptr;
            if (other == nullptr) return -1;
            if (getLineHandle(other) != nullptr)
                return makeOne(cio, DE_ID_POINT_BY_LINE_AND_PLANE3,
                               {{DE_ID_IN_PLANE, {plane}}, {DE_ID_IN_LINE, {other}}}, DE_ID_OUT_POINT,
                               DE_ID_POINT3);
            if (DEIsA(other, DE_ID_CONIC3) == 1 || DEIsA(other, DE_ID_SUBCONIC3) == 1)
                return makePointPair(cio, DE_ID_POINTS_BY_PLANE_AND_CONIC3,
                                     {{DE_ID_IN_PLANE, {plane}}, {DE_ID_IN_CONIC, {other}}});
            return kNotHandled;
        }
        case 18:
        case 19:
            if (!getPlaneHandle(entry->object) || !getPlaneHandle(entry->object2)) return kNotHandled;
            if (entry->kind == 19) return pointOnCommonLine(cio, entry);
            return makeOne(cio, DE_ID_LINE_BY_TWO_PLANES3,
                           {{DE_ID_IN_PLANES, {entry->object, entry->object2}}}, DE_ID_OUT_LINE, DE_ID_LINE3);
        case 25:
            return makeFreePoint(cio, DE_ID_FREE_POINT_ON_PLANE3, DE_ID_IN_PLANE, plane);
        default:
            return kNotHandled;
    }
}

int forSubline(sDEObject* subline, DECreateImplicitObjects* cio) {
    DEPickInfo* entry = entryOf(cio);
    if (G3_FAILS(cio != 0) || entry == nullptr) return -1;
    switch (entry->kind) {
        case 5:
            return makeFreePoint(cio, DE_ID_VERTEX_OF_SUBLINE3, DE_ID_IN_SUBLINE, subline);
        case 7:
            return twoCurves(cio, entry);
        case 14:
            return makeOne(cio, DE_ID_LINE_OF_SUBLINE3, {{DE_ID_IN_SUBLINE, {subline}}}, DE_ID_OUT_LINE,
                           DE_ID_LINE3);
        case 16:
            return makeFreePoint(cio, DE_ID_FREE_POINT_ON_LINE3, DE_ID_IN_LINE, subline);
        default:
            return kNotHandled;
    }
}

int forVector(sDEObject* vector, DECreateImplicitObjects* cio) {
    DEPickInfo* entry = entryOf(cio);
    if (G3_FAILS(cio != 0) || entry == nullptr) return -1;
    DEVector3Info info{};
    if (DEProcessMessage(vector, DE_ID_GET_VECTOR3_INFO, &info) < 0) return -1;
    const bool zero = info.type == DE_SUBLINE3_NULL_VECTOR;
    switch (entry->kind) {
        case 5:
            if (zero) return kNotHandled;
            return makeFreePoint(cio, DE_ID_VERTEX_OF_VECTOR3, DE_ID_IN_VECTOR, vector);
        case 7:
            return twoCurves(cio, entry);
        case 14:
            if (zero) return kNotHandled;
            return makeOne(cio, DE_ID_LINE_OF_VECTOR3, {{DE_ID_IN_VECTOR, {vector}}}, DE_ID_OUT_LINE,
                           DE_ID_LINE3);
        case 16:
            return makeFreePoint(cio, DE_ID_FREE_POINT_ON_LINE3, DE_ID_IN_LINE, vector);
        default:
            return kNotHandled;
    }
}

int forConic(sDEObject* conic, DECreateImplicitObjects* cio) {
    DEPickInfo* entry = entryOf(cio);
    if (G3_FAILS(cio != 0) || entry == nullptr) return -1;
    switch (entry->kind) {
        case 7:
            return curveCrossings(cio, entry, false);
        case 16:
            return makeFreePoint(cio, DE_ID_FREE_POINT_ON_CONIC3, DE_ID_IN_CONIC, conic);
        default:
            return kNotHandled;
    }
}

int forSubconic(sDEObject* subconic, DECreateImplicitObjects* cio) {
    DEPickInfo* entry = entryOf(cio);
    if (G3_FAILS(cio != 0) || entry == nullptr) return -1;
    switch (entry->kind) {
        case 5:
            return makeFreePoint(cio, DE_ID_VERTEX_OF_SUBCONIC3, DE_ID_IN_SUBCONIC, subconic);
        case 7:
            return curveCrossings(cio, entry, true);
        case 14:
            return makeOne(cio, DE_ID_CONIC_OF_SUBCONIC3, {{DE_ID_IN_SUBCONIC, {subconic}}}, DE_ID_OUT_CONIC,
                           DE_ID_CONIC3);
        // The arc is its own support.
        case 16:
            return makeFreePoint(cio, DE_ID_FREE_POINT_ON_CONIC3, DE_ID_IN_CONIC, subconic);
        default:
            return kNotHandled;
    }
}

}  // namespace de::implicit
