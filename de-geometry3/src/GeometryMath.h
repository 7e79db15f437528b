// The module's own copies of two kernel operations on plain doubles.
#ifndef OVX_GEOMETRY3_GEOMETRYMATH_H
#define OVX_GEOMETRY3_GEOMETRYMATH_H

namespace de {

// Divides x, y, z by w and sets w to exactly 1. False, leaving the array,
// when |w| is below 2^-40 (a point at infinity) or a coordinate is not finite.
bool dehomogenize(double point[4]);

// Scales v to length 1. False, leaving it, when its length is below 2^-40
// or not finite.
bool normalize3(double v[3]);
double dot3(const double a[3], const double b[3]);
double distance3(const double a[3], const double b[3]);

// From count 3-vectors (rows of `vectors`), an orthonormal basis of space
// written as the columns of basis[row][column]: the first `rank` columns span
// the vectors, the others their orthogonal complement. A column whose
// remaining part is not above `threshold` times the largest input length
// adds nothing to the span. Answers the rank (0 to 3).
int householderRankAndBasis(int count, const double (*vectors)[3], double basis[3][3], double threshold);

}  // namespace de

#endif
