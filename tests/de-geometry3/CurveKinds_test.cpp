// The curve kinds: vectors drawn as arrows, conics with their subtypes and
// circle arcs through three points; their texts, drawing, measures, images,
// subtypes and the implicit objects of their picks.
#include <gtest/gtest.h>
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <cmath>
#include <string>
#include <vector>

#include "Geometry3Fixture.h"

namespace curvekinds_test {

namespace {

using g3test::Geometry3Test;
using g3test::near;
using g3test::pointsOfKind;
using ovxtest::RecordedCommand;
using ovxtest::RecordingDevice;
using ovxtest::u16;
using ovxtest::u8;

// Fixture whose helpers fill objects without building constructions. Vectors and conics are
// written straight into the object's kernel values through the pointers that its info query hands
// out, then marked defined; arcs are read from a value text. Subtypes are set freely, so a test
// can give one geometry several types.
class CurveKinds : public Geometry3Test {
protected:
    // A defined vector3 from the origin with the components, as a vector
    // construction writes it.
    sDEObject* vector(std::vector<double> origin, std::vector<double> components, int kernelType = 2) {
        sDEObject* v = make(DE_ID_VECTOR3);
        DEVector3Info info{};
        // The info holds pointers to the vector's own kernel values, so writing through them
        // changes the vector itself. Only the type needs a message of its own.
        EXPECT_EQ(DEProcessMessage(v, DE_ID_GET_VECTOR3_INFO, &info), 1);
        const double o[4] = {origin[0], origin[1], origin[2], 1},
                     c[3] = {components[0], components[1], components[2]};
        MK(mk, MKSetPointDoubleCoordinates3)(o, info.pt);
        MK(mk, MKSetVectorDoubleCoordinates3)(c, info.vec);
        // The line and its subset are derived from origin and components, so both must be set
        // before this call.
        MK(mk, MKGetSegmentByPointAndVector3)(info.pt, info.vec, info.line, info.subset);
        // The type given is the kernel's answer, not the stored one: 2 stands for an ordinary
        // vector, 1 for a zero vector. The message translates it.
        EXPECT_EQ(DEProcessMessage(v, DE_ID_SET_VECTOR3_TYPE, &kernelType), 1);
        de::setDefined(v, true);
        return v;
    }
    std::vector<double> components(sDEObject* v) {
        DEVector3Info info{};
        // NaN equals nothing, not even itself, so a query that fails cannot pass an equality check
        // by accident.
        double c[3] = {NAN, NAN, NAN};
        if (DEProcessMessage(v, DE_ID_GET_VECTOR3_INFO, &info) == 1)
            MK(mk, MKGetVectorDoubleCoordinates3)(info.vec, c);
        return {c[0], c[1], c[2]};
    }
    int vectorType(sDEObject* v) {
        DEVector3Info info{};
        DEProcessMessage(v, DE_ID_GET_VECTOR3_INFO, &info);
        return info.type;
    }

    // A defined conic3: the circle in z = c of that centre and radius, with
    // the subtype a construction stores.
    sDEObject* circle(double x, double y, double z, double r, int type = 7) {
        sDEObject* c = make(DE_ID_CONIC3);
        DEConic3Info info{};
        EXPECT_EQ(DEProcessMessage(c, DE_ID_GET_CONIC3_INFO, &info), 1);
        sMKPoint3* p[3];
        for (int i = 0; i < 3; ++i) {
            // Three points a third of a turn apart, which for a positive radius are never
            // collinear. With radius 1 about the origin they are (1, 0), (-0.5, 0.866) and (-0.5,
            // -0.866).
            const double a = 2.0 * M_PI * i / 3.0;
            const double xyz[4] = {x + r * std::cos(a), y + r * std::sin(a), z, 1};
            p[i] = MK(mk, MKCreatePoint3)();
            MK(mk, MKSetPointDoubleCoordinates3)(xyz, p[i]);
        }
        EXPECT_GT(MK(mk, MKGetCircleByThreePoints3)(p[0], p[1], p[2], info.conic), 0);
        // The plane is read from the conic, so the conic has to be computed first.
        MK(mk, MKGetPlaneOfConic3)(info.conic, info.plane);
        // The three points were created only as input and are destroyed here; the conic has its
        // own storage.
        for (sMKPoint3* q : p) MK(mk, MKDestroyPoint3)(q);
        // The type is stored without regard to the geometry. Tests use this to have a round curve
        // typed as an ellipse (2) or a parabola (3) and see that answers follow the type.
        info.type = type;
        EXPECT_EQ(DEProcessMessage(c, DE_ID_SET_CONIC3_INFO, &info), 1);
        de::setDefined(c, true);
        return c;
    }
    int conicType(sDEObject* c) {
        DEConic3Info info{};
        DEProcessMessage(c, DE_ID_GET_CONIC3_INFO, &info);
        return info.type;
    }

    // The value text of three points.
    std::string pointsText(std::initializer_list<std::vector<double>> points) {
        // Uses the text that saving a point gives, so an arc written back can be compared with it
        // character by character.
        std::string text;
        for (const auto& p : points) text += savedValue(point(p[0], p[1], p[2]));
        return text;
    }
    // The numbers of a value text, in order (points as "(x,y,z,w)" groups).
    static std::vector<double> numbersOf(const std::string& text) {
        std::vector<double> numbers;
        std::string number;
        // The extra comma flushes a number standing at the very end. Adjacent separators such as
        // ")(" produce no entry because the collected text is empty then: "(2,0,1,1)(0,2,1,1)"
        // gives eight numbers.
        for (char c : text + ",") {
            if (c == '(' || c == ')' || c == ',') {
                if (!number.empty()) numbers.push_back(std::stod(number));
                number.clear();
            } else {
                number += c;
            }
        }
        return numbers;
    }
    // A circle arc through three points, read from its value text.
    sDEObject* arc(std::vector<double> a, std::vector<double> b, std::vector<double> c) {
        // Read through the value text, so conic, subset and defined state come from the object's
        // own reader, not from the test.
        sDEObject* s = make(DE_ID_SUBCONIC3);
        EXPECT_EQ(parseValue(s, u16(pointsText({a, b, c}))), 1);
        return s;
    }

    // Reads "name=text;" elements back into the object; the last answer.
    int parseElements(sDEObject* object, const std::string& elements) {
        // Stays 0 for an empty text, so an object that saved nothing cannot look like a successful
        // read. Answers before the last one are dropped.
        int answer = 0;
        for (std::size_t at = 0; at < elements.size();) {
            // Each element must have both "=" and ";". In "value=(1,2,3);origin=(0,0,0,1);" the
            // first "=" is at 5 and the ";" at 13, so the next element starts at 14.
            const std::size_t eq = elements.find('=', at), end = elements.find(';', eq);
            const int id = DEGetStringIndex(u16(elements.substr(at, eq - at)).c_str(), 0);
            answer = parseValue(object, u16(elements.substr(eq + 1, end - eq - 1)), id);
            at = end + 1;
        }
        return answer;
    }
};

// ---- Vectors ----

TEST_F(CurveKinds, AVectorDrawsItsArrowAndEndsWhenItsOriginIsInsideTheViewBox) {
    sDEObject* v = vector({0, 0, 0}, {3, 0, 0});
    RecordingDevice recorder;
    DEGraphicDevice dev = device(recorder);
    // Rendering answers 0 even though it draws; the recorded commands are the evidence, not the
    // answer.
    EXPECT_EQ(DEProcessMessage(v, DE_ID_RENDER_GRAPHIC3, &dev), 0);
    const std::vector<RecordedCommand>& c = recorder.commands();
    // Two groups of four: begin, two points and end for the arrow, then the same for its end
    // points.
    ASSERT_EQ(c.size(), 8u);
    EXPECT_EQ(c[0].command, MK_GRAPHIC_BEGIN);
    EXPECT_EQ(c[0].second, MK_PRIMITIVE_LINE_PIECES);
    EXPECT_EQ(c[1].second, 0);
    EXPECT_TRUE(near(c[1].point, {0, 0, 0, 1}));
    // The attribute runs along the arrow from 0 at the origin to its length, 3, at the tip.
    EXPECT_TRUE(near(c[1].attributes, {0}));
    EXPECT_EQ(c[2].second, 2);
    EXPECT_TRUE(near(c[2].point, {3, 0, 0, 1}));
    EXPECT_TRUE(near(c[2].attributes, {3}));
    EXPECT_EQ(c[3].command, MK_GRAPHIC_END);
    EXPECT_EQ(c[4].second, MK_PRIMITIVE_POINTS);
    EXPECT_TRUE(near(c[5].point, {0, 0, 0, 1}));
    EXPECT_TRUE(near(c[6].point, {3, 0, 0, 1}));
    EXPECT_EQ(c[7].command, MK_GRAPHIC_END);

    // The arrow reaches into the box, its origin does not: nothing.
    RecordingDevice outside;
    DEGraphicDevice odev = device(outside);
    // This arrow runs from (-3, 0, 0) to (0, 0, 0), so its tip is where the first arrow started,
    // yet it is left out because of its origin.
    EXPECT_EQ(DEProcessMessage(vector({-3, 0, 0}, {3, 0, 0}), DE_ID_RENDER_GRAPHIC3, &odev), 0);
    EXPECT_TRUE(outside.commands().empty());
}

TEST_F(CurveKinds, TheZeroVectorHasLengthZeroAndRefusesItsEndAndLinePicks) {
    // Kernel type 1 has to be passed explicitly; the helper's default would mark the vector as an
    // ordinary one.
    sDEObject* zero = vector({0.5, 0, 0}, {0, 0, 0}, 1);
    EXPECT_EQ(vectorType(zero), DE_SUBLINE3_NULL_VECTOR);
    sMKReal* length = MK(mk, MKCreateReal)();
    DEComputeLength3Info acl{length};
    EXPECT_EQ(DEProcessMessage(zero, DE_ID_COMPUTE_LENGTH3, &acl), 1);
    // Starts at -1 so that a result of 0 shows the length was really written.
    double value = -1;
    MK(mk, MKGetRealDoubleValue)(length, &value);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(de::getLineHandle(zero), nullptr);
    const int before = memberCount();
    // On an ordinary vector these kinds give its end point and its line (see the pick tests
    // below); a zero vector has no direction to make them from.
    for (int kind : {5, 14}) {
        EXPECT_EQ(pick(zero, kind, zero), 0) << kind;
        EXPECT_EQ(entry.implicit[0], nullptr);
    }
    // A refused pick must not leave objects behind in the figure.
    EXPECT_EQ(memberCount(), before);
    // Still drawn, as a degenerate arrow.
    RecordingDevice recorder;
    DEGraphicDevice dev = device(recorder);
    EXPECT_EQ(DEProcessMessage(zero, DE_ID_RENDER_GRAPHIC3, &dev), 0);
    EXPECT_EQ(recorder.commands().size(), 8u);

    // Components 3 and 4 give a length of 5.
    sDEObject* v = vector({0, 0, 0}, {0, 3, 4});
    EXPECT_EQ(DEProcessMessage(v, DE_ID_COMPUTE_LENGTH3, &acl), 1);
    MK(mk, MKGetRealDoubleValue)(length, &value);
    EXPECT_NEAR(value, 5.0, 1e-12);
    MK(mk, MKDestroyReal)(length);
    // A null info is answered with -1, the error answer, as distinct from 0 for a refusal.
    EXPECT_EQ(DEProcessMessage(v, DE_ID_COMPUTE_LENGTH3, nullptr), -1);
}

TEST_F(CurveKinds, SetVector3TypeStoresTheKernelSegmentAnswersAsVectorTypes) {
    sDEObject* v = make(DE_ID_VECTOR3);
    EXPECT_EQ(vectorType(v), 0);
    // Pairs of given and stored type. Kernel answers 1 and 2 become 6 (null vector) and 5
    // (vector); the other values, -1 included, are kept as they are.
    const int cases[][2] = {{1, 6}, {2, 5}, {0, 0}, {5, 5}, {6, 6}, {-1, -1}};
    for (const auto& c : cases) {
        int type = c[0];
        EXPECT_EQ(DEProcessMessage(v, DE_ID_SET_VECTOR3_TYPE, &type), 1);
        EXPECT_EQ(vectorType(v), c[1]) << c[0];
    }
    EXPECT_EQ(DEProcessMessage(v, DE_ID_SET_VECTOR3_TYPE, nullptr), -1);
}

// Belonging between vectors compares components and ignores origins, so it holds both ways.
TEST_F(CurveKinds, VectorsWithTheSameComponentsBelongToEachOtherWhereverTheyStart) {
    sDEObject* a = vector({0, 0, 0}, {1, 2, 3});
    sDEObject* b = vector({5, -1, 2}, {1, 2, 3});
    // A difference of 0.001 in one component is enough to tell two vectors apart.
    sDEObject* c = vector({0, 0, 0}, {1, 2, 3.001});
    // A tiny but nonzero vector must not be taken for the zero vector, which a fixed absolute
    // tolerance would do.
    sDEObject* d = vector({0, 0, 0}, {1e-300, 0, 0});
    EXPECT_EQ(DEProcessMessage(a, DE_ID_DOES_BELONG_TO, b), 1);
    EXPECT_EQ(DEProcessMessage(b, DE_ID_DOES_BELONG_TO, a), 1);
    EXPECT_EQ(DEProcessMessage(a, DE_ID_DOES_BELONG_TO, c), 0);
    EXPECT_EQ(DEProcessMessage(d, DE_ID_DOES_BELONG_TO, vector({0, 0, 0}, {0, 0, 0})), 0);
    // Its segment lies on its line and on a plane through it.
    EXPECT_EQ(
        DEProcessMessage(vector({0, 0, 0}, {2, 0, 0}), DE_ID_DOES_BELONG_TO, line({0, 0, 0}, {1, 0, 0})), 1);
    EXPECT_EQ(DEProcessMessage(a, DE_ID_DOES_BELONG_TO, line({0, 0, 0}, {1, 0, 0})), 0);
    // The plane is z = 1. The vector starts on it and has no z component, so its whole segment
    // stays in it.
    EXPECT_EQ(DEProcessMessage(vector({0, 0, 1}, {2, 5, 0}), DE_ID_DOES_BELONG_TO, plane(0, 0, 1, -1)), 1);
    // Even the vector's own origin is no match: a point cannot contain a vector.
    EXPECT_EQ(DEProcessMessage(a, DE_ID_DOES_BELONG_TO, point(0, 0, 0)), 0);
}

// Saving a loaded vector writes the loaded texts again, and reading them
// gives the very components and origin that were saved.
TEST_F(CurveKinds, AVectorTextIsAFixedPointOfSaveAndReload) {
    // Used for both origin and components, giving nine combinations, including small components at
    // an origin a billion units away.
    const std::vector<std::vector<double>> values = {{2, 3, 4}, {0.1, 0.2, 0.3}, {1e-9, 1e9, -7.0 / 3}};
    for (const auto& origin : values) {
        for (const auto& value : values) {
            sDEObject* v = vector(origin, value);
            const std::string first = savedElements(v);
            ASSERT_NE(first.find("value="), std::string::npos);
            // The order matters for the reload below, which feeds the elements back in the order
            // they were saved: components first, then origin.
            ASSERT_LT(first.find("value="), first.find("origin="));
            sDEObject* copy = make(DE_ID_VECTOR3);
            EXPECT_EQ(parseElements(copy, first), 1);
            EXPECT_TRUE(de::isDefined(copy));
            // Exact equality, not a tolerance: the text must carry enough digits to give back the
            // same doubles.
            EXPECT_EQ(components(copy), value);
            EXPECT_TRUE(near(affine(copy), affine(v)));
            EXPECT_EQ(savedElements(copy), first);
            // The segment is rebuilt from origin and components.
            sMKReal* length = MK(mk, MKCreateReal)();
            DEComputeLength3Info acl{length};
            EXPECT_EQ(DEProcessMessage(copy, DE_ID_COMPUTE_LENGTH3, &acl), 1);
            double l = 0;
            MK(mk, MKGetRealDoubleValue)(length, &l);
            MK(mk, MKDestroyReal)(length);
            // The tolerance grows with the length, since the lengths here range from about 0.37 to
            // 1e9.
            EXPECT_NEAR(l, std::sqrt(value[0] * value[0] + value[1] * value[1] + value[2] * value[2]),
                        1e-6 * l);
        }
    }
}

// The text carries no type, so reading must leave the one already set. The saved vector is not
// zero, yet an object typed as a null vector (kernel type 1) stays so.
TEST_F(CurveKinds, ALoadedVectorKeepsItsType) {
    sDEObject* v = vector({1, 1, 1}, {1, 0, 0});
    const std::string saved = savedElements(v);
    for (int kernelType : {1, 2}) {
        sDEObject* loaded = make(DE_ID_VECTOR3);
        EXPECT_EQ(DEProcessMessage(loaded, DE_ID_SET_VECTOR3_TYPE, &kernelType), 1);
        const int before = vectorType(loaded);
        EXPECT_EQ(parseElements(loaded, saved), 1);
        EXPECT_EQ(vectorType(loaded), before);
    }
}

TEST_F(CurveKinds, AVectorReadWithoutOriginStartsAtTheOriginAndReloads) {
    sDEObject* v = make(DE_ID_VECTOR3);
    // The components alone are enough to define the vector; the origin then falls back to (0, 0,
    // 0).
    ASSERT_EQ(parseValue(v, u"(1,2,3)"), 1);
    const std::string saved = savedElements(v);
    // The default origin is written out explicitly, so a second reading does not depend on the
    // default.
    EXPECT_NE(saved.find("origin=(0,0,0,1);"), std::string::npos) << saved;
    // Read again, it is the same defined vector, written the same way.
    sDEObject* copy = make(DE_ID_VECTOR3);
    EXPECT_EQ(parseElements(copy, saved), 1);
    EXPECT_TRUE(de::isDefined(copy));
    EXPECT_EQ(components(copy), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(savedElements(copy), saved);
}

TEST_F(CurveKinds, UnreadableOrNonFiniteVectorTextsLeaveTheVectorUndefined) {
    sDEObject* v = vector({1, 2, 3}, {1, 0, 0});
    // From here on changes to the vector are counted; the total is checked at the end.
    observe(v);
    // Covers NaN, a number too large for a double, a missing bracket, plain rubbish, and
    // non-finite numbers in the origin, including one in its weight.
    const struct {
        int element;
        const char16_t* text;
    } cases[] = {{DE_ID_VALUE, u"(nan,1,2)"}, {DE_ID_VALUE, u"(1e999,0,0)"},  {DE_ID_VALUE, u"(1,2"},
                 {DE_ID_VALUE, u"garbage"},   {DE_ID_ORIGIN, u"(inf,0,0,1)"}, {DE_ID_ORIGIN, u"(1,2,3,nan)"}};
    for (const auto& c : cases) {
        EXPECT_EQ(parseValue(v, c.text, c.element), 0) << u8(c.text);
        EXPECT_FALSE(de::isDefined(v));
        // An undefined vector saves no elements at all, so no half-read value can reach a
        // document.
        EXPECT_EQ(savedElements(v), "");
        // A good text makes it whole again.
        EXPECT_EQ(parseValue(v, u"(1,0,0)"), 1);
        // Components and origin are both given again, because either one may have been spoiled by
        // the bad text.
        EXPECT_EQ(parseValue(v, u"(1,2,3,1)", DE_ID_ORIGIN), 1);
        EXPECT_TRUE(de::isDefined(v));
    }
    // Six cases with three readings each, one bad and two good. Each reading notifies once,
    // whether it succeeds or fails.
    EXPECT_EQ(g3test::notifications(), 18);
}

TEST_F(CurveKinds, AVectorShowsItsComponentsAsCoordinates) {
    sDEObject* v = vector({5, 5, 5}, {1, -2, 0.5});
    // The coordinates are the components; the origin (5, 5, 5) plays no part.
    EXPECT_TRUE(near(affine(v), {1, -2, 0.5}));
    std::u16string text;
    EXPECT_TRUE(de::appendTextFacet(v, u"coords", text));
    // The coordinates come as a formula text: the marker and the opening bracket make up the eight
    // characters compared.
    EXPECT_EQ(u8(text).substr(0, 8), "<rxmex>(");
    EXPECT_NE(u8(text).find("-2"), std::string::npos) << u8(text);
    sMKReal* real = MK(mk, MKCreateReal)();
    DEGetRealFacetInfo grf{};
    grf.facet = u"y";
    grf.value = real;
    EXPECT_EQ(DEProcessMessage(v, DE_ID_GET_REAL_FACET, &grf), 1);
    double y = 0;
    MK(mk, MKGetRealDoubleValue)(real, &y);
    EXPECT_EQ(y, -2.0);
    MK(mk, MKDestroyReal)(real);
    // Free: nothing may set its components from a text.
    DESetTextFacetInfo stf{};
    stf.facet = u"x";
    stf.text = u"4";
    // A text for x is refused with 0, in line with the query below, which says the coordinates
    // cannot be set.
    EXPECT_EQ(DEProcessMessage(v, DE_ID_SET_TEXT_FACET, &stf), 0);
    EXPECT_EQ(DEProcessMessage(v, DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_TARGET, nullptr), 0);

    // An undefined vector shows the document's text for it.
    const std::string xml = "<string><id>undef_vector_eqn_string</id><value>none</value></string>";
    sDETreeRep* tree = DEParseTreeRepFromString(xml.data(), static_cast<int>(xml.size()));
    ASSERT_NE(tree, nullptr);
    // The string is added to the figure under this id, which is where an undefined vector finds
    // the text to show.
    ASSERT_NE(DEParseObject(tree, figure, nullptr), nullptr);
    DEDestroyTreeRep(tree);
    // The facet appends to the string, so the earlier coordinates have to be cleared.
    text.clear();
    EXPECT_TRUE(de::appendTextFacet(make(DE_ID_VECTOR3), u"coords", text));
    EXPECT_EQ(u8(text), "none");
}

TEST_F(CurveKinds, AVectorMeasuresCopiesAndMovesWithItsFourKernelValues) {
    sDEObject* v = vector({1, 0, 0}, {0, 2, 0});
    sDEObject* w = vector({0, 0, 0}, {0, 0, 4});
    sMKReal* factor = MK(mk, MKCreateReal)();
    // The factor is this vector's length over the other's: 2 / 4 = 0.5. Direction does not matter,
    // as the two are perpendicular.
    DEGetDilationFactorInfo gdf{nullptr, w, factor};
    EXPECT_EQ(DEProcessMessage(v, DE_ID_GET_DILATION_FACTOR, &gdf), 1);
    double f = 0;
    MK(mk, MKGetRealDoubleValue)(factor, &f);
    EXPECT_NEAR(f, 0.5, 1e-12);
    // A zero vector as the other one would mean dividing by zero, so the measure is refused.
    gdf.other = vector({0, 0, 0}, {0, 0, 0}, 1);
    EXPECT_EQ(DEProcessMessage(v, DE_ID_GET_DILATION_FACTOR, &gdf), 0);
    MK(mk, MKDestroyReal)(factor);

    // Starts far away so that the expected result can only come from the query. A vector gives its
    // origin here, not the middle of its segment, which would be (1, 1, 0).
    sDEObject* centre = point(9, 9, 9);
    EXPECT_EQ(DEProcessMessage(v, DE_ID_GET_BARYCENTER, centre), 1);
    double xyz[3];
    ASSERT_EQ(DEProcessMessage(centre, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz), 1);
    EXPECT_TRUE(near({xyz[0], xyz[1], xyz[2]}, {1, 0, 0}));

    sDEObject* copy = make(DE_ID_VECTOR3);
    EXPECT_GE(DEProcessMessage(copy, DE_ID_COPY_VALUE, v), 0);
    EXPECT_TRUE(de::isDefined(copy));
    EXPECT_EQ(vectorType(copy), DE_SUBLINE3_VECTOR);
    EXPECT_EQ(components(copy), components(v));

    // The translation by (1, 1, 1) moves the origin, not the components.
    sMKTransfo3* move = MK(mk, MKCreateTransfo3)();
    // The shift stands in the last row: points are multiplied as rows from the left, so (1, 0, 0,
    // 1) becomes (2, 1, 1, 1).
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1};
    MK(mk, MKSetTransfoDoubleMatrix3)(m, move);
    sDEObject* image = make(DE_ID_VECTOR3);
    DEApplyTransfo3Info at{move, image};
    EXPECT_EQ(DEProcessMessage(v, DE_ID_APPLY_TRANSFO3, &at), 1);
    // Applying the transformation writes the kernel values but the test marks the image defined
    // itself.
    de::setDefined(image, true);
    EXPECT_TRUE(near(components(image), {0, 2, 0}));
    EXPECT_EQ(vectorType(image), DE_SUBLINE3_VECTOR);
    DEVector3Info info{};
    DEProcessMessage(image, DE_ID_GET_VECTOR3_INFO, &info);
    double o[4];
    MK(mk, MKGetPointDoubleCoordinates3)(info.pt, o);
    // The image's coordinates are homogeneous, so they are divided by the weight before comparing.
    EXPECT_TRUE(near({o[0] / o[3], o[1] / o[3], o[2] / o[3]}, {2, 1, 1}));
    // Its segment runs from the moved origin to the moved tip.
    sMKPoint3* tip = MK(mk, MKCreatePoint3)();
    // The old tip is (1, 0, 0) + (0, 2, 0) = (1, 2, 0); shifted by (1, 1, 1) it is (2, 3, 1).
    const double tipAt[4] = {2, 3, 1, 1};
    MK(mk, MKSetPointDoubleCoordinates3)(tipAt, tip);
    sMKLineParameter3* t = MK(mk, MKCreateLineParameter3)();
    EXPECT_GT(MK(mk, MKGetParameterFromLinePoint3)(tip, info.line, t), 0);
    // Lying on the line is not enough: the parameter must also fall in the subset, which shows
    // that the segment was moved as well.
    EXPECT_GT(MK(mk, MKIsParameterInLineSubset3)(t, info.line, info.subset), 0);
    MK(mk, MKDestroyLineParameter3)(t);
    MK(mk, MKDestroyPoint3)(tip);
    // The destination has to be a vector; a point is refused with 0.
    at.destination = point(0, 0, 0);
    EXPECT_EQ(DEProcessMessage(v, DE_ID_APPLY_TRANSFO3, &at), 0);
    MK(mk, MKDestroyTransfo3)(move);

    // A vector answers as a segment, without vertices.
    DESubline3Info segment{};
    // An arbitrary marker: the query must leave this field as the caller set it, because a vector
    // has no subtype filter of its own to report.
    segment.allowedSubtypes = 77;
    ASSERT_EQ(DEProcessMessage(v, DE_ID_GET_SUBLINE3_INFO, &segment), 1);
    EXPECT_EQ(segment.type, DE_SUBLINE3_VECTOR);
    EXPECT_EQ(segment.vertexCount, 0);
    EXPECT_EQ(segment.allowedSubtypes, 77u);
    EXPECT_EQ(DEProcessMessage(v, DE_ID_GET_MK_HANDLE, &segment.line), 0);
    EXPECT_EQ(DEProcessMessage(v, DE_ID_QUERY_INVERSION3_TARGET, nullptr), 0);
}

// ---- Conics ----

TEST_F(CurveKinds, AFreshConicIsUntypedAndAnswersNoMeasureQuery) {
    sDEObject* c = make(DE_ID_CONIC3);
    EXPECT_EQ(conicType(c), 0);
    std::u16string type;
    EXPECT_TRUE(de::appendTextFacet(c, u"type", type));
    EXPECT_EQ(type, u"conic3");
    // Each of these answers depends on the subtype, and type 0 supports none of them.
    for (int query :
         {DE_ID_QUERY_GET_BARYCENTER, DE_ID_QUERY_INVERSION3_TARGET, DE_ID_QUERY_LENGTH3_TARGET,
          DE_ID_QUERY_AREA3_TARGET, DE_ID_QUERY_DEFINE_DILATION_FACTOR, DE_ID_QUERY_TRACE3_SOURCE})
        EXPECT_EQ(DEProcessMessage(c, query, nullptr), 0) << query;
    // A conic has no value text, not even when defined, and reading one is refused. Its value has
    // to come from a construction.
    EXPECT_EQ(savedValue(circle(0, 0, 0, 1)), "<none>");
    EXPECT_EQ(parseValue(c, u"(1,2,3)"), 0);
    EXPECT_EQ(DEProcessMessage(c, DE_ID_GET_MK_HANDLE, &type), 0);

    // The facet of every subtype.
    const char* const facets[] = {"conic3",          "circular3",  "ellipse3",
                                  "parabola3",       "hyperbola3", "two_lines_conic3",
                                  "one_line_conic3", "circle3",    "conic3"};
    // The type is the index into the table. Type 8 lies past the named ones and falls back to the
    // general name, as type 0 does.
    for (int t = 0; t <= 8; ++t) {
        DEConic3Info info{};
        info.type = t;
        // The info carries null kernel pointers here; that is fine because this message takes over
        // only the type.
        DEProcessMessage(c, DE_ID_SET_CONIC3_INFO, &info);
        std::u16string text;
        de::appendTextFacet(c, u"type", text);
        EXPECT_EQ(u8(text), facets[t]) << t;
    }
}

// The kinds with subtypes share one reader of allowed_subtypes.
TEST_F(CurveKinds, AllowedSubtypesNameTheBitsThatCheckSubtypeTests) {
    sDEObject* c = make(DE_ID_CONIC3);
    // Answers 1 if the filter's mask has the bit of the object's type. Only the filter's mask and
    // the object's type take part.
    const auto accepts = [&](sDEObject* filter, sDEObject* object) {
        DECheckSubtypeInfo cs{object};
        return DEProcessMessage(filter, DE_ID_CHECK_SUBTYPE, &cs);
    };
    // The same unit circle four times; the types alone make the filter answer differently.
    sDEObject* circle7 = circle(0, 0, 0, 1, 7);
    sDEObject* circular1 = circle(0, 0, 0, 1, 1);
    sDEObject* ellipse = circle(0, 0, 0, 1, 2);
    sDEObject* parabola = circle(0, 0, 0, 1, 3);
    // Fresh: every subtype.
    for (sDEObject* o : {circle7, circular1, ellipse, parabola}) EXPECT_EQ(accepts(c, o), 1);
    EXPECT_EQ(parseValue(c, u"circle ellipse", DE_ID_ALLOWED_SUBTYPES), 1);
    // Bit 7 for circle and bit 2 for ellipse: 0x80 + 0x04 = 0x84.
    EXPECT_EQ(static_cast<DEConic3Info*>(DEGetRep(c, DE_ID_CONIC3))->allowedSubtypes, 0x84u);
    EXPECT_EQ(accepts(c, circle7), 1);
    EXPECT_EQ(accepts(c, ellipse), 1);
    // Type 1 has a bit of its own, so allowing circles of type 7 does not let it in.
    EXPECT_EQ(accepts(c, circular1), 0);
    EXPECT_EQ(accepts(c, parabola), 0);
    EXPECT_EQ(accepts(c, make(DE_ID_SUBCONIC3)), 0);
    EXPECT_EQ(accepts(c, nullptr), 0);
    DEConic3Info outOfRange{};
    // Type 40 has no bit in a 32-bit mask, and shifting by that much is undefined in C++, so the
    // check has to refuse it by range. The object named parabola no longer has type 3 after this.
    outOfRange.type = 40;
    DEProcessMessage(parabola, DE_ID_SET_CONIC3_INFO, &outOfRange);
    EXPECT_EQ(parseValue(c, u"CIRCLE general", DE_ID_ALLOWED_SUBTYPES), 1);
    EXPECT_EQ(accepts(c, parabola), 0);

    // Names nobody knows leave no bit, for every kind with subtypes.
    for (int classId : {DE_ID_CONIC3, DE_ID_SUBCONIC3, DE_ID_SUBLINE3}) {
        sDEObject* filter = make(classId);
        // Unknown names are no read error: the answer is 1, but the resulting mask accepts
        // nothing.
        EXPECT_EQ(parseValue(filter, u"nothing known", DE_ID_ALLOWED_SUBTYPES), 1) << classId;
        EXPECT_EQ(accepts(filter, circle7), 0);
        EXPECT_EQ(parseValue(filter, u"", DE_ID_ALLOWED_SUBTYPES), 1);
    }
    // A fresh arc refuses every arc until a name allows it.
    sDEObject* arcFilter = make(DE_ID_SUBCONIC3);
    sDEObject* a = arc({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
    EXPECT_EQ(accepts(arcFilter, a), 0);
    EXPECT_EQ(accepts(arcFilter, make(DE_ID_SUBCONIC3)), 0);
    EXPECT_EQ(parseValue(arcFilter, u"circle_arc", DE_ID_ALLOWED_SUBTYPES), 1);
    EXPECT_EQ(accepts(arcFilter, a), 1);
    // A fresh arc has type 0, whose bit the name does not set, so it is still refused.
    EXPECT_EQ(accepts(arcFilter, make(DE_ID_SUBCONIC3)), 0);
}

TEST_F(CurveKinds, OnlyCirclesAnswerTheCircleQuestions) {
    sDEObject* small = circle(1, 2, 0, 2);
    sDEObject* large = circle(0, 0, 5, 4);
    sMKReal* factor = MK(mk, MKCreateReal)();
    DEGetDilationFactorInfo gdf{nullptr, large, factor};
    // Radius 2 over radius 4 gives 0.5. The circles lie in different planes with different
    // centres, which makes no difference.
    EXPECT_EQ(DEProcessMessage(small, DE_ID_GET_DILATION_FACTOR, &gdf), 1);
    double f = 0;
    MK(mk, MKGetRealDoubleValue)(factor, &f);
    EXPECT_NEAR(f, 0.5, 1e-12);
    // The same circle with type 1 is refused, and the query on the next line agrees with that.
    EXPECT_EQ(DEProcessMessage(circle(1, 2, 0, 2, 1), DE_ID_GET_DILATION_FACTOR, &gdf), 0);
    EXPECT_EQ(DEProcessMessage(circle(1, 2, 0, 2, 1), DE_ID_QUERY_DEFINE_DILATION_FACTOR, nullptr), 0);
    EXPECT_EQ(DEProcessMessage(small, DE_ID_QUERY_DEFINE_DILATION_FACTOR, nullptr), 1);
    MK(mk, MKDestroyReal)(factor);

    // Centre, measures and their quantity names for circles and ellipses.
    sDEObject* centre = point(0, 0, 0);
    // Types 7 and 1 both have a centre to give; type 2 on the same geometry does not.
    for (int type : {7, 1}) {
        EXPECT_EQ(DEProcessMessage(circle(1, 2, 0, 2, type), DE_ID_GET_BARYCENTER, centre), 1);
        EXPECT_TRUE(near(affine(centre), {1, 2, 0}));
    }
    EXPECT_EQ(DEProcessMessage(circle(1, 2, 0, 2, 2), DE_ID_GET_BARYCENTER, centre), 0);
    // A destination that is not a point is an error (-1), while an unsuitable conic is a plain
    // refusal (0).
    EXPECT_EQ(DEProcessMessage(small, DE_ID_GET_BARYCENTER, line({0, 0, 0}, {1, 0, 0})), -1);
    std::u16string name;
    // Both queries append to one string, so the two names stand directly next to each other in the
    // expected text.
    sDEOutStream out{&de::appendTextCallback, &name};
    EXPECT_EQ(DEProcessMessage(circle(0, 0, 0, 1, 2), DE_ID_QUERY_AREA3_TARGET, &out), 1);
    EXPECT_EQ(DEProcessMessage(small, DE_ID_QUERY_LENGTH3_TARGET, &out), 1);
    EXPECT_EQ(name, u"enclosed_areacircumference");
    EXPECT_EQ(DEProcessMessage(circle(0, 0, 0, 1, 5), DE_ID_QUERY_LENGTH3_TARGET, &out), 0);
    sMKReal* length = MK(mk, MKCreateReal)();
    DEComputeLength3Info acl{length};
    EXPECT_EQ(DEProcessMessage(small, DE_ID_COMPUTE_LENGTH3, &acl), 1);
    MK(mk, MKGetRealDoubleValue)(length, &f);
    // The circumference for radius 2 is 2 * pi * 2 = 4 pi. The area below is pi * 2 * 2, the same
    // number, so the quantity names are what tells the two apart.
    EXPECT_NEAR(f, 4 * M_PI, 1e-9);
    DEComputeArea3Info aca{0, length};
    EXPECT_EQ(DEProcessMessage(small, DE_ID_COMPUTE_AREA3, &aca), 1);
    MK(mk, MKGetRealDoubleValue)(length, &f);
    EXPECT_NEAR(f, 4 * M_PI, 1e-9);
    MK(mk, MKDestroyReal)(length);
}

TEST_F(CurveKinds, SettingAConicChangesOnlyItsTypeAndACopyKeepsItsOwnFilter) {
    sDEObject* c = circle(0, 0, 0, 1);
    DEConic3Info mine{};
    DEProcessMessage(c, DE_ID_GET_CONIC3_INFO, &mine);
    // Deliberately filled with another conic's kernel pointers, type and mask, to see which of
    // them the message takes over.
    DEConic3Info other{};
    DEProcessMessage(make(DE_ID_CONIC3), DE_ID_GET_CONIC3_INFO, &other);
    other.type = 4;
    other.allowedSubtypes = 1;
    EXPECT_EQ(DEProcessMessage(c, DE_ID_SET_CONIC3_INFO, &other), 1);
    DEConic3Info after{};
    DEProcessMessage(c, DE_ID_GET_CONIC3_INFO, &after);
    // The conic still uses its own storage; taking the pointer would have left two objects sharing
    // one kernel conic.
    EXPECT_EQ(after.conic, mine.conic);
    EXPECT_EQ(after.type, 4);
    EXPECT_EQ(after.allowedSubtypes, ~0u);

    sDEObject* copy = make(DE_ID_CONIC3);
    EXPECT_EQ(parseValue(copy, u"ellipse", DE_ID_ALLOWED_SUBTYPES), 1);
    EXPECT_GE(DEProcessMessage(copy, DE_ID_COPY_VALUE, c), 0);
    EXPECT_TRUE(de::isDefined(copy));
    EXPECT_EQ(conicType(copy), 4);
    // Bit 2, set from the name before the copy. The copied conic had all bits set, so the mask was
    // not overwritten.
    EXPECT_EQ(static_cast<DEConic3Info*>(DEGetRep(copy, DE_ID_CONIC3))->allowedSubtypes, 0x4u);
    // A whole conic answers as a part of itself.
    DESubconic3Info whole{};
    // A marker that the query must leave alone. The null subset below stands for the whole conic.
    whole.vertexCount = 9;
    ASSERT_EQ(DEProcessMessage(copy, DE_ID_GET_SUBCONIC3_INFO, &whole), 1);
    EXPECT_EQ(whole.subset, nullptr);
    EXPECT_EQ(whole.conicType, 4);
    EXPECT_EQ(whole.arcType, 0);
    EXPECT_EQ(whole.vertexCount, 9);
    EXPECT_EQ(de::getConicHandle(copy), static_cast<DEConic3Info*>(DEGetRep(copy, DE_ID_CONIC3))->conic);
    // An undefined conic gives no handle, and neither does an object of another kind, so callers
    // have to test for null.
    EXPECT_EQ(de::getConicHandle(make(DE_ID_CONIC3)), nullptr);
    EXPECT_EQ(de::getConicHandle(line({0, 0, 0}, {1, 0, 0})), nullptr);
}

TEST_F(CurveKinds, ACircleDrawsInsideTheViewBox) {
    RecordingDevice recorder;
    DEGraphicDevice dev = device(recorder);
    EXPECT_EQ(DEProcessMessage(circle(0, 0, 0.5, 0.75), DE_ID_RENDER_GRAPHIC3, &dev), 0);
    EXPECT_FALSE(recorder.commands().empty());
    // Each begin in the recording must have its matching end.
    EXPECT_TRUE(recorder.balanced());
    RecordingDevice none;
    DEGraphicDevice ndev = device(none);
    EXPECT_EQ(DEProcessMessage(make(DE_ID_CONIC3), DE_ID_RENDER_GRAPHIC3, &ndev), 0);
    EXPECT_TRUE(none.commands().empty());
}

// The image of a circle by an inversion is a circle, or a line for a
// circle through the centre; so is the image of a line.
TEST_F(CurveKinds, InversionImagesAreTypedByTheKernelsClassification) {
    sMKReal* power = MK(mk, MKCreateReal)();
    // With power 1 a point at distance d from the centre goes to distance 1 / d on the same ray.
    MK(mk, MKSetRealDoubleValue)(1.0, power);
    sMKPoint3* centre = de::getPointHandle(point(0, 0, 0));
    // Inverts the source into a fresh conic and checks the type, which shows how the image was
    // classified. A failed call must leave type 0.
    const auto invert = [&](sDEObject* source, int expectedAnswer, int expectedType) {
        sDEObject* image = make(DE_ID_CONIC3);
        DEApplyInversion3Info ai{power, centre, image};
        EXPECT_EQ(DEProcessMessage(source, DE_ID_APPLY_INVERSION3, &ai), expectedAnswer);
        EXPECT_EQ(conicType(image), expectedType);
    };
    // The circle meets the x axis at 0.5 and 1.5, which go to 2 and 2/3, so the image is again a
    // proper circle. The source may have type 1 or 7; the image gets 7 either way.
    invert(circle(1, 0, 0, 0.5, 1), 1, 7);
    invert(circle(1, 0, 0, 0.5, 7), 1, 7);
    // Radius 1 about (1, 0, 0) passes through the centre of inversion, so the image is a straight
    // line, type 6.
    invert(circle(1, 0, 0, 1, 7), 1, 6);
    // A line that misses the centre becomes a circle through it. This one is 2 away, so the
    // circle's diameter is 1/2.
    invert(line({2, 0, 0}, {2, 1, 0}), 1, 7);
    invert(line({1, 0, 0}, {1, 0, 1}), 1, 7);
    // A line through the centre is its own image and so gets type 6.
    invert(line({-1, -1, 0}, {1, 1, 0}), 1, 6);
    // Only circles invert; the destination must be a conic.
    invert(circle(1, 0, 0, 0.5, 2), -1, 0);
    EXPECT_EQ(DEProcessMessage(circle(1, 0, 0, 0.5, 2), DE_ID_QUERY_INVERSION3_TARGET, nullptr), 0);
    // The query answers with the class of the image, so a caller knows what object to create as
    // the destination.
    EXPECT_EQ(DEProcessMessage(circle(1, 0, 0, 0.5, 1), DE_ID_QUERY_INVERSION3_TARGET, nullptr),
              DE_ID_CONIC3);
    DEApplyInversion3Info toPoint{power, centre, point(0, 0, 0)};
    EXPECT_EQ(DEProcessMessage(circle(1, 0, 0, 0.5), DE_ID_APPLY_INVERSION3, &toPoint), 0);
    MK(mk, MKDestroyReal)(power);

    // Images under transformations keep the type.
    sDEObject* image = make(DE_ID_CONIC3);
    DEApplyTransfo3Info at{clip, image};
    // No new classification here: type 2 is carried over from the source, although the geometry is
    // a circle.
    EXPECT_EQ(DEProcessMessage(circle(0, 0, 0, 1, 2), DE_ID_APPLY_TRANSFO3, &at), 1);
    EXPECT_EQ(conicType(image), 2);
}

// ---- Circle arcs ----

TEST_F(CurveKinds, AnArcThroughThreePointsIsTheArcBetweenItsEndsThroughTheMiddleOne) {
    sDEObject* a = arc({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
    ASSERT_TRUE(de::isDefined(a));
    DESubconic3Info info{};
    ASSERT_EQ(DEProcessMessage(a, DE_ID_GET_SUBCONIC3_INFO, &info), 1);
    // The arc type is set on reading, while the conic type stays 0, so code must not look there to
    // learn that the curve is a circle.
    EXPECT_EQ(info.arcType, 1);
    EXPECT_EQ(info.conicType, 0);
    ASSERT_EQ(info.vertexCount, 3);
    // Two steps: the point must have a parameter on the whole circle, and that parameter must lie
    // in the arc. The second is asked only if the first succeeds, as there is no valid parameter
    // otherwise.
    const auto onArc = [&](double x, double y) {
        sMKConicParameter3* t = MK(mk, MKCreateConicParameter3)();
        const bool in =
            MK(mk, MKGetParameterFromConicPoint3)(de::getPointHandle(point(x, y, 0)), info.conic, t) > 0 &&
            MK(mk, MKIsParameterInConicSubset3)(t, info.conic, info.subset) == 1;
        MK(mk, MKDestroyConicParameter3)(t);
        return in;
    };
    EXPECT_TRUE(onArc(0, 1));
    EXPECT_TRUE(onArc(std::sqrt(0.5), std::sqrt(0.5)));
    // This point is on the circle but on the other half, so it tests the subset and not the conic.
    EXPECT_FALSE(onArc(0, -1));
    sMKReal* length = MK(mk, MKCreateReal)();
    DEComputeLength3Info acl{length};
    EXPECT_EQ(DEProcessMessage(a, DE_ID_COMPUTE_LENGTH3, &acl), 1);
    double l = 0;
    MK(mk, MKGetRealDoubleValue)(length, &l);
    // Half the circumference of the unit circle.
    EXPECT_NEAR(l, M_PI, 1e-9);
    // Measuring an undefined arc is an error, and the query before it answers 0, so callers can
    // ask first.
    EXPECT_EQ(DEProcessMessage(make(DE_ID_SUBCONIC3), DE_ID_COMPUTE_LENGTH3, &acl), -1);
    EXPECT_EQ(DEProcessMessage(make(DE_ID_SUBCONIC3), DE_ID_QUERY_LENGTH3_TARGET, nullptr), 0);
    EXPECT_EQ(DEProcessMessage(a, DE_ID_QUERY_LENGTH3_TARGET, nullptr), 1);
    MK(mk, MKDestroyReal)(length);
    std::u16string type;
    de::appendTextFacet(a, u"type", type);
    EXPECT_EQ(type, u"circle_arc3");
    EXPECT_NE(de::getConicHandle(a), nullptr);

    // The ends are drawn as points, the point passed through is not; a
    // device without points gets the arc alone.
    sDEObject* small = arc({0.5, 0, 0}, {0, 0.5, 0}, {-0.5, 0, 0});
    RecordingDevice recorder;
    DEGraphicDevice dev = device(recorder);
    EXPECT_EQ(DEProcessMessage(small, DE_ID_RENDER_GRAPHIC3, &dev), 0);
    EXPECT_TRUE(recorder.balanced());
    const auto ends = pointsOfKind(recorder, MK_PRIMITIVE_POINTS);
    // Two points, not three: the first and last are the ends, in the order they were given.
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_TRUE(near({ends[0][0] / ends[0][3], ends[0][1] / ends[0][3]}, {0.5, 0}));
    EXPECT_TRUE(near({ends[1][0] / ends[1][3], ends[1][1] / ends[1][3]}, {-0.5, 0}));
    const std::size_t withEnds = recorder.commands().size();
    RecordingDevice curves(MK_GRAPHIC_ACCEPT_LINES | MK_GRAPHIC_ACCEPT_TRIANGLES);
    DEGraphicDevice cdev = device(curves);
    EXPECT_EQ(DEProcessMessage(small, DE_ID_RENDER_GRAPHIC3, &cdev), 0);
    // The four commands missing are the begin, the two end points and the end of the point group.
    EXPECT_EQ(curves.commands().size(), withEnds - 4);
    EXPECT_TRUE(pointsOfKind(curves, MK_PRIMITIVE_POINTS).empty());
    // An end outside the view box is not drawn.
    RecordingDevice clipped;
    DEGraphicDevice kdev = device(clipped);
    EXPECT_EQ(DEProcessMessage(arc({0.5, 0, 0}, {0, 0.5, 0}, {-3, 0, 0}), DE_ID_RENDER_GRAPHIC3, &kdev), 0);
    EXPECT_EQ(pointsOfKind(clipped, MK_PRIMITIVE_POINTS).size(), 1u);
}

TEST_F(CurveKinds, CollinearOrUnreadableArcPointsLeaveTheArcUndefined) {
    sDEObject* a = make(DE_ID_SUBCONIC3);
    observe(a);
    // Collinear points, too few points, a NaN, and rubbish after a good point.
    for (const std::string& text :
         {pointsText({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}), pointsText({{0, 0, 0}, {1, 1, 1}}),
          std::string("(1,0,0,1)(0,1,0,1)(nan,0,0,1)"), std::string("(1,0,0,1)garbage")}) {
        EXPECT_EQ(parseValue(a, u16(text)), 0) << text;
        EXPECT_FALSE(de::isDefined(a));
        EXPECT_EQ(savedValue(a), "<none>");
    }
    // One notification per text, even though the arc is undefined before each reading as well as
    // after it.
    EXPECT_EQ(g3test::notifications(), 4);
}

TEST_F(CurveKinds, AnArcTextIsAFixedPointOfSaveAndReload) {
    std::vector<std::string> texts = {pointsText({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}),
                                      pointsText({{2, 3, 4}, {0.1, 0.2, 0.3}, {-1, 0.5, 2}})};
    // Each point P starting the half circle through P turned a quarter and
    // half a turn about the z axis, in both turns.
    for (const std::vector<double>& p : {std::vector<double>{2, 3, 4}, std::vector<double>{0.1, 0.2, 0.3},
                                         std::vector<double>{1e-9, 1e3, -7.0 / 3}}) {
        // For p = (2, 3, 4) the points are (2, 3, 4), (-3, 2, 4) and (-2, -3, 4). The next line
        // takes the quarter turn the other way, through (3, -2, 4).
        texts.push_back(pointsText({p, {-p[1], p[0], p[2]}, {-p[0], -p[1], p[2]}}));
        texts.push_back(pointsText({p, {p[1], -p[0], p[2]}, {-p[0], -p[1], p[2]}}));
    }
    for (const std::string& text : texts) {
        sDEObject* a = make(DE_ID_SUBCONIC3);
        ASSERT_EQ(parseValue(a, u16(text)), 1) << text;
        // The points are saved as they were read, not recomputed from the circle, so the text
        // comes back unchanged.
        EXPECT_EQ(savedValue(a), text);
        sDEObject* copy = make(DE_ID_SUBCONIC3);
        ASSERT_EQ(parseValue(copy, u16(savedValue(a))), 1);
        EXPECT_EQ(savedValue(copy), text);
    }
    // Conics a billion units away are beyond the kernel (their points look
    // like points at infinity to its rank tests): such an arc stays
    // undefined.
    const std::vector<double> far = {1e-9, 1e9, -7.0 / 3};
    EXPECT_EQ(parseValue(make(DE_ID_SUBCONIC3),
                         u16(pointsText({far, {-far[1], far[0], far[2]}, {-far[0], -far[1], far[2]}}))),
              0);
}

TEST_F(CurveKinds, AnArcCopiesAndMovesThroughItsDefiningPoints) {
    sDEObject* a = arc({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
    sDEObject* copy = make(DE_ID_SUBCONIC3);
    // Set before copying, to show that the copy keeps its own mask, as with conics.
    EXPECT_EQ(parseValue(copy, u"circle_arc", DE_ID_ALLOWED_SUBTYPES), 1);
    EXPECT_GE(DEProcessMessage(copy, DE_ID_COPY_VALUE, a), 0);
    EXPECT_EQ(savedValue(copy), savedValue(a));
    // Bit 1, for arc type 1.
    EXPECT_EQ(static_cast<DESubconic3Info*>(DEGetRep(copy, DE_ID_SUBCONIC3))->allowedSubtypes, 2u);

    sMKTransfo3* move = MK(mk, MKCreateTransfo3)();
    // Doubles all coordinates and then raises z by 1, so (1, 0, 0) becomes (2, 0, 1).
    const double m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 1, 1};
    MK(mk, MKSetTransfoDoubleMatrix3)(m, move);
    sDEObject* image = make(DE_ID_SUBCONIC3);
    DEApplyTransfo3Info at{move, image};
    EXPECT_EQ(DEProcessMessage(a, DE_ID_APPLY_TRANSFO3, &at), 1);
    MK(mk, MKDestroyTransfo3)(move);
    de::setDefined(image, true);
    // The image's points are the doubles the transformation gives, which
    // may lie an ulp beside the round numbers.
    const std::vector<double> got = numbersOf(savedValue(image));
    const std::vector<double> want = numbersOf(pointsText({{2, 0, 1}, {0, 2, 1}, {-2, 0, 1}}));
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
    sMKReal* length = MK(mk, MKCreateReal)();
    DEComputeLength3Info acl{length};
    EXPECT_EQ(DEProcessMessage(image, DE_ID_COMPUTE_LENGTH3, &acl), 1);
    double l = 0;
    MK(mk, MKGetRealDoubleValue)(length, &l);
    // A half circle of radius 2, so 2 pi. The arc itself was rebuilt, not just its three points.
    EXPECT_NEAR(l, 2 * M_PI, 1e-9);
    MK(mk, MKDestroyReal)(length);

    // set_subconic3_info takes the arc type and the points, nothing else.
    DESubconic3Info info{};
    DEProcessMessage(a, DE_ID_GET_SUBCONIC3_INFO, &info);
    // Values the receiver must ignore; the checks below expect 0 for both fields.
    info.conicType = 7;
    info.allowedSubtypes = 3;
    sDEObject* other = make(DE_ID_SUBCONIC3);
    EXPECT_EQ(DEProcessMessage(other, DE_ID_SET_SUBCONIC3_INFO, &info), 1);
    DESubconic3Info set{};
    DEProcessMessage(other, DE_ID_GET_SUBCONIC3_INFO, &set);
    EXPECT_EQ(set.conicType, 0);
    EXPECT_EQ(set.arcType, 1);
    EXPECT_EQ(set.allowedSubtypes, 0u);
    EXPECT_EQ(set.vertexCount, 3);
    // The points are copied into the receiver's own storage. Sharing the pointers would tie the
    // two arcs' lifetimes together.
    EXPECT_NE(set.vertices[0], info.vertices[0]);
}

// ---- Picks ----

TEST_F(CurveKinds, PicksOnAVectorMakeItsLineAndTheMeetingPointWithALine) {
    sDEObject* v = vector({0, 0, 0}, {2, 0, 0});
    // A pick that succeeds leaves the new object in slot 0 and the relation that made it in slot
    // 1.
    EXPECT_EQ(pick(v, 14, v), 1);
    EXPECT_EQ(DEGetClass(entry.implicit[1]), DE_ID_LINE_OF_VECTOR3);
    ASSERT_EQ(DEGetClass(entry.implicit[0]), DE_ID_LINE3);
    sMKLine3* h = nullptr;
    DEProcessMessage(entry.implicit[0], DE_ID_GET_MK_HANDLE, &h);
    // The point (-7, 0, 0) is well outside the arrow, so the result is the whole line and not the
    // segment.
    EXPECT_EQ(MK(mk, MKIsPointOnLine3)(de::getPointHandle(point(-7, 0, 0)), h), 1);

    sDEObject* l = line({1, -1, 0}, {1, 1, 0});
    EXPECT_EQ(pick(v, 7, v, l), 1);
    EXPECT_EQ(DEGetClass(entry.implicit[1]), DE_ID_POINT_BY_TWO_COPLANAR_LINES3);
    // The crossing is 1 away from the pick ray and is made all the same, unlike the crossings with
    // conics in the next test.
    EXPECT_TRUE(near(affine(entry.implicit[0]), {1, 0, 0}));
    // The vector handles crossings with lines but refuses a conic as the other element.
    EXPECT_EQ(pick(v, 7, v, circle(0, 0, 0, 1)), 0);
    EXPECT_EQ(pick(v, 22, v), 0);
}

// End points and crossings of curves: the relation is made where the pick
// ray (down the z axis through the origin) meets the element; elsewhere
// the pick is answered and leaves nothing behind.
TEST_F(CurveKinds, PicksOfEndsAndCrossingsMakeTheirRelationsOnlyUnderTheRay) {
    sDEObject* v = vector({0, 0, 0}, {2, 0, 0});
    sDEObject* c = circle(0, 0, 0, 1);
    // Meets the first circle at (0.5, 0.866) and (0.5, -0.866), both at distance 1 from the ray.
    sDEObject* c2 = circle(1, 0, 0, 1, 1);
    sDEObject* a = arc({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
    sDEObject* l = line({0, 0, 0}, {1, 0, 0});
    // One pick: the object that gets the message, the kind, and the elements picked. The receiver
    // may be either element, so some crossings are tried with the order swapped.
    struct Case {
        sDEObject* receiver;
        int kind;
        sDEObject* a;
        sDEObject* b;
        int made;                                              // the relation's class, 0 for none
    } cases[] = {{v, 5, v, nullptr, DE_ID_VERTEX_OF_VECTOR3},  // the origin lies under the ray
                 {c, 16, c, nullptr, 0},
                 {c, 7, c, l, 0},  // the crossings lie 1 away from the ray
                 {c, 7, l, c, 0},
                 {c, 7, c, c2, 0},
                 {c, 7, c, a, 0},
                 {a, 5, a, nullptr, 0},
                 {a, 7, a, c, 0},
                 {a, 7, v, a, 0},
                 {a, 14, a, nullptr, DE_ID_CONIC_OF_SUBCONIC3},
                 {a, 16, a, nullptr, 0}};
    for (const Case& k : cases) {
        // Taken anew in each round, since a successful pick adds members to the figure.
        const int before = memberCount();
        EXPECT_EQ(pick(k.receiver, k.kind, k.a, k.b), k.made != 0 ? 1 : 0) << k.kind;
        if (k.made != 0) {
            ASSERT_NE(entry.implicit[1], nullptr) << k.kind;
            EXPECT_EQ(DEGetClass(entry.implicit[1]), k.made);
            EXPECT_TRUE(de::isDefined(entry.implicit[0]));
            // The checks below hold only for picks that make nothing.
            continue;
        }
        // Slots are compared as well as the member count, so a refused pick can neither leave nor
        // point to an object.
        for (sDEObject* slot : entry.implicit) EXPECT_EQ(slot, nullptr);
        EXPECT_EQ(memberCount(), before) << k.kind;
    }
    // (The pick ray misses the circle and the arc: their points on the curve
    // make nothing.) A point on the vector's support is made where the ray
    // meets it.
    EXPECT_EQ(pick(v, 16, v), 1);
    ASSERT_NE(entry.implicit[1], nullptr);
    EXPECT_EQ(DEGetClass(entry.implicit[1]), DE_ID_FREE_POINT_ON_LINE3);
    // A conic sees no circles in a circle and an ellipse, nor in a conic
    // and an arc (an arc is a circle from the arc's side only).
    EXPECT_EQ(pick(c, 7, c, circle(0, 0, 0, 2, 2)), 0);
    EXPECT_EQ(pick(c, 22, c), 0);
}

}  // namespace

}  // namespace curvekinds_test
