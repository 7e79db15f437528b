// quadric3: a quadric surface (a sphere, a cone, a cylinder, a quadric
// reduced to a plane) with the axis, the part of it, the apex and the base
// plane a cone or a cylinder is made of, so that its images keep that
// description. Always built by a construction and recomputed after loading.
#include <ovxbase/DEValues.h>
#include <ovxbase/NumberText.h>

#include <cmath>
#include <string>

#include "BaseServices.h"
#include "Geometry3Classes.h"
#include "ImplicitObjects.h"
#include "ValueKind.h"

namespace de {

namespace {

// The values of rep.type that this code tells apart. hasAxis relies on the cone and the two
// cylinders being consecutive numbers. A value not named here, such as 0 or 5, is treated as a
// plain quadric: no axis, no equation, no measures.
constexpr int kCone = 1;
constexpr int kCylinder = 2;
constexpr int kBoundedCylinder = 3;
constexpr int kSphere = 4;
constexpr int kOnePlane = 6;

// A range test: types 1, 2 and 3 pass, and 4 and 6 do not. A new kind with an axis must be
// numbered inside the range, or added here.
bool hasAxis(int type) {
    return type >= kCone && type <= kBoundedCylinder;
}
// A sphere and the plane it can turn into share the "eqn" facet, so an image that changes from one
// to the other keeps its equation.
bool hasEquation(int type) {
    return type == kSphere || type == kOnePlane;
}
// Type 2, the unbounded cylinder, lies between two bounded kinds, so this cannot be a range test
// like hasAxis.
bool isBounded(int type) {
    return type == kCone || type == kBoundedCylinder || type == kSphere;
}

// The quadric's side of ValueKindClass. The rep owns five kernel objects; the quadric is
// meaningful for every type, while applyTransfo carries the axis, subset and plane over only for
// cones and cylinders, and the vertex only for cones. Anything that changes the quadric must also
// keep rep.type right, because equations, measures and inversion are chosen by it.
struct Quadric3Kind {
    using Rep = DEQuadric3Info;
    static constexpr int kClassId = DE_ID_QUADRIC3;
    static constexpr unsigned kMask = 0x293B8;
    static constexpr int kDimension = 3;
    static constexpr int kLabelClass = DE_ID_LABEL_OF_QUADRIC3;
    static constexpr const DEWChar* kCoordinatesFacet = nullptr;
    // No value elements are declared, since the surface is recomputed by its construction after
    // loading.
    static constexpr std::array<int, 0> kValueElements{};

    using Class = ValueKindClass<Quadric3Kind>;

    // Both cylinder kinds share one name, so the facet does not tell a bounded cylinder from an
    // unbounded one.
    static const DEWChar* typeFacet(int type) {
        switch (type) {
            case kCone:
                return u"cone3";
            case kCylinder:
            case kBoundedCylinder:
                return u"cylinder3";
            case kSphere:
                return u"sphere3";
            case kOnePlane:
                return u"one_plane_quadric3";
            default:
                return u"quadric3";
        }
    }

    // All five objects are created whatever the type will be, so copy and applyTransfo can write
    // into them without allocating. A failure part of the way leaves the handles made so far in
    // the rep, which destroy can deal with.
    static bool create(const MKFunctionTable* mk, Rep& rep) {
        rep.quadric = MK(mk, MKCreateQuadric3)();
        if (G3_FAILS(rep.quadric != 0)) return false;
        rep.axis = MK(mk, MKCreateLine3)();
        rep.subset = MK(mk, MKCreateLineSubset3)();
        rep.vertex = MK(mk, MKCreatePoint3)();
        rep.plane = MK(mk, MKCreatePlane3)();
        return !G3_FAILS(rep.axis != 0 && rep.subset != 0 && rep.vertex != 0 && rep.plane != 0);
    }
    static bool destroy(const MKFunctionTable* mk, Rep& rep) {
        // Each call stands before "&& ok", so a failed destruction lowers the result without
        // skipping the ones that follow. With ok written first, one failure would leak the
        // remaining objects.
        bool ok = true;
        if (rep.quadric != nullptr) ok = MK(mk, MKDestroyQuadric3)(rep.quadric) >= 0 && ok;
        if (rep.axis != nullptr) ok = MK(mk, MKDestroyLine3)(rep.axis) >= 0 && ok;
        if (rep.subset != nullptr) ok = MK(mk, MKDestroyLineSubset3)(rep.subset) >= 0 && ok;
        if (rep.vertex != nullptr) ok = MK(mk, MKDestroyPoint3)(rep.vertex) >= 0 && ok;
        if (rep.plane != nullptr) ok = MK(mk, MKDestroyPlane3)(rep.plane) >= 0 && ok;
        // Resets the type along with the five handles, so that a second call finds nothing to
        // destroy.
        rep = Rep{};
        return ok;
    }
    // The kernel values only: whoever copies a quadric sets the type it
    // means.
    static bool copy(const MKFunctionTable* mk, const Rep& source, Rep& destination) {
        // The copies stop at the first failure, which can leave the destination with a mixture of
        // old and new parts; a false result means that none of it should be relied on. Both reps
        // must have all five objects.
        return MK(mk, MKCopyQuadric3)(source.quadric, destination.quadric) >= 0 &&
               MK(mk, MKCopyLine3)(source.axis, destination.axis) >= 0 &&
               MK(mk, MKCopyLineSubset3)(source.subset, destination.subset) >= 0 &&
               MK(mk, MKCopyPoint3)(source.vertex, destination.vertex) >= 0 &&
               MK(mk, MKCopyPlane3)(source.plane, destination.plane) >= 0;
    }

    // A quadric reduced to a plane is drawn as that plane.
    static int render(const MKFunctionTable* mk, sDEObject* object, Rep& rep, const DEGraphicDevice& dev) {
        if (!isDefined(object)) return 0;
        // A scratch plane for the kernel to fill if the quadric turns out to be degenerate. It is
        // needed before the test because the test itself writes the plane.
        sMKPlane3* plane = MK(mk, MKCreatePlane3)();
        if (G3_FAILS(plane != 0)) return -1;
        // The caller's device is const while the kernel takes a plain pointer, so a local copy is
        // passed.
        MKGraphicDevice device = dev.mkDevice;
        // Only an answer of exactly 1 selects the plane; any other, a failure included, draws the
        // quadric itself. Both branches clip with the same surface transformation and differ only
        // in the kernel functions that renderCarrier is given.
        const int answer = MK(mk, MKGetPlaneOfDegeneratedQuadric3)(rep.quadric, plane) == 1
                               ? renderCarrier<sMKPlaneSubset3, sMKPlane3, MK_SLOT_MKCreatePlaneSubset3,
                                               MK_SLOT_MKDestroyPlaneSubset3, MK_SLOT_MKClipPlaneSubset3,
                                               MK_SLOT_MKDiscretizeGraphicPlane3>(
                                     mk, plane, dev.surfaceClippingTransfo, &device)
                               : renderCarrier<sMKQuadricSubset3, sMKQuadric3, MK_SLOT_MKCreateQuadricSubset3,
                                               MK_SLOT_MKDestroyQuadricSubset3, MK_SLOT_MKClipQuadricSubset3,
                                               MK_SLOT_MKDiscretizeGraphicQuadric3>(
                                     mk, rep.quadric, dev.surfaceClippingTransfo, &device);
        // The plane is freed after either branch, since renderCarrier may have been drawing from
        // it.
        MK(mk, MKDestroyPlane3)(plane);
        return answer;
    }

    // The image of the quadric and of its description; a sphere's image is
    // a sphere or, sent through infinity, a plane.
    static int applyTransfo(const MKFunctionTable* mk, sMKTransfo3* transfo, Rep& source, Rep& destination) {
        if (G3_FAILS(source.quadric != 0 && destination.quadric != 0)) return -1;
        // The type is set before the kernel is called, so the destination has its source's kind
        // even when there is no image. It may be corrected below.
        destination.type = source.type;
        const int image = MK(mk, MKGetQuadricImage3)(transfo, source.quadric, destination.quadric);
        // An answer of 0 means no image and is passed on as 0; a negative one becomes -1. The
        // description is left alone in both cases.
        if (image <= 0) return image < 0 ? -1 : 0;
        if (hasEquation(source.type)) {
            // The type is read from the image, not from the source: a source of type 4 whose image
            // is a plane has to end as type 6. An answer of 0 or less keeps the source's type.
            const int type = sphereImageType(mk, destination.quadric);
            if (type > 0) destination.type = type;
        }
        // Types without an axis are finished here, as their axis, subset, vertex and plane carry
        // no description to transform.
        if (!hasAxis(source.type)) return 1;
        // The axis and the base plane are transformed, but the subset is copied unchanged. The
        // apex is needed only for a cone, so for a cylinder the vertex is not touched. If one step
        // fails the answer is -1, although the quadric itself already holds its image.
        const bool described = MK(mk, MKGetLineImage3)(transfo, source.axis, destination.axis) > 0 &&
                               MK(mk, MKCopyLineSubset3)(source.subset, destination.subset) == 0 &&
                               (source.type != kCone ||
                                MK(mk, MKGetPointImage3)(transfo, source.vertex, destination.vertex) > 0) &&
                               MK(mk, MKGetPlaneImage3)(transfo, source.plane, destination.plane) > 0;
        return described ? 1 : -1;
    }

    // The image of a sphere by an inversion: a sphere, or a plane for a
    // sphere through the centre.
    static int invert(const MKFunctionTable* mk, Rep& rep, DEApplyInversion3Info* ai) {
        // The answers separate two cases: -1 for a failure, 0 when the inversion does not apply
        // because the source is not a sphere or the destination is not a quadric3.
        if (G3_FAILS(ai != 0)) return -1;
        if (rep.type != kSphere || DEIsA(ai->destination, DE_ID_QUADRIC3) != 1) return 0;
        // The info gives access to the destination's own quadric, so the kernel call below writes
        // straight into the destination object.
        DEQuadric3Info image{};
        if (DEProcessMessage(ai->destination, DE_ID_GET_QUADRIC3_INFO, &image) < 0 ||
            G3_FAILS(rep.quadric != 0 && image.quadric != 0))
            return -1;
        if (MK(mk, MKGetSphereImageByInversion3)(ai->center, ai->factor, rep.quadric, image.quadric) < 0)
            return -1;
        // The kernel call changes only the surface. The destination's type must be stored as well,
        // or a sphere that became a plane would go on being described as a sphere.
        return storeSphereImageType(mk, ai->destination, image);
    }

    // The facet "eqn" of a sphere, or of the plane it became.
    static int equationText(sDEObject* object, Rep& rep, DEGetTextFacetInfo* gtf) {
        // Gives 1 once text is written and -2 when the kernel cannot give coordinates; handle
        // turns the -2 into an unhandled message. The text is built completely before it goes to
        // the stream, so a failure writes nothing.
        std::u16string text;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        if (!isDefined(object) || mk == nullptr) {
            // An undefined object still answers with text, the localized string for an undefined
            // sphere, so the facet is not empty.
            g3::appendStringValue(object, u"undef_sphere_eqn_string", text);
        } else {
            double c[5];
            const int kind = MK(mk, MKGetSphereDoubleCoordinates3)(rep.quadric, c);
            if (kind < 0) return -2;
            // The requested precision is capped at kMaxNumberPrecision.
            const int precision = gtf->precision < kMaxNumberPrecision ? gtf->precision : kMaxNumberPrecision;
            const DEWChar separator = getDecimalSeparator(object);
            text = u"<rxmex>";
            // A kind of 1 is a sphere with a homogeneous centre, hence the division by c[3], and
            // the radius in c[4]. For c = {2, 4, 6, 2, 5} the centre is (1, 2, 3) and the radius
            // 5. Any other non-negative kind passes c on as the coefficients of a plane, without
            // dividing.
            if (kind == 1)
                appendSphereEquationText(text, c[0] / c[3], c[1] / c[3], c[2] / c[3], precision,
                                         gtf->allowApproximation, separator, c[4]);
            else
                appendPlaneEquationText(c, text, precision, gtf->allowApproximation, separator);
            text += u"</rxmex>";
        }
        writeToOutStream(gtf->out, text.c_str());
        return 1;
    }

    // Two spheres: the ratio of their radii.
    static int dilationFactor(const MKFunctionTable* mk, Rep& rep, DEGetDilationFactorInfo* gdf) {
        // Only this quadric's type is checked before the ratio is taken. The other one is tested
        // inside the callback, where anything but a sphere makes the kernel's answer differ from 1
        // and the measure fail.
        if (G3_FAILS(gdf != 0)) return -1;
        if (rep.type != kSphere) return 0;
        DEQuadric3Info other{};
        if (DEProcessMessage(gdf->other, DE_ID_GET_QUADRIC3_INFO, &other) != 1) return -1;
        // measureRatio has the callback store one radius per index, 0 for this sphere and any
        // other index for the other, and puts the result in gdf->factor.
        return measureRatio(
            mk,
            [&](sMKReal* real, int i) {
                double c[5];
                if (MK(mk, MKGetSphereDoubleCoordinates3)(i == 0 ? rep.quadric : other.quadric, c) != 1)
                    return false;
                // A radius below 2^-40 counts as zero.
                const double radius = std::fabs(c[4]) < std::ldexp(1.0, -40) ? 0.0 : c[4];
                return MK(mk, MKSetRealDoubleValue)(radius, real) >= 0;
            },
            gdf->factor);
    }

    // The result is written straight into the target point's kernel handle, so the target has to
    // be a point3. The kernel's own answer is returned.
    static int barycenter(const MKFunctionTable* mk, Rep& rep, sDEObject* target) {
        sMKPoint3* point = nullptr;
        const int status =
            DEIsA(target, DE_ID_POINT3) == 1 ? DEProcessMessage(target, DE_ID_GET_MK_HANDLE, &point) : -1;
        if (G3_FAILS(status == 1)) return -1;
        return MK(mk, MKGetQuadricBarycenter)(rep.quadric, nullptr, point);
    }
    // Finds out by trying: the barycenter is computed into a scratch point that is thrown away,
    // and the kernel's answer is the reply. The query thus follows the same kernel rule as
    // barycenter and needs no list of types here.
    static int hasBarycenter(const MKFunctionTable* mk, Rep& rep) {
        sMKPoint3* h = MK(mk, MKCreatePoint3)();
        if (G3_FAILS(h != 0)) return -1;
        const int answer = MK(mk, MKGetQuadricBarycenter)(rep.quadric, nullptr, h);
        MK(mk, MKDestroyPoint3)(h);
        return answer;
    }

    // The measure queries: cones, bounded cylinders and spheres.
    static int measureTarget(const Rep& rep, void* stream, const DEWChar* quantity) {
        // Gives 0 for an unbounded cylinder, a plane or a plain quadric, and writes nothing for
        // them.
        if (!isBounded(rep.type)) return 0;
        // Both pointers are optional. The volume query passes no quantity and so writes no text
        // even when it is given a stream.
        if (stream != nullptr && quantity != nullptr)
            writeToOutStream(static_cast<sDEOutStream*>(stream), quantity);
        return 1;
    }

    // True means that the message is settled and answer holds the reply; false hands it back to
    // the caller. The kernel table may be null, so each case that uses it checks first, while
    // cases that only look at rep->type do without it.
    static bool handle(sDEObject* object, Rep* rep, int message, void* argument, int& answer) {
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        switch (message) {
            case DE_ID_GET_QUADRIC3_INFO:
                return answerInfo(argument, *rep, answer);
            case DE_ID_SET_QUADRIC3_INFO:
                // Only the type is taken from the info. The five handles stay the rep's own;
                // taking those of the info over would leak the present objects and share the new
                // ones.
                return answerSetInfo<DEQuadric3Info>(argument, answer, [rep](const DEQuadric3Info& info) {
                    rep->type = info.type;
                });
            case DE_ID_GET_COORDINATES_FACET:
                // Names the facet that holds the coordinates. Kinds without an equation answer 0
                // instead of leaving the message unhandled.
                if (!hasEquation(rep->type)) {
                    answer = 0;
                    return true;
                }
                if (G3_FAILS(argument != 0)) return answerFailed(answer);
                writeToOutStream(static_cast<sDEOutStream*>(argument), u"eqn");
                answer = 1;
                return true;
            case DE_ID_GET_TEXT_FACET: {
                auto* gtf = static_cast<DEGetTextFacetInfo*>(argument);
                if (G3_FAILS(gtf != 0)) return answerFailed(answer);
                if (isFacet(gtf->facet, u"type")) {
                    writeToOutStream(gtf->out, typeFacet(rep->type));
                    answer = 1;
                    return true;
                }
                // An "eqn" request on a cone or cylinder is treated like an unknown facet and goes
                // back to the caller.
                if (!isFacet(gtf->facet, u"eqn") || !hasEquation(rep->type)) return false;
                const int written = equationText(object, *rep, gtf);
                // The -2 must not reach answer: it is a private signal of equationText that no
                // equation could be written.
                if (written == -2) return false;
                answer = written;
                return true;
            }
            case DE_ID_GET_GRAPHIC_LIST_DATA:
                answer = 0;
                return true;
            case DE_ID_APPLY_INVERSION3:
                if (G3_FAILS(mk != 0)) return answerFailed(answer);
                answer = invert(mk, *rep, static_cast<DEApplyInversion3Info*>(argument));
                return true;
            case DE_ID_QUERY_INVERSION3_TARGET:
                // The reply is the class id of the object to create for the image, not a plain
                // yes; 0 means that this quadric cannot be inverted.
                answer = rep->type == kSphere ? DE_ID_QUADRIC3 : 0;
                return true;
            case DE_ID_COMPUTE_AREA3: {
                auto* aca = static_cast<DEComputeArea3Info*>(argument);
                if (G3_FAILS(aca != 0) || G3_FAILS(mk != 0)) return answerFailed(answer);
                // A missing result object answers -1 and the message still counts as handled.
                answer = aca->area != nullptr ? MK(mk, MKGetAreaOfQuadric3)(rep->quadric, aca->area) : -1;
                return true;
            }
            case DE_ID_COMPUTE_VOLUME3: {
                auto* acv = static_cast<DEComputeVolume3Info*>(argument);
                if (G3_FAILS(acv != 0) || G3_FAILS(mk != 0)) return answerFailed(answer);
                answer =
                    acv->volume != nullptr ? MK(mk, MKGetVolumeOfQuadric3)(rep->quadric, acv->volume) : -1;
                return true;
            }
            case DE_ID_QUERY_AREA3_TARGET:
                // The same test serves the area and the volume query; only the area passes a name
                // to write.
                answer = measureTarget(*rep, argument, u"surface_area");
                return true;
            case DE_ID_QUERY_VOLUME3_TARGET:
                answer = measureTarget(*rep, argument, nullptr);
                return true;
            case DE_ID_GET_BARYCENTER:
                if (G3_FAILS(mk != 0)) return answerFailed(answer);
                answer = barycenter(mk, *rep, static_cast<sDEObject*>(argument));
                return true;
            case DE_ID_QUERY_GET_BARYCENTER:
                // Unlike the other queries this one runs a kernel computation, so it needs the
                // kernel table.
                if (G3_FAILS(mk != 0)) return answerFailed(answer);
                answer = hasBarycenter(mk, *rep);
                return true;
            case DE_ID_GET_DILATION_FACTOR:
                if (G3_FAILS(mk != 0)) return answerFailed(answer);
                answer = dilationFactor(mk, *rep, static_cast<DEGetDilationFactorInfo*>(argument));
                return true;
            case DE_ID_QUERY_DEFINE_DILATION_FACTOR:
                // Agrees with dilationFactor, which gives 0 for any type but a sphere.
                answer = rep->type == kSphere ? 1 : 0;
                return true;
            // A quadric is never the source of a trace.
            case DE_ID_QUERY_TRACE3_SOURCE:
                answer = 0;
                return true;
            case DE_ID_CREATE_IMPLICIT_OBJECTS:
                return answerImplicit(
                    implicit::forQuadric(object, static_cast<DECreateImplicitObjects*>(argument)), answer);
            default:
                return false;
        }
    }
};

}  // namespace

bool register_quadric3() {
    return Quadric3Kind::Class::registerClass();
}

}  // namespace de
