// Construction input of a document: the implicit objects of the picks, the
// candidate offered to the constructor, the construction being built step by
// step and the temporary objects of the event in progress.
#include <ovxbase/DEGraphicObject.h>
#include <ovxbase/DEHelpers.h>
#include <ovxde/DEMathKernel.h>
#include <ovxgeometry3/DEConstructions3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DERendering.h>
#include <ovxinterface/DEViews.h>
#include <ovxmk/MKLinear.h>

#include <algorithm>
#include <cmath>

#include "Document.h"
#include "Feedback.h"
#include "InterfaceClasses.h"
#include "LabelTyping.h"
#include "WorkspaceLayout.h"

namespace de {

namespace {

// Drives a construction from input events. createImplicitObjectsForPick fills each pick's implicit
// slots, replaceImplicitDoubles swaps new objects for equal ones already in the document, and
// processConstructorEvent offers slot 0 of each pick to the constructor, so the slots must be
// filled before the event is processed. Accepted candidates gather in document.acceptedInputs and
// new objects in document.createdObjects, while document.constructionSteps holds the sizes of both
// lists after each step. Going back a step means cutting both lists to the recorded sizes. A hover
// records no step, so the same rollback removes what it added.
constexpr int kShift = 4;
constexpr int kControl = 8;
constexpr int kKeyReturn = 1;
constexpr int kKeyEscape = 2;
constexpr int kKeyBackspace = 3;
constexpr int kKindNothing = 30;

// Null counts as no match and so does a negative answer of DEIsA, which lets callers pass the
// result of a lookup without testing it first.
bool isA(sDEObject* object, int classId) {
    return object != nullptr && DEIsA(object, classId) > 0;
}

// Pick kinds for which the picked object itself is the candidate: createImplicitObjectsForPick
// then puts pick.object in slot 0 and makes nothing.
bool objectItselfKind(int kind) {
    return kind == 1 || kind == 2 || kind == 12 || kind == 20 || kind == 21 || kind == 28;
}

// Tests for null and nothing else, so a list or slot must let go of an object when it is
// destroyed, or a later pass would destroy it twice.
void destroyIfAlive(sDEObject* object) {
    if (object != nullptr) DEDestroyObject(object);
}

// Null is skipped, so the optional second and third objects of a pick can be passed unchecked.
void insertInSet(Document& document, int set, sDEObject* object) {
    if (object == nullptr) return;
    DEDocumentSetInfo info{set, 1, &object, nullptr};
    document.send(DE_ID_INSERT_IN_DOCUMENT_SET, &info);
}

void clearSet(Document& document, int set) {
    DEDocumentSetInfo info{set, 0, nullptr, nullptr};
    document.send(DE_ID_CLEAR_DOCUMENT_SET, &info);
}

// Enumerator callback: user must be a std::vector of sDEObject pointers. Nulls are dropped, so the
// collected lists hold real objects.
void appendTo(void* user, void* item) {
    if (item != nullptr)
        static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
}

// Enumerator callback for the constructor's feedback objects: user must be the Document, whose
// temporaries destroyTemporaries later destroys.
void addTemporary(void* user, void* item) {
    if (item != nullptr) static_cast<Document*>(user)->temporaries.push_back(static_cast<sDEObject*>(item));
}

// The affine coordinates of a point, when its weight is not too small.
bool affinePosition(sDEObject* point, double xyz[3]) {
    // The point answers with a math kernel handle, from which four homogeneous coordinates are
    // read. For example (2, 4, 6, 2) becomes (1, 2, 3).
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    sMKPoint3* handle = nullptr;
    if (mk == nullptr || DEProcessMessage(point, DE_ID_GET_MK_HANDLE, &handle) < 0 || handle == nullptr)
        return false;
    double p[4] = {0, 0, 0, 0};
    if (DEMathKernelFunction<decltype(&::MKGetPointDoubleCoordinates3)>(
            mk, MK_SLOT_MKGetPointDoubleCoordinates3)(handle, p) < 0)
        return false;
    // Written as a negated comparison so that a NaN weight is refused too. The bound is 2 to the
    // power -40, about 9.1e-13, below which the division would give a meaningless position.
    if (!(std::fabs(p[3]) >= std::ldexp(1.0, -40))) return false;
    for (int i = 0; i < 3; ++i) xyz[i] = p[i] / p[3];
    // The division can still overflow when a coordinate is huge, hence the test of the results. On
    // false the caller must not use xyz, which may already be written.
    return std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
}

// A free point in space for a pick of nothing: the relation and its point,
// placed on the pick ray.
void makeFreePointInSpace(Document& document, DEPickList* picks, DEPickInfo& pick) {
    // Relation and point are made as a pair: if either creation fails, the other one is destroyed
    // and the slots stay null, so the pick offers no candidate.
    sDEObject* relation = DECreateObject(DE_ID_FREE_POINT_IN_SPACE3, document.object, nullptr);
    sDEObject* point = DECreateObject(DE_ID_POINT3, document.object, nullptr);
    if (relation == nullptr || point == nullptr) {
        destroyIfAlive(relation);
        destroyIfAlive(point);
        return;
    }
    ::DEFpisCreationInfo context{document.fpisCreation.x, document.fpisCreation.y, document.fpisCreation.z,
                                 document.fpisCreation.vertical, document.fpisCreation.snap};
    // The reference point and the vertical and snap choices go to the relation before it is
    // placed, because the placement on the pick ray comes next and depends on the relation's
    // state.
    DEProcessMessage(relation, DE_ID_SET_FPIS_CREATION_INFO, &context);
    DESetAttribute(relation, DE_ID_OUT_POINT, 1, &point);
    // A placement that fails, or that the ray cannot give, leaves the pick empty.
    if (DEProcessMessage(relation, DE_ID_SET_POSITION_FROM_PICK_VECTOR, picks) <= 0) {
        DEDestroyObject(relation);
        DEDestroyObject(point);
        return;
    }
    // Slot 0 is the one offered to the constructor, so the point goes there. The relation follows
    // in slot 1, so that it joins the construction or is discarded together with its point.
    pick.implicit[0] = point;
    pick.implicit[1] = relation;
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
}

// Whether a pick's implicit object is one the pick made (not the picked object).
bool madeByPick(const DEPickInfo& pick, sDEObject* object) {
    // Kind 29 is given by replaceImplicitDoubles to a pick turned over to an existing object. Its
    // slot 0 belongs to the document and must not be destroyed with the pick.
    return object != nullptr && object != pick.object && object != pick.object2 && object != pick.object3 &&
           pick.kind != 29;
}

// Destroys the implicit objects a pick made and that nobody took.
void discardImplicitObjects(DEPickList* picks) {
    if (picks == nullptr || picks->items == nullptr) return;
    // The count can exceed the room in items, so the smaller number bounds the loop: a count of 12
    // with a capacity of 10 visits 10 entries.
    const int count = picks->count < picks->capacity ? picks->count : picks->capacity;
    for (int i = 0; i < count; ++i) {
        DEPickInfo& pick = picks->items[i];
        for (sDEObject*& slot : pick.implicit) {
            if (madeByPick(pick, slot)) DEDestroyObject(slot);
            // Slots are cleared whether or not their object was destroyed, which makes a second
            // call on the same picks harmless.
            slot = nullptr;
        }
    }
}

// Every object created since the last step gets an id, becomes pickable and
// flashes.
void publishSinceLastStep(Document& document) {
    // The last step's createdCount is the index of the first object made since. With a count of 3
    // and five objects, those at 3 and 4 are published; without a step, publishing starts at 0.
    const std::size_t from = document.constructionSteps.empty()
                                 ? 0
                                 : static_cast<std::size_t>(document.constructionSteps.back().createdCount);
    for (std::size_t i = from; i < document.createdObjects.size(); ++i) {
        sDEObject* object = document.createdObjects[i];
        if (object == nullptr) continue;
        // The id and the cleared no-picking bit are also what findExistingDouble asks of a
        // candidate, so an object can serve as an existing double from here on.
        DEAssignID(object);
        DESetObjectStateBits(object, DE_STATE_NO_PICKING, 0);
        insertInSet(document, 4, object);
    }
}

// The label target: the last drawn object created, a point before others.
void recomputeLabelTarget(Document& document, bool keeping) {
    // The search runs from the newest object back. For a point P followed by a line L, it answers
    // L when keeping is false, and P when keeping is true, since a point then displaces a target
    // that is not one.
    document.labelTarget = nullptr;
    for (auto it = document.createdObjects.rbegin(); it != document.createdObjects.rend(); ++it) {
        sDEObject* object = *it;
        if (!isA(object, DE_ID_GOBJECT)) continue;
        if (document.labelTarget == nullptr) {
            document.labelTarget = object;
            // Without keeping, the newest drawn object settles the matter. With it, the search
            // goes on for a point among older objects.
            if (!keeping) break;
        } else if (keeping && isA(object, DE_ID_POINT3) && !isA(document.labelTarget, DE_ID_POINT3)) {
            document.labelTarget = object;
        }
    }
    // Both are reset even when the search ends at the same target as before, so typing into a
    // label starts afresh.
    document.labelIMLength = -1;
    document.labelCursor = -1;
}

// Undoes the suspension of a relation: the bit that keeps it from operating is cleared before the
// operation is scheduled.
void release(sDEObject* relation) {
    DESetObjectStateBits(relation, DE_STATE_NO_OPERATE, 0);
    DEScheduleOperate(relation);
}

bool among(const std::vector<sDEObject*>& objects, sDEObject* object) {
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

// The relations a redefinition took out of operation whose inputs will
// have no controlling relation once the objects going are gone (a copy
// relation a redefinition made while hovering is one of them). Found before
// those objects go: an input may go with them.
std::vector<sDEObject*> suspendedRelations(const std::vector<sDEObject*>& inputs,
                                           const std::vector<sDEObject*>& going) {
    // An input qualifies when it survives, has no surviving controller and has a surviving
    // relation that defined it before the redefinition. Nothing is changed here: the caller
    // destroys what is going and then calls release on the answer.
    std::vector<sDEObject*> relations;
    for (sDEObject* input : inputs) {
        if (input == nullptr || among(going, input)) continue;
        sDEObject* controller = DEGetControllingRelation(input);
        // A controller that stays keeps defining the input, so the earlier relation must not come
        // back beside it.
        if (controller != nullptr && !among(going, controller)) continue;
        sDEObject* relation = DEGetRedefinedControllingRelation(input);
        // Two inputs can lead to the same relation, for instance both points of one intersection.
        // It is listed once and so released once.
        if (relation != nullptr && !among(going, relation) && !among(relations, relation))
            relations.push_back(relation);
    }
    return relations;
}

// Sends the same two-entry record that completeRedefinition uses for the redefined object and its
// definition, here with both entries null, so that the copy relation holds neither.
void clearCopyInputs(sDEObject* copyRelation) {
    sDEObject* none[2] = {nullptr, nullptr};
    DEProcessMessage(copyRelation, DE_ID_SET_IO_ATTRIBUTES, none);
}

// Escape or Backspace while a redefinition has its first input: the
// relation that defined it takes over again.
void resumeRedefinedInput(Document& document, const EventReceiver& choice, int keyKind) {
    // Needs the first accepted input, so it has to run before the handling of the key empties or
    // shortens acceptedInputs.
    if (!isA(choice.object, DE_ID_REDEFINITION_TOOL) || document.acceptedInputs.empty()) return;
    if (keyKind != kKeyEscape && keyKind != kKeyBackspace) return;
    if (sDEObject* relation = DEGetControllingRelation(document.acceptedInputs.front()))
        DEScheduleOperate(relation);
}

// A hover with Shift over a point starts raising or lowering a free point:
// the free point of the first pick of nothing from the accepted pick on
// moves to the reference point, and relations taken out of operation come
// back. When that pick is not the accepted one, what the constructor made
// for the other candidate goes, and the picks are offered again from it:
// answers its index, else -1.
int startVerticalPlacement(Document& document, DEPickList* picks, int accepted, int pickCount,
                           std::vector<sDEObject*>& created, std::vector<sDEObject*>& suspended) {
    document.verticalPlacement = true;
    int nothing = -1;
    // The search starts at the accepted pick, because the earlier ones have already been passed
    // over or refused, and stops at the first pick of nothing.
    for (int i = accepted; i < pickCount && nothing < 0; ++i)
        if (picks->items[i].kind == kKindNothing) nothing = i;
    if (nothing >= 0) {
        sDEObject* point = picks->items[nothing].implicit[0];
        sMKPoint3* handle = nullptr;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        // DEFailsHere answers true when the condition does not hold. Such a pick has no point to
        // move, so it is treated as if no pick of nothing existed.
        if (DEFailsHere(point != nullptr, u"ConstructionInput.cpp", __LINE__, u"pi->implicit[0] != 0")) {
            nothing = -1;
        } else if (mk != nullptr && DEProcessMessage(point, DE_ID_GET_MK_HANDLE, &handle) >= 0 &&
                   handle != nullptr) {
            // The reference is the position of the point just accepted, stored by
            // processConstructorEvent shortly before this call, with weight 1. Raising or lowering
            // thus starts from the hovered point.
            const double reference[4] = {document.fpisCreation.x, document.fpisCreation.y,
                                         document.fpisCreation.z, 1.0};
            DEMathKernelFunction<decltype(&::MKSetPointDoubleCoordinates3)>(
                mk, MK_SLOT_MKSetPointDoubleCoordinates3)(reference, handle);
        }
    }
    // This happens before the early return as well: once vertical placement starts, the hover no
    // longer redefines anything. The list is cleared so that the caller does not take the hover
    // for a redefinition.
    for (sDEObject* relation : suspended) release(relation);
    suspended.clear();
    // With no pick of nothing, or when it is the accepted one, the constructor's present answer
    // stands and its objects are kept.
    if (nothing < 0 || nothing == accepted) return -1;
    // Copy relations give up their two objects first, so that destroying them does not act on an
    // input that stays in the document.
    for (sDEObject* object : created)
        if (isA(object, DE_ID_OBJECT_COPY_OF_OBJECT)) clearCopyInputs(object);
    // Newest first, since a later object may depend on an earlier one. The list is then emptied
    // because the constructor fills it again for the new candidate.
    for (auto it = created.rbegin(); it != created.rend(); ++it) destroyIfAlive(*it);
    created.clear();
    destroyTemporaries(document);
    return nothing;
}

// The name label of the redefined object stays and shows the new
// definition, whose own name label goes; a measured number's label, its
// relation and its mark go.
void moveLabels(sDEObject* redefined, sDEObject* definition) {
    // The definition's own label is removed, relation first, only when the redefined object has a
    // name label to hand over. Otherwise the definition keeps the label it has.
    if (sDEObject* label = getNameLabel(redefined)) {
        if (sDEObject* old = getNameLabel(definition)) {
            destroyIfAlive(DEGetControllingRelation(old));
            DEDestroyObject(old);
        }
        if (sDEObject* relation = DEGetControllingRelation(label)) {
            DESetAttribute(relation, DE_ID_IN_OBJECT, 1, &definition);
            DEScheduleOperate(relation);
        }
    }
    if (isA(redefined, DE_ID_REAL)) {
        sDEObject* relation =
            DEGetFirstMatchingObserver(redefined, DE_EVENT_VALUE_CHANGED, DE_ID_LABEL_RELATION);
        if (relation != nullptr) {
            // The label and the marks are reached through the relation, so they are collected
            // before it is destroyed.
            sDEObject* label = DEGetAttributeElement(relation, DE_ID_OUT_LABEL, 0);
            std::vector<sDEObject*> marks;
            DEObjectEnumerator toMarks{&appendTo, &marks};
            DEGetMatchingSubjects(relation, DE_EVENT_VALUE_CHANGED, DE_ID_ANGLE_MARK3, &toMarks);
            DEGetMatchingSubjects(relation, DE_EVENT_VALUE_CHANGED, DE_ID_DISTANCE_MARK3, &toMarks);
            sDEObject* mark = marks.empty() ? nullptr : marks.front();
            DEDestroyObject(relation);
            destroyIfAlive(label);
            destroyIfAlive(mark);
        }
    }
}

void moveAnimationData(sDEObject* redefined, sDEObject* definition) {
    std::vector<sDEObject*> data, old;
    DEObjectEnumerator fromRedefined{&appendTo, &data};
    DEGetMembersMatchingClass(redefined, DE_ID_ANIMATION_DATA, &fromRedefined);
    // Without data on the redefined object, the definition keeps its own. With data, the
    // definition's old data goes first, so that it does not end up with two sets.
    if (data.empty()) return;
    DEObjectEnumerator fromDefinition{&appendTo, &old};
    DEGetMembersMatchingClass(definition, DE_ID_ANIMATION_DATA, &fromDefinition);
    // Destruction waits until the enumeration is over, so the members are not changed while they
    // are being walked.
    for (sDEObject* object : old) DEDestroyObject(object);
    DESetOwner(data.front(), definition);
}

// A relation that defined the redefined object as one of two points keeps
// working with a hidden point in its place; any other loses its output and
// goes.
void replaceRedefinedOutput(sDEObject* relation, sDEObject* redefined, sDEObject* owner,
                            std::vector<sDEObject*>& created) {
    // With outputs {A, B} and A redefined, the relation is given {H, B}, H being a new hidden
    // point. B keeps its definition while A becomes free to follow the new one.
    if (DEGetAttributeSize(relation, DE_ID_OUT_POINTS) == 2) {
        sDEObject* points[2] = {DEGetAttributeElement(relation, DE_ID_OUT_POINTS, 0),
                                DEGetAttributeElement(relation, DE_ID_OUT_POINTS, 1)};
        sDEObject* replacement = DECreateObject(DE_ID_POINT3, owner, nullptr);
        if (replacement != nullptr) {
            DESetObjectStateBits(replacement, DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY);
            for (sDEObject*& point : points)
                if (point == redefined) point = replacement;
            // The new outputs are set before the relation may operate again. Links are then
            // rebuilt for the changed attribute, and the relation operates at once so that the
            // hidden point gets its position.
            DESetAttribute(relation, DE_ID_OUT_POINTS, 2, points);
            DESetObjectStateBits(relation, DE_STATE_NO_OPERATE, 0);
            DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
            DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
            // Added to the caller's list so that the hidden point joins createdObjects with the
            // other new objects.
            created.push_back(replacement);
            return;
        }
    }
    // Reached for a relation without two output points, and also when the replacement point could
    // not be made. The output is cleared first, so the relation no longer refers to the redefined
    // object when it goes.
    DEClearAttribute(relation, DE_ID_OUT_POINT);
    DEDestroyObject(relation);
}

// The end of a redefinition: the first input is redefined as the second.
// The copy relation the constructor made gets an id; on a completing click
// the relations taken out of operation give up the redefined object, the
// new definition takes its attributes, labels, animation and links, and
// the copy relation and the redefined object go. Answers whether the
// redefinition was completed.
bool completeRedefinition(Document& document, DEProcessInputEventInfo* event, bool completing,
                          std::vector<sDEObject*>& created, const std::vector<sDEObject*>& suspended) {
    // The copy relation among the constructor's new objects is what marks a redefinition. Without
    // it there is nothing to complete, and the call answers false.
    auto copyAt = std::find_if(created.begin(), created.end(),
                               [](sDEObject* object) { return isA(object, DE_ID_OBJECT_COPY_OF_OBJECT); });
    if (DEFailsHere(copyAt != created.end(), u"ConstructionInput.cpp", __LINE__, u"ocoo!=0")) return false;
    sDEObject* copy = *copyAt;
    DEAssignID(copy);
    event->cursor = 13;
    // A hover stops here: it shows the cursor and leaves both objects and the suspended relations
    // as they are.
    if (!completing || document.acceptedInputs.size() < 2) return false;
    sDEObject* redefined = document.acceptedInputs[0];
    sDEObject* definition = document.acceptedInputs[1];
    // The copy relation lets go of the pair while each suspended relation gives up the redefined
    // object. The pair is set again below, once the old relations have been dealt with.
    for (sDEObject* relation : suspended) {
        clearCopyInputs(copy);
        replaceRedefinedOutput(relation, redefined, document.object, created);
    }
    sDEObject* pair[2] = {redefined, definition};
    DEProcessMessage(copy, DE_ID_SET_IO_ATTRIBUTES, pair);
    // Appearance, labels and animation data are read from the redefined object, so they must move
    // before it is destroyed.
    DEGraphicAttributesInfo attributes{};
    if (DEProcessMessage(redefined, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &attributes) > 0)
        DEProcessMessage(definition, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &attributes);
    moveLabels(redefined, definition);
    moveAnimationData(redefined, definition);

    // Searched for again because replaceRedefinedOutput may have appended to created, which can
    // invalidate copyAt. The copy leaves the list as it is destroyed below, and the caller goes on
    // to walk the list.
    created.erase(std::find(created.begin(), created.end(), copy));
    hideConstructionTooltip(document);
    DESetObjectStateBits(redefined, DE_STATE_CONST_INPUT, 0);
    // The redefined object is first in the inputs, and both this entry and a label target naming
    // it are removed before it goes. The definition becomes input 0.
    document.acceptedInputs.erase(document.acceptedInputs.begin());
    if (document.labelTarget == redefined) document.labelTarget = nullptr;
    DEAssignID(definition);
    // Whatever used the redefined object must use the definition before the former is destroyed,
    // or its dependents would lose their input.
    const int result = DERedirectAllLinks(redefined, definition);
    DEFailsHere(result == 1, u"ConstructionInput.cpp", __LINE__, u"result==1");
    DEDestroyObject(copy);
    DEDestroyObject(redefined);
    return true;
}

bool isIntersectionOfPoints(sDEObject* object, bool withThreeSurfaces) {
    static constexpr int kClasses[] = {
        DE_ID_POINTS_BY_LINE_AND_CONIC3,   DE_ID_POINTS_BY_CIRCLE_AND_SPHERE3,
        DE_ID_POINTS_BY_LINE_AND_QUADRIC3, DE_ID_POINTS_BY_PLANE_AND_CONIC3,
        DE_ID_POINTS_BY_TWO_CIRCLES3,      DE_ID_POINTS_BY_TWO_COPLANAR_CIRCLES3};
    if (object == nullptr) return false;
    if (withThreeSurfaces && isA(object, DE_ID_POINTS_BY_THREE_SURFACES3)) return true;
    return std::any_of(std::begin(kClasses), std::end(kClasses),
                       [object](int id) { return isA(object, id); });
}

// The second point of a new intersection of two points goes to the active
// page's hidden layer.
void hideSecondIntersectionPoints(Document& document, std::size_t from) {
    // The layer is looked up only for an intersection: a hover made none.
    sDEObject* hidden = nullptr;
    const std::vector<sDEObject*>& objects = document.createdObjects;
    // The order in createdObjects is first point, second point, relation. A relation at index 5
    // therefore has its points at 3 and 4, and the point at 4 is hidden. Starting at 2 or later
    // keeps k - 2 within the list.
    for (std::size_t k = std::max<std::size_t>(from, 2); k < objects.size(); ++k) {
        if (!isIntersectionOfPoints(objects[k], true)) continue;
        if (!isA(objects[k - 2], DE_ID_POINT3) || !isA(objects[k - 1], DE_ID_POINT3)) continue;
        if (hidden == nullptr) hidden = getHiddenLayer(document.object);
        if (hidden == nullptr) return;
        DESetAttribute(objects[k - 1], DE_ID_GRAPHIC_LAYERS, 1, &hidden);
    }
}

// A polyhedron cut or folded into a new one is hidden: it moves to the
// active page's hidden layer.
void hideCutPolyhedra(Document& document, std::size_t from) {
    sDEObject* hidden = getHiddenLayer(document.object);
    for (std::size_t i = from; i < document.createdObjects.size(); ++i) {
        sDEObject* object = document.createdObjects[i];
        if (!isA(object, DE_ID_POLYNET_INTERSECTION_WITH_HALF_SPACE3) &&
            !isA(object, DE_ID_POLYNET_INTERSECTION_WITH_VISIBLE_HALF_SPACE3) &&
            !isA(object, DE_ID_POLYNET_FREE_FOLDING_FROM_POLYNET3))
            continue;
        // What gets hidden is the input of the cutting or folding relation, which may be older
        // than this step. The new polyhedron keeps its layer.
        sDEObject* polynet = DEGetAttributeElement(object, DE_ID_IN_POLYNET, 0);
        if (DEFailsHere(polynet != nullptr, u"ConstructionInput.cpp", __LINE__, u"p!=0")) continue;
        if (hidden != nullptr) DESetAttribute(polynet, DE_ID_GRAPHIC_LAYERS, 1, &hidden);
    }
}

// A key for the label-edit target: 2 when it named the target outside a
// construction, 1 when it did while one is in progress (a new name label
// joins the construction as a step of its own), 0 when label typing did not
// take it.
int typeIntoLabel(Document& document, const DEProcessInputEventInfo* event) {
    sDEObject* target = document.labelTarget;
    const bool constructing = !document.acceptedInputs.empty();
    // Read before the key is processed, because typing may create the name label. The difference
    // tells a new label, which needs a step, from a change to one already there.
    const bool named = getNameLabel(target) != nullptr;
    if (!processLabelInputEvent(target, document, event, constructing)) return 0;
    if (!constructing) return 2;
    if (named) return 1;
    // The new label and its relation join createdObjects, relation first, so that discarding the
    // construction takes them along.
    if (sDEObject* label = getNameLabel(target)) {
        document.createdObjects.push_back(DEGetControllingRelation(label));
        document.createdObjects.push_back(label);
    }
    // A step of its own lets the user go back over the label without losing the objects made
    // before it.
    recordConstructionStep(document, false);
    return 1;
}

// A label revealed by a construction that found its objects existing goes
// where the user clicked; a number's label flashes with it.
void placeRevealedLabel(Document& document, sDEObject* object) {
    // A label is placed directly, a number through the first label that contains it. Other objects
    // have no label to place and are left alone.
    sDEObject* label = isA(object, DE_ID_GLABEL) ? object : nullptr;
    if (label == nullptr && isA(object, DE_ID_REAL)) {
        label = getFirstContainingLabel(object);
        if (label != nullptr) insertInSet(document, 4, label);
    }
    sDEObject* relation = label != nullptr ? DEGetControllingRelation(label) : nullptr;
    if (relation != nullptr) DEProcessMessage(relation, DE_ID_SET_POSITION_FROM_PICK_VECTOR, &document.lastPick);
}

}  // namespace

void destroyTemporaries(Document& document) {
    // The document's list is emptied before anything is destroyed, so code that runs during the
    // destruction finds no dead objects in it.
    std::vector<sDEObject*> temporaries;
    temporaries.swap(document.temporaries);
    for (sDEObject* object : temporaries) destroyIfAlive(object);
}

// Publishing comes first because it measures from the last recorded step; with the new step
// already added, it would find nothing new. With 2 inputs and 5 objects, the step stores the
// counts 2 and 5.
void recordConstructionStep(Document& document, bool completed) {
    publishSinceLastStep(document);
    document.constructionSteps.push_back(
        Document::ConstructionStep{static_cast<int>(document.acceptedInputs.size()),
                                   static_cast<int>(document.createdObjects.size()), completed});
}

// Forgets the last step but destroys nothing. rollbackConstructionStep then finds the step before
// it and removes whatever was added since.
void popConstructionStep(Document& document) {
    if (!document.constructionSteps.empty()) document.constructionSteps.pop_back();
}

// Goes back to the last recorded step, which itself stays. With a step of 1 input and 1 object,
// and lists of 2 and 4, it drops the second input and destroys objects 3, 2 and 1. With nothing
// added since, the lists stay as they are.
void rollbackConstructionStep(Document& document) {
    if (document.constructionSteps.empty()) {
        endConstruction(document, true);
        return;
    }
    const Document::ConstructionStep step = document.constructionSteps.back();
    // Inputs about to be dropped lose their mark first, as they may be ordinary document objects
    // that live on.
    for (std::size_t i = static_cast<std::size_t>(step.inputCount); i < document.acceptedInputs.size(); ++i) {
        sDEObject* input = document.acceptedInputs[i];
        if (input != nullptr) DESetObjectStateBits(input, DE_STATE_CONST_INPUT, 0);
    }
    const std::size_t kept = std::min(document.createdObjects.size(), static_cast<std::size_t>(step.createdCount));
    const std::vector<sDEObject*> going(document.createdObjects.begin() + static_cast<std::ptrdiff_t>(kept),
                                        document.createdObjects.end());
    // Worked out while the inputs are still listed and alive. After the cut below, a redefined
    // input could no longer be found, and its old relation would stay out of operation.
    const std::vector<sDEObject*> suspended = suspendedRelations(document.acceptedInputs, going);
    if (document.acceptedInputs.size() > static_cast<std::size_t>(step.inputCount))
        document.acceptedInputs.resize(static_cast<std::size_t>(step.inputCount));
    while (document.createdObjects.size() > kept) {
        sDEObject* object = document.createdObjects.back();
        // Each object leaves the list before it is destroyed, newest first, so the list holds no
        // dead pointer at any moment.
        document.createdObjects.pop_back();
        destroyIfAlive(object);
    }
    // Released last, when the objects that took over from these relations are gone, so an input
    // does not have two controllers at once.
    for (sDEObject* relation : suspended) release(relation);
    recomputeLabelTarget(document, false);
}

// Ends the construction, destroying its objects when discard is true and keeping them otherwise.
// Inputs, steps and created objects are empty afterwards in both cases.
void endConstruction(Document& document, bool discard) {
    // With the objects kept, nothing is going, so a relation comes back only for an input that has
    // no controller now.
    const std::vector<sDEObject*> suspended =
        suspendedRelations(document.acceptedInputs, discard ? document.createdObjects : std::vector<sDEObject*>{});
    if (!discard) {
        // Must run before createdObjects is emptied below, since the target is chosen from that
        // list.
        recomputeLabelTarget(document, true);
        // Kept objects become part of what is saved. Until now this bit kept a half-built
        // construction out of it.
        for (sDEObject* object : document.createdObjects)
            if (object != nullptr) DESetObjectStateBits(object, DE_STATE_NO_SERIALIZE, 0);
    }
    for (sDEObject* input : document.acceptedInputs)
        if (input != nullptr) DESetObjectStateBits(input, DE_STATE_CONST_INPUT, 0);
    std::vector<sDEObject*> created;
    // Taking the list over first leaves the document without references to the objects that are
    // about to be destroyed.
    created.swap(document.createdObjects);
    document.acceptedInputs.clear();
    document.constructionSteps.clear();
    if (discard) {
        // Later objects depend on earlier ones: destroy from the end.
        for (auto it = created.rbegin(); it != created.rend(); ++it) destroyIfAlive(*it);
    }
    for (sDEObject* relation : suspended) release(relation);
}

// Answers 1 when a double was found, 0 when there is none, and -1 for a null object or a failed
// comparison. On 0 and -1, existing is null if it was given.
int findExistingDouble(sDEObject* object, Document& document, sDEObject** existing) {
    if (existing != nullptr) *existing = nullptr;
    if (object == nullptr) return -1;
    struct Search {
        sDEObject* object;
        sDEObject* found = nullptr;
        bool failed = false;
        bool bothWays = false;
    } search;
    search.object = object;
    // Belonging can hold one way for parts of lines and planes: a segment from 0 to 1 lies in one
    // from 0 to 2, but not the reverse. These two classes therefore have to belong to each other
    // to count as equal.
    search.bothWays = isA(object, DE_ID_SUBLINE3) || isA(object, DE_ID_SUBPLANE3);
    DEObjectEnumerator enumerator{
        [](void* user, void* item) {
            auto* state = static_cast<Search*>(user);
            auto* candidate = static_cast<sDEObject*>(item);
            // The enumeration is not cut short, so after a match or a failure the remaining
            // members pass through unexamined. The first match wins, and the object itself does
            // not count.
            if (state->found != nullptr || state->failed || candidate == state->object) return;
            if (DECheckObjectStateBits(candidate, DE_STATE_DEFINED, DE_STATE_DEFINED) <= 0) return;
            // A hidden candidate is accepted when a relation controls it. A hidden object without
            // one is passed over.
            if (DECheckObjectStateBits(candidate, DE_STATE_NO_DISPLAY, 0) <= 0 &&
                DEGetControllingRelation(candidate) == nullptr)
                return;
            // Objects of a construction step not yet published have no id or cannot be picked, so
            // a pick is not turned over to something still temporary.
            if (DECheckObjectStateBits(candidate, DE_STATE_NO_PICKING, 0) <= 0 || DEGetID(candidate) == 0)
                return;
            const int answer = DEProcessMessage(state->object, DE_ID_DOES_BELONG_TO, candidate);
            if (answer < 0) {
                state->failed = true;
                return;
            }
            if (answer != 1) return;
            if (state->bothWays) {
                const int back = DEProcessMessage(candidate, DE_ID_DOES_BELONG_TO, state->object);
                if (back < 0) {
                    state->failed = true;
                    return;
                }
                if (back != 1) return;
            }
            state->found = candidate;
        },
        &search};
    // The search covers members matching the object's own class, so a point is compared with
    // points and not with the lines through it.
    DEGetMembersMatchingClass(document.object, DEGetClass(object), &enumerator);
    if (search.failed) return -1;
    if (existing != nullptr) *existing = search.found;
    return search.found != nullptr ? 1 : 0;
}

// Answers false only when a picked object fails to make its implicit objects. An index out of
// range or a kind the mask does not ask for is no error and answers true.
bool createImplicitObjectsForPick(int index, Document& document, DEPickList* picks, int mask, int flags) {
    if (picks == nullptr || picks->items == nullptr || index < 0 || index >= picks->count ||
        index >= picks->capacity)
        return true;
    DEPickInfo& pick = picks->items[index];
    // The slots are cleared without destroying what they held, so earlier implicit objects must
    // already have been taken or discarded.
    for (sDEObject*& slot : pick.implicit) slot = nullptr;
    if (objectItselfKind(pick.kind)) {
        if ((mask & 0x400) != 0) pick.implicit[0] = pick.object;
        return true;
    }
    // The mask bit depends on the kind: 0x80 for a pick of nothing, 0x100 for kinds 5, 13 and 22,
    // and 0x200 for the rest. A pick of kind 13 with a mask of 0x200 thus gets no object.
    const bool wanted = pick.kind == kKindNothing                              ? (mask & 0x80) != 0
                        : pick.kind == 5 || pick.kind == 13 || pick.kind == 22 ? (mask & 0x100) != 0
                                                                               : (mask & 0x200) != 0;
    if (!wanted) return true;
    // Vertical needs Shift held as well as the mode, so letting go of Shift returns to ordinary
    // placement. Both choices are stored first because makeFreePointInSpace copies them from the
    // document.
    document.fpisCreation.vertical = document.verticalPlacement && (flags & kShift) != 0;
    document.fpisCreation.snap = (flags & kControl) != 0;
    if (pick.kind == kKindNothing) {
        makeFreePointInSpace(document, picks, pick);
        return true;
    }
    // The picked objects are asked in turn until one fills slot 0. The second and third are a
    // fallback for when the first has nothing to offer.
    sDEObject* objects[3] = {pick.object, pick.object2, pick.object3};
    for (sDEObject* object : objects) {
        if (object == nullptr) continue;
        DECreateImplicitObjects cio{picks, index, document.object};
        if (DEProcessMessage(object, DE_ID_CREATE_IMPLICIT_OBJECTS, &cio) < 0) return false;
        if (pick.implicit[0] != nullptr) break;
    }
    return true;
}

namespace {

constexpr int kKindExisting = 29;
constexpr int kSecondPassCapacity = 200;

// A pick whose first implicit object is one it made, not the picked object.
bool offersNewObject(const DEPickInfo& pick) {
    // Picks of nothing are left out, so their free points in space are neither searched for
    // doubles nor dropped by the second pass.
    return pick.kind != kKindNothing && pick.implicit[0] != nullptr && pick.implicit[0] != pick.object;
}

// Destroys the implicit objects a pick made and clears all its slots.
void dropImplicitObjects(DEPickInfo& pick) {
    for (sDEObject*& slot : pick.implicit) {
        if (madeByPick(pick, slot)) DEDestroyObject(slot);
        slot = nullptr;
    }
}

void packImplicitSlots(DEPickInfo& pick) {
    // Closes the gaps while keeping the order: {P, null, R, null, S} becomes {P, R, S, null,
    // null}. The write position cannot overtake the read position, so this works in place.
    int to = 0;
    for (sDEObject* object : pick.implicit)
        if (object != nullptr) pick.implicit[to++] = object;
    while (to < 5) pick.implicit[to++] = nullptr;
}

// The drawn objects among a pick's later implicit slots that duplicate
// existing ones give way to them: whatever took them as input takes the
// existing object, and they go with their relations. True when one went.
bool replaceSecondaryDoubles(Document& document, DEPickInfo& pick) {
    bool replaced = false;
    // Starts at 1 because slot 0, the candidate itself, is handled by replaceImplicitDoubles.
    for (int i = 1; i < 5; ++i) {
        sDEObject* object = pick.implicit[i];
        if (!madeByPick(pick, object) || !isA(object, DE_ID_GOBJECT)) continue;
        sDEObject* existing = nullptr;
        if (findExistingDouble(object, document, &existing) != 1 || existing == nullptr) continue;
        sDEObject* relation = DEGetControllingRelation(object);
        // The object and its relation leave the slots before they are destroyed, as
        // discardImplicitObjects would otherwise destroy them again.
        for (sDEObject*& slot : pick.implicit)
            if (slot == object || (relation != nullptr && slot == relation)) slot = nullptr;
        // The relation goes first, so that the existing object never gets it
        // as a second controller.
        if (relation != nullptr && madeByPick(pick, relation)) DEDestroyObject(relation);
        // Links move while both objects exist. The first implicit object then depends on the
        // document's object instead of the double.
        DERedirectAllLinks(object, existing);
        DEDestroyObject(object);
        replaced = true;
    }
    return replaced;
}

// Whether object is the object of an entry of list.
bool listsObject(const DEPickList& list, sDEObject* object) {
    const int count = list.count < list.capacity ? list.count : list.capacity;
    for (int i = 0; i < count; ++i)
        if (list.items[i].object == object) return true;
    return false;
}

}  // namespace

// Answers 1 when the second pass was made and its results applied, 0 when it was not needed or
// failed. In the latter case the picks are unchanged.
int replaceImplicitDoubles(const DEGlrenderDocumentWorkspaceInfo* workspace, Document& document,
                           DEPickList* picks) {
    if (workspace == nullptr || picks == nullptr || picks->items == nullptr) return 0;
    const int count = picks->count < picks->capacity ? picks->count : picks->capacity;
    bool wanted = false;
    // The second pass renders the workspace again, so it is skipped unless at least one pick has
    // made an object of its own.
    for (int i = 0; i < count && !wanted; ++i) wanted = offersNewObject(picks->items[i]);
    if (!wanted) return 0;

    // What lies under the pointer now that the implicit objects exist.
    std::vector<DEPickInfo> items(kSecondPassCapacity);
    // The pass gets a list of its own at the same pointer position and a copy of the workspace
    // record, so the picks being checked are not overwritten.
    DEPickList second{};
    second.capacity = kSecondPassCapacity;
    second.items = items.data();
    second.pickX = picks->pickX;
    second.pickY = picks->pickY;
    DEGlrenderDocumentWorkspaceInfo pass = *workspace;
    pass.picks = &second;
    // Without a second pass nothing is known to be off the pointer: the picks
    // stay as they are.
    if (document.send(DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &pass) < 0) return 0;

    for (int i = 0; i < count; ++i) {
        DEPickInfo& pick = picks->items[i];
        if (!offersNewObject(pick)) continue;
        const int k = pick.kind;
        // A made object that the second pass does not find under the pointer is not what the user
        // points at, and its pick loses it. Kinds 4, 23 and 27 are exempt from this test.
        if (!listsObject(second, pick.implicit[0]) && k != 4 && k != 23 && k != 27) {
            dropImplicitObjects(pick);
            continue;
        }
        sDEObject* existing = nullptr;
        const int found = findExistingDouble(pick.implicit[0], document, &existing);
        if (found == 1 && existing != nullptr) {
            // The made objects go first, since dropping clears all the slots. The pick is then
            // rewritten as a pick of the existing object, with that object as its candidate.
            dropImplicitObjects(pick);
            pick.kind = kKindExisting;
            pick.object = existing;
            pick.object2 = nullptr;
            pick.object3 = nullptr;
            pick.implicit[0] = existing;
            continue;
        }
        // Runs only when the search succeeded and found nothing. After a failed search (-1) the
        // pick keeps its objects as they are.
        if (found == 0 && replaceSecondaryDoubles(document, pick)) {
            // The candidate's inputs have just changed to existing objects, so its relation is
            // placed on the pick ray again and operated to bring its position up to date.
            sDEObject* relation = DEGetControllingRelation(pick.implicit[0]);
            if (relation != nullptr) {
                DEProcessMessage(relation, DE_ID_SET_POSITION_FROM_PICK_VECTOR, picks);
                DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
            }
            packImplicitSlots(pick);
        }
    }
    return 1;
}

// Answers -1 on failure, 0 when the event was not taken, 1 while the construction goes on or is
// previewed, and 2 when a step completed it or a key went to a label outside a construction.
int processConstructorEvent(Document& document, DEProcessInputEventInfo* event, const EventReceiver& choice) {
    if (event == nullptr || choice.object == nullptr) return -1;
    if (event->type == 9) {
        // Label typing comes first, so Return, Escape and Backspace reach the construction only
        // when the label did not take them.
        if (document.labelTarget != nullptr) {
            const int typed = typeIntoLabel(document, event);
            if (typed != 0) return typed;
        }
        resumeRedefinedInput(document, choice, event->keyKind);
        switch (event->keyKind) {
            case kKeyReturn:
                // Return goes on below as an event of type 12. It offers no picks, so the
                // constructor is asked without a candidate.
                event->type = 12;
                break;
            case kKeyEscape:
                // Escape works in stages: it first leaves vertical placement, then discards the
                // construction, and with no inputs left activates the null tool.
                if (document.verticalPlacement) {
                    document.verticalPlacement = false;
                    hideConstructionTooltip(document);
                } else {
                    // Remembered before endConstruction empties the inputs, otherwise each Escape
                    // would also leave the tool.
                    const bool hadInputs = !document.acceptedInputs.empty();
                    endConstruction(document, true);
                    if (!hadInputs) document.send(DE_ID_ACTIVATE_TOOL, nullptr);
                }
                document.send(DE_ID_REQUEST_MOUSE_MOVE_EVENT, nullptr);
                return 1;
            case kKeyBackspace:
                // The last step is forgotten and the lists are cut back to the one before. With
                // steps of 1 and 2 inputs, Backspace leaves 1 input; with a single step, the whole
                // construction goes.
                popConstructionStep(document);
                rollbackConstructionStep(document);
                hideConstructionTooltip(document);
                document.verticalPlacement = false;
                return 1;
            default:
                return 0;
        }
    }

    const bool move = event->type == 3;
    const bool click = event->type == 1;
    // The number of inputs before this event. It is also the index at which candidates are tried
    // and the length to return to when none is kept.
    const std::size_t n = document.acceptedInputs.size();
    if (click && n == 0) clearSet(document, 1);
    DEPickList* picks = event->picks;
    const bool activeView = DEGetAttributeElement(document.object, DE_ID_ACTIVE_VIEW, 0) != nullptr;
    // Picks are not offered for a Return or without an active view, nor on a move before the first
    // input while set 4, the flashing objects, still has members.
    const bool offerPicks = picks != nullptr && picks->items != nullptr && event->type != 12 && activeView &&
                            !(move && n == 0 && !document.sets[4].empty());
    const int pickCount = offerPicks ? (picks->count < picks->capacity ? picks->count : picks->capacity) : 0;

    // The constructor reports through four enumerators: new objects, feedback for the temporaries,
    // relations it took out of operation, and existing objects that match its result.
    std::vector<sDEObject*> created;
    DEObjectEnumerator createdAdder{&appendTo, &created};
    DEObjectEnumerator feedbackAdder{&addTemporary, &document};
    std::vector<sDEObject*> suspended;
    DEObjectEnumerator suspendedAdder{&appendTo, &suspended};
    std::vector<sDEObject*> existing;
    DEObjectEnumerator existingAdder{&appendTo, &existing};

    DEProcessConstructorInputInfo pci{};
    pci.event = event;
    pci.owner = document.object;
    pci.preview = move ? 1 : 0;
    pci.adder = &createdAdder;
    pci.feedbackAdder = &feedbackAdder;
    pci.suspendedAdder = &suspendedAdder;
    pci.coincidentAdder = &existingAdder;

    int answer = 0;
    int accepted = -1;
    if (pickCount > 0) {
        // A place for the candidate is added before the address of the inputs is taken, since
        // growing the vector later could move it. Candidates are then written into that same
        // place.
        document.acceptedInputs.push_back(nullptr);
        pci.nInput = static_cast<int>(n + 1);
        pci.input = document.acceptedInputs.data();
        // Repeats only when startVerticalPlacement answers an index. That index lies beyond the
        // pick just accepted, so the loop comes to an end.
        for (int first = 0; first >= 0;) {
            answer = 0;
            accepted = -1;
            // Once the construction refused an existing point the user
            // pointed at, no new object that a pick made in its place (a
            // free point in space, or on a carrier through that point) is
            // offered: clicking a point again creates nothing.
            bool refusedPoint = false;
            for (int i = first; i < pickCount; ++i) {
                sDEObject* candidate = picks->items[i].implicit[0];
                if (candidate == nullptr) continue;
                const bool made = madeByPick(picks->items[i], candidate);
                if (made && refusedPoint) continue;
                document.acceptedInputs[n] = candidate;
                pci.pickIndex = i;
                answer = DEProcessMessage(choice.object, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci);
                // Zero means refused and the next pick is tried. A negative answer also stops the
                // loop and is dealt with as a failure below.
                if (answer != 0) {
                    accepted = i;
                    break;
                }
                refusedPoint = refusedPoint || (!made && isA(candidate, DE_ID_POINT3));
            }
            first = -1;
            if (answer < 0 || accepted < 0) break;
            const DEPickInfo& pick = picks->items[accepted];
            sDEObject* candidate = pick.implicit[0];
            double xyz[3];
            if (isA(candidate, DE_ID_POINT3)) {
                // The accepted point becomes the reference for free points in space. During
                // vertical placement only the free point itself moves it, so passing over another
                // point does not change the base.
                if ((!document.verticalPlacement || pick.kind == kKindNothing) &&
                    affinePosition(candidate, xyz)) {
                    document.fpisCreation.x = xyz[0];
                    document.fpisCreation.y = xyz[1];
                    document.fpisCreation.z = xyz[2];
                }
            } else {
                document.verticalPlacement = false;
            }
            if (move && (event->flags & kShift) != 0 && !document.verticalPlacement)
                first = startVerticalPlacement(document, picks, accepted, pickCount, created, suspended);
        }
        if (answer < 0) {
            // Removes the place added for the candidate, so that no null or dying object remains
            // among the inputs.
            document.acceptedInputs.resize(n);
            discardImplicitObjects(picks);
            return -1;
        }
        if (accepted >= 0) {
            sDEObject* candidate = picks->items[accepted].implicit[0];
            // With flag 1, the constructor used the candidate but does not want it kept as an
            // input. This applies to clicks; a hover keeps it for the tooltip until the rollback.
            if (!move && (pci.flags & 1) != 0) {
                document.acceptedInputs.resize(n);
            } else {
                insertInSet(document, 0, candidate);
                // Marks the object as an input in use. rollbackConstructionStep and
                // endConstruction clear the mark when the input leaves the list.
                DESetObjectStateBits(candidate, DE_STATE_CONST_INPUT, DE_STATE_CONST_INPUT);
            }
        } else {
            document.acceptedInputs.resize(n);
        }
    }

    bool hover = move;
    // With no pick accepted, the constructor may still act on the inputs it has: on every event
    // with mask bit 0x800, or on Return alone with 0x2000. A pick index of -1 tells it there is no
    // candidate.
    if (accepted < 0 && ((choice.mask & 0x800) != 0 || ((choice.mask & 0x2000) != 0 && event->type == 12))) {
        pci.nInput = static_cast<int>(document.acceptedInputs.size());
        pci.input = document.acceptedInputs.data();
        pci.pickIndex = -1;
        answer = DEProcessMessage(choice.object, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci);
        if (answer < 0) {
            discardImplicitObjects(picks);
            return -1;
        }
        // Unless this call completes the construction, it is treated like a hover: a tooltip may
        // be shown, but no step is recorded.
        if (answer != 2) hover = true;
    }
    if (answer == 0) {
        hideConstructionTooltip(document);
        discardImplicitObjects(picks);
        document.verticalPlacement = document.verticalPlacement && hover;
        if (event->cursor == 0) event->cursor = 19;
        return 0;
    }

    // Relations taken out of operation mean that the constructor is redefining an object. The
    // exchange is carried out on a completing click; otherwise the call prepares the preview.
    const bool redefined =
        !suspended.empty() && completeRedefinition(document, event, click && answer == 2, created, suspended);

    // The constructor's new objects and the accepted pick's implicit objects
    // join the construction, still temporary.
    for (sDEObject* object : created) {
        // Until published, the objects can be neither picked nor saved. recordConstructionStep
        // lifts the first restriction and a kept endConstruction the second.
        DESetObjectStateBits(object, DE_STATE_NO_SERIALIZE | DE_STATE_NO_PICKING,
                             DE_STATE_NO_SERIALIZE | DE_STATE_NO_PICKING);
        DEProcessMessage(object, DE_ID_CREATE_LINKS, nullptr);
        DEScheduleUpdateActivity(object);
        document.createdObjects.push_back(object);
    }
    const bool somethingCreated = !created.empty() || answer == 1;
    bool newObject = false;
    if (accepted >= 0) {
        DEPickInfo& pick = picks->items[accepted];
        // A click that keeps no input leaves the point it made to be
        // discarded with the rest: kept, it would look like a vertex.
        const bool keptAsInput = move || (pci.flags & 1) == 0;
        if (keptAsInput && madeByPick(pick, pick.implicit[0])) {
            newObject = true;
            const int k = pick.kind;
            // For these kinds, a click that led to a result hides the point made along the way. It
            // stays in the construction as an input of the new objects but is not drawn.
            const bool hidden =
                (k == 4 || k == 5 || k == 13 || k == 14 || k == 15 || k == 22 || k == 23 || k == 24) &&
                click && somethingCreated && !redefined;
            for (sDEObject*& slot : pick.implicit) {
                if (slot == nullptr) continue;
                unsigned bits = DE_STATE_NO_SERIALIZE | DE_STATE_NO_PICKING;
                if (hidden) bits |= DE_STATE_NO_DISPLAY;
                DESetObjectStateBits(slot, bits, bits);
                DEProcessMessage(slot, DE_ID_CREATE_LINKS, nullptr);
                DEScheduleUpdateActivity(slot);
                document.createdObjects.push_back(slot);
                // Emptying the slot passes the object to the construction, as
                // discardImplicitObjects below destroys whatever is still in a slot.
                slot = nullptr;
            }
        }
        insertInSet(document, 0, pick.object);
        insertInSet(document, 0, pick.object2);
        insertInSet(document, 0, pick.object3);
    }
    discardImplicitObjects(picks);

    // A cursor already chosen, for example by completeRedefinition, is left alone. An input with
    // an id exists in the document and gets cursor 13, as do new points of the listed kinds.
    if (event->cursor == 0) {
        sDEObject* last = document.acceptedInputs.empty() ? nullptr : document.acceptedInputs.back();
        const int k = accepted >= 0 ? picks->items[accepted].kind : 0;
        if (last != nullptr && DEGetID(last) != 0)
            event->cursor = 13;
        else
            event->cursor =
                k == 4 || k == 5 || k == 13 || k == 15 || k == 17 || k == 22 || k == 24 || k == 26 ? 13 : 19;
    }
    if (hover) {
        // The tooltip sits beside the pointer: for an event at (100, 200) its position is (116,
        // 175). Its objects point into acceptedInputs, so the list must not change before it is
        // shown.
        ConstructionTooltip tooltip;
        tooltip.text = pci.prompt;
        tooltip.argument = pci.outputNameId;
        tooltip.count = static_cast<int>(document.acceptedInputs.size());
        tooltip.objects = document.acceptedInputs.data();
        tooltip.x = event->x + 16;
        tooltip.y = event->y - 25;
        tooltip.anchorBottom = true;
        tooltip.lastIsNew = newObject;
        tooltip.kind = newObject ? picks->items[accepted].kind : 0;
        tooltip.continuesAfter = answer != 2;
        tooltip.continuesBefore = document.acceptedInputs.size() > 1;
        showConstructionTooltip(document, tooltip);
    } else {
        hideConstructionTooltip(document);
        document.verticalPlacement = false;
    }

    // New drawn objects take the first layer of the active view.
    sDEObject* view = DEGetAttributeElement(document.object, DE_ID_ACTIVE_VIEW, 0);
    DEViewInfo viewInfo{};
    const bool haveView = view != nullptr && DEProcessMessage(view, DE_ID_GET_VIEW_INFO, &viewInfo) > 0;
    // Objects from earlier steps already have their layer, so only those made since the last
    // recorded step are treated below.
    const std::size_t sinceStep =
        document.constructionSteps.empty()
            ? 0
            : static_cast<std::size_t>(document.constructionSteps.back().createdCount);
    if (haveView && viewInfo.attributes.nLayers > 0) {
        for (std::size_t i = sinceStep; i < document.createdObjects.size(); ++i) {
            sDEObject* object = document.createdObjects[i];
            if (!isA(object, DE_ID_GOBJECT)) continue;
            sDEObject* layer = viewInfo.attributes.layers[0];
            DESetAttribute(object, DE_ID_GRAPHIC_LAYERS, 1, &layer);
        }
    }
    // Comes after the active view's layer has been assigned. The other way round, that layer would
    // replace the hidden one and the second point would show.
    if (haveView) hideSecondIntersectionPoints(document, sinceStep);
    // A hover ends here without a recorded step, so a rollback can remove its input and objects.
    if (hover) return 1;
    if (haveView && click && answer == 2) hideCutPolyhedra(document, sinceStep);

    if (click && answer == 2 && !existing.empty()) {
        // The result exists already and nothing new was made, so the construction is discarded
        // along with the points made for its inputs. The existing objects are not in
        // createdObjects and survive.
        if (created.empty()) {
            recordConstructionStep(document, true);
            endConstruction(document, true);
            document.verticalPlacement = false;
        }
        for (sDEObject* object : existing) {
            // Objects owned by something other than the document are not revealed here.
            if (object == nullptr || DEGetOwner(object) != document.object) continue;
            if (haveView && isA(object, DE_ID_GOBJECT)) {
                // Putting the object on the active view's first layer and clearing the no-display
                // bit are both needed, as it may be hidden in either way.
                if (viewInfo.attributes.nLayers > 0) {
                    sDEObject* layer = viewInfo.attributes.layers[0];
                    DESetAttribute(object, DE_ID_GRAPHIC_LAYERS, 1, &layer);
                }
                DESetObjectStateBits(object, DE_STATE_NO_DISPLAY, 0);
            }
            if (haveView) placeRevealedLabel(document, object);
            insertInSet(document, 4, object);
        }
        // The construction has already been ended above, so recording another step here would
        // leave one behind for the next construction.
        if (created.empty()) return 2;
    }
    if (answer == 1) {
        recordConstructionStep(document, false);
        return 1;
    }
    if (answer == 2) {
        // The step is recorded first because it publishes the new objects from createdObjects,
        // which endConstruction then empties.
        recordConstructionStep(document, true);
        endConstruction(document, false);
        return 2;
    }
    return 1;
}

}  // namespace de
