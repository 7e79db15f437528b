// The coordinates a point and a vector show and let the user edit: the
// facet "coords" as rich text, the facets "x", "y", "z" as reals and as
// formulas, and the affine coordinates the coordinates tools read and set
// (forwarded to the object's controlling relation). A point shows its
// coordinates, a vector its components (x, y, z, 1).
#ifndef OVX_GEOMETRY3_COORDINATEFACETS_H
#define OVX_GEOMETRY3_COORDINATEFACETS_H

#include <ovxbase/DEValues.h>

#include "GeometryMath.h"
#include "ValueKind.h"

namespace de {

namespace coordinates {

// The bound of every coordinate the coordinates tools may set.
constexpr double kBound = 1000.0;

// The controlling relation's answer to
// query_set_affine_double_coordinates_target; 0 without one.
int settableTarget(sDEObject* object);
// Whether all three values lie within [-kBound, kBound].
bool withinBound(const double xyz[3]);
// The facet "coords": the coordinates text of c (null when undefined: the
// string named undefinedKey); 1.
int text(sDEObject* object, const double* c, const DEWChar* undefinedKey, DEGetTextFacetInfo* gtf);
// set_text_facet "x", "y" or "z" from a formula, xyz being the affine
// coordinates (null when there are none); 1 set, 0 refused.
int setFromText(sDEObject* object, const double* xyz, DESetTextFacetInfo* stf);
// get_real_facet "x", "y" or "z" of the affine coordinates (null when there
// are none).
int realFacet(const double* xyz, DEGetRealFacetInfo* grf);
// set_affine_double_coordinates forwarded to the controlling relation.
int setAffine(sDEObject* object, void* xyz);

}  // namespace coordinates

// Kind supplies homogeneous(object, rep, c): the four homogeneous
// coordinates of a defined value (false otherwise), and
// kUndefinedCoordinatesKey.
template <class Kind>
struct CoordinateMessages {
    using Rep = typename Kind::Rep;

    // The affine coordinates: false when undefined or at infinity.
    static bool affine(sDEObject* object, Rep& rep, double xyz[3]) {
        double c[4];
        if (!Kind::homogeneous(object, rep, c) || !dehomogenize(c)) return false;
        for (int i = 0; i < 3; ++i) xyz[i] = c[i];
        return true;
    }

    static bool handle(sDEObject* object, Rep* rep, int message, void* argument, int& answer) {
        double xyz[3];
        switch (message) {
            case DE_ID_GET_TEXT_FACET: {
                auto* gtf = static_cast<DEGetTextFacetInfo*>(argument);
                if (G3_FAILS(gtf != 0)) return answerFailed(answer);
                if (!isFacet(gtf->facet, u"coords")) return false;
                double c[4];
                const bool known = Kind::homogeneous(object, *rep, c);
                answer = coordinates::text(object, known ? c : nullptr, Kind::kUndefinedCoordinatesKey, gtf);
                return true;
            }
            case DE_ID_SET_TEXT_FACET: {
                auto* stf = static_cast<DESetTextFacetInfo*>(argument);
                if (G3_FAILS(stf != 0)) return answerFailed(answer);
                answer = coordinates::setFromText(object, affine(object, *rep, xyz) ? xyz : nullptr, stf);
                return true;
            }
            case DE_ID_GET_REAL_FACET: {
                auto* grf = static_cast<DEGetRealFacetInfo*>(argument);
                if (G3_FAILS(grf != 0)) return answerFailed(answer);
                answer = coordinates::realFacet(affine(object, *rep, xyz) ? xyz : nullptr, grf);
                return true;
            }
            case DE_ID_GET_AFFINE_DOUBLE_COORDINATES: {
                if (G3_FAILS(argument != 0)) return answerFailed(answer);
                answer = affine(object, *rep, static_cast<double*>(argument)) ? 1 : -1;
                return true;
            }
            case DE_ID_SET_AFFINE_DOUBLE_COORDINATES:
                answer = coordinates::setAffine(object, argument);
                return true;
            case DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_TARGET:
                answer = coordinates::settableTarget(object);
                return true;
            case DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_VALUES:
                return handleClassMessage(message, argument, answer);
            default:
                return false;
        }
    }

    // The messages a kind answers for the class as a whole, without an
    // object: whether a value of the kind (a new point, say) could take
    // these coordinates.
    static bool handleClassMessage(int message, void* argument, int& answer) {
        if (message != DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_VALUES) return false;
        if (G3_FAILS(argument != 0)) return answerFailed(answer);
        answer = coordinates::withinBound(static_cast<const double*>(argument)) ? 1 : 0;
        return true;
    }
};

}  // namespace de

#endif
