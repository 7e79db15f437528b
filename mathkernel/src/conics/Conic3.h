// Conics of projective space: a projective frame of three points of the
// conic's plane and a conic matrix in frame coordinates whose diagonal is
// zero (a xy + b xz + c yz = 0), so that the frame points of a proper conic
// lie on it. Kind 0 proper conic, 1 line pair (the lines E0E1 and E0E2),
// 2 double line (the line E0E1). Everything else is derived by update().
#ifndef OVXMK_CONICS_CONIC3_H
#define OVXMK_CONICS_CONIC3_H

#include "conics/ConicCharts.h"
#include "library/Object.h"
#include "linear/Curve.h"
#include "linear/Line3.h"
#include "linear/Plane3.h"

namespace mk {
namespace QuadraticSystems {

// Codes of Conic3::affineKind.
enum ConicAffineKind {
    kEllipse = 2,
    kParabola = 3,
    kHyperbola = 4,
    kLinePair = 5,
    kDoubleLine = 6,
    kCircle = 7,
};

// What the picks of a conic read of it besides its frame: the plane vector,
// and for a proper conic its plane and affine kind with the centre. Found
// once, it serves several picks of one unchanged conic.
struct ConicPickView {
    bool hasPlane = false;
    double n[4] = {};
    bool planeSet = false;
    LinearSystems::Plane3 plane;
    int affine = -1;
    double centre[4] = {};
    bool hasCentre = false;
};

class Conic3 final : public Object, public Curve {
public:
    Conic3() = default;
    Conic3(const Conic3&) = default;
    Conic3& operator=(const Conic3&) = default;

    void copyFrom(const Conic3& other) { *this = other; }

    // Recomputes M, the dual matrix and the frame factors; false when the
    // frame points have rank below 3.
    bool update(int bits);
    // The conic through five points (4 coordinates each, one after the
    // other): the new kind (0 or 1) or a negative code.
    int setByFivePoints(const double* points, int bits);
    // X0, X1, X2 (12 values) with P(s, t) = s^2 X0 + t^2 X1 + 2 s t X2.
    bool controlVectors(double* vectors, int bits) const;
    bool containsPoint(const double* point, int bits) const;
    // The null vector N of the frame points; false unless their rank is 3.
    bool planeVector(double* n, int bits) const;
    bool plane(LinearSystems::Plane3& plane, int bits) const;
    bool lineAtInfinity(LinearSystems::Line3& line, int bits) const;
    bool polarLine(const double* point, LinearSystems::Line3& line, int bits) const;
    bool poleOfLine(const LinearSystems::Line3& line, double* point, int bits) const;
    bool centre(double* point, int bits) const;
    int intersectLine(const LinearSystems::Line3& line, double* first, double* second, int bits) const;
    int intersectPlane(const LinearSystems::Plane3& plane, double* first, double* second, int bits) const;
    int affineKind(int bits) const;
    // The affine kind, with the centre it found (hasCentre false without).
    int affineKindAndCentre(double* centre, bool* hasCentre, int bits) const;
    bool semiAxes(double* first, double* second, int bits) const;
    int perimeter(int bits, double* length) const;
    bool setCircleOnPlane(const LinearSystems::Plane3& plane, const double* centre, const double* point,
                          int bits);
    // The frame coordinates (x, y, z, u) of a space point by the frame
    // factors.
    void frameCoordinates(const double* point, double* q) const;
    // The chart record of the conic (d = 4) over the given frame rows; the
    // matrix and factor pointers are set when withFactors.
    ConicChartRecord chartRecord(bool withFactors) const;

    // Curve operations.
    const CurveTopology* topology() const override;
    bool isValidChart(int chart) const override;
    bool pointFromParameter(int chart, const double* t, double* point, int bits) const override;
    bool pickParameter(MKPickRay* ray, int* chart, double* t, int bits) const override;
    bool parameterFromPoint(const double* point, int* chart, double* t, int bits) const override;
    void clip(const double* transform, CurveClipper* clipper, int bits) const override;
    bool discretizeGraphic(int chart, const double* t0, const double* t1, MKGraphicDevice* device,
                           int bits) const override;

    // The pick view of the conic as it stands, and the pick and the point to
    // parameter conversion through one (the same answers as the operations
    // above, which build a new view for each call).
    ConicPickView pickView(int bits) const;
    bool pickParameterIn(const ConicPickView& view, MKPickRay* ray, int* chart, double* t, int bits) const;
    bool parameterFromPointIn(const ConicPickView& view, const double* point, int* chart, double* t,
                              int bits) const;

    double frame[3][4] = {};  // E0, E1, E2
    double matrix[9] = {};    // M by columns
    double dual[9] = {};      // adjugate of M (diagonal and upper triangle)
    double a = 0.0, b = 0.0, c = 0.0;
    double factors[16] = {};  // LU factors of (E0 E1 E2 N)
    int pivots[4] = {};
    int kind = 0;
    double normal[3] = {};  // orientation normal

private:
    // Kinds 1 and 2: the line of chart group `line` (0: E0E1, 1: E0E2) with
    // the chart's basis A, B, refreshed with flags 25.
    bool chartLine(int line, LinearSystems::Line3& result, int bits) const;
    bool fillFrameFactors(int bits);
    // The polar line, pole and centre with the plane vector n already known.
    bool polarLineIn(const double* n, const double* point, LinearSystems::Line3& line, int bits) const;
    bool poleOfLineIn(const double* n, const LinearSystems::Line3& line, double* point, int bits) const;
    bool centreIn(const double* n, double* point, int bits) const;
    // A proper conic without real points at infinity: whether it is a
    // circle.
    bool isCircleByFramePoints(int bits) const;
};

// A point on a circle arc: one position.
class PointOnCircleArcRep final : public Object {
public:
    double position = 0.0;
};

// The five points P(1, 0), P(0, 1), P(1, 1), P(1, -1), P(2, 1) of control
// vectors; false when one of the last three is at infinity.
bool fivePointsFromControlVectors(const double* vectors, double* points, int bits);

// Orders two points along a line by their stored line parameters (defined
// ones ascending, an undefined one last); false when a point has no
// weights on the line.
bool orderAlongLine(const LinearSystems::Line3& line, double* first, double* second, int bits);

}  // namespace QuadraticSystems
}  // namespace mk

#endif
