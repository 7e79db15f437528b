// The 3D view pass: render order, the three passes and the state bits they
// ignore, the two lights, and the geometry module's objects read back from a
// framebuffer at their projected places, also through the workspace walk.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxgeometry3/DEConstructions3.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEGraphicDevice.h>
#include <ovxinterface/DELights.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "BaseObjects.h"
#include "DEGraphicDeviceToGL.h"
#include "FigureBuilders.h"
#include "GLContext.h"
#include "InterfaceFixture.h"
#include "RenderPasses.h"
#include "SharedGLData.h"
#include "View3Scene.h"

namespace rendergview3_test {

namespace {

using ovxtest::GLTestContext;
using v3test::diagonal;
using v3test::identity;
using v3test::Matrix;
using v3test::rotation;

// The views' background: dark, since lit faces facing the viewer come out
// nearly white.
constexpr unsigned char kBackground[3] = {32, 48, 64};

bool isBackground(const std::vector<unsigned char>& p) {
    return p[0] == kBackground[0] && p[1] == kBackground[1] && p[2] == kBackground[2];
}

constexpr int kWidth = 200;
constexpr int kHeight = 160;

// A graphic object that logs what each render_graphic3 hands it.
constexpr int kRecorderClass = 9310;
struct Drawn {
    sDEObject* object;
    unsigned stateBits;
    int acceptedKinds;
    int styleModifier;
};
std::vector<Drawn>& drawn() {
    static std::vector<Drawn> log;
    return log;
}
DEMessageProc& gobjectProc() {
    static DEMessageProc proc = nullptr;
    return proc;
}
int recorderProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_RENDER_GRAPHIC3) {
        auto* device = static_cast<DEGraphicDevice*>(argument);
        drawn().push_back({object, device->stateBits, device->mkDevice.acceptedKinds,
                           device->graphicAttributes.styleModifier});
        return 1;
    }
    return gobjectProc()(object, message, argument);
}

// A parallel lens: depths from -30 to 30.
Matrix parallelLens() {
    return diagonal(1, 1, -1.0 / 30);
}

class RenderGView3Test : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        ASSERT_TRUE(v3test::registerStandIns());
        gobjectProc() = DEGetClassMessageProc(DE_ID_GOBJECT);
        ASSERT_GT(DERegisterClass(kRecorderClass, DE_ID_GOBJECT, 0, &recorderProc), 0);
        drawn().clear();
        ASSERT_TRUE(context.makeCurrent());
        ASSERT_TRUE(context.makeFramebuffer(kWidth, kHeight));
        document = makeDocument();
        ASSERT_NE(document, nullptr);
        scene = v3test::makeView3(document, 10, 8, identity(), parallelLens());
        showLayer(scene.view, 1);
        v3test::setOne(scene.view, DE_ID_BACKGROUND_COLOR,
                       ovxtest::makeColor(document, kBackground[0], kBackground[1], kBackground[2]));
    }
    void TearDown() override {
        if (document != nullptr) DEDestroyObject(document);
        document = nullptr;
        iftest::InterfaceTest::TearDown();
    }

    void showLayer(sDEObject* view, int layer) {
        sDEObject* layerObject = ovxtest::makeInt(document, layer);
        v3test::setOne(view, DE_ID_LAYERS, layerObject);
    }

    // What the workspace walk sets up for a view filling the framebuffer.
    int render(int flags = 0, sDEObject* view = nullptr) {
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glScaled(2.0 / 10, 2.0 / 8, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        DEGlrenderViewInfo rv{nullptr, 1.0, nullptr, flags};
        glPushMatrix();
        const int answer = DEProcessMessage(view != nullptr ? view : scene.view, DE_ID_GLRENDER_VIEW, &rv);
        glPopMatrix();
        return answer;
    }

    // The pixel at view coordinates (x, y), view 10 x 8 over the framebuffer.
    std::vector<unsigned char> at(double x, double y) {
        const int px = static_cast<int>(std::lround((x / 10 + 0.5) * kWidth));
        const int py = static_cast<int>(std::lround((y / 8 + 0.5) * kHeight));
        return context.pixel(px, py);
    }

    // Something other than the background within a pixel of (x, y).
    bool drawnAround(double x, double y) {
        for (double dx : {-0.05, 0.0, 0.05})
            for (double dy : {-0.05, 0.0, 0.05})
                if (!isBackground(at(x + dx, y + dy))) return true;
        return false;
    }

    sDEObject* recorder(int id = 0) {
        sDEObject* object = DECreateObject(kRecorderClass, document, nullptr);
        if (id != 0) DEAssignSpecificID(object, id);
        return object;
    }

    GLTestContext context;
    sDEObject* document = nullptr;
    v3test::View3 scene;
};

// The channel that stands out: 0 red, 1 green, 2 blue.
int dominant(const std::vector<unsigned char>& p) {
    int best = 0;
    for (int i = 1; i < 3; ++i)
        if (p[i] > p[best]) best = i;
    return best;
}

TEST_F(RenderGView3Test, RenderOrderAndWhatAViewDraws) {
    sDEObject* a = recorder(5);
    sDEObject* b = recorder();
    sDEObject* c = recorder(-3);
    sDEObject* d = recorder();
    sDEObject* hidden = recorder(7);
    DESetObjectStateBits(hidden, DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY);
    sDEObject* flashed = recorder(8);
    DESetObjectStateBits(flashed, DE_STATE_NO_DISPLAY | DE_STATE_HIGHLIGHTED,
                         DE_STATE_NO_DISPLAY | DE_STATE_HIGHLIGHTED);
    DECreateObject(DE_ID_GSTYLE, document, nullptr);
    ovxtest::makeInt(document, 3);

    // Labels meant for another view stay out; labels for this one or for
    // every view are drawn.
    v3test::View3 other = v3test::makeView3(document, 10, 8, identity(), parallelLens());
    sDEObject* labels[3];
    for (int i = 0; i < 3; ++i) {
        labels[i] = DECreateObject(DE_ID_GLABEL, document, nullptr);
        DEAssignSpecificID(labels[i], 20 + i);
        sDEObject* relation =
            v3test::makeController(v3test::kCrystalBall, DE_ID_PROJECTION, document, labels[i]);
        if (i < 2) v3test::setOne(relation, DE_ID_IN_VIEW, i == 0 ? scene.view : other.view);
    }

    sDEObject* zeros[2] = {b, d};
    if (std::greater<sDEObject*>()(d, b)) std::swap(zeros[0], zeros[1]);
    const std::vector<sDEObject*> expected = {zeros[0], zeros[1], c, a, flashed, labels[0], labels[2]};
    EXPECT_EQ(de::collectRenderableObjects(scene.view), expected);
    EXPECT_TRUE(de::collectRenderableObjects(nullptr).empty());
}

TEST_F(RenderGView3Test, ThreePassesAndTheStateBitsTheyIgnore) {
    sDEObject* object = recorder();
    const unsigned shown = DE_STATE_SELECTED | DE_STATE_HIGHLIGHTED | DE_STATE_LOCKED | DE_STATE_CONST_INPUT;
    DESetObjectStateBits(object, shown, shown);
    ASSERT_EQ(render(), 0);
    ASSERT_EQ(drawn().size(), 3u);
    // Surfaces, then hidden parts (points and curves), then visible points and curves.
    EXPECT_EQ(drawn()[0].acceptedKinds, 4);
    EXPECT_EQ(drawn()[1].acceptedKinds, 3);
    EXPECT_EQ(drawn()[2].acceptedKinds, 3);
    EXPECT_EQ(drawn()[0].styleModifier, 0);
    EXPECT_EQ(drawn()[1].styleModifier, 2);
    EXPECT_EQ(drawn()[2].styleModifier, 0);
    EXPECT_EQ(drawn()[0].stateBits & shown, shown);

    const struct {
        int flags;
        bool showLocked;
        unsigned seen;
    } rows[] = {
        {0, true, shown},
        {0, false, shown & ~DE_STATE_LOCKED},  // no padlocks in this view
        {0x80, true, shown & ~DE_STATE_LOCKED},
        {0x20, true, shown & ~DE_STATE_HIGHLIGHTED},
        {0x40, true, DE_STATE_HIGHLIGHTED | DE_STATE_LOCKED},
    };
    for (const auto& row : rows) {
        DEViewValuesInfo values{};
        DEProcessMessage(scene.view, DE_ID_GET_VIEW_VALUES, &values);
        values.show_locked = row.showLocked;
        DEProcessMessage(scene.view, DE_ID_SET_VIEW_VALUES, &values);
        drawn().clear();
        ASSERT_EQ(render(row.flags), 0);
        ASSERT_FALSE(drawn().empty());
        EXPECT_EQ(drawn()[2].stateBits & shown, row.seen) << row.flags << " " << row.showLocked;
    }
}

TEST_F(RenderGView3Test, AViewMissingATransformDrawsNothing) {
    recorder();
    DEClearAttribute(scene.view, DE_ID_SURFACE_CLIPPING);
    EXPECT_EQ(render(), -1);
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(DEProcessMessage(scene.view, DE_ID_GLRENDER_VIEW, nullptr), -1);
    EXPECT_FALSE(de::renderGView3(nullptr, nullptr));
}

TEST_F(RenderGView3Test, DefaultLightsOrTheDocumentsOwn) {
    // A projection turning the figure a quarter about x.
    Matrix turn{};
    turn.m[0] = 1;
    turn.m[6] = 1;   // y goes to z
    turn.m[9] = -1;  // z goes to -y
    turn.m[15] = 1;
    DEProcessMessage(scene.projection, DE_ID_SET_TRANSFO3_DOUBLE_VALUE, turn.m);
    ASSERT_EQ(render(), 0);
    GLfloat v[4];
    glGetLightfv(GL_LIGHT1, GL_POSITION, v);
    EXPECT_EQ(std::vector<GLfloat>(v, v + 4), (std::vector<GLfloat>{0, 0, 1, 0}));
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, v);
    EXPECT_EQ(std::vector<GLfloat>(v, v + 4), (std::vector<GLfloat>{0.5f, 0.5f, 0.5f, 1}));
    glGetLightfv(GL_LIGHT1, GL_SPECULAR, v);
    EXPECT_EQ(v[0], 0.7f);
    // The main light turns with the figure.
    glGetLightfv(GL_LIGHT0, GL_POSITION, v);
    EXPECT_NEAR(v[1], -1, 1e-6);
    EXPECT_NEAR(v[2], 0, 1e-6);
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, v);
    EXPECT_EQ(v[0], 0.3f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0) && glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_FOG));

    // Lights named in the document replace them.
    sDEObject* frontal =
        ovxtest::named(DECreateObject(DE_ID_LIGHT, document, nullptr), u"default_frontal_light");
    const DELightValueInfo mine{{1, 0, 0, 0}, {0.1f, 0.1f, 0.1f, 1}, {0.9f, 0.8f, 0.7f, 1}, {0, 0, 0, 1}};
    DEProcessMessage(frontal, DE_ID_SET_LIGHT_VALUE, const_cast<DELightValueInfo*>(&mine));
    ASSERT_EQ(render(), 0);
    glGetLightfv(GL_LIGHT1, GL_POSITION, v);
    EXPECT_EQ(v[0], 1);
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, v);
    EXPECT_EQ(std::vector<GLfloat>(v, v + 4), (std::vector<GLfloat>{0.9f, 0.8f, 0.7f, 1}));
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, v);
    EXPECT_EQ(v[0], 0.3f);
}

// The geometry module's objects in a document: free points, the line
// through two of them, a segment and a plane.
struct Figure {
    sDEObject* points[3];
    sDEObject* line;
    sDEObject* segment;
    sDEObject* plane;
};

int parseValue(sDEObject* object, const DEWChar* text) {
    sDETreeRep* node = DECreateTreeRep(DE_ID_VALUE, text);
    const int answer = DEProcessMessage(object, DE_ID_PARSE_VALUE_ELEMENT, node);
    DEDestroyTreeRep(node);
    return answer;
}

Figure makeFigure(sDEObject* document) {
    Figure f{};
    const double places[3][4] = {{2, 1, 0, 1}, {-3, -2, 0, 1}, {3, -2, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        f.points[i] = DECreateObject(DE_ID_POINT3, document, nullptr);
        sDEObject* free =
            DECreateObject(DE_ID_FREE_POINT_IN_SPACE3, document, const_cast<double*>(places[i]));
        DESetAttribute(free, DE_ID_OUT_POINT, 1, &f.points[i]);
        DEProcessMessage(free, DE_ID_OPERATE, nullptr);
    }
    sDEObject* through = DECreateObject(DE_ID_LINE_BY_TWO_POINTS3, document, nullptr);
    DESetAttribute(through, DE_ID_IN_POINTS, 2, &f.points[1]);
    f.line = DECreateObject(DE_ID_LINE3, document, nullptr);
    DESetAttribute(through, DE_ID_OUT_LINE, 1, &f.line);
    DEProcessMessage(through, DE_ID_OPERATE, nullptr);
    f.segment = DECreateObject(DE_ID_SUBLINE3, document, nullptr);
    parseValue(f.segment, u"(-4,3,0,1)(-1,3,0,1)");
    f.plane = DECreateObject(DE_ID_PLANE3, document, nullptr);
    parseValue(f.plane, u"(0,0,1,0)");
    DEAssignIDToMembers(document);
    DEProcessTasks(0);
    return f;
}

// Surfaces only inside a small box around (3.5, 2.5).
void clipSurfacesToSmallBox(sDEObject* transform) {
    Matrix box = diagonal(1, 1, 1);
    box.m[12] = -3.5;
    box.m[13] = -2.5;
    DEProcessMessage(transform, DE_ID_SET_TRANSFO3_DOUBLE_VALUE, box.m);
}

TEST_F(RenderGView3Test, GeometryObjectsAppearAtTheirProjectedPlaces) {
    Figure f = makeFigure(document);
    for (sDEObject* object : {f.points[0], f.line, f.segment, f.plane})
        ASSERT_EQ(DECheckObjectStateBits(object, DE_STATE_DEFINED, DE_STATE_DEFINED), 1);
    clipSurfacesToSmallBox(scene.surfaceClipping);
    ASSERT_EQ(render(), 0);
    EXPECT_TRUE(isBackground(at(-4.5, 0.5)));
    // The free point (2, 1, 0): red.
    const auto point = at(2, 1);
    EXPECT_FALSE(isBackground(point));
    EXPECT_EQ(dominant(point), 0);
    // The line y = -2 across the view, beyond its two points.
    for (double x : {-4.5, 0.0, 4.5}) EXPECT_FALSE(isBackground(at(x, -2))) << x;
    EXPECT_TRUE(isBackground(at(0, -1)));
    // The segment from x = -4 to -1 at y = 3, and nothing beyond its end.
    EXPECT_FALSE(isBackground(at(-2.5, 3)));
    EXPECT_TRUE(isBackground(at(0.5, 3)));
    // The plane z = 0 inside its clipping box from (2.5, 1.5) to (4.5, 3.5):
    // its border (a surface style is needed for the faces).
    EXPECT_TRUE(drawnAround(2.5, 2.5));
    EXPECT_TRUE(drawnAround(4.5, 2.5));
    EXPECT_TRUE(isBackground(at(1, 2.5)));
    EXPECT_TRUE(isBackground(at(3.5, 3.8)));
}

TEST_F(RenderGView3Test, ASegmentBehindAFilledPlaneShowsThroughItAndOneInFrontCoversIt) {
    // The plane z = 0 filled over the whole view, a segment at y = 3 on
    // either side of it; the plane's colour where the segment is not.
    sDEObject* plane = DECreateObject(DE_ID_PLANE3, document, nullptr);
    parseValue(plane, u"(0,0,1,0)");
    sDEObject* filled = ovxtest::makeInt(document, 1);
    DESetAttribute(plane, DE_ID_SURFACE_STYLE, 1, &filled);
    sDEObject* segments[2];
    const DEWChar* values[2] = {u"(-4,3,2,1)(-1,3,2,1)", u"(-4,3,-2,1)(-1,3,-2,1)"};
    for (int i = 0; i < 2; ++i) {
        segments[i] = DECreateObject(DE_ID_SUBLINE3, document, nullptr);
        parseValue(segments[i], values[i]);
    }
    DEAssignIDToMembers(document);
    DEProcessTasks(0);
    auto seen = [&](int shown) {
        for (int i = 0; i < 2; ++i)
            DESetObjectStateBits(segments[i], DE_STATE_NO_DISPLAY, i == shown ? 0 : DE_STATE_NO_DISPLAY);
        EXPECT_EQ(render(), 0);
        return at(-2.5, 3);
    };
    const std::vector<unsigned char> planeAlone = seen(-1);
    EXPECT_FALSE(isBackground(planeAlone));
    const std::vector<unsigned char> front = seen(0);
    const std::vector<unsigned char> back = seen(1);
    // One segment covers the plane, the other shows through it, tinted:
    // neither is the plane's colour, nor are they alike.
    EXPECT_NE(front, planeAlone);
    EXPECT_NE(back, planeAlone);
    EXPECT_NE(front, back);
}

// A cone is lit as the other surfaces are: with the figure tilted, the
// parts of its side turned towards the light and away from it come out in
// different shades, seen from outside as well as into its open base.
TEST_F(RenderGView3Test, AConeIsLitLikeTheOtherSurfacesOutsideAndInside) {
    for (sDEObject* clipping : {scene.clipping, scene.surfaceClipping})
        DEProcessMessage(clipping, DE_ID_SET_TRANSFO3_DOUBLE_VALUE, diagonal(0.2, 0.2, 0.2).m);
    // The figure turned by 50 degrees about x: the cone's axis (z) leans
    // towards the viewer.
    DEProcessMessage(scene.projection, DE_ID_SET_TRANSFO3_DOUBLE_VALUE, rotation(0, 0.87).m);
    sDEObject* base = DECreateObject(DE_ID_CONIC3, document, nullptr);
    {
        sDEObject* relation = DECreateObject(DE_ID_CIRCLE_BY_THREE_POINTS3, document, nullptr);
        sDEObject* on[3] = {iftest::freePoint(document, 2, 0, 0), iftest::freePoint(document, -2, 0, 0),
                            iftest::freePoint(document, 0, 2, 0)};
        DESetAttribute(relation, DE_ID_IN_POINTS, 3, on);
        DESetAttribute(relation, DE_ID_OUT_CONIC, 1, &base);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        ASSERT_GE(DEProcessMessage(relation, DE_ID_OPERATE, nullptr), 0);
    }
    for (const double apexHeight : {2.5, -2.5}) {
        SCOPED_TRACE(apexHeight);
        sDEObject* apex = iftest::freePoint(document, 0, 0, apexHeight);
        sDEObject* relation = DECreateObject(DE_ID_CONE_BY_CONIC_AND_POINT3, document, nullptr);
        sDEObject* cone = DECreateObject(DE_ID_QUADRIC3, document, nullptr);
        DESetAttribute(relation, DE_ID_IN_POINT, 1, &apex);
        DESetAttribute(relation, DE_ID_IN_CONIC, 1, &base);
        DESetAttribute(relation, DE_ID_OUT_QUADRIC, 1, &cone);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        ASSERT_GE(DEProcessMessage(relation, DE_ID_OPERATE, nullptr), 0);
        ASSERT_EQ(DECheckObjectStateBits(cone, DE_STATE_DEFINED, DE_STATE_DEFINED), 1);
        v3test::setOne(cone, DE_ID_SURFACE_STYLE, ovxtest::makeInt(document, 1));
        DEAssignIDToMembers(document);
        DEProcessTasks(0);
        ASSERT_EQ(render(), 0);
        // Brightness along the cone's image, left to right through its middle.
        int darkest = 3 * 255, brightest = 0, seen = 0;
        for (double x = -1.8; x <= 1.8; x += 0.2) {
            const std::vector<unsigned char> p = at(x, 0.3 * (apexHeight > 0 ? 1 : -1));
            if (isBackground(p)) continue;
            ++seen;
            darkest = std::min(darkest, p[0] + p[1] + p[2]);
            brightest = std::max(brightest, p[0] + p[1] + p[2]);
        }
        EXPECT_GT(seen, 10);
        EXPECT_GT(brightest - darkest, 60) << darkest << " to " << brightest;
        DEDestroyObject(relation);
        DEDestroyObject(cone);
    }
}

// A document on a page of 16 x 12 cm laid out at 10 pixels a centimetre,
// its view at (3, 2) on the page; px and py give the window pixel (y
// downwards) of view coordinates.
class WorkspaceOfOneView : public RenderGView3Test {
protected:
    void SetUp() override {
        RenderGView3Test::SetUp();
        figure = makeFigure(document);
        clipSurfacesToSmallBox(scene.surfaceClipping);
        ASSERT_TRUE(v3test::placeOnPage(document, scene.view, kWidth, kHeight, layout, viewBox, bx, by));
    }
    void TearDown() override {
        if (layout.root != nullptr) DEDestroyBoxHierarchy(layout.root);
        RenderGView3Test::TearDown();
    }
    int px(double x) const { return static_cast<int>(std::lround(bx + (x / 10 + 0.5) * viewBox->width)); }
    int py(double y) const { return static_cast<int>(std::lround(by + (0.5 - y / 8) * viewBox->height)); }
    std::vector<unsigned char> pixel(double x, double y) { return context.pixel(px(x), kHeight - 1 - py(y)); }

    DEGlrenderDocumentWorkspaceInfo workspace(DEPickList* picks, int x, int y, int w, int h) const {
        return DEGlrenderDocumentWorkspaceInfo{layout.root, 1.0, 0, 0, 0, 0, x, y, w, h, kHeight, picks, 0};
    }

    Figure figure{};
    DEDocumentWorkspaceLayoutInfo layout{};
    DEBoxHierarchy* viewBox = nullptr;
    double bx = 0;
    double by = 0;
};

TEST_F(WorkspaceOfOneView, ADocumentDrawnByTheWorkspaceWalkShowsItsFigure) {
    DEGlrenderDocumentWorkspaceInfo info = workspace(nullptr, 0, 0, kWidth, kHeight);
    ASSERT_EQ(DEProcessMessage(document, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &info), 0);
    EXPECT_EQ(dominant(pixel(2, 1)), 0);
    EXPECT_FALSE(isBackground(pixel(2, 1)));
    EXPECT_FALSE(isBackground(pixel(0, -2)));
    EXPECT_TRUE(isBackground(pixel(0, 0.5)));
}

TEST_F(WorkspaceOfOneView, APickOverAPointGivesThePointFirst) {
    DEPickInfo items[16];
    DEPickList picks{};
    picks.capacity = 16;
    picks.items = items;
    picks.pickX = px(2);
    picks.pickY = py(1);
    DEGlrenderDocumentWorkspaceInfo info = workspace(&picks, picks.pickX - 2, picks.pickY - 2, 5, 5);
    ASSERT_EQ(DEProcessMessage(document, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &info), 0);
    ASSERT_GE(picks.count, 1);
    EXPECT_EQ(items[0].kind, 1);
    EXPECT_EQ(items[0].object, figure.points[0]);
    EXPECT_TRUE(picks.hasRay);
}

// A pulse frame: the frame kept from one phase of the clock, redrawn with
// the walk clipped to the rectangle that the measuring walk gives, shows
// what a full frame at the next phase shows, whichever way the pulse goes
// (growing or shrinking) and whatever lies in front of, behind or at the
// same depth as the animated objects.
class PulseFrames : public WorkspaceOfOneView {
protected:
    void SetUp() override {
        WorkspaceOfOneView::SetUp();
        // The figure turned about the line of sight, as a view's projection
        // turns it.
        DEProcessMessage(scene.projection, DE_ID_SET_TRANSFO3_DOUBLE_VALUE, rotation(2, 0.6).m);
    }
    void TearDown() override {
        de::renderClock() = [] { return DEGetTimeInMS(); };
        WorkspaceOfOneView::TearDown();
    }
    static double& clockTime() {
        static double t = 0;
        return t;
    }
    std::vector<unsigned char> frame() const {
        std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }
    // Clears (inside the clip) and walks the workspace at the clock's time t.
    void draw(double t, DEGlrenderDocumentWorkspaceInfo info) {
        clockTime() = t;
        de::renderClock() = [] { return clockTime(); };
        glScissor(info.clipX, kHeight - info.clipY - info.clipHeight, info.clipWidth, info.clipHeight);
        glEnable(GL_SCISSOR_TEST);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        ASSERT_EQ(DEProcessMessage(document, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &info), 0);
    }
    // The rectangle the animated objects can cover.
    DEGlrenderDocumentWorkspaceInfo measured() {
        DEGlrenderDocumentWorkspaceInfo info = workspace(nullptr, 0, 0, kWidth, kHeight);
        info.flags = DE_RENDER_ANIMATED_BOUNDS;
        EXPECT_EQ(DEProcessMessage(document, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &info), 0);
        info.flags = 0;
        return info;
    }
    // Pixels where a pulse frame from `from` to `to` differs from a full
    // frame at `to`; the measured rectangle's area in *area. The full frame
    // notes where each object draws and the pulse frame walks by that, as
    // the rendering area draws them; *skipped counts the objects whose
    // footprint keeps them out of the pulse frame.
    long pulseAgainstFull(double from, double to, long* area, int* skipped = nullptr) {
        DEGlrenderDocumentWorkspaceInfo noting = workspace(nullptr, 0, 0, kWidth, kHeight);
        noting.flags = DE_RENDER_NOTE_FOOTPRINTS;
        draw(from, noting);
        DEGlrenderDocumentWorkspaceInfo clip = measured();
        *area = static_cast<long>(clip.clipWidth) * clip.clipHeight;
        if (skipped != nullptr) *skipped = footprintsOutside(clip);
        clip.flags = DE_RENDER_KEPT_FOOTPRINTS;
        draw(to, clip);
        const std::vector<unsigned char> pulse = frame();
        draw(to, workspace(nullptr, 0, 0, kWidth, kHeight));
        const std::vector<unsigned char> full = frame();
        // A part of a long tube drawn in the small viewport may shade a
        // channel one level apart (the interpolation rounds there anew).
        const auto close = [](unsigned char a, unsigned char b) { return std::abs(a - b) <= 2; };
        long differing = 0;
        for (size_t i = 0; i < full.size(); i += 4)
            if (!std::equal(full.begin() + i, full.begin() + i + 3, pulse.begin() + i, close)) ++differing;
        return differing;
    }
    // The objects of the view whose noted footprint does not reach the
    // clip rectangle, in the viewport the walk gives the view there.
    int footprintsOutside(const DEGlrenderDocumentWorkspaceInfo& clip) {
        // The context's set, made by the walks already.
        de::SharedGLData* shared = de::acquireSharedGLData(de::sharedGLDataCache());
        if (shared == nullptr) return 0;
        const auto found = shared->footprints.find(scene.view);
        int outside = 0;
        if (found != shared->footprints.end()) {
            const int left = std::max(clip.clipX, viewBox->x), top = std::max(clip.clipY, viewBox->y);
            const int right = std::min(clip.clipX + clip.clipWidth, viewBox->x + viewBox->width);
            const int bottom = std::min(clip.clipY + clip.clipHeight, viewBox->y + viewBox->height);
            const int viewport[4] = {left, kHeight - bottom, right - left, bottom - top};
            for (const auto& entry : found->second) outside += entry.second.reaches(viewport) ? 0 : 1;
        }
        return outside;
    }
    sDEObject* segment(const DEWChar* value) {
        sDEObject* s = DECreateObject(DE_ID_SUBLINE3, document, nullptr);
        parseValue(s, value);
        DEAssignIDToMembers(document);
        DEProcessTasks(0);
        return s;
    }
};

TEST_F(PulseFrames, APulseFrameShowsWhatAFullFrameShows) {
    sDEObject* filled = ovxtest::makeInt(document, 1);
    DESetAttribute(figure.plane, DE_ID_SURFACE_STYLE, 1, &filled);
    // Points large enough that a pulse moves many pixels.
    sDEObject* size = ovxtest::makeReal(document, 1.0);
    sDEObject* base = ovxtest::makeReal(document, 0.6);
    for (sDEObject* point : figure.points) {
        DESetAttribute(point, DE_ID_POINT_SIZE, 1, &size);
        DESetAttribute(point, DE_ID_BASE_POINT_SIZE, 1, &base);
        DEProcessMessage(point, DE_ID_OPERATE, nullptr);
    }
    // In front of point 0, behind the plane, and on the figure's segment.
    segment(u"(1,1,5,1)(3,1,5,1)");
    segment(u"(2.6,2.5,-1,1)(4.4,2.5,-1,1)");
    sDEObject* twin = segment(u"(-4,3,0,1)(-1,3,0,1)");
    // Long segments across the whole view, one through the middle and one
    // passing by the corner of a point's rectangle.
    segment(u"(-9,-7,0,1)(9,7,0,1)");
    segment(u"(-9,6,0,1)(9,-4,0,1)");
    const struct {
        const char* what;
        sDEObject* object;
        unsigned bit;
        bool small;     // the rectangle is at most a tenth of the frame
        int style = 0;  // a point's glyph, when not the default box
    } cases[] = {
        {"a hovered point under a segment", figure.points[0], DE_STATE_HIGHLIGHTED, true},
        {"a hovered sphere point", figure.points[0], DE_STATE_HIGHLIGHTED, true, 1},
        {"a hovered octahedron point", figure.points[0], DE_STATE_HIGHLIGHTED, true, 3},
        {"a selected point", figure.points[1], DE_STATE_SELECTED, true},
        {"a construction's input point", figure.points[2], DE_STATE_CONST_INPUT, true},
        {"a hovered plane with a segment behind it", figure.plane, DE_STATE_HIGHLIGHTED, false},
        {"a hovered segment on another", twin, DE_STATE_HIGHLIGHTED, false},
        {"a hovered line", figure.line, DE_STATE_HIGHLIGHTED, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.style != 0) {
            sDEObject* style = ovxtest::makeInt(document, c.style);
            DESetAttribute(c.object, DE_ID_POINT_STYLE, 1, &style);
            DEProcessMessage(c.object, DE_ID_OPERATE, nullptr);
            // Unturned, where the sphere and the octahedron reach past the
            // box's faces on the screen.
            DEProcessMessage(scene.projection, DE_ID_SET_TRANSFO3_DOUBLE_VALUE, rotation(2, 0).m);
        }
        DESetObjectStateBits(c.object, c.bit, c.bit);
        // The highlight grows from 0 to 250 ms and shrinks back to 500; the
        // selection's pulse is four times slower.
        for (const auto& [from, to] : {std::pair{0.0, 250.0}, std::pair{250.0, 500.0}, std::pair{1000.0, 2000.0}}) {
            long area = 0;
            int skipped = 0;
            EXPECT_EQ(pulseAgainstFull(from, to, &area, &skipped), 0) << from << " to " << to;
            EXPECT_GT(area, 0);
            if (c.small) {
                EXPECT_LE(area, kWidth * kHeight / 10);
                // Objects away from a point's rectangle are left out.
                EXPECT_GE(skipped, 1);
            }
        }
        DESetObjectStateBits(c.object, c.bit, 0);
        DEProcessMessage(scene.projection, DE_ID_SET_TRANSFO3_DOUBLE_VALUE, rotation(2, 0.6).m);
    }
    // Nothing animated: nothing to redraw.
    EXPECT_EQ(measured().clipWidth * measured().clipHeight, 0);
}

}  // namespace

}  // namespace rendergview3_test
