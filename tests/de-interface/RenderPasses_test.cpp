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
#include <ovxinterface/DEViews.h>

#include <map>
#include <memory>
#include <vector>

#include "BaseObjects.h"
#include "GLContext.h"
#include "InterfaceFixture.h"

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
                                          device->graphicAttributes.layers, glIsEnabled(GL_POLYGON_STIPPLE) == GL_TRUE});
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

    static constexpr int kWidth = 200;
    static constexpr int kHeight = 160;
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
        {0, 0, true, 1, false, 0, 0},                          // no layer: the first visible one
        {0, 2, true, 2, true, 0, 0},                           // an even layer is stippled
        {0, 3, false, 0, false, 0, 0},                         // a hidden layer
        {DE_STATE_CONST_INPUT, 3, true, 1, false, 0, DE_STATE_CONST_INPUT},  // inputs on the first layer
        {DE_STATE_NO_DISPLAY, 1, false, 0, false, 0, 0},       // not displayed
        {DE_STATE_NO_DISPLAY | DE_STATE_HIGHLIGHTED, 1, true, 1, false, 0,
         DE_STATE_NO_DISPLAY | DE_STATE_HIGHLIGHTED},          // shown while highlighted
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
    DESetObjectStateBits(number, DE_STATE_SELECTED | DE_STATE_NO_PICKING, DE_STATE_SELECTED | DE_STATE_NO_PICKING);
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

}  // namespace
