// The net text: face records (shape, position, quaternion, scale, tag) and
// link records (two edges and their angle in degrees).
#include "nets/NetText.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "algebra/DenseAlgebra.h"
#include "algebra/TupleText.h"
#include "nets/Net.h"
#include "nets/NetGeometry.h"
#include "reals/NumberText.h"

namespace mk {
namespace Nets {

// ---- Quaternions ----

void rotationToQuaternion(const double rotation[9], double q[4]) {
    const double* e1 = rotation;
    const double* e2 = rotation + 3;
    const double* n = rotation + 6;
    // For a rotation these are four times the squares of the four quaternion components, scalar
    // first. They add up to 4, so the largest is at least 1.
    const double t[4] = {1.0 + e1[0] + e2[1] + n[2], 1.0 + e1[0] - e2[1] - n[2], 1.0 - e1[0] + e2[1] - n[2],
                         1.0 - e1[0] - e2[1] + n[2]};
    // Starting from the largest component keeps the divisor below well away from zero. A half turn
    // about x gives t = {0, 4, 0, 0}, so c is 1 and q becomes {0, 1, 0, 0}.
    const int c = indexOfMaxAbs(4, t, 1);
    if (t[c] == 0.0) return;
    const double component = std::sqrt(t[c] / 4.0);
    const double f = 1.0 / (4.0 * component);
    q[c] = component;
    // The other three components come from sums or differences of mirrored matrix entries. For c =
    // 0, e2[2] - n[1] equals 4wx, and f is 1 / (4w), which leaves x.
    switch (c) {
        case 0:
            q[1] = f * (e2[2] - n[1]);
            q[2] = f * (n[0] - e1[2]);
            q[3] = f * (e1[1] - e2[0]);
            break;
        case 1:
            q[0] = f * (e2[2] - n[1]);
            q[2] = f * (e1[1] + e2[0]);
            q[3] = f * (e1[2] + n[0]);
            break;
        case 2:
            q[0] = f * (n[0] - e1[2]);
            q[1] = f * (e1[1] + e2[0]);
            q[3] = f * (e2[2] + n[1]);
            break;
        default:
            q[0] = f * (e1[1] - e2[0]);
            q[1] = f * (e1[2] + n[0]);
            q[2] = f * (e2[2] + n[1]);
            break;
    }
}

// Does not normalize: a quaternion of length L gives a rotation scaled by L squared, so callers
// must pass one of unit length. The rows are the images of the axes, matching what
// rotationToQuaternion reads.
void quaternionToRotation(const double q[4], double r[9]) {
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    r[0] = w * w + x * x - y * y - z * z;
    r[1] = 2.0 * (x * y + w * z);
    r[2] = 2.0 * (x * z - w * y);
    r[3] = 2.0 * (x * y - w * z);
    r[4] = w * w - x * x + y * y - z * z;
    r[5] = 2.0 * (y * z + w * x);
    r[6] = 2.0 * (x * z + w * y);
    r[7] = 2.0 * (y * z - w * x);
    r[8] = w * w - x * x - y * y + z * z;
}

// ---- Shared pieces of the net and context texts ----

void writeInt(WideTextWriter& out, int value) {
    out.put(std::to_string(value).c_str());
}

void writePositionAndQuaternion(WideTextWriter& out, const Placement& placement) {
    out.put("X");
    writeDoubleTuple(3, out, placement.position, 1);
    out.put(",Q");
    // The quaternion read, while it still gives the rotation; else the
    // rotation's own, at unit length as reading keeps it.
    double rotation[9];
    quaternionToRotation(placement.quaternionRead, rotation);
    // Exact comparison is intended. The same arithmetic on the same quaternion repeats the same
    // nine values, so any difference means that the rotation was changed since it was read.
    if (std::equal(rotation, rotation + 9, placement.rotation)) {
        writeDoubleTuple(4, out, placement.quaternionRead, 1);
        return;
    }
    // Preset to zero because rotationToQuaternion can return without writing its result.
    double q[4] = {0.0, 0.0, 0.0, 0.0};
    rotationToQuaternion(placement.rotation, q);
    writeUnitTuple(4, out, q, 1, kNetBits);
}

void writeAngle(WideTextWriter& out, const HalfEdge& h) {
    // Net::parse forms currentAngle with this same product, so equality holds exactly until the
    // angle changes. An angle read as 90 is then written as 90, without a rounding error from
    // converting there and back.
    if (h.degreesRead * kRadiansPerDegree == h.currentAngle)
        writeDouble(h.degreesRead, out);
    else
        writeDouble(h.currentAngle * kDegreesPerRadian, out);
}

bool expectDelimiter(WideTextReader& in, char16_t delimiter) {
    in.skipWhitespace();
    // Only peeked at, so a character that does not match stays unread.
    if (in.peek() != delimiter) {
        in.setFail();
        return false;
    }
    in.advance();
    return true;
}

bool readQuaternionItem(WideTextReader& in, Placement& placement) {
    double q[4];
    if (!readDoubleTuple(in, 4, q, 1)) return false;
    for (double& x : q) x = numberReadBack(x);  // as its text writes it
    if (!unitVectorOfText(4, q, 1, kNetBits)) {
        in.setFail();
        return false;
    }
    // Rotation and quaternionRead are set together, after every check has passed. Writing relies
    // on the pair: it recomputes the rotation from quaternionRead to see whether that is still
    // valid.
    quaternionToRotation(q, placement.rotation);
    std::copy(q, q + 4, placement.quaternionRead);
    return true;
}

bool readPositionItem(WideTextReader& in, double position[3]) {
    double x[3];
    if (!readDoubleTuple(in, 3, x, 1)) return false;
    for (int k = 0; k < 3; ++k) position[k] = x[k];
    return true;
}

bool readLinkNumbers(WideTextReader& in, int ints[4], double* value) {
    if (!expectDelimiter(in, u'(')) return false;
    // The comma after the fourth integer is taken here too; it separates the integers from the
    // angle.
    for (int k = 0; k < 4; ++k) {
        if (!readInt(in, ints[k])) return false;
        if (!expectDelimiter(in, u',')) return false;
    }
    if (!readDouble(in, *value)) return false;
    return expectDelimiter(in, u')');
}

// ---- Faces ----

void Face::write(WideTextWriter& out) const {
    out.put("(");
    // A face without a symbol is written as G, which parse accepts without building a shape.
    if (symbol.empty())
        out.put("G");
    else
        for (char16_t c : symbol) out.put(c);
    out.put(",");
    writePositionAndQuaternion(out, placement);
    out.put(",D");
    writeDouble(placement.scale, out);
    // A zero tag is left out of the text.
    if (tag != 0) {
        out.put(",I");
        writeInt(out, tag);
    }
    out.put(")");
}

namespace {

// Reads numbers separated by "," and closed by ")" after an opening "(",
// blanks allowed before every delimiter and number.
bool readShapeNumbers(WideTextReader& in, int count, double* values, int* leadingInt) {
    if (!expectDelimiter(in, u'(')) return false;
    for (int k = 0; k < count; ++k) {
        if (k > 0 && !expectDelimiter(in, u',')) return false;
        // With leadingInt given, the first number is stored there as an integer and values[0] is
        // left alone: (5,2.5) gives 5 in leadingInt and 2.5 in values[1].
        if (k == 0 && leadingInt != nullptr) {
            if (!readInt(in, *leadingInt)) return false;
        } else if (!readDouble(in, values[k])) {
            return false;
        }
    }
    return expectDelimiter(in, u')');
}

// Takes the vertices a shape is about to build from the budget.
bool spend(long long& budget, long long vertices, WideTextReader& in) {
    if (vertices < 0) vertices = 0;  // refused by the shape itself
    // Tested before the shape is built, so a huge count in the text fails here and not while
    // memory is being filled.
    if (vertices > budget) {
        in.setFail();
        return false;
    }
    budget -= vertices;
    return true;
}

}  // namespace

// Reads comma-separated items until the closing bracket, each known by its first letter and
// allowed in any order. It sets the shape and the placement but does not place the vertices, which
// the caller does once all items are known.
bool Face::parse(WideTextReader& in, long long& vertexBudget) {
    clear();
    if (!expectDelimiter(in, u'(')) return false;
    for (;;) {
        in.skipWhitespace();
        const int letter = in.get();
        bool ok = true;
        switch (letter) {
            case 'R': {
                int n = 0;
                double v[2] = {0.0, 0.0};
                // The order of the chain matters: numbers first, then the budget, then the shape.
                // A polygon of 5 sides takes 6 from the budget; the sum is done in long long so
                // that the largest int cannot overflow.
                ok = readShapeNumbers(in, 2, v, &n) &&
                     spend(vertexBudget, static_cast<long long>(n) + 1, in) && setRegularPolygon(v[1], n, 1);
                break;
            }
            case 'S': {
                int n = 0, k = 0;
                double s = 0.0;
                // Number of sides, step and side value, in that order. The budget is charged two
                // vertices per side, so 5 sides cost 10.
                ok = expectDelimiter(in, u'(') && readInt(in, n) && expectDelimiter(in, u',') &&
                     readInt(in, k) && expectDelimiter(in, u',') && readDouble(in, s) &&
                     expectDelimiter(in, u')') && spend(vertexBudget, 2 * static_cast<long long>(n), in) &&
                     setRegularPolygon(s, n, k);
                break;
            }
            case 'T': {
                double v[3];
                ok = readShapeNumbers(in, 3, v, nullptr) && spend(vertexBudget, 3, in) &&
                     setTriangleBySides(v[0], v[1], v[2]);
                break;
            }
            case 'B': {
                double v[2];
                ok = readShapeNumbers(in, 2, v, nullptr) && spend(vertexBudget, 4, in) &&
                     setRectangle(v[0], v[1]);
                break;
            }
            case 'X':
                ok = readPositionItem(in, placement.position);
                break;
            case 'Q':
                ok = readQuaternionItem(in, placement);
                break;
            case 'D':
                ok = readDouble(in, placement.scale);
                break;
            case 'I':
                ok = readInt(in, tag);
                break;
            case 'G':
                break;
            default:
                ok = false;
                break;
        }
        // A refused shape also marks the reader as failed, so the caller sees the same state as
        // after a syntax error.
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

// ---- Nets ----

void Net::write(WideTextWriter& out) const {
    // Room for the whole text at once: large texts grow without copies.
    out.reserve(static_cast<size_t>(faceCount()) * 96 + static_cast<size_t>(halfEdgeTotal()) * 16 + 8);
    out.put("(\n  ");
    // Faces are written before links, because parse looks up the faces of a link as soon as it
    // reads it.
    for (size_t i = 0; i < faces.size(); ++i) {
        if (i > 0) out.put(",\n    ");
        out.put("F");
        faces[i]->write(out);
    }
    for (const auto& f : faces)
        for (const auto& h : f->halfEdges) {
            const HalfEdge* p = h->partner;
            if (p == nullptr || p->face == nullptr) continue;
            // The half-edge of the smaller face, then edge, index writes.
            if (p->face->index < f->index || (p->face == f.get() && p->edgeIndex < h->edgeIndex)) continue;
            out.put(",\n  L(");
            writeInt(out, f->index);
            out.put(",");
            writeInt(out, h->edgeIndex);
            out.put(",");
            writeInt(out, p->face->index);
            out.put(",");
            writeInt(out, p->edgeIndex);
            out.put(",");
            writeAngle(out, *h);
            out.put(")");
        }
    out.put("\n)");
}

bool Net::parse(WideTextReader& in) {
    clear();
    // One budget for the whole net: each face takes its share, so many small faces are limited
    // just as one large face is.
    long long budget = kMaxNetVertices;
    bool ok = expectDelimiter(in, u'(');
    while (ok) {
        in.skipWhitespace();
        const int letter = in.get();
        if (letter == 'F') {
            auto f = makeFace();
            if (!f->parse(in, budget)) {
                ok = false;
                break;
            }
            // Must wait until the face is fully read, since its position, quaternion and scale may
            // follow the shape in the text.
            f->placeVertices();
            appendFace(std::move(f));
        } else if (letter == 'L') {
            int ints[4];
            double degrees = 0.0;
            if (!readLinkNumbers(in, ints, &degrees)) {
                ok = false;
                break;
            }
            // Both faces must already have been read. L(0,1,1,3,90) glues edge 1 of face 0 to edge
            // 3 of face 1 at 90 degrees.
            HalfEdge* a = ints[0] >= 0 ? halfEdge(ints[0], ints[1]) : nullptr;
            HalfEdge* b = ints[2] >= 0 ? halfEdge(ints[2], ints[3]) : nullptr;
            // An edge cannot be glued to itself, and a half-edge takes one partner only, so a
            // repeated link fails.
            if (a == nullptr || b == nullptr || a == b || a->partner != nullptr || b->partner != nullptr) {
                ok = false;
                break;
            }
            a->partner = b;
            b->partner = a;
            // Both sides get the same value, and the current and folded angles start out equal.
            // degreesRead keeps the number from the text for writeAngle.
            a->currentAngle = a->foldedAngle = b->currentAngle = b->foldedAngle = degrees * kRadiansPerDegree;
            a->degreesRead = b->degreesRead = degrees;
        } else {
            ok = false;
            break;
        }
        in.skipWhitespace();
        const int delimiter = in.get();
        // Reading stops right after the closing bracket; whatever follows is left in the reader.
        if (delimiter == ')') break;
        if (delimiter != ',') ok = false;
    }
    if (!ok) in.setFail();
    // Also runs after a failure, since faces appended before the bad item stay in the net.
    if (!faces.empty()) referenceFace = 0;
    // Negative marks the volume as not stored, so a later volume query computes it from the faces.
    storedVolume = -1.0;
    return ok && !in.fail();
}

}  // namespace Nets
}  // namespace mk
