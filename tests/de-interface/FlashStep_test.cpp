// The flash of document set 4 at a fixed render clock: base sizes that grow
// and shrink back over 0.4 s, then are cleared with the set.
#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DERendering.h>

#include "DEGraphicDeviceToGL.h"
#include "Document.h"
#include "InterfaceFixture.h"
#include "RenderPasses.h"

namespace flashstep_test {

namespace {

double& clockMs() {
    static double value = 0;
    return value;
}

double testClock() {
    return clockMs();
}

int drawnProc(sDEObject* object, int message, void* argument) {
    return DEGetClassMessageProc(DE_ID_GOBJECT)(object, message, argument);
}

class FlashStep : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        de::renderClock() = &testClock;
        clockMs() = 10000;
        const int drawnClass = DEGetStringIndex(u"flash_drawn", 1);
        ASSERT_GT(DERegisterClass(drawnClass, DE_ID_GOBJECT, 0, &drawnProc), 0);
        document = makeDocument();
        ASSERT_NE(document, nullptr);
        drawn = DECreateObject(drawnClass, document, nullptr);
        label = DECreateObject(DE_ID_GLABEL, document, nullptr);
        ASSERT_NE(drawn, nullptr);
        ASSERT_NE(label, nullptr);
    }
    void TearDown() override {
        de::renderClock() = [] { return DEGetTimeInMS(); };
        iftest::InterfaceTest::TearDown();
    }

    void flash(sDEObject* object) {
        DEDocumentSetInfo info{4, 1, &object, nullptr};
        ASSERT_GE(DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &info), 0);
    }
    int setSize() {
        DEDocumentSetInfo info{4, 0, nullptr, nullptr};
        return DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET_SIZE, &info);
    }
    // A drawing of the workspace at t seconds after the start: the flash
    // step runs before the walk, which has nothing to draw.
    void drawAt(double seconds) {
        clockMs() = 10000 + 1000 * seconds;
        DEGlrenderDocumentWorkspaceInfo info{};
        ASSERT_EQ(DEProcessMessage(document, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &info), 0);
    }
    // The value of an object's base size attribute; -1 when it has none.
    static double baseSize(sDEObject* object, int attribute) {
        sDEObject* real = DEGetAttributeElement(object, attribute, 0);
        double value = -1;
        if (real != nullptr) DEProcessMessage(real, DE_ID_GET_REAL_DOUBLE_VALUE, &value);
        return value;
    }

    sDEObject* document = nullptr;
    sDEObject* drawn = nullptr;
    sDEObject* label = nullptr;
};

TEST_F(FlashStep, GrowsAndShrinksOverFourTenthsOfASecond) {
    flash(drawn);
    flash(label);
    struct Sample {
        double seconds, point, radius, thickness, label;
    };
    const Sample samples[] = {
        {0.0, 0.1, 0.05, 0.02, 1.0},
        {0.1, 0.15, 0.075, 0.03, 1.125},
        {0.2, 0.2, 0.1, 0.04, 1.25},
        {0.3, 0.15, 0.075, 0.03, 1.125},
    };
    sDEObject* pointSize = nullptr;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.seconds);
        drawAt(s.seconds);
        EXPECT_NEAR(baseSize(drawn, DE_ID_BASE_POINT_SIZE), s.point, 1e-12);
        EXPECT_NEAR(baseSize(drawn, DE_ID_BASE_CURVE_RADIUS), s.radius, 1e-12);
        EXPECT_NEAR(baseSize(drawn, DE_ID_BASE_SURFACE_THICKNESS), s.thickness, 1e-12);
        EXPECT_NEAR(baseSize(label, DE_ID_BASE_POINT_SIZE), s.label, 1e-12);
        EXPECT_EQ(DEGetAttributeSize(label, DE_ID_BASE_CURVE_RADIUS), 0);
        // The same unsaved helper numbers every time, owned by the document.
        sDEObject* now = DEGetAttributeElement(drawn, DE_ID_BASE_POINT_SIZE, 0);
        if (pointSize == nullptr) pointSize = now;
        EXPECT_EQ(now, pointSize);
        EXPECT_EQ(DEGetOwner(now), document);
        EXPECT_GT(DECheckObjectStateBits(now, DE_STATE_NO_SERIALIZE | DE_STATE_DEFINED,
                                         DE_STATE_NO_SERIALIZE | DE_STATE_DEFINED),
                  0);
    }
    EXPECT_EQ(setSize(), 2);
    // Past 0.4 s the sizes are the objects' own again and the set is empty.
    drawAt(0.5);
    EXPECT_EQ(DEGetAttributeSize(drawn, DE_ID_BASE_POINT_SIZE), 0);
    EXPECT_EQ(DEGetAttributeSize(drawn, DE_ID_BASE_CURVE_RADIUS), 0);
    EXPECT_EQ(DEGetAttributeSize(drawn, DE_ID_BASE_SURFACE_THICKNESS), 0);
    EXPECT_EQ(DEGetAttributeSize(label, DE_ID_BASE_POINT_SIZE), 0);
    EXPECT_EQ(setSize(), 0);
    EXPECT_EQ(de::documentOf(document)->flashStart, -1);
    // A new flash starts again from the smallest size.
    flash(drawn);
    drawAt(0.7);
    EXPECT_NEAR(baseSize(drawn, DE_ID_BASE_POINT_SIZE), 0.1, 1e-12);
    EXPECT_EQ(DEGetAttributeElement(drawn, DE_ID_BASE_POINT_SIZE, 0), pointSize);
}

TEST_F(FlashStep, EndsWhenTheClockStandsStillAndIdlesWithoutObjects) {
    // Nothing to flash: no helper numbers, no start time.
    de::flashStep(document);
    EXPECT_EQ(de::documentOf(document)->flashStart, -1);
    EXPECT_EQ(de::documentOf(document)->flashReals[0], nullptr);
    // A second drawing at the same instant ends the flash at once, as does
    // a clock running backwards.
    flash(drawn);
    drawAt(1.0);
    EXPECT_EQ(setSize(), 1);
    drawAt(1.0);
    EXPECT_EQ(setSize(), 0);
    EXPECT_EQ(DEGetAttributeSize(drawn, DE_ID_BASE_POINT_SIZE), 0);
    flash(drawn);
    drawAt(2.0);
    drawAt(1.9);
    EXPECT_EQ(setSize(), 0);
    // Helper numbers destroyed with the document's members are made anew.
    flash(drawn);
    DEDestroyObject(de::documentOf(document)->flashReals[0]);
    EXPECT_EQ(de::documentOf(document)->flashReals[0], nullptr);
    drawAt(3.0);
    EXPECT_NEAR(baseSize(drawn, DE_ID_BASE_POINT_SIZE), 0.1, 1e-12);
    // Not a document: nothing happens.
    de::flashStep(nullptr);
    de::flashStep(drawn);
}

}  // namespace

}  // namespace flashstep_test
