// The coordinates palette: the fields of the selected point or of a new one,
// formulas read by the kernel, the document asked to accept them, Tab,
// Return and the undo keys in the fields.
#include "coordinates-palette.h"

#include <ovxde/DEMathKernel.h>
#include <ovxinterface/DEDocuments.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <vector>

#include "PaletteScene.h"
#include "palette-window.h"

namespace coordinates_palette_test {

namespace {

constexpr int kPointDocumentClass = 9621;

// The document's side: what get_edition_coordinates answers, what it was sent.
struct PointLog {
    int answer = 1;
    DEEditionCoordinatesInfo shown{true, 0, 0, 0};
    std::vector<DEEditionCoordinatesInfo> sent;
    bool accepts = true;
};

PointLog& pointLog() {
    static PointLog log;
    return log;
}

int pointDocumentProc(sDEObject* object, int message, void* argument) {
    PointLog& log = pointLog();
    if (message == DE_ID_GET_EDITION_COORDINATES) {
        *static_cast<DEEditionCoordinatesInfo*>(argument) = log.shown;
        return log.answer;
    }
    if (message == DE_ID_SET_EDITION_COORDINATES) {
        log.sent.push_back(*static_cast<DEEditionCoordinatesInfo*>(argument));
        return 1;
    }
    if (message == DEGetStringIndex(u"query_set_affine_double_coordinates_values", 0)) return log.accepts ? 1 : 0;
    return object_proc(object, message, argument);
}

class CoordinatesPaletteTest : public ovxtest::PaletteScene {
protected:
    void SetUp() override {
        PaletteScene::SetUp();
        pointLog() = PointLog{};
        DEGetStringIndex(u"query_set_affine_double_coordinates_values", 1);
        ASSERT_EQ(DERegisterClass(kPointDocumentClass, DE_ID_OBJECT, 0, &pointDocumentProc), 1);
        pointDocument = DECreateObject(kPointDocumentClass, application, nullptr);
        ovxtest::StandIns::get().applicationAnswers[DE_ID_GET_ACTIVE_DOCUMENT] = [this](sDEObject*, void* argument) {
            *static_cast<sDEObject**>(argument) = pointDocument;
            return 1;
        };
        mainWindow = DECreateObject(DE_ID_APPLICATION_WINDOW, application, application);
        object = DECreateObject(DE_ID_COORDINATES_PALETTE, application, application);
        palette = static_cast<deqt::CoordinatesPalette*>(deqt::paletteOf(object, DE_ID_COORDINATES_PALETTE));
        ASSERT_NE(palette, nullptr);
    }
    void setFields(const char* x, const char* y, const char* z) {
        palette->coordinatesEditX->setText(QString::fromLatin1(x));
        palette->coordinatesEditY->setText(QString::fromLatin1(y));
        palette->coordinatesEditZ->setText(QString::fromLatin1(z));
    }
    void key(QWidget* to, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(to, &press);
    }

    sDEObject* pointDocument = nullptr;
    sDEObject* object = nullptr;
    deqt::CoordinatesPalette* palette = nullptr;
};

TEST(CoordinatesPaletteText, TrailingZerosGoUnlessInExponentForm) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{2.5, "2.5"}, {3, "3"}, {100, "100"}, {0, "0"}, {-0.126, "-0.13"}, {1.0 / 3, "0.33"}};
    for (const Case& c : cases) EXPECT_EQ(deqt::coordinateText(c.value, u'.'), QString::fromLatin1(c.text)) << c.text;
    EXPECT_EQ(deqt::coordinateText(2.5, u','), QStringLiteral("2,5"));
    const QString big = deqt::coordinateText(1e20, u'.');
    EXPECT_TRUE(big.contains(QLatin1Char('e'))) << big.toStdString();
    EXPECT_TRUE(big.startsWith(QStringLiteral("1.00"))) << big.toStdString();
}

TEST_F(CoordinatesPaletteTest, NoSelectionOffersANewPointAndAFreePointItsCoordinates) {
    DEProcessMessage(object, DE_ID_REFRESH_WINDOW, nullptr);
    EXPECT_EQ(palette->coordinatesEditX->text(), QStringLiteral("0"));
    EXPECT_EQ(palette->coordinatesEditZ->text(), QStringLiteral("0"));
    EXPECT_FALSE(palette->coordinatesButtonNew->isHidden());
    EXPECT_TRUE(palette->coordinatesButtonCommit->isHidden());
    pointLog().shown = DEEditionCoordinatesInfo{false, 2.5, 3, 1e20};
    DEProcessMessage(object, DE_ID_NOTIFY_SUBJECT_VALUE_CHANGED, nullptr);
    EXPECT_EQ(palette->coordinatesEditX->text(), QStringLiteral("2.5"));
    EXPECT_EQ(palette->coordinatesEditY->text(), QStringLiteral("3"));
    EXPECT_TRUE(palette->coordinatesEditZ->text().contains(QLatin1Char('e')));
    EXPECT_TRUE(palette->coordinatesButtonNew->isHidden());
    EXPECT_FALSE(palette->coordinatesButtonCommit->isHidden());
    EXPECT_TRUE(palette->coordinatesButtonCommit->isEnabled());
    // An object that has no coordinates to edit.
    pointLog().answer = -1;
    DEProcessMessage(object, DE_ID_REFRESH_WINDOW, nullptr);
    EXPECT_FALSE(palette->coordinatesEditX->isEnabled());
    EXPECT_TRUE(palette->coordinatesEditX->text().isEmpty());
    EXPECT_TRUE(palette->coordinatesButtonCommit->isHidden());
}

TEST_F(CoordinatesPaletteTest, FormulasAreEvaluatedAndReturnSendsThem) {
    if (DEGetMathKernelInstance() == nullptr) GTEST_SKIP() << "no math kernel in this test program";
    pointLog().shown = DEEditionCoordinatesInfo{false, 1, 2, 3};
    DEProcessMessage(object, DE_ID_REFRESH_WINDOW, nullptr);
    setFields("1/3", "0.1", "1e9");
    EXPECT_TRUE(palette->coordinatesButtonCommit->isEnabled());
    key(palette->coordinatesEditZ, Qt::Key_Return);
    ASSERT_EQ(pointLog().sent.size(), 1u);
    EXPECT_FALSE(pointLog().sent[0].newPoint);
    EXPECT_DOUBLE_EQ(pointLog().sent[0].x, 1.0 / 3);
    EXPECT_DOUBLE_EQ(pointLog().sent[0].y, 0.1);
    EXPECT_DOUBLE_EQ(pointLog().sent[0].z, 1e9);
    // A variable, a syntax error or a refusal of the document: nothing goes.
    for (const char* bad : {"a+1", "1+", ""}) {
        setFields("1", bad, "2");
        EXPECT_FALSE(palette->coordinatesButtonCommit->isEnabled()) << bad;
        key(palette->coordinatesEditX, Qt::Key_Return);
    }
    pointLog().accepts = false;
    setFields("1", "2", "3");
    EXPECT_FALSE(palette->coordinatesButtonCommit->isEnabled());
    EXPECT_EQ(pointLog().sent.size(), 1u);
}

TEST_F(CoordinatesPaletteTest, TabCyclesTheFieldsAndUndoKeysReachTheDocumentWhenTheFieldCannotUndo) {
    DEProcessMessage(object, DE_ID_REFRESH_WINDOW, nullptr);
    palette->coordinatesEditX->setText(QStringLiteral("5"));
    palette->coordinatesEditX->deselect();
    key(palette->coordinatesEditZ, Qt::Key_Tab);
    EXPECT_EQ(palette->coordinatesEditX->selectedText(), QStringLiteral("5")) << "Tab in Z goes to X, its text selected";
    DEProcessMessage(object, DE_ID_REFRESH_WINDOW, nullptr);
    QKeyEvent undo(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
    undo.ignore();
    QApplication::sendEvent(palette->coordinatesEditX, &undo);
    EXPECT_FALSE(undo.isAccepted());
    palette->coordinatesEditX->insert(QStringLiteral("7"));
    QKeyEvent again(QEvent::ShortcutOverride, Qt::Key_Z, Qt::ControlModifier);
    again.ignore();
    QApplication::sendEvent(palette->coordinatesEditX, &again);
    EXPECT_TRUE(again.isAccepted());
}

}  // namespace

}  // namespace coordinates_palette_test
