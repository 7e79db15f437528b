// What the images under transformations share: the source object is the
// last role, its image an output of its class (or of the class its inversion
// names); a kernel transformation built from the other inputs is applied by
// the source itself.
#ifndef OVX_GEOMETRY3_IMAGECONSTRUCTIONS_H
#define OVX_GEOMETRY3_IMAGECONSTRUCTIONS_H

#include "Construction.h"

namespace de::construction {

// Role tests of the source: images under transformations, or by inversion.
bool fitsTransfoTarget(const PickState& picks, sDEObject* object);
bool fitsInversionTarget(const PickState& picks, sDEObject* object);
// A mirror plane: a plane3 or a subplane3.
bool fitsMirrorPlane(const PickState& picks, sDEObject* object);

// The created output's class: the source's, or the class its inversion names.
int transformedClass(const PickState& picks, int output);
int invertedClass(const PickState& picks, int output);

// The source of an operate: the last role's object when it is of the output's class.
sDEObject* transformedSource(const ConstructionInputs& in);

// The image of the source by the transformation `build` fills from the
// inputs (false: the image is undefined).
using TransfoBuilder = bool (*)(const ConstructionInputs& in, sMKTransfo3* transfo);
Computed imageBy(ConstructionInputs& in, TransfoBuilder build);
// The image of the last role's object by the inversion of centre and power.
Computed inversionImage(ConstructionInputs& in, sMKPoint3* center, sMKReal* power);

// get_objects_on of the rotations and of the line and plane reflections:
// the objects known to lie on both the axis or mirror and the source.
int objectsOnAxisAndSource(sDEObject* relation, int axisAttribute, DEGetObjectsOnInfo* os);

}  // namespace de::construction

#endif
