// The module entry: registers every engine class the module implements, bases
// before derived classes.
#include "interface-qt-Main.h"

#include <QPainter>
#include <charconv>
#include <cmath>
#include <exception>

#include "ModuleIds.h"
#include "QtUtils.h"
#include "animation-palette.h"
#include "application-window.h"
#include "console-window.h"
#include "coordinates-palette.h"
#include "document-window.h"
#include "expression-palette.h"
#include "file-dialog.h"
#include "font-dialog.h"
#include "help-window.h"
#include "message-box-dialog.h"
#include "printer-interface.h"
#include "replay-construction-palette.h"
#include "settings-dialog.h"
#include "style-box.h"
#include "system-clipboard.h"
#include "template-selection-dialog.h"
#include "text-interface.h"
#include "toolbar-configuration-dialog.h"
#include "view-palette.h"
#include "view-selection-dialog.h"
#include "window.h"

namespace deqt {

namespace {

// Registers the module's window, dialog, palette and service classes with the engine when
// InitModule is called, and offers three helpers for number text and colour pictures. InitModule
// runs registerClasses, which walks a fixed table of steps and gives up at the first failure. The
// helpers share no state; the character decimalSeparator returns fits the separator argument of
// appendRealText.
const DEWChar* const kSource = u"interface-qt-Main";

bool registerClasses() {
    bool (*const steps[])() = {
        register_window,
        register_application_window,
        register_console_window,
        register_document_window,
        register_file_dialog,
        register_template_selection_dialog,
        register_printer_interface,
        register_message_box_dialog,
        register_style_box,
        register_view_palette,
        register_animation_palette,
        register_replay_construction_palette,
        register_expression_palette,
        register_coordinates_palette,
        register_help_window,
        register_font_dialog,
        register_settings_dialog,
        register_system_clipboard,
        register_text_interface,
        register_view_selection_dialog,
        register_toolbar_configuration_dialog,
    };
    // A step added to the table or taken from it must change this count too, or the build stops.
    static_assert(sizeof steps / sizeof steps[0] == 21, "the module's classes");
    // The table runs from top to bottom. Classes registered before a failing step stay registered,
    // as nothing here takes them back.
    for (auto step : steps) {
        bool ok = step();
        if (DEQT_FAILS(kSource, ok)) return false;
    }
    return true;
}

}  // namespace

DEWChar decimalSeparator(sDEObject* object) {
    QString text;
    // The string is looked up on the top owner, not on the object itself; a failed lookup and an
    // empty string both end in the point.
    if (appendNamedString(topOwner(object), QStringLiteral("real_decimal_separator_string"), text) &&
        !text.isEmpty()) {
        return text.at(0).unicode();
    }
    return u'.';
}

bool appendRealText(QString& text, double x, int decimals, DEWChar unit, int power, bool plusSign,
                    bool allowZero, DEWChar separator) {
    if (decimals > 15) decimals = 15;
    if (decimals < 0) decimals = 0;
    double magnitude = std::fabs(x);
    int e = -1000;
    bool zero = !(magnitude > 1e-100);
    if (!zero) {
        // The rounded-up power of ten picks the notation below: 1234.5 gives 4 and is written in
        // fixed notation, 3e14 gives 15 and is written with an exponent.
        e = static_cast<int>(std::ceil(std::log10(magnitude)));
        if (e < -50) zero = true;
    }
    if (zero) {
        // Refused before anything is appended, so the caller's text is unchanged.
        if (!allowZero) return false;
        e = -1000;
    }
    if (x >= 0 && plusSign) text += QLatin1Char('+');
    if (x < 0) text += QLatin1Char('-');
    char buffer[400];
    std::chars_format format = e <= 14 ? std::chars_format::fixed : std::chars_format::scientific;
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, format, decimals);
    if (result.ec != std::errc()) return false;
    QString number = QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
    int point = number.indexOf(QLatin1Char('.'));
    // to_chars writes a point whatever the locale, so the separator is put in afterwards.
    if (point >= 0) number[point] = QChar(separator);
    text += number;
    if (power > 0) text += QChar(unit);
    // Power 1 leaves the bare unit, power 2 adds "^2", and power 0 writes no unit.
    if (power > 1) text += QLatin1Char('^') + QString::number(power);
    return true;
}

QPixmap squareColorSwatch(sDEObject* color, int size) {
    QPixmap pixmap(std::max(size, 1), std::max(size, 1));
    QPainter painter;
    int value = 0;
    if (color && DEProcessMessage(color, DE_ID_GET_COLOR_VALUE, &value) >= 0) {
        // Red sits in the lowest byte: 0xFF8040 gives red 0x40, green 0x80 and blue 0xFF.
        pixmap.fill(QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF));
        // Painting begins after the fill, since a pixmap cannot be filled while a painter is
        // active on it.
        painter.begin(&pixmap);
    } else {
        pixmap.fill(Qt::lightGray);
        painter.begin(&pixmap);
        painter.fillRect(0, 0, size, size, QBrush(Qt::red, Qt::DiagCrossPattern));
    }
    painter.setPen(Qt::gray);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, size - 1, size - 1);
    return pixmap;
}

}  // namespace deqt

extern "C" OVX_EXPORT int InitModule(void*) {
    try {
        return deqt::registerClasses() ? 0 : -1;
    } catch (...) {
        // An exception must not cross the C entry, so it is reported like a failed step.
        return -1;
    }
}
