// The file dialog class.
#include "file-dialog.h"

#include <ovxinterface/DESettings.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

#include "DialogSupport.h"
#include "ModuleIds.h"
#include "QtUtils.h"

namespace deqt {

namespace {

// Turns a file request from the engine into a run of Qt's open or save dialog and writes the
// chosen path and filter back to the caller's streams. The class procedure reaches runWithPath
// through the dialog table, and runModal does the work: it picks a start folder, completes the
// extension and asks before files are replaced. The dialog itself runs behind runFileDialog, where
// an installed runner can take its place. Registration has to come first, because it looks up the
// base procedure.
const DEWChar* const kSource = u"file-dialog";

DEMessageProc baseProc = nullptr;

struct FileDialog {
    FileDialog(sDEObject* o, QWidget* p) : object(o), parent(p) {}
    virtual ~FileDialog() = default;
    sDEObject* object;
    QWidget* parent;
};

QString keyText(const char* context, const char* key) { return QCoreApplication::translate(context, key); }


// Asks the topmost owner for the setting. An empty text stands for no owner, no such value or a
// null value, and the caller then proposes a bare name. The key is a named string because the
// record only points to it.
QString recentDirectory(sDEObject* object) {
    const std::u16string key = u"app_settings/recent_directory";
    DESettingsStringValueInfo info{key.c_str(), nullptr};
    sDEObject* settings = topOwner(object);
    if (settings == nullptr || DEProcessMessage(settings, DE_ID_GET_SETTINGS_STRING_VALUE, &info) != 1 ||
        info.value == nullptr)
        return QString();
    return QString::fromUtf16(info.value);
}

// The files a save to the path writes: an HTML export also writes its
// picture and the document's copy beside the page.
QStringList writtenFiles(const QString& path, int mode) {
    // For a page "/a/plan.html" in mode 3, five characters are cut, which gives "/a/plan_html.png"
    // and "/a/plan_html.ovx" beside it. In other cases the path stands alone.
    if (mode != 3 || !path.endsWith(QLatin1String(".html"))) return {path};
    const QString base = path.chopped(5) + QStringLiteral("_html");
    return {path, base + QStringLiteral(".png"), base + QStringLiteral(".ovx")};
}

// Yes when the user agrees to replace the files (named without their folder).
bool confirmOverwrite(sDEObject* object, const QStringList& paths) {
    QString text = keyText("QMessageBox", "file_dialog_overwrite_string");
    QStringList names;
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole name.
    for (const QString& path : paths) names << path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    text.replace(QLatin1String("${0}"), names.join(QStringLiteral(", ")));
    const std::u16string t = text.toStdU16String();
    DEMessageBoxDialogInfo info{0, DE_MB_YES | DE_MB_NO, DE_MB_WARNING, 0, reinterpret_cast<const unsigned short*>(t.c_str())};
    sDEObject* owner = DEGetOwner(object);
    // Without an owner nobody can be asked, and that counts as a refusal.
    if (owner == nullptr) return false;
    DEProcessMessage(owner, DE_ID_RUN_MESSAGE_BOX_DIALOG, &info);
    return info.answer == DE_MB_YES;
}

void writeText(sDEOutStream* out, const QString& text) {
    // Streams are optional here, so a caller that does not want the filter can leave its stream
    // out.
    if (out == nullptr || out->write == nullptr) return;
    const std::u16string t = text.toStdU16String();
    out->write(out->user, t.c_str(), static_cast<int>(t.size()));
}

// Returns 1 with the streams written, or 0 on cancel with nothing written. Mode 1 opens, mode 3
// exports and other modes save a document.
int runModal(FileDialog* dialog, DEFileDialogInfo* info) {
    QString initial =
        info->initialPath != nullptr ? QString::fromUtf16(reinterpret_cast<const char16_t*>(info->initialPath)) : QString();
    // One kind of slash lets the split below work for both: "C:\docs\a.ovx" becomes the folder
    // "C:/docs" and the name "a.ovx".
    initial.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString directory, name;
    const int slash = static_cast<int>(initial.lastIndexOf(QLatin1Char('/')));
    if (slash >= 0) {
        directory = initial.left(slash);
        name = initial.mid(slash + 1);
    } else {
        name = initial;
        directory = recentDirectory(dialog->object);
    }
    // A folder that no longer exists is dropped, and only the name is proposed.
    QString path = !directory.isEmpty() && QDir(directory).exists() ? directory + QLatin1Char('/') + name : name;
    const QString documentFilter = keyText("QFileDialog", "file_dialog_filter_string");
    QString selected;
    if (info->mode == 1) {
        FileDialogRequest request{true, path, documentFilter, keyText("QFileDialog", "file_dialog_open_string"), dialog->parent};
        path = runFileDialog(request, nullptr);
        if (!path.isEmpty() && !path.endsWith(QLatin1String(".ovx"))) path += QLatin1String(".ovx");
    } else {
        QString extension = QStringLiteral(".ovx");
        QString filters, caption;
        if (info->mode == 3) {
            auto add = [&filters](const QString& f) {
                if (!filters.isEmpty()) filters += QLatin1String(";;");
                filters += f;
            };
            if (info->htmlFilter) add(keyText("QFileDialog", "file_dialog_html_filter_string"));
            if (info->pngFilters) {
                add(keyText("QFileDialog", "file_dialog_png_low_filter_string"));
                add(keyText("QFileDialog", "file_dialog_png_high_filter_string"));
            }
            caption = keyText("QFileDialog", "file_dialog_export_string");
        } else {
            filters = documentFilter;
            caption = keyText("QFileDialog", "file_dialog_saveas_string");
        }
        if (filters.isEmpty()) filters = QStringLiteral("*.*");
        // Repeats until the user cancels, the files are all new, or replacing them is agreed.
        // After a refusal the dialog opens again on the path just chosen.
        for (;;) {
            // The name is offered without its extension, so that a different filter can add its
            // own instead of giving a doubled ending.
            if (path.endsWith(extension)) path.chop(extension.size());
            FileDialogRequest request{false, path, filters, caption, dialog->parent};
            selected.clear();
            path = runFileDialog(request, &selected);
            const int star = static_cast<int>(selected.lastIndexOf(QLatin1String("*.")));
            const int close = star >= 0 ? static_cast<int>(selected.indexOf(QLatin1Char(')'), star)) : -1;
            // Takes the extension from the last pattern of the filter. In "Picture (*.png)" the
            // star is at 9 and the bracket at 14, so four characters from 10 give ".png". A filter
            // without a closing bracket, such as "*.*", keeps the previous extension.
            if (star >= 0 && close > star) extension = selected.mid(star + 1, close - star - 1);
            if (!path.isEmpty() && !path.endsWith(extension)) path += extension;
            if (path.isEmpty()) break;
            // The check uses the path with its extension added, since that is the name the save
            // will write.
            const QStringList files = writtenFiles(path, info->mode);
            if (std::none_of(files.begin(), files.end(), [](const QString& f) { return QFileInfo::exists(f); })) break;
            if (confirmOverwrite(dialog->object, files)) break;
        }
    }
    if (path.isEmpty()) return 0;
    // Paths keep "/": nothing here rewrites them.
    writeText(info->outputPath, path);
    // Stays empty for an open, which reports no filter.
    writeText(info->outputFilter, selected);
    return 1;
}

FileDialog* makeDialog(sDEObject* object, QWidget* parent) { return new FileDialog{object, parent}; }

// A run needs the buffer of the chosen path.
int runWithPath(FileDialog* dialog, DEFileDialogInfo* info) {
    if (DEQT_FAILS(kSource, info->outputPath != 0)) return -1;
    return runModal(dialog, info);
}

const DialogClass<FileDialog, DEFileDialogInfo> kDialogClass{kSource, DE_ID_FILE_DIALOG, &makeDialog, &runWithPath};

}  // namespace

void setFileDialogRunner(FileDialogRunner runner) { runnerSlot<FileDialogRunner>() = std::move(runner); }

QString runFileDialog(const FileDialogRequest& request, QString* selectedFilter) {
    // An empty function tests as false, which is how clearing the runner brings Qt's dialogs back.
    if (runnerSlot<FileDialogRunner>()) return runnerSlot<FileDialogRunner>()(request, selectedFilter);
    if (request.open)
        return QFileDialog::getOpenFileName(request.parent, request.caption, request.startPath, request.filters);
    return QFileDialog::getSaveFileName(request.parent, request.caption, request.startPath, request.filters, selectedFilter);
}

int file_dialog_proc(sDEObject* object, int message, void* argument) {
    return dialogProc(kDialogClass, baseProc, object, message, argument);
}

bool register_file_dialog() {
    // The window class has to be registered already, as its procedure becomes the base for
    // messages passed on by dialogProc.
    baseProc = DEGetClassMessageProc(DE_ID_WINDOW);
    if (DEQT_FAILS(kSource, baseProc != 0)) return false;
    return DERegisterClass(DE_ID_FILE_DIALOG, DE_ID_WINDOW, sizeof(DialogRep<FileDialog>), file_dialog_proc) > 0;
}

}  // namespace deqt
