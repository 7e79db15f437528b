// The record of a document's construction history: its display options and
// font.
#ifndef OVXINTERFACE_DEHISTORY_H
#define OVXINTERFACE_DEHISTORY_H

#include <ovxbase/DEHelpers.h>

#include <cstddef>

// get_history_values, set_history_values. The options are 0 or 1; the font's
// family belongs to the history (a copy is kept on set_history_values).
struct DEHistoryValuesInfo {
    int syntheticFilter;  // 1 leaves out objects no local construction needs
    int hiddenFilter;     // 1 leaves out objects on hidden layers
    int shortDesc;        // 1 lists names without descriptions
    DEFontInfo font;
    int wordwrap;  // 0 keeps every entry on one line
};

static_assert(sizeof(void*) != 8 ||
                  (sizeof(DEHistoryValuesInfo) == 40 && offsetof(DEHistoryValuesInfo, font) == 16 &&
                   offsetof(DEHistoryValuesInfo, wordwrap) == 32),
              "DEHistoryValuesInfo layout on 64-bit");

#endif
