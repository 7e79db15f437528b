// Figures of the geometry module built in a document the way constructions
// build them: a free point in space made by its relation, the line through
// two points and the segment between them made by their relations, and a
// label of a point made by its label relation.
#ifndef OVX_TESTS_FIGUREBUILDERS_H
#define OVX_TESTS_FIGUREBUILDERS_H

#include <ovxbase/BaseIds.h>
#include <ovxbase/DETextKit.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>

#include "InterfaceSupport.h"

namespace iftest {

// pointClass: the class of the point (a test's kind of point derives from point3).
inline sDEObject* freePoint(sDEObject* document, double x, double y, double z, int pointClass = DE_ID_POINT3) {
    const double place[4] = {x, y, z, 1};
    sDEObject* point = DECreateObject(pointClass, document, nullptr);
    sDEObject* relation = DECreateObject(DE_ID_FREE_POINT_IN_SPACE3, document, const_cast<double*>(place));
    DESetAttribute(relation, DE_ID_OUT_POINT, 1, &point);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    return point;
}

// A relation through two points and its output, created, linked and
// operated; operated holds the answer to operate.
struct TwoPointConstruction {
    sDEObject* relation;
    sDEObject* output;
    int operated;
};

inline TwoPointConstruction throughTwoPoints(sDEObject* document, int relationClass, int outputClass,
                                             int outputAttribute, sDEObject* from, sDEObject* to) {
    sDEObject* relation = DECreateObject(relationClass, document, nullptr);
    sDEObject* output = DECreateObject(outputClass, document, nullptr);
    sDEObject* ends[2] = {from, to};
    DESetAttribute(relation, DE_ID_IN_POINTS, 2, ends);
    DESetAttribute(relation, outputAttribute, 1, &output);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    return {relation, output, DEProcessMessage(relation, DE_ID_OPERATE, nullptr)};
}

inline sDEObject* lineThrough(sDEObject* document, sDEObject* from, sDEObject* to) {
    const TwoPointConstruction line =
        throughTwoPoints(document, DE_ID_LINE_BY_TWO_POINTS3, DE_ID_LINE3, DE_ID_OUT_LINE, from, to);
    // A line that cannot be computed fails the test that uses it.
    if (line.operated < 0) return nullptr;
    DEAssignID(line.relation);
    DEAssignID(line.output);
    return line.output;
}

// A segment between two points made by its relation (neither gets an id).
inline sDEObject* segmentThrough(sDEObject* document, sDEObject* from, sDEObject* to) {
    return throughTwoPoints(document, DE_ID_SEGMENT_BY_TWO_POINTS3, DE_ID_SUBLINE3, DE_ID_OUT_SUBLINE, from, to)
        .output;
}

// A label of point whose text is markup, made by a relation of
// relationClass; with coordinates, its relation also edits the point (a
// coordinates label).
inline sDEObject* labelOf(sDEObject* document, sDEObject* point, const char16_t* markup, bool coordinates = false,
                          int relationClass = DE_ID_LABEL_RELATION) {
    sDEObject* relation = DECreateObject(relationClass, document, nullptr);
    sDEObject* label = DECreateObject(DE_ID_GLABEL, document, nullptr);
    DESetAttribute(relation, DE_ID_IN_OBJECT, 1, &point);
    if (coordinates) DESetAttribute(relation, DE_ID_IN_TARGET, 1, &point);
    DESetAttribute(relation, DE_ID_OUT_LABEL, 1, &label);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    TKSetLabelText(de::getTextHandle(label), markup);
    DEAssignID(relation);
    DEAssignID(label);
    return label;
}

}  // namespace iftest

#endif
