// Drawing and picking one 3D view of 1,000 objects (500 free points, 200
// lines through two of them, 250 segments and 50 filled planes) into a
// 1024 x 768 framebuffer on the software rasterizer: a full frame (the three
// passes and glFinish) and one pick pass over 5 x 5 pixels, for all objects
// and for each kind alone (the others hidden). Beside them, the rasterizer's
// own share: the same frame's OpenGL commands recorded once into a display
// list and replayed, none of the figure's code running, the picture checked
// to be the very one the full frame draws.
//
// A pulse frame against a full frame of the workspace walk (page and view
// over the framebuffer): with one point highlighted, the pulse frame redraws
// the kept frame only inside the rectangle the measuring walk gives; for the
// example's figure (points A, B, C and the line AB), for the 1,000 objects,
// and for a highlighted plane of the example, which may cover the whole view.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxde/DETreeRep.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEPicking.h>
#include <ovxinterface/DERendering.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>

#include <cmath>
#include <string>
#include <vector>

#include "FigureBuilders.h"
#include "GLContext.h"
#include "View3Scene.h"

extern "C" int InitModule(void*);

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kViewWidth = 20;
constexpr double kViewHeight = 15;

enum Kind { kAll, kPoints, kLines, kSegments, kPlanes };
const char* const kKindNames[] = {"all", "points", "lines", "segments", "planes"};

int parseValue(sDEObject* object, const std::u16string& text) {
    sDETreeRep* node = DECreateTreeRep(DE_ID_VALUE, text.c_str());
    const int answer = DEProcessMessage(object, DE_ID_PARSE_VALUE_ELEMENT, node);
    DEDestroyTreeRep(node);
    return answer;
}

std::u16string number(double x) {
    const std::string text = std::to_string(x);
    return std::u16string(text.begin(), text.end());
}

std::u16string place(double x, double y, double z) {
    return u"(" + number(x) + u"," + number(y) + u"," + number(z) + u",1)";
}

sDEObject* makeInt(sDEObject* owner, int value) {
    sDEObject* object = DECreateObject(DE_ID_INT, owner, nullptr);
    DEProcessMessage(object, DE_ID_SET_INT_VALUE, &value);
    DESetObjectStateBits(object, DE_STATE_DEFINED, DE_STATE_DEFINED);
    return object;
}

struct Scene {
    ovxtest::GLTestContext context;
    sDEObject* document = nullptr;
    v3test::View3 view;
    std::vector<sDEObject*> objects[5];
    bool ready = false;
};

// A pseudo-random spread of the figure over the view, the same every run.
double spread(int i, int salt, double range) {
    const double t = std::sin(12.9898 * i + 78.233 * salt) * 43758.5453;
    return (t - std::floor(t) - 0.5) * range;
}

bool build(Scene& s) {
    if (DEInitialize(u"h64", nullptr) != 1 || DELoadModule(u"base", nullptr, nullptr) != 1 ||
        DELoadModule(u"geometry3", nullptr, nullptr) != 1 || InitModule(nullptr) != 0 ||
        !v3test::registerStandIns())
        return false;
    if (!s.context.makeCurrent() || !s.context.makeFramebuffer(kWidth, kHeight)) return false;
    s.document = DECreateObject(DE_ID_DOCUMENT, nullptr, nullptr);
    v3test::Matrix lens = v3test::diagonal(1, 1, -1.0 / 30);
    s.view = v3test::makeView3(s.document, kViewWidth, kViewHeight, v3test::identity(), lens);
    v3test::setOne(s.view.view, DE_ID_LAYERS, makeInt(s.document, 1));

    std::vector<sDEObject*>& points = s.objects[kPoints];
    for (int i = 0; i < 500; ++i) {
        const double at[4] = {spread(i, 1, 18), spread(i, 2, 13), spread(i, 3, 10), 1};
        sDEObject* point = DECreateObject(DE_ID_POINT3, s.document, nullptr);
        sDEObject* free = DECreateObject(DE_ID_FREE_POINT_IN_SPACE3, s.document, const_cast<double*>(at));
        DESetAttribute(free, DE_ID_OUT_POINT, 1, &point);
        DEProcessMessage(free, DE_ID_OPERATE, nullptr);
        points.push_back(point);
    }
    for (int i = 0; i < 200; ++i) {
        sDEObject* ends[2] = {points[2 * i], points[2 * i + 1]};
        sDEObject* through = DECreateObject(DE_ID_LINE_BY_TWO_POINTS3, s.document, nullptr);
        DESetAttribute(through, DE_ID_IN_POINTS, 2, ends);
        sDEObject* line = DECreateObject(DE_ID_LINE3, s.document, nullptr);
        DESetAttribute(through, DE_ID_OUT_LINE, 1, &line);
        DEProcessMessage(through, DE_ID_OPERATE, nullptr);
        s.objects[kLines].push_back(line);
    }
    for (int i = 0; i < 250; ++i) {
        sDEObject* segment = DECreateObject(DE_ID_SUBLINE3, s.document, nullptr);
        parseValue(segment, place(spread(i, 4, 18), spread(i, 5, 13), spread(i, 6, 10)) +
                                place(spread(i, 7, 18), spread(i, 8, 13), spread(i, 9, 10)));
        s.objects[kSegments].push_back(segment);
    }
    sDEObject* filled = makeInt(s.document, 1);
    for (int i = 0; i < 50; ++i) {
        sDEObject* plane = DECreateObject(DE_ID_PLANE3, s.document, nullptr);
        parseValue(plane, u"(" + number(spread(i, 10, 2)) + u"," + number(spread(i, 11, 2)) + u",1," +
                              number(spread(i, 12, 10)) + u")");
        DESetAttribute(plane, DE_ID_SURFACE_STYLE, 1, &filled);
        s.objects[kPlanes].push_back(plane);
    }
    DEAssignIDToMembers(s.document);
    DEProcessTasks(10000);
    for (int kind = kPoints; kind <= kPlanes; ++kind) {
        for (sDEObject* object : s.objects[kind]) {
            if (DECheckObjectStateBits(object, DE_STATE_DEFINED, DE_STATE_DEFINED) <= 0) return false;
            s.objects[kAll].push_back(object);
        }
    }
    return true;
}

Scene& scene() {
    static Scene s;
    static const bool built = build(s);
    s.ready = built;
    return s;
}

// Only the objects of one kind are displayed.
void show(Scene& s, int kind) {
    for (sDEObject* object : s.objects[kAll])
        DESetObjectStateBits(object, DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY);
    for (sDEObject* object : s.objects[kind]) DESetObjectStateBits(object, DE_STATE_NO_DISPLAY, 0);
}

// The view over the whole framebuffer, as the workspace walk sets it up;
// a pick pass narrows the projection to the 5 x 5 pixels around (x, y).
int renderView(Scene& s, DEPickList* picks, int x, int y) {
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (picks != nullptr) {
        // The pick region's pixels fill the projection.
        glScaled(kWidth / 5.0, kHeight / 5.0, 1);
        glTranslated(1 - 2.0 * x / kWidth, 1 - 2.0 * y / kHeight, 0);
    }
    glScaled(2 / kViewWidth, 2 / kViewHeight, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    DEGlrenderViewInfo rv{nullptr, 1.0, picks, 0};
    return DEProcessMessage(s.view.view, DE_ID_GLRENDER_VIEW, &rv);
}

// The scene with only the case's kind displayed; null, the case skipped,
// when there is no scene.
Scene* sceneShowing(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no scene or no OpenGL context");
        return nullptr;
    }
    const int kind = static_cast<int>(state.range(0));
    state.SetLabel(kKindNames[kind]);
    show(s, kind);
    return &s;
}

// The first frames compile the rasterizer's shaders for each state.
void warmUp(Scene& s) {
    for (int i = 0; i < 2; ++i) renderView(s, nullptr, 0, 0);
    glFinish();
}

void BM_FullFrame(benchmark::State& state) {
    Scene* scene = sceneShowing(state);
    if (scene == nullptr) return;
    Scene& s = *scene;
    const int kind = static_cast<int>(state.range(0));
    warmUp(s);
    for (auto _ : state) {
        if (renderView(s, nullptr, 0, 0) != 0) {
            state.SkipWithError("the view did not draw");
            break;
        }
        glFinish();
    }
    state.counters["objects"] = static_cast<double>(s.objects[kind].size());
}

// The frame's pixels, read back from the framebuffer.
std::vector<unsigned char> readFrame() {
    std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

void BM_RecordedFrame(benchmark::State& state) {
    Scene* scene = sceneShowing(state);
    if (scene == nullptr) return;
    Scene& s = *scene;
    const int kind = static_cast<int>(state.range(0));
    warmUp(s);
    const std::vector<unsigned char> drawn = readFrame();
    // Recorded while executed, so that what the drawing asks of OpenGL's
    // state on the way is answered as in a normal frame.
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE_AND_EXECUTE);
    const int status = renderView(s, nullptr, 0, 0);
    glEndList();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(list);
    glFinish();
    if (status != 0 || readFrame() != drawn) {
        state.SkipWithError("the recorded frame does not draw the same picture");
        glDeleteLists(list, 1);
        return;
    }
    for (auto _ : state) {
        glCallList(list);
        glFinish();
    }
    glDeleteLists(list, 1);
    state.counters["objects"] = static_cast<double>(s.objects[kind].size());
}

void BM_PickPass(benchmark::State& state) {
    Scene* scene = sceneShowing(state);
    if (scene == nullptr) return;
    Scene& s = *scene;
    std::vector<DEPickInfo> items(200);
    DEPickList warm{};
    renderView(s, &warm, kWidth / 2, kHeight / 2);
    for (auto _ : state) {
        DEPickList picks{};
        picks.capacity = static_cast<int>(items.size());
        picks.items = items.data();
        picks.pickX = kWidth / 2;
        picks.pickY = kHeight / 2;
        if (renderView(s, &picks, kWidth / 2, kHeight / 2) != 0) {
            state.SkipWithError("the pick pass failed");
            break;
        }
        benchmark::DoNotOptimize(picks.count);
    }
}

// A page of 20.48 x 15.36 cm at 50 pixels a centimetre fills the
// framebuffer; the view (20 x 15) lies on it, centred.
DEBoxHierarchy* layOutPage(sDEObject* document, sDEObject* view) {
    sDEObject* page = DECreateObject(DE_ID_PAGE, document, nullptr);
    DEPageInfo pageInfo{20.48, 15.36, -1, nullptr, nullptr};
    DEProcessMessage(page, DE_ID_SET_PAGE_INFO, &pageInfo);
    DEViewValuesInfo values{kViewWidth, kViewHeight, 0.24, 0.18, true};
    DEProcessMessage(view, DE_ID_SET_VIEW_VALUES, &values);
    v3test::setOne(page, DE_ID_VIEWS, view);
    DEDocumentWorkspaceLayoutInfo layout{0, 50.0, 50.0, kWidth, kHeight, 0, 0, 1.0, 0.0, nullptr, nullptr, nullptr};
    if (DEProcessMessage(document, DE_ID_GET_DOCUMENT_WORKSPACE_LAYOUT, &layout) != 0) return nullptr;
    return layout.root;
}

// The example's figure: points A, B, C and the line through A and B, and a
// filled plane shown only when it is the highlighted object.
struct Example {
    sDEObject* document = nullptr;
    v3test::View3 view;
    sDEObject* c = nullptr;
    sDEObject* plane = nullptr;
    DEBoxHierarchy* root = nullptr;
};

Example* example() {
    static Example e;
    static bool built = false;
    if (built) return e.root != nullptr ? &e : nullptr;
    built = true;
    if (!scene().ready) return nullptr;
    e.document = DECreateObject(DE_ID_DOCUMENT, nullptr, nullptr);
    e.view = v3test::makeView3(e.document, kViewWidth, kViewHeight, v3test::identity(),
                               v3test::diagonal(1, 1, -1.0 / 30));
    v3test::setOne(e.view.view, DE_ID_LAYERS, makeInt(e.document, 1));
    sDEObject* a = iftest::freePoint(e.document, -4, 4, 0);
    sDEObject* b = iftest::freePoint(e.document, 4, -4, 2);
    e.c = iftest::freePoint(e.document, 2, 4, 4);
    iftest::lineThrough(e.document, a, b);
    e.plane = DECreateObject(DE_ID_PLANE3, e.document, nullptr);
    parseValue(e.plane, u"(0.1,0.2,1,0)");
    sDEObject* filled = makeInt(e.document, 1);
    DESetAttribute(e.plane, DE_ID_SURFACE_STYLE, 1, &filled);
    DESetObjectStateBits(e.plane, DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY);
    DEAssignIDToMembers(e.document);
    DEProcessTasks(10000);
    e.root = layOutPage(e.document, e.view.view);
    return e.root != nullptr ? &e : nullptr;
}

enum PulseCase { kExamplePoint, kThousandPoint, kExamplePlane };
const char* const kPulseCaseNames[] = {"example, point C highlighted", "1,000 objects, a point highlighted",
                                       "example, a plane highlighted"};

DEGlrenderDocumentWorkspaceInfo wholeWorkspace(DEBoxHierarchy* root) {
    return DEGlrenderDocumentWorkspaceInfo{root, 1.0, 0, 0, 0, 0, 0, 0, kWidth, kHeight, kHeight, nullptr, 0};
}

// Clears the clip rectangle and walks the workspace inside it.
int drawWorkspace(sDEObject* document, DEGlrenderDocumentWorkspaceInfo info) {
    glScissor(info.clipX, kHeight - info.clipY - info.clipHeight, info.clipWidth, info.clipHeight);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    return DEProcessMessage(document, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &info);
}

// range(0): the case; range(1): 0 a full frame, 1 a pulse frame over the
// kept full frame, clipped to the measured rectangle.
void BM_PulseAgainstFullFrame(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const bool pulse = state.range(1) == 1;
    Scene& s = scene();
    Example* e = example();
    static DEBoxHierarchy* thousandRoot = s.ready ? layOutPage(s.document, s.view.view) : nullptr;
    if (e == nullptr || thousandRoot == nullptr) {
        state.SkipWithError("no scene or no OpenGL context");
        return;
    }
    state.SetLabel(std::string(kPulseCaseNames[which]) + (pulse ? ", pulse frame" : ", full frame"));
    sDEObject* document = which == kThousandPoint ? s.document : e->document;
    DEBoxHierarchy* root = which == kThousandPoint ? thousandRoot : e->root;
    sDEObject* animated = which == kExamplePoint ? e->c : which == kExamplePlane ? e->plane : s.objects[kPoints][0];
    if (which == kThousandPoint) show(s, kAll);
    DESetObjectStateBits(animated, DE_STATE_HIGHLIGHTED | DE_STATE_NO_DISPLAY, DE_STATE_HIGHLIGHTED);
    // As the rendering area draws them: a full frame notes where each object
    // draws, a pulse frame walks only the objects that reach its rectangle.
    DEGlrenderDocumentWorkspaceInfo info = wholeWorkspace(root);
    info.flags = DE_RENDER_NOTE_FOOTPRINTS;
    for (int i = 0; i < 2; ++i) drawWorkspace(document, info);
    if (pulse) {
        info.flags = DE_RENDER_ANIMATED_BOUNDS;
        DEProcessMessage(document, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &info);
        info.flags = DE_RENDER_KEPT_FOOTPRINTS;
        for (int i = 0; i < 2; ++i) drawWorkspace(document, info);
    }
    glFinish();
    for (auto _ : state) {
        if (drawWorkspace(document, info) != 0) {
            state.SkipWithError("the workspace did not draw");
            break;
        }
        glFinish();
    }
    state.counters["area"] = static_cast<double>(info.clipWidth) * info.clipHeight / (kWidth * kHeight);
    DESetObjectStateBits(animated, DE_STATE_HIGHLIGHTED | DE_STATE_NO_DISPLAY,
                         animated == e->plane ? DE_STATE_NO_DISPLAY : 0);
}

BENCHMARK(BM_FullFrame)->DenseRange(kAll, kPlanes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordedFrame)->DenseRange(kAll, kPlanes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickPass)->DenseRange(kAll, kPlanes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PulseAgainstFullFrame)
    ->ArgsProduct({{kExamplePoint, kThousandPoint, kExamplePlane}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
