// The services of the base module's exported helpers that the geometry
// module calls: dereferencing, attribute lookup, language strings,
// descriptions with object references, output equality and finishing
// implicit objects. Every call of the module goes through here.
#ifndef OVX_GEOMETRY3_BASESERVICES_H
#define OVX_GEOMETRY3_BASESERVICES_H

#include <ovxde/DEObject.h>
#include <ovxmk/MKTypes.h>

#include <string>

struct DEPickInfo;

namespace de::g3 {

using WideString = std::u16string;

sDEObject* dereference(sDEObject* object);
// The attribute element, dereferenced; null unless defined (when asked) and
// of the class (when classId > 0).
sDEObject* lookupAttributeElement(sDEObject* object, int attribute, int index, int requireDefined,
                                  int classId);
// Appends the text of the string member named `name`, found from the object
// up its owners; false when there is none.
bool appendStringValue(sDEObject* object, const DEWChar* name, WideString& out);
// Evaluates a constant formula without units into the real: 1, 0, -1.
int evaluateExpressionToReal(const DEWChar* text, sMKReal* real);
// Puts a reference to the object as argument n of a description.
bool setDescriptionStringArg(WideString& text, int n, sDEObject* object);
// 1 when a and b stand for the same object, 0 when not, -1 on failure.
int areOutputsEqual(sDEObject* a, sDEObject* b);
// Links and operates the relation; keeps object and relation in the pick's
// first implicit slots when the object came out defined (1); otherwise
// destroys both and answers 0 (undefined) or -1.
int operateAndCheckImplicit(sDEObject* object, sDEObject* relation, DEPickInfo* pick);

}  // namespace de::g3

#endif
