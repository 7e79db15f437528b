// The shared steps of the points placed on a carrier.
#include "CarrierPoint.h"

#include <ovxbase/DEAnimationData.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <cmath>

#include "Geometry3Utils.h"
#include "GeometryMath.h"

namespace de::carrier {

namespace {

using namespace construction;

// Keeps a point on a carrier by one or two stored parameters, with the differences between classes
// supplied by a CarrierTable. process sends each message to its step; a step reads the carrier,
// tries the new position on a Scratch copy and commits it only when accepted, except
// moveLocusDriver, which writes directly. compute then derives the output point from the stored
// parameters. The parameter functions manage the fields that hold them, and constructorInput
// creates the relation with its point.
const MKFunctionTable* kernel() {
    return DEGetMathKernelInstance();
}

// Index 0 is the position and any other index the second parameter, which is null for a table
// without one; callers use index 1 only where the table has it.
const ParameterKind* kindOf(const CarrierTable& table, int which) {
    return which == 0 ? table.pos : table.second;
}

// The field holds a pointer to the parameter. Returning a reference to that pointer lets
// initParameter and releaseParameter replace it.
void*& parameterIn(const ElementContext& c) {
    return *static_cast<void**>(c.field);
}

Position* positionOf(const CarrierTable& table, sDEObject* relation) {
    return static_cast<Position*>(DEGetRep(relation, table.classId));
}

bool allFinite(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// A position of temporary parameters; the caller's steps work on it and
// commit it only when they are accepted.
class Scratch {
public:
    // Creates and fills copies of the parameters. A failure at any point leaves ok() false, so
    // callers test it before they use the position.
    Scratch(const CarrierTable& table, const MKFunctionTable* mk, const Position& from)
        : table_(table), mk_(mk) {
        at.pos = table.pos->create(mk);
        at.second = table.second != nullptr ? table.second->create(mk) : nullptr;
        ok_ = at.pos != nullptr && (table.second == nullptr || at.second != nullptr) &&
              table.pos->copy(mk, from.pos, at.pos) >= 0 &&
              (table.second == nullptr || table.second->copy(mk, from.second, at.second) >= 0);
    }
    ~Scratch() {
        // Each parameter is tested by itself because construction may have made only one of them.
        if (at.pos != nullptr) table_.pos->destroy(mk_, at.pos);
        if (at.second != nullptr) table_.second->destroy(mk_, at.second);
    }
    // Two holders of the same parameters would free them twice.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    bool ok() const { return ok_; }
    bool commit(Position& to) const {
        // Copies values into the parameters the target already has; the scratch goes on owning and
        // freeing its own.
        return table_.pos->copy(mk_, at.pos, to.pos) >= 0 &&
               (table_.second == nullptr || table_.second->copy(mk_, at.second, to.second) >= 0);
    }

    Position at{nullptr, nullptr};

private:
    // Kept by reference, so the table must outlive the scratch.
    const CarrierTable& table_;
    const MKFunctionTable* mk_;
    bool ok_ = false;
};

// A kernel point, freed with its holder.
struct TemporaryPoint {
    explicit TemporaryPoint(const MKFunctionTable* table) : mk(table), point(MK(table, MKCreatePoint3)()) {}
    ~TemporaryPoint() {
        if (point != nullptr) MK(mk, MKDestroyPoint3)(point);
    }
    TemporaryPoint(const TemporaryPoint&) = delete;
    TemporaryPoint& operator=(const TemporaryPoint&) = delete;

    const MKFunctionTable* mk;
    sMKPoint3* point;
};

// Picks the ray into the scratch position, clamps it and renews the second
// parameter: 1 placed, 0 refused, -1 on failure.
int pickInto(const CarrierTable& table, const MKFunctionTable* mk, const Carrier& carrier, MKPickRay& ray,
             Scratch& scratch, bool depthTest) {
    const int answer = table.pick(mk, carrier, &ray, scratch.at.pos);
    if (answer < 0) return -1;
    // With the depth test the answer is judged together with the ray; without it any positive
    // answer is a hit.
    if (depthTest ? !isHitInDepth(answer, ray) : answer <= 0) return 0;
    // Without a clamp function the picked position stands as it is.
    return table.clamp != nullptr ? table.clamp(mk, carrier, scratch.at, true) : 1;
}

// Placement from a pick list's ray.
int placeFromPicks(const CarrierTable& table, sDEObject* relation, const DEPickList* list) {
    const MKFunctionTable* mk = kernel();
    if (G3_FAILS(mk != 0)) return -1;
    MKPickRay ray{};
    Carrier carrier;
    // No usable ray, no defined carrier or a carrier the point cannot slide on is a refusal, not a
    // failure; the stored position stays untouched.
    if (!pickRayOf(list, ray) || !carrierOf(table, relation, carrier) || !table.slides(carrier)) return 0;
    Position* rep = positionOf(table, relation);
    if (G3_FAILS(rep != 0)) return -1;
    Scratch scratch(table, mk, *rep);
    if (!scratch.ok()) return -1;
    const int answer = pickInto(table, mk, carrier, ray, scratch, table.depthTest);
    if (answer <= 0) return answer;
    // Only stores the position. Recomputing the point is left to the caller, as manipulatorInput
    // does with DEScheduleOperate.
    return scratch.commit(*rep) ? 1 : -1;
}

// Placement at the point of the carrier nearest to homogeneous coordinates.
int placeAtCoordinates(const CarrierTable& table, sDEObject* relation, const double* xyzw) {
    const MKFunctionTable* mk = kernel();
    if (G3_FAILS(mk != 0) || G3_FAILS(xyzw != 0)) return -1;
    // Values that are not finite are refused before they can reach the kernel.
    if (!allFinite(xyzw, 4)) return -1;
    Carrier carrier;
    if (!carrierOf(table, relation, carrier) || !table.slides(carrier)) return 0;
    Position* rep = positionOf(table, relation);
    if (G3_FAILS(rep != 0)) return -1;
    Scratch scratch(table, mk, *rep);
    TemporaryPoint target(mk);
    if (!scratch.ok() || target.point == nullptr ||
        MK(mk, MKSetPointDoubleCoordinates3)(xyzw, target.point) < 0)
        return -1;
    int answer = table.parameterOf(mk, carrier, target.point, scratch.at.pos);
    // The last argument is false here and true for a picked ray, so a clamp function can tell the
    // two kinds of placement apart.
    if (answer > 0 && table.clamp != nullptr) answer = table.clamp(mk, carrier, scratch.at, false);
    if (answer <= 0) return answer < 0 ? -1 : 0;
    return scratch.commit(*rep) ? 1 : -1;
}

// The affine coordinates of the point of a position; false at infinity or
// when not finite.
bool affinePoint(const CarrierTable& table, const MKFunctionTable* mk, const Carrier& carrier,
                 const Position& at, double xyz[3]) {
    TemporaryPoint p(mk);
    double h[4];
    if (p.point == nullptr || !table.pointOf(mk, carrier, at, p.point) ||
        MK(mk, MKGetPointDoubleCoordinates3)(p.point, h) < 0 || !dehomogenize(h))
        return false;
    for (int i = 0; i < 3; ++i) xyz[i] = h[i];
    return true;
}

// Moves the point by shifting its present affine position, then casting a ray from there in the
// direction the table supplies and picking the carrier again. The point therefore stays on the
// carrier even if the translation leads off it.
int freeTranslate(const CarrierTable& table, sDEObject* relation, const double* translation) {
    const MKFunctionTable* mk = kernel();
    if (G3_FAILS(mk != 0) || G3_FAILS(translation != 0)) return -1;
    if (!allFinite(translation, 3)) return -1;
    // A zero translation is done already, and it would give the table no direction to work with.
    if (translation[0] == 0.0 && translation[1] == 0.0 && translation[2] == 0.0) return 1;
    Carrier carrier;
    if (!carrierOf(table, relation, carrier) || !table.slides(carrier)) return 0;
    Position* rep = positionOf(table, relation);
    if (G3_FAILS(rep != 0)) return -1;
    double p[3];
    // A point at infinity has no affine position to shift, so it stays where it is and the request
    // counts as done.
    if (!affinePoint(table, mk, carrier, *rep, p)) return 1;
    double origin[3], direction[3];
    // With the point at (1, 2, 3) and a translation of (0.5, 0, 0) the ray starts at (1.5, 2, 3).
    for (int i = 0; i < 3; ++i) origin[i] = p[i] + translation[i];
    // The sum of two finite numbers can still overflow, hence the second test for finite values.
    if (!allFinite(origin, 3) || !table.translationRay(mk, carrier, translation, direction)) return -1;
    MKPickRay ray{origin, direction, kPickTolerance, kPickStartDepth};
    Scratch scratch(table, mk, *rep);
    if (!scratch.ok()) return -1;
    // The ray is built here and does not compete with other hits, so there is no depth test.
    const int answer = pickInto(table, mk, carrier, ray, scratch, false);
    if (answer <= 0) return answer;
    if (!scratch.commit(*rep)) return -1;
    DEScheduleOperate(relation);
    return 1;
}

int animate(const CarrierTable& table, sDEObject* relation, DEAnimationDataInfo* data) {
    if (G3_FAILS(data != 0)) return -1;
    // Only speeds in unit 0 are handled; other units are answered with 0.
    if (data->speedUnit != 0) return 0;
    const double now = DEGetTimeInMS();
    if (data->restart) {
        data->restart = false;
        // A restart only sets the clock. The next step then measures from this moment, not from an
        // old time that would make the point jump.
        data->lastStepTime = now;
        return 1;
    }
    if (!data->animated || data->speed == 0.0) return 1;
    // Times are in milliseconds: a speed of 2 over 500 ms gives 2 * 500 * 0.001 = 1, and -1 in
    // reverse.
    double length = data->speed * (now - data->lastStepTime) * 0.001;
    if (data->reverse) length = -length;
    // Speed or times read from a document may be anything.
    if (!std::isfinite(length)) return -1;
    const MKFunctionTable* mk = kernel();
    if (G3_FAILS(mk != 0)) return -1;
    Carrier carrier;
    if (!carrierOf(table, relation, carrier) || !table.animates(carrier)) return -1;
    Position* rep = positionOf(table, relation);
    if (G3_FAILS(rep != 0)) return -1;
    sDEObject* output = input(relation, DE_ID_OUT_POINT, 0, false, DE_ID_POINT3);
    auto* point = static_cast<sMKPoint3*>(handleOf(output));
    if (point == nullptr) return -1;
    Scratch scratch(table, mk, *rep);
    bool bounced = false;
    if (!scratch.ok() || table.step(mk, carrier, point, length, scratch.at, bounced) != 1 ||
        !scratch.commit(*rep))
        return -1;
    // Clock and direction change only after the commit, so after a failed step the next one covers
    // the whole time since the last success.
    data->lastStepTime = now;
    // The step reports that it bounced, and the next one then runs the other way.
    if (bounced) data->reverse = !data->reverse;
    DEScheduleOperate(relation);
    return 1;
}

int manipulatorInput(const CarrierTable& table, sDEObject* relation, DEProcessManipulatorInputInfo* pmi) {
    if (G3_FAILS(pmi != 0) || G3_FAILS(pmi->event != 0)) return -1;
    switch (pmi->event->type) {
        case DE_EVENT_DRAG_START:
        // Start and end of a drag are accepted without effect; only moves place the point.
        case DE_EVENT_DRAG_END:
            return 1;
        case DE_EVENT_DRAG_MOVE: {
            const int answer = placeFromPicks(table, relation, pmi->event->picks);
            // scheduleAlways asks for a recompute even when the ray was refused or failed; the
            // answer returned is still that of the placement.
            if (answer > 0 || table.scheduleAlways) DEScheduleOperate(relation);
            return answer;
        }
        default:
            return 0;
    }
}

// The segment carrier's point at t times its length from the first vertex.
int moveLocusDriver(const CarrierTable& table, sDEObject* relation, sMKReal* t) {
    const MKFunctionTable* mk = kernel();
    if (G3_FAILS(mk != 0)) return -1;
    Carrier carrier;
    // Type and vertex count are tested first because the code below reads vertices 0 and 1.
    if (t == nullptr || !carrierOf(table, relation, carrier) || carrier.line.type != DE_SUBLINE3_SEGMENT ||
        carrier.line.vertexCount < 2)
        return 0;
    double a[4], b[4], value = 0;
    if (MK(mk, MKGetRealDoubleValue)(t, &value) < 0 ||
        MK(mk, MKGetPointDoubleCoordinates3)(carrier.line.vertices[0], a) < 0 ||
        MK(mk, MKGetPointDoubleCoordinates3)(carrier.line.vertices[1], b) < 0 || !dehomogenize(a) ||
        !dehomogenize(b) || !std::isfinite(value))
        return 0;
    double p[4] = {0, 0, 0, 1};
    // Linear interpolation: from (0, 0, 0) to (4, 0, 0) a value of 0.25 gives (1, 0, 0). The value
    // is not limited to 0..1 here.
    for (int i = 0; i < 3; ++i) p[i] = a[i] + value * (b[i] - a[i]);
    Position* rep = positionOf(table, relation);
    TemporaryPoint at(mk);
    if (G3_FAILS(rep != 0) || at.point == nullptr || MK(mk, MKSetPointDoubleCoordinates3)(p, at.point) < 0)
        return -1;
    // Writes into the relation's own position, without scratch, clamp or scheduling.
    return table.parameterOf(mk, carrier, at.point, rep->pos) > 0 ? 1 : 0;
}

// "implicit_def": the string named by the carrier's type.
int implicitDefinition(const CarrierTable& table, sDEObject* relation, DEGetTextFacetInfo* gtf) {
    Carrier carrier;
    if (!carrierOf(table, relation, carrier) || !table.slides(carrier)) return 0;
    std::u16string type;
    // The type normally comes from the relation that controls the carrier; ownTypeFacet makes the
    // carrier speak for itself.
    sDEObject* controller = table.ownTypeFacet ? nullptr : DEGetControllingRelation(carrier.object);
    if (controller == nullptr || !appendTextFacet(controller, u"type", type)) {
        // Removes any partial text of the failed attempt, which would otherwise end up in the
        // string's name.
        type.clear();
        if (!appendTextFacet(carrier.object, u"type", type)) return 0;
    }
    std::u16string text;
    // For the type "line" this looks up "free_point_on_line_implicit_string".
    if (!appendStringValue(relation, (u"free_point_on_" + type + u"_implicit_string").c_str(), text))
        return 0;
    writeToOutStream(gtf->out, text.c_str());
    return 1;
}

int doesBelongTo(const CarrierTable& table, sDEObject* relation, sDEObject* other) {
    sDEObject* carrier = input(relation, table.carrierAttribute, 0, false);
    // The table chooses whether a missing carrier means "does not belong" or a failure.
    if (carrier == nullptr) return table.belongsWithoutCarrier ? 0 : -1;
    if (other == carrier) return 1;
    // What belongs to the carrier is passed on to the point; any answer of the carrier other than
    // 1, a failure included, counts as no.
    return DEProcessMessage(carrier, DE_ID_DOES_BELONG_TO, other) == 1 ? 1 : 0;
}

}  // namespace

bool carrierOf(const CarrierTable& table, sDEObject* relation, Carrier& carrier) {
    // Starts from an empty record so that nothing of an earlier carrier remains when the lookup or
    // the read fails.
    carrier = Carrier{};
    carrier.object = input(relation, table.carrierAttribute, 0, true);
    return carrier.object != nullptr && table.read(carrier.object, carrier);
}

int initParameter(const CarrierTable& table, int which, const ElementContext& c) {
    const ParameterKind* kind = kindOf(table, which);
    void*& p = parameterIn(c);
    p = kind->create(c.mk);
    if (p == nullptr) return -1;
    // Only the second parameter has a reset function; the position keeps the value its create
    // function gave it.
    return which == 1 && table.resetSecond != nullptr ? table.resetSecond(c.mk, p) : 0;
}

void releaseParameter(const CarrierTable& table, int which, const ElementContext& c) {
    void*& p = parameterIn(c);
    if (p != nullptr) kindOf(table, which)->destroy(c.mk, p);
    // Makes a repeated release harmless.
    p = nullptr;
}

int copyParameter(const CarrierTable& table, int which, const ElementContext& c, const void* source) {
    // The source is the address of the other relation's pointer field, not the parameter itself.
    void* from = *static_cast<void* const*>(source);
    void* to = parameterIn(c);
    // Both parameters must exist already, since the value is copied into the existing target.
    return from != nullptr && to != nullptr ? kindOf(table, which)->copy(c.mk, from, to) : -1;
}

int parseParameter(const CarrierTable& table, int which, const ElementContext& c, const DEWChar* text) {
    void* p = parameterIn(c);
    if (text == nullptr || p == nullptr) return 0;
    // Text that cannot be parsed is answered with 0, not with a failure.
    return kindOf(table, which)->parse(c.mk, p, text) >= 0 ? 1 : 0;
}

int writeParameter(const CarrierTable& table, int which, const ElementContext& c, std::u16string& text) {
    void* p = parameterIn(c);
    if (p == nullptr) return -1;
    if (table.usesSecond != nullptr) {
        // The carrier as it is, defined or not: a save keeps the position it counts by.
        Carrier carrier;
        carrier.object = input(c.relation, table.carrierAttribute, 0, false);
        const bool known = carrier.object != nullptr && table.read(carrier.object, carrier);
        // Gets null when the carrier is missing or unreadable, so usesSecond must cope with that.
        const bool second = table.usesSecond(known ? &carrier : nullptr);
        if (which == 1 && !second) return 0;
        // When the second parameter replaces the position only one of the two is written;
        // otherwise both are.
        if (which == 0 && second && table.secondReplacesPosition) return 0;
    }
    MKTextSink sink{&appendTextCallback, &text};
    return kindOf(table, which)->serialize(c.mk, p, &sink) >= 0 ? 1 : -1;
}

Computed compute(const CarrierTable& table, ConstructionInputs& in) {
    Carrier carrier;
    carrier.object = in.objects[0];
    auto* point = static_cast<sMKPoint3*>(handleOf(in.output));
    auto* rep = static_cast<Position*>(in.data());
    // The table reads the carrier again on every computation, so the point follows a changed
    // carrier while its parameters stay the same.
    if (point == nullptr || rep == nullptr || !table.read(carrier.object, carrier) ||
        !table.pointOf(in.mk, carrier, *rep, point))
        return Computed::Undefined;
    // A position read from a document may put the point nowhere.
    double h[4];
    return definedIf(MK(in.mk, MKGetPointDoubleCoordinates3)(point, h) >= 0 && allFinite(h, 4));
}

int constructorInput(const CarrierTable& table, sDEObject*, DEProcessConstructorInputInfo* pci) {
    pci->prompt = 0;
    const DEPickList* picks = pci->event != nullptr ? pci->event->picks : nullptr;
    MKPickRay ray{};
    if (!pickRayOf(picks, ray)) return 0;
    if (pci->nInput == 0) {
        pci->prompt = table.classId;
        return 1;
    }
    // The candidate is tested in dereferenced form, but the pick itself is what later becomes the
    // attribute.
    if (pci->nInput != 1 || pci->input == nullptr || !table.accepts(DEDereference(pci->input[0]))) return 0;
    pci->prompt = DEGetStringIndex(table.prompt, 0);
    sDEObject* relation = DECreateObject(table.classId, pci->owner, nullptr);
    sDEObject* point = DECreateObject(DE_ID_POINT3, pci->owner, nullptr);
    if (G3_FAILS(relation != 0 && point != 0)) {
        // Either creation can fail alone, so whichever object exists is destroyed.
        if (relation) DEDestroyObject(relation);
        if (point) DEDestroyObject(point);
        return -1;
    }
    sDEObject* carrier = pci->input[0];
    // Must be set before the placement, which finds the carrier through this attribute.
    DESetAttribute(relation, table.carrierAttribute, 1, &carrier);
    DESetAttribute(relation, DE_ID_OUT_POINT, 1, &point);
    // Placed before it is handed on: a ray that misses creates nothing.
    const int placed = placeFromPicks(table, relation, picks);
    if (placed <= 0) {
        DEDestroyObject(point);
        DEDestroyObject(relation);
        return placed < 0 ? -1 : 0;
    }
    // Reported only after a successful placement, the relation before its output.
    report(pci->adder, relation);
    report(pci->adder, point);
    return 2;
}

// kUnhandled differs from an answer of 0: it says that the message, or this facet of it, is not
// dealt with here for this table.
int process(const CarrierTable& table, sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_DOES_BELONG_TO:
            return doesBelongTo(table, object, static_cast<sDEObject*>(argument));
        case DE_ID_GET_TEXT_FACET: {
            auto* gtf = static_cast<DEGetTextFacetInfo*>(argument);
            if (G3_FAILS(gtf != 0)) return -1;
            if (gtf->facet == nullptr || std::u16string(gtf->facet) != u"implicit_def") return kUnhandled;
            return implicitDefinition(table, object, gtf);
        }
        case DE_ID_PROCESS_MANIPULATOR_INPUT:
            return manipulatorInput(table, object, static_cast<DEProcessManipulatorInputInfo*>(argument));
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            return 2;
        case DE_ID_QUERY_ACCEPT_LOCKED_BIT:
            return 1;
        case DE_ID_SET_POSITION_FROM_PICK_VECTOR:
            return placeFromPicks(table, object, static_cast<const DEPickList*>(argument));
        case DE_ID_QUERY_FREE_TRANSLATE: {
            auto* out = static_cast<DEQueryFreeTranslateConstraintsInfo*>(argument);
            Carrier carrier;
            if (out == nullptr || table.constraint == nullptr || !carrierOf(table, object, carrier)) return 0;
            return table.constraint(carrier, input(object, DE_ID_OUT_POINT, 0, false), out);
        }
        case DE_ID_DO_FREE_TRANSLATE:
            // Optional functions are checked here because the steps call them unchecked; a new
            // step needs the same guard.
            if (table.translationRay == nullptr) return kUnhandled;
            return freeTranslate(table, object, static_cast<const double*>(argument));
        case DE_ID_SET_POSITION_FROM_COORDINATES:
            if (table.parameterOf == nullptr) return kUnhandled;
            return placeAtCoordinates(table, object, static_cast<const double*>(argument));
        case DE_ID_SET_AFFINE_DOUBLE_COORDINATES: {
            // A table that sets this flag must also supply parameterOf, which placeAtCoordinates
            // calls without a test.
            if (!table.affineCoordinates) return kUnhandled;
            const auto* xyz = static_cast<const double*>(argument);
            if (G3_FAILS(xyz != 0)) return -1;
            // The three affine coordinates become homogeneous with a weight of 1.
            const double point[4] = {xyz[0], xyz[1], xyz[2], 1.0};
            // A refusal counts as a failure here, and success schedules a recompute; the message
            // above returns the plain answer and schedules nothing.
            if (placeAtCoordinates(table, object, point) <= 0) return -1;
            DEScheduleOperate(object);
            return 1;
        }
        case DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_TARGET: {
            Carrier carrier;
            if (table.affineTarget == nullptr || !carrierOf(table, object, carrier)) return 0;
            return table.affineTarget(object, carrier);
        }
        case DE_ID_PERFORM_ANIMATION:
            // Only animates is tested, so a table that has it must supply step as well.
            if (table.animates == nullptr) return kUnhandled;
            return animate(table, object, static_cast<DEAnimationDataInfo*>(argument));
        case DE_ID_QUERY_CAN_BE_LOCUS_DRIVER: {
            if (!table.locusDriver) return kUnhandled;
            Carrier carrier;
            // The same condition on the carrier's type as in moveLocusDriver, so other carriers
            // are turned down beforehand.
            return carrierOf(table, object, carrier) && carrier.line.type == DE_SUBLINE3_SEGMENT ? 1 : 0;
        }
        case DE_ID_MOVE_LOCUS_DRIVER:
            if (!table.locusDriver) return kUnhandled;
            return moveLocusDriver(table, object, static_cast<sMKReal*>(argument));
        default:
            return kUnhandled;
    }
}

}  // namespace de::carrier
