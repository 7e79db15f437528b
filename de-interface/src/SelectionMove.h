// Dragging the selection by free translation: the free objects (roots) that
// move so that the dragged objects follow, the combined constraint of their
// moves, and a hidden driver point under the pointer.
#ifndef OVXINTERFACE_SRC_SELECTIONMOVE_H
#define OVXINTERFACE_SRC_SELECTIONMOVE_H

#include <ovxde/DEObject.h>
#include <ovxgeometry3/DEConstructions3.h>

#include <set>
#include <vector>

struct DEPickList;
struct DEProcessManipulatorInputInfo;

namespace de {

// The state of one move, from the drag start to the drag end.
struct SelectionMove {
    sDEObject* driverPoint = nullptr;     // the point the pointer drags
    sDEObject* driverRelation = nullptr;  // the relation that controls it
    void* driverDragObject = nullptr;     // the drag data of the driver relation
    DEQueryFreeTranslateConstraintsInfo constraint{};
    // Whether selected objects without a construction move too, their values
    // translated (pasted objects do; a drag by the arrow tool leaves them).
    bool movesBareObjects = false;
};

// Objects in the order of their handles, as the core's object sets hold them.
using ObjectsByHandle = std::set<sDEObject*>;

// The roots to translate when the selected objects move, and the
// constructions constraining their translation. With bare given, the
// selected drawn objects without a construction whose values can be
// translated go there, and the roots built on them leave the roots: they
// follow their carriers.
void computeTranslateRoots(const std::vector<sDEObject*>& selected, ObjectsByHandle& roots,
                           ObjectsByHandle& constraints, ObjectsByHandle* bare = nullptr);

// Whether a drag start could move the group by free translation: its roots
// can be translated together and there is a place to drag from. Asks
// without changing anything.
bool canBeginSelectionMove(sDEObjectSet* selection, bool movesBareObjects = false);

// Starts a move at a drag start; false (nothing made) when the group cannot
// be moved this way. With movesBareObjects, the selected objects without a
// construction are translated too (see SelectionMove).
bool beginSelectionMove(sDEObjectSet* selection, sDEObject* grabbed, SelectionMove& move,
                        DEProcessManipulatorInputInfo* pmi, bool movesBareObjects = false);

// One drag move: the driver follows the pointer, the roots its displacement.
bool moveSelectionStep(sDEObjectSet* selection, SelectionMove& move, DEProcessManipulatorInputInfo* pmi);
// The drag end: a driver made for the move goes.
bool endSelectionMove(DEProcessManipulatorInputInfo* pmi, SelectionMove& move);

// The point of the grabbed object under the pick ray.
bool pointOnGrabbedObject(sDEObject* object, const DEPickList& picks, double point[3]);

// How many dimensions the directions span: pivots below 2^-20 count as zero.
int spannedDimensions(const double (*directions)[3], int count);

}  // namespace de

#endif
