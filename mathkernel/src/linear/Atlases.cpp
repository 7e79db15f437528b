/*
 * Holds one instance of each atlas in a file-local owning pointer and lends out raw pointers to
 * it. A pointer from an accessor stays valid until destroyTopologies; calling createTopologies
 * again keeps existing atlases and so leaves such pointers good. Nothing here locks, so creation
 * and release must not overlap with readers.
 */
#include "linear/Atlases.h"

#include <memory>

namespace mk {

namespace {

// The atlases; only the library's initialisation and release change them.
std::unique_ptr<LineTopology> gLineTopology;
std::unique_ptr<ConicTopology> gConicTopology;
std::unique_ptr<PlaneTopology> gPlaneTopology;
std::unique_ptr<QuadricTopology> gQuadricTopology;

template <class T>
void createIfMissing(std::unique_ptr<T>& atlas) {
    if (!atlas) atlas = std::make_unique<T>();
}

}  // namespace

const LineTopology* lineTopology() {
    return gLineTopology.get();
}
const ConicTopology* conicTopology() {
    return gConicTopology.get();
}
const PlaneTopology* planeTopology() {
    return gPlaneTopology.get();
}
const QuadricTopology* quadricTopology() {
    return gQuadricTopology.get();
}

void createTopologies() {
    createIfMissing(gLineTopology);
    createIfMissing(gConicTopology);
    createIfMissing(gPlaneTopology);
    createIfMissing(gQuadricTopology);
}

void destroyTopologies() {
    gLineTopology.reset();
    gConicTopology.reset();
    gPlaneTopology.reset();
    gQuadricTopology.reset();
}

}  // namespace mk
