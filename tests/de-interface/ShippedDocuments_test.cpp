// The example and the default template that ship with the program: read with
// the real modules, their 3D view has its projection, clipping and lens and
// shows the program's default layer, and the workspace walk draws the
// example's points in it.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DERendering.h>
#include <ovxinterface/DEViews.h>

#include <cstring>
#include <string>
#include <vector>

#include <ovxinterface/DEHistory.h>

#include "DEGraphicDeviceToGL.h"
#include "FakeTextKit.h"
#include "GLContext.h"
#include "InterfaceFixture.h"
#include "ObjectText.h"
#include "WideText.h"

namespace shippeddocuments_test {

#ifndef OVX_SOURCE_DIR
#error "OVX_SOURCE_DIR must name the source tree"
#endif

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 500;

class ShippedDocuments : public iftest::InterfaceTest {
protected:
    void TearDown() override {
        if (layout.root != nullptr) DEDestroyBoxHierarchy(layout.root);
        if (document != nullptr) DEDestroyObject(document);
        iftest::InterfaceTest::TearDown();
    }

    // Reads the file as the program opens a document, once the program's
    // constants (the layers its views show) are read.
    void open(const std::string& relative) {
        ASSERT_TRUE(ovxtest::readProgramConstants(OVX_SOURCE_DIR, application));
        const std::string path = std::string(OVX_SOURCE_DIR) + "/" + relative;
        const std::u16string wide(path.begin(), path.end());
        sDETreeRep* tree = DEParseTreeRepFromLocalFile(wide.c_str());
        ASSERT_NE(tree, nullptr) << path;
        // A template's preview picture is no part of the figure: the program
        // leaves it out when it opens the file.
        for (sDETreeRep** link = &tree->child; *link != nullptr;) {
            sDETreeRep* node = *link;
            if (node->elementId == DE_ID_BITMAP) {
                *link = node->next;
                node->next = nullptr;
                DEDestroyTreeRep(node);
            } else {
                link = &node->next;
            }
        }
        int problems = 0;
        document = DEParseObjectChecked(tree, application, nullptr, &problems);
        DEDestroyTreeRep(tree);
        ASSERT_NE(document, nullptr) << path;
        EXPECT_EQ(problems, 0) << path;
        DECreateObject(DE_ID_DOCUMENT_WINDOW, document, nullptr);
        // What the program does once the window exists: links, activity and
        // a first computation of every member.
        DEProcessMessage(document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
        DEProcessTasks(0);
    }

    sDEObject* firstView() {
        std::vector<sDEObject*> views;
        DEObjectEnumerator collect{[](void* user, void* item) {
                                       static_cast<std::vector<sDEObject*>*>(user)->push_back(
                                           static_cast<sDEObject*>(item));
                                   },
                                   &views};
        DEGetMembersMatchingClass(document, DE_ID_GVIEW3, &collect);
        return views.empty() ? nullptr : views.front();
    }

    sDEObject* document = nullptr;
    DEDocumentWorkspaceLayoutInfo layout{};
};

TEST_F(ShippedDocuments, TheirViewHasEverythingItProjectsThrough) {
    for (const char* file : {"etc/examples/points-and-line.ovx", "etc/templates/default.ovx"}) {
        SCOPED_TRACE(file);
        open(file);
        sDEObject* view = firstView();
        ASSERT_NE(view, nullptr);
        DEGView3Info info{};
        EXPECT_EQ(DEProcessMessage(view, DE_ID_GET_GVIEW3_INFO, &info), 1);
        ASSERT_GE(info.view.attributes.nLayers, 1);
        EXPECT_EQ(info.view.attributes.layers[0], DEGetMemberByID(application, DEGetStringIndex(u"default_layer", 0)));
        DEDestroyObject(document);
        document = nullptr;
    }
}

TEST_F(ShippedDocuments, TheExampleDrawsItsFigure) {
    ovxtest::GLTestContext context;
    ASSERT_TRUE(context.makeCurrent());
    ASSERT_TRUE(context.makeFramebuffer(kWidth, kHeight));
    open("etc/examples/points-and-line.ovx");
    layout = DEDocumentWorkspaceLayoutInfo{1, 20.0, 20.0, kWidth, kHeight, 0, 0, 1.0, 0.5, nullptr, nullptr, nullptr};
    ASSERT_EQ(DEProcessMessage(document, DE_ID_GET_DOCUMENT_WORKSPACE_LAYOUT, &layout), 0);
    ASSERT_NE(layout.root, nullptr);
    DEGlrenderDocumentWorkspaceInfo workspace{layout.root, 1.0, 0, 0, 0, 0, 0, 0, kWidth, kHeight, kHeight, nullptr, 0};
    ASSERT_EQ(DEProcessMessage(document, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &workspace), 0);

    // The view's box is cleared to its white background; the figure leaves
    // pixels of other colours in it.
    DEBoxHierarchy* page = layout.root->children;
    ASSERT_NE(page, nullptr);
    DEBoxHierarchy* viewBox = page->children;
    ASSERT_NE(viewBox, nullptr);
    const int x0 = layout.root->x + page->x + viewBox->x;
    const int y0 = layout.root->y + page->y + viewBox->y;
    int white = 0, figure = 0;
    for (int y = y0 + 2; y < y0 + viewBox->height - 2 && y < kHeight; y += 2) {
        for (int x = x0 + 2; x < x0 + viewBox->width - 2 && x < kWidth; x += 2) {
            const std::vector<unsigned char> p = context.pixel(x, kHeight - 1 - y);
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) ++white;
            else ++figure;
        }
    }
    EXPECT_GT(white, figure);
    EXPECT_GT(figure, 20);
}

// A figure whose objects carry no style and that no style of the program
// describes is drawn with the renderer's own look; the selection's
// attributes (what the style box and the context menu show) are the
// fallback style's, which are that look and the menus' own choices.
TEST_F(ShippedDocuments, AnUnstyledFigureShowsTheLookItIsDrawnWith) {
    for (const char* file : {"etc/menus.ovx", "etc/styles.ovx"})
        ASSERT_TRUE(ovxtest::readProgramFile(OVX_SOURCE_DIR, file, application)) << file;
    ASSERT_EQ(DEProcessClassMessage(DE_ID_GSTYLE, DE_ID_LOAD_APPLICATION_CONSTANTS, application), 0);
    auto named = [this](const char16_t* name) { return DEGetMemberByID(application, DEGetStringIndex(name, 0)); };
    open("etc/examples/points-and-line.ovx");
    std::vector<sDEObject*> points;
    DEObjectEnumerator collect{[](void* user, void* item) {
                                   static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
                               },
                               &points};
    DEGetMembersMatchingClass(document, DE_ID_POINT3, &collect);
    sDEObject* point = nullptr;
    for (sDEObject* p : points)
        if (DECheckObjectStateBits(p, DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY) <= 0) point = p;
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(DEGetAttributeSize(point, DE_ID_POINT_STYLE), 0);
    sDEObject* selected[1] = {point};
    DEDocumentSetInfo insert{1, 1, selected, nullptr};
    ASSERT_GE(DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &insert), 0);
    DEGraphicAttributesInfo shown{};
    ASSERT_EQ(DEProcessMessage(document, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &shown), 1);
    EXPECT_EQ(shown.pointStyle, named(u"cube_point_style"));
    EXPECT_EQ(shown.pointSize, named(u"normal_point_size"));
    EXPECT_NE(shown.pointColor, nullptr);

    // The fallback's values are the renderer's defaults.
    sDEObject* fallback = named(u"default_fallback_style");
    ASSERT_NE(fallback, nullptr);
    DEGraphicAttributesValuesInfo look{};
    ASSERT_EQ(DEProcessMessage(fallback, DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES, &look), 1);
    ovxtest::GLTestContext context;
    ASSERT_TRUE(context.makeCurrent());
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const de::DEGraphicDeviceToGL device(identity, identity, 0, nullptr, 0, 1.0);
    const DEGraphicAttributesValuesInfo& drawn = device.mDefaults;
    constexpr unsigned kShown = DE_GA_POINT_STYLE | DE_GA_POINT_SIZE | DE_GA_POINT_COLOR | DE_GA_CURVE_STYLE |
                                DE_GA_CURVE_RADIUS | DE_GA_CURVE_COLOR1 | DE_GA_SURFACE_STYLE |
                                DE_GA_SURFACE_THICKNESS | DE_GA_SURFACE_COLOR1;
    EXPECT_EQ(look.mask & kShown, kShown);
    EXPECT_EQ(look.pointStyle, drawn.pointStyle);
    EXPECT_DOUBLE_EQ(look.pointSize, drawn.pointSize);
    EXPECT_EQ(look.pointColors[0], drawn.pointColors[0]);
    EXPECT_EQ(look.curveStyle, drawn.curveStyle);
    EXPECT_DOUBLE_EQ(look.curveRadius, drawn.curveRadius);
    EXPECT_EQ(look.curveColors1[0], drawn.curveColors1[0]);
    EXPECT_EQ(look.surfaceStyle, drawn.surfaceStyle);
    EXPECT_DOUBLE_EQ(look.surfaceThickness, drawn.surfaceThickness);
    EXPECT_EQ(look.surfaceColors1[0], drawn.surfaceColors1[0]);
}

// What a tool builds takes its kind's default style: each kind shows the
// part it is drawn with. A sphere, cylinder or cone has nothing but its
// surface, so a surface style of none would leave it unseen and impossible
// to click; planes, regions and solids would show only their edges and take
// no click inside.
TEST_F(ShippedDocuments, EachDrawnKindsDefaultStyleShowsIt) {
    for (const char* file : {"etc/menus.ovx", "etc/styles.ovx"})
        ASSERT_TRUE(ovxtest::readProgramFile(OVX_SOURCE_DIR, file, application)) << file;
    ASSERT_EQ(DEProcessClassMessage(DE_ID_GSTYLE, DE_ID_LOAD_APPLICATION_CONSTANTS, application), 0);
    const struct {
        const char16_t* style;
        int DEGraphicAttributesValuesInfo::*shown;
    } kinds[] = {{u"default_point3_style", &DEGraphicAttributesValuesInfo::pointStyle},
                 {u"default_line3_style", &DEGraphicAttributesValuesInfo::curveStyle},
                 {u"default_subline3_style", &DEGraphicAttributesValuesInfo::curveStyle},
                 {u"default_vector3_style", &DEGraphicAttributesValuesInfo::curveStyle},
                 {u"default_conic3_style", &DEGraphicAttributesValuesInfo::curveStyle},
                 {u"default_subconic3_style", &DEGraphicAttributesValuesInfo::curveStyle},
                 {u"default_quadric3_style", &DEGraphicAttributesValuesInfo::surfaceStyle},
                 {u"default_plane3_style", &DEGraphicAttributesValuesInfo::surfaceStyle},
                 {u"default_subplane3_style", &DEGraphicAttributesValuesInfo::surfaceStyle},
                 {u"default_polynet3_style", &DEGraphicAttributesValuesInfo::surfaceStyle}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(ovxtest::u8(kind.style));
        sDEObject* style = DEGetMemberByID(application, DEGetStringIndex(kind.style, 0));
        ASSERT_NE(style, nullptr);
        DEGraphicAttributesValuesInfo look{};
        ASSERT_EQ(DEProcessMessage(style, DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES, &look), 1);
        EXPECT_GT(look.*kind.shown, 0);
    }
}

// A label takes its colour from the style of what it labels (a measure's
// value label from its distance or angle mark): every kind a label can
// belong to gives an opaque colour, else the text is drawn see-through.
TEST_F(ShippedDocuments, EveryLabelledKindGivesItsLabelsAnOpaqueColour) {
    for (const char* file : {"etc/menus.ovx", "etc/styles.ovx"})
        ASSERT_TRUE(ovxtest::readProgramFile(OVX_SOURCE_DIR, file, application)) << file;
    ASSERT_EQ(DEProcessClassMessage(DE_ID_GSTYLE, DE_ID_LOAD_APPLICATION_CONSTANTS, application), 0);
    for (const char16_t* name :
         {u"default_glabel_style", u"default_point3_style", u"default_line3_style", u"default_subline3_style",
          u"default_vector3_style", u"default_conic3_style", u"default_subconic3_style", u"default_plane3_style",
          u"default_subplane3_style", u"default_quadric3_style", u"default_polynet3_style",
          u"default_distance_mark3_style", u"default_angle_mark3_style"}) {
        SCOPED_TRACE(ovxtest::u8(name));
        sDEObject* style = DEGetMemberByID(application, DEGetStringIndex(name, 0));
        ASSERT_NE(style, nullptr);
        DEGraphicAttributesValuesInfo look{};
        ASSERT_EQ(DEProcessMessage(style, DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES, &look), 1);
        EXPECT_NE(look.mask & DE_GA_LABEL_COLOR, 0u);
        unsigned char colour[4];
        std::memcpy(colour, &look.labelColor, 4);
        EXPECT_EQ(colour[3], 255);
    }
}

// The examples' histories in the shipped languages: every object of the
// page listed, and every word found.
class ShippedHistories : public ShippedDocuments {
protected:
    bool registerBeforeGeometry() override { return iftest::registerFakeTextKit(); }

    void readStrings(const char* table) {
        const std::string relative = std::string("etc/") + table;
        ASSERT_TRUE(ovxtest::readProgramFile(OVX_SOURCE_DIR, relative.c_str(), application)) << relative;
    }
};

TEST_F(ShippedHistories, TheExamplesReadWithoutAMissingWord) {
    for (const char* file :
         {"etc/examples/points-and-line.ovx", "etc/examples/vectors-and-arcs.ovx", "etc/examples/polyhedron.ovx"}) {
        SCOPED_TRACE(file);
        open(file);
        // The page the program shows first.
        if (DEGetAttributeElement(document, DE_ID_ACTIVE_PAGE, 0) == nullptr) {
            std::vector<sDEObject*> pages;
            DEObjectEnumerator collect{[](void* user, void* item) {
                                           static_cast<std::vector<sDEObject*>*>(user)->push_back(
                                               static_cast<sDEObject*>(item));
                                       },
                                       &pages};
            DEGetMembersMatchingClass(document, DE_ID_PAGE, &collect);
            ASSERT_FALSE(pages.empty());
            DESetAttribute(document, DE_ID_ACTIVE_PAGE, 1, &pages[0]);
        }
        sDEObject* history = DECreateObject(DE_ID_HISTORY, document, nullptr);
        ASSERT_NE(history, nullptr);
        DEAssignID(history);
        DEHistoryValuesInfo values{0, 0, 0, {nullptr, 10, 0}, 1};
        ASSERT_EQ(DEProcessMessage(history, DE_ID_SET_HISTORY_VALUES, &values), 1);
        for (const char* table : {"strings_en_us.ovx", "strings_fr_fr.ovx"}) {
            SCOPED_TRACE(table);
            readStrings(table);
            DEProcessMessage(history, DE_ID_UPDATE_HISTORY_DATA, nullptr);
            const std::string text = ovxtest::u8(iftest::markupOf(history));
            EXPECT_NE(text.find("<rxmli>"), std::string::npos) << text;
            EXPECT_EQ(text.find("(?)"), std::string::npos) << text;
        }
        DEDestroyObject(document);
        document = nullptr;
    }
}

// The program's default styles of the drawn kinds (etc/styles.ovx, read with
// the other program files) leave every shipped document as it was: each one
// draws the same pixels with the styles read as without them.
class ShippedPictures : public ShippedDocuments {
protected:
    bool registerBeforeGeometry() override { return iftest::registerFakeTextKit(); }

    // The RGBA pixels of the document's workspace, drawn as the program does.
    std::vector<unsigned char> picture(const char* file) {
        open(file);
        std::vector<unsigned char> pixels;
        if (document == nullptr) return pixels;
        layout = DEDocumentWorkspaceLayoutInfo{1, 20.0, 20.0, kWidth, kHeight, 0, 0, 1.0, 0.5, nullptr, nullptr, nullptr};
        EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_DOCUMENT_WORKSPACE_LAYOUT, &layout), 0) << file;
        DEGlrenderDocumentWorkspaceInfo workspace{layout.root, 1.0, 0, 0, 0, 0, 0, 0, kWidth, kHeight, kHeight, nullptr, 0};
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EXPECT_EQ(DEProcessMessage(document, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &workspace), 0) << file;
        glFinish();
        pixels.resize(static_cast<size_t>(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        DEDestroyBoxHierarchy(layout.root);
        layout.root = nullptr;
        DEDestroyObject(document);
        document = nullptr;
        return pixels;
    }
    // Reads the program's styles into the application; the objects made.
    std::vector<sDEObject*> readStyles() {
        const std::string path = std::string(OVX_SOURCE_DIR) + "/etc/styles.ovx";
        const std::u16string wide(path.begin(), path.end());
        std::vector<sDEObject*> made;
        sDETreeRep* data = DEParseTreeRepFromLocalFile(wide.c_str());
        if (data == nullptr) return made;
        DEObjectEnumerator collect{[](void* user, void* item) {
                                       static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
                                   },
                                   &made};
        DEParseObjectElements(data, application, &collect);
        DEDestroyTreeRep(data);
        return made;
    }
};

TEST_F(ShippedPictures, TheDefaultStylesChangeNoPixelOfAShippedDocument) {
    ovxtest::GLTestContext context;
    ASSERT_TRUE(context.makeCurrent());
    ASSERT_TRUE(context.makeFramebuffer(kWidth, kHeight));
    for (const char* file : {"etc/examples/points-and-line.ovx", "etc/examples/vectors-and-arcs.ovx",
                             "etc/examples/polyhedron.ovx", "etc/templates/default.ovx"}) {
        SCOPED_TRACE(file);
        const std::vector<unsigned char> before = picture(file);
        ASSERT_FALSE(before.empty());
        const std::vector<sDEObject*> styles = readStyles();
        int gstyles = 0;
        for (sDEObject* style : styles) gstyles += DEIsA(style, DE_ID_GSTYLE) > 0 ? 1 : 0;
        EXPECT_GE(gstyles, 2);
        const std::vector<unsigned char> after = picture(file);
        for (sDEObject* style : styles) DEDestroyObject(style);
        ASSERT_EQ(after.size(), before.size());
        size_t differing = 0;
        for (size_t i = 0; i < before.size(); i += 4)
            if (std::memcmp(&before[i], &after[i], 4) != 0) ++differing;
        EXPECT_EQ(differing, 0u);
    }
}

}  // namespace

}  // namespace shippeddocuments_test
