// Records of the value classes (bool, int, color, string, real, expression)
// and of the text facets that values, texts and labels exchange.
#ifndef OVXBASE_DEVALUES_H
#define OVXBASE_DEVALUES_H

#include <ovxde/DEConsole.h>
#include <ovxde/DEObject.h>
#include <ovxmk/MKTypes.h>

#include <cstddef>

// Real states (the kernel's three value states).
#define MK_STATE_EXIST 0
#define MK_STATE_INFINITE 1
#define MK_STATE_UNDEFINED 2
#define MK_STATE_COUNT 3

// get_color_value, set_color_value.
struct DEColorValueInfo {
    unsigned char red;
    unsigned char green;
    unsigned char blue;
    unsigned char alpha;
};

// get_real_units_value, set_real_units_value. angleDimension: 0 none,
// 1 degrees, 2 radians; lengthDimension: power of centimetres;
// timeDimension: power of seconds.
struct DERealUnitsValueInfo {
    int angleDimension;
    int lengthDimension;
    int timeDimension;
};

// get_real_facet: the value of a numeric facet, copied into value.
struct DEGetRealFacetInfo {
    const DEWChar* facet;
    sMKReal* value;      // receives a copy
    int angleDimension;  // out
    int lengthDimension; // out
    int timeDimension;   // out
    int state;           // out
};

// get_text_facet; senders zero it.
struct DEGetTextFacetInfo {
    int index;                // the quoted object's index in a text
    const DEWChar* facet;     // the facet name
    const DEWChar* prefix;    // optional prefix of description keys
    int word1;                // not read by the base classes
    int word2;                // not read by the base classes
    int precision;            // decimal places of a number, at most 15
    bool allowApproximation;  // show an exact form when there is one
    sDEOutStream* out;        // receives the facet's rich text
};

// set_text_facet.
struct DESetTextFacetInfo {
    int index;
    const DEWChar* facet;
    int word1;  // not read here
    int word2;
    int word3;
    const DEWChar* text;  // the new text
};

// get_expression_input_var_name, sent to the owner of a value: the owner
// writes the name under which the value is an input of a formula.
struct DEGetExpressionInputVarNameInfo {
    sDEObject* object;
    sDEOutStream* out;
};

static_assert(sizeof(void*) != 8 || (sizeof(DEGetTextFacetInfo) == 48 &&
                                     offsetof(DEGetTextFacetInfo, precision) == 32 &&
                                     offsetof(DEGetTextFacetInfo, out) == 40),
              "DEGetTextFacetInfo layout on 64-bit");
static_assert(sizeof(void*) != 8 || (sizeof(DESetTextFacetInfo) == 40 &&
                                     offsetof(DESetTextFacetInfo, text) == 32),
              "DESetTextFacetInfo layout on 64-bit");
static_assert(sizeof(void*) != 8 || sizeof(DEGetRealFacetInfo) == 32, "DEGetRealFacetInfo layout on 64-bit");

#endif
