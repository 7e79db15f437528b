// The expression palette and the application as the expression tool sees
// them: a palette that keeps what the tool last told it, field by field, and
// an owner of the tool that answers get_expression_window with it.
#ifndef OVX_TESTS_EXPRESSIONPALETTESTANDIN_H
#define OVX_TESTS_EXPRESSIONPALETTESTANDIN_H

#include <ovxde/DEObject.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DETools.h>
#include <ovxinterface/InterfaceIds.h>

#include <string>

namespace iftest {

// What the tool last told the palette, field by field.
struct PaletteRecord {
    int updates = 0;
    int shows = 0;
    int hides = 0;
    std::u16string text;
    std::u16string result;
    int cursor = 0;
    bool valid = false;
    bool editing = false;
};

inline PaletteRecord& paletteRecord() {
    static PaletteRecord record;
    return record;
}

inline sDEObject*& palette() {
    static sDEObject* object = nullptr;
    return object;
}

inline int paletteProc(sDEObject* object, int message, void* argument) {
    PaletteRecord& r = paletteRecord();
    if (message == DE_ID_UPDATE_EXPRESSION_WINDOW_STATE) {
        auto* info = static_cast<const DEUpdateExpressionWindowStateInfo*>(argument);
        ++r.updates;
        if (info->flags & DE_EXPRESSION_STATE_TEXT) r.text = info->text;
        if (info->flags & DE_EXPRESSION_STATE_RESULT) r.result = info->result;
        if (info->flags & DE_EXPRESSION_STATE_CURSOR) r.cursor = info->cursor;
        if (info->flags & DE_EXPRESSION_STATE_VALID) r.valid = info->valid;
        if (info->flags & DE_EXPRESSION_STATE_EDITING) r.editing = info->editing;
        return 1;
    }
    if (message == DE_ID_SHOW_WINDOW) ++r.shows;
    if (message == DE_ID_HIDE_WINDOW) ++r.hides;
    return object_proc(object, message, argument);
}

// The tool's owner answers get_expression_window as the application does.
inline int holderProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_GET_EXPRESSION_WINDOW) {
        static_cast<DEObjectResultInfo*>(argument)->object = palette();
        return 1;
    }
    if (message == DE_ID_QUERY_ACCEPT_MEMBER) return 1;
    return object_proc(object, message, argument);
}

}  // namespace iftest

#endif
