// The light class: a light source of the 3D views, holding the position and
// the ambient, diffuse and specular colours OpenGL gets, written to and read
// from the document file as tuples of four numbers.
#include <ovxbase/DEValues.h>
#include <ovxde/DEMathKernel.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DELights.h>
#include <ovxmk/MKReals.h>

#include <cmath>
#include <string>

#include "InterfaceClasses.h"
#include "InterfaceSupport.h"

namespace de {

namespace {

// Keeps four groups of four numbers per light and moves them between three forms: doubles in the
// LightRep, floats in the light value messages, and text tuples in the tree elements. Messages
// enter through light_proc and go to dispatch, which answers the get, set and serialize requests
// itself or through helpers and passes the rest to baseProc, as it does creation and copying once
// its own part is done. Parsing and serializing both find their group through groupOf, so an
// element id means the same group in each direction. Registration hands over the address of
// baseProc and must come before the first message.
DEMessageProc baseProc = nullptr;

// Instance data: four groups of x, y, z, w or red, green, blue, alpha.
struct LightRep {
    double position[4];
    double specular[4];
    double diffuse[4];
    double ambient[4];
};

LightRep* repOf(sDEObject* light) {
    return static_cast<LightRep*>(DEGetRep(light, DE_ID_LIGHT));
}

// The pointer leads into the rep itself, so writing through it changes the light. Null means the
// id is not one of the four groups, which parseValue takes as a sign to ask the base class.
double* groupOf(LightRep* rep, int element) {
    switch (element) {
        case DE_ID_POSITION:
            return rep->position;
        case DE_ID_SPECULAR:
            return rep->specular;
        case DE_ID_DIFFUSE:
            return rep->diffuse;
        case DE_ID_AMBIENT:
            return rep->ambient;
        default:
            return nullptr;
    }
}

// Appends rather than assigns, so a number delivered in several pieces still comes out whole. The
// user pointer must be a std::u16string.
void appendText(void* user, const DEWChar* text, int count) {
    if (text != nullptr && count > 0)
        static_cast<std::u16string*>(user)->append(text, static_cast<size_t>(count));
}

// A kernel real, destroyed with the scope.
class KernelReal {
public:
    // Creation can leave a null real, so get() has to be checked before use, as tupleText does.
    explicit KernelReal(const MKFunctionTable* mk)
        : mk_(mk), real_(DEMathKernelFunction<decltype(&MKCreateReal)>(mk, MK_SLOT_MKCreateReal)()) {}
    ~KernelReal() {
        if (real_ != nullptr)
            DEMathKernelFunction<decltype(&MKDestroyReal)>(mk_, MK_SLOT_MKDestroyReal)(real_);
    }
    // Two copies would each destroy the same real.
    KernelReal(const KernelReal&) = delete;
    KernelReal& operator=(const KernelReal&) = delete;
    sMKReal* get() const { return real_; }

private:
    const MKFunctionTable* mk_;
    sMKReal* real_;
};

// "(" the numbers separated by "," ")", each number as the kernel writes it.
bool tupleText(const double values[4], std::u16string& text) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (mk == nullptr) return false;
    KernelReal real(mk);
    if (real.get() == nullptr) return false;
    auto set = DEMathKernelFunction<decltype(&MKSetRealDoubleValue)>(mk, MK_SLOT_MKSetRealDoubleValue);
    auto serialize = DEMathKernelFunction<decltype(&MKSerializeReal)>(mk, MK_SLOT_MKSerializeReal);
    MKTextSink sink{&appendText, &text};
    // Drops whatever the string held before. A later failure leaves a partial tuple in it, so the
    // text counts only when the result is true.
    text.assign(1, u'(');
    for (int i = 0; i < 4; ++i) {
        if (i > 0) text += u',';
        if (set(values[i], real.get()) < 0 || serialize(real.get(), &sink) < 0) return false;
    }
    text += u')';
    return true;
}

// "(" then four numbers, each after the one before and a ",", then ")". The
// group changes only when the whole tuple reads. A number too large for a
// double is refused: it could not be written back as a number.
bool readTuple(const DEWChar* text, double group[4]) {
    double values[4];
    const DEWChar* p = text;
    for (int i = 0; i < 4; ++i) {
        // For "(1,2,3)" the first three rounds pass, then the fourth finds ")" where it needs ","
        // and the tuple is refused.
        if (*p != (i == 0 ? u'(' : u',')) return false;
        ++p;
        if (DEParseDouble(p, &p, &values[i]) != 1 || !std::isfinite(values[i])) return false;
    }
    if (*p != u')') return false;
    for (int i = 0; i < 4; ++i) group[i] = values[i];
    return true;
}

// Returns 1 for a tuple that was read and 0 for malformed text, which leaves the group as it was.
int parseValue(sDEObject* light, LightRep* rep, sDETreeRep* element) {
    double* group = groupOf(rep, element->elementId);
    if (group == nullptr || element->text == nullptr)
        return baseProc(light, DE_ID_PARSE_VALUE_ELEMENT, element);
    return readTuple(element->text, group) ? 1 : 0;
}

int serializeValues(sDEObject* light, LightRep* rep, sDETreeRep* element) {
    // A light that is not defined writes none of its groups and leaves the element to the base
    // class.
    if (DECheckObjectStateBits(light, DE_STATE_DEFINED, DE_STATE_DEFINED) > 0) {
        // Each goes in front of the ones before: position comes out first.
        for (int id : {DE_ID_AMBIENT, DE_ID_SPECULAR, DE_ID_DIFFUSE, DE_ID_POSITION}) {
            std::u16string text;
            // The insertion runs only if the text is complete. A failure ends the loop with -1,
            // and groups inserted in earlier rounds stay in the element.
            const bool made = tupleText(groupOf(rep, id), text) && insertValueElement(element, id, text);
            if (DEFailsHere(made, u"light.cpp", __LINE__, u"ve != 0")) return -1;
        }
    }
    return baseProc(light, DE_ID_SERIALIZE_VALUE_ELEMENTS, element);
}

void toFloats(const double from[4], float to[4]) {
    for (int i = 0; i < 4; ++i) to[i] = static_cast<float>(from[i]);
}

void toDoubles(const float from[4], double to[4]) {
    for (int i = 0; i < 4; ++i) to[i] = from[i];
}

int dispatch(sDEObject* light, int message, void* argument) {
    LightRep* rep = light != nullptr ? repOf(light) : nullptr;
    // Without instance data there is nothing to work on here, so the base class gets the message
    // unchanged.
    if (rep == nullptr) return baseProc(light, message, argument);
    switch (message) {
        case DE_ID_COPY_VALUE: {
            auto* source = static_cast<sDEObject*>(argument);
            if (DEFailsHere(source != nullptr, u"light.cpp", __LINE__, u"xobject != 0")) return -1;
            LightRep* from = repOf(source);
            if (DEFailsHere(from != nullptr, u"light.cpp", __LINE__, u"xrep != 0")) return -1;
            *rep = *from;
            // Leaves the switch instead of returning, so the base class also handles the copy.
            break;
        }
        case DE_ID_NOTIFY_CREATION:
            *rep = LightRep{};
            break;
        case DE_ID_PARSE_VALUE_ELEMENT:
            if (DEFailsHere(argument != nullptr, u"light.cpp", __LINE__, u"element != 0")) return -1;
            return parseValue(light, rep, static_cast<sDETreeRep*>(argument));
        case DE_ID_SERIALIZE_VALUE_ELEMENTS:
            if (DEFailsHere(argument != nullptr, u"light.cpp", __LINE__, u"value != 0")) return -1;
            return serializeValues(light, rep, static_cast<sDETreeRep*>(argument));
        case DE_ID_GET_LIGHT_VALUE: {
            auto* value = static_cast<DELightValueInfo*>(argument);
            if (DEFailsHere(value != nullptr, u"light.cpp", __LINE__, u"value != 0")) return -1;
            toFloats(rep->position, value->position);
            toFloats(rep->ambient, value->ambient);
            toFloats(rep->diffuse, value->diffuse);
            toFloats(rep->specular, value->specular);
            return 1;
        }
        // Overwrites all four groups at once, so a caller that wants to change one must fill in
        // the others too, for example from DE_ID_GET_LIGHT_VALUE.
        case DE_ID_SET_LIGHT_VALUE: {
            auto* value = static_cast<const DELightValueInfo*>(argument);
            if (DEFailsHere(value != nullptr, u"light.cpp", __LINE__, u"value != 0")) return -1;
            toDoubles(value->position, rep->position);
            toDoubles(value->ambient, rep->ambient);
            toDoubles(value->diffuse, rep->diffuse);
            toDoubles(value->specular, rep->specular);
            return 1;
        }
        default:
            break;
    }
    return baseProc(light, message, argument);
}

// Building the tuple strings can throw, for instance when memory runs out. The exception stops
// here and becomes -1, the same result dispatch gives for a failed check.
int light_proc(sDEObject* object, int message, void* argument) {
    try {
        return dispatch(object, message, argument);
    } catch (...) {
        return -1;
    }
}

}  // namespace

bool register_light() {
    // The size passed here must stay that of LightRep, because repOf casts the instance data to
    // that type.
    return registerInterfaceClass(DE_ID_LIGHT, DE_ID_OBJECT, sizeof(LightRep), &light_proc, &baseProc,
                                  u"light.cpp", __LINE__);
}

}  // namespace de
