// Saved values come back exactly: the text every value element of the module
// writes reads back as the value it was written from and is written again
// the same, and a document holding every kind saves, reloads, recomputes and
// saves again byte for byte, under the C locale and a comma-decimal one.
#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Geometry3Fixture.h"

namespace valuetexts_test {

namespace {

using g3test::xml;
using Values = std::vector<double>;
using ValueOf = std::function<Values(sDEObject*)>;

// Compares bit patterns, not numbers, so 0 and -0 count as different and a NaN equals the same
// NaN. The test for empty keeps memcmp from being handed the data pointers of empty vectors, which
// may be null. Two empty lists count as equal, and the value function `texts` below relies on
// that.
bool sameBits(const Values& a, const Values& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

class ValueTexts : public g3test::Geometry3Test {
protected:
    void SetUp() override {
        Geometry3Test::SetUp();
        // Pairs the name with the figure's class id before any test body runs. A result of 0 or
        // less is fatal, and gtest then skips the body.
        ASSERT_GT(DESetStringIndex(u"test_figure", g3test::kFigureClass), 0);
    }

    // Every element the object writes, "<name>text" one after the other.
    static std::string saved(sDEObject* object) {
        // The object hangs its elements under this temporary root, and the loop joins them in
        // sibling order, so a changed order or name shows up as a difference just as a changed
        // number does. An element without text still adds its name.
        sDETreeRep* root = DECreateTreeRep(DE_ID_OBJECT, nullptr);
        DEProcessMessage(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, root);
        std::string out;
        for (sDETreeRep* c = root->child; c != nullptr; c = c->next)
            out += "<" + ovxtest::u8(DEGetString(c->elementId)) + ">" +
                   (c->text != nullptr ? ovxtest::u8(c->text) : std::string());
        DEDestroyTreeRep(root);
        return out;
    }

    // A fresh object of the object's class that read the elements it wrote.
    sDEObject* reread(sDEObject* object) {
        // Hands the written nodes straight to a new object, one by one in the order they were
        // written. Parse results are not checked here; an element that was refused shows up when
        // the caller compares texts. Only value elements travel, so the copy has none of the
        // original's attributes. The tree may go once everything is parsed, and the caller
        // destroys the copy.
        sDETreeRep* root = DECreateTreeRep(DE_ID_OBJECT, nullptr);
        DEProcessMessage(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, root);
        sDEObject* copy = make(DEGetClass(object));
        for (sDETreeRep* c = root->child; c != nullptr; c = c->next)
            DEProcessMessage(copy, DE_ID_PARSE_VALUE_ELEMENT, c);
        DEDestroyTreeRep(root);
        return copy;
    }

    // value -> text -> value -> text: the two texts are equal, and the value
    // read from its own text keeps its doubles. When `kept`, the first value
    // comes back too (numerically: -0 reads as 0).
    void expectFixedPoint(sDEObject* object, const ValueOf& value, bool kept) {
        // The first text is the yardstick for all that follows. If a kind rounds when it writes,
        // `read` already holds the rounded value, so a second pass has nothing left to lose. That
        // is why the bit comparison is between `read` and `again` and not with `object`.
        const std::string first = saved(object);
        sDEObject* read = reread(object);
        EXPECT_EQ(saved(read), first);
        sDEObject* again = reread(read);
        EXPECT_TRUE(sameBits(value(read), value(again))) << first;
        if (kept) {
            // Vector equality uses the == of double, so this check is looser than sameBits about
            // the sign of zero.
            EXPECT_EQ(value(read), value(object)) << first;
        }
        // Only the two copies made here are destroyed; the object passed in is left alone.
        for (sDEObject* o : {read, again}) DEDestroyObject(o);
    }

    // The message fills in an untyped pointer, so nothing checks that Handle fits the object's
    // class; the caller has to name the right kernel type. The pointer stays null if the message
    // writes nothing.
    template <class Handle>
    static Handle* handle(sDEObject* object) {
        Handle* h = nullptr;
        DEProcessMessage(object, DE_ID_GET_MK_HANDLE, &h);
        return h;
    }
    // Wraps a kernel getter as a ValueOf. `get` is a plain function pointer, so only lambdas
    // without captures fit, and the function table is passed in as an argument because they cannot
    // reach the member `mk`. `count` must cover all the doubles the getter writes: 4 for a point
    // or plane, 6 for a line.
    ValueOf coordinates(int (*get)(const MKFunctionTable*, void*, double*), int count) {
        return [this, get, count](sDEObject* o) {
            Values v(count);
            EXPECT_GE(get(mk, handle<void>(o), v.data()), 0);
            return v;
        };
    }
    // Points come back as four homogeneous coordinates; freePoint below passes its position in the
    // same form, with 1 as the last.
    Values pointValue(sMKPoint3* p) {
        Values v(4);
        MK(mk, MKGetPointDoubleCoordinates3)(p, v.data());
        return v;
    }
    // The answer to the message is not checked. The buffer starts as zeros, so an object that
    // writes nothing yields `count` zeros, and `count` must be large enough for what the message
    // writes.
    ValueOf messageValue(int message, int count) {
        return [message, count](sDEObject* o) {
            Values v(count);
            DEProcessMessage(o, message, v.data());
            return v;
        };
    }
    // Six numbers for the carrier line, then four for each vertex, so a segment with two ends
    // gives 6 + 2 * 4 = 14. A vertex lost in reading changes the length, which the comparisons
    // notice as well.
    Values segmentValue(sDEObject* s) {
        DESubline3Info info{};
        EXPECT_EQ(DEProcessMessage(s, DE_ID_GET_SUBLINE3_INFO, &info), 1);
        Values v(6);
        MK(mk, MKGetLineDoubleCoordinates3)(info.line, v.data());
        for (int i = 0; i < info.vertexCount; ++i) {
            const Values p = pointValue(info.vertices[i]);
            v.insert(v.end(), p.begin(), p.end());
        }
        return v;
    }
    // Slot 0 holds the scale and slots 1 to 16 the matrix. A plain lens writes no matrix, so its
    // sixteen slots stay zero and only the scale is really compared.
    Values lensValue(sDEObject* lens) {
        Values v(17);
        DEProcessMessage(lens, DE_ID_GET_LENS_SCALE, v.data());
        DEProcessMessage(lens, DE_ID_GET_LENS_MATRIX, v.data() + 1);
        return v;
    }

    // Builds the segment by parsing, because its text is simply the saved texts of its two end
    // points one after the other. Both vectors need at least three numbers.
    sDEObject* segment(const std::vector<double>& a, const std::vector<double>& b) {
        sDEObject* s = make(DE_ID_SUBLINE3);
        EXPECT_EQ(parseValue(s, ovxtest::u16(savedValue(point(a[0], a[1], a[2])) +
                                             savedValue(point(b[0], b[1], b[2])))),
                  1);
        return s;
    }
    // A rotation by `degrees` about the line through a and b, or a dilation
    // from a by `factor`, as a transfo3.
    sDEObject* rotation(const std::vector<double>& a, const std::vector<double>& b, double degrees) {
        // The kernel writes the result directly into the transformation's own handle. A new
        // transformation counts as undefined, so it is marked as defined by hand afterwards. The
        // angle is only an input and is destroyed once the result is there. The points a and b
        // must differ, or they give no axis.
        sDEObject* t = make(DE_ID_TRANSFO3);
        sMKReal* angle = MK(mk, MKCreateReal)();
        MK(mk, MKSetRealDoubleValue)(degrees, angle);
        sDEObject* axis = line(a, b);
        EXPECT_GE(MK(mk, MKGetRotationByAxisAndAngle3)(handle<sMKLine3>(axis), angle, 1, transfoOf(t)), 0);
        MK(mk, MKDestroyReal)(angle);
        de::setDefined(t, true);
        return t;
    }
    // Works like rotation: compute into the handle, release the factor, then mark the result as
    // defined.
    sDEObject* dilation(const std::vector<double>& a, double factor) {
        sDEObject* t = make(DE_ID_TRANSFO3);
        sMKReal* f = MK(mk, MKCreateReal)();
        MK(mk, MKSetRealDoubleValue)(factor, f);
        EXPECT_GE(MK(mk, MKGetDilationByCenterAndFactor3)(handle<sMKPoint3>(point(a[0], a[1], a[2])), f,
                                                          transfoOf(t)),
                  0);
        MK(mk, MKDestroyReal)(f);
        de::setDefined(t, true);
        return t;
    }
    static sMKTransfo3* transfoOf(sDEObject* t) {
        sMKTransfo3* h = nullptr;
        DEProcessMessage(t, DE_ID_GET_MK_HANDLE, &h);  // answers 0
        return h;
    }
    // The angle dimension goes into the first field of the units. With the default 0 the number is
    // saved as it is, while 2 makes it an angle held in radians and saved in degrees.
    sDEObject* real(double value, int angleDimension = 0) {
        sDEObject* r = make(DE_ID_REAL);
        EXPECT_GE(DEProcessMessage(r, DE_ID_SET_REAL_DOUBLE_VALUE, &value), 0);
        DERealUnitsValueInfo units{angleDimension, 0, 0};
        DEProcessMessage(r, DE_ID_SET_REAL_UNITS_VALUE, &units);
        de::setDefined(r, true);
        return r;
    }
    // An object of the class that read the element `element` with the text.
    sDEObject* parsed(int classId, std::initializer_list<std::pair<int, std::string>> elements) {
        // Elements are parsed in the order of the list, and refused texts are not reported here.
        sDEObject* o = make(classId);
        for (const auto& [element, text] : elements) parseValue(o, ovxtest::u16(text), element);
        return o;
    }
    // The start position is given to the relation as its creation data, and the output point gets
    // its coordinates only when the relation operates. `p` lives only as long as this call. The
    // point comes back through `out`, the relation as the result.
    sDEObject* freePoint(const std::vector<double>& at, sDEObject** out) {
        const double p[4] = {at[0], at[1], at[2], 1};
        sDEObject* relation = make(DE_ID_FREE_POINT_IN_SPACE3, const_cast<double*>(p));
        *out = make(DE_ID_POINT3);
        DESetAttribute(relation, DE_ID_OUT_POINT, 1, out);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
        return relation;
    }
};

// The shortest text of x that reads back as x, whatever the locale.
std::string number(double x) {
    // The shortest form of a double takes at most 24 characters, so the buffer is large enough.
    // to_chars writes no terminating zero, so the string is cut at the returned end pointer. Large
    // numbers get an exponent: 1e9 becomes 1e+09.
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
}

// The plane x = 1 as a document holds it reads back and saves as the same
// text; reading used to scale its coefficients a second time.
TEST_F(ValueTexts, ThePlaneXEqualsOneSavesBackTheSameText) {
    // The squares of these coefficients already add up to 1 (0.5 + 0.5), so scaling them again
    // could move only the last digits. That is why whole texts are compared, without a tolerance.
    const std::u16string text = u"(0.70710678118654746,0,0,-0.70710678118654746)";
    sDEObject* plane = make(DE_ID_PLANE3);
    ASSERT_EQ(parseValue(plane, text), 1);
    EXPECT_EQ(savedValue(plane), ovxtest::u8(text));
    sDEObject* copy = make(DE_ID_PLANE3);
    ASSERT_EQ(parseValue(copy, ovxtest::u16(savedValue(plane))), 1);
    EXPECT_EQ(savedValue(copy), ovxtest::u8(text));
}

// The awkward values of every kind, then random ones from a fixed seed.
TEST_F(ValueTexts, EveryKindsTextIsAFixedPointOfSavingAndReading) {
    const ValueOf pointOf = coordinates(
        [](const MKFunctionTable* k, void* h, double* v) {
            return MK(k, MKGetPointDoubleCoordinates3)(static_cast<sMKPoint3*>(h), v);
        },
        4);
    const ValueOf lineOf = coordinates(
        [](const MKFunctionTable* k, void* h, double* v) {
            return MK(k, MKGetLineDoubleCoordinates3)(static_cast<sMKLine3*>(h), v);
        },
        6);
    const ValueOf planeOf = coordinates(
        [](const MKFunctionTable* k, void* h, double* v) {
            return MK(k, MKGetPlaneDoubleCoordinates3)(static_cast<sMKPlane3*>(h), v);
        },
        4);
    const ValueOf segmentOf = [this](sDEObject* s) { return segmentValue(s); };
    // Inside this test the name hides the member function transfoOf; rotation and dilation still
    // call the member.
    const ValueOf transfoOf = messageValue(DE_ID_GET_TRANSFO3_DOUBLE_VALUE, 16);
    const ValueOf realOf = messageValue(DE_ID_GET_REAL_DOUBLE_VALUE, 1);
    const ValueOf lensOf = [this](sDEObject* l) { return lensValue(l); };
    // A free point relation is judged by where it puts its point: it gets a temporary output
    // point, operates, and the coordinates are copied out before that point is destroyed. This
    // works for reread copies too, which arrive without an output.
    const ValueOf positionOf = [this](sDEObject* relation) {
        sDEObject* p = make(DE_ID_POINT3);
        DESetAttribute(relation, DE_ID_OUT_POINT, 1, &p);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
        const Values v = pointValue(handle<sMKPoint3>(p));
        DEDestroyObject(p);
        return v;
    };
    // Both sides give an empty list, so the bit comparison passes by itself and only the text
    // comparison decides.
    const ValueOf texts = [](sDEObject*) { return Values{}; };  // the texts say it all

    // One round over the values made from three places and two numbers.
    const auto round = [&](const std::vector<double>& a, const std::vector<double>& b,
                           const std::vector<double>& c, double x, double y) {
        expectFixedPoint(point(a[0], a[1], a[2]), pointOf, true);
        expectFixedPoint(line(a, b), lineOf, true);
        // The mixed differences give a normal with parts of very different size. In the first
        // round it is about (-2, 1e9, 1.67), and none of the listed rounds makes it zero.
        expectFixedPoint(plane(c[0] - a[0], c[1] - b[1], c[2] + a[2], x), planeOf, true);
        expectFixedPoint(segment(a, b), segmentOf, true);
        sDEObject* out = nullptr;
        expectFixedPoint(freePoint(c, &out), positionOf, true);
        expectFixedPoint(rotation(a, b, x), transfoOf, true);
        expectFixedPoint(dilation(c, y), transfoOf, true);
        expectFixedPoint(real(x), realOf, true);
        // Converting between radians and degrees can round, so the first value need not return
        // exactly; from the first text on, nothing may change.
        expectFixedPoint(real(y, 2), realOf, false);  // radians are saved in degrees
        // Lenses write fixed decimals: the text settles, the value is rounded.
        expectFixedPoint(parsed(DE_ID_LENS, {{DE_ID_SCALE, number(y)}}), lensOf, false);
        // The angle is written with three decimals, so 1/3 is saved as 0.333, and 0.333 then reads
        // and writes as itself.
        expectFixedPoint(
            parsed(DE_ID_PARALLEL_LENS, {{DE_ID_VANISHING_ANGLE, number(x)}, {DE_ID_VANISHING_SCALE, number(y)}}),
            lensOf, false);
        expectFixedPoint(parsed(DE_ID_PHOTO_LENS, {{DE_ID_PCOEF, number(y)}}), lensOf, false);
        expectFixedPoint(parsed(DE_ID_FREE_LENS, {{DE_ID_SCALE, number(x)}}), texts, false);
        expectFixedPoint(parsed(DE_ID_FREE_CRYSTAL_BALL3, {{DE_ID_AZIMUTH, number(x)},
                                                           {DE_ID_ELEVATION, number(y)},
                                                           {DE_ID_PANNING, number(x) + " " + number(y)}}),
                         texts, false);
    };

    const std::vector<std::vector<double>> places = {
        {2, 3, 4}, {0.1, 0.2, 0.3}, {1e-9, 1e9, -7.0 / 3}, {0, 0, 0}, {-1000, 1000, 0.5}};
    const double numbers[] = {1, 1.0 / 3, -7.0 / 3, 1e9, 1e-9, 3.0e13};
    // Places wrap around: the last round takes places 4, 0 and 1. With five rounds, the numbers
    // run in neighbouring pairs up to (1e-9, 3e13), so all six are used.
    for (std::size_t i = 0; i < places.size(); ++i)
        round(places[i], places[(i + 1) % places.size()], places[(i + 2) % places.size()], numbers[i],
              numbers[(i + 1) % 6]);

    // The fixed seed lets a failure be repeated with the same build. The standard does not fix the
    // output of the distributions, so another standard library may draw other numbers.
    std::mt19937_64 random(37);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> exponent(-9, 9);
    // The power of ten is drawn separately, so tiny and huge values are equally common; 0.5 with
    // exponent -9 gives 5e-10. A single uniform range up to 1e9 would hardly ever give a small
    // number.
    const auto coordinate = [&] { return unit(random) * std::pow(10.0, exponent(random)); };
    const auto place = [&] { return std::vector<double>{coordinate(), coordinate(), coordinate()}; };
    for (int i = 0; i < 200; ++i) round(place(), place(), place(), coordinate(), coordinate());
}

// The document of every kind the module stores, with awkward values: saved,
// read back into a fresh owner, recomputed and saved again, it is the same
// bytes, under the C locale and under a comma-decimal one.
TEST_F(ValueTexts, ADocumentOfEveryKindSavesReloadsAndSavesTheSameBytes) {
    sDEObject *a = nullptr, *b = nullptr, *c = nullptr;
    freePoint({2, 3, 4}, &a);
    freePoint({0.1, 0.2, 0.3}, &b);
    freePoint({1e-9, 1e9, -7.0 / 3}, &c);
    sDEObject* through = make(DE_ID_LINE_BY_TWO_POINTS3);
    sDEObject* pair[2] = {a, b};
    DESetAttribute(through, DE_ID_IN_POINTS, 2, pair);
    sDEObject* l = make(DE_ID_LINE3);
    DESetAttribute(through, DE_ID_OUT_LINE, 1, &l);
    sDEObject* ground = plane(1, -7.0 / 3, 1e-9, 1.0 / 3);
    // The line through a and b is not parallel to the plane: its direction (-1.9, -2.8, -3.7)
    // times the normal (1, -7/3, 1e-9) gives about 4.63, so there is a single meeting point m.
    sDEObject* meet = make(DE_ID_POINT_BY_LINE_AND_PLANE3);
    DESetAttribute(meet, DE_ID_IN_LINE, 1, &l);
    DESetAttribute(meet, DE_ID_IN_PLANE, 1, &ground);
    sDEObject* m = make(DE_ID_POINT3);
    DESetAttribute(meet, DE_ID_OUT_POINT, 1, &m);
    // From here to the free lens, the objects hang on no relation, so their results are not kept;
    // they take part through the saved figure alone.
    plane(1, 0, 0, -1);
    line({0.1, 0.2, 0.3}, {1e-9, 1e9, -7.0 / 3});
    point(-1000, 1000, 1.0 / 3);
    segment({2, 3, 4}, {1e-9, 1e9, -7.0 / 3});
    rotation({0, 0, 0}, {0.1, 0.2, 0.3}, 1);
    dilation({2, 3, 4}, 1.0 / 3);
    real(-7.0 / 3);
    real(0.1, 2);
    parsed(DE_ID_LENS, {{DE_ID_SCALE, "1.2345"}});
    // More digits than the lens writes: 33.3333333 is saved as 33.333, so the first save already
    // rounds and later ones must repeat it.
    parsed(DE_ID_PARALLEL_LENS, {{DE_ID_VANISHING_ANGLE, "33.3333333"}, {DE_ID_VANISHING_SCALE, "0.1"}});
    parsed(DE_ID_PHOTO_LENS, {{DE_ID_PCOEF, "0.0123456"}});
    parsed(DE_ID_FREE_LENS, {{DE_ID_SCALE, "0.6666666"}});
    sDEObject* ball = parsed(DE_ID_FREE_CRYSTAL_BALL3, {{DE_ID_AZIMUTH, "-7.3333333"},
                                                        {DE_ID_ELEVATION, "12.0005"},
                                                        {DE_ID_PANNING, "0.1 -1e9"}});
    sDEObject* projection = make(DE_ID_TRANSFO3);
    DESetAttribute(ball, DE_ID_OUT_TRANSFO, 1, &projection);
    DESetAttribute(ball, DE_ID_IN_CENTER, 1, &c);
    // The order matters: `meet` reads the line that `through` computes. The free points were
    // already placed by their helper.
    for (sDEObject* r : {through, meet, ball}) {
        DEProcessMessage(r, DE_ID_CREATE_LINKS, nullptr);
        activate(r);
        DEProcessMessage(r, DE_ID_OPERATE, nullptr);
    }
    DEAssignIDToMembers(figure);
    DEProcessTasks(0);
    // m is the end of the chain from a and b through the line to the plane, so it is defined only
    // if both relations were computed.
    ASSERT_TRUE(de::isDefined(m));

    // Pending tasks run before the copy is returned, so what is saved next is the recomputed
    // document and not just the parsed one. The caller owns the copy.
    const auto reload = [](const std::string& bytes) {
        sDETreeRep* tree = DEParseTreeRepFromString(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_NE(tree, nullptr);
        sDEObject* copy = tree != nullptr ? DEParseObject(tree, nullptr, nullptr) : nullptr;
        DEDestroyTreeRep(tree);
        DEProcessTasks(0);
        return copy;
    };

    std::string reference;
    // Under the German locale, C library formatting writes 0,1 for 0.1, so any number written or
    // read through it would show here. A locale that is not installed counts as a failure, but the
    // other one is still tried.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        if (std::setlocale(LC_ALL, locale) == nullptr) {
            ADD_FAILURE() << "locale " << locale << " is not installed";
            continue;
        }
        const std::string first = xml(figure);
        // The first locale's text is kept as the reference. Without it, a writer that used commas
        // and read them back consistently would pass within its own locale.
        if (reference.empty()) reference = first;
        EXPECT_EQ(first, reference) << locale;
        sDEObject* copy = reload(first);
        ASSERT_NE(copy, nullptr) << locale;
        const std::string second = xml(copy);
        EXPECT_EQ(second, first) << locale;
        sDEObject* again = reload(second);
        ASSERT_NE(again, nullptr) << locale;
        EXPECT_EQ(xml(again), first) << locale;
        DEDestroyObject(again);
        DEDestroyObject(copy);
    }
    // The locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    std::setlocale(LC_ALL, "C");
    // Every kind took part.
    for (const char* element : {"<point3>", "<line3>", "<plane3>", "<subline3>", "<transfo3>", "<real>", "<lens>",
                                "<parallel_lens>", "<photo_lens>", "<free_lens>", "<free_crystal_ball3>",
                                "<free_point_in_space3>", "<position>", "<pcoef>", "<panning>"})
        EXPECT_NE(reference.find(element), std::string::npos) << element;
}

}  // namespace

}  // namespace valuetexts_test
