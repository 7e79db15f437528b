// The net view pass: the turn that fits a net to its view, and a cube's net
// unfolded, drawn and picked through the kernel.
#include "RenderGNetView3.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <ovxde/DEMathKernel.h>
#include <ovxgeometry3/DEValues3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEPicking.h>
#include <ovxinterface/DERendering.h>
#include <ovxinterface/DEViews.h>
#include <ovxmk/MKNets.h>

#include <cmath>
#include <vector>

#include "GLContext.h"
#include "InterfaceFixture.h"
#include "RenderPasses.h"

namespace rendergnetview3_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The edges of a w by h rectangle centred at (cx, cy), turned by degrees.
de::DENetPrimitiveCollector rectangle(double w, double h, double cx, double cy, double degrees = 0) {
    // Each corner is turned about the origin first and then shifted, so (cx, cy) stays the centre
    // whatever the angle. With rectangle(10, 2, 3, 1, 120) the corner (5, 1) lands at about
    // (-0.37, 4.83).
    de::DENetPrimitiveCollector collector;
    const double a = degrees * kPi / 180;
    const double corners[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    auto vertex = [&](int i) {
        const double x = corners[i % 4][0];
        const double y = corners[i % 4][1];
        return de::NetVertex2{cx + x * std::cos(a) - y * std::sin(a), cy + x * std::sin(a) + y * std::cos(a),
                              0, 0};
    };
    // Edges are stored as pairs of end points, so four sides give eight vertices and each corner
    // appears twice. The last side asks for vertex(4), which the modulo in the lambda brings back
    // to corner 0 to close the outline.
    for (int i = 0; i < 4; ++i) {
        collector.edges.push_back(vertex(i));
        collector.edges.push_back(vertex(i + 1));
    }
    return collector;
}

TEST(FitNetToView, AngleAndCentre) {
    // A square in a square view: every angle scores alike, the smallest wins.
    de::DENetPrimitiveCollector square = rectangle(2, 2, 1, 2);
    de::fitNetToView(square, 4, 4);
    EXPECT_EQ(square.fitAngle, 0);
    EXPECT_NEAR(square.fitCentreX, 1, 1e-12);
    EXPECT_NEAR(square.fitCentreY, 2, 1e-12);

    // 10 by 2 in a view of 5 by 8 fits no way: the aspect rule picks the
    // angle whose extents' ratio is closest to 8/5 (65 degrees: 1.641).
    de::DENetPrimitiveCollector bar = rectangle(10, 2, 0, 0);
    de::fitNetToView(bar, 5, 8);
    // This value depends on which angles fitNetToView tries: 64 degrees would give a ratio of
    // about 1.596, closer still to 1.6, so trying angles in finer steps would change the expected
    // 65.
    EXPECT_EQ(bar.fitAngle, 65);

    // Angles of 90 degrees and more: the centre is still the net's centre
    // in the turned frame.
    de::DENetPrimitiveCollector turned = rectangle(10, 2, 3, 1, 120);
    de::fitNetToView(turned, 12, 4);
    // Makes sure the case really reaches the range it is meant for; a smaller angle could satisfy
    // the two centre checks without testing it.
    EXPECT_GE(turned.fitAngle, 90);
    const double a = turned.fitAngle * kPi / 180;
    // The expected centre is (3, 1) turned by minus the fit angle, so the net turns opposite to
    // the sign of fitAngle. At 120 degrees, for example, it is about (-0.63, -3.10).
    EXPECT_NEAR(turned.fitCentreX, 3 * std::cos(a) + std::sin(a), 1e-9);
    EXPECT_NEAR(turned.fitCentreY, -3 * std::sin(a) + std::cos(a), 1e-9);

    // Nothing to fit: angle 0 at the origin.
    de::DENetPrimitiveCollector empty;
    de::fitNetToView(empty, 5, 8);
    EXPECT_EQ(empty.fitAngle, 0);
    EXPECT_EQ(empty.fitCentreX, 0);
}

// A polyhedron whose net the kernel builds from a reference symbol.
constexpr int kCubeClass = 9320;
// The object's own data is a single net pointer, and DEGetRep gives the address of that slot.
// Creation fills it and destruction frees it, so the object owns the net. Creation and the info
// query are answered here without reaching object_proc; destruction and other messages go on to
// it.
int cubeProc(sDEObject* object, int message, void* argument) {
    auto* net = static_cast<sMKNet3**>(DEGetRep(object, kCubeClass));
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    switch (message) {
        case DE_ID_NOTIFY_CREATION: {
            *net = DEMathKernelFunction<decltype(&MKCreateNet3)>(mk, MK_SLOT_MKCreateNet3)();
            int index = 0;
            const DEWChar* end = nullptr;
            DEMathKernelFunction<decltype(&MKParseReferencePolyhedronSymbol)>(
                mk, MK_SLOT_MKParseReferencePolyhedronSymbol)(&index, u"cube", &end);
            DEMathKernelFunction<decltype(&MKGetReferencePolyhedron3)>(mk, MK_SLOT_MKGetReferencePolyhedron3)(
                &index, *net);
            // No relation computes this object, so it marks itself defined; without the bit the
            // view pass refuses to draw it.
            DESetObjectStateBits(object, DE_STATE_DEFINED, DE_STATE_DEFINED);
            return 1;
        }
        case DE_ID_NOTIFY_DESTRUCTION:
            if (*net != nullptr)
                DEMathKernelFunction<decltype(&MKDestroyNet3)>(mk, MK_SLOT_MKDestroyNet3)(*net);
            *net = nullptr;
            break;
        // The info carries the object's own net pointer, not a copy, so it must not be used after
        // the object is destroyed.
        case DE_ID_GET_POLYNET3_INFO:
            *static_cast<DEPolynet3Info*>(argument) = DEPolynet3Info{4, *net, 0};
            return 1;
        default:
            break;
    }
    return object_proc(object, message, argument);
}

class NetViewPass : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        // The class has to be registered before the cube is created below, with room for exactly
        // the one pointer that cubeProc manages.
        ASSERT_GT(DERegisterClass(kCubeClass, DE_ID_POLYNET3, sizeof(sMKNet3*), &cubeProc), 0);
        ASSERT_TRUE(context.makeCurrent());
        ASSERT_TRUE(context.makeFramebuffer(kSize, kSize));
        document = makeDocument();
        view = DECreateObject(DE_ID_GNETVIEW3, document, nullptr);
        DEViewValuesInfo values{kViewSize, kViewSize, 0, 0, true};
        DEProcessMessage(view, DE_ID_SET_VIEW_VALUES, &values);
        cube = DECreateObject(kCubeClass, document, nullptr);
    }

    // Calls the pass directly, so a test can give it any target, even null, whatever the view's
    // own attribute holds. The scale maps the 40 units of the view onto the 160 pixels, 4 pixels a
    // unit, with the origin in the middle. It does no clearing itself.
    bool render(sDEObject* target, DEPickList* picks = nullptr) {
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glScaled(2.0 / kViewSize, 2.0 / kViewSize, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        DEGlrenderViewInfo rv{nullptr, 1.0, picks, 0};
        return de::renderGNetView3(view, target, &rv);
    }

    static constexpr int kSize = 160;
    static constexpr double kViewSize = 40;  // wider than the reference cube's net
    ovxtest::GLTestContext context;
    sDEObject* document = nullptr;
    sDEObject* view = nullptr;
    sDEObject* cube = nullptr;
};

TEST_F(NetViewPass, ACubesNetIsDrawnAroundTheViewCentre) {
    ASSERT_TRUE(render(cube));
    // The unfolded cube covers the centre; the view's corners stay white.
    const auto centre = context.pixel(kSize / 2, kSize / 2);
    EXPECT_FALSE(centre[0] == 255 && centre[1] == 255 && centre[2] == 255);
    for (int x : {1, kSize - 2})
        for (int y : {1, kSize - 2}) {
            const auto corner = context.pixel(x, y);
            // The channels are converted to int for the message because unsigned char values would
            // be printed as characters.
            EXPECT_TRUE(corner[0] == 255 && corner[1] == 255 && corner[2] == 255)
                << x << " " << y << ": " << int(corner[0]) << "," << int(corner[1]) << "," << int(corner[2])
                << "," << int(corner[3]);
        }
}

TEST_F(NetViewPass, APickOverTheNetGivesTheSurface) {
    DEPickInfo items[4];
    DEPickList picks{};
    // There is room for more entries than the one expected, so a net reported piece by piece would
    // show in the count.
    picks.capacity = 4;
    picks.items = items;
    ASSERT_TRUE(render(cube, &picks));
    ASSERT_EQ(picks.count, 1);
    EXPECT_EQ(items[0].kind, 21);
    EXPECT_EQ(items[0].object, cube);
}

TEST_F(NetViewPass, WithoutADefinedPolynetThereIsNothingToDraw) {
    DESetObjectStateBits(cube, DE_STATE_DEFINED, 0);
    EXPECT_FALSE(render(cube));
    // The view stands in here for an object that is not a polynet at all.
    EXPECT_FALSE(render(view));
    EXPECT_FALSE(render(nullptr));
}

TEST_F(NetViewPass, TheViewDrawsItsPolyhedronAndLeavesThePaperWithoutOne) {
    auto whiteCentre = [this] {
        const auto centre = context.pixel(kSize / 2, kSize / 2);
        return centre[0] == 255 && centre[1] == 255 && centre[2] == 255;
    };
    auto draw = [this] {
        // Clearing to white before every draw keeps the previous net from being mistaken for a new
        // one, which matters for the last draw, after the cube has been shown.
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glScaled(2.0 / kViewSize, 2.0 / kViewSize, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        DEGlrenderViewInfo rv{nullptr, 1.0, nullptr, 0};
        // Goes through the view's message, unlike render(), so the polyhedron comes from the
        // view's attribute. The answers checked below are 1 for a drawn net, 0 for nothing to draw
        // and -1 when no render info is given.
        return DEProcessMessage(view, DE_ID_GLRENDER_VIEW, &rv);
    };
    EXPECT_EQ(draw(), 0) << "no polyhedron: nothing drawn, counted as drawn";
    EXPECT_TRUE(whiteCentre());
    ASSERT_EQ(DESetAttribute(view, DE_ID_TARGET_POLYNET, 1, &cube), 1);
    EXPECT_EQ(draw(), 1);
    EXPECT_FALSE(whiteCentre());
    // The attribute still points to the cube; only its defined bit is cleared, so this differs
    // from the first draw, where the view had no target.
    DESetObjectStateBits(cube, DE_STATE_DEFINED, 0);
    EXPECT_EQ(draw(), 0);
    EXPECT_TRUE(whiteCentre()) << "an undefined polyhedron leaves the paper visible";
    EXPECT_EQ(DEProcessMessage(view, DE_ID_GLRENDER_VIEW, nullptr), -1);
}

}  // namespace

}  // namespace rendergnetview3_test
