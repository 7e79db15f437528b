// Constructions as data. Every construction class of the module is one
// declarative row: its inputs with their counts and accepted kinds, its
// outputs, its prompt and description keys, its accepted events, its data
// part and the computation of its outputs; incidence, drag and picking rules
// are small functions named in the row. One shared procedure, instantiated
// per class, answers the messages of every construction from its row.
//
// A row is written in its class's source file as a constant built by a
// lambda:
//
//     constexpr ConstructionRow kRow = [] {
//         ConstructionRow r(DE_ID_LINE_BY_TWO_POINTS3);
//         r.input(DE_ID_IN_POINTS, 2, InputKind::Point);
//         r.output(DE_ID_OUT_LINE, DE_ID_LINE3);
//         r.prompts(u"lbtp3_line_by_x_string", u"lbtp3_and_x_string");
//         r.descriptionKey = u"lbtp3_description_string";
//         r.acceptedEvents = 1921;
//         r.distinctPoints = true;
//         r.compute = &compute;
//         return r;
//     }();
//     bool register_line_by_two_points3() { return ConstructionClass<kRow>::registerClass(); }
#ifndef OVX_GEOMETRY3_CONSTRUCTION_H
#define OVX_GEOMETRY3_CONSTRUCTION_H

#include <ovxbase/DEHelpers.h>
#include <ovxgeometry3/DEConstructions3.h>
#include <ovxgeometry3/DEValues3.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

#include "ClassSupport.h"
#include "Kernel.h"

struct DEPickList;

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
    Vector,       // a vector3
    Any,          // any object: the role's own test decides
    ConicLike,    // a conic3 or subconic3 with a kernel conic
    CircleLike,   // a conic-like object of conic type 7 or 1, or a circle arc
    Sphere,       // a quadric3 of type 4
    Subconic,     // a subconic3
    Subplane,     // a subplane3
    Polynet,      // a polynet3
};

// How many elements an input attribute holds.
enum class RoleShape {
    Fixed,      // exactly `count`
    Optional,   // `count`, which may be null (none) in documents; picks still fill it; empty, it
                // takes no description argument number
    OpenEnded,  // `count` or more (the shared open list of a row)
};

constexpr int kMaxRoles = 5;
constexpr int kMaxInputs = 5;  // elements of the fixed roles together
constexpr int kMaxOutputs = 2;
constexpr int kMaxDataElements = 6;
constexpr int kMaxOtherKeys = 12;

struct ConstructionRow;
struct PickState;

// One input attribute.
struct InputRole {
    int attribute = 0;  // in_... id
    int count = 0;      // its number of elements (the least one of an open-ended role)
    InputKind kind = InputKind::Any;
    const DEWChar* firstPrompt = nullptr;  // the prompt when this role is picked first
    const DEWChar* laterPrompt = nullptr;  // the prompt when this role is picked after the first
    const DEWChar* secondPrompt = nullptr;  // after the first, for the second element of the role
    RoleShape shape = RoleShape::Fixed;
    // A further test of a (dereferenced) candidate for this role, beside
    // its kind; may read the picks so far. Null accepts every object of the kind.
    bool (*fits)(const PickState& picks, sDEObject* object) = nullptr;
};

// One output element: element `index` of its attribute, where index counts
// the earlier outputs of the same attribute (out_points holds two).
struct OutputRole {
    int attribute = 0;     // out_... id
    int lookupClass = 0;   // the class operate looks it up with; 0: any
    int createdClass = 0;  // the class a pick step creates
    bool optional = false;  // may be missing: operate computes without it (null)
    bool quiet = false;     // its defined state is set, its observers are not notified
};

// What a computation made of the outputs.
enum class Computed {
    Undefined,  // every output undefined and notified
    Defined,    // output i defined when in.defined[i] (all preset true), notified
    NoOutput,   // operate answers 0: nothing set, nothing notified
    Failed,     // every output undefined and notified, then operate answers -1
};

inline Computed definedIf(bool ok) {
    return ok ? Computed::Defined : Computed::Undefined;
}

// The inputs and outputs of one operate, in role order.
struct ConstructionInputs {
    const ConstructionRow* row = nullptr;
    sDEObject* relation = nullptr;
    const MKFunctionTable* mk = nullptr;
    sDEObject* output = nullptr;  // outputs[0]
    sDEObject* outputs[kMaxOutputs] = {};
    bool defined[kMaxOutputs] = {};  // preset true for every output
    int count = 0;
    sDEObject* objects[kMaxInputs] = {};  // the fixed roles' elements, dereferenced; null when missing
    int roleOf[kMaxInputs] = {};          // the role index of each
    std::vector<sDEObject*> list;         // the open-ended role's elements; null when missing

    // Element `index` of the role, or null.
    sDEObject* byRole(int role, int index = 0) const;
    // The relation's data part.
    void* data() const;
};

// The picks judged by one constructor-input step.
struct PickState {
    const ConstructionRow* row = nullptr;
    sDEObject* prototype = nullptr;  // the relation asked (a tool's member)
    DEProcessConstructorInputInfo* pci = nullptr;
    const MKFunctionTable* mk = nullptr;
    std::vector<sDEObject*> entries;  // as picked (references kept)
    std::vector<sDEObject*> objects;  // dereferenced
    std::vector<int> roleOf;          // -1: the pick that closes an open list
    int filled[kMaxRoles] = {};
    bool closing = false;  // the last pick repeats an earlier one of an open list

    int count() const { return static_cast<int>(objects.size()); }
    sDEObject* last() const { return objects.empty() ? nullptr : objects.back(); }
    int lastRole() const { return roleOf.empty() ? -1 : roleOf.back(); }
    // The index-th pick of the role (dereferenced, or as picked), or null.
    sDEObject* byRole(int role, int index = 0) const;
    sDEObject* entryByRole(int role, int index = 0) const;
    // The position of the index-th pick of the role among the picks, or -1.
    int positionOf(int role, int index = 0) const;
    // The event's modifiers and type; 0 without an event.
    int eventFlags() const;
    int eventType() const;
    bool control() const;
    // The prototype's data part.
    void* prototypeData() const;
};

// The verdict of a row's step hook on the judged picks.
enum class Step {
    Continue,  // the shared rule: complete when every role is filled
    Refuse,    // answer 0
    Fail,      // answer -1
    Wait,      // answer 1 (feedback shown), even with every role filled
    Complete,  // create now, even with roles left empty
};

// The shared open list: picks accumulate in the open-ended role until a
// pick repeats an earlier one (it closes the list and is dropped) or the
// Return key arrives (event type 12, the validation).
enum class OpenStep {
    Refuse,    // answer 0
    Wait,      // answer 1 without a relation (the feedback hook may show one)
    Preview,   // the relation of the picks so far goes to feedbackAdder; answer 1
    Complete,  // the relation is created; answer 2
};

struct OpenListState {
    int picks;        // every pick, the closing one included
    int total;        // the weights of the kept picks
    bool closing;     // the last pick repeats an earlier one; the hook may clear it (kept as an input)
    bool validation;  // the event is the Return key's validation
};

// What a place hook sees: the new relation and its outputs, with their
// attributes set, before they are reported. Objects it reports through
// picks.pci->adder follow them; a place answering 0 or less destroys all
// and is the step's answer.
struct Placement {
    const PickState& picks;
    sDEObject* relation;
    sDEObject* outputs[kMaxOutputs];
};

// The modifier rule of a construction holding a tool flag.
enum class ToolFlagRule {
    None,
    RefuseUnlessControl,            // every candidate needs Control
    RefuseUnlessControlBelowThree,  // the same while fewer than 3 objects are offered
    RefuseWithControl,              // no candidate while Control is held
};

struct ToolFlag {
    ToolFlagRule rule = ToolFlagRule::None;
    int element = 0;  // the data element holding the flag (a toolFlag codec)
};

// The data part: a record of `size` bytes (sizeof) made of elements. Each
// element is made at notify_creation, freed at notify_destruction, copied on
// copy_value and, when it has a value element id, read and written with the
// document. Bytes outside every element are zero at creation and never copied.
struct ElementContext {
    const MKFunctionTable* mk;
    sDEObject* relation;
    void* rep;    // the whole data part
    void* field;  // the element's bytes
};

struct ElementCodec {
    int (*init)(const ElementContext& c, void* creationArgument);   // below 0 fails; null: zero
    void (*release)(const ElementContext& c);                       // null: nothing to free
    int (*copy)(const ElementContext& c, const void* sourceField);  // null: the bytes are copied
    int (*parse)(const ElementContext& c, const DEWChar* text);     // 1, 0 or -1; null: passed on
    int (*write)(const ElementContext& c, std::u16string& text);    // 1 written, 0 nothing, -1 failure
};

struct DataElement {
    int elementId = 0;  // value element id; 0 for a part written nowhere
    int offset = 0;     // offsetof in the record
    int size = 0;       // sizeof the part
    const ElementCodec* codec = nullptr;
};

struct DataPart {
    int size = 0;
    DataElement elements[kMaxDataElements] = {};
    int elementCount = 0;
};

// The shared codecs.
namespace codec {
extern const ElementCodec toolFlag;  // one byte, read with DEParseBool (1, else 0), never written
extern const ElementCodec onOff;     // one byte: "true"/"false" at the start (blanks, any case) set or
                                     // clear it, any other text keeps it; always 1; written as the word
extern const ElementCodec integer;   // an int: DESkipSpaces and DEParseInt (-1 without a number), "%d"
extern const ElementCodec indexOrNone;  // the same, -1 (none) at creation
extern const ElementCodec bytes;     // plain bytes: copied, not read or written
extern const ElementCodec flagWhenSet;  // one byte, read with DEParseBool (1, else 0), written "true"
                                        // only when set
}  // namespace codec

// Which inputs get_objects_on and get_free_translate_roots report, when a
// row names no function of its own.
constexpr unsigned roleBit(int role) {
    return 1u << role;
}
constexpr unsigned kAllRoles = ~0u;

struct ReportRule {
    unsigned roles = 0;        // bit r: every element of role r is reported
    int forwardRole = -1;      // objects on: the message then goes to this role's object and its
                               // negative answer is returned; roots: to that object's controlling
                               // relation, whose answer is the answer (0 when it has none)
    bool skipMissing = false;  // a missing input is skipped instead of answering -1
    bool constrainer = false;  // roots: the relation reports itself through constrainers
};

// The same-construction rule of does_belong_to.
enum class SameInputs {
    None,
    InOrder,   // the other object's controlling relation has the same inputs in the same order
    AnyOrder,  // the same inputs, each role's elements in any order
};

namespace construction {
// The answer of a messages hook for a message it leaves to the row.
constexpr int kUnhandled = INT_MIN;
}  // namespace construction

struct ConstructionRow {
    int classId = 0;

    // Inputs, in the order the picks fill them and operate lists them.
    InputRole roles[kMaxRoles] = {};
    int roleCount = 0;
    int linkOrder[kMaxRoles] = {0, 1, 2, 3, 4};      // create_links order of the roles
    int describeOrder[kMaxRoles] = {0, 1, 2, 3, 4};  // description argument order of the roles

    // Outputs (created and reported in this order, linked first).
    OutputRole outputs[kMaxOutputs] = {};
    int outputCount = 0;
    // The class of a created output chosen by the picks; null: createdClass.
    int (*createdClassOf)(const PickState& picks, int output) = nullptr;

    // Picking.
    int acceptedEvents = 0;  // 0: no constructor input
    // Prompts by the number of picks (the last one set counts for more);
    // else the roles' prompts by the role of the last pick.
    const DEWChar* countPrompts[kMaxInputs] = {};
    const DEWChar* (*promptFor)(const PickState& picks) = nullptr;  // the key chosen by the picks
    const DEWChar* endPrompt = nullptr;                             // an open list's completion
    bool distinctPoints = false;  // a point may not be, equal or coincide with an earlier point
    bool repeatsAllowed = false;  // the same object may be picked twice
    int tooManyAnswer = 0;        // the answer to more picks than the roles take
    int refusedPrompt = 0;        // the prompt left by a refused pick
    ToolFlag toolFlag;
    // The role of a (dereferenced) pick; -1 refuses it. Null: the first
    // role not yet full whose kind and test accept it.
    int (*roleOfPick)(const PickState& picks, sDEObject* object) = nullptr;
    // A test of the picks so far, after each pick; false refuses.
    bool (*pickTest)(const PickState& picks) = nullptr;
    // The verdict once all picks are judged and the prompt is set.
    Step (*step)(PickState& picks) = nullptr;
    // Feedback of an accepted step that creates nothing yet (preview makers).
    void (*feedback)(const PickState& picks) = nullptr;
    // Runs on a created relation before it is reported.
    int (*place)(Placement& placement) = nullptr;
    // The open list: the decision, and the weight of a pick (below 0 refuses; null: 1).
    OpenStep (*openStep)(const PickState& picks, OpenListState& state) = nullptr;
    int (*openWeight)(const PickState& picks, sDEObject* object) = nullptr;
    // Names the output for the prompts (pci->outputNameId) before every step.
    void (*nameOutput)(sDEObject* prototype, DEProcessConstructorInputInfo* pci) = nullptr;
    // A constructor input of the class's own, in place of all the above.
    int (*constructorInput)(sDEObject* prototype, DEProcessConstructorInputInfo* pci) = nullptr;

    // Recomputation.
    Computed (*compute)(ConstructionInputs& in) = nullptr;
    bool computeIncomplete = false;  // compute runs with missing inputs too (null), e.g. to set a state

    // Description ("desc").
    const DEWChar* descriptionKey = nullptr;
    bool prefixedDescription = false;  // the facet record's prefix, "_", then the key
    const DEWChar* (*describe)(sDEObject* relation) = nullptr;  // the key chosen by the inputs; null: 0

    // Incidence and drag rules.
    SameInputs sameConstruction = SameInputs::None;  // does_belong_to without a function
    int (*doesBelongTo)(sDEObject* relation, sDEObject* other) = nullptr;
    ReportRule objectsOn;
    int (*getObjectsOn)(sDEObject* relation, DEGetObjectsOnInfo* os) = nullptr;
    ReportRule roots;
    int (*getFreeTranslateRoots)(sDEObject* relation, DEGetFreeTranslateRootsInfo* ftr) = nullptr;
    int (*queryFreeTranslateConstraints)(sDEObject* relation,
                                         DEQueryFreeTranslateConstraintsInfo* out) = nullptr;

    DataPart data;

    // Messages of the class's own, asked first; kUnhandled leaves the
    // message to the row. `base` is the procedure of object.
    int (*messages)(sDEObject* object, int message, void* argument, DEMessageProc base) = nullptr;

    // The other string keys the class's own functions choose (prompts,
    // descriptions), so that the language tables can be checked for them.
    const DEWChar* otherKeys[kMaxOtherKeys] = {};

    constexpr explicit ConstructionRow(int id) : classId(id) {}

    constexpr InputRole& input(int attribute, int count, InputKind kind, const DEWChar* firstPrompt = nullptr,
                               const DEWChar* laterPrompt = nullptr) {
        InputRole& role = roles[roleCount++];
        role.attribute = attribute;
        role.count = count;
        role.kind = kind;
        role.firstPrompt = firstPrompt;
        role.laterPrompt = laterPrompt;
        return role;
    }
    constexpr OutputRole& output(int attribute, int lookupClass, int createdClass = -1) {
        OutputRole& out = outputs[outputCount++];
        out.attribute = attribute;
        out.lookupClass = lookupClass;
        out.createdClass = createdClass < 0 ? lookupClass : createdClass;
        return out;
    }
    constexpr void prompts(const DEWChar* p1, const DEWChar* p2 = nullptr, const DEWChar* p3 = nullptr,
                           const DEWChar* p4 = nullptr, const DEWChar* p5 = nullptr) {
        countPrompts[0] = p1;
        countPrompts[1] = p2;
        countPrompts[2] = p3;
        countPrompts[3] = p4;
        countPrompts[4] = p5;
    }
    constexpr void linkInOrder(std::initializer_list<int> order) {
        int i = 0;
        for (int r : order) linkOrder[i++] = r;
    }
    constexpr void describeInOrder(std::initializer_list<int> order) {
        int i = 0;
        for (int r : order) describeOrder[i++] = r;
    }
    constexpr void dataSize(int bytes) { data.size = bytes; }
    constexpr void keys(std::initializer_list<const DEWChar*> list) {
        int i = 0;
        for (const DEWChar* key : list) otherKeys[i++] = key;
    }
    constexpr DataElement& element(int elementId, int offset, int size, const ElementCodec& codec) {
        DataElement& e = data.elements[data.elementCount++];
        e.elementId = elementId;
        e.offset = offset;
        e.size = size;
        e.codec = &codec;
        return e;
    }
};

// The data part of a construction holding only a tool flag.
struct ToolFlagRep {
    unsigned char flag;
};

namespace construction {

int process(const ConstructionRow& row, DEMessageProc base, sDEObject* object, int message, void* argument);

// The rows of the registered classes, by class id (a class registered again
// keeps one entry).
void noteRow(const ConstructionRow& row);
std::vector<const ConstructionRow*> registeredRows();
// Every string key a row names: its prompts, its description (unless it is
// prefixed) and its other keys.
std::vector<const DEWChar*> keysOf(const ConstructionRow& row);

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
// The kernel real of a number in state 0 (it exists); null otherwise.
sMKReal* existingReal(sDEObject* number);
// Whether a (dereferenced) object is of an input kind.
bool acceptsKind(InputKind kind, sDEObject* object);
// The data part of an object of the row's class.
void* dataOf(sDEObject* relation, const ConstructionRow& row);
// The output's handle made by a kernel function of the first two inputs'
// point handles; false when a handle is missing or the kernel answers 0 or less.
template <class Out>
bool makeFromTwoPoints(ConstructionInputs& in, int (*make)(sMKPoint3*, sMKPoint3*, Out*)) {
    auto* out = static_cast<Out*>(handleOf(in.output));
    auto* p = static_cast<sMKPoint3*>(handleOf(in.objects[0]));
    auto* q = static_cast<sMKPoint3*>(handleOf(in.objects[1]));
    return out && p && q && make(p, q, out) > 0;
}

// The shared rules.

// Two picks stand for distinct points: not the same object, not equal
// outputs, not at the same place.
bool areDistinctPoints(sDEObject* a, sDEObject* b);
// The objects of the roles (bit r: role r), element by element in role
// order, looked up defined or not; false when one is missing.
bool inputsOf(sDEObject* relation, const ConstructionRow& row, unsigned roles, std::vector<sDEObject*>& out);
// A convex carrier of a segment: a line or plane, a segment or ray, a
// half-plane, sector, triangle or convex polygon; 1 yes, 0 no, -1 when its
// record cannot be read.
int isConvexCarrier(sDEObject* other);
// Incidence through shared objects: 1 when every defining object lies on
// both the other object and the output (de::findObjectsOnBoth), 0 when one
// does not or fewer than `minimum` objects were found, -1 when the output or
// a defining object is missing or the collection fails.
int belongsThroughCommonObjects(sDEObject* other, sDEObject* output, const std::vector<sDEObject*>& defining,
                                int minimum);
// The same construction: 1 when the other object's controlling relation is
// of the row's class with the same inputs (dereferenced), in order or each
// role in any order; 0 when not; -1 when an input is missing on either side.
int isSameConstruction(const ConstructionRow& row, sDEObject* relation, sDEObject* other, SameInputs order);
// get_objects_on and get_free_translate_roots by a report rule.
int reportObjectsOn(const ConstructionRow& row, const ReportRule& rule, sDEObject* relation,
                    DEGetObjectsOnInfo* os);
int reportRoots(const ConstructionRow& row, const ReportRule& rule, sDEObject* relation,
                DEGetFreeTranslateRootsInfo* ftr);

// Previews: the relations a construction shows while it is picked.
enum class Preview {
    LineByTwoPoints,        // in_points: 2 -> out_line
    SegmentByTwoPoints,     // in_points: 2 -> out_subline
    RayByTwoPoints,         // in_origin, in_point -> out_subline
    LineOfSubline,          // in_subline -> out_line
    LineOfVector,           // in_vector -> out_line
    TriangleByThreePoints,  // in_points: 3 -> out_subplane
    VectorByTwoPoints,      // in_origin, in_end -> out_vector
};
// Makes the preview relation on the inputs (entries as picked) with a new
// output, both in the step's owner; links and operates it and hands the
// relation and then the output to feedbackAdder. The relation, or null when
// its class takes no such inputs (not built yet) or a step failed.
sDEObject* makePreview(DEProcessConstructorInputInfo* pci, Preview kind,
                       std::initializer_list<sDEObject*> inputs, sDEObject** output = nullptr);
// Links and operates a relation and hands it and its outputs to feedbackAdder.
void reportPreview(DEProcessConstructorInputInfo* pci, sDEObject* relation,
                   std::initializer_list<sDEObject*> outputs);

// The pick record of a pick list's ray: {origin, direction, 0.3, 200.0};
// false without a list or a ray.
constexpr double kPickTolerance = 0.3;
constexpr double kPickStartDepth = 200.0;
constexpr double kPickMaxDepth = 1000.0;
bool pickRayOf(const DEPickList* list, MKPickRay& ray);
// A kernel pick answer counts when it is above 0 and the hit's depth lies in
// [0, 1000].
bool isHitInDepth(int answer, const MKPickRay& ray);

// Creates the relation of the row and its outputs in the step's owner with
// the picks by role (an optional role left empty gets null elements, the
// open-ended role the kept picks), runs the place hook and reports
// everything through adder: 2, or the place hook's answer.
int createFromPicks(const PickState& picks);
// Judges the picks of a step by the row's roles and tests (without the tool
// flag, the step hook or creation): 1 accepted, 0 refused.
int judgePicks(PickState& picks);
// The open list's decision when a row names none: a closing pick completes
// a list of more than three picks and is refused before; fewer than three
// kept picks wait; the Return key completes, other picks preview.
OpenStep defaultOpenStep(const OpenListState& state);

// The types the constructions store in their outputs; the set message's
// answer.
int storeSublineInfo(sDEObject* output, int type, int vertexCount, sMKPoint3** vertices);
int storeVectorType(sDEObject* output, int type);
int storeConicType(sDEObject* output, int type);
int storeSubconicInfo(sDEObject* output, int conicType, int arcType, int vertexCount, sMKPoint3** vertices);
int storeSubplaneType(sDEObject* output, int type, int regularP = 0, int regularQ = 0);
int storeQuadricType(sDEObject* output, int type);
int storePolynetType(sDEObject* output, int type);

}  // namespace construction

template <const ConstructionRow& Row>
class ConstructionClass {
public:
    static bool registerClass() {
        construction::noteRow(Row);
        return registerClassWithBase(Row.classId, DE_ID_OBJECT, Row.data.size, &proc, &baseProc);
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
