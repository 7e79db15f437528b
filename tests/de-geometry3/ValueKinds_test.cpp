// The protocol of the drawn value kinds on point3, line3, plane3 and
// subline3 (and the answers every kind shares): creation, values in documents, drawing, copies and images.
#include <gtest/gtest.h>
#include <ovxbase/DEHelpers.h>
#include <ovxinterface/DEGraphicDevice.h>

#include <cmath>

#include "Geometry3Fixture.h"

namespace valuekinds_test {

namespace {

using g3test::Geometry3Test;
using g3test::pointsOfKind;
using g3test::primitiveCount;
using ovxtest::RecordedCommand;
using ovxtest::RecordingDevice;
using ovxtest::u16;

// Adds nothing to the fixture; it only gives these tests their suite name. They talk to objects
// through DEProcessMessage and read the answer as a protocol: in most tests 1 is success or yes, 0
// is a refusal or, for rendering, a normal return, and -1 means that a needed parameter was null
// or that no answer exists.
class ValueKinds : public Geometry3Test {};

TEST_F(ValueKinds, AreBornUndefinedWithTheirKindsAnswers) {
    struct Case {
        int classId, dimension, labelClass;
    } cases[] = {{DE_ID_POINT3, 1, DE_ID_LABEL_OF_POINT3},      {DE_ID_LINE3, 2, DE_ID_LABEL_OF_LINE3},
                 {DE_ID_PLANE3, 3, DE_ID_LABEL_OF_PLANE3},      {DE_ID_SUBLINE3, 2, DE_ID_LABEL_OF_SUBLINE3},
                 {DE_ID_VECTOR3, 2, DE_ID_LABEL_OF_VECTOR3},    {DE_ID_CONIC3, 2, DE_ID_LABEL_OF_CONIC3},
                 {DE_ID_SUBCONIC3, 2, DE_ID_LABEL_OF_SUBCONIC3}};
    for (const Case& c : cases) {
        sDEObject* o = make(c.classId);
        EXPECT_FALSE(de::isDefined(o));
        EXPECT_EQ(DEProcessMessage(o, DE_ID_GET_PRIMITIVE_DIMENSION, nullptr), c.dimension);
        EXPECT_EQ(DEProcessMessage(o, DE_ID_GET_LABEL_RELATION_CLASS, nullptr), c.labelClass);
        EXPECT_EQ(DEProcessMessage(o, DE_ID_QUERY_TRANSFO3_TARGET, nullptr), 1);
        EXPECT_EQ(savedValue(o), "<none>");
        RecordingDevice recorder;
        DEGraphicDevice dev = device(recorder);
        // Rendering an undefined object is not an error: the answer is 0, as for a successful
        // drawing, so only the empty record shows that nothing was drawn. The null device below is
        // what gives -1.
        EXPECT_EQ(DEProcessMessage(o, DE_ID_RENDER_GRAPHIC3, &dev), 0);
        EXPECT_TRUE(recorder.commands().empty());
        EXPECT_EQ(DEProcessMessage(o, DE_ID_RENDER_GRAPHIC3, nullptr), -1);
    }
}

TEST_F(ValueKinds, APointDrawsOneVertexOnlyOnDevicesThatAcceptPoints) {
    sDEObject* p = point(0.25, 0.5, -0.5);
    RecordingDevice recorder;
    DEGraphicDevice dev = device(recorder);
    EXPECT_EQ(DEProcessMessage(p, DE_ID_RENDER_GRAPHIC3, &dev), 0);
    ASSERT_EQ(recorder.commands().size(), 3u);
    EXPECT_EQ(recorder.commands()[0].command, MK_GRAPHIC_BEGIN);
    EXPECT_EQ(recorder.commands()[0].second, MK_PRIMITIVE_POINTS);
    const auto& v = recorder.commands()[1];
    ASSERT_EQ(v.command, MK_GRAPHIC_VERTEX);
    // Vertices arrive in homogeneous coordinates, fixed only up to a common factor, so each one is
    // divided by the fourth before it is compared.
    EXPECT_NEAR(v.point[0] / v.point[3], 0.25, 1e-12);
    EXPECT_NEAR(v.point[2] / v.point[3], -0.5, 1e-12);
    EXPECT_EQ(recorder.commands()[2].command, MK_GRAPHIC_END);

    // This mask leaves points out. The point must then skip the whole group, Begin and End
    // included, and still answer 0.
    RecordingDevice lines(MK_GRAPHIC_ACCEPT_LINES | MK_GRAPHIC_ACCEPT_TRIANGLES);
    DEGraphicDevice noPoints = device(lines);
    EXPECT_EQ(DEProcessMessage(p, DE_ID_RENDER_GRAPHIC3, &noPoints), 0);
    EXPECT_TRUE(lines.commands().empty());
}

TEST_F(ValueKinds, CarriersDrawBalancedGroupsInsideTheViewBox) {
    sDEObject* l = line({0, 0, 0.5}, {0.2, 0.1, 0.5});
    sDEObject* p = plane(0, 0, 1, -0.5);
    for (sDEObject* o : {l, p}) {
        RecordingDevice recorder;
        DEGraphicDevice dev = device(recorder);
        EXPECT_EQ(DEProcessMessage(o, DE_ID_RENDER_GRAPHIC3, &dev), 0);
        EXPECT_FALSE(recorder.commands().empty());
        EXPECT_TRUE(recorder.balanced());
        for (const RecordedCommand& c : recorder.commands()) {
            if (c.command != MK_GRAPHIC_VERTEX) continue;
            // The view box runs from -1 to 1 on each axis. The 1e-9 leaves room for rounding where
            // a carrier is cut at a face.
            for (int i = 0; i < 3; ++i) EXPECT_LE(std::fabs(c.point[i] / c.point[3]), 1.0 + 1e-9);
        }
    }
}

TEST_F(ValueKinds, LineAndPlaneDescribeThemselvesAsWholeCarriers) {
    sDEObject* l = make(DE_ID_LINE3);
    DESubline3Info info{};
    // A marker value: finding 7 again after the call shows that a line leaves vertexCount
    // unwritten. The plane below does the opposite with regularP, whose 5 must be overwritten with
    // 0. Both objects are still undefined, yet they describe themselves.
    info.vertexCount = 7;
    ASSERT_EQ(DEProcessMessage(l, DE_ID_GET_SUBLINE3_INFO, &info), 1);
    EXPECT_NE(info.line, nullptr);
    EXPECT_EQ(info.subset, nullptr);
    EXPECT_EQ(info.type, DE_SUBLINE3_GENERAL);
    EXPECT_EQ(info.vertexCount, 7);
    sDEObject* pl = make(DE_ID_PLANE3);
    DESubplane3Info pinfo{};
    pinfo.regularP = 5;
    ASSERT_EQ(DEProcessMessage(pl, DE_ID_GET_SUBPLANE3_INFO, &pinfo), 1);
    EXPECT_EQ(pinfo.type, DE_SUBPLANE3_GENERAL);
    EXPECT_EQ(pinfo.regularP, 0);
    EXPECT_EQ(DEProcessMessage(pl, DE_ID_COMPUTE_DISTANCE3, nullptr), -1);
}

TEST_F(ValueKinds, ValuesSurviveASaveAndAParse) {
    sDEObject* p = point(1.5, -2, 0.25);
    const std::string text = savedValue(p);
    ASSERT_NE(text, "<none>");
    sDEObject* q = make(DE_ID_POINT3);
    // Observing starts before the first parse so that the counts below cover both parses. The
    // count goes from 1 to 2 although the value is saved in between, so saving must not notify.
    observe(q);
    EXPECT_EQ(parseValue(q, u16(text)), 1);
    EXPECT_TRUE(de::isDefined(q));
    EXPECT_EQ(g3test::notifications(), 1);
    EXPECT_TRUE(g3test::near(affine(q), {1.5, -2, 0.25}));
    EXPECT_EQ(savedValue(q), text);

    // A failed parse is not a no-op: the earlier value is lost, the object becomes undefined and
    // observers are told once more.
    EXPECT_EQ(parseValue(q, u"not a point"), 0);
    EXPECT_FALSE(de::isDefined(q));
    EXPECT_EQ(g3test::notifications(), 2);
    EXPECT_EQ(savedValue(q), "<none>");
}

// Saving a loaded value writes the loaded text again: the text of a point is
// chosen from its value alone, and reading it gives that value back.
TEST_F(ValueKinds, APointTextIsAFixedPointOfSaveAndReload) {
    // One round trip: parses the text into a fresh object of the class and saves that object
    // again, so nothing left over from an earlier value can influence the result.
    const auto reloaded = [&](int classId, const std::string& text) {
        sDEObject* copy = make(classId);
        EXPECT_EQ(parseValue(copy, u16(text)), 1) << text;
        return savedValue(copy);
    };
    struct Case {
        double x, y, z;
        const char* text;  // the expected first text, when it is a short one
    };
    // Short values keep short texts, while 0.1 has no exact double and needs 17 significant
    // digits, 0.10000000000000001. Rows with nullptr check only that the text is stable, not what
    // it looks like.
    const Case cases[] = {{2, 3, 4, "(2,3,4,1)"},
                          {0.1, 0.2, 0.3, "(0.10000000000000001,0.20000000000000001,0.29999999999999999,1)"},
                          {-1e-3, 123.456, 7, nullptr},
                          {1000, -1000, 0.5, "(1000,-1000,0.5,1)"},
                          {1.0 / 3, 2.0 / 3, -5.0 / 7, nullptr},
                          {1e-9, 0, -0.0, nullptr}};
    for (const Case& c : cases) {
        const std::string first = savedValue(point(c.x, c.y, c.z));
        if (c.text != nullptr) {
            EXPECT_EQ(first, c.text);
        }
        const std::string second = reloaded(DE_ID_POINT3, first);
        EXPECT_EQ(second, first);
        EXPECT_EQ(reloaded(DE_ID_POINT3, second), first);
    }

    // Unit values that no short text gives, as computations leave them, and
    // texts written by the former writer: stable from the first save on.
    sDEObject* p = make(DE_ID_POINT3);
    sMKPoint3* h = nullptr;
    ASSERT_EQ(DEProcessMessage(p, DE_ID_GET_MK_HANDLE, &h), 1);
    // The squares of 2, 3, 4 and 1 add up to 30, so dividing by this root gives a homogeneous
    // vector of length one that still stands for the point (2,3,4).
    const double n = std::sqrt(30.0);
    for (int ulps = -3; ulps <= 3; ++ulps) {
        double c[4] = {2 / n, 3 / n, 4 / n, 1 / n};
        // Moves the first coordinate by up to three neighbouring doubles, towards 0 for negative
        // counts and towards 1 for positive ones. It starts near 0.365, so both directions have
        // room, and a count of 0 leaves it as computed.
        for (int i = 0; i < std::abs(ulps); ++i) c[0] = std::nextafter(c[0], ulps > 0 ? 1.0 : 0.0);
        MK(mk, MKSetPointDoubleCoordinates3)(c, h);
        de::setDefined(p, true);
        const std::string first = savedValue(p);
        EXPECT_EQ(reloaded(DE_ID_POINT3, first), first) << ulps;
        EXPECT_TRUE(g3test::near(affine(p), {2, 3, 4}));
    }
    // The last text has -2 as its fourth coordinate; dividing by it gives (2,3,4) again. The first
    // save may differ from the text read, but the second must equal the first.
    for (const char* old :
         {"(1.9999999999999996,3,4,1)", "(1.9999999999999998,3.0000000000000004,4,1)", "(-4,-6,-8,-2)"}) {
        const std::string first = reloaded(DE_ID_POINT3, old);
        EXPECT_EQ(reloaded(DE_ID_POINT3, first), first) << old;
    }

    // A segment writes its two ends the same way; texts of fewer digits
    // take the kernel's 17 digits at their first save.
    const std::string segment = reloaded(DE_ID_SUBLINE3, "(2,3,4,1)(0.1,-0.7,1e-05,1)");
    EXPECT_EQ(segment, "(2,3,4,1)(0.10000000000000001,-0.69999999999999996,1.0000000000000001e-5,1)");
    EXPECT_EQ(reloaded(DE_ID_SUBLINE3, segment), segment);
}

TEST_F(ValueKinds, CopyValueCopiesTheKernelValueAndTheDefinedBit) {
    sDEObject* p = point(3, 4, 5);
    sDEObject* q = make(DE_ID_POINT3);
    // The receiver is the destination and the parameter is the source. Any answer that is not
    // negative counts as success here.
    EXPECT_GE(DEProcessMessage(q, DE_ID_COPY_VALUE, p), 0);
    EXPECT_TRUE(de::isDefined(q));
    EXPECT_TRUE(g3test::near(affine(q), {3, 4, 5}));
    // Copying from an undefined source also succeeds and clears the destination's bit, so q does
    // not keep (3,4,5) as a defined value.
    sDEObject* undefinedPoint = make(DE_ID_POINT3);
    EXPECT_GE(DEProcessMessage(q, DE_ID_COPY_VALUE, undefinedPoint), 0);
    EXPECT_FALSE(de::isDefined(q));
}

TEST_F(ValueKinds, ImagesNeedADestinationOfTheSameClass) {
    sDEObject* p = point(1, 2, 3);
    sDEObject* l = make(DE_ID_LINE3);
    // The destination is a line while the receiver is a point, and this mismatch is answered with
    // 0, unlike the missing parameter below, which gives -1.
    DEApplyTransfo3Info at{clip, l};
    EXPECT_EQ(DEProcessMessage(p, DE_ID_APPLY_TRANSFO3, &at), 0);
    EXPECT_EQ(DEProcessMessage(p, DE_ID_APPLY_TRANSFO3, nullptr), -1);
}

// A point at infinity has no affine coordinates.
TEST_F(ValueKinds, APointAtInfinityHasNoAffineCoordinates) {
    sDEObject* p = make(DE_ID_POINT3);
    sMKPoint3* h = nullptr;
    ASSERT_EQ(DEProcessMessage(p, DE_ID_GET_MK_HANDLE, &h), 1);
    // With 0 as the fourth coordinate there is nothing to divide by, so the affine query answers
    // -1 although the point is marked defined.
    const double direction[4] = {1, 0, 0, 0};
    MK(mk, MKSetPointDoubleCoordinates3)(direction, h);
    de::setDefined(p, true);
    double xyz[3];
    EXPECT_EQ(DEProcessMessage(p, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz), -1);
    // The limit of 1000 is inclusive in both directions: 1000 and -1000 are accepted, 1000.5 is
    // not. The query takes the candidate values from its parameter, so it works even while the
    // point lies at infinity.
    const double inBounds[3] = {1000, -1000, 0}, outside[3] = {1000.5, 0, 0};
    EXPECT_EQ(
        DEProcessMessage(p, DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_VALUES, const_cast<double*>(inBounds)),
        1);
    EXPECT_EQ(
        DEProcessMessage(p, DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_VALUES, const_cast<double*>(outside)),
        0);
}

TEST_F(ValueKinds, ASegmentOfTwoEqualPointsIsDefinedDrawsNothingAndSavesNoValue) {
    const std::string a = savedValue(point(0.5, 0.5, 0.5));
    const std::string b = savedValue(point(-0.5, 0.25, 0));
    sDEObject* s = make(DE_ID_SUBLINE3);
    observe(s);
    // Both ends are the same point. The parse succeeds and the object counts as defined, with type
    // DE_SUBLINE3_POINT and two vertices, but two equal points fix no line, so there is no line
    // handle, no drawing and no saved text.
    EXPECT_EQ(parseValue(s, u16(a + a)), 1);
    DESubline3Info info{};
    ASSERT_EQ(DEProcessMessage(s, DE_ID_GET_SUBLINE3_INFO, &info), 1);
    EXPECT_EQ(info.type, DE_SUBLINE3_POINT);
    EXPECT_EQ(info.vertexCount, 2);
    EXPECT_TRUE(de::isDefined(s));
    RecordingDevice recorder;
    DEGraphicDevice dev = device(recorder);
    EXPECT_EQ(DEProcessMessage(s, DE_ID_RENDER_GRAPHIC3, &dev), 0);
    EXPECT_TRUE(recorder.commands().empty());
    EXPECT_EQ(savedValue(s), "<none>");
    EXPECT_EQ(de::getLineHandle(s), nullptr);

    // The same object is parsed again, so the degenerate state must not stick: type, text and line
    // handle all have to recover.
    EXPECT_EQ(parseValue(s, u16(a + b)), 1);
    ASSERT_EQ(DEProcessMessage(s, DE_ID_GET_SUBLINE3_INFO, &info), 1);
    EXPECT_EQ(info.type, DE_SUBLINE3_SEGMENT);
    EXPECT_EQ(savedValue(s), a + b);
    EXPECT_NE(de::getLineHandle(s), nullptr);

    EXPECT_EQ(parseValue(s, u16(a + "junk")), 0);
    EXPECT_FALSE(de::isDefined(s));
    // One notification for each of the three parses, the failed one included; the saves, queries
    // and drawing in between add none.
    EXPECT_EQ(g3test::notifications(), 3);
}

TEST_F(ValueKinds, ASegmentDrawsItsVisiblePartAndOnlyTheEndsInsideTheViewBox) {
    const std::string inside = savedValue(point(0.5, 0, 0));
    const std::string far1 = savedValue(point(-3, 0, 0));
    const std::string far2 = savedValue(point(3, 0.5, 0));
    sDEObject* s = make(DE_ID_SUBLINE3);
    // The first segment has both ends outside but crosses the box: at x = -1 its y is about 0.17
    // and at x = 1 about 0.33, so a line is drawn without end points. The second ends inside at
    // (0.5,0,0) and must draw exactly that end.
    for (const auto& [text, ends] : {std::pair{far1 + far2, 0}, std::pair{far1 + inside, 1}}) {
        ASSERT_EQ(parseValue(s, u16(text)), 1);
        RecordingDevice recorder;
        DEGraphicDevice dev = device(recorder);
        EXPECT_EQ(DEProcessMessage(s, DE_ID_RENDER_GRAPHIC3, &dev), 0);
        EXPECT_TRUE(recorder.balanced());
        EXPECT_EQ(primitiveCount(recorder, MK_PRIMITIVE_LINE_PIECES) > 0, true);
        EXPECT_EQ(static_cast<int>(pointsOfKind(recorder, MK_PRIMITIVE_POINTS).size()), ends);
        for (const auto& p : pointsOfKind(recorder, MK_PRIMITIVE_LINE_PIECES))
            for (int i = 0; i < 3; ++i) EXPECT_LE(std::fabs(p[i] / p[3]), 1.0 + 1e-9);
    }
}

TEST_F(ValueKinds, ASegmentsDilationFactorIsTheRatioOfTheLengths) {
    sDEObject* s = make(DE_ID_SUBLINE3);
    sDEObject* t = make(DE_ID_SUBLINE3);
    sDEObject* dot = make(DE_ID_SUBLINE3);
    ASSERT_EQ(parseValue(s, u"(0,0,0,1)(1,0,0,1)"), 1);
    ASSERT_EQ(parseValue(t, u"(0,0,0,1)(0,2,0,1)"), 1);
    ASSERT_EQ(parseValue(dot, u"(1,1,1,1)(1,1,1,1)"), 1);
    sMKReal* factor = MK(mk, MKCreateReal)();
    // The receiver's length is divided by that of the segment in the info: s has length 1 and t
    // length 2, giving 0.5. The caller creates the real that receives the result and destroys it
    // at the end.
    DEGetDilationFactorInfo gdf{nullptr, t, factor};
    EXPECT_EQ(DEProcessMessage(s, DE_ID_GET_DILATION_FACTOR, &gdf), 1);
    double f = 0;
    MK(mk, MKGetRealDoubleValue)(factor, &f);
    EXPECT_NEAR(f, 0.5, 1e-12);
    // The receiver has two equal ends and no length to compare, which is answered with 0, not with
    // a factor of zero reported as success.
    EXPECT_EQ(DEProcessMessage(dot, DE_ID_GET_DILATION_FACTOR, &gdf), 0);
    gdf.factor = nullptr;
    EXPECT_EQ(DEProcessMessage(s, DE_ID_GET_DILATION_FACTOR, &gdf), -1);
    MK(mk, MKDestroyReal)(factor);
}

TEST_F(ValueKinds, CheckSubtypeReadsTheAllowedBitsAndRefusesFailedTypes) {
    sDEObject* filter = make(DE_ID_SUBLINE3);
    EXPECT_EQ(parseValue(filter, u"segment ray", DE_ID_ALLOWED_SUBTYPES), 1);
    sDEObject* s = make(DE_ID_SUBLINE3);
    DESubline3Info info{};
    // The two words parsed into the filter allow types 2 and 3 only. The ends of the list, -1 and
    // 40, could not serve as bit positions in a 32-bit int, and both must be refused.
    const int types[] = {-1, 0, 1, 2, 3, 4, 40};
    const int allowed[] = {0, 0, 0, 1, 1, 0, 0};
    for (int i = 0; i < 7; ++i) {
        info.type = types[i];
        ASSERT_EQ(DEProcessMessage(s, DE_ID_SET_SUBLINE3_INFO, &info), 1);
        DECheckSubtypeInfo cs{s};
        EXPECT_EQ(DEProcessMessage(filter, DE_ID_CHECK_SUBTYPE, &cs), allowed[i]) << types[i];
    }
    DECheckSubtypeInfo notSubline{point(0, 0, 0)};
    EXPECT_EQ(DEProcessMessage(filter, DE_ID_CHECK_SUBTYPE, &notSubline), 0);
}

TEST_F(ValueKinds, ImagesAnswerWhatTheKernelAnswers) {
    sDEObject* p = point(1, 2, 3);
    sDEObject* image = make(DE_ID_POINT3);
    DEApplyTransfo3Info at{clip, image};
    const int answer = DEProcessMessage(p, DE_ID_APPLY_TRANSFO3, &at);
    // The expected answer comes from the same kernel call on the same operands with a fresh point
    // as destination, so the test requires agreement with the kernel and not a particular number.
    EXPECT_EQ(answer,
              MK(mk, MKGetPointImage3)(clip, de::getPointHandle(p), de::getPointHandle(point(0, 0, 0))));
    // A line has no image circle without a conic destination.
    sDEObject* l = line({0, 0, 0}, {1, 0, 0});
    DEApplyInversion3Info ai{nullptr, de::getPointHandle(p), image};
    EXPECT_EQ(DEProcessMessage(l, DE_ID_APPLY_INVERSION3, &ai), 0);
    // This query answers with the class of the image to create, a conic for a line and a quadric
    // for a plane, and not with a plain yes.
    EXPECT_EQ(DEProcessMessage(l, DE_ID_QUERY_INVERSION3_TARGET, nullptr), DE_ID_CONIC3);
    EXPECT_EQ(DEProcessMessage(plane(0, 0, 1, 0), DE_ID_QUERY_INVERSION3_TARGET, nullptr), DE_ID_QUADRIC3);
}

TEST_F(ValueKinds, TheHintClassesDrawTheirRecords) {
    sDEObject* hint = make(DE_ID_POINTHINT3);
    // Unlike the value kinds above, a hint is defined from birth, before any record is set.
    EXPECT_TRUE(de::isDefined(hint));
    DEPointhintInfo info{0.5, 0.5, 3, 5};
    EXPECT_EQ(DEProcessMessage(hint, DE_ID_SET_POINTHINT_INFO, &info), 1);
    RecordingDevice recorder;
    DEGraphicDevice dev = device(recorder);
    EXPECT_EQ(DEProcessMessage(hint, DE_ID_RENDER_GRAPHIC3, &dev), 0);
    EXPECT_EQ(pointsOfKind(recorder, MK_PRIMITIVE_LINE_PIECES).size(), 42u);
    EXPECT_EQ(pointsOfKind(recorder, MK_PRIMITIVE_POINTS).size(), 3u);
    sDEObject* arrow = make(DE_ID_ARROWHINT3);
    DEArrowhintInfo a{1, 2, 3, 0, 0, 2};
    EXPECT_EQ(DEProcessMessage(arrow, DE_ID_SET_ARROWHINT_INFO, &a), 1);
    // The record was given the direction (0,0,2) and holds a dz of 1, so setting it scales the
    // direction to length one. Code that reads the record back must not expect the length it
    // passed in.
    EXPECT_EQ(static_cast<DEArrowhintInfo*>(DEGetRep(arrow, DE_ID_ARROWHINT3))->dz, 1.0);
    RecordingDevice lines;
    DEGraphicDevice ldev = device(lines);
    EXPECT_EQ(DEProcessMessage(arrow, DE_ID_RENDER_GRAPHIC3, &ldev), 0);
    EXPECT_EQ(pointsOfKind(lines, MK_PRIMITIVE_LINE_PIECES).size(), 4u);
    EXPECT_EQ(DEProcessMessage(arrow, DE_ID_GET_PRIMITIVE_DIMENSION, nullptr), 3);
}

TEST_F(ValueKinds, ASegmentPickedWhereALineIsWantedGivesItsLine) {
    sDEObject* s = make(DE_ID_SUBLINE3);
    ASSERT_EQ(parseValue(s, u"(0,0,0,1)(1,1,0,1)"), 1);
    DEPickInfo items[1] = {};
    items[0].kind = 14;
    items[0].object = s;
    DEPickList list{};
    list.count = 1;
    list.capacity = 1;
    list.items = items;
    DECreateImplicitObjects cio{&list, 0, figure};
    ASSERT_EQ(DEProcessMessage(s, DE_ID_CREATE_IMPLICIT_OBJECTS, &cio), 1);
    // A handled pick fills two slots: the first holds the line itself, the second an object of
    // class DE_ID_LINE_OF_SUBLINE3.
    EXPECT_EQ(DEGetClass(items[0].implicit[1]), DE_ID_LINE_OF_SUBLINE3);
    sMKLine3* h = nullptr;
    DEProcessMessage(items[0].implicit[0], DE_ID_GET_MK_HANDLE, &h);
    // The point (5,5,0) lies beyond the segment's end at (1,1,0), so this holds only if the result
    // is the whole carrier line and not the segment.
    EXPECT_EQ(MK(mk, MKIsPointOnLine3)(de::getPointHandle(point(5, 5, 0)), h), 1);
    // Picks the segment does not handle make nothing.
    items[0] = DEPickInfo{};
    items[0].kind = 22;
    items[0].object = s;
    EXPECT_EQ(DEProcessMessage(s, DE_ID_CREATE_IMPLICIT_OBJECTS, &cio), 0);
}

}  // namespace

}  // namespace valuekinds_test
