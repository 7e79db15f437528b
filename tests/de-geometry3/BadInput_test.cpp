// Hostile element texts, attribute counts and relation cycles: answers, no
// crash, no hang. The same cases the fuzz target explores at random.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Geometry3Fixture.h"
#include "fuzz/HostileElements.h"

namespace badinput_test {

namespace {

class BadInput : public g3test::Geometry3Test {};

// Runs each text against each target with counts from 0 to 5. The cases go through the fuzz
// target's own entry point, so an input found there can be added to this list as one more text.
TEST_F(BadInput, HostileTextsCountsAndCyclesAreAnswered) {
    // Mostly broken texts: missing brackets, too many or too few numbers, values that are not
    // finite or overflow, deep nesting and a UTF-8 sequence cut short. Readable ones are mixed in
    // because they get further, up to being saved and read again.
    const std::vector<std::string> texts = {
        "",
        "(",
        "(1,2,3",
        "(1,2,3,4,5,6,7,8)",
        "(nan,nan,nan,nan)",
        "(inf,-inf,1e308,1e-308)",
        "(0,0,0,0)",
        "(1,2,3,1)(1,2,3,1)(1,2,3,1)",
        "(1,2,3,1)garbage",
        "(1 ,2,3,1)",
        std::string(5000, '('),
        "segment ray undefined general vector null-vector point segment bogus",
        "\xF0\x9F\x98\x80\xE2\x88\x9A\xC3",
        "true",
        "FALSE yes",
        "1e999999",
        // Texts that read: each must come back exactly once saved.
        "(0.70710678118654746,0,0,-0.70710678118654746)",
        "(-0,1e-310,2,1)",
        "(0.1,0.2,0.3,1)(1e-9,1e9,-2.3333333333333335,1)",
        "(0.1,0.2,0.3,0.7,-5,1e-300)",
        "((1,0,0,0),(0,0.5,0,0),(0,0,3,0),(1e-9,0,0,1))",
        "3.0000000000000004e13",
        "-0.0005 7",
        // Positions on a net and nets.
        "(2147483647,-5)",
        "( 2 , 3 )",
        "(6,2147483648)",
        "(F(T(3,4,5),X(1e-9,1e9,-2.3333333333333335),Q(0.5,0.5,0.5,0.5),D2,I7),F(B(1.5,2),X(0,0,1),Q(1,0,0,0),D1),"
        "L(0,0,1,0,90))",
        "(F(R(4,5),X(0,0,0),Q(1,0,0,0),D1),L(0,9,0,1,90))",
        "-5",
        "2147483647",
        // Copies of traces and their kinds.
        "(1,2,3,1)(4,5,6,1)(1,0,0,1)(0,1,0,1)(0,0,1,1)(2,2,2,1)",
        "(1,0,0,1)(1,0,0,1)(1,0,0,1)",
        "(1,2,3,1)(nan,1,1,1)",
        "2000000000",
        "point3 line3",
        // Reference solids: faces out of range, symbols built or not, a position far away.
        "-5",
        "2147483647",
        "tr-cube",
        "sm-st-dodeca",
        "(0.5,0.25,0.25)(1e308,-1e308,nan)",
    };
    for (int target = 0; target < g3fuzz::kTargetCount; ++target) {
        for (int count = 0; count < 6; ++count) {
            for (const std::string& text : texts) {
                // The layout runCase reads: one byte for the target, one for the count, then the
                // text without a terminator. An empty text therefore still gives two bytes.
                std::string bytes;
                bytes.push_back(static_cast<char>(target));
                bytes.push_back(static_cast<char>(count));
                bytes += text;
                EXPECT_TRUE(g3fuzz::runCase(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
                    << "target " << target << ": " << text;
            }
        }
    }
}

TEST_F(BadInput, ABadPositionKeepsThePointAndACountOtherThanTwoIsRefused) {
    sDEObject* line = make(DE_ID_LINE_BY_TWO_POINTS3);
    // Three real points, so that a count of 3 reads valid entries and is refused for the count
    // alone. With 2 the line takes the first two.
    sDEObject* points[3] = {point(0, 0, 0), point(1, 0, 0), point(2, 0, 0)};
    for (int count : {1, 3}) EXPECT_EQ(DESetAttribute(line, DE_ID_IN_POINTS, count, points), -1) << count;
    EXPECT_EQ(DESetAttribute(line, DE_ID_IN_POINTS, 2, points), 1);
    sDEObject* segment = make(DE_ID_SUBLINE3);
    // The first point is complete, but the open bracket after it spoils the whole text: the answer
    // is 0 and the segment stays undefined.
    EXPECT_EQ(parseValue(segment, u"(1,2,3,1)(", DE_ID_VALUE), 0);
    EXPECT_FALSE(de::isDefined(segment));
    // Names nobody knows allow nothing.
    EXPECT_EQ(parseValue(segment, u"bogus words", DE_ID_ALLOWED_SUBTYPES), 1);
    DECheckSubtypeInfo cs{segment};
    EXPECT_EQ(DEProcessMessage(segment, DE_ID_CHECK_SUBTYPE, &cs), 0);
}

TEST_F(BadInput, CarrierPointsOnCarriersOfAnotherKindOrCountAreUndefined) {
    // One carrier of each kind. The array also serves the count checks, where the number of
    // objects decides and their kinds do not matter.
    sDEObject* carriers[3] = {plane(0, 0, 1, 0), line({0, 0, 0}, {1, 0, 0}), point(1, 2, 3)};
    for (int cls : {DE_ID_FREE_POINT_ON_LINE3, DE_ID_FREE_POINT_ON_PLANE3, DE_ID_POINT_BY_REAL_AND_LINE3}) {
        const int attribute = cls == DE_ID_FREE_POINT_ON_PLANE3 ? DE_ID_IN_PLANE : DE_ID_IN_LINE;
        // Each count gets a relation of its own, so no attribute set earlier can affect the
        // answer. No carrier at all is accepted with 0; two or three are refused.
        for (int count : {0, 2, 3})
            EXPECT_EQ(DESetAttribute(make(cls), attribute, count, carriers), count == 0 ? 0 : -1);
        // Picks a carrier of the wrong kind for each class: a plane instead of a line, a line
        // instead of a plane, and a point instead of a line.
        sDEObject* wrong = cls == DE_ID_FREE_POINT_ON_LINE3    ? carriers[0]
                           : cls == DE_ID_FREE_POINT_ON_PLANE3 ? carriers[1]
                                                               : carriers[2];
        sDEObject* relation = make(cls);
        sDEObject* out = make(DE_ID_POINT3);
        // The kind is not checked when the attribute is set, which answers 1. It comes out when
        // the relation operates: no error is answered, but the point is left undefined.
        ASSERT_EQ(DESetAttribute(relation, attribute, 1, &wrong), 1);
        ASSERT_EQ(DESetAttribute(relation, DE_ID_OUT_POINT, 1, &out), 1);
        activate(relation);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        EXPECT_GE(DEProcessMessage(relation, DE_ID_OPERATE, nullptr), 0);
        EXPECT_FALSE(de::isDefined(out)) << cls;
        // Dragging such a point must not report success either. Valid coordinates and a missing
        // pick vector may both be answered with 0 or an error.
        const double xyzw[4] = {1, 1, 1, 1};
        EXPECT_LE(DEProcessMessage(relation, DE_ID_SET_POSITION_FROM_COORDINATES, const_cast<double*>(xyzw)),
                  0);
        EXPECT_LE(DEProcessMessage(relation, DE_ID_SET_POSITION_FROM_PICK_VECTOR, nullptr), 0);
    }
}

}  // namespace

}  // namespace badinput_test
