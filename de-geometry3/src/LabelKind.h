// The protocol of the labels of geometric objects, written once and
// parameterised per labelled kind. A label relation places its glabel next
// to an anchor on the labelled object (its `in_object`); label_relation
// does the rest. A kind supplies a traits struct:
//
//   kClassIds                        the classes it serves (one procedure
//                                    for a kind and its sub-kind), each
//                                    registered on its own on label_relation;
//   Rep                              its data record (an empty struct: no
//                                    data part);
//   create / destroy                 its kernel objects, made and destroyed
//                                    with the label;
//   operate(label, rep)              recomputes the anchor point: below 1
//                                    when it cannot (label_relation's
//                                    operate still runs, hiding the label of
//                                    an undefined object);
//   anchor(label, rep, out)          get_label_anchor;
//   move(label, rep, picks)          move_label_anchor;
//   kElements, write(label, mk, rep, element, text) (1 written, 0 nothing,
//   -1 failed) / read(mk, rep, element, text) (the answer)
//                                    its value elements.
#ifndef OVX_GEOMETRY3_LABELKIND_H
#define OVX_GEOMETRY3_LABELKIND_H

#include <ovxbase/DELabels.h>
#include <ovxde/DETreeRep.h>
#include <ovxinterface/DEPicking.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "BaseServices.h"
#include "ClassSupport.h"
#include "Geometry3Utils.h"
#include "Kernel.h"

namespace de {

namespace labels {

// The tolerance and depth of the pick ray along which a label is dragged.
constexpr double kPickDistance = 0.3;
constexpr double kPickDepth = 200.0;

// The kernel pick record of the list's ray; false without a ray.
inline bool pickRay(const DEPickList* picks, MKPickRay& ray) {
    if (picks == nullptr || !picks->hasRay) return false;
    ray = MKPickRay{picks->rayOrigin, picks->rayDirection, kPickDistance, kPickDepth};
    return true;
}

// The labelled object: the relation's in_object, dereferenced, defined when
// asked and of the class when classId > 0; null otherwise.
inline sDEObject* labelled(sDEObject* label, bool requireDefined, int classId = 0) {
    return g3::lookupAttributeElement(label, DE_ID_IN_OBJECT, 0, requireDefined ? 1 : 0, classId);
}

// An anchor at the affine place of a kernel point: 1, or 0 for a null
// point, a failed read or a point at infinity.
inline int anchorAt(const MKFunctionTable* mk, sMKPoint3* point, DELabelAnchorInfo* anchor) {
    double c[4];
    if (point == nullptr || mk == nullptr || MK(mk, MKGetPointDoubleCoordinates3)(point, c) < 0) return 0;
    if (c[3] == 0.0 || std::fabs(c[3]) < std::ldexp(1.0, -40)) return 0;
    *anchor = DELabelAnchorInfo{c[0] / c[3], c[1] / c[3], c[2] / c[3], 1.0};
    return 1;
}

// A kernel value's text through its serializer: 1 written, -1 failed.
template <class Handle>
int writeText(int (*serialize)(Handle*, MKTextSink*), Handle* handle, WideString& text) {
    MKTextSink sink{&appendTextCallback, &text};
    return serialize(handle, &sink) >= 0 ? 1 : -1;
}

// A kernel value read from a text: 1 read, 0 not.
template <class Handle>
int readText(int (*parse)(Handle*, const DEWChar*, const DEWChar**), Handle* handle, const DEWChar* text) {
    return parse(handle, text, nullptr) >= 0 ? 1 : 0;
}

// A kernel object of the label's record made by its constructor: false on
// a failure. release destroys one that was made.
template <class Handle>
bool make(Handle* (*create)(), Handle*& handle) {
    handle = create();
    return !G3_FAILS(handle != 0);
}
template <class Handle>
void release(int (*destroy)(Handle*), Handle* handle) {
    if (handle != nullptr) destroy(handle);
}

// The records of the labels without a data part, and of those with one
// word that is not used.
struct NoData {};
struct OneWord {
    int unused;
};

// The labels whose anchor is computed from the labelled object at every
// request (points, vectors, marks): no kernel objects, no elements, and a
// drag moves nothing (1).
template <class Data>
struct ComputedAnchor {
    using Rep = Data;
    static constexpr std::array<int, 0> kElements{};
    static bool create(const MKFunctionTable*, Rep&) { return true; }
    static void destroy(const MKFunctionTable*, Rep&) {}
    static int operate(sDEObject*, Rep&) { return 1; }
    static int write(sDEObject*, const MKFunctionTable*, Rep&, int, WideString&) { return 0; }
    static int read(const MKFunctionTable*, Rep&, int, const DEWChar*) { return 0; }
    static int move(sDEObject*, Rep&, DEPickList*) { return 1; }
};

}  // namespace labels

template <class Kind>
class LabelKindClass {
public:
    using Rep = typename Kind::Rep;
    static constexpr std::size_t kClassCount = Kind::kClassIds.size();
    static constexpr int kDataSize = std::is_empty_v<Rep> ? 0 : static_cast<int>(sizeof(Rep));

    // Registers the class of that index of kClassIds on label_relation.
    template <std::size_t Index>
    static bool registerClass() {
        return registerClassWithBase(Kind::kClassIds[Index], DE_ID_LABEL_RELATION, kDataSize, &proc,
                                     &baseProcs[Index]);
    }

private:
    static DEMessageProc baseProcs[kClassCount];

    static int proc(sDEObject* object, int message, void* argument) {
        std::size_t which = 0;
        while (which + 1 < kClassCount && DEIsA(object, Kind::kClassIds[which]) != 1) ++which;
        const DEMessageProc base = baseProcs[which];
        if (object == nullptr) return passOn(base, object, message, argument);
        Rep none{};
        Rep* rep = &none;
        if constexpr (kDataSize > 0) {
            rep = repOf<Rep>(object, Kind::kClassIds[which]);
            if (rep == nullptr) return passOn(base, object, message, argument);
        }
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        switch (message) {
            case DE_ID_NOTIFY_CREATION:
                if (G3_FAILS(mk != 0)) return -1;
                std::memset(static_cast<void*>(rep), 0, sizeof(Rep));
                if (!Kind::create(mk, *rep)) {
                    Kind::destroy(mk, *rep);
                    return -1;
                }
                return passOn(base, object, message, argument);
            case DE_ID_NOTIFY_DESTRUCTION:
                if (mk != nullptr) Kind::destroy(mk, *rep);
                return passOn(base, object, message, argument);
            case DE_ID_OPERATE: {
                const int anchored = Kind::operate(object, *rep);
                const int answer = passOn(base, object, message, argument);
                return anchored < 1 ? anchored : answer;
            }
            case DE_ID_PARSE_VALUE_ELEMENT: {
                auto* element = static_cast<sDETreeRep*>(argument);
                if (G3_FAILS(element != 0)) return -1;
                if (!isElement(element->elementId) || element->text == nullptr) break;
                if (G3_FAILS(mk != 0)) return -1;
                return Kind::read(mk, *rep, element->elementId, element->text);
            }
            case DE_ID_SERIALIZE_VALUE_ELEMENTS:
                if (serialize(object, mk, *rep, static_cast<sDETreeRep*>(argument)) < 0) return -1;
                break;
            case DE_ID_GET_LABEL_ANCHOR: {
                auto* labelAnchor = static_cast<DELabelAnchorInfo*>(argument);
                if (G3_FAILS(labelAnchor != 0) || G3_FAILS(mk != 0)) return -1;
                return Kind::anchor(object, *rep, labelAnchor);
            }
            case DE_ID_MOVE_LABEL_ANCHOR: {
                auto* pv = static_cast<DEPickList*>(argument);
                if (G3_FAILS(pv != 0) || G3_FAILS(mk != 0)) return -1;
                return Kind::move(object, *rep, pv);
            }
            default:
                break;
        }
        return passOn(base, object, message, argument);
    }

    static bool isElement(int id) {
        for (const int element : Kind::kElements)
            if (element == id) return true;
        return false;
    }

    // The anchor elements of a defined label, in order; -1 when one failed.
    static int serialize(sDEObject* label, const MKFunctionTable* mk, Rep& rep, sDETreeRep* element) {
        if (!isDefined(label)) return 0;
        if (G3_FAILS(element != 0) || G3_FAILS(mk != 0)) return -1;
        ValueElementList elements;
        for (const int id : Kind::kElements) {
            WideString text;
            const int written = Kind::write(label, mk, rep, id, text);
            if (written == 0) continue;
            if (G3_FAILS(written > 0 && elements.add(id, text))) return -1;
        }
        elements.insertInto(element);
        return 0;
    }
};

template <class Kind>
DEMessageProc LabelKindClass<Kind>::baseProcs[LabelKindClass<Kind>::kClassCount] = {};

}  // namespace de

#endif
