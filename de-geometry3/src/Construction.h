// Constructions as data. Every construction class of the module is one
// declarative row: its inputs with their counts and accepted kinds, its
// output, its prompt and description keys, its accepted events and the
// kernel call that computes the output; incidence and drag rules are small
// functions named in the row. One shared procedure, instantiated per class,
// answers the messages of every construction from its row.
#ifndef OVX_GEOMETRY3_CONSTRUCTION_H
#define OVX_GEOMETRY3_CONSTRUCTION_H

#include <ovxbase/DEHelpers.h>
#include <ovxgeometry3/DEConstructions3.h>
#include <ovxgeometry3/DEValues3.h>

#include <initializer_list>

#include "ClassSupport.h"
#include "Kernel.h"

namespace de {

// The kinds of object an input accepts.
enum class InputKind {
    Point,        // a point3
    LineLike,     // a line3, subline3 or vector3 with a supporting line
    SegmentLike,  // a segment (type 2) or a vector (type 5)
    PlaneLike,    // a plane3 or subplane3
    Plane,        // a plane3 only when picked; plane-like when operated
    Real,         // a real of the base module
    Line,         // a line3 only
    Conic,        // a conic3 only
    Quadric,      // a quadric3 only
    Subline,      // a subline3 (implicit constructions only)
    Vector,       // a vector3 (implicit constructions only)
};

// One input attribute.
struct InputRole {
    int attribute;  // in_... id
    int count;      // its fixed number of elements
    InputKind kind;
    const DEWChar* firstPrompt;  // mixed kinds: the prompt when this kind is picked first
    const DEWChar* laterPrompt;  // mixed kinds: the prompt when this kind is picked after the first
};

constexpr int kMaxRoles = 3;
constexpr int kMaxInputs = 3;

// The inputs of one operate or one pick step, in attribute order.
struct ConstructionInputs {
    sDEObject* relation = nullptr;
    sDEObject* output = nullptr;
    const MKFunctionTable* mk = nullptr;
    int count = 0;
    sDEObject* objects[kMaxInputs] = {};  // dereferenced; null when missing
    int roleOf[kMaxInputs] = {};          // the role index of each
};

// The modifier rule of a construction holding a tool flag.
enum class ToolFlagRule {
    None,
    RefuseUnlessControl,            // every candidate needs Control
    RefuseUnlessControlBelowThree,  // the same while fewer than 3 objects are offered
    RefuseWithControl,              // no candidate while Control is held
};

struct ConstructionRow {
    int classId;
    InputRole roles[kMaxRoles];
    int roleCount;
    int outputAttribute;
    int outputClass;   // the class an output must have; 0: any the computation accepts
    int createdClass;  // the class of the output a pick step creates
    // Prompts by the number of accepted objects (1, 2, 3) when set; else the
    // roles' prompts by kind.
    const DEWChar* countPrompts[kMaxInputs];
    const DEWChar* descriptionKey;
    bool prefixedDescription;  // the facet record's prefix, "_", then the key
    int acceptedEvents;        // 0: no constructor input
    ToolFlagRule toolFlag;
    int toolFlagElement;
    // The computation: true when the output's value was written.
    bool (*compute)(ConstructionInputs& in);
    // Tests of the objects accepted so far (dereferenced, by role); false
    // refuses the candidate. May be null.
    bool (*pickTest)(const ConstructionInputs& accepted);
    // Incidence and drag rules; null passes the message on.
    int (*doesBelongTo)(sDEObject* relation, sDEObject* other);
    int (*getObjectsOn)(sDEObject* relation, DEGetObjectsOnInfo* os);
    int (*getFreeTranslateRoots)(sDEObject* relation, DEGetFreeTranslateRootsInfo* ftr);
    int (*queryFreeTranslateConstraints)(sDEObject* relation, DEQueryFreeTranslateConstraintsInfo* out);
};

// The data part of a construction holding a tool flag.
struct ToolFlagRep {
    unsigned char flag;
};

namespace construction {

int process(const ConstructionRow& row, DEMessageProc base, sDEObject* object, int message, void* argument);

// Helpers of the rows' small functions.
sDEObject* input(sDEObject* relation, int attribute, int index, bool requireDefined, int classId = 0);
// The handle a drawn value answers to get_mk_handle; null on failure.
void* handleOf(sDEObject* object);
// A computed point passes the subset test of a line-like or plane-like input
// when the input is unbounded or the point lies within its bounds.
bool passesLineSubset(const MKFunctionTable* mk, sMKPoint3* point, const DESubline3Info& line);
bool passesPlaneSubset(const MKFunctionTable* mk, sMKPoint3* point, const DESubplane3Info& plane);
// Reports an object through an objects-on record.
void report(DEGetObjectsOnInfo* os, sDEObject* object);
void report(DEObjectEnumerator* enumerator, sDEObject* object);
bool isOneOf(sDEObject* object, std::initializer_list<sDEObject*> candidates);
// The output's handle made by a kernel function of the first two inputs'
// point handles; false when a handle is missing or the kernel answers 0 or less.
template <class Out>
bool makeFromTwoPoints(ConstructionInputs& in, int (*make)(sMKPoint3*, sMKPoint3*, Out*)) {
    auto* out = static_cast<Out*>(handleOf(in.output));
    auto* p = static_cast<sMKPoint3*>(handleOf(in.objects[0]));
    auto* q = static_cast<sMKPoint3*>(handleOf(in.objects[1]));
    return out && p && q && make(p, q, out) > 0;
}

}  // namespace construction

template <const ConstructionRow& Row>
class ConstructionClass {
public:
    static bool registerClass() {
        const int size = Row.toolFlag != ToolFlagRule::None ? static_cast<int>(sizeof(ToolFlagRep)) : 0;
        return registerClassWithBase(Row.classId, DE_ID_OBJECT, size, &proc, &baseProc);
    }

private:
    static int proc(sDEObject* object, int message, void* argument) {
        return construction::process(Row, baseProc, object, message, argument);
    }
    static DEMessageProc baseProc;
};

template <const ConstructionRow& Row>
DEMessageProc ConstructionClass<Row>::baseProc = nullptr;

}  // namespace de

#endif
