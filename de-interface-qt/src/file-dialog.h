// The file dialog class: asks the user for a document or export file name
// through Qt's open and save dialogs. One object serves one request.
#ifndef DEQT_FILE_DIALOG_H
#define DEQT_FILE_DIALOG_H

#include <ovxde/DEObject.h>
#include <ovxinterfaceqt/DEDialogs.h>

#include <QString>
#include <functional>

class QWidget;

namespace deqt {

// What Qt's file dialogs are asked and answer: open (true) or save, the
// start path, the filter list, the caption; the chosen path (empty when
// cancelled) and, for a save, the selected filter.
struct FileDialogRequest {
    bool open;
    QString startPath;
    QString filters;
    QString caption;
    QWidget* parent;
};
using FileDialogRunner = std::function<QString(const FileDialogRequest& request, QString* selectedFilter)>;
// Tests replace Qt's dialogs; empty restores them.
void setFileDialogRunner(FileDialogRunner runner);
// Runs Qt's dialog for the request, or the runner tests installed.
QString runFileDialog(const FileDialogRequest& request, QString* selectedFilter);

int file_dialog_proc(sDEObject* object, int message, void* argument);
bool register_file_dialog();

}  // namespace deqt

#endif
