// Images of kernel values under projective transformations. Each function
// reads the source and writes the result only at its end, so source and
// result may be one value; a transformation or an image whose numbers are
// not finite answers 0 and writes nothing.
#ifndef OVXMK_IMAGES_IMAGES_H
#define OVXMK_IMAGES_IMAGES_H

#include "algebra/Vectors.h"
#include "conics/Conic3.h"
#include "linear/Line2.h"
#include "linear/Line3.h"
#include "linear/Plane3.h"
#include "linear/Points.h"
#include "nets/Net.h"
#include "quadrics/Quadric3.h"
#include "transformations/ProjectiveTransformation2.h"
#include "transformations/ProjectiveTransformation3.h"

namespace mk {
namespace Images {

using ProjectiveTransformations::ProjectiveTransformation2;
using ProjectiveTransformations::ProjectiveTransformation3;

// 1 written; 0 when M x is zero (the unscaled product is written).
int pointImage2(const ProjectiveTransformation2& t, const LinearSystems::Point2& point,
                LinearSystems::Point2& result, int bits);
int pointImage3(const ProjectiveTransformation3& t, const LinearSystems::Point3& point,
                LinearSystems::Point3& result, int bits);
// The upper-left 3×3 block applied to the vector: translations leave it.
int vectorImage3(const ProjectiveTransformation3& t, const LinearAlgebra::Vector3& vector,
                 LinearAlgebra::Vector3& result);
int lineImage2(const ProjectiveTransformation2& t, const LinearSystems::Line2& line,
               LinearSystems::Line2& result, int bits);
int lineImage3(const ProjectiveTransformation3& t, const LinearSystems::Line3& line,
               LinearSystems::Line3& result, int bits);
int planeImage3(const ProjectiveTransformation3& t, const LinearSystems::Plane3& plane,
                LinearSystems::Plane3& result, int bits);
int conicImage3(const ProjectiveTransformation3& t, const QuadraticSystems::Conic3& conic,
                QuadraticSystems::Conic3& result, int bits);
int quadricImage3(const ProjectiveTransformation3& t, const QuadraticSystems::Quadric3& quadric,
                  QuadraticSystems::Quadric3& result, int bits);
// The transformation must be a similitude; the result may be the source.
int netImage3(const ProjectiveTransformation3& t, const Nets::Net& net, Nets::Net& result, int bits);

}  // namespace Images
}  // namespace mk

#endif
