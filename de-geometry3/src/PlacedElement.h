// What the edges and vertices of objects share: a relation that stays on
// one element of its input object (an edge, a vertex) chosen once by a pick
// ray or by coordinates and kept as one or two position ints in its data
// part and in the value element `position`. The shared messages: equal
// outputs, incidence, the "type" and "desc" facets, placement and the drag
// handed to the input.
#ifndef OVX_GEOMETRY3_PLACEDELEMENT_H
#define OVX_GEOMETRY3_PLACEDELEMENT_H

#include <functional>

#include "Construction.h"

namespace de::codec {
extern const ElementCodec
    pairInParentheses;  // "(%d,%d)", blanks allowed around every token; (-1,-1) at first
extern const ElementCodec indexInParentheses;  // "(%d)", blanks allowed around every token; (-1) at first
}  // namespace de::codec

namespace de::construction {

// The data part: the position, -1 (each int) for none.
struct OnePosition {
    int index;
};
struct TwoPositions {
    int index[2];
};

// What a class's placement hooks see.
struct PlacedContext {
    const MKFunctionTable* mk;
    sDEObject* relation;
    sDEObject* input;  // looked up defined, of the input class
    int* position;     // the data part
};

struct PlacedRules {
    int classId = 0;
    int inputAttribute = 0;
    int inputClass = 0;  // the class the input is looked up with
    int outputClass = 0;
    int positions = 1;  // ints in the data part
    const DEWChar* typeName = nullptr;
    const DEWChar* (*typeNameOf)(const int* position) = nullptr;  // chosen by the position
    const DEWChar* descriptionKey = nullptr;
    const DEWChar* (*descriptionKeyOf)(const int* position) = nullptr;
    int describedIndices = 0;  // the position ints written as description arguments 1, 2
    int acceptedEvents = 0;    // answered to query_constructor_accepted_events; 0 passes it on
    bool delegatesDrag = false;
    bool inputOfAnyClass = false;  // does_belong_to looks the input up whatever its class
    // Sets the position from the pick ray: 1 picked, 0 none, -1 failure.
    int (*pick)(const PlacedContext& c, MKPickRay& ray) = nullptr;
    // Sets the position from coordinates (4 doubles a point, 8 for an
    // edge's two ends); null passes the message on.
    int (*fromCoordinates)(const PlacedContext& c, const double* coordinates) = nullptr;
    // The class's further incidence of a point once the shared steps said 0.
    int (*belongsFurther)(const PlacedContext& c, sDEObject* other) = nullptr;
};

// The messages of a placed element, asked first by its row.
int placedMessages(const PlacedRules& rules, sDEObject* object, int message, void* argument,
                   DEMessageProc base);

template <const PlacedRules& Rules>
int placedMessagesOf(sDEObject* object, int message, void* argument, DEMessageProc base) {
    return placedMessages(Rules, object, message, argument, base);
}

// The row of a placed element: its input, its output, its position in the
// data part and in the element `position`, its compute and the shared messages.
template <const PlacedRules& Rules>
constexpr ConstructionRow placedRow(InputKind kind, int outputAttribute, const ElementCodec& codec,
                                    Computed (*compute)(ConstructionInputs&)) {
    ConstructionRow r(Rules.classId);
    r.input(Rules.inputAttribute, 1, kind);
    r.output(outputAttribute, Rules.outputClass);
    const int size = Rules.positions * static_cast<int>(sizeof(int));
    r.dataSize(size);
    r.element(DE_ID_POSITION, 0, size, codec);
    r.compute = compute;
    r.messages = &placedMessagesOf<Rules>;
    if (Rules.descriptionKey != nullptr) r.keys({Rules.descriptionKey});
    return r;
}

// Writes the edge from A to B into a subline3 output as a segment: the
// kernel functions fill the output's line and subset and the two ends;
// defined only when both answered above 0 and the ends differ.
template <class Line, class Ends>
Computed writeEdge(ConstructionInputs& in, Line line, Ends ends);
Computed storeEdge(ConstructionInputs& in, bool made, sMKPoint3* a, sMKPoint3* b);

template <class Line, class Ends>
Computed writeEdge(ConstructionInputs& in, Line line, Ends ends) {
    DESubline3Info out{};
    if (DEProcessMessage(in.output, DE_ID_GET_SUBLINE3_INFO, &out) < 0 || out.line == nullptr ||
        out.subset == nullptr)
        return Computed::Undefined;
    sMKPoint3* a = MK(in.mk, MKCreatePoint3)();
    sMKPoint3* b = MK(in.mk, MKCreatePoint3)();
    const bool made = a != nullptr && b != nullptr && line(out.line, out.subset) > 0 && ends(a, b);
    const Computed result = storeEdge(in, made, a, b);
    if (a != nullptr) MK(in.mk, MKDestroyPoint3)(a);
    if (b != nullptr) MK(in.mk, MKDestroyPoint3)(b);
    return result;
}

// Runs find on `count` temporary points at the coordinates (4 doubles
// each): its answer; -1 when the points cannot be made or set.
int atPoints(const MKFunctionTable* mk, const double* coordinates, int count,
             const std::function<int(sMKPoint3* const* points)>& find);

// The vertex arrays of sublines and arcs: the output takes the vertex at
// the position when it lies in 0 .. count - 1.
Computed copyVertex(ConstructionInputs& in, int count, sMKPoint3* const* vertices, int position);
// A point reported on the input lies on the vertex at the position: 1 at
// the same place, 0 not (or no such vertex, or not reported), -1 on failure.
int isOnVertex(const PlacedContext& c, sDEObject* other, int count, sMKPoint3* const* vertices);
// The pick of one of the points, in front of the eye: its index, or -1
// without a hit; -2 on failure.
int pickPoint(const MKFunctionTable* mk, MKPickRay& ray, int count, sMKPoint3* const* points);
// The index of the point nearest to the coordinates; -1 on failure.
int nearestPoint(const MKFunctionTable* mk, const double* place, int count, sMKPoint3* const* points);

// Parses "(a,b)" or "(a)" with blanks around every token into the ints:
// 1 when the closing ")" follows the last number, -1 otherwise (numbers
// read before the fault stay).
int parsePosition(const DEWChar* text, int* out, int count);

}  // namespace de::construction

#endif
