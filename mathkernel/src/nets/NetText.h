// Pieces shared by the net text and the folding-context text.
#ifndef OVXMK_NETS_NETTEXT_H
#define OVXMK_NETS_NETTEXT_H

#include "nets/Net.h"
#include "reals/NumberText.h"

namespace mk {
namespace Nets {

void writeInt(WideTextWriter& out, int value);
// "X(x,y,z),Q(qw,qx,qy,qz)" of a placement.
void writePositionAndQuaternion(WideTextWriter& out, const Placement& placement);
// Skips blanks, then takes the delimiter; fails the reader otherwise.
bool expectDelimiter(WideTextReader& in, char16_t delimiter);
// The tuple after an "X" item into position (kept on failure).
bool readPositionItem(WideTextReader& in, double position[3]);
// The tuple after a "Q" item, scaled to unit length, as a rotation; a zero
// quaternion fails.
bool readQuaternionItem(WideTextReader& in, double rotation[9]);
// "(" int "," int "," int "," int "," double ")", blanks allowed before
// each delimiter and number.
bool readLinkNumbers(WideTextReader& in, int ints[4], double* value);

}  // namespace Nets
}  // namespace mk

#endif
