// The shared row of the constructions: data parts, outputs, optional and
// open-ended roles, the picking hooks, the open list and the shared rules,
// on small rows of test classes and on the landed rows.
#include <gtest/gtest.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <cstddef>
#include <map>

#include "Construction.h"
#include "ConstructionPicks.h"

namespace constructionrow_test {

namespace {

using namespace de;
using namespace de::construction;
using g3test::near;

// Describes six small constructions as constant rows, registers a class for each and offers picked
// objects to them, then checks what is created, asked for, linked and computed. The hooks named in
// the rows are steered by one shared log and report into it: a test sets a field, offers or
// operates, and reads the counters back. The fixture resets that log around each test and
// registers the classes before the first offer. The later tests call shared helpers directly, for
// previews, pick rays and incidence, and use constructions registered elsewhere.
constexpr int kPairClass = 9101;
constexpr int kDataClass = 9102;
constexpr int kApexClass = 9103;
constexpr int kOptionalClass = 9104;
constexpr int kRepeatClass = 9105;
constexpr int kOpenClass = 9106;

// What the test rows' hooks do and saw; reset by the fixture.
struct HookLog {
    // Any value but Defined makes pairCompute return it at once, without touching the outputs.
    Computed pairResult = Computed::Defined;
    // Goes into the flag of output 1 alone; output 0 follows the result that is returned.
    bool pairSecondDefined = true;
    // Counted by the pair and the optional compute hooks, so an unchanged number shows that an
    // operate stopped before the hook.
    int computes = 0;
    bool lastOriginMissing = false;
    // Counts calls of the feedback hooks, also those that show no preview.
    int feedbacks = 0;
    // Length of the list at the latest compute of the open row, not a sum over several.
    int openCount = 0;
};

// The hooks are plain functions that get no pointer to the test, so they find their log through
// this one static object.
HookLog& hooks() {
    static HookLog log;
    return log;
}

// Two outputs in one attribute: the middle of two points and a copy of the
// second point.
Computed pairCompute(ConstructionInputs& in) {
    // Counted before the early return, so a run forced to fail counts as well.
    ++hooks().computes;
    if (hooks().pairResult != Computed::Defined) return hooks().pairResult;
    auto* middle = static_cast<sMKPoint3*>(handleOf(in.outputs[0]));
    auto* copy = static_cast<sMKPoint3*>(handleOf(in.outputs[1]));
    auto* p = static_cast<sMKPoint3*>(handleOf(in.objects[0]));
    auto* q = static_cast<sMKPoint3*>(handleOf(in.objects[1]));
    // A hook can leave a single output undefined while the whole computation still succeeds.
    in.defined[1] = hooks().pairSecondDefined;
    // The copy is made only when the middle was found. The two kernel calls are judged
    // differently: the middle needs an answer above 0, the copy accepts 0.
    return definedIf(MK(in.mk, MKGetMiddleOfTwoPoints3)(p, q, middle) > 0 &&
                     MK(in.mk, MKCopyPoint3)(q, copy) >= 0);
}

// The row is built by a lambda called at once because it must be a constant expression: it is the
// template argument of ConstructionClass. Naming the same output attribute twice gives one
// attribute with two elements.
constexpr ConstructionRow kPairRow = [] {
    ConstructionRow r(kPairClass);
    r.input(DE_ID_IN_POINTS, 2, InputKind::Point);
    r.output(DE_ID_OUT_POINTS, DE_ID_POINT3);
    r.output(DE_ID_OUT_POINTS, DE_ID_POINT3);
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.compute = &pairCompute;
    r.sameConstruction = SameInputs::InOrder;
    return r;
}();

// A data part of every shared kind and a kernel point of its own.
struct DataRep {
    // The field's size here must agree with the size given for it in the row below, since the
    // shared code reaches it by offset and length.
    unsigned char invert;
    int orientation;
    // Owned by the object: the codec below makes the kernel point, copies into it and destroys it.
    sMKPoint3* position;
    // Listed in the row with element id 0 and the plain byte codec, and copied to a clone like the
    // named parts.
    double plain;
    // Part of the storage but of no element, so a copy leaves it at 0 in the clone.
    double neverCopied;
};

// The field is the address of the pointer inside the object's data, hence the cast to a pointer to
// a pointer. With an argument the point starts at those four homogeneous coordinates, without one
// as the kernel creates it; a failed creation answers -1.
int makePoint(const ElementContext& c, void* argument) {
    auto*& point = *static_cast<sMKPoint3**>(c.field);
    point = MK(c.mk, MKCreatePoint3)();
    if (point == nullptr) return -1;
    if (argument != nullptr)
        MK(c.mk, MKSetPointDoubleCoordinates3)(static_cast<const double*>(argument), point);
    return 0;
}
// The slot is set to null after the point is destroyed, so a second call finds nothing to free.
void freePoint(const ElementContext& c) {
    auto*& point = *static_cast<sMKPoint3**>(c.field);
    if (point != nullptr) MK(c.mk, MKDestroyPoint3)(point);
    point = nullptr;
}
// Copies the value into the point the target already has and leaves the pointer alone. Copying the
// pointer would make two objects destroy the same point.
int copyPoint(const ElementContext& c, const void* source) {
    return MK(c.mk, MKCopyPoint3)(*static_cast<sMKPoint3* const*>(source),
                                  *static_cast<sMKPoint3**>(c.field));
}
// Answers 1 for a parsed text and 0 for a null or unreadable one. The point must have been made
// before.
int parsePoint(const ElementContext& c, const DEWChar* text) {
    return text != nullptr && MK(c.mk, MKParsePoint3)(*static_cast<sMKPoint3**>(c.field), text, nullptr) >= 0
               ? 1
               : 0;
}
int writePoint(const ElementContext& c, std::u16string& text) {
    return appendPointValueText(c.mk, *static_cast<sMKPoint3**>(c.field), text) ? 1 : -1;
}
// The functions are matched by position: make, free, copy, parse, write.
const ElementCodec kPointCodec{&makePoint, &freePoint, &copyPoint, &parsePoint, &writePoint};

// The elements are written in the order they are listed here, which is what the serialization test
// relies on. Each is found by its offset, so fields of DataRep can move without a change here.
constexpr ConstructionRow kDataRow = [] {
    ConstructionRow r(kDataClass);
    r.dataSize(sizeof(DataRep));
    r.element(DE_ID_INVERT, offsetof(DataRep, invert), sizeof(unsigned char), codec::onOff);
    r.element(DE_ID_ORIENTATION, offsetof(DataRep, orientation), sizeof(int), codec::integer);
    r.element(DE_ID_POSITION, offsetof(DataRep, position), sizeof(sMKPoint3*), kPointCodec);
    r.element(0, offsetof(DataRep, plain), sizeof(double), codec::bytes);
    return r;
}();

// An apex picked second, a place hook that reports one more object and
// refuses under Control.
int apexRole(const PickState& picks, sDEObject* object) {
    // The count covers the picks before this object. For a, apex, c it is 0, 1, 2, so the second
    // pick goes to role 0, the origin, and the others to role 1, the points. A negative role
    // refuses the object.
    if (DEIsA(object, DE_ID_POINT3) != 1) return -1;
    return picks.count() == 1 ? 0 : 1;
}
Computed apexCompute(ConstructionInputs& in) {
    return definedIf(makeFromTwoPoints(in, MK(in.mk, MKGetLineByTwoPoints3)));
}
int apexPlace(Placement& placement) {
    // Under Control the hook reports a point first and refuses afterwards, which lets a test see
    // that the report is taken back too.
    if (placement.picks.control()) {
        report(placement.picks.pci->adder, DECreateObject(DE_ID_POINT3, placement.picks.pci->owner, nullptr));
        return 0;
    }
    // These two values stay in the caller's record after the offer, where the test reads them.
    placement.picks.pci->flags = 1;
    placement.picks.pci->outputNameId = kApexClass;
    report(placement.picks.pci->adder, DECreateObject(DE_ID_POINT3, placement.picks.pci->owner, nullptr));
    return 1;
}
// Two picks show the line between them; with any other number the call is only counted.
void apexFeedback(const PickState& picks) {
    ++hooks().feedbacks;
    if (picks.count() == 2)
        makePreview(picks.pci, Preview::LineByTwoPoints, {picks.entries[0], picks.entries[1]});
}

// Roles are numbered in the order of the input calls: the origin is 0, the points are 1. The
// description takes the points first and the origin last, through the order {1, 0}. The three
// prompts belong to one, two and three picks made.
constexpr ConstructionRow kApexRow = [] {
    ConstructionRow r(kApexClass);
    r.input(DE_ID_IN_ORIGIN, 1, InputKind::Point);
    r.input(DE_ID_IN_POINTS, 2, InputKind::Point);
    r.output(DE_ID_OUT_LINE, DE_ID_LINE3);
    r.prompts(u"test_apex_first_string", u"test_apex_second_string", u"test_apex_third_string");
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.roleOfPick = &apexRole;
    r.feedback = &apexFeedback;
    r.place = &apexPlace;
    r.compute = &apexCompute;
    r.linkInOrder({1, 0});
    r.describeInOrder({1, 0});
    r.descriptionKey = u"test_apex_description_string";
    r.objectsOn = {roleBit(0), -1, false, false};
    r.roots = {roleBit(0) | roleBit(1), -1, false, true};
    return r;
}();

// A number, a line and an origin that may stay empty: a line with a
// positive number completes at once unless Control is held.
bool positiveNumber(const PickState&, sDEObject* object) {
    // The value starts at 0, so an object that does not answer the message fails the test just as
    // a number that is not positive does.
    double value = 0;
    return DEProcessMessage(object, DE_ID_GET_REAL_DOUBLE_VALUE, &value) >= 0 && value > 0;
}
Step optionalStep(PickState& picks) {
    // The entries of filled count the picks per role: number, line, origin. With the first two
    // present and no origin the construction completes early, or waits for another pick under
    // Control. Other states go on by the normal rules.
    if (picks.filled[0] == 1 && picks.filled[1] == 1 && picks.filled[2] == 0)
        return picks.control() ? Step::Wait : Step::Complete;
    return Step::Continue;
}
// Makes no geometry; it only notes whether role 2 was empty and declares the output defined.
Computed optionalCompute(ConstructionInputs& in) {
    ++hooks().computes;
    hooks().lastOriginMissing = in.byRole(2) == nullptr;
    return Computed::Defined;
}

constexpr ConstructionRow kOptionalRow = [] {
    ConstructionRow r(kOptionalClass);
    // The role returned by input() is changed in place: this one gets its own test, and the origin
    // below becomes optional. Their order fixes the indices that optionalStep and optionalCompute
    // use.
    r.input(DE_ID_IN_REAL, 1, InputKind::Real, u"test_optional_number_string", u"test_optional_number_string")
        .fits = &positiveNumber;
    r.input(DE_ID_IN_LINE, 1, InputKind::LineLike, u"test_optional_line_string",
            u"test_optional_line_string");
    r.input(DE_ID_IN_ORIGIN, 1, InputKind::Point, u"test_optional_origin_string",
            u"test_optional_origin_string")
        .shape = RoleShape::Optional;
    r.output(DE_ID_OUT_POINT, DE_ID_POINT3);
    r.acceptedEvents = 1921;
    // A pick beyond the last role is answered with -1 by this row.
    r.tooManyAnswer = -1;
    r.step = &optionalStep;
    r.compute = &optionalCompute;
    return r;
}();

// The same number may be picked twice; prompts and descriptions chosen by
// hooks; one message of its own.
const DEWChar* repeatPrompt(const PickState& picks) {
    // The count is checked first, so the second object is looked at only when there is one. Equal
    // means the same object, not an equal number.
    return picks.count() == 2 && picks.objects[0] == picks.objects[1] ? u"test_twice_string"
                                                                      : u"test_once_string";
}
// Compares the linked inputs of a finished relation, where repeatPrompt compares picks. Null means
// that the relation has no description.
const DEWChar* repeatDescription(sDEObject* relation) {
    return input(relation, DE_ID_IN_COORDS, 0, false) == input(relation, DE_ID_IN_COORDS, 1, false)
               ? u"test_twice_description_string"
               : nullptr;
}
int repeatMessages(sDEObject*, int message, void*, DEMessageProc) {
    // The 7 is merely easy to recognise in the test; kUnhandled hands all other messages on to the
    // shared code.
    return message == DE_ID_QUERY_ACCEPT_LOCKED_BIT ? 7 : kUnhandled;
}
Computed repeatCompute(ConstructionInputs&) {
    return Computed::Defined;
}

constexpr ConstructionRow kRepeatRow = [] {
    ConstructionRow r(kRepeatClass);
    r.input(DE_ID_IN_COORDS, 2, InputKind::Real);
    r.output(DE_ID_OUT_POINT, DE_ID_POINT3);
    r.acceptedEvents = 1921;
    // Lets one number fill both places; the test offers x twice and expects a relation.
    r.repeatsAllowed = true;
    r.promptFor = &repeatPrompt;
    r.describe = &repeatDescription;
    r.messages = &repeatMessages;
    r.compute = &repeatCompute;
    return r;
}();

// The shared open list of points.
Computed openCompute(ConstructionInputs& in) {
    // The list holds the points taken so far, without the pick that closes it.
    hooks().openCount = static_cast<int>(in.list.size());
    return Computed::Defined;
}
void openFeedback(const PickState&) {
    ++hooks().feedbacks;
}

constexpr ConstructionRow kOpenRow = [] {
    ConstructionRow r(kOpenClass);
    // For an open-ended role 3 is the smallest number of points: two picks can be neither closed
    // nor validated.
    r.input(DE_ID_IN_POINTS, 3, InputKind::Point).shape = RoleShape::OpenEnded;
    r.output(DE_ID_OUT_POINT, DE_ID_POINT3);
    r.prompts(u"test_open_first_string", u"test_open_more_string");
    r.endPrompt = u"test_open_end_string";
    r.acceptedEvents = 10113;
    r.feedback = &openFeedback;
    r.compute = &openCompute;
    return r;
}();

// Adds the six test classes and a clean hook log to the picks fixture, with helpers for counting
// figure members and reading descriptions.
class ConstructionRowTest : public g3test::ConstructionPicksTest {
protected:
    void SetUp() override {
        ConstructionPicksTest::SetUp();
        // Reset before the classes are registered and again in TearDown, so neither a forced
        // result nor a counter reaches the next test.
        hooks() = HookLog{};
        ASSERT_TRUE(ConstructionClass<kPairRow>::registerClass());
        ASSERT_TRUE(ConstructionClass<kDataRow>::registerClass());
        ASSERT_TRUE(ConstructionClass<kApexRow>::registerClass());
        ASSERT_TRUE(ConstructionClass<kOptionalRow>::registerClass());
        ASSERT_TRUE(ConstructionClass<kRepeatRow>::registerClass());
        ASSERT_TRUE(ConstructionClass<kOpenRow>::registerClass());
        // The language tables bind the prompt keys before tools run.
        for (const char16_t* k :
             {u"test_apex_first_string", u"test_apex_second_string", u"test_apex_third_string",
              u"test_optional_line_string", u"test_once_string", u"test_twice_string",
              u"test_open_more_string", u"test_open_end_string"})
            key(k);
    }
    void TearDown() override {
        hooks() = HookLog{};
        ConstructionPicksTest::TearDown();
    }

    // Counts what the figure holds at the moment, whoever made it, so the tests mostly take it
    // before and after a step and compare.
    int count(int classId) {
        std::vector<sDEObject*> members;
        DEObjectEnumerator e{&collect, &members};
        DEGetMembersMatchingClass(figure, classId, &e);
        return static_cast<int>(members.size());
    }

    std::string description(sDEObject* relation) {
        std::u16string text;
        appendTextFacet(relation, u"desc", text);
        return ovxtest::u8(text);
    }
};

// The relation is created[0] and its outputs follow in row order, here the middle (1, 2, 3) and
// the copy (2, 4, 6).
TEST_F(ConstructionRowTest, TwoOutputsAreLookedUpSetAndNotifiedEachByItsFlag) {
    sDEObject* a = point(0, 0, 0);
    sDEObject* b = point(2, 4, 6);
    ASSERT_EQ(offer(kPairClass, {a, b}), 2);
    ASSERT_EQ(created.size(), 3u);
    EXPECT_EQ(DEGetClass(created[1]), DE_ID_POINT3);
    EXPECT_EQ(DEGetAttributeSize(created[0], DE_ID_OUT_POINTS), 2);
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_OUT_POINTS, 1), created[2]);
    EXPECT_TRUE(near(affine(created[1]), {1, 2, 3}));
    EXPECT_TRUE(near(affine(created[2]), {2, 4, 6}));
    EXPECT_EQ(accepts(created[0], DE_ID_OUT_POINTS, 2), 1);
    EXPECT_EQ(accepts(created[0], DE_ID_OUT_POINTS, 1), 0);

    // Output 0 is notified before output 1.
    std::vector<sDEObject*> order;
    // An observer whose only data is a pointer to the log vector. It notes the subject that
    // changed and passes every message on to the base procedure.
    struct Watch {
        static int proc(sDEObject* o, int message, void* argument) {
            if (message == DE_ID_NOTIFY_SUBJECT_VALUE_CHANGED) {
                auto* log = static_cast<std::vector<sDEObject*>*>(*static_cast<void**>(DEGetRep(o, 9199)));
                log->push_back(static_cast<sDEObject*>(argument));
            }
            return object_proc(o, message, argument);
        }
    };
    ASSERT_EQ(DERegisterClass(9199, DE_ID_OBJECT, sizeof(void*), &Watch::proc), 1);
    // The watchers are attached to the second output first, so the expected order cannot come from
    // the order of registration.
    for (sDEObject* out : {created[2], created[1]}) {
        sDEObject* watcher = make(9199);
        *static_cast<void**>(DEGetRep(watcher, 9199)) = &order;
        DERegisterObserverInSubject(watcher, out, DE_EVENT_VALUE_CHANGED, DE_ACTION_NOTIFY);
    }
    // With only the second output undefined the operation still answers 0, and both outputs are
    // notified.
    hooks().pairSecondDefined = false;
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_OPERATE, nullptr), 0);
    EXPECT_EQ(order, (std::vector<sDEObject*>{created[1], created[2]}));
    EXPECT_TRUE(isDefined(created[1]));
    EXPECT_FALSE(isDefined(created[2]));

    // No output: 0 and nothing notified; a failure: both undefined, -1.
    order.clear();
    // This result leaves the outputs as the run before left them, so the first one is still
    // defined.
    hooks().pairResult = Computed::NoOutput;
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_OPERATE, nullptr), 0);
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(isDefined(created[1]));
    // A failure undefines both outputs and notifies both; the log was empty until now, so it has
    // two entries.
    hooks().pairResult = Computed::Failed;
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_OPERATE, nullptr), -1);
    EXPECT_EQ(order.size(), 2u);
    EXPECT_FALSE(isDefined(created[1]));

    // One output missing: 0 without computing.
    const int computes = hooks().computes;
    // The relation refuses an attribute with one output, since the row has two. Clearing the
    // attribute is the way to get the missing output this step needs.
    sDEObject* one[1] = {created[1]};
    ASSERT_EQ(DESetAttribute(created[0], DE_ID_OUT_POINTS, 1, one), -1);
    DEClearAttribute(created[0], DE_ID_OUT_POINTS);
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_OPERATE, nullptr), 0);
    EXPECT_EQ(hooks().computes, computes);
}

TEST_F(ConstructionRowTest, DataElementsAreMadeReadWrittenCopiedAndFreed) {
    // Reaches makePoint as its argument: x, y, z and the weight 1.
    const double at[4] = {1, 2, 3, 1};
    sDEObject* relation = make(kDataClass, const_cast<double*>(at));
    auto* rep = static_cast<DataRep*>(DEGetRep(relation, kDataClass));
    ASSERT_NE(rep, nullptr);
    ASSERT_NE(rep->position, nullptr);
    EXPECT_EQ(rep->invert, 0);

    // The cases run in turn on one object, so each expects what the earlier ones left. The unknown
    // word keeps invert at 1 although it is answered with 1, while the unreadable number is
    // refused with -1 and leaves orientation at -1.
    struct Case {
        int element;
        const char16_t* text;
        int answer;
        int invert;
        int orientation;
    } cases[] = {
        {DE_ID_INVERT, u"  TRUE", 1, 1, 0},
        {DE_ID_INVERT, u"maybe", 1, 1, 0},
        {DE_ID_INVERT, u"false!", 1, 0, 0},
        {DE_ID_INVERT, u"", 1, 0, 0},
        {DE_ID_ORIENTATION, u" -1", 1, 0, -1},
        {DE_ID_ORIENTATION, u"x", -1, 0, -1},
        {DE_ID_ORIENTATION, u"2147483647", 1, 0, 2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseValue(relation, c.text, c.element), c.answer) << ovxtest::u8(c.text);
        EXPECT_EQ(rep->invert, c.invert) << ovxtest::u8(c.text);
        EXPECT_EQ(rep->orientation, c.orientation) << ovxtest::u8(c.text);
    }
    // Other elements go to the base class.
    EXPECT_EQ(parseValue(relation, u"1", DE_ID_SYMBOL), 0);

    // Every field gets a value other than 0, so a part that was not copied shows in the clone.
    rep->invert = 1;
    rep->orientation = -1;
    rep->plain = 2.5;
    rep->neverCopied = 7;
    sDETreeRep* root = DECreateTreeRep(DE_ID_OBJECT, nullptr);
    ASSERT_EQ(DEProcessMessage(relation, DE_ID_SERIALIZE_VALUE_ELEMENTS, root), 0);
    std::vector<std::pair<int, std::string>> written;
    // The texts are moved into strings of the test's own before the tree that holds them is
    // destroyed. A null text is kept as an empty one.
    for (sDETreeRep* c = root->child; c != nullptr; c = c->next)
        written.emplace_back(c->elementId, c->text != nullptr ? ovxtest::u8(c->text) : "");
    DEDestroyTreeRep(root);
    ASSERT_GE(written.size(), 3u);
    EXPECT_EQ(written[0], std::make_pair(DE_ID_INVERT, std::string("true")));
    EXPECT_EQ(written[1], std::make_pair(DE_ID_ORIENTATION, std::string("-1")));
    EXPECT_EQ(written[2].first, DE_ID_POSITION);

    // A clone gets every element, its own kernel point, and nothing else.
    sDEObject* clone = make(kDataClass);
    ASSERT_EQ(DEProcessMessage(clone, DE_ID_COPY_VALUE, relation), 0);
    auto* copy = static_cast<DataRep*>(DEGetRep(clone, kDataClass));
    EXPECT_EQ(copy->invert, 1);
    EXPECT_EQ(copy->orientation, -1);
    EXPECT_EQ(copy->plain, 2.5);
    EXPECT_EQ(copy->neverCopied, 0);
    // Different pointers with equal values: each object destroys its own point.
    ASSERT_NE(copy->position, rep->position);
    EXPECT_EQ(MK(mk, MKArePointsEqual3)(copy->position, rep->position), 1);
    // The written text must be readable by the same codec that wrote it.
    EXPECT_EQ(parseValue(clone, ovxtest::u16(written[2].second), DE_ID_POSITION), 1);
    // A source of another class is refused.
    EXPECT_EQ(DEProcessMessage(clone, DE_ID_COPY_VALUE, point(0, 0, 0)), -1);
}

TEST_F(ConstructionRowTest, RolesFromAHookWithFeedbackAndPlacement) {
    sDEObject* a = point(0, 0, 0);
    sDEObject* apex = point(1, 0, 0);
    sDEObject* c = point(1, 1, 0);
    EXPECT_EQ(offer(kApexClass, {a}), 1);
    EXPECT_EQ(pci.prompt, key(u"test_apex_first_string"));
    // A move event asks for a preview: the line relation and its output, two objects, appear as
    // feedback and nothing is created.
    EXPECT_EQ(offer(kApexClass, {a, apex}, 0, DE_EVENT_MOVE), 1);
    EXPECT_EQ(pci.prompt, key(u"test_apex_second_string"));
    ASSERT_EQ(feedback.size(), 2u);
    EXPECT_EQ(DEGetClass(feedback[0]), DE_ID_LINE_BY_TWO_POINTS3);
    EXPECT_TRUE(isDefined(feedback[1]));  // linked and operated before it is shown
    // Another point object at the same place as a is refused, because the row wants distinct
    // points.
    EXPECT_EQ(offer(kApexClass, {a, point(0, 0, 0)}), 0);
    EXPECT_EQ(offer(kApexClass, {a, real(1)}), 0);
    // Only the two accepted offers reached the feedback hook; the refused ones did not.
    EXPECT_EQ(hooks().feedbacks, 2);

    ASSERT_EQ(offer(kApexClass, {a, apex, c}), 2);
    EXPECT_EQ(pci.prompt, key(u"test_apex_third_string"));
    ASSERT_EQ(created.size(), 3u);  // relation, output, the placed object last
    // The second pick went to the origin and the first and third to the points, as apexRole
    // decides.
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_ORIGIN, 0), apex);
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_POINTS, 0), a);
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_POINTS, 1), c);
    EXPECT_EQ(DEGetClass(created[2]), DE_ID_POINT3);
    EXPECT_EQ(pci.flags, 1);
    EXPECT_EQ(pci.outputNameId, kApexClass);
    EXPECT_TRUE(isDefined(created[1]));

    // Description arguments and reports follow their own orders.
    DEAssignID(a);
    DEAssignID(apex);
    DEAssignID(c);
    addString(u"test_apex_description_string", u"${0} ${1} ${2}");
    EXPECT_EQ(description(created[0]), "${" + std::to_string(DEGetID(a)) + "} ${" +
                                           std::to_string(DEGetID(c)) + "} ${" +
                                           std::to_string(DEGetID(apex)) + "}");
    std::vector<sDEObject*> roots, constrainers;
    DEObjectEnumerator r{&collect, &roots}, k{&collect, &constrainers};
    DEGetFreeTranslateRootsInfo ftr{&r, &k};
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_GET_FREE_TRANSLATE_ROOTS, &ftr), 1);
    // The roots come in role order, origin first, unlike the description. The relation itself is
    // the constrainer.
    EXPECT_EQ(roots, (std::vector<sDEObject*>{apex, a, c}));
    EXPECT_EQ(constrainers, std::vector<sDEObject*>{created[0]});

    // A refusing place leaves nothing behind.
    const int lines = count(DE_ID_LINE3), points = count(DE_ID_POINT3), relations = count(kApexClass);
    // The place hook had reported a point before refusing, yet neither that point nor the relation
    // or its line remains.
    EXPECT_EQ(offer(kApexClass, {a, apex, c}, DE_EVENT_FLAG_CONTROL), 0);
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(count(DE_ID_LINE3), lines);
    EXPECT_EQ(count(DE_ID_POINT3), points);
    EXPECT_EQ(count(kApexClass), relations);
}

TEST_F(ConstructionRowTest, AnOptionalRoleLeftEmptyGetsANullElement) {
    sDEObject* l = line({0, 0, 0}, {1, 0, 0});
    sDEObject* o = point(3, 0, 0);
    EXPECT_EQ(offer(kOptionalClass, {real(-2)}), 0);  // the role's own test
    // The line may be picked before the number: roles are filled by what fits, not by the order of
    // the picks.
    EXPECT_EQ(offer(kOptionalClass, {l}), 1);
    EXPECT_EQ(pci.prompt, key(u"test_optional_line_string"));
    ASSERT_EQ(offer(kOptionalClass, {l, real(2)}), 2);
    // The empty role still has one element, which is null, so the attribute keeps its full size.
    ASSERT_EQ(DEGetAttributeSize(created[0], DE_ID_IN_ORIGIN), 1);
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_ORIGIN, 0), nullptr);
    EXPECT_TRUE(isDefined(created[1]));
    EXPECT_TRUE(hooks().lastOriginMissing);
    // The step hook waits under Control; the third pick fills the role.
    EXPECT_EQ(offer(kOptionalClass, {l, real(2)}, DE_EVENT_FLAG_CONTROL), 1);
    ASSERT_EQ(offer(kOptionalClass, {l, real(2), o}, DE_EVENT_FLAG_CONTROL), 2);
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_ORIGIN, 0), o);
    EXPECT_FALSE(hooks().lastOriginMissing);
    EXPECT_EQ(offer(kOptionalClass, {l, real(2), o, point(4, 0, 0)}), -1);
}

TEST_F(ConstructionRowTest, RepeatsPromptsDescriptionsAndOwnMessagesByHooks) {
    sDEObject* x = real(1);
    EXPECT_EQ(offer(kRepeatClass, {x}), 1);
    EXPECT_EQ(pci.prompt, key(u"test_once_string"));
    ASSERT_EQ(offer(kRepeatClass, {x, x}), 2);
    EXPECT_EQ(pci.prompt, key(u"test_twice_string"));
    DEAssignID(x);
    addString(u"test_twice_description_string", u"twice ${0}");
    EXPECT_EQ(description(created[0]), "twice ${" + std::to_string(DEGetID(x)) + "}");
    // Two different numbers make repeatDescription return null, so the facet below is answered
    // with 0.
    ASSERT_EQ(offer(kRepeatClass, {x, real(2)}), 2);
    // No key from the hook: no description.
    DEGetTextFacetInfo gtf{};
    gtf.facet = u"desc";
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_GET_TEXT_FACET, &gtf), 0);
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_QUERY_ACCEPT_LOCKED_BIT, nullptr), 7);
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS, nullptr), 1921);
}

TEST_F(ConstructionRowTest, TheOpenListPreviewsClosesAndValidates) {
    sDEObject* a = point(0, 0, 0);
    sDEObject* b = point(1, 0, 0);
    sDEObject* c = point(1, 1, 0);
    sDEObject* d = point(0, 1, 0);
    const int more = key(u"test_open_more_string");
    // Two points are too few for a polygon: the hook is called, but no preview is shown.
    EXPECT_EQ(offer(kOpenClass, {a, b}), 1);
    EXPECT_EQ(pci.prompt, more);
    EXPECT_TRUE(feedback.empty());
    EXPECT_EQ(hooks().feedbacks, 1);
    EXPECT_EQ(offer(kOpenClass, {a, b, a}), 0);  // too few to close
    EXPECT_EQ(offer(kOpenClass, {a, b, c}), 1);
    ASSERT_EQ(feedback.size(), 2u);  // the polygon so far
    EXPECT_EQ(DEGetAttributeSize(feedback[0], DE_ID_IN_POINTS), 3);
    // Six different points leave the list open, and the compute hook has already seen all six
    // before anything is closed.
    EXPECT_EQ(offer(kOpenClass, {a, b, c, d, point(5, 5, 5), point(6, 6, 5)}), 1);
    EXPECT_EQ(hooks().openCount, 6);

    // Picking the first point again closes the list and is not added to it: five picks give four
    // inputs.
    ASSERT_EQ(offer(kOpenClass, {a, b, c, d, a}), 2);
    EXPECT_EQ(pci.prompt, key(u"test_open_end_string"));
    EXPECT_EQ(DEGetAttributeSize(created[0], DE_ID_IN_POINTS), 4);
    EXPECT_EQ(hooks().openCount, 4);
    // A point at the place of an earlier one closes too.
    ASSERT_EQ(offer(kOpenClass, {a, b, c, d, point(1, 1, 0)}), 2);
    EXPECT_EQ(DEGetAttributeSize(created[0], DE_ID_IN_POINTS), 4);
    // Return after three picks.
    ASSERT_EQ(offer(kOpenClass, {a, b, c}, 0, DE_EVENT_VALIDATE), 2);
    EXPECT_EQ(DEGetAttributeSize(created[0], DE_ID_IN_POINTS), 3);
    // Validating with two points is no error; the construction simply goes on.
    EXPECT_EQ(offer(kOpenClass, {a, b}, 0, DE_EVENT_VALIDATE), 1);
    EXPECT_EQ(offer(kOpenClass, {a, line({0, 0, 0}, {1, 0, 0})}), 0);

    EXPECT_EQ(accepts(created[0], DE_ID_IN_POINTS, 2), 0);
    EXPECT_EQ(accepts(created[0], DE_ID_IN_POINTS, 3), 1);
    EXPECT_EQ(accepts(created[0], DE_ID_IN_POINTS, 40), 1);
}

// The pair row compares its inputs in order, so (a, b) matches a second (a, b) but not (b, a). The
// direct call with AnyOrder accepts the swapped pair.
TEST_F(ConstructionRowTest, SameConstructionInOrderOrAnyOrder) {
    sDEObject* a = point(0, 0, 0);
    sDEObject* b = point(2, 0, 0);
    ASSERT_EQ(offer(kPairClass, {a, b}), 2);
    sDEObject* first = created[0];
    sDEObject* firstOutput = created[1];
    ASSERT_EQ(offer(kPairClass, {a, b}), 2);
    sDEObject* same = created[1];
    ASSERT_EQ(offer(kPairClass, {b, a}), 2);
    sDEObject* swapped = created[1];
    EXPECT_EQ(DEProcessMessage(first, DE_ID_DOES_BELONG_TO, same), 1);
    EXPECT_EQ(DEProcessMessage(first, DE_ID_DOES_BELONG_TO, swapped), 0);
    EXPECT_EQ(isSameConstruction(kPairRow, first, swapped, SameInputs::AnyOrder), 1);
    EXPECT_EQ(DEProcessMessage(first, DE_ID_DOES_BELONG_TO, a), 0);
    // An input missing on one side.
    sDEObject* half[2] = {a, nullptr};
    ASSERT_EQ(DESetAttribute(created[0], DE_ID_IN_POINTS, 2, half), 1);
    EXPECT_EQ(DEProcessMessage(first, DE_ID_DOES_BELONG_TO, swapped), -1);
    EXPECT_NE(firstOutput, same);
}

TEST_F(ConstructionRowTest, PreviewsOfClassesNotBuiltLeaveNothing) {
    sDEObject* a = point(0, 0, 0);
    sDEObject* b = point(1, 2, 3);
    std::vector<sDEObject*> shown;
    DEObjectEnumerator feedbackAdder{&collect, &shown};
    // Only an owner and a feedback receiver are filled in, which is enough for makePreview.
    DEProcessConstructorInputInfo step{};
    step.owner = figure;
    step.feedbackAdder = &feedbackAdder;
    sDEObject* output = nullptr;
    sDEObject* relation = makePreview(&step, Preview::LineByTwoPoints, {a, b}, &output);
    ASSERT_NE(relation, nullptr);
    EXPECT_EQ(shown, (std::vector<sDEObject*>{relation, output}));
    EXPECT_TRUE(isDefined(output));
    // Counted after the first preview, so its objects do not count as remains of the second.
    const int points = count(DE_ID_POINT3), lines = count(DE_ID_LINE3);
    shown.clear();
    if (makePreview(&step, Preview::TriangleByThreePoints, {a, b, point(0, 1, 0)}) == nullptr) {
        EXPECT_TRUE(shown.empty());
        // The one extra point is the third corner, made right in the call above; makePreview
        // itself left none.
        EXPECT_EQ(count(DE_ID_POINT3), points + 1);
        EXPECT_EQ(count(DE_ID_SUBPLANE3), 0);
    }
    EXPECT_EQ(count(DE_ID_LINE3), lines);
}

TEST_F(ConstructionRowTest, ThePickRayRecordAndItsDepth) {
    DEPickList list{};
    MKPickRay ray{};
    // A missing list and a list without a ray are both refused.
    EXPECT_FALSE(pickRayOf(nullptr, ray));
    EXPECT_FALSE(pickRayOf(&list, ray));
    list.hasRay = true;
    list.rayOrigin[2] = 10;
    list.rayDirection[2] = -1;
    ASSERT_TRUE(pickRayOf(&list, ray));
    // Arrays compare by address here, so the record points into the pick list and holds no copy.
    // The list has to outlive it.
    EXPECT_EQ(ray.origin, list.rayOrigin);
    EXPECT_EQ(ray.direction, list.rayDirection);
    EXPECT_EQ(ray.distance, 0.3);
    EXPECT_EQ(ray.depth, 200.0);
    // A hit needs the answer 1 and a depth from 0 to 1000, both ends included. Just below 0 is
    // already a miss, and so is 1000.5.
    struct Case {
        int answer;
        double depth;
        bool hit;
    } cases[] = {{1, 0, true},       {1, 1000, true}, {1, -1e-9, false},
                 {1, 1000.5, false}, {0, 5, false},   {-1, 5, false}};
    for (const Case& c : cases) {
        ray.depth = c.depth;
        EXPECT_EQ(isHitInDepth(c.answer, ray), c.hit) << c.answer << " " << c.depth;
    }
}

// A landed row: incidence through the objects on both, and distinct points.
TEST_F(ConstructionRowTest, ALineLiesInAPlaneThroughTwoOfItsPoints) {
    sDEObject* pl = plane(0, 0, 1, 0);
    // The vertical lines at x = 0 and x = 1 meet the plane z = 0 at (0, 0, 0) and (1, 0, 0), and
    // both points know the plane as an input of their relations.
    ASSERT_EQ(offer(DE_ID_POINT_BY_LINE_AND_PLANE3, {line({0, 0, -1}, {0, 0, 1}), pl}), 2);
    sDEObject* p = created[1];
    ASSERT_EQ(offer(DE_ID_POINT_BY_LINE_AND_PLANE3, {line({1, 0, -1}, {1, 0, 1}), pl}), 2);
    sDEObject* q = created[1];
    ASSERT_EQ(offer(DE_ID_LINE_BY_TWO_POINTS3, {p, q}), 2);
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_DOES_BELONG_TO, pl), 1);
    // The line does lie in the plane y = 0, but neither point was constructed on it. Belonging is
    // read from the construction and not from coordinates.
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_DOES_BELONG_TO, plane(0, 1, 0, 0)), 0);
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_DOES_BELONG_TO, p), 0);
    // The new point also has z = 0 but no relation to the plane, so only one of the two points
    // counts and the answer is 0.
    ASSERT_EQ(offer(DE_ID_LINE_BY_TWO_POINTS3, {p, point(0, 1, 0)}), 2);
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_DOES_BELONG_TO, pl), 0);
    // A null object or a null point makes the question undecidable, which is -1.
    EXPECT_EQ(belongsThroughCommonObjects(pl, nullptr, {p, q}, 2), -1);
    EXPECT_EQ(belongsThroughCommonObjects(pl, created[1], {p, nullptr}, 2), -1);

    EXPECT_TRUE(areDistinctPoints(p, q));
    // Distinct means at different places: p was computed at the origin, so another point object
    // there is not distinct from it.
    EXPECT_FALSE(areDistinctPoints(p, point(0, 0, 0)));
    EXPECT_FALSE(areDistinctPoints(p, p));
}

}  // namespace

}  // namespace constructionrow_test
