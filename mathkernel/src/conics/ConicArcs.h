// Conic arcs as rational quadratic pieces: one piece between two chart
// parameters, the split of a piece at its middle, and the adaptive
// subdivision of an arc into flat pieces, handed either to a triangle
// processor with running lengths (conic, cone and cylinder primitives) or as
// cubic Bezier control points to a cubic-curve processor (plane conics).
//
// A piece is its start point P0, end point P2 (affine), the meet T of the
// tangents there (affine) and its shape value rho: the conic crosses the
// segment from the chord midpoint C to T at (1/2 - rho) C + (1/2 + rho) T.
//
// The waiting pieces of each driver lie on one static stack of 100 entries
// per thread: the drivers are not reentrant.
#ifndef OVXMK_CONICS_CONICARCS_H
#define OVXMK_CONICS_CONICARCS_H

#include "conics/ConicCharts.h"
#include "triangulation/TriangleProcessor.h"

namespace mk {

// The receiver of cubic Bezier pieces: four control points of 4
// homogeneous coordinates (16 values) and the caller's argument.
class BezierCubicCurveProcessor {
public:
    virtual ~BezierCubicCurveProcessor() = default;
    virtual int process(const double* controls, void* argument) = 0;
};

namespace QuadraticSystems {

// Record kind of a conic piece handed to a TriangleProcessor.
constexpr int kConicPieceRecord = 4;
// Capacity of each work stack, and the depth beyond which pieces are
// emitted without further splitting.
constexpr int kArcStackCapacity = 100;
constexpr int kArcStackDepthLimit = 98;
// How many times an arc is halved at most: the rule on waiting arcs bounds
// the stack but not the count (halving the last arc again and again never
// lets the stack grow), and a conic far larger than the flatness precision
// would be cut into millions of arcs. 2^16 arcs per chart keep a circle of
// radius 10^4 as fine as the flatness asks.
constexpr int kArcSplitDepthLimit = 16;
// The flatness precision of every caller.
constexpr int kArcFlatnessBits = 8;

// 1 piece formed; 0 the end tangents meet at infinity (split the arc
// first); negative on failure. Points have the record's dimension d.
int conicArcPiece(const ConicChartRecord& record, int chart, double t0, double t1, double* p0, double* p2,
                  double* t, double* rho, int bits);

// The middle point M of a piece and the controls T1, T2 of its halves
// (P0, M) and (M, P2), with their common shape value; 0 or a negative code.
int splitConicArcPiece(int bits, int d, const double* p0, const double* p2, const double* t, double rho,
                       double* middle, double* t1, double* t2, double* rhoOut);

// Hands every piece of the arc [t0, t1] of chart 0 or 1 to the processor
// as a record of kind 4 (vertices (P0, start), (P2, end), (T, 1)), with
// chart 0. 0, or -2, -3, -21, -22, -23 on failure; other charts give 0.
int subdivideConicArc(int chart, const ConicChartRecord& record, double t0, double t1,
                      TriangleProcessor& processor, int flatnessBits, int bits);

// The same pieces as cubic Bezier control points P0, T, T, P2 to a cubic
// processor, in the order of the arc (the second half first after an
// initial split).
int cubicPiecesOfConicArc(const ConicChartRecord& record, int chart, double t0, double t1,
                          BezierCubicCurveProcessor& processor, void* argument, int bits);

}  // namespace QuadraticSystems
}  // namespace mk

#endif
