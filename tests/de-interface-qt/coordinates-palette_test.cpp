// The coordinates palette: the fields of the selected point or of a new one,
// formulas read by the kernel, fields left as shown read as the coordinates
// they show, the document asked to accept them, Tab, Return and the undo
// keys in the fields; and the palette moving a point of a real figure.
#include "coordinates-palette.h"

#include <ovxde/DEMathKernel.h>
#include <ovxinterface/DEDocuments.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ExampleWindow.h"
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

void key(QWidget* to, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, code, modifiers);
    QApplication::sendEvent(to, &press);
}

// The user's typing over a field's whole text, key by key.
void typeOver(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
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

// The fields show two decimals, yet a field the user left as it was shown
// gives back the coordinate it shows, every digit of it; a field typed into
// is read from its text.
TEST_F(CoordinatesPaletteTest, FieldsLeftAsShownGiveBackTheirExactCoordinates) {
    if (DEGetMathKernelInstance() == nullptr) GTEST_SKIP() << "no math kernel in this test program";
    const double x = 4.4745853447978732, y = 2.6990332194992526;
    pointLog().shown = DEEditionCoordinatesInfo{false, x, y, 0};
    DEProcessMessage(object, DE_ID_REFRESH_WINDOW, nullptr);
    EXPECT_EQ(palette->coordinatesEditX->text(), QStringLiteral("4.47"));
    EXPECT_EQ(palette->coordinatesEditY->text(), QStringLiteral("2.7"));
    typeOver(palette->coordinatesEditZ, QStringLiteral("1"));
    key(palette->coordinatesEditZ, Qt::Key_Return);
    ASSERT_EQ(pointLog().sent.size(), 1u);
    EXPECT_EQ(pointLog().sent[0].x, x);
    EXPECT_EQ(pointLog().sent[0].y, y);
    EXPECT_EQ(pointLog().sent[0].z, 1.0);
    // Typed over with other text, X is read from it; Y, typed over with the
    // text it showed, still stands for the coordinate shown.
    typeOver(palette->coordinatesEditX, QStringLiteral("4.5"));
    typeOver(palette->coordinatesEditY, QStringLiteral("2.7"));
    key(palette->coordinatesEditX, Qt::Key_Return);
    ASSERT_EQ(pointLog().sent.size(), 2u);
    EXPECT_EQ(pointLog().sent[1].x, 4.5);
    EXPECT_EQ(pointLog().sent[1].y, y);
    EXPECT_EQ(pointLog().sent[1].z, 1.0);
    // Emptied, a field reads as nothing, whatever it showed.
    typeOver(palette->coordinatesEditY, QString());
    key(palette->coordinatesEditY, Qt::Key_Backspace);
    EXPECT_TRUE(palette->coordinatesEditY->text().isEmpty());
    EXPECT_FALSE(palette->coordinatesButtonCommit->isEnabled());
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

// The palette on a figure of the real modules: the document it asks is the
// one read from the shipped example, with the free points and the line
// through two of them.
constexpr int kPaletteHostClass = 9622;

sDEObject*& hostedDocument() {
    static sDEObject* document = nullptr;
    return document;
}

// The palette's owner: it names the active document and gives no main
// window, so the palette is a window of its own.
int paletteHostProc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_GET_ACTIVE_DOCUMENT:
            *static_cast<sDEObject**>(argument) = hostedDocument();
            return 1;
        case DE_ID_GET_CHILD_WINDOW_CREATION_DATA:
            return 0;
        case DE_ID_QUERY_ACCEPT_MEMBER:
            return 1;
        default:
            return object_proc(object, message, argument);
    }
}

class CoordinatesPaletteOnAFigure : public ovxtest::ExampleWindowTest {
protected:
    void SetUp() override {
        read("points-and-line.ovx");
        if (HasFatalFailure()) return;
        hostedDocument() = document;
        ASSERT_EQ(DERegisterClass(kPaletteHostClass, DE_ID_OBJECT, 0, &paletteHostProc), 1);
        host = DECreateObject(kPaletteHostClass, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        object = DECreateObject(DE_ID_COORDINATES_PALETTE, host, host);
        palette = static_cast<deqt::CoordinatesPalette*>(deqt::paletteOf(object, DE_ID_COORDINATES_PALETTE));
        ASSERT_NE(palette, nullptr);
    }
    void TearDown() override {
        if (host != nullptr) DEDestroyObject(host);
        hostedDocument() = nullptr;
        ExampleWindowTest::TearDown();
    }

    // The free point of the figure at that place, the only one selected.
    sDEObject* selectPointAt(const ovxtest::Vector3& place) const {
        for (sDEObject* point : ovxtest::membersOf(document, DE_ID_POINT3)) {
            if (ovxtest::distance(ovxtest::coordinates(point), place) > 1e-9) continue;
            DEDocumentSetInfo clear{1, 0, nullptr, nullptr};
            DEProcessMessage(document, DE_ID_CLEAR_DOCUMENT_SET, &clear);
            DEDocumentSetInfo insert{1, 1, &point, nullptr};
            DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &insert);
            DEProcessMessage(document, DE_ID_NOTIFY_SELECTION_CHANGED, nullptr);
            return point;
        }
        return nullptr;
    }

    // The coordinates of the visible points of the document written as it
    // is saved and read back, in the order of the document.
    std::vector<ovxtest::Vector3> savedPoints() const {
        const std::string text = ovxtest::objectText(document);
        sDETreeRep* tree = DEParseTreeRepFromString(text.data(), static_cast<int>(text.size()));
        EXPECT_NE(tree, nullptr);
        if (tree == nullptr) return {};
        int problems = 0;
        sDEObject* saved = DEParseObjectChecked(tree, application, nullptr, &problems);
        DEDestroyTreeRep(tree);
        EXPECT_NE(saved, nullptr);
        EXPECT_EQ(problems, 0);
        if (saved == nullptr) return {};
        DEProcessMessage(saved, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
        DEProcessTasks(0);
        std::vector<ovxtest::Vector3> points;
        for (sDEObject* point : ovxtest::membersOf(saved, DE_ID_POINT3))
            if (!DECheckObjectStateBits(point, DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY))
                points.push_back(ovxtest::coordinates(point));
        DEDestroyObject(saved);
        return points;
    }

    sDEObject* host = nullptr;
    sDEObject* object = nullptr;
    deqt::CoordinatesPalette* palette = nullptr;
};

// A free point at a place with many digits; 1 typed in the palette's third
// field and Return: the point keeps its x and y to the last digit, in the
// document and in what is saved of it.
TEST_F(CoordinatesPaletteOnAFigure, ReturnInTheThirdFieldKeepsEveryDigitOfTheOtherTwo) {
    sDEObject* point = selectPointAt({-2, 2, 0});
    ASSERT_NE(point, nullptr);
    const double x = 4.4745853447978732, y = 2.6990332194992526;
    DEEditionCoordinatesInfo place{false, x, y, 0};
    ASSERT_EQ(DEProcessMessage(document, DE_ID_SET_EDITION_COORDINATES, &place), 1);
    ASSERT_EQ(ovxtest::coordinates(point), (ovxtest::Vector3{x, y, 0}));
    ASSERT_EQ(DEProcessMessage(object, DE_ID_REFRESH_WINDOW, nullptr), 1);
    EXPECT_EQ(palette->coordinatesEditX->text(), QStringLiteral("4.47"));
    EXPECT_EQ(palette->coordinatesEditY->text(), QStringLiteral("2.7"));
    EXPECT_EQ(palette->coordinatesEditZ->text(), QStringLiteral("0"));
    ASSERT_FALSE(palette->coordinatesButtonCommit->isHidden());
    typeOver(palette->coordinatesEditZ, QStringLiteral("1"));
    ASSERT_TRUE(palette->coordinatesButtonCommit->isEnabled());
    key(palette->coordinatesEditZ, Qt::Key_Return);
    const ovxtest::Vector3 moved = ovxtest::coordinates(point);
    EXPECT_EQ(moved[0], x);
    EXPECT_EQ(moved[1], y);
    EXPECT_EQ(moved[2], 1.0);
    const std::vector<ovxtest::Vector3> saved = savedPoints();
    EXPECT_NE(std::find(saved.begin(), saved.end(), ovxtest::Vector3{x, y, 1}), saved.end())
        << "the saved figure holds the point at (x, y, 1)";
}

}  // namespace

}  // namespace coordinates_palette_test
