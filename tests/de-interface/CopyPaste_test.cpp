// Copy and paste through the engine clipboard: the UTF-8 writer, figure
// objects with just enough of their construction, layouts of pages and
// views, documents reduced to one view, what other programs may not hand
// over, and pasted text saving like the text it came from.
#include <ovxde/DEValueText.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "BaseObjects.h"
#include "ClipboardScene.h"
#include "CopyPaste.h"
#include "FakeTextKit.h"
#include "WorkspaceLayout.h"

namespace copypaste_test {

namespace {

using cliptest::ClipboardScene;
using cliptest::membersOf;

std::string hex(const std::string& bytes) {
    std::string out;
    char buffer[4];
    for (unsigned char c : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", c);
        out += buffer;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

TEST(CopyPasteUtf8, EachCharacterIsOneSequenceAndLoneSurrogatesAreReplaced) {
    struct Case {
        std::vector<std::u16string> pieces;  // written one after the other
        const char* bytes;
    };
    const Case cases[] = {
        {{u"A\u007F"}, "41 7F"},
        {{u"\u0080\u07FF"}, "C2 80 DF BF"},
        {{u"\u0800\u20AC\uFFFD"}, "E0 A0 80 E2 82 AC EF BF BD"},
        {{u"\U0001D538"}, "F0 9D 94 B8"},
        // A pair split between two writes is still one character.
        {{std::u16string(1, 0xD835), std::u16string(1, 0xDD38)}, "F0 9D 94 B8"},
        {{std::u16string(1, 0xD835) + u"A"}, "EF BF BD 41"},
        {{std::u16string(1, 0xDD38)}, "EF BF BD"},
        {{std::u16string(1, 0xD835)}, "EF BF BD"},
        {{std::u16string(1, 0xD835) + std::u16string(1, 0xD835) + std::u16string(1, 0xDC00)}, "EF BF BD F0 9D 90 80"},
    };
    for (const Case& c : cases) {
        de::Utf8Writer writer;
        for (const std::u16string& piece : c.pieces)
            writer.stream()->write(writer.stream()->user, piece.data(), static_cast<int>(piece.size()));
        EXPECT_EQ(hex(writer.text()), c.bytes);
    }
}

// Points A, B, C, D free; the ends of the line are the middles of A and B
// and of C and D.
std::string lineOfMiddles(const char* a, const char* b, const char* c, const char* d) {
    std::string text = cliptest::kPageWithView;
    const char* places[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        const std::string id = std::to_string(i + 1);
        text += "<point3><id>%" + id + "</id><graphic_layers>default_layer</graphic_layers></point3>";
        text += "<free_point_in_space3><id>%" + std::to_string(i + 11) + "</id><position>" + places[i] +
                "</position><out_point>%" + id + "</out_point></free_point_in_space3>";
    }
    text += R"(<point3><id>%5</id><graphic_layers>default_layer</graphic_layers></point3>
      <point3><id>%6</id><graphic_layers>default_layer</graphic_layers></point3>
      <point_middle_of_two_points3><id>%15</id><in_points>%1 %2</in_points><out_point>%5</out_point></point_middle_of_two_points3>
      <point_middle_of_two_points3><id>%16</id><in_points>%3 %4</in_points><out_point>%6</out_point></point_middle_of_two_points3>
      <line3><id>%7</id><graphic_layers>default_layer</graphic_layers></line3>
      <line_by_two_points3><id>%17</id><in_points>%5 %6</in_points><out_line>%7</out_line></line_by_two_points3>)";
    return text;
}

// The classes of the elements under the root of a clipboard text, counted.
std::map<std::string, int> classesOf(const std::string& text) {
    std::map<std::string, int> counts;
    sDETreeRep* tree = DEParseTreeRepFromString(text.c_str(), static_cast<int>(text.size()));
    if (tree == nullptr) return counts;
    for (const sDETreeRep* child = tree->child; child != nullptr; child = child->next) {
        const std::u16string name = DEGetString(child->elementId);
        ++counts[std::string(name.begin(), name.end())];
    }
    DEDestroyTreeRep(tree);
    return counts;
}

// The warnings written on the engine console while it lives.
struct WarningLog {
    int warnings = 0;
    int level = 0;
    WarningLog() {
        DEConsole console{&marker, &write, this};
        DESetConsole(&console);
    }
    ~WarningLog() { DESetConsole(nullptr); }
    static void marker(void* user, int code) {
        auto* log = static_cast<WarningLog*>(user);
        if (code == DEEnd && log->level == DEWarning) ++log->warnings;
        if (code != DEEnd) log->level = code;
    }
    static void write(void*, const DEWChar*, int) {}
};

class CopyPasteObjects : public ClipboardScene {
protected:
    bool copy(sDEObject* document, std::vector<sDEObject*> objects) {
        ObjectSetHolder set(objects);
        return de::copyObjectsToClipboard(document, set.set, clipboard);
    }
    bool paste(sDEObject* document) {
        sDEObject* page = membersOf(document, DE_ID_PAGE).front();
        sDEObject* view = membersOf(document, DE_ID_GVIEW3).front();
        return de::pasteObjectsFromClipboard(document, page, view, clipboard);
    }
    struct ObjectSetHolder {
        explicit ObjectSetHolder(const std::vector<sDEObject*>& objects) : set(DECreateObjectSet()) {
            for (sDEObject* object : objects) DEInsertObjectInSet(set, object);
        }
        ~ObjectSetHolder() { DEDestroyObjectSet(set); }
        sDEObjectSet* set;
    };
    static sDEObject* controlling(sDEObject* object) { return DEGetControllingRelation(object); }
    static bool isA(sDEObject* object, int classId) { return object != nullptr && DEIsA(object, classId) > 0; }
};

TEST_F(CopyPasteObjects, ALineAloneBringsItsEndsAsFreePointsWhereTheyWere) {
    sDEObject* source = openDocument(lineOfMiddles("(1,2,3,1)", "(3,4,5,1)", "(0,0,0,1)", "(2,2,2,1)"));
    sDEObject* line = member(source, -7);
    const std::string before = documentText(source);
    ASSERT_TRUE(copy(source, {line}));
    const std::map<std::string, int> copied = classesOf(clipboardText(DE_CLIPBOARD_INTERNAL));
    const std::map<std::string, int> expected{
        {"line3", 1}, {"line_by_two_points3", 1}, {"point3", 2}, {"free_point_in_space3", 2}};
    EXPECT_EQ(copied, expected);
    // The source is as it was.
    EXPECT_EQ(documentText(source), before);

    sDEObject* target = openDocument(cliptest::kPageWithView);
    ASSERT_TRUE(paste(target));
    const std::vector<sDEObject*> pasted = selection(target);
    ASSERT_EQ(pasted.size(), 3u);
    std::vector<std::vector<double>> ends;
    for (sDEObject* object : pasted) {
        if (!isA(object, DE_ID_POINT3)) continue;
        EXPECT_TRUE(isA(controlling(object), DE_ID_FREE_POINT_IN_SPACE3));
        ends.push_back(position(object));
        // On the page's default layer.
        EXPECT_EQ(DEGetAttributeElement(object, DE_ID_GRAPHIC_LAYERS, 0), named(u"default_layer"));
    }
    ASSERT_EQ(ends.size(), 2u);
    std::sort(ends.begin(), ends.end());
    const double places[2][3] = {{1, 1, 1}, {2, 3, 4}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(ends[i][j], places[i][j], 1e-12);
}

TEST_F(CopyPasteObjects, AnIntersectionKeepsItsConstructionAndBringsTheOtherLine) {
    std::string text = lineOfMiddles("(1,0,0,1)", "(3,0,0,1)", "(0,1,0,1)", "(0,3,0,1)");
    // A second line through free points, and the point where both meet.
    text += R"(<point3><id>%21</id></point3><point3><id>%22</id></point3>
      <free_point_in_space3><id>%31</id><position>(2,1,0,1)</position><out_point>%21</out_point></free_point_in_space3>
      <free_point_in_space3><id>%32</id><position>(2,-1,0,1)</position><out_point>%22</out_point></free_point_in_space3>
      <line3><id>%23</id></line3>
      <line_by_two_points3><id>%33</id><in_points>%21 %22</in_points><out_line>%23</out_line></line_by_two_points3>
      <point3><id>%24</id><graphic_layers>default_layer</graphic_layers></point3>
      <point_by_two_coplanar_lines3><id>%34</id><in_lines>%7 %23</in_lines><out_point>%24</out_point></point_by_two_coplanar_lines3>)";
    sDEObject* source = openDocument(text);
    ASSERT_TRUE(copy(source, {member(source, -7), member(source, -24)}));
    const std::map<std::string, int> copied = classesOf(clipboardText(DE_CLIPBOARD_INTERNAL));
    const std::map<std::string, int> expected{{"line3", 2},
                                              {"line_by_two_points3", 2},
                                              {"point3", 5},
                                              {"point_by_two_coplanar_lines3", 1},
                                              {"free_point_in_space3", 4}};
    EXPECT_EQ(copied, expected);

    sDEObject* target = openDocument(cliptest::kPageWithView);
    ASSERT_TRUE(paste(target));
    int intersections = 0;
    for (sDEObject* point : membersOf(target, DE_ID_POINT3)) {
        if (!isA(controlling(point), DE_ID_POINT_BY_TWO_COPLANAR_LINES3)) continue;
        ++intersections;
        const std::vector<double> at = position(point);
        EXPECT_NEAR(at[0], 2, 1e-12);
        EXPECT_NEAR(at[1], 0, 1e-12);
        EXPECT_NEAR(at[2], 0, 1e-12);
    }
    EXPECT_EQ(intersections, 1);
}

// Two points of one relation, each freed in one copy: each travels with a
// free relation of its own.
constexpr int kTwoPoints = 9320;
int twoPointsProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_CREATE_LINKS) DELinkOutputAttribute(object, DE_ID_OUT_POINTS);
    if (message == DE_ID_QUERY_ACCEPT_ATTRIBUTE) return 1;
    return object_proc(object, message, argument);
}

TEST_F(CopyPasteObjects, TwoPointsOfOneRelationEachGetAFreeRelation) {
    ASSERT_GT(DERegisterClass(kTwoPoints, DE_ID_OBJECT, 0, &twoPointsProc), 0);
    sDEObject* source = openDocument(std::string(cliptest::kPageWithView) + R"(
      <point3><id>%1</id><value>(1,0,0,1)</value></point3>
      <point3><id>%2</id><value>(0,1,0,1)</value></point3>)");
    sDEObject* relation = DECreateObject(kTwoPoints, source, nullptr);
    DEAssignID(relation);
    sDEObject* points[2] = {member(source, -1), member(source, -2)};
    DESetAttribute(relation, DE_ID_OUT_POINTS, 2, points);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    DEProcessTasks(0);
    ASSERT_EQ(controlling(points[0]), relation);
    ASSERT_EQ(controlling(points[1]), relation);
    ASSERT_TRUE(copy(source, {points[0], points[1]}));
    EXPECT_EQ(classesOf(clipboardText(DE_CLIPBOARD_INTERNAL)),
              (std::map<std::string, int>{{"point3", 2}, {"free_point_in_space3", 2}}));

    sDEObject* target = openDocument(cliptest::kPageWithView);
    ASSERT_TRUE(paste(target));
    std::vector<std::vector<double>> places;
    for (sDEObject* point : selection(target)) {
        ASSERT_TRUE(isA(controlling(point), DE_ID_FREE_POINT_IN_SPACE3));
        places.push_back(position(point));
    }
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<std::vector<double>>{{0, 1, 0}, {1, 0, 0}}));
}

TEST_F(CopyPasteObjects, PointsAndPlanesWithoutRelationMergeIntoEqualOnesOnThePageNeverFreePoints) {
    sDEObject* document = openDocument(std::string(cliptest::kPageWithView) + R"(
      <point3><id>%1</id><value>(1,2,3,1)</value><graphic_layers>hidden_layer</graphic_layers></point3>
      <point3><id>%2</id><value>(4,5,6,1)</value><graphic_layers>default_layer</graphic_layers></point3>
      <free_point_in_space3><id>%12</id><position>(4,5,6,1)</position><out_point>%2</out_point></free_point_in_space3>
      <plane3><id>%3</id><value>(0.70710678118654746,0,0,-0.70710678118654746)</value><graphic_layers>default_layer</graphic_layers></plane3>
      <real><id>%4</id></real>)");
    const std::size_t members = membersOf(document, 0).size();
    // Another program's objects: a point equal to the hidden one, a point
    // elsewhere, a point driven where the free point is, and the plane.
    const char* foreign = R"(<document>
      <point3><id>%1</id><value>(1,2,3,1)</value></point3>
      <point3><id>%2</id><value>(7,7,7,1)</value></point3>
      <point3><id>%3</id></point3>
      <free_point_in_space3><id>%13</id><position>(4,5,6,1)</position><out_point>%3</out_point></free_point_in_space3>
      <plane3><id>%4</id><value>(0.70710678118654746,0,0,-0.70710678118654746)</value></plane3>
    </document>)";
    DEClipboardData data{DE_CLIPBOARD_INTERNAL, foreign};
    ASSERT_EQ(DEProcessMessage(clipboard, DE_ID_SET_CLIPBOARD_DATA, &data), 1);
    ASSERT_TRUE(paste(document));
    // The point elsewhere and the driven point stay, with their relation.
    EXPECT_EQ(membersOf(document, 0).size(), members + 3);
    const std::vector<sDEObject*> pasted = selection(document);
    ASSERT_EQ(pasted.size(), 2u);
    for (sDEObject* point : pasted) {
        ASSERT_TRUE(isA(point, DE_ID_POINT3));
        EXPECT_EQ(DEGetAttributeElement(point, DE_ID_GRAPHIC_LAYERS, 0), named(u"default_layer"));
    }
    EXPECT_EQ(membersOf(document, DE_ID_PLANE3).size(), 1u);
}

// A number shown by a label pinned to the view (as the expression tool makes
// it): the copy walks from the label to its view and stops there, so the
// view's camera, lens and clipping stay behind; the pasted label is pinned to
// the target's view, and no point appears at the camera's centre.
class CopyPastePinnedLabel : public CopyPasteObjects {
protected:
    bool registerBeforeGeometry() override { return iftest::registerFakeTextKit(); }
};

TEST_F(CopyPastePinnedLabel, ANumberPinnedToTheViewBringsNeitherTheCameraNorItsCentre) {
    sDEObject* source = openDocument(R"(
      <page><id>%900</id><width>21</width><height>29.7</height><number>1</number><views>%901</views></page>
      <gview3><id>%901</id><width>18</width><height>15</height><x>1.5</x><y>1.5</y><projection>%931</projection><optics>%934</optics><layers>default_layer</layers></gview3>
      <transfo3><id>%931</id></transfo3>
      <photo_lens><id>%934</id><scale>2.026</scale><pcoef>0.020</pcoef></photo_lens>
      <free_crystal_ball3><id>%935</id><azimuth>30</azimuth><elevation>20</elevation><panning>0 0</panning><out_transfo>%931</out_transfo><in_center>%940</in_center></free_crystal_ball3>
      <free_lens><id>%936</id><scale>1.5</scale><out_lens>%934</out_lens></free_lens>
      <point3><id>%940</id><state>no_display no_picking</state><value>(0,0,0,1)</value></point3>
      <point3><id>%1</id><graphic_layers>default_layer</graphic_layers></point3>
      <free_point_in_space3><id>%11</id><position>(1,2,3,1)</position><out_point>%1</out_point></free_point_in_space3>
      <real><id>%5</id><value>90</value></real>
      <free_label><id>%6</id><out_label>%7</out_label><in_view>%901</in_view><in_target>%5</in_target></free_label>
      <glabel><id>%7</id><value>90</value><graphic_layers>default_layer</graphic_layers></glabel>)");
    ASSERT_TRUE(copy(source, {member(source, -1), member(source, -7)}));
    const std::map<std::string, int> copied = classesOf(clipboardText(DE_CLIPBOARD_INTERNAL));
    const std::map<std::string, int> expected{{"point3", 1}, {"free_point_in_space3", 1}, {"real", 1},
                                              {"free_label", 1}, {"glabel", 1}};
    EXPECT_EQ(copied, expected);

    sDEObject* target = openDocument(cliptest::kPageWithView);
    const std::size_t points = membersOf(target, DE_ID_POINT3).size();
    ASSERT_TRUE(paste(target));
    EXPECT_EQ(membersOf(target, DE_ID_POINT3).size(), points + 1);
    EXPECT_TRUE(membersOf(target, DE_ID_FREE_CRYSTAL_BALL3).empty());
    const std::vector<sDEObject*> labels = membersOf(target, DE_ID_FREE_LABEL);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(DEGetAttributeElement(labels[0], DE_ID_IN_VIEW, 0), membersOf(target, DE_ID_GVIEW3).front());
}

TEST_F(CopyPasteObjects, WhatOtherProgramsMayNotHandOverIsLeftOutAndBadTextChangesNothing) {
    sDEObject* document = openDocument(cliptest::kPageWithView);
    const std::string before = documentText(document);
    const char* refused[] = {
        "",
        "<document",
        "<page><point3><id>%1</id><value>(1,2,3,1)</value></point3></page>",
        "<document></document>",
        "<document><settings><id>%1</id></settings><menu><id>%2</id></menu><toolbar/><document/></document>",
        // Nothing drawn: what was read goes again.
        "<document><gview3><id>%1</id><width>4</width><height>3</height></gview3><tview><id>%2</id></tview></document>",
    };
    for (const char* text : refused) {
        DEClipboardData data{DE_CLIPBOARD_INTERNAL, text};
        ASSERT_EQ(DEProcessMessage(clipboard, DE_ID_SET_CLIPBOARD_DATA, &data), 1);
        EXPECT_FALSE(paste(document)) << text;
        EXPECT_EQ(documentText(document), before) << text;
    }
    // Beside refused objects, at any depth, the others are pasted.
    const char* mixed = R"(<document>
      <clipboard><id>%9</id></clipboard>
      <point3><id>%1</id><value>(1,2,3,1)</value><settings><id>%8</id></settings></point3>
      <application><id>%7</id></application>
    </document>)";
    DEClipboardData data{DE_CLIPBOARD_INTERNAL, mixed};
    ASSERT_EQ(DEProcessMessage(clipboard, DE_ID_SET_CLIPBOARD_DATA, &data), 1);
    {
        WarningLog log;
        ASSERT_TRUE(paste(document));
        EXPECT_EQ(log.warnings, 1);
    }
    EXPECT_EQ(membersOf(document, DE_ID_CLIPBOARD).size(), 0u);
    EXPECT_EQ(membersOf(document, DE_ID_SETTINGS).size(), 0u);
    ASSERT_EQ(selection(document).size(), 1u);
    EXPECT_EQ(membersOf(selection(document).front(), 0).size(), 0u);
}

// The paste fuzzer's seed of a segment pastes a segment between its two
// ends, free points where the seed places them.
TEST_F(CopyPasteObjects, TheSegmentSeedOfThePasteFuzzerPastesASegmentWithItsEnds) {
    std::ifstream file(OVX_SOURCE_DIR "/tests/de-interface/fuzz/corpus/interface_clipboard_paste_fuzzer/segment-and-ends");
    ASSERT_TRUE(file.good());
    const std::string seed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    sDEObject* document = openDocument(cliptest::kPageWithView);
    DEClipboardData data{DE_CLIPBOARD_INTERNAL, seed.c_str()};
    ASSERT_EQ(DEProcessMessage(clipboard, DE_ID_SET_CLIPBOARD_DATA, &data), 1);
    ASSERT_TRUE(paste(document));
    std::vector<sDEObject*> segments, ends;
    for (sDEObject* object : selection(document)) {
        if (isA(object, DE_ID_SUBLINE3)) segments.push_back(object);
        if (isA(object, DE_ID_POINT3) && isA(controlling(object), DE_ID_FREE_POINT_IN_SPACE3)) ends.push_back(object);
    }
    ASSERT_EQ(segments.size(), 1u);
    ASSERT_EQ(ends.size(), 2u);
    sDEObject* relation = controlling(segments[0]);
    ASSERT_TRUE(isA(relation, DE_ID_SEGMENT_BY_TWO_POINTS3));
    const std::vector<sDEObject*> inputs{DEGetAttributeElement(relation, DE_ID_IN_POINTS, 0),
                                         DEGetAttributeElement(relation, DE_ID_IN_POINTS, 1)};
    EXPECT_TRUE(std::is_permutation(inputs.begin(), inputs.end(), ends.begin()));
    std::vector<std::vector<double>> places{position(ends[0]), position(ends[1])};
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<std::vector<double>>{{0, 1, 0}, {2, 3, 4}}));
}

TEST_F(CopyPasteObjects, PastedTextSavesLikeTheTextItWasReadFrom) {
    sDEObject* source =
        openDocument(lineOfMiddles("(1,2,3,1)", "(3,4,5,1)", "(0,1e9,-2.3333333333333335,1)",
                                   "(2e-9,1e9,-2.3333333333333335,1)"));
    ASSERT_TRUE(copy(source, {member(source, -7)}));
    sDEObject* target = openDocument(cliptest::kPageWithView);
    ASSERT_TRUE(paste(target));
    const std::string saved = documentText(target);
    sDEObject* reread = openDocument(saved.substr(saved.find('\n') + 1, saved.rfind("</document>") - saved.find('\n') - 1));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(documentText(reread), saved);
}

class CopyPasteLayout : public ClipboardScene {
protected:
    void SetUp() override {
        ClipboardScene::SetUp();
        std::string pages;
        for (int n = 1; n <= 4; ++n)
            pages += "<page><id>%" + std::to_string(900 + n) + "</id><width>21</width><height>29.7</height><number>" +
                     std::to_string(n) + "</number></page>";
        document = openDocument(pages);
        ASSERT_NE(document, nullptr);
    }
    void setLayout(const std::string& members) {
        const std::string text = "<document>" + members + "</document>";
        DEClipboardData data{DE_CLIPBOARD_LAYOUT, text.c_str()};
        ASSERT_EQ(DEProcessMessage(clipboard, DE_ID_SET_CLIPBOARD_DATA, &data), 1);
    }
    int numberOf(sDEObject* page) {
        DEPageInfo info{};
        DEProcessMessage(page, DE_ID_GET_PAGE_INFO, &info);
        return info.number;
    }
    DEViewValuesInfo valuesOf(sDEObject* view) {
        DEViewValuesInfo values{};
        DEProcessMessage(view, DE_ID_GET_VIEW_VALUES, &values);
        return values;
    }
    sDEObject* page(int n) { return member(document, -900 - n); }

    sDEObject* document = nullptr;
};

TEST_F(CopyPasteLayout, APagePastedAfterPageTwoOfFourIsPageThree) {
    setLayout("<page><id>%5</id><width>10</width><height>10</height><number>1</number></page>");
    ASSERT_TRUE(de::pasteLayoutFromClipboard(document, page(2), -1, -1, clipboard));
    std::vector<int> numbers;
    for (int n = 1; n <= 4; ++n) numbers.push_back(numberOf(page(n)));
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 4, 5}));
    sDEObject* pasted = DEGetAttributeElement(document, DE_ID_ACTIVE_PAGE, 0);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(numberOf(pasted), 3);
    EXPECT_EQ(membersOf(document, DE_ID_PAGE).size(), 5u);
}

TEST_F(CopyPasteLayout, ViewsWithoutPageAreCentredOrFittedOntoTheTargetPage) {
    struct Case {
        double width, height, x, y;      // pasted
        double wantWidth, wantX, wantY;  // placed on the 21 by 29.7 cm page
    };
    const Case cases[] = {
        {10, 8, -1, -1, 10, 5.5, 10.85},
        {30, 8, -1, -1, 21, 0, 10.85},
        {30, 8, 4, 2, 21, 0, 2},
        {10, 8, 15, 25, 10, 11, 21.7},
        {10, 8, 3, -1, 10, 3, 10.85},
    };
    for (const Case& c : cases) {
        char text[400];
        std::snprintf(text, sizeof text,
                      "<gview3><id>%%1</id><width>%g</width><height>%g</height><x>0</x><y>0</y></gview3>",
                      c.width, c.height);
        setLayout(text);
        const std::size_t views = membersOf(document, DE_ID_GVIEW3).size();
        ASSERT_TRUE(de::pasteLayoutFromClipboard(document, page(1), c.x, c.y, clipboard));
        ASSERT_EQ(membersOf(document, DE_ID_GVIEW3).size(), views + 1);
        sDEObject* placed = DEGetAttributeElement(page(1), DE_ID_VIEWS, static_cast<int>(views));
        ASSERT_NE(placed, nullptr);
        const DEViewValuesInfo values = valuesOf(placed);
        EXPECT_DOUBLE_EQ(values.width, c.wantWidth);
        EXPECT_DOUBLE_EQ(values.x, c.wantX);
        EXPECT_NEAR(values.y, c.wantY, 1e-12);
        EXPECT_EQ(selection(document, 3), std::vector<sDEObject*>{placed});
        EXPECT_EQ(DEGetAttributeElement(document, DE_ID_ACTIVE_VIEW, 0), placed);
    }
    // The pages keep their numbers.
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(numberOf(page(n)), n);
}

TEST_F(CopyPasteLayout, APageOnAnEmptyPageIsNumberedAndAFailingPageTakesThePasteAway) {
    // No view on the target and none pasted: the pages are still numbered.
    setLayout(R"(<page><id>%5</id><number>7</number><views>%6</views></page>
      <gview3><id>%6</id><width>4</width><height>3</height></gview3>)");
    ASSERT_TRUE(de::pasteLayoutFromClipboard(document, page(4), -1, -1, clipboard));
    EXPECT_EQ(numberOf(DEGetAttributeElement(document, DE_ID_ACTIVE_PAGE, 0)), 5);
    EXPECT_EQ(DEGetAttributeSize(page(4), DE_ID_VIEWS), 0);

    // A page that does not answer while the pages are numbered: nothing of
    // this paste stays.
    ASSERT_GT(DERegisterClass(9330, DE_ID_PAGE, 0,
                              [](sDEObject* object, int message, void* argument) {
                                  if (message == DE_ID_SET_PAGE_INFO) return -1;
                                  return DEGetClassMessageProc(DE_ID_PAGE)(object, message, argument);
                              }),
              0);
    ASSERT_NE(DECreateObject(9330, document, nullptr), nullptr);
    const std::size_t members = membersOf(document, 0).size();
    const std::string before = documentText(document);
    setLayout(R"(<page><id>%5</id></page><gview3><id>%6</id><width>4</width><height>3</height></gview3>)");
    EXPECT_FALSE(de::pasteLayoutFromClipboard(document, page(1), -1, -1, clipboard));
    EXPECT_EQ(membersOf(document, 0).size(), members);
    EXPECT_EQ(documentText(document), before);
}

TEST_F(CopyPasteLayout, AMacroInstanceWhoseResultWasNotPastedWithItIsLeftOut) {
    using ovxtest::makeInt;
    // The document's macro doubles its input.
    sDEObject* macro = ovxtest::makeDoublingMacro(document);
    sDEObject* input = makeInt(document, 21);
    sDEObject* output = makeInt(document, 5);
    for (sDEObject* each : {macro, input, output}) DEAssignID(each);
    auto ref = [](sDEObject* object) { return "%" + std::to_string(-DEGetID(object)); };
    const std::string uses = "<in_macro>" + ref(macro) + "</in_macro><m_in>" + ref(input) + "</m_in>";
    // One instance gives its result to the document's int, the other to an
    // int pasted with it.
    setLayout("<macro_instance><id>%1</id>" + uses + "<m_out>" + ref(output) + "</m_out></macro_instance>" +
              "<int><id>%2</id></int><macro_instance><id>%3</id>" + uses + "<m_out>%2</m_out></macro_instance>");
    {
        WarningLog log;
        ASSERT_TRUE(de::pasteLayoutFromClipboard(document, page(1), -1, -1, clipboard));
        DEProcessTasks(0);
        EXPECT_EQ(log.warnings, 1);
    }
    EXPECT_EQ(membersOf(document, DE_ID_MACRO_INSTANCE).size(), 1u);
    EXPECT_EQ(ovxtest::intValue(output), 5);
    std::vector<int> values;
    for (sDEObject* each : membersOf(document, DE_ID_INT)) values.push_back(ovxtest::intValue(each));
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<int>{5, 21, 42}));
}

TEST_F(CopyPasteLayout, TheDocumentReducedToOneViewLeavesTheOtherViewsAndPagesOut) {
    sDEObject* shown = openDocument(std::string(cliptest::kPageWithView) + R"(
      <page><id>%910</id><views>%911</views></page>
      <gview3><id>%911</id><width>5</width><height>5</height><optics>%912</optics></gview3>
      <photo_lens><id>%912</id></photo_lens>
      <page><id>%920</id></page>
      <point3><id>%1</id><value>(1,2,3,1)</value></point3>)");
    sDEObject* kept = member(shown, -901);
    ASSERT_TRUE(de::copyDocumentToClipboard(shown, kept, clipboard));
    EXPECT_EQ(classesOf(clipboardText(DE_CLIPBOARD_DOCUMENT)),
              (std::map<std::string, int>{{"page", 1}, {"gview3", 1}, {"point3", 1}}));
    ASSERT_TRUE(de::copyDocumentToClipboard(shown, member(shown, -920), clipboard));
    EXPECT_EQ(classesOf(clipboardText(DE_CLIPBOARD_DOCUMENT)),
              (std::map<std::string, int>{{"page", 1}, {"point3", 1}}));
    EXPECT_FALSE(de::copyDocumentToClipboard(shown, member(document, -901), clipboard));
    // The whole document, through the document's own message.
    DECopyToClipboardInfo whole{DE_CLIPBOARD_DOCUMENT, nullptr, 0, clipboard};
    EXPECT_EQ(DEProcessMessage(shown, DE_ID_COPY_TO_CLIPBOARD, &whole), 1);
    EXPECT_EQ(classesOf(clipboardText(DE_CLIPBOARD_DOCUMENT)).at("page"), 3);
    DECopyToClipboardInfo layout{DE_CLIPBOARD_LAYOUT, nullptr, 0, clipboard};
    EXPECT_EQ(DEProcessMessage(shown, DE_ID_COPY_TO_CLIPBOARD, &layout), 0);
    DECopyToClipboardInfo nowhere{DE_CLIPBOARD_DOCUMENT, nullptr, 0, nullptr};
    EXPECT_EQ(DEProcessMessage(shown, DE_ID_COPY_TO_CLIPBOARD, &nowhere), -1);
}

TEST_F(CopyPasteLayout, PagesOfAFileAreInsertedAfterTheDocumentsPages) {
    const std::string path = ::testing::TempDir() + "copy-paste-pages.ovx";
    {
        std::ofstream file(path);
        file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><document>"
                "<page><id>%1</id><number>1</number><views>%3</views></page><page><id>%2</id><number>2</number></page>"
                "<gview3><id>%3</id><width>4</width><height>3</height><optics>%4</optics></gview3>"
                "<photo_lens><id>%4</id></photo_lens></document>";
    }
    const std::u16string wide(path.begin(), path.end());
    ASSERT_TRUE(de::insertPagesFromFile(document, wide.c_str()));
    std::vector<int> numbers;
    for (sDEObject* each : membersOf(document, DE_ID_PAGE)) numbers.push_back(numberOf(each));
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(membersOf(document, DE_ID_GVIEW3).size(), 1u);
    EXPECT_EQ(membersOf(document, DE_ID_PHOTO_LENS).size(), 1u);
    EXPECT_FALSE(de::insertPagesFromFile(document, u"/nonexistent/pages.ovx"));
    std::remove(path.c_str());
}

}  // namespace

}  // namespace copypaste_test
