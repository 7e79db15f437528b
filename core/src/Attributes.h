// Attributes: named, ordered lists of references held by an object, with the
// referrer counts kept on the referenced objects.
#ifndef OVXDE_ATTRIBUTES_H
#define OVXDE_ATTRIBUTES_H

#include "Object.h"

namespace de {

// Raises or lowers the count of holder among target's referrers.
void addReferrer(Object* target, Object* holder);
void removeReferrer(Object* target, Object* holder);

// The element's object, resolving its id up the holder's owner chain on first
// use; NULL when it does not resolve.
Object* resolveElement(Object* holder, AttributeElement& element);

// Removes an attribute, lowering the referrer counts of its resolved objects.
// With queueLinkUpdate, a link update of the holder is queued. 1 removed,
// 0 absent.
int removeAttribute(Object* holder, int attributeId, bool queueLinkUpdate);

// Stores an attribute as given, replacing one of the same id, and counts the
// holder as referrer of every resolved element. No message, no task.
void storeAttribute(Object* holder, int attributeId, Attribute elements);

}  // namespace de

#endif
