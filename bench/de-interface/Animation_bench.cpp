// Document animation in a figure of 1,000 drawn objects: 100 segments on 200
// free points, each carrying an animated point, the 100 segments joining the
// moving points in a ring, and a closed chain of 250 free points and their
// 250 segments that does not move.
//
// BM_AnimationStep: one perform_animation of the running document (every
// animated point moved along its segment) followed by the recomputation of
// the figure (DEProcessTasks), as one tick of the program's animation timer.
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEAnimationData.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/DEValues3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/InterfaceIds.h>

#include <cmath>
#include <vector>

#include "FigureBuilders.h"

extern "C" int InitModule(void*);

namespace {

constexpr int kAnimated = 100;
constexpr int kStill = 250;

// A point on the segment made by its relation, placed at the coordinates.
sDEObject* pointOn(sDEObject* document, sDEObject* segment, const double* at) {
    sDEObject* relation = DECreateObject(DE_ID_FREE_POINT_ON_LINE3, document, nullptr);
    sDEObject* point = DECreateObject(DE_ID_POINT3, document, nullptr);
    DESetAttribute(relation, DE_ID_IN_LINE, 1, &segment);
    DESetAttribute(relation, DE_ID_OUT_POINT, 1, &point);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    DEProcessMessage(relation, DE_ID_SET_POSITION_FROM_COORDINATES, const_cast<double*>(at));
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    return point;
}

void select(sDEObject* document, sDEObject* object) {
    DEDocumentSetInfo clear{1, 0, nullptr, nullptr};
    DEProcessMessage(document, DE_ID_CLEAR_DOCUMENT_SET, &clear);
    if (object == nullptr) return;
    DEDocumentSetInfo insert{1, 1, &object, nullptr};
    DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &insert);
}

bool coordinatesOf(sDEObject* point, double* xyz) {
    return DEProcessMessage(point, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz) == 1;
}

struct Figure {
    Figure() {
        if (DEInitialize(u"h64", nullptr) != 1 || DELoadModule(u"base", nullptr, nullptr) != 1 ||
            DELoadModule(u"geometry3", nullptr, nullptr) != 1 || InitModule(nullptr) != 0)
            return;
        document = DECreateObject(DE_ID_DOCUMENT, nullptr, nullptr);
        for (int i = 0; i < kAnimated; ++i) {
            const double angle = 2 * M_PI * i / kAnimated;
            const double c = std::cos(angle), s = std::sin(angle);
            sDEObject* from = iftest::freePoint(document, 4 * c, 4 * s, 0);
            sDEObject* to = iftest::freePoint(document, 8 * c, 8 * s, 1);
            sDEObject* segment = iftest::segmentThrough(document, from, to);
            const double middle[4] = {6 * c, 6 * s, 0.5, 1};
            animated.push_back(pointOn(document, segment, middle));
            drawn += 4;
        }
        for (int i = 0; i < kAnimated; ++i) iftest::segmentThrough(document, animated[i], animated[(i + 1) % kAnimated]);
        drawn += kAnimated;
        std::vector<sDEObject*> still;
        for (int i = 0; i < kStill; ++i) {
            const double angle = 2 * M_PI * i / kStill;
            still.push_back(iftest::freePoint(document, 12 * std::cos(angle), 12 * std::sin(angle), -1));
        }
        for (int i = 0; i < kStill; ++i) iftest::segmentThrough(document, still[i], still[(i + 1) % kStill]);
        drawn += 2 * kStill;
        DEAssignIDToMembers(document);
        DEProcessMessage(document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
        DEProcessTasks(0);
        // Every point runs at 4 cm/s, set as the animation palette sets it.
        for (sDEObject* point : animated) {
            select(document, point);
            DEAnimationDataInfo run{true, 4.0, 0, false, 0.0, false};
            if (DEProcessMessage(document, DE_ID_SET_SELECTION_ANIMATION_DATA, &run) != 1) {
                document = nullptr;
                return;
            }
        }
        select(document, nullptr);
        DEDocumentAnimationDataInfo start{1};
        DEProcessMessage(document, DE_ID_SET_DOCUMENT_ANIMATION_DATA, &start);
        DEProcessMessage(document, DE_ID_PERFORM_ANIMATION, nullptr);
        DEProcessTasks(0);
    }
    sDEObject* document = nullptr;
    std::vector<sDEObject*> animated;
    int drawn = 0;
};

Figure& figure() {
    static Figure instance;
    return instance;
}

void BM_AnimationStep(benchmark::State& state) {
    Figure& f = figure();
    if (f.document == nullptr) {
        state.SkipWithError("no engine or no animated point");
        return;
    }
    double before[3] = {0, 0, 0};
    coordinatesOf(f.animated[0], before);
    int moved = 0;
    for (auto _ : state) {
        moved += DEProcessMessage(f.document, DE_ID_PERFORM_ANIMATION, nullptr) == 1 ? 1 : 0;
        DEProcessTasks(0);
    }
    double after[3] = {0, 0, 0};
    coordinatesOf(f.animated[0], after);
    DEDocumentAnimationDataInfo running{};
    DEProcessMessage(f.document, DE_ID_GET_DOCUMENT_ANIMATION_DATA, &running);
    if (running.state != 2 || (before[0] == after[0] && before[1] == after[1] && before[2] == after[2]))
        state.SkipWithError("the points did not run");
    state.counters["steps_that_moved"] = moved;
    state.counters["drawn_objects"] = f.drawn;
}

}  // namespace

BENCHMARK(BM_AnimationStep)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
