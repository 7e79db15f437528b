// Services of other parts of the core that starting and stopping the engine
// drives, in the order DEInitialize and DETerminate use them.
#ifndef OVXDE_ENGINEHOOKS_H
#define OVXDE_ENGINEHOOKS_H

namespace de {

// Identifier table: both maps emptied, next free id back to 1.
void clearStringTable();

// XML library: started with the locale "C" (false when it fails) and stopped.
bool initializeXmlLibrary();
void terminateXmlLibrary();

// Class registry: registers the root class `object` (DERegisterClass's
// result), and frees every class record.
int registerRootClass();
void clearClassRegistry();

// Task queue: drops every queued task.
void clearTaskQueue();

}  // namespace de

#endif
