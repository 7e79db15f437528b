// Records of tools and tool bars.
#ifndef OVXINTERFACE_DETOOLS_H
#define OVXINTERFACE_DETOOLS_H

#include <ovxde/DEConsole.h>
#include <ovxde/DEObject.h>

#include <cstddef>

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

// process_expression_window_input, from the expression palette to the
// expression tool.
struct DEProcessExpressionWindowInputInfo {
    int action;           // 0 the text changed, 1 only the cursor moved
    const DEWChar* text;  // action 0; null for action 1
    int cursor;
};

// update_expression_window_state, from the expression tool to the palette.
#define DE_EXPRESSION_STATE_TEXT 0x1
#define DE_EXPRESSION_STATE_RESULT 0x2
#define DE_EXPRESSION_STATE_CURSOR 0x4
#define DE_EXPRESSION_STATE_VALID 0x8
#define DE_EXPRESSION_STATE_EDITING 0x10
struct DEUpdateExpressionWindowStateInfo {
    int flags;              // which fields below are present
    int cursor;             // below 0: the end of the text
    const DEWChar* text;    // the formula, letters standing for inputs
    const DEWChar* result;  // the value as rich text
    bool valid;             // the result is defined: commit enabled
    bool editing;           // an existing result is being edited: edit mode
};

#if defined(__LP64__) || defined(_WIN64)
static_assert(sizeof(DEOpenTextEditorInfo) == 32 && offsetof(DEOpenTextEditorInfo, textOwner) == 16,
              "DEOpenTextEditorInfo layout");
static_assert(sizeof(DEProcessExpressionWindowInputInfo) == 24 &&
                  offsetof(DEProcessExpressionWindowInputInfo, cursor) == 16,
              "DEProcessExpressionWindowInputInfo layout");
static_assert(sizeof(DEUpdateExpressionWindowStateInfo) == 32 &&
                  offsetof(DEUpdateExpressionWindowStateInfo, valid) == 24 &&
                  offsetof(DEUpdateExpressionWindowStateInfo, editing) == 25,
              "DEUpdateExpressionWindowStateInfo layout");
#endif

#endif
