// Pieces shared by the net text and the folding-context text.
#ifndef OVXMK_NETS_NETTEXT_H
#define OVXMK_NETS_NETTEXT_H

#include "nets/Net.h"
#include "reals/NumberText.h"

namespace mk {
namespace Nets {

void writeInt(WideTextWriter& out, int value);
// "X(x,y,z),Q(qw,qx,qy,qz)" of a placement: the quaternion its rotation
// was read from while the rotation is unchanged, so that a text read and
// written again is the same text; else the unit quaternion of the rotation,
// which reading keeps as it is written.
void writePositionAndQuaternion(WideTextWriter& out, const Placement& placement);
// The angle of a glued half-edge in degrees: those it was read from while
// the angle is unchanged, else its own.
void writeAngle(WideTextWriter& out, const HalfEdge& h);
// Skips blanks, then takes the delimiter; fails the reader otherwise.
bool expectDelimiter(WideTextReader& in, char16_t delimiter);
// The tuple after an "X" item into position (kept on failure).
bool readPositionItem(WideTextReader& in, double position[3]);
// The tuple after a "Q" item, kept or scaled to unit length as
// unitVectorOfText does, as the placement's rotation and the quaternion it
// was read from; a zero quaternion fails.
bool readQuaternionItem(WideTextReader& in, Placement& placement);
// "(" int "," int "," int "," int "," double ")", blanks allowed before
// each delimiter and number.
bool readLinkNumbers(WideTextReader& in, int ints[4], double* value);

}  // namespace Nets
}  // namespace mk

#endif
