// The core's access to the current console.
#ifndef OVXDE_CONSOLE_H
#define OVXDE_CONSOLE_H

#include "Writers.h"

#include <ovxde/DEConsole.h>

#include <initializer_list>
#include <string_view>

namespace de {

// The console installed by the host (the no-op console until then).
const DEConsole& console();

// One complete message: marker(level), each piece, marker(DEEnd).
void writeMessage(int level, std::initializer_list<std::u16string_view> pieces);

}  // namespace de

#endif
