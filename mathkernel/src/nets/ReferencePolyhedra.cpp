// The reference polyhedra: 24 named solids, eleven of which are built as
// closed nets of regular or star faces folded into place.
#include "nets/ReferencePolyhedra.h"

#include "nets/FoldingContext.h"
#include "nets/Net.h"

namespace mk {
namespace Nets {

namespace {

// The gluing tables: "f.e-g.h" glues edge e of face f to edge h of face g.
// 6 pairs
const char* const kTetraGluing = "0.0-1.0 0.1-2.0 0.2-3.0 1.2-2.1 2.2-3.1 3.2-1.1";
// 12 pairs
const char* const kCubeGluing =
    "0.3-1.0 1.3-2.0 2.3-0.0 3.3-4.0 4.3-5.0 5.3-3.0 2.2-3.2 0.1-3.1 0.2-5.2 1.1-5.1 1.2-4.2 "
    "2.1-4.1";
// 12 pairs
const char* const kOctaGluing =
    "0.1-1.2 1.1-2.2 2.1-3.2 3.1-0.2 4.1-7.2 5.1-4.2 6.1-5.2 7.1-6.2 0.0-4.0 1.0-5.0 2.0-6.0 "
    "3.0-7.0";
// 30 pairs
const char* const kDodecaGluing =
    "0.0-1.0 0.1-2.0 0.2-3.0 0.3-4.0 0.4-5.0 6.0-7.0 6.1-11.0 6.2-10.0 6.3-9.0 6.4-8.0 1.4-2.1 "
    "2.4-3.1 3.4-4.1 4.4-5.1 5.4-1.1 7.4-11.1 11.4-10.1 10.4-9.1 9.4-8.1 8.4-7.1 1.2-11.2 2.2-7.2 "
    "3.2-8.2 4.2-9.2 5.2-10.2 1.3-7.3 2.3-8.3 3.3-9.3 4.3-10.3 5.3-11.3";
// 30 pairs
const char* const kIcosaGluing =
    "0.1-1.2 1.1-2.2 2.1-3.2 3.1-4.2 4.1-0.2 16.1-15.2 17.1-16.2 18.1-17.2 19.1-18.2 15.1-19.2 "
    "0.0-5.0 1.0-6.0 2.0-7.0 3.0-8.0 4.0-9.0 10.0-15.0 11.0-16.0 12.0-17.0 13.0-18.0 14.0-19.0 "
    "5.2-11.2 6.2-12.2 7.2-13.2 8.2-14.2 9.2-10.2 5.1-10.1 6.1-11.1 7.1-12.1 8.1-13.1 9.1-14.1";
// 30 pairs
const char* const kPentagonDodecaGluing =
    "0.0-1.0 0.1-2.0 0.2-3.0 0.3-4.0 0.4-5.0 6.0-7.0 6.1-8.0 6.2-9.0 6.3-10.0 6.4-11.0 1.1-7.1 "
    "1.2-4.3 1.3-3.2 1.4-9.4 2.1-11.1 2.2-5.3 2.3-4.2 2.4-8.4 3.1-10.1 3.3-5.2 3.4-7.4 4.1-9.1 "
    "4.4-11.4 5.1-8.1 5.4-10.4 7.2-10.3 7.3-9.2 8.2-11.3 8.3-10.2 9.3-11.2";
// 30 pairs
const char* const kGreatStellatedGluing =
    "0.0-1.0 0.1-2.0 0.2-3.0 0.3-4.0 0.4-5.0 6.0-7.0 6.1-8.0 6.2-9.0 6.3-10.0 6.4-11.0 1.2-7.2 "
    "1.1-5.4 1.3-11.3 1.4-2.1 2.2-11.2 2.3-10.3 2.4-3.1 3.2-10.2 3.3-9.3 3.4-4.1 4.2-9.2 4.3-8.3 "
    "4.4-5.1 5.2-8.2 5.3-7.3 7.1-11.4 7.4-8.1 8.4-9.1 9.4-10.1 10.4-11.1";
// 30 pairs
const char* const kGreatIcosaGluing =
    "0.0-1.0 0.1-2.0 0.2-3.0 1.1-4.0 2.1-5.0 3.1-6.0 4.1-7.0 5.1-8.0 6.1-9.0 4.2-10.0 5.2-11.0 "
    "6.2-12.0 10.1-13.0 11.1-14.0 12.1-15.0 10.2-16.0 11.2-17.0 12.2-18.0 13.2-19.0 1.2-8.1 "
    "2.2-9.1 3.2-7.1 7.2-18.2 8.2-16.2 9.2-17.2 13.1-18.1 14.1-16.1 14.2-19.2 15.1-17.1 15.2-19.1";
// 24 pairs
const char* const kCuboctaGluing =
    "8.0-0.0 8.1-1.0 8.2-2.0 8.3-3.0 9.0-0.1 9.1-3.2 9.2-7.2 9.3-4.0 10.0-1.1 10.1-0.2 10.2-4.2 "
    "10.3-5.0 11.0-2.1 11.1-1.2 11.2-5.2 11.3-6.0 12.0-3.1 12.1-2.2 12.2-6.2 12.3-7.0 13.0-4.1 "
    "13.1-7.1 13.2-6.1 13.3-5.1";
// 60 pairs
const char* const kIcosidodecaGluing =
    "20.0-0.0 20.1-1.0 20.2-2.0 20.3-3.0 20.4-4.0 21.0-0.1 21.1-4.2 21.2-5.0 21.3-15.2 21.4-6.1 "
    "22.0-1.1 22.1-0.2 22.2-6.0 22.3-19.2 22.4-7.1 23.0-2.1 23.1-1.2 23.2-7.0 23.3-18.2 23.4-8.1 "
    "24.0-3.1 24.1-2.2 24.2-8.0 24.3-17.2 24.4-9.1 25.0-4.1 25.1-3.2 25.2-9.0 25.3-16.2 25.4-5.1 "
    "26.0-10.0 26.1-11.0 26.2-12.0 26.3-13.0 26.4-14.0 27.0-10.1 27.1-14.2 27.2-15.0 27.3-5.2 "
    "27.4-16.1 28.0-11.1 28.1-10.2 28.2-16.0 28.3-9.2 28.4-17.1 29.0-12.1 29.1-11.2 29.2-17.0 "
    "29.3-8.2 29.4-18.1 30.0-13.1 30.1-12.2 30.2-18.0 30.3-7.2 30.4-19.1 31.0-14.1 31.1-13.2 "
    "31.2-19.0 31.3-6.2 31.4-15.1";

// One row of the table: the symbol, and for the solids that are built, everything
// setReferencePolyhedron needs, namely faces, angle and gluing. A row with a null gluing serves
// only the symbol functions, and its other fields stay 0.
struct Solid {
    const char16_t* symbol;
    // Faces in order: `firstCount` faces of `firstSides` sides, then
    // `secondCount` of `secondSides` (none when 0).
    int firstCount, firstSides, secondCount, secondSides;
    int step;  // 1 regular faces, 2 pentagrams
    // Radians, the angle between two glued faces; the cube has pi/2. One value per solid is enough
    // because its edges are all alike: in cubocta, for example, every pair of the gluing joins a
    // triangle to a square.
    double dihedralAngle;
    const char* gluing;  // null: no construction
    // What setReferencePolyhedron returns once the net is built: 4 for the convex solids, 5 for
    // the four star solids.
    int answer;
};

// The position of a row is its public index, so rows must not be reordered. A row left out would
// leave a null symbol at the end, which the parser would read through. No symbol here begins
// another one; a new symbol such as "cube-x" placed after "cube" would never be found.
// sm-st-dodeca and gr-dodeca share one gluing table and differ only in step and angle.
const Solid kSolids[kReferencePolyhedronCount + 1] = {
    {u"", 0, 0, 0, 0, 0, 0.0, nullptr, 0},
    {u"tetra", 4, 3, 0, 0, 1, 1.2309594173407747, kTetraGluing, 4},
    {u"cube", 6, 4, 0, 0, 1, 1.5707963267948966, kCubeGluing, 4},
    {u"octa", 8, 3, 0, 0, 1, 1.9106332362490186, kOctaGluing, 4},
    {u"dodeca", 12, 5, 0, 0, 1, 2.0344439357957027, kDodecaGluing, 4},
    {u"icosa", 20, 3, 0, 0, 1, 2.411864997362827, kIcosaGluing, 4},
    {u"sm-st-dodeca", 12, 5, 0, 0, 2, 2.0344439357957027, kPentagonDodecaGluing, 5},
    {u"gr-st-dodeca", 12, 5, 0, 0, 2, 1.1071487177940904, kGreatStellatedGluing, 5},
    {u"gr-dodeca", 12, 5, 0, 0, 1, 1.1071487177940904, kPentagonDodecaGluing, 5},
    {u"gr-icosa", 20, 3, 0, 0, 1, 0.7297276562269663, kGreatIcosaGluing, 5},
    {u"tr-tetra", 0, 0, 0, 0, 0, 0.0, nullptr, 0},
    {u"tr-cube", 0, 0, 0, 0, 0, 0.0, nullptr, 0},
    {u"tr-octa", 0, 0, 0, 0, 0, 0.0, nullptr, 0},
    {u"tr-dodeca", 0, 0, 0, 0, 0, 0.0, nullptr, 0},
    {u"tr-icosa", 0, 0, 0, 0, 0, 0.0, nullptr, 0},
    {u"cubocta", 8, 3, 6, 4, 1, 2.186276035465284, kCuboctaGluing, 4},
    {u"rh-cubocta", 0, 0, 0, 0, 0, 0.0, nullptr, 0},
    {u"rh-tr-cubocta", 0, 0, 0, 0, 0, 0.0, nullptr, 0},
    {u"icosidodeca", 20, 3, 12, 5, 1, 2.489234513805425, kIcosidodecaGluing, 4},
    {u"rh-icosidodeca", 0, 0, 0, 0, 0, 0.0, nullptr, 0},
    {u"rh-tr-icosidodeca", 0, 0, 0, 0, 0, 0.0, nullptr, 0},
    {u"sn-cube-a", 0, 0, 0, 0, 0, 0.0, nullptr, 0},
    {u"sn-cube-b", 0, 0, 0, 0, 0, 0.0, nullptr, 0},
    {u"sn-dodeca-a", 0, 0, 0, 0, 0, 0.0, nullptr, 0},
    {u"sn-dodeca-b", 0, 0, 0, 0, 0, 0.0, nullptr, 0},
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a decimal number and leaves p on the first character after it: at "11.3" it gives 11 and p
// stands on the dot. Without a digit it gives 0 and p does not move.
int readNumber(const char*& p) {
    int value = 0;
    while (isDigit(*p)) value = value * 10 + (*p++ - '0');
    return value;
}

}  // namespace

// Index 0 gives the empty text, not null. The pointer refers to the static table, so the caller
// must not free it.
const char16_t* referencePolyhedronSymbol(int index) {
    return index >= 0 && index <= kReferencePolyhedronCount ? kSolids[index].symbol : nullptr;
}

// Matches a prefix, so text may follow the symbol: "cube7" gives 2 with *length 4. *length is
// written only on a match.
int parseReferencePolyhedronSymbol(const char16_t* text, int* length) {
    if (text == nullptr) return 0;
    // Starts at 1 because the empty symbol of row 0 would match every text.
    for (int index = 1; index <= kReferencePolyhedronCount; ++index) {
        const char16_t* symbol = kSolids[index].symbol;
        int i = 0;
        // A mismatch, the text's terminating zero included, stops the
        // comparison before anything past it is read.
        while (symbol[i] != 0 && text[i] == symbol[i]) ++i;
        if (symbol[i] == 0) {
            *length = i;
            return index;
        }
    }
    return 0;
}

// Returns -1 for an index outside 1..24, 0 for a solid without a construction, else the row's
// answer. The net is cleared first, so it loses its former content in the first two cases too.
int Net::setReferencePolyhedron(int index, double edgeLength) {
    clear();
    if (index < 1 || index > kReferencePolyhedronCount) return -1;
    const Solid& solid = kSolids[index];
    if (solid.gluing == nullptr) return 0;
    const int total = solid.firstCount + solid.secondCount;
    // Every face is laid down at the same identity placement; the folding below moves them apart.
    // They are appended in the order the gluing numbers assume: in cubocta, faces 0 to 7 are
    // triangles and 8 is the first square.
    for (int i = 0; i < total; ++i) {
        Face& f = appendNewFace();
        const int sides = i < solid.firstCount ? solid.firstSides : solid.secondSides;
        f.setRegularPolygon(edgeLength, sides, solid.step);
        f.placement.setIdentity();
        f.placeVertices();
    }
    renumberFaces();
    for (const char* p = solid.gluing; *p != 0;) {
        while (*p == ' ') ++p;
        // Blanks at the end of a table would lead here; going on would step p past the terminating
        // zero.
        if (*p == 0) break;
        // The pair "0.3-1.0" gives f 0, e 3, g 1, h 0. The separators are stepped over without a
        // look, so the tables must keep this exact form.
        const int f = readNumber(p);
        ++p;  // '.'
        const int e = readNumber(p);
        ++p;  // '-'
        const int g = readNumber(p);
        ++p;  // '.'
        const int h = readNumber(p);
        HalfEdge* a = halfEdge(f, e);
        HalfEdge* b = halfEdge(g, h);
        // p already stands behind the pair, so skipping it cannot stall the loop.
        if (a == nullptr || b == nullptr) continue;
        // Partners must point at each other, and both sides of an edge carry the same angle.
        a->partner = b;
        b->partner = a;
        a->currentAngle = a->foldedAngle = b->currentAngle = b->foldedAngle = solid.dihedralAngle;
    }
    referenceFace = 0;
    {
        // Folding starts from face 0, the reference face, and has to wait until the loop above has
        // set the partners and angles.
        FoldingContext context;
        context.buildFromFace(*this, 0);
        if (context.isValidFor(*this)) context.apply(*this);
    }
    checkGluing(true);
    // Set once more, so that the net ends with face 0 as reference whatever checkGluing leaves
    // there.
    referenceFace = 0;
    return solid.answer;
}

}  // namespace Nets
}  // namespace mk
