// Picking in OpenGL selection mode: the pick pass of a 3D view, turning
// selection hits into pick entries, and the pick rays.
#ifndef OVXINTERFACE_SRC_PICKING_H
#define OVXINTERFACE_SRC_PICKING_H

#include <ovxinterface/DEPicking.h>
#include <ovxinterface/DERendering.h>
#include <ovxinterface/DEViews.h>

#include <cstdint>
#include <vector>

namespace de {

class DEGraphicDeviceToGL;
struct Footprint;

// The pick pass of a 3D view over its objects in render order; the 3D view
// pass has set the projection matrix. True when the pass ran.
bool pickGView3(sDEObject* view, const DEGView3Info* info, const std::vector<sDEObject*>& renderOrder,
                const DEGlrenderViewInfo* rv);

// Fills picks from hitCount selection records of buffer (words GL wrote:
// bufferWords); names index pickedObjects.
void mapSelectionHits(const std::uint32_t* buffer, std::size_t bufferWords, const std::vector<sDEObject*>& pickedObjects,
                      int hitCount, DEPickList* picks);

// The pick ray of rv->picks from the current projection and model-view.
void computePickRay(const DEGlrenderViewInfo* rv);

// A ray through a random point near the view's centre; true when written.
bool makeRandomPickRay(const DEGView3Info* info, DEPickList* picks, double radius);

// Whether a completed primitive of a selection pass can leave a hit: false
// only when the shape the drawing makes of it (kind 1 a point's mark, 2 a
// segment with its arrows, 3 a thick triangle, of the given size) lies
// wholly outside one side of the current clip volume, where OpenGL records
// no hit for it either. Other kinds, points at infinity and locked points
// (whose padlock is drawn beside them) always answer true.
bool selectionMayHit(const DEGraphicDeviceToGL& device, int kind, double size);

// Adds to the footprint where the completed primitive (of the kinds and
// size selectionMayHit takes) draws in the window; other kinds, points at
// infinity or on or behind the eye, and locked points make it reach
// everywhere.
void noteFootprint(const DEGraphicDeviceToGL& device, int kind, double size, Footprint& footprint);

void setPickInfo(DEPickInfo* entry, std::uint32_t rawDepth, int kind, sDEObject* object, sDEObject* object2,
                 sDEObject* object3);

}  // namespace de

#endif
