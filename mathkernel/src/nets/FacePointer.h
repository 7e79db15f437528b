// The owner of a net face: it destroys a face made alone (makeFace) or one
// of a block (FaceMaker), whose memory goes with the last face of the block.
#ifndef OVXMK_NETS_FACEPOINTER_H
#define OVXMK_NETS_FACEPOINTER_H

#include <memory>

namespace mk {
namespace Nets {

class Face;

struct FaceDisposal {
    void operator()(Face* face) const;
};
using FacePointer = std::unique_ptr<Face, FaceDisposal>;

}  // namespace Nets
}  // namespace mk

#endif
