// Stand-ins for the geometry module's transforms, lenses and the relations
// that turn and zoom a 3D view (classes derived from the module's own), and a
// document with one 3D view wired to them. The transforms and lenses hold a 4x4 matrix set with
// set_transfo3_double_value; the relations log the events they get and
// answer as told.
#ifndef OVX_TESTS_VIEW3SCENE_H
#define OVX_TESTS_VIEW3SCENE_H

#include <ovxbase/BaseIds.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>

#include <cstring>
#include <cmath>
#include <vector>

namespace v3test {

constexpr int kTransfo3 = 9301;
constexpr int kLens = 9302;
constexpr int kCrystalBall = 9303;
constexpr int kFreeLens = 9304;

struct Matrix {
    double m[16];
};

inline Matrix identity() {
    Matrix a{};
    a.m[0] = a.m[5] = a.m[10] = a.m[15] = 1;
    return a;
}

inline Matrix diagonal(double x, double y, double z, double w = 1) {
    Matrix a{};
    a.m[0] = x;
    a.m[5] = y;
    a.m[10] = z;
    a.m[15] = w;
    return a;
}

// A turn by `angle` radians about the x (0), y (1) or z (2) axis.
inline Matrix rotation(int axis, double angle) {
    Matrix a = identity();
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    a.m[4 * i + i] = a.m[4 * j + j] = std::cos(angle);
    a.m[4 * i + j] = std::sin(angle);
    a.m[4 * j + i] = -std::sin(angle);
    return a;
}

// A matrix holder answering get_message with its 16 numbers.
template <int ClassId, int GetMessage>
int matrixProc(sDEObject* object, int message, void* argument) {
    auto* rep = static_cast<Matrix*>(DEGetRep(object, ClassId));
    if (rep == nullptr) return object_proc(object, message, argument);
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            *rep = identity();
            DESetObjectStateBits(object, DE_STATE_DEFINED, DE_STATE_DEFINED);
            break;
        case DE_ID_COPY_VALUE:
            if (auto* from = static_cast<Matrix*>(DEGetRep(static_cast<sDEObject*>(argument), ClassId)))
                *rep = *from;
            break;
        case GetMessage:
            std::memcpy(argument, rep->m, sizeof rep->m);
            return 0;
        case DE_ID_SET_TRANSFO3_DOUBLE_VALUE:
            std::memcpy(rep->m, argument, sizeof rep->m);
            return 0;
        default:
            break;
    }
    return object_proc(object, message, argument);
}

// What the stand-in relations received and how they answer.
struct RelationLog {
    struct Event {
        sDEObject* relation;
        int type;
        int activePart;  // the first word of the relation's drag data, -9 without
        sDEObject* dragObject;
    };
    std::vector<Event> events;
    int liveData = 0;
    int startAnswer = 1;
    int moveAnswer[2] = {0, 0};  // crystal ball, lens relation
    int endAnswer[2] = {4, 4};
    sDEObject* autoRotateArgument = nullptr;
    int autoRotateCalls = 0;
    int autoRotateAnswer = 7;
};

inline RelationLog& relationLog() {
    static RelationLog log;
    return log;
}

struct DragData {
    int lastHandler;
    int anchor;
};

// The stand-in relations control what their attribute `projection` (crystal
// ball) or `out_lens` (free lens) holds.
template <int Output, int Index>
int relationProc(sDEObject* object, int message, void* argument) {
    RelationLog& log = relationLog();
    switch (message) {
        case DE_ID_CREATE_LINKS:
            DELinkOutputAttribute(object, Output);
            return 1;
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE:
            return 1;
        case DE_ID_PROCESS_MANIPULATOR_INPUT: {
            auto* pmi = static_cast<DEProcessManipulatorInputInfo*>(argument);
            auto* data = static_cast<DragData*>(pmi->manipulationData);
            log.events.push_back(
                {object, pmi->event->type, data != nullptr ? data->lastHandler : -9, pmi->event->dragObject});
            switch (pmi->event->type) {
                case 4:
                    if (log.startAnswer < 0) return log.startAnswer;
                    pmi->manipulationData = new DragData{-1, 0};
                    ++log.liveData;
                    return log.startAnswer;
                case 5:
                    return log.moveAnswer[Index];
                case 6:
                    delete data;
                    if (data != nullptr) --log.liveData;
                    pmi->manipulationData = nullptr;
                    return log.endAnswer[Index];
                default:
                    return 0;
            }
        }
        case DE_ID_PERFORM_AUTO_ROTATE:
        case DE_ID_RESET_AUTO_ROTATE_TIMER:
            log.autoRotateArgument = static_cast<sDEObject*>(argument);
            ++log.autoRotateCalls;
            return log.autoRotateAnswer;
        case DE_ID_QUERY_CAN_AUTO_ROTATE:
            return 1;
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            return 0x10;
        default:
            break;
    }
    return object_proc(object, message, argument);
}

inline bool registerStandIns() {
    relationLog() = RelationLog{};
    struct Row {
        int classId;
        int baseId;
        int size;
        DEMessageProc proc;
    };
    const Row rows[] = {
        {kTransfo3, DE_ID_TRANSFO3, sizeof(Matrix), &matrixProc<kTransfo3, DE_ID_GET_TRANSFO3_DOUBLE_VALUE>},
        {kLens, DE_ID_LENS, sizeof(Matrix), &matrixProc<kLens, DE_ID_GET_LENS_MATRIX>},
        {kCrystalBall, DE_ID_FREE_CRYSTAL_BALL3, 0, &relationProc<DE_ID_PROJECTION, 0>},
        {kFreeLens, DE_ID_FREE_LENS, 0, &relationProc<DE_ID_OUT_LENS, 1>},
    };
    for (const Row& row : rows)
        if (DERegisterClass(row.classId, row.baseId, row.size, row.proc) <= 0) return false;
    return true;
}

inline sDEObject* makeMatrixObject(int classId, sDEObject* owner, const Matrix& m) {
    sDEObject* object = DECreateObject(classId, owner, nullptr);
    if (object != nullptr)
        DEProcessMessage(object, DE_ID_SET_TRANSFO3_DOUBLE_VALUE, const_cast<double*>(m.m));
    return object;
}

inline void setOne(sDEObject* object, int attribute, sDEObject* element) {
    DESetAttribute(object, attribute, 1, &element);
}

// A relation controlling target through its output attribute.
inline sDEObject* makeController(int classId, int output, sDEObject* owner, sDEObject* target) {
    sDEObject* relation = DECreateObject(classId, owner, nullptr);
    setOne(relation, output, target);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    return relation;
}

// A 3D view of the document with its four transforms (the projection and
// lens given; clipping to the cube of half-size 10: the clipping matrices
// take the figure to the unit cube), width by height centimetres, showing layer 0.
struct View3 {
    sDEObject* view = nullptr;
    sDEObject* projection = nullptr;
    sDEObject* clipping = nullptr;
    sDEObject* surfaceClipping = nullptr;
    sDEObject* lens = nullptr;
};

inline View3 makeView3(sDEObject* document, double width, double height, const Matrix& projection,
                       const Matrix& lens) {
    View3 v;
    v.view = DECreateObject(DE_ID_GVIEW3, document, nullptr);
    v.projection = makeMatrixObject(kTransfo3, document, projection);
    v.clipping = makeMatrixObject(kTransfo3, document, diagonal(0.1, 0.1, 0.1));
    v.surfaceClipping = makeMatrixObject(kTransfo3, document, diagonal(0.1, 0.1, 0.1));
    v.lens = makeMatrixObject(kLens, document, lens);
    setOne(v.view, DE_ID_PROJECTION, v.projection);
    setOne(v.view, DE_ID_CLIPPING, v.clipping);
    setOne(v.view, DE_ID_SURFACE_CLIPPING, v.surfaceClipping);
    setOne(v.view, DE_ID_OPTICS, v.lens);
    DEViewValuesInfo values{width, height, 1, 1, true};
    DEProcessMessage(v.view, DE_ID_SET_VIEW_VALUES, &values);
    return v;
}

// A 16 x 12 cm page holding the view, 10 x 8 cm at (3, 2), laid out at 10
// pixels a centimetre in a window of the given size: the layout (the caller
// frees its root, also after a failure), the view's box and the window place
// (x, y) of the box's corner.
inline bool placeOnPage(sDEObject* document, sDEObject* view, int width, int height,
                        DEDocumentWorkspaceLayoutInfo& layout, DEBoxHierarchy*& viewBox, double& x, double& y) {
    sDEObject* page = DECreateObject(DE_ID_PAGE, document, nullptr);
    DEPageInfo pageInfo{16, 12, -1, nullptr, nullptr};
    DEProcessMessage(page, DE_ID_SET_PAGE_INFO, &pageInfo);
    DEViewValuesInfo values{10, 8, 3, 2, true};
    DEProcessMessage(view, DE_ID_SET_VIEW_VALUES, &values);
    setOne(page, DE_ID_VIEWS, view);
    layout = DEDocumentWorkspaceLayoutInfo{0, 10.0, 10.0, width, height, 0, 0, 1.0, 1.0, nullptr, nullptr, nullptr};
    if (DEProcessMessage(document, DE_ID_GET_DOCUMENT_WORKSPACE_LAYOUT, &layout) != 0) return false;
    DEBoxHierarchy* root = layout.root;
    DEBoxHierarchy* pageBox = root != nullptr ? root->children : nullptr;
    viewBox = pageBox != nullptr ? pageBox->children : nullptr;
    if (viewBox == nullptr || viewBox->object != view) return false;
    x = root->x + pageBox->x + viewBox->x;
    y = root->y + pageBox->y + viewBox->y;
    return true;
}

}  // namespace v3test

#endif
