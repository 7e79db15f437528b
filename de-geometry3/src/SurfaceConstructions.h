// What the constructions of planes, regions and quadrics share: kernel
// scratch objects made and freed around a computation, the point handles of
// their inputs, the records of their outputs and the checks of their bases.
#ifndef OVX_GEOMETRY3_SURFACECONSTRUCTIONS_H
#define OVX_GEOMETRY3_SURFACECONSTRUCTIONS_H

#include <ovxbase/DEValues.h>
#include <ovxmk/MKConics.h>
#include <ovxmk/MKNets.h>
#include <ovxmk/MKQuadrics.h>
#include <ovxmk/MKTransformations.h>

#include <string>

#include "Construction.h"

namespace de::construction {

// A kernel object of the construction's own, destroyed with the scope.
template <class T, int CreateSlot, int DestroySlot>
class Scratch {
public:
    explicit Scratch(const MKFunctionTable* mk)
        : mk_(mk), handle_(mk != nullptr ? DEMathKernelFunction<T* (*)()>(mk, CreateSlot)() : nullptr) {}
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() {
        if (handle_ != nullptr) DEMathKernelFunction<int (*)(T*)>(mk_, DestroySlot)(handle_);
    }
    T* get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    const MKFunctionTable* mk_;
    T* handle_;
};
using ScratchPoint = Scratch<sMKPoint3, MK_SLOT_MKCreatePoint3, MK_SLOT_MKDestroyPoint3>;
using ScratchLine = Scratch<sMKLine3, MK_SLOT_MKCreateLine3, MK_SLOT_MKDestroyLine3>;
using ScratchReal = Scratch<sMKReal, MK_SLOT_MKCreateReal, MK_SLOT_MKDestroyReal>;
using ScratchTransfo = Scratch<sMKTransfo3, MK_SLOT_MKCreateTransfo3, MK_SLOT_MKDestroyTransfo3>;

// The kernel points of the n inputs from `first` on; false when one has none.
bool pointHandlesOf(const ConstructionInputs& in, int first, int n, sMKPoint3** out);
// The output's kernel plane, a plane3 handle; null when it has none.
sMKPlane3* outputPlane(const ConstructionInputs& in);
// The region record of the output; false when it cannot be read.
bool outputRegion(const ConstructionInputs& in, DESubplane3Info& region);
// The quadric record of the output; false when it cannot be read.
bool outputQuadric(const ConstructionInputs& in, DEQuadric3Info& quadric);

// A region computed by the kernel's answer t (the type, or 0 or less): the
// type and the regular symbol stored when t is positive.
Computed storedRegion(sDEObject* output, int t, const int* symbol = nullptr);

// The base of a cone or a conic cylinder: a conic3 of type 1 (circular),
// 2 (ellipse) or 7 (circle); the record filled when the object answers.
bool isQuadricBase(sDEObject* conic, DEConic3Info* info = nullptr);
// The same as a role's test.
bool fitsQuadricBase(const PickState& picks, sDEObject* conic);
// A segment or a vector: a line-like object of subline type 2 or 5.
bool isSegment(sDEObject* object);
// The type of a region: get_subplane3_info's type, -1 when it fails.
int regionType(sDEObject* subplane);

// The cylinder a base conic sweeps moving along a line or vector: the
// base's plane, the axis (bounded by the subset when there is one: type 3,
// else type 2) and the kernel's product of the base with the direction.
template <class Direction>
Computed conicCylinder(ConstructionInputs& in, sDEObject* base, sMKLine3* axis, sMKLineSubset3* subset,
                       Direction* direction, int (*product)(sMKConic3*, Direction*, sMKQuadric3*)) {
    DEQuadric3Info cylinder{};
    DEConic3Info conic{};
    if (axis == nullptr || direction == nullptr || !isQuadricBase(base, &conic) || !outputQuadric(in, cylinder))
        return Computed::Undefined;
    const bool bounded = subset != nullptr;
    return definedIf(MK(in.mk, MKCopyPlane3)(conic.plane, cylinder.plane) >= 0 &&
                     MK(in.mk, MKCopyLine3)(axis, cylinder.axis) == 0 &&
                     (bounded ? MK(in.mk, MKCopyLineSubset3)(subset, cylinder.subset)
                              : MK(in.mk, MKSetToFullLineSubset3)(cylinder.subset)) == 0 &&
                     product(conic.conic, direction, cylinder.quadric) > 0 &&
                     storeQuadricType(in.output, bounded ? 3 : 2) > 0);
}

// The text of an open list's description: the key with ${0} the number of
// the list's elements, then the anchor the display expands into the list
// (the output's "parents" facet).
void appendListDescription(sDEObject* relation, int listAttribute, const DEWChar* key, sDEObject* output,
                           std::u16string& text);
// The facets of a relation on an open list, as a messages hook answers
// them: "desc" by the function, "parents" the list ("${id}<br>" per element).
int listFacets(sDEObject* relation, int message, void* argument, int listAttribute,
               int (*describe)(sDEObject* relation, DEGetTextFacetInfo* gtf));

// does_belong_to of both half-plane relations: against a plane, the plane
// holds the defining objects (three or more objects on both); against the
// half-plane of either relation, the same boundary on the same side, shown
// by the defining objects coinciding or lying on the other's line.
int halfPlaneBelongsTo(sDEObject* relation, sDEObject* other);

}  // namespace de::construction

#endif
