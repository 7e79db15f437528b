// The program's start-up and shutdown sequence.
#ifndef OVX_APP_STARTUP_H
#define OVX_APP_STARTUP_H

#include <QStringList>
#include <functional>

typedef struct sDEObject sDEObject;

namespace app {

// The argument list from argv: the program path, then the arguments; empty
// arguments are skipped, and a file named relative to the current folder is
// named by its absolute path.
QStringList argumentList(int argc, char** argv);

// Runs the whole program; answers the exit code (0 normal end or a second
// start that was acknowledged, 1 engine start-up failed, 3 any other failure).
int runProgram(int& argc, char** argv);

// Called with the application object once the program has started, right
// before its event loop runs; tests drive the program from it.
void setStartedHook(std::function<void(sDEObject* application)> hook);

}  // namespace app

#endif
