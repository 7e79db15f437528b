// A figure of free points, constructions and stored values saved as a
// document, read back into a fresh owner, recomputed and saved again.
#include <gtest/gtest.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEXml.h>

#include "Geometry3Fixture.h"

namespace documents_test {

namespace {

using g3test::Geometry3Test;
using g3test::near;
using g3test::xml;

// Holds the small construction helper of the test below. The relation it builds is handed back
// without being run, so the test itself decides when values are computed.
class Documents : public Geometry3Test {
protected:
    void SetUp() override {
        Geometry3Test::SetUp();
        // A fatal failure here makes gtest skip the test body, so no figure is built without its
        // class name registered.
        ASSERT_GT(DESetStringIndex(u"test_figure", g3test::kFigureClass), 0);
    }

    // Attaches the inputs in the order given, then one new object as output. It sends the relation
    // no message; `output` is written before it is attached, so it must not be null.
    sDEObject* relation(int classId, std::initializer_list<std::pair<int, std::vector<sDEObject*>>> inputs,
                        int outputAttribute, int outputClass, sDEObject** output) {
        sDEObject* r = make(classId);
        for (const auto& [attribute, objects] : inputs)
            DESetAttribute(r, attribute, static_cast<int>(objects.size()), objects.data());
        *output = make(outputClass);
        DESetAttribute(r, outputAttribute, 1, output);
        return r;
    }
};

TEST_F(Documents, AFigureSavesReloadsRecomputesAndSavesTheSame) {
    const double pa[4] = {0, 0, 1, 1}, pb[4] = {1, 2, -1, 1};
    sDEObject* a = make(DE_ID_POINT3);
    sDEObject* b = make(DE_ID_POINT3);
    sDEObject* fa = make(DE_ID_FREE_POINT_IN_SPACE3, const_cast<double*>(pa));
    sDEObject* fb = make(DE_ID_FREE_POINT_IN_SPACE3, const_cast<double*>(pb));
    DESetAttribute(fa, DE_ID_OUT_POINT, 1, &a);
    DESetAttribute(fb, DE_ID_OUT_POINT, 1, &b);
    sDEObject* l = nullptr;
    relation(DE_ID_LINE_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {a, b}}}, DE_ID_OUT_LINE, DE_ID_LINE3, &l);
    sDEObject* ground = plane(0, 0, 1, 0);
    sDEObject* meet = nullptr;
    relation(DE_ID_POINT_BY_LINE_AND_PLANE3, {{DE_ID_IN_LINE, {l}}, {DE_ID_IN_PLANE, {ground}}},
             DE_ID_OUT_POINT, DE_ID_POINT3, &meet);
    sDEObject* segment = make(DE_ID_SUBLINE3);
    // No relation controls this segment, so after loading its value can only come from the saved
    // text, unlike that of `meet`.
    ASSERT_EQ(parseValue(segment, u"(1,1,1,1)(-1,1,-1,1)"), 1);
    // Only the two free points are operated by hand; the line and the meeting point get their
    // values by the time DEProcessTasks returns.
    for (sDEObject* r : {fa, fb}) DEProcessMessage(r, DE_ID_OPERATE, nullptr);
    DEAssignIDToMembers(figure);
    DEProcessTasks(0);
    ASSERT_TRUE(de::isDefined(meet));
    // From (0,0,1) to (1,2,-1), z falls from 1 to -1 and is 0 halfway, at (0.5,1,0).
    EXPECT_TRUE(near(affine(meet), {0.5, 1, 0}));

    const std::string saved = xml(figure);
    EXPECT_NE(saved.find("<position>"), std::string::npos) << saved;
    const std::string bytes = saved;
    sDETreeRep* tree = DEParseTreeRepFromString(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_NE(tree, nullptr);
    sDEObject* copy = DEParseObject(tree, nullptr, nullptr);
    // Freed before the null check, so a failed parse does not leak the tree.
    DEDestroyTreeRep(tree);
    ASSERT_NE(copy, nullptr);
    DEProcessTasks(0);
    // The constructed point is recomputed after loading.
    std::vector<sDEObject*> points;
    DEObjectEnumerator list{&de::appendObjectToList, &points};
    DEGetMembersMatchingClass(copy, DE_ID_POINT3, &list);
    int definedPoints = 0;
    for (sDEObject* p : points) definedPoints += de::isDefined(p);
    // The points `a`, `b` and `meet`; undefined points are found too but add nothing, so a `meet`
    // left uncomputed would give 2.
    EXPECT_EQ(definedPoints, 3);
    EXPECT_EQ(xml(copy), saved);
    DEDestroyObject(copy);
}

}  // namespace

}  // namespace documents_test
