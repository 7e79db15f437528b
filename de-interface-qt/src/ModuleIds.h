// The identifiers the module uses: the interface range, the base module's and
// the core's, and the assertion helper of the module's sources.
#ifndef DEQT_MODULEIDS_H
#define DEQT_MODULEIDS_H

#include <ovxbase/BaseIds.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/InterfaceIds.h>

// Tests a precondition the way the engine does: non-zero when it fails; the
// condition's own text is the assertion text.
#define DEQT_FAILS(source, condition) DEFailsHere((condition) ? 1 : 0, source, __LINE__, u"" #condition)

#endif
