// Implicit objects: the relation and output(s) a pick on a value stands for
// (an intersection point, a common line, a free point on the object, the
// line of a segment), made for one entry of the pick list.
#ifndef OVX_GEOMETRY3_IMPLICITOBJECTS_H
#define OVX_GEOMETRY3_IMPLICITOBJECTS_H

#include <ovxde/DEObject.h>

#include <initializer_list>

struct DECreateImplicitObjects;
struct DEPickInfo;

namespace de::implicit {

// The answer of a kind's maker for a pick it does not handle: the message
// goes on to the kind's base.
constexpr int kNotHandled = -100;

struct Input {
    int attribute;
    std::initializer_list<sDEObject*> objects;
};

// The pick entry the record names; null when the record or index is bad.
DEPickInfo* entryOf(DECreateImplicitObjects* cio);

// Creates the relation and one output, sets the inputs and the output
// attribute and finishes with de::operateAndCheckImplicit.
int makeOne(DECreateImplicitObjects* cio, int relationClass, std::initializer_list<Input> inputs,
            int outputAttribute, int outputClass);
// The same with two point outputs, finished as a point pair.
int makePointPair(DECreateImplicitObjects* cio, int relationClass, std::initializer_list<Input> inputs);
// A free point of the class on the carrier, placed from the pick list.
int makeFreePoint(DECreateImplicitObjects* cio, int relationClass, int carrierAttribute, sDEObject* carrier);

// The answers of the drawn kinds.
int forLine(sDEObject* line, DECreateImplicitObjects* cio);
int forPlane(sDEObject* plane, DECreateImplicitObjects* cio);
int forSubline(sDEObject* subline, DECreateImplicitObjects* cio);
int forVector(sDEObject* vector, DECreateImplicitObjects* cio);
int forConic(sDEObject* conic, DECreateImplicitObjects* cio);
int forSubconic(sDEObject* subconic, DECreateImplicitObjects* cio);

}  // namespace de::implicit

#endif
