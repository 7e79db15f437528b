// Object sets: ordered sets of plain object handles, ordered by address.
#ifndef OVXDE_OBJECTSET_H
#define OVXDE_OBJECTSET_H

#include "Object.h"

struct sDEObjectSet {
    de::ObjectOrderedSet objects;
};

#endif
