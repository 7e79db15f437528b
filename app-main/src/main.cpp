// The desktop program's entry.
#include <ovxinterfaceqt/DESurfaceFormat.h>
#include <clocale>

#include "Startup.h"

int main(int argc, char** argv) {
    // Comes before runProgram, since Qt applies a default format only to surfaces created later.
    deqt::setDefaultSurfaceFormat();
    return app::runProgram(argc, argv);
}
