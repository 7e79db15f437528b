// The font dialog class: lets a document ask the user for a font through Qt's
// font dialog. One object serves one request.
#ifndef DEQT_FONT_DIALOG_H
#define DEQT_FONT_DIALOG_H

#include <ovxde/DEObject.h>

namespace deqt {

int font_dialog_proc(sDEObject* object, int message, void* argument);
bool register_font_dialog();

}  // namespace deqt

#endif
