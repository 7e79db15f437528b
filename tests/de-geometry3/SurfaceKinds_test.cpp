// The surface kinds: plane regions with their subtypes and regular symbols,
// quadrics with the description of cones and cylinders, and polyhedra as
// nets; their drawing, measures, images, texts and picks.
#include <gtest/gtest.h>
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>
#include <ovxmk/MKSolids.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Geometry3Fixture.h"

namespace surfacekinds_test {

namespace {

using g3test::Geometry3Test;
using g3test::near;
using g3test::pointsOfKind;
using ovxtest::RecordingDevice;
using ovxtest::u16;
using ovxtest::u8;

using Place = std::vector<double>;

// Builds plane regions, quadrics and polyhedra straight from kernel constructions, without a
// relation, and checks how the objects answer messages about type names, measures, images, text,
// drawing and picks. The builders share one pattern: read the object's info record to get its
// kernel handles, let the kernel write into those handles, set the type or symbol, send the record
// back, and mark the object defined. Kernel points made on the way are collected in one list and
// destroyed at tear-down, so tests can pass them on freely.
class SurfaceKinds : public Geometry3Test {
protected:
    // Makes a finite point by setting the fourth coordinate to 1. The handle stays owned by the
    // points list, so callers may use it until tear-down and must not destroy it.
    sMKPoint3* kernelPoint(const Place& p) {
        sMKPoint3* h = MK(mk, MKCreatePoint3)();
        const double c[4] = {p[0], p[1], p[2], 1};
        MK(mk, MKSetPointDoubleCoordinates3)(c, h);
        points.push_back(h);
        return h;
    }
    // The points are destroyed before the base class tears down, because destroying them still
    // goes through the fixture's kernel.
    void TearDown() override {
        for (sMKPoint3* h : points) MK(mk, MKDestroyPoint3)(h);
        Geometry3Test::TearDown();
    }

    // A region through the points, typed as the polygon construction types
    // it, or a regular polygon p/q about the centre through the point.
    sDEObject* polygon(std::vector<Place> corners) {
        sDEObject* r = make(DE_ID_SUBPLANE3);
        DESubplane3Info info{};
        // Fills info with the region's own plane and subset handles. The kernel call below writes
        // its result through them, so this has to come first; a zeroed record would hand the
        // kernel null handles.
        DEProcessMessage(r, DE_ID_GET_SUBPLANE3_INFO, &info);
        std::vector<sMKPoint3*> handles;
        for (const Place& p : corners) handles.push_back(kernelPoint(p));
        // Receives the symbol from the kernel, but it is not copied into info. A region made here
        // therefore keeps the regularP and regularQ it had when fresh, even if its corners happen
        // to be regular.
        int symbol[2] = {0, 0};
        // The kernel's answer serves twice: a positive value means success, and the same value is
        // stored as the region's type. Three corners go to the triangle construction, any other
        // number to the polygon one.
        info.type = static_cast<int>(corners.size()) == 3
                        ? MK(mk, MKGetTriangleByThreePoints3)(handles[0], handles[1], handles[2], info.plane,
                                                              info.subset, symbol)
                        : MK(mk, MKGetPolygonByNPoints3)(static_cast<int>(handles.size()), handles.data(),
                                                         info.plane, info.subset, symbol);
        EXPECT_GT(info.type, 0);
        EXPECT_EQ(DEProcessMessage(r, DE_ID_SET_SUBPLANE3_INFO, &info), 1);
        de::setDefined(r, true);
        return r;
    }
    sDEObject* regular(int p, int q, const Place& centre, const Place& vertex) {
        sDEObject* r = make(DE_ID_SUBPLANE3);
        DESubplane3Info info{};
        DEProcessMessage(r, DE_ID_GET_SUBPLANE3_INFO, &info);
        // The carrier is the horizontal plane at the height of the centre: for a centre at z = 5
        // the coefficients are (0, 0, 1, -5), which is z - 5 = 0. The vertex has to be given at
        // the same height.
        sDEObject* ground = plane(0, 0, 1, -centre[2]);
        sMKPlane3* carrier = nullptr;
        DEProcessMessage(ground, DE_ID_GET_MK_HANDLE, &carrier);
        const int symbol[2] = {p, q};
        info.type = MK(mk, MKGetRegularPolygonOnPlaneByCenterAndPoint3)(
            symbol, carrier, kernelPoint(centre), kernelPoint(vertex), info.plane, info.subset);
        EXPECT_GT(info.type, 0);
        // Here the symbol is an input of the kernel call, so it is written into the record by
        // hand; the facet text and the comparison of similar regions depend on it.
        info.regularP = p;
        info.regularQ = q;
        EXPECT_EQ(DEProcessMessage(r, DE_ID_SET_SUBPLANE3_INFO, &info), 1);
        de::setDefined(r, true);
        return r;
    }
    DESubplane3Info regionInfo(sDEObject* r) {
        DESubplane3Info info{};
        DEProcessMessage(r, DE_ID_GET_SUBPLANE3_INFO, &info);
        return info;
    }
    std::string facet(sDEObject* o, const char16_t* name = u"type") {
        std::u16string text;
        de::appendTextFacet(o, name, text);
        return u8(text);
    }
    // Runs a measure on a temporary kernel real and returns the result as a double, with the
    // measure's own answer stored through the optional pointer. When the measure refuses and
    // leaves the real alone, the value returned is that of a newly created real.
    double real(const std::function<int(sMKReal*)>& measure, int* answer = nullptr) {
        sMKReal* r = MK(mk, MKCreateReal)();
        const int s = measure(r);
        if (answer != nullptr) *answer = s;
        double v = NAN;
        MK(mk, MKGetRealDoubleValue)(r, &v);
        MK(mk, MKDestroyReal)(r);
        return v;
    }

    // A sphere of the centre and radius, as a sphere construction types it.
    sDEObject* sphere(const Place& c, double radius) {
        sDEObject* s = make(DE_ID_QUADRIC3);
        DEQuadric3Info info{};
        DEProcessMessage(s, DE_ID_GET_QUADRIC3_INFO, &info);
        sMKReal* r = MK(mk, MKCreateReal)();
        MK(mk, MKSetRealDoubleValue)(radius, r);
        // The kernel's answer is only checked for success here. Unlike the regions, the type is
        // set by hand below: 4 is the value whose facet reads sphere3.
        EXPECT_GT(MK(mk, MKGetSphereByCenterAndRadius3)(kernelPoint(c), r, info.quadric), 0);
        MK(mk, MKDestroyReal)(r);
        info.type = 4;
        DEProcessMessage(s, DE_ID_SET_QUADRIC3_INFO, &info);
        de::setDefined(s, true);
        return s;
    }
    int quadricType(sDEObject* q) {
        DEQuadric3Info info{};
        DEProcessMessage(q, DE_ID_GET_QUADRIC3_INFO, &info);
        return info.type;
    }

    // A polyhedron of a reference symbol, or a tetrahedron.
    sDEObject* reference(int symbol) {
        // The type field is left as the fresh object gave it; the name of the solid comes from
        // referenceSymbol. Symbol 2, for example, gives the facet cube_rnet3.
        sDEObject* n = make(DE_ID_POLYNET3);
        DEPolynet3Info info{};
        DEProcessMessage(n, DE_ID_GET_POLYNET3_INFO, &info);
        EXPECT_GE(MK(mk, MKGetReferencePolyhedron3)(&symbol, info.net), 1);
        info.referenceSymbol = symbol;
        DEProcessMessage(n, DE_ID_SET_POLYNET3_INFO, &info);
        de::setDefined(n, true);
        return n;
    }
    sDEObject* tetrahedron(const Place& a, const Place& b, const Place& c, const Place& d) {
        sDEObject* n = make(DE_ID_POLYNET3);
        DEPolynet3Info info{};
        DEProcessMessage(n, DE_ID_GET_POLYNET3_INFO, &info);
        EXPECT_GT(MK(mk, MKGetTetrahedronByFourPoints3)(kernelPoint(a), kernelPoint(b), kernelPoint(c),
                                                        kernelPoint(d), info.net),
                  0);
        // Type 2 is the one whose facet reads tetra_polynet3; the kernel's return value is only
        // tested for success.
        info.type = 2;
        DEProcessMessage(n, DE_ID_SET_POLYNET3_INFO, &info);
        de::setDefined(n, true);
        return n;
    }

    // Owned handles: each one made by kernelPoint is destroyed once, in TearDown.
    std::vector<sMKPoint3*> points;
};

// ---- Regions ----

TEST_F(SurfaceKinds, AFreshRegionIsTheWholeGeneralRegionWithoutMeasures) {
    sDEObject* r = make(DE_ID_SUBPLANE3);
    EXPECT_EQ(regionInfo(r).type, DE_SUBPLANE3_GENERAL);
    EXPECT_EQ(facet(r), "subplane3");
    // A null target asks only whether the measure is offered, so nothing is written; a region
    // without bounds refuses all four.
    for (int query : {DE_ID_QUERY_GET_BARYCENTER, DE_ID_QUERY_AREA3_TARGET, DE_ID_QUERY_LENGTH3_TARGET,
                      DE_ID_QUERY_DEFINE_DILATION_FACTOR})
        EXPECT_EQ(DEProcessMessage(r, query, nullptr), 0) << query;
    EXPECT_EQ(DEProcessMessage(r, DE_ID_GET_BARYCENTER, point(0, 0, 0)), 0);
    // As long as no allowed subtypes have been set, the region accepts neither another fresh
    // region nor a triangle.
    for (sDEObject* other : {make(DE_ID_SUBPLANE3), polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})}) {
        DECheckSubtypeInfo cs{other};
        EXPECT_EQ(DEProcessMessage(r, DE_ID_CHECK_SUBTYPE, &cs), 0);
    }
    EXPECT_EQ(parseValue(r, u"triangle general", DE_ID_ALLOWED_SUBTYPES), 1);
    DECheckSubtypeInfo triangle{polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})};
    EXPECT_EQ(DEProcessMessage(r, DE_ID_CHECK_SUBTYPE, &triangle), 1);
    DESubplane3Info outOfRange{};
    // The object accepted just above is given a type that is neither triangle nor general, and the
    // same check now has to refuse it. The check therefore reads the type at the time of asking
    // and copes with a value such as 33.
    outOfRange.type = 33;
    DEProcessMessage(triangle.object, DE_ID_SET_SUBPLANE3_INFO, &outOfRange);
    EXPECT_EQ(DEProcessMessage(r, DE_ID_CHECK_SUBTYPE, &triangle), 0);
    EXPECT_EQ(savedValue(polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})), "<none>");
}

// A recomputation reads the whole record of its region: it lies in one
// cache line of the object's data, and reading it out fills the caller's
// record and nothing past it.
TEST_F(SurfaceKinds, ARegionsRecordLiesInOneLineAndIsReadOutWhole) {
    sDEObject* r = polygon({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}});
    struct Guarded {
        DESubplane3Info info;
        unsigned char after[32];
    } out;
    // Fills the record and the bytes behind it with a pattern. Fields that were not written would
    // still show it, so the zeros expected in regularP and regularQ prove a write, and the
    // untouched tail proves that nothing ran past the record.
    std::memset(&out, 0xA5, sizeof out);
    ASSERT_EQ(DEProcessMessage(r, DE_ID_GET_SUBPLANE3_INFO, &out.info), 1);

    // The record starts with its plane's handle: found in the class's data.
    const auto* data = static_cast<const unsigned char*>(DEGetRep(r, DE_ID_SUBPLANE3));
    ASSERT_NE(data, nullptr);
    std::uintptr_t at = 0;
    // Tries each pointer-sized place in the first 64 bytes of the data and stops at the first that
    // holds the plane's handle. The bytes are copied out with memcpy, which avoids reading them
    // through a pointer of another type.
    for (int offset = 0; offset < 64 && at == 0; offset += 8) {
        sMKPlane3* handle = nullptr;
        std::memcpy(&handle, data + offset, sizeof handle);
        if (handle == out.info.plane) at = reinterpret_cast<std::uintptr_t>(data + offset);
    }
    ASSERT_NE(at, 0u);
    // The offset in the line plus the size must not pass 64. A record of 32 bytes, say, may start
    // at 32 (32 + 32 = 64) but not at 40, which would end at 72.
    EXPECT_LE(at % 64 + sizeof(DESubplane3Info), 64u) << "record at " << at % 64 << " in its line";
    EXPECT_EQ(out.info.type, DE_SUBPLANE3_TRIANGLE);
    EXPECT_NE(out.info.plane, nullptr);
    EXPECT_NE(out.info.subset, nullptr);
    EXPECT_EQ(out.info.regularP, 0);
    EXPECT_EQ(out.info.regularQ, 0);
    for (unsigned char byte : out.after) EXPECT_EQ(byte, 0xA5);
}

// The centre (1, 2) and vertex (2, 2) give a circumradius of 1. A regular hexagon's side equals
// its circumradius, so the perimeter is 6 and the area is 1.5 times the square root of 3.
TEST_F(SurfaceKinds, ARegularHexagonNamesItsSymbolAndMeasuresAgainstItsKin) {
    sDEObject* hexagon = regular(6, 1, {1, 2, 0}, {2, 2, 0});
    EXPECT_EQ(regionInfo(hexagon).type, DE_SUBPLANE3_CONVEX_POLYGON);
    EXPECT_EQ(facet(hexagon), "6/1_rgon3");
    sDEObject* centre = point(9, 9, 9);
    EXPECT_EQ(DEProcessMessage(hexagon, DE_ID_GET_BARYCENTER, centre), 1);
    EXPECT_TRUE(near(affine(centre), {1, 2, 0}));
    int answer = 0;
    // Same symbol, but with circumradius 2 and in another plane and position. The factor is the
    // receiver's size over the other's, 1 / 2 = 0.5, and does not depend on where the two lie.
    sDEObject* twice = regular(6, 1, {0, 0, 5}, {0, 2, 5});
    const double factor = real(
        [&](sMKReal* f) {
            DEGetDilationFactorInfo gdf{nullptr, twice, f};
            return DEProcessMessage(hexagon, DE_ID_GET_DILATION_FACTOR, &gdf);
        },
        &answer);
    EXPECT_EQ(answer, 1);
    EXPECT_NEAR(factor, 0.5, 1e-12);
    // A square has the symbol 4/1 instead of 6/1, so there is no factor between the two and the
    // answer is 0. The number returned by real is of no interest here and is dropped.
    real(
        [&](sMKReal* f) {
            DEGetDilationFactorInfo gdf{nullptr, regular(4, 1, {0, 0, 0}, {1, 0, 0}), f};
            return DEProcessMessage(hexagon, DE_ID_GET_DILATION_FACTOR, &gdf);
        },
        &answer);
    EXPECT_EQ(answer, 0);
    std::u16string name;
    sDEOutStream out{&de::appendTextCallback, &name};
    EXPECT_EQ(DEProcessMessage(hexagon, DE_ID_QUERY_LENGTH3_TARGET, &out), 1);
    EXPECT_EQ(name, u"perimeter");
    EXPECT_NEAR(real([&](sMKReal* l) {
                    DEComputeLength3Info acl{l};
                    return DEProcessMessage(hexagon, DE_ID_COMPUTE_LENGTH3, &acl);
                }),
                6.0, 1e-9);
    EXPECT_NEAR(real([&](sMKReal* a) {
                    DEComputeArea3Info aca{0, a};
                    return DEProcessMessage(hexagon, DE_ID_COMPUTE_AREA3, &aca);
                }),
                1.5 * std::sqrt(3.0), 1e-9);

    // The symbol alone changes the facet; large symbols are written whole.
    DESubplane3Info info = regionInfo(hexagon);
    info.regularP = 5;
    info.regularQ = 2;
    DEProcessMessage(hexagon, DE_ID_SET_SUBPLANE3_INFO, &info);
    EXPECT_EQ(facet(hexagon), "5/2_rgon3");
    // The extreme values of int give the longest numbers the facet can have to write: ten digits,
    // and ten digits with a minus sign.
    info.regularP = INT_MAX;
    info.regularQ = INT_MIN;
    DEProcessMessage(hexagon, DE_ID_SET_SUBPLANE3_INFO, &info);
    EXPECT_EQ(facet(hexagon), "2147483647/-2147483648_rgon3");

    // A copy is the same region with the same symbol.
    sDEObject* copy = make(DE_ID_SUBPLANE3);
    // Copies from twice and not from hexagon, whose symbol has just been overwritten.
    EXPECT_GE(DEProcessMessage(copy, DE_ID_COPY_VALUE, twice), 0);
    EXPECT_EQ(regionInfo(copy).regularP, 6);
    EXPECT_EQ(regionInfo(copy).regularQ, 1);
    EXPECT_EQ(facet(copy), "6/1_rgon3");
}

// Polygons near the origin are drawn whole, the others clipped: sectors and
// polygons by the curve clip, half-planes by the surface clip.
TEST_F(SurfaceKinds, RegionsAreDrawnWholeNearTheOriginAndClippedElsewhere) {
    sMKTransfo3* wide = MK(mk, MKCreateTransfo3)();
    // Scales by 0.1, so a coordinate of 10 is brought to 1. It is set as the surface clip alone,
    // which makes the two clips tell themselves apart by how far a region is drawn.
    const double tenth[16] = {0.1, 0, 0, 0, 0, 0.1, 0, 0, 0, 0, 0.1, 0, 0, 0, 0, 1};
    MK(mk, MKSetTransfoDoubleMatrix3)(tenth, wide);
    // Draws the region on a fresh recorder and returns the largest absolute affine coordinate
    // among its triangle points. The result is 0 when no triangle was drawn, which is how a region
    // clipped away shows.
    const auto largest = [&](sDEObject* region) {
        RecordingDevice recorder;
        DEGraphicDevice dev = device(recorder);
        dev.surfaceClippingTransfo = wide;
        EXPECT_EQ(DEProcessMessage(region, DE_ID_RENDER_GRAPHIC3, &dev), 0);
        double extent = 0;
        for (const auto& p : pointsOfKind(recorder, MK_PRIMITIVE_TRIANGLES))
            for (int i = 0; i < 3; ++i) extent = std::max(extent, std::fabs(p[i] / p[3]));
        return extent;
    };
    // Within 60 of the origin, outside the view box: whole.
    EXPECT_NEAR(largest(polygon({{5, 5, 0}, {6, 5, 0}, {5, 6, 0}})), 6.0, 1e-9);
    // Reaching 60: clipped away.
    EXPECT_EQ(largest(polygon({{59, 0, 0}, {61, 0, 0}, {60, 1, 0}})), 0.0);
    // A half-plane by the surface clip, a sector by the curve clip.
    sDEObject* half = make(DE_ID_SUBPLANE3);
    DESubplane3Info info = regionInfo(half);
    sDEObject* axis = line({0, 0, 0}, {1, 0, 0});
    sMKLine3* l = nullptr;
    DEProcessMessage(axis, DE_ID_GET_MK_HANDLE, &l);
    info.type = MK(mk, MKGetHalfPlaneByLineAndPoint3)(l, kernelPoint({0, 1, 0}), info.plane, info.subset);
    ASSERT_EQ(info.type, DE_SUBPLANE3_HALF_PLANE);
    DEProcessMessage(half, DE_ID_SET_SUBPLANE3_INFO, &info);
    de::setDefined(half, true);
    // The surface clip was widened tenfold, so the half-plane reaches 10.
    EXPECT_NEAR(largest(half), 10.0, 1e-6);
    sDEObject* sector = make(DE_ID_SUBPLANE3);
    // The record is read again for the sector. Keeping the one from the half-plane would make the
    // kernel write the sector into the half-plane's handles.
    info = regionInfo(sector);
    info.type = MK(mk, MKGetSectorByThreePoints3)(kernelPoint({0, 0, 0}), kernelPoint({1, 0, 0}),
                                                  kernelPoint({0, 1, 0}), info.plane, info.subset);
    ASSERT_EQ(info.type, DE_SUBPLANE3_SECTOR);
    DEProcessMessage(sector, DE_ID_SET_SUBPLANE3_INFO, &info);
    de::setDefined(sector, true);
    // The curve clip was not widened, so the sector stops at 1 although the surface clip would let
    // it reach 10.
    EXPECT_NEAR(largest(sector), 1.0, 1e-6);
    MK(mk, MKDestroyTransfo3)(wide);
}

// ---- Quadrics ----

TEST_F(SurfaceKinds, AFreshQuadricIsUntypedAndNeverTraced) {
    sDEObject* q = make(DE_ID_QUADRIC3);
    EXPECT_EQ(quadricType(q), 0);
    EXPECT_EQ(facet(q), "quadric3");
    std::u16string name;
    sDEOutStream out{&de::appendTextCallback, &name};
    EXPECT_EQ(DEProcessMessage(q, DE_ID_GET_COORDINATES_FACET, &out), 0);
    EXPECT_EQ(DEProcessMessage(q, DE_ID_QUERY_AREA3_TARGET, nullptr), 0);
    EXPECT_EQ(DEProcessMessage(q, DE_ID_QUERY_TRACE3_SOURCE, nullptr), 0);
    // A sphere made by a relation is no trace source either.
    sDEObject* s = sphere({1, 2, 3}, 2);
    sDEObject* source = sphere({0, 0, 0}, 1);
    sDEObject* r = make(DE_ID_OBJECT_COPY_OF_OBJECT);
    DESetAttribute(r, DE_ID_OUT_OBJECT, 1, &s);
    DESetAttribute(r, DE_ID_IN_OBJECT, 1, &source);
    // Links the relation to its output and input, which is what gives s a controlling relation.
    // The assertion that follows makes sure the trace query is asked of a sphere in that state.
    DEProcessMessage(r, DE_ID_CREATE_LINKS, nullptr);
    ASSERT_NE(DEGetControllingRelation(s), nullptr);
    EXPECT_EQ(DEProcessMessage(s, DE_ID_QUERY_TRACE3_SOURCE, nullptr), 0);
    // The earlier call on the untyped quadric answered 0 and name is still empty, so the text
    // compared next comes from this call alone.
    EXPECT_EQ(DEProcessMessage(s, DE_ID_GET_COORDINATES_FACET, &out), 1);
    EXPECT_EQ(name, u"eqn");
    EXPECT_EQ(savedValue(s), "<none>");
}

TEST_F(SurfaceKinds, ASphereWritesItsEquation) {
    sDEObject* s = sphere({1, 2, 3}, 2);
    EXPECT_EQ(facet(s), "sphere3");
    DEGetTextFacetInfo gtf{};
    std::u16string text;
    sDEOutStream out{&de::appendTextCallback, &text};
    gtf.facet = u"eqn";
    gtf.out = &out;
    gtf.precision = 4;
    gtf.allowApproximation = true;
    EXPECT_EQ(DEProcessMessage(s, DE_ID_GET_TEXT_FACET, &gtf), 1);
    EXPECT_EQ(u8(text), "<rxmex>(x-1)^2+(y-2)^2+(z-3)^2 = 2^2</rxmex>");

    // Puts a string object with this id into the figure. An undefined sphere then writes that
    // string's value in place of an equation.
    const std::string xml = "<string><id>undef_sphere_eqn_string</id><value>no sphere</value></string>";
    sDETreeRep* tree = DEParseTreeRepFromString(xml.data(), static_cast<int>(xml.size()));
    ASSERT_NE(DEParseObject(tree, figure, nullptr), nullptr);
    DEDestroyTreeRep(tree);
    de::setDefined(s, false);
    // The callback appends, so the text has to be emptied before each new request.
    text.clear();
    EXPECT_EQ(DEProcessMessage(s, DE_ID_GET_TEXT_FACET, &gtf), 1);
    EXPECT_EQ(u8(text), "no sphere");
    // Other types have no equation.
    text.clear();
    EXPECT_EQ(DEProcessMessage(make(DE_ID_QUADRIC3), DE_ID_GET_TEXT_FACET, &gtf), 0);
}

// Inversions and images type spheres by the kernel's reading: a sphere, or
// a plane when the sphere passes through the centre (or is sent through
// infinity); the plane keeps its equation and counts as no sphere.
TEST_F(SurfaceKinds, ImagesOfSpheresAreSpheresOrPlanes) {
    sMKReal* power = MK(mk, MKCreateReal)();
    MK(mk, MKSetRealDoubleValue)(1.0, power);
    sMKPoint3* origin = kernelPoint({0, 0, 0});
    // Returns the image even when the message fails, since the answer is only expected; the source
    // is left as it was and the result lands in a new quadric.
    const auto invert = [&](sDEObject* source) {
        sDEObject* image = make(DE_ID_QUADRIC3);
        DEApplyInversion3Info ai{power, origin, image};
        EXPECT_EQ(DEProcessMessage(source, DE_ID_APPLY_INVERSION3, &ai), 1);
        return image;
    };
    // The origin lies outside this sphere. With power 1 the points at x = 2 and x = 4 go to 1/2
    // and 1/4, so the image is again a sphere.
    EXPECT_EQ(quadricType(invert(sphere({3, 0, 0}, 1))), 4);
    // This sphere passes through the origin, the centre of inversion, which goes to infinity. Its
    // opposite point x = 2 goes to 1/2, so the image is the plane x = 1/2.
    sDEObject* flat = invert(sphere({1, 0, 0}, 1));
    EXPECT_EQ(quadricType(flat), 6);
    de::setDefined(flat, true);
    EXPECT_EQ(facet(flat), "one_plane_quadric3");
    EXPECT_EQ(DEProcessMessage(flat, DE_ID_QUERY_INVERSION3_TARGET, nullptr), 0);
    EXPECT_EQ(DEProcessMessage(flat, DE_ID_QUERY_DEFINE_DILATION_FACTOR, nullptr), 0);
    std::u16string text;
    de::appendTextFacet(flat, u"eqn", text);
    // The equation of a plane is linear: it has to mention x and must not contain a square.
    EXPECT_NE(u8(text).find("x"), std::string::npos) << u8(text);
    EXPECT_EQ(u8(text).find("^2"), std::string::npos) << u8(text);
    // Planes through the centre and away from it.
    EXPECT_EQ(quadricType(invert(plane(1, 0, 0, -2))), 4);
    // A plane through the centre of inversion is mapped onto itself, so the quadric is typed as a
    // plane, while the plane x = 2 above becomes a sphere through the origin.
    EXPECT_EQ(quadricType(invert(plane(1, 0, 0, 0))), 6);
    // Only spheres invert.
    DEApplyInversion3Info none{power, origin, make(DE_ID_QUADRIC3)};
    EXPECT_EQ(DEProcessMessage(make(DE_ID_QUADRIC3), DE_ID_APPLY_INVERSION3, &none), 0);
    MK(mk, MKDestroyReal)(power);

    // A translation keeps a sphere a sphere.
    sMKTransfo3* move = MK(mk, MKCreateTransfo3)();
    // The translation stands in the last row of the matrix, here (1, 1, 1), because points are
    // multiplied as row vectors.
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1};
    MK(mk, MKSetTransfoDoubleMatrix3)(m, move);
    sDEObject* image = make(DE_ID_QUADRIC3);
    DEApplyTransfo3Info at{move, image};
    EXPECT_EQ(DEProcessMessage(sphere({0, 0, 0}, 1), DE_ID_APPLY_TRANSFO3, &at), 1);
    EXPECT_EQ(quadricType(image), 4);
    MK(mk, MKDestroyTransfo3)(move);
}

// A cone carries an axis, an apex and a base plane beside its surface. All of them have to be
// filled in before the move and must have moved along with it afterwards.
TEST_F(SurfaceKinds, AConeMovesWithItsAxisApexAndBasePlane) {
    // The cone over the unit circle of z = 0 with its apex at (0, 0, 2).
    sDEObject* cone = make(DE_ID_QUADRIC3);
    DEQuadric3Info info{};
    DEProcessMessage(cone, DE_ID_GET_QUADRIC3_INFO, &info);
    sMKConic3* base = MK(mk, MKCreateConic3)();
    ASSERT_GT(MK(mk, MKGetCircleByThreePoints3)(kernelPoint({1, 0, 0}), kernelPoint({0, 1, 0}),
                                                kernelPoint({-1, 0, 0}), base),
              0);
    ASSERT_GT(MK(mk, MKGetConeByConicAndPoint3)(base, kernelPoint({0, 0, 2}), info.quadric), 0);
    MK(mk, MKDestroyConic3)(base);
    // Writes both the carrying line and the bounded part of it, from the base centre to the apex,
    // into the cone's own handles.
    MK(mk, MKGetSegmentByTwoPoints3)(kernelPoint({0, 0, 0}), kernelPoint({0, 0, 2}), info.axis, info.subset);
    // The coordinates are copied into the cone's own handle. Storing the temporary point in the
    // record instead would leave the cone with a handle that TearDown destroys.
    MK(mk, MKCopyPoint3)(kernelPoint({0, 0, 2}), info.vertex);
    sMKPlane3* ground = nullptr;
    DEProcessMessage(plane(0, 0, 1, 0), DE_ID_GET_MK_HANDLE, &ground);
    MK(mk, MKCopyPlane3)(ground, info.plane);
    info.type = 1;
    DEProcessMessage(cone, DE_ID_SET_QUADRIC3_INFO, &info);
    de::setDefined(cone, true);
    EXPECT_EQ(facet(cone), "cone3");

    sMKTransfo3* move = MK(mk, MKCreateTransfo3)();
    // Moves by (3, 0, 0), so the apex goes from (0, 0, 2) to (3, 0, 2) and the base plane z = 0 is
    // mapped onto itself.
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
    MK(mk, MKSetTransfoDoubleMatrix3)(m, move);
    sDEObject* image = make(DE_ID_QUADRIC3);
    DEApplyTransfo3Info at{move, image};
    EXPECT_EQ(DEProcessMessage(cone, DE_ID_APPLY_TRANSFO3, &at), 1);
    MK(mk, MKDestroyTransfo3)(move);
    DEQuadric3Info moved{};
    DEProcessMessage(image, DE_ID_GET_QUADRIC3_INFO, &moved);
    EXPECT_EQ(moved.type, 1);
    double apex[4];
    MK(mk, MKGetPointDoubleCoordinates3)(moved.vertex, apex);
    EXPECT_TRUE(near({apex[0] / apex[3], apex[1] / apex[3], apex[2] / apex[3]}, {3, 0, 2}));
    // The point (3, 0, -5) lies far below the base, so this tests the whole line x = 3, y = 0 and
    // not just the segment between base and apex.
    EXPECT_EQ(MK(mk, MKIsPointOnLine3)(kernelPoint({3, 0, -5}), moved.axis), 1);
    EXPECT_EQ(MK(mk, MKIsPointOnPlane3)(kernelPoint({7, -2, 0}), moved.plane), 1);
    // The counterpart of the line above: a point one unit higher has to be off the plane, so a
    // test that accepts everything would not pass.
    EXPECT_EQ(MK(mk, MKIsPointOnPlane3)(kernelPoint({7, -2, 1}), moved.plane), 0);
}

TEST_F(SurfaceKinds, QuadricsMeasureAsBoundedSurfaces) {
    // Both kinds are given the same axis segment from z = 0 to z = 3 and the radius 1, set by the
    // point (1, 0, 1). Only the bounded kind hands the subset to the kernel; the types are 3 for
    // bounded and 2 for infinite.
    const auto cylinder = [&](bool bounded) {
        sDEObject* c = make(DE_ID_QUADRIC3);
        DEQuadric3Info info{};
        DEProcessMessage(c, DE_ID_GET_QUADRIC3_INFO, &info);
        MK(mk, MKGetSegmentByTwoPoints3)
        (kernelPoint({0, 0, 0}), kernelPoint({0, 0, 3}), info.axis, info.subset);
        const int made =
            bounded ? MK(mk, MKGetCylinderBySegmentAndPoint3)(info.axis, info.subset, kernelPoint({1, 0, 1}),
                                                              info.quadric)
                    : MK(mk, MKGetCylinderByAxisAndPoint3)(info.axis, kernelPoint({1, 0, 1}), info.quadric);
        EXPECT_GT(made, 0);
        info.type = bounded ? 3 : 2;
        DEProcessMessage(c, DE_ID_SET_QUADRIC3_INFO, &info);
        de::setDefined(c, true);
        return c;
    };
    sDEObject* infinite = cylinder(false);
    sDEObject* bounded = cylinder(true);
    // The infinite cylinder has to refuse both measures although its record holds a segment too.
    for (int query : {DE_ID_QUERY_AREA3_TARGET, DE_ID_QUERY_VOLUME3_TARGET}) {
        EXPECT_EQ(DEProcessMessage(infinite, query, nullptr), 0);
        EXPECT_EQ(DEProcessMessage(bounded, query, nullptr), 1);
    }
    int answer = 0;
    // Volume of radius 1 and height 3: pi times 1 squared times 3.
    EXPECT_NEAR(real(
                    [&](sMKReal* v) {
                        DEComputeVolume3Info acv{0, v};
                        return DEProcessMessage(bounded, DE_ID_COMPUTE_VOLUME3, &acv);
                    },
                    &answer),
                3 * M_PI, 1e-9);
    EXPECT_EQ(answer, 1);
    std::u16string name;
    sDEOutStream out{&de::appendTextCallback, &name};
    EXPECT_EQ(DEProcessMessage(bounded, DE_ID_QUERY_AREA3_TARGET, &out), 1);
    EXPECT_EQ(name, u"surface_area");

    // A copy takes the kernel values, not the type.
    sDEObject* s = sphere({0, 0, 0}, 3);
    // A fresh quadric stays at type 0 after taking over a sphere's value, while one already typed
    // 4 keeps its 4. Code that needs the type has to set it apart from the copy.
    sDEObject* fresh = make(DE_ID_QUADRIC3);
    EXPECT_GE(DEProcessMessage(fresh, DE_ID_COPY_VALUE, s), 0);
    EXPECT_EQ(quadricType(fresh), 0);
    EXPECT_TRUE(de::isDefined(fresh));
    sDEObject* typed = sphere({5, 5, 5}, 1);
    EXPECT_GE(DEProcessMessage(typed, DE_ID_COPY_VALUE, s), 0);
    EXPECT_EQ(quadricType(typed), 4);

    // Radius 3 against radius 1; the centre of a sphere.
    EXPECT_NEAR(real(
                    [&](sMKReal* f) {
                        DEGetDilationFactorInfo gdf{nullptr, sphere({1, 1, 1}, 1), f};
                        return DEProcessMessage(s, DE_ID_GET_DILATION_FACTOR, &gdf);
                    },
                    &answer),
                3.0, 1e-12);
    EXPECT_EQ(answer, 1);
    // Starts at (9, 9, 9), so a message that answers 1 without writing the centre would be
    // noticed.
    sDEObject* centre = point(9, 9, 9);
    EXPECT_EQ(DEProcessMessage(sphere({1, 2, 3}, 1), DE_ID_GET_BARYCENTER, centre), 1);
    EXPECT_TRUE(near(affine(centre), {1, 2, 3}));
    EXPECT_EQ(DEProcessMessage(s, DE_ID_QUERY_GET_BARYCENTER, nullptr), 1);
}

// For a sphere of radius 2 about the origin and the plane x = 4, the pole lies on the x axis at
// the squared radius over the distance, 4 / 4 = 1. The links are created before the relation is
// operated.
TEST_F(SurfaceKinds, ThePolarPointConstructionTakesASphere) {
    sDEObject* ball = sphere({0, 0, 0}, 2);
    sDEObject* side = plane(1, 0, 0, -4);
    sDEObject* pole = make(DE_ID_POINT3);
    sDEObject* relation = make(DE_ID_POLAR_POINT_BY_PLANE_AND_QUADRIC3);
    DESetAttribute(relation, DE_ID_IN_PLANE, 1, &side);
    DESetAttribute(relation, DE_ID_IN_QUADRIC, 1, &ball);
    DESetAttribute(relation, DE_ID_OUT_POINT, 1, &pole);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    ASSERT_TRUE(de::isDefined(pole));
    EXPECT_TRUE(near(affine(pole), {1, 0, 0}));
}

// ---- Polyhedra ----

TEST_F(SurfaceKinds, APolyhedronNamesHowItWasMadeAndMeasuresUnlessFolded) {
    EXPECT_EQ(facet(reference(2)), "cube_rnet3");
    sDEObject* n = tetrahedron({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    // Indexed by type. Types 0, 5 and 7 all read as the general name, so the entries repeat and
    // their order must be kept.
    const char* const names[] = {"polynet3",        "empty_polynet3", "tetra_polynet3",  "xyzbox_polynet3",
                                 "convex_polynet3", "polynet3",       "folded_polynet3", "polynet3"};
    for (int type = 0; type <= 7; ++type) {
        DEPolynet3Info info{};
        info.type = type;
        DEProcessMessage(n, DE_ID_SET_POLYNET3_INFO, &info);
        EXPECT_EQ(facet(n), names[type]) << type;
        // Type 6, the folded one, is the only type in the loop that refuses area and volume.
        const int measured = type == 6 ? 0 : 1;
        EXPECT_EQ(DEProcessMessage(n, DE_ID_QUERY_AREA3_TARGET, nullptr), measured);
        EXPECT_EQ(DEProcessMessage(n, DE_ID_QUERY_VOLUME3_TARGET, nullptr), measured);
    }
    EXPECT_EQ(DEProcessMessage(n, DE_ID_GET_MK_HANDLE, &n), -1);
}

TEST_F(SurfaceKinds, ANetTextIsAFixedPointOfSaveAndReload) {
    // Reference solids, and shaped faces placed at awkward corners, turned
    // by quaternions of no unit length and hinged at odd angles.
    sDEObject* placed = make(DE_ID_POLYNET3);
    // Three faces of different shapes are joined by two hinges. The quaternions, such as (1, 2, 3,
    // 4), are not of unit length, so any normalising done on reading must settle at once for the
    // second text to equal the first.
    ASSERT_EQ(parseValue(placed, u"(F(T(3,4,5),X(2,3,4),Q(1,2,3,4)),F(B(1,2),X(0.1,0.2,0.3),Q(0.3,-0.1,0.7,0.2)),"
                                 u"F(R(5,0.7),X(1e-9,1e9,-2.3333333333333335),Q(-3,1e-3,2,9),D0.1),"
                                 u"L(0,0,1,1,123.456),L(1,3,2,4,-7.7))"),
              1);
    for (sDEObject* n : {reference(2), reference(5), placed}) {
        const std::string first = savedValue(n);
        // Without this check a polyhedron that saves nothing could pass the comparison below by
        // saving nothing twice.
        ASSERT_NE(first, "<none>");
        sDEObject* copy = make(DE_ID_POLYNET3);
        EXPECT_EQ(parseValue(copy, u16(first)), 1);
        EXPECT_TRUE(de::isDefined(copy));
        EXPECT_EQ(savedValue(copy), first);
        // The name is not part of the text: a cube read back from its own text answers with the
        // general name, not cube_rnet3.
        EXPECT_EQ(facet(copy), "polynet3");
    }
    // The faces of a hull have no shape in the text and do not read back:
    // the polyhedron stays undefined until its construction recomputes it,
    // and the element is read all the same (not read again as an attribute).
    sDEObject* hull = make(DE_ID_POLYNET3);
    EXPECT_EQ(parseValue(hull, u16(savedValue(tetrahedron({2, 3, 4}, {0.1, 0.2, 0.3}, {1e-9, 1e9, -7.0 / 3},
                                                           {0, 0, 0})))),
              1);
    EXPECT_FALSE(de::isDefined(hull));
    // A text the kernel does not read leaves the polyhedron undefined.
    sDEObject* bad = make(DE_ID_POLYNET3);
    // Observed before the parse, because one notification is expected even from a text that leaves
    // the polyhedron undefined.
    observe(bad);
    EXPECT_EQ(parseValue(bad, u"{not a net"), 1);
    EXPECT_FALSE(de::isDefined(bad));
    EXPECT_EQ(g3test::notifications(), 1);
}

// The vertices (0,0,0), (4,0,0), (0,4,0) and (0,0,4) have a mean of 4 / 4 = 1 in each coordinate.
// A fresh polyhedron answers -1 to the same message.
TEST_F(SurfaceKinds, APolyhedronsCentreAndFactorComeFromItsDistinctVertices) {
    sDEObject* n = tetrahedron({0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4});
    sDEObject* centre = point(9, 9, 9);
    EXPECT_EQ(DEProcessMessage(n, DE_ID_GET_BARYCENTER, centre), 1);
    EXPECT_TRUE(near(affine(centre), {1, 1, 1}));
    EXPECT_EQ(DEProcessMessage(make(DE_ID_POLYNET3), DE_ID_GET_BARYCENTER, centre), -1);
    int answer = 0;
    sDEObject* cube = reference(2);
    // Two different reference solids have no factor. The expected value is read from a real that
    // no measure has touched, so this also shows that the refusing call wrote nothing into its
    // target.
    EXPECT_EQ(real(
                  [&](sMKReal* f) {
                      DEGetDilationFactorInfo gdf{nullptr, reference(3), f};
                      return DEProcessMessage(cube, DE_ID_GET_DILATION_FACTOR, &gdf);
                  },
                  &answer),
              real([](sMKReal*) { return 0; }));
    EXPECT_EQ(answer, 0);
    EXPECT_NEAR(real(
                    [&](sMKReal* f) {
                        DEGetDilationFactorInfo gdf{nullptr, reference(2), f};
                        return DEProcessMessage(cube, DE_ID_GET_DILATION_FACTOR, &gdf);
                    },
                    &answer),
                1.0, 1e-12);
    EXPECT_EQ(answer, 1);
    // A copy is the same polyhedron.
    sDEObject* copy = make(DE_ID_POLYNET3);
    // In contrast to a quadric's copy, this one carries over the reference symbol, so the name is
    // cube_rnet3 and the saved texts agree.
    EXPECT_GE(DEProcessMessage(copy, DE_ID_COPY_VALUE, cube), 0);
    EXPECT_TRUE(de::isDefined(copy));
    EXPECT_EQ(facet(copy), "cube_rnet3");
    EXPECT_EQ(savedValue(copy), savedValue(cube));
    DEPolynet3Info info{};
    EXPECT_TRUE(de::getPolynet3Info(&info, copy));
    // The helper refuses a fresh polyhedron that has not been given a value.
    EXPECT_FALSE(de::getPolynet3Info(&info, make(DE_ID_POLYNET3)));
    de::NetFoldingInfo folding{};
    EXPECT_FALSE(de::getNetFoldingInfo(copy, &folding));
}

TEST_F(SurfaceKinds, APolyhedronDrawsItsWholeNet) {
    RecordingDevice recorder;
    DEGraphicDevice dev = device(recorder);
    EXPECT_EQ(DEProcessMessage(tetrahedron({5, 5, 5}, {6, 5, 5}, {5, 6, 5}, {5, 5, 6}), DE_ID_RENDER_GRAPHIC3,
                               &dev),
              0);
    EXPECT_TRUE(recorder.balanced());
    // A tetrahedron has four faces of three corners each, so drawing the whole net gives 4 * 3 =
    // 12 triangle points.
    EXPECT_EQ(pointsOfKind(recorder, MK_PRIMITIVE_TRIANGLES).size(), 12u);
}

// ---- Picks ----

TEST_F(SurfaceKinds, PicksOnRegionsMakeTheirPointsAndLines) {
    sDEObject* triangle = polygon({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    // A vertical line through (0.5, 0.5), which is inside the triangle because 0.5 + 0.5 is less
    // than 2; it meets the plane z = 0 at (0.5, 0.5, 0).
    sDEObject* through = line({0.5, 0.5, -1}, {0.5, 0.5, 1});
    EXPECT_EQ(pick(triangle, 8, through, triangle), 1);
    // In these picks slot 0 of entry.implicit holds the object made and slot 1 the relation that
    // makes it.
    EXPECT_EQ(DEGetClass(entry.implicit[1]), DE_ID_POINT_BY_LINE_AND_PLANE3);
    EXPECT_TRUE(near(affine(entry.implicit[0]), {0.5, 0.5, 0}));
    // Moved out of the triangle, the point is undefined.
    sDEObject* meet = entry.implicit[0];
    sDEObject* relation = entry.implicit[1];
    // Meets the plane z = 0 at (3, 3, 0), outside the triangle since 3 + 3 is more than 2. The
    // relation has to respect the region's bounds and not just its plane.
    sDEObject* outside = line({3, 3, -1}, {3, 3, 1});
    DESetAttribute(relation, DE_ID_IN_LINE, 1, &outside);
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    EXPECT_FALSE(de::isDefined(meet));
    // A conic crossing the region makes nothing from the region's side.
    sDEObject* ring = make(DE_ID_SUBCONIC3);
    ASSERT_EQ(parseValue(ring, u"(1,0,1,1)(0,1,1,1)(-1,0,1,1)"), 1);
    EXPECT_EQ(pick(triangle, 8, triangle, ring), 0);
    EXPECT_EQ(pick(triangle, 8, triangle, triangle), -1);

    // Kind 18 takes two surfaces: the triangle's plane z = 0 and the plane x = 1 give a line. With
    // a line as the second object, two lines below, it makes nothing.
    EXPECT_EQ(pick(triangle, 18, triangle, plane(1, 0, 0, -1)), 1);
    EXPECT_EQ(DEGetClass(entry.implicit[1]), DE_ID_LINE_BY_TWO_PLANES3);
    EXPECT_EQ(pick(triangle, 18, triangle, line({0, 0, 0}, {1, 0, 0})), 0);

    sDEObject* probe = line({0, 0, 0}, {1, 1, 0});
    sDEObject* cube = reference(2);
    sDEObject* ball = sphere({0, 0, 0}, 1);
    // Edges, vertices and sections under the ray (down the z axis through
    // the origin, a corner of the triangle) make their relations; where the
    // ray meets none the pick leaves nothing behind.
    const struct {
        sDEObject* receiver;
        int kind;
        int made;  // the relation's class, 0 for none
    } picks[] = {{triangle, 5, DE_ID_VERTEX_OF_SUBPLANE3},
                 {triangle, 9, DE_ID_POINT_BY_TWO_COPLANAR_LINES3},
                 {triangle, 10, 0},
                 {triangle, 13, DE_ID_EDGE_OF_SUBPLANE3},
                 {triangle, 15, DE_ID_LINE_OF_SUBLINE3},
                 {triangle, 17, DE_ID_FREE_POINT_ON_LINE3},
                 {cube, 5, 0},
                 {cube, 9, 0},
                 {cube, 10, 0},
                 {cube, 11, 0},
                 {cube, 13, 0},
                 {cube, 15, 0},
                 {cube, 17, 0},
                 {ball, 6, 0},
                 {ball, 8, 0},
                 {ball, 18, 0},
                 {ball, 19, 0}};
    for (const auto& row : picks) {
        // Taken before each pick, so that a pick answering 0 can be shown to have left no
        // half-made object in the figure.
        const int before = memberCount();
        EXPECT_EQ(pick(row.receiver, row.kind, row.receiver, probe), row.made != 0 ? 1 : 0) << row.kind;
        if (row.made != 0) {
            ASSERT_NE(entry.implicit[1], nullptr) << row.kind;
            EXPECT_EQ(DEGetClass(entry.implicit[1]), row.made) << row.kind;
            continue;
        }
        // After a pick that made nothing, every slot has to be null, including those filled by an
        // earlier row.
        for (sDEObject* slot : entry.implicit) EXPECT_EQ(slot, nullptr);
        EXPECT_EQ(memberCount(), before) << row.kind;
    }
    // A pick on the triangle's or the ball's surface makes a point on it.
    for (auto [receiver, relationClass] :
         {std::pair{triangle, DE_ID_FREE_POINT_ON_PLANE3}, std::pair{ball, DE_ID_FREE_POINT_ON_QUADRIC3}}) {
        // Kind 25 is expected to choose the relation by the receiver: a free point on a plane for
        // the triangle, a free point on a quadric for the ball.
        EXPECT_EQ(pick(receiver, 25, receiver, probe), 1) << relationClass;
        ASSERT_NE(entry.implicit[1], nullptr);
        EXPECT_EQ(DEGetClass(entry.implicit[1]), relationClass);
    }
    // A face of a polyhedron (22) and the plane of a region (23) or of a
    // face (24) are constructions of their own.
    const struct {
        sDEObject* receiver;
        int kind;
    } made[] = {{triangle, 23}, {cube, 22}, {cube, 24}};
    // Only success and a made object are checked here; which classes the cube's picks leave in the
    // slots is compared in the next loop.
    for (const auto& row : made) {
        EXPECT_EQ(pick(row.receiver, row.kind, row.receiver, probe), 1) << row.kind;
        EXPECT_NE(entry.implicit[0], nullptr) << row.kind;
    }
    // On the cube: the face (a region made by its relation), and the plane
    // of that face made through it.
    const struct {
        int kind;
        std::vector<int> classes;
    } onCube[] = {{22, {DE_ID_SUBPLANE3, DE_ID_FACE_OF_POLYNET3}},
                  {24, {DE_ID_PLANE3, DE_ID_PLANE_OF_SUBPLANE3, DE_ID_SUBPLANE3, DE_ID_FACE_OF_POLYNET3}}};
    for (const auto& row : onCube) {
        EXPECT_EQ(pick(cube, row.kind, cube, probe), 1) << row.kind;
        std::vector<int> classes;
        // Gathers the classes of the filled slots in slot order, so the comparison fixes the order
        // too: the result, its relation, and then whatever that relation was built on. For kind 24
        // this is the plane, its relation, the face, and the face's relation.
        for (sDEObject* slot : entry.implicit)
            if (slot != nullptr) classes.push_back(DEGetClass(slot));
        EXPECT_EQ(classes, row.classes) << row.kind;
    }
}

}  // namespace

}  // namespace surfacekinds_test
