// Formulas of the math kernel: texts such as 2*$1.x + sin(30deg) parsed once
// into a tree and evaluated many times with changing variable values. Values
// carry units: an angle unit and powers of length and time.
#ifndef OVXMK_MKEXPRESSIONS_H
#define OVXMK_MKEXPRESSIONS_H

#include <ovxmk/MKTypes.h>

// The units of a value.
typedef struct MKExpressionUnits {
    int angleDimension;   // 0 no angle, 1 degrees, 2 radians
    int lengthDimension;  // power of the length unit (1 "cm", 2 "cm2", 3 "cm3")
    int timeDimension;    // power of the time unit (only variable values set it)
} MKExpressionUnits;

// An empty formula (no text, no tree, no variables), or null.
MK_API sMKExpression* MKCreateExpression(void);
// 0; 0 also for a null handle; -1 for a handle of another kind.
MK_API int MKDestroyExpression(sMKExpression* formula);
// The destination parses the source's text again and receives the values and
// units of the source's variables by name; 0 when every variable was set.
MK_API int MKCopyExpression(sMKExpression* source, sMKExpression* destination);
// 1 only for the same handle, else 0.
MK_API int MKAreExpressionsEqual(sMKExpression* a, sMKExpression* b);
// 0 after writing the stored text unchanged (empty when there is none).
MK_API int MKSerializeExpression(sMKExpression* formula, MKTextSink* sink);
// Takes the whole text as the formula; 0 whether or not it parses, *end at the
// terminating zero.
MK_API int MKParseExpression(sMKExpression* formula, const DEWChar* text, const DEWChar** end);
// 1 when the text parses, 0 when not (the text is kept all the same).
MK_API int MKInitializeExpression(sMKExpression* formula, const DEWChar* text);
// 1 after writing the stored text; -1 when there is none or it is empty.
MK_API int MKGetExpression(sMKExpression* formula, MKTextSink* sink);
MK_API int MKGetNumberOfVariables(sMKExpression* formula);
MK_API int MKGetVariableName(sMKExpression* formula, int index, MKTextSink* sink);
MK_API int MKGetVariableIndex(sMKExpression* formula, const DEWChar* name);
MK_API int MKSetVariableValueN(sMKExpression* formula, const DEWChar* name, sMKReal* value,
                               const MKExpressionUnits* units);
MK_API int MKSetVariableValueI(sMKExpression* formula, int index, sMKReal* value,
                               const MKExpressionUnits* units);
// 1 with the value in result and its units in *units; -1 when evaluation
// fails (units then all 0, result unchanged).
MK_API int MKEvaluateExpression(sMKExpression* formula, sMKReal* result, MKExpressionUnits* units);

#endif
