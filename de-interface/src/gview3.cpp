// The gview3 class: a 3D view of the figure. Its projection, clipping and
// surface-clipping transforms and its lens decide how the figure is drawn;
// drags inside an unselected view turn and zoom the figure through the
// relations controlling the projection and the lens.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DERendering.h>
#include <ovxinterface/DEViews.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "InterfaceClasses.h"
#include "Matrix4.h"
#include "RenderPasses.h"

namespace de {

namespace {

// Messages to a view come in through gview3_proc, which hands them to dispatch; what dispatch
// doesn't answer itself goes on to baseProc, so that pointer has to be filled by register_gview3
// first. The helpers look up the projection and the lens afresh from the view's attributes and
// reach the relations that control them, which do the real work of a drag or a rotation. A drag
// keeps its state in a GView3ManipulationData that startDrag allocates, moveDrag updates and
// endDrag deletes, so the three must come in that order. Answers follow one convention: negative
// for failure, 0 for nothing done, positive for done.
DEMessageProc baseProc = nullptr;

// These are values of the event's type field. A drag is one start, its moves and one end; the two
// data events carry something dragged in from elsewhere and take the separate path through
// dropLabel.
constexpr int kDragStart = 4;
constexpr int kDragMove = 5;
constexpr int kDragEnd = 6;
constexpr int kDataOver = 10;
constexpr int kDataDrop = 11;
constexpr int kObjectIdFormat = 6;

// The data of a drag inside the view, kept in the manipulation record
// between events. activePart: -1 at the start, 1 while the projection's
// relation takes the moves, 0 while the lens's does.
struct GView3ManipulationData {
    int activePart;
    // Both relations are looked up once, at the drag start, so the moves and the end go to the
    // same ones even if the view's attributes change in between.
    sDEObject* projectionRelation;
    sDEObject* lensRelation;
    // Each pointer belongs to the relation beside it: forwardDrag lends it out and stores back
    // what the relation leaves. Deleting this record does not free them.
    void* projManipulatorData;
    void* lensManipulatorData;
};

// True when the condition does not hold, so callers write the condition they need and leave on
// true.
bool fails(bool condition, int line, const DEWChar* text) {
    return DEFailsHere(condition, u"gview3.cpp", line, text) != 0;
}

bool isSelected(sDEObject* view) {
    return DECheckObjectStateBits(view, DE_STATE_SELECTED, DE_STATE_SELECTED) > 0;
}

// The element must be a 3D transform; callers have to expect null when the view has none.
sDEObject* projectionOf(sDEObject* view) {
    return DELookupAttributeElement(view, DE_ID_PROJECTION, 0, 1, DE_ID_TRANSFO3);
}

sDEObject* lensOf(sDEObject* view) {
    return DELookupAttributeElement(view, DE_ID_OPTICS, 0, 1, DE_ID_LENS);
}

sDEObject* autoRotateOf(sDEObject* view) {
    return DELookupAttributeElement(view, DE_ID_AUTO_ROTATE, 0, 1, DE_ID_REAL);
}

sDEObject* projectionRelationOf(sDEObject* view) {
    sDEObject* projection = projectionOf(view);
    return projection != nullptr ? DEGetControllingRelation(projection) : nullptr;
}

sDEObject* lensRelationOf(sDEObject* view) {
    sDEObject* lens = lensOf(view);
    return lens != nullptr ? DEGetControllingRelation(lens) : nullptr;
}

// Answers 1 when the whole record is filled, 0 when one of the four elements is missing and -1
// when a message fails. After 0 or -1 the record is only partly filled, so callers that need the
// matrices must test for 1.
int getGView3Info(sDEObject* view, DEGView3Info* info) {
    // Zeroing first means that, after an early return, the elements not reached yet read as null
    // rather than as leftovers.
    std::memset(info, 0, sizeof *info);
    if (fails(baseProc(view, DE_ID_GET_VIEW_INFO, &info->view) >= 0, __LINE__, u"s >= 0")) return -1;
    struct Source {
        int attribute;
        int classId;
        int message;
        sDEObject** object;
        double* matrix;
    };
    // One row per element: where to find it, which message yields its matrix and where both go.
    // The order matters for a partial result: a view without clipping still reports its
    // projection, but not its lens.
    const Source sources[] = {
        {DE_ID_PROJECTION, DE_ID_TRANSFO3, DE_ID_GET_TRANSFO3_DOUBLE_VALUE, &info->projection,
         info->projectionMatrix},
        {DE_ID_CLIPPING, DE_ID_TRANSFO3, DE_ID_GET_TRANSFO3_DOUBLE_VALUE, &info->clipping,
         info->clippingMatrix},
        {DE_ID_SURFACE_CLIPPING, DE_ID_TRANSFO3, DE_ID_GET_TRANSFO3_DOUBLE_VALUE, &info->surfaceClipping,
         info->surfaceClippingMatrix},
        {DE_ID_OPTICS, DE_ID_LENS, DE_ID_GET_LENS_MATRIX, &info->lens, info->lensMatrix},
    };
    for (const Source& source : sources) {
        sDEObject* object = DELookupAttributeElement(view, source.attribute, 0, 1, source.classId);
        if (object == nullptr) return 0;
        *source.object = object;
        if (fails(DEProcessMessage(object, source.message, source.matrix) >= 0, __LINE__, u"s >= 0"))
            return -1;
    }
    return 1;
}

// Solves a·x = b by LU decomposition with partial pivoting; false when a is
// singular.
bool solve(const double a[16], const double b[4], double x[4]) {
    // The working copy has a fifth column for the right side, so that row swaps and eliminations
    // apply to b as well and the caller's matrix stays untouched.
    double m[4][5];
    for (int row = 0; row < 4; ++row) {
        // Matrices here are stored column by column: row 1, column 2 comes from a[4 * 2 + 1] =
        // a[9].
        for (int column = 0; column < 4; ++column) m[row][column] = a[4 * column + row];
        m[row][4] = b[row];
    }
    for (int k = 0; k < 4; ++k) {
        int pivot = k;
        for (int row = k + 1; row < 4; ++row)
            if (std::fabs(m[row][k]) > std::fabs(m[pivot][k])) pivot = row;
        // Written as a negated comparison so that a NaN pivot is refused along with a zero one; a
        // plain test for equality with 0 would let NaN through.
        if (!(std::fabs(m[pivot][k]) > 0)) return false;
        if (pivot != k)
            for (int column = 0; column < 5; ++column) std::swap(m[k][column], m[pivot][column]);
        for (int row = k + 1; row < 4; ++row) {
            const double factor = m[row][k] / m[k][k];
            // Starting at column k is enough, since the entries to its left are not read again,
            // neither by later eliminations nor by the back substitution.
            for (int column = k; column < 5; ++column) m[row][column] -= factor * m[k][column];
        }
    }
    // Back substitution from the last unknown up: x[3] comes first, and each row then needs just
    // the unknowns below it. The divisor is a pivot that passed the test above, so it is not zero.
    for (int row = 3; row >= 0; --row) {
        double sum = m[row][4];
        for (int column = row + 1; column < 4; ++column) sum -= m[row][column] * x[column];
        x[row] = sum / m[row][row];
    }
    return true;
}

// The anchor q relative to the view centre c, both through the projection
// and the lens, in units of the view. False when a result is not finite.
bool projectedOffset(const DEGView3Info& info, const double c[4], const double q[4], double* dx, double* dy) {
    double cp[4];
    double qp[4];
    double c2[4];
    double q2[4];
    transform(info.projectionMatrix, c, cp);
    transform(info.lensMatrix, cp, c2);
    transform(info.projectionMatrix, q, qp);
    transform(info.lensMatrix, qp, q2);
    // Dividing by the fourth coordinate turns the results into plain positions. The difference is
    // then divided by the lens's x and y scales, elements 0 and 5 of the diagonal, which undoes
    // the lens's magnification.
    const double x = (q2[0] / q2[3] - c2[0] / c2[3]) / info.lensMatrix[0];
    const double y = (q2[1] / q2[3] - c2[1] / c2[3]) / info.lensMatrix[5];
    // A zero fourth coordinate or a zero lens scale shows up here as an infinity or NaN, so no
    // separate tests are needed before the divisions. The outputs are left as they were.
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    *dx = x;
    *dy = y;
    return true;
}

// The view centre is found backwards, as the point that lens and projection together take to the
// origin; projectedOffset then measures the anchor against it. An incomplete view answers -1, but
// a centre that can't be computed still answers 1 and leaves dx and dy as the caller set them.
int computeLabelOffset(sDEObject* view, DECalculateLabelOffsetInfo* clo) {
    DEGView3Info info;
    if (getGView3Info(view, &info) != 1) return -1;
    double a[16];
    multiply(info.lensMatrix, info.projectionMatrix, a);
    const double origin[4] = {0, 0, 0, 1};
    double c[4];
    if (!solve(a, origin, c)) return 1;
    // A fourth coordinate of 0 means a centre at infinity, which has no position to measure from.
    if (!(std::fabs(c[3]) > 0) || !std::isfinite(c[3])) return 1;
    // c[3] is the divisor and also the last element, so it is divided last and becomes 1.
    // Reordering this loop would divide the rest by 1 instead.
    for (double& coordinate : c) coordinate /= c[3];
    projectedOffset(info, c, clo->anchor, &clo->dx, &clo->dy);
    return 1;
}

// Builds the view's own word followed by the lens's in parentheses. The lens's word is found under
// its id's name plus "_string", so a lens without a named id gives no label. The text goes out
// only once both words are found, so a failure writes nothing.
int getTypeLabel(sDEObject* view, DEGetTextFacetInfo* facet) {
    sDEObject* lens = lensOf(view);
    const int id = lens != nullptr ? DEGetID(lens) : 0;
    const DEWChar* name = id > 0 ? DEGetString(id) : nullptr;
    if (name == nullptr) return 0;
    std::u16string text;
    if (!appendStringValue(view, u"this_gview3_string", text)) return 0;
    text += u" (";
    if (!appendStringValue(view, (std::u16string(name) + u"_string").c_str(), text)) return 0;
    text += u")";
    if (facet->out != nullptr && facet->out->write != nullptr)
        facet->out->write(facet->out->user, text.data(), static_cast<int>(text.size()));
    return 1;
}

// The object id leading a text dragged over the view.
bool leadingObjectId(const char* data, int* id) {
    if (data == nullptr) return false;
    // The blanks are skipped by hand because from_chars does not skip them.
    const char* begin = data;
    while (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r') ++begin;
    const char* end = begin + std::strlen(begin);
    // Whatever follows the number is ignored: " -7 abc" gives -7. Text without a leading number,
    // or with one too large for an int, gives false.
    return std::from_chars(begin, end, *id).ec == std::errc{};
}

// A label named by the data dragged over the view moves to the pointer.
// Answers -2 when the drag is not such a label's.
int dropLabel(DEProcessManipulatorInputInfo* pmi) {
    // The label is moved by the relation controlling it, which understands drag moves but is given
    // a data event here. The event is therefore dressed up as a move for the length of one
    // message.
    DEProcessInputEventInfo* e = pmi->event;
    if (e->dragSource == nullptr || e->dragObject == nullptr || pmi->owner == nullptr) return -2;
    DEClipboardData data{kObjectIdFormat, nullptr};
    if (DEProcessMessage(e->dragObject, DE_ID_GET_CLIPBOARD_DATA, &data) <= 0 || data.data == nullptr)
        return -2;
    int id = 0;
    if (!leadingObjectId(data.data, &id)) return -2;
    sDEObject* label = DEGetMemberByID(pmi->owner, id);
    // The id may name any kind of member, so the class is checked before the object is treated as
    // a label.
    if (label == nullptr || DEIsA(label, DE_ID_GLABEL) <= 0) return -2;
    sDEObject* relation = DEGetControllingRelation(label);
    if (relation == nullptr) return -2;
    const int type = e->type;
    sDEObject* dragObject = e->dragObject;
    e->type = kDragMove;
    e->dragObject = nullptr;
    const int answer = DEProcessMessage(relation, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi);
    // The type is put back before anything else, since the caller goes on using the same event.
    e->type = type;
    // A drop answers 2 whatever the relation said. While hovering, the drag object is put back
    // only if the relation did not take the move; after a move that was taken it stays null.
    if (type == kDataDrop) return 2;
    if (answer < 1) e->dragObject = dragObject;
    pmi->object = label;
    return answer > 0 ? 1 : 0;
}

// One drag event to a relation with its own drag data; the data the relation
// leaves are kept in *data.
int forwardDrag(sDEObject* relation, DEProcessManipulatorInputInfo* pmi, void** data) {
    // The relation finds its own data where the view's record was. On return pmi still points to
    // the relation's data, so the caller must put back the view's record or null.
    pmi->manipulationData = *data;
    const int answer = DEProcessMessage(relation, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi);
    *data = pmi->manipulationData;
    return answer;
}

// Both relations get the start, because which of them will take the moves is not known yet. The
// answer is the lens relation's when there is one. Without relations the record is still stored
// and the answer is 0, so that the later events of the drag find it.
int startDrag(sDEObject* view, DEProcessManipulatorInputInfo* pmi) {
    auto* md =
        new GView3ManipulationData{-1, projectionRelationOf(view), lensRelationOf(view), nullptr, nullptr};
    int answer = 0;
    if (md->projectionRelation != nullptr) {
        answer = forwardDrag(md->projectionRelation, pmi, &md->projManipulatorData);
        if (answer < 0) {
            delete md;
            // The pointer is cleared along with the record, or a later event of this drag would
            // reach deleted memory.
            pmi->manipulationData = nullptr;
            return -1;
        }
    }
    if (md->lensRelation != nullptr) {
        answer = forwardDrag(md->lensRelation, pmi, &md->lensManipulatorData);
        if (answer < 0) {
            delete md;
            pmi->manipulationData = nullptr;
            return -1;
        }
    }
    pmi->manipulationData = md;
    return answer;
}

int moveDrag(GView3ManipulationData* md, DEProcessManipulatorInputInfo* pmi) {
    struct Part {
        sDEObject* relation;
        void** data;
        int activePart;
    };
    // The order sets the priority: the lens is offered a move only when the projection's relation
    // answered 0 to it.
    const Part parts[] = {{md->projectionRelation, &md->projManipulatorData, 1},
                          {md->lensRelation, &md->lensManipulatorData, 0}};
    int answer = 0;
    for (const Part& part : parts) {
        if (part.relation == nullptr) continue;
        if (fails(*part.data != nullptr, __LINE__, u"vamd != 0")) {
            pmi->manipulationData = md;
            return -1;
        }
        // The relations' drag data begin with the part that took the last move.
        *static_cast<int*>(*part.data) = md->activePart;
        // Suppose the projection answers 0 to the first move and the lens 1: activePart goes from
        // -1 to 0 and the answer is 1. On the next move both relations find 0 at the start of
        // their data.
        answer = forwardDrag(part.relation, pmi, part.data);
        pmi->manipulationData = md;
        if (answer < 0) return -1;
        if (answer != 0) {
            md->activePart = part.activePart;
            return answer;
        }
    }
    return answer;
}

// The drag end goes to each relation that took the drag start, so that both
// free their drag data; the answer is the projection relation's when there is
// one.
int endDrag(GView3ManipulationData* md, DEProcessManipulatorInputInfo* pmi) {
    int answer = 2;
    if (md->projectionRelation == nullptr && md->lensRelation == nullptr) {
        // With no relation to receive the start, nothing can have left drag data, so a pointer set
        // here is reported as an error. The record is deleted either way.
        const bool empty =
            !fails(md->projManipulatorData == nullptr, __LINE__, u"view_md->projManipulatorData == 0") &&
            !fails(md->lensManipulatorData == nullptr, __LINE__, u"view_md->lensManipulatorData == 0");
        delete md;
        pmi->manipulationData = nullptr;
        return empty ? 2 : -1;
    }
    // Kept apart from answer because the projection's answer overwrites the lens's: -1 from the
    // lens followed by 2 from the projection must still come out as -1.
    bool failed = false;
    if (md->lensRelation != nullptr) {
        answer = forwardDrag(md->lensRelation, pmi, &md->lensManipulatorData);
        failed = answer < 0;
    }
    if (md->projectionRelation != nullptr) {
        answer = forwardDrag(md->projectionRelation, pmi, &md->projManipulatorData);
        failed = failed || answer < 0;
    }
    delete md;
    pmi->manipulationData = nullptr;
    return failed ? -1 : answer;
}

int processManipulatorInput(sDEObject* view, DEProcessManipulatorInputInfo* pmi) {
    DEProcessInputEventInfo* e = pmi->event;
    // Tested before the selection, so a label can be dropped on a selected view too. Data that is
    // not such a label goes to the base class.
    if (e->type == kDataOver || e->type == kDataDrop) {
        const int answer = dropLabel(pmi);
        return answer != -2 ? answer : baseProc(view, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi);
    }
    // A selected view is itself the thing being dragged, so its events belong to the base class;
    // the figure turns and zooms only in an unselected one.
    if (e->type == 1 || isSelected(view)) return baseProc(view, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi);
    auto* md = static_cast<GView3ManipulationData*>(pmi->manipulationData);
    switch (e->type) {
        case kDragStart:
            return startDrag(view, pmi);
        case kDragMove:
            // A move without a record means that no start was handled here.
            if (fails(md != nullptr, __LINE__, u"view_md != 0")) return -1;
            return moveDrag(md, pmi);
        case kDragEnd:
            if (fails(md != nullptr, __LINE__, u"view_md != 0")) return -1;
            return endDrag(md, pmi);
        default:
            return 0;
    }
}

int autoRotateMessage(sDEObject* view, int message) {
    sDEObject* relation = projectionRelationOf(view);
    sDEObject* rotation = autoRotateOf(view);
    if (relation == nullptr || rotation == nullptr) return 0;
    return DEProcessMessage(relation, message, rotation);
}

// A negative answer is passed on before the extra bits are added. An unselected view with a
// projection relation reports that relation's events, since it is what will receive them.
int acceptedEvents(sDEObject* view) {
    if (isSelected(view)) {
        const int answer = baseProc(view, DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS, nullptr);
        return answer < 0 ? answer : answer | 0x1000;
    }
    sDEObject* relation = projectionRelationOf(view);
    if (relation == nullptr) return baseProc(view, DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS, nullptr);
    // Drops and alternate clicks always reach the view.
    const int answer = DEProcessMessage(relation, DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS, nullptr);
    return answer < 0 ? answer : answer | 0x1008;
}

// A new lens of the view's owner replacing a lens shared from elsewhere,
// with the old lens's values, driven by a free_lens; the old lens is put
// back when a step fails.
int makeOwnLens(sDEObject* view, sDEObject* owner, sDEObject* shared) {
    sDEObject* lens = DECreateObject(DEGetClass(shared), owner, nullptr);
    if (fails(lens != nullptr, __LINE__, u"lens != 0")) return -1;
    sDEObject* relation = nullptr;
    // The steps stop at the first that fails. The values are copied before the view is switched
    // over, so it does not show an unset lens.
    bool ok = DEProcessMessage(lens, DE_ID_COPY_VALUE, shared) >= 0 && DEAssignID(lens) > 0 &&
              DESetAttribute(view, DE_ID_OPTICS, 1, &lens) >= 0;
    if (ok) relation = DECreateObject(DE_ID_FREE_LENS, owner, nullptr);
    ok = ok && relation != nullptr && DESetAttribute(relation, DE_ID_OUT_LENS, 1, &lens) >= 0;
    if (fails(ok, __LINE__, u"ok")) {
        // The view may or may not have been switched when a step failed. It must let go of the new
        // lens before that lens is destroyed below.
        if (DEGetAttributeElement(view, DE_ID_OPTICS, 0) == lens)
            DESetAttribute(view, DE_ID_OPTICS, 1, &shared);
        if (relation != nullptr) DEDestroyObject(relation);
        DEDestroyObject(lens);
        return -1;
    }
    return DENotifyObservers(lens, 1) >= 0 ? 1 : -1;
}

// Answers 1 when the lens can be scaled, 0 when there is no lens or something other than a
// free_lens controls it, and -1 on failure.
int makeLensScalable(sDEObject* view) {
    sDEObject* lens = lensOf(view);
    if (lens == nullptr) return 0;
    if (sDEObject* relation = DEGetControllingRelation(lens))
        return DEIsA(relation, DE_ID_FREE_LENS) > 0 ? 1 : 0;
    sDEObject* owner = DEGetOwner(view);
    if (fails(owner != nullptr, __LINE__, u"owner != 0")) return -1;
    // A lens of another owner may serve other views, so it is replaced by a copy rather than
    // changed.
    if (DEGetOwner(lens) != owner) return makeOwnLens(view, owner, lens);
    return DENotifyObservers(lens, 1) >= 0 ? 1 : -1;
}

bool isOneOf(int id, std::initializer_list<int> ids) {
    for (int candidate : ids)
        if (candidate == id) return true;
    return false;
}

int dispatch(sDEObject* view, int message, void* argument) {
    // A case that breaks continues to the base class after the switch; one that returns has given
    // the final answer.
    switch (message) {
        case DE_ID_CREATE_LINKS:
            // The links make changes of these four reach the view; the base class then adds its
            // own. The auto-rotate number is accepted as an attribute below but not linked.
            for (int attribute : {DE_ID_PROJECTION, DE_ID_CLIPPING, DE_ID_SURFACE_CLIPPING, DE_ID_OPTICS})
                DELinkInputAttribute(view, attribute);
            break;
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* qaa = static_cast<const DEQueryAcceptAttributeInfo*>(argument);
            if (fails(qaa != nullptr, __LINE__, u"qaa != 0")) return -1;
            // Each of these attributes holds exactly one element. Other sizes and attributes are
            // left to the base class to judge.
            if (qaa->size == 1 &&
                isOneOf(qaa->attributeId, {DE_ID_PROJECTION, DE_ID_CLIPPING, DE_ID_SURFACE_CLIPPING,
                                           DE_ID_OPTICS, DE_ID_AUTO_ROTATE}))
                return 1;
            break;
        }
        case DE_ID_CALCULATE_LABEL_OFFSET: {
            auto* clo = static_cast<DECalculateLabelOffsetInfo*>(argument);
            if (fails(clo != nullptr, __LINE__, u"clo != 0")) return -1;
            return computeLabelOffset(view, clo);
        }
        case DE_ID_GET_TEXT_FACET: {
            auto* gtf = static_cast<DEGetTextFacetInfo*>(argument);
            if (fails(gtf != nullptr, __LINE__, u"gtf != 0")) return -1;
            if (gtf->facet != nullptr && std::u16string_view(gtf->facet) == u"the_type_label")
                return getTypeLabel(view, gtf);
            break;
        }
        case DE_ID_PERFORM_AUTO_ROTATE:
            return autoRotateMessage(view, DE_ID_PERFORM_AUTO_ROTATE);
        case DE_ID_PROCESS_MANIPULATOR_INPUT: {
            auto* pmi = static_cast<DEProcessManipulatorInputInfo*>(argument);
            if (fails(pmi != nullptr, __LINE__, u"pmi != 0")) return -1;
            if (fails(pmi->event != nullptr, __LINE__, u"event != 0")) return -1;
            return processManipulatorInput(view, pmi);
        }
        case DE_ID_QUERY_CAN_AUTO_ROTATE: {
            sDEObject* relation = projectionRelationOf(view);
            return relation != nullptr ? DEProcessMessage(relation, DE_ID_QUERY_CAN_AUTO_ROTATE, argument)
                                       : 0;
        }
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            return acceptedEvents(view);
        case DE_ID_RESET_AUTO_ROTATE_TIMER:
            // Without a projection the base class answers, whereas a projection lacking a relation
            // or a rotation number gives 0 from autoRotateMessage.
            if (projectionOf(view) == nullptr) break;
            return autoRotateMessage(view, DE_ID_RESET_AUTO_ROTATE_TIMER);
        case DE_ID_GET_GVIEW3_INFO: {
            auto* result = static_cast<DEGView3Info*>(argument);
            if (fails(result != nullptr, __LINE__, u"result != 0")) return -1;
            return getGView3Info(view, result);
        }
        case DE_ID_GLRENDER_VIEW: {
            auto* rv = static_cast<const DEGlrenderViewInfo*>(argument);
            if (fails(rv != nullptr, __LINE__, u"rv != 0")) return -1;
            return renderGView3(view, rv) ? 0 : -1;
        }
        case DE_ID_MAKE_LENS_SCALABLE:
            return makeLensScalable(view);
        default:
            break;
    }
    return baseProc(view, message, argument);
}

int gview3_proc(sDEObject* object, int message, void* argument) {
    // Building strings and records can throw, for example std::bad_alloc. The exception ends here
    // as the failure answer -1 instead of leaving through a message procedure.
    try {
        return dispatch(object, message, argument);
    } catch (...) {
        return -1;
    }
}

}  // namespace

// Passing the address of baseProc lets the registration store the view class's procedure there.
// The 0 is the size of the class's own data: it has none and keeps its state in attributes.
bool register_gview3() {
    return registerInterfaceClass(DE_ID_GVIEW3, DE_ID_VIEW, 0, &gview3_proc, &baseProc, u"gview3.cpp",
                                  __LINE__);
}

}  // namespace de
