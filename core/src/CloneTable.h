// Clone tables: source-to-clone maps ordered by source address.
#ifndef OVXDE_CLONETABLE_H
#define OVXDE_CLONETABLE_H

#include <map>

#include "Object.h"

struct sDECloneTable {
    std::map<de::Object*, de::Object*, std::less<de::Object*>> clones;
};

#endif
