// The symbols of the reference polyhedra (index 0 the empty text, 1..24 the
// named solids).
#ifndef OVXMK_NETS_REFERENCEPOLYHEDRA_H
#define OVXMK_NETS_REFERENCEPOLYHEDRA_H

namespace mk {
namespace Nets {

constexpr int kReferencePolyhedronCount = 24;

// The symbol of an index 0..24; null outside.
const char16_t* referencePolyhedronSymbol(int index);
// The first symbol 1..24 that the text begins with: its index, and its
// length in *length; 0 when none matches.
int parseReferencePolyhedronSymbol(const char16_t* text, int* length);

}  // namespace Nets
}  // namespace mk

#endif
