// The shared procedure of the construction classes, driven by their rows.
#include "Construction.h"

#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEValueText.h>
#include <ovxinterface/DEInputEvents.h>

#include <initializer_list>
#include <string>

#include "Geometry3Utils.h"

namespace de::construction {

sDEObject* input(sDEObject* relation, int attribute, int index, bool requireDefined, int classId) {
    return DELookupAttributeElement(relation, attribute, index, requireDefined ? 1 : 0, classId);
}

void* handleOf(sDEObject* object) {
    void* handle = nullptr;
    if (object == nullptr || DEProcessMessage(object, DE_ID_GET_MK_HANDLE, &handle) < 0) return nullptr;
    return handle;
}

bool passesLineSubset(const MKFunctionTable* mk, sMKPoint3* point, const DESubline3Info& line) {
    if (line.subset == nullptr) return true;
    sMKLineParameter3* parameter = MK(mk, MKCreateLineParameter3)();
    if (G3_FAILS(parameter != 0)) return false;
    const bool inside = MK(mk, MKGetParameterFromLinePoint3)(point, line.line, parameter) > 0 &&
                        MK(mk, MKIsParameterInLineSubset3)(parameter, line.line, line.subset) > 0;
    MK(mk, MKDestroyLineParameter3)(parameter);
    return inside;
}

bool passesPlaneSubset(const MKFunctionTable* mk, sMKPoint3* point, const DESubplane3Info& plane) {
    if (plane.subset == nullptr) return true;
    sMKPlaneParameter3* parameter = MK(mk, MKCreatePlaneParameter3)();
    if (G3_FAILS(parameter != 0)) return false;
    const bool inside = MK(mk, MKGetParameterFromPlanePoint3)(point, plane.plane, parameter) > 0 &&
                        MK(mk, MKIsParameterInPlaneSubset3)(parameter, plane.plane, plane.subset) > 0;
    MK(mk, MKDestroyPlaneParameter3)(parameter);
    return inside;
}

void report(DEGetObjectsOnInfo* os, sDEObject* object) {
    if (os != nullptr && os->report != nullptr && object != nullptr) os->report(os->user, object);
}

void report(DEObjectEnumerator* enumerator, sDEObject* object) {
    if (enumerator != nullptr && enumerator->callback != nullptr && object != nullptr)
        enumerator->callback(enumerator->user, object);
}

bool isOneOf(sDEObject* object, std::initializer_list<sDEObject*> candidates) {
    for (sDEObject* c : candidates)
        if (c != nullptr && c == object) return true;
    return false;
}

namespace {

// The class an input is looked up with when operating.
int lookupClass(InputKind kind) {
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
            return DE_ID_QUADRIC3;
        case InputKind::Subline:
            return DE_ID_SUBLINE3;
        case InputKind::Vector:
            return DE_ID_VECTOR3;
        default:
            return 0;
    }
}

// Whether a picked (dereferenced) object fits an input of the kind.
bool accepts(InputKind kind, sDEObject* object) {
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
    }
    return false;
}

int totalInputs(const ConstructionRow& row) {
    int total = 0;
    for (int r = 0; r < row.roleCount; ++r) total += row.roles[r].count;
    return total;
}

int operate(const ConstructionRow& row, DEMessageProc base, sDEObject* relation) {
    sDEObject* output = input(relation, row.outputAttribute, 0, false, row.outputClass);
    if (output == nullptr) return 0;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(mk != 0)) return -1;
    ConstructionInputs in;
    in.relation = relation;
    in.output = output;
    in.mk = mk;
    bool ok = true;
    for (int r = 0; r < row.roleCount; ++r) {
        const InputRole& role = row.roles[r];
        for (int i = 0; i < role.count && in.count < kMaxInputs; ++i) {
            sDEObject* object = input(relation, role.attribute, i, true, lookupClass(role.kind));
            ok = ok && object != nullptr;
            in.roleOf[in.count] = r;
            in.objects[in.count++] = object;
        }
    }
    ok = ok && row.compute(in);
    if (!setDefinedAndNotify(output, ok)) return -1;
    return passOn(base, relation, DE_ID_OPERATE, nullptr);
}

int describe(const ConstructionRow& row, sDEObject* relation, DEGetTextFacetInfo* gtf) {
    std::u16string key;
    if (row.prefixedDescription && gtf->prefix != nullptr && gtf->prefix[0] != 0) {
        key = gtf->prefix;
        key += u"_";
    }
    key += row.descriptionKey;
    std::u16string text;
    appendStringValue(relation, key.c_str(), text);
    int argument = 0;
    for (int r = 0; r < row.roleCount; ++r) {
        const InputRole& role = row.roles[r];
        for (int i = 0; i < role.count; ++i, ++argument) {
            sDEObject* object = input(relation, role.attribute, i, false, lookupClass(role.kind));
            if (object != nullptr) setDescriptionStringArg(text, argument, object);
        }
    }
    writeToOutStream(gtf->out, text.c_str());
    return 1;
}

// The modifier rule of the tool flag; true when the candidate is refused.
bool refusedByToolFlag(const ConstructionRow& row, unsigned char flag,
                       const DEProcessConstructorInputInfo* pci) {
    if (!flag || pci->event == nullptr) return false;
    const bool control = (pci->event->flags & DE_EVENT_FLAG_CONTROL) != 0;
    switch (row.toolFlag) {
        case ToolFlagRule::RefuseUnlessControl:
            return !control;
        case ToolFlagRule::RefuseUnlessControlBelowThree:
            return !control && pci->nInput < 3;
        case ToolFlagRule::RefuseWithControl:
            return control;
        default:
            return false;
    }
}

int constructorInput(const ConstructionRow& row, sDEObject* relation, DEProcessConstructorInputInfo* pci) {
    pci->prompt = 0;
    if (row.toolFlag != ToolFlagRule::None) {
        auto* rep = repOf<ToolFlagRep>(relation, row.classId);
        if (G3_FAILS(rep != 0)) return -1;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        if (G3_FAILS(mk != 0)) return -1;
        if (refusedByToolFlag(row, rep->flag, pci)) return 0;
    }
    const int n = pci->nInput;
    if (n == 0) {
        pci->prompt = row.classId;
        return 1;
    }
    const int total = totalInputs(row);
    if (n < 0 || n > total || pci->input == nullptr) return 0;
    ConstructionInputs accepted;
    accepted.mk = DEGetMathKernelInstance();
    int filled[kMaxRoles] = {};
    for (int i = 0; i < n; ++i) {
        sDEObject* object = DEDereference(pci->input[i]);
        if (object == nullptr) return 0;
        int role = -1;
        for (int r = 0; r < row.roleCount && role < 0; ++r)
            if (filled[r] < row.roles[r].count && accepts(row.roles[r].kind, object)) role = r;
        if (role < 0) return 0;
        for (int j = 0; j < accepted.count; ++j)
            if (accepted.objects[j] == object) return 0;
        ++filled[role];
        accepted.roleOf[accepted.count] = role;
        accepted.objects[accepted.count++] = object;
        if (row.pickTest != nullptr && !row.pickTest(accepted)) return 0;
    }
    const DEWChar* key = row.countPrompts[0] != nullptr ? row.countPrompts[n - 1]
                         : n == 1                       ? row.roles[accepted.roleOf[0]].firstPrompt
                                                        : row.roles[accepted.roleOf[n - 1]].laterPrompt;
    pci->prompt = key != nullptr ? DEGetStringIndex(key, 0) : 0;
    if (n < total) return 1;

    sDEObject* created = DECreateObject(row.classId, pci->owner, nullptr);
    sDEObject* output = DECreateObject(row.createdClass, pci->owner, nullptr);
    if (created == nullptr || output == nullptr) {
        if (created) DEDestroyObject(created);
        if (output) DEDestroyObject(output);
        return -1;
    }
    // Each attribute takes the entries of its kind, as picked.
    for (int r = 0; r < row.roleCount; ++r) {
        sDEObject* entries[kMaxInputs];
        int count = 0;
        for (int i = 0; i < n; ++i)
            if (accepted.roleOf[i] == r) entries[count++] = pci->input[i];
        DESetAttribute(created, row.roles[r].attribute, count, entries);
    }
    DESetAttribute(created, row.outputAttribute, 1, &output);
    report(pci->adder, created);
    report(pci->adder, output);
    return 2;
}

}  // namespace

int process(const ConstructionRow& row, DEMessageProc base, sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_CREATE_LINKS:
            DELinkOutputAttribute(object, row.outputAttribute);
            for (int r = 0; r < row.roleCount; ++r) DELinkInputAttribute(object, row.roles[r].attribute);
            break;
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* qaa = static_cast<DEQueryAcceptAttributeInfo*>(argument);
            if (G3_FAILS(qaa != 0)) return -1;
            if (qaa->attributeId == row.outputAttribute && qaa->size == 1) return 1;
            for (int r = 0; r < row.roleCount; ++r)
                if (qaa->attributeId == row.roles[r].attribute && qaa->size == row.roles[r].count) return 1;
            break;
        }
        case DE_ID_OPERATE:
            return operate(row, base, object);
        case DE_ID_DOES_BELONG_TO:
            if (row.doesBelongTo == nullptr) break;
            return row.doesBelongTo(object, static_cast<sDEObject*>(argument));
        case DE_ID_GET_OBJECTS_ON: {
            if (row.getObjectsOn == nullptr) break;
            auto* os = static_cast<DEGetObjectsOnInfo*>(argument);
            if (G3_FAILS(os != 0)) return -1;
            return row.getObjectsOn(object, os);
        }
        case DE_ID_GET_FREE_TRANSLATE_ROOTS: {
            if (row.getFreeTranslateRoots == nullptr) break;
            auto* ftr = static_cast<DEGetFreeTranslateRootsInfo*>(argument);
            if (G3_FAILS(ftr != 0)) return -1;
            return row.getFreeTranslateRoots(object, ftr);
        }
        case DE_ID_QUERY_FREE_TRANSLATE_CONSTRAINTS: {
            if (row.queryFreeTranslateConstraints == nullptr) break;
            auto* out = static_cast<DEQueryFreeTranslateConstraintsInfo*>(argument);
            if (out == nullptr) return 0;
            return row.queryFreeTranslateConstraints(object, out);
        }
        case DE_ID_GET_TEXT_FACET: {
            auto* gtf = static_cast<DEGetTextFacetInfo*>(argument);
            if (G3_FAILS(gtf != 0)) return -1;
            if (row.descriptionKey == nullptr || gtf->facet == nullptr ||
                std::u16string(gtf->facet) != u"desc")
                break;
            return describe(row, object, gtf);
        }
        case DE_ID_PROCESS_CONSTRUCTOR_INPUT: {
            if (row.acceptedEvents == 0) break;
            auto* pci = static_cast<DEProcessConstructorInputInfo*>(argument);
            if (G3_FAILS(pci != 0)) return -1;
            return constructorInput(row, object, pci);
        }
        case DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS:
            if (row.acceptedEvents == 0) break;
            return row.acceptedEvents;
        case DE_ID_PARSE_VALUE_ELEMENT: {
            if (row.toolFlag == ToolFlagRule::None) break;
            auto* element = static_cast<sDETreeRep*>(argument);
            if (G3_FAILS(element != 0)) return -1;
            if (element->elementId != row.toolFlagElement) break;
            if (G3_FAILS(DEGetMathKernelInstance() != 0)) return -1;
            auto* rep = repOf<ToolFlagRep>(object, row.classId);
            int value = 0;
            if (rep == nullptr || element->text == nullptr ||
                DEParseBool(element->text, nullptr, &value) != 1)
                return 0;
            rep->flag = value ? 1 : 0;
            return 1;
        }
        case DE_ID_COPY_VALUE: {
            // Tool prototypes are cloned into documents with their flag.
            if (row.toolFlag == ToolFlagRule::None) break;
            auto* rep = repOf<ToolFlagRep>(object, row.classId);
            auto* source = static_cast<sDEObject*>(argument);
            auto* srcRep = source != nullptr ? repOf<ToolFlagRep>(source, row.classId) : nullptr;
            if (rep != nullptr && srcRep != nullptr) rep->flag = srcRep->flag;
            break;
        }
        default:
            break;
    }
    return passOn(base, object, message, argument);
}

}  // namespace de::construction
