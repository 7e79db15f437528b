// The flash of document set 4: its objects grow and shrink back once over
// 0.4 s, sampled at each workspace drawing.
#include <ovxbase/BaseIds.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/InterfaceIds.h>

#include "DEGraphicDeviceToGL.h"
#include "Document.h"
#include "RenderPasses.h"

namespace de {

namespace {

// Makes the objects in set 4 pulse by pointing their base size attributes at shared reals kept in
// document.flashReals. Each call of flashStep reads the clock, writes new values into those reals
// and attaches them to the objects. Once the time is up the attributes are cleared and the set is
// emptied. A negative document.flashStart means that no flash is running.
enum FlashReal { kPointSize, kCurveRadius, kSurfaceThickness, kLabelSize };

constexpr int kFlashSet = 4;
constexpr double kFlashDuration = 0.4;

bool isA(sDEObject* object, int classId) { return object != nullptr && DEIsA(object, classId) > 0; }

// Points back every flashed object at its own base sizes.
void clearBaseSizes(const std::set<sDEObject*>& objects) {
    for (sDEObject* object : objects) {
        if (isA(object, DE_ID_GLABEL)) {
            DEClearAttribute(object, DE_ID_BASE_POINT_SIZE);
        } else if (isA(object, DE_ID_GOBJECT)) {
            DEClearAttribute(object, DE_ID_BASE_POINT_SIZE);
            DEClearAttribute(object, DE_ID_BASE_CURVE_RADIUS);
            DEClearAttribute(object, DE_ID_BASE_SURFACE_THICKNESS);
        }
    }
}

void setBaseSize(sDEObject* object, int attribute, sDEObject* size) {
    DEClearAttribute(object, attribute);
    DESetAttribute(object, attribute, 1, &size);
}

void setRealValue(sDEObject* real, double value, bool defined) {
    DEProcessMessage(real, DE_ID_SET_REAL_DOUBLE_VALUE, &value);
    if (defined) DESetObjectStateBits(real, DE_STATE_DEFINED, DE_STATE_DEFINED);
}

bool ensureFlashReals(Document& document) {
    // The reals are made once and reused by later flashes. After a failed creation those already
    // made stay, so the next call resumes at the missing one.
    for (sDEObject*& real : document.flashReals) {
        if (real != nullptr) continue;
        real = DECreateObject(DE_ID_REAL, document.object, nullptr);
        if (DEFailsHere(real != nullptr, u"FlashStep.cpp", __LINE__, u"real != 0")) return false;
        DESetObjectStateBits(real, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE);
    }
    return true;
}

void endFlash(Document& document) {
    // The set is the list of what to restore, so the attributes are cleared before the set is
    // emptied.
    clearBaseSizes(document.sets[kFlashSet]);
    DEDocumentSetInfo clear{kFlashSet, 0, nullptr, nullptr};
    DEProcessMessage(document.object, DE_ID_CLEAR_DOCUMENT_SET, &clear);
    document.flashStart = -1;
}

}  // namespace

void flashStep(sDEObject* object) {
    Document* document = documentOf(object);
    if (document == nullptr) return;
    if (document->sets[kFlashSet].empty()) {
        document->flashStart = -1;
        return;
    }
    if (!ensureFlashReals(*document)) return;

    const double t = renderClock()() * 0.001;
    const bool first = document->flashStart < 0;
    if (first) document->flashStart = t;
    const double elapsed = t - document->flashStart;
    // The first drawing has elapsed 0 and is let through. On a later one, a clock that has not
    // moved forward ends the flash just as passing 0.4 s does.
    if ((!first && !(elapsed > 0)) || elapsed > kFlashDuration) {
        endFlash(*document);
        return;
    }

    // Rises to 1 at 0.2 s and falls to 0 at 0.4 s: elapsed 0.3 gives 1.5, folded to 0.5, hence a
    // point size of 0.15.
    double x = elapsed * 5;
    if (x > 1) x = 2 - x;
    if (DEFailsHere(x >= 0 && x <= 1, u"FlashStep.cpp", __LINE__, u"(x>=0) && (x<=1)")) return;

    sDEObject* const* reals = document->flashReals;
    setRealValue(reals[kPointSize], 0.1 * (1 + x), true);
    setRealValue(reals[kCurveRadius], 0.05 * (1 + x), true);
    setRealValue(reals[kSurfaceThickness], 0.02 * (1 + x), true);
    setRealValue(reals[kLabelSize], 1 + 0.25 * x, false);

    // Iterates over a copy, so a change to the document's set while attributes are being set
    // cannot disturb the loop.
    const std::set<sDEObject*> flashed = document->sets[kFlashSet];
    for (sDEObject* each : flashed) {
        if (isA(each, DE_ID_GLABEL)) {
            setBaseSize(each, DE_ID_BASE_POINT_SIZE, reals[kLabelSize]);
        } else if (isA(each, DE_ID_GOBJECT)) {
            setBaseSize(each, DE_ID_BASE_POINT_SIZE, reals[kPointSize]);
            setBaseSize(each, DE_ID_BASE_CURVE_RADIUS, reals[kCurveRadius]);
            setBaseSize(each, DE_ID_BASE_SURFACE_THICKNESS, reals[kSurfaceThickness]);
        }
    }
}

}  // namespace de
