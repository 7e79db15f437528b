// The shared procedure of the construction classes, driven by their rows.
#include "Construction.h"

#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEValueText.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>

#include "Geometry3Utils.h"

namespace de {

// The index counts down only on inputs of the wanted role. With roles 0, 1, 1, byRole(1, 1) passes
// position 1, which lowers the index to 0, and returns the object at position 2. The elements of
// an open-ended role are not found here, because operate puts them into the list.
sDEObject* ConstructionInputs::byRole(int role, int index) const {
    for (int i = 0; i < count; ++i)
        if (roleOf[i] == role && index-- == 0) return objects[i];
    return nullptr;
}

void* ConstructionInputs::data() const {
    return row != nullptr ? construction::dataOf(relation, *row) : nullptr;
}

// Counts down as ConstructionInputs::byRole does and answers -1 when the role has too few picks. A
// repeated pick that closes an open list carries role -1, so it is not found under its list role
// until openListInput gives it that role.
int PickState::positionOf(int role, int index) const {
    for (int i = 0; i < count(); ++i)
        if (roleOf[i] == role && index-- == 0) return i;
    return -1;
}

sDEObject* PickState::byRole(int role, int index) const {
    const int i = positionOf(role, index);
    return i >= 0 ? objects[i] : nullptr;
}

// Returns the pick as it was offered, whereas byRole returns the object it dereferences to. The
// attributes of a new relation are written from the entries, so a test that concerns the picked
// object itself should use this one.
sDEObject* PickState::entryByRole(int role, int index) const {
    const int i = positionOf(role, index);
    return i >= 0 ? entries[i] : nullptr;
}

int PickState::eventFlags() const {
    return pci != nullptr && pci->event != nullptr ? pci->event->flags : 0;
}

int PickState::eventType() const {
    return pci != nullptr && pci->event != nullptr ? pci->event->type : 0;
}

bool PickState::control() const {
    return (eventFlags() & DE_EVENT_FLAG_CONTROL) != 0;
}

void* PickState::prototypeData() const {
    return row != nullptr ? construction::dataOf(prototype, *row) : nullptr;
}

namespace codec {

namespace {

unsigned char& byteOf(const ElementContext& c) {
    return *static_cast<unsigned char*>(c.field);
}

// A text that does not parse answers 0 and keeps the byte as it was. The stored value is reduced
// to 0 or 1.
int parseToolFlag(const ElementContext& c, const DEWChar* text) {
    int value = 0;
    if (text == nullptr || DEParseBool(text, nullptr, &value) != 1) return 0;
    byteOf(c) = value ? 1 : 0;
    return 1;
}

// True when the text, after blanks, begins with the word in any case.
bool beginsWithWord(const DEWChar* text, const char* word) {
    const DEWChar* p = text;
    DESkipSpaces(text, &p);
    if (p == nullptr) p = text;
    for (; *word != 0; ++word, ++p) {
        DEWChar c = *p;
        if (c >= u'A' && c <= u'Z') c = static_cast<DEWChar>(c - u'A' + u'a');
        // The terminating zero of a short text differs from any letter of the word, so the loop
        // ends here before it could read past the text. Only the start is compared: "trueish" also
        // counts as "true". The word itself must be given in lower case, because just the text is
        // lowered.
        if (c != static_cast<DEWChar>(*word)) return false;
    }
    return true;
}

int writeWhenSet(const ElementContext& c, std::u16string& text) {
    // The answer 0 makes serializeData leave the element out, so a clear flag is recorded by its
    // absence.
    if (byteOf(c) == 0) return 0;
    text = u"true";
    return 1;
}

// Null text and text that begins with neither word keep the current byte and still answer 1,
// unlike parseToolFlag, which answers 0 for them.
int parseOnOff(const ElementContext& c, const DEWChar* text) {
    if (text == nullptr) return 1;
    if (beginsWithWord(text, "true"))
        byteOf(c) = 1;
    else if (beginsWithWord(text, "false"))
        byteOf(c) = 0;
    return 1;
}

int writeOnOff(const ElementContext& c, std::u16string& text) {
    text = byteOf(c) != 0 ? u"true" : u"false";
    return 1;
}

int parseInteger(const ElementContext& c, const DEWChar* text) {
    if (text == nullptr) return -1;
    const DEWChar* p = text;
    DESkipSpaces(text, &p);
    int value = 0;
    if (DEParseInt(p != nullptr ? p : text, nullptr, &value) != 1) return -1;
    // The field is a bare byte address inside the data part, so the number is moved with memcpy
    // instead of through an int pointer. It is written only after a successful parse; a failure
    // answers -1 and keeps the old number.
    std::memcpy(c.field, &value, sizeof value);
    return 1;
}

int writeInteger(const ElementContext& c, std::u16string& text) {
    int value = 0;
    std::memcpy(&value, c.field, sizeof value);
    const std::string digits = std::to_string(value);
    // Digits and a minus sign are plain ASCII, so widening them one by one to UTF-16 units gives
    // the right text.
    text.assign(digits.begin(), digits.end());
    return 1;
}

// Sets the field to -1 at creation so that "no index" differs from index 0. The answer 0 counts as
// success, since initData stops only on a negative one.
int noIndex(const ElementContext& c, void*) {
    const int none = -1;
    std::memcpy(c.field, &none, sizeof none);
    return 0;
}

}  // namespace

// Without a write hook the flag does not reach the serialized elements, though it can be parsed;
// flagWhenSet is the variant that is also written. Neither has a copy hook, so copyData copies the
// byte as it stands.
const ElementCodec toolFlag{nullptr, nullptr, nullptr, &parseToolFlag, nullptr};
const ElementCodec onOff{nullptr, nullptr, nullptr, &parseOnOff, &writeOnOff};
const ElementCodec integer{nullptr, nullptr, nullptr, &parseInteger, &writeInteger};
const ElementCodec indexOrNone{&noIndex, nullptr, nullptr, &parseInteger, &writeInteger};
// With no hooks at all the element is merely copied: serializeData skips it and parseData leaves
// it to the base class.
const ElementCodec bytes{nullptr, nullptr, nullptr, nullptr, nullptr};
const ElementCodec flagWhenSet{nullptr, nullptr, nullptr, &parseToolFlag, &writeWhenSet};

}  // namespace codec

namespace construction {

sDEObject* input(sDEObject* relation, int attribute, int index, bool requireDefined, int classId) {
    return DELookupAttributeElement(relation, attribute, index, requireDefined ? 1 : 0, classId);
}

// The handle starts as null, so an object that answers 0 or more without writing one still gives
// null.
void* handleOf(sDEObject* object) {
    void* handle = nullptr;
    if (object == nullptr || DEProcessMessage(object, DE_ID_GET_MK_HANDLE, &handle) < 0) return nullptr;
    return handle;
}

// A line without a subset restricts nothing, so the point passes at once. Otherwise the point is
// turned into a parameter on the line and that is tested against the subset; a point for which the
// kernel finds no parameter counts as outside.
bool passesLineSubset(const MKFunctionTable* mk, sMKPoint3* point, const DESubline3Info& line) {
    if (line.subset == nullptr) return true;
    sMKLineParameter3* parameter = MK(mk, MKCreateLineParameter3)();
    if (G3_FAILS(parameter != 0)) return false;
    const bool inside = MK(mk, MKGetParameterFromLinePoint3)(point, line.line, parameter) > 0 &&
                        MK(mk, MKIsParameterInLineSubset3)(parameter, line.line, line.subset) > 0;
    // The parameter belongs to this function and is freed here whichever way the tests went, which
    // is why the result is kept in a variable instead of being returned directly.
    MK(mk, MKDestroyLineParameter3)(parameter);
    return inside;
}

// Works as passesLineSubset does, with a plane parameter: no subset passes, and a failed
// conversion counts as outside.
bool passesPlaneSubset(const MKFunctionTable* mk, sMKPoint3* point, const DESubplane3Info& plane) {
    if (plane.subset == nullptr) return true;
    sMKPlaneParameter3* parameter = MK(mk, MKCreatePlaneParameter3)();
    if (G3_FAILS(parameter != 0)) return false;
    const bool inside = MK(mk, MKGetParameterFromPlanePoint3)(point, plane.plane, parameter) > 0 &&
                        MK(mk, MKIsParameterInPlaneSubset3)(parameter, plane.plane, plane.subset) > 0;
    MK(mk, MKDestroyPlaneParameter3)(parameter);
    return inside;
}

// Accepts a null object, so callers can run through a list with missing inputs; reportObjectsOn
// and reportRoots rely on this when their rule skips what is missing.
void report(DEGetObjectsOnInfo* os, sDEObject* object) {
    if (os != nullptr && os->report != nullptr && object != nullptr) os->report(os->user, object);
}

void report(DEObjectEnumerator* enumerator, sDEObject* object) {
    if (enumerator != nullptr && enumerator->callback != nullptr && object != nullptr)
        enumerator->callback(enumerator->user, object);
}

// A null candidate matches nothing, so a null object is not found even in a list that holds nulls.
bool isOneOf(sDEObject* object, std::initializer_list<sDEObject*> candidates) {
    for (sDEObject* c : candidates)
        if (c != nullptr && c == object) return true;
    return false;
}

sMKReal* existingReal(sDEObject* number) {
    // Starts at a value other than 0 because 0 is the one state accepted below; a number that
    // leaves the variable unwritten is then refused. The handle query must answer exactly 1, which
    // is stricter than handleOf.
    int state = 2;
    if (number == nullptr || DEProcessMessage(number, DE_ID_GET_REAL_STATE_VALUE, &state) < 0 || state != 0)
        return nullptr;
    sMKReal* real = nullptr;
    return DEProcessMessage(number, DE_ID_GET_MK_HANDLE, &real) == 1 ? real : nullptr;
}

// Null also when the row declares no data part, so a caller that needs the data has to test the
// result before adding an offset to it.
void* dataOf(sDEObject* relation, const ConstructionRow& row) {
    return relation != nullptr && row.data.size > 0 ? DEGetRep(relation, row.classId) : nullptr;
}

namespace {

// The class an input is looked up with when operating.
int lookupClass(InputKind kind) {
    // Kinds that accept objects of several classes fall to the default and are looked up with 0. A
    // sphere is looked up as a quadric: the type test in isSphere applies when the input is picked
    // and is not repeated when operating.
    switch (kind) {
        case InputKind::Point:
            return DE_ID_POINT3;
        case InputKind::Real:
            return DE_ID_REAL;
        case InputKind::Line:
            return DE_ID_LINE3;
        case InputKind::Conic:
            return DE_ID_CONIC3;
        case InputKind::Quadric:
        case InputKind::Sphere:
            return DE_ID_QUADRIC3;
        case InputKind::Subline:
            return DE_ID_SUBLINE3;
        case InputKind::Vector:
            return DE_ID_VECTOR3;
        case InputKind::Subconic:
            return DE_ID_SUBCONIC3;
        case InputKind::Subplane:
            return DE_ID_SUBPLANE3;
        case InputKind::Polynet:
            return DE_ID_POLYNET3;
        default:
            return 0;
    }
}

// A circle, a circle-like conic or a circle arc.
bool isCircleLike(sDEObject* object) {
    DESubconic3Info info{};
    return getConicHandle(object) != nullptr &&
           DEProcessMessage(object, DE_ID_GET_SUBCONIC3_INFO, &info) >= 1 &&
           (info.conicType == 7 || info.conicType == 1 || info.arcType == 1);
}

bool isSphere(sDEObject* object) {
    DEQuadric3Info info{};
    return DEIsA(object, DE_ID_QUADRIC3) == 1 &&
           DEProcessMessage(object, DE_ID_GET_QUADRIC3_INFO, &info) >= 0 && info.type == 4;
}

}  // namespace

// The null test comes first, so even InputKind::Any needs an object. The "like" kinds ask for a
// geometry handle or a record and so admit several classes, while the plain kinds ask for one
// class through DEIsA.
bool acceptsKind(InputKind kind, sDEObject* object) {
    if (object == nullptr) return false;
    switch (kind) {
        case InputKind::Point:
            return DEIsA(object, DE_ID_POINT3) == 1;
        case InputKind::LineLike:
            return getLineHandle(object) != nullptr;
        case InputKind::SegmentLike: {
            DESubline3Info info{};
            return getSubline3Info(&info, object) &&
                   (info.type == DE_SUBLINE3_SEGMENT || info.type == DE_SUBLINE3_VECTOR);
        }
        case InputKind::PlaneLike:
            return getPlaneHandle(object) != nullptr;
        case InputKind::Plane:
            return DEIsA(object, DE_ID_PLANE3) == 1;
        case InputKind::Real:
            return DEIsA(object, DE_ID_REAL) == 1;
        case InputKind::Line:
            return DEIsA(object, DE_ID_LINE3) == 1;
        case InputKind::Conic:
            return DEIsA(object, DE_ID_CONIC3) == 1;
        case InputKind::Quadric:
            return DEIsA(object, DE_ID_QUADRIC3) == 1;
        case InputKind::Subline:
            return DEIsA(object, DE_ID_SUBLINE3) == 1;
        case InputKind::Vector:
            return DEIsA(object, DE_ID_VECTOR3) == 1;
        case InputKind::Any:
            return true;
        case InputKind::ConicLike:
            return getConicHandle(object) != nullptr;
        case InputKind::CircleLike:
            return isCircleLike(object);
        case InputKind::Sphere:
            return isSphere(object);
        case InputKind::Subconic:
            return DEIsA(object, DE_ID_SUBCONIC3) == 1;
        case InputKind::Subplane:
            return DEIsA(object, DE_ID_SUBPLANE3) == 1;
        case InputKind::Polynet:
            return DEIsA(object, DE_ID_POLYNET3) == 1;
    }
    return false;
}

// Two picks are the same point if they dereference to one object, are equal outputs or have equal
// positions. The comparisons look for the answer 1, so a comparison that fails leaves the points
// distinct.
bool areDistinctPoints(sDEObject* a, sDEObject* b) {
    return DEDereference(a) != DEDereference(b) && areOutputsEqual(a, b) != 1 && arePointsEqual(a, b) != 1;
}

namespace {

bool isOpen(const InputRole& role) {
    return role.shape == RoleShape::OpenEnded;
}

// Finds the first open-ended role, or -1. Since operate gathers the elements of open-ended roles
// in one list without noting their role, a row should have no more than one.
int openRoleOf(const ConstructionRow& row) {
    for (int r = 0; r < row.roleCount; ++r)
        if (isOpen(row.roles[r])) return r;
    return -1;
}

// The elements of a role in a relation: its fixed count, or the attribute's
// size for an open-ended role.
int elementsOf(const ConstructionRow& row, int r, sDEObject* relation) {
    const InputRole& role = row.roles[r];
    if (!isOpen(role)) return role.count;
    const int n = DEGetAttributeSize(relation, role.attribute);
    return n > 0 ? n : 0;
}

// The index of an output in its attribute.
int indexOfOutput(const ConstructionRow& row, int o) {
    // Counts the earlier outputs that share the attribute. For outputs with attributes A, B, A the
    // indices are 0, 0 and 1. An index of 0 marks the first output of an attribute, which
    // create_links and createObjects use to treat each attribute once.
    int index = 0;
    for (int k = 0; k < o; ++k)
        if (row.outputs[k].attribute == row.outputs[o].attribute) ++index;
    return index;
}

int outputsIn(const ConstructionRow& row, int attribute) {
    int n = 0;
    for (int o = 0; o < row.outputCount; ++o)
        if (row.outputs[o].attribute == attribute) ++n;
    return n;
}

// The data part.

ElementContext contextOf(const DataElement& e, sDEObject* relation, void* rep, const MKFunctionTable* mk) {
    // The field is the data part's address plus the element's byte offset, so rep must already be
    // known not to be null.
    return {mk, relation, rep, static_cast<unsigned char*>(rep) + e.offset};
}

int initData(const ConstructionRow& row, sDEObject* relation, void* argument) {
    void* rep = dataOf(relation, row);
    if (G3_FAILS(rep != 0)) return -1;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    for (int i = 0; i < row.data.elementCount; ++i) {
        const DataElement& e = row.data.elements[i];
        if (e.codec == nullptr || e.codec->init == nullptr) continue;
        // The kernel table is demanded only when an element has an init hook; a data part of plain
        // values can be set up without it.
        if (G3_FAILS(mk != 0)) return -1;
        if (e.codec->init(contextOf(e, relation, rep, mk), argument) < 0) return -1;
    }
    return 0;
}

void releaseData(const ConstructionRow& row, sDEObject* relation) {
    void* rep = dataOf(relation, row);
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    // Destruction goes on without complaint when there is no data part. Release hooks are called
    // only with a kernel table, because they free kernel objects through it.
    if (rep == nullptr) return;
    for (int i = 0; i < row.data.elementCount; ++i) {
        const DataElement& e = row.data.elements[i];
        if (e.codec != nullptr && e.codec->release != nullptr && mk != nullptr)
            e.codec->release(contextOf(e, relation, rep, mk));
    }
}

int copyData(const ConstructionRow& row, sDEObject* relation, sDEObject* source) {
    void* rep = dataOf(relation, row);
    // The source must be of the row's own class, because its data part is read with this row's
    // offsets. Another class gives a null source and the answer -1 before anything is copied.
    const void* sourceRep =
        source != nullptr && DEIsA(source, row.classId) == 1 ? dataOf(source, row) : nullptr;
    if (G3_FAILS(rep != 0) || G3_FAILS(sourceRep != 0)) return -1;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    for (int i = 0; i < row.data.elementCount; ++i) {
        const DataElement& e = row.data.elements[i];
        const void* from = static_cast<const unsigned char*>(sourceRep) + e.offset;
        const ElementContext c = contextOf(e, relation, rep, mk);
        if (e.codec != nullptr && e.codec->copy != nullptr) {
            if (G3_FAILS(mk != 0) || e.codec->copy(c, from) < 0) return -1;
        } else {
            // Elements without a copy hook are copied byte by byte. An element that owns a kernel
            // object needs the hook: a plain copy would leave two relations with the same pointer,
            // and both would release it on destruction.
            std::memmove(c.field, from, static_cast<std::size_t>(e.size));
        }
    }
    return 0;
}

// Id 0 stands for an element without a text form, so it is not matched even when 0 is asked for.
const DataElement* findElement(const ConstructionRow& row, int elementId) {
    for (int i = 0; i < row.data.elementCount; ++i)
        if (elementId != 0 && row.data.elements[i].elementId == elementId) return &row.data.elements[i];
    return nullptr;
}

// The answer of parse_value_element, or kUnhandled for another element.
int parseData(const ConstructionRow& row, sDEObject* relation, const sDETreeRep* element) {
    const DataElement* e = findElement(row, element->elementId);
    if (e == nullptr || e->codec == nullptr || e->codec->parse == nullptr) return kUnhandled;
    void* rep = dataOf(relation, row);
    if (G3_FAILS(rep != 0)) return -1;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(mk != 0)) return -1;
    return e->codec->parse(contextOf(*e, relation, rep, mk), element->text);
}

// The elements, in order, as children of the node; 0, or -1 on failure.
int serializeData(const ConstructionRow& row, sDEObject* relation, sDETreeRep* parent) {
    void* rep = dataOf(relation, row);
    if (G3_FAILS(rep != 0)) return -1;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    sDETreeRep* first = nullptr;
    sDETreeRep* last = nullptr;
    for (int i = 0; i < row.data.elementCount; ++i) {
        const DataElement& e = row.data.elements[i];
        if (e.elementId == 0 || e.codec == nullptr || e.codec->write == nullptr) continue;
        std::u16string text;
        const int written = e.codec->write(contextOf(e, relation, rep, mk), text);
        // An answer of 0 omits the element, a negative one is a failure and a positive one makes a
        // node. The failure takes the same path as a node that could not be created, since both
        // leave ve null.
        if (written == 0) continue;
        sDETreeRep* ve = written > 0 ? DECreateTreeRep(e.elementId, text.c_str()) : nullptr;
        if (G3_FAILS(ve != 0)) {
            if (first != nullptr) DEDestroyTreeRep(first);
            return -1;
        }
        (last != nullptr ? last->next : first) = ve;
        last = ve;
    }
    // The nodes are chained to one another first and hung on the parent at the end, so a failure
    // halfway leaves the parent as it was.
    if (first != nullptr) DEInsertTreeRepChild(parent, first);
    return 0;
}

// Recomputation.

int operate(const ConstructionRow& row, DEMessageProc base, sDEObject* relation) {
    ConstructionInputs in;
    in.row = &row;
    in.relation = relation;
    for (int o = 0; o < row.outputCount; ++o) {
        const OutputRole& out = row.outputs[o];
        in.outputs[o] = input(relation, out.attribute, indexOfOutput(row, o), false, out.lookupClass);
        // An output that is missing but not optional ends the call with 0, before the kernel or
        // any input is consulted and without passing the message on.
        if (in.outputs[o] == nullptr && !out.optional) return 0;
        // True at the start for an output that exists. The compute hook receives `in` by reference
        // and can clear single entries; the result below is combined with them, so one output of
        // several may be left undefined while the others are defined.
        in.defined[o] = in.outputs[o] != nullptr;
    }
    in.output = in.outputs[0];
    in.mk = DEGetMathKernelInstance();
    if (G3_FAILS(in.mk != 0)) return -1;
    bool complete = true;
    for (int r = 0; r < row.roleCount; ++r) {
        const InputRole& role = row.roles[r];
        const int n = elementsOf(row, r, relation);
        if (isOpen(role) && n < role.count) complete = false;
        for (int i = 0; i < n; ++i) {
            sDEObject* object = input(relation, role.attribute, i, true, lookupClass(role.kind));
            // A missing input does not end the loop. Its null is stored too, so that later inputs
            // keep their positions; an empty optional role, for example, still takes its slots in
            // `objects`.
            if (object == nullptr && role.shape != RoleShape::Optional) complete = false;
            if (isOpen(role)) {
                in.list.push_back(object);
            } else if (in.count < kMaxInputs) {
                in.roleOf[in.count] = r;
                in.objects[in.count++] = object;
            }
        }
    }
    // With an input missing, compute is not called and the outputs become undefined, unless the
    // row sets computeIncomplete. Such a row has to expect null objects in its compute hook.
    const Computed result = (complete || row.computeIncomplete) && row.compute != nullptr ? row.compute(in)
                                                                                        : Computed::Undefined;
    // Returns before the outputs are touched, so they keep their present state, and the base class
    // does not see the message.
    if (result == Computed::NoOutput) return 0;
    for (int o = 0; o < row.outputCount; ++o) {
        const bool defined = result == Computed::Defined && in.defined[o];
        if (in.outputs[o] == nullptr) continue;
        if (row.outputs[o].quiet)
            setDefined(in.outputs[o], defined);
        else if (!setDefinedAndNotify(in.outputs[o], defined))
            return -1;
    }
    // Tested after the loop, so that a failed computation has already marked its outputs undefined
    // before -1 is returned. The base procedure runs last and only after a computation that did
    // not fail.
    if (result == Computed::Failed) return -1;
    return passOn(base, relation, DE_ID_OPERATE, nullptr);
}

int describe(const ConstructionRow& row, sDEObject* relation, DEGetTextFacetInfo* gtf) {
    const DEWChar* own = row.describe != nullptr ? row.describe(relation) : row.descriptionKey;
    if (own == nullptr) return 0;
    std::u16string key;
    // The prefix and the row's key are joined by an underscore: prefix "a" and key "b" look up
    // "a_b". Without a prefix, or with an empty one, the row's own key is used.
    if (row.prefixedDescription && gtf->prefix != nullptr && gtf->prefix[0] != 0) {
        key = gtf->prefix;
        key += u"_";
    }
    key += own;
    std::u16string text;
    appendStringValue(relation, key.c_str(), text);
    int argument = 0;
    for (int k = 0; k < row.roleCount; ++k) {
        const int r = row.describeOrder[k];
        // Entries of describeOrder outside the row's roles are skipped, so an order may leave a
        // role out of the text.
        if (r < 0 || r >= row.roleCount) continue;
        const InputRole& role = row.roles[r];
        const int n = elementsOf(row, r, relation);
        for (int i = 0; i < n; ++i) {
            sDEObject* object = input(relation, role.attribute, i, false, lookupClass(role.kind));
            // An optional role left empty takes no argument number.
            if (object == nullptr && role.shape == RoleShape::Optional) continue;
            // A missing input of a role that is not optional fills nothing but still uses its
            // number, so the later arguments keep their places. With the second of three points
            // missing, arguments 0 and 2 are filled.
            if (object != nullptr) setDescriptionStringArg(text, argument, object);
            ++argument;
        }
    }
    writeToOutStream(gtf->out, text.c_str());
    return 1;
}

// Picking.

// The byte of the tool flag in the relation's data part, or null.
const unsigned char* toolFlagOf(const ConstructionRow& row, sDEObject* relation) {
    const DataElement* e = findElement(row, row.toolFlag.element);
    void* rep = dataOf(relation, row);
    return e != nullptr && rep != nullptr ? static_cast<unsigned char*>(rep) + e->offset : nullptr;
}

// The modifier rule of the tool flag; true when the candidate is refused.
bool refusedByToolFlag(const ConstructionRow& row, unsigned char flag,
                       const DEProcessConstructorInputInfo* pci) {
    // The rule applies only while the flag is set and an event is at hand; otherwise no candidate
    // is refused here.
    if (!flag || pci->event == nullptr) return false;
    const bool control = (pci->event->flags & DE_EVENT_FLAG_CONTROL) != 0;
    switch (row.toolFlag.rule) {
        case ToolFlagRule::RefuseUnlessControl:
            return !control;
        case ToolFlagRule::RefuseUnlessControlBelowThree:
            // nInput includes the candidate being judged, so the first and second picks need the
            // control key and from the third on it is not asked for.
            return !control && pci->nInput < 3;
        case ToolFlagRule::RefuseWithControl:
            return control;
        default:
            return false;
    }
}

bool roleIsFull(const ConstructionRow& row, const PickState& picks, int r) {
    // An open-ended role is never full; its count is a minimum and not a limit.
    return !isOpen(row.roles[r]) && picks.filled[r] >= row.roles[r].count;
}

// The order of the roles in the row decides where a pick goes. With two points in role 0 and a
// number in role 1, two points fill role 0 and a third finds no role, so -1 refuses it. A role
// without a fits hook takes whatever its kind accepts.
int firstFreeRole(const ConstructionRow& row, const PickState& picks, sDEObject* object) {
    for (int r = 0; r < row.roleCount; ++r) {
        const InputRole& role = row.roles[r];
        if (roleIsFull(row, picks, r) || !acceptsKind(role.kind, object)) continue;
        if (role.fits == nullptr || role.fits(picks, object)) return r;
    }
    return -1;
}

// The last pick of an open list repeats an earlier one.
bool repeatsEarlier(const PickState& picks, sDEObject* entry) {
    // Must run before the entry joins the picks, or it would be found equal to itself. Besides the
    // same object, a different point at the same position counts as a repeat.
    for (sDEObject* earlier : picks.entries)
        if (areOutputsEqual(earlier, entry) > 0 || DEDereference(earlier) == DEDereference(entry) ||
            arePointsEqual(earlier, entry) == 1)
            return true;
    return false;
}

const DEWChar* defaultPrompt(const ConstructionRow& row, const PickState& picks) {
    const int n = picks.count();
    if (row.countPrompts[0] != nullptr) {
        // Takes the prompt for the present number of picks or the nearest one below it. With
        // prompts at indices 0 and 2 only, two picks start at index 1, find nothing there and use
        // index 0. Numbers above kMaxInputs use the last slot.
        for (int i = std::min(n, kMaxInputs) - 1; i >= 0; --i)
            if (row.countPrompts[i] != nullptr) return row.countPrompts[i];
        return nullptr;
    }
    const int r = n == 1 ? picks.roleOf[0] : picks.lastRole();
    if (r < 0) return nullptr;
    if (n == 1) return row.roles[r].firstPrompt;
    // Depends on how many picks the role holds, not on the total. After a plane and one point the
    // point role holds 1 and gives its laterPrompt; after a second point it holds 2 and gives its
    // secondPrompt, if it has one.
    const bool second = picks.filled[r] == 2 && row.roles[r].secondPrompt != nullptr;
    return second ? row.roles[r].secondPrompt : row.roles[r].laterPrompt;
}

// Optional roles count as well, so a row that can finish without such a pick needs a step hook
// that answers Complete.
bool allRolesFilled(const ConstructionRow& row, const PickState& picks) {
    for (int r = 0; r < row.roleCount; ++r)
        if (picks.filled[r] < row.roles[r].count) return false;
    return true;
}

// Goes from the back, so the relation, which callers put first in the list, is destroyed after its
// outputs and extra objects. Nulls are skipped, because a list may come from a creation that
// stopped halfway.
void destroyAll(const std::vector<sDEObject*>& objects) {
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (*it != nullptr) DEDestroyObject(*it);
}

// Creates the relation and its outputs with the picks set by role; false
// when an object cannot be made (nothing is left behind).
bool createObjects(const PickState& picks, sDEObject*& relation, sDEObject* (&outputs)[kMaxOutputs]) {
    const ConstructionRow& row = *picks.row;
    DEProcessConstructorInputInfo* pci = picks.pci;
    relation = DECreateObject(row.classId, pci->owner, nullptr);
    bool ok = relation != nullptr;
    for (int o = 0; o < row.outputCount; ++o) {
        const int cls =
            row.createdClassOf != nullptr ? row.createdClassOf(picks, o) : row.outputs[o].createdClass;
        // After the first failure nothing more is created and the remaining entries become null,
        // which destroyAll skips. A class of 0 or less counts as a failure too.
        outputs[o] = ok && cls > 0 ? DECreateObject(cls, pci->owner, nullptr) : nullptr;
        ok = ok && outputs[o] != nullptr;
    }
    if (!ok) {
        std::vector<sDEObject*> made{relation};
        made.insert(made.end(), outputs, outputs + row.outputCount);
        destroyAll(made);
        relation = nullptr;
        return false;
    }
    // Each attribute takes the entries of its role, as picked.
    for (int r = 0; r < row.roleCount; ++r) {
        std::vector<sDEObject*> entries;
        for (int i = 0; i < picks.count(); ++i)
            if (picks.roleOf[i] == r) entries.push_back(picks.entries[i]);
        // An optional role without picks is written as nulls in its full count, which gives the
        // attribute the size query_accept_attribute expects of a fixed role.
        if (entries.empty() && row.roles[r].shape == RoleShape::Optional)
            entries.assign(static_cast<std::size_t>(row.roles[r].count), nullptr);
        if (!entries.empty())
            DESetAttribute(relation, row.roles[r].attribute, static_cast<int>(entries.size()),
                           entries.data());
    }
    for (int o = 0; o < row.outputCount; ++o) {
        // The first output of an attribute writes it for the whole group. For attributes A, B, A
        // the outputs 0 and 2 go into A in one call, output 1 into B, and the third round is
        // skipped.
        if (indexOfOutput(row, o) != 0) continue;
        sDEObject* group[kMaxOutputs];
        int n = 0;
        for (int k = o; k < row.outputCount; ++k)
            if (row.outputs[k].attribute == row.outputs[o].attribute) group[n++] = outputs[k];
        DESetAttribute(relation, row.outputs[o].attribute, n, group);
    }
    return true;
}

void collectObject(void* user, void* object) {
    static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(object));
}

int openListInput(PickState& picks, int openRole) {
    const ConstructionRow& row = *picks.row;
    OpenListState state{picks.count(), 0, picks.closing, picks.eventType() == 12};
    for (int i = 0; i < picks.count(); ++i) {
        // The repeated pick that closes the list has role -1 here, so it adds nothing to the
        // total, although state.picks counts it.
        if (picks.roleOf[i] != openRole) continue;
        const int w = row.openWeight != nullptr ? row.openWeight(picks, picks.objects[i]) : 1;
        // A negative weight refuses the pick as a whole. Without an openWeight hook each pick of
        // the list weighs 1.
        if (w < 0) return 0;
        state.total += w;
    }
    const OpenStep verdict = row.openStep != nullptr ? row.openStep(picks, state) : defaultOpenStep(state);
    // state.closing starts equal to picks.closing, so this holds only when the row's openStep has
    // cleared it, meaning the repeat is to be an ordinary input. The pick then receives the open
    // role; with role -1 createObjects would leave it out of the attribute.
    if (!state.closing && picks.closing) {
        // The repeated pick stays among the inputs.
        picks.closing = false;
        picks.roleOf.back() = openRole;
        ++picks.filled[openRole];
    }
    switch (verdict) {
        case OpenStep::Refuse:
            return 0;
        case OpenStep::Wait:
            if (row.feedback != nullptr) row.feedback(picks);
            return 1;
        case OpenStep::Preview: {
            sDEObject* relation = nullptr;
            sDEObject* outputs[kMaxOutputs] = {};
            if (!createObjects(picks, relation, outputs)) return -1;
            // The links are made and the relation computed before anything is reported, so the
            // feedback shows outputs that already have their values. These are real objects of the
            // row's classes, handed to the feedback adder and not to pci->adder.
            DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
            DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
            DEObjectEnumerator* feedback = picks.pci->feedbackAdder;
            report(feedback, relation);
            for (int o = 0; o < row.outputCount; ++o) report(feedback, outputs[o]);
            return 1;
        }
        case OpenStep::Complete:
            if (row.endPrompt != nullptr) picks.pci->prompt = DEGetStringIndex(row.endPrompt, 0);
            return createFromPicks(picks);
    }
    return 0;
}

int constructorInput(const ConstructionRow& row, sDEObject* relation, DEProcessConstructorInputInfo* pci) {
    pci->prompt = 0;
    if (row.nameOutput != nullptr) row.nameOutput(relation, pci);
    // A row's own hook replaces everything below, including the tool flag and the judging of
    // picks. The prompt has been cleared and nameOutput has run by then.
    if (row.constructorInput != nullptr) return row.constructorInput(relation, pci);
    if (row.toolFlag.rule != ToolFlagRule::None) {
        const unsigned char* flag = toolFlagOf(row, relation);
        if (G3_FAILS(flag != 0)) return -1;
        if (refusedByToolFlag(row, *flag, pci)) return 0;
    }
    const int n = pci->nInput;
    // Without picks the answer is 1 and the prompt is the class id, not a string index looked up
    // from a key.
    if (n == 0) {
        pci->prompt = row.classId;
        return 1;
    }
    if (n < 0 || pci->input == nullptr) return 0;
    const int openRole = openRoleOf(row);
    if (openRole < 0) {
        // The total includes optional roles. With a plane role of 1 and a point role of 3, a fifth
        // pick gets the row's tooManyAnswer before any pick is judged. An open-ended row has no
        // such limit.
        int total = 0;
        for (int r = 0; r < row.roleCount; ++r) total += row.roles[r].count;
        if (n > total) return row.tooManyAnswer;
    }
    PickState picks;
    picks.row = &row;
    picks.prototype = relation;
    picks.pci = pci;
    picks.mk = DEGetMathKernelInstance();
    if (judgePicks(picks) != 1) {
        pci->prompt = row.refusedPrompt;
        return 0;
    }
    // Set before the step hook is asked, so that the hook can still replace or clear it, as
    // refusePick in the conic constructions does.
    const DEWChar* key = row.promptFor != nullptr ? row.promptFor(picks) : defaultPrompt(row, picks);
    pci->prompt = key != nullptr ? DEGetStringIndex(key, 0) : 0;
    if (openRole >= 0) return openListInput(picks, openRole);
    // Without a step hook the construction finishes as soon as the roles are filled. A hook that
    // answers Wait keeps picking open even then, and one that answers Complete finishes earlier.
    const Step verdict = row.step != nullptr ? row.step(picks) : Step::Continue;
    switch (verdict) {
        case Step::Refuse:
            return 0;
        case Step::Fail:
            return -1;
        case Step::Complete:
            return createFromPicks(picks);
        case Step::Wait:
            break;
        case Step::Continue:
            if (allRolesFilled(row, picks)) return createFromPicks(picks);
            break;
    }
    if (row.feedback != nullptr) row.feedback(picks);
    return 1;
}

}  // namespace

OpenStep defaultOpenStep(const OpenListState& state) {
    // The repeated pick is included in `picks`, so more than 3 means at least three picks and then
    // the repeat. Repeating a pick after only two gives 3 and is refused.
    if (state.closing) return state.picks > 3 ? OpenStep::Complete : OpenStep::Refuse;
    // With weights of 1, two picks wait and three show a preview, or complete the list when the
    // event is a validation.
    if (state.total < 3) return OpenStep::Wait;
    return state.validation ? OpenStep::Complete : OpenStep::Preview;
}

// The picks are judged anew from pci->input at each call, in the order picked, so the hooks see
// the state as it was when that pick came. PickState must arrive empty, because entries and filled
// counts are only added to.
int judgePicks(PickState& picks) {
    const ConstructionRow& row = *picks.row;
    const DEProcessConstructorInputInfo* pci = picks.pci;
    const bool open = openRoleOf(row) >= 0;
    for (int i = 0; i < pci->nInput; ++i) {
        sDEObject* entry = pci->input[i];
        sDEObject* object = DEDereference(entry);
        if (object == nullptr) return 0;
        const bool last = i == pci->nInput - 1;
        // Only the newest pick can close the list, and not the first one. It is stored with role
        // -1 and adds to no filled count, and it bypasses the tests below, where its being a
        // repeat could refuse it.
        if (open && last && i > 0 && repeatsEarlier(picks, entry)) {
            picks.closing = true;
            picks.entries.push_back(entry);
            picks.objects.push_back(object);
            picks.roleOf.push_back(-1);
            continue;
        }
        // An open list's earlier picks were judged when they were offered.
        if (!open || last) {
            for (int j = 0; j < picks.count(); ++j) {
                if (!row.repeatsAllowed && picks.objects[j] == object) return 0;
                // The test above catches the same object picked twice; this one catches two
                // different point objects that areDistinctPoints finds equal. It needs the
                // entries, not just the dereferenced objects.
                if (row.distinctPoints && DEIsA(object, DE_ID_POINT3) == 1 &&
                    DEIsA(picks.objects[j], DE_ID_POINT3) == 1 && !areDistinctPoints(picks.entries[j], entry))
                    return 0;
            }
        }
        // Called before the pick is added, so the hook sees earlier picks only. That is why
        // roleInPlane can recognise the plane's turn by a count of 0.
        const int role =
            row.roleOfPick != nullptr ? row.roleOfPick(picks, object) : firstFreeRole(row, picks, object);
        // Also guards the filled array: a roleOfPick hook may answer any number, and one outside
        // the row's roles refuses the pick before it is used as an index.
        if (role < 0 || role >= row.roleCount || roleIsFull(row, picks, role)) return 0;
        ++picks.filled[role];
        picks.entries.push_back(entry);
        picks.objects.push_back(object);
        picks.roleOf.push_back(role);
        // Runs after the pick is added, so the hook finds it as the last one, with its role
        // already counted.
        if (row.pickTest != nullptr && !row.pickTest(picks)) return 0;
    }
    return 1;
}

int createFromPicks(const PickState& picks) {
    const ConstructionRow& row = *picks.row;
    DEProcessConstructorInputInfo* pci = picks.pci;
    sDEObject* relation = nullptr;
    sDEObject* outputs[kMaxOutputs] = {};
    if (!createObjects(picks, relation, outputs)) return -1;
    std::vector<sDEObject*> extras;
    if (row.place != nullptr) {
        // While place runs, whatever it reports to the adder is gathered in `extras` instead of
        // reaching the caller. This allows the objects to be destroyed if placement fails, and to
        // be reported after the relation and its outputs if it succeeds.
        DEObjectEnumerator collector{&collectObject, &extras};
        DEObjectEnumerator* adder = pci->adder;
        pci->adder = &collector;
        Placement placement{picks, relation, {}};
        std::copy(outputs, outputs + kMaxOutputs, placement.outputs);
        const int answer = row.place(placement);
        // Restored before the answer is looked at, since the collector is a local variable and pci
        // must not keep its address on either path.
        pci->adder = adder;
        // Both a refusal (0) and a failure (below 0) undo the creation; nothing has been reported
        // yet, so the new objects can still be destroyed here.
        if (answer <= 0) {
            std::vector<sDEObject*> made{relation};
            made.insert(made.end(), outputs, outputs + row.outputCount);
            made.insert(made.end(), extras.begin(), extras.end());
            destroyAll(made);
            return answer;
        }
    }
    report(pci->adder, relation);
    for (int o = 0; o < row.outputCount; ++o) report(pci->adder, outputs[o]);
    for (sDEObject* extra : extras) report(pci->adder, extra);
    // The answer 2 means the objects were created, as against 1 for input that is accepted but not
    // finished.
    return 2;
}

// The shared rules.

namespace {

template <class List>
bool appendInputs(sDEObject* relation, const ConstructionRow& row, unsigned roles, List& out) {
    bool complete = true;
    for (int r = 0; r < row.roleCount; ++r) {
        // Bit r of `roles` selects role r: the value 5, binary 101, takes roles 0 and 2.
        if ((roles & (1u << r)) == 0) continue;
        const int n = elementsOf(row, r, relation);
        for (int i = 0; i < n; ++i) {
            sDEObject* object = input(relation, row.roles[r].attribute, i, false);
            complete = complete && object != nullptr;
            // Missing inputs are added as nulls, so the positions stay those of the attributes,
            // and the false answer tells the caller that some are missing.
            out.push_back(object);
        }
    }
    return complete;
}

}  // namespace

bool inputsOf(sDEObject* relation, const ConstructionRow& row, unsigned roles, std::vector<sDEObject*>& out) {
    return appendInputs(relation, row, roles, out);
}

int isConvexCarrier(sDEObject* other) {
    if (DEIsA(other, DE_ID_LINE3) == 1 || DEIsA(other, DE_ID_PLANE3) == 1) return 1;
    if (DEIsA(other, DE_ID_SUBLINE3) == 1) {
        DESubline3Info info{};
        if (DEProcessMessage(other, DE_ID_GET_SUBLINE3_INFO, &info) < 0) return -1;
        // A subline that is neither a segment nor a ray answers 0. An answer of -1 means the
        // record could not be had.
        return info.type == DE_SUBLINE3_SEGMENT || info.type == DE_SUBLINE3_RAY ? 1 : 0;
    }
    if (DEIsA(other, DE_ID_SUBPLANE3) == 1) {
        DESubplane3Info info{};
        if (DEProcessMessage(other, DE_ID_GET_SUBPLANE3_INFO, &info) < 0) return -1;
        // Compares a range, so it depends on the subplane types between the half plane and the
        // convex polygon standing together in the enumeration. A type added between them would
        // count as convex.
        return info.type >= DE_SUBPLANE3_HALF_PLANE && info.type <= DE_SUBPLANE3_CONVEX_POLYGON ? 1 : 0;
    }
    return 0;
}

int belongsThroughCommonObjects(sDEObject* other, sDEObject* output, const std::vector<sDEObject*>& defining,
                                int minimum) {
    if (output == nullptr) return -1;
    for (sDEObject* d : defining)
        if (d == nullptr) return -1;
    std::vector<sDEObject*> common;
    const int found = findObjectsOnBoth(common, other, output);
    if (found < 0) return -1;
    // The minimum is checked before the defining objects. With a minimum of 3, two shared objects
    // answer 0 even if both defining points are among them.
    if (found < minimum) return 0;
    for (sDEObject* d : defining)
        if (std::find(common.begin(), common.end(), d) == common.end()) return 0;
    return 1;
}

int isSameConstruction(const ConstructionRow& row, sDEObject* relation, sDEObject* other, SameInputs order) {
    if (order == SameInputs::None || other == nullptr) return 0;
    sDEObject* controller = DEGetControllingRelation(other);
    // Only an object made by a relation of the same class can match; a free object answers 0.
    if (controller == nullptr || DEIsA(controller, row.classId) != 1) return 0;
    for (int r = 0; r < row.roleCount; ++r) {
        std::vector<sDEObject*> mine, theirs;
        const int n = elementsOf(row, r, relation);
        if (elementsOf(row, r, controller) != n) return 0;
        for (int i = 0; i < n; ++i) {
            mine.push_back(input(relation, row.roles[r].attribute, i, false));
            theirs.push_back(input(controller, row.roles[r].attribute, i, false));
            const bool optional = row.roles[r].shape == RoleShape::Optional;
            // A missing input that is not optional makes the question unanswerable, hence -1. For
            // an optional role null is an ordinary value, and two empty ones match.
            if (!optional && (mine.back() == nullptr || theirs.back() == nullptr)) return -1;
        }
        // Sorting stays within one role, so inputs never trade roles. Points A, B against B, A
        // match in any order but not with SameInputs::InOrder; a plane and a point in separate
        // roles stay where they are.
        if (order == SameInputs::AnyOrder) {
            std::sort(mine.begin(), mine.end());
            std::sort(theirs.begin(), theirs.end());
        }
        if (mine != theirs) return 0;
    }
    return 1;
}

int reportObjectsOn(const ConstructionRow& row, const ReportRule& rule, sDEObject* relation,
                    DEGetObjectsOnInfo* os) {
    ShortObjectList objects;
    // Missing inputs are detected before the first report, so a failure leaves the caller's
    // enumeration without a partial list.
    if (!appendInputs(relation, row, rule.roles, objects) && !rule.skipMissing) return -1;
    for (sDEObject* object : objects) report(os, object);
    if (rule.forwardRole < 0) return 0;
    sDEObject* carrier = input(relation, row.roles[rule.forwardRole].attribute, 0, false);
    if (carrier == nullptr) return rule.skipMissing ? 0 : -1;
    // Passes the same enumerator to the input of the forward role, which then adds the objects
    // lying on itself.
    return DEProcessMessage(carrier, DE_ID_GET_OBJECTS_ON, os) < 0 ? -1 : 0;
}

int reportRoots(const ConstructionRow& row, const ReportRule& rule, sDEObject* relation,
                DEGetFreeTranslateRootsInfo* ftr) {
    std::vector<sDEObject*> objects;
    if (!inputsOf(relation, row, rule.roles, objects) && !rule.skipMissing) return -1;
    for (sDEObject* object : objects) report(ftr->roots, object);
    // The relation is named as a constrainer only when the rule says so. The roots before it are
    // the selected inputs.
    if (rule.constrainer) report(ftr->constrainers, relation);
    if (rule.forwardRole < 0) return 1;
    sDEObject* carrier = input(relation, row.roles[rule.forwardRole].attribute, 0, false);
    if (carrier == nullptr) return rule.skipMissing ? 1 : -1;
    sDEObject* controller = DEGetControllingRelation(carrier);
    // The question goes to the relation that made the carrier, and its answer is returned
    // unchanged. A carrier without one answers 0, whereas a rule that forwards nothing answers 1.
    return controller != nullptr ? DEProcessMessage(controller, DE_ID_GET_FREE_TRANSLATE_ROOTS, ftr) : 0;
}

namespace {

struct PreviewClass {
    int relationClass;
    int outputAttribute;
    int outputClass;
    int attributes[3];  // one element each; an attribute named twice in a row takes both
};

// makePreview indexes this table with the value of Preview, so the rows must stand in the order of
// that enumeration.
const PreviewClass kPreviews[] = {
    {DE_ID_LINE_BY_TWO_POINTS3, DE_ID_OUT_LINE, DE_ID_LINE3, {DE_ID_IN_POINTS, DE_ID_IN_POINTS, 0}},
    {DE_ID_SEGMENT_BY_TWO_POINTS3, DE_ID_OUT_SUBLINE, DE_ID_SUBLINE3, {DE_ID_IN_POINTS, DE_ID_IN_POINTS, 0}},
    {DE_ID_RAY_BY_TWO_POINTS3, DE_ID_OUT_SUBLINE, DE_ID_SUBLINE3, {DE_ID_IN_ORIGIN, DE_ID_IN_POINT, 0}},
    {DE_ID_LINE_OF_SUBLINE3, DE_ID_OUT_LINE, DE_ID_LINE3, {DE_ID_IN_SUBLINE, 0, 0}},
    {DE_ID_LINE_OF_VECTOR3, DE_ID_OUT_LINE, DE_ID_LINE3, {DE_ID_IN_VECTOR, 0, 0}},
    {DE_ID_TRIANGLE_BY_THREE_POINTS3,
     DE_ID_OUT_SUBPLANE,
     DE_ID_SUBPLANE3,
     {DE_ID_IN_POINTS, DE_ID_IN_POINTS, DE_ID_IN_POINTS}},
    {DE_ID_VECTOR_BY_TWO_POINTS3, DE_ID_OUT_VECTOR, DE_ID_VECTOR3, {DE_ID_IN_ORIGIN, DE_ID_IN_END, 0}},
};

}  // namespace

// Links come first, then the computation, then the reports, so the feedback receives outputs with
// their values. The relation and outputs must already have their attributes set.
void reportPreview(DEProcessConstructorInputInfo* pci, sDEObject* relation,
                   std::initializer_list<sDEObject*> outputs) {
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    report(pci->feedbackAdder, relation);
    for (sDEObject* output : outputs) report(pci->feedbackAdder, output);
}

sDEObject* makePreview(DEProcessConstructorInputInfo* pci, Preview kind,
                       std::initializer_list<sDEObject*> inputs, sDEObject** output) {
    if (output != nullptr) *output = nullptr;
    const PreviewClass& c = kPreviews[static_cast<int>(kind)];
    // Three is the number of attribute slots in a PreviewClass; a longer list would read past
    // them.
    if (pci == nullptr || inputs.size() > 3) return nullptr;
    sDEObject* relation = DECreateObject(c.relationClass, pci->owner, nullptr);
    sDEObject* made = relation != nullptr ? DECreateObject(c.outputClass, pci->owner, nullptr) : nullptr;
    bool ok = made != nullptr && DESetAttribute(relation, c.outputAttribute, 1, &made) == 1;
    // Consecutive slots of one attribute make one attribute of several elements.
    const sDEObject* const* in = inputs.begin();
    const int n = static_cast<int>(inputs.size());
    for (int i = 0; ok && i < n;) {
        int j = i + 1;
        while (j < n && c.attributes[j] == c.attributes[i]) ++j;
        // For a triangle the three equal slots form one attribute of 3 elements; for a ray, origin
        // and point are set by separate calls of 1. A slot of 0 means the class takes fewer inputs
        // than were given, and the preview fails.
        ok = c.attributes[i] != 0 &&
             DESetAttribute(relation, c.attributes[i], j - i, const_cast<sDEObject* const*>(in + i)) == 1;
        i = j;
    }
    if (!ok) {
        // Covers a failed creation as well, as destroyAll skips nulls. The caller's *output was
        // set to null at the start and stays so.
        destroyAll({relation, made});
        return nullptr;
    }
    reportPreview(pci, relation, {made});
    if (output != nullptr) *output = made;
    return relation;
}

// Leaves the caller's ray untouched when the pick list has none, so it may be used only after the
// answer true.
bool pickRayOf(const DEPickList* list, MKPickRay& ray) {
    if (list == nullptr || !list->hasRay) return false;
    ray = MKPickRay{list->rayOrigin, list->rayDirection, kPickTolerance, kPickStartDepth};
    return true;
}

// Both ends of the depth range count as hits. A kernel answer of 0 or less is no hit, whatever
// depth the ray holds.
bool isHitInDepth(int answer, const MKPickRay& ray) {
    return answer > 0 && ray.depth >= 0.0 && ray.depth <= kPickMaxDepth;
}

// The two leading pointers of the record stay null; the call carries the type and the vertices.
// The other store functions below likewise leave the geometry pointers null and pass on the
// answer, which callers such as writeCircle test.
int storeSublineInfo(sDEObject* output, int type, int vertexCount, sMKPoint3** vertices) {
    DESubline3Info info{nullptr, nullptr, type, 0, vertexCount, vertices};
    return DEProcessMessage(output, DE_ID_SET_SUBLINE3_INFO, &info);
}

int storeVectorType(sDEObject* output, int type) {
    return DEProcessMessage(output, DE_ID_SET_VECTOR3_TYPE, &type);
}

int storeConicType(sDEObject* output, int type) {
    DEConic3Info info{nullptr, nullptr, type, 0};
    return DEProcessMessage(output, DE_ID_SET_CONIC3_INFO, &info);
}

int storeSubconicInfo(sDEObject* output, int conicType, int arcType, int vertexCount, sMKPoint3** vertices) {
    DESubconic3Info info{nullptr, nullptr, conicType, arcType, 0, vertexCount, vertices};
    return DEProcessMessage(output, DE_ID_SET_SUBCONIC3_INFO, &info);
}

int storeSubplaneType(sDEObject* output, int type, int regularP, int regularQ) {
    DESubplane3Info info{nullptr, nullptr, type, 0, regularP, regularQ};
    return DEProcessMessage(output, DE_ID_SET_SUBPLANE3_INFO, &info);
}

int storeQuadricType(sDEObject* output, int type) {
    DEQuadric3Info info{nullptr, type, nullptr, nullptr, nullptr, nullptr};
    return DEProcessMessage(output, DE_ID_SET_QUADRIC3_INFO, &info);
}

int storePolynetType(sDEObject* output, int type) {
    DEPolynet3Info info{type, nullptr, 0};
    return DEProcessMessage(output, DE_ID_SET_POLYNET3_INFO, &info);
}

namespace {

std::map<int, const ConstructionRow*>& rowTable() {
    // Created on first use, so noteRow can be called during static initialisation in whatever
    // order that runs.
    static std::map<int, const ConstructionRow*> rows;
    return rows;
}

}  // namespace

void noteRow(const ConstructionRow& row) {
    // Keeps the row's address and not a copy, so the row must outlive the table. A second row with
    // the same class id replaces the first.
    rowTable()[row.classId] = &row;
}

std::vector<const ConstructionRow*> registeredRows() {
    std::vector<const ConstructionRow*> rows;
    // The map is ordered by key, so the rows come out by ascending class id, whatever order they
    // were noted in.
    for (const auto& entry : rowTable()) rows.push_back(entry.second);
    return rows;
}

std::vector<const DEWChar*> keysOf(const ConstructionRow& row) {
    std::vector<const DEWChar*> keys;
    auto add = [&keys](const DEWChar* key) {
        if (key != nullptr) keys.push_back(key);
    };
    for (int r = 0; r < row.roleCount; ++r) {
        add(row.roles[r].firstPrompt);
        add(row.roles[r].laterPrompt);
    }
    for (const DEWChar* key : row.countPrompts) add(key);
    for (int r = 0; r < row.roleCount; ++r) add(row.roles[r].secondPrompt);
    add(row.endPrompt);
    // A prefixed description has no fixed key, since describe builds it from the prefix in the
    // message; it is therefore left out. Duplicate keys are kept.
    if (!row.prefixedDescription) add(row.descriptionKey);
    for (const DEWChar* key : row.otherKeys) add(key);
    return keys;
}

int process(const ConstructionRow& row, DEMessageProc base, sDEObject* object, int message, void* argument) {
    if (row.messages != nullptr) {
        // The row's own hook sees a message first, and any answer but kUnhandled is final. Below,
        // `break` leads on to the base procedure after the work done here, while `return` keeps
        // the message from it.
        const int answer = row.messages(object, message, argument, base);
        if (answer != kUnhandled) return answer;
    }
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            if (row.data.elementCount > 0 && initData(row, object, argument) < 0) return -1;
            break;
        case DE_ID_NOTIFY_DESTRUCTION:
            // Released before the base procedure handles the destruction, while the data part can
            // still be reached.
            if (row.data.elementCount > 0) releaseData(row, object);
            break;
        case DE_ID_COPY_VALUE:
            // Tool prototypes are cloned into documents with their data.
            if (row.data.size > 0 && copyData(row, object, static_cast<sDEObject*>(argument)) < 0) return -1;
            break;
        case DE_ID_PARSE_VALUE_ELEMENT: {
            if (row.data.elementCount == 0) break;
            auto* element = static_cast<sDETreeRep*>(argument);
            if (G3_FAILS(element != 0)) return -1;
            const int answer = parseData(row, object, element);
            if (answer != kUnhandled) return answer;
            break;
        }
        case DE_ID_SERIALIZE_VALUE_ELEMENTS: {
            if (row.data.elementCount == 0) break;
            auto* value = static_cast<sDETreeRep*>(argument);
            if (G3_FAILS(value != 0)) return -1;
            if (serializeData(row, object, value) < 0) return -1;
            break;
        }
        case DE_ID_CREATE_LINKS:
            // An attribute shared by several outputs is linked once, at its first output.
            for (int o = 0; o < row.outputCount; ++o)
                if (indexOfOutput(row, o) == 0) DELinkOutputAttribute(object, row.outputs[o].attribute);
            for (int k = 0; k < row.roleCount; ++k) {
                const int r = row.linkOrder[k];
                if (r >= 0 && r < row.roleCount) DELinkInputAttribute(object, row.roles[r].attribute);
            }
            break;
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* qaa = static_cast<DEQueryAcceptAttributeInfo*>(argument);
            if (G3_FAILS(qaa != 0)) return -1;
            const int outputs = outputsIn(row, qaa->attributeId);
            // Outputs must fill their attribute exactly. A size that does not fit is not refused
            // here but goes to the base class, which may know the attribute.
            if (outputs > 0 && qaa->size == outputs) return 1;
            for (int r = 0; r < row.roleCount; ++r) {
                const InputRole& role = row.roles[r];
                if (qaa->attributeId != role.attribute) continue;
                if (isOpen(role) ? qaa->size >= role.count : qaa->size == role.count) return 1;
            }
            break;
        }
        case DE_ID_OPERATE:
            if (row.outputCount == 0) break;
            // operate passes the message on itself when its work succeeds, so going on to the base
            // call below would send it twice.
            return operate(row, base, object);
        case DE_ID_DOES_BELONG_TO:
            if (row.doesBelongTo != nullptr)
                return row.doesBelongTo(object, static_cast<sDEObject*>(argument));
            if (row.sameConstruction == SameInputs::None) break;
            return isSameConstruction(row, object, static_cast<sDEObject*>(argument), row.sameConstruction);
        case DE_ID_GET_OBJECTS_ON: {
            if (row.getObjectsOn == nullptr && row.objectsOn.roles == 0 && row.objectsOn.forwardRole < 0)
                break;
            auto* os = static_cast<DEGetObjectsOnInfo*>(argument);
            if (G3_FAILS(os != 0)) return -1;
            if (row.getObjectsOn != nullptr) return row.getObjectsOn(object, os);
            return reportObjectsOn(row, row.objectsOn, object, os);
        }
        case DE_ID_GET_FREE_TRANSLATE_ROOTS: {
            if (row.getFreeTranslateRoots == nullptr && row.roots.roles == 0 && row.roots.forwardRole < 0)
                break;
            auto* ftr = static_cast<DEGetFreeTranslateRootsInfo*>(argument);
            if (G3_FAILS(ftr != 0)) return -1;
            if (row.getFreeTranslateRoots != nullptr) return row.getFreeTranslateRoots(object, ftr);
            return reportRoots(row, row.roots, object, ftr);
        }
        case DE_ID_QUERY_FREE_TRANSLATE_CONSTRAINTS: {
            if (row.queryFreeTranslateConstraints == nullptr) break;
            auto* out = static_cast<DEQueryFreeTranslateConstraintsInfo*>(argument);
            // Null means the caller wants no constraint data; it is answered with 0 before the
            // hook, which can thus count on a record.
            if (out == nullptr) return 0;
            return row.queryFreeTranslateConstraints(object, out);
        }
        case DE_ID_GET_TEXT_FACET: {
            auto* gtf = static_cast<DEGetTextFacetInfo*>(argument);
            if (G3_FAILS(gtf != 0)) return -1;
            // Facets other than "desc" go to the base class. The null test must precede the
            // comparison, which builds a string from the pointer.
            if ((row.descriptionKey == nullptr && row.describe == nullptr) || gtf->facet == nullptr ||
                std::u16string(gtf->facet) != u"desc")
                break;
            return describe(row, object, gtf);
        }
        case DE_ID_PROCESS_CONSTRUCTOR_INPUT: {
            // No accepted events means that the class is not built from picks by this procedure;
            // the base class then answers both this message and the query for accepted events.
            if (row.acceptedEvents == 0) break;
            auto* pci = static_cast<DEProcessConstructorInputInfo*>(argument);
            if (G3_FAILS(pci != 0)) return -1;
            return constructorInput(row, object, pci);
        }
        case DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS:
            if (row.acceptedEvents == 0) break;
            return row.acceptedEvents;
        default:
            break;
    }
    return passOn(base, object, message, argument);
}

}  // namespace construction

}  // namespace de
