// The render passes of the workspace: the per-object step of the view
// passes (filters, state, layers, stippling, names in a pick pass), and the
// walk over pages, views and size handles drawn into a framebuffer.
#include "RenderPasses.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <ovxbase/DEGraphicObject.h>
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxinterface/DEGraphicDevice.h>
#include <ovxinterface/DEPicking.h>
#include <ovxinterface/DEViews.h>

#include <map>
#include <memory>
#include <vector>

#include "BaseObjects.h"
#include "GLContext.h"
#include "InterfaceFixture.h"

namespace renderpasses_test {

namespace {

using ovxtest::GLTestContext;

// What a drawn object saw when it was sent render_graphic3.
struct Drawing {
    sDEObject* object;
    unsigned stateBits;
    int styleModifier;
    int layer;
    bool stippled;
};

struct DrawLog {
    std::vector<Drawing> drawings;
    std::map<sDEObject*, int> layers;   // attribute layer answered, default 0
    std::map<sDEObject*, int> gstates;  // attribute gstate answered, default 0
};

DrawLog& drawLog() {
    static DrawLog log;
    return log;
}

// A drawn class on base (gobject or glabel) that answers its layer and
// gstate from the log and records each drawing; it draws a point at the
// origin so that a selection pass sees it.
template <int Base>
struct RecordingClass {
    static int& id() {
        static int value = 0;
        return value;
    }
    static int proc(sDEObject* object, int message, void* argument) {
        DEMessageProc base = DEGetClassMessageProc(Base);
        if (object == nullptr) return base(object, message, argument);
        if (message == DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES) {
            auto* values = static_cast<DEGraphicAttributesValuesInfo*>(argument);
            const int modifier = values->styleModifier;
            base(object, message, argument);
            values->styleModifier = modifier;
            values->layers = drawLog().layers.count(object) ? drawLog().layers[object] : 0;
            values->gstate = drawLog().gstates.count(object) ? drawLog().gstates[object] : 0;
            return 1;
        }
        if (message == DE_ID_RENDER_GRAPHIC3) {
            auto* device = static_cast<DEGraphicDevice*>(argument);
            drawLog().drawings.push_back({object, device->stateBits, device->graphicAttributes.styleModifier,
                                          device->graphicAttributes.layers,
                                          glIsEnabled(GL_POLYGON_STIPPLE) == GL_TRUE});
            glBegin(GL_POINTS);
            glVertex3d(0, 0, 0);
            glEnd();
            return 1;
        }
        return base(object, message, argument);
    }
    static bool registerClass(const DEWChar* name) {
        id() = DEGetStringIndex(name, 1);
        return DERegisterClass(id(), Base, 0, &proc) > 0;
    }
};
using RecordedDrawn = RecordingClass<DE_ID_GOBJECT>;
using RecordedLabel = RecordingClass<DE_ID_GLABEL>;

class GLRenderTest : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        drawLog() = DrawLog{};
        ASSERT_TRUE(RecordedDrawn::registerClass(u"recorded_drawn"));
        ASSERT_TRUE(RecordedLabel::registerClass(u"recorded_label"));
        context = std::make_unique<GLTestContext>();
        ASSERT_TRUE(context->makeCurrent());
        ASSERT_TRUE(context->makeFramebuffer(kWidth, kHeight));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        document = makeDocument();
        ASSERT_NE(document, nullptr);
    }
    void TearDown() override {
        context.reset();
        iftest::InterfaceTest::TearDown();
    }

    sDEObject* drawn(unsigned stateBits = 0, int layer = 0) {
        sDEObject* object = DECreateObject(RecordedDrawn::id(), document, nullptr);
        EXPECT_NE(object, nullptr);
        ovxtest::setDefined(object);
        if (stateBits != 0) DESetObjectStateBits(object, stateBits, stateBits);
        drawLog().layers[object] = layer;
        return object;
    }

    std::vector<sDEObject*> drawnObjects() const {
        std::vector<sDEObject*> objects;
        for (const Drawing& d : drawLog().drawings) objects.push_back(d.object);
        return objects;
    }

    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;
    std::unique_ptr<GLTestContext> context;
    sDEObject* document = nullptr;
};

// The per-object step ----------------------------------------------------

class RenderObjectStep : public GLRenderTest {
protected:
    void SetUp() override {
        GLRenderTest::SetUp();
        device.nblayers = 2;
        device.visibleLayers = visibleLayers;
    }
    void run(const std::vector<sDEObject*>& objects, bool picking = false, int styleModifier = 0,
             unsigned ignored = 0) {
        de::initRenderVisitor(&visitor, DE_ID_RENDER_GRAPHIC3, &device, picking);
        visitor.styleModifier = styleModifier;
        visitor.ignoredStateBits = ignored;
        for (sDEObject* object : objects) visitor.callback(visitor.user, object);
    }

    const int visibleLayers[2] = {1, 2};
    DEGraphicDevice device{};
    DERenderVisitor visitor{};
};

TEST_F(RenderObjectStep, VisitorStartsEmptyAndCallsTheStep) {
    visitor.pickedObjects.push_back(document);
    visitor.styleModifier = 2;
    visitor.ignoredStateBits = 0xFF;
    de::initRenderVisitor(&visitor, DE_ID_RENDER_GRAPHIC3, &device, true);
    EXPECT_EQ(visitor.user, &visitor);
    EXPECT_EQ(visitor.messageId, DE_ID_RENDER_GRAPHIC3);
    EXPECT_EQ(visitor.mDevice, &device);
    EXPECT_TRUE(visitor.picking);
    EXPECT_TRUE(visitor.pickedObjects.empty());
    EXPECT_EQ(visitor.styleModifier, 0);
    EXPECT_EQ(visitor.ignoredStateBits, 0u);
    // Handed to an enumeration, the visitor draws every member.
    sDEObject* a = drawn();
    sDEObject* b = drawn();
    de::initRenderVisitor(&visitor, DE_ID_RENDER_GRAPHIC3, &device, false);
    DEObjectEnumerator* enumerator = reinterpret_cast<DEObjectEnumerator*>(&visitor);
    DEGetMembersMatchingClass(document, RecordedDrawn::id(), enumerator);
    EXPECT_EQ(drawLog().drawings.size(), 2u);
    (void)a;
    (void)b;
    // Null visitor, object or device: nothing happens.
    de::renderObjectCallback(nullptr, a);
    de::renderObjectCallback(&visitor, nullptr);
    visitor.mDevice = nullptr;
    de::renderObjectCallback(&visitor, a);
    EXPECT_EQ(drawLog().drawings.size(), 2u);
}

TEST_F(RenderObjectStep, StateLayersAndStipplingInADrawingPass) {
    struct Case {
        unsigned bits;
        int layer;
        bool drawn;
        int drawnLayer;
        bool stippled;
        int modifier;
        unsigned deviceBits;
    };
    const Case cases[] = {
        {0, 0, true, 1, false, 0, 0},   // no layer: the first visible one
        {0, 2, true, 2, true, 0, 0},    // an even layer is stippled
        {0, 3, false, 0, false, 0, 0},  // a hidden layer
        {DE_STATE_CONST_INPUT, 3, true, 1, false, 0, DE_STATE_CONST_INPUT},  // inputs on the first layer
        {DE_STATE_NO_DISPLAY, 1, false, 0, false, 0, 0},                     // not displayed
        {DE_STATE_NO_DISPLAY | DE_STATE_HIGHLIGHTED, 1, true, 1, false, 0,
         DE_STATE_NO_DISPLAY | DE_STATE_HIGHLIGHTED},  // shown while highlighted
        {DE_STATE_GRAYED | DE_STATE_SELECTED, 1, true, 1, false, 1, DE_STATE_SELECTED},  // grayed: modifier 1
        {DE_STATE_ACTIVE | DE_STATE_NO_PICKING, 1, true, 1, false, 0, DE_STATE_NO_PICKING},
    };
    for (const Case& c : cases) {
        drawLog().drawings.clear();
        sDEObject* object = drawn(c.bits, c.layer);
        run({object});
        SCOPED_TRACE(testing::Message() << "bits " << c.bits << " layer " << c.layer);
        ASSERT_EQ(drawLog().drawings.size(), c.drawn ? 1u : 0u);
        EXPECT_FALSE(glIsEnabled(GL_POLYGON_STIPPLE));
        if (!c.drawn) continue;
        const Drawing& d = drawLog().drawings[0];
        EXPECT_EQ(d.layer, c.drawnLayer);
        EXPECT_EQ(d.stippled, c.stippled);
        EXPECT_EQ(d.styleModifier, c.modifier);
        EXPECT_EQ(d.stateBits, c.deviceBits);
    }
}

TEST_F(RenderObjectStep, HiddenPartsAndIgnoredBits) {
    sDEObject* plain = drawn();
    sDEObject* noHidden = drawn();
    sDEObject* noHiddenHighlighted = drawn(DE_STATE_HIGHLIGHTED);
    drawLog().gstates[noHidden] = DE_GSTATE_NO_HIDDEN;
    drawLog().gstates[noHiddenHighlighted] = DE_GSTATE_NO_HIDDEN;
    run({plain, noHidden, noHiddenHighlighted}, false, 2);
    EXPECT_EQ(drawnObjects(), (std::vector<sDEObject*>{plain, noHiddenHighlighted}));
    EXPECT_EQ(drawLog().drawings[0].styleModifier, 2);

    // Ignored bits are cleared before anything looks at them: a selected,
    // locked object drawn as plain, and a highlighted hidden one not drawn.
    drawLog().drawings.clear();
    sDEObject* selected = drawn(DE_STATE_SELECTED | DE_STATE_LOCKED);
    sDEObject* hiddenHighlighted = drawn(DE_STATE_NO_DISPLAY | DE_STATE_HIGHLIGHTED);
    run({selected, hiddenHighlighted}, false, 0, DE_STATE_SELECTED | DE_STATE_LOCKED | DE_STATE_HIGHLIGHTED);
    ASSERT_EQ(drawnObjects(), (std::vector<sDEObject*>{selected}));
    EXPECT_EQ(drawLog().drawings[0].stateBits, 0u);
    EXPECT_EQ(device.padlockBitmap, nullptr);
}

TEST_F(RenderObjectStep, LabelOfASelectedNumberIsSelected) {
    sDEObject* number = ovxtest::makeReal(document, 2.5);
    sDEObject* label = DECreateObject(RecordedLabel::id(), document, nullptr);
    sDEObject* relation = DECreateObject(DE_ID_LABEL_RELATION, document, nullptr);
    ASSERT_NE(relation, nullptr);
    ASSERT_GT(DESetAttribute(relation, DE_ID_OUT_LABEL, 1, &label), 0);
    ASSERT_GT(DESetAttribute(relation, DE_ID_IN_TARGET, 1, &number), 0);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    ASSERT_EQ(de::getLabelTarget(label), number);
    DESetObjectStateBits(number, DE_STATE_SELECTED | DE_STATE_NO_PICKING,
                         DE_STATE_SELECTED | DE_STATE_NO_PICKING);
    run({label});
    ASSERT_EQ(drawLog().drawings.size(), 1u);
    // Selection comes over; the number's picking bit does not.
    EXPECT_EQ(drawLog().drawings[0].stateBits, DE_STATE_SELECTED);
    // A label of a drawn object keeps its own state.
    drawLog().drawings.clear();
    sDEObject* point = drawn(DE_STATE_SELECTED);
    ASSERT_GT(DESetAttribute(relation, DE_ID_IN_TARGET, 1, &point), 0);
    run({label});
    ASSERT_EQ(drawLog().drawings.size(), 1u);
    EXPECT_EQ(drawLog().drawings[0].stateBits, 0u);
}

TEST_F(RenderObjectStep, ReferenceDrawnAsItsTargetAndPadlockFetchedOnce) {
    sDEObject* target = drawn();
    sDEObject* ref = DECreateObject(DE_ID_REF, document, nullptr);
    ASSERT_NE(ref, nullptr);
    ASSERT_GT(DESetAttribute(ref, DE_ID_TARGET, 1, &target), 0);
    DESetObjectStateBits(ref, DE_STATE_SELECTED | DE_STATE_LOCKED, DE_STATE_SELECTED | DE_STATE_LOCKED);
    sDEObject* padlock = DECreateObject(DE_ID_REAL, application, nullptr);
    ASSERT_GT(DEAssignSpecificID(padlock, DEGetStringIndex(u"padlock_bitmap", 1)), 0);
    run({ref});
    ASSERT_EQ(drawLog().drawings.size(), 1u);
    EXPECT_EQ(drawLog().drawings[0].object, target);
    EXPECT_EQ(drawLog().drawings[0].stateBits, DE_STATE_SELECTED | DE_STATE_LOCKED);
    EXPECT_EQ(device.padlockBitmap, padlock);
    // Once per device: a set picture is kept.
    device.padlockBitmap = document;
    run({ref});
    EXPECT_EQ(device.padlockBitmap, document);
}

TEST_F(RenderObjectStep, PickPassNamesObjectsByTheirIndex) {
    sDEObject* a = drawn();
    sDEObject* unpickable = drawn(DE_STATE_NO_PICKING);
    sDEObject* hint = drawn(DE_STATE_NO_DISPLAY | DE_STATE_HIGHLIGHTED);
    sDEObject* b = drawn(0, 2);
    sDEObject* hiddenLayer = drawn(0, 5);
    GLuint hits[64] = {};
    glSelectBuffer(64, hits);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0xFFFFFFFFu);
    run({a, unpickable, hint, b, hiddenLayer}, true);
    const GLint records = glRenderMode(GL_RENDER);
    // Unpickable and undisplayed objects get no name; an object on a hidden
    // layer is named but draws nothing.
    EXPECT_EQ(visitor.pickedObjects, (std::vector<sDEObject*>{a, b, hiddenLayer}));
    EXPECT_EQ(drawnObjects(), (std::vector<sDEObject*>{a, b}));
    ASSERT_EQ(records, 2);
    std::vector<GLuint> names;
    for (GLint r = 0, at = 0; r < records; ++r) {
        EXPECT_EQ(hits[at], 1u);
        names.push_back(hits[at + 3]);
        at += 3 + static_cast<GLint>(hits[at]);
    }
    EXPECT_EQ(names, (std::vector<GLuint>{0, 1}));
}

TEST_F(RenderObjectStep, NoVisibleLayerDrawsNothing) {
    device.nblayers = 0;
    run({drawn()});
    EXPECT_TRUE(drawLog().drawings.empty());
}

// The workspace walk ------------------------------------------------------

// What a test view was asked to draw.
struct ViewCall {
    sDEObject* view;
    DEBoxHierarchy* box;
    bool picking;
    int flags;
};

struct ViewLog {
    std::vector<ViewCall> calls;
    std::map<sDEObject*, int> answers;  // glrender_view answer, default 0
    sDEObject* failingInfo = nullptr;   // answers get_view_info with -1
};

ViewLog& viewLog() {
    static ViewLog log;
    return log;
}

// A view that draws a red quad over the middle half of itself, in view
// units, and records the call.
int testViewProc(sDEObject* object, int message, void* argument) {
    DEMessageProc base = DEGetClassMessageProc(DE_ID_VIEW);
    if (object != nullptr && message == DE_ID_GET_VIEW_INFO && object == viewLog().failingInfo) return -1;
    if (object == nullptr || message != DE_ID_GLRENDER_VIEW) return base(object, message, argument);
    auto* rv = static_cast<DEGlrenderViewInfo*>(argument);
    viewLog().calls.push_back({object, rv->box, rv->picks != nullptr, rv->flags});
    DEViewValuesInfo values{};
    DEProcessMessage(object, DE_ID_GET_VIEW_VALUES, &values);
    glColor3ub(255, 0, 0);
    glRectd(-values.width / 4, -values.height / 4, values.width / 4, values.height / 4);
    return viewLog().answers.count(object) ? viewLog().answers[object] : 0;
}

struct RGB {
    int r, g, b;
    bool operator==(const RGB& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& out, const RGB& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

const RGB kBlue{0, 0, 255};
const RGB kPaper{255, 255, 245};
const RGB kWhite{255, 255, 255};
const RGB kGrid{204, 204, 224};
const RGB kBlack{0, 0, 0};
const RGB kGrey{128, 128, 128};
const RGB kRed{255, 0, 0};

// Two pages of 10 pixels a centimetre under a root box of no size:
//   page 1, 21.2 x 10 cm at (10, 10): view 1 (8 x 5 cm) at (30, 30);
//   page 2, 10 x 8 cm at (10, 130): view 2 (3 x 2 cm, grey background) at
//   (20, 140) with a size handle at (20, 140), and view 3 (black
//   background) at (60, 140) with a size handle at (85, 155).
// Pixels are given in window coordinates, y downwards.
class WorkspaceWalk : public GLRenderTest {
protected:
    void SetUp() override {
        GLRenderTest::SetUp();
        viewLog() = ViewLog{};
        testViewClass = DEGetStringIndex(u"walk_test_view", 1);
        ASSERT_GT(DERegisterClass(testViewClass, DE_ID_VIEW, 0, &testViewProc), 0);
        root = DECreateBoxHierarchy(0, 0, 0, 0, document, nullptr);
        page1 = page(21.2, 10);
        page2 = page(10, 8);
        page1Box = add(root, 10, 10, 212, 100, page1);
        page2Box = add(root, 10, 130, 100, 80, page2);
        view1 = view(page1, 8, 5, nullptr);
        view2 = view(page2, 3, 2, ovxtest::makeColor(document, 128, 128, 128));
        view3 = view(page2, 3, 2, ovxtest::makeColor(document, 0, 0, 0));
        view1Box = add(page1Box, 20, 20, 80, 50, view1);
        view2Box = add(page2Box, 10, 10, 30, 20, view2);
        view3Box = add(page2Box, 50, 10, 30, 20, view3);
        add(view2Box, 0, 0, 5, 5, handle(view2, 0));
        add(view3Box, 25, 15, 5, 5, handle(view3, 4));
    }
    void TearDown() override {
        DEDestroyBoxHierarchy(root);
        GLRenderTest::TearDown();
    }

    static DEBoxHierarchy* add(DEBoxHierarchy* parent, int x, int y, int w, int h, sDEObject* object) {
        DEBoxHierarchy* node = DECreateBoxHierarchy(x, y, w, h, object, parent);
        DEBoxHierarchy** link = &parent->children;
        while (*link != nullptr) link = &(*link)->next;
        *link = node;
        return node;
    }
    sDEObject* page(double width, double height) {
        sDEObject* p = DECreateObject(DE_ID_PAGE, document, nullptr);
        DEPageInfo info{width, height, -1, nullptr, nullptr};
        DEProcessMessage(p, DE_ID_SET_PAGE_INFO, &info);
        return p;
    }
    sDEObject* view(sDEObject* onPage, double width, double height, sDEObject* background) {
        sDEObject* v = DECreateObject(testViewClass, document, nullptr);
        DEViewValuesInfo values{width, height, 1, 1, false};
        DEProcessMessage(v, DE_ID_SET_VIEW_VALUES, &values);
        if (background != nullptr) {
            DEViewAttributesInfo attributes{};
            attributes.background_color = background;
            DEProcessMessage(v, DE_ID_SET_VIEW_ATTRIBUTES, &attributes);
        }
        std::vector<sDEObject*> views;
        for (int i = 0; i < DEGetAttributeSize(onPage, DE_ID_VIEWS); ++i)
            views.push_back(DEGetAttributeElement(onPage, DE_ID_VIEWS, i));
        views.push_back(v);
        DESetAttribute(onPage, DE_ID_VIEWS, static_cast<int>(views.size()), views.data());
        return v;
    }
    static sDEObject* handle(sDEObject* ofView, int index) {
        DESizeHandleCreationInfo creation{ofView, index};
        sDEObject* h = DECreateObject(DE_ID_SIZE_HANDLE, ofView, &creation);
        EXPECT_NE(h, nullptr);
        return h;
    }

    DEGlrenderDocumentWorkspaceInfo record(int flags, DEPickList* picks = nullptr) const {
        return DEGlrenderDocumentWorkspaceInfo{root, 1.0,    0,       0,       0.0,   0.0,  0,
                                               0,    kWidth, kHeight, kHeight, picks, flags};
    }
    int render(int flags, DEPickList* picks = nullptr) {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        DEGlrenderDocumentWorkspaceInfo info = record(flags, picks);
        return DEProcessMessage(document, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &info);
    }
    RGB at(int x, int y) const {
        const std::vector<unsigned char> p = context->pixel(x, kHeight - 1 - y);
        return RGB{p[0], p[1], p[2]};
    }
    // The columns of row y between x0 and x1 (excluded) in colour c.
    std::vector<int> columnsIn(int y, int x0, int x1, const RGB& c) const {
        std::vector<int> columns;
        for (int x = x0; x < x1; ++x)
            if (at(x, y) == c) columns.push_back(x);
        return columns;
    }

    int testViewClass = 0;
    DEBoxHierarchy* root = nullptr;
    DEBoxHierarchy *page1Box = nullptr, *page2Box = nullptr;
    DEBoxHierarchy *view1Box = nullptr, *view2Box = nullptr, *view3Box = nullptr;
    sDEObject *page1 = nullptr, *page2 = nullptr;
    sDEObject *view1 = nullptr, *view2 = nullptr, *view3 = nullptr;
};

TEST_F(WorkspaceWalk, PagesViewsHandlesAndFrames) {
    DESetObjectStateBits(view2, DE_STATE_HIGHLIGHTED, DE_STATE_HIGHLIGHTED);
    // The message makes sure there is an active page and an active view on
    // it.
    ASSERT_EQ(render(0), 0);
    sDEObject* activePage = DEGetAttributeElement(document, DE_ID_ACTIVE_PAGE, 0);
    ASSERT_TRUE(activePage == page1 || activePage == page2);
    EXPECT_EQ(DEGetAttributeElement(document, DE_ID_ACTIVE_VIEW, 0),
              DEGetAttributeElement(activePage, DE_ID_VIEWS, 0));
    DESetAttribute(document, DE_ID_ACTIVE_PAGE, 1, &page1);
    DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &view1);
    viewLog().calls.clear();
    ASSERT_EQ(render(0), 0);
    // Paper inside both pages (the root box has no size, its children are
    // still drawn); outside them the window is untouched.
    EXPECT_EQ(at(37, 37), kPaper);
    EXPECT_EQ(at(57, 202), kPaper);
    EXPECT_EQ(at(300, 250), kBlue);
    EXPECT_EQ(at(150, 120), kBlue);
    // Grid lines every 5 pixels (half a centimetre) both ways.
    const std::vector<int> vertical = columnsIn(87, 11, 221, kGrid);
    ASSERT_GE(vertical.size(), 41u);
    for (size_t i = 1; i < vertical.size(); ++i) EXPECT_EQ(vertical[i] - vertical[i - 1], 5);
    EXPECT_EQ(at(vertical[0], 87), kGrid);
    EXPECT_EQ(at(vertical[0], 120), kBlue);
    // Each view's contents in the middle half of its box, over the paper.
    EXPECT_EQ(at(70, 55), kRed);
    EXPECT_EQ(at(51, 43), kRed);
    EXPECT_EQ(at(88, 66), kRed);
    EXPECT_EQ(at(48, 55) == kRed, false);
    EXPECT_EQ(at(35, 149), kRed);
    ASSERT_EQ(viewLog().calls.size(), 3u);
    EXPECT_EQ(viewLog().calls[0].box, view1Box);
    EXPECT_FALSE(viewLog().calls[0].picking);
    // Frames on the outermost pixels: pages and views black, the
    // highlighted view grey; the page's shadow right and below; the active
    // view framed once more one pixel outside.
    EXPECT_EQ(at(10, 50), kBlack);
    EXPECT_EQ(at(221, 50), kBlack);
    EXPECT_EQ(at(100, 109), kBlack);
    EXPECT_EQ(at(223, 60), kBlack);
    EXPECT_EQ(at(110, 111), kBlack);
    EXPECT_EQ(at(30, 50), kBlack);
    EXPECT_EQ(at(109, 50), kBlack);
    EXPECT_EQ(at(70, 79), kBlack);
    EXPECT_EQ(at(29, 50), kBlack);
    EXPECT_EQ(at(110, 50), kBlack);
    EXPECT_EQ(at(70, 80), kBlack);
    EXPECT_EQ(at(20, 150), kGrey);
    EXPECT_EQ(at(35, 159), kGrey);
    EXPECT_EQ(at(19, 150) == kBlack, false);
    EXPECT_EQ(at(60, 150), kBlack);
    // Size handles in the inverse of their view's background: black on
    // middle grey, white on black.
    EXPECT_EQ(at(22, 142), kBlack);
    EXPECT_EQ(at(87, 157), kWhite);
}

TEST_F(WorkspaceWalk, PrintFlagsWhitePaperNoGridNoPageFrames) {
    DESetObjectStateBits(view2, DE_STATE_HIGHLIGHTED, DE_STATE_HIGHLIGHTED);
    ASSERT_EQ(render(0x75), 0);
    EXPECT_EQ(at(37, 37), kWhite);
    EXPECT_TRUE(columnsIn(37, 10, 222, kGrid).empty());
    EXPECT_EQ(at(10, 50), kWhite);
    EXPECT_EQ(at(221, 50), kWhite);
    EXPECT_EQ(at(223, 60), kBlue);
    EXPECT_EQ(at(29, 50), kWhite);
    EXPECT_EQ(at(30, 50), kBlack);
    EXPECT_EQ(at(20, 150), kBlack);
    EXPECT_EQ(at(70, 55), kRed);
    ASSERT_EQ(viewLog().calls.size(), 3u);
    EXPECT_EQ(viewLog().calls[0].flags, 0x75);
    // Frames only around boxes of unsaved objects with 0x2.
    DESetObjectStateBits(view1, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE);
    ASSERT_EQ(render(0x77), 0);
    EXPECT_EQ(at(30, 50), kBlack);
    EXPECT_EQ(at(20, 150), kWhite);
    EXPECT_EQ(at(60, 150), kWhite);
}

TEST_F(WorkspaceWalk, GridLinesStopAtThePageWidth) {
    // Shifted half a pixel, the lines fall on pixel centres: 0, 0.5, ...,
    // 21.0 on a page 21.2 wide are 43 lines, the first on the left edge.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    DEGlrenderDocumentWorkspaceInfo info = record(0x10);
    info.shiftX = -0.5;
    info.shiftY = 0.5;
    ASSERT_TRUE(de::renderWorkspaceBox(&info));
    const std::vector<int> vertical = columnsIn(87, 0, kWidth, kGrid);
    ASSERT_EQ(vertical.size(), 43u);
    EXPECT_EQ(vertical.front(), 10);
    EXPECT_EQ(vertical.back(), 220);
    // Horizontal lines from the top edge down every half centimetre; the
    // one on the bottom edge falls just below the page's last row.
    std::vector<int> rows;
    for (int y = 0; y < kHeight; ++y)
        if (at(13, y) == kGrid) rows.push_back(y);
    ASSERT_EQ(rows.size(), 20u + 16u);
    EXPECT_EQ(rows.front(), 10);
    EXPECT_EQ(rows[19], 105);
    EXPECT_EQ(rows[20], 130);
}

TEST_F(WorkspaceWalk, HugePagesDrawOnlyTheirVisiblePart) {
    // Two thousand million pixels wide: lines only where the window shows
    // the page, still every 5 pixels.
    DEPageInfo huge{2e8, 10, -1, nullptr, nullptr};
    DEProcessMessage(page1, DE_ID_SET_PAGE_INFO, &huge);
    page1Box->width = 2000000000;
    ASSERT_EQ(render(0), 0);
    const std::vector<int> vertical = columnsIn(87, 100, 300, kGrid);
    ASSERT_EQ(vertical.size(), 40u);
    for (int x : vertical) EXPECT_EQ((x - vertical[0]) % 5, 0);
    // Lines closer than a pixel cover every column: the page is all grid.
    DEPageInfo dense{1e7, 10, -1, nullptr, nullptr};
    DEProcessMessage(page1, DE_ID_SET_PAGE_INFO, &dense);
    page1Box->width = 212;
    ASSERT_EQ(render(0), 0);
    EXPECT_EQ(columnsIn(87, 11, 221, kGrid).size(), 210u);
}

TEST_F(WorkspaceWalk, PickPassSkipsOnlyTheSubtreeHiddenFromPicking) {
    DEPickList picks{};
    DESetObjectStateBits(page1, DE_STATE_NO_PICKING, DE_STATE_NO_PICKING);
    DESetObjectStateBits(view3, DE_STATE_SELECTED, DE_STATE_SELECTED);
    ASSERT_EQ(render(0, &picks), 0);
    // Page 1 and its view are passed over; page 2 after it is walked, but
    // its selected view is not picked into.
    ASSERT_EQ(viewLog().calls.size(), 1u);
    EXPECT_EQ(viewLog().calls[0].view, view2);
    EXPECT_TRUE(viewLog().calls[0].picking);
    // No paper and no frames in a pick pass.
    EXPECT_EQ(at(57, 202), kBlue);
    EXPECT_EQ(at(10, 150), kBlue);
    // A view hidden from picking skips its handle; its sibling is picked.
    viewLog().calls.clear();
    DESetObjectStateBits(page1, DE_STATE_NO_PICKING, 0);
    DESetObjectStateBits(view1, DE_STATE_NO_PICKING, DE_STATE_NO_PICKING);
    ASSERT_EQ(render(0, &picks), 0);
    ASSERT_EQ(viewLog().calls.size(), 1u);
    EXPECT_EQ(viewLog().calls[0].view, view2);
}

TEST_F(WorkspaceWalk, FailuresAndClipping) {
    // A failing view makes the answer -1; the rest is still drawn.
    viewLog().answers[view1] = -1;
    EXPECT_EQ(render(0), -1);
    EXPECT_EQ(at(57, 202), kPaper);
    EXPECT_EQ(viewLog().calls.size(), 3u);
    // A view without information is not drawn into (its size is unknown),
    // still framed, and fails the answer; so is its size handle's fill
    // opaque black.
    viewLog() = ViewLog{};
    viewLog().failingInfo = view3;
    EXPECT_EQ(render(0), -1);
    EXPECT_EQ(viewLog().calls.size(), 2u);
    EXPECT_EQ(at(77, 152), kPaper);
    EXPECT_EQ(at(60, 150), kBlack);
    EXPECT_EQ(at(87, 157), kBlack);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, nullptr), -1);
    EXPECT_FALSE(de::renderWorkspaceBox(nullptr));
    DEGlrenderDocumentWorkspaceInfo empty = record(0);
    empty.box = nullptr;
    EXPECT_TRUE(de::renderWorkspaceBox(&empty));
    // Clipped to the lower half of the window: page 1 is not touched, page
    // 2 is painted and framed.
    viewLog() = ViewLog{};
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    DEGlrenderDocumentWorkspaceInfo lower = record(0);
    lower.clipY = 120;
    lower.clipHeight = 180;
    EXPECT_TRUE(de::renderWorkspaceBox(&lower));
    EXPECT_EQ(at(37, 37), kBlue);
    EXPECT_EQ(at(10, 50), kBlue);
    EXPECT_EQ(at(57, 202), kPaper);
    EXPECT_EQ(at(10, 150), kBlack);
    EXPECT_EQ(viewLog().calls.size(), 2u);
    // Children are placed relative to their parent through the origin.
    viewLog() = ViewLog{};
    DEGlrenderDocumentWorkspaceInfo moved = record(0);
    moved.box = view1Box;
    moved.originX = 100;
    moved.originY = 100;
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(de::renderWorkspaceBox(&moved));
    EXPECT_EQ(at(170, 155), kRed);
    EXPECT_EQ(at(120, 150), kBlack);
}

}  // namespace

}  // namespace renderpasses_test
