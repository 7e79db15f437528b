/*
 * Turns command lines, program paths and registry text into what the rest of the program needs,
 * and keeps one small flag on disk. The three crash flag functions meet only in the "crash" key of
 * the user's "session" ini settings; each call builds its own QSettings, so no object is shared
 * between them. Documents are opened by messages to the application object, either a menu
 * activation or one load message per path. The console and clipboard helpers likewise ask the
 * engine afresh at each call.
 */
#include "AppUtils.h"

#include <ovxde/DEConsole.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DEMenus.h>
#include <ovxbase/BaseIds.h>
#include <ovxinterface/InterfaceIds.h>

#include <QFileInfo>
#include <QSettings>

#include "MainApplication.h"
#include "tav-registry.h"

namespace app {

QStringList splitString(const QString& text, QChar separator) {
    return text.split(separator, Qt::SkipEmptyParts);
}

QString applicationFolderOf(const QString& programPath) {
    const QString folder = QFileInfo(programPath).path();
    const QStringList parts = folder.split(QLatin1Char('/'));
    // Only a whole component named "bin" counts: "/opt/orvel/bin/orvel" gives "/opt/orvel", while
    // a folder "cabin" is left alone.
    const int bin = static_cast<int>(parts.lastIndexOf(QStringLiteral("bin")));
    if (bin < 0) return folder;
    QString cut = parts.mid(0, bin).join(QLatin1Char('/'));
    // For "/bin/orvel" the part before "bin" is one empty component, which joins to an empty
    // string; the root is then returned as "/" instead of nothing.
    return cut.isEmpty() && folder.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : cut;
}

QString applicationFolder() {
    // The canonical path resolves the link in /proc, so the cut works on the real place of the
    // program.
    return applicationFolderOf(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
}

QString getLongPathName(const QString& path) { return path; }

int openCommandLineDocuments(const QStringList& arguments, sDEObject* application) {
    if (application == nullptr || arguments.isEmpty()) return 0;
    // This branch returns in either case, so paths that follow "-new" are not loaded.
    if (arguments.size() > 1 && arguments.at(1) == QLatin1String("-new")) {
        const int id = DEGetStringIndex(u"file_new_menu", 0);
        sDEObject* item = id > 0 ? DEGetMemberByID(application, id) : nullptr;
        if (item == nullptr) return 0;
        DEMenuActivationInfo info{item, 0};
        DEProcessMessage(application, DE_ID_NOTIFY_MENU_ACTIVATED, &info);
        return 1;
    }
    int sent = 0;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString path = getLongPathName(arguments.at(i));
        if (!path.contains(QLatin1String(".ovx")) && !path.contains(QLatin1String(".OVX"))) continue;
        // The UTF-16 copy has to outlive the message, which receives only a bare pointer into it.
        std::u16string text = path.toStdU16String();
        DEProcessMessage(application, DE_ID_LOAD_DOCUMENT, const_cast<char16_t*>(text.c_str()));
        sent = 1;
    }
    return sent;
}

bool checkCrashFlag() {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvel3D-2.1"), QStringLiteral("session"));
    // A missing key reads as an empty string and so counts as no crash.
    return s.value(QStringLiteral("crash")).toString() == QLatin1String("1");
}

void setCrashFlag() {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvel3D-2.1"), QStringLiteral("session"));
    s.setValue(QStringLiteral("crash"), QStringLiteral("1"));
    // The value is on disk when the function returns, so it is found by the next run even if the
    // process dies right after.
    s.sync();
}

void clearCrashFlag() {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvel3D-2.1"), QStringLiteral("session"));
    s.setValue(QStringLiteral("crash"), QStringLiteral("0"));
    s.sync();
}

QString getInstalledPluginVersion() {
    const QString value =
        readRegistryString(RegistryRoot::Classes, QStringLiteral("CLSID\\") + QLatin1String(kEmbeddedDocumentClassId) +
                                                      QStringLiteral("\\Version\\"))
            .trimmed();
    const QStringList parts = value.split(QLatin1Char('.'));
    // More than three parts would not fit the array below; such a value is returned as read, only
    // trimmed.
    if (value.isEmpty() || parts.size() > 3) return value;
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok || numbers[i] < 0) return value;
    }
    // "5.2" becomes "5.2.0" and "05.2.1" becomes "5.2.1", while "5.x" has already been returned
    // unchanged.
    return QStringLiteral("%1.%2.%3").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]);
}

void consoleMessage(int marker, const QString& text) {
    DEConsole console{};
    if (DEGetConsole(&console) < 0) return;
    const std::u16string t = text.toStdU16String();
    // Either callback of the console may be null, so each is tested on its own.
    if (console.marker) console.marker(console.user, marker);
    if (console.write) console.write(console.user, t.c_str(), static_cast<int>(t.size()));
    if (console.marker) console.marker(console.user, DEEnd);
}

bool hasClipboardData(sDEObject* clipboard, int format) {
    DEClipboardData data{format, nullptr};
    return clipboard != nullptr && DEProcessMessage(clipboard, DE_ID_HAS_CLIPBOARD_DATA, &data) == 1;
}

bool isInputEvent(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
        case QEvent::Leave:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::Close:
            return true;
        default:
            return type == kOpenTextEvent;
    }
}

}  // namespace app
