// A folding state of a net: a spanning tree of hinges over its glued edges,
// rooted at the reference face, one fold factor per hinge (0 folded as in
// the solid, 1 flat), and the placement of the root face.
#ifndef OVXMK_NETS_FOLDINGCONTEXT_H
#define OVXMK_NETS_FOLDINGCONTEXT_H

#include <vector>

#include "library/Object.h"
#include "nets/Net.h"

namespace mk {
namespace Nets {

struct Hinge {
    int parentFace = -1;
    int childFace = -1;
    int parentEdge = -1;
    int childEdge = -1;
    double factor = 0.0;

    // The hinge of a tree half-edge h (parent side) and its partner, with
    // the factor of h's present angle.
    static Hinge fromHalfEdge(const HalfEdge& h);
};

class FoldingContext final : public Object {
public:
    // Clears the hinges and takes the face's placement and its spanning tree;
    // unchanged when the face does not exist.
    void buildFromFace(Net& net, int face);
    // Whether the hinges form a spanning tree of the net from its reference face.
    bool isValidFor(const Net& net) const;
    // Places the root, then every hinge in order; unglues the pairs the turns
    // separated.
    void apply(Net& net);
    void applyHinge(Net& net, const Hinge& hinge) const;
    // The first hinge on the given parent half-edge takes the factor of the
    // wanted angle.
    void setEdgeAngle(const Net& net, int parentFace, int parentEdge, double angle);
    void setFactor(double factor) {
        for (Hinge& h : hinges) h.factor = factor;
    }

    void write(WideTextWriter& out) const;
    bool parse(WideTextReader& in);

    std::vector<Hinge> hinges;
    Placement placement;
};

// Appends a hinge per tree edge.
class CreateFoldingContextNEP final : public NetEdgeProcessor {
public:
    explicit CreateFoldingContextNEP(FoldingContext& context) : context_(context) {}
    void process(HalfEdge* halfEdge) override { context_.hinges.push_back(Hinge::fromHalfEdge(*halfEdge)); }

private:
    FoldingContext& context_;
};

// Remembers the tree half-edge whose partner lies on a given face.
class PickFoldingEdgeNEP final : public NetEdgeProcessor {
public:
    explicit PickFoldingEdgeNEP(const Face* picked) : picked_(picked) {}
    void process(HalfEdge* halfEdge) override {
        if (remembered == nullptr && halfEdge->partner != nullptr && halfEdge->partner->face == picked_)
            remembered = halfEdge;
    }
    const HalfEdge* remembered = nullptr;

private:
    const Face* picked_;
};

}  // namespace Nets
}  // namespace mk

#endif
