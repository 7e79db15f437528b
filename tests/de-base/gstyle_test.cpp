// Styles: the built-in constants, lookup by name, values with modifiers,
// adoption of a style's attribute objects and the merge of a selection.
#include <ovxbase/DEGraphicObject.h>
#include <ovxbase/DEStyles.h>

#include "BaseModuleFixture.h"
#include "BaseObjects.h"
#include "DrawnDoubles.h"
#include "WideText.h"

namespace gstyle_test {

using namespace ovxtest;

namespace {

// Checks where a drawn object's attributes come from when it has none of its own, and how the
// attributes of several objects merge into one record. The application holds the built-in
// constants and, by default, the styles a test creates; the document created from it holds the
// drawn objects. Styles are found by name: for a test_point the class style test_point_style comes
// first, then default_test_point_style. A plain request for values makes the object adopt what it
// found, and a merge alone goes on to default_fallback_style.
class Gstyle : public BaseModuleTest {
protected:
    void SetUp() override {
        BaseModuleTest::SetUp();
        ASSERT_TRUE(FakeDocument::registerClass());
        ASSERT_TRUE(TestPoint::registerClass(u"test_point"));
        ASSERT_TRUE(TestPlane::registerClass(u"test_plane"));
        application = FakeDocument::create();
        // The constants have to be loaded before a test runs, since constant() looks them up by
        // name. Loading answers 0 on success and -1 without an application.
        ASSERT_EQ(DEProcessClassMessage(DE_ID_GSTYLE, DE_ID_LOAD_APPLICATION_CONSTANTS, application), 0);
        document = FakeDocument::create(application);
        ASSERT_NE(document, nullptr);
    }
    void TearDown() override {
        if (application != nullptr) DEDestroyObject(application);
        BaseModuleTest::TearDown();
    }
    // The search starts at the document although the constants were loaded into the application,
    // so it relies on the lookup going on from one to the other.
    sDEObject* constant(const DEWChar* name) { return DEGetMemberByID(document, DEGetStringIndex(name, 0)); }
    // Styles go into the application unless an owner is given; the one test that passes the
    // document wants the style in the same place as the drawn object.
    sDEObject* style(const DEWChar* name, sDEObject* owner = nullptr) {
        return named(DECreateObject(DE_ID_GSTYLE, owner ? owner : application, nullptr), name);
    }
    static int values(sDEObject* object, DEGraphicAttributesValuesInfo* v, int modifier) {
        *v = DEGraphicAttributesValuesInfo{};
        // Stored after the reset, which would otherwise set it back to 0. With 0 the request is a
        // plain one; with 1 it looks for the hint style.
        v->styleModifier = modifier;
        return DEProcessMessage(object, DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES, v);
    }
    // Merges the objects in the order given. The pointers in the result are the attribute objects
    // themselves, so tests can compare them by identity.
    static DEGraphicAttributesInfo merge(std::initializer_list<sDEObject*> objects) {
        std::vector<sDEObject*> list(objects);
        DEGraphicAttributesInfo result{};
        DEMergeGraphicAttributesInfo info{&result, static_cast<int>(list.size()), list.data()};
        EXPECT_EQ(DEProcessClassMessage(DE_ID_GOBJECT, DE_ID_GET_MERGE_GRAPHIC_ATTRIBUTES_INFO, &info), 1);
        return result;
    }

    sDEObject* application = nullptr;
    sDEObject* document = nullptr;
};

TEST_F(Gstyle, TheConstantsAreSeventeenNamedInts) {
    struct Case {
        const DEWChar* name;
        int value;
    };
    // Point, curve and surface styles are numbered separately: cube_point_style and
    // small_dot_surface_style are both 2.
    const Case cases[] = {{u"no_point_style", 0},          {u"cube_point_style", 2},
                          {u"diamond_point_style", 3},     {u"dash_dot_curve_style", 4},
                          {u"small_dot_surface_style", 2}, {u"large_hatch_surface_style", 7}};
    for (const Case& c : cases) {
        sDEObject* member = constant(c.name);
        ASSERT_NE(member, nullptr) << u8(c.name);
        EXPECT_EQ(DEGetClass(member), DE_ID_INT);
        EXPECT_EQ(intValue(member), c.value) << u8(c.name);
    }
    // Without a callback the call just returns the number of matching members.
    DEObjectEnumerator none{nullptr, nullptr};
    EXPECT_EQ(DEGetMembersMatchingClass(application, DE_ID_INT, &none), 17);
    EXPECT_EQ(DEProcessClassMessage(DE_ID_GSTYLE, DE_ID_LOAD_APPLICATION_CONSTANTS, nullptr), -1);
}

TEST_F(Gstyle, ADefaultStyleIsAdoptedAfterOneRequest) {
    sDEObject* cube = constant(u"cube_point_style");
    sDEObject* red = makeColor(application, 255, 0, 0);
    sDEObject* defaults = style(u"default_test_point_style");
    setOne(defaults, DE_ID_POINT_STYLE, cube);
    setOne(defaults, DE_ID_POINT_COLOR, red);
    sDEObject* point = DECreateObject(TestPoint::id(), document, nullptr);
    DEGraphicAttributesValuesInfo v;
    ASSERT_EQ(values(point, &v, 0), 1);
    // The style gives a point style and a colour but no size, so of the three point bits only the
    // first and third are set: 0x5.
    EXPECT_EQ(v.mask & 0x7u, 0x5u);
    EXPECT_EQ(v.pointStyle, 2);
    EXPECT_EQ(v.pointColors[0], rgba(255, 0, 0));
    // The point now holds the style's own attribute objects and not copies. The style itself is
    // not attached, as the empty DE_ID_GRAPHIC_STYLE shows.
    EXPECT_EQ(DEGetAttributeElement(point, DE_ID_POINT_STYLE, 0), cube);
    EXPECT_EQ(DEGetAttributeElement(point, DE_ID_POINT_COLOR, 0), red);
    EXPECT_EQ(DEGetAttributeSize(point, DE_ID_GRAPHIC_STYLE), 0);

    // A later change of the adopted value object is seen.
    DEProcessTasks(0);
    int three = 3;
    // This alters the constant itself, which is shared by all that refer to it. That does no harm
    // here because SetUp builds a new application for each test.
    DEProcessMessage(cube, DE_ID_SET_INT_VALUE, &three);
    // The point gets no message of its own; running the pending tasks is what carries the change
    // to it, so the cached 2 gives way to 3.
    DEProcessTasks(0);
    ASSERT_EQ(values(point, &v, 0), 1);
    EXPECT_EQ(v.pointStyle, 3);
}

TEST_F(Gstyle, TheClassStyleComesBeforeTheDefaultStyle) {
    setOne(style(u"default_test_point_style"), DE_ID_POINT_STYLE, constant(u"cube_point_style"));
    setOne(style(u"test_point_style", document), DE_ID_POINT_STYLE, constant(u"sphere_point_style"));
    sDEObject* point = DECreateObject(TestPoint::id(), document, nullptr);
    DEGraphicAttributesValuesInfo v;
    ASSERT_EQ(values(point, &v, 0), 1);
    // Both styles describe the point style. The class style gives sphere, 1, and the default
    // style's cube, 2, is not used.
    EXPECT_EQ(v.pointStyle, 1);
}

TEST_F(Gstyle, HintAndHiddenStylesWinOverTheObjectsOwnValues) {
    sDEObject* point = DECreateObject(TestPoint::id(), document, nullptr);
    setOne(point, DE_ID_POINT_STYLE, constant(u"sphere_point_style"));
    DEGraphicAttributesValuesInfo v;
    // Without a matching style a request with a modifier fails; it does not fall back to the
    // point's own sphere style.
    EXPECT_EQ(values(point, &v, 1), -1);
    EXPECT_EQ(values(point, &v, 3), -1);
    setOne(style(u"test_point_hint_style"), DE_ID_POINT_STYLE, constant(u"diamond_point_style"));
    ASSERT_EQ(values(point, &v, 1), 1);
    EXPECT_EQ(v.pointStyle, 3);
    // The hint style's 3 was not adopted: a plain request still gives the point's own 1.
    ASSERT_EQ(values(point, &v, 0), 1);
    EXPECT_EQ(v.pointStyle, 1);
}

TEST_F(Gstyle, AStyleTakesNoLayers) {
    sDEObject* s = style(u"some_style");
    DEQueryAcceptAttributeInfo ask{1, DE_ID_GRAPHIC_LAYERS};
    EXPECT_EQ(DEProcessMessage(s, DE_ID_QUERY_ACCEPT_ATTRIBUTE, &ask), 0);
    // Only the attribute id changes between the two queries, so the refusal above is due to the
    // layers alone.
    ask.attributeId = DE_ID_POINT_STYLE;
    EXPECT_EQ(DEProcessMessage(s, DE_ID_QUERY_ACCEPT_ATTRIBUTE, &ask), 1);
    EXPECT_NE(DEGetObjectStateBits(s, DE_STATE_DEFINED), 0);
}

TEST_F(Gstyle, MergingKeepsWhatAllObjectsShare) {
    sDEObject* cube = constant(u"cube_point_style");
    sDEObject* a = DECreateObject(TestPoint::id(), document, nullptr);
    sDEObject* b = DECreateObject(TestPoint::id(), document, nullptr);
    setOne(a, DE_ID_POINT_STYLE, cube);
    setOne(b, DE_ID_POINT_STYLE, cube);
    setOne(a, DE_ID_POINT_COLOR, makeColor(document, 255, 0, 0));
    setOne(b, DE_ID_POINT_COLOR, makeColor(document, 0, 0, 255));
    parseElement(a, DE_ID_GSTATE, u"no_hidden");
    parseElement(b, DE_ID_GSTATE, u"defined");
    DEGraphicAttributesInfo merged = merge({a, b});
    EXPECT_EQ(merged.pointStyle, cube);
    EXPECT_EQ(merged.pointColor, nullptr);
    // The states are 3 and 2. Differing states merge to 0 and not to the bit they share, while the
    // union keeps every bit seen: 3 | 2 = 3.
    EXPECT_EQ(merged.gstate, 0);
    EXPECT_EQ(merged.gstateUnion, 3u);
    EXPECT_EQ(merged.mask, 0x9007u);

    // A plane adds its bits; each field comes from the objects that have it.
    sDEObject* plane = DECreateObject(TestPlane::id(), document, nullptr);
    sDEObject* solid = constant(u"solid_surface_style");
    setOne(plane, DE_ID_SURFACE_STYLE, solid);
    // This would clash with a's cube and empty the merged field if it counted. The plane's class
    // mask has no point style bit, so it is ignored.
    setOne(plane, DE_ID_POINT_STYLE, constant(u"sphere_point_style"));
    merged = merge({a, plane});
    // The point's 0x9007 joined with the plane's additional bits 0x0780.
    EXPECT_EQ(merged.mask, 0x9787u);
    EXPECT_EQ(merged.surfaceStyle, solid);
    EXPECT_EQ(merged.pointStyle, cube);
}

TEST_F(Gstyle, MergingFollowsTheNamedStyles) {
    sDEObject* red = makeColor(application, 255, 0, 0);
    setOne(style(u"default_test_point_style"), DE_ID_POINT_COLOR, red);
    sDEObject* a = DECreateObject(TestPoint::id(), document, nullptr);
    sDEObject* b = DECreateObject(TestPoint::id(), document, nullptr);
    // Neither point has a colour or has been asked for values before, so nothing has been adopted
    // yet and the merge has to find the named style itself.
    EXPECT_EQ(merge({a, b}).pointColor, red);
}

// What no style describes is shown with the fallback style; a style or the
// object's own value comes first, a differing one still gives no value, and
// drawing neither reads nor adopts the fallback.
TEST_F(Gstyle, MergingEndsWithTheFallbackStyleButDrawingDoesNot) {
    sDEObject* cube = constant(u"cube_point_style");
    sDEObject* red = makeColor(application, 204, 0, 0);
    sDEObject* fallback = style(u"default_fallback_style");
    setOne(fallback, DE_ID_POINT_STYLE, cube);
    setOne(fallback, DE_ID_POINT_COLOR, red);
    setOne(fallback, DE_ID_SURFACE_STYLE, constant(u"solid_surface_style"));
    sDEObject* bare = DECreateObject(TestPoint::id(), document, nullptr);
    DEGraphicAttributesInfo merged = merge({bare});
    EXPECT_EQ(merged.pointStyle, cube);
    EXPECT_EQ(merged.pointColor, red);
    EXPECT_EQ(merged.surfaceStyle, nullptr) << "a point has no surface";

    sDEObject* sphere = constant(u"sphere_point_style");
    // This style describes the colour only. The merge below therefore takes its blue before the
    // fallback's red, while the point style comes from the object.
    setOne(style(u"default_test_point_style"), DE_ID_POINT_COLOR, makeColor(application, 0, 0, 255));
    sDEObject* own = DECreateObject(TestPoint::id(), document, nullptr);
    setOne(own, DE_ID_POINT_STYLE, sphere);
    merged = merge({own});
    EXPECT_EQ(merged.pointStyle, sphere);
    EXPECT_NE(merged.pointColor, red);
    // The fallback is applied to each object before comparing: bare counts as cube and own as
    // sphere, so they differ and the field is null.
    EXPECT_EQ(merge({bare, own}).pointStyle, nullptr);

    DEGraphicAttributesValuesInfo v;
    sDEObject* drawn = DECreateObject(TestPoint::id(), document, nullptr);
    // The request succeeds because the default style supplies a colour. The point style, known
    // only to the fallback, stays out of the mask and is not stored on the point either.
    ASSERT_EQ(values(drawn, &v, 0), 1);
    EXPECT_EQ(v.mask & DE_GA_POINT_STYLE, 0u);
    EXPECT_EQ(DEGetAttributeSize(drawn, DE_ID_POINT_STYLE), 0);
}

}  // namespace

}  // namespace gstyle_test
