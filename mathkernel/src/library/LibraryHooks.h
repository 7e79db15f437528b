// What the library entry points build and free on behalf of the families,
// and the console record the core handed to the library.
#ifndef OVXMK_LIBRARY_LIBRARYHOOKS_H
#define OVXMK_LIBRARY_LIBRARYHOOKS_H

#include <ovxmk/MKTypes.h>

namespace mk {

// The square-root fraction table of MKGetRealApproximation: built unless it
// exists (true when it is there afterwards), and freed.
bool buildRealApproximationTable();
void destroyRealApproximationTable();

// The four chart atlases: each one that does not exist yet is created, in the
// order line, conic, plane, quadric; destroyed in the same order.
void createTopologies();
void destroyTopologies();

// The console record kept by MKInitLibraryInternal; null before it.
MKConsole* libraryConsole();

}  // namespace mk

#endif
