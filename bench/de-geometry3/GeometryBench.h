// What the geometry module's benchmarks share: the engine started from the
// shared core with the real kernel, the base module loaded and the module's
// start-up run from its linked objects; a figure class that accepts every
// member (element bench_figure); relations made active and linked in a
// figure.
#ifndef OVX_BENCH_GEOMETRYBENCH_H
#define OVX_BENCH_GEOMETRYBENCH_H

#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Geometry3Classes.h"

namespace g3bench {

constexpr int kFigureClass = 9002;

inline int figureProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_QUERY_ACCEPT_MEMBER) return 1;
    return object_proc(object, message, argument);
}

struct Engine {
    Engine() {
        if (DEInitialize(u"h64", nullptr) != 1 || DELoadModule(u"base", nullptr, nullptr) != 1 ||
            !de::registerGeometry3Strings() || !de::registerGeometry3Classes() ||
            DESetStringIndex(u"bench_figure", kFigureClass) <= 0 ||
            DERegisterClass(kFigureClass, DE_ID_OBJECT, 0, &figureProc) != 1) {
            std::fprintf(stderr, "the engine did not start\n");
            std::exit(1);
        }
    }
    ~Engine() {
        DEUnloadModule(u"base");
        DETerminate();
    }
};

// A relation of the class in the figure with its inputs and a new output,
// active and linked.
inline sDEObject* relationWith(sDEObject* figure, int classId, void* argument, int inputAttribute, int count,
                               sDEObject** inputs, int outputAttribute, int outputClass, sDEObject** output) {
    sDEObject* relation = DECreateObject(classId, figure, argument);
    if (count > 0) DESetAttribute(relation, inputAttribute, count, inputs);
    *output = DECreateObject(outputClass, figure, nullptr);
    DESetAttribute(relation, outputAttribute, 1, output);
    DESetObjectStateBits(relation, DE_STATE_ACTIVE, DE_STATE_ACTIVE);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    return relation;
}

// A free point in space at (x, y, z), computed; its relation in *relation.
inline sDEObject* freePoint(sDEObject* figure, double x, double y, double z, sDEObject** relation = nullptr) {
    const double at[4] = {x, y, z, 1};
    sDEObject* point = nullptr;
    sDEObject* free = relationWith(figure, DE_ID_FREE_POINT_IN_SPACE3, const_cast<double*>(at), 0, 0, nullptr,
                                   DE_ID_OUT_POINT, DE_ID_POINT3, &point);
    DEProcessMessage(free, DE_ID_OPERATE, nullptr);
    if (relation != nullptr) *relation = free;
    return point;
}

// A drag of a point's relation by a vertical pick ray, as the arrow tool
// sends it: started at construction, ended on destruction; each move puts
// the ray at (x, y) and sends one drag move (the caller runs the tasks).
class DragSession {
public:
    explicit DragSession(sDEObject* relation) : relation_(relation) {
        list_.hasRay = true;
        list_.rayDirection[2] = -1.0;
        list_.rayOrigin[2] = 20.0;
        event_.picks = &list_;
        pmi_.event = &event_;
        pmi_.owner = DEGetOwner(relation);
        event_.type = DE_EVENT_DRAG_START;
        DEProcessMessage(relation_, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi_);
        event_.type = DE_EVENT_DRAG_MOVE;
    }
    ~DragSession() {
        event_.type = DE_EVENT_DRAG_END;
        DEProcessMessage(relation_, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi_);
    }
    DragSession(const DragSession&) = delete;
    DragSession& operator=(const DragSession&) = delete;

    void moveTo(double x, double y) {
        list_.rayOrigin[0] = x;
        list_.rayOrigin[1] = y;
        DEProcessMessage(relation_, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi_);
    }
    // Step n of a walk around a small circle (radius 0.5) about the z axis.
    void moveAround(long n) { moveTo(0.5 * std::cos(0.1 * n), 0.5 * std::sin(0.1 * n)); }

private:
    sDEObject* relation_;
    DEPickList list_{};
    DEProcessInputEventInfo event_{};
    DEProcessManipulatorInputInfo pmi_{};
};

}  // namespace g3bench

#endif
