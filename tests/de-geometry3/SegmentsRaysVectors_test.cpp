// Segments, rays and vectors from points and vectors: picks and prompts, the
// types and vertices they store, incidence and the objects they report.
#include <gtest/gtest.h>
#include <ovxbase/DEHelpers.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEInputEvents.h>

#include <map>

#include "Geometry3Fixture.h"

namespace segmentsraysvectors_test {

namespace {

using g3test::Geometry3Test;
using g3test::near;

// The user pointer must be the address of a std::vector<sDEObject*>, since it is cast back without
// a check. Objects are appended in the order they are handed over and duplicates are kept, so the
// tests can compare whole lists, order included.
void collect(void* user, void* object) {
    static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(object));
}

// Every test here goes through offer(), which sends a list of picks to a prototype relation and
// leaves the outcome in created and prompt. Both are overwritten by the next offer, so a test
// copies the relation or output it still needs into a local before offering again.
class SegmentsRaysVectors : public Geometry3Test {
protected:
    // The keys are entered here with a second argument of 1; the tests later look them up with 0
    // and compare the index with the prompt they got.
    void SetUp() override {
        Geometry3Test::SetUp();
        for (const char16_t* k : {u"sbtp3_segment_by_x_string", u"sbtp3_and_x_string",
                                  u"rbtp3_ray_by_x_string", u"rbtp3_and_x_string"})
            DEGetStringIndex(k, 1);
    }

    // Returns the prototype's answer: in these tests 0 refuses the picks, 1 accepts them but wants
    // more, and 2 completes the construction. After a 2, created[0] is the new relation and
    // created[1] its output.
    int offer(int classId, std::vector<sDEObject*> inputs, int flags = 0) {
        // A reference into the map, so the prototype made on first use is stored and serves every
        // later offer of that class in the same test.
        sDEObject*& prototype = prototypes[classId];
        if (prototype == nullptr) prototype = make(classId);
        // This empties the list only; the objects made earlier live on. Since inputs is passed by
        // value, a caller may name created[1] among the picks of the next offer.
        created.clear();
        DEProcessInputEventInfo event{};
        event.type = DE_EVENT_CLICK;
        event.flags = flags;
        DEObjectEnumerator adder{&collect, &created};
        DEProcessConstructorInputInfo pci{};
        pci.nInput = static_cast<int>(inputs.size());
        pci.input = inputs.data();
        pci.event = &event;
        pci.pickIndex = -1;
        pci.owner = figure;
        pci.adder = &adder;
        const int answer = DEProcessMessage(prototype, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci);
        // Copied whatever the answer was. A relation that sets no prompt leaves the 0 of the
        // zeroed struct here, not the prompt of the offer before.
        prompt = pci.prompt;
        if (answer == 2 && !created.empty()) link(created[0]);
        return answer;
    }
    // The point where a vertical line through (x, y) meets the plane: a
    // point known to lie on the plane.
    sDEObject* pointOn(sDEObject* plane, double x, double y) {
        // EXPECT and not ASSERT, because a fatal gtest assertion can only be used in a function
        // returning void. A failed construction is therefore reported here and the caller gets
        // null.
        EXPECT_EQ(offer(DE_ID_POINT_BY_LINE_AND_PLANE3, {line({x, y, -1}, {x, y, 1}), plane}), 2);
        return created.size() == 2 ? created[1] : nullptr;
    }
    // The struct starts zeroed, so an object that does not fill it reads as having no vertices. It
    // is a snapshot: the tests ask again after each move.
    DESubline3Info sublineOf(sDEObject* s) {
        DESubline3Info info{};
        DEProcessMessage(s, DE_ID_GET_SUBLINE3_INFO, &info);
        return info;
    }
    // The kernel gives homogeneous coordinates, so the first three are divided by the fourth: {4,
    // 8, 12, 2} would be the place (2, 4, 6). An index past the count is caught before the array
    // is read, and it gives an empty vector, as a failed kernel call does.
    std::vector<double> vertex(const DESubline3Info& info, int i) {
        double h[4];
        if (i >= info.vertexCount || MK(mk, MKGetPointDoubleCoordinates3)(info.vertices[i], h) < 0) return {};
        return {h[0] / h[3], h[1] / h[3], h[2] / h[3]};
    }
    // Each of the two messages wants its own info struct. Any message other than
    // DE_ID_GET_OBJECTS_ON is sent with the struct for translation roots, so a third kind of query
    // needs its own branch.
    std::vector<sDEObject*> reported(sDEObject* relation, int message) {
        std::vector<sDEObject*> out;
        DEObjectEnumerator e{&collect, &out};
        if (message == DE_ID_GET_OBJECTS_ON) {
            // This callback takes an sDEObject* where collect takes a void*, so a lambda without
            // captures adapts one to the other.
            DEGetObjectsOnInfo os{[](void* user, sDEObject* o) { collect(user, o); }, &out};
            EXPECT_GE(DEProcessMessage(relation, message, &os), 0);
        } else {
            DEGetFreeTranslateRootsInfo ftr{&e, nullptr};
            EXPECT_EQ(DEProcessMessage(relation, message, &ftr), 1);
        }
        return out;
    }

    std::map<int, sDEObject*> prototypes;
    std::vector<sDEObject*> created;
    int prompt = 0;
};

TEST_F(SegmentsRaysVectors, SegmentsAndRaysTakeTwoDistinctPoints) {
    sDEObject* ra = nullptr;
    sDEObject* rb = nullptr;
    sDEObject* a = freePoint(0, 0, 0, &ra);
    sDEObject* b = freePoint(2, 0, 0, &rb);
    for (int cls : {DE_ID_SEGMENT_BY_TWO_POINTS3, DE_ID_RAY_BY_TWO_POINTS3}) {
        const char16_t* first =
            cls == DE_ID_RAY_BY_TWO_POINTS3 ? u"rbtp3_ray_by_x_string" : u"sbtp3_segment_by_x_string";
        const char16_t* second =
            cls == DE_ID_RAY_BY_TWO_POINTS3 ? u"rbtp3_and_x_string" : u"sbtp3_and_x_string";
        // With no picks at all the prompt is the class id itself, not the index of one of the
        // strings.
        EXPECT_EQ(offer(cls, {}), 1);
        EXPECT_EQ(prompt, cls);
        EXPECT_EQ(offer(cls, {a}), 1);
        EXPECT_EQ(prompt, DEGetStringIndex(first, 0));
        // The same object twice is refused, and so is another point at the same place, as the next
        // line shows with a second point at (0, 0, 0).
        EXPECT_EQ(offer(cls, {a, a}), 0);
        EXPECT_EQ(offer(cls, {a, point(0, 0, 0)}), 0);
        EXPECT_EQ(offer(cls, {line({0, 0, 0}, {0, 1, 0})}), 0);
        EXPECT_EQ(offer(cls, {a, b, point(5, 5, 5)}), 0);
        ASSERT_EQ(offer(cls, {a, b}), 2);
        EXPECT_EQ(prompt, DEGetStringIndex(second, 0));
        ASSERT_EQ(created.size(), 2u);
        EXPECT_EQ(DEGetClass(created[1]), DE_ID_SUBLINE3);
        EXPECT_EQ(DEProcessMessage(created[0], DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS, nullptr), 1921);
        EXPECT_EQ(reported(created[0], DE_ID_GET_OBJECTS_ON), (std::vector<sDEObject*>{a, b}));
        EXPECT_EQ(reported(created[0], DE_ID_GET_FREE_TRANSLATE_ROOTS), (std::vector<sDEObject*>{a, b}));
    }
    // The ray: type 3 with its origin as only vertex, the origin first.
    sDEObject* ray = created[1];
    // The ray class came last in the loop and nothing has been offered since, so created still
    // holds the ray's relation and output.
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_ORIGIN, 0), a);
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_POINT, 0), b);
    DESubline3Info info = sublineOf(ray);
    EXPECT_EQ(info.type, DE_SUBLINE3_RAY);
    ASSERT_EQ(info.vertexCount, 1);
    EXPECT_TRUE(near(vertex(info, 0), {0, 0, 0}));
    moveTo(ra, 1, 1, 1);
    info = sublineOf(ray);
    EXPECT_EQ(info.type, DE_SUBLINE3_RAY);
    EXPECT_TRUE(near(vertex(info, 0), {1, 1, 1}));
    // Its points meeting: no ray.
    moveTo(ra, 2, 0, 0);
    // The origin now sits on b at (2, 0, 0), which leaves no direction. A ray becomes undefined
    // here, while a segment in the same state stays defined as a single point.
    EXPECT_FALSE(de::isDefined(ray));
}

TEST_F(SegmentsRaysVectors, ASegmentWhoseEndsMeetIsReducedToOnePoint) {
    sDEObject* ra = nullptr;
    sDEObject* rb = nullptr;
    sDEObject* a = freePoint(0, 0, 0, &ra);
    sDEObject* b = freePoint(2, 4, 6, &rb);
    ASSERT_EQ(offer(DE_ID_SEGMENT_BY_TWO_POINTS3, {a, b}), 2);
    sDEObject* s = created[1];
    DESubline3Info info = sublineOf(s);
    EXPECT_EQ(info.type, DE_SUBLINE3_SEGMENT);
    ASSERT_EQ(info.vertexCount, 2);
    EXPECT_TRUE(near(vertex(info, 1), {2, 4, 6}));
    moveTo(rb, 0, 0, 0);
    info = sublineOf(s);
    EXPECT_TRUE(de::isDefined(s));
    EXPECT_EQ(info.type, DE_SUBLINE3_POINT);
    EXPECT_EQ(de::getLineHandle(s), nullptr);  // no supporting line
    // Parting the ends again brings back both the type and the supporting line, so the reduction
    // is worked out anew at each move and does not stick.
    moveTo(rb, 1, 0, 0);
    EXPECT_EQ(sublineOf(s).type, DE_SUBLINE3_SEGMENT);
    EXPECT_NE(de::getLineHandle(s), nullptr);
}

TEST_F(SegmentsRaysVectors, IncidenceOnConvexCarriersAndOfTheSameRay) {
    sDEObject* ground = plane(0, 0, 1, 0);
    sDEObject* p = pointOn(ground, 0, 0);
    sDEObject* q = pointOn(ground, 1, 2);
    sDEObject* off = point(0, 0, 3);
    ASSERT_EQ(offer(DE_ID_SEGMENT_BY_TWO_POINTS3, {p, q}), 2);
    // The relation is kept, not the output: DE_ID_DOES_BELONG_TO is sent to a relation and takes
    // the carrier as its argument.
    sDEObject* inPlane = created[0];
    ASSERT_EQ(offer(DE_ID_SEGMENT_BY_TWO_POINTS3, {p, off}), 2);
    sDEObject* across = created[0];
    EXPECT_EQ(DEProcessMessage(inPlane, DE_ID_DOES_BELONG_TO, ground), 1);
    // Only p lies in the ground plane; the other end is at height 3, and one shared point is not
    // enough.
    EXPECT_EQ(DEProcessMessage(across, DE_ID_DOES_BELONG_TO, ground), 0);
    EXPECT_EQ(DEProcessMessage(inPlane, DE_ID_DOES_BELONG_TO, p), 0);  // not a carrier
    // A segment on the segment of its own ends, and the ray through them.
    ASSERT_EQ(offer(DE_ID_SEGMENT_BY_TWO_POINTS3, {p, q}), 2);
    EXPECT_EQ(DEProcessMessage(inPlane, DE_ID_DOES_BELONG_TO, created[1]), 1);
    ASSERT_EQ(offer(DE_ID_RAY_BY_TWO_POINTS3, {p, q}), 2);
    sDEObject* ray = created[0];
    EXPECT_EQ(DEProcessMessage(ray, DE_ID_DOES_BELONG_TO, ground), 1);
    ASSERT_EQ(offer(DE_ID_RAY_BY_TWO_POINTS3, {p, q}), 2);
    EXPECT_EQ(DEProcessMessage(ray, DE_ID_DOES_BELONG_TO, created[1]), 1);
    ASSERT_EQ(offer(DE_ID_RAY_BY_TWO_POINTS3, {q, p}), 2);
    // The line is the same but the ray from q runs the other way: (2, 4, 0) is on the ray from p
    // through q and not on this one.
    EXPECT_EQ(DEProcessMessage(ray, DE_ID_DOES_BELONG_TO, created[1]), 0);
    // The segment's line lies in the plane too (the landed rule through the
    // objects on both).
    ASSERT_EQ(offer(DE_ID_LINE_BY_TWO_POINTS3, {p, q}), 2);
    EXPECT_EQ(DEProcessMessage(inPlane, DE_ID_DOES_BELONG_TO, created[1]), 1);
}

DEVector3Info vectorOf(sDEObject* v) {
    DEVector3Info info{};
    DEProcessMessage(v, DE_ID_GET_VECTOR3_INFO, &info);
    return info;
}

TEST_F(SegmentsRaysVectors, AVectorBetweenPointsTakesTypedCoordinatesThroughItsFreeEnd) {
    sDEObject* ro = nullptr;
    sDEObject* re = nullptr;
    sDEObject* origin = freePoint(1, 1, 1, &ro);
    sDEObject* end = freePoint(4, 1, 1, &re);
    ASSERT_EQ(offer(DE_ID_VECTOR_BY_TWO_POINTS3, {origin, end}), 2);
    sDEObject* relation = created[0];
    sDEObject* v = created[1];
    EXPECT_EQ(vectorOf(v).type, DE_SUBLINE3_VECTOR);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_TARGET, nullptr), 1);
    // These are the components of the vector, not a place. The end goes to origin plus components:
    // (1, 1, 1) + (1, 2, 3) = (2, 3, 4).
    const double coordinates[3] = {1, 2, 3};
    EXPECT_EQ(
        DEProcessMessage(relation, DE_ID_SET_AFFINE_DOUBLE_COORDINATES, const_cast<double*>(coordinates)), 1);
    // The end is read only after the pending tasks have run.
    DEProcessTasks(0);
    double xyz[3];
    ASSERT_EQ(DEProcessMessage(end, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz), 1);
    EXPECT_TRUE(near({xyz[0], xyz[1], xyz[2]}, {2, 3, 4}));
    // Coinciding points: a zero vector.
    moveTo(re, 1, 1, 1);
    EXPECT_TRUE(de::isDefined(v));
    EXPECT_EQ(vectorOf(v).type, DE_SUBLINE3_NULL_VECTOR);
    // An end that is no free point in space takes no coordinates.
    ASSERT_EQ(offer(DE_ID_POINT_MIDDLE_OF_TWO_POINTS3, {origin, point(3, 3, 3)}), 2);
    // The end is now the midpoint (2, 2, 2), a constructed point that cannot be moved by itself,
    // so both the query and the setter answer -1.
    ASSERT_EQ(offer(DE_ID_VECTOR_BY_TWO_POINTS3, {origin, created[1]}), 2);
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_TARGET, nullptr), -1);
    EXPECT_EQ(
        DEProcessMessage(created[0], DE_ID_SET_AFFINE_DOUBLE_COORDINATES, const_cast<double*>(coordinates)),
        -1);
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_SET_AFFINE_DOUBLE_COORDINATES, nullptr), -1);
}

TEST_F(SegmentsRaysVectors, TheSumTakesOneVectorTwiceTheCrossProductDoesNot) {
    sDEObject* ro = nullptr;
    sDEObject* o = freePoint(0, 0, 0, &ro);
    ASSERT_EQ(offer(DE_ID_VECTOR_BY_TWO_POINTS3, {o, point(1, 0, 0)}), 2);
    sDEObject* u = created[1];
    ASSERT_EQ(offer(DE_ID_VECTOR_BY_TWO_POINTS3, {o, point(0, 2, 0)}), 2);
    sDEObject* v = created[1];
    sDEObject* at = point(5, 5, 5);
    // With u = (1, 0, 0), v = (0, 2, 0) and the origin at (5, 5, 5), the sum of u with itself ends
    // at (7, 5, 5) and u + v at (6, 7, 5). The cross product of u and v is (0, 0, 2), ending at
    // (5, 5, 7); swapped it is (0, 0, -2), ending at (5, 5, 3).
    struct Case {
        int cls;
        std::vector<sDEObject*> picks;
        int answer;
        const char16_t* prompt;
        std::vector<double> end;  // the output's end, when created
    } cases[] = {
        {DE_ID_VECTOR_SUM_OF_TWO_VECTORS3, {u}, 1, u"vsotv3_vector_sum_of_x_string", {}},
        {DE_ID_VECTOR_SUM_OF_TWO_VECTORS3, {at}, 1, u"vsotv3_vector_sum_with_x_as_origin_string", {}},
        {DE_ID_VECTOR_SUM_OF_TWO_VECTORS3, {at, u}, 1, u"vsotv3_of_x_string", {}},
        {DE_ID_VECTOR_SUM_OF_TWO_VECTORS3, {u, at}, 1, u"vsotv3_with_x_as_origin_string", {}},
        {DE_ID_VECTOR_SUM_OF_TWO_VECTORS3, {u, v}, 1, u"vsotv3_and_x_string", {}},
        {DE_ID_VECTOR_SUM_OF_TWO_VECTORS3, {u, u, at}, 2, u"vsotv3_with_x_as_origin_string", {7, 5, 5}},
        {DE_ID_VECTOR_SUM_OF_TWO_VECTORS3, {u, at, v}, 2, u"vsotv3_and_x_string", {6, 7, 5}},
        {DE_ID_VECTOR_CROSSPROD_OF_TWO_VECTORS3, {u, u}, 0, nullptr, {}},
        {DE_ID_VECTOR_CROSSPROD_OF_TWO_VECTORS3,
         {u, v, at},
         2,
         u"vcpotv3_with_x_as_origin_string",
         {5, 5, 7}},
        {DE_ID_VECTOR_CROSSPROD_OF_TWO_VECTORS3,
         {v, u, at},
         2,
         u"vcpotv3_with_x_as_origin_string",
         {5, 5, 3}},
        {DE_ID_VECTOR_CROSSPROD_OF_TWO_VECTORS3, {u, v, at, at}, 0, nullptr, {}},
    };
    for (const Case& c : cases) {
        // The key has to be entered before the offer, because the comparison below looks it up
        // with 0.
        if (c.prompt != nullptr) DEGetStringIndex(c.prompt, 1);
        EXPECT_EQ(offer(c.cls, c.picks), c.answer) << c.cls << " " << c.picks.size();
        if (c.prompt != nullptr) {
            EXPECT_EQ(prompt, DEGetStringIndex(c.prompt, 0)) << c.cls << " " << c.picks.size();
        }
        // Refused and unfinished picks have no output to measure, so created[1] must not be read
        // for them.
        if (c.end.empty()) continue;
        const DEVector3Info info = vectorOf(created[1]);
        EXPECT_EQ(info.type, DE_SUBLINE3_VECTOR);
        double p[4], w[3];
        ASSERT_GE(MK(mk, MKGetPointDoubleCoordinates3)(info.pt, p), 0);
        ASSERT_GE(MK(mk, MKGetVectorDoubleCoordinates3)(info.vec, w), 0);
        // The point is homogeneous and is divided by its fourth coordinate; the vector has three
        // plain components and is added as it is.
        EXPECT_TRUE(near({p[0] / p[3] + w[0], p[1] / p[3] + w[1], p[2] / p[3] + w[2]}, c.end)) << c.cls;
    }
    // The sum of the same vectors in either order is the same; the cross
    // product only in order.
    ASSERT_EQ(offer(DE_ID_VECTOR_SUM_OF_TWO_VECTORS3, {u, v, at}), 2);
    sDEObject* sum = created[0];
    ASSERT_EQ(offer(DE_ID_VECTOR_SUM_OF_TWO_VECTORS3, {v, u, at}), 2);
    EXPECT_EQ(DEProcessMessage(sum, DE_ID_DOES_BELONG_TO, created[1]), 1);
    ASSERT_EQ(offer(DE_ID_VECTOR_CROSSPROD_OF_TWO_VECTORS3, {u, v, at}), 2);
    sDEObject* cross = created[0];
    ASSERT_EQ(offer(DE_ID_VECTOR_CROSSPROD_OF_TWO_VECTORS3, {v, u, at}), 2);
    EXPECT_EQ(DEProcessMessage(cross, DE_ID_DOES_BELONG_TO, created[1]), 0);
    // Parallel vectors: a zero cross product.
    ASSERT_EQ(offer(DE_ID_VECTOR_BY_TWO_POINTS3, {o, point(3, 0, 0)}), 2);
    // The new vector (3, 0, 0) is parallel to u. The product is then a defined null vector, not an
    // undefined output.
    ASSERT_EQ(offer(DE_ID_VECTOR_CROSSPROD_OF_TWO_VECTORS3, {u, created[1], at}), 2);
    EXPECT_TRUE(de::isDefined(created[1]));
    EXPECT_EQ(vectorOf(created[1]).type, DE_SUBLINE3_NULL_VECTOR);
}

}  // namespace

}  // namespace segmentsraysvectors_test
