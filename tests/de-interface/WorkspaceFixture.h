// A fixture for the tests of pages and views: a document with its window,
// pages and views made on demand, and the workspace laid out.
#ifndef OVX_TESTS_WORKSPACEFIXTURE_H
#define OVX_TESTS_WORKSPACEFIXTURE_H

#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEViews.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "InterfaceFixture.h"

namespace iftest {

// A copy of a layout box's numbers, so that whole lists can be compared at once. Positions are
// relative to the parent box: a view at (2, 3) cm on a page placed at (10, 10) is expected at (20,
// 30), not (30, 40).
struct Box {
    int x, y, width, height;
    bool operator==(const Box& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// GoogleTest finds this operator through the namespace of Box and uses it to print the boxes of a
// failed comparison.
inline std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "(" << b.x << ", " << b.y << ", " << b.width << ", " << b.height << ")";
}

// Dragged data: an object that answers the clipboard questions with the
// texts of its formats.
constexpr int kDragDataClass = 9101;

// One map shared by all objects of the drag data class and kept between tests, which is why SetUp
// clears it.
inline std::map<int, std::string>& dragDataFormats() {
    static std::map<int, std::string> formats;
    return formats;
}

inline int dragDataProc(sDEObject* object, int message, void* argument) {
    auto* data = static_cast<DEClipboardData*>(argument);
    const auto found = data != nullptr ? dragDataFormats().find(data->format) : dragDataFormats().end();
    switch (message) {
        case DE_ID_HAS_CLIPBOARD_DATA:
            return found != dragDataFormats().end() ? 1 : 0;
        case DE_ID_GET_CLIPBOARD_DATA:
            // A null argument also ends here, because the lookup above then yields the end
            // iterator; data is dereferenced only when a format was found.
            if (found == dragDataFormats().end()) return 0;
            // The pointer goes into the string held by the map. It stays valid until that entry is
            // changed or erased, and the receiver must not free it.
            data->data = found->second.c_str();
            return 1;
        default:
            return object_proc(object, message, argument);
    }
}

// Pages and views are created in the document, while the box tree of the last layout belongs to
// the fixture: lay and TearDown free it. Build the pages and views first, then call lay, and call
// it again after a change to see new boxes.
class Workspace : public iftest::InterfaceTest {
protected:
    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        document = makeDocument();
        ASSERT_NE(document, nullptr);
        ASSERT_GT(DERegisterClass(kDragDataClass, DE_ID_OBJECT, 0, &dragDataProc), 0);
        dragDataFormats().clear();
    }
    // An object of the application found by name from everything below it.
    sDEObject* named(int classId, const char16_t* name) {
        sDEObject* object = DECreateObject(classId, application, nullptr);
        EXPECT_GT(DEAssignSpecificID(object, DEGetStringIndex(name, 1)), 0);
        return object;
    }
    // A manipulation record for an event of the given type in a box.
    struct Manipulation {
        // The record holds both parts because prepare makes pmi point to the event beside it.
        // Copying a prepared record would leave the copy pointing to the original's event.
        DEProcessInputEventInfo event{};
        DEProcessManipulatorInputInfo pmi{};
    };
    // Sets only the type, box and owner. Positions, pixel size and other fields keep their earlier
    // values, zero in a new record, so a test fills in what it needs.
    static void prepare(Manipulation& m, sDEObject* owner, int type, DEBoxHierarchy* box) {
        m.event.type = type;
        m.event.box = box;
        m.pmi.event = &m.event;
        m.pmi.owner = owner;
    }
    void TearDown() override {
        // Freed before the base fixture is taken down, since the boxes refer to objects of the
        // document.
        if (layout.root != nullptr) DEDestroyBoxHierarchy(layout.root);
        iftest::InterfaceTest::TearDown();
    }

    // Sizes are in centimetres. The default number -1 is what a new page reports while it has no
    // number.
    sDEObject* page(double width, double height, int number = -1) {
        sDEObject* p = DECreateObject(DE_ID_PAGE, document, nullptr);
        EXPECT_NE(p, nullptr);
        DEPageInfo info{width, height, number, nullptr, nullptr};
        DEProcessMessage(p, DE_ID_SET_PAGE_INFO, &info);
        return p;
    }
    sDEObject* view(sDEObject* onPage, double x, double y, double w, double h) {
        sDEObject* v = DECreateObject(DE_ID_GVIEW3, document, nullptr);
        EXPECT_NE(v, nullptr);
        // The structure takes the size before the position, the reverse of this method's
        // parameters.
        DEViewValuesInfo values{w, h, x, y, false};
        DEProcessMessage(v, DE_ID_SET_VIEW_VALUES, &values);
        if (onPage != nullptr) {
            // The attribute is set as a complete list, so the views already on the page are
            // collected first and the new one goes last. With a null page the view stays in the
            // document without being on a page.
            std::vector<sDEObject*> views;
            for (int i = 0; i < DEGetAttributeSize(onPage, DE_ID_VIEWS); ++i)
                views.push_back(DEGetAttributeElement(onPage, DE_ID_VIEWS, i));
            views.push_back(v);
            DESetAttribute(onPage, DE_ID_VIEWS, static_cast<int>(views.size()), views.data());
        }
        return v;
    }
    int lay(int flags, int width, int height, double zoom = 1.0, sDEObject* fitPage = nullptr,
            sDEObject* fitView = nullptr) {
        // Frees the previous tree before its root is overwritten, so box pointers kept from an
        // earlier call are no longer valid.
        if (layout.root != nullptr) DEDestroyBoxHierarchy(layout.root);
        // At 10 pixels a centimetre and zoom 1, a 20 by 30 cm page becomes 200 by 300 pixels. The
        // fields are filled anew on each call and the message writes its results into them, such
        // as the zoom found when fitting.
        layout = DEDocumentWorkspaceLayoutInfo{flags, 10.0, 10.0, width,   height,  0,
                                               0,     zoom, 1.0,  fitPage, fitView, nullptr};
        return DEProcessMessage(document, DE_ID_GET_DOCUMENT_WORKSPACE_LAYOUT, &layout);
    }
    // Lists direct children only, in sibling order; a null box gives an empty list.
    static std::vector<Box> children(DEBoxHierarchy* box) {
        std::vector<Box> boxes;
        for (DEBoxHierarchy* child = box != nullptr ? box->children : nullptr; child != nullptr;
             child = child->next)
            boxes.push_back({child->x, child->y, child->width, child->height});
        return boxes;
    }
    DEViewValuesInfo valuesOf(sDEObject* v) {
        DEViewValuesInfo values{};
        DEProcessMessage(v, DE_ID_GET_VIEW_VALUES, &values);
        return values;
    }

    sDEObject* document = nullptr;
    // Starts with a null root, so the first lay, or a TearDown without any layout, has nothing to
    // free.
    DEDocumentWorkspaceLayoutInfo layout{};
};

}  // namespace iftest

#endif
