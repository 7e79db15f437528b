// Helpers every module links against: object navigation, strings and facets
// of other objects, descriptions with object references, implicit objects
// made while constructing, labels, formulas and fonts. None throws.
#ifndef OVXBASE_DEHELPERS_H
#define OVXBASE_DEHELPERS_H

#include <ovxbase/BaseExport.h>
#include <ovxde/DEObject.h>
#include <ovxde/DETreeRep.h>
#include <ovxinterface/DEPicking.h>
#include <ovxmk/MKTypes.h>

#include <string>

// A font: family (allocated with new[] by whoever fills the record; null = no
// family), point size and style bits.
struct DEFontInfo {
    DEWChar* family;
    int pointSize;
    unsigned style;
};
#define DE_FONT_BOLD 1u
#define DE_FONT_ITALIC 2u
#define DE_FONT_STRIKE 4u
#define DE_FONT_UNDERLINE 8u

// get_objects_on: the receiver reports each object it lies on by construction.
typedef void (*DEReportObjectProc)(void* user, sDEObject* object);
struct DEGetObjectsOnInfo {
    DEReportObjectProc report;
    void* user;
};

// create_implicit_objects: make the objects pick entry index stands for.
struct DECreateImplicitObjects {
    DEPickList* picks;
    int index;
    sDEObject* owner;  // where implicit objects are created
};

// The root of the owner chain; the object itself without owner; null for null.
BASE_API sDEObject* DEGetTopOwner(sDEObject* object);
// Follows ref and seq_element objects to what they stand for; null on a
// missing target or a cycle. Other objects are returned as they are.
BASE_API sDEObject* DEDereference(sDEObject* object);
// The attribute element, dereferenced, when it is defined (requireDefined)
// and of the class (classId > 0); else null.
BASE_API sDEObject* DELookupAttributeElement(sDEObject* object, int attribute, int index, int requireDefined,
                                             int classId);

namespace de {

// Strings of other objects and facets.
BASE_CPP_API bool appendStringValue(sDEObject* string, std::u16string& out);
BASE_CPP_API bool appendStringValue(sDEObject* object, const DEWChar* name, std::u16string& out);
BASE_CPP_API bool appendTextFacet(sDEObject* object, const DEWChar* facet, std::u16string& out);
BASE_CPP_API bool setStringArg(std::u16string& text, int n, const DEWChar* value);
BASE_CPP_API bool setDescriptionStringArg(std::u16string& text, int n, sDEObject* object);

// Implicit objects.
BASE_CPP_API int operateAndCheckImplicit(sDEObject* object, sDEObject* relation, DEPickInfo* pick);
BASE_CPP_API int operateAndCheckImplicitPointSequence(int count, sDEObject** points, sDEObject* relation,
                                                      DECreateImplicitObjects* cio);
BASE_CPP_API int areOutputsEqual(sDEObject* a, sDEObject* b);

// Labels.
BASE_CPP_API sDEObject* getNameLabel(sDEObject* object);
BASE_CPP_API sDEObject* getFirstContainingLabel(sDEObject* object);
BASE_CPP_API sDEObject* getLabelTarget(sDEObject* label);
BASE_CPP_API bool isNameLabel(sDEObject* label);

// Formulas.
BASE_CPP_API sMKExpression* getMKExpression(sDEObject* object);
BASE_CPP_API int evaluateExpressionToReal(const DEWChar* text, sMKReal* real);

// Fonts.
BASE_CPP_API int serializeFont(DEFontInfo* font, sDETreeRep* element);
BASE_CPP_API int parseFont(DEFontInfo* font, const sDETreeRep* element);

}  // namespace de

#endif
