// Images under transformations: built by picks as the tools offer them, the
// alternatives a relation may carry, the inversions' image classes and types,
// and every kind's images under the seven transformations.
#include <string>
#include <vector>

#include "ConstructionPicks.h"

namespace imageconstructions_test {

namespace {

using g3test::near;

// Tests make images in two ways: image() goes through the picks as a tool would, while byHand()
// fills the attributes directly and so can build relations that picking would refuse.
class ImageConstructionsTest : public g3test::ConstructionPicksTest {
protected:
    // The base class is set up first; then key() is called for every key of every registered row,
    // before a test compares a prompt with one.
    void SetUp() override {
        g3test::ConstructionPicksTest::SetUp();
        for (const de::ConstructionRow* row : de::construction::registeredRows())
            for (const DEWChar* k : de::construction::keysOf(*row)) key(k);
    }

    // The image made by picking the objects; null when nothing was made.
    sDEObject* image(int classId, std::vector<sDEObject*> picks, int flags = 0) {
        // The answer 2 means the picks complete the construction, 1 that more are wanted and 0
        // that they are refused. The relation is then created[0] and its image created[1].
        const int answer = offer(classId, std::move(picks), flags);
        return answer == 2 && created.size() > 1 ? created[1] : nullptr;
    }
    // A relation of the class made by hand on the attributes, with an output
    // of the class; linked and operated.
    sDEObject* byHand(int classId, int outputClass, std::vector<std::pair<int, std::vector<sDEObject*>>> inputs,
                      sDEObject** relation = nullptr) {
        // The inputs and the output are attached before the links are created, and the relation is
        // operated last. The output is returned even if it stays undefined, so callers must test
        // it with defined().
        sDEObject* r = make(classId);
        sDEObject* out = make(outputClass);
        for (auto& [attribute, objects] : inputs)
            DESetAttribute(r, attribute, static_cast<int>(objects.size()), objects.data());
        DESetAttribute(r, DE_ID_OUT_OBJECT, 1, &out);
        activate(r);
        DEProcessMessage(r, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(r, DE_ID_OPERATE, nullptr);
        if (relation != nullptr) *relation = r;
        return out;
    }
    // Null counts as undefined, so a construction that made nothing fails the check without a null
    // object reaching isDefined.
    static bool defined(sDEObject* object) { return object != nullptr && de::isDefined(object); }
    // A failed query gives -1, which matches none of the types the tests expect.
    static int conicType(sDEObject* conic) {
        DEConic3Info info{};
        return DEProcessMessage(conic, DE_ID_GET_CONIC3_INFO, &info) >= 0 ? info.type : -1;
    }
    static int quadricType(sDEObject* quadric) {
        DEQuadric3Info info{};
        return DEProcessMessage(quadric, DE_ID_GET_QUADRIC3_INFO, &info) >= 0 ? info.type : -1;
    }
    // The second point lies r away from the centre along x, which fixes the radius.
    sDEObject* sphere(std::vector<double> c, double r) {
        return build(DE_ID_SPHERE_BY_CENTER_AND_POINT3, {point(c[0], c[1], c[2]), point(c[0] + r, c[1], c[2])});
    }
};

TEST_F(ImageConstructionsTest, InversionInASphereAndDilationByARatio) {
    // Inversion in radius 2 sends distance 4 to 2 * 2 / 4 = 1 on the same ray, hence (1, 0, 0).
    sDEObject* reference = sphere({0, 0, 0}, 2);
    ASSERT_NE(reference, nullptr);
    sDEObject* inverted = image(DE_ID_OBJECT_IMAGE_BY_REFERENCE_SPHERE_INVERSION3, {reference, point(4, 0, 0)});
    ASSERT_TRUE(defined(inverted));
    EXPECT_EQ(DEGetClass(inverted), DE_ID_POINT3);
    EXPECT_TRUE(near(affine(inverted), {1, 0, 0}));

    sDEObject* o = point(0, 0, 0);
    sDEObject* unit = point(1, 0, 0);
    sDEObject* three = point(3, 0, 0);
    // Three points are not enough here: the first is the centre, the next two give the ratio, and
    // the source is still to come. The prompt changes with each step.
    EXPECT_EQ(offer(DE_ID_OBJECT_IMAGE_BY_DILATION3, {o, unit}), 1);
    EXPECT_EQ(pci.prompt, key(u"oibd3_in_the_ratio_of_x_string"));
    EXPECT_EQ(offer(DE_ID_OBJECT_IMAGE_BY_DILATION3, {o, unit, three}), 1);
    EXPECT_EQ(pci.prompt, key(u"oibd3_and_x_string"));
    sDEObject* source = point(1, 1, 0);
    // The ratio is the distance of the third pick from the centre over that of the second, 3 / 1,
    // so (1, 1, 0) goes to (3, 3, 0).
    sDEObject* dilated = image(DE_ID_OBJECT_IMAGE_BY_DILATION3, {o, unit, three, source});
    ASSERT_TRUE(defined(dilated));
    EXPECT_TRUE(near(affine(dilated), {3, 3, 0}));
    sDEObject* relation = created[0];
    // The ratio objects are stored in the reverse of the pick order, numerator first. The
    // description below lists them in this stored order, after the source and the centre.
    EXPECT_EQ(DEGetAttributeElement(relation, DE_ID_IN_RATIO_OBJECTS, 0), three);
    EXPECT_EQ(DEGetAttributeElement(relation, DE_ID_IN_RATIO_OBJECTS, 1), unit);
    EXPECT_EQ(DEGetAttributeSize(relation, DE_ID_IN_FACTOR), 0);
    addString(u"oibdto3_description_string", u"${0}|${1}|${2}|${3}");
    EXPECT_EQ(facet(relation, u"desc"), ref(source) + "|" + ref(o) + "|" + ref(three) + "|" + ref(unit));
}

TEST_F(ImageConstructionsTest, RotationByAnAngleNeedsAnOrientationAndAnExistingAngle) {
    sDEObject* axis = line({0, 0, 0}, {0, 0, 1});
    sDEObject* source = point(1, 0, 0);
    // A quarter turn about the z axis takes (1, 0, 0) to (0, 1, 0); the angle is given in degrees.
    sDEObject* turned = image(DE_ID_OBJECT_IMAGE_BY_AXIS_AND_ANGLE_ROTATION3, {axis, real(90), source});
    ASSERT_TRUE(defined(turned));
    EXPECT_TRUE(near(affine(turned), {0, 1, 0}));
    EXPECT_NE(savedElements(created[0]).find("orientation=1;"), std::string::npos);
    // Control at the completing pick turns the other way.
    sDEObject* back =
        image(DE_ID_OBJECT_IMAGE_BY_AXIS_AND_ANGLE_ROTATION3, {axis, real(90), source}, DE_EVENT_FLAG_CONTROL);
    ASSERT_TRUE(defined(back));
    EXPECT_TRUE(near(affine(back), {0, -1, 0}));
    // The reversal is kept in the relation itself as orientation -1, so it is written out with it.
    EXPECT_NE(g3test::xml(created[0]).find("<orientation>-1</orientation>"), std::string::npos);
    addString(u"oibaaair3_description_string", u"reversed");
    EXPECT_EQ(facet(created[0], u"desc"), "reversed");
    // Orientation 0 (made by hand), or an angle infinite or undefined: no image.
    struct Case {
        const char* what;
        sDEObject* angle;
        // Null leaves the orientation as the relation was made, without parsing a value.
        const char16_t* orientation;
    } cases[] = {
        {"orientation 0", real(90), nullptr},
        {"infinite angle", real(90, 1), u"1"},
        {"undefined angle", real(90, 2), u"1"},
        {"existing angle", real(90), u"-1"},
    };
    for (const Case& c : cases) {
        sDEObject* relation = nullptr;
        sDEObject* out = byHand(DE_ID_OBJECT_IMAGE_BY_AXIS_AND_ANGLE_ROTATION3, DE_ID_POINT3,
                                {{DE_ID_IN_AXIS, {axis}}, {DE_ID_IN_ANGLE, {c.angle}}, {DE_ID_IN_OBJECT, {source}}},
                                &relation);
        // byHand has already operated the relation once without this orientation, so it must be
        // operated again before the output can reflect the new value.
        if (c.orientation != nullptr) {
            EXPECT_EQ(parseValue(relation, c.orientation, DE_ID_ORIENTATION), 1);
            DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
        }
        // Only the last case may give an image. The null test comes first because a string cannot
        // be built from null, and the u16string makes the comparison one of text and not of
        // pointers.
        EXPECT_EQ(defined(out), c.orientation != nullptr && std::u16string(c.orientation) == u"-1") << c.what;
    }
    // A refused pick leaves the prompt -1.
    EXPECT_EQ(offer(DE_ID_OBJECT_IMAGE_BY_AXIS_AND_ANGLE_ROTATION3, {real(3), real(4)}), 0);
    EXPECT_EQ(pci.prompt, -1);
}

TEST_F(ImageConstructionsTest, RotationByPointsRefusesAPointOnTheAxis) {
    sDEObject* axis = line({0, 0, 0}, {0, 0, 1});
    // (0, 0, 3) lies on the axis and so has no direction around it to measure an angle from. It is
    // refused at its own pick, before the second point is asked for.
    EXPECT_EQ(offer(DE_ID_OBJECT_IMAGE_BY_AXIS_AND_POINTS_ROTATION3, {axis, point(0, 0, 3)}), 0);
    EXPECT_EQ(offer(DE_ID_OBJECT_IMAGE_BY_AXIS_AND_POINTS_ROTATION3, {axis, point(1, 0, 0)}), 1);
    EXPECT_EQ(pci.prompt, key(u"oibaapr3_with_x_as_first_point_string"));
    EXPECT_EQ(offer(DE_ID_OBJECT_IMAGE_BY_AXIS_AND_POINTS_ROTATION3, {axis, point(1, 0, 0), point(0, 2, 5)}), 1);
    EXPECT_EQ(pci.prompt, key(u"oibaapr3_with_x_as_second_point_string"));
    // Only the directions around the axis count: from (1, 0, 0) to (0, 2, 5) is a quarter turn,
    // whatever the second point's height and distance. The source (3, 0, 7) keeps its height and
    // goes to (0, 3, 7).
    sDEObject* turned =
        image(DE_ID_OBJECT_IMAGE_BY_AXIS_AND_POINTS_ROTATION3, {axis, point(1, 0, 0), point(0, 2, 5), point(3, 0, 7)});
    ASSERT_TRUE(defined(turned));
    EXPECT_TRUE(near(affine(turned), {0, 3, 7}));
}

TEST_F(ImageConstructionsTest, AlternativesCarriedTogether) {
    // A factor is preferred to ratio objects, two points to a vector.
    sDEObject* o = point(0, 0, 0);
    // The factor 2 gives (2, 2, 2); the ratio objects, 3 / 1, would have given (3, 3, 3).
    sDEObject* dilated =
        byHand(DE_ID_OBJECT_IMAGE_BY_DILATION3, DE_ID_POINT3,
               {{DE_ID_IN_RATIO_OBJECTS, {point(3, 0, 0), point(1, 0, 0)}}, {DE_ID_IN_FACTOR, {real(2)}},
                {DE_ID_IN_CENTER, {o}}, {DE_ID_IN_OBJECT, {point(1, 1, 1)}}});
    ASSERT_TRUE(defined(dilated));
    EXPECT_TRUE(near(affine(dilated), {2, 2, 2}));
    sDEObject* vector = build(DE_ID_VECTOR_BY_TWO_POINTS3, {point(0, 0, 0), point(0, 0, 5)});
    // The two points shift by (1, 2, 0), giving (2, 3, 1); the vector would have given (1, 1, 6).
    sDEObject* moved = byHand(DE_ID_OBJECT_IMAGE_BY_TRANSLATION3, DE_ID_POINT3,
                              {{DE_ID_IN_VECTOR, {vector}},
                               {DE_ID_IN_POINTS, {point(0, 0, 0), point(1, 2, 0)}},
                               {DE_ID_IN_OBJECT, {point(1, 1, 1)}}});
    ASSERT_TRUE(defined(moved));
    EXPECT_TRUE(near(affine(moved), {2, 3, 1}));
    // Picked: the vector alone; the unused alternative is not kept.
    sDEObject* byVector = image(DE_ID_OBJECT_IMAGE_BY_TRANSLATION3, {vector, point(1, 1, 1)});
    ASSERT_TRUE(defined(byVector));
    EXPECT_TRUE(near(affine(byVector), {1, 1, 6}));
    EXPECT_EQ(DEGetAttributeSize(created[0], DE_ID_IN_POINTS), 0);
    // Neither: undefined.
    EXPECT_FALSE(defined(byHand(DE_ID_OBJECT_IMAGE_BY_DILATION3, DE_ID_POINT3,
                                {{DE_ID_IN_CENTER, {o}}, {DE_ID_IN_OBJECT, {point(1, 1, 1)}}})));
}

TEST_F(ImageConstructionsTest, InversionImagesTakeTheClassTheSourceNames) {
    sDEObject* c = point(0, 0, 0);
    // An inversion maps a line through its centre onto itself, yet the image is made as a conic
    // and not as a line. Its type differs from that of the image of a line that misses the centre.
    sDEObject* through = image(DE_ID_OBJECT_IMAGE_BY_CENTER_AND_FACTOR_INVERSION3, {c, real(4), line({0, 0, 0}, {1, 1, 0})});
    ASSERT_NE(through, nullptr);
    EXPECT_EQ(DEGetClass(through), DE_ID_CONIC3);
    EXPECT_EQ(conicType(through), 6);
    sDEObject* off = image(DE_ID_OBJECT_IMAGE_BY_CENTER_AND_FACTOR_INVERSION3, {c, real(4), line({0, 2, 0}, {1, 2, 0})});
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(conicType(off), 7);
    // The plane contains the centre of inversion; its image is likewise made as a quadric, not as
    // a plane.
    sDEObject* planeImage = image(DE_ID_OBJECT_IMAGE_BY_CENTER_AND_FACTOR_INVERSION3, {c, real(4), plane(0, 0, 1, 0)});
    ASSERT_NE(planeImage, nullptr);
    EXPECT_EQ(DEGetClass(planeImage), DE_ID_QUADRIC3);
    EXPECT_EQ(quadricType(planeImage), 6);
    // This sphere has radius 1 around (1, 0, 0), so it passes through the centre of inversion and
    // its image is flat. That is why it has the same type as the plane's image above.
    sDEObject* sphereImage = image(DE_ID_OBJECT_IMAGE_BY_CENTER_AND_FACTOR_INVERSION3, {c, real(4), sphere({1, 0, 0}, 1)});
    ASSERT_NE(sphereImage, nullptr);
    EXPECT_EQ(quadricType(sphereImage), 6);
    // Such a quadric is no reference sphere.
    EXPECT_FALSE(defined(byHand(DE_ID_OBJECT_IMAGE_BY_REFERENCE_SPHERE_INVERSION3, DE_ID_POINT3,
                                {{DE_ID_IN_SPHERE, {sphereImage}}, {DE_ID_IN_OBJECT, {point(4, 0, 0)}}})));
    // Picking refuses it as well, at the first object already unfit to be the reference.
    EXPECT_EQ(offer(DE_ID_OBJECT_IMAGE_BY_REFERENCE_SPHERE_INVERSION3, {sphereImage, point(4, 0, 0)}), 0);
}

TEST_F(ImageConstructionsTest, TheFirstOfTwoLinesIsTheMirror) {
    sDEObject* mirror = line({0, 0, 0}, {1, 0, 0});
    // This line is parallel to the z axis through (0, 1, 0). Reflected in the x axis, which
    // negates y and z, it passes through (0, -1, 0) with the same direction.
    sDEObject* other = line({0, 1, 0}, {0, 1, 1});
    EXPECT_EQ(offer(DE_ID_OBJECT_IMAGE_BY_LINE_REFLECTION3, {mirror}), 1);
    EXPECT_EQ(pci.prompt, key(u"oiblr3_reflect_in_x_string"));
    sDEObject* reflected = image(DE_ID_OBJECT_IMAGE_BY_LINE_REFLECTION3, {mirror, other});
    ASSERT_TRUE(defined(reflected));
    EXPECT_EQ(pci.prompt, key(u"oiblr3_x_string"));
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_LINE, 0), mirror);
    // Any height would do for this check, since the reflected line contains every point (0, -1,
    // z).
    sMKPoint3* p = de::getPointHandle(point(0, -1, 7));
    EXPECT_EQ(MK(mk, MKIsPointOnLine3)(p, de::getLineHandle(reflected)), 1);
    // With a source that is not a line the order is free: the point may come first and the mirror
    // second, and the prompt then names the mirror last.
    EXPECT_EQ(offer(DE_ID_OBJECT_IMAGE_BY_LINE_REFLECTION3, {point(1, 1, 1), mirror}), 2);
    EXPECT_EQ(pci.prompt, key(u"oiblr3_in_x_string"));
    // Two lines already complete the construction, so a third pick is refused.
    EXPECT_EQ(offer(DE_ID_OBJECT_IMAGE_BY_LINE_REFLECTION3, {mirror, other, point(0, 0, 0)}), 0);
}

TEST_F(ImageConstructionsTest, EveryKindHasImagesUnderTheSevenTransformations) {
    // One point on each coordinate axis: they are not collinear, so the plane, circle, arc and
    // triangle through them all exist.
    sDEObject* a = point(1, 0, 0);
    sDEObject* b = point(0, 2, 0);
    sDEObject* c = point(0, 0, 3);
    std::vector<std::pair<const char*, sDEObject*>> sources = {
        {"point", point(1, 2, 3)},
        {"line", build(DE_ID_LINE_BY_TWO_POINTS3, {a, b})},
        {"segment", build(DE_ID_SEGMENT_BY_TWO_POINTS3, {a, b})},
        {"ray", build(DE_ID_RAY_BY_TWO_POINTS3, {a, b})},
        {"vector", build(DE_ID_VECTOR_BY_TWO_POINTS3, {a, b})},
        {"plane", build(DE_ID_PLANE_BY_THREE_POINTS3, {a, b, c})},
        {"circle", build(DE_ID_CIRCLE_BY_THREE_POINTS3, {a, b, c})},
        {"arc", build(DE_ID_CIRCLE_ARC_BY_THREE_POINTS3, {a, b, c})},
        {"triangle", build(DE_ID_TRIANGLE_BY_THREE_POINTS3, {a, b, c})},
        {"sphere", sphere({1, 1, 1}, 2)},
    };
    sDEObject* o = point(0, 0, 0);
    // The points picked for the rotation by points, (1, 0, 0) and (0, 1, 0), must lie off this
    // axis, or the picks would be refused.
    sDEObject* axis = line({0, 0, 0}, {1, 1, 1});
    sDEObject* shift = build(DE_ID_VECTOR_BY_TWO_POINTS3, {point(0, 0, 0), point(1, 0, 2)});
    sDEObject* mirror = plane(0, 0, 1, -5);
    struct Transformation {
        int classId;
        std::vector<sDEObject*> before;  // the picks before the source
    } transformations[] = {
        {DE_ID_OBJECT_IMAGE_BY_AXIS_AND_ANGLE_ROTATION3, {axis, real(30)}},
        {DE_ID_OBJECT_IMAGE_BY_AXIS_AND_POINTS_ROTATION3, {axis, point(1, 0, 0), point(0, 1, 0)}},
        {DE_ID_OBJECT_IMAGE_BY_DILATION3, {o, real(-7.0 / 3.0)}},
        {DE_ID_OBJECT_IMAGE_BY_LINE_REFLECTION3, {axis}},
        {DE_ID_OBJECT_IMAGE_BY_PLANE_REFLECTION3, {mirror}},
        {DE_ID_OBJECT_IMAGE_BY_POINT_REFLECTION3, {point(2, 2, 2)}},
        {DE_ID_OBJECT_IMAGE_BY_TRANSLATION3, {shift}},
    };
    // Ten sources under seven transformations give 70 images. Each source is checked first, so
    // that a failed source is not taken for a failed transformation.
    for (auto& [name, source] : sources) {
        ASSERT_TRUE(defined(source)) << name;
        for (const Transformation& t : transformations) {
            // The picks are copied because the same list is used again for the next source; the
            // source goes last.
            std::vector<sDEObject*> picks = t.before;
            picks.push_back(source);
            sDEObject* out = image(t.classId, picks);
            ASSERT_NE(out, nullptr) << name << " " << t.classId;
            // Unlike the inversions, these transformations keep the class: a segment's image is a
            // segment, an arc's an arc.
            EXPECT_EQ(DEGetClass(out), DEGetClass(source)) << name << " " << t.classId;
            EXPECT_TRUE(defined(out)) << name << " " << t.classId;
        }
    }
}

}  // namespace

}  // namespace imageconstructions_test
