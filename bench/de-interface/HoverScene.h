// The scene of the hover benchmarks: a document with a 3D view whose tool is
// a construction tool holding the line constructor, among numbers, and a
// pointer move over it with twelve picks, eleven of numbers the line
// refuses and the last of nothing, which makes the free point in space that
// is previewed. The engine is started by the benchmark.
#ifndef OVX_BENCH_HOVERSCENE_H
#define OVX_BENCH_HOVERSCENE_H

#include <ovxbase/BaseIds.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>
#include <ovxinterface/InterfaceIds.h>

#include <vector>

namespace ovxbench {

struct HoverScene {
    sDEObject* document = nullptr;
    std::vector<sDEObject*> reals;
};

// The document, under owner (or none), with numbers numbers.
inline HoverScene makeHoverScene(sDEObject* owner, int numbers) {
    HoverScene scene;
    scene.document = DECreateObject(DE_ID_DOCUMENT, owner, nullptr);
    sDEObject* view = DECreateObject(DE_ID_GVIEW3, scene.document, nullptr);
    DESetAttribute(scene.document, DE_ID_ACTIVE_VIEW, 1, &view);
    sDEObject* tool = DECreateObject(DE_ID_CONSTRUCTION_TOOL, scene.document, nullptr);
    DECreateObject(DE_ID_LINE_BY_TWO_POINTS3, tool, nullptr);
    DEProcessMessage(scene.document, DE_ID_NOTIFY_TOOL_ACTIVATED, tool);
    for (int i = 0; i < numbers; ++i) {
        sDEObject* real = DECreateObject(DE_ID_REAL, scene.document, nullptr);
        DEAssignID(real);
        scene.reals.push_back(real);
    }
    DEProcessMessage(scene.document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
    return scene;
}

// The pointer moving a little at each hover, over the same picks.
class Hover {
public:
    explicit Hover(const HoverScene& scene) : document_(scene.document) {
        for (int i = 0; i < 11; ++i) {
            items_[i].kind = 12;
            items_[i].object = scene.reals[static_cast<std::size_t>(i) * 37 % scene.reals.size()];
        }
        items_[11].kind = 30;
        picks_.capacity = 12;
        picks_.items = items_;
        picks_.hasRay = true;
        picks_.rayOrigin[2] = 10;
        picks_.rayDirection[2] = -1;
    }
    Hover(const Hover&) = delete;
    Hover& operator=(const Hover&) = delete;

    // The answer of the document to one more move.
    int operator()() {
        picks_.count = 12;
        picks_.rayOrigin[0] = x_;
        x_ += 0.01;
        DEProcessInputEventInfo event{};
        event.type = DE_EVENT_MOVE;
        event.x = 100;
        event.y = 100;
        event.keyKind = -1;
        event.picks = &picks_;
        return DEProcessMessage(document_, DE_ID_PROCESS_INPUT_EVENT, &event);
    }

private:
    sDEObject* document_;
    DEPickInfo items_[12] = {};
    DEPickList picks_{};
    double x_ = 0;
};

}  // namespace ovxbench

#endif
