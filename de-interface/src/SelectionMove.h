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
};

// Objects in the order of their handles, as the core's object sets hold them.
using ObjectsByHandle = std::set<sDEObject*>;

// The roots to translate when the selected objects move, and the
// constructions constraining their translation.
void computeTranslateRoots(const std::vector<sDEObject*>& selected, ObjectsByHandle& roots,
                           ObjectsByHandle& constraints);

// Starts a move at a drag start; false (nothing made) when the group cannot
// be moved this way.
bool beginSelectionMove(sDEObjectSet* selection, sDEObject* grabbed, SelectionMove& move,
                        DEProcessManipulatorInputInfo* pmi);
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
