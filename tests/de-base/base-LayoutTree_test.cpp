// The layout tree: picking boxes, finding an object's box, freeing trees.
#include <dlfcn.h>
#include <ovxbase/DELayoutTree.h>

#include "BaseModuleFixture.h"
#include "DrawnDoubles.h"

namespace base_layouttree_test {

using namespace ovxtest;

namespace {

// Fixture that builds a small three-level tree by hand, so that each expected box and offset can
// be worked out on paper. Objects and boxes are made afresh for each test, so a test may leave
// state bits set.
class LayoutTree : public BaseModuleTest {
protected:
    void SetUp() override {
        BaseModuleTest::SetUp();
        ASSERT_TRUE(FakeDocument::registerClass());
        ASSERT_TRUE(FakeView::registerClass());
        root = FakeDocument::create();
        page = FakeDocument::create(root);
        view = DECreateObject(FakeView::classId(), root, nullptr);
        overlay = DECreateObject(FakeView::classId(), root, nullptr);
        // A workspace box holding a page at (10, 20), 100 x 50; on the page
        // a view at (0, 0) and an overlapping view at (50, 0), 60 x 50 and 40 x 50.
        tree = DECreateBoxHierarchy(0, 0, 500, 500, nullptr, nullptr);
        // Child positions count from the parent's corner: the overlay at (50, 0) on the page at
        // (10, 20) starts at (60, 20) in the tree. It shares the page's columns 50 to 59 with the
        // view.
        pageBox = addChild(tree, 10, 20, 100, 50, page);
        viewBox = addChild(pageBox, 0, 0, 60, 50, view);
        overlayBox = addChild(pageBox, 50, 0, 40, 50, overlay);
    }
    void TearDown() override {
        EXPECT_EQ(DEDestroyBoxHierarchy(tree), 1);
        // gtest runs TearDown even when an ASSERT stopped SetUp, so root may still be null here.
        if (root != nullptr) DEDestroyObject(root);
        BaseModuleTest::TearDown();
    }
    // Appends a child at the end of the parent's list (drawn last, on top).
    static DEBoxHierarchy* addChild(DEBoxHierarchy* parent, int x, int y, int w, int h, sDEObject* object) {
        // Creating a box with a parent only stores the parent pointer; the walk below puts it into
        // the parent's list.
        DEBoxHierarchy* box = DECreateBoxHierarchy(x, y, w, h, object, parent);
        DEBoxHierarchy** slot = &parent->children;
        while (*slot != nullptr) slot = &(*slot)->next;
        *slot = box;
        return box;
    }

    sDEObject* root = nullptr;
    sDEObject* page = nullptr;
    sDEObject* view = nullptr;
    sDEObject* overlay = nullptr;
    DEBoxHierarchy* tree = nullptr;
    DEBoxHierarchy* pageBox = nullptr;
    DEBoxHierarchy* viewBox = nullptr;
    DEBoxHierarchy* overlayBox = nullptr;
};

TEST_F(LayoutTree, TheFourFunctionsAreExported) {
    // RTLD_NOLOAD yields a handle only if the library is already loaded, which the fixture must
    // have done. The handle still adds a reference, which dlclose gives back.
    void* library = dlopen("libovxde-base.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    for (const char* name :
         {"DECreateBoxHierarchy", "DEDestroyBoxHierarchy", "DEPickBox", "DEGetObjectBoxInHierarchy"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    dlclose(library);
}

TEST_F(LayoutTree, ANewNodeIsZeroedButForItsFields) {
    EXPECT_EQ(pageBox->parent, tree);
    EXPECT_EQ(pageBox->x, 10);
    EXPECT_EQ(pageBox->height, 50);
    EXPECT_EQ(pageBox->object, page);
    EXPECT_EQ(pageBox->next, nullptr);
    EXPECT_EQ(overlayBox->children, nullptr);
}

TEST_F(LayoutTree, PicksTheBoxUnderThePointRelativeToIt) {
    struct Case {
        int x, y, tolerance, classFilter;
        DEBoxHierarchy* expected;
        int px, py;
    };
    // A filter of 0 accepts any box. With the page's class, the point (65, 30) passes over both
    // views and lands on the page at 65 - 10 = 55.
    const int pageClass = FakeDocument::classId();
    const Case cases[] = {
        {15, 30, 0, 0, viewBox, 5, 10},
        {65, 30, 0, 0, overlayBox, 5, 10},  // the later sibling lies on top
        {105, 30, 0, 0, pageBox, 95, 10},   // beside both views, on the page
        {65, 30, 0, pageClass, pageBox, 55, 10},
        {110, 30, 0, 0, tree, 110, 30},  // x = width is outside the page
        {8, 30, 2, 0, viewBox, -2, 10},  // x = -tolerance is inside
    };
    for (const Case& c : cases) {
        // No case expects -99, so an offset that was not written shows up.
        int px = -99;
        int py = -99;
        DEBoxHierarchy* hit = DEPickBox(tree, c.x, c.y, &px, &py, c.classFilter, c.tolerance);
        EXPECT_EQ(hit, c.expected) << c.x << "," << c.y;
        EXPECT_EQ(px, c.px) << c.x << "," << c.y;
        EXPECT_EQ(py, c.py) << c.x << "," << c.y;
    }
    int px = 0;
    int py = 0;
    // The start box's own position counts, so the point is in its parent's coordinates: 110 - 10 =
    // 100 equals the width and misses, 109 gives 99 and hits.
    EXPECT_EQ(DEPickBox(pageBox, 110, 30, &px, &py, 0, 0), nullptr);
    EXPECT_EQ(DEPickBox(pageBox, 109, 30, &px, &py, 0, 0), pageBox);
    EXPECT_EQ(DEPickBox(nullptr, 0, 0, &px, &py, 0, 0), nullptr);
    EXPECT_EQ(DEPickBox(tree, 0, 0, nullptr, &py, 0, 0), nullptr);
}

TEST_F(LayoutTree, NoPickingHidesABoxAndItsChildren) {
    DESetObjectStateBits(page, DE_STATE_NO_PICKING, DE_STATE_NO_PICKING);
    int px = 0;
    int py = 0;
    EXPECT_EQ(DEPickBox(tree, 15, 30, &px, &py, 0, 0), tree);
    EXPECT_EQ(DEPickBox(pageBox, 15, 30, &px, &py, 0, 0), nullptr);
    // The page must be pickable again first, or its bit would hide the view as well. The point is
    // then at x = 55 on the page, still within the view's width of 60.
    DESetObjectStateBits(page, DE_STATE_NO_PICKING, 0);
    DESetObjectStateBits(overlay, DE_STATE_NO_PICKING, DE_STATE_NO_PICKING);
    EXPECT_EQ(DEPickBox(tree, 65, 30, &px, &py, 0, 0), viewBox);
}

TEST_F(LayoutTree, FindsAnObjectsBoxWithItsPosition) {
    DEBoxHierarchy* box = nullptr;
    int x = -1;
    int y = -1;
    EXPECT_TRUE(DEGetObjectBoxInHierarchy(tree, overlay, &box, &x, &y));
    EXPECT_EQ(box, overlayBox);
    // Offsets add up along the parents: 10 + 50 = 60 and 20 + 0 = 20.
    EXPECT_EQ(x, 60);
    EXPECT_EQ(y, 20);
    EXPECT_TRUE(DEGetObjectBoxInHierarchy(tree, view, nullptr, nullptr, nullptr));
    box = nullptr;
    x = y = -7;
    // The root object has no box in this tree, so the search fails and leaves the outputs as they
    // were.
    EXPECT_FALSE(DEGetObjectBoxInHierarchy(tree, root, &box, &x, &y));
    EXPECT_EQ(box, nullptr);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -7);
}

TEST_F(LayoutTree, DestroyingFreesChildrenAndFollowingSiblings) {
    DEBoxHierarchy* first = DECreateBoxHierarchy(0, 0, 1, 1, nullptr, nullptr);
    DEBoxHierarchy* last = first;
    // The new node is hung on the old last before last moves on to it. With 100000 siblings,
    // freeing by one nested call per sibling would need a very deep stack.
    for (int i = 0; i < 100000; ++i) last = last->next = DECreateBoxHierarchy(i, 0, 1, 1, nullptr, nullptr);
    addChild(first, 0, 0, 1, 1, nullptr);
    EXPECT_EQ(DEDestroyBoxHierarchy(first), 1);
    EXPECT_EQ(DEDestroyBoxHierarchy(nullptr), 0);
}

}  // namespace

}  // namespace base_layouttree_test
