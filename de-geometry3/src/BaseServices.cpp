// The base module's exported helpers, as the geometry module calls them.
#include "BaseServices.h"

#include <ovxbase/DEHelpers.h>

namespace de::g3 {

// Each function hands its arguments unchanged to its base module counterpart and returns the
// answer as it comes, so any precondition of the counterpart applies to callers here too.
sDEObject* dereference(sDEObject* object) {
    return DEDereference(object);
}

sDEObject* lookupAttributeElement(sDEObject* object, int attribute, int index, int requireDefined,
                                  int classId) {
    return DELookupAttributeElement(object, attribute, index, requireDefined, classId);
}

bool appendStringValue(sDEObject* object, const DEWChar* name, WideString& out) {
    // The de:: qualifier matters: inside this namespace the bare name would find this function and
    // call itself without end. The same holds for the forwarders below.
    return de::appendStringValue(object, name, out);
}

int evaluateExpressionToReal(const DEWChar* text, sMKReal* real) {
    return de::evaluateExpressionToReal(text, real);
}

bool setDescriptionStringArg(WideString& text, int n, sDEObject* object) {
    return de::setDescriptionStringArg(text, n, object);
}

int areOutputsEqual(sDEObject* a, sDEObject* b) {
    return de::areOutputsEqual(a, b);
}

int operateAndCheckImplicit(sDEObject* object, sDEObject* relation, DEPickInfo* pick) {
    return de::operateAndCheckImplicit(object, relation, pick);
}

}  // namespace de::g3
