// Links between observers and subjects, their actions and the link update.
#ifndef OVXDE_LINKS_H
#define OVXDE_LINKS_H

#include "Object.h"

namespace de {

// Adds the link on both sides; false when it was already there.
bool addLink(Object* observer, Object* subject, int event, int action);
// Removes every link in which the object observes, on both sides.
void removeSubjectLinks(Object* observer);
// Performs a link's action for the observer.
void performAction(Object* observer, Object* subject, int event, int action);
// Rebuilds the object's links through create_links; 1 when a link changed.
int updateLinks(Object* object);

}  // namespace de

#endif
