// The picks of the region and round-solid constructions: the roles picks
// take, the answers to picks beyond the last, the polygon's open list of
// vertices, the radius and base a sphere or cone accepts, and the face
// index a document gives a face.
#include <gtest/gtest.h>

#include "ConstructionPicks.h"

namespace regionconstructions_test {

namespace {

using g3test::ConstructionPicksTest;

// Gives the tests the four corners of a square of side 2 in the plane z = 0, and hands lists of
// picks to construction classes. In these tests an answer of 2 completes a construction, with the
// relation in created[0] and its output in created[1]; 1 leaves the list open, and 0 refuses it.
// Tests read created, feedback and pci.prompt directly after the offer they belong to, because the
// next offer changes them. Other tests skip the picking, build objects outright, and check what is
// computed.
class RegionConstructions : public ConstructionPicksTest {
protected:
    // The base fixture is set up before any key is registered or any point made.
    void SetUp() override {
        ConstructionPicksTest::SetUp();
        // Registers the prompt names that the tests later compare with pci.prompt.
        for (const char16_t* k :
             {u"pbncp3_polygon_by_x_string", u"pbncp3_and_by_x_string", u"pbncp3_polygon_end_string",
              u"sbcar3_sphere_centered_on_x_string", u"sbcar3_sphere_with_x_value_as_radius_string",
              u"sbcar3_and_with_x_value_as_radius_string", u"sbcar3_and_with_x_length_as_radius_string",
              u"sbcar3_and_centered_on_x_string"})
            key(k);
        // The corners run in order around the square, so a-b-c-d is a plain cycle while a-c and
        // b-d are diagonals. The polygon cases depend on this order.
        a = point(0, 0, 0);
        b = point(2, 0, 0);
        c = point(2, 2, 0);
        d = point(0, 2, 0);
    }

    // Keeps the order of the attribute's elements, so comparing the result with a vector checks
    // the order of the inputs as well as their identity. An attribute of size zero gives an empty
    // vector.
    std::vector<sDEObject*> inputsOf(sDEObject* relation, int attribute) {
        std::vector<sDEObject*> out;
        for (int i = 0; i < DEGetAttributeSize(relation, attribute); ++i)
            out.push_back(DEGetAttributeElement(relation, attribute, i));
        return out;
    }

    // A circle of radius 1 about the origin in z = 0, stored with the type.
    sDEObject* conic(int type) {
        sDEObject* conic = make(DE_ID_CONIC3);
        DEConic3Info info{};
        // The info has to be fetched first: the circle and its plane are then written through its
        // conic and plane pointers before it is stored again.
        EXPECT_EQ(DEProcessMessage(conic, DE_ID_GET_CONIC3_INFO, &info), 1);
        sMKPoint3* p[3] = {de::getPointHandle(point(1, 0, 0)), de::getPointHandle(point(0, 1, 0)),
                           de::getPointHandle(point(-1, 0, 0))};
        EXPECT_GT(MK(mk, MKGetCircleByThreePoints3)(p[0], p[1], p[2], info.conic), 0);
        MK(mk, MKGetPlaneOfConic3)(info.conic, info.plane);
        // Only the stored type varies; the coordinates stay those of the unit circle. A conic of
        // type 3 is thus refused for its type, not for its shape.
        info.type = type;
        EXPECT_EQ(DEProcessMessage(conic, DE_ID_SET_CONIC3_INFO, &info), 1);
        de::setDefined(conic, true);
        return conic;
    }

    // Made anew by SetUp for each test.
    sDEObject* a = nullptr;
    sDEObject* b = nullptr;
    sDEObject* c = nullptr;
    sDEObject* d = nullptr;
};

TEST_F(RegionConstructions, PicksTakeTheirRolesAndPicksBeyondTheLastAreAnswered) {
    // The sector's second pick is its apex.
    ASSERT_EQ(offer(DE_ID_SECTOR_BY_THREE_POINTS3, {a, b, c}), 2);
    // Picks are a, b, c, but the relation keeps b apart as the origin and lists only a and c as
    // points, in picking order.
    EXPECT_EQ(inputsOf(created[0], DE_ID_IN_ORIGIN), std::vector<sDEObject*>{b});
    EXPECT_EQ(inputsOf(created[0], DE_ID_IN_POINTS), (std::vector<sDEObject*>{a, c}));
    EXPECT_EQ(DEGetClass(created[1]), DE_ID_SUBPLANE3);
    // Once the apex is picked, moving shows the first side as a ray from it.
    EXPECT_EQ(offer(DE_ID_SECTOR_BY_THREE_POINTS3, {a, b}, 0, DE_EVENT_MOVE), 1);
    // A move only previews: it fills feedback and creates nothing.
    EXPECT_TRUE(created.empty());
    ASSERT_FALSE(feedback.empty());
    EXPECT_EQ(DEGetClass(feedback[0]), DE_ID_RAY_BY_TWO_POINTS3);
    // The ray starts at the second pick and passes through the first, the reverse of the picking
    // order.
    EXPECT_EQ(inputsOf(feedback[0], DE_ID_IN_ORIGIN), std::vector<sDEObject*>{b});
    EXPECT_EQ(inputsOf(feedback[0], DE_ID_IN_POINT), std::vector<sDEObject*>{a});

    // Each row offers a whole list at once. One pick too many is answered 0, except by the
    // half-plane through three points, which answers -1. A repeated point is refused too: {a, b,
    // a} spans no triangle, and {a, a} leaves a sphere no radius.
    struct Case {
        int classId;
        std::vector<sDEObject*> picks;
        int answer;
    } cases[] = {
        {DE_ID_HALF_PLANE_BY_THREE_POINTS3, {a, b, c}, 2},
        {DE_ID_HALF_PLANE_BY_THREE_POINTS3, {a, b, c, d}, -1},
        {DE_ID_HALF_PLANE_BY_LINE_AND_POINT3, {line({0, 0, 0}, {1, 0, 0}), c}, 2},
        {DE_ID_HALF_PLANE_BY_LINE_AND_POINT3, {line({0, 0, 0}, {1, 0, 0}), c, d}, 0},
        {DE_ID_TRIANGLE_BY_THREE_POINTS3, {a, b, c}, 2},
        {DE_ID_TRIANGLE_BY_THREE_POINTS3, {a, b, c, d}, 0},
        {DE_ID_TRIANGLE_BY_THREE_POINTS3, {a, b, a}, 0},
        {DE_ID_SECTOR_BY_THREE_POINTS3, {a, b, c, d}, 0},
        {DE_ID_SPHERE_BY_FOUR_POINTS3, {a, b, c, point(0, 0, 2)}, 2},
        {DE_ID_SPHERE_BY_FOUR_POINTS3, {a, b, c, point(0, 0, 2), point(1, 1, 1)}, 0},
        {DE_ID_SPHERE_BY_CENTER_AND_POINT3, {a, b}, 2},
        {DE_ID_SPHERE_BY_CENTER_AND_POINT3, {a, a}, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(offer(k.classId, k.picks), k.answer) << k.classId << " with " << k.picks.size() << " picks";
}

TEST_F(RegionConstructions, APolygonGrowsUntilAPointRepeatsOrReturnIsPressed) {
    const int polygon = DE_ID_POLYGON_BY_N_COPLANAR_POINTS3;
    EXPECT_EQ(offer(polygon, {a}), 1);
    EXPECT_EQ(pci.prompt, key(u"pbncp3_polygon_by_x_string"));
    // The first side shows as a segment.
    EXPECT_EQ(offer(polygon, {a, b}, 0, DE_EVENT_MOVE), 1);
    ASSERT_FALSE(feedback.empty());
    EXPECT_EQ(DEGetClass(feedback[0]), DE_ID_SEGMENT_BY_TWO_POINTS3);
    // Three or four distinct points still answer 1, since a polygon has no fixed number of
    // vertices and another may follow.
    EXPECT_EQ(offer(polygon, {a, b, c}), 1);
    EXPECT_EQ(offer(polygon, {a, b, c, d}), 1);

    // Repeating the first point closes the triangle; two points cannot.
    ASSERT_EQ(offer(polygon, {a, b, c, a}), 2);
    // The repeated pick only closes the polygon and is not stored: four picks give three vertices.
    EXPECT_EQ(inputsOf(created[0], DE_ID_IN_POINTS), (std::vector<sDEObject*>{a, b, c}));
    EXPECT_EQ(offer(polygon, {a, b, a}), 0);
    // A fourth point off the plane of the first three is refused.
    EXPECT_EQ(offer(polygon, {a, b, c, point(1, 1, 1)}), 0);
    // Return validates three or more points.
    ASSERT_EQ(offer(polygon, {a, b, c}, 0, DE_EVENT_VALIDATE), 2);
    EXPECT_EQ(inputsOf(created[0], DE_ID_IN_POINTS), (std::vector<sDEObject*>{a, b, c}));
    // Only completion is ruled out here; which other answer comes back is left open.
    EXPECT_NE(offer(polygon, {a, b}, 0, DE_EVENT_VALIDATE), 2);
    EXPECT_TRUE(created.empty());
}

TEST_F(RegionConstructions, PolygonsListTheirVerticesAndKnowTheirCycles) {
    const int polygon = DE_ID_POLYGON_BY_N_COPLANAR_POINTS3;
    ASSERT_EQ(offer(polygon, {a, b, c, d, a}), 2);
    // Kept in a variable because the offers below replace created, while the square stays the
    // object they are compared with.
    sDEObject* square = created[0];
    int answer = 0;
    // Each vertex is followed by a break, the last one included.
    EXPECT_EQ(facet(square, u"parents", &answer), ref(a) + "<br>" + ref(b) + "<br>" + ref(c) + "<br>" + ref(d) + "<br>");
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(objectsOn(square), (std::vector<sDEObject*>{a, b, c, d}));

    // Two lists name the same polygon when they run through the same cycle, from any start and in
    // either direction. Reversed and shifted, b-a-d-c still joins the same neighbours; a-c-b-d
    // uses the same points but takes the diagonal a-c as a side, so it is another polygon.
    struct Case {
        const char* name;
        std::vector<sDEObject*> vertices;
        int belongs;
    } cases[] = {
        {"same", {a, b, c, d}, 1},
        {"shifted", {c, d, a, b}, 1},
        {"reversed", {d, c, b, a}, 1},
        {"reversed and shifted", {b, a, d, c}, 1},
        {"crossed", {a, c, b, d}, 0},
        {"fewer", {a, b, c}, 0},
    };
    for (const Case& k : cases) {
        std::vector<sDEObject*> picks = k.vertices;
        // Picking the first vertex again closes the list, as the open polygon needs.
        picks.push_back(k.vertices[0]);
        ASSERT_EQ(offer(polygon, picks), 2) << k.name;
        // The question goes to the square and takes the other polygon's output, created[1], not
        // its relation.
        EXPECT_EQ(DEProcessMessage(square, DE_ID_DOES_BELONG_TO, created[1]), k.belongs) << k.name;
    }
    // A triangle of the same points is another construction.
    ASSERT_EQ(offer(DE_ID_TRIANGLE_BY_THREE_POINTS3, {a, b, c}), 2);
    EXPECT_EQ(DEProcessMessage(square, DE_ID_DOES_BELONG_TO, created[1]), 0);
}

TEST_F(RegionConstructions, ASphereRadiusIsAPositiveNumberOrASegment) {
    const int sphere = DE_ID_SPHERE_BY_CENTER_AND_RADIUS3;
    EXPECT_EQ(offer(sphere, {a}), 1);
    EXPECT_EQ(pci.prompt, key(u"sbcar3_sphere_centered_on_x_string"));
    // The radius may come before the center; the prompt then speaks of the value instead.
    EXPECT_EQ(offer(sphere, {real(1.5)}), 1);
    EXPECT_EQ(pci.prompt, key(u"sbcar3_sphere_with_x_value_as_radius_string"));
    // The radius must be strictly positive, so zero is refused along with negative numbers.
    for (double refused : {0.0, -2.0}) EXPECT_EQ(offer(sphere, {a, real(refused)}), 0) << refused;
    EXPECT_EQ(offer(sphere, {a, real(1.5, 1)}), 0);  // a number that does not exist
    // A whole line is refused where a segment is accepted, as it has no length to serve as radius.
    EXPECT_EQ(offer(sphere, {a, line({0, 0, 0}, {1, 0, 0})}), 0);

    sDEObject* number = real(1.5);
    ASSERT_EQ(offer(sphere, {a, number}), 2);
    EXPECT_EQ(pci.prompt, key(u"sbcar3_and_with_x_value_as_radius_string"));
    // The relation keeps the number object itself as its input, not just the value 1.5.
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_RADIUS, 0), number);
    // ${0} is filled with the center and ${1} with the radius, whatever their picking order.
    addString(u"sbcar3_description_string", u"Sphere about ${0} of radius ${1}");
    EXPECT_EQ(facet(created[0], u"desc"), "Sphere about " + ref(a) + " of radius " + ref(number));

    sDEObject* segment = subline({0, 0, 0}, {0, 0, 3});
    // Roles follow the kind of object, not the order: the segment picked first is the radius and b
    // the center. The prompt describes the last pick, so it differs from the one for {b, segment}
    // below.
    ASSERT_EQ(offer(sphere, {segment, b}), 2);
    EXPECT_EQ(pci.prompt, key(u"sbcar3_and_centered_on_x_string"));
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_CENTER, 0), b);
    // A radius taken from a segment has its own description string, separate from the one for a
    // number.
    addString(u"sbcas3_description_string", u"Sphere about ${0} as long as ${1}");
    EXPECT_EQ(facet(created[0], u"desc"), "Sphere about " + ref(b) + " as long as " + ref(segment));
    ASSERT_EQ(offer(sphere, {b, segment}), 2);
    EXPECT_EQ(pci.prompt, key(u"sbcar3_and_with_x_length_as_radius_string"));
}

TEST_F(RegionConstructions, ConesAndCylindersStandOnCirclesAndEllipsesOnly) {
    sDEObject* apex = point(0, 0, 3);
    sDEObject* axis = line({0, 0, 0}, {0, 0, 1});
    // These three stored types are accepted as a base by both the cone and the cylinder.
    for (int type : {1, 2, 7}) {
        EXPECT_EQ(offer(DE_ID_CONE_BY_CONIC_AND_POINT3, {conic(type), apex}), 2) << type;
        EXPECT_EQ(offer(DE_ID_CYLINDER_PRODUCT_OF_CONIC_AND_LINE3, {conic(type), axis}), 2) << type;
    }
    sDEObject* parabola = conic(3);
    // The parabola is refused as soon as it is picked, before an apex is given; picking the apex
    // first makes no difference.
    EXPECT_EQ(offer(DE_ID_CONE_BY_CONIC_AND_POINT3, {parabola}), 0);
    EXPECT_EQ(offer(DE_ID_CONE_BY_CONIC_AND_POINT3, {apex, parabola}), 0);
    EXPECT_EQ(offer(DE_ID_CYLINDER_PRODUCT_OF_CONIC_AND_LINE3, {parabola, axis}), 0);
    EXPECT_EQ(offer(DE_ID_CYLINDER_PRODUCT_OF_CONIC_AND_VECTOR3, {parabola}), 0);
    // The cylinder about an axis takes a segment or a line, and a point.
    EXPECT_EQ(offer(DE_ID_CYLINDER_BY_AXIS_AND_POINT3, {subline({0, 0, 0}, {0, 0, 2}), b}), 2);
    EXPECT_EQ(offer(DE_ID_CYLINDER_BY_AXIS_AND_POINT3, {axis, b}), 2);
    // A point cannot stand in for the axis.
    EXPECT_EQ(offer(DE_ID_CYLINDER_BY_AXIS_AND_POINT3, {a, b}), 0);
}

TEST_F(RegionConstructions, AnEquilateralTriangleIsTheRegularTriangleAndOthersAreTriangles) {
    // With a = (0, 0, 0) and b = (2, 0, 0), the third point (1, √3, 0) is at distance √(1 + 3) = 2
    // from both, so all sides are equal. At height 1.5 the two other sides are about 1.80, and (0,
    // 2, 0) gives sides 2, 2 and about 2.83; both are plain triangles.
    const struct {
        std::vector<double> third;
        const char* facet;
    } cases[] = {{{1, 1.7320508075688772, 0}, "3/1_rgon3"}, {{1, 1.5, 0}, "triangle3"}, {{0, 2, 0}, "triangle3"}};
    for (const auto& k : cases) {
        sDEObject* triangle = build(DE_ID_TRIANGLE_BY_THREE_POINTS3, {a, b, point(k.third[0], k.third[1], k.third[2])});
        ASSERT_NE(triangle, nullptr);
        EXPECT_TRUE(de::isDefined(triangle));
        EXPECT_EQ(facet(triangle, u"type"), k.facet) << k.third[1];
    }
}

TEST_F(RegionConstructions, SpheresCylindersAndConesAreComputedAndTyped) {
    auto type = [](sDEObject* quadric) {
        DEQuadric3Info info{};
        DEProcessMessage(quadric, DE_ID_GET_QUADRIC3_INFO, &info);
        return info.type;
    };
    // About the origin through (0, 0, 2): the sphere of radius 2.
    sDEObject* sphere = build(DE_ID_SPHERE_BY_CENTER_AND_POINT3, {a, point(0, 0, 2)});
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(type(sphere), 4);
    EXPECT_EQ(facet(sphere, u"type"), "sphere3");
    DEQuadric3Info info{};
    DEProcessMessage(sphere, DE_ID_GET_QUADRIC3_INFO, &info);
    double cr[5] = {};
    ASSERT_EQ(MK(mk, MKGetSphereDoubleCoordinates3)(info.quadric, cr), 1);
    // The center comes in homogeneous coordinates, so cr[0] is divided by the weight cr[3]; cr[4]
    // is the radius.
    EXPECT_NEAR(cr[0] / cr[3], 0, 1e-12);
    EXPECT_NEAR(cr[4], 2, 1e-12);
    // Four points: a sphere, unless they lie in one plane.
    sDEObject* four = build(DE_ID_SPHERE_BY_FOUR_POINTS3, {a, b, c, point(0, 0, 2)});
    ASSERT_NE(four, nullptr);
    EXPECT_TRUE(de::isDefined(four));
    EXPECT_EQ(type(four), 4);
    // The corners of the square are coplanar. The construction still yields an output object, but
    // an undefined one, so null and undefined are checked separately.
    sDEObject* flat = build(DE_ID_SPHERE_BY_FOUR_POINTS3, {a, b, c, d});
    ASSERT_NE(flat, nullptr);
    EXPECT_FALSE(de::isDefined(flat));
    // A cylinder about a segment is bounded (3), about a line whole (2).
    sDEObject* bounded = build(DE_ID_CYLINDER_BY_AXIS_AND_POINT3, {subline({0, 0, 0}, {0, 0, 2}), b});
    sDEObject* whole = build(DE_ID_CYLINDER_BY_AXIS_AND_POINT3, {line({0, 0, 0}, {0, 0, 1}), b});
    ASSERT_NE(bounded, nullptr);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(type(bounded), 3);
    EXPECT_EQ(type(whole), 2);
    EXPECT_EQ(facet(whole, u"type"), "cylinder3");
    // A cone over a circle; when its base turns into a parabola it is
    // undefined, and defined again when the base is a circle once more.
    sDEObject* base = conic(7);
    sDEObject* cone = build(DE_ID_CONE_BY_CONIC_AND_POINT3, {base, point(0, 0, 3)});
    ASSERT_NE(cone, nullptr);
    EXPECT_TRUE(de::isDefined(cone));
    EXPECT_EQ(type(cone), 1);
    // Changes the type alone and writes the rest of the info back as read. Observers are then
    // notified and pending tasks processed, so that the cone has followed its base before it is
    // checked.
    auto retype = [&](int conicType) {
        DEConic3Info baseInfo{};
        DEProcessMessage(base, DE_ID_GET_CONIC3_INFO, &baseInfo);
        baseInfo.type = conicType;
        DEProcessMessage(base, DE_ID_SET_CONIC3_INFO, &baseInfo);
        DENotifyObservers(base, DE_EVENT_VALUE_CHANGED);
        DEProcessTasks(0);
    };
    retype(3);
    EXPECT_FALSE(de::isDefined(cone));
    retype(7);
    EXPECT_TRUE(de::isDefined(cone));
}

TEST_F(RegionConstructions, AFaceIsTheNetsFaceAtItsIndexWhileTheNetHasIt) {
    sDEObject* cube = make(DE_ID_POLYNET3);
    DEPolynet3Info net{};
    DEProcessMessage(cube, DE_ID_GET_POLYNET3_INFO, &net);
    int symbol = 2;
    ASSERT_GE(MK(mk, MKGetReferencePolyhedron3)(&symbol, net.net), 1);
    // The symbol is stored with the net and the net marked defined before any face is taken from
    // it.
    net.referenceSymbol = symbol;
    DEProcessMessage(cube, DE_ID_SET_POLYNET3_INFO, &net);
    de::setDefined(cube, true);
    // Builds the relation by hand, without picks: index, input net and output plane are set before
    // the relation is activated, linked and operated. The relation is handed back through the
    // pointer so that a test can change its index later; the output is the return value.
    auto face = [&](const char16_t* index, sDEObject** relation) {
        *relation = make(DE_ID_FACE_OF_POLYNET3);
        sDEObject* out = make(DE_ID_SUBPLANE3);
        EXPECT_EQ(parseValue(*relation, index, DE_ID_POSITION), 1);
        DESetAttribute(*relation, DE_ID_IN_POLYNET, 1, &cube);
        DESetAttribute(*relation, DE_ID_OUT_SUBPLANE, 1, &out);
        activate(*relation);
        DEProcessMessage(*relation, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(*relation, DE_ID_OPERATE, nullptr);
        return out;
    };
    sDEObject *first = nullptr, *twin = nullptr, *other = nullptr;
    sDEObject* square = face(u"3", &first);
    EXPECT_TRUE(de::isDefined(square));
    EXPECT_EQ(facet(first, u"type"), "face_of_polynet3");
    EXPECT_EQ(facet(square, u"type"), "4/1_rgon3");
    // The same face twice is one output; another face is not.
    sDEObject* pair[2] = {square, face(u"3", &twin)};
    EXPECT_EQ(DEProcessMessage(first, DE_ID_ARE_OUTPUTS_EQUAL, pair), 1);
    pair[1] = face(u"1", &other);
    EXPECT_EQ(DEProcessMessage(first, DE_ID_ARE_OUTPUTS_EQUAL, pair), 0);
    // Past the net's faces the face is undefined; back within, defined.
    EXPECT_EQ(parseValue(first, u"6", DE_ID_POSITION), 1);
    DEProcessMessage(first, DE_ID_OPERATE, nullptr);
    EXPECT_FALSE(de::isDefined(square));
    EXPECT_EQ(parseValue(first, u"5", DE_ID_POSITION), 1);
    DEProcessMessage(first, DE_ID_OPERATE, nullptr);
    EXPECT_TRUE(de::isDefined(square));
    // -1 is no face, not the net's reference face; nor is any index below.
    for (const char16_t* none : {u"-1", u"-2"}) {
        EXPECT_EQ(parseValue(first, none, DE_ID_POSITION), 1);
        DEProcessMessage(first, DE_ID_OPERATE, nullptr);
        EXPECT_FALSE(de::isDefined(square)) << ovxtest::u8(none);
        // Going back to face 0 makes the output defined again, so that the next bad index is seen
        // to undefine it rather than find it undefined already.
        EXPECT_EQ(parseValue(first, u"0", DE_ID_POSITION), 1);
        DEProcessMessage(first, DE_ID_OPERATE, nullptr);
        EXPECT_TRUE(de::isDefined(square));
    }
    // A face relation given no index has no face.
    sDEObject* relation = make(DE_ID_FACE_OF_POLYNET3);
    sDEObject* out = make(DE_ID_SUBPLANE3);
    DESetAttribute(relation, DE_ID_IN_POLYNET, 1, &cube);
    DESetAttribute(relation, DE_ID_OUT_SUBPLANE, 1, &out);
    activate(relation);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    EXPECT_FALSE(de::isDefined(out));
}

TEST_F(RegionConstructions, AFaceIndexReadsAsADocumentWritesIt) {
    // Reading accepts any whole number, negative ones and the largest 32-bit signed value
    // included, since no net is there to limit it. A word or an empty text is answered -1.
    struct Case {
        const char16_t* text;
        int answer;
    } cases[] = {{u"3", 1}, {u"0", 1}, {u"-5", 1}, {u"2147483647", 1}, {u"three", -1}, {u"", -1}};
    for (const Case& k : cases) {
        sDEObject* face = make(DE_ID_FACE_OF_POLYNET3);
        EXPECT_EQ(parseValue(face, k.text, DE_ID_POSITION), k.answer) << ovxtest::u8(k.text);
        if (k.answer != 1) continue;
        // Written and read again, the index is the same.
        const std::string saved = g3test::xml(face);
        // The enclosing > and < make the search match the whole text of an element, so 3 is not
        // found inside a longer number.
        EXPECT_NE(saved.find(">" + ovxtest::u8(k.text) + "<"), std::string::npos) << saved;
        sDEObject* copy = make(DE_ID_FACE_OF_POLYNET3);
        // Copying reports success with 0, unlike parsing, which reports it with 1.
        ASSERT_EQ(DEProcessMessage(copy, DE_ID_COPY_VALUE, face), 0);
        EXPECT_NE(g3test::xml(copy).find(">" + ovxtest::u8(k.text) + "<"), std::string::npos);
        // No polyhedron: nothing to compute, no crash.
        DEProcessMessage(face, DE_ID_OPERATE, nullptr);
    }
}

}  // namespace

}  // namespace regionconstructions_test
