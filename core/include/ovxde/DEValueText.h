// Value texts: the small parsers every class reads its value elements with,
// the bit-set writer, Base64 and byte streams into local files.
//
// Parsers take a zero-terminated wide text and an optional end position;
// they answer 1 when read, 0 when not (end then stays at the start of the
// text) and -1 for a null text or a null required argument.
#ifndef OVXDE_DEVALUETEXT_H
#define OVXDE_DEVALUETEXT_H

#include <ovxde/DEConsole.h>

DE_API int DEParseInt(const DEWChar* text, const DEWChar** end, int* value);
DE_API int DEParseBool(const DEWChar* text, const DEWChar** end, int* value);
DE_API int DEParseDouble(const DEWChar* text, const DEWChar** end, double* value);
DE_API int DEParseWord(const DEWChar* text, const DEWChar** end, const DEWChar* word);
DE_API int DEParseIdentifier(const DEWChar* text, const DEWChar** end);
DE_API int DESkipSpaces(const DEWChar* text, const DEWChar** end);
DE_API int DEParseBitset(const DEWChar* text, const DEWChar** end, int count, const DEWChar* const* names,
                         unsigned* bits);
DE_API int DESerializeBitset(unsigned bits, int count, const DEWChar* const* names, sDEOutStream* out);

DE_API int DECheckBase64Data(const DEWChar* text);
DE_API int DEReadBase64Data(const DEWChar* text, int capacity, unsigned char* buffer, const DEWChar** end);
DE_API int DEWriteBase64Data(int length, const unsigned char* data, sDEOutStream* out);

typedef void (*DEByteWriteProc)(void* user, const unsigned char* bytes, int count);

// A writer of raw bytes into a local file: call write(user, bytes, count).
struct sDEByteStream {
    DEByteWriteProc write;
    void* user;     // the stream itself
    void* target;   // the core's file target
};

// A new stream into the file at path (UTF-16); null when it cannot be opened.
// The bytes replace the file when the stream is destroyed.
DE_API sDEByteStream* DEGetByteStreamToLocalFile(const DEWChar* path);
// Flushes, closes and frees the stream. 1 when every byte reached the file,
// 0 when something was lost (the previous file is then left as it was) or
// for a null stream.
DE_API int DEDestroyByteStreamToLocalFile(sDEByteStream* stream);

#endif
