// Small functions every value kind and many constructions use: the defined
// bit, text streams, kernel values of objects of compatible kinds,
// free-translate constraints and the vertex arrays of sub-kinds.
#ifndef OVX_GEOMETRY3_GEOMETRY3UTILS_H
#define OVX_GEOMETRY3_GEOMETRY3UTILS_H

#include <ovxde/DEConsole.h>
#include <ovxde/DEMathKernel.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/DEConstructions3.h>
#include <ovxgeometry3/DEValues3.h>

#include <string>
#include <vector>

namespace de {

using WideString = std::u16string;

bool isDefined(sDEObject* object);
void setDefined(sDEObject* object, bool flag);

// Sets or clears the defined bit and notifies the observers (event 1);
// false when the notification failed.
bool setDefinedAndNotify(sDEObject* object, bool flag);

sDEOutStream* writeToOutStream(sDEOutStream* stream, const DEWChar* text);
// A write callback appending to the WideString its user pointer designates.
void appendTextCallback(void* user, const DEWChar* text, int count);
// Appends the value text of a point in space, the kernel's text: reading it
// back gives the very same value, so saving a loaded file again writes it
// byte for byte. False when the kernel fails.
bool appendPointValueText(const MKFunctionTable* mk, sMKPoint3* point, WideString& text);
// An enumerator callback appending each object to the std::vector<sDEObject*>
// its user pointer designates.
void appendObjectToList(void* user, void* object);

// Kernel values of objects; null or false when the object is null, the
// kernel table is missing, the class is not accepted or it is not defined.
sMKPoint3* getPointHandle(sDEObject* object);
sMKLine3* getLineHandle(sDEObject* object);
sMKPlane3* getPlaneHandle(sDEObject* object);
bool getSubline3Info(DESubline3Info* out, sDEObject* object);
bool getSubplane3Info(DESubplane3Info* out, sDEObject* object);
bool isLineLike(sDEObject* object);
bool isPlaneLike(sDEObject* object);

// 1 when both are point3 objects at the same place, 0 when not (or not
// points), -1 on a kernel failure.
int arePointsEqual(sDEObject* a, sDEObject* b);
bool isFreePoint(sDEObject* relation);

// The objects both a and b lie on (duplicates kept); the count, -1 on failure.
int findObjectsOnBoth(std::vector<sDEObject*>& out, sDEObject* a, sDEObject* b);
// Disables, for every point3 already on both a and b, the enabled candidate
// nearest to it. 0, or -1 on failure.
int excludeExistingIntersections(sDEObject* a, sDEObject* b, int stride, int count, const double* candidates,
                                 int* enabled);
sDEObject* findPlaneContainingObject(sDEObject* object);

// Answers to query_free_translate_constraints.
int setLineDirectionConstraint(sDEObject* object, sDEObject* data, DEQueryFreeTranslateConstraintsInfo* out);
int setPlaneConstraint(sDEObject* object, DEQueryFreeTranslateConstraintsInfo* out, sDEObject* data);
int setPlaneNormalConstraint(sDEObject* object, DEQueryFreeTranslateConstraintsInfo* out);

// Vertex arrays of sub-kinds: count handles owned by the array.
void clearVertexArray(const MKFunctionTable* mk, int& count, sMKPoint3**& vertices);
bool resizeVertexArray(const MKFunctionTable* mk, int& count, sMKPoint3**& vertices, int n);
bool copyVertexArray(const MKFunctionTable* mk, int& count, sMKPoint3**& vertices, int sourceCount,
                     sMKPoint3* const* source);

}  // namespace de

#endif

struct DEPickList;

namespace de {

// Constructor input: whether the pick entry of the candidate holds an
// implicit object other than its first picked object (false on a bad entry).
bool pickEntryObjectsDiffer(const DEProcessConstructorInputInfo* pci);

// The label showing a construction's value: the measure relation, the value
// it computes, the object the label hangs on (or null: a label fixed in the
// view at the click) and the id of the member string holding its markup.
struct ValueLabelInfo {
    sDEObject* relation;
    sDEObject* target;
    sDEObject* anchor;
    int stringId;
};
bool createValueLabel(const ValueLabelInfo& info, DEProcessConstructorInputInfo* pci);
// A measure relation of the class with a real as output, on the first input
// object, and its value label.
bool createMeasureWithLabel(DEProcessConstructorInputInfo* pci, int measureClass, int stringId);

}  // namespace de
