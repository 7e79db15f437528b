// The objects a 3D view projects through: the transformation value, the
// lenses and their zoom relation, and the view rotation with its drags.
#include <gtest/gtest.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DETreeRep.h>
#include <ovxinterface/DEInputEvents.h>

#include <cmath>
#include <map>
#include <string>

#include "Geometry3Fixture.h"
#include "Lenses.h"

namespace viewobjects_test {

namespace {

using g3test::Geometry3Test;

// Talks to the view objects purely through messages. The input event and the manipulator info are
// members, so drag data and cursor live on from one drag call to the next within a test.
class ViewObjects : public Geometry3Test {
protected:
    // The value elements an object writes, by name.
    std::map<std::string, std::string> elements(sDEObject* object) {
        // Elements without text are left out. The map sorts by name, so the order of writing is
        // lost, and asking for a missing name gives an empty string.
        sDETreeRep* root = DECreateTreeRep(DE_ID_OBJECT, nullptr);
        DEProcessMessage(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, root);
        std::map<std::string, std::string> out;
        for (sDETreeRep* c = root->child; c != nullptr; c = c->next)
            if (c->text != nullptr) out[ovxtest::u8(DEGetString(c->elementId))] = ovxtest::u8(c->text);
        DEDestroyTreeRep(root);
        return out;
    }

    std::vector<double> matrix(sDEObject* object, int message) {
        // Every slot starts at -7, so an entry the object fails to write stands out instead of
        // passing for a zero.
        std::vector<double> m(16, -7.0);
        EXPECT_EQ(DEProcessMessage(object, message, m.data()), 0);
        return m;
    }

    int drag(sDEObject* relation, int type, int x, int y, int flags = 0) {
        // Every step of a drag reuses the same two structures: the relation keeps its state in
        // pmi.manipulationData between start and end, and leaves the cursor in the event, where
        // tests read it. The answer is passed on unchanged, since the tests tell taken, ignored
        // and ended steps apart by it.
        event.type = type;
        event.x = x;
        event.y = y;
        event.flags = flags;
        pmi.event = &event;
        pmi.owner = figure;
        return DEProcessMessage(relation, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi);
    }
    // The view writes which manipulator took the previous move into the
    // first word of each relation's drag data.
    void setLastHandler(int handler) { *static_cast<int*>(pmi.manipulationData) = handler; }

    // setLastHandler writes through pmi.manipulationData without a check, so it may be called only
    // between a drag's start and its end. After -1 the next accepted move only sets the anchor;
    // the lens test then passes 0 and the rotation tests 1 to let the drag go on.
    DEProcessInputEventInfo event{};
    DEProcessManipulatorInputInfo pmi{};
};

TEST_F(ViewObjects, TransformationHoldsAMatrixAndItsValueElement) {
    sDEObject* t = make(DE_ID_TRANSFO3);
    sMKTransfo3* handle = nullptr;
    EXPECT_EQ(DEProcessMessage(t, DE_ID_GET_MK_HANDLE, &handle), 0);
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(savedValue(t), "<none>");  // never set nor parsed: not defined

    std::vector<double> m(16, 0.0);
    // The diagonal is 2 and the other entries grow with their index, such as 0.25 at 1 and 3.5 at
    // 14, so swapped rows and columns would be noticed. The last entry is then set to 1 as the
    // reference for the scale.
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 2.0 : 0.25 * i;
    m[15] = 1.0;
    EXPECT_EQ(DEProcessMessage(t, DE_ID_SET_TRANSFO3_DOUBLE_VALUE, m.data()), 0);
    // The kernel keeps the matrix up to a factor (a projective map).
    const std::vector<double> stored = matrix(t, DE_ID_GET_TRANSFO3_DOUBLE_VALUE);
    // Dividing by the stored last entry removes the unknown factor: had the kernel halved
    // everything, 1.75 * 1 / 0.5 would give 3.5 again.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(stored[i] * m[15] / stored[15], m[i], 1e-12) << i;
    // Writing the stored matrix back must leave it as it is, so the kernel's scaling settles after
    // one pass.
    EXPECT_EQ(DEProcessMessage(t, DE_ID_SET_TRANSFO3_DOUBLE_VALUE, const_cast<double*>(stored.data())), 0);
    const std::vector<double> again = matrix(t, DE_ID_GET_TRANSFO3_DOUBLE_VALUE);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(again[i], stored[i], 1e-15) << i;

    // Parsed text defines it; the saved text reads back to the same matrix.
    sDEObject* u = make(DE_ID_TRANSFO3);
    DEProcessMessage(t, DE_ID_GET_TRANSFO3_DOUBLE_VALUE, m.data());
    // The counter is cleared after u is observed and before u is parsed, so the count checked
    // below comes from the parse.
    observe(u);
    g3test::notifications() = 0;
    de::setDefined(t, true);
    const std::string text = savedValue(t);
    ASSERT_NE(text, "<none>");
    EXPECT_EQ(parseValue(u, std::u16string(text.begin(), text.end())), 1);
    const std::vector<double> back = matrix(u, DE_ID_GET_TRANSFO3_DOUBLE_VALUE);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(back[i], stored[i], 1e-12) << i;
    EXPECT_GE(g3test::notifications(), 1);
    // Broken text is answered with 0 and also makes the object undefined, so its earlier matrix is
    // no longer saved. A lens behaves differently and keeps its old value.
    EXPECT_EQ(parseValue(u, u"(1,2"), 0);
    EXPECT_EQ(savedValue(u), "<none>");

    EXPECT_EQ(DEProcessMessage(t, DE_ID_GET_TRANSFO3_DOUBLE_VALUE, nullptr), -1);
}

TEST_F(ViewObjects, LensMatricesFollowTheirParameters) {
    sDEObject* parallel = make(DE_ID_PARALLEL_LENS);
    // A new lens has scale 1, vanishing angle 45 and vanishing scale 1, so entries 8 and 9 are
    // minus the cosine and minus the sine of 45 degrees.
    const std::vector<double> p = matrix(parallel, DE_ID_GET_LENS_MATRIX);
    EXPECT_DOUBLE_EQ(p[0], 1.0);
    EXPECT_DOUBLE_EQ(p[5], 1.0);
    EXPECT_DOUBLE_EQ(p[8], -0.7071067811865476);
    EXPECT_DOUBLE_EQ(p[9], -0.7071067811865476);
    EXPECT_DOUBLE_EQ(p[10], -0.03333333333333333);
    EXPECT_DOUBLE_EQ(p[15], 1.0);

    struct Case {
        double p, n;
    };
    // n is not passed to photoLensMatrix; it is the value the function is expected to work out
    // from p. For p = 0.1 and n = 9, f is 1/69, so entry 10 is (-51 * 0.1 - 2) / 69, about -0.103,
    // and entry 14 is (-51 + 108) / 69, about 0.826. The case p = 0 shows that no division by p
    // takes place unguarded.
    for (Case c : {Case{0.01, 60.0}, Case{0.1, 9.0}, Case{0.0, 60.0}}) {
        double m[16];
        de::photoLensMatrix(2.0, c.p, m);
        const double f = 1.0 / (c.n + 60.0);
        EXPECT_DOUBLE_EQ(m[0], 2.0);
        EXPECT_DOUBLE_EQ(m[10], f * ((c.n - 60.0) * c.p - 2.0)) << c.p;
        EXPECT_DOUBLE_EQ(m[11], -c.p);
        EXPECT_DOUBLE_EQ(m[14], f * (c.n - 60.0 + 120.0 * c.n * c.p)) << c.p;
    }
    double m[16];
    de::photoLensMatrix(1.0, 0.01, m);
    // A plain number as a check on the formula above: with p = 0.01 and n = 60 it is 120 * 60 *
    // 0.01 / 120 = 0.6, and the scale plays no part in it.
    EXPECT_DOUBLE_EQ(m[14], 0.6);

    // A plain lens answers no matrix and writes nothing.
    sDEObject* plain = make(DE_ID_LENS);
    std::vector<double> untouched(16, -7.0);
    // The answer 0 is the same as for a lens that does fill the matrix, so only the untouched
    // buffer shows the difference.
    EXPECT_EQ(DEProcessMessage(plain, DE_ID_GET_LENS_MATRIX, untouched.data()), 0);
    EXPECT_EQ(untouched, std::vector<double>(16, -7.0));
}

TEST_F(ViewObjects, LensElementsAreWrittenAndRead) {
    sDEObject* parallel = make(DE_ID_PARALLEL_LENS);
    EXPECT_EQ(elements(parallel), (std::map<std::string, std::string>{
                                      {"scale", "1.000"}, {"vanishing_angle", "45.000"}, {"vanishing_scale", "1.000000"}}));
    observe(parallel);
    // Cleared before the four parses: the three accepted ones must each be announced, and the
    // refused one need not be.
    g3test::notifications() = 0;
    EXPECT_EQ(parseValue(parallel, u"30", DE_ID_VANISHING_ANGLE), 1);
    EXPECT_EQ(parseValue(parallel, u"0.5", DE_ID_VANISHING_SCALE), 1);
    EXPECT_EQ(parseValue(parallel, u"2", DE_ID_SCALE), 1);
    EXPECT_EQ(parseValue(parallel, u"wide", DE_ID_SCALE), 0);  // left as it was
    EXPECT_GE(g3test::notifications(), 3);
    const std::vector<double> p = matrix(parallel, DE_ID_GET_LENS_MATRIX);
    EXPECT_DOUBLE_EQ(p[0], 2.0);
    // With scale 2, vanishing scale 0.5 and 30 degrees, the entries are -cos 30, about -0.866, and
    // -sin 30, which is -0.5. That entry 0 is still 2 also shows that the refused text changed
    // nothing.
    EXPECT_NEAR(p[8], -2.0 * 0.5 * std::cos(M_PI / 6), 1e-15);
    EXPECT_NEAR(p[9], -2.0 * 0.5 * 0.5, 1e-15);

    sDEObject* photo = make(DE_ID_PHOTO_LENS);
    EXPECT_EQ(parseValue(photo, u"0.1", DE_ID_PCOEF), 1);
    EXPECT_EQ(elements(photo), (std::map<std::string, std::string>{{"scale", "1.000"}, {"pcoef", "0.100"}}));
}

TEST_F(ViewObjects, FreeLensZoomsItsLensByDraggingWithShiftAndControl) {
    sDEObject* lens = nullptr;
    sDEObject* zoom = linkedRelation(DE_ID_FREE_LENS, DE_ID_OUT_LENS, DE_ID_PHOTO_LENS, &lens);
    // The relation holds its own scale and passes it to the lens only when it operates, so each
    // reading of the lens below comes after an operate message.
    EXPECT_EQ(parseValue(zoom, u"1", DE_ID_SCALE), 1);
    DEProcessMessage(zoom, DE_ID_OPERATE, nullptr);
    double scale = 0;
    DEProcessMessage(lens, DE_ID_GET_LENS_SCALE, &scale);
    EXPECT_DOUBLE_EQ(scale, 1.0);
    EXPECT_EQ(elements(zoom)["scale"], "1.000");

    const int both = DE_EVENT_FLAG_SHIFT | DE_EVENT_FLAG_CONTROL;
    EXPECT_EQ(drag(zoom, DE_EVENT_DRAG_START, 10, 500), 1);
    EXPECT_EQ(event.cursor, 18);
    // Tells the relation that no manipulator took the previous move. The next accepted move then
    // only records its position, so the zoom does not jump at the start.
    setLastHandler(-1);
    EXPECT_EQ(drag(zoom, DE_EVENT_DRAG_MOVE, 10, 500, DE_EVENT_FLAG_SHIFT), 0);  // Shift alone: no zoom
    EXPECT_EQ(drag(zoom, DE_EVENT_DRAG_MOVE, 10, 500, both), 1);                // takes its anchor
    setLastHandler(0);
    // The pointer goes from the anchor at y = 500 up to 0, so 500 pixels count as one step of
    // zoom. The lens scale is not the zoom itself but is derived from it by lensScaleOfZoom.
    EXPECT_EQ(drag(zoom, DE_EVENT_DRAG_MOVE, 10, 0, both), 1);  // 500 px up: zoom 1 -> 2
    EXPECT_EQ(event.cursor, 17);
    DEProcessMessage(zoom, DE_ID_OPERATE, nullptr);
    DEProcessMessage(lens, DE_ID_GET_LENS_SCALE, &scale);
    EXPECT_NEAR(scale, de::lensScaleOfZoom(2.0), 1e-12);
    // At that rate another 5000 pixels would add ten to the zoom; instead it stops at the limit,
    // where the lens scale is 4.
    EXPECT_EQ(drag(zoom, DE_EVENT_DRAG_MOVE, 10, -5000, both), 1);  // beyond the upper limit
    DEProcessMessage(zoom, DE_ID_OPERATE, nullptr);
    DEProcessMessage(lens, DE_ID_GET_LENS_SCALE, &scale);
    EXPECT_NEAR(scale, 4.0, 1e-12);
    // Ending the drag releases the drag data and clears the pointer, so a later move without a new
    // start is answered with -1.
    EXPECT_EQ(drag(zoom, DE_EVENT_DRAG_END, 10, 0), 4);
    EXPECT_EQ(pmi.manipulationData, nullptr);
    EXPECT_EQ(drag(zoom, DE_EVENT_DRAG_MOVE, 10, 0, both), -1);  // no drag data
}

// Adds a crystal ball relation that turns its centre and its angles into the transformation
// `transfo`. Both attributes are set before the relation is activated and linked.
class ViewRotation : public ViewObjects {
protected:
    void SetUp() override {
        ViewObjects::SetUp();
        ball = make(DE_ID_FREE_CRYSTAL_BALL3);
        centre = point(0, 0, 0);
        transfo = make(DE_ID_TRANSFO3);
        EXPECT_EQ(DESetAttribute(ball, DE_ID_IN_CENTER, 1, &centre), 1);
        EXPECT_EQ(DESetAttribute(ball, DE_ID_OUT_TRANSFO, 1, &transfo), 1);
        activate(ball);
        DEProcessMessage(ball, DE_ID_CREATE_LINKS, nullptr);
    }

    // A missing element gives NaN, which equals nothing, so the comparison fails in the test
    // instead of std::stod throwing on an empty string.
    double value(const char* name) {
        const std::string text = elements(ball)[name];
        return text.empty() ? NAN : std::stod(text);
    }

    // A rotation drag from (0, 0) to (dx, dy).
    void rotate(int dx, int dy, int flags = 0) {
        // The order is fixed: the start creates the drag data that setLastHandler writes into, the
        // first move sets the anchor at (0, 0), and only the second one turns the view. Positions
        // are absolute, so dx and dy are the whole distance from the anchor.
        drag(ball, DE_EVENT_DRAG_START, 0, 0, flags);
        setLastHandler(-1);
        drag(ball, DE_EVENT_DRAG_MOVE, 0, 0, flags);  // takes its anchor
        setLastHandler(1);
        drag(ball, DE_EVENT_DRAG_MOVE, dx, dy, flags);
        drag(ball, DE_EVENT_DRAG_END, dx, dy, flags);
    }

    sDEObject* ball = nullptr;
    sDEObject* centre = nullptr;
    sDEObject* transfo = nullptr;
};

TEST_F(ViewRotation, OperateTurnsTheFigureAroundItsCentre) {
    setPoint(centre, 1, 2, 3);
    ASSERT_EQ(DEProcessMessage(ball, DE_ID_OPERATE, nullptr) >= 0, true);
    const std::vector<double> m = matrix(transfo, DE_ID_GET_TRANSFO3_DOUBLE_VALUE);
    // The centre goes to the origin of the view.
    double c[4] = {1, 2, 3, 1}, out[4] = {0, 0, 0, 0};
    // Entry 4 * j + i is row i of column j, so the shift sits in entries 12 to 14. The result is
    // divided by out[3] below because the matrix is fixed only up to a factor.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i] += m[4 * j + i] * c[j];  // column after column
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i] / out[3], 0.0, 1e-12);
    EXPECT_EQ(savedValue(transfo) != "<none>", true);

    // With azimuth 0 and elevation 90 (seen from above), x goes left and y up
    // after the quarter turn: Rz(-90) maps (1,0,0) to (0,-1,0).
    EXPECT_EQ(parseValue(ball, u"0", DE_ID_AZIMUTH), 1);
    EXPECT_EQ(parseValue(ball, u"90", DE_ID_ELEVATION), 1);
    DEProcessMessage(ball, DE_ID_OPERATE, nullptr);
    const std::vector<double> top = matrix(transfo, DE_ID_GET_TRANSFO3_DOUBLE_VALUE);
    // Entries 0 and 1 belong to the image of the x axis, entry 4 to that of the y axis.
    EXPECT_NEAR(top[0], 0.0, 1e-12);
    EXPECT_NEAR(top[1], -1.0, 1e-12);
    EXPECT_NEAR(top[4], 1.0, 1e-12);
}

TEST_F(ViewRotation, DragsTurnTiltSnapAndPan) {
    struct Case {
        int dx, dy, flags;
        double azimuth, elevation;
    };
    // From azimuth 30 and elevation 20 each time.
    const Case cases[] = {
        {-100, 0, 0, 80, 20},  {100, 0, 0, 340, 20},   {0, -200, 0, 30, -80},
        {0, -300, 0, 30, -90}, {0, -400, 0, 30, -90},  {-14, 12, DE_EVENT_FLAG_CONTROL, 30, 30},
    };
    for (const Case& c : cases) {
        // Each drag leaves its angles behind in the ball, so both are set again before the next
        // case.
        parseValue(ball, u"30", DE_ID_AZIMUTH);
        parseValue(ball, u"20", DE_ID_ELEVATION);
        rotate(c.dx, c.dy, c.flags);
        EXPECT_DOUBLE_EQ(value("azimuth"), c.azimuth) << c.dx << "," << c.dy;
        EXPECT_DOUBLE_EQ(value("elevation"), c.elevation) << c.dx << "," << c.dy;
    }

    // Quadrant mode: 20 px leaves the azimuth, 24 px turns a quarter; no tilt.
    EXPECT_EQ(parseValue(ball, u"quadrant", DE_ID_MODE), 1);
    parseValue(ball, u"30", DE_ID_AZIMUTH);
    parseValue(ball, u"20", DE_ID_ELEVATION);
    // In free mode these 20 pixels would turn 10 degrees and the 50 would tilt 25; here neither
    // angle moves.
    rotate(-20, 50);
    EXPECT_DOUBLE_EQ(value("azimuth"), 30);
    EXPECT_DOUBLE_EQ(value("elevation"), 20);
    // The quarter is added to the current azimuth, 30 + 90 = 120, and not rounded to a multiple of
    // 90. The locked check below starts from this 120.
    rotate(-24, 0);
    EXPECT_DOUBLE_EQ(value("azimuth"), 120);
    EXPECT_EQ(elements(ball)["mode"], "quadrant");

    // Locked: drags change nothing and no manipulation is offered.
    EXPECT_EQ(parseValue(ball, u"locked", DE_ID_MODE), 1);
    EXPECT_EQ(DEProcessMessage(ball, DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS, nullptr), 0);
    rotate(-100, 0);
    EXPECT_DOUBLE_EQ(value("azimuth"), 120);
    EXPECT_EQ(parseValue(ball, u"sideways", DE_ID_MODE), 0);

    // Panning with Shift, snapped to halves with Control.
    EXPECT_EQ(parseValue(ball, u"free", DE_ID_MODE), 1);
    // Shift alone, so nothing is snapped: 40 pixels make one unit, and -20 gives -0.5.
    rotate(40, -20, DE_EVENT_FLAG_SHIFT);
    EXPECT_EQ(elements(ball)["panning"], "1.000 -0.500");
    EXPECT_EQ(event.cursor, 0);
}

TEST_F(ViewRotation, AutomaticRotationStepsWithTheClock) {
    sDEObject* speed = make(DE_ID_REAL);
    double rpm = 10.0;
    DEProcessMessage(speed, DE_ID_SET_REAL_DOUBLE_VALUE, &rpm);
    parseValue(ball, u"0", DE_ID_AZIMUTH);
    // Only the first step is checked for its angle, as it adds nothing however fast the machine
    // runs; a later one would depend on the time passed.
    EXPECT_EQ(DEProcessMessage(ball, DE_ID_PERFORM_AUTO_ROTATE, speed), 1);  // first step adds nothing
    EXPECT_DOUBLE_EQ(value("azimuth"), 0.0);
    EXPECT_EQ(DEProcessMessage(ball, DE_ID_QUERY_CAN_AUTO_ROTATE, nullptr), 1);
    EXPECT_EQ(DEProcessMessage(ball, DE_ID_RESET_AUTO_ROTATE_TIMER, nullptr), 1);
    // Without a speed object there is nothing to turn by, so the step is refused with 0.
    EXPECT_EQ(DEProcessMessage(ball, DE_ID_PERFORM_AUTO_ROTATE, nullptr), 0);
}

}  // namespace

}  // namespace viewobjects_test
