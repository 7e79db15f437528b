// A formula dragged out of the expression palette onto the document window
// of the shipped example, with the real modules: the drag events go to the
// window as the window system hands them over, the window finds the
// rendering area under the pointer, and the area passes the palette's data
// to the document's expression tool. A drag that enters the area over the
// page still reaches the view; the drop is taken there, and the palette's
// Return that follows places the label where the formula was dropped.
#include <ovxinterface/DETools.h>

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWindow>
#include <memory>

#include "ExampleWindow.h"
#include "expression-palette.h"

namespace document_window_expression_drop_test {

namespace {

using namespace ovxtest;

class ExpressionDropExample : public ExampleWindowTest {
protected:
    void SetUp() override {
        open("points-and-line.ovx");
        if (HasFatalFailure()) return;
        tool = DECreateObject(DE_ID_EXPRESSION_TOOL, document, nullptr);
        ASSERT_NE(tool, nullptr);
        ASSERT_EQ(DEAssignSpecificID(tool, DEGetStringIndex(u"expression_tool", 1)), 1);
        ASSERT_GE(DEProcessMessage(document, DE_ID_NOTIFY_TOOL_ACTIVATED, tool), 0);
        DEProcessExpressionWindowInputInfo typed{0, u"2*3", 3};
        ASSERT_EQ(DEProcessMessage(tool, DE_ID_PROCESS_EXPRESSION_WINDOW_INPUT, &typed), 1);
        data.reset(deqt::expressionDragData(tool));
    }

    // The event sent to the window at a point of the area; answers whether
    // it was taken with the move action.
    template <class Event>
    bool offer(QPoint inArea) {
        QWidget* top = area->window();
        const QPoint at = area->mapTo(top, inArea);
        Event event(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(top->windowHandle(), &event);
        return event.isAccepted() && event.dropAction() == Qt::MoveAction;
    }

    std::vector<sDEObject*> labelsOf(sDEObject* target) {
        std::vector<sDEObject*> labels;
        for (sDEObject* relation : membersOf(document, DE_ID_FREE_LABEL))
            if (DEGetAttributeElement(relation, DE_ID_IN_TARGET, 0) == target)
                labels.push_back(DEGetAttributeElement(relation, DE_ID_OUT_LABEL, 0));
        return labels;
    }

    sDEObject* tool = nullptr;
    std::unique_ptr<QMimeData> data;
};

TEST_F(ExpressionDropExample, TheViewTakesTheDroppedFormulaAndReturnPlacesItsLabelThere) {
    ASSERT_NE(area->window()->windowHandle(), nullptr);
    const QRect box = area->objectRect(view);
    ASSERT_TRUE(box.isValid());
    const QPoint target = box.center() + QPoint(100, -50);
    ASSERT_TRUE(box.contains(target));
    // The drag enters the area over the page, beside the view: nothing can
    // be dropped there, yet the moves that follow reach the view.
    const QPoint page(box.left() - 10, box.center().y());
    ASSERT_TRUE(area->rect().contains(page) && !box.contains(page));
    EXPECT_FALSE(offer<QDragEnterEvent>(page));
    EXPECT_FALSE(offer<QDragMoveEvent>(page));
    EXPECT_TRUE(offer<QDragMoveEvent>(target));
    EXPECT_TRUE(offer<QDropEvent>(target));
    EXPECT_TRUE(membersOf(document, DE_ID_EXPRESSION_INSTANCE).empty()) << "the drop itself creates nothing";

    // The palette sends Return once the drag ended with a move.
    DEProcessInputEventInfo returnKey{};
    returnKey.type = DE_EVENT_KEY;
    returnKey.keyKind = DE_KEY_RETURN;
    EXPECT_EQ(DEProcessMessage(document, DE_ID_PROCESS_INPUT_EVENT, &returnKey), 2);
    const std::vector<sDEObject*> numbers = membersOf(document, DE_ID_EXPRESSION_INSTANCE);
    ASSERT_EQ(numbers.size(), 1u);
    sDEObject* number = DEGetAttributeElement(numbers[0], DE_ID_OUT_REAL, 0);
    double value = 0;
    ASSERT_EQ(DEProcessMessage(number, DE_ID_GET_REAL_DOUBLE_VALUE, &value), 1);
    EXPECT_EQ(value, 6);
    const std::vector<sDEObject*> labels = labelsOf(number);
    ASSERT_EQ(labels.size(), 1u);
    // The label lies right of the view's centre and above it, by the
    // distance the drop was from it.
    DELabelOffsetInfo offset{};
    ASSERT_GE(DEProcessMessage(labels[0], DE_ID_GET_LABEL_OFFSET, &offset), 0);
    EXPECT_GT(offset.dx, 0);
    EXPECT_GT(offset.dy, 0);
    EXPECT_NEAR(offset.dx / offset.dy, 2.0, 0.1);
}

// Data naming another object is refused where it is dropped.
TEST_F(ExpressionDropExample, DataOfAnotherObjectIsRefused) {
    const QPoint centre = area->objectRect(view).center();
    data->setData(QStringLiteral("orvel3d/interobj"), QByteArray::number(DEGetID(tool) + 1));
    EXPECT_FALSE(offer<QDragEnterEvent>(centre));
    EXPECT_FALSE(offer<QDropEvent>(centre));
    EXPECT_TRUE(membersOf(document, DE_ID_EXPRESSION_INSTANCE).empty());
}

}  // namespace

}  // namespace document_window_expression_drop_test
