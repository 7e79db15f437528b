// Picking in OpenGL selection mode: the pick pass of a 3D view, the pick
// entries made from its hit records, and the pick rays.
#include "Picking.h"

#include <GL/gl.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEHelpers.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEObject.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>

#include "DEGraphicDeviceToGL.h"
#include "Matrix4.h"
#include "RenderPasses.h"

namespace de {

namespace {

constexpr int kKindNothing = 30;
constexpr int kKindTriple = 6;
constexpr std::size_t kLocalSelectWords = 1024;

// One selection record: its depth range and the object its first name gives.
struct Hit {
    std::uint32_t zmin;
    std::uint32_t zmax;
    int id;
    sDEObject* object;
    int dimension;
};

bool hitBefore(const Hit& a, const Hit& b) {
    if (a.zmin != b.zmin) return a.zmin < b.zmin;
    if (a.zmax != b.zmax) return a.zmax < b.zmax;
    if (a.id != b.id) return a.id < b.id;
    return std::less<sDEObject*>()(a.object, b.object);
}

// The kind an entry sorts with: entries offering the same sort of thing
// share one class.
int sortClass(int kind) {
    switch (kind) {
        case 9:
            return 7;
        case 10:
        case 11:
            return 8;
        case 15:
            return 13;
        case 17:
            return 16;
        case 22:
        case 24:
            return 21;
        case 26:
            return 25;
        default:
            return kind;
    }
}

struct Entry {
    DEPickInfo info;
    std::uint32_t rawDepth;
};

// The entries of one pass, sorted at the end by the order key; entries equal
// in the key keep the order they were made in.
class EntryList {
public:
    void add(std::uint32_t rawDepth, int kind, sDEObject* object, sDEObject* object2 = nullptr,
             sDEObject* object3 = nullptr, int facet = 0, int facetValue = 0) {
        Entry entry{};
        setPickInfo(&entry.info, rawDepth, kind, object, object2, object3);
        entry.info.facet = facet;
        entry.info.facetValue = facetValue;
        entry.rawDepth = rawDepth;
        entries_.push_back(entry);
        if (kind == kKindTriple) ++triples_;
    }

    std::size_t size() const { return entries_.size(); }

    // Sorts and copies what fits; pendingTriples triple entries were counted
    // but not made, since they could not all be kept.
    void copyTo(DEPickList* picks, std::size_t pendingTriples) {
        std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
            const int ca = sortClass(a.info.kind);
            const int cb = sortClass(b.info.kind);
            if (ca != cb) return ca < cb;
            if (a.rawDepth != b.rawDepth) return a.rawDepth < b.rawDepth;
            return a.info.kind < b.info.kind;
        });
        picks->count = 0;
        const int capacity = picks->items != nullptr ? picks->capacity : 0;
        if (capacity <= 0) return;
        const std::size_t room = static_cast<std::size_t>(capacity);
        const std::size_t withoutTriples = entries_.size() - triples_;
        const bool dropTriples = withoutTriples + triples_ + pendingTriples > room;
        const bool dropPairLines = dropTriples && withoutTriples > room;
        for (const Entry& entry : entries_) {
            if (picks->count >= capacity) break;
            const int kind = entry.info.kind;
            if (dropTriples && kind == kKindTriple) continue;
            if (dropPairLines && (kind == 18 || kind == 19)) continue;
            picks->items[picks->count++] = entry.info;
        }
    }

private:
    std::vector<Entry> entries_;
    std::size_t triples_ = 0;
};

sDEObject* shownObject(sDEObject* object) {
    sDEObject* target = DEDereference(object);
    return target != nullptr ? target : object;
}

int primitiveDimension(sDEObject* object) {
    return DEProcessMessage(shownObject(object), DE_ID_GET_PRIMITIVE_DIMENSION, nullptr);
}

bool isA(sDEObject* object, int classId) {
    return object != nullptr && DEIsA(object, classId) > 0;
}

// The element of a label's controlling relation, or null.
sDEObject* labelRelationElement(sDEObject* label, int attribute) {
    sDEObject* relation = DEGetControllingRelation(label);
    return relation != nullptr ? DEGetAttributeElement(relation, attribute, 0) : nullptr;
}

// The object's graphic attribute values for normal drawing; false when it
// does not answer them.
bool attributeValues(sDEObject* object, DEGraphicAttributesValuesInfo& values) {
    values = DEGraphicAttributesValuesInfo{};
    values.styleModifier = 0;
    return DEProcessMessage(object, DE_ID_GET_GRAPHIC_ATTRIBUTES_VALUES, &values) == 1;
}

// The hit records of a selection buffer: records without a name, or whose
// first name is no index of pickedObjects, are left out, and nothing beyond
// bufferWords is read.
std::vector<Hit> readHits(const std::uint32_t* buffer, std::size_t bufferWords,
                          const std::vector<sDEObject*>& pickedObjects, int hitCount) {
    std::vector<Hit> hits;
    if (buffer == nullptr || hitCount <= 0) return hits;
    std::size_t at = 0;
    for (int i = 0; i < hitCount; ++i) {
        if (bufferWords < 3 || at > bufferWords - 3) break;
        const std::uint32_t names = buffer[at];
        const std::uint32_t zmin = buffer[at + 1];
        const std::uint32_t zmax = buffer[at + 2];
        if (names > bufferWords - at - 3) break;
        if (names > 0) {
            const std::uint32_t name = buffer[at + 3];
            if (name < pickedObjects.size() && pickedObjects[name] != nullptr) {
                sDEObject* object = pickedObjects[name];
                hits.push_back(Hit{zmin, zmax, DEGetID(object), object, 0});
            }
        }
        at += 3 + static_cast<std::size_t>(names);
    }
    std::sort(hits.begin(), hits.end(), hitBefore);
    hits.erase(std::unique(hits.begin(), hits.end(),
                           [](const Hit& a, const Hit& b) {
                               return a.zmin == b.zmin && a.zmax == b.zmax && a.id == b.id &&
                                      a.object == b.object;
                           }),
               hits.end());
    for (Hit& hit : hits) hit.dimension = primitiveDimension(hit.object);
    return hits;
}

// The entries a label of a number or an expression adds before any other.
void addLabelTargetEntries(EntryList& entries, const Hit& h) {
    sDEObject* label = shownObject(h.object);
    if (!isA(label, DE_ID_GLABEL)) return;
    sDEObject* target = labelRelationElement(label, DE_ID_IN_TARGET);
    if (isA(target, DE_ID_REAL)) {
        entries.add(h.zmin, 2, target);
    } else if (isA(target, DE_ID_EXPRESSION)) {
        entries.add(h.zmin, 3, target);
        entries.add(h.zmin, 4, target);
    }
}

void addLabelEntries(EntryList& entries, const Hit& h) {
    sDEObject* label = shownObject(h.object);
    if (!isA(label, DE_ID_GLABEL)) {
        entries.add(h.zmin, 20, h.object);
        return;
    }
    int facetValue = 0;
    const int facet = DEProcessMessage(label, DE_ID_GET_LABEL_PICKED_FACET, &facetValue);
    if (facet > 0) {
        entries.add(h.zmin, 20, h.object, nullptr, nullptr, facet, facetValue);
        entries.add(h.zmin, 4, h.object, nullptr, nullptr, facet, facetValue);
        return;
    }
    entries.add(h.zmin, 20, h.object);
    if (facet == 0) {
        sDEObject* designated = labelRelationElement(label, DE_ID_IN_OBJECT);
        if (designated != nullptr && labelRelationElement(label, DE_ID_IN_TARGET) == nullptr)
            entries.add(h.zmin, 28, designated);
    }
}

// The hits after h whose depth range starts before h's ends: from hi + 1 up to
// the index returned.
std::size_t overlapEnd(const std::vector<Hit>& hits, std::size_t hi) {
    std::size_t end = hi + 1;
    while (end < hits.size() && hits[end].zmin <= hits[hi].zmax) ++end;
    return end;
}

// The entries of pairs of h with the hits behind it whose depth range starts
// before h's ends. Three surfaces meet in points: a surface pair with a
// later surface t starting before h ends makes a triple entry; triples are
// only counted here (surfacesBefore[i]: surfaces among hits before i), since
// their number grows with the cube of the hits and all of them are dropped
// when they do not all fit.
std::size_t addPairEntries(EntryList& entries, const std::vector<Hit>& hits, std::size_t hi,
                           const std::vector<std::size_t>& surfacesBefore) {
    const Hit& h = hits[hi];
    const std::size_t end = overlapEnd(hits, hi);
    std::size_t triples = 0;
    for (std::size_t si = hi + 1; si < end; ++si) {
        const Hit& s = hits[si];
        const int l = s.dimension;
        if (l <= 0 || l == 1) continue;
        if (h.dimension == 2) {
            if (l == 2) {
                entries.add(h.zmin, 7, h.object, s.object);
                entries.add(h.zmin, 27, h.object, s.object);
            } else {
                entries.add(h.zmin, 11, h.object, s.object);
                entries.add(h.zmin, 9, h.object, s.object);
                entries.add(h.zmin, 8, h.object, s.object);
            }
            continue;
        }
        if (l == 2) {
            entries.add(h.zmin, 11, h.object, s.object);
            entries.add(s.zmin, 9, s.object, h.object);
            entries.add(s.zmin, 8, s.object, h.object);
            continue;
        }
        entries.add(h.zmin, 10, h.object, s.object);
        entries.add(h.zmin, 19, h.object, s.object);
        entries.add(h.zmin, 18, h.object, s.object);
        if (h.dimension == 3 && l == 3) triples += surfacesBefore[end] - surfacesBefore[si + 1];
    }
    return triples;
}

void addTripleEntries(EntryList& entries, const std::vector<Hit>& hits, std::size_t hi) {
    const Hit& h = hits[hi];
    if (h.dimension != 3) return;
    const std::size_t end = overlapEnd(hits, hi);
    for (std::size_t si = hi + 1; si < end; ++si) {
        if (hits[si].dimension != 3) continue;
        for (std::size_t ti = si + 1; ti < end; ++ti)
            if (hits[ti].dimension == 3)
                entries.add(h.zmin, kKindTriple, h.object, hits[si].object, hits[ti].object);
    }
}

// LU factors of a column-major 4x4 matrix with partial pivoting.
class LU4 {
public:
    explicit LU4(const double m[16]) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) a_[r][c] = m[c * 4 + r];
        for (int k = 0; k < 4; ++k) {
            int pivot = k;
            for (int r = k + 1; r < 4; ++r)
                if (std::fabs(a_[r][k]) > std::fabs(a_[pivot][k])) pivot = r;
            if (!(std::fabs(a_[pivot][k]) > 0) || !std::isfinite(a_[pivot][k])) return;
            std::swap(a_[k], a_[pivot]);
            std::swap(order_[k], order_[pivot]);
            for (int r = k + 1; r < 4; ++r) {
                a_[r][k] /= a_[k][k];
                for (int c = k + 1; c < 4; ++c) a_[r][c] -= a_[r][k] * a_[k][c];
            }
        }
        regular_ = true;
    }

    bool regular() const { return regular_; }

    // x with A x = b, divided by its fourth coordinate; false when that
    // cannot be done.
    bool solvePoint(const double b[4], double x[3]) const {
        double y[4];
        for (int r = 0; r < 4; ++r) {
            y[r] = b[order_[r]];
            for (int c = 0; c < r; ++c) y[r] -= a_[r][c] * y[c];
        }
        for (int r = 3; r >= 0; --r) {
            for (int c = r + 1; c < 4; ++c) y[r] -= a_[r][c] * y[c];
            y[r] /= a_[r][r];
        }
        if (!std::isfinite(y[3]) || y[3] == 0) return false;
        for (int i = 0; i < 3; ++i) x[i] = y[i] / y[3];
        return std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]);
    }

private:
    double a_[4][4]{};
    int order_[4] = {0, 1, 2, 3};
    bool regular_ = false;
};

// The unit vector from a to b; false when it has no length.
bool unitVector(const double a[3], const double b[3], double out[3]) {
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(length > 0) || !std::isfinite(length)) return false;
    for (int i = 0; i < 3; ++i) out[i] = d[i] / length;
    return true;
}

void clearRay(DEPickList* picks) {
    picks->hasRay = false;
    for (int i = 0; i < 3; ++i) {
        picks->rayOrigin[i] = 0;
        picks->rayDirection[i] = 0;
        picks->rayXAxis[i] = 0;
        picks->rayYAxis[i] = 0;
    }
}

// How far the shape drawn for a primitive reaches beyond the convex hull of
// its vertices, in units of its size: a point's mark is at most a box of
// half-size 1 (corners at sqrt 3); a segment's arrow cones are 3 wide and 6
// long and may pass the other end of a short segment; a thick triangle's
// sheets lie 1 away from it. Negative for the kinds this does not bound.
double reachPerSize(int kind) {
    switch (kind) {
        case 1:
            return 2.0;
        case 2:
            return 7.0;
        case 3:
            return 1.5;
        default:
            return -1.0;
    }
}

// The primitive's first count vertices, dehomogenised; false when one lies
// at infinity or is not finite.
bool finiteVertices(const DEGraphicDeviceToGL& device, int count, double (*points)[3]) {
    for (int i = 0; i < count; ++i) {
        const double* p = device.mVertices[i].position;
        if (!std::isfinite(p[3]) || std::fabs(p[3]) < std::ldexp(1.0, -40)) return false;
        for (int k = 0; k < 3; ++k) {
            points[i][k] = p[k] / p[3];
            if (!std::isfinite(points[i][k])) return false;
        }
    }
    return true;
}

// Whether the drawing of the primitive stays within single precision (what
// OpenGL computes in) and builds a finite frame from the vertices (a
// segment's axis frame divides by its length): only then do the bounds
// below hold.
bool boundedShape(int kind, const double (*points)[3], double reach) {
    constexpr double kLargest = 1e30;
    if (!(reach < kLargest)) return false;
    for (int i = 0; i < kind; ++i)
        for (int k = 0; k < 3; ++k)
            if (!(std::fabs(points[i][k]) < kLargest)) return false;
    if (kind != 2) return true;
    double u[3];
    for (int k = 0; k < 3; ++k) u[k] = points[1][k] - points[0][k];
    const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    return std::isfinite(1.0 / (length * (length + std::fabs(u[0]))));
}

// The shape a completed primitive draws, for bounding it: its vertices,
// how far the drawing reaches beyond their hull, and the matrix from model
// to clip coordinates.
struct BoundedPrimitive {
    int count = 0;  // 1, 2 or 3 vertices
    double points[3][3];
    double reach = 0;
    double clip[16];
};

// False for the primitives whose drawing this cannot bound: other kinds,
// locked points (their padlock is drawn beside them), vertices at infinity
// and shapes beyond single precision.
bool boundPrimitive(const DEGraphicDeviceToGL& device, int kind, double size, BoundedPrimitive& shape) {
    const double perSize = reachPerSize(kind);
    if (perSize < 0) return false;
    if (kind == 1 && (device.mDevice.stateBits & DE_STATE_LOCKED) != 0) return false;
    shape.count = kind;
    shape.reach = perSize * std::fabs(size);
    if (!std::isfinite(shape.reach)) return false;
    if (!finiteVertices(device, shape.count, shape.points)) return false;
    if (!boundedShape(kind, shape.points, shape.reach)) return false;
    double projection[16];
    double modelView[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    multiply(projection, modelView, shape.clip);
    return true;
}

}  // namespace

bool selectionMayHit(const DEGraphicDeviceToGL& device, int kind, double size) {
    BoundedPrimitive shape;
    if (!boundPrimitive(device, kind, size, shape)) return true;
    const int count = shape.count;
    const double reach = shape.reach;
    const double(&points)[3][3] = shape.points;
    const double* clip = shape.clip;
    // The sides w + x, w - x, w + y, w - y of the clip volume as forms over
    // model points; a point of the shape lies within reach of the hull, so
    // a form takes there at most its hull maximum plus |gradient| * reach.
    // A segment's points s(t) = p0 + t (p1 - p0) make each form linear in t:
    // the parameters where the segment comes within reach of every side at
    // once form an interval, and a segment that passes by the volume's
    // corner (within reach of each side, never of all four) is left out too.
    bool outside = false;
    double from = 0, to = 1;
    for (int axis = 0; axis < 2; ++axis) {
        for (double sign : {1.0, -1.0}) {
            double form[4];
            for (int c = 0; c < 4; ++c) form[c] = clip[4 * c + 3] + sign * clip[4 * c + axis];
            const double gradient = std::sqrt(form[0] * form[0] + form[1] * form[1] + form[2] * form[2]);
            double values[3] = {0, 0, 0};
            double highest = -std::numeric_limits<double>::infinity();
            double scale = std::fabs(form[3]);
            for (int i = 0; i < count; ++i) {
                const double* p = points[i];
                values[i] = form[0] * p[0] + form[1] * p[1] + form[2] * p[2] + form[3];
                highest = std::max(highest, values[i]);
                scale = std::max(scale, std::fabs(form[0] * p[0]) + std::fabs(form[1] * p[1]) +
                                            std::fabs(form[2] * p[2]) + std::fabs(form[3]));
            }
            scale += gradient * reach;
            // Clip coordinates beyond single precision: OpenGL's own test
            // cannot be foreseen.
            if (!(scale < 1e30)) return true;
            // OpenGL works in single precision: a shape is left out only
            // when it stays clear of the side by more than its rounding.
            const double margin = gradient * reach + 1e-4 * scale;
            if (highest + margin < 0) outside = true;
            if (kind != 2) continue;
            const double start = values[0] + margin, end = values[1] + margin;
            if (start >= 0 && end >= 0) continue;
            const double crossing = start / (start - end);  // where start + t (end - start) is 0
            if (start < 0) from = std::max(from, crossing);
            else to = std::min(to, crossing);
        }
    }
    return !outside && from <= to;
}

namespace {

// Window coordinates of a model point through `clip` (projection times
// model view) and the viewport; false when it lies on or behind the eye.
bool toWindow(const double clip[16], const GLint viewport[4], const double p[3], double* x, double* y) {
    double c[4];
    for (int row = 0; row < 4; ++row)
        c[row] = clip[row] * p[0] + clip[4 + row] * p[1] + clip[8 + row] * p[2] + clip[12 + row];
    if (!(c[3] > 1e-12) || !std::isfinite(c[3])) return false;
    *x = viewport[0] + (c[0] / c[3] + 1) * viewport[2] / 2;
    *y = viewport[1] + (c[1] / c[3] + 1) * viewport[3] / 2;
    return std::isfinite(*x) && std::isfinite(*y);
}

}  // namespace

void noteFootprint(const DEGraphicDeviceToGL& device, int kind, double size, Footprint& footprint) {
    if (footprint.everywhere) return;
    BoundedPrimitive shape;
    if (!boundPrimitive(device, kind, size, shape)) {
        footprint.everywhere = true;
        return;
    }
    const double reach = shape.reach;
    const double(&points)[3][3] = shape.points;
    const double* clip = shape.clip;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Each vertex in the window, and how far the shape reaches from it
    // there: the images of the reach along the three axes, taken as the
    // sides of a box whose diagonal bounds them; three pixels more for line
    // widths, smoothing, multisampling and single precision.
    double x[3], y[3];
    double radius = 0;
    for (int i = 0; i < kind; ++i) {
        if (!toWindow(clip, viewport, points[i], &x[i], &y[i])) {
            footprint.everywhere = true;
            return;
        }
        double squared = 0;
        for (int axis = 0; axis < 3; ++axis) {
            double longest = 0;
            for (const double sign : {1.0, -1.0}) {
                double moved[3] = {points[i][0], points[i][1], points[i][2]};
                moved[axis] += sign * reach;
                double mx = 0, my = 0;
                if (!toWindow(clip, viewport, moved, &mx, &my)) {
                    footprint.everywhere = true;
                    return;
                }
                longest = std::max(longest, std::hypot(mx - x[i], my - y[i]));
            }
            squared += longest * longest;
        }
        radius = std::max(radius, std::sqrt(squared));
    }
    radius += 3;
    if (kind == 2) {
        footprint.addSegment(x[0], y[0], x[1], y[1], radius);
        return;
    }
    const double left = *std::min_element(x, x + kind), right = *std::max_element(x, x + kind);
    const double bottom = *std::min_element(y, y + kind), top = *std::max_element(y, y + kind);
    footprint.addBox(left - radius, bottom - radius, right + radius, top + radius);
}

void setPickInfo(DEPickInfo* entry, std::uint32_t rawDepth, int kind, sDEObject* object, sDEObject* object2,
                 sDEObject* object3) {
    if (entry == nullptr) return;
    entry->kind = kind;
    entry->depth = static_cast<double>(rawDepth) / 4294967296.0;
    entry->object = object;
    entry->object2 = object2;
    entry->object3 = object3;
}

void mapSelectionHits(const std::uint32_t* buffer, std::size_t bufferWords,
                      const std::vector<sDEObject*>& pickedObjects, int hitCount, DEPickList* picks) {
    if (picks == nullptr) return;
    const std::vector<Hit> hits = readHits(buffer, bufferWords, pickedObjects, hitCount);
    std::vector<std::size_t> surfacesBefore(hits.size() + 1, 0);
    for (std::size_t i = 0; i < hits.size(); ++i)
        surfacesBefore[i + 1] = surfacesBefore[i] + (hits[i].dimension == 3 ? 1 : 0);
    EntryList entries;
    entries.add(0, kKindNothing, nullptr);
    std::uint32_t opaqueLimit = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::size_t> pairing;  // hits that make pairs
    std::size_t triples = 0;
    for (std::size_t hi = 0; hi < hits.size(); ++hi) {
        const Hit& h = hits[hi];
        const int d = h.dimension;
        addLabelTargetEntries(entries, h);
        if (d <= 0) continue;
        DEGraphicAttributesValuesInfo values;
        if (h.zmin > opaqueLimit && attributeValues(h.object, values) && (values.gstate & 1) != 0) continue;
        switch (d) {
            case 1:
                entries.add(h.zmin, 1, h.object);
                break;
            case 2:
                for (int kind : {12, 16, 14, 5}) entries.add(h.zmin, kind, h.object);
                break;
            case 3:
                for (int kind : {21, 25, 23, 5, 13, 22, 17, 26, 15, 24}) entries.add(h.zmin, kind, h.object);
                // Behind the nearest opaque surface; a farther one leaves the
                // limit where it is.
                if (attributeValues(h.object, values) && values.surfaceStyle == 1)
                    opaqueLimit = std::min(opaqueLimit, h.zmax);
                break;
            case 4:
                addLabelEntries(entries, h);
                break;
            default:
                break;
        }
        if (d == 1) continue;
        triples += addPairEntries(entries, hits, hi, surfacesBefore);
        pairing.push_back(hi);
    }
    const int capacity = picks->items != nullptr ? picks->capacity : 0;
    if (triples > 0 && capacity > 0 && entries.size() + triples <= static_cast<std::size_t>(capacity)) {
        for (std::size_t hi : pairing) addTripleEntries(entries, hits, hi);
        triples = 0;
    }
    entries.copyTo(picks, triples);
}

void computePickRay(const DEGlrenderViewInfo* rv) {
    if (rv == nullptr || rv->picks == nullptr) return;
    DEPickList* picks = rv->picks;
    clearRay(picks);
    double p[16];
    double m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    double a[16];
    multiply(p, m, a);
    const LU4 lu(a);
    if (!lu.regular()) return;
    const double nearClip[4] = {0, 0, -1, 1};
    const double farClip[4] = {0, 0, 1, 1};
    const double rightClip[4] = {1, 0, 1, 1};
    const double upClip[4] = {0, 1, 1, 1};
    double nearPoint[3];
    double farPoint[3];
    double direction[3];
    if (!lu.solvePoint(nearClip, nearPoint) || !lu.solvePoint(farClip, farPoint) ||
        !unitVector(nearPoint, farPoint, direction))
        return;
    double point[3];
    if (lu.solvePoint(rightClip, point)) unitVector(farPoint, point, picks->rayXAxis);
    if (lu.solvePoint(upClip, point)) unitVector(farPoint, point, picks->rayYAxis);
    picks->hasRay = true;
    for (int i = 0; i < 3; ++i) {
        picks->rayOrigin[i] = nearPoint[i];
        picks->rayDirection[i] = direction[i];
    }
}

bool pickGView3(sDEObject* view, const DEGView3Info* info, const std::vector<sDEObject*>& renderOrder,
                const DEGlrenderViewInfo* rv) {
    if (DEFailsHere(view != nullptr && info != nullptr && rv != nullptr && rv->picks != nullptr,
                    u"Picking.cpp", __LINE__, u"view != 0 && info != 0 && rv != 0"))
        return false;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, -50);
    glMultMatrixd(info->projectionMatrix);
    computePickRay(rv);

    const int capacity = rv->picks->capacity > 0 ? rv->picks->capacity : 0;
    const std::size_t wanted = 4 * static_cast<std::size_t>(capacity);
    std::array<GLuint, kLocalSelectWords> local{};
    std::unique_ptr<GLuint[]> allocated;
    GLuint* buffer = local.data();
    std::size_t words = local.size();
    if (wanted > local.size()) {
        if (wanted > static_cast<std::size_t>(std::numeric_limits<GLsizei>::max())) return false;
        allocated.reset(new (std::nothrow) GLuint[wanted]);
        if (DEFailsHere(allocated != nullptr, u"Picking.cpp", __LINE__, u"selectBuffer!=0")) return false;
        buffer = allocated.get();
        words = wanted;
    }
    glSelectBuffer(static_cast<GLsizei>(words), buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0xFFFFFFFFu);

    DERenderVisitor visitor;
    {
        DEGraphicDeviceToGL adapter(info->clippingMatrix, info->surfaceClippingMatrix,
                                    info->view.attrValues.nLayers, info->view.attrValues.layers,
                                    GL_DEVICE_SELECTION, rv->scale);
        if (DEFailsHere(adapter.isValid(), u"Picking.cpp", __LINE__, u"adapter.isValid()")) {
            glRenderMode(GL_RENDER);
            return false;
        }
        initRenderVisitor(&visitor, DE_ID_RENDER_GRAPHIC3, &adapter.mDevice, true);
        for (sDEObject* object : renderOrder) renderObjectCallback(&visitor, object);
        glDeviceEndPattern(adapter);
    }
    const GLint hits = glRenderMode(GL_RENDER);
    mapSelectionHits(buffer, words, visitor.pickedObjects, hits, rv->picks);
    return true;
}

bool makeRandomPickRay(const DEGView3Info* info, DEPickList* picks, double radius) {
    if (picks == nullptr) return false;
    std::memset(static_cast<void*>(picks), 0, sizeof *picks);
    if (info == nullptr) return false;
    const double k = std::rand();
    const double k2 = std::rand();
    const double u = radius - 2 * radius * k / RAND_MAX;
    const double v = radius - 2 * radius * k2 / RAND_MAX;
    double lens[16];
    std::memcpy(lens, info->lensMatrix, sizeof lens);
    const double width = info->view.values.width;
    const double height = info->view.values.height;
    for (int i = 0; i < 4; ++i) {
        lens[i] /= width;
        lens[4 + i] /= height;
    }
    double c[16];
    multiply(lens, info->projectionMatrix, c);
    const LU4 lu(c);
    if (!lu.regular()) return false;
    const double nearClip[4] = {u, v, -1, 1};
    const double farClip[4] = {u, v, 1, 1};
    double nearPoint[3];
    double farPoint[3];
    double direction[3];
    if (!lu.solvePoint(nearClip, nearPoint) || !lu.solvePoint(farClip, farPoint) ||
        !unitVector(nearPoint, farPoint, direction))
        return false;
    picks->hasRay = true;
    for (int i = 0; i < 3; ++i) {
        picks->rayOrigin[i] = nearPoint[i];
        picks->rayDirection[i] = direction[i];
    }
    return true;
}

}  // namespace de
