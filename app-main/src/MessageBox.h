// The program's message boxes: plain boxes, the rich-text box and the about
// box, answering 1 Ok, 2 Yes, 4 No, 8 Cancel (also Escape, the close box and
// a time-out).
#ifndef OVX_APP_MESSAGEBOX_H
#define OVX_APP_MESSAGEBOX_H

#include <ovxinterfaceqt/DEDialogs.h>

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace app {

// The requested buttons in the order Yes, No, Ok, Cancel.
std::vector<unsigned> orderedButtons(unsigned buttons);
// Maps a box's result (a button bit, or 0 for Escape, the close box or a
// time-out) to the answer.
unsigned answerOf(unsigned clicked);

// What shows a box: given the record, the caption and the parent, answers
// the button bit clicked or 0. Tests replace it.
using MessageBoxRunner = std::function<unsigned(const DEMessageBoxDialogInfo&, const QString& caption, QWidget* parent)>;
void setMessageBoxRunner(MessageBoxRunner runner);  // empty: the Qt boxes

// Shows the box and fills the record's answer; 1.
int runMessageBox(DEMessageBoxDialogInfo& info, const QString& caption, QWidget* parent);

}  // namespace app

#endif
