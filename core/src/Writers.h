// Writers that put texts, numbers and addresses on a console or a text stream.
// Each returns the record it was given, so calls chain.
#ifndef OVXDE_WRITERS_H
#define OVXDE_WRITERS_H

#include <ovxde/DEConsole.h>

#include <string>
#include <string_view>

struct sDEObject;

namespace de {

// A zero-terminated text; null writes "(null)".
const DEConsole& writeText(const DEConsole& out, const DEWChar* text);
// A string in one call with its length, also when it is empty.
const DEConsole& writeString(const DEConsole& out, std::u16string_view text);
const sDEOutStream& writeString(const sDEOutStream& out, std::u16string_view text);
// An int in decimal.
const DEConsole& writeInt(const DEConsole& out, int value);
// An address in hexadecimal ("0x..."), as a text stream prints a pointer.
const DEConsole& writePointer(const DEConsole& out, const void* address);
// "[object <ref> (<address>) of class '<class>' <owner address or not owned>]".
const DEConsole& writeObjectDescription(const DEConsole& out, const sDEObject* object);

// Write callback of an sDEOutStream whose user pointer addresses a
// std::u16string: appends the received characters to it.
void appendTextCallback(void* user, const DEWChar* text, int count);

// Text forms used by the writers (no console involved).
std::u16string intText(long long value);
std::u16string pointerText(const void* address);

}  // namespace de

#endif
