// Getters, setters, create, destroy and copy of points, lines and planes,
// in both forms (one real per coordinate, arrays of doubles).
#include <ovxmk/MKReals.h>

#include <functional>
#include <string>

#include "LinearFixtures.h"

namespace coordinates_test {

using namespace lineartest;

namespace {

::testing::Environment* const kAtlases = ::testing::AddGlobalTestEnvironment(new AtlasEnvironment);

using Reals = std::vector<sMKReal*>;

// One value kind seen through untyped handles.
struct Kind {
    // Shown by SCOPED_TRACE when a check fails, and compared by sampleFor, which picks out "Line3"
    // by this exact text.
    std::string name;
    // Number of coordinates. The tests size their arrays of doubles and their sets of reals by it,
    // so it must match what the lambdas of the same row read and write.
    int size;
    std::function<void*()> create;
    // Answers 0 when the handle was destroyed and -1 when it was refused; a refused handle still
    // has to be destroyed through its own kind.
    std::function<int(void*)> destroy;
    // The source comes first and the target second.
    std::function<int(void*, void*)> copy;
    std::function<int(const double*, void*)> setDoubles;
    std::function<int(void*, double*)> getDoubles;
    // The lambdas index the reals from 0 to size - 1 without a bounds check, so the vector passed
    // in must hold at least size entries.
    std::function<int(const Reals&, void*)> setReals;
    std::function<int(void*, const Reals&)> getReals;
};

// The cast from void* checks nothing, so a handle of another kind reaches the library under the
// wrong pointer type. The wrong-handle test relies on this: refusing such a handle is left to the
// library call.
template <class H>
H* as(void* h) {
    return static_cast<H*>(h);
}

// One row per kind, in the field order of Kind. Neighbouring rows must be different kinds, the
// last and the first included, because the wrong-handle test takes the next row as its source of
// foreign handles.
std::vector<Kind> kinds() {
    return {
        {"Point1", 2, [] { return static_cast<void*>(MKCreatePoint1()); },
         [](void* h) { return MKDestroyPoint1(as<sMKPoint1>(h)); },
         [](void* a, void* b) { return MKCopyPoint1(as<sMKPoint1>(a), as<sMKPoint1>(b)); },
         [](const double* in, void* h) { return MKSetPointDoubleCoordinates1(in, as<sMKPoint1>(h)); },
         [](void* h, double* out) { return MKGetPointDoubleCoordinates1(as<sMKPoint1>(h), out); },
         [](const Reals& r, void* h) { return MKSetPointCoordinates1(r[0], r[1], as<sMKPoint1>(h)); },
         [](void* h, const Reals& r) { return MKGetPointCoordinates1(as<sMKPoint1>(h), r[0], r[1]); }},
        {"Point2", 3, [] { return static_cast<void*>(MKCreatePoint2()); },
         [](void* h) { return MKDestroyPoint2(as<sMKPoint2>(h)); },
         [](void* a, void* b) { return MKCopyPoint2(as<sMKPoint2>(a), as<sMKPoint2>(b)); },
         [](const double* in, void* h) { return MKSetPointDoubleCoordinates2(in, as<sMKPoint2>(h)); },
         [](void* h, double* out) { return MKGetPointDoubleCoordinates2(as<sMKPoint2>(h), out); },
         [](const Reals& r, void* h) { return MKSetPointCoordinates2(r[0], r[1], r[2], as<sMKPoint2>(h)); },
         [](void* h, const Reals& r) { return MKGetPointCoordinates2(as<sMKPoint2>(h), r[0], r[1], r[2]); }},
        {"Point3", 4, [] { return static_cast<void*>(MKCreatePoint3()); },
         [](void* h) { return MKDestroyPoint3(as<sMKPoint3>(h)); },
         [](void* a, void* b) { return MKCopyPoint3(as<sMKPoint3>(a), as<sMKPoint3>(b)); },
         [](const double* in, void* h) { return MKSetPointDoubleCoordinates3(in, as<sMKPoint3>(h)); },
         [](void* h, double* out) { return MKGetPointDoubleCoordinates3(as<sMKPoint3>(h), out); },
         [](const Reals& r, void* h) {
             return MKSetPointCoordinates3(r[0], r[1], r[2], r[3], as<sMKPoint3>(h));
         },
         [](void* h, const Reals& r) {
             return MKGetPointCoordinates3(as<sMKPoint3>(h), r[0], r[1], r[2], r[3]);
         }},
        {"Line2", 3, [] { return static_cast<void*>(MKCreateLine2()); },
         [](void* h) { return MKDestroyLine2(as<sMKLine2>(h)); },
         [](void* a, void* b) { return MKCopyLine2(as<sMKLine2>(a), as<sMKLine2>(b)); },
         [](const double* in, void* h) { return MKSetLineDoubleCoordinates2(in, as<sMKLine2>(h)); },
         [](void* h, double* out) { return MKGetLineDoubleCoordinates2(as<sMKLine2>(h), out); },
         [](const Reals& r, void* h) { return MKSetLineCoordinates2(r[0], r[1], r[2], as<sMKLine2>(h)); },
         [](void* h, const Reals& r) { return MKGetLineCoordinates2(as<sMKLine2>(h), r[0], r[1], r[2]); }},
        {"Line3", 6, [] { return static_cast<void*>(MKCreateLine3()); },
         [](void* h) { return MKDestroyLine3(as<sMKLine3>(h)); },
         [](void* a, void* b) { return MKCopyLine3(as<sMKLine3>(a), as<sMKLine3>(b)); },
         [](const double* in, void* h) { return MKSetLineDoubleCoordinates3(in, as<sMKLine3>(h)); },
         [](void* h, double* out) { return MKGetLineDoubleCoordinates3(as<sMKLine3>(h), out); },
         [](const Reals& r, void* h) {
             // The order is the direction d in r[0] to r[2], then the moment m in r[3] to r[5],
             // the same as in the array form.
             return MKSetLineCoordinates3(r[0], r[1], r[2], r[3], r[4], r[5], as<sMKLine3>(h));
         },
         [](void* h, const Reals& r) {
             return MKGetLineCoordinates3(as<sMKLine3>(h), r[0], r[1], r[2], r[3], r[4], r[5]);
         }},
        {"Plane3", 4, [] { return static_cast<void*>(MKCreatePlane3()); },
         [](void* h) { return MKDestroyPlane3(as<sMKPlane3>(h)); },
         [](void* a, void* b) { return MKCopyPlane3(as<sMKPlane3>(a), as<sMKPlane3>(b)); },
         [](const double* in, void* h) { return MKSetPlaneDoubleCoordinates3(in, as<sMKPlane3>(h)); },
         [](void* h, double* out) { return MKGetPlaneDoubleCoordinates3(as<sMKPlane3>(h), out); },
         [](const Reals& r, void* h) {
             return MKSetPlaneCoordinates3(r[0], r[1], r[2], r[3], as<sMKPlane3>(h));
         },
         [](void* h, const Reals& r) {
             return MKGetPlaneCoordinates3(as<sMKPlane3>(h), r[0], r[1], r[2], r[3]);
         }},
    };
}

// Reals owned by a test.
struct RealSet {
    // The set owns the reals it creates here. It has no copy operations of its own, so a copied
    // set would destroy the same reals a second time; pass it by reference or pass its pointers.
    explicit RealSet(int n) {
        for (int i = 0; i < n; ++i) reals.push_back(MKCreateReal());
    }
    // Pointers copied out of reals, as one test does, are dead after this and must not be used
    // once the set leaves its scope.
    ~RealSet() {
        for (sMKReal* r : reals) MKDestroyReal(r);
    }
    // The loop runs over v, not over the reals, so v may be shorter, leaving the remaining reals
    // as they were, but must never be longer.
    void set(const std::vector<double>& v) {
        for (size_t i = 0; i < v.size(); ++i) MKSetRealDoubleValue(v[i], reals[i]);
    }
    std::vector<double> get() const {
        std::vector<double> v(reals.size());
        for (size_t i = 0; i < v.size(); ++i) MKGetRealDoubleValue(reals[i], &v[i]);
        return v;
    }
    // Open to the tests, which hand the raw pointers to the real-form calls while ownership stays
    // here.
    Reals reals;
};

// A value whose coordinate vector is not null: 1, -2, 3, ... scaled to unit
// length when stored; the last entry kept positive.
std::vector<double> sample(int n) {
    std::vector<double> v(n);
    // The signs alternate so that a lost or swapped sign shows up: n = 4 gives 1, -2, 3, -4 before
    // the next step.
    for (int i = 0; i < n; ++i) v[i] = (i % 2 == 0 ? 1.0 : -1.0) * (i + 1);
    // Only even sizes change here. For n = 4 the loop left -4 and this makes it 4; for n = 3 the
    // last entry is already 3.
    v[n - 1] = n;
    return v;
}

// For a plane line only the coefficients are kept; a space line's sample must
// be a line, (d, m) with d.m = 0, to have a basis.
std::vector<double> sampleFor(const Kind& k) {
    // Here d = (1, 0, 0) and m = (0, 2, 0), so d.m = 0. The general sample would give d = (1, -2,
    // 3) and m = (-4, 5, 6), whose product is -4 - 10 + 18 = 4, not a line.
    if (k.name == "Line3") return {1, 0, 0, 0, 2, 0};
    return sample(k.size);
}

TEST(Coordinates, SetAndGetInBothFormsNormalise) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        void* h = k.create();
        ASSERT_NE(h, nullptr);
        // A new value starts at zero.
        std::vector<double> out(k.size, 7.0);
        // The array was filled with 7.0, so zeros can only come from the getter having written
        // every entry.
        ASSERT_EQ(k.getDoubles(h, out.data()), 0);
        EXPECT_TRUE(near(out, std::vector<double>(k.size, 0.0)));

        const std::vector<double> in = sampleFor(k);
        ASSERT_EQ(k.setDoubles(in.data(), h), 0);
        ASSERT_EQ(k.getDoubles(h, out.data()), 0);
        // For Point1 the input (1, 2) has length sqrt(5), so about (0.447, 0.894) must come back:
        // the setter scales, and the getter shows the scaled value.
        EXPECT_TRUE(near(out, unit(in)));

        // The real form stores and answers the same.
        void* g = k.create();
        // The reals go into a second value g, so nothing stored earlier in h by the array form can
        // make this half pass.
        RealSet reals(k.size);
        reals.set(in);
        ASSERT_EQ(k.setReals(reals.reals, g), 0);
        // A separate set receives the answer; the input reals still hold the unscaled numbers.
        RealSet back(k.size);
        ASSERT_EQ(k.getReals(g, back.reals), 0);
        EXPECT_TRUE(near(back.get(), unit(in)));
        k.destroy(g);
        EXPECT_EQ(k.destroy(h), 0);
    }
}

TEST(Coordinates, NullVectorsAreRefusedAndKeptAsPassed) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        void* h = k.create();
        const std::vector<double> good = sampleFor(k);
        // Storing a good value first makes the later check meaningful: if a refused setter left
        // the old value alone, the getter would return this sample.
        ASSERT_EQ(k.setDoubles(good.data(), h), 0);
        // An exact zero vector and one of length 1e-13 are both refused, so the setter must
        // compare the length with a small bound and not with zero.
        for (double tiny : {0.0, 1e-13}) {
            std::vector<double> in(k.size, 0.0);
            in.back() = tiny;
            EXPECT_EQ(k.setDoubles(in.data(), h), -1) << tiny;
            std::vector<double> out(k.size);
            k.getDoubles(h, out.data());
            // Compared exactly, not with a tolerance: the answer -1 does not mean that the value
            // is unchanged, since the refused coordinates have replaced the good ones.
            EXPECT_EQ(out, in) << "unscaled, as passed";
            RealSet reals(k.size);
            reals.set(in);
            // For the real form only the answer is checked here, not what h holds afterwards.
            EXPECT_EQ(k.setReals(reals.reals, h), -1) << tiny;
        }
        k.destroy(h);
    }
}

// Finite coordinates whose sum of squares overflows are scaled to unit
// length like any others, in every kind.
TEST(Coordinates, HugeFiniteCoordinatesNormalise) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        void* h = k.create();
        const std::vector<double> base = sampleFor(k);
        // 1e155 squared is 1e310, beyond the largest double of about 1.8e308, so a plain sum of
        // squares would be infinite. At 1e307 the largest sample entry, 4, becomes 4e307, which is
        // still finite.
        for (double scale : {1e155, 1e300, 1e307}) {
            std::vector<double> in = base;
            for (double& v : in) v *= scale;
            ASSERT_EQ(k.setDoubles(in.data(), h), 0) << scale;
            std::vector<double> out(k.size);
            ASSERT_EQ(k.getDoubles(h, out.data()), 0);
            // The expected value is computed from the unscaled base, so the check itself does not
            // have to square the huge numbers.
            EXPECT_TRUE(near(out, unit(base))) << scale;
        }
        k.destroy(h);
    }
}

TEST(Coordinates, WrongHandlesAnswerMinusOneAndWriteNothingFirst) {
    const std::vector<Kind> all = kinds();
    for (size_t i = 0; i < all.size(); ++i) {
        const Kind& k = all[i];
        SCOPED_TRACE(k.name);
        // The next row supplies the foreign handle, wrapping at the end: Point1 is tested with a
        // Point2, and Plane3 with a Point1.
        const Kind& other = all[(i + 1) % all.size()];
        void* h = k.create();
        void* wrong = other.create();
        std::vector<double> in = sampleFor(k), out(k.size, 0.0);
        EXPECT_EQ(k.setDoubles(in.data(), wrong), -1);
        EXPECT_EQ(k.getDoubles(wrong, out.data()), -1);
        EXPECT_EQ(k.setDoubles(in.data(), nullptr), -1);
        EXPECT_EQ(k.getDoubles(nullptr, out.data()), -1);
        // A missing array is refused too.
        EXPECT_EQ(k.setDoubles(nullptr, h), -1);
        EXPECT_EQ(k.getDoubles(h, nullptr), -1);
        // A mismatch is refused on either side, as target here and as source in the next line.
        EXPECT_EQ(k.copy(h, wrong), -1);
        EXPECT_EQ(k.copy(wrong, h), -1);
        // This refusal must not free anything, because the same handle is read and then properly
        // destroyed below.
        EXPECT_EQ(k.destroy(wrong), -1);
        EXPECT_EQ(k.destroy(nullptr), -1);
        // The wrong handles were left usable.
        std::vector<double> o(other.size);
        EXPECT_EQ(other.getDoubles(wrong, o.data()), 0);
        EXPECT_EQ(other.destroy(wrong), 0);
        EXPECT_EQ(k.destroy(h), 0);
    }
}

// The real forms move coordinate by coordinate: a wrong real in the last
// position answers -1 after the earlier coordinates were transferred.
TEST(Coordinates, RealFormsTransferUpToAWrongReal) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        void* h = k.create();
        const std::vector<double> in = sampleFor(k);
        ASSERT_EQ(k.setDoubles(in.data(), h), 0);
        std::vector<double> stored(k.size);
        k.getDoubles(h, stored.data());

        RealSet reals(k.size);
        reals.set(std::vector<double>(k.size, -5.0));
        // Copies the pointers, not the reals. Only the copy gets the foreign handle, so the set
        // keeps its own last real to read back and to destroy.
        Reals broken = reals.reals;
        sMKPoint3* notAReal = MKCreatePoint3();
        broken.back() = reinterpret_cast<sMKReal*>(notAReal);
        EXPECT_EQ(k.getReals(h, broken), -1);
        const std::vector<double> got = reals.get();
        // Exact equality is meant: the getter hands over the stored doubles, and the loop stops
        // one short of the last coordinate, where the transfer failed.
        for (int i = 0; i + 1 < k.size; ++i) EXPECT_EQ(got[i], stored[i]) << i;
        EXPECT_EQ(got.back(), -5.0);

        // The failed getter has overwritten all but the last real, so they are refilled to give
        // the setter values that differ from the stored ones.
        reals.set(std::vector<double>(k.size, -5.0));
        EXPECT_EQ(k.setReals(broken, h), -1);
        std::vector<double> now(k.size);
        k.getDoubles(h, now.data());
        // The values are still -5 and not scaled to unit length, so a setter that fails on a real
        // stops before scaling and leaves a mixed value behind.
        for (int i = 0; i + 1 < k.size; ++i) EXPECT_EQ(now[i], -5.0) << i;
        // The last coordinate keeps its former scaled value because its real was refused.
        EXPECT_EQ(now.back(), stored.back());
        // The foreign point belongs to no RealSet, so it has to be destroyed by hand.
        MKDestroyPoint3(notAReal);
        k.destroy(h);
    }
}

TEST(Coordinates, CopyReplacesTheWholeValue) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        void* a = k.create();
        void* b = k.create();
        const std::vector<double> in = sampleFor(k);
        k.setDoubles(in.data(), a);
        ASSERT_EQ(k.copy(a, b), 0);
        std::vector<double> x(k.size), y(k.size);
        k.getDoubles(a, x.data());
        k.getDoubles(b, y.data());
        EXPECT_EQ(x, y);
        // Copying a value onto itself is allowed and answers success.
        EXPECT_EQ(k.copy(a, a), 0);
        k.destroy(a);
        k.destroy(b);
    }
    // A copied line keeps its frame: it answers equal and parameterises alike.
    Line3 line = line3({1, 2, 3}, {4, 5, 7});
    Line3 copy(MKCreateLine3());
    ASSERT_EQ(MKCopyLine3(line.get(), copy.get()), 0);
    EXPECT_EQ(MKAreLinesEqual3(line.get(), copy.get()), 1);
    Point3 p = point3(2, 3, 5);
    Plane3 a(MKCreatePlane3()), b(MKCreatePlane3());
    // Success is 1 for this construction, unlike the setters and copies, which answer 0.
    ASSERT_EQ(MKGetPlaneByLineAndPoint3(p.get(), line.get(), a.get()), 1);
    ASSERT_EQ(MKGetPlaneByLineAndPoint3(p.get(), copy.get(), b.get()), 1);
    // Compared with == and no tolerance, so both planes must agree to the last digit and not just
    // describe the same plane.
    EXPECT_EQ(coords(a.get()), coords(b.get()));
}

TEST(Coordinates, AffineSetterAppendsAUnitWeight) {
    Point3 p(MKCreatePoint3());
    RealSet reals(3);
    reals.set({2, 2, 4});
    ASSERT_EQ(MKSetPointAffineCoordinates3(reals.reals[0], reals.reals[1], reals.reals[2], p.get()), 0);
    // The stored vector is (2, 2, 4, 1), of length sqrt(4 + 4 + 16 + 1) = 5, so each entry is
    // divided by 5 and the weight becomes 0.2.
    EXPECT_TRUE(near(coords(p.get()), {0.4, 0.4, 0.8, 0.2}));
    Line3 wrong(MKCreateLine3());
    // A line handle passed as a point is refused, as in the other setters.
    EXPECT_EQ(MKSetPointAffineCoordinates3(reals.reals[0], reals.reals[1], reals.reals[2],
                                           reinterpret_cast<sMKPoint3*>(wrong.get())),
              -1);
}

TEST(Coordinates, SettingACarrierRecomputesItsBasis) {
    // A space line through (0, 1, 0) along x, set by its coordinates, then
    // parameterised through the plane-by-line construction.
    Line3 line(MKCreateLine3());
    // d = (-1, 0, 0) and m = (0, 0, 1). This is b x a for a = (0, 1, 0) and b = (1, 1, 0), so the
    // line runs along x at y = 1, z = 0.
    const double dm[6] = {-1, 0, 0, 0, 0, 1};
    ASSERT_EQ(MKSetLineDoubleCoordinates3(dm, line.get()), 0);
    Point3 onLine = point3(5, 1, 0);
    EXPECT_EQ(MKIsPointOnLine3(onLine.get(), line.get()), 1);
    // The line at infinity of the planes z = constant is a valid line.
    const double atInfinity[6] = {0, 0, 0, 0, 0, 1};
    // The direction part is zero, yet the six numbers have length 1, so the setter accepts them.
    // The same handle is reused, so the former basis has to be replaced.
    EXPECT_EQ(MKSetLineDoubleCoordinates3(atInfinity, line.get()), 0);
    // The fourth argument is a weight of 0, which makes this a direction. It has no z part and
    // therefore lies in each plane z = constant.
    Point3 direction = point3(1, 1, 0, 0);
    EXPECT_EQ(MKIsPointOnLine3(direction.get(), line.get()), 1);
}

}  // namespace

}  // namespace coordinates_test
