// Wide text of every exported interface of the system: UTF-16 code units.
// Xerces-C's XMLCh and Qt's QString::utf16() use the same type, so neither
// boundary needs transcoding. Never cast between this and wchar_t.
#ifndef OVX_DEWCHAR_H
#define OVX_DEWCHAR_H

typedef char16_t DEWChar;

// Visibility of the exported C interfaces; everything else is hidden.
#define OVX_EXPORT __attribute__((visibility("default")))

#endif
