// What the module's other pieces and its tests read of a trace: the ring's
// indices and the cap on its size; which values can be traced and the push
// of a copy; and what a trace reads of a point.
#ifndef OVX_GEOMETRY3_TRACE_H
#define OVX_GEOMETRY3_TRACE_H

#include <ovxde/DEMathKernel.h>
#include <ovxde/DEObject.h>

namespace de {

// No ring holds more slots than this, whatever a file, a document member or
// a menu setting asks.
constexpr int kMaxTraceSize = 100000;

struct TraceState {
    int classId = 0;    // the kind held, 0 while not set
    int writeIndex = 0; // the slot of the next copy
    int filled = 0;     // slots holding a copy
    int size = 0;       // slots of the ring, 0 without one
    int subtype = 0;
};

// The state of a trace3; all zero for any other object.
TraceState traceStateOf(sDEObject* trace);

// The answer of query_trace3_source of the kinds a trace may follow: a
// value a relation controls can be traced (a segment also checks its type).
inline bool isControlledValue(sDEObject* value) {
    return DEGetControllingRelation(value) != nullptr;
}

// push_object_in_trace3 of the object into the trace. A trace of class
// trace3 exactly takes the copy without the message (a traced drag pushes
// at every step); any other object is sent the message.
int pushIntoTrace(sDEObject* trace, sDEObject* object);

// The kernel point of an object of class point3 exactly, read from its data
// part (point3.cpp): the handle its get_mk_handle gives, without the
// message, for the copy a traced point makes at every step of a drag. Null
// for any other object.
sMKPoint3* pointHandleOf(sDEObject* object);

}  // namespace de

#endif
