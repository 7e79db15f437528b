// A figure with the points on carriers, segments, rays, vectors, circles,
// arcs and points at a signed distance saves, reloads, recomputes and saves
// again byte for byte, under the C locale and a comma-decimal one.
#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEXml.h>

#include <clocale>
#include <string>
#include <vector>

#include "Geometry3Fixture.h"

namespace curveconstructiondocuments_test {

namespace {

using g3test::xml;

// Builds a figure through small helpers. Each helper makes a relation, wires it, runs it and
// appends it to `relations`, so the last entry is the relation just built. The test saves the
// whole figure at the end.
class CurveConstructionDocuments : public g3test::Geometry3Test {
protected:
    void SetUp() override {
        // The base set-up comes first. A failed assertion on the string index is fatal in SetUp,
        // so gtest then skips the test body.
        Geometry3Test::SetUp();
        ASSERT_GT(DESetStringIndex(u"test_figure", g3test::kFigureClass), 0);
    }

    // A relation of the class with its inputs (attribute, objects) and one
    // new output of the class in `outputAttribute`; linked and active.
    sDEObject* relation(int classId, std::vector<std::pair<int, std::vector<sDEObject*>>> inputs,
                        int outputAttribute, int outputClass, sDEObject** output = nullptr) {
        // Messages go in a fixed order: inputs and output are attached first, then the relation is
        // activated, linked and operated, so the first computation already sees its whole wiring.
        sDEObject* r = make(classId);
        for (auto& [attribute, objects] : inputs)
            EXPECT_EQ(DESetAttribute(r, attribute, static_cast<int>(objects.size()), objects.data()), 1)
                << classId;
        sDEObject* out = make(outputClass);
        EXPECT_EQ(DESetAttribute(r, outputAttribute, 1, &out), 1) << classId;
        activate(r);
        DEProcessMessage(r, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(r, DE_ID_OPERATE, nullptr);
        // Exactly one entry is appended per call. onCarrier and the invert step rely on this when
        // they use relations.back().
        relations.push_back(r);
        outputs.push_back(out);
        if (output != nullptr) *output = out;
        return out;
    }
    sDEObject* freePoint(double x, double y, double z) {
        // Homogeneous coordinates with weight 1, so the first three numbers are the affine
        // position.
        const double p[4] = {x, y, z, 1};
        sDEObject* r = make(DE_ID_FREE_POINT_IN_SPACE3, const_cast<double*>(p));
        sDEObject* out = make(DE_ID_POINT3);
        DESetAttribute(r, DE_ID_OUT_POINT, 1, &out);
        activate(r);
        DEProcessMessage(r, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(r, DE_ID_OPERATE, nullptr);
        // The relation is recorded but its point is not put into `outputs`, so the final
        // definedness loop does not cover free points directly.
        relations.push_back(r);
        return out;
    }
    // A point on the carrier placed at the carrier's point nearest to x.
    sDEObject* onCarrier(int classId, int attribute, sDEObject* carrier, std::vector<double> x) {
        sDEObject* out = nullptr;
        relation(classId, {{attribute, {carrier}}}, DE_ID_OUT_POINT, DE_ID_POINT3, &out);
        // Pending tasks run before the position is set, so that the carrier is up to date when the
        // nearest point is sought.
        DEProcessTasks(0);
        const double h[4] = {x[0], x[1], x[2], 1};
        EXPECT_EQ(
            DEProcessMessage(relations.back(), DE_ID_SET_POSITION_FROM_COORDINATES, const_cast<double*>(h)),
            1)
            << classId;
        // relation() has already operated once, before the position was set. This second run
        // brings the output point to the new place.
        DEProcessMessage(relations.back(), DE_ID_OPERATE, nullptr);
        return out;
    }
    // A plain real without a controlling relation: nothing computes it, so it is marked defined by
    // hand. It enters neither list.
    sDEObject* number(double value) {
        sDEObject* r = make(DE_ID_REAL);
        const int state = 0;
        DEProcessMessage(r, DE_ID_SET_REAL_DOUBLE_VALUE, &value);
        DEProcessMessage(r, DE_ID_SET_REAL_STATE_VALUE, const_cast<int*>(&state));
        de::setDefined(r, true);
        return r;
    }

    // Relations in the order they were built; the last one is the target of follow-up messages.
    std::vector<sDEObject*> relations;
    // Outputs made by relation(), including those whose caller ignores the result, so each can be
    // checked for definedness.
    std::vector<sDEObject*> outputs;
};

TEST_F(CurveConstructionDocuments, AFigureOfEveryClassSavesReloadsAndSavesTheSameBytes) {
    sDEObject* a = freePoint(2, 3, 4);
    sDEObject* b = freePoint(0.1, 0.2, 0.3);
    // 0.1 and 7/3 have no finite binary form, and 1e-9 and 1e9 are far apart in size, so number
    // printing and reading must preserve full doubles.
    sDEObject* c = freePoint(1e-9, 1e9, -7.0 / 3);
    DEProcessTasks(0);
    sDEObject* ab = relation(DE_ID_SEGMENT_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {a, b}}}, DE_ID_OUT_SUBLINE,
                             DE_ID_SUBLINE3);
    sDEObject* ray = relation(DE_ID_RAY_BY_TWO_POINTS3, {{DE_ID_IN_ORIGIN, {b}}, {DE_ID_IN_POINT, {c}}},
                              DE_ID_OUT_SUBLINE, DE_ID_SUBLINE3);
    sDEObject* ac =
        relation(DE_ID_LINE_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {a, c}}}, DE_ID_OUT_LINE, DE_ID_LINE3);
    sDEObject* ground = plane(1, -7.0 / 3, 1e-9, 1.0 / 3);
    // The segment, ray and plane must be computed before points are placed on them.
    DEProcessTasks(0);
    // The target is off the segment; its foot lies about 0.59 of the way from a to b, inside the
    // segment.
    onCarrier(DE_ID_FREE_POINT_ON_LINE3, DE_ID_IN_LINE, ab, {1, 1, 2});
    // The foot lies about 6.8e-9 of the way from b to c, which is still on the ray, close to its
    // origin.
    onCarrier(DE_ID_FREE_POINT_ON_LINE3, DE_ID_IN_LINE, ray, {0.1, 7, 0});
    // The plane's equation gives about -0.033 here, so the point has to be projected and is not
    // stored as given.
    onCarrier(DE_ID_FREE_POINT_ON_PLANE3, DE_ID_IN_PLANE, ground, {0.1, 0.2, 0.3});
    sDEObject* distance = nullptr;
    relation(DE_ID_POINT_BY_REAL_AND_LINE3,
             {{DE_ID_IN_LINE, {ac}}, {DE_ID_IN_REAL, {number(-7.0 / 3)}}, {DE_ID_IN_ORIGIN, {a}}},
             DE_ID_OUT_POINT, DE_ID_POINT3, &distance);
    // Must directly follow the relation above, since it sets the flag on the last one built. The
    // saved text is searched for it below.
    ASSERT_EQ(parseValue(relations.back(), u"true", DE_ID_INVERT), 1);
    // A null object in the origin slot: the point is measured without a given origin and must
    // still come out defined.
    sDEObject* none = nullptr;
    relation(DE_ID_POINT_BY_REAL_AND_LINE3,
             {{DE_ID_IN_LINE, {ray}}, {DE_ID_IN_REAL, {number(0.1)}}, {DE_ID_IN_ORIGIN, {none}}},
             DE_ID_OUT_POINT, DE_ID_POINT3);
    // Vectors, their sum and cross product.
    sDEObject* u = relation(DE_ID_VECTOR_BY_TWO_POINTS3, {{DE_ID_IN_ORIGIN, {a}}, {DE_ID_IN_END, {b}}},
                            DE_ID_OUT_VECTOR, DE_ID_VECTOR3);
    sDEObject* v = relation(DE_ID_VECTOR_BY_TWO_POINTS3, {{DE_ID_IN_ORIGIN, {b}}, {DE_ID_IN_END, {c}}},
                            DE_ID_OUT_VECTOR, DE_ID_VECTOR3);
    // The same vector is passed twice, so the list of inputs holds a duplicate that has to survive
    // saving.
    relation(DE_ID_VECTOR_SUM_OF_TWO_VECTORS3, {{DE_ID_IN_ORIGIN, {c}}, {DE_ID_IN_VECTORS, {u, u}}},
             DE_ID_OUT_VECTOR, DE_ID_VECTOR3);
    relation(DE_ID_VECTOR_CROSSPROD_OF_TWO_VECTORS3, {{DE_ID_IN_ORIGIN, {a}}, {DE_ID_IN_VECTORS, {v, u}}},
             DE_ID_OUT_VECTOR, DE_ID_VECTOR3);
    // Circles and an arc, with points on them and a length along one.
    sDEObject* d = freePoint(-1, 2, 0.5);
    sDEObject* circle = relation(DE_ID_CIRCLE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {a, b, d}}},
                                 DE_ID_OUT_CONIC, DE_ID_CONIC3);
    // The same three points as the circle in another order: the arc ends at d and b and passes
    // through a.
    sDEObject* arc = relation(DE_ID_CIRCLE_ARC_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {d, a, b}}},
                              DE_ID_OUT_SUBCONIC, DE_ID_SUBCONIC3);
    relation(DE_ID_CIRCLE_BY_AXIS_AND_POINT3, {{DE_ID_IN_LINE, {ac}}, {DE_ID_IN_POINT, {b}}}, DE_ID_OUT_CONIC,
             DE_ID_CONIC3);
    // Centre and rim are made as points on the plane because their targets do not lie on it.
    sDEObject* centre = onCarrier(DE_ID_FREE_POINT_ON_PLANE3, DE_ID_IN_PLANE, ground, {2, 3, 4});
    sDEObject* rim = onCarrier(DE_ID_FREE_POINT_ON_PLANE3, DE_ID_IN_PLANE, ground, {1e-9, 1e9, -7.0 / 3});
    relation(DE_ID_CIRCLE_ON_PLANE_BY_CENTER_AND_POINT3,
             {{DE_ID_IN_PLANE, {ground}}, {DE_ID_IN_CENTER, {centre}}, {DE_ID_IN_POINT, {rim}}},
             DE_ID_OUT_CONIC, DE_ID_CONIC3);
    relation(DE_ID_CIRCLE_ON_PLANE_BY_CENTER_AND_RADIUS3,
             {{DE_ID_IN_PLANE, {ground}}, {DE_ID_IN_CENTER, {centre}}, {DE_ID_IN_RADIUS, {number(0.1)}}},
             DE_ID_OUT_CONIC, DE_ID_CONIC3);
    // The radius comes from the segment ab here, not from a real as above.
    relation(DE_ID_CIRCLE_ON_PLANE_BY_CENTER_AND_RADIUS3,
             {{DE_ID_IN_PLANE, {ground}}, {DE_ID_IN_CENTER, {centre}}, {DE_ID_IN_RADIUS, {ab}}}, DE_ID_OUT_CONIC,
             DE_ID_CONIC3);
    // The circle and the arc need their values before points can be placed on them.
    DEProcessTasks(0);
    onCarrier(DE_ID_FREE_POINT_ON_CONIC3, DE_ID_IN_CONIC, circle, {0.1, 0.2, 0.3});
    onCarrier(DE_ID_FREE_POINT_ON_CONIC3, DE_ID_IN_CONIC, arc, {2, 3, 4});
    sDEObject* alongCircle = nullptr;
    relation(DE_ID_POINT_BY_REAL_AND_CONIC3,
             {{DE_ID_IN_CONIC, {circle}}, {DE_ID_IN_REAL, {number(-7.0 / 3)}}, {DE_ID_IN_ORIGIN, {b}}},
             DE_ID_OUT_POINT, DE_ID_POINT3, &alongCircle);
    // Ids are given once, before the loop, so both locale passes save the same figure.
    DEAssignIDToMembers(figure);
    DEProcessTasks(0);
    // Fatal, unlike the loop below: without these two points the text comparison would say little.
    ASSERT_TRUE(de::isDefined(distance));
    ASSERT_TRUE(de::isDefined(alongCircle));
    // Every output is defined, so that the texts hold computed values.
    for (sDEObject* o : outputs) EXPECT_TRUE(de::isDefined(o)) << DEGetClass(DEGetControllingRelation(o));

    // Parses the bytes into a tree and the tree into an object without a parent. The tasks are run
    // so the copy recomputes before it is saved. The caller must destroy the result, which is null
    // if parsing failed.
    const auto reload = [](const std::string& bytes) {
        sDETreeRep* tree = DEParseTreeRepFromString(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_NE(tree, nullptr);
        sDEObject* copy = tree != nullptr ? DEParseObject(tree, nullptr, nullptr) : nullptr;
        DEDestroyTreeRep(tree);
        DEProcessTasks(0);
        return copy;
    };
    // The text from the first locale that could be set; later locales must reproduce it exactly,
    // so a decimal comma would show up here.
    std::string reference;
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        if (std::setlocale(LC_ALL, locale) == nullptr) {
            // A missing locale counts as a failure, not a skip, so the comma case cannot drop out
            // unnoticed.
            ADD_FAILURE() << "locale " << locale << " is not installed";
            continue;
        }
        const std::string first = xml(figure);
        if (reference.empty()) reference = first;
        EXPECT_EQ(first, reference) << locale;
        // These searches make sure the positions and the flag really are in the text; two equal
        // texts lacking them would otherwise pass.
        EXPECT_NE(first.find("<position>"), std::string::npos);
        EXPECT_NE(first.find("<poly_position>"), std::string::npos);
        EXPECT_NE(first.find("<invert>true</invert>"), std::string::npos);
        EXPECT_NE(first.find("<arc_position>"), std::string::npos);
        sDEObject* copy = reload(first);
        ASSERT_NE(copy, nullptr) << locale;
        const std::string second = xml(copy);
        EXPECT_EQ(second, first) << locale;
        DEDestroyObject(copy);
    }
    // The locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    std::setlocale(LC_ALL, "C");
}

}  // namespace

}  // namespace curveconstructiondocuments_test
