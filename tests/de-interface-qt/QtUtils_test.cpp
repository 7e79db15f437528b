// Conversions between engine data and Qt.
#include "QtUtils.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QStyle>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "QtShellTesting.h"

namespace qtutils_test {

namespace {

using ovxtest::QtShellTest;

TEST_F(QtShellTest, WideBuffersNeverOverflowAndAlwaysEnd) {
    // Filled with ones so that an element the conversion should not touch can be told from a
    // written zero.
    DEWChar buffer[4] = {1, 1, 1, 1};
    // A capacity of 1 has room for the terminator alone: element 0 becomes 0 and element 1 keeps
    // its 1, yet the call succeeds.
    EXPECT_TRUE(deqt::qStringToWideBuffer(buffer, 1, QStringLiteral("abc")));
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 1);
    // The capacity includes the terminator, so 4 leaves three characters and "abcdef" is cut to
    // "abc".
    EXPECT_TRUE(deqt::qStringToWideBuffer(buffer, 4, QStringLiteral("abcdef")));
    EXPECT_EQ(std::u16string(buffer), u"abc");
    // A missing buffer or a negative capacity is refused, whereas cutting the text short still
    // counts as success.
    EXPECT_FALSE(deqt::qStringToWideBuffer(nullptr, 4, QStringLiteral("a")));
    EXPECT_FALSE(deqt::qStringToWideBuffer(buffer, -1, QStringLiteral("a")));
    EXPECT_TRUE(deqt::copyWideString(buffer, 3, u"wxyz"));
    EXPECT_EQ(std::u16string(buffer), u"wx");
    // A null source gives an empty string and success here, while wideToQString below returns
    // false and leaves its output alone.
    EXPECT_TRUE(deqt::copyWideString(buffer, 3, nullptr));
    EXPECT_EQ(buffer[0], 0);
    QString out = QStringLiteral("keep");
    EXPECT_FALSE(deqt::wideToQString(out, nullptr));
    EXPECT_EQ(out, QStringLiteral("keep"));
    // The count of 3 ends the text before the exclamation mark; no terminator is needed at that
    // point.
    EXPECT_TRUE(deqt::wideNToQString(out, u"\u00e9t\u00e9!", 3));
    EXPECT_EQ(out, QString::fromUtf16(u"\u00e9t\u00e9"));
    // Each ampersand goes, including both of a doubled pair, which is why two spaces remain
    // between the words.
    EXPECT_EQ(deqt::stripAmpersands(QStringLiteral("&File && &Edit")), QStringLiteral("File  Edit"));
}

TEST_F(QtShellTest, KeyKindsFollowTheEngineCodes) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool accepted;
        int kind;
        int character;
    };
    // Kind 0 means a plain character, passed in keyChar; the other accepted kinds leave keyChar at
    // 0. Space shows the difference: with Control it is kind 4, alone it is kind 0 with the
    // character. Refused keys get kind -1.
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, "\r", true, 1, 0},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", true, 1, 0},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", true, 2, 0},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", true, 3, 0},
        {Qt::Key_Space, Qt::ControlModifier, " ", true, 4, 0},
        {Qt::Key_Space, Qt::NoModifier, " ", true, 0, u' '},
        {Qt::Key_Left, Qt::NoModifier, "", true, 5, 0},
        {Qt::Key_Right, Qt::NoModifier, "", true, 6, 0},
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", true, 7, 0},
        {Qt::Key_A, Qt::ShiftModifier, "A", true, 0, u'A'},
        {Qt::Key_Eacute, Qt::NoModifier, QString::fromUtf16(u"\u00e9"), true, 0, 0xE9},
        {Qt::Key_Tab, Qt::NoModifier, "\t", false, -1, 0},
        {Qt::Key_F1, Qt::NoModifier, "", false, -1, 0},
        {Qt::Key_Up, Qt::NoModifier, "", false, -1, 0},
    };
    for (const Case& c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
        DEProcessInputEventInfo record{};
        // 99 is no expected kind, so a function that returned false without writing the kind would
        // fail the check for -1.
        record.keyKind = 99;
        EXPECT_EQ(deqt::keyEventToInputKey(&event, &record), c.accepted) << c.key;
        EXPECT_EQ(record.keyKind, c.kind) << c.key;
        EXPECT_EQ(record.keyChar, c.character) << c.key;
    }
    DEProcessInputEventInfo record{};
    EXPECT_FALSE(deqt::keyEventToInputKey(nullptr, &record));
}

TEST_F(QtShellTest, ModifierFlagsOfMouseEvents) {
    struct Case {
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        int flags;
    };
    // The flags add up: right button or Alt 2, Shift 4, Control 8. The last row gives 2 + 4 + 8 =
    // 14. The third row, with no button changing but the right one held, shows that held buttons
    // count, as in a move.
    const Case cases[] = {
        {Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 0},
        {Qt::RightButton, Qt::RightButton, Qt::NoModifier, 2},
        {Qt::NoButton, Qt::RightButton, Qt::NoModifier, 2},
        {Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier, 4},
        {Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier, 8},
        {Qt::LeftButton, Qt::LeftButton, Qt::AltModifier, 2},
        {Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 14},
    };
    for (const Case& c : cases) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(3, 4), QPointF(3, 4), c.button, c.buttons,
                          c.modifiers);
        EXPECT_EQ(deqt::modifierFlags(&event), c.flags);
    }
}

TEST_F(QtShellTest, CursorKindsAndBitmapCursorsWithHotSpots) {
    // Kinds without a cursor of their own, here 21 and -1, fall back to the arrow.
    EXPECT_EQ(deqt::cursorForKind(21, application).shape(), Qt::ArrowCursor);
    EXPECT_EQ(deqt::cursorForKind(-1, application).shape(), Qt::ArrowCursor);
    EXPECT_EQ(deqt::cursorForKind(2, application).shape(), Qt::CrossCursor);
    EXPECT_EQ(deqt::cursorForKind(16, application).shape(), Qt::BusyCursor);
    // Kind 13 without its bitmap: the arrow.
    EXPECT_EQ(deqt::cursorForKind(13, application).shape(), Qt::ArrowCursor);

    // Kind 13 finds its bitmap and hot spot by these member names on the object passed in, so the
    // same call that gave the arrow above now gives a bitmap cursor.
    addBitmap(application, u"finger_cursor_24_bitmap", 24, 24, 0, 0, 0);
    addInt(application, u"finger_cursor_24_hotspot_x", 7);
    addInt(application, u"finger_cursor_24_hotspot_y", 3);
    QCursor finger = deqt::cursorForKind(13, application);
    EXPECT_EQ(finger.shape(), Qt::BitmapCursor);
    EXPECT_EQ(finger.hotSpot(), QPoint(7, 3));

    // Without hot-spot members the centre, rounded down.
    addBitmap(application, u"drag_cursor_24_bitmap", 25, 17, 0, 0, 0);
    // 25 / 2 gives 12 and 17 / 2 gives 8.
    EXPECT_EQ(deqt::cursorForKind(17, application).hotSpot(), QPoint(12, 8));

    // The cache keys by kind alone.
    EXPECT_EQ(deqt::cachedCursor(13, application).hotSpot(), QPoint(7, 3));
    // With no object there is no bitmap to find, so the hot spot (7, 3) can only come from the
    // cached entry.
    EXPECT_EQ(deqt::cachedCursor(13, nullptr).hotSpot(), QPoint(7, 3));
    deqt::clearImageCaches();
    // Once the cache is empty, the null object yields the arrow again.
    EXPECT_EQ(deqt::cachedCursor(13, nullptr).shape(), Qt::ArrowCursor);
    // The line above may have cached that arrow for kind 13, and the cache outlives the test, so
    // it is emptied once more.
    deqt::clearImageCaches();
}

TEST_F(QtShellTest, MonochromeCursorBitsFollowAlphaAndRed) {
    // Eight pixels: transparent dark, transparent light, red 127, red 128, ...
    std::vector<unsigned char> rgba = {0, 0, 0, 0,   255, 255, 255, 0, 127, 0, 0, 255, 128, 0, 0, 255,
                                       0, 0, 0, 255, 255, 0,   0,   9, 0,   0, 0, 0,   0,   0, 0, 0};
    // One row of eight pixels, which fills exactly one byte of each output.
    DEBitmapInfo info{8, 1, 0, 0, rgba.data()};
    QByteArray bits, mask;
    deqt::monochromeCursorData(info, &bits, &mask);
    ASSERT_EQ(bits.size(), 1);
    // The first pixel is the highest bit. Pixels 2 to 5, counted from 0, have a non-zero alpha and
    // set the mask; an alpha of 9 is enough.
    EXPECT_EQ(static_cast<unsigned char>(mask[0]), 0b00111100);
    // Among the masked pixels, red 128 and 255 (pixels 3 and 5) set a bit while 127 and 0 do not.
    // Pixel 1 is light but transparent, so its bit stays clear.
    EXPECT_EQ(static_cast<unsigned char>(bits[0]), 0b00010100);
}

TEST_F(QtShellTest, IconsOfNamedBitmapsKeepTheFirstOverlay) {
    sDEObject* base = addBitmap(application, u"tool_bitmap", 4, 4, 0, 0, 255);
    sDEObject* red = addBitmap(application, u"", 4, 4, 255, 0, 0);
    sDEObject* green = addBitmap(application, u"", 4, 4, 0, 255, 0);
    // Pixel (1, 1) stands for the whole icon, as each bitmap has a single colour.
    auto colourOf = [](const QIcon& icon) { return QColor(icon.pixmap(4, 4).toImage().pixel(1, 1)); };
    EXPECT_EQ(colourOf(deqt::iconSetFromBitmap(base, red)), QColor(255, 0, 0));
    // The base bitmap has an id, so its icon with an overlay is remembered from the red call and
    // the green overlay is ignored. Without an overlay the plain blue still comes back.
    EXPECT_EQ(colourOf(deqt::iconSetFromBitmap(base, green)), QColor(255, 0, 0));
    EXPECT_EQ(colourOf(deqt::iconSetFromBitmap(base, nullptr)), QColor(0, 0, 255));
    // A bitmap without an id is converted afresh each time.
    EXPECT_EQ(colourOf(deqt::iconSetFromBitmap(red, green)), QColor(0, 255, 0));
    EXPECT_EQ(colourOf(deqt::iconSetFromBitmap(red, base)), QColor(0, 0, 255));
    EXPECT_TRUE(deqt::iconSetFromBitmap(nullptr, nullptr).isNull());
    // An integer object does not answer get_bitmap_info with pixels, so the icon is null, as for a
    // null object.
    EXPECT_TRUE(deqt::iconSetFromBitmap(addInt(application, u"", 1), nullptr).isNull());
    // Cached icons would otherwise carry over to later tests that use the same bitmap names.
    deqt::clearImageCaches();
}

TEST_F(QtShellTest, BitmapPixelsBecomeImagePixels) {
    sDEObject* bitmap = addBitmap(application, u"", 3, 2, 10, 20, 30, 40);
    QImage image = deqt::imageFromBitmapObject(bitmap);
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_TRUE(image.hasAlphaChannel());
    // The last pixel of the last row shows that rows and columns are in order, and four different
    // channel values would reveal any swap.
    EXPECT_EQ(image.pixel(2, 1), qRgba(10, 20, 30, 40));
    EXPECT_TRUE(deqt::imageFromBitmapObject(nullptr).isNull());
    EXPECT_TRUE(deqt::imageFromBitmapObject(addString(application, u"", u"x")).isNull());
}

TEST_F(QtShellTest, FontsAndChoiceItems) {
    DEWChar family[] = u"DejaVu Sans";
    DEFontInfo info{family, 0, 1};
    // With these initial values the application's default font comes back, although a family is
    // named.
    EXPECT_EQ(deqt::fontFromFontInfo(&info), QApplication::font());
    info.pointSize = 14;
    // All four style bits together, 15, must turn on bold, italic, strike-out and underline at
    // once.
    info.style = 1 | 2 | 4 | 8;
    QFont font = deqt::fontFromFontInfo(&info);
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(font.pointSize(), 14);
    EXPECT_TRUE(font.bold() && font.italic() && font.strikeOut() && font.underline());

    // A menu of two choices; the second has no bitmap member.
    sDEObject* menu = DECreateObject(DE_ID_MENU, application, nullptr);
    name(menu, u"print_what_menu");
    // The choices are made without an owner and handed to the application afterwards; they are
    // named only then, because name expects an owned object.
    sDEObject* a = DECreateObject(DE_ID_MENU, nullptr, nullptr);
    sDEObject* b = DECreateObject(DE_ID_MENU, nullptr, nullptr);
    DESetOwner(a, application);
    DESetOwner(b, application);
    name(a, u"page_menu");
    name(b, u"view_menu");
    sDEObject* elements[] = {a, b};
    ASSERT_GE(DESetAttribute(menu, DE_ID_SUBMENUS, 2, elements), 0);
    // Each choice is matched by name: "page_menu" without "_menu" gives the key "page",
    // "page_menu_string" gives its text, and the member "page" gives its object.
    addString(application, u"page_menu_string", u"Page");
    addString(application, u"view_menu_string", u"View");
    sDEObject* pageBitmap = addBitmap(application, u"page", 2, 2, 0, 0, 0);
    QList<deqt::ChoiceItem> all = deqt::choiceItemsFromMenu(application, "print_what_menu", 0);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].key, QStringLiteral("page"));
    EXPECT_EQ(all[0].text, QStringLiteral("Page"));
    EXPECT_EQ(all[0].object, pageBitmap);
    EXPECT_EQ(all[1].key, QStringLiteral("view"));
    EXPECT_EQ(all[1].object, nullptr);
    // Asking for a class keeps only choices whose object is of that class. The view choice has no
    // object, so one of the two remains.
    EXPECT_EQ(deqt::choiceItemsFromMenu(application, "print_what_menu", DE_ID_BITMAP).size(), 1);
    EXPECT_TRUE(deqt::choiceItemsFromMenu(application, "no_such_menu", 0).isEmpty());
}

TEST_F(QtShellTest, PaletteDocksAndScreenResolution) {
    QDockWidget dock;
    deqt::setupPaletteDock(&dock);
    // Equal minimum and maximum widths are what fix the dock at 220 pixels.
    EXPECT_EQ(dock.minimumWidth(), 220);
    EXPECT_EQ(dock.maximumWidth(), 220);
    EXPECT_TRUE(dock.features() & QDockWidget::DockWidgetClosable);
    // A form wider than the usual width widens the dock instead of being clipped.
    QDockWidget wide;
    auto* form = new QWidget;
    form->setMinimumSize(270, 100);
    // The dock takes ownership of the form, so it is not deleted here.
    wide.setWidget(form);
    deqt::setupPaletteDock(&wide);
    // (A dock without a main window floats: its frame comes on top.)
    const int frame = 2 * wide.style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, &wide);
    // The expected width is the form's 270 plus, while floating, the style's frame on both the
    // left and right sides.
    EXPECT_EQ(wide.minimumWidth(), 270 + (wide.isFloating() ? frame : 0));
    EXPECT_EQ(wide.maximumWidth(), wide.minimumWidth());
    // A form at its layout's fixed size that grows later (its lists filled)
    // takes the dock with it, floating frame included.
    QDockWidget growing;
    auto* fixed = new QWidget;
    auto* layout = new QHBoxLayout(fixed);
    // This makes the form follow its layout's size hint, so widening the filler later resizes the
    // form itself.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* filler = new QWidget;
    filler->setFixedWidth(150);
    layout->addWidget(filler);
    growing.setWidget(fixed);
    deqt::setupPaletteDock(&growing);
    EXPECT_EQ(growing.maximumWidth(), 220);
    // 300 is beyond the usual 220, so the dock must now grow; at 150 it stayed at its usual width.
    filler->setFixedWidth(300);
    // The layout change arrives as a posted event, so one pass of event handling is needed before
    // the widths are right.
    ovxtest::pump(0);
    // The comparison allows for more than the form's width because a floating dock adds its frame.
    EXPECT_GE(growing.minimumWidth(), fixed->width());
    EXPECT_EQ(growing.minimumWidth(), growing.maximumWidth());
    growing.setFloating(true);
    ovxtest::pump(0);
    EXPECT_EQ(growing.width(), fixed->width() + frame);
    QWidget widget;
    double x = 0, y = 0;
    deqt::pixelsPerCentimetre(&widget, &x, &y);
    // An inch is 2.54 cm, so 96 dots per inch would give about 37.8 pixels per centimetre.
    EXPECT_DOUBLE_EQ(x, widget.logicalDpiX() / 2.54);
    EXPECT_DOUBLE_EQ(y, widget.logicalDpiY() / 2.54);
}

}  // namespace

}  // namespace qtutils_test
