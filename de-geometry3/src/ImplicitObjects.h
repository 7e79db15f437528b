// Implicit objects: the relation and output(s) a pick on a value stands for
// (an intersection point, a common line, a free point on the object, the
// line of a segment, an edge or a face), made for one entry of the pick
// list. The kinds' answers are tables: what a pick on the object alone makes
// (OwnRow), what a crossing with another object makes by that object's kind
// (CrossingRow), and the picks made in two steps through an intermediate
// object (an edge, a face, a common line or section conic).
#ifndef OVX_GEOMETRY3_IMPLICITOBJECTS_H
#define OVX_GEOMETRY3_IMPLICITOBJECTS_H

#include <ovxde/DEObject.h>

#include <functional>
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

// A relation on one object alone: pick kind, relation class, the object's
// attribute, the output's attribute and class, and whether the relation is
// placed from the pick list (set_position_from_pick_vector) before it is
// finished.
struct OwnRow {
    int kind;
    int relationClass;
    int inputAttribute;
    int outputAttribute;
    int outputClass;
    bool placed;
};
// Makes the row's relation on the object. A placement answering 0 or less
// destroys both new objects, sets *unplaced and answers 0 (-1 for a negative
// placement).
int makeOwn(DECreateImplicitObjects* cio, const OwnRow& row, sDEObject* object, bool* unplaced = nullptr);
// A free point of the class on the carrier, placed from the pick list.
int makeFreePoint(DECreateImplicitObjects* cio, int relationClass, int carrierAttribute, sDEObject* carrier);
// The row of the kind among rows; null when none.
const OwnRow* ownRowOf(int kind, const OwnRow* rows, int count);

// What a crossing makes by the kind of the other object: the relation with
// the base object (the receiver or its intermediate) and the other one in
// their attributes (the same attribute lists both, base first), one point or
// a pair.
enum class OtherKind { LineLike, ConicLike, PlaneLike, Quadric };
struct CrossingRow {
    OtherKind other;
    int relationClass;
    int baseAttribute;
    int otherAttribute;
    bool pair;
};
// The first row that fits the other object; kNotHandled when none does.
int makeCrossing(DECreateImplicitObjects* cio, std::initializer_list<CrossingRow> rows, sDEObject* base,
                 sDEObject* other);

// A pick made in two steps: first() makes and finishes the intermediate into
// the entry's first slots; it is hidden when asked (no_display), set aside,
// and second(intermediate, unplaced) finishes the result in the first slots.
// The intermediate and its relation then follow the result in the entry.
// When the result is not made (its answer, 0 when no case fitted) the
// intermediate is destroyed, unless the result's free point could not be
// placed and keepIntermediateWhenUnplaced holds: then it stays in the first
// slots. Without it, an unplaced point also puts the entry's first slots
// back as they were.
struct TwoSteps {
    bool hideIntermediate;
    bool keepIntermediateWhenUnplaced;
};
int twoSteps(DECreateImplicitObjects* cio, TwoSteps how, const std::function<int()>& first,
             const std::function<int(sDEObject* intermediate, bool& unplaced)>& second);

// The answers of the drawn kinds.
int forLine(sDEObject* line, DECreateImplicitObjects* cio);
int forPlane(sDEObject* plane, DECreateImplicitObjects* cio);
int forSubline(sDEObject* subline, DECreateImplicitObjects* cio);
int forVector(sDEObject* vector, DECreateImplicitObjects* cio);
int forConic(sDEObject* conic, DECreateImplicitObjects* cio);
int forSubconic(sDEObject* subconic, DECreateImplicitObjects* cio);
int forSubplane(sDEObject* subplane, DECreateImplicitObjects* cio);
int forQuadric(sDEObject* quadric, DECreateImplicitObjects* cio);
int forPolynet(sDEObject* polynet, DECreateImplicitObjects* cio);

}  // namespace de::implicit

#endif
