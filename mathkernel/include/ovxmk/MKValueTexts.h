// Kernel values as wide text: points, lines, planes, parameters and the
// regular-polygon symbol. Serializers build the whole text and write it to
// the sink in one call; parsers read from the start of a zero-terminated
// text, answer 0 with *end after the value, or -1 with *end at the start of
// the text and the value unchanged.
#ifndef OVXMK_MKVALUETEXTS_H
#define OVXMK_MKVALUETEXTS_H

#include <ovxmk/MKTypes.h>

MK_API int MKSerializePoint1(sMKPoint1* point, MKTextSink* sink);
MK_API int MKSerializePoint2(sMKPoint2* point, MKTextSink* sink);
MK_API int MKSerializePoint3(sMKPoint3* point, MKTextSink* sink);
MK_API int MKParsePoint1(sMKPoint1* point, const DEWChar* text, const DEWChar** end);
MK_API int MKParsePoint2(sMKPoint2* point, const DEWChar* text, const DEWChar** end);
MK_API int MKParsePoint3(sMKPoint3* point, const DEWChar* text, const DEWChar** end);

MK_API int MKSerializeLine2(sMKLine2* line, MKTextSink* sink);
MK_API int MKSerializeLine3(sMKLine3* line, MKTextSink* sink);
MK_API int MKSerializePlane3(sMKPlane3* plane, MKTextSink* sink);
MK_API int MKParseLine2(sMKLine2* line, const DEWChar* text, const DEWChar** end);
MK_API int MKParseLine3(sMKLine3* line, const DEWChar* text, const DEWChar** end);
MK_API int MKParsePlane3(sMKPlane3* plane, const DEWChar* text, const DEWChar** end);

// Curve parameters "(chart,t)": one body for the three kinds.
MK_API int MKSerializeLineParameter2(sMKLineParameter2* parameter, MKTextSink* sink);
MK_API int MKSerializeConicParameter2(sMKConicParameter2* parameter, MKTextSink* sink);
MK_API int MKSerializeConicParameter3(sMKConicParameter3* parameter, MKTextSink* sink);
MK_API int MKParseLineParameter2(sMKLineParameter2* parameter, const DEWChar* text, const DEWChar** end);
MK_API int MKParseConicParameter2(sMKConicParameter2* parameter, const DEWChar* text, const DEWChar** end);
MK_API int MKParseConicParameter3(sMKConicParameter3* parameter, const DEWChar* text, const DEWChar** end);

MK_API int MKSerializeLineParameter3(sMKLineParameter3* parameter, MKTextSink* sink);
MK_API int MKSerializePlaneParameter3(sMKPlaneParameter3* parameter, MKTextSink* sink);
MK_API int MKSerializePolygonParameter3(sMKPolygonParameter3* parameter, MKTextSink* sink);
MK_API int MKParseLineParameter3(sMKLineParameter3* parameter, const DEWChar* text, const DEWChar** end);
MK_API int MKParsePlaneParameter3(sMKPlaneParameter3* parameter, const DEWChar* text, const DEWChar** end);
MK_API int MKParsePolygonParameter3(sMKPolygonParameter3* parameter, const DEWChar* text,
                                    const DEWChar** end);

// The regular-polygon symbol {n, d}: "{n}" when d = 1, else "{n/d}". The
// serializer answers -1 unless n >= 3, d >= 1 and 2d < n.
MK_API int MKSerializeRegularPolygonSymbol(const int* symbol, MKTextSink* sink);
MK_API int MKParseRegularPolygonSymbol(int* symbol, const DEWChar* text, const DEWChar** end);

// A conic of space: a tuple of 13 numbers, the kind (0, 1, 2) and either the
// control vectors X0, X1, X2 of a proper conic (P(s, t) = s^2 X0 + t^2 X1 +
// 2 s t X2) or the frame points E0, E1, E2 of a line pair or double line.
// The serializer answers -1, writing nothing, for a conic without text.
MK_API int MKSerializeConic3(sMKConic3* conic, MKTextSink* sink);
MK_API int MKParseConic3(sMKConic3* conic, const DEWChar* text, const DEWChar** end);

// A circle-arc parameter: its one number.
MK_API int MKSerializeCircleArcParameter3(sMKCircleArcParameter3* parameter, MKTextSink* sink);
MK_API int MKParseCircleArcParameter3(sMKCircleArcParameter3* parameter, const DEWChar* text,
                                      const DEWChar** end);

// A quadric parameter "(chart,u,v)".
MK_API int MKSerializeQuadricParameter3(sMKQuadricParameter3* parameter, MKTextSink* sink);
MK_API int MKParseQuadricParameter3(sMKQuadricParameter3* parameter, const DEWChar* text,
                                    const DEWChar** end);

#endif
