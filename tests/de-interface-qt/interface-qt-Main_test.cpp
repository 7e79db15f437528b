// The module entry, its exports and the helpers of its main source.
#include "interface-qt-Main.h"

#include <ovxde/DEModule.h>

#include <QImage>
#include <cstdio>
#include <set>
#include <string>

#include "QtShellTesting.h"

namespace interface_qt_main_test {

namespace {

using ovxtest::QtShellTest;

// One expected registration: a class and the base it must be derived from.
struct ClassRow {
    int classId;
    int baseId;
};

// The module's classes and their bases, in registration order.
const ClassRow kClasses[] = {
    {DE_ID_WINDOW, DE_ID_OBJECT},
    {DE_ID_APPLICATION_WINDOW, DE_ID_WINDOW},
    {DE_ID_CONSOLE_WINDOW, DE_ID_WINDOW},
    {DE_ID_DOCUMENT_WINDOW, DE_ID_WINDOW},
    {DE_ID_FILE_DIALOG, DE_ID_WINDOW},
    {DE_ID_TEMPLATE_SELECTION_DIALOG, DE_ID_WINDOW},
    {DE_ID_PRINTER_INTERFACE, DE_ID_WINDOW},
    {DE_ID_MESSAGE_BOX_DIALOG, DE_ID_WINDOW},
    {DE_ID_STYLE_BOX, DE_ID_WINDOW},
    {DE_ID_VIEW_PALETTE, DE_ID_WINDOW},
    {DE_ID_ANIMATION_PALETTE, DE_ID_WINDOW},
    {DE_ID_REPLAY_CONSTRUCTION_PALETTE, DE_ID_WINDOW},
    {DE_ID_EXPRESSION_PALETTE, DE_ID_WINDOW},
    {DE_ID_COORDINATES_PALETTE, DE_ID_WINDOW},
    {DE_ID_HELP_WINDOW, DE_ID_WINDOW},
    {DE_ID_FONT_DIALOG, DE_ID_WINDOW},
    {DE_ID_SETTINGS_DIALOG, DE_ID_WINDOW},
    {DE_ID_SYSTEM_CLIPBOARD, DE_ID_OBJECT},
    {DE_ID_TEXT_INTERFACE, DE_ID_OBJECT},
    {DE_ID_VIEW_SELECTION_DIALOG, DE_ID_WINDOW},
    {DE_ID_TOOLBAR_CONFIGURATION_DIALOG, DE_ID_WINDOW},
};

// Shared by the test that loads the library through the core and the one that relies on the
// fixture, so both are held to the same table. It uses only EXPECT checks, so one bad row does not
// hide the rows after it.
void expectClassTable() {
    for (const ClassRow& row : kClasses) {
        SCOPED_TRACE(row.classId);
        EXPECT_NE(DEGetClassMessageProc(row.classId), nullptr);
        EXPECT_NE(DEIsClassA(row.classId, row.baseId), 0);
        EXPECT_NE(DEIsClassA(row.classId, DE_ID_OBJECT), 0);
        // A class placed directly on the object class must not count as a window. The window class
        // is left out because it has the same base but is a window itself.
        if (row.baseId == DE_ID_OBJECT && row.classId != DE_ID_WINDOW) {
            EXPECT_EQ(DEIsClassA(row.classId, DE_ID_WINDOW), 0);
        }
    }
}

TEST(ModuleLibrary, ExportsOnlyItsEntryPoint) {
    // The library is named by a relative path, so the test must run in the folder that holds it.
    std::FILE* pipe = popen(OVX_NM " -D --defined-only libovxde-interface-qt.so", "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> exported;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        char address[64], type[8], symbol[900];
        // Each width leaves one byte for the terminator, such as 63 characters in address[64].
        // Lines with fewer than three fields are skipped, and so are absolute symbols, which nm
        // marks with A.
        if (std::sscanf(line, "%63s %7s %899s", address, type, symbol) == 3 && type[0] != 'A') {
            exported.insert(symbol);
        }
    }
    // The exit status is checked before the set is compared, so a failed nm run is not mistaken
    // for a library with the wrong exports.
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(exported, std::set<std::string>{"InitModule"});
}

// Starts and ends the engine itself instead of using the fixture, so that the classes come from
// the loaded library. The identifiers are registered before the module is loaded.
TEST(ModuleLibrary, LoadedByTheCoreRegistersEveryClassOnItsBase) {
    ovxtest::qtApplication();
    ASSERT_EQ(DEInitialize(u"h64", nullptr), 1);
    ASSERT_TRUE(de::registerInterfaceStrings());
    EXPECT_EQ(DELoadModule(u"interface-qt", nullptr, nullptr), 1);
    expectClassTable();
    DETerminate();
}

TEST(ModuleLibrary, StopsAtTheFirstClassThatCannotBeRegistered) {
    ovxtest::qtApplication();
    ASSERT_EQ(DEInitialize(u"h64", nullptr), 1);
    // Taking the style box's id beforehand makes the module's own registration of it fail. The
    // message box comes just before it in the table and the view palette just after, which gives
    // the two checks below: earlier classes stay registered, later ones are never reached.
    ASSERT_EQ(DERegisterClass(DE_ID_STYLE_BOX, DE_ID_OBJECT, 0, object_proc), 1);
    EXPECT_EQ(InitModule(nullptr), -1);
    EXPECT_NE(DEGetClassMessageProc(DE_ID_MESSAGE_BOX_DIALOG), nullptr);
    EXPECT_EQ(DEGetClassMessageProc(DE_ID_VIEW_PALETTE), nullptr);
    DETerminate();
}

// The body registers nothing, so the table holds only if the fixture's setup has already done it.
TEST_F(QtShellTest, InitModuleRegistersEveryClassOnItsBase) {
    expectClassTable();
}

TEST_F(QtShellTest, InterfaceIdentifierTableHoldsItsNamesInOrder) {
    EXPECT_EQ(de::interfaceStringCount(), 260);
    // These numbers are fixed positions, so inserting a name in the middle of the table would
    // shift the ones after it. Indexes 4015 and 4196 are gaps without a string.
    EXPECT_EQ(DEGetStringIndex(u"activate_document", 0), 4000);
    EXPECT_EQ(DEGetStringIndex(u"orvelml_version", 0), 4014);
    EXPECT_EQ(DEGetStringIndex(u"check_settings_bool_value", 0), 4016);
    EXPECT_EQ(DEGetStringIndex(u"font_family", 0), 2027);
    EXPECT_EQ(DEGetStringIndex(u"position", 0), 3214);
    EXPECT_EQ(DEGetStringIndex(u"query_can_auto_rotate", 0), 2113);
    EXPECT_EQ(DEGetStringIndex(u"wordwrap", 0), 4267);
    EXPECT_EQ(DEGetStringIndex(u"y", 0), 2190);
    EXPECT_EQ(DEGetString(4015), nullptr);
    EXPECT_EQ(DEGetString(4196), nullptr);
}

TEST_F(QtShellTest, AppendRealTextFormatsWithoutTheLocale) {
    struct Case {
        double x;
        int decimals;
        DEWChar unit;
        int power;
        bool plus;
        bool allowZero;
        const char16_t* expected;  // null: refused
    };
    // The rows mark the limits: 1e-60 counts as zero and is refused unless zero is allowed, 2e15
    // switches to the exponent form, and 20 decimals of one third stop at 15. Power 0 drops the
    // unit, 1 writes "m" and 2 writes "m^2". The plus flag leaves a negative number alone.
    const Case cases[] = {
        {0.0, 2, u'm', 0, false, true, u"0,00"},
        {0.0, 2, u'm', 0, false, false, nullptr},
        {1e-60, 2, u'm', 0, false, false, nullptr},
        {2e15, 2, u'm', 0, false, false, u"2,00e+15"},
        {-1.5, 2, u'm', 0, true, false, u"-1,50"},
        {1.5, 1, u'm', 0, true, false, u"+1,5"},
        {3.25, 2, u'm', 2, false, false, u"3,25m^2"},
        {3.25, 0, u'm', 1, false, false, u"3m"},
        {1.0 / 3.0, 20, u'm', 0, false, false, u"0,333333333333333"},
    };
    for (const Case& c : cases) {
        QString text = QStringLiteral("x=");
        bool ok = deqt::appendRealText(text, c.x, c.decimals, c.unit, c.power, c.plus, c.allowZero, u',');
        if (!c.expected) {
            EXPECT_FALSE(ok);
            // A refused value must leave the text as it was, without a half-written number.
            EXPECT_EQ(text, QStringLiteral("x="));
        } else {
            EXPECT_TRUE(ok);
            EXPECT_EQ(text, QStringLiteral("x=") + QString::fromUtf16(c.expected));
        }
    }
}

TEST_F(QtShellTest, DecimalSeparatorComesFromTheTopOwnersStrings) {
    sDEObject* child = addInt(application, u"", 0);
    // The child has no separator string of its own and the application has none yet, so the point
    // is the default; the comma added to the application is then found from the child.
    EXPECT_EQ(deqt::decimalSeparator(child), u'.');
    addString(application, u"real_decimal_separator_string", u",");
    EXPECT_EQ(deqt::decimalSeparator(child), u',');
    EXPECT_EQ(deqt::decimalSeparator(nullptr), u'.');
}

TEST_F(QtShellTest, SquareColorSwatchIsFilledAndOutlined) {
    // The red part is in the lowest byte of the stored number, so 0x0000FF becomes QColor(255, 0,
    // 0).
    sDEObject* colour = addInt(application, u"", 0x0000FF /* red */, DE_ID_COLOR);
    QImage swatch = deqt::squareColorSwatch(colour, 12).toImage();
    ASSERT_EQ(swatch.size(), QSize(12, 12));
    EXPECT_EQ(QColor(swatch.pixel(5, 5)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(swatch.pixel(0, 0)), QColor(Qt::gray));
    // Without a colour the swatch still has its gray outline; pixel (11, 11) is the last corner of
    // the 12 by 12 image.
    QImage none = deqt::squareColorSwatch(nullptr, 12).toImage();
    EXPECT_EQ(QColor(none.pixel(11, 11)), QColor(Qt::gray));
}

}  // namespace

}  // namespace interface_qt_main_test
