// regular_polygon_by_axis_and_point3: the regular (or star) polygon p/q
// around an axis, in the plane through a point perpendicular to the axis,
// with a vertex at the point. A drag is handed to a hidden polygon in that
// plane around the foot of the axis, made for the drag and destroyed at its
// end; it turns the polygon by moving the point.
#include <ovxbase/DELabels.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxmk/MKSurfaceSubsets.h>

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "RegularPolygons.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

struct AxisRep {
    int symbol[2];
};

const ConstructionRow& row();

Computed compute(ConstructionInputs& in) {
    auto* rep = static_cast<AxisRep*>(in.data());
    sMKLine3* axis = getLineHandle(in.objects[0]);
    sMKPoint3* point = getPointHandle(in.objects[1]);
    DESubplane3Info region{};
    if (rep == nullptr || axis == nullptr || point == nullptr || !outputRegion(in, region))
        return Computed::Undefined;
    const int t =
        MK(in.mk, MKGetRegularPolygonByAxisAndPoint3)(rep->symbol, axis, point, region.plane, region.subset);
    storeSubplaneType(in.output, t, rep->symbol[0], rep->symbol[1]);
    return definedIf(t > 0);
}

Step step(PickState& picks) {
    const auto* prototype = static_cast<const AxisRep*>(picks.prototypeData());
    return rgon::nameTheKind(picks, prototype != nullptr ? prototype->symbol : nullptr);
}

int place(Placement& placement) {
    auto* rep = static_cast<AxisRep*>(dataOf(placement.relation, row()));
    if (G3_FAILS(rep != 0)) return -1;
    rgon::copyPrototypeSymbol(placement, rep->symbol);
    return 1;
}

int alongAxis(sDEObject* relation, DEQueryFreeTranslateConstraintsInfo* out) {
    return setLineDirectionConstraint(input(relation, DE_ID_IN_LINE, 0, true), nullptr, out);
}

// The hidden objects of a drag: the plane through the point perpendicular to
// the axis, the foot of the axis in it, and the polygon there whose vertex
// is the point. The record the hidden polygon keeps is kept beside them.
struct AxisDrag {
    std::vector<sDEObject*> made;  // relation, output, relation, output, ...
    sDEObject* polygonRelation = nullptr;
    void* delegateData = nullptr;

    void destroy() {
        for (auto it = made.rbegin(); it != made.rend(); ++it) DEDestroyObject(*it);
        made.clear();
    }
};

constexpr unsigned kHidden = DE_STATE_NO_DISPLAY | DE_STATE_NO_SERIALIZE | DE_STATE_NO_PICKING;

// A hidden relation and its output under the owner, with its inputs,
// linked and operated; the output, or null when one cannot be made.
sDEObject* makeHidden(AxisDrag& drag, sDEObject* owner, int relationClass, void* argument, int outputClass,
                      int outputAttribute, std::initializer_list<std::pair<int, sDEObject*>> inputs) {
    sDEObject* relation = DECreateObject(relationClass, owner, argument);
    if (relation == nullptr) return nullptr;
    drag.made.push_back(relation);
    sDEObject* output = DECreateObject(outputClass, owner, nullptr);
    if (output == nullptr) return nullptr;
    drag.made.push_back(output);
    DESetObjectStateBits(relation, kHidden, kHidden);
    DESetObjectStateBits(output, kHidden, kHidden);
    for (const auto& [attribute, object] : inputs) {
        sDEObject* element = object;
        DESetAttribute(relation, attribute, 1, &element);
    }
    DESetAttribute(relation, outputAttribute, 1, &output);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    DEScheduleUpdateActivity(relation);
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    return output;
}

// The point may turn the polygon: it is free and the axis does not follow it.
bool pointMayMove(sDEObject* point, sDEObject* axis) {
    if (!isFreePoint(DEGetControllingRelation(point))) return false;
    sDEObjectSet* moved = DECreateObjectSet();
    if (moved == nullptr) return false;
    DEInsertObjectInSet(moved, point);
    const bool free = DEExtendSetToOutputs(moved) >= 0 && DEIsObjectInSet(moved, axis) != 1;
    DEDestroyObjectSet(moved);
    return free;
}

int dragStart(sDEObject* relation, DEProcessManipulatorInputInfo* pmi) {
    auto* rep = static_cast<AxisRep*>(dataOf(relation, row()));
    sDEObject* axisEntry = DEGetAttributeElement(relation, DE_ID_IN_LINE, 0);
    sDEObject* pointEntry = DEGetAttributeElement(relation, DE_ID_IN_POINT, 0);
    sDEObject* axis = input(relation, DE_ID_IN_LINE, 0, true);
    sDEObject* point = input(relation, DE_ID_IN_POINT, 0, true, DE_ID_POINT3);
    if (G3_FAILS(rep != 0)) return -1;
    if (rgon::finiteRayOf(pmi->event) == nullptr || axis == nullptr || point == nullptr ||
        !pointMayMove(point, axis))
        return 0;
    AxisDrag drag;
    sDEObject* owner = pmi->owner;
    sDEObject* plane = makeHidden(drag, owner, DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3, nullptr, DE_ID_PLANE3,
                                  DE_ID_OUT_PLANE, {{DE_ID_IN_LINE, axisEntry}, {DE_ID_IN_POINT, pointEntry}});
    sDEObject* centre = plane == nullptr ? nullptr
                                         : makeHidden(drag, owner, DE_ID_POINT_BY_LINE_AND_PLANE3, nullptr,
                                                      DE_ID_POINT3, DE_ID_OUT_POINT,
                                                      {{DE_ID_IN_LINE, axisEntry}, {DE_ID_IN_PLANE, plane}});
    int symbol[2] = {rep->symbol[0], rep->symbol[1]};
    sDEObject* polygon =
        centre == nullptr
            ? nullptr
            : makeHidden(drag, owner, DE_ID_REGULAR_POLYGON_ON_PLANE_BY_CENTER_AND_POINT3, symbol, DE_ID_SUBPLANE3,
                         DE_ID_OUT_SUBPLANE,
                         {{DE_ID_IN_CENTER, centre}, {DE_ID_IN_PLANE, plane}, {DE_ID_IN_POINT, pointEntry}});
    if (polygon != nullptr) {
        drag.polygonRelation = drag.made[drag.made.size() - 2];
        rgon::markAxisDelegate(drag.polygonRelation);
    }
    void* previous = pmi->manipulationData;
    const int answer = polygon != nullptr && isDefined(polygon)
                           ? DEProcessMessage(drag.polygonRelation, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi)
                           : 0;
    if (answer <= 0) {
        drag.destroy();
        pmi->manipulationData = previous;
        return answer < 0 ? answer : 0;
    }
    auto* kept = new AxisDrag(std::move(drag));
    kept->delegateData = pmi->manipulationData;
    pmi->manipulationData = kept;
    return 1;
}

// A move or the end goes to the hidden polygon with its own record.
int forward(AxisDrag& drag, DEProcessManipulatorInputInfo* pmi) {
    pmi->manipulationData = drag.delegateData;
    const int answer = DEProcessMessage(drag.polygonRelation, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi);
    drag.delegateData = pmi->manipulationData;
    pmi->manipulationData = &drag;
    return answer;
}

int manipulatorInput(sDEObject* relation, DEProcessManipulatorInputInfo* pmi) {
    switch (pmi->event != nullptr ? pmi->event->type : 0) {
        case DE_EVENT_DRAG_START:
            return dragStart(relation, pmi);
        case DE_EVENT_DRAG_MOVE: {
            auto* drag = static_cast<AxisDrag*>(pmi->manipulationData);
            if (G3_FAILS(drag != 0)) return -1;
            return forward(*drag, pmi);
        }
        case DE_EVENT_DRAG_END: {
            auto* drag = static_cast<AxisDrag*>(pmi->manipulationData);
            if (G3_FAILS(drag != 0)) return -1;
            const int answer = forward(*drag, pmi);
            drag->destroy();
            delete drag;
            pmi->manipulationData = nullptr;
            return answer;
        }
        default:
            return 0;
    }
}

int messages(sDEObject* object, int message, void* argument, DEMessageProc) {
    // Translation leaves it to the point, which carries the polygon along the axis.
    if (message == DE_ID_DO_FREE_TRANSLATE) return 1;
    return rgon::dragMessages(object, message, argument, &manipulatorInput);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_REGULAR_POLYGON_BY_AXIS_AND_POINT3);
    r.input(DE_ID_IN_LINE, 1, InputKind::LineLike, u"rpbaap3_regular_polygon_around_x_string",
            u"rpbaap3_around_x_string");
    r.input(DE_ID_IN_POINT, 1, InputKind::Point, u"rpbaap3_regular_polygon_by_x_string", u"rpbaap3_by_x_string");
    r.output(DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3);
    r.descriptionKey = u"rpbaap3_description_string";
    r.acceptedEvents = 1921;
    r.step = &step;
    r.place = &place;
    r.compute = &compute;
    r.objectsOn.roles = roleBit(1);
    r.roots = {roleBit(1), -1, false, true};
    r.queryFreeTranslateConstraints = &alongAxis;
    r.messages = &messages;
    r.dataSize(sizeof(AxisRep));
    r.element(DE_ID_SYMBOL, offsetof(AxisRep, symbol), sizeof(AxisRep::symbol), rgon::symbol);
    return r;
}();

const ConstructionRow& row() {
    return kRow;
}

}  // namespace

bool register_regular_polygon_by_axis_and_point3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
