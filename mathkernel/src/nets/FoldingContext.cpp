// Folding contexts: building the hinge tree, applying it to a net, setting
// a hinge from an angle, and the context text.
#include "nets/FoldingContext.h"

#include <cmath>

#include "algebra/TupleText.h"
#include "nets/NetGeometry.h"
#include "nets/NetText.h"
#include "reals/NumberText.h"
#include "reals/Tolerance.h"

namespace mk {
namespace Nets {

// Turns a net's glued edges into a list of hinges and turns such a list back into positions in
// space. A hinge stores its angle as a fraction of the way from folded to flat, computed here and
// undone when the hinge is applied. Applying starts from the root face and carries each placement
// across an edge to the child, so a hinge has to come after the one that places its parent. The
// validity check enforces that order, and the text form keeps it.
Hinge Hinge::fromHalfEdge(const HalfEdge& h) {
    Hinge hinge;
    hinge.parentFace = h.face->index;
    hinge.parentEdge = h.edgeIndex;
    hinge.childFace = h.partner->face->index;
    hinge.childEdge = h.partner->edgeIndex;
    const double span = kPi - h.foldedAngle;
    // An edge folded at pi / 2 and now at 3 * pi / 4 has the factor (pi / 4) / (pi / 2) = 0.5. An
    // edge already flat in the solid has no span to divide by and takes 0.
    hinge.factor = toleranceSign(kNetBits, span) == 0 ? 0.0 : (h.currentAngle - h.foldedAngle) / span;
    return hinge;
}

void FoldingContext::buildFromFace(Net& net, int faceIndex) {
    Face* root = net.face(faceIndex);
    if (root == nullptr) return;
    hinges.clear();
    placement = root->placement;
    CreateFoldingContextNEP processor(*this);
    net.forEachSpanningEdge(root, processor);
}

bool FoldingContext::isValidFor(const Net& net) const {
    // Without hinges there is no root to read, so an empty context is valid for no net, not even
    // one with a single face.
    if (hinges.empty() || hinges.front().parentFace != net.referenceFace) return false;
    // A spanning tree has one edge fewer than it has faces: six faces need five hinges.
    if (static_cast<long long>(net.faceCount()) != static_cast<long long>(hinges.size()) + 1) return false;
    std::vector<char> flagged(static_cast<size_t>(net.faceCount()), 0);
    const int root = hinges.front().parentFace;
    if (root < 0 || root >= net.faceCount()) return false;
    flagged[static_cast<size_t>(root)] = 1;
    for (const Hinge& h : hinges) {
        if (h.parentFace < 0 || h.childFace < 0) return false;
        const HalfEdge* p = net.halfEdge(h.parentFace, h.parentEdge);
        const HalfEdge* q = net.halfEdge(h.childFace, h.childEdge);
        if (p == nullptr || q == nullptr || p->partner != q) return false;
        // The parent must have been reached already and the child not yet. This rules out cycles
        // and repeated faces, and also a tree whose hinges are listed child before parent, which
        // apply could not place in one pass.
        if (!flagged[static_cast<size_t>(h.parentFace)] || flagged[static_cast<size_t>(h.childFace)])
            return false;
        flagged[static_cast<size_t>(h.childFace)] = 1;
    }
    for (char f : flagged)
        if (!f) return false;
    return true;
}

void FoldingContext::apply(Net& net) {
    // Takes the first hinge without looking whether there is one: call this only after isValidFor
    // has agreed.
    Face* root = net.face(hinges.front().parentFace);
    if (root == nullptr) return;
    // The net keeps its own size; the scale held in the context is replaced by that of the root
    // face.
    placement.scale = root->placement.scale;
    root->placement = placement;
    root->placeVertices();
    for (const Hinge& h : hinges) applyHinge(net, h);
    net.checkGluing(false);
}

void FoldingContext::applyHinge(Net& net, const Hinge& hinge) const {
    if (hinge.parentFace < 0 || hinge.childFace < 0) return;
    HalfEdge* p = net.halfEdge(hinge.parentFace, hinge.parentEdge);
    HalfEdge* q = net.halfEdge(hinge.childFace, hinge.childEdge);
    if (p == nullptr || q == nullptr || p == q) return;
    // Former partners are let go first, so that no half-edge goes on pointing at one that now
    // belongs to another pair.
    if (p->partner != nullptr && p->partner != q) p->partner->partner = nullptr;
    if (q->partner != nullptr && q->partner != p) q->partner->partner = nullptr;
    p->partner = q;
    q->partner = p;
    // The inverse of the factor in fromHalfEdge: 0 gives the folded angle and 1 gives pi. The
    // factor is not clamped, so a value outside that range turns the face beyond either end.
    const double theta = p->foldedAngle + (kPi - p->foldedAngle) * hinge.factor;
    p->currentAngle = q->currentAngle = theta;
    p->placeChildFace();
}

void HalfEdge::placeChildFace() {
    HalfEdge* q = partner;
    if (q == nullptr || face == nullptr || q->face == nullptr) return;
    Face& f = *face;
    Face& g = *q->face;
    if (!f.hasVertex(startVertex) || !f.hasVertex(endVertex()) || !g.hasVertex(q->startVertex) ||
        !g.hasVertex(q->endVertex()))
        return;
    const Vertex& ps = f.vertices[static_cast<size_t>(startVertex)];
    const Vertex& pe = f.vertices[static_cast<size_t>(endVertex())];
    const Vertex& qs = g.vertices[static_cast<size_t>(q->startVertex)];
    const Vertex& qe = g.vertices[static_cast<size_t>(q->endVertex())];
    double a1 = pe.u - ps.u, a2 = pe.v - ps.v;
    const double l = length2(a1, a2);
    // Written as a negation so that a NaN length is turned away along with zero. The child then
    // stays where it was.
    if (!(l > 0.0)) return;
    a1 /= l;
    a2 /= l;
    // Taken from end to start, because glued half-edges run in opposite directions: the child's
    // end meets the parent's start.
    double b1 = qs.u - qe.u, b2 = qs.v - qe.v;
    const double lq = length2(b1, b2);
    if (!(lq > 0.0)) return;
    b1 /= lq;
    b2 /= lq;
    // At theta = pi the formulas below give f2 = h2 and fn = xn, so the child continues in the
    // parent's plane. At pi / 2 they give f2 = xn and fn = -h2, a right-angled fold.
    const double theta = currentAngle;
    double e1[3], e2[3], n[3];
    for (int k = 0; k < 3; ++k) {
        const double x1 = f.placement.e1()[k], x2 = f.placement.e2()[k], xn = f.placement.normal()[k];
        // Hinge direction into e1.
        const double h1 = a1 * x1 + a2 * x2;
        const double h2 = a1 * x2 - a2 * x1;
        // Fold about it.
        const double f2 = -std::cos(theta) * h2 + std::sin(theta) * xn;
        const double fn = -std::cos(theta) * xn - std::sin(theta) * h2;
        // Turn to the child's own edge direction.
        e2[k] = b1 * f2 + b2 * h1;
        // Since (b1, b2) has length 1, b1 * e1 + b2 * e2 yields h1 again: the child's edge lies
        // along the hinge.
        e1[k] = b1 * h1 - b2 * f2;
        n[k] = fn;
    }
    for (int k = 0; k < 3; ++k) {
        g.placement.e1()[k] = e1[k];
        g.placement.e2()[k] = e2[k];
        g.placement.normal()[k] = n[k];
    }
    // Makes both edges equally long in space: a parent edge of 2 at scale 1 against a child edge
    // of 4 gives the scale 0.5.
    if (toleranceSign(kNetBits, lq * g.placement.scale) != 0) g.placement.scale = l * f.placement.scale / lq;
    // Chooses the child's origin so that its end vertex falls on the parent's start vertex. This
    // reads the vertex's position in space, so the parent's vertices must have been placed before.
    for (int k = 0; k < 3; ++k)
        g.placement.position[k] = ps.position[k] - g.placement.scale * (qe.u * e1[k] + qe.v * e2[k]);
    g.placeVertices();
}

void FoldingContext::setEdgeAngle(const Net& net, int parentFace, int parentEdge, double angle) {
    if (parentFace < 0) return;
    const HalfEdge* h = net.halfEdge(parentFace, parentEdge);
    if (h == nullptr) return;
    const double f = h->foldedAngle;
    // An edge that is flat in the solid has no range of angles, and its hinge keeps its factor.
    if (toleranceSign(kNetBits, kPi - f) == 0) return;
    for (Hinge& hinge : hinges)
        if (hinge.parentFace == parentFace && hinge.parentEdge == parentEdge) {
            hinge.factor = (angle - f) / (kPi - f);
            return;
        }
}

void FoldingContext::write(WideTextWriter& out) const {
    out.put("(\n  ");
    writePositionAndQuaternion(out, placement);
    for (const Hinge& h : hinges) {
        // The numbers go parent face, parent edge, child face, child edge, unlike the order of the
        // fields in Hinge; parse reads them back in this same order.
        out.put(",\n  L(");
        writeInt(out, h.parentFace);
        out.put(",");
        writeInt(out, h.parentEdge);
        out.put(",");
        writeInt(out, h.childFace);
        out.put(",");
        writeInt(out, h.childEdge);
        out.put(",");
        writeDouble(h.factor, out);
        out.put(")");
    }
    out.put("\n)");
}

bool FoldingContext::parse(WideTextReader& in) {
    hinges.clear();
    placement.setIdentity();
    if (!expectDelimiter(in, u'(')) return false;
    // Items may come in any order; a repeated placement item replaces the earlier one, while
    // hinges add up in the order read. At least one item is required, since a closing bracket in
    // place of an item fails. The indices are not compared with a net here; isValidFor does that.
    for (;;) {
        in.skipWhitespace();
        const int letter = in.get();
        bool ok = true;
        switch (letter) {
            case 'X':
                ok = readPositionItem(in, placement.position);
                break;
            case 'Q':
                ok = readQuaternionItem(in, placement);
                break;
            case 'S':
                ok = readDouble(in, placement.scale);
                break;
            case 'L': {
                int ints[4];
                double factor = 0.0;
                ok = readLinkNumbers(in, ints, &factor);
                if (ok) {
                    Hinge h;
                    h.parentFace = ints[0];
                    h.parentEdge = ints[1];
                    h.childFace = ints[2];
                    h.childEdge = ints[3];
                    h.factor = factor;
                    hinges.push_back(h);
                }
                break;
            }
            default:
                ok = false;
                break;
        }
        if (!ok || in.fail()) {
            in.setFail();
            return false;
        }
        in.skipWhitespace();
        const int delimiter = in.get();
        if (delimiter == ')') return true;
        if (delimiter != ',') {
            in.setFail();
            return false;
        }
    }
}

}  // namespace Nets
}  // namespace mk
