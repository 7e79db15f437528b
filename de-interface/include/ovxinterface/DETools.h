// Records of tools and tool bars.
#ifndef OVXINTERFACE_DETOOLS_H
#define OVXINTERFACE_DETOOLS_H

#include <ovxde/DEConsole.h>
#include <ovxde/DEObject.h>

// get_tool_info (zeroed by the asker).
struct DEToolInfo {
    sDEObject* text;  // string
    sDEObject* bitmap;
};

// get_tool_help: the help text in HTML goes to out.
struct DEGetToolHelpInfo {
    sDEOutStream* out;
};

// get_toolbar_info, set_toolbar_info. Flag 1: also the objects; flag 2: the
// tool set of activeToolsetIndex rather than the active one.
struct DEToolbarInfo {
    int flags;
    int activeToolsetIndex;
    int activeTool;  // index in the tool set's tools
    sDEObject* activeToolset;
    sDEObject* activeToolObject;  // the active tool itself
};

// get_toolset_info.
struct DEToolsetInfo {
    sDEObject* string;
    sDEObject* bitmap;
};

// open_text_editor, to the text tool: edit a text view's text, or a label's
// text in place in a view.
struct DEOpenTextEditorInfo {
    sDEObject* target;     // the view, or a text view
    int cursor;            // character position; -2 the end, -1 the whole text
    sDEObject* textOwner;  // the label to edit, or null for a text view
    int x;                 // where the editor opens, pixels relative to the label
    int y;
};

#endif
