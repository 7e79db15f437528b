// Number, coordinate and equation texts: the rich text of numbers, point
// coordinates, plane, line and sphere equations shown in labels and texts.
// A static library of hidden functions that the base and geometry modules
// each link; nothing here is exported.
#ifndef OVXBASE_NUMBERTEXT_H
#define OVXBASE_NUMBERTEXT_H

#include <ovxde/DEObject.h>

#include <string>

namespace de {

// Most decimals a number is printed with.
constexpr int kMaxNumberPrecision = 15;

// The first character of "real_decimal_separator_string" found from the
// object's topmost owner; '.' when missing or empty.
DEWChar getDecimalSeparator(sDEObject* object);
// The same for "real_coordinates_separator_string"; ',' by default.
DEWChar getCoordinatesSeparator(sDEObject* object);

// When the object's owner names it as an input of a formula
// (get_expression_input_var_name), appends "<rxmnor>&nbsp;[name]</rxmnor>"
// with the name's markup characters as entities.
void appendInputVarNameText(std::u16string& text, sDEObject* object);

// One number in decimals: fixed notation while ceil(log10 |x|) <= 14, else
// exponent notation; precision clamped to [0, 15]; "inf", "-inf", "nan" for
// non-finite numbers. A zero (|x| <= 1e-100) is written only with writeZero.
// A power above 0 appends the letter, 2 and more "^power". True when
// something was written.
bool appendDecimalValueText(std::u16string& text, double x, int precision, bool showPlus, bool writeZero,
                            DEWChar decimalSeparator, DEWChar letter, int power);

// One exact value {a, b, n, q}: (a + b sqrt(n)) / q; q = 0 is infinity.
bool appendExactValueText(std::u16string& text, const int exact[4], bool showPlus, bool writeZero,
                          DEWChar letter, int power);

// The coordinates of a homogeneous point, one anchor per coordinate with the
// facets x, y and z ("edit=1" when editable); "∞" at infinity.
void appendPointCoordinatesText(std::u16string& text, DEWChar coordinatesSeparator, const double point[4],
                                int precision, bool allowApprox, DEWChar decimalSeparator, bool editable);

// The plane a x + b y + c z + d = 0 as "a x + b y + c z = e".
void appendPlaneEquationText(const double plane[4], std::u16string& text, int precision, bool allowApprox,
                             DEWChar decimalSeparator);

// A line (direction, then moment) as two plane equations joined by "<br>".
void appendLineEquationText(std::u16string& text, const double line[6], int precision, bool allowApprox,
                            DEWChar decimalSeparator);

// The sphere of centre (x, y, z) and the radius.
void appendSphereEquationText(std::u16string& text, double x, double y, double z, int precision,
                              bool allowApprox, DEWChar decimalSeparator, double radius);

// Appends plain text to markup with "&", "<" and ">" as entities.
void appendMarkupEscapedText(std::u16string& text, const std::u16string& plain);

}  // namespace de

#endif
