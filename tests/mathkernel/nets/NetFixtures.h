// Owned nets and folding contexts, their texts, the reference solids and
// small geometric checks for the tests of polyhedral nets.
#ifndef OVX_TESTS_NETFIXTURES_H
#define OVX_TESTS_NETFIXTURES_H

#include <gtest/gtest.h>
#include <ovxmk/MKNets.h>

#include <cmath>
#include <string>
#include <vector>

#include "../subsets/CurveSubsetFixtures.h"
#include "RecordingSink.h"
#include "linear/Atlases.h"

namespace nettest {

using namespace curvetest;
using ovxtest::u16;
using ovxtest::u8;

using Net = std::unique_ptr<sMKNet3, Destroyer<sMKNet3, MKDestroyNet3>>;
using Context =
    std::unique_ptr<sMKNetFoldingContext3, Destroyer<sMKNetFoldingContext3, MKDestroyNetFoldingContext3>>;

// The atlases exist for every test of the family (face polygons and areas).
class NetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { mk::createTopologies(); }
};

inline Net net() {
    return Net(MKCreateNet3());
}
inline Context context() {
    return Context(MKCreateNetFoldingContext3());
}

// The reference solid of an index.
inline Net reference(int index) {
    Net n = net();
    MKGetReferencePolyhedron3(&index, n.get());
    return n;
}

// The net's text (one write expected).
inline std::string text(sMKNet3* n) {
    ovxtest::RecordingSink sink;
    if (MKSerializeNet3(n, &sink.sink) != 0) return "<failed>";
    return sink.only();
}
inline std::string text(sMKNetFoldingContext3* c) {
    ovxtest::RecordingSink sink;
    if (MKSerializeNetFoldingContext3(c, &sink.sink) != 0) return "<failed>";
    return sink.only();
}

// Parses a text into the net: the answer and how many characters were read.
struct ParseResult {
    int answer;
    long consumed;
};
inline ParseResult parse(sMKNet3* n, const std::string& source) {
    const std::u16string wide = u16(source);
    const DEWChar* end = nullptr;
    const int answer = MKParseNet3(n, wide.c_str(), &end);
    return {answer, static_cast<long>(end - wide.c_str())};
}
inline ParseResult parse(sMKNetFoldingContext3* c, const std::string& source) {
    const std::u16string wide = u16(source);
    const DEWChar* end = nullptr;
    const int answer = MKParseNetFoldingContext3(c, wide.c_str(), &end);
    return {answer, static_cast<long>(end - wide.c_str())};
}
// A net read from a text (answer 0 expected by the caller's checks).
inline Net netFrom(const std::string& source) {
    Net n = net();
    parse(n.get(), source);
    return n;
}

inline double area(sMKNet3* n, int* answer = nullptr) {
    Real r = real();
    const int a = MKGetAreaOfPolynet3(n, 0, r.get());
    if (answer != nullptr) *answer = a;
    return value(r);
}
inline double volume(sMKNet3* n, int mode = 0) {
    Real r = real(-7.0);
    if (MKGetVolumeOfPolynet3(n, mode, r.get()) != 1) return -7.0;
    return value(r);
}
inline int corners(sMKNet3* n) {
    return MKGetNetUniqueVertices(n, 0, nullptr);
}

// The space position (affine) of vertex v of a face.
inline std::vector<double> vertex(sMKNet3* n, int face, int v) {
    Point3 p = point3(0, 0, 0);
    if (MKGetNetVertex3(n, face, v, p.get()) != 1) return {};
    return affine(coords(p.get()));
}

// The start and end of an edge as stored.
inline std::vector<std::vector<double>> edge(sMKNet3* n, int face, int e) {
    Point3 a = point3(0, 0, 0), b = point3(0, 0, 0);
    if (MKGetNetEdgeVertices3(n, face, e, a.get(), b.get()) != 1) return {};
    return {affine(coords(a.get())), affine(coords(b.get()))};
}

inline int edgeCount(sMKNet3* n, int face) {
    int count = 0;
    Point3 a = point3(0, 0, 0), b = point3(0, 0, 0);
    while (MKGetNetEdgeVertices3(n, face, count, a.get(), b.get()) == 1) ++count;
    return count;
}

inline double distance(const std::vector<double>& a, const std::vector<double>& b) {
    double s = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(s);
}

// Counts of a recorded drawing.
struct Drawing {
    int groups[4] = {0, 0, 0, 0};  // begin commands by kind
    int vertices[4] = {0, 0, 0, 0};
    std::vector<RecordedCommand> commands;
};
inline Drawing draw(sMKNet3* n, int mask) {
    RecordingDevice device(mask);
    Drawing d;
    EXPECT_EQ(MKDiscretizeGraphicNet3(n, device.device()), 0);
    EXPECT_TRUE(device.balanced());
    int kind = 0;
    for (const RecordedCommand& c : device.commands()) {
        if (c.command == MK_GRAPHIC_BEGIN) {
            kind = c.second;
            if (kind >= 1 && kind <= 3) ++d.groups[kind];
        } else if (c.command == MK_GRAPHIC_VERTEX && kind >= 1 && kind <= 3) {
            ++d.vertices[kind];
        }
    }
    d.commands = device.commands();
    return d;
}

}  // namespace nettest

#endif
