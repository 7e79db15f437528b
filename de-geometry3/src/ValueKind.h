// The protocol every drawn value kind follows, written once and
// parameterised per kind. A kind supplies a traits struct:
//
//   kClassId, kMask (graphic attributes), kDimension, kLabelClass,
//   kCoordinatesFacet (the facet name, or nullptr);
//   Rep                              its data record;
//   create / destroy / copy          its kernel objects;
//   kValueElements                   the elements holding its value, in
//                                    writing order (vector3: `value`, then
//                                    `origin`); a kind that stores no value
//                                    lists none and its constructions
//                                    recompute it after loading;
//   writesValue(rep)                 whether it writes them now (defined);
//   writeValue(mk, rep, element, text) / readValue(mk, rep, element, text)
//                                    one of them; a text readValue refuses
//                                    leaves the object undefined, and the
//                                    element is answered 0 unless the kind
//                                    sets kRefusedValueIsRead (its
//                                    construction rebuilds such a value);
//   render(mk, object, rep, device)  drawing;
//   applyTransfo(mk, transfo, source, destination)  images;
//   handle(object, rep, message, argument, answer)   its own messages first
//                                    (true when it answered).
//
// Lines and planes answer their carrier messages through CarrierMessages;
// the kinds with subtypes answer theirs through SubtypeMessages.
#ifndef OVX_GEOMETRY3_VALUEKIND_H
#define OVX_GEOMETRY3_VALUEKIND_H

#include <ovxbase/DEValues.h>
#include <ovxbase/NumberText.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEValueText.h>
#include <ovxgeometry3/DEValues3.h>
#include <ovxinterface/DEGraphicDevice.h>

#include <array>
#include <cstring>
#include <string>
#include <type_traits>

#include "BaseServices.h"
#include "ClassSupport.h"
#include "Geometry3Utils.h"
#include "ImplicitObjects.h"
#include "Kernel.h"
#include "Trace.h"

namespace de {

// A kind's handle() giving up on a message (a missing argument record, a
// step that failed): the answer -1, and the message counts as handled.
inline bool answerFailed(int& answer) {
    answer = -1;
    return true;
}

// A kind's get_*_info: its whole record into the argument, answer 1.
template <class Rep>
bool answerInfo(void* argument, const Rep& rep, int& answer) {
    auto* info = static_cast<Rep*>(argument);
    if (G3_FAILS(info != 0)) return answerFailed(answer);
    *info = rep;
    answer = 1;
    return true;
}

// A kind's set_*_info that takes only some fields of the record the
// argument holds (take(info)), answer 1.
template <class Rep, class Take>
bool answerSetInfo(void* argument, int& answer, Take take) {
    auto* info = static_cast<const Rep*>(argument);
    if (G3_FAILS(info != 0)) return answerFailed(answer);
    take(*info);
    answer = 1;
    return true;
}

// The answer of query_trace3_source of the kinds a trace may follow: 1 for
// a value a relation controls.
inline bool answerTraceSource(sDEObject* object, int& answer) {
    answer = isControlledValue(object) ? 1 : 0;
    return true;
}

// A kind's answer to create_implicit_objects from its maker; a pick the
// maker does not handle goes on to the base (false).
inline bool answerImplicit(int made, int& answer) {
    if (made == implicit::kNotHandled) return false;
    answer = made;
    return true;
}

// Incidence of a free value with a carrier of class plane3 or line3 (those
// classes exactly), by the kernel predicates of its handle on a plane and on
// a line: 1, 0, -1 on a failure, kOtherCarrier for any other carrier.
constexpr int kOtherCarrier = -100;
template <class Handle>
int carrierIncidence(sDEObject* carrier, Handle* handle, int (*onPlane)(Handle*, sMKPlane3*),
                     int (*onLine)(Handle*, sMKLine3*)) {
    const int carrierClass = DEGetClass(carrier);
    int s = 0;
    if (carrierClass == DE_ID_PLANE3) {
        DESubplane3Info info{};
        if (DEProcessMessage(carrier, DE_ID_GET_SUBPLANE3_INFO, &info) < 0) return -1;
        s = onPlane(handle, info.plane);
    } else if (carrierClass == DE_ID_LINE3) {
        DESubline3Info info{};
        if (DEProcessMessage(carrier, DE_ID_GET_SUBLINE3_INFO, &info) < 0) return -1;
        s = onLine(handle, info.line);
    } else {
        return kOtherCarrier;
    }
    return s == 1 ? 1 : s == 0 ? 0 : -1;
}

// True when a facet name (possibly null) is the given one.
inline bool isFacet(const DEWChar* facet, const DEWChar* name) {
    return facet != nullptr && std::u16string(facet) == name;
}

// Whether a kind answers 1 to a value element whose text it refuses.
template <class Kind, class = void>
struct RefusedValueIsRead : std::false_type {};
template <class Kind>
struct RefusedValueIsRead<Kind, std::void_t<decltype(Kind::kRefusedValueIsRead)>>
    : std::bool_constant<Kind::kRefusedValueIsRead> {};

// Whether a kind answers messages sent to its class without an object.
template <class Kind, class = void>
struct HandlesClassMessages : std::false_type {};
template <class Kind>
struct HandlesClassMessages<Kind, std::void_t<decltype(&Kind::handleClassMessage)>> : std::true_type {};

template <class Kind>
class ValueKindClass {
public:
    using Rep = typename Kind::Rep;

    static bool registerClass() {
        return registerClassWithBase(Kind::kClassId, DE_ID_GOBJECT, static_cast<int>(sizeof(Rep)), &proc,
                                     &baseProc);
    }

    static int base(sDEObject* object, int message, void* argument) {
        return passOn(baseProc, object, message, argument);
    }

    static int proc(sDEObject* object, int message, void* argument) {
        Rep* rep = object != nullptr ? repOf<Rep>(object, Kind::kClassId) : nullptr;
        // Drawing, the most frequent message, is every kind's render().
        if (message == DE_ID_RENDER_GRAPHIC3)
            return render(object, rep, static_cast<DEGraphicDevice*>(argument));
        int answer = 0;
        if (rep != nullptr && Kind::handle(object, rep, message, argument, answer)) return answer;
        if constexpr (HandlesClassMessages<Kind>::value)
            if (object == nullptr && Kind::handleClassMessage(message, argument, answer)) return answer;
        switch (message) {
            case DE_ID_NOTIFY_CREATION:
                return notifyCreation(object, rep);
            case DE_ID_NOTIFY_DESTRUCTION:
                return notifyDestruction(object, rep);
            case DE_ID_COPY_VALUE:
                return copyValue(object, rep, static_cast<sDEObject*>(argument));
            case DE_ID_SERIALIZE_VALUE_ELEMENTS:
                return serialize(object, rep, static_cast<sDETreeRep*>(argument));
            case DE_ID_PARSE_VALUE_ELEMENT:
                return parse(object, rep, static_cast<sDETreeRep*>(argument));
            case DE_ID_GET_PRIMITIVE_DIMENSION:
                return Kind::kDimension;
            case DE_ID_GET_LABEL_RELATION_CLASS:
                return Kind::kLabelClass;
            case DE_ID_GET_COORDINATES_FACET:
                if (Kind::kCoordinatesFacet == nullptr) break;
                if (G3_FAILS(argument != 0)) return -1;
                writeToOutStream(static_cast<sDEOutStream*>(argument), Kind::kCoordinatesFacet);
                return 1;
            case DE_ID_APPLY_TRANSFO3:
                return applyTransfo(object, rep, static_cast<DEApplyTransfo3Info*>(argument));
            case DE_ID_QUERY_TRANSFO3_TARGET:
                return 1;
            case DE_ID_DOES_BELONG_TO:
            case DE_ID_GET_OBJECTS_ON: {
                sDEObject* relation = DEGetControllingRelation(object);
                return relation != nullptr ? DEProcessMessage(relation, message, argument) : 0;
            }
            default:
                break;
        }
        return base(object, message, argument);
    }

private:
    static DEMessageProc baseProc;

    static int notifyCreation(sDEObject* object, Rep* rep) {
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        if (G3_FAILS(rep != 0) || G3_FAILS(mk != 0)) return -1;
        std::memset(static_cast<void*>(rep), 0, sizeof(Rep));
        if (!Kind::create(mk, *rep)) {
            Kind::destroy(mk, *rep);
            return -1;
        }
        unsigned mask = Kind::kMask;
        return base(object, DE_ID_NOTIFY_CREATION, &mask);
    }

    static int notifyDestruction(sDEObject* object, Rep* rep) {
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        if (rep != nullptr && mk != nullptr && !Kind::destroy(mk, *rep)) return -1;
        return base(object, DE_ID_NOTIFY_DESTRUCTION, nullptr);
    }

    static int copyValue(sDEObject* object, Rep* rep, sDEObject* source) {
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        Rep* srcRep = source != nullptr ? repOf<Rep>(source, Kind::kClassId) : nullptr;
        if (G3_FAILS(rep != 0) || G3_FAILS(srcRep != 0) || G3_FAILS(mk != 0)) return -1;
        if (!Kind::copy(mk, *srcRep, *rep)) return -1;
        return base(object, DE_ID_COPY_VALUE, source);
    }

    static int serialize(sDEObject* object, Rep* rep, sDETreeRep* element) {
        if constexpr (Kind::kValueElements.empty()) {
            return base(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
        } else {
            return serializeValue(object, rep, element);
        }
    }

    static int serializeValue(sDEObject* object, Rep* rep, sDETreeRep* element) {
        if (!isDefined(object) || rep == nullptr || !Kind::writesValue(*rep))
            return base(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        if (G3_FAILS(element != 0) || G3_FAILS(mk != 0)) return -1;
        ValueElementList elements;
        for (const int id : Kind::kValueElements) {
            WideString text;
            const bool written = Kind::writeValue(mk, *rep, id, text) && elements.add(id, text);
            if (G3_FAILS(written)) return -1;
        }
        elements.insertInto(element);
        return base(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
    }

    static bool isValueElement(int id) {
        for (const int valueId : Kind::kValueElements)
            if (valueId == id) return true;
        return false;
    }

    static int parse(sDEObject* object, Rep* rep, sDETreeRep* element) {
        if (G3_FAILS(element != 0)) return -1;
        if (!isValueElement(element->elementId) || element->text == nullptr)
            return base(object, DE_ID_PARSE_VALUE_ELEMENT, element);
        if constexpr (!Kind::kValueElements.empty()) {
            const MKFunctionTable* mk = DEGetMathKernelInstance();
            if (G3_FAILS(rep != 0) || G3_FAILS(mk != 0)) return -1;
            const bool read = Kind::readValue(mk, *rep, element->elementId, element->text);
            setDefined(object, read);
            DENotifyObservers(object, DE_EVENT_VALUE_CHANGED);
            return read || RefusedValueIsRead<Kind>::value ? 1 : 0;
        }
        return 0;
    }

    // Drawn once per object and frame: the checks are made without calls
    // when they pass.
    static int render(sDEObject* object, Rep* rep, DEGraphicDevice* dev) {
        if (dev == nullptr && G3_FAILS(dev != 0)) return -1;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        if ((rep == nullptr && G3_FAILS(rep != 0)) || (mk == nullptr && G3_FAILS(mk != 0))) return -1;
        return Kind::render(mk, object, *rep, *dev);
    }

    static int applyTransfo(sDEObject* object, Rep* rep, DEApplyTransfo3Info* at) {
        if (G3_FAILS(at != 0)) return -1;
        if (DEIsA(at->destination, Kind::kClassId) != 1) return 0;
        Rep* dstRep = repOf<Rep>(at->destination, Kind::kClassId);
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        if (G3_FAILS(rep != 0) || G3_FAILS(dstRep != 0) || G3_FAILS(mk != 0)) return -1;
        return Kind::applyTransfo(mk, at->transfo, *rep, *dstRep);
    }
};

template <class Kind>
DEMessageProc ValueKindClass<Kind>::baseProc = nullptr;

// The kinds that hold one kernel handle (point3, line3, plane3), with the
// handle's create, destroy, copy and text functions named by their slots.
template <class Handle, int CreateSlot, int DestroySlot, int CopySlot, int SerializeSlot, int ParseSlot>
struct SingleHandleValue {
    struct Rep {
        Handle* handle;
    };
    static bool create(const MKFunctionTable* mk, Rep& rep) {
        rep.handle = DEMathKernelFunction<Handle* (*)()>(mk, CreateSlot)();
        return !G3_FAILS(rep.handle != 0);
    }
    static bool destroy(const MKFunctionTable* mk, Rep& rep) {
        if (rep.handle == nullptr) return true;
        const int s = DEMathKernelFunction<int (*)(Handle*)>(mk, DestroySlot)(rep.handle);
        rep.handle = nullptr;
        return s >= 0;
    }
    static bool copy(const MKFunctionTable* mk, const Rep& source, Rep& destination) {
        return DEMathKernelFunction<int (*)(Handle*, Handle*)>(mk, CopySlot)(source.handle,
                                                                             destination.handle) >= 0;
    }
    static constexpr std::array<int, 1> kValueElements{DE_ID_VALUE};
    static bool writesValue(const Rep&) { return true; }
    static bool writeValue(const MKFunctionTable* mk, const Rep& rep, int, WideString& text) {
        MKTextSink sink{&appendTextCallback, &text};
        return DEMathKernelFunction<int (*)(Handle*, MKTextSink*)>(mk, SerializeSlot)(rep.handle, &sink) >= 0;
    }
    static bool readValue(const MKFunctionTable* mk, Rep& rep, int, const DEWChar* text) {
        return DEMathKernelFunction<int (*)(Handle*, const DEWChar*, const DEWChar**)>(mk, ParseSlot)(
                   rep.handle, text, nullptr) >= 0;
    }
    // get_mk_handle: the handle; 1.
    static int getHandle(Rep& rep, void* argument) {
        if (G3_FAILS(argument != 0)) return -1;
        *static_cast<Handle**>(argument) = rep.handle;
        return 1;
    }
};

// Drawing of a whole carrier: a fresh subset clipped to the view box and
// discretized into the device's kernel graphic device.
template <class Subset, class Carrier, int CreateSlot, int DestroySlot, int ClipSlot, int DiscretizeSlot>
int renderCarrier(const MKFunctionTable* mk, Carrier* carrier, sMKTransfo3* clip, MKGraphicDevice* device) {
    Subset* subset = DEMathKernelFunction<Subset* (*)()>(mk, CreateSlot)();
    if (G3_FAILS(subset != 0)) return -1;
    auto destroy = DEMathKernelFunction<int (*)(Subset*)>(mk, DestroySlot);
    if (DEMathKernelFunction<int (*)(Subset*, Carrier*, sMKTransfo3*)>(mk, ClipSlot)(subset, carrier, clip) <
        0) {
        destroy(subset);
        return -1;
    }
    const int s = DEMathKernelFunction<int (*)(Subset*, Carrier*, MKGraphicDevice*)>(mk, DiscretizeSlot)(
        subset, carrier, device);
    destroy(subset);
    return s >= 0 ? 0 : -1;
}

// The messages a whole carrier (a line, a plane) answers alike: its
// equation facet, its kernel handle, its description as a subset that is
// the whole carrier, its image by an inversion, the implicit objects of a
// pick and the kind of its inversion images. Kind supplies, besides
// kCoordinatesFacet and getHandle:
//   kCoordinateCount, getCoordinates(mk, rep, c)   its coordinates;
//   appendEquation(text, c, precision, approximate, separator),
//   kUndefinedEquationKey            the facet's texts;
//   kSubsetInfoMessage, describeWhole(rep, info)    its subset description;
//   kInversionTarget, invert(mk, rep, ai)   the image by an inversion
//                                    (-1 failed, else 1);
//   createImplicitObjects(object, cio)   -100 when it makes none.
template <class Kind>
struct CarrierMessages {
    using Rep = typename Kind::Rep;

    static int equationText(sDEObject* object, Rep& rep, DEGetTextFacetInfo* gtf) {
        std::u16string text;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        double c[Kind::kCoordinateCount];
        if (isDefined(object) && mk != nullptr && Kind::getCoordinates(mk, rep, c)) {
            const int precision = gtf->precision < kMaxNumberPrecision ? gtf->precision : kMaxNumberPrecision;
            text = u"<rxmex>";
            Kind::appendEquation(text, c, precision, gtf->allowApproximation, getDecimalSeparator(object));
            text += u"</rxmex>";
        } else {
            g3::appendStringValue(object, Kind::kUndefinedEquationKey, text);
        }
        writeToOutStream(gtf->out, text.c_str());
        return 1;
    }

    static int applyInversion(Rep& rep, DEApplyInversion3Info* ai) {
        if (G3_FAILS(ai != 0)) return -1;
        if (DEIsA(ai->destination, Kind::kInversionTarget) != 1) return 0;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        if (mk == nullptr) return -1;
        return Kind::invert(mk, rep, ai);
    }

    static bool handle(sDEObject* object, Rep* rep, int message, void* argument, int& answer) {
        switch (message) {
            case DE_ID_GET_TEXT_FACET: {
                auto* gtf = static_cast<DEGetTextFacetInfo*>(argument);
                if (G3_FAILS(gtf != 0)) return answerFailed(answer);
                if (!isFacet(gtf->facet, Kind::kCoordinatesFacet)) return false;
                answer = equationText(object, *rep, gtf);
                return true;
            }
            case DE_ID_GET_MK_HANDLE:
                answer = Kind::getHandle(*rep, argument);
                return true;
            case Kind::kSubsetInfoMessage: {
                auto* info = static_cast<typename Kind::SubsetInfo*>(argument);
                if (G3_FAILS(info != 0)) return answerFailed(answer);
                Kind::describeWhole(*rep, *info);
                answer = 1;
                return true;
            }
            case DE_ID_APPLY_INVERSION3:
                answer = applyInversion(*rep, static_cast<DEApplyInversion3Info*>(argument));
                return true;
            case DE_ID_CREATE_IMPLICIT_OBJECTS:
                return answerImplicit(
                    Kind::createImplicitObjects(object, static_cast<DECreateImplicitObjects*>(argument)),
                    answer);
            case DE_ID_QUERY_INVERSION3_TARGET:
                answer = Kind::kInversionTarget;
                return true;
            default:
                return false;
        }
    }
};

// The messages of the kinds with subtypes: the element `allowed_subtypes`
// (blank-separated subtype names read into a bit set), `check_subtype` by
// the bit of the other object's subtype, and the facet "type". Kind
// supplies kSubtypeNames (bit i for names[i]), subtypeOf(rep) and
// typeFacet(rep); its Rep has allowedSubtypes.
template <class Kind>
struct SubtypeMessages {
    using Rep = typename Kind::Rep;

    // A text that does not read allows every subtype (0); otherwise the bits
    // read, none for names nobody knows (1).
    static int readAllowed(Rep& rep, const DEWChar* text) {
        unsigned bits = 0;
        const int read = DEParseBitset(text, nullptr, static_cast<int>(Kind::kSubtypeNames.size()),
                                       Kind::kSubtypeNames.data(), &bits);
        rep.allowedSubtypes = read < 0 ? ~0u : bits;
        return read < 0 ? 0 : 1;
    }

    // Whether the object is of the receiver's class and its subtype's bit is
    // set; a subtype outside 0..31 is never allowed.
    static int check(const Rep& rep, DECheckSubtypeInfo& cs) {
        const Rep* other = cs.object != nullptr ? repOf<Rep>(cs.object, Kind::kClassId) : nullptr;
        if (other == nullptr) return 0;
        const int type = Kind::subtypeOf(*other);
        return type >= 0 && type < 32 ? static_cast<int>((rep.allowedSubtypes >> type) & 1u) : 0;
    }

    static bool handle(Rep* rep, int message, void* argument, int& answer) {
        switch (message) {
            case DE_ID_PARSE_VALUE_ELEMENT: {
                auto* element = static_cast<sDETreeRep*>(argument);
                if (element == nullptr || element->elementId != DE_ID_ALLOWED_SUBTYPES ||
                    element->text == nullptr)
                    return false;
                answer = readAllowed(*rep, element->text);
                return true;
            }
            case DE_ID_CHECK_SUBTYPE: {
                auto* cs = static_cast<DECheckSubtypeInfo*>(argument);
                if (G3_FAILS(cs != 0)) return answerFailed(answer);
                answer = check(*rep, *cs);
                return true;
            }
            case DE_ID_GET_TEXT_FACET: {
                auto* gtf = static_cast<DEGetTextFacetInfo*>(argument);
                if (G3_FAILS(gtf != 0)) return answerFailed(answer);
                if (!isFacet(gtf->facet, u"type")) return false;
                writeToOutStream(gtf->out, std::u16string(Kind::typeFacet(*rep)).c_str());
                answer = 1;
                return true;
            }
            default:
                return false;
        }
    }
};

}  // namespace de

#endif
