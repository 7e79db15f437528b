// Points at a signed distance along a ray, a vector or a line with an
// origin: the measure, the switch that measures the other way, the walk of
// the picks and the incidence of the same construction.
#include <gtest/gtest.h>
#include <ovxbase/DEHelpers.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEInputEvents.h>

#include <cmath>
#include <map>

#include "Geometry3Fixture.h"

namespace signeddistance_test {

namespace {

using g3test::Geometry3Test;
using g3test::near;

// Appends the object it is handed to the vector that user points at. The objects stay in the order
// they are handed over, and the tests rely on that order when they read created[0] as the relation
// and created[1] as its output.
void collect(void* user, void* object) {
    static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(object));
}

// The constructions are driven here by messages, as picks would drive them. offer() sends a list
// of picks to the prototype of a class, and collect() gathers what comes back in created and
// shown. A construction that completes is activated, linked and computed at once, so a test can
// read the output's place straight away. In these tests 2 means complete, 1 that the list so far
// is accepted and 0 that it is refused.
class SignedDistance : public Geometry3Test {
protected:
    void SetUp() override {
        Geometry3Test::SetUp();
        // These are the prompts that the walk of the picks expects. They are looked up with 1 here
        // before a test runs, while key() later passes 0 for the same names and compares the
        // indexes.
        for (const char16_t* k :
             {u"pbrax3_measurement_transfer_of_x_string", u"pbrax3_measurement_transfer_on_x_string",
              u"pbrax3_of_x_string", u"pbrax3_on_x_string", u"pbrax3_with_x_as_origin_string"})
            DEGetStringIndex(k, 1);
    }

    // The list passed in is the whole list of picks so far, not just the newest one. The answer is
    // that of the prototype, and the prompt is kept in a member for the tests to compare.
    int offer(int classId, std::vector<sDEObject*> inputs, int flags = 0, int type = DE_EVENT_CLICK) {
        // The reference points into the map, so the object made on the first offer of a class is
        // stored there and later offers of that class reuse it.
        sDEObject*& prototype = prototypes[classId];
        if (prototype == nullptr) prototype = make(classId);
        // Both lists start empty on each offer. A test that needs a relation or a point from an
        // earlier offer must copy the pointer out before offering again.
        created.clear();
        shown.clear();
        DEProcessInputEventInfo event{};
        event.type = type;
        event.flags = flags;
        DEObjectEnumerator adder{&collect, &created};
        DEObjectEnumerator feedbackAdder{&collect, &shown};
        DEProcessConstructorInputInfo pci{};
        pci.nInput = static_cast<int>(inputs.size());
        pci.input = inputs.data();
        pci.event = &event;
        pci.pickIndex = -1;
        pci.owner = figure;
        // A move event asks for a preview; a click or another event does not. The arrow test
        // depends on this difference.
        pci.preview = type == DE_EVENT_MOVE ? 1 : 0;
        pci.adder = &adder;
        pci.feedbackAdder = &feedbackAdder;
        const int answer = DEProcessMessage(prototype, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci);
        prompt = pci.prompt;
        // The relation is the first object handed over. It is activated and linked before it is
        // operated, and operating it gives the outputs their place. With an answer of 0 or 1
        // nothing is computed.
        if (answer == 2 && !created.empty()) {
            activate(created[0]);
            DEProcessMessage(created[0], DE_ID_CREATE_LINKS, nullptr);
            DEProcessMessage(created[0], DE_ID_OPERATE, nullptr);
        }
        return answer;
    }
    int key(const char16_t* name) { return DEGetStringIndex(name, 0); }

    sDEObject* real(double value) {
        sDEObject* r = make(DE_ID_REAL);
        // State 0 stands for an ordinary existing number; a later test sets 1 to make the same
        // number infinite. The value and the state are separate messages, and the object is marked
        // defined at the end.
        const int state = 0;
        DEProcessMessage(r, DE_ID_SET_REAL_DOUBLE_VALUE, &value);
        DEProcessMessage(r, DE_ID_SET_REAL_STATE_VALUE, const_cast<int*>(&state));
        de::setDefined(r, true);
        return r;
    }
    // The ray from a through b, made by its construction.
    sDEObject* ray(sDEObject* a, sDEObject* b) {
        // This goes through offer() and so replaces created and prompt. Make rays before the offer
        // whose results a test wants to read.
        EXPECT_EQ(offer(DE_ID_RAY_BY_TWO_POINTS3, {a, b}), 2);
        return created.size() == 2 ? created[1] : nullptr;
    }
    std::string invertText(sDEObject* relation) {
        sDETreeRep* root = DECreateTreeRep(DE_ID_OBJECT, nullptr);
        DEProcessMessage(relation, DE_ID_SERIALIZE_VALUE_ELEMENTS, root);
        std::string out = "<none>";
        // The text is copied into out before the tree is destroyed, so the returned string doesn't
        // depend on the tree.
        for (sDETreeRep* c = root->child; c != nullptr; c = c->next)
            if (c->elementId == DE_ID_INVERT && c->text != nullptr) out = ovxtest::u8(c->text);
        DEDestroyTreeRep(root);
        return out;
    }

    std::map<int, sDEObject*> prototypes;
    std::vector<sDEObject*> created;
    std::vector<sDEObject*> shown;
    int prompt = 0;
};

// The origin lies at x = 2, so 3 leads to 2 + 3 = 5 and -3 to 2 - 3 = -1. Control turns the way of
// measure round: 3 then leads to -1 and -3 to 5.
TEST_F(SignedDistance, AlongALineFromItsOriginEitherWay) {
    sDEObject* l = line({0, 0, 0}, {1, 0, 0});
    sDEObject* o = point(2, 0, 0);
    struct Case {
        double number;
        int flags;
        double x;
    } cases[] = {
        {0, 0, 2}, {3, 0, 5}, {-3, 0, -1}, {3, DE_EVENT_FLAG_CONTROL, -1}, {-3, DE_EVENT_FLAG_CONTROL, 5}};
    for (const Case& c : cases) {
        ASSERT_EQ(offer(DE_ID_POINT_BY_REAL_AND_LINE3, {l, real(c.number), o}, c.flags), 2) << c.number;
        EXPECT_TRUE(near(affine(created[1]), {c.x, 0, 0})) << c.number << " " << c.flags;
        // Control is held in the relation as the switch, while the number itself keeps its sign.
        EXPECT_EQ(invertText(created[0]), c.flags != 0 ? "true" : "false");
    }
    // The switch read from a document.
    sDEObject* relation = created[0];
    // Only "false" and "False" turn the switch off among these texts; even "maybe" turns it on.
    // The parse answers 1 for each of them.
    for (auto [text, value] :
         {std::pair{u"false", "false"}, std::pair{u"  TRUE", "true"}, std::pair{u"maybe", "true"},
          std::pair{u"", "true"}, std::pair{u"False", "false"}}) {
        EXPECT_EQ(parseValue(relation, text, DE_ID_INVERT), 1) << ovxtest::u8(text);
        EXPECT_EQ(invertText(relation), value) << ovxtest::u8(text);
    }
    // A clone measures the same way.
    EXPECT_EQ(parseValue(relation, u"true", DE_ID_INVERT), 1);
    // The source was switched to "true" just before. A measure made without Control writes
    // "false", so "true" here shows that copying the value carries the switch along.
    sDEObject* clone = make(DE_ID_POINT_BY_REAL_AND_LINE3);
    EXPECT_EQ(DEProcessMessage(clone, DE_ID_COPY_VALUE, relation), 0);
    EXPECT_EQ(invertText(clone), "true");
}

TEST_F(SignedDistance, ARayMeasuresFromItsOwnOriginAndANumberThatStopsExistingUndefinesThePoint) {
    // The ray starts at x = 1, so the number 3 puts the point at 1 + 3 = 4 with no origin picked.
    sDEObject* r = ray(point(1, 0, 0), point(2, 0, 0));
    sDEObject* three = real(3);
    ASSERT_EQ(offer(DE_ID_POINT_BY_REAL_AND_LINE3, {r, three}), 2);
    sDEObject* relation = created[0];
    sDEObject* p = created[1];
    EXPECT_TRUE(near(affine(p), {4, 0, 0}));
    // The origin has a place among the attributes of a ray's relation too, but it holds null.
    ASSERT_EQ(DEGetAttributeSize(relation, DE_ID_IN_ORIGIN), 1);
    EXPECT_EQ(DEGetAttributeElement(relation, DE_ID_IN_ORIGIN, 0), nullptr);
    EXPECT_EQ(invertText(relation), "false");
    // An origin a document gives a ray is not used.
    sDEObject* elsewhere = point(-7, 0, 0);
    // Measured from this point the result would be -7 + 3 = -4. The point staying at 4 shows that
    // the ray's own start is used.
    ASSERT_EQ(DESetAttribute(relation, DE_ID_IN_ORIGIN, 1, &elsewhere), 1);
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    EXPECT_TRUE(near(affine(p), {4, 0, 0}));
    const int infinite = 1;
    DEProcessMessage(three, DE_ID_SET_REAL_STATE_VALUE, const_cast<int*>(&infinite));
    // The test operates the relation itself after changing the number, and reads the point after
    // that.
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    EXPECT_FALSE(de::isDefined(p));
    const int exists = 0;
    // The value 3 was set earlier and is not set again; putting the state back is enough to define
    // the point once more.
    DEProcessMessage(three, DE_ID_SET_REAL_STATE_VALUE, const_cast<int*>(&exists));
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    EXPECT_TRUE(de::isDefined(p));
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS, nullptr), 1921);
}

// A ray has its own start, so a number completes it with two picks. A line needs a number and an
// origin on it, in either order, and so completes with three.
TEST_F(SignedDistance, TheWalkOfThePicks) {
    sDEObject* r = ray(point(0, 0, 0), point(1, 0, 0));
    sDEObject* l = line({0, 0, 0}, {0, 1, 0});
    // This point is on the ray along x but not on the line along y, and the next one is the other
    // way round. Each serves as a good origin for one curve and a refused one for the other.
    sDEObject* onRay = point(3, 0, 0);
    sDEObject* onLine = point(0, 5, 0);
    sDEObject* x = real(2);
    const int cls = DE_ID_POINT_BY_REAL_AND_LINE3;
    struct Case {
        std::vector<sDEObject*> picks;
        int answer;
        const char16_t* prompt;
    } cases[] = {
        {{}, 1, nullptr},
        {{x}, 1, u"pbrax3_measurement_transfer_of_x_string"},
        {{r}, 1, u"pbrax3_measurement_transfer_on_x_string"},
        {{onRay}, 0, nullptr},
        {{r, x}, 2, u"pbrax3_of_x_string"},
        {{x, r}, 2, u"pbrax3_on_x_string"},
        {{r, onRay}, 1, u"pbrax3_with_x_as_origin_string"},
        {{r, onRay, x}, 0, u"pbrax3_of_x_string"},
        {{r, onLine}, 0, nullptr},
        {{l, x}, 1, u"pbrax3_of_x_string"},
        {{l, onLine}, 1, u"pbrax3_with_x_as_origin_string"},
        {{l, x, onLine}, 2, u"pbrax3_with_x_as_origin_string"},
        {{l, onLine, x}, 2, u"pbrax3_of_x_string"},
        {{l, x, onRay}, 0, nullptr},
        {{l, x, onLine, point(0, 6, 0)}, 0, nullptr},
        {{x, real(3)}, 0, nullptr},
        {{plane(0, 0, 1, 0)}, 0, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(offer(cls, c.picks), c.answer) << c.picks.size();
        // With no picks the prompt is the class id itself. A null name in the table means that
        // prompt 0 is expected, as in the refused rows that leave the prompt empty.
        EXPECT_EQ(prompt, c.picks.empty() ? cls : c.prompt != nullptr ? key(c.prompt) : 0) << c.picks.size();
    }
}

TEST_F(SignedDistance, OnlyThePointOfTheSameMeasureBelongsToIt) {
    sDEObject* l = line({0, 0, 0}, {1, 0, 0});
    sDEObject* o = point(0, 0, 0);
    sDEObject* x = real(1);
    ASSERT_EQ(offer(DE_ID_POINT_BY_REAL_AND_LINE3, {l, x, o}), 2);
    // Kept because the next offers refill created, while the checks below compare their points
    // with this first relation.
    sDEObject* first = created[0];
    // The number comes before the line here; the order of the picks does not make it another
    // measure.
    ASSERT_EQ(offer(DE_ID_POINT_BY_REAL_AND_LINE3, {x, l, o}), 2);
    EXPECT_EQ(DEProcessMessage(first, DE_ID_DOES_BELONG_TO, created[1]), 1);
    // The number is the same but measured the other way, so this point lies at x = -1 and not at
    // 1.
    ASSERT_EQ(offer(DE_ID_POINT_BY_REAL_AND_LINE3, {l, x, o}, DE_EVENT_FLAG_CONTROL), 2);
    EXPECT_EQ(DEProcessMessage(first, DE_ID_DOES_BELONG_TO, created[1]), 0);
    // An object that is no point of this measure gives 0, while null gives -1.
    EXPECT_EQ(DEProcessMessage(first, DE_ID_DOES_BELONG_TO, l), 0);
    EXPECT_EQ(DEProcessMessage(first, DE_ID_DOES_BELONG_TO, nullptr), -1);
    std::vector<sDEObject*> on;
    // The lambda passes its typed pointer on to collect(), which takes a plain void pointer.
    DEGetObjectsOnInfo os{[](void* user, sDEObject* object) { collect(user, object); }, &on};
    EXPECT_EQ(DEProcessMessage(first, DE_ID_GET_OBJECTS_ON, &os), 0);
    EXPECT_TRUE(on.empty());
}

TEST_F(SignedDistance, AlongACircleFromAnOriginOnIt) {
    // The three points lie on the circle of radius 1 about the origin, so a distance along it
    // equals the angle in radians.
    ASSERT_EQ(offer(DE_ID_CIRCLE_BY_THREE_POINTS3, {point(1, 0, 0), point(0, 1, 0), point(-1, 0, 0)}), 2);
    sDEObject* circle = created[1];
    sDEObject* o = point(1, 0, 0);
    const int cls = DE_ID_POINT_BY_REAL_AND_CONIC3;
    ASSERT_EQ(offer(cls, {circle, real(M_PI / 2), o}), 2);
    // A quarter turn ends at y = 1 or y = -1, depending on which way the circle runs. The table
    // below is written in terms of this sign instead of assuming one direction.
    const double side = affine(created[1])[1];  // the circle's own way round
    ASSERT_NEAR(std::fabs(side), 1, 1e-9);
    struct Case {
        double number;
        int flags;
        std::vector<double> at;
    } cases[] = {
        {0, 0, {1, 0, 0}},
        {M_PI / 2, 0, {0, side, 0}},
        {-M_PI / 2, 0, {0, -side, 0}},
        {M_PI / 2, DE_EVENT_FLAG_CONTROL, {0, -side, 0}},
        {-M_PI / 2, DE_EVENT_FLAG_CONTROL, {0, side, 0}},
        {5 * M_PI, 0, {-1, 0, 0}},
    };
    // A distance longer than the circle goes on round it: 5 pi is two full turns of 2 pi and a
    // half turn, which ends at (-1, 0, 0).
    for (const Case& c : cases) {
        ASSERT_EQ(offer(cls, {real(c.number), circle, o}, c.flags), 2) << c.number;
        EXPECT_TRUE(near(affine(created[1]), c.at)) << c.number << " " << c.flags;
    }
    // A clone measures the same way.
    sDEObject* relation = created[0];
    EXPECT_EQ(parseValue(relation, u"true", DE_ID_INVERT), 1);
    sDEObject* clone = make(cls);
    EXPECT_EQ(DEProcessMessage(clone, DE_ID_COPY_VALUE, relation), 0);
    EXPECT_EQ(invertText(clone), "true");
    // An origin off the circle is refused; a line is no circle.
    EXPECT_EQ(offer(cls, {circle, real(1), point(0, 0, 0)}), 0);
    EXPECT_EQ(offer(cls, {line({0, 0, 0}, {1, 0, 0}), real(1), o}), 0);
}

TEST_F(SignedDistance, TheArrowIsHandedOverAsTheRelationItsTwoPointsAndTheVector) {
    ASSERT_EQ(offer(DE_ID_CIRCLE_BY_THREE_POINTS3, {point(1, 0, 0), point(0, 1, 0), point(-1, 0, 0)}), 2);
    sDEObject* circle = created[1];
    struct Case {
        const char* what;
        int cls;
        sDEObject* curve;
        sDEObject* origin;
    } cases[] = {
        {"line", DE_ID_POINT_BY_REAL_AND_LINE3, line({0, 0, 0}, {1, 0, 0}), point(2, 0, 0)},
        {"circle", DE_ID_POINT_BY_REAL_AND_CONIC3, circle, point(1, 0, 0)},
    };
    for (const Case& c : cases) {
        // While the origin is hovered, the arrow of the way of measure shows.
        EXPECT_EQ(offer(c.cls, {c.curve, c.origin}, 0, DE_EVENT_MOVE), 1) << c.what;
        // An assertion that stops the test, since the checks below index the four objects.
        ASSERT_EQ(shown.size(), 4u) << c.what;
        EXPECT_EQ(DEGetClass(shown[0]), DE_ID_VECTOR_BY_TWO_POINTS3) << c.what;
        EXPECT_EQ(DEGetClass(shown[1]), DE_ID_POINT3) << c.what;
        EXPECT_EQ(DEGetClass(shown[2]), DE_ID_POINT3) << c.what;
        EXPECT_EQ(DEGetClass(shown[3]), DE_ID_VECTOR3) << c.what;
        // The relation must refer to the very objects handed over with it, so pointers are
        // compared here and not places.
        EXPECT_EQ(DEGetAttributeElement(shown[0], DE_ID_IN_ORIGIN, 0), shown[1]) << c.what;
        EXPECT_EQ(DEGetAttributeElement(shown[0], DE_ID_IN_END, 0), shown[2]) << c.what;
        EXPECT_EQ(DEGetAttributeElement(shown[0], DE_ID_OUT_VECTOR, 0), shown[3]) << c.what;
        EXPECT_TRUE(near(affine(shown[1]), affine(c.origin))) << c.what;
        EXPECT_TRUE(de::isDefined(shown[3])) << c.what;
        // A click hands over no arrow.
        EXPECT_EQ(offer(c.cls, {c.curve, c.origin}), 1) << c.what;
        EXPECT_TRUE(shown.empty()) << c.what;
    }
}

}  // namespace

}  // namespace signeddistance_test
