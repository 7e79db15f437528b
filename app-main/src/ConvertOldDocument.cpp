// Conversion of documents written by earlier builds: stray construction
// objects go, the document recomputes, and points that moved are put back
// where the file had them where their construction allows it.
#include "ConvertOldDocument.h"

#include <ovxbase/BaseIds.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEMathKernel.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/DEValues3.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxmk/MKLinear.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

namespace app {

namespace {

// Works out which build wrote a document, then restores positions that recomputation would change.
// convertOldDocument first deletes stray objects, then records coordinates in a map, lets queued
// tasks run, and compares every recorded point with its new position. The map must be filled
// before the tasks run, because it is the only record of the positions to return to. Repairs go
// through the relation that controls a point, and tasks run after each repair so that later
// entries are compared against the repaired state.
constexpr int kCurrentBuild = 318;
// Lies below kLinkedBuild, so a document without version text takes the path for older documents.
constexpr int kUnversionedBuild = 241;
// Documents from builds below this one are sent the create-links message and also have their
// sublines and subplanes checked for a controlling relation.
constexpr int kLinkedBuild = 317;

int classNamed(const char16_t* name) { return DEGetStringIndex(name, 0); }

// A class name whose lookup gives no positive index makes the test false, so callers can pass the
// result of classNamed unchecked.
bool isA(sDEObject* object, int classId) { return classId > 0 && object != nullptr && DEIsA(object, classId) > 0; }

// Enumerator callback: user is the vector to fill. It only appends, so a vector that is used again
// has to be cleared first. Gathering the objects up front lets later loops destroy or change them
// without an enumeration in progress.
void collect(void* user, void* item) { static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item)); }

// Runs tasks in slices of 200 ms while some ran and the budget lasts.
void runTasks(double budget) {
    // The budget counts slices rather than measured time. Zero still passes the test, so 1000
    // allows up to six calls (1000, 800, 600, 400, 200, 0) and 4000 up to 21.
    while (budget >= 0) {
        const int ran = DEProcessTasks(200);
        budget -= 200;
        if (ran <= 0) break;
    }
}

// A point with its coordinates, or a net edge with its two end points.
struct Snapshot {
    sDEObject* object;
    // False for a point that was undefined or had no kernel handle when the snapshot was taken;
    // its coordinates are then plain zeros and must not be used.
    bool known;
    // Four numbers compared only up to a common factor, see agree.
    double coordinates[4];
    bool edge = false;
    // The first end point is in elements 0 to 3, the second in 4 to 7.
    double ends[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// The point's coordinates when it is defined and they can be read.
bool readCoordinates(const MKFunctionTable* mk, sMKPoint3* point, double* out) {
    auto get = DEMathKernelFunction<decltype(&::MKGetPointDoubleCoordinates3)>(mk, MK_SLOT_MKGetPointDoubleCoordinates3);
    return point != nullptr && get != nullptr && get(point, out) >= 0;
}

bool readPoint(const MKFunctionTable* mk, sDEObject* point, double* out) {
    // The state is checked first, so an undefined point is never asked for its handle.
    if (DECheckObjectStateBits(point, DE_STATE_DEFINED, DE_STATE_DEFINED) <= 0) return false;
    void* handle = nullptr;
    if (DEProcessMessage(point, DE_ID_GET_MK_HANDLE, &handle) < 0 || handle == nullptr) return false;
    return readCoordinates(mk, static_cast<sMKPoint3*>(handle), out);
}

// The two end points of a net edge whose output is a segment.
bool readEdgeEnds(const MKFunctionTable* mk, sDEObject* edge, double* out) {
    const int outSubline = DEGetStringIndex(u"out_subline", 0), subline = classNamed(u"subline3");
    const int getInfo = DEGetStringIndex(u"get_subline3_info", 0);
    sDEObject* segment = outSubline > 0 ? DEGetAttributeElement(edge, outSubline, 0) : nullptr;
    if (!isA(segment, subline) || getInfo <= 0) return false;
    DESubline3Info info{};
    if (DEProcessMessage(segment, getInfo, &info) < 0 || info.type != DE_SUBLINE3_SEGMENT || info.vertexCount != 2 ||
        info.vertices == nullptr)
        return false;
    // The first point may already be in out when the second one fails, so the contents count only
    // when the result is true.
    return readCoordinates(mk, info.vertices[0], out) && readCoordinates(mk, info.vertices[1], out + 4);
}

// Proportional vectors describe the same position here: (1, 2, 3, 1) and (2, 4, 6, 2) agree
// because every minor is zero.
bool agree(const double* a, const double* b) { return areVectorsProportional(4, a, 1, b, 1, 20) == 1; }

}  // namespace

// Sums the absolute minors over all index pairs and divides by their number, which is 6 for n = 4.
// With fewer than two pairs or a null vector there is nothing to contradict, and the answer is 1.
int areVectorsProportional(int n, const double* x, int xStride, const double* y, int yStride, int exponent) {
    if (n < 2 || x == nullptr || y == nullptr) return 1;
    double sum = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            sum += std::fabs(x[i * xStride] * y[j * yStride] - x[j * xStride] * y[i * yStride]);
    const double mean = sum / (n * (n - 1) / 2.0);
    // Zero needs its own case: frexp gives it the exponent 0, which would fail the test below for
    // a positive exponent argument.
    if (mean == 0) return 1;
    int e = 0;
    // frexp writes mean as m times 2^e with m in [0.5, 1), so e <= -exponent means mean <
    // 2^-exponent. With exponent 20, a mean of 2^-21 gives e = -20 and passes, while 2^-20 gives e
    // = -19 and does not.
    std::frexp(mean, &e);
    return e <= -exponent ? 1 : 0;
}

int writingBuild(const DEWChar* version, int valuesAnswer) {
    if (valuesAnswer < 1) return kCurrentBuild;
    if (version == nullptr || *version == 0) return kUnversionedBuild;
    const DEWChar* p = version;
    while (*p != 0 && *p != u'(') ++p;
    if (*p == 0) return kCurrentBuild;
    ++p;
    // A parenthesis followed by something other than a digit, as in "(beta)", counts as the
    // current build.
    if (*p < u'0' || *p > u'9') return kCurrentBuild;
    // Reading stops once the number has reached a million, which keeps it within int: "(12345678)"
    // gives 1234567.
    long build = 0;
    while (*p >= u'0' && *p <= u'9' && build < 1000000) build = build * 10 + (*p++ - u'0');
    return static_cast<int>(build);
}

int convertOldDocument(sDEObject* document) {
    if (DEFailsHere(document != nullptr, u"ConvertOldDocument.cpp", __LINE__, u"document != 0")) return -1;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (DEFailsHere(mk != nullptr, u"ConvertOldDocument.cpp", __LINE__, u"mk != 0")) return -1;

    // Zeroed first, so version is null unless the document fills it in.
    DEDocumentValuesInfo values{};
    const int answer = DEProcessMessage(document, DE_ID_GET_DOCUMENT_VALUES, &values);
    const int build = writingBuild(values.version, answer);

    std::vector<sDEObject*> members;
    // The enumerator keeps the address of members, so each later use of it fills the same vector.
    DEObjectEnumerator all{&collect, &members};
    DEGetMembersMatchingClass(document, 0, &all);
    if (build < kLinkedBuild)
        for (sDEObject* member : members) DEProcessMessage(member, DE_ID_CREATE_LINKS, nullptr);

    // Stray sublines and subplanes, and what is computed from them.
    const int subline = classNamed(u"subline3"), subplane = classNamed(u"subplane3");
    sDEObjectSet* stray = DECreateObjectSet();
    for (sDEObject* member : members) {
        if (!isA(member, subline) && !isA(member, subplane)) continue;
        // An object without an id counts as stray only when its no-serialize bit is clear.
        const bool unnamed = DEGetID(member) == 0 && DEGetObjectStateBits(member, DE_STATE_NO_SERIALIZE) == 0;
        const bool orphan = build < kLinkedBuild && DEGetControllingRelation(member) == nullptr;
        if (unnamed || orphan) DEInsertObjectInSet(stray, member);
    }
    std::vector<sDEObject*> doomed;
    // Objects computed from a stray one are added before anything is destroyed, while the links to
    // them can still be followed.
    DEExtendSetToOutputs(stray);
    DEObjectEnumerator inSet{&collect, &doomed};
    DEGetObjectsInSet(stray, &inSet);
    // The set is released before its objects are destroyed, so it never refers to destroyed ones;
    // doomed holds the pointers from here on.
    DEDestroyObjectSet(stray);
    for (sDEObject* object : doomed) DEDestroyObject(object);

    // Snapshot of the points and net edges with an id, ordered by the negated id.
    const int point3 = classNamed(u"point3"), netEdge = classNamed(u"edge_of_polynet3");
    // Negating the id makes the ascending map visit larger ids first: ids 5 and 12 become keys -5
    // and -12, and 12 is handled before 5.
    std::map<int, Snapshot> snapshot;
    // The old list may still point to objects destroyed above, so it is emptied and gathered
    // again.
    members.clear();
    DEGetMembersMatchingClass(document, 0, &all);
    for (sDEObject* member : members) {
        if (DEGetID(member) == 0) continue;
        if (isA(member, netEdge)) {
            Snapshot entry{member, true, {0, 0, 0, 0}};
            entry.edge = true;
            // An edge whose ends cannot be read gets no entry and is left alone later.
            if (readEdgeEnds(mk, member, entry.ends)) snapshot[-DEGetID(member)] = entry;
            continue;
        }
        if (!isA(member, point3)) continue;
        Snapshot entry{member, false, {0, 0, 0, 0}};
        if (DECheckObjectStateBits(member, DE_STATE_DEFINED, DE_STATE_DEFINED) > 0) {
            void* handle = nullptr;
            if (DEProcessMessage(member, DE_ID_GET_MK_HANDLE, &handle) >= 0 && handle != nullptr) {
                // A point that has a handle but no readable coordinates is left out altogether,
                // whereas an undefined point is kept with known false so that a change to defined
                // is noticed.
                if (!readPoint(mk, member, entry.coordinates)) continue;
                entry.known = true;
            }
        }
        snapshot[-DEGetID(member)] = entry;
    }

    // From here on points may move, so the snapshot has to be complete.
    DEProcessMessage(document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
    runTasks(4000);

    const int setPosition = DEGetStringIndex(u"set_position_from_coordinates", 0);
    const int outPoints = DEGetStringIndex(u"out_points", 0);
    int result = 1;
    for (auto& [key, entry] : snapshot) {
        if (entry.edge) {
            // The edge itself receives all eight numbers, and its outcome does not affect the
            // result.
            if (setPosition > 0) DEProcessMessage(entry.object, setPosition, entry.ends);
            runTasks(1000);
            continue;
        }
        sDEObject* relation = DEGetControllingRelation(entry.object);
        // Both repairs below act on the controlling relation, so a point without one is passed
        // over.
        if (relation == nullptr) continue;
        double now[4] = {0, 0, 0, 0};
        const bool currentKnown = readPoint(mk, entry.object, now);
        // Nothing to do when the point was unknown and still is, or when both positions are known
        // and agree. A point that became defined or undefined goes on to the repairs.
        if (entry.known == currentKnown && (!entry.known || agree(entry.coordinates, now))) continue;
        bool movable = false;
        for (const char16_t* name : {u"free_point_on_conic3", u"free_point_on_line3", u"free_point_on_plane3",
                                     u"vertex_of_polynet3", u"vertex_of_subline3", u"vertex_of_subplane3"})
            movable = movable || isA(relation, classNamed(name));
        bool twoSolutions = false;
        for (const char16_t* name : {u"points_by_circle_and_sphere3", u"points_by_line_and_conic3",
                                     u"points_by_line_and_quadric3", u"points_by_plane_and_conic3",
                                     u"points_by_two_circles3", u"points_by_two_coplanar_circles3"})
            twoSolutions = twoSolutions || isA(relation, classNamed(name));
        // A relation of these classes can take a position directly, which requires recorded
        // coordinates; a point the file had undefined cannot be repaired this way.
        if (movable && entry.known && setPosition > 0) {
            DEProcessMessage(relation, setPosition, entry.coordinates);
            DEScheduleOperate(relation);
            runTasks(1000);
            if (!readPoint(mk, entry.object, now)) continue;
            if (!agree(entry.coordinates, now)) result = 0;
        } else if (twoSolutions && outPoints > 0 && DEGetAttributeSize(relation, outPoints) == 2) {
            sDEObject* outputs[2] = {DEGetAttributeElement(relation, outPoints, 0),
                                     DEGetAttributeElement(relation, outPoints, 1)};
            // Exchanging the two outputs gives each point object the other solution: [A, B]
            // becomes [B, A], and recomputing puts A where B was. The relation must have exactly
            // two outputs for this.
            sDEObject* exchanged[2] = {outputs[1], outputs[0]};
            DESetAttribute(relation, outPoints, 2, exchanged);
            DEScheduleOperate(relation);
            runTasks(1000);
            if (!readPoint(mk, entry.object, now)) {
                if (DECheckObjectStateBits(entry.object, DE_STATE_DEFINED, DE_STATE_DEFINED) <= 0 && entry.known) result = 0;
            } else if (!entry.known || !agree(entry.coordinates, now)) {
                result = 0;
                DESetAttribute(relation, outPoints, 2, outputs);
                DEScheduleOperate(relation);
                runTasks(1000);
            }
        }
    }

    const int folding = classNamed(u"polynet_free_folding_from_polynet3");
    const int repair = DEGetStringIndex(u"compatibility_repair_folding_context", 0);
    // Class 0 is what the calls above pass to list all members, so an unknown folding class must
    // not reach the enumeration.
    if (folding > 0 && repair > 0) {
        members.clear();
        DEGetMembersMatchingClass(document, folding, &all);
        for (sDEObject* member : members) DEProcessMessage(member, repair, nullptr);
    }
    DEProcessTasks(0);
    return result;
}

}  // namespace app
