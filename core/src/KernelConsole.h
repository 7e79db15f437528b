// The console the math kernel writes to: it forwards to the core console and
// puts "[MathKernel] " before every kernel message.
#ifndef OVXDE_KERNELCONSOLE_H
#define OVXDE_KERNELCONSOLE_H

#include <ovxde/DEConsole.h>
#include <ovxmk/MKTypes.h>

namespace de {

// The record handed to the kernel's MKInitLibraryInternal.
MKConsole& mathKernelConsole();

// Copies marker, write and user pointer into the kernel's record; 0, or -1
// when the record, its marker or its write callback is null.
int setMathKernelConsole(const DEConsole* console);

// The two adapters DEInitialize installs. Both read the core console at each
// call, so a console set later receives the kernel's messages.
void mathKernelConsoleMarker(void* user, int code);
void mathKernelConsoleWrite(void* user, const DEWChar* text, int count);

}  // namespace de

#endif
