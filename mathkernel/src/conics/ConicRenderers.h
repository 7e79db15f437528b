// The processors that collect conic pieces and send them to a graphic
// device as one group: a conic curve (primitive kind 10), a cone with its
// apex (11) or a cylinder with its generator direction and far plane (12);
// and the cubic-piece processor of plane conics.
//
// A group is sent whole by flush(): begin, the extra vertices, one vertex
// carrying all pieces (second field n, 9 n control coordinates P0, T, P2 per
// piece, 2 n running lengths) and end. Nothing is sent without pieces, so a
// device never sees an empty or unfinished group.
#ifndef OVXMK_CONICS_CONICRENDERERS_H
#define OVXMK_CONICS_CONICRENDERERS_H

#include <ovxmk/MKGraphics.h>

#include <vector>

#include "conics/ConicArcs.h"

namespace mk {
namespace QuadraticSystems {

// Primitive kinds of the quadratic carriers.
enum QuadraticPrimitive {
    kPrimitiveSphere = 9,
    kPrimitiveConic = 10,
    kPrimitiveCone = 11,
    kPrimitiveCylinder = 12,
};

class ConicArcProcessor : public TriangleProcessor {
public:
    // Room reserved up front: the pieces of a whole circle of moderate size.
    static constexpr int kTypicalPieces = 64;

    ConicArcProcessor(const ConicChartRecord* record, int bits) : record_(record), bits_(bits) {
        controls_.reserve(9 * kTypicalPieces);
        lengths_.reserve(2 * kTypicalPieces);
    }
    // Appends a piece record (kind 4); other kinds are ignored.
    void process(const TriangleRecord* record, int chart) override;

    int count() const { return count_; }
    double length() const { return length_; }
    const std::vector<double>& controls() const { return controls_; }
    const std::vector<double>& lengths() const { return lengths_; }

protected:
    const ConicChartRecord* record_;
    int count_ = 0;
    double length_ = 0.0;
    std::vector<double> controls_;
    std::vector<double> lengths_;
    int bits_;
};

// The shared part of the three renderer processors.
class ConicRendererBase : public ConicArcProcessor {
public:
    // A scale of at most 0 makes flush() scale the running lengths so that
    // they end on a whole number.
    double scale = 1.0;

    // Sends the begin command; false without a device.
    bool beginPrimitive();
    // Sends the collected group; false when nothing was sent.
    bool flush();

protected:
    ConicRendererBase(const ConicChartRecord* record, int bits, MKGraphicDevice* device, int kind)
        : ConicArcProcessor(record, bits), device_(device), kind_(kind) {}
    virtual void sendExtraVertices() {}
    void sendVector(const double* vector);

    MKGraphicDevice* device_;
    int kind_;
};

class ConicRendererProcessor final : public ConicRendererBase {
public:
    ConicRendererProcessor(const ConicChartRecord* record, int bits, MKGraphicDevice* device)
        : ConicRendererBase(record, bits, device, kPrimitiveConic) {}
};

class ConeRendererProcessor final : public ConicRendererBase {
public:
    ConeRendererProcessor(const ConicChartRecord* record, int bits, MKGraphicDevice* device)
        : ConicRendererBase(record, bits, device, kPrimitiveCone) {}
    double apex[4] = {};

private:
    void sendExtraVertices() override { sendVector(apex); }
};

class CylinderRendererProcessor final : public ConicRendererBase {
public:
    CylinderRendererProcessor(const ConicChartRecord* record, int bits, MKGraphicDevice* device)
        : ConicRendererBase(record, bits, device, kPrimitiveCylinder) {}
    double first[4] = {};
    double second[4] = {};

private:
    void sendExtraVertices() override {
        sendVector(first);
        sendVector(second);
    }
};

// Sends each cubic piece as four vertex commands (flag 4, one attribute
// 0.0). The end command is sent once, when a processor whose begun flag is
// set is destroyed.
class ConicCubicProcessor final : public BezierCubicCurveProcessor {
public:
    explicit ConicCubicProcessor(MKGraphicDevice* device) : device_(device) {}
    ~ConicCubicProcessor() override;
    ConicCubicProcessor(const ConicCubicProcessor&) = delete;
    ConicCubicProcessor& operator=(const ConicCubicProcessor&) = delete;
    int process(const double* controls, void* argument) override;

    bool begun = false;

private:
    MKGraphicDevice* device_;
};

}  // namespace QuadraticSystems
}  // namespace mk

#endif
