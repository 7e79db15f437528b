// Traces: the ring of copies, its sizes, the file elements, drawing, images,
// the relation that pushes copies and its construction by picks.
#include <gtest/gtest.h>
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEInputEvents.h>

#include <algorithm>
#include <functional>

#include "Geometry3Fixture.h"
#include "Trace.h"

namespace traces_test {

namespace {

using g3test::Geometry3Test;

// Enumerator callback that offer() hands out as its adder. It appends in call order, and the
// relation tests rely on that order: created[0] is the relation, created[1] its trace.
void collectTraceObjects(void* user, void* object) {
    static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(object));
}

// Shared helpers for the trace tests. They drive a trace through its messages and read the ring
// back through traceStateOf, so a failure points at the message handling and not at a private
// shortcut.
class TracesTest : public Geometry3Test {
protected:
    sDEObject* trace() { return make(DE_ID_TRACE3); }
    // Returns a snapshot by value; call it again after a push or a resize, since an earlier result
    // does not follow the trace.
    static de::TraceState state(sDEObject* t) { return de::traceStateOf(t); }

    // The answer separates three outcomes the tests depend on: 1 when a copy was added, 0 when the
    // object is undefined or equals the newest copy, and -1 when it is null or of another kind
    // than the trace.
    int push(sDEObject* t, sDEObject* object) { return DEProcessMessage(t, DE_ID_PUSH_OBJECT_IN_TRACE3, object); }
    // Pushes copies of one point moved to (i, 0, 0) for i = first .. last.
    void pushPoints(sDEObject* t, int first, int last) {
        // One point is moved and pushed again and again. This works because the trace stores the
        // value at the time of the push. Neighbouring positions differ, so no push runs into the
        // rule that a value equal to the newest copy adds nothing.
        sDEObject* p = point(0, 0, 0);
        for (int i = first; i <= last; ++i) {
            setPoint(p, i, 0, 0);
            // A failed ASSERT in this void helper leaves the helper but not the calling test, so
            // the caller's own checks still run afterwards. The streamed index tells which push
            // failed.
            ASSERT_EQ(push(t, p), 1) << i;
        }
    }
    // The kernel's text of a point.
    std::string pointText(double x, double y, double z) {
        // Expected texts are written by the same kernel routine as the saved value, so the
        // comparisons do not depend on how many digits a double gets in the document.
        sMKPoint3* p = MK(mk, MKCreatePoint3)();
        const double c[4] = {x, y, z, 1.0};
        MK(mk, MKSetPointDoubleCoordinates3)(c, p);
        std::u16string text;
        de::appendPointValueText(mk, p, text);
        MK(mk, MKDestroyPoint3)(p);
        return ovxtest::u8(text);
    }
    // Both bounds are included and the texts follow one another without a separator, as savedValue
    // gives them: points(2, 251) is 250 texts. A first above last gives an empty string.
    std::string points(int first, int last) {
        std::string text;
        for (int i = first; i <= last; ++i) text += pointText(i, 0, 0);
        return text;
    }
    // Passes the address of the by-value parameter, which lives as long as the call. The message
    // answers 1 when the size changed, 0 when it already had that size and -1 when the size is
    // refused.
    int setSize(sDEObject* t, int n) { return DEProcessMessage(t, DE_ID_SET_SIZE_TRACE3, &n); }
    int parse(sDEObject* t, int element, const std::u16string& text) { return parseValue(t, text, element); }

    // The trace saved and read into a new trace, in the saved order.
    sDEObject* reloaded(sDEObject* t) {
        // The root is a scratch holder: serializing hangs the elements below it as children, and
        // these are parsed in sibling order. The order matters, because class_name and size come
        // before value and the copy must know its kind and ring size before it takes in the stored
        // copies.
        sDETreeRep* root = DECreateTreeRep(DE_ID_OBJECT, nullptr);
        DEProcessMessage(t, DE_ID_SERIALIZE_VALUE_ELEMENTS, root);
        sDEObject* copy = trace();
        for (sDETreeRep* c = root->child; c != nullptr; c = c->next)
            DEProcessMessage(copy, DE_ID_PARSE_VALUE_ELEMENT, c);
        DEDestroyTreeRep(root);
        return copy;
    }
    // The names of the saved elements in order.
    std::string elementNames(sDEObject* t) {
        // A blank follows every name, the last one too, which is why the expected strings in the
        // tests end with a blank.
        sDETreeRep* root = DECreateTreeRep(DE_ID_OBJECT, nullptr);
        DEProcessMessage(t, DE_ID_SERIALIZE_VALUE_ELEMENTS, root);
        std::string out;
        for (sDETreeRep* c = root->child; c != nullptr; c = c->next) out += ovxtest::u8(DEGetString(c->elementId)) + " ";
        DEDestroyTreeRep(root);
        return out;
    }
    std::string element(sDEObject* t, int id) {
        sDETreeRep* root = DECreateTreeRep(DE_ID_OBJECT, nullptr);
        DEProcessMessage(t, DE_ID_SERIALIZE_VALUE_ELEMENTS, root);
        std::string out = "<none>";
        for (sDETreeRep* c = root->child; c != nullptr; c = c->next)
            if (c->elementId == id) out = c->text != nullptr ? ovxtest::u8(c->text) : "";
        DEDestroyTreeRep(root);
        return out;
    }
    // A named member of the figure.
    void member(const char16_t* name, int classId, int message, void* value) {
        // Puts a named default into the figure. The tests create such a member before the trace or
        // relation that is to pick it up. The message must match the class, as in DE_ID_INT with
        // DE_ID_SET_INT_VALUE.
        sDEObject* m = make(classId);
        DEProcessMessage(m, message, value);
        de::setDefined(m, true);
        ASSERT_GE(DEAssignSpecificID(m, DEGetStringIndex(name, 1)), 0);
    }
    // The state is kept apart from definedness: a real made with state 1 is still marked as a
    // defined object. This lets the pen tests offer a real that exists as an object but holds no
    // usable number.
    sDEObject* real(double value, int state = 0) {
        sDEObject* r = make(DE_ID_REAL);
        DEProcessMessage(r, DE_ID_SET_REAL_DOUBLE_VALUE, &value);
        DEProcessMessage(r, DE_ID_SET_REAL_STATE_VALUE, &state);
        de::setDefined(r, true);
        DEAssignID(r);
        return r;
    }
    // A circle of centre c and radius r parallel to the xy plane (a conic3
    // of type 7).
    sDEObject* circle(std::vector<double> c, double r) {
        sDEObject* conic = make(DE_ID_CONIC3);
        DEConic3Info info{};
        // The info starts zeroed and the get message fills in the conic and plane handles. The
        // kernel calls below write into those handles, so this must succeed before they run.
        EXPECT_EQ(DEProcessMessage(conic, DE_ID_GET_CONIC3_INFO, &info), 1);
        sMKPoint3* p[3];
        for (int i = 0; i < 3; ++i) {
            // Three points a third of a turn apart fix the circle, and for a positive radius they
            // cannot lie on one line. With r = 0.5 around the origin they are (0.5, 0), (-0.25,
            // 0.433) and (-0.25, -0.433).
            const double a = 2.0 * M_PI * i / 3.0;
            const double h[4] = {c[0] + r * std::cos(a), c[1] + r * std::sin(a), c[2], 1.0};
            p[i] = MK(mk, MKCreatePoint3)();
            MK(mk, MKSetPointDoubleCoordinates3)(h, p[i]);
        }
        EXPECT_GT(MK(mk, MKGetCircleByThreePoints3)(p[0], p[1], p[2], info.conic), 0);
        // The plane is derived from the finished conic, so this has to follow the circle
        // construction. The three points were input to that construction and can go afterwards.
        MK(mk, MKGetPlaneOfConic3)(info.conic, info.plane);
        for (sMKPoint3* q : p) MK(mk, MKDestroyPoint3)(q);
        info.type = 7;
        DEProcessMessage(conic, DE_ID_SET_CONIC3_INFO, &info);
        de::setDefined(conic, true);
        return conic;
    }
    // A segment, ray or vector made by its construction from two points.
    sDEObject* fromTwoPoints(int classId, std::vector<double> a, std::vector<double> b) {
        // Builds the object through a real relation instead of writing its value, so the result
        // carries what the construction sets, such as the segment or ray subtype that a trace
        // later stores.
        sDEObject* relation = make(classId);
        const bool vector = classId == DE_ID_VECTOR_BY_TWO_POINTS3;
        sDEObject* out = make(vector ? DE_ID_VECTOR3 : DE_ID_SUBLINE3);
        sDEObject* in[2] = {point(a[0], a[1], a[2]), point(b[0], b[1], b[2])};
        // The segment relation takes both ends as one attribute with two elements. The ray and
        // vector relations take the origin and the second point separately, and the vector calls
        // its second one DE_ID_IN_END.
        if (classId == DE_ID_SEGMENT_BY_TWO_POINTS3) {
            DESetAttribute(relation, DE_ID_IN_POINTS, 2, in);
        } else {
            DESetAttribute(relation, DE_ID_IN_ORIGIN, 1, &in[0]);
            DESetAttribute(relation, vector ? DE_ID_IN_END : DE_ID_IN_POINT, 1, &in[1]);
        }
        DESetAttribute(relation, vector ? DE_ID_OUT_VECTOR : DE_ID_OUT_SUBLINE, 1, &out);
        // The order counts: attributes first, then activation and links, then the operate that
        // computes the output. The check for a defined output would fail if the relation had not
        // run.
        activate(relation);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
        EXPECT_TRUE(de::isDefined(out));
        return out;
    }
    // The device wraps the caller's recorder for the length of this call, so the recorder has to
    // outlive it. The tests expect 0 for a trace that can be drawn, even if the device accepts
    // none of its primitives, and -1 for a trace without a kind.
    int draw(sDEObject* t, ovxtest::RecordingDevice& recorder) {
        DEGraphicDevice d = device(recorder);
        return DEProcessMessage(t, DE_ID_RENDER_GRAPHIC3, &d);
    }
};

TEST_F(TracesTest, RingSizesComeFromTheKindOrTheDocumentMembers) {
    sDEObject* points = trace();
    // A new trace has no kind, and the first push settles it. That is when the default size is
    // read off here: 250 for points and 50 for conics.
    pushPoints(points, 1, 1);
    EXPECT_EQ(state(points).size, 250);
    EXPECT_EQ(DEProcessMessage(points, DE_ID_GET_SIZE_TRACE3, nullptr), 250);
    sDEObject* conics = trace();
    EXPECT_EQ(push(conics, circle({0, 0, 0}, 0.5)), 1);
    EXPECT_EQ(state(conics).size, 50);

    // A ring needs at least 2 slots, so a default of 1 cannot be used.
    int one = 1;
    member(u"trace3_size_default_conic", DE_ID_INT, DE_ID_SET_INT_VALUE, &one);
    int thousand = 1000;
    member(u"trace3_size_default", DE_ID_INT, DE_ID_SET_INT_VALUE, &thousand);
    // The member exists before this trace is made, so the first push sizes the ring from it: 1000
    // instead of 250.
    sDEObject* sized = trace();
    pushPoints(sized, 1, 1);
    EXPECT_EQ(state(sized).size, 1000);
    // Both members are present now. The conic one is ignored for its value 1, and the size then
    // comes from the built-in 50 and not from the general member's 1000.
    sDEObject* conics2 = trace();
    EXPECT_EQ(push(conics2, circle({0, 0, 0}, 0.5)), 1);
    EXPECT_EQ(state(conics2).size, 50) << "a member holding 1 is ignored";
}

TEST_F(TracesTest, AFullRingOverwritesItsOldestCopy) {
    sDEObject* t = trace();
    // One push more than the ring has slots. Copy 251 lands in slot 0 over copy 1 and leaves the
    // write index at 1. In a full ring that index marks the oldest copy, so saving starts there: 2
    // to 250, then 251.
    pushPoints(t, 1, 251);
    EXPECT_EQ(state(t).filled, 250);
    EXPECT_EQ(state(t).writeIndex, 1);
    EXPECT_EQ(savedValue(t), points(2, 251));
}

TEST_F(TracesTest, ResizingKeepsTheNewestCopies) {
    sDEObject* t = trace();
    pushPoints(t, 1, 250);
    // Three requests that change nothing: below the minimum of 2, equal to the present size, and
    // above the maximum. Only the equal size answers 0; the other two are refused with -1.
    EXPECT_EQ(setSize(t, 1), -1);
    EXPECT_EQ(setSize(t, 250), 0);
    EXPECT_EQ(setSize(t, de::kMaxTraceSize + 1), -1);
    EXPECT_EQ(state(t).size, 250);
    // Attached after the refused requests, so the single notification counted below belongs to the
    // resize to 100.
    sDEObject* observer = observe(t);
    (void)observer;
    EXPECT_EQ(setSize(t, 100), 1);
    EXPECT_EQ(g3test::notifications(), 1);
    EXPECT_EQ(state(t).size, 100);
    EXPECT_EQ(state(t).filled, 100);
    // With 250 copies put through 100 slots the index ends at 250 mod 100 = 50. Slot 50 then holds
    // the oldest kept copy, 151, slot 99 holds 200, and slots 0 to 49 hold 201 to 250.
    EXPECT_EQ(state(t).writeIndex, 50);
    EXPECT_EQ(savedValue(t), points(151, 250));
    // Growing keeps all of them, oldest first from slot 0.
    EXPECT_EQ(setSize(t, 300), 1);
    EXPECT_EQ(state(t).filled, 100);
    // The ring is no longer full after growing, so the copies are laid out again from the start:
    // 151 in slot 0 up to 250 in slot 99, with the next push going to slot 100. Leaving them where
    // they were would break the order at the old seam.
    EXPECT_EQ(state(t).writeIndex, 100);
    EXPECT_EQ(savedValue(t), points(151, 250));
}

TEST_F(TracesTest, ClearingEmptiesTheRingAndKeepsItsSize) {
    sDEObject* t = trace();
    pushPoints(t, 1, 5);
    // Sets a size other than the default, so that the check after clearing can tell a kept size
    // from one that went back to 250.
    ASSERT_EQ(setSize(t, 10), 1);
    EXPECT_EQ(DEProcessMessage(t, DE_ID_CLEAR_TRACE3, nullptr), 1);
    EXPECT_EQ(state(t).filled, 0);
    EXPECT_EQ(state(t).size, 10);
    EXPECT_EQ(savedValue(t), "");
}

TEST_F(TracesTest, PushesRefuseOtherKindsAndUndefinedObjects) {
    sDEObject* t = trace();
    EXPECT_EQ(push(t, nullptr), -1);
    // Made but not marked as defined. Pushing it is no error, hence 0 and not -1, and it must not
    // settle the trace's kind either: classId stays 0, so the trace can still take points
    // afterwards.
    sDEObject* undefinedPoint = make(DE_ID_POINT3);
    EXPECT_EQ(push(t, undefinedPoint), 0);
    EXPECT_EQ(state(t).classId, 0);
    pushPoints(t, 1, 1);
    // The first point has fixed the kind, so a line is refused and both the count and the class
    // stay as they were.
    EXPECT_EQ(push(t, line({0, 0, 0}, {1, 0, 0})), -1);
    EXPECT_EQ(state(t).filled, 1);
    EXPECT_EQ(state(t).classId, DE_ID_POINT3);
    EXPECT_EQ(DEProcessMessage(t, DE_ID_COPY_VALUE, trace()), -1);
    EXPECT_EQ(DEProcessMessage(t, DE_ID_GET_LABEL_RELATION_CLASS, nullptr), 0);
    // The dimension follows the stored kind: 1 for a trace of points, and 0 as long as the trace
    // has no kind.
    EXPECT_EQ(DEProcessMessage(t, DE_ID_GET_PRIMITIVE_DIMENSION, nullptr), 1);
    EXPECT_EQ(DEProcessMessage(trace(), DE_ID_GET_PRIMITIVE_DIMENSION, nullptr), 0);
    EXPECT_EQ(DEProcessMessage(t, DE_ID_QUERY_TRANSFO3_TARGET, nullptr), 1);
}

TEST_F(TracesTest, AStoredTraceHoldsItsElementsInReadingOrder) {
    sDEObject* t = trace();
    // The gstate is read before the first push, as in a stored document. Reading it also leaves
    // the trace defined, which is why the element written back says "no_hidden defined".
    ASSERT_EQ(parse(t, DE_ID_GSTATE, u"no_hidden"), 1);
    pushPoints(t, 1, 2);
    EXPECT_EQ(elementNames(t), "gstate class_name size value ");
    EXPECT_EQ(element(t, DE_ID_GSTATE), "no_hidden defined");
    sDEObject* s = trace();
    // This trace got no gstate and its segment is pushed without the construction step, so neither
    // a gstate nor a subtype element is written.
    EXPECT_EQ(push(s, fromTwoPoints(DE_ID_SEGMENT_BY_TWO_POINTS3, {0, 0, 0},
                                    {1, 2, 3})),
              1);
    EXPECT_EQ(elementNames(s), "class_name size value ");
    // The subtype comes from the construction step, not from a push.
    EXPECT_EQ(element(s, DE_ID_SUBTYPE_NAME), "<none>");
}

TEST_F(TracesTest, SavedTracesReadBackToTheSameText) {
    // Values that expose lost digits: fractions without an exact binary form, and magnitudes from
    // 1e-9 to 1e9 within one point.
    const std::vector<std::vector<double>> places = {{2, 3, 4}, {0.1, 0.2, 0.3}, {1e-9, 1e9, -7.0 / 3.0}};
    struct Case {
        const char* name;
        std::function<sDEObject*(const std::vector<double>&)> make;
        const char* subtype;
    };
    const std::vector<Case> cases = {
        {"point", [&](const std::vector<double>& p) { return point(p[0], p[1], p[2]); }, "<none>"},
        {"segment",
         [&](const std::vector<double>& p) {
             return fromTwoPoints(DE_ID_SEGMENT_BY_TWO_POINTS3, {0, 0, 1}, p);
         },
         "segment"},
        {"vector",
         [&](const std::vector<double>& p) {
             return fromTwoPoints(DE_ID_VECTOR_BY_TWO_POINTS3, {1, 1, 1}, p);
         },
         "<none>"},
        {"circle", [&](const std::vector<double>& p) { return circle({p[0], p[2], p[1] / 1e9}, 0.5 + p[0]); }, "circle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sDEObject* t = trace();
        ASSERT_EQ(parse(t, DE_ID_GSTATE, u"no_hidden"), 1);
        for (const auto& p : places) {
            SCOPED_TRACE(p[1]);
            sDEObject* o = c.make(p);
            // True for the first place alone. The construction step has to come before the first
            // push, because it records the subtype, which a push would leave out.
            if (state(t).classId == 0) {
                ASSERT_EQ(DEProcessMessage(t, DE_ID_INITIALIZE_CLASSID_TRACE3, o), 1);
            }
            ASSERT_EQ(push(t, o), 1);
        }
        const std::string saved = g3test::xml(t);
        sDEObject* again = reloaded(t);
        EXPECT_EQ(state(again).filled, 3);
        EXPECT_EQ(state(again).classId, state(t).classId);
        EXPECT_EQ(element(again, DE_ID_SUBTYPE_NAME), c.subtype);
        // Compares the complete document text, so a change in any element shows, not just in the
        // copies. Reading the reloaded trace once more checks that the text does not drift from
        // one round to the next.
        EXPECT_EQ(g3test::xml(again), saved);
        EXPECT_EQ(g3test::xml(reloaded(again)), saved);
        EXPECT_NE(saved.find("no_hidden"), std::string::npos);
    }
}

TEST_F(TracesTest, AValueEqualToTheNewestCopyAddsNone) {
    // The factory makes a new object on every call. Equal arguments therefore give equal values in
    // different objects, which shows that the comparison is by value and not by identity.
    struct Case {
        const char* name;
        std::function<sDEObject*(double)> make;
    };
    const std::vector<Case> cases = {
        {"point", [&](double x) { return point(x, 2, 3); }},
        {"line", [&](double x) { return line({x, 0, 0}, {x, 1, 0}); }},
        {"segment", [&](double x) { return fromTwoPoints(DE_ID_SEGMENT_BY_TWO_POINTS3, {0, 0, 1}, {x, 1, 2}); }},
        {"vector", [&](double x) { return fromTwoPoints(DE_ID_VECTOR_BY_TWO_POINTS3, {1, 1, 1}, {x, 0, 2}); }},
        {"circle", [&](double x) { return circle({x, 0.5, 1}, 0.5); }},
        {"plane", [&](double x) { return plane(1, x, 0, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sDEObject* t = trace();
        sDEObject* first = c.make(1);
        // Runs the construction step as a real trace would, so that the subtype is stored and the
        // trace can be saved and read back below.
        ASSERT_EQ(DEProcessMessage(t, DE_ID_INITIALIZE_CLASSID_TRACE3, first), 1);
        ASSERT_EQ(push(t, first), 1);
        EXPECT_EQ(push(t, first), 0);
        EXPECT_EQ(push(t, c.make(1)), 0) << "an equal value of another object";
        EXPECT_EQ(state(t).filled, 1);
        ASSERT_EQ(push(t, c.make(2)), 1);
        // Equal to an older copy only: a new copy.
        EXPECT_EQ(push(t, first), 1);
        EXPECT_EQ(state(t).filled, 3);
        // Read back, the newest copy is still the one a push compares with.
        if (c.name == std::string("plane")) continue;  // plane copies are not written
        sDEObject* again = reloaded(t);
        ASSERT_EQ(state(again).filled, 3);
        // The newest copy was rebuilt from text here, for a circle even from three points, and
        // must still equal a freshly made object. So 1 adds nothing, and 2 brings the count from 3
        // to 4.
        EXPECT_EQ(push(again, c.make(1)), 0);
        EXPECT_EQ(push(again, c.make(2)), 1);
        EXPECT_EQ(state(again).filled, 4);
    }
}

TEST_F(TracesTest, CircleCopiesAreWrittenAsThreePointsAndRebuilt) {
    sDEObject* c = circle({0, 0, 0}, 0.5);
    sDEObject* t = trace();
    ASSERT_EQ(DEProcessMessage(t, DE_ID_INITIALIZE_CLASSID_TRACE3, c), 1);
    // The subtype is taken from the conic's own type, the 7 that circle() sets, and is written by
    // name as "circle".
    EXPECT_EQ(state(t).subtype, 7);
    ASSERT_EQ(push(t, c), 1);
    EXPECT_EQ(element(t, DE_ID_SUBTYPE_NAME), "circle");
    const std::string value = savedValue(t);
    // Counts the opening brackets, one for each point: a single circle copy is stored as three
    // points.
    EXPECT_EQ(std::count(value.begin(), value.end(), '('), 3) << value;
    sDEObject* again = reloaded(t);
    EXPECT_EQ(state(again).subtype, 7);
    EXPECT_EQ(savedValue(again), value);
    // The rebuilt copy is drawn.
    ovxtest::RecordingDevice recorder;
    ASSERT_EQ(draw(again, recorder), 0);
    EXPECT_FALSE(recorder.commands().empty());
    EXPECT_TRUE(recorder.balanced());
}

TEST_F(TracesTest, RayTracesWriteNoCopies) {
    sDEObject* ray = fromTwoPoints(DE_ID_RAY_BY_TWO_POINTS3, {0, 0, 0}, {1, 0, 0});
    sDEObject* t = trace();
    ASSERT_EQ(DEProcessMessage(t, DE_ID_INITIALIZE_CLASSID_TRACE3, ray), 1);
    ASSERT_EQ(push(t, ray), 1);
    EXPECT_EQ(element(t, DE_ID_SUBTYPE_NAME), "ray");
    // The trace holds one copy at this point, but a ray trace writes no value element. The class
    // and the subtype are still written, so the kind survives a reload.
    EXPECT_EQ(element(t, DE_ID_VALUE), "<none>");
    EXPECT_EQ(element(t, DE_ID_CLASS_NAME), "subline3");
    // Read back, it holds no copy and writes the same elements again.
    const std::string saved = g3test::xml(t);
    sDEObject* again = reloaded(t);
    EXPECT_EQ(state(again).filled, 0);
    EXPECT_EQ(state(again).subtype, 3);
    EXPECT_EQ(element(again, DE_ID_VALUE), "<none>");
    // The texts agree although the first trace holds one copy and the second none, because the
    // copies never enter the text.
    EXPECT_EQ(g3test::xml(again), saved);
}

TEST_F(TracesTest, AnUnknownClassNameLeavesTheTraceWithoutKind) {
    sDEObject* t = trace();
    // The name is refused with 0, and the trace stays as it was made: undefined and without a
    // kind. It then writes "undefined" as its class name.
    EXPECT_EQ(parse(t, DE_ID_CLASS_NAME, u"circle3"), 0);
    EXPECT_FALSE(de::isDefined(t));
    EXPECT_EQ(state(t).classId, 0);
    EXPECT_EQ(element(t, DE_ID_CLASS_NAME), "undefined");

    sDEObject* shown = trace();
    ASSERT_EQ(parse(shown, DE_ID_GSTATE, u"no_hidden"), 1);
    // Definedness comes from the gstate here and a refused class name does not take it away. A
    // defined trace may therefore have no kind, and drawing has to answer -1 for it.
    EXPECT_EQ(parse(shown, DE_ID_CLASS_NAME, u"circle3"), 0);
    EXPECT_TRUE(de::isDefined(shown));
    ovxtest::RecordingDevice recorder;
    EXPECT_EQ(draw(shown, recorder), -1);
    // The gstate survives the kind being set later.
    EXPECT_EQ(parse(shown, DE_ID_CLASS_NAME, u"POINT3"), 1);
    EXPECT_EQ(state(shown).classId, DE_ID_POINT3);
    EXPECT_EQ(element(shown, DE_ID_GSTATE), "no_hidden defined");
}

TEST_F(TracesTest, ReadCopiesWrapAndHostileElementsAreBounded) {
    sDEObject* t = trace();
    ASSERT_EQ(parse(t, DE_ID_CLASS_NAME, u"point3"), 1);
    ASSERT_EQ(parse(t, DE_ID_SIZE, u"250"), 1);
    // Fifty copies more than the ring holds. Reading wraps like pushing does: 300 - 250 = 50 is
    // the next slot to write and holds the oldest copy kept, number 51.
    const std::string text = points(1, 300);
    ASSERT_EQ(parse(t, DE_ID_VALUE, std::u16string(text.begin(), text.end())), 1);
    EXPECT_EQ(state(t).filled, 250);
    EXPECT_EQ(state(t).writeIndex, 50);
    EXPECT_EQ(savedValue(t), points(51, 300));

    // A million copies keep the last 250.
    std::u16string many;
    // These copies are equal to one another and still fill the ring, so reading does not drop
    // repeats as a push does. The index ends at 0 since 1000000 is a multiple of 250. Had the text
    // been added to the earlier copies, it would have stayed at 50.
    for (int i = 0; i < 1000000; ++i) many += u"(1,2,3,1)";
    ASSERT_EQ(parse(t, DE_ID_VALUE, many), 1);
    EXPECT_EQ(state(t).filled, 250);
    EXPECT_EQ(state(t).writeIndex, 0);

    // Sizes: capped, and below 2 or not a number changes nothing.
    for (const char16_t* size : {u"1", u"-5", u"nan", u"x"}) {
        EXPECT_EQ(parse(t, DE_ID_SIZE, size), 1);
        EXPECT_EQ(state(t).size, 250) << ovxtest::u8(size);
    }
    // A document size above the maximum is cut down to it, while setSize refuses the same request.
    EXPECT_EQ(parse(t, DE_ID_SIZE, u"2000000000"), 1);
    EXPECT_EQ(state(t).size, de::kMaxTraceSize);
    // A text that stops reading ends the copies where it stops.
    const std::string broken = pointText(1, 2, 3) + "(nan,1e400";
    EXPECT_EQ(parse(t, DE_ID_VALUE, std::u16string(broken.begin(), broken.end())), 1);
    EXPECT_EQ(state(t).filled, 1);

    // Kinds without stored copies ignore a value.
    sDEObject* planes = trace();
    ASSERT_EQ(parse(planes, DE_ID_CLASS_NAME, u"plane3"), 1);
    EXPECT_EQ(parse(planes, DE_ID_VALUE, u"(1,2,3)(4,5,6)"), 1);
    EXPECT_EQ(state(planes).filled, 0);
    EXPECT_EQ(element(planes, DE_ID_VALUE), "<none>");
    // Without a class name there is no kind to read the copies as. The element is accepted and
    // ignored, which is why a value must follow class_name in a document.
    sDEObject* none = trace();
    EXPECT_EQ(parse(none, DE_ID_VALUE, u"(1,2,3)"), 1);
    EXPECT_EQ(state(none).filled, 0);
}

TEST_F(TracesTest, DrawingSkipsVectorsOutsideTheViewAndPointsOnLineDevices) {
    sDEObject* t = trace();
    de::setDefined(t, true);
    // Three vectors parallel to y at x = 0, 5 and 0.5. The one at x = 5 lies outside the view, so
    // two line pieces are expected from three copies.
    for (const std::vector<double>& origin : std::vector<std::vector<double>>{{0, 0, 0}, {5, 0, 0}, {0.5, 0, 0}})
        ASSERT_EQ(push(t, fromTwoPoints(DE_ID_VECTOR_BY_TWO_POINTS3, origin,
                                        {origin[0], 0.5, 0})),
                  1);
    ovxtest::RecordingDevice recorder;
    ASSERT_EQ(draw(t, recorder), 0);
    EXPECT_EQ(g3test::primitiveCount(recorder, MK_PRIMITIVE_LINE_PIECES), 2);

    sDEObject* p = trace();
    de::setDefined(p, true);
    pushPoints(p, 0, 1);
    ovxtest::RecordingDevice all;
    ASSERT_EQ(draw(p, all), 0);
    EXPECT_EQ(g3test::primitiveCount(all, MK_PRIMITIVE_POINTS), 2);
    // A device that takes lines and triangles but no points. Drawing still succeeds with 0, and
    // nothing at all reaches the recorder.
    ovxtest::RecordingDevice linesOnly(MK_GRAPHIC_ACCEPT_LINES | MK_GRAPHIC_ACCEPT_TRIANGLES);
    EXPECT_EQ(draw(p, linesOnly), 0);
    EXPECT_TRUE(linesOnly.commands().empty());
    EXPECT_EQ(DEProcessMessage(p, DE_ID_RENDER_GRAPHIC3, nullptr), -1);
}

TEST_F(TracesTest, AnImageHoldsTheMovedCopiesInSlotOrder) {
    sDEObject* t = trace();
    // The size is set while the trace has no kind. The first push then keeps 3 and does not put
    // the default of 250 in its place.
    ASSERT_EQ(setSize(t, 3), 1);
    pushPoints(t, 1, 4);  // slots: 4 2 3, write index 1
    ASSERT_EQ(state(t).writeIndex, 1);
    sMKTransfo3* shift = MK(mk, MKCreateTransfo3)();
    const double v[3] = {0, 10, 0};
    sMKVector3* by = MK(mk, MKCreateVector3)();
    MK(mk, MKSetVectorDoubleCoordinates3)(v, by);
    ASSERT_GE(MK(mk, MKGetTranslationByVector3)(by, shift), 0);
    sDEObject* image = trace();
    DEApplyTransfo3Info at{shift, image};
    EXPECT_EQ(DEProcessMessage(t, DE_ID_APPLY_TRANSFO3, &at), 1);
    // The image takes over the size and the number of copies but not the write index. It is filled
    // from slot 0, and 3 copies in 3 slots bring the index back to 0.
    EXPECT_EQ(state(image).size, 3);
    EXPECT_EQ(state(image).filled, 3);
    EXPECT_EQ(state(image).writeIndex, 0);
    std::string moved;
    // Expected in slot order, not by age. The trace itself would save 2, 3, 4, while its image,
    // filled as 4, 2, 3 with index 0, saves them in that order. The points go through the kernel's
    // own transformation, so the digits match too.
    for (double x : {4.0, 2.0, 3.0}) {
        sMKPoint3* from = MK(mk, MKCreatePoint3)();
        const double c[4] = {x, 0, 0, 1};
        MK(mk, MKSetPointDoubleCoordinates3)(c, from);
        MK(mk, MKGetPointImage3)(shift, from, from);
        std::u16string text;
        de::appendPointValueText(mk, from, text);
        moved += ovxtest::u8(text);
        MK(mk, MKDestroyPoint3)(from);
    }
    EXPECT_EQ(savedValue(image), moved);
    // Two ways to get no image: a target that is not a trace answers 0, and a source trace that
    // holds nothing answers -1.
    DEApplyTransfo3Info toPoint{shift, point(0, 0, 0)};
    EXPECT_EQ(DEProcessMessage(t, DE_ID_APPLY_TRANSFO3, &toPoint), 0);
    DEApplyTransfo3Info fromEmpty{shift, trace()};
    EXPECT_EQ(DEProcessMessage(trace(), DE_ID_APPLY_TRANSFO3, &fromEmpty), -1);
    MK(mk, MKDestroyVector3)(by);
    MK(mk, MKDestroyTransfo3)(shift);
}

// Surface traces: every copy is drawn, and the image of the trace draws the
// moved copies. Copies of a plane, a triangle, the reference cube and a sphere,
// two of each (the second moved by (0.5, 0, 0)); the image by (0, 0, 0.25).
class SurfaceTracesTest : public TracesTest {
protected:
    // A kernel point at p; destroyed with the fixture.
    sMKPoint3* at(const std::vector<double>& p) {
        sMKPoint3* h = MK(mk, MKCreatePoint3)();
        const double c[4] = {p[0], p[1], p[2], 1};
        MK(mk, MKSetPointDoubleCoordinates3)(c, h);
        // Registered for TearDown, so callers can pass the result straight into a kernel call
        // without freeing it.
        handles.push_back(h);
        return h;
    }
    void TearDown() override {
        // The points are freed through the kernel function table, so this runs before the base
        // class takes the fixture down.
        for (sMKPoint3* h : handles) MK(mk, MKDestroyPoint3)(h);
        TracesTest::TearDown();
    }
    sDEObject* triangle(double dx) {
        sDEObject* r = make(DE_ID_SUBPLANE3);
        DESubplane3Info info{};
        DEProcessMessage(r, DE_ID_GET_SUBPLANE3_INFO, &info);
        int symbol[2] = {0, 0};
        // The kernel writes the plane and the subset into the handles of the info and returns the
        // type. For dx = 0.5 the corners are (0.5, 0, 0), (0.9, 0, 0) and (0.5, 0.3, 0.1).
        info.type = MK(mk, MKGetTriangleByThreePoints3)(at({dx, 0, 0}), at({dx + 0.4, 0, 0}),
                                                        at({dx, 0.3, 0.1}), info.plane, info.subset, symbol);
        EXPECT_GT(info.type, 0);
        EXPECT_EQ(DEProcessMessage(r, DE_ID_SET_SUBPLANE3_INFO, &info), 1);
        de::setDefined(r, true);
        return r;
    }
    sDEObject* cube(double dx) {
        sDEObject* n = make(DE_ID_POLYNET3);
        DEPolynet3Info info{};
        DEProcessMessage(n, DE_ID_GET_POLYNET3_INFO, &info);
        const int symbol = 2;
        EXPECT_GE(MK(mk, MKGetReferencePolyhedron3)(&symbol, info.net), 1);
        // Shrunk to a tenth, then moved.
        sMKTransfo3* t = MK(mk, MKCreateTransfo3)();
        // The translation stands in the last row, so a corner (x, y, z) goes to (0.1x + dx, 0.1y,
        // 0.1z). The matrix in the test below puts its lift of 0.25 in the same row.
        const double m[16] = {0.1, 0, 0, 0, 0, 0.1, 0, 0, 0, 0, 0.1, 0, dx, 0, 0, 1};
        MK(mk, MKSetTransfoDoubleMatrix3)(m, t);
        // Source and target are the same net, so the reference polyhedron is replaced by its
        // small, moved image before the info is handed back.
        EXPECT_GE(MK(mk, MKGetNetImage3)(t, info.net, info.net), 1);
        MK(mk, MKDestroyTransfo3)(t);
        info.referenceSymbol = symbol;
        EXPECT_EQ(DEProcessMessage(n, DE_ID_SET_POLYNET3_INFO, &info), 1);
        de::setDefined(n, true);
        return n;
    }
    sDEObject* sphere(double dx) {
        sDEObject* q = make(DE_ID_QUADRIC3);
        DEQuadric3Info info{};
        DEProcessMessage(q, DE_ID_GET_QUADRIC3_INFO, &info);
        // The second point lies 0.2 above the centre, which gives a radius of 0.2 for every dx, so
        // the two copies differ in place alone.
        EXPECT_GE(MK(mk, MKGetSphereByCenterAndPoint3)(at({dx, 0, 0}), at({dx, 0, 0.2}), info.quadric), 1);
        info.type = 4;
        EXPECT_EQ(DEProcessMessage(q, DE_ID_SET_QUADRIC3_INFO, &info), 1);
        de::setDefined(q, true);
        return q;
    }
    // The places of the vertices drawn, of every primitive; of a sphere its
    // centre (its vertices are the sphere and its bound, each a centre and a
    // radius).
    static std::vector<std::vector<double>> corners(const ovxtest::RecordingDevice& recorder) {
        std::vector<std::vector<double>> out;
        int kind = 0;
        int index = 0;
        // Commands are read in sequence: a begin sets the primitive kind and restarts the vertex
        // count, and the vertices after it are read by that kind.
        for (const ovxtest::RecordedCommand& c : recorder.commands()) {
            if (c.command == MK_GRAPHIC_BEGIN) {
                kind = c.second;
                index = 0;
            }
            if (c.command != MK_GRAPHIC_VERTEX || c.point.size() != 4) continue;
            const bool sphere = kind == kSpherePrimitive;
            // In a sphere primitive centres and radii alternate, starting with a centre, so the
            // odd entries are dropped. The index advances for spheres alone, because the condition
            // stops early for other kinds.
            if (sphere && index++ % 2 == 1) continue;
            // Ordinary vertices are homogeneous and are divided by their fourth coordinate; one
            // with a zero there has no finite place and is left out. The centre of a sphere is
            // taken as it stands.
            const double w = sphere ? 1 : c.point[3];
            if (w != 0) out.push_back({c.point[0] / w, c.point[1] / w, c.point[2] / w});
        }
        return out;
    }
    // Usable in corners() above although declared after it, since member function bodies see the
    // whole class.
    static constexpr int kSpherePrimitive = 9;
    // Whether the places agree one for one with the expected ones moved by
    // `by`, in any order.
    static ::testing::AssertionResult sameMoved(std::vector<std::vector<double>> places,
                                                const std::vector<std::vector<double>>& expected,
                                                const std::vector<double>& by) {
        // Checked first, because the loop below looks just for the expected places and would not
        // notice extra ones.
        if (places.size() != expected.size())
            return ::testing::AssertionFailure() << places.size() << " places for " << expected.size();
        for (const std::vector<double>& e : expected) {
            const std::vector<double> moved = {e[0] + by[0], e[1] + by[1], e[2] + by[2]};
            const auto found = std::find_if(places.begin(), places.end(), [&](const std::vector<double>& p) {
                return g3test::near(p, moved);
            });
            if (found == places.end())
                return ::testing::AssertionFailure()
                       << "nothing at " << moved[0] << " " << moved[1] << " " << moved[2];
            // A matched place is taken out, so a place expected twice has to be drawn twice. This
            // is also why the list is passed by value.
            places.erase(found);
        }
        return ::testing::AssertionSuccess();
    }
    std::vector<sMKPoint3*> handles;
};

TEST_F(SurfaceTracesTest, SurfaceCopiesAreDrawnAndTheirImagesMoved) {
    // The plane is not bounded: its drawn outline depends on where it meets the view, so its
    // vertices need not move along with it. For that case the test checks the number of vertices
    // and the heights instead of matching places.
    const struct Case {
        const char* what;
        std::function<sDEObject*(double)> copy;
        bool bounded;  // drawn whole, so that its image is drawn moved
    } cases[] = {
        {"plane", [&](double dx) { return plane(0, 0, 1, -0.1 - dx); }, false},
        {"triangle", [&](double dx) { return triangle(dx); }, true},
        {"cube", [&](double dx) { return cube(dx); }, true},
        {"sphere", [&](double dx) { return sphere(dx); }, true},
    };
    sMKTransfo3* lift = MK(mk, MKCreateTransfo3)();
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0.25, 1};
    MK(mk, MKSetTransfoDoubleMatrix3)(m, lift);
    for (const Case& c : cases) {
        // A trace with a single copy serves as the measure: what it draws is compared with what
        // the two-copy trace draws.
        sDEObject* one = trace();
        de::setDefined(one, true);
        ASSERT_EQ(push(one, c.copy(0)), 1) << c.what;
        ovxtest::RecordingDevice single;
        ASSERT_EQ(draw(one, single), 0) << c.what;
        const std::vector<std::vector<double>> first = corners(single);
        ASSERT_FALSE(first.empty()) << c.what;

        sDEObject* t = trace();
        de::setDefined(t, true);
        ASSERT_EQ(push(t, c.copy(0)), 1) << c.what;
        ASSERT_EQ(push(t, c.copy(0.5)), 1) << c.what;
        EXPECT_EQ(state(t).filled, 2) << c.what;
        ovxtest::RecordingDevice both;
        ASSERT_EQ(draw(t, both), 0) << c.what;
        EXPECT_TRUE(both.balanced()) << c.what;
        const std::vector<std::vector<double>> drawn = corners(both);
        // Each copy is drawn as it is drawn alone (the bounded ones: the second
        // one moved).
        EXPECT_EQ(drawn.size(), 2 * first.size()) << c.what;
        if (c.bounded) {
            std::vector<std::vector<double>> both = first;
            // The expected picture is the single drawing plus the same drawing moved by 0.5 along
            // x, matching the dx of the second copy.
            for (const std::vector<double>& p : first) both.push_back({p[0] + 0.5, p[1], p[2]});
            EXPECT_TRUE(sameMoved(drawn, both, {0, 0, 0})) << c.what;
        }

        // The image is an empty trace that receives its copies from the message. It is then marked
        // as defined before it is drawn.
        sDEObject* image = trace();
        DEApplyTransfo3Info apply{lift, image};
        ASSERT_EQ(DEProcessMessage(t, DE_ID_APPLY_TRANSFO3, &apply), 1) << c.what;
        de::setDefined(image, true);
        ovxtest::RecordingDevice lifted;
        ASSERT_EQ(draw(image, lifted), 0) << c.what;
        const std::vector<std::vector<double>> up = corners(lifted);
        ASSERT_FALSE(up.empty()) << c.what;
        if (c.bounded) {
            // The image's vertices are the trace's, a quarter higher.
            EXPECT_TRUE(sameMoved(up, drawn, {0, 0, 0.25})) << c.what;
        } else {
            // The planes z = 0.1 and 0.6 become z = 0.35 and 0.85.
            for (const std::vector<double>& p : up)
                EXPECT_TRUE(std::fabs(p[2] - 0.35) < 1e-9 || std::fabs(p[2] - 0.85) < 1e-9) << p[2];
        }
    }
    MK(mk, MKDestroyTransfo3)(lift);
}

// The relation.

class TraceRelationTest : public TracesTest {
protected:
    // Picks report their prompt as a string index. The three keys are entered here so that the
    // tests can look up the same indices and compare them.
    void SetUp() override {
        TracesTest::SetUp();
        for (const char16_t* k : {u"too3_trace_of_x_string", u"too3_trace_controlled_by_x_string",
                                  u"too3_of_x_string"})
            DEGetStringIndex(k, 1);
    }
    // A point moved by a free relation, local to the figure as the document
    // makes it, so that it can be traced.
    sDEObject* tracedPoint(double x, double y, double z, sDEObject** relation) {
        sDEObject* p = freePoint(x, y, z, relation);
        DEAssignID(p);
        return p;
    }
    int offer(std::vector<sDEObject*> inputs) {
        // One prototype serves all picks of a test, while the list of created objects starts empty
        // each time. Keep the pointers from an earlier pick in variables before offering again.
        if (prototype == nullptr) prototype = make(DE_ID_TRACE_OF_OBJECT3);
        created.clear();
        DEObjectEnumerator adder{&collectTraceObjects, &created};
        DEProcessConstructorInputInfo pci{};
        pci.nInput = static_cast<int>(inputs.size());
        pci.input = inputs.data();
        pci.pickIndex = -1;
        pci.owner = figure;
        pci.adder = &adder;
        // The answers read as 0 for inputs that do not fit, 1 for a valid start that needs more,
        // and 2 for a complete set, for which the relation and its trace are created.
        const int answer = DEProcessMessage(prototype, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci);
        prompt = pci.prompt;
        // Just the relation is linked. Linking also brings about its first operate, so a new trace
        // already holds one copy when offer() returns.
        if (answer == 2 && !created.empty()) link(created[0]);
        return answer;
    }
    // A point at the origin traced by the pick: its free relation, the
    // trace relation and the trace (null when the pick made none).
    struct TracedPoint {
        sDEObject* mover = nullptr;
        sDEObject* point = nullptr;
        sDEObject* relation = nullptr;
        sDEObject* trace = nullptr;
    };
    TracedPoint traceAPoint() {
        TracedPoint traced;
        traced.point = tracedPoint(0, 0, 0, &traced.mover);
        // On failure the caller gets the point and its mover but null for the relation and the
        // trace, so tests assert on trace before they use the rest.
        if (offer({traced.point}) != 2 || created.size() != 2) return traced;
        traced.relation = created[0];
        traced.trace = created[1];
        return traced;
    }
    sDEObject* prototype = nullptr;
    std::vector<sDEObject*> created;
    int prompt = -1;
};

TEST_F(TraceRelationTest, PicksMakeTheRelationAndItsTrace) {
    // An empty pick is a valid start: it answers 1 and prompts with the tool's own class id.
    EXPECT_EQ(offer({}), 1);
    EXPECT_EQ(prompt, DE_ID_TRACE_OF_OBJECT3);
    EXPECT_EQ(DEProcessMessage(prototype, DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS, nullptr), 1281);

    sDEObject* mover = nullptr;
    sDEObject* p = tracedPoint(1, 2, 3, &mover);
    EXPECT_EQ(offer({point(0, 0, 0)}), 0) << "a point no relation moves";
    sDEObject* global = point(0, 0, 0);
    DEAssignSpecificID(global, 77);
    EXPECT_EQ(offer({global}), 0) << "not a local object";

    ASSERT_EQ(offer({p}), 2);
    EXPECT_EQ(prompt, DEGetStringIndex(u"too3_trace_of_x_string", 0));
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(DEGetClass(created[0]), DE_ID_TRACE_OF_OBJECT3);
    EXPECT_EQ(DEGetClass(created[1]), DE_ID_TRACE3);
    EXPECT_EQ(state(created[1]).classId, DE_ID_POINT3);
    EXPECT_EQ(state(created[1]).filled, 1) << "the first operate copies the point";
    EXPECT_EQ(element(created[0], DE_ID_THRESHOLD), "<none>");

    // A real alone is taken as the pen and the tool goes on to ask for the object. The same real
    // followed by a point completes the pick.
    sDEObject* pen = real(0.0);
    EXPECT_EQ(offer({pen}), 1);
    EXPECT_EQ(prompt, DEGetStringIndex(u"too3_trace_controlled_by_x_string", 0));
    EXPECT_EQ(offer({real(1.0, 1)}), 0) << "a real that does not exist";
    ASSERT_EQ(offer({pen, p}), 2);
    EXPECT_EQ(prompt, DEGetStringIndex(u"too3_of_x_string", 0));
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_REAL, 0), pen);
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_OBJECT, 0), p);
    // The pen has to come first, and nothing may follow the object, so both the swapped pair and
    // the extra point are refused.
    EXPECT_EQ(offer({p, pen}), 0);
    EXPECT_EQ(offer({pen, p, p}), 0);
}

TEST_F(TraceRelationTest, EveryMoveAddsACopyWhileThePenIsDown) {
    sDEObject* mover = nullptr;
    sDEObject* p = tracedPoint(0, 0, 0, &mover);
    // With no threshold set, -0.05 counts as pen down, so a pen value need not be exactly zero;
    // the 0.2 used further down counts as pen up.
    sDEObject* pen = real(-0.05);
    ASSERT_EQ(offer({pen, p}), 2);
    sDEObject* relation = created[0];
    sDEObject* t = created[1];
    EXPECT_EQ(state(t).filled, 1);
    moveTo(mover, 1, 0, 0);
    EXPECT_EQ(state(t).filled, 2);

    const double up = 0.2;
    // The message takes a plain void pointer, so the const has to be cast away to pass the value.
    DEProcessMessage(pen, DE_ID_SET_REAL_DOUBLE_VALUE, const_cast<double*>(&up));
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    moveTo(mover, 2, 0, 0);
    EXPECT_EQ(state(t).filled, 2);
    // A lifted pen stops the copying but leaves the trace defined, so the copies made so far stay
    // visible.
    EXPECT_TRUE(de::isDefined(t));
    for (int penState : {1, 2}) {  // infinite, undefined
        // The value 0 alone would mean pen down, so what holds the pen up here is the state. The
        // point stands at x = 2 while the newest copy is at x = 1, so a pen that counted as down
        // would add a third copy.
        const double down = 0.0;
        DEProcessMessage(pen, DE_ID_SET_REAL_DOUBLE_VALUE, const_cast<double*>(&down));
        DEProcessMessage(pen, DE_ID_SET_REAL_STATE_VALUE, &penState);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
        EXPECT_EQ(state(t).filled, 2) << penState;
    }

    // The threshold: none written until set, then eight decimals.
    EXPECT_EQ(element(relation, DE_ID_THRESHOLD), "<none>");
    // Bad thresholds are read without complaint and change nothing: -1 leaves the threshold unset,
    // and nan later keeps the 0.25.
    EXPECT_EQ(parse(relation, DE_ID_THRESHOLD, u"-1"), 1);
    EXPECT_EQ(element(relation, DE_ID_THRESHOLD), "<none>");
    EXPECT_EQ(parse(relation, DE_ID_THRESHOLD, u"0.25"), 1);
    EXPECT_EQ(element(relation, DE_ID_THRESHOLD), "0.25000000");
    EXPECT_EQ(parse(relation, DE_ID_THRESHOLD, u"nan"), 1);
    EXPECT_EQ(element(relation, DE_ID_THRESHOLD), "0.25000000");
}

TEST_F(TraceRelationTest, TheDocumentMemberSetsTheThreshold) {
    // The sign is dropped, so -0.5 is stored and written as 0.50000000. The pen value 0.3 is above
    // the 0.2 that counted as up without a threshold, so the first copy shows that the wider limit
    // is in force.
    double wide = -0.5;
    member(u"trace_of_object3_threshold_default", DE_ID_REAL, DE_ID_SET_REAL_DOUBLE_VALUE, &wide);
    sDEObject* mover = nullptr;
    sDEObject* p = tracedPoint(0, 0, 0, &mover);
    ASSERT_EQ(offer({real(0.3), p}), 2);
    EXPECT_EQ(state(created[1]).filled, 1);
    EXPECT_EQ(element(created[0], DE_ID_THRESHOLD), "0.50000000");
}

// The relation takes drawn objects from its attributes as they are and
// dereferences anything else: a reference to the point is traced as the
// point, an empty reference as no object.
TEST_F(TraceRelationTest, TheObjectIsReadThroughAReference) {
    const TracedPoint traced = traceAPoint();
    ASSERT_NE(traced.trace, nullptr);
    sDEObject* relation = traced.relation;
    sDEObject* t = traced.trace;
    sDEObject* reference = make(DE_ID_REF);
    // The reference takes the place of the point in the relation, while the point itself and its
    // mover stay as they are.
    ASSERT_EQ(DESetAttribute(reference, DE_ID_TARGET, 1, &traced.point), 1);
    ASSERT_EQ(DESetAttribute(relation, DE_ID_IN_OBJECT, 1, &reference), 1);
    const int filled = state(t).filled;
    moveTo(traced.mover, 2, 0, 0);
    // Run explicitly, so the result does not depend on whether the move already triggered the
    // relation. A second run adds nothing, because the new place is then the newest copy.
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    EXPECT_TRUE(de::isDefined(t));
    // One copy of the new place, however often the relation runs.
    ASSERT_EQ(state(t).filled, filled + 1);
    const std::string copies = savedValue(t);
    const std::string newest = pointText(2, 0, 0);
    // Guards the subtraction below: the sizes are unsigned, and a shorter text would wrap around
    // to a huge offset.
    ASSERT_GE(copies.size(), newest.size());
    EXPECT_EQ(copies.substr(copies.size() - newest.size()), newest);

    sDEObject* empty = make(DE_ID_REF);
    // An empty reference leaves the relation without an object. The trace becomes undefined, but
    // its copies remain for when an object returns.
    ASSERT_EQ(DESetAttribute(relation, DE_ID_IN_OBJECT, 1, &empty), 1);
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    EXPECT_FALSE(de::isDefined(t));
    EXPECT_EQ(state(t).filled, filled + 1);
}

TEST_F(TraceRelationTest, AnUntraceableObjectLeavesTheTraceUndefinedWithItsCopies) {
    const TracedPoint traced = traceAPoint();
    ASSERT_NE(traced.trace, nullptr);
    sDEObject* p = traced.point;
    sDEObject* relation = traced.relation;
    sDEObject* t = traced.trace;
    moveTo(traced.mover, 1, 0, 0);
    ASSERT_EQ(state(t).filled, 2);
    // A point that no relation moves. A pick would refuse it, so it is set directly to see what
    // the relation does with it when it runs.
    sDEObject* lone = point(5, 5, 5);
    DESetAttribute(relation, DE_ID_IN_OBJECT, 1, &lone);
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    EXPECT_FALSE(de::isDefined(t));
    EXPECT_EQ(state(t).filled, 2);

    // Another traced relation of the same object belongs to the same
    // construction; one with a pen does not.
    DESetAttribute(relation, DE_ID_IN_OBJECT, 1, &p);
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    EXPECT_TRUE(de::isDefined(t));
    // This pick replaces the contents of created, so from here created[1] is the new trace, while
    // relation and t still refer to the first construction.
    ASSERT_EQ(offer({p}), 2);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_DOES_BELONG_TO, created[1]), 1);
    ASSERT_EQ(offer({real(0), p}), 2);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_DOES_BELONG_TO, created[1]), 0);
    // The question is answered by the relation. The trace itself says 0 even for the trace that
    // its relation has just been seen to accept.
    EXPECT_EQ(DEProcessMessage(t, DE_ID_DOES_BELONG_TO, created[1]), 0);
}

// Whether the object can be traced is asked again at every step: it can
// change while the relation's attributes stay the same. A segment whose
// ends meet is no segment any more (it is reduced to a point), and a point
// whose moving relation is redefined has no controlling relation.
TEST_F(TraceRelationTest, TraceabilityIsAskedAgainAtEveryStep) {
    sDEObject* fixedEnd = freePoint(0, 0, 0);
    sDEObject* mover = nullptr;
    sDEObject* ends[2] = {fixedEnd, freePoint(1, 0, 0, &mover)};
    sDEObject* joining = make(DE_ID_SEGMENT_BY_TWO_POINTS3);
    sDEObject* segment = make(DE_ID_SUBLINE3);
    DESetAttribute(joining, DE_ID_IN_POINTS, 2, ends);
    DESetAttribute(joining, DE_ID_OUT_SUBLINE, 1, &segment);
    link(joining);
    // The segment needs an id before it can be picked, as tracedPoint() does for points.
    DEAssignID(segment);
    ASSERT_EQ(offer({segment}), 2);
    sDEObject* t = created[1];
    ASSERT_EQ(state(t).filled, 1);
    // Both ends are now at the origin. The segment object stays defined, so the relation cannot go
    // by definedness alone; it must look at what the segment has become. The trace is undefined
    // meanwhile and gains no copy.
    moveTo(mover, 0, 0, 0);
    EXPECT_TRUE(de::isDefined(segment));
    EXPECT_FALSE(de::isDefined(t)) << "the ends meet";
    EXPECT_EQ(state(t).filled, 1);
    // The ends part again, so the trace recovers by itself. The segment to x = 2 differs from the
    // stored one to x = 1 and adds the second copy.
    moveTo(mover, 2, 0, 0);
    EXPECT_TRUE(de::isDefined(t));
    EXPECT_EQ(state(t).filled, 2);

    const TracedPoint traced = traceAPoint();
    ASSERT_NE(traced.trace, nullptr);
    ASSERT_EQ(state(traced.trace).filled, 1);
    // The second argument selects the bits and the third gives their values: this call sets the
    // flag, and the one below with 0 clears it. With the flag set the mover no longer counts as
    // controlling the point, though the relation's attributes are unchanged.
    DESetObjectStateBits(traced.mover, DE_STATE_NO_OPERATE, DE_STATE_NO_OPERATE);
    DEProcessMessage(traced.relation, DE_ID_OPERATE, nullptr);
    EXPECT_FALSE(de::isDefined(traced.trace)) << "redefined";
    EXPECT_EQ(state(traced.trace).filled, 1);
    DESetObjectStateBits(traced.mover, DE_STATE_NO_OPERATE, 0);
    DEProcessMessage(traced.relation, DE_ID_OPERATE, nullptr);
    EXPECT_TRUE(de::isDefined(traced.trace));
    // The point has not moved: its copy is the newest already.
    EXPECT_EQ(state(traced.trace).filled, 1);
}

}  // namespace

}  // namespace traces_test
