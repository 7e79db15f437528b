// Picking: pick entries made from synthetic and real selection records, the
// pick ray of the current matrices and the jittered ray of label placement.
#include "Picking.h"

#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEGraphicObject.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "GLContext.h"
#include "InterfaceFixture.h"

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
        de::mapSelectionHits(records.words.data(), records.words.size(), objects, records.count, &buffer.list);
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
}

TEST_F(Picking, DuplicateRecordsCountOnceAndBadRecordsAreSkipped) {
    sDEObject* point = probe(1);
    Records records;
    records.hit(10, 20, {0}).hit(10, 20, {0});
    records.hit(5, 6, {});               // no name
    records.hit(5, 6, {0xFFFFFFFFu});    // the initial name: no object
    records.hit(5, 6, {7});              // beyond the named objects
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

class PickRay : public iftest::InterfaceTest {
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
    for (auto breakView : {+[](DEGView3Info& i) { i.lensMatrix[10] = 0; i.lensMatrix[14] = 0; },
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

}  // namespace
