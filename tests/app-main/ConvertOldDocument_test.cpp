// Conversion of older documents: the proportionality test of homogeneous
// coordinates, the writing build read from the version text, and a document
// of the current build that recomputes to its stored positions.
#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/InterfaceIds.h>

#include <QFile>
#include <QString>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "AppDataFixture.h"
#include "ConvertOldDocument.h"
#include "application.h"

namespace convertolddocument_test {

namespace {

TEST(ConvertOldDocument, ProportionalVectors) {
    const double a[4] = {1, 2, 3, 1}, twice[4] = {2, 4, 6, 2}, near[4] = {1, 2, 3 + 1e-9, 1}, other[4] = {1, 2, 4, 1};
    const double zero[4] = {0, 0, 0, 0};
    EXPECT_EQ(app::areVectorsProportional(4, a, 1, twice, 1, 20), 1);
    EXPECT_EQ(app::areVectorsProportional(4, a, 1, near, 1, 20), 1);   // mean minor below 2^-20
    EXPECT_EQ(app::areVectorsProportional(4, a, 1, near, 1, 40), 0);   // not below 2^-40
    EXPECT_EQ(app::areVectorsProportional(4, a, 1, other, 1, 20), 0);
    EXPECT_EQ(app::areVectorsProportional(4, a, 1, zero, 1, 20), 1);
    // Strides pick every other value.
    const double interleaved[8] = {1, 9, 2, 9, 3, 9, 1, 9};
    EXPECT_EQ(app::areVectorsProportional(4, interleaved, 2, twice, 1, 20), 1);
}

TEST(ConvertOldDocument, WritingBuildFromTheVersionText) {
    const struct {
        const char16_t* version;
        int answer;
        int build;
    } cases[] = {
        {u"2.1.2 (318)", 1, 318}, {u"2.0.1 (241)", 1, 241}, {u"2.1 (300) beta", 1, 300}, {u"1.0", 1, 318},
        {u"2.1 (x)", 1, 318},     {u"", 1, 241},            {nullptr, 1, 241},          {u"2.1.2 (100)", 0, 318},
    };
    for (const auto& c : cases) EXPECT_EQ(app::writingBuild(c.version, c.answer), c.build) << c.answer;
}

class Conversion : public apptest::AppEngineTest {
protected:
    static std::string xmlOf(sDEObject* object) {
        sDETreeRep* tree = DESerializeObject(object);
        std::u16string text;
        sDEOutStream out{[](void* u, const DEWChar* t, int n) { static_cast<std::u16string*>(u)->append(t, n); }, &text};
        DESerializeTreeRep(tree, &out);
        DEDestroyTreeRep(tree);
        return QString::fromStdU16String(text).toStdString();
    }
};

TEST_F(Conversion, ADocumentThatRecomputesToItsStoredPositionsIsLeftUnchanged) {
    EXPECT_EQ(app::convertOldDocument(nullptr), -1);
    QFile file(QStringLiteral(OVX_BUILD_DIR "/examples/points-and-line.ovx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    sDETreeRep* tree = DEParseTreeRepFromString(text.constData(), static_cast<int>(text.size()));
    ASSERT_NE(tree, nullptr);
    sDEObject* document = DEParseObject(tree, application, nullptr);
    DEDestroyTreeRep(tree);
    ASSERT_NE(document, nullptr);
    DEProcessMessage(document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
    DEProcessTasks(0);
    const std::string before = xmlOf(document);
    EXPECT_EQ(app::convertOldDocument(document), 1);
    EXPECT_EQ(xmlOf(document), before);
}

TEST_F(Conversion, APointOnALineStoredOffItMovesToItsFootAndTheAnswerSaysItDiffers) {
    sDEObject* document = DECreateObject(DE_ID_DOCUMENT, application, nullptr);
    ASSERT_NE(document, nullptr);
    auto make = [&](const char16_t* name, void* argument = nullptr) {
        return DECreateObject(DEGetStringIndex(name, 0), document, argument);
    };
    auto link = [](sDEObject* relation) {
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    };
    sDEObject* ends[2];
    const double places[2][4] = {{0, 0, 0, 1}, {4, 0, 0, 1}};
    for (int i = 0; i < 2; ++i) {
        sDEObject* relation = make(u"free_point_in_space3", const_cast<double*>(places[i]));
        ends[i] = make(u"point3");
        DESetAttribute(relation, DEGetStringIndex(u"out_point", 0), 1, &ends[i]);
        link(relation);
    }
    sDEObject* lineRelation = make(u"line_by_two_points3");
    sDEObject* line = make(u"line3");
    DESetAttribute(lineRelation, DEGetStringIndex(u"in_points", 0), 2, ends);
    DESetAttribute(lineRelation, DEGetStringIndex(u"out_line", 0), 1, &line);
    link(lineRelation);
    sDEObject* onLine = make(u"free_point_on_line3");
    sDEObject* point = make(u"point3");
    DESetAttribute(onLine, DEGetStringIndex(u"in_line", 0), 1, &line);
    DESetAttribute(onLine, DEGetStringIndex(u"out_point", 0), 1, &point);
    const double at[4] = {1, 0, 0, 1};
    ASSERT_EQ(DEProcessMessage(onLine, DE_ID_SET_POSITION_FROM_COORDINATES, const_cast<double*>(at)), 1);
    link(onLine);
    DEAssignIDToMembers(document);
    // As a file of an earlier build may have it: the point stored elsewhere
    // than its parameter puts it.
    auto store = [&](const char16_t* value) {
        sDETreeRep* element = DECreateTreeRep(DE_ID_VALUE, value);
        DEProcessMessage(point, DE_ID_PARSE_VALUE_ELEMENT, element);
        DEDestroyTreeRep(element);
    };
    auto coordinates = [&] {
        double xyz[3] = {0, 0, 0};
        DEProcessMessage(point, DEGetStringIndex(u"get_affine_double_coordinates", 0), xyz);
        return std::vector<double>{xyz[0], xyz[1], xyz[2]};
    };
    store(u"(2,0,0,1)");
    EXPECT_EQ(app::convertOldDocument(document), 1);
    std::vector<double> at2 = coordinates();
    EXPECT_NEAR(at2[0], 2, 1e-12);
    EXPECT_NEAR(at2[1], 0, 1e-12);
    store(u"(3,2,0,1)");
    EXPECT_EQ(app::convertOldDocument(document), 0);
    std::vector<double> foot = coordinates();
    EXPECT_NEAR(foot[0], 3, 1e-12);
    EXPECT_NEAR(foot[1], 0, 1e-12);
    DEDestroyObject(document);
}

// A line and a circle crossing twice, as a file of an earlier build may hold
// them: the two points of the pair stored the other way round. Conversion
// exchanges the pair's outputs so that each point keeps the place stored.
TEST_F(Conversion, ALineCirclePairStoredTheOtherWayRoundIsExchangedAndAgrees) {
    sDEObject* document = DECreateObject(DE_ID_DOCUMENT, application, nullptr);
    ASSERT_NE(document, nullptr);
    auto make = [&](const char16_t* name, void* argument = nullptr) {
        return DECreateObject(DEGetStringIndex(name, 0), document, argument);
    };
    auto id = [](const char16_t* name) { return DEGetStringIndex(name, 0); };
    auto link = [](sDEObject* relation) {
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    };
    auto freePoint = [&](double x, double y) {
        const double place[4] = {x, y, 0, 1};
        sDEObject* relation = make(u"free_point_in_space3", const_cast<double*>(place));
        sDEObject* point = make(u"point3");
        DESetAttribute(relation, id(u"out_point"), 1, &point);
        link(relation);
        return point;
    };
    // The line y = 1 and the circle about the origin of radius 2: (+-sqrt(3), 1, 0).
    sDEObject* ends[2] = {freePoint(-3, 1), freePoint(3, 1)};
    sDEObject* lineRelation = make(u"line_by_two_points3");
    sDEObject* line = make(u"line3");
    DESetAttribute(lineRelation, id(u"in_points"), 2, ends);
    DESetAttribute(lineRelation, id(u"out_line"), 1, &line);
    link(lineRelation);
    sDEObject* through[3] = {freePoint(2, 0), freePoint(0, 2), freePoint(-2, 0)};
    sDEObject* circleRelation = make(u"circle_by_three_points3");
    sDEObject* circle = make(u"conic3");
    DESetAttribute(circleRelation, id(u"in_points"), 3, through);
    DESetAttribute(circleRelation, id(u"out_conic"), 1, &circle);
    link(circleRelation);
    sDEObject* pair = make(u"points_by_line_and_conic3");
    sDEObject* points[2] = {make(u"point3"), make(u"point3")};
    DESetAttribute(pair, id(u"in_line"), 1, &line);
    DESetAttribute(pair, id(u"in_conic"), 1, &circle);
    DESetAttribute(pair, id(u"out_points"), 2, points);
    link(pair);
    DEAssignIDToMembers(document);
    DEProcessTasks(0);
    auto coordinates = [&](sDEObject* point) {
        double xyz[3] = {0, 0, 0};
        EXPECT_EQ(DEProcessMessage(point, id(u"get_affine_double_coordinates"), xyz), 1);
        return std::vector<double>{xyz[0], xyz[1], xyz[2]};
    };
    const std::vector<double> computed[2] = {coordinates(points[0]), coordinates(points[1])};
    ASSERT_NEAR(std::fabs(computed[0][0]), std::sqrt(3.0), 1e-9);
    ASSERT_NEAR(computed[0][0], -computed[1][0], 1e-9);

    // Each point stored at the other's place.
    for (int i = 0; i < 2; ++i) {
        char value[128];
        std::snprintf(value, sizeof value, "(%.17g,%.17g,%.17g,1)", computed[1 - i][0], computed[1 - i][1],
                      computed[1 - i][2]);
        const std::u16string text = QString::fromLatin1(value).toStdU16String();
        sDETreeRep* element = DECreateTreeRep(DE_ID_VALUE, text.c_str());
        DEProcessMessage(points[i], DE_ID_PARSE_VALUE_ELEMENT, element);
        DEDestroyTreeRep(element);
    }
    EXPECT_EQ(app::convertOldDocument(document), 1);
    EXPECT_EQ(DEGetAttributeElement(pair, id(u"out_points"), 0), points[1]);
    EXPECT_EQ(DEGetAttributeElement(pair, id(u"out_points"), 1), points[0]);
    for (int i = 0; i < 2; ++i) {
        const std::vector<double> now = coordinates(points[i]);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(now[k], computed[1 - i][k], 1e-9) << i << " " << k;
    }
    // Stored as computed, the pair is left as it is.
    EXPECT_EQ(app::convertOldDocument(document), 1);
    EXPECT_EQ(DEGetAttributeElement(pair, id(u"out_points"), 0), points[1]);
    DEDestroyObject(document);
}

// Solids in a document built as a file of an earlier build would hold them.
struct SolidDocument {
    explicit SolidDocument(sDEObject* application) : document(DECreateObject(DE_ID_DOCUMENT, application, nullptr)) {}
    ~SolidDocument() { DEDestroyObject(document); }
    SolidDocument(const SolidDocument&) = delete;
    SolidDocument& operator=(const SolidDocument&) = delete;
    static int id(const char16_t* name) { return DEGetStringIndex(name, 0); }
    sDEObject* make(const char16_t* name, void* argument = nullptr) {
        return DECreateObject(id(name), document, argument);
    }
    static void link(sDEObject* relation) {
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    }
    sDEObject* freePoint(double x, double y, double z) {
        const double place[4] = {x, y, z, 1};
        sDEObject* relation = make(u"free_point_in_space3", const_cast<double*>(place));
        sDEObject* point = make(u"point3");
        DESetAttribute(relation, id(u"out_point"), 1, &point);
        link(relation);
        return point;
    }
    // The solid the class makes on the points.
    sDEObject* solid(const char16_t* className, std::vector<sDEObject*> points) {
        sDEObject* relation = make(className);
        sDEObject* net = make(u"polynet3");
        DESetAttribute(relation, id(u"in_points"), static_cast<int>(points.size()), points.data());
        DESetAttribute(relation, id(u"out_polynet"), 1, &net);
        link(relation);
        return net;
    }
    sDEObject* folding(sDEObject* source) {
        sDEObject* relation = make(u"polynet_free_folding_from_polynet3");
        sDEObject* net = make(u"polynet3");
        DESetAttribute(relation, id(u"in_polynet"), 1, &source);
        DESetAttribute(relation, id(u"out_polynet"), 1, &net);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        EXPECT_EQ(DEProcessMessage(relation, id(u"reset_folding_context"), nullptr), 1);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
        return relation;
    }
    // The text of one value element of the object, or "<none>".
    static std::string element(sDEObject* object, const char16_t* name) {
        sDETreeRep* root = DECreateTreeRep(DE_ID_OBJECT, nullptr);
        DEProcessMessage(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, root);
        std::string out = "<none>";
        for (sDETreeRep* c = root->child; c != nullptr; c = c->next)
            if (c->elementId == id(name) && c->text != nullptr)
                out = QString::fromStdU16String(std::u16string(c->text)).toStdString();
        DEDestroyTreeRep(root);
        return out;
    }
    static void store(sDEObject* object, const char16_t* name, const std::string& text) {
        const std::u16string value = QString::fromStdString(text).toStdU16String();
        sDETreeRep* node = DECreateTreeRep(id(name), value.c_str());
        EXPECT_EQ(DEProcessMessage(object, DE_ID_PARSE_VALUE_ELEMENT, node), 1) << text;
        DEDestroyTreeRep(node);
    }

    sDEObject* document;
};

// Earlier builds kept an edge by its two ends: the edge whose index the file
// holds may since have become another one, and the stored ends find it again.
TEST_F(Conversion, ABoxEdgeStoredByItsEndsIsFoundAgain) {
    SolidDocument d(application);
    sDEObject* box = d.solid(u"box_by_two_points3", {d.freePoint(0, 0, 0), d.freePoint(1, 2, 3)});
    sDEObject* edge = d.make(u"edge_of_polynet3");
    sDEObject* segment = d.make(u"subline3");
    DESetAttribute(edge, d.id(u"in_polynet"), 1, &box);
    DESetAttribute(edge, d.id(u"out_subline"), 1, &segment);
    const double ends[8] = {0, 2, 3, 1, 1, 2, 3, 1};
    ASSERT_EQ(DEProcessMessage(edge, DE_ID_SET_POSITION_FROM_COORDINATES, const_cast<double*>(ends)), 1);
    d.link(edge);
    DEAssignIDToMembers(d.document);
    DEProcessTasks(0);
    const std::string position = d.element(edge, u"position"), stored = d.element(segment, u"value");
    ASSERT_NE(position, "(-1,-1)");
    // The file's index names another edge; its segment still holds the ends.
    const std::string other = position == "(0,0)" ? "(0,1)" : "(0,0)";
    d.store(edge, u"position", other);
    EXPECT_EQ(app::convertOldDocument(d.document), 1);
    EXPECT_EQ(d.element(edge, u"position"), position);
    EXPECT_EQ(d.element(segment, u"value"), stored);
}

TEST_F(Conversion, AFoldingStateIsKeptWhenItFitsAndRebuiltWhenItDoesNot) {
    SolidDocument d(application);
    sDEObject* box = d.solid(u"box_by_two_points3", {d.freePoint(0, 0, 0), d.freePoint(1, 2, 3)});
    sDEObject* tetrahedron =
        d.solid(u"tetrahedron_by_four_points3", {d.freePoint(5, 0, 0), d.freePoint(6, 0, 0), d.freePoint(5, 1, 0), d.freePoint(5, 0, 1)});
    sDEObject* boxFolding = d.folding(box);
    sDEObject* tetraFolding = d.folding(tetrahedron);
    DEAssignIDToMembers(d.document);
    DEProcessTasks(0);
    const std::string fitting = d.element(boxFolding, u"folding_state");
    const std::string tetraState = d.element(tetraFolding, u"folding_state");
    ASSERT_NE(fitting, "<none>");
    ASSERT_NE(fitting, tetraState);
    const std::string before = xmlOf(d.document);
    EXPECT_EQ(app::convertOldDocument(d.document), 1);
    EXPECT_EQ(xmlOf(d.document), before);
    // The tetrahedron's state does not fit the box: rebuilt from its first
    // factor (both start at the same one), the box's own state comes back.
    d.store(boxFolding, u"folding_state", tetraState);
    EXPECT_EQ(app::convertOldDocument(d.document), 1);
    EXPECT_EQ(d.element(boxFolding, u"folding_state"), fitting);
    EXPECT_EQ(d.element(tetraFolding, u"folding_state"), tetraState);
    EXPECT_EQ(xmlOf(d.document), before);
}

}  // namespace

}  // namespace convertolddocument_test
