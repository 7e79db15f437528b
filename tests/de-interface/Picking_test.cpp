// Picking: pick entries made from synthetic and real selection records, the
// pick ray of the current matrices and the jittered ray of label placement.
#include "Picking.h"

#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEGraphicObject.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEMathKernel.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxgeometry3/DEConstructions3.h>
#include <ovxgeometry3/DEValues3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxmk/MKImages.h>
#include <ovxmk/MKLinear.h>
#include <ovxmk/MKNets.h>
#include <ovxmk/MKSubsets.h>
#include <ovxmk/MKSurfaceSubsets.h>
#include <ovxmk/MKTransformations.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BaseObjects.h"
#include "DEGraphicDeviceToGL.h"
#include "Document.h"
#include "FakeTextKit.h"
#include "GLContext.h"
#include "InterfaceFixture.h"
#include "ObjectText.h"
#include "PointerScene.h"
#include "SharedGLData.h"
#include "ShippedTools.h"
#include "FigureBuilders.h"
#include "View3Scene.h"

namespace picking_test {

namespace {

using ovxtest::GLTestContext;

// A drawn object of a chosen dimension, hidden-part state and surface style.
constexpr int kProbeClass = 9170;
struct ProbeRep {
    int dimension;
    unsigned gstate;
    int surfaceStyle;
};

int probeProc(sDEObject* object, int message, void* argument) {
    auto* rep = object != nullptr ? static_cast<ProbeRep*>(DEGetRep(object, kProbeClass)) : nullptr;
    if (rep != nullptr) {
        switch (message) {
            case DE_ID_GET_PRIMITIVE_DIMENSION:
                return rep->dimension;
            case DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES: {
                auto* values = static_cast<DEGraphicAttributesValuesInfo*>(argument);
                values->gstate = rep->gstate;
                values->surfaceStyle = rep->surfaceStyle;
                return 1;
            }
            default:
                break;
        }
    }
    return object_proc(object, message, argument);
}

// Selection records: name count, depths, names.
struct Records {
    std::vector<std::uint32_t> words;
    int count = 0;
    Records& hit(std::uint32_t zmin, std::uint32_t zmax, std::vector<std::uint32_t> names) {
        words.push_back(static_cast<std::uint32_t>(names.size()));
        words.push_back(zmin);
        words.push_back(zmax);
        words.insert(words.end(), names.begin(), names.end());
        ++count;
        return *this;
    }
};

// A list of capacity entries, holding garbage before the pass.
struct PickBuffer {
    explicit PickBuffer(int capacity) : items(static_cast<std::size_t>(capacity) + 1) {
        std::memset(static_cast<void*>(items.data()), 0x5A, items.size() * sizeof(DEPickInfo));
        list.count = -7;
        list.capacity = capacity;
        list.items = items.data();
    }
    std::vector<int> kinds() const {
        std::vector<int> out;
        for (int i = 0; i < list.count; ++i) out.push_back(items[i].kind);
        return out;
    }
    std::vector<DEPickInfo> items;
    DEPickList list{};
};

class Picking : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        ASSERT_GT(DERegisterClass(kProbeClass, DE_ID_OBJECT, sizeof(ProbeRep), &probeProc), 0);
        document = makeDocument();
        ASSERT_NE(document, nullptr);
    }

    sDEObject* probe(int dimension, unsigned gstate = 0, int surfaceStyle = 0) {
        sDEObject* object = DECreateObject(kProbeClass, document, nullptr);
        auto* rep = static_cast<ProbeRep*>(DEGetRep(object, kProbeClass));
        *rep = ProbeRep{dimension, gstate, surfaceStyle};
        DEAssignID(object);
        objects.push_back(object);
        return object;
    }

    void map(const Records& records, PickBuffer& buffer) {
        de::mapSelectionHits(records.words.data(), records.words.size(), objects, records.count,
                             &buffer.list);
    }

    sDEObject* document = nullptr;
    std::vector<sDEObject*> objects;  // an object's name is its index here
};

TEST_F(Picking, NothingUnderThePointerGivesOneEntryOfNothing) {
    PickBuffer buffer(200);
    de::mapSelectionHits(nullptr, 0, objects, 0, &buffer.list);
    ASSERT_EQ(buffer.list.count, 1);
    const DEPickInfo& entry = buffer.items[0];
    EXPECT_EQ(entry.kind, 30);
    EXPECT_EQ(entry.depth, 0.0);
    EXPECT_EQ(entry.object, nullptr);
    EXPECT_EQ(entry.object2, nullptr);
    EXPECT_EQ(entry.object3, nullptr);
    for (sDEObject* slot : entry.implicit) EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(entry.facet, 0);

    // An overflowed selection buffer (negative count) is read as no hit.
    Records records;
    probe(1);
    records.hit(10, 20, {0});
    de::mapSelectionHits(records.words.data(), records.words.size(), objects, -1, &buffer.list);
    EXPECT_EQ(buffer.kinds(), std::vector<int>{30});
}

TEST_F(Picking, APointBeforeAPlaneGivesThePointFirstAndThePlanesEntriesByKind) {
    sDEObject* point = probe(1);
    sDEObject* plane = probe(3);
    Records records;
    records.hit(3000, 4000, {1}).hit(1000, 2000, {0});
    PickBuffer buffer(200);
    map(records, buffer);
    EXPECT_EQ(buffer.kinds(), (std::vector<int>{1, 5, 13, 15, 17, 21, 22, 24, 23, 25, 26, 30}));
    EXPECT_EQ(buffer.items[0].object, point);
    EXPECT_EQ(buffer.items[0].depth, 1000 / 4294967296.0);
    for (int i = 1; i < 11; ++i) {
        EXPECT_EQ(buffer.items[i].object, plane) << i;
        EXPECT_EQ(buffer.items[i].object2, nullptr) << i;
        EXPECT_EQ(buffer.items[i].depth, 3000 / 4294967296.0) << i;
    }
}

TEST_F(Picking, OverlappingCurvesAndSurfacesMakePairs) {
    // Two lines crossing: 7 sorts before the curves' own entries, 27 after.
    sDEObject* a = probe(2);
    sDEObject* b = probe(2);
    Records lines;
    lines.hit(100, 300, {0}).hit(200, 400, {1});
    PickBuffer buffer(200);
    map(lines, buffer);
    EXPECT_EQ(buffer.kinds(), (std::vector<int>{5, 5, 7, 12, 12, 14, 14, 16, 16, 27, 30}));
    EXPECT_EQ(buffer.items[0].object, a);
    EXPECT_EQ(buffer.items[1].object, b);
    EXPECT_EQ(buffer.items[2].object, a);
    EXPECT_EQ(buffer.items[2].object2, b);
    EXPECT_EQ(buffer.items[9].object, a);
    EXPECT_EQ(buffer.items[9].object2, b);

    // A surface in front of a curve: 11 with the surface first at its depth,
    // 9 and 8 with the curve first at the curve's depth.
    objects.clear();
    sDEObject* surface = probe(3);
    sDEObject* curve = probe(2);
    Records mixed;
    mixed.hit(100, 300, {0}).hit(200, 400, {1});
    map(mixed, buffer);
    int seen = 0;
    for (int i = 0; i < buffer.list.count; ++i) {
        const DEPickInfo& e = buffer.items[i];
        if (e.kind == 11) {
            EXPECT_EQ(e.object, surface);
            EXPECT_EQ(e.object2, curve);
            EXPECT_EQ(e.depth, 100 / 4294967296.0);
            ++seen;
        } else if (e.kind == 8 || e.kind == 9) {
            EXPECT_EQ(e.object, curve);
            EXPECT_EQ(e.object2, surface);
            EXPECT_EQ(e.depth, 200 / 4294967296.0);
            ++seen;
        }
    }
    EXPECT_EQ(seen, 3);

    // A curve entirely behind the first hit forms no pair with it.
    objects.clear();
    probe(2);
    probe(2);
    Records apart;
    apart.hit(100, 200, {0}).hit(201, 400, {1});
    map(apart, buffer);
    for (int i = 0; i < buffer.list.count; ++i) EXPECT_NE(buffer.items[i].kind, 7);
}

TEST_F(Picking, ACurveBehindAnOpaqueSurfaceIsPickedOnlyWhenItsHiddenPartsShow) {
    struct Case {
        unsigned curveState;
        int surfaceStyle;
        bool farOpaqueSurface;
        bool picked;
    };
    const Case cases[] = {
        {1, 1, false, false},  // hidden parts not shown, opaque surface
        {0, 1, false, true},   // hidden parts shown
        {1, 0, false, true},   // the surface is not opaque
        // A second opaque surface reaching farther back does not lift the
        // limit of the nearer one.
        {1, 1, true, false},
    };
    for (const Case& c : cases) {
        objects.clear();
        probe(3, 0, c.surfaceStyle);
        sDEObject* curve = probe(2, c.curveState);
        Records records;
        records.hit(100, 200, {0}).hit(300, 400, {1});
        if (c.farOpaqueSurface) {
            probe(3, 0, 1);
            records.hit(150, 500, {2});
        }
        PickBuffer buffer(200);
        map(records, buffer);
        bool found = false;
        for (int i = 0; i < buffer.list.count; ++i)
            if (buffer.items[i].kind == 12 && buffer.items[i].object == curve) found = true;
        EXPECT_EQ(found, c.picked) << c.curveState << " " << c.surfaceStyle << " " << c.farOpaqueSurface;
    }
}

TEST_F(Picking, OverCapacityTriplesGoFirstThenSurfacePairLinesThenTheTail) {
    // Three overlapping surfaces: 1 + 3 x 10 + 7 pair entries + 1 triple = 41.
    probe(3);
    probe(3);
    probe(3);
    Records records;
    records.hit(100, 400, {0}).hit(200, 500, {1}).hit(300, 600, {2});
    auto count = [](const PickBuffer& b, int kind) {
        int n = 0;
        for (int i = 0; i < b.list.count; ++i) n += b.items[i].kind == kind;
        return n;
    };

    PickBuffer all(41);
    map(records, all);
    ASSERT_EQ(all.list.count, 41);
    EXPECT_EQ(count(all, 6), 1);
    EXPECT_EQ(count(all, 18), 3);
    EXPECT_EQ(count(all, 19), 3);
    EXPECT_EQ(all.items[40].kind, 30);
    for (int i = 0; i < all.list.count; ++i)
        if (all.items[i].kind == 6) {
            EXPECT_EQ(all.items[i].object, objects[0]);
            EXPECT_EQ(all.items[i].object2, objects[1]);
            EXPECT_EQ(all.items[i].object3, objects[2]);
        }

    PickBuffer noTriples(40);
    map(records, noTriples);
    EXPECT_EQ(noTriples.list.count, 40);
    EXPECT_EQ(count(noTriples, 6), 0);
    EXPECT_EQ(count(noTriples, 18), 3);
    EXPECT_EQ(noTriples.items[39].kind, 30);

    std::vector<int> rest;
    for (int kind : all.kinds())
        if (kind != 6 && kind != 18 && kind != 19) rest.push_back(kind);
    ASSERT_EQ(rest.size(), 34u);
    PickBuffer noLines(39);
    map(records, noLines);
    EXPECT_EQ(noLines.kinds(), rest);

    PickBuffer cut(20);
    map(records, cut);
    EXPECT_EQ(cut.kinds(), std::vector<int>(rest.begin(), rest.begin() + 20));
    EXPECT_EQ(cut.items[20].kind, 0x5A5A5A5A);  // nothing written past the capacity

    PickBuffer none(0);
    map(records, none);
    EXPECT_EQ(none.list.count, 0);
    EXPECT_EQ(none.items[0].kind, 0x5A5A5A5A);
    DEPickList nullItems{};
    nullItems.capacity = 5;
    de::mapSelectionHits(records.words.data(), records.words.size(), objects, records.count, &nullItems);
    EXPECT_EQ(nullItems.count, 0);

    // A curve among the surfaces adds its own entries and 9 pair entries
    // but makes no triple: 54 entries with the one triple of the surfaces.
    probe(2);
    records.hit(250, 450, {3});
    PickBuffer withCurve(54);
    map(records, withCurve);
    EXPECT_EQ(withCurve.list.count, 54);
    EXPECT_EQ(count(withCurve, 6), 1);
    PickBuffer oneShort(53);
    map(records, oneShort);
    EXPECT_EQ(oneShort.list.count, 53);
    EXPECT_EQ(count(oneShort, 6), 0);
    EXPECT_EQ(count(oneShort, 18), 3);
}

TEST_F(Picking, DuplicateRecordsCountOnceAndBadRecordsAreSkipped) {
    sDEObject* point = probe(1);
    Records records;
    records.hit(10, 20, {0}).hit(10, 20, {0});
    records.hit(5, 6, {});             // no name
    records.hit(5, 6, {0xFFFFFFFFu});  // the initial name: no object
    records.hit(5, 6, {7});            // beyond the named objects
    PickBuffer buffer(200);
    map(records, buffer);
    EXPECT_EQ(buffer.kinds(), (std::vector<int>{1, 30}));
    EXPECT_EQ(buffer.items[0].object, point);

    // A count beyond the records, and a record whose names run past the
    // words written: reading stops at the last word (the buffer is sized
    // exactly, so a read beyond it is a fault under the sanitizers).
    Records truncated;
    truncated.hit(10, 20, {0});
    truncated.words.push_back(5);
    truncated.words.push_back(1);
    truncated.words.push_back(2);
    truncated.words.push_back(0);
    auto exact = std::make_unique<std::uint32_t[]>(truncated.words.size());
    std::copy(truncated.words.begin(), truncated.words.end(), exact.get());
    de::mapSelectionHits(exact.get(), truncated.words.size(), objects, 9, &buffer.list);
    EXPECT_EQ(buffer.kinds(), (std::vector<int>{1, 30}));
    de::mapSelectionHits(exact.get(), 2, objects, 1, &buffer.list);
    EXPECT_EQ(buffer.kinds(), std::vector<int>{30});
}

TEST_F(Picking, LabelsOfNumbersExpressionsAndObjectsOfferWhatTheyShow) {
    auto makeLabel = [&](sDEObject* target, sDEObject* shown) {
        sDEObject* relation = DECreateObject(DE_ID_FREE_LABEL, document, nullptr);
        sDEObject* label = DECreateObject(DE_ID_GLABEL, document, nullptr);
        DESetAttribute(relation, DE_ID_OUT_LABEL, 1, &label);
        if (target != nullptr) DESetAttribute(relation, DE_ID_IN_TARGET, 1, &target);
        if (shown != nullptr) DESetAttribute(relation, DE_ID_IN_OBJECT, 1, &shown);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        EXPECT_EQ(DEGetControllingRelation(label), relation);
        return label;
    };
    sDEObject* number = DECreateObject(DE_ID_REAL, document, nullptr);
    sDEObject* formula = DECreateObject(DE_ID_EXPRESSION, document, nullptr);
    sDEObject* shown = probe(1);
    struct Case {
        sDEObject* target;
        sDEObject* shown;
        std::vector<int> kinds;
    };
    // Kinds 2, 3 and 4 offer the label's number or expression, 20 the label,
    // 28 the object it designates (only without a target).
    const Case cases[] = {
        {number, nullptr, {2, 20, 30}},
        {formula, nullptr, {3, 4, 20, 30}},
        {nullptr, shown, {20, 28, 30}},
        {number, shown, {2, 20, 30}},
    };
    for (const Case& c : cases) {
        sDEObject* label = makeLabel(c.target, c.shown);
        objects.assign(1, label);
        Records records;
        records.hit(50, 60, {0});
        PickBuffer buffer(200);
        map(records, buffer);
        EXPECT_EQ(buffer.kinds(), c.kinds);
        for (int i = 0; i + 1 < buffer.list.count; ++i) {
            const DEPickInfo& e = buffer.items[i];
            sDEObject* expected = e.kind == 20 ? label : e.kind == 28 ? c.shown : c.target;
            EXPECT_EQ(e.object, expected) << e.kind;
            EXPECT_EQ(e.depth, 50 / 4294967296.0);
        }
    }
}

// The interface's test set-up with a current GL context drawing into a
// 64×64 framebuffer.
class GLFramebufferTest : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        context = std::make_unique<GLTestContext>();
        ASSERT_TRUE(context->makeCurrent());
        ASSERT_TRUE(context->makeFramebuffer(64, 64));
    }
    void TearDown() override {
        context.reset();
        iftest::InterfaceTest::TearDown();
    }

    std::unique_ptr<GLTestContext> context;
};

class PickRay : public GLFramebufferTest {};

// GL keeps its matrices in single precision.
void expectVector(const double* v, double x, double y, double z, double tolerance = 1e-5) {
    EXPECT_NEAR(v[0], x, tolerance);
    EXPECT_NEAR(v[1], y, tolerance);
    EXPECT_NEAR(v[2], z, tolerance);
}

TEST_F(PickRay, TheRayRunsThroughTheCentreOfTheProjection) {
    DEPickList picks{};
    DEGlrenderViewInfo rv{};
    rv.picks = &picks;

    // Parallel: the view looks down -z of the eye, the figure moved by
    // (3, 4, -50).
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -1, 1, 1, 101);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(3, 4, -50);
    de::computePickRay(&rv);
    ASSERT_TRUE(picks.hasRay);
    expectVector(picks.rayOrigin, -3, -4, 49);
    expectVector(picks.rayDirection, 0, 0, -1);
    expectVector(picks.rayXAxis, 1, 0, 0);
    expectVector(picks.rayYAxis, 0, 1, 0);

    // Perspective, turned a quarter about z: the window's x axis is the
    // figure's y axis.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 3);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(90, 0, 0, 1);
    de::computePickRay(&rv);
    ASSERT_TRUE(picks.hasRay);
    expectVector(picks.rayOrigin, 0, 0, -1);
    expectVector(picks.rayDirection, 0, 0, -1);
    expectVector(picks.rayXAxis, 0, -1, 0);
    expectVector(picks.rayYAxis, 1, 0, 0);

    // A singular projection gives no ray; a view without picks is left alone.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScaled(1, 0, 1);
    de::computePickRay(&rv);
    EXPECT_FALSE(picks.hasRay);
    rv.picks = nullptr;
    de::computePickRay(&rv);
    de::computePickRay(nullptr);
}

TEST_F(PickRay, TheRandomRayIsSeededAndScaledByTheViewSize) {
    DEGView3Info info{};
    info.view.values.width = 2;
    info.view.values.height = 4;
    for (int i = 0; i < 4; ++i) {
        info.lensMatrix[5 * i] = 1;
        info.projectionMatrix[5 * i] = 1;
    }
    info.projectionMatrix[12] = 7;  // the figure moved along x
    const double r = 0.25;
    std::srand(17);
    const double k = std::rand();
    const double k2 = std::rand();
    const double u = r - 2 * r * k / RAND_MAX;
    const double v = r - 2 * r * k2 / RAND_MAX;

    std::vector<DEPickInfo> items(3);
    DEPickList picks{};
    picks.count = 2;
    picks.capacity = 3;
    picks.items = items.data();
    std::srand(17);
    ASSERT_TRUE(de::makeRandomPickRay(&info, &picks, r));
    EXPECT_TRUE(picks.hasRay);
    expectVector(picks.rayOrigin, 2 * u - 7, 4 * v, -1, 1e-12);
    expectVector(picks.rayDirection, 0, 0, 1, 1e-12);
    expectVector(picks.rayXAxis, 0, 0, 0, 0);
    EXPECT_EQ(picks.count, 0);
    EXPECT_EQ(picks.items, nullptr);

    // The same seed, the same ray; a singular lens or a view without size
    // leaves the list zeroed.
    DEPickList again{};
    std::srand(17);
    ASSERT_TRUE(de::makeRandomPickRay(&info, &again, r));
    EXPECT_EQ(std::memcmp(again.rayOrigin, picks.rayOrigin, sizeof picks.rayOrigin), 0);
    for (auto breakView : {+[](DEGView3Info& i) {
                               i.lensMatrix[10] = 0;
                               i.lensMatrix[14] = 0;
                           },
                           +[](DEGView3Info& i) { i.view.values.width = 0; }}) {
        DEGView3Info broken = info;
        breakView(broken);
        DEPickList zeroed{};
        zeroed.hasRay = true;
        zeroed.rayOrigin[0] = 5;
        EXPECT_FALSE(de::makeRandomPickRay(&broken, &zeroed, r));
        DEPickList empty;
        std::memset(static_cast<void*>(&empty), 0, sizeof empty);
        EXPECT_EQ(std::memcmp(&zeroed, &empty, sizeof empty), 0);
    }
}


int memberCount(sDEObject* document, int classId) {
    DEObjectEnumerator none{[](void*, void*) {}, nullptr};
    return DEGetMembersMatchingClass(document, classId, &none);
}

std::vector<sDEObject*> listMembers(sDEObject* document, int classId) {
    std::vector<sDEObject*> found;
    DEObjectEnumerator collect{
        [](void* user, void* o) {
            static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(o));
        },
        &found};
    DEGetMembersMatchingClass(document, classId, &collect);
    return found;
}

// A document whose workspace pass lists what the test says lies under the
// pointer; every other message goes to the document class.
constexpr int kPassDocument = 9172;
struct SecondPass {
    int calls = 0;
    int answer = 0;
    DEGlrenderDocumentWorkspaceInfo received{};
    int capacity = 0;
    std::function<std::vector<sDEObject*>()> underPointer;
};
SecondPass* secondPass = nullptr;

int passDocumentProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_GLRENDER_DOCUMENT_WORKSPACE && secondPass != nullptr && object != nullptr) {
        auto* info = static_cast<DEGlrenderDocumentWorkspaceInfo*>(argument);
        ++secondPass->calls;
        secondPass->received = *info;
        secondPass->capacity = info->picks->capacity;
        info->picks->count = 0;
        if (secondPass->underPointer)
            for (sDEObject* shown : secondPass->underPointer())
                if (info->picks->count < info->picks->capacity)
                    de::setPickInfo(&info->picks->items[info->picks->count++], 100, 1, shown, nullptr,
                                    nullptr);
        return secondPass->answer;
    }
    return DEGetClassMessageProc(DE_ID_DOCUMENT)(object, message, argument);
}

// Drawn objects that are doubles of the pairs listed, and a relation that
// controls one of them from one input, counting its placements.
constexpr int kTwinClass = 9173;
constexpr int kTwinRelation = 9174;
std::set<std::pair<sDEObject*, sDEObject*>> twins;
int placements = 0;
int operations = 0;

int twinProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_DOES_BELONG_TO)
        return twins.count({object, static_cast<sDEObject*>(argument)}) > 0 ? 1 : 0;
    return DEGetClassMessageProc(DE_ID_GOBJECT)(object, message, argument);
}

int twinRelationProc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* info = static_cast<DEQueryAcceptAttributeInfo*>(argument);
            return (info->attributeId == DE_ID_OUT_POINT || info->attributeId == DE_ID_IN_LINE) &&
                   info->size == 1;
        }
        case DE_ID_CREATE_LINKS:
            DELinkOutputAttribute(object, DE_ID_OUT_POINT);
            DELinkInputAttribute(object, DE_ID_IN_LINE);
            return 1;
        case DE_ID_SET_POSITION_FROM_PICK_VECTOR:
            ++placements;
            return 1;
        case DE_ID_OPERATE:
            ++operations;
            return 1;
        default:
            return object_proc(object, message, argument);
    }
}

class SecondPickPass : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        ASSERT_GT(DERegisterClass(kPassDocument, DE_ID_DOCUMENT, 0, &passDocumentProc), 0);
        secondPass = &pass;
        document = DECreateObject(kPassDocument, application, nullptr);
        ASSERT_NE(document, nullptr);
        DECreateObject(DE_ID_DOCUMENT_WINDOW, document, nullptr);
        state = de::documentOf(document);
        ASSERT_NE(state, nullptr);
        workspace.clipX = 10;
        workspace.clipWidth = 5;
        workspace.flags = 0x20;
        p = point(0, 0, 0);
        a = point(1, 0, 0);
        b = point(0, 1, 0);
        pa = line(p, a);
        pb = line(p, b);
        DEProcessTasks(0);
    }
    void TearDown() override {
        secondPass = nullptr;
        twins.clear();
        iftest::InterfaceTest::TearDown();
    }

    sDEObject* point(double x, double y, double z) {
        sDEObject* object = DECreateObject(DE_ID_POINT3, document, nullptr);
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        sMKPoint3* handle = nullptr;
        EXPECT_EQ(DEProcessMessage(object, DE_ID_GET_MK_HANDLE, &handle), 1);
        const double c[4] = {x, y, z, 1};
        DEMathKernelFunction<decltype(&::MKSetPointDoubleCoordinates3)>(
            mk, MK_SLOT_MKSetPointDoubleCoordinates3)(c, handle);
        DESetObjectStateBits(object, DE_STATE_DEFINED, DE_STATE_DEFINED);
        DEAssignID(object);
        return object;
    }
    sDEObject* line(sDEObject* from, sDEObject* to) { return iftest::lineThrough(document, from, to); }
    int members(int classId) { return memberCount(document, classId); }

    // Picks of the crossing of two lines and of nothing.
    void crossingPicks(sDEObject* first, sDEObject* second) {
        items.assign(2, DEPickInfo{});
        items[0].kind = 7;
        items[0].object = first;
        items[0].object2 = second;
        items[1].kind = 30;
        picks = DEPickList{};
        picks.count = 2;
        picks.capacity = 2;
        picks.items = items.data();
    }
    // The same, the first prepared by the lines, then given the kind asked for.
    void prepare(sDEObject* first, sDEObject* second, int kind = 7) {
        crossingPicks(first, second);
        ASSERT_TRUE(de::createImplicitObjectsForPick(0, *state, &picks, 0x781, 0));
        ASSERT_TRUE(DEIsA(items[0].implicit[0], DE_ID_POINT3) > 0);
        ASSERT_TRUE(DEIsA(items[0].implicit[1], DE_ID_POINT_BY_TWO_COPLANAR_LINES3) > 0);
        items[0].kind = kind;
    }

    SecondPass pass;
    DEGlrenderDocumentWorkspaceInfo workspace{};
    sDEObject* document = nullptr;
    de::Document* state = nullptr;
    sDEObject *p = nullptr, *a = nullptr, *b = nullptr, *pa = nullptr, *pb = nullptr;
    std::vector<DEPickInfo> items;
    DEPickList picks{};
};

TEST_F(SecondPickPass, AnImplicitPointEqualToAnExistingOneGivesWayToIt) {
    struct Case {
        int kind;
        bool underPointer;
        bool replaced;  // else dropped
    };
    // Off the pointer, only kinds 4, 23 and 27 still look for a double.
    const Case cases[] = {
        {7, true, true}, {7, false, false}, {27, false, true}, {23, false, true}, {4, false, true}};
    const int points = members(DE_ID_POINT3);
    for (const Case& c : cases) {
        prepare(pa, pb, c.kind);
        sDEObject* made = items[0].implicit[0];
        pass.underPointer = [&, made, c] {
            return c.underPointer ? std::vector<sDEObject*>{a, made} : std::vector<sDEObject*>{a};
        };
        const int calls = pass.calls;
        EXPECT_EQ(de::replaceImplicitDoubles(&workspace, *state, &picks), 1);
        EXPECT_EQ(pass.calls, calls + 1);
        const DEPickInfo& pick = items[0];
        if (c.replaced) {
            EXPECT_EQ(pick.kind, 29) << c.kind;
            EXPECT_EQ(pick.object, p);
            EXPECT_EQ(pick.object2, nullptr);
            EXPECT_EQ(pick.implicit[0], p);
        } else {
            EXPECT_EQ(pick.kind, c.kind);
            EXPECT_EQ(pick.object, pa);
            EXPECT_EQ(pick.implicit[0], nullptr);
        }
        for (int i = 1; i < 5; ++i) EXPECT_EQ(pick.implicit[i], nullptr);
        EXPECT_EQ(members(DE_ID_POINT3), points) << c.kind;
        EXPECT_EQ(members(DE_ID_POINT_BY_TWO_COPLANAR_LINES3), 0);
    }
    // The pass saw the event's workspace with a list of its own.
    EXPECT_EQ(pass.capacity, 200);
    EXPECT_EQ(pass.received.clipX, 10);
    EXPECT_EQ(pass.received.clipWidth, 5);
    EXPECT_EQ(pass.received.flags, 0x20);
    EXPECT_NE(pass.received.picks, &picks);
}

TEST_F(SecondPickPass, ANewPointUnderThePointerWithoutDoubleIsKept) {
    sDEObject* far = line(a, point(-1, 1, 0));  // meets line pb at (0, 0.5, 0)
    prepare(pb, far);
    sDEObject* made = items[0].implicit[0];
    sDEObject* relation = items[0].implicit[1];
    pass.underPointer = [made] { return std::vector<sDEObject*>{made}; };
    EXPECT_EQ(de::replaceImplicitDoubles(&workspace, *state, &picks), 1);
    EXPECT_EQ(items[0].kind, 7);
    EXPECT_EQ(items[0].implicit[0], made);
    EXPECT_EQ(items[0].implicit[1], relation);
    EXPECT_EQ(DEGetControllingRelation(made), relation);
}

TEST_F(SecondPickPass, NoPassWithoutWorkspaceNewObjectsOrAnAnswer) {
    // No workspace record.
    prepare(pa, pb);
    sDEObject* made = items[0].implicit[0];
    EXPECT_EQ(de::replaceImplicitDoubles(nullptr, *state, &picks), 0);
    // A pass that fails tells nothing: the picks stay as they are.
    pass.answer = -1;
    EXPECT_EQ(de::replaceImplicitDoubles(&workspace, *state, &picks), 0);
    EXPECT_EQ(pass.calls, 1);
    EXPECT_EQ(items[0].kind, 7);
    EXPECT_EQ(items[0].implicit[0], made);
    // Picks offering the picked object itself, or a free point for nothing,
    // need no second pass.
    DEPickInfo own[2]{};
    own[0].kind = 1;
    own[0].object = p;
    own[0].implicit[0] = p;
    own[1].kind = 30;
    own[1].implicit[0] = a;
    DEPickList ownList{};
    ownList.count = 2;
    ownList.capacity = 2;
    ownList.items = own;
    EXPECT_EQ(de::replaceImplicitDoubles(&workspace, *state, &ownList), 0);
    EXPECT_EQ(pass.calls, 1);
    EXPECT_EQ(own[0].implicit[0], p);
    EXPECT_EQ(own[1].implicit[0], a);
    for (auto& slot : items[0].implicit)
        if (slot != nullptr) DEDestroyObject(slot);
}

TEST_F(SecondPickPass, LaterImplicitObjectsWithDoublesGiveWayToThem) {
    ASSERT_GT(DERegisterClass(kTwinClass, DE_ID_GOBJECT, 0, &twinProc), 0);
    ASSERT_GT(DERegisterClass(kTwinRelation, DE_ID_OBJECT, 0, &twinRelationProc), 0);
    auto drawn = [&](bool existing) {
        sDEObject* object = DECreateObject(kTwinClass, document, nullptr);
        DESetObjectStateBits(object, DE_STATE_DEFINED, DE_STATE_DEFINED);
        if (existing) DEAssignID(object);
        return object;
    };
    auto control = [&](sDEObject* output, sDEObject* input) {
        sDEObject* relation = DECreateObject(kTwinRelation, document, nullptr);
        DESetAttribute(relation, DE_ID_OUT_POINT, 1, &output);
        if (input != nullptr) DESetAttribute(relation, DE_ID_IN_LINE, 1, &input);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        return relation;
    };
    // An existing carrier with its own relation; a new point on a new
    // carrier equal to it.
    sDEObject* carrier = drawn(true);
    sDEObject* carrierRelation = control(carrier, nullptr);
    sDEObject* newCarrier = drawn(false);
    sDEObject* newCarrierRelation = control(newCarrier, nullptr);
    sDEObject* newPoint = drawn(false);
    sDEObject* newPointRelation = control(newPoint, newCarrier);
    twins.insert({newCarrier, carrier});
    ASSERT_EQ(DEGetControllingRelation(newCarrier), newCarrierRelation);

    DEPickInfo item{};
    item.kind = 19;
    item.object = pa;
    item.object2 = pb;
    item.implicit[0] = newPoint;
    item.implicit[1] = newPointRelation;
    item.implicit[2] = newCarrier;
    item.implicit[3] = newCarrierRelation;
    DEPickList list{};
    list.count = 1;
    list.capacity = 1;
    list.items = &item;
    pass.underPointer = [newPoint] { return std::vector<sDEObject*>{newPoint}; };
    placements = 0;
    operations = 0;
    const int before = members(0);
    EXPECT_EQ(de::replaceImplicitDoubles(&workspace, *state, &list), 1);
    EXPECT_EQ(item.kind, 19);
    EXPECT_EQ(item.implicit[0], newPoint);
    EXPECT_EQ(item.implicit[1], newPointRelation);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(item.implicit[i], nullptr);
    EXPECT_EQ(members(0), before - 2);
    EXPECT_EQ(DEGetAttributeElement(newPointRelation, DE_ID_IN_LINE, 0), carrier);
    EXPECT_EQ(DEGetControllingRelation(carrier), carrierRelation);
    EXPECT_EQ(placements, 1);
    EXPECT_EQ(operations, 1);
}

TEST_F(SecondPickPass, AClickOnTheCrossingOfTwoLinesThroughAPointTakesThatPoint) {
    sDEObject* view = DECreateObject(DE_ID_GVIEW3, document, nullptr);
    DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &view);
    sDEObject* tool = DECreateObject(DE_ID_CONSTRUCTION_TOOL, document, nullptr);
    ASSERT_NE(DECreateObject(DE_ID_LINE_BY_TWO_POINTS3, tool, nullptr), nullptr);
    state->activeTool = tool;
    crossingPicks(pa, pb);
    pass.underPointer = [this] { return std::vector<sDEObject*>{items[0].implicit[0]}; };
    const int points = members(DE_ID_POINT3);

    DEProcessInputEventInfo event{};
    event.type = 1;
    event.keyKind = -1;
    event.picks = &picks;
    event.workspaceInfo = &workspace;
    EXPECT_EQ(DEProcessMessage(document, DE_ID_PROCESS_INPUT_EVENT, &event), 1);
    EXPECT_EQ(pass.calls, 1);
    EXPECT_EQ(items[0].kind, 29);
    ASSERT_EQ(state->acceptedInputs.size(), 1u);
    EXPECT_EQ(state->acceptedInputs[0], p);
    EXPECT_EQ(members(DE_ID_POINT3), points);
    EXPECT_EQ(members(DE_ID_POINT_BY_TWO_COPLANAR_LINES3), 0);
}

// The implicit tool of the tool bar at the crossing of two lines: through an
// existing point the click reports that point and makes nothing; elsewhere
// the crossing becomes a point of the figure.
TEST_F(SecondPickPass, TheImplicitToolOfTheBarReportsAnExistingCrossingAndKeepsANewOne) {
    sDEObject* view = DECreateObject(DE_ID_GVIEW3, document, nullptr);
    DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &view);
    sDEObject* tool = iftest::toolOnTheBar(application, u"implicit_tool");
    ASSERT_NE(tool, nullptr);
    state->activeTool = tool;
    sDEObject* q = point(1, 1, 0);
    sDEObject* ab = line(a, b);
    sDEObject* pq = line(p, q);
    DEProcessTasks(0);
    const int points = members(DE_ID_POINT3);
    const auto click = [&] {
        DEProcessInputEventInfo event{};
        event.type = 1;
        event.keyKind = -1;
        event.picks = &picks;
        event.workspaceInfo = &workspace;
        return DEProcessMessage(document, DE_ID_PROCESS_INPUT_EVENT, &event);
    };
    pass.underPointer = [this] { return std::vector<sDEObject*>{items[0].implicit[0]}; };

    crossingPicks(pa, pb);
    EXPECT_EQ(click(), 2);
    EXPECT_EQ(items[0].kind, 29);
    EXPECT_EQ(state->sets[4].count(p), 1u) << "the existing point is reported";
    EXPECT_EQ(members(DE_ID_POINT3), points);
    EXPECT_EQ(members(DE_ID_POINT_BY_TWO_COPLANAR_LINES3), 0);
    EXPECT_TRUE(state->acceptedInputs.empty());

    crossingPicks(ab, pq);
    EXPECT_EQ(click(), 2);
    EXPECT_EQ(items[0].kind, 7);
    EXPECT_EQ(members(DE_ID_POINT3), points + 1);
    ASSERT_EQ(members(DE_ID_POINT_BY_TWO_COPLANAR_LINES3), 1);
    EXPECT_TRUE(state->acceptedInputs.empty());
    EXPECT_TRUE(state->createdObjects.empty());
}

// The pick pass of a 3D view in selection mode over real points and a line
// of the geometry module, the pick region being the view's centre.
class SelectionPass : public SecondPickPass {
protected:
    void SetUp() override {
        SecondPickPass::SetUp();
        context = std::make_unique<GLTestContext>();
        ASSERT_TRUE(context->makeCurrent());
        ASSERT_TRUE(context->makeFramebuffer(64, 64));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-0.1, 0.1, -0.1, 0.1, 1, 101);
        for (int i = 0; i < 4; ++i) {
            info.projectionMatrix[5 * i] = 1;
            info.clippingMatrix[5 * i] = 1;
            info.surfaceClippingMatrix[5 * i] = 1;
            info.lensMatrix[5 * i] = 1;
        }
        info.view.attrValues.nLayers = 1;
        info.view.attrValues.layers[0] = 1;
        items.assign(200, DEPickInfo{});
        picks = DEPickList{};
        picks.capacity = 200;
        picks.items = items.data();
        rv.scale = 1;
        rv.picks = &picks;
    }
    void TearDown() override {
        de::releaseSharedGLData(de::sharedGLDataCache());
        context.reset();
        SecondPickPass::TearDown();
    }

    std::unique_ptr<GLTestContext> context;
    DEGView3Info info{};
    DEGlrenderViewInfo rv{};
};

TEST_F(SelectionPass, APointUnderThePointerComesFirst) {
    sDEObject* view = DECreateObject(DE_ID_GVIEW3, document, nullptr);
    sDEObject* aside = point(0.8, 0, 0);
    ASSERT_TRUE(de::pickGView3(view, &info, {aside, pb, p}, &rv));
    ASSERT_GE(picks.count, 2);
    EXPECT_EQ(items[0].kind, 1);
    EXPECT_EQ(items[0].object, p);
    EXPECT_GT(items[0].depth, 0.0);
    EXPECT_LT(items[0].depth, 1.0);
    EXPECT_EQ(items[picks.count - 1].kind, 30);
    bool lineSeen = false;
    for (int i = 0; i < picks.count; ++i) {
        EXPECT_NE(items[i].object, aside);
        lineSeen = lineSeen || (items[i].kind == 12 && items[i].object == pb);
    }
    EXPECT_TRUE(lineSeen);
    // The ray of the pass runs through the pointer, away from the viewer.
    ASSERT_TRUE(picks.hasRay);
    expectVector(picks.rayOrigin, 0, 0, 49);
    expectVector(picks.rayDirection, 0, 0, -1);

    // Nothing under the pointer, and a list of more than 256 entries (a
    // selection buffer of its own).
    std::vector<DEPickInfo> many(300);
    picks.capacity = 300;
    picks.items = many.data();
    ASSERT_TRUE(de::pickGView3(view, &info, {aside}, &rv));
    ASSERT_EQ(picks.count, 1);
    EXPECT_EQ(many[0].kind, 30);
}

// A document laid out at 10 pixels a centimetre: a 16 x 12 cm page with a
// 10 x 8 cm 3D view at (3, 2) on it, with free points and lines of the
// geometry module. Events are sent as the rendering area sends them: a
// pick pass over a 5 x 5 pixel square around the pointer, then the event
// with the picks and the pass's workspace record, the context current.
class PickedEvents : public iftest::InterfaceTest, protected iftest::PickedEvent {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 160;

    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        ASSERT_TRUE(v3test::registerStandIns());
        // Highlighted and selected objects pulse with the clock: frames
        // compared with each other are drawn at one instant.
        de::renderClock() = [] { return 375.0; };
        context = std::make_unique<GLTestContext>();
        ASSERT_TRUE(context->makeCurrent());
        ASSERT_TRUE(context->makeFramebuffer(kWidth, kHeight));
        document = makeDocument();
        ASSERT_NE(document, nullptr);
        state = de::documentOf(document);
        scene = v3test::makeView3(document, 10, 8, v3test::identity(), v3test::diagonal(1, 1, -1.0 / 30));
        v3test::setOne(scene.view, DE_ID_LAYERS, ovxtest::makeInt(document, 1));
        crystalBall =
            v3test::makeController(v3test::kCrystalBall, DE_ID_PROJECTION, document, scene.projection);
        ASSERT_TRUE(v3test::placeOnPage(document, scene.view, kWidth, kHeight, layout, viewBox, bx, by));

        p = freePoint(0, 0, 0);
        a = freePoint(3, 0, 0);
        b = freePoint(0, 3, 0);
        pa = line(p, a);
        pb = line(p, b);
        DEAssignIDToMembers(document);
        DEProcessTasks(0);
        tool = DECreateObject(DE_ID_CONSTRUCTION_TOOL, document, nullptr);
        ASSERT_NE(DECreateObject(DE_ID_LINE_BY_TWO_POINTS3, tool, nullptr), nullptr);
        state->activeTool = tool;
        ASSERT_GE(DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr), 0);
    }
    void TearDown() override {
        if (layout.root != nullptr) DEDestroyBoxHierarchy(layout.root);
        if (document != nullptr) DEDestroyObject(document);
        de::releaseSharedGLData(de::sharedGLDataCache());
        context.reset();
        de::renderClock() = [] { return DEGetTimeInMS(); };
        iftest::InterfaceTest::TearDown();
    }

    sDEObject* freePoint(double x, double y, double z) { return iftest::freePoint(document, x, y, z); }
    sDEObject* line(sDEObject* from, sDEObject* to) { return iftest::lineThrough(document, from, to); }
    int members(int classId) { return memberCount(document, classId); }
    std::vector<sDEObject*> membersOf(int classId) { return listMembers(document, classId); }

    // Window pixel (y downwards) of view coordinates (the figure's x and y).
    int px(double x) const { return static_cast<int>(std::lround(bx + (x / 10 + 0.5) * viewBox->width)); }
    int py(double y) const { return static_cast<int>(std::lround(by + (0.5 - y / 8) * viewBox->height)); }

    // The workspace drawn into the framebuffer, and its pixel at figure place (x, y).
    void render() {
        DEGlrenderDocumentWorkspaceInfo info{layout.root, 1.0, 0, 0, 0, 0, 0, 0, kWidth, kHeight, kHeight,
                                             nullptr, 0};
        EXPECT_EQ(DEProcessMessage(document, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &info), 0);
    }
    std::vector<unsigned char> pixel(double x, double y) {
        return context->pixel(px(x), kHeight - 1 - py(y));
    }

    // One event over the view at figure place (x, y).
    int send(int type, double x, double y, int flags = 0) {
        passAnswer = pickAt(document, viewBox, bx, by, kHeight, type, px(x), py(y), flags);
        firstPass.assign(items.begin(), items.begin() + picks.count);
        return DEProcessMessage(document, DE_ID_PROCESS_INPUT_EVENT, &event);
    }

    std::unique_ptr<GLTestContext> context;
    sDEObject* document = nullptr;
    de::Document* state = nullptr;
    v3test::View3 scene;
    sDEObject* crystalBall = nullptr;
    sDEObject* tool = nullptr;
    DEDocumentWorkspaceLayoutInfo layout{};
    DEBoxHierarchy* viewBox = nullptr;
    double bx = 0;
    double by = 0;
    sDEObject *p = nullptr, *a = nullptr, *b = nullptr, *pa = nullptr, *pb = nullptr;

    std::vector<DEPickInfo> firstPass;
    int passAnswer = -9;
};

TEST_F(PickedEvents, TwoClicksOnAPointAndInEmptySpaceMakeALineThroughThePoint) {
    const int points = members(DE_ID_POINT3);
    const int lines = members(DE_ID_LINE3);
    EXPECT_EQ(send(1, 3, 0), 1);
    EXPECT_EQ(passAnswer, 0);
    ASSERT_FALSE(firstPass.empty());
    EXPECT_EQ(firstPass[0].kind, 1);
    EXPECT_EQ(firstPass[0].object, a);
    EXPECT_EQ(firstPass.back().kind, 30);
    ASSERT_EQ(state->acceptedInputs.size(), 1u);
    EXPECT_EQ(state->acceptedInputs[0], a);

    EXPECT_EQ(send(1, -2, 3), 2);
    EXPECT_EQ(firstPass.size(), 1u);
    EXPECT_TRUE(state->acceptedInputs.empty());
    EXPECT_EQ(members(DE_ID_POINT3), points + 1);
    EXPECT_EQ(members(DE_ID_LINE3), lines + 1);
    DEOperateDocumentStackInfo size{1, 0};
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &size), 1);
}

TEST_F(PickedEvents, TheCrossingOfTwoLinesThroughAnExistingPointIsThatPoint) {
    const int points = members(DE_ID_POINT3);
    EXPECT_EQ(send(1, 0, 0), 1);
    // The pass under the pointer: the point, the crossing of its two lines.
    int crossing = -1;
    for (std::size_t i = 0; i < firstPass.size(); ++i)
        if (firstPass[i].kind == 7) crossing = static_cast<int>(i);
    ASSERT_GE(crossing, 0);
    EXPECT_EQ(firstPass[0].kind, 1);
    EXPECT_EQ(firstPass[0].object, p);
    // The implicit crossing point was found under the pointer by the second
    // pass and replaced by the existing point.
    EXPECT_EQ(items[crossing].kind, 29);
    EXPECT_EQ(items[crossing].object, p);
    EXPECT_EQ(members(DE_ID_POINT_BY_TWO_COPLANAR_LINES3), 0);
    EXPECT_EQ(members(DE_ID_POINT3), points);
    ASSERT_EQ(state->acceptedInputs.size(), 1u);
    EXPECT_EQ(state->acceptedInputs[0], p);
}

TEST_F(PickedEvents, AHoverOverALineOffersAFreePointOnItUnderThePointer) {
    const int points = members(DE_ID_POINT3);
    EXPECT_EQ(send(3, 1.5, 0), 1);
    bool onLine = false;
    for (const DEPickInfo& entry : firstPass) onLine = onLine || (entry.kind == 16 && entry.object == pa);
    EXPECT_TRUE(onLine);
    // The hover's free point on the line stays until the next event.
    EXPECT_EQ(members(DE_ID_POINT3), points + 1);
    EXPECT_EQ(send(0, 1.5, 0), 0);
    EXPECT_EQ(members(DE_ID_POINT3), points);
}

TEST_F(PickedEvents, ADragTurnsTheFigureOnlyWithTheAlternateButton) {
    v3test::relationLog() = v3test::RelationLog{};
    v3test::relationLog().moveAnswer[0] = 1;
    // A plain drag: no receiver takes it (the arrow tool does not move
    // points yet); nothing changes.
    EXPECT_EQ(send(4, 3, 0), 0);
    EXPECT_EQ(send(5, 2, 1), 0);
    EXPECT_EQ(send(6, 2, 1), 0);
    EXPECT_TRUE(v3test::relationLog().events.empty());
    // With the alternate button the view hands the drag to the relation
    // turning its projection; the drag end is one undo step.
    const int flags = DE_EVENT_FLAG_ALTERNATE;
    EXPECT_GE(send(4, 3, 0, flags), 0);
    EXPECT_GE(send(5, 2, 1, flags), 0);
    EXPECT_EQ(send(6, 2, 1, flags), 4);
    std::vector<int> types;
    for (const auto& e : v3test::relationLog().events)
        if (e.relation == crystalBall) types.push_back(e.type);
    EXPECT_EQ(types, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(v3test::relationLog().liveData, 0);
    DEOperateDocumentStackInfo size{1, 0};
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &size), 1);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr), 0);
}

}  // namespace

namespace {

// A selection pass leaves out the primitives that cannot reach the pick
// region; what it still draws must give the same hits as drawing all.
using iftest::shippedTool;

TEST_F(PickedEvents, TheShippedPointLineVectorAndCircleToolsBuildTheirClassesByClicks) {
    struct Case {
        const char* tool;
        std::vector<std::pair<double, double>> clicks;
        int relationClass;
    } cases[] = {
        {"point_tool", {{1.5, 0}}, DE_ID_FREE_POINT_ON_LINE3},
        {"point_tool", {{2, 2}}, DE_ID_FREE_POINT_IN_SPACE3},
        {"segment_by_two_points3_tool", {{3, 0}, {0, 3}}, DE_ID_SEGMENT_BY_TWO_POINTS3},
        {"ray_by_two_points3_tool", {{0, 0}, {3, 0}}, DE_ID_RAY_BY_TWO_POINTS3},
        {"vector_by_two_points3_tool", {{0, 3}, {3, 0}}, DE_ID_VECTOR_BY_TWO_POINTS3},
        {"vector_sum_of_two_vectors3_tool", {{1.5, 1.5}, {1.5, 1.5}, {2, 2}}, DE_ID_VECTOR_SUM_OF_TWO_VECTORS3},
        {"circle_by_three_points3_tool", {{3, 0}, {0, 3}, {-2, -2}}, DE_ID_CIRCLE_BY_THREE_POINTS3},
        {"circle_arc_by_three_points3_tool", {{3, 0}, {2, 2}, {0, 3}}, DE_ID_CIRCLE_ARC_BY_THREE_POINTS3},
        {"circle_by_axis_and_point3_tool", {{-2, 0}, {0, 3}}, DE_ID_CIRCLE_BY_AXIS_AND_POINT3},
    };
    for (const Case& c : cases) {
        sDEObject* made = shippedTool(document, c.tool);
        ASSERT_NE(made, nullptr) << c.tool;
        state->activeTool = made;
        const int before = members(c.relationClass);
        int answer = 0;
        for (const auto& [x, y] : c.clicks) answer = send(1, x, y);
        EXPECT_EQ(answer, 2) << c.tool;
        EXPECT_EQ(members(c.relationClass), before + 1) << c.tool;
        DEProcessTasks(0);
    }
    // The point on the line lies under the click.
    const std::vector<sDEObject*> found = membersOf(DE_ID_FREE_POINT_ON_LINE3);
    ASSERT_EQ(found.size(), 1u);
    sDEObject* onLine = DEGetAttributeElement(found[0], DE_ID_OUT_POINT, 0);
    double xyz[3] = {9, 9, 9};
    ASSERT_EQ(DEProcessMessage(onLine, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz), 1);
    EXPECT_NEAR(xyz[0], 1.5, 0.1);
    EXPECT_NEAR(xyz[1], 0, 1e-9);
    // The length tool takes the line (or the ray along it) to measure on.
    state->activeTool = shippedTool(document, "point_by_real_and_curve3_tool");
    ASSERT_NE(state->activeTool, nullptr);
    EXPECT_EQ(send(1, 1.5, 0), 1);
    ASSERT_EQ(state->acceptedInputs.size(), 1u);
    EXPECT_TRUE(DEIsA(state->acceptedInputs[0], DE_ID_LINE3) == 1 ||
                DEIsA(state->acceptedInputs[0], DE_ID_SUBLINE3) == 1);
}

// The rendering area highlights the object under the pointer; with the point
// tool that line is also the construction's candidate input. It must look
// as the pointer tool shows it, not washed out to the background, and the
// other curves stay as they were.
TEST_F(PickedEvents, ALineThePointToolHoversLooksAsThePointerToolShowsIt) {
    auto close = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > 8) return false;
        return true;
    };
    DESetObjectStateBits(pa, DE_STATE_HIGHLIGHTED, DE_STATE_HIGHLIGHTED);
    render();
    const std::vector<unsigned char> highlighted = pixel(-3, 0), other = pixel(0, -3), empty = pixel(-4, 3.5);
    ASSERT_NE(highlighted, empty);
    ASSERT_NE(other, empty);

    state->activeTool = shippedTool(document, "point_tool");
    ASSERT_NE(state->activeTool, nullptr);
    EXPECT_EQ(send(3, 1.5, 0), 1);
    EXPECT_EQ(DECheckObjectStateBits(pa, DE_STATE_CONST_INPUT, DE_STATE_CONST_INPUT), 1);
    DESetObjectStateBits(pa, DE_STATE_HIGHLIGHTED, DE_STATE_HIGHLIGHTED);
    render();
    EXPECT_TRUE(close(pixel(-3, 0), highlighted));
    EXPECT_TRUE(close(pixel(0, -3), other));
    // Off the line nothing is offered on it: it is drawn plainly again.
    DESetObjectStateBits(pa, DE_STATE_HIGHLIGHTED, 0);
    EXPECT_EQ(send(3, 2, 2), 1);
    EXPECT_EQ(DECheckObjectStateBits(pa, DE_STATE_CONST_INPUT, 0), 1);
    render();
    EXPECT_NE(pixel(-3, 0), empty);
    EXPECT_TRUE(close(pixel(0, -3), other));
}

TEST_F(PickedEvents, TheConicAndIntersectionToolsBuildTheirClassesByClicks) {
    // Five clicks in empty space: a conic through five new points of the view's plane.
    state->activeTool = shippedTool(document, "conic_by_five_coplanar_points3_tool");
    ASSERT_NE(state->activeTool, nullptr);
    int answer = 0;
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{1, 1}, {2, 1.5}, {-1, 2}, {-2, -1}, {1.5, -2}})
        answer = send(1, x, y);
    EXPECT_EQ(answer, 2);
    EXPECT_EQ(members(DE_ID_CONIC_BY_FIVE_COPLANAR_POINTS3), 1);
    DEProcessTasks(0);

    // A circle through b, (2, 1) and (-2, 1): centre (0, 1), radius 2.
    state->activeTool = shippedTool(document, "circle_by_three_points3_tool");
    ASSERT_NE(state->activeTool, nullptr);
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 3}, {2, 1}, {-2, 1}}) answer = send(1, x, y);
    ASSERT_EQ(answer, 2);
    DEProcessTasks(0);
    // The intersection tool on the line through p and a, then on the circle: both crossings.
    state->activeTool = shippedTool(document, "intersection3_tool");
    ASSERT_NE(state->activeTool, nullptr);
    EXPECT_EQ(send(1, 1, 0), 1);
    EXPECT_EQ(send(1, std::sqrt(2.0), 1 - std::sqrt(2.0)), 2);
    DEProcessTasks(0);
    const std::vector<sDEObject*> found = membersOf(DE_ID_POINTS_BY_LINE_AND_CONIC3);
    ASSERT_EQ(found.size(), 1u);
    // The clicks fall on pixels: the points lie on the line, about 2 sqrt(3) apart.
    double x[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        sDEObject* point = DEGetAttributeElement(found[0], DE_ID_OUT_POINTS, i);
        double xyz[3] = {9, 9, 9};
        ASSERT_EQ(DEProcessMessage(point, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz), 1) << i;
        EXPECT_NEAR(xyz[1], 0, 1e-9) << i;
        x[i] = xyz[0];
    }
    EXPECT_NEAR(std::fabs(x[0] - x[1]), 2 * std::sqrt(3.0), 0.1);

    // The line tool on either crossing takes the point of the pair there,
    // the nearer one, and makes no point of its own.
    state->activeTool = shippedTool(document, "line_by_two_points3_tool");
    ASSERT_NE(state->activeTool, nullptr);
    for (int side = 0; side < 2; ++side) {
        sDEObject* crossing = DEGetAttributeElement(found[0], DE_ID_OUT_POINTS, side);
        const int points = members(DE_ID_POINT3);
        EXPECT_EQ(send(1, x[side], 0), 1) << side;
        ASSERT_EQ(state->acceptedInputs.size(), 1u) << side;
        EXPECT_EQ(state->acceptedInputs[0], crossing) << side;
        EXPECT_EQ(send(1, 0, 3), 2) << side;
        EXPECT_EQ(members(DE_ID_POINT3), points) << side;
        int joining = 0;
        for (sDEObject* join : membersOf(DE_ID_LINE_BY_TWO_POINTS3))
            joining += DEGetAttributeElement(join, DE_ID_IN_POINTS, 0) == crossing &&
                       DEGetAttributeElement(join, DE_ID_IN_POINTS, 1) == b;
        EXPECT_EQ(joining, 1) << side;
        DEProcessTasks(0);
    }
}

class SelectionCulling : public GLFramebufferTest {
protected:
    void SetUp() override {
        GLFramebufferTest::SetUp();
        if (HasFatalFailure()) return;
        device = std::make_unique<de::DEGraphicDeviceToGL>(identity, identity, 0, nullptr, 0, 1.0);
        ASSERT_TRUE(device->isValid());
        DEGraphicAttributesValuesInfo& given = device->mDevice.graphicAttributes;
        given.mask = 0x1 | 0x2 | 0x8 | 0x10 | 0x80 | 0x100;
        given.pointStyle = 1;
        given.pointSize = 0.05;
        given.curveStyle = 1;
        given.curveRadius = 0.02;
        given.surfaceStyle = 1;
        given.surfaceThickness = 0.03;
    }
    void TearDown() override {
        device.reset();
        de::releaseSharedGLData(de::sharedGLDataCache());
        GLFramebufferTest::TearDown();
    }

    // A pick region 0.05 wide around the origin, seen straight or in
    // perspective from 3 units away.
    static void pickProjection(bool perspective) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glScaled(40, 40, 1);
        if (perspective)
            glFrustum(-1.0 / 3, 1.0 / 3, -1.0 / 3, 1.0 / 3, 1, 10);
        else
            glOrtho(-1, 1, -1, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (perspective) glTranslated(0, 0, -3);
    }

    void send(int command, int second = 0, int third = 0, const double* point = nullptr,
              const double* attributes = nullptr) {
        MKGraphicCommand c{command, second, third, point, attributes};
        device->mDevice.mkDevice.callback(device->mDevice.mkDevice.user, &c);
    }

    // The primitive of a kind (1 point, 2 segment with both arrows, 3
    // triangle) placed at (x, y), in a selection pass of the device with
    // the given flags: its hit record, or an empty one.
    std::vector<GLuint> hitOf(int kind, double x, double y, unsigned flags) {
        device->mFlags = flags;
        std::array<GLuint, 64> buffer{};
        glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        glPushName(7);
        const double texture[2] = {0, 0};
        if (kind == 1) {
            const double p[4] = {x, y, 0.01, 1};
            send(MK_GRAPHIC_BEGIN, MK_PRIMITIVE_POINTS);
            send(MK_GRAPHIC_VERTEX, 0, 0, p);
        } else if (kind == 2) {
            // Short and tilted: the arrow heads pass its ends.
            const double a[8] = {x, y, 0.02, 1, x + 0.06, y + 0.05, -0.03, 1};
            send(MK_GRAPHIC_BEGIN, MK_PRIMITIVE_LINE_PIECES);
            send(MK_GRAPHIC_VERTEX, 0, 0, a, texture);
            send(MK_GRAPHIC_VERTEX, 3, 0, a + 4, texture + 1);
        } else {
            // Given in homogeneous coordinates with a weight of 2.
            const double t[12] = {2 * x, 2 * y, 0, 2, 2 * x + 0.4, 2 * y, 0.1, 2, 2 * x, 2 * y + 0.3, 0, 2};
            send(MK_GRAPHIC_BEGIN, MK_PRIMITIVE_TRIANGLES);
            for (int i = 0; i < 3; ++i) send(MK_GRAPHIC_VERTEX, 0, 0, t + 4 * i, texture);
        }
        send(MK_GRAPHIC_END);
        de::glDeviceEndPattern(*device);
        const GLint hits = glRenderMode(GL_RENDER);
        if (hits <= 0) return {};
        return {buffer[0], buffer[1], buffer[2], buffer[3]};
    }

    std::unique_ptr<de::DEGraphicDeviceToGL> device;
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

TEST_F(SelectionCulling, PrimitivesLeftOutAreExactlyThoseThatRecordNoHit) {
    for (bool perspective : {false, true}) {
        pickProjection(perspective);
        for (int kind = 1; kind <= 3; ++kind) {
            int hitsSeen = 0;
            int leftOut = 0;
            // Across the region's edges, from well away to over it.
            for (int i = -24; i <= 24; ++i) {
                for (int j = -3; j <= 3; ++j) {
                    const double x = 0.02 * i - (kind == 3 ? 0.1 : 0.0);
                    const double y = 0.011 * j - (kind == 3 ? 0.1 : 0.0);
                    SCOPED_TRACE(testing::Message() << "kind " << kind << " at " << x << ", " << y
                                                    << (perspective ? " in perspective" : ""));
                    const std::vector<GLuint> all = hitOf(kind, x, y, 0);
                    const std::vector<GLuint> culled = hitOf(kind, x, y, de::GL_DEVICE_SELECTION);
                    EXPECT_EQ(all.empty(), culled.empty());
                    if (!culled.empty()) {
                        EXPECT_EQ(culled[0], 1u);
                    }
                    hitsSeen += all.empty() ? 0 : 1;
                    const double size[4] = {0, 0.05, 0.02, 0.03};
                    leftOut += de::selectionMayHit(*device, kind, size[kind]) ? 0 : 1;
                }
            }
            EXPECT_GT(hitsSeen, 0) << kind;
            EXPECT_GT(leftOut, 200) << kind;
        }
    }
}

// Long segments across the region's corner, from crossing it to passing it
// by: each crosses the line of every side of the region, so no side alone
// leaves it out. Seen straight, the test widens the region by the reach
// (7 sizes, for arrow heads) on each side: a segment along x + y = c stays
// for c up to 2 (0.025 + 0.14) and is left out beyond; in perspective one
// far off is left out too.
TEST_F(SelectionCulling, ALongSegmentPassingTheRegionsCornerIsLeftOut) {
    const auto along = [this](double c) {
        device->mVertices[0] = {{c + 2, -2, 0, 1}, {0, 0}, 0};
        device->mVertices[1] = {{c - 2, 2, 0, 1}, {0, 0}, 0};
        return de::selectionMayHit(*device, 2, 0.02);
    };
    pickProjection(false);
    for (int step = 0; step <= 60; ++step) {
        const double c = 0.01 * step;
        if (std::fabs(c - 0.33) < 0.005) continue;
        EXPECT_EQ(along(c), c < 0.33) << "x + y = " << c;
    }
    pickProjection(true);
    EXPECT_TRUE(along(0));
    EXPECT_TRUE(along(0.3));
    EXPECT_FALSE(along(2));
}

TEST_F(SelectionCulling, LockedPointsPointsAtInfinityAndOtherKindsAreAlwaysDrawn) {
    pickProjection(false);
    const double far[4] = {5, 5, 0, 1};
    const double infinite[4] = {1, 1, 0, 0};
    device->mVertices[0] = {{far[0], far[1], far[2], far[3]}, {0, 0}, 0};
    EXPECT_FALSE(de::selectionMayHit(*device, 1, 0.05));
    EXPECT_FALSE(de::selectionMayHit(*device, 1, -0.05));
    EXPECT_TRUE(de::selectionMayHit(*device, 1, std::nan("")));
    EXPECT_TRUE(de::selectionMayHit(*device, 6, 0.05));
    EXPECT_TRUE(de::selectionMayHit(*device, 9, 0.05));
    device->mDevice.stateBits = DE_STATE_LOCKED;
    EXPECT_TRUE(de::selectionMayHit(*device, 1, 0.05));
    device->mDevice.stateBits = 0;
    device->mVertices[0] = {{infinite[0], infinite[1], infinite[2], infinite[3]}, {0, 0}, 0};
    EXPECT_TRUE(de::selectionMayHit(*device, 1, 0.05));
    // Beyond single precision OpenGL's own clipping cannot be foreseen.
    device->mVertices[0] = {{1e300, 5, 0, 1}, {0, 0}, 0};
    device->mVertices[1] = {{-1e300, 5, 0, 1}, {0, 0}, 0};
    EXPECT_TRUE(de::selectionMayHit(*device, 2, 0.05));
    device->mVertices[0] = {{1, 5, 0, 1}, {0, 0}, 0};
    device->mVertices[1] = {{-1, 5, 0, 1}, {0, 0}, 0};
    EXPECT_FALSE(de::selectionMayHit(*device, 2, 0.05));
    // Within reach of the region: an arrow head could still touch it.
    device->mVertices[1] = {{-1, 0.025 + 6 * 0.05, 0, 1}, {0, 0}, 0};
    device->mVertices[0] = {{1, 0.025 + 6 * 0.05, 0, 1}, {0, 0}, 0};
    EXPECT_TRUE(de::selectionMayHit(*device, 2, 0.05));
}

}  // namespace

namespace {

// The image of a segment under a reflection is drawn as its source is, at the
// mirrored place, and nowhere else.
TEST_F(PickedEvents, AReflectedSegmentIsDrawnWhereTheMirrorSendsIt) {
    // Whether the column of pixels at x holds a drawn pixel within 0.3 of y.
    auto drawnNear = [&](double x, double y) {
        for (double dy = -0.3; dy <= 0.3; dy += 0.1) {
            const std::vector<unsigned char> v = pixel(x, y + dy);
            if (v[0] != 255 || v[1] != 255 || v[2] != 255) return true;
        }
        return false;
    };
    render();
    ASSERT_FALSE(drawnNear(2, 1.5));
    ASSERT_FALSE(drawnNear(2, -1.5));

    // A segment from (1, 1.5) to (3, 1.5), reflected in the line through p and a (the x axis).
    freePoint(1, 1.5, 0);
    freePoint(3, 1.5, 0);
    DEAssignIDToMembers(document);
    DEProcessTasks(0);
    state->activeTool = shippedTool(document, "segment_by_two_points3_tool");
    ASSERT_NE(state->activeTool, nullptr);
    EXPECT_EQ(send(1, 1, 1.5), 1);
    EXPECT_EQ(send(1, 3, 1.5), 2);
    DEProcessTasks(0);
    std::vector<sDEObject*> found = membersOf(DE_ID_SEGMENT_BY_TWO_POINTS3);
    ASSERT_EQ(found.size(), 1u);
    sDEObject* segment = DEGetAttributeElement(found[0], DE_ID_OUT_SUBLINE, 0);
    ASSERT_NE(segment, nullptr);

    state->activeTool = shippedTool(document, "object_image_by_line_reflection3_tool");
    ASSERT_NE(state->activeTool, nullptr);
    EXPECT_EQ(send(1, -2, 0), 1);
    ASSERT_EQ(state->acceptedInputs.size(), 1u);
    EXPECT_EQ(state->acceptedInputs[0], pa);
    EXPECT_EQ(send(1, 2, 1.5), 2);
    DEProcessTasks(0);
    found = membersOf(DE_ID_OBJECT_IMAGE_BY_LINE_REFLECTION3);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(DEGetAttributeElement(found[0], DE_ID_IN_OBJECT, 0), segment);
    sDEObject* image = DEGetAttributeElement(found[0], DE_ID_OUT_OBJECT, 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(DEGetClass(image), DEGetClass(segment));
    EXPECT_GT(DECheckObjectStateBits(image, DE_STATE_DEFINED, DE_STATE_DEFINED), 0);
    DESubline3Info info{};
    ASSERT_EQ(DEProcessMessage(image, DE_ID_GET_SUBLINE3_INFO, &info), 1);
    EXPECT_EQ(info.type, DE_SUBLINE3_SEGMENT);

    // Source and image are drawn along their length, nothing beyond the image's ends.
    render();
    for (double x : {1.5, 2.0, 2.5}) {
        EXPECT_TRUE(drawnNear(x, 1.5)) << x;
        EXPECT_TRUE(drawnNear(x, -1.5)) << x;
    }
    EXPECT_FALSE(drawnNear(3.6, -1.5));
    EXPECT_FALSE(drawnNear(0.4, -1.5));
}

}  // namespace

namespace {

// The kernel's function of that name, from the engine's kernel table.
#define KERNEL(name) DEMathKernelFunction<decltype(&::name)>(DEGetMathKernelInstance(), MK_SLOT_##name)

// A kernel point at (x, y, z); the caller destroys it.
sMKPoint3* kernelPoint(double x, double y, double z) {
    sMKPoint3* p = KERNEL(MKCreatePoint3)();
    const double c[4] = {x, y, z, 1};
    KERNEL(MKSetPointDoubleCoordinates3)(c, p);
    return p;
}

std::vector<double> placeOf(sDEObject* point) {
    double xyz[3] = {0, 0, 0};
    EXPECT_EQ(DEProcessMessage(point, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz), 1);
    return {xyz[0], xyz[1], xyz[2]};
}

// Regions and polyhedra drawn from their values (no construction behind
// them), and spheres made by their constructions, picked through the view.
class PickedSolids : public PickedEvents {
protected:
    // A triangle value through three places.
    sDEObject* triangle(const double (&corners)[3][3]) {
        sDEObject* region = DECreateObject(DE_ID_SUBPLANE3, document, nullptr);
        DESubplane3Info info{};
        DEProcessMessage(region, DE_ID_GET_SUBPLANE3_INFO, &info);
        sMKPoint3* p[3];
        for (int i = 0; i < 3; ++i) p[i] = kernelPoint(corners[i][0], corners[i][1], corners[i][2]);
        int symbol[2] = {0, 0};
        info.type = KERNEL(MKGetTriangleByThreePoints3)(p[0], p[1], p[2], info.plane, info.subset, symbol);
        for (sMKPoint3* h : p) KERNEL(MKDestroyPoint3)(h);
        EXPECT_GT(info.type, 0);
        EXPECT_EQ(DEProcessMessage(region, DE_ID_SET_SUBPLANE3_INFO, &info), 1);
        DESetObjectStateBits(region, DE_STATE_DEFINED, DE_STATE_DEFINED);
        DEAssignID(region);
        return region;
    }
    // The reference cube, shrunk to 0.4 and moved by (2.5, -2, 0), off the
    // fixture's lines, drawn with its faces.
    sDEObject* cube() {
        sDEObject* net = DECreateObject(DE_ID_POLYNET3, document, nullptr);
        DEPolynet3Info info{};
        DEProcessMessage(net, DE_ID_GET_POLYNET3_INFO, &info);
        const int symbol = 2;
        EXPECT_GE(KERNEL(MKGetReferencePolyhedron3)(&symbol, info.net), 1);
        sMKTransfo3* move = KERNEL(MKCreateTransfo3)();
        const double m[16] = {0.4, 0, 0, 0, 0, 0.4, 0, 0, 0, 0, 0.4, 0, 2.5, -2, 0, 1};
        EXPECT_GE(KERNEL(MKSetTransfoDoubleMatrix3)(m, move), 0);
        EXPECT_GE(KERNEL(MKGetNetImage3)(move, info.net, info.net), 1);
        KERNEL(MKDestroyTransfo3)(move);
        info.referenceSymbol = symbol;
        EXPECT_EQ(DEProcessMessage(net, DE_ID_SET_POLYNET3_INFO, &info), 1);
        DESetObjectStateBits(net, DE_STATE_DEFINED, DE_STATE_DEFINED);
        withFaces(net);
        DEAssignID(net);
        return net;
    }
    void withFaces(sDEObject* surface) {
        v3test::setOne(surface, DE_ID_SURFACE_STYLE, ovxtest::makeInt(document, 1));
    }
    // The places of the corners of a net.
    std::vector<std::vector<double>> corners(sDEObject* net) {
        DEPolynet3Info info{};
        DEProcessMessage(net, DE_ID_GET_POLYNET3_INFO, &info);
        std::vector<std::vector<double>> out;
        sMKPoint3* p = kernelPoint(0, 0, 0);
        for (int face = 0; face < 6; ++face)
            for (int vertex = 0; vertex < 4; ++vertex) {
                if (KERNEL(MKGetNetVertex3)(info.net, face, vertex, p) < 1) continue;
                double h[4];
                KERNEL(MKGetPointDoubleCoordinates3)(p, h);
                out.push_back({h[0] / h[3], h[1] / h[3], h[2] / h[3]});
            }
        KERNEL(MKDestroyPoint3)(p);
        return out;
    }
};

TEST_F(PickedSolids, ALineThroughATriangleCornerAndACubeCorner) {
    const double corners3[3][3] = {{-4, 2, 0}, {-2, 2.5, 0}, {-3.5, 3.5, 0}};
    triangle(corners3);
    sDEObject* net = cube();
    // The cube corner nearest the eye and the pointer's upper right.
    std::vector<double> corner;
    for (const auto& c : corners(net))
        if (corner.empty() || c[0] + c[1] + c[2] > corner[0] + corner[1] + corner[2]) corner = c;
    ASSERT_EQ(corner.size(), 3u);
    DEProcessTasks(0);

    state->activeTool = shippedTool(document, "line_by_two_points3_tool");
    ASSERT_NE(state->activeTool, nullptr);
    EXPECT_EQ(send(1, -4, 2), 1);
    ASSERT_EQ(state->acceptedInputs.size(), 1u);
    EXPECT_EQ(send(1, corner[0], corner[1]), 2);
    DEProcessTasks(0);
    const std::vector<sDEObject*> onTriangle = membersOf(DE_ID_VERTEX_OF_SUBPLANE3);
    const std::vector<sDEObject*> onCube = membersOf(DE_ID_VERTEX_OF_POLYNET3);
    ASSERT_EQ(onTriangle.size(), 1u);
    ASSERT_EQ(onCube.size(), 1u);
    sDEObject* first = DEGetAttributeElement(onTriangle[0], DE_ID_OUT_POINT, 0);
    sDEObject* second = DEGetAttributeElement(onCube[0], DE_ID_OUT_POINT, 0);
    const std::vector<double> a = placeOf(first), b = placeOf(second);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], corners3[0][i], 1e-9) << i;
    // The view looks straight down the cube's vertical edges: the corner is
    // one of the two under the pointer.
    EXPECT_NEAR(b[0], corner[0], 1e-9);
    EXPECT_NEAR(b[1], corner[1], 1e-9);
    EXPECT_TRUE(std::fabs(b[2] - corner[2]) < 1e-9 || std::fabs(b[2] - (corner[2] - 2)) < 1e-9) << b[2];
    int joining = 0;
    for (sDEObject* line : membersOf(DE_ID_LINE_BY_TWO_POINTS3))
        joining += DEGetAttributeElement(line, DE_ID_IN_POINTS, 0) == first &&
                   DEGetAttributeElement(line, DE_ID_IN_POINTS, 1) == second;
    EXPECT_EQ(joining, 1);
}

TEST_F(PickedSolids, ASegmentFromAPointSlidingOnACubeEdge) {
    sDEObject* net = cube();
    std::vector<double> corner;
    for (const auto& c : corners(net))
        if (corner.empty() || c[0] + c[1] + c[2] > corner[0] + corner[1] + corner[2]) corner = c;
    ASSERT_EQ(corner.size(), 3u);
    DEProcessTasks(0);
    // The middle of the top face's edge from its right corner (3.91, -2) to its
    // upper one (2.5, -0.59).
    const double x = 2.5 + 1.4142 * 0.5, y = -2 + 1.4142 * 0.5;
    state->activeTool = shippedTool(document, "segment_by_two_points3_tool");
    ASSERT_NE(state->activeTool, nullptr);
    EXPECT_EQ(send(1, x, y), 1);
    EXPECT_EQ(send(1, -3, 3), 2);
    DEProcessTasks(0);
    const std::vector<sDEObject*> edges = membersOf(DE_ID_EDGE_OF_POLYNET3);
    ASSERT_EQ(edges.size(), 1u);
    sDEObject* edge = DEGetAttributeElement(edges[0], DE_ID_OUT_SUBLINE, 0);
    const std::vector<sDEObject*> sliding = membersOf(DE_ID_FREE_POINT_ON_LINE3);
    ASSERT_EQ(sliding.size(), 1u);
    EXPECT_EQ(DEGetAttributeElement(sliding[0], DE_ID_IN_LINE, 0), edge);
    sDEObject* end = DEGetAttributeElement(sliding[0], DE_ID_OUT_POINT, 0);
    const std::vector<double> at = placeOf(end);
    EXPECT_NEAR(at[0] + at[1], corner[0] + corner[1], 1e-9);
    EXPECT_NEAR(at[2], corner[2], 1e-9);
    EXPECT_NEAR(at[0], x, 0.2);
    const std::vector<sDEObject*> segments = membersOf(DE_ID_SEGMENT_BY_TWO_POINTS3);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(DEGetAttributeElement(segments[0], DE_ID_IN_POINTS, 0), end);
}

TEST_F(PickedSolids, TwoSpheresAndAPlanePickedAtOnePoint) {
    // Spheres about (2, 1, 0) and (4, 1, 0) of radius sqrt(2) meet in the circle
    // x = 3, (y - 1)^2 + z^2 = 1; the plane z = 0.5 crosses it at (3, 1 +- sqrt(3)/2, 0.5).
    auto sphere = [&](double cx) {
        sDEObject* relation = DECreateObject(DE_ID_SPHERE_BY_CENTER_AND_POINT3, document, nullptr);
        sDEObject* output = DECreateObject(DE_ID_QUADRIC3, document, nullptr);
        sDEObject* centre = freePoint(cx, 1, 0);
        sDEObject* through = freePoint(cx + 1, 1, 1);
        DESetAttribute(relation, DE_ID_IN_CENTER, 1, &centre);
        DESetAttribute(relation, DE_ID_IN_POINT, 1, &through);
        DESetAttribute(relation, DE_ID_OUT_QUADRIC, 1, &output);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        EXPECT_GE(DEProcessMessage(relation, DE_ID_OPERATE, nullptr), 0);
        withFaces(output);
        return output;
    };
    sDEObject* s1 = sphere(2);
    sDEObject* s2 = sphere(4);
    sDEObject* plane = nullptr;
    {
        sDEObject* relation = DECreateObject(DE_ID_PLANE_BY_THREE_POINTS3, document, nullptr);
        plane = DECreateObject(DE_ID_PLANE3, document, nullptr);
        sDEObject* three[3] = {freePoint(-4, -3, 0.5), freePoint(-2, -3, 0.5), freePoint(-4, -1, 0.5)};
        DESetAttribute(relation, DE_ID_IN_POINTS, 3, three);
        DESetAttribute(relation, DE_ID_OUT_PLANE, 1, &plane);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        EXPECT_GE(DEProcessMessage(relation, DE_ID_OPERATE, nullptr), 0);
        withFaces(plane);
    }
    DEAssignIDToMembers(document);
    DEProcessTasks(0);

    // The line tool takes the point where the three meet, nearer the pointer.
    state->activeTool = shippedTool(document, "line_by_two_points3_tool");
    ASSERT_NE(state->activeTool, nullptr);
    EXPECT_EQ(send(1, 3, 1 + std::sqrt(3.0) / 2), 1);
    const std::vector<sDEObject*> made = membersOf(DE_ID_POINTS_BY_THREE_SURFACES3);
    ASSERT_EQ(made.size(), 1u);
    std::set<sDEObject*> inputs;
    for (int i = 0; i < 3; ++i) inputs.insert(DEGetAttributeElement(made[0], DE_ID_IN_SURFACES, i));
    EXPECT_EQ(inputs, (std::set<sDEObject*>{s1, s2, plane}));
    ASSERT_EQ(state->acceptedInputs.size(), 1u);
    sDEObject* meeting = state->acceptedInputs[0];
    EXPECT_TRUE(meeting == DEGetAttributeElement(made[0], DE_ID_OUT_POINTS, 0) ||
                meeting == DEGetAttributeElement(made[0], DE_ID_OUT_POINTS, 1));
    const std::vector<double> at = placeOf(meeting);
    EXPECT_NEAR(at[0], 3, 1e-9);
    EXPECT_NEAR(at[1], 1 + std::sqrt(3.0) / 2, 1e-9);
    EXPECT_NEAR(at[2], 0.5, 1e-9);
}

// The program's default styles (its style, menu and constant files read
// into the application): planes, regions and solids that carry no style of
// their own are drawn with a surface, so a click inside one picks it.
class ShippedLookPicks : public PickedSolids {
protected:
    // The measures label their values.
    bool registerBeforeGeometry() override { return iftest::registerFakeTextKit(); }
    void SetUp() override {
        PickedSolids::SetUp();
        for (const char* file : {"etc/constants.ovx", "etc/menus.ovx", "etc/styles.ovx"})
            ASSERT_TRUE(ovxtest::readProgramFile(OVX_SOURCE_DIR, file, application)) << file;
        ASSERT_EQ(DEProcessClassMessage(DE_ID_GSTYLE, DE_ID_LOAD_APPLICATION_CONSTANTS, application), 0);
    }
    // The relation of that class made last, and its element.
    sDEObject* madeInput(int classId, int attribute) {
        const std::vector<sDEObject*> made = membersOf(classId);
        return made.empty() ? nullptr : DEGetAttributeElement(made.back(), attribute, 0);
    }
};

TEST_F(ShippedLookPicks, AClickInsideAPlaneMakesAPointOnIt) {
    sDEObject* relation = DECreateObject(DE_ID_PLANE_BY_THREE_POINTS3, document, nullptr);
    sDEObject* plane = DECreateObject(DE_ID_PLANE3, document, nullptr);
    sDEObject* three[3] = {freePoint(-4, -3, 0.5), freePoint(-2, -3, 0.5), freePoint(-4, -1, 0.5)};
    DESetAttribute(relation, DE_ID_IN_POINTS, 3, three);
    DESetAttribute(relation, DE_ID_OUT_PLANE, 1, &plane);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    ASSERT_GE(DEProcessMessage(relation, DE_ID_OPERATE, nullptr), 0);
    ASSERT_EQ(DEGetAttributeSize(plane, DE_ID_SURFACE_STYLE), 0);
    DEAssignIDToMembers(document);
    DEProcessTasks(0);

    state->activeTool = shippedTool(document, "point_tool");
    ASSERT_NE(state->activeTool, nullptr);
    // Inside the plane, away from its frame, its points and the lines.
    EXPECT_EQ(send(1, -1.5, -2.5), 2);
    DEProcessTasks(0);
    EXPECT_EQ(madeInput(DE_ID_FREE_POINT_ON_PLANE3, DE_ID_IN_PLANE), plane);
    const std::vector<sDEObject*> made = membersOf(DE_ID_FREE_POINT_ON_PLANE3);
    ASSERT_EQ(made.size(), 1u);
    const std::vector<double> at = placeOf(DEGetAttributeElement(made[0], DE_ID_OUT_POINT, 0));
    EXPECT_NEAR(at[0], -1.5, 0.2);
    EXPECT_NEAR(at[1], -2.5, 0.2);
    EXPECT_NEAR(at[2], 0.5, 1e-9);
}

TEST_F(ShippedLookPicks, AClickInsideATriangleOrABoxGivesItToTheToolsTakingARegionOrASolid) {
    auto made = [&](int relationClass, std::vector<sDEObject*> points, int outputAttribute, int outputClass) {
        sDEObject* relation = DECreateObject(relationClass, document, nullptr);
        sDEObject* output = DECreateObject(outputClass, document, nullptr);
        DESetAttribute(relation, DE_ID_IN_POINTS, static_cast<int>(points.size()), points.data());
        DESetAttribute(relation, outputAttribute, 1, &output);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        EXPECT_GE(DEProcessMessage(relation, DE_ID_OPERATE, nullptr), 0);
        EXPECT_EQ(DEGetAttributeSize(output, DE_ID_SURFACE_STYLE), 0);
        return output;
    };
    sDEObject* region = made(DE_ID_TRIANGLE_BY_THREE_POINTS3,
                             {freePoint(-4, 2, 0), freePoint(-2, 2.5, 0), freePoint(-3.5, 3.5, 0)},
                             DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3);
    sDEObject* net = made(DE_ID_BOX_BY_TWO_POINTS3, {freePoint(2, -2.5, -0.5), freePoint(3, -1.5, 0.5)},
                          DE_ID_OUT_POLYNET, DE_ID_POLYNET3);
    DEAssignIDToMembers(document);
    DEProcessTasks(0);
    const double inside[2] = {-3.2, 2.7};

    // Area and volume take a click inside.
    state->activeTool = shippedTool(document, "area_of_object3_tool");
    ASSERT_NE(state->activeTool, nullptr);
    EXPECT_EQ(send(1, inside[0], inside[1]), 2);
    DEProcessTasks(0);
    EXPECT_EQ(madeInput(DE_ID_AREA_OF_OBJECT3, DE_ID_IN_OBJECT), region);
    state->activeTool = shippedTool(document, "volume_of_object3_tool");
    ASSERT_NE(state->activeTool, nullptr);
    EXPECT_EQ(send(1, 2.5, -2), 2);
    DEProcessTasks(0);
    EXPECT_EQ(madeInput(DE_ID_VOLUME_OF_OBJECT3, DE_ID_IN_OBJECT), net);

    // The pyramid takes the triangle as its base, then its apex.
    state->activeTool = shippedTool(document, "polynet_by_polygon_and_point3_tool");
    ASSERT_NE(state->activeTool, nullptr);
    EXPECT_EQ(send(1, inside[0], inside[1]), 1);
    ASSERT_EQ(state->acceptedInputs.size(), 1u);
    EXPECT_EQ(state->acceptedInputs[0], region);
}

}  // namespace

#undef KERNEL

}  // namespace picking_test
