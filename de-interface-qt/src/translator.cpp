// The translator.
#include "translator.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>

#include <memory>

#include "QtUtils.h"
#include "SettingsToken.h"
#include "window.h"

namespace deqt {

namespace {

struct Row {
    const char* context;
    const char* source;
    const char* key;
};

// Qt's own texts and their string-table keys, under the contexts in which
// Qt 6 looks them up (the MDI windows' menus, the platform's standard
// buttons, the text edits' context menu and the key names of shortcuts).
const Row kRows[] = {
    {"QFontDialog", "&Font", "fd_font_string"},
    {"QFontDialog", "Font st&yle", "fd_font_style_string"},
    {"QFontDialog", "&Size", "fd_size_string"},
    {"QFontDialog", "Effects", "fd_effects_string"},
    {"QFontDialog", "Sample", "fd_sample_string"},
    {"QFontDialog", "Select Font", "fd_caption_string"},
    {"QFontDialog", "Stri&keout", "fd_strikeout_string"},
    {"QFontDialog", "&Underline", "fd_underline_string"},
    {"QPlatformTheme", "OK", "ok_button_string"},
    {"QPlatformTheme", "Apply", "apply_button_string"},
    {"QPlatformTheme", "Cancel", "cancel_button_string"},
    {"QPlatformTheme", "Close", "close_button_string"},
    {"QMdiSubWindow", "&Restore", "system_restore_menu_string"},
    {"QMdiSubWindow", "&Move", "system_move_menu_string"},
    {"QMdiSubWindow", "&Size", "system_size_menu_string"},
    {"QMdiSubWindow", "Mi&nimize", "system_minimize_menu_string"},
    {"QMdiSubWindow", "Ma&ximize", "system_maximize_menu_string"},
    {"QMdiSubWindow", "&Close", "system_close_menu_string"},
    {"QMdiSubWindow", "Minimize", "system_minimize_menu_string"},
    {"QMdiSubWindow", "Close", "system_close_menu_string"},
    {"QMdiSubWindow", "Restore Down", "system_restore_down_menu_string"},
    {"QMdiSubWindow", "System Menu", "system_menu_menu_string"},
    {"QMdiSubWindow", "Restore", "system_restore_menu_string"},
    {"QMdiSubWindow", "Move", "system_move_menu_string"},
    {"QMdiSubWindow", "Size", "system_size_menu_string"},
    {"QMdiSubWindow", "Minimize", "system_minimize_menu_string"},
    {"QMdiSubWindow", "Maximize", "system_maximize_menu_string"},
    {"QMdiSubWindow", "Close", "system_close_menu_string"},
    {"QPlatformTheme", "OK", "ok_button_string"},
    {"QPlatformTheme", "Cancel", "cancel_button_string"},
    {"QPlatformTheme", "&Yes", "yes_button_string"},
    {"QPlatformTheme", "&No", "no_button_string"},
    {"QMenuBar", "Preference", "edit_preferences_menu_string"},
    {"QMenuBar", "Exit", "file_exit_menu_string"},
    {"QMenuBar", "About", "help_about_menu_string"},
    {"QWidgetTextControl", "&Undo", "edit_undo_menu_string"},
    {"QWidgetTextControl", "&Redo", "edit_redo_menu_string"},
    {"QWidgetTextControl", "Cu&t", "edit_cut_menu_string"},
    {"QWidgetTextControl", "&Copy", "edit_copy_menu_string"},
    {"QWidgetTextControl", "&Paste", "edit_paste_menu_string"},
    {"QWidgetTextControl", "Clear", "te_clear_menu_string"},
    {"QWidgetTextControl", "Select All", "select_all_menu_string"},
    {"QShortcut", "Space", "key_space_string"},
    {"QShortcut", "Esc", "key_escape_string"},
    {"QShortcut", "Backspace", "key_backspace_string"},
    {"QShortcut", "Del", "key_delete_string"},
    {"QShortcut", "Return", "key_return_string"},
};
static_assert(sizeof kRows / sizeof kRows[0] == 47, "the translation table");

QString rowKey(const char* context, const char* source) {
    return QString::fromLatin1(context) + QLatin1Char('\n') + QString::fromLatin1(source);
}

QString qtCatalogueName(sDEObject* object) {
    return QStringLiteral("QtCatalogue") + QString::number(reinterpret_cast<quintptr>(object));
}

// The locale of a language code of the settings ("fr_fr"); the C locale for
// a code that names no language.
QLocale localeOfLanguage(const QString& code) {
    const QString token = settingsToken(code, QString());
    if (token.isEmpty()) return QLocale::c();
    const QString language = token.section(QLatin1Char('_'), 0, 0);
    const QString territory = token.section(QLatin1Char('_'), 1);
    return QLocale(territory.isEmpty() ? language : language + QLatin1Char('_') + territory.toUpper());
}

// Installs Qt's own catalogue (its dialogs' texts) in the language the
// settings choose, when Qt's translations have one; nothing otherwise.
void installQtCatalogue(sDEObject* object) {
    QString code;
    if (!getSettingsString(object, QStringLiteral("app_settings/language"), &code)) return;
    const QLocale locale = localeOfLanguage(code);
    if (locale.language() == QLocale::C) return;
    auto catalogue = std::make_unique<QTranslator>(qApp);
    if (!catalogue->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    catalogue->setObjectName(qtCatalogueName(object));
    QCoreApplication::installTranslator(catalogue.release());
}

// Removes and deletes the application's child of that name when it is a
// translator.
void removeNamedTranslator(const QString& name) {
    auto* translator = qApp->findChild<QTranslator*>(name);
    if (!translator) return;
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

}  // namespace

OVXTranslator::OVXTranslator(sDEObject* object, QObject* parent) : QTranslator(parent), mObject(object) {
    setObjectName(nameFor(object));
}

QString OVXTranslator::nameFor(sDEObject* object) {
    return QStringLiteral("OVXTranslator") + QString::number(reinterpret_cast<quintptr>(object));
}

void OVXTranslator::loadRows() {
    for (const Row& row : kRows) {
        QString text;
        if (appendNamedString(mObject, QString::fromLatin1(row.key), text) && !text.isEmpty()) {
            mRows.insert(rowKey(row.context, row.source), text);
        }
    }
}

QString OVXTranslator::translate(const char* context, const char* sourceText, const char*, int) const {
    if (!sourceText || !*sourceText) return QString();
    // The source text as a string-table key: the module's own tr() keys.
    // The lookup never creates an identifier.
    QString text;
    if (appendNamedString(mObject, QString::fromLatin1(sourceText), text) && !text.isEmpty()) return text;
    if (!context) return QString();
    return mRows.value(rowKey(context, sourceText));
}

// Qt looks a text up in the translator installed last first: Qt's catalogue
// goes in before the program's translator so that the program's texts win.
void installTranslator(sDEObject* object) {
    installQtCatalogue(object);
    auto* translator = new OVXTranslator(object, qApp);
    translator->loadRows();
    QCoreApplication::installTranslator(translator);
}

void removeTranslator(sDEObject* object) {
    if (!qApp) return;
    removeNamedTranslator(OVXTranslator::nameFor(object));
    removeNamedTranslator(qtCatalogueName(object));
}

}  // namespace deqt
