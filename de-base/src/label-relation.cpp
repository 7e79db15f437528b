// The label_relation class: places a glabel next to the anchor of the
// labelled object or pins it in a view; handles dragging labels.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELabelPlacement.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEPicking.h>
#include <ovxinterface/DEViews.h>

#include <cmath>
#include <string>

#include "BaseClasses.h"
#include "BaseSupport.h"
#include "GuardedProc.h"
#include "Labels.h"

namespace de {

namespace {

// Keeps a label's defined state in step with its object, computes where the label is drawn, and
// turns drags into label offsets. label_relation_proc dispatches messages to the helpers and
// passes the rest to baseProc, which registration supplies. A label is either free, with its
// offset counted from an anchor, or pinned, with its offset being a position in the view held by
// in_view. The anchor comes from messages that this class itself answers with -1, so another class
// has to handle them first. The grab point in LabelRelationRep links the start of a drag to its
// later moves.
DEMessageProc baseProc = nullptr;

const int kAttributes[] = {DE_ID_OUT_LABEL, DE_ID_IN_OBJECT, DE_ID_IN_TARGET, DE_ID_IN_VIEW};

sDEObject* labelOf(sDEObject* relation) {
    return DELookupAttributeElement(relation, DE_ID_OUT_LABEL, 0, 0, DE_ID_GLABEL);
}
sDEObject* element(sDEObject* relation, int attribute) {
    return DEGetAttributeElement(relation, attribute, 0);
}

bool isDefined(sDEObject* object) {
    return DEGetObjectStateBits(object, DE_STATE_DEFINED) > 0;
}

// Only the answer 1 counts as an anchor. The preset values keep the struct initialised even when
// the message fails.
bool getAnchor(sDEObject* relation, DELabelAnchorInfo* anchor) {
    *anchor = DELabelAnchorInfo{0.0, 0.0, 0.0, 1.0};
    return DEProcessMessage(relation, DE_ID_GET_LABEL_ANCHOR, anchor) == 1;
}

bool isPinned(sDEObject* relation) {
    return isView(DEDereference(element(relation, DE_ID_IN_VIEW)));
}

void pinTo(sDEObject* relation, sDEObject* view) {
    DESetAttribute(relation, DE_ID_IN_VIEW, 1, &view);
}
void unpin(sDEObject* relation) {
    DEClearAttribute(relation, DE_ID_IN_VIEW);
}

// Searches the serialized markup for the opening tag of an embedded object; a null text or a
// failed serialization counts as no embedding.
bool textEmbedsObjects(sTKHandle* text) {
    if (text == nullptr) return false;
    TextStream markup;
    if (TKTextSerialize(text, markup.stream()) < 0) return false;
    return markup.text.find(u"<zkobject") != std::u16string::npos;
}

int operate(sDEObject* relation) {
    sDEObject* label = labelOf(relation);
    if (label == nullptr) return 0;
    sTKHandle* text = nullptr;
    DEProcessMessage(label, DE_ID_GET_TEXT_HANDLE, &text);
    if (textEmbedsObjects(text)) TKInvalidateText(text);
    sDEObject* object = DEDereference(element(relation, DE_ID_IN_OBJECT));
    // A label with a target, or with no object at all, is defined regardless. Only a label that
    // has an object but no target follows the defined state of that object.
    const bool defined =
        element(relation, DE_ID_IN_TARGET) != nullptr || object == nullptr || isDefined(object);
    // Observers are told only when the call reports a positive answer, not on every run.
    if (DESetObjectStateBits(label, DE_STATE_DEFINED, defined ? DE_STATE_DEFINED : 0) > 0)
        DENotifyObservers(label, DE_EVENT_VALUE_CHANGED);
    return 0;
}

int getLabelPos(sDEObject* relation, DEGetLabelPosInfo* info) {
    sDEObject* label = labelOf(relation);
    if (label == nullptr || !isDefined(label)) return 0;
    double dx = 0.0;
    double dy = 0.0;
    if (!getLabelOffset(label, &dx, &dy)) return 0;
    // For a pinned label the stored offset already is the position, so neither an anchor nor a
    // view is needed.
    if (isPinned(relation)) {
        info->x = dx;
        info->y = dy;
        return 1;
    }
    DELabelAnchorInfo anchor;
    if (!getAnchor(relation, &anchor) || info->view == nullptr) return 0;
    DECalculateLabelOffsetInfo place{{anchor.x, anchor.y, anchor.z, anchor.w}, 0.0, 0.0};
    if (DEProcessMessage(info->view, DE_ID_CALCULATE_LABEL_OFFSET, &place) != 1) return 0;
    // A free label adds its own offset to the place the view computes for the anchor: a place of
    // 0.5 and an offset of 0.25 give x = 0.75.
    info->x = place.dx + dx;
    info->y = place.dy + dy;
    return 1;
}

int doesBelongTo(sDEObject* relation, sDEObject* label) {
    if (label == nullptr) return 0;
    sDEObject* other = DEGetControllingRelation(label);
    if (other == nullptr || DEIsA(other, DE_ID_LABEL_RELATION) <= 0) return 0;
    // Labels belong together when both object and target are the same elements. Two empty targets
    // also compare equal.
    return element(other, DE_ID_IN_OBJECT) == element(relation, DE_ID_IN_OBJECT) &&
                   element(other, DE_ID_IN_TARGET) == element(relation, DE_ID_IN_TARGET)
               ? 1
               : 0;
}

// True when the label may be dragged in the view: the view shows its layer.
bool viewShowsLabel(sDEObject* view, sDEObject* label) {
    sDEObject* layer = DEGetAttributeElement(label, DE_ID_GRAPHIC_LAYERS, 0);
    if (layer == nullptr) return true;
    // Without a known "layers" attribute name no view can list the layer, so a label that has a
    // layer is not draggable.
    const int layers = DEGetStringIndex(u"layers", 0);
    if (layers <= 0) return false;
    const int count = DEGetAttributeSize(view, layers);
    for (int i = 0; i < count; ++i)
        if (DEGetAttributeElement(view, layers, i) == layer) return true;
    return false;
}

int processManipulatorInput(sDEObject* relation, DEProcessManipulatorInputInfo* pmi) {
    if (pmi == nullptr || pmi->event == nullptr) return -1;
    const DEProcessInputEventInfo* event = pmi->event;
    auto* rep = static_cast<LabelRelationRep*>(DEGetRep(relation, DE_ID_LABEL_RELATION));
    sDEObject* label = labelOf(relation);
    if (event->picks == nullptr || rep == nullptr || label == nullptr || !isDefined(label)) return 0;
    sDEObject* view = event->box != nullptr ? event->box->object : nullptr;
    if (!isView(view) || !viewShowsLabel(view, label)) return 0;

    const int type = event->type;
    // Ends the drag before the ray is checked, so the grab point is cleared even when the release
    // has no ray.
    if (type == DE_EVENT_DRAG_END) {
        rep->grabX = 0.0;
        rep->grabY = 0.0;
        return 1;
    }
    if (type != DE_EVENT_DRAG_START && type != DE_EVENT_DRAG_MOVE) return 0;
    if (!event->picks->hasRay) return 0;
    // The anchor moves first and the relation is recomputed, so that getAnchor below reads the new
    // place. A negative answer ends the step with the offset unchanged.
    if (type == DE_EVENT_DRAG_MOVE) {
        if (DEProcessMessage(relation, DE_ID_MOVE_LABEL_ANCHOR, event->picks) < 0) return 0;
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    }
    DELabelAnchorInfo anchor;
    const bool anchored = getAnchor(relation, &anchor);
    const bool pinned = element(relation, DE_ID_IN_VIEW) != nullptr;
    if (!anchored && !pinned) return 0;

    double px = 0.0;
    double py = 0.0;
    if (type == DE_EVENT_DRAG_START) {
        if (!computeLabelDragPosition(event, pinned ? nullptr : &anchor, &px, &py)) return 0;
        double dx = 0.0;
        double dy = 0.0;
        getLabelOffset(label, &dx, &dy);
        // Remembers how far the pointer is from the label's offset, so the label does not jump
        // when grabbed. With the pointer at 2.0 and an offset of 0.5 the grab is 1.5, and a move
        // to 2.25 then sets the offset to 0.75.
        rep->grabX = px - dx;
        rep->grabY = py - dy;
        return 1;
    }
    if (anchored) {
        if (!computeLabelDragPosition(event, &anchor, &px, &py)) return 0;
        const double d = std::hypot(px, py);
        if (!pinned) {
            // Keeps a free label within distance 1 of its anchor, before the grab point is
            // subtracted: a pointer at (0, 2) is pulled back to (0, 1). d keeps the unshortened
            // distance for the test below.
            if (d > 1.0) {
                px /= d;
                py /= d;
            }
            const double rmax = element(relation, DE_ID_IN_TARGET) != nullptr ? 3.0 : 6.0;
            if (d > rmax) {
                // Too far from the anchor, so the label gets pinned. The position must be computed
                // again because a pinned offset is measured in the view and not from the anchor.
                pinTo(relation, view);
                if (!computeLabelDragPosition(event, nullptr, &px, &py)) return 0;
            }
        } else if (d < 1.0 && element(relation, DE_ID_IN_OBJECT) != nullptr) {
            unpin(relation);
        } else {
            pinTo(relation, view);
            if (!computeLabelDragPosition(event, nullptr, &px, &py)) return 0;
        }
    } else {
        // With no anchor the label can only stay pinned. Setting the view again lets it follow the
        // pointer into another view.
        pinTo(relation, view);
        if (!computeLabelDragPosition(event, nullptr, &px, &py)) return 0;
    }
    DELabelOffsetInfo offset{px - rep->grabX, py - rep->grabY};
    return DEProcessMessage(label, DE_ID_SET_LABEL_OFFSET, &offset);
}

int setPositionFromPickVector(sDEObject* relation, DEPickList* picks) {
    if (picks == nullptr || !picks->hasRay) return 0;
    sDEObject* label = labelOf(relation);
    if (label == nullptr) return 0;
    // The anchor has to accept the new place before anything else changes; a refusal leaves pin
    // and offset as they were.
    if (DEProcessMessage(relation, DE_ID_MOVE_LABEL_ANCHOR, picks) < 0) return 0;
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    // A label with an object goes back to sitting directly at its anchor; one without an object
    // keeps its pin and offset.
    if (element(relation, DE_ID_IN_OBJECT) != nullptr) {
        unpin(relation);
        setLabelOffset(label, 0.0, 0.0);
    }
    return 1;
}

int getTextFacet(sDEObject* relation, DEGetTextFacetInfo* info) {
    // The description of a real target is answered by the relation that controls it, or is 0 when
    // there is none. Other facets and targets fall through to the base class.
    if (info->facet != nullptr && std::u16string_view(info->facet) == u"desc") {
        sDEObject* target = DEDereference(element(relation, DE_ID_IN_TARGET));
        if (target != nullptr && DEIsA(target, DE_ID_REAL) > 0) {
            sDEObject* controller = DEGetControllingRelation(target);
            return controller != nullptr ? DEProcessMessage(controller, DE_ID_GET_TEXT_FACET, info) : 0;
        }
    }
    return baseProc(relation, DE_ID_GET_TEXT_FACET, info);
}

int label_relation_proc(sDEObject* object, int message, void* argument) {
    if (object == nullptr) return baseProc(object, message, argument);
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            DESetObjectStateBits(object, DE_STATE_DEFINED, DE_STATE_DEFINED);
            return baseProc(object, message, argument);
        case DE_ID_CREATE_LINKS:
            DELinkOutputAttribute(object, DE_ID_OUT_LABEL);
            DELinkInputAttribute(object, DE_ID_IN_OBJECT);
            DELinkInputAttribute(object, DE_ID_IN_TARGET);
            DELinkInputAttribute(object, DE_ID_IN_VIEW);
            return baseProc(object, message, argument);
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* info = static_cast<DEQueryAcceptAttributeInfo*>(argument);
            if (info == nullptr) return -1;
            for (int attribute : kAttributes)
                if (info->size == 1 && info->attributeId == attribute) return 1;
            return baseProc(object, message, argument);
        }
        case DE_ID_OPERATE:
            return operate(object);
        case DE_ID_NOTIFY_ATTRIBUTE_DESTROYED:
            // The offset was a position in the lost view and would be meaningless as a distance
            // from the anchor, so it is reset.
            if (isView(static_cast<sDEObject*>(argument))) setLabelOffset(labelOf(object), 0.0, 0.0);
            return baseProc(object, message, argument);
        case DE_ID_DOES_BELONG_TO:
            return doesBelongTo(object, static_cast<sDEObject*>(argument));
        case DE_ID_GET_LABEL_POS:
            return argument ? getLabelPos(object, static_cast<DEGetLabelPosInfo*>(argument)) : -1;
        case DE_ID_GET_TEXT_FACET:
            return argument ? getTextFacet(object, static_cast<DEGetTextFacetInfo*>(argument)) : -1;
        case DE_ID_SET_TEXT_FACET: {
            if (argument == nullptr) return -1;
            sDEObject* target = DEDereference(element(object, DE_ID_IN_TARGET));
            return target != nullptr ? DEProcessMessage(target, DE_ID_SET_TEXT_FACET, argument) : 0;
        }
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            return 2;
        case DE_ID_PROCESS_MANIPULATOR_INPUT:
            return processManipulatorInput(object, static_cast<DEProcessManipulatorInputInfo*>(argument));
        case DE_ID_SET_POSITION_FROM_PICK_VECTOR:
            return setPositionFromPickVector(object, static_cast<DEPickList*>(argument));
        case DE_ID_GET_LABEL_ANCHOR:
        case DE_ID_MOVE_LABEL_ANCHOR:
            return -1;
        default:
            return baseProc(object, message, argument);
    }
}

}  // namespace

// Looks the class up by name and answers 0 unless a message procedure is registered for it. Until
// then isView is false for every object.
int viewClassId() {
    const int id = DEGetStringIndex(u"view", 0);
    return id > 0 && DEGetClassMessageProc(id) != nullptr ? id : 0;
}

bool isView(sDEObject* object) {
    const int view = viewClassId();
    return object != nullptr && view != 0 && DEIsA(object, view) > 0;
}

bool computeLabelDragPosition(const DEProcessInputEventInfo* event, const DELabelAnchorInfo* anchor,
                              double* x, double* y) {
    if (event == nullptr || event->box == nullptr || event->box->object == nullptr ||
        event->picks == nullptr || !event->picks->hasRay)
        return false;
    // Without an anchor the position is measured in the view itself, as for a pinned label.
    if (anchor == nullptr) return pinnedLabelOffsetAt(event, x, y);
    const double* o = event->picks->rayOrigin;
    const double* d = event->picks->rayDirection;
    const double a[3] = {anchor->x, anchor->y, anchor->z};
    // Finds the point of the ray nearest to the anchor, given a direction of length 1. With origin
    // (0, 0, 0), direction (0, 0, 1) and anchor (1, 0, 5), m is 5 and the point is (0, 0, 5).
    const double m = (a[0] - o[0]) * d[0] + (a[1] - o[1]) * d[1] + (a[2] - o[2]) * d[2];
    DECalculateLabelOffsetInfo onAnchor{{anchor->x, anchor->y, anchor->z, anchor->w}, 0.0, 0.0};
    DECalculateLabelOffsetInfo onRay{{o[0] + m * d[0], o[1] + m * d[1], o[2] + m * d[2], 1.0}, 0.0, 0.0};
    sDEObject* view = event->box->object;
    // Both points go through the same view, so their difference is the pointer's distance from the
    // anchor in label offset units. On failure x and y are left untouched.
    if (DEProcessMessage(view, DE_ID_CALCULATE_LABEL_OFFSET, &onAnchor) != 1 ||
        DEProcessMessage(view, DE_ID_CALCULATE_LABEL_OFFSET, &onRay) != 1)
        return false;
    *x = onRay.dx - onAnchor.dx;
    *y = onRay.dy - onAnchor.dy;
    return true;
}

int registerLabelRelationClass() {
    // The size reserves the record that holds the grab point for each relation.
    return registerBaseClass(DE_ID_LABEL_RELATION, DE_ID_OBJECT, sizeof(LabelRelationRep),
                             &guardedProc<&label_relation_proc>, &baseProc);
}

}  // namespace de
