// The net data model: faces and their half-edges, placement, dihedral
// angles, gluing checks, copies and the spanning-tree traversal.
#include "nets/Net.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <unordered_map>

#include "LargePages.h"
#include "algebra/DenseAlgebra.h"
#include "nets/NetGeometry.h"
#include "reals/Tolerance.h"

namespace mk {
namespace Nets {

// ---- Half-edges ----

void HalfEdge::updateDihedralAngle() {
    // Angles are left as they were when a face is missing or when endVertex is -1 because the
    // half-edge has no next. The positions and normals are read as they stand, so both faces must
    // be placed before this runs.
    if (partner == nullptr || face == nullptr || partner->face == nullptr) return;
    const double* start = face->positionOf(startVertex);
    const double* end = face->positionOf(endVertex());
    if (start == nullptr || end == nullptr) return;
    // Equal normals give acos(1) = 0 and so an angle of pi, a flat pair. Perpendicular normals
    // give pi/2 or 3 pi/2, as own x other runs along the edge or against it. Seen from the
    // partner, both the edge and the cross product reverse, so one value serves both half-edges.
    const double angle = dihedralAngle(start, end, face->placement.normal(), partner->face->placement.normal());
    currentAngle = foldedAngle = angle;
    partner->currentAngle = partner->foldedAngle = angle;
}

// ---- Faces ----

HalfEdge* Face::newHalfEdge(size_t expected) {
    HalfEdge* block = localHalfEdges_;
    size_t size = kLocalHalfEdges;
    if (currentBlock_ >= 0) {
        block = halfEdgeBlocks_[static_cast<size_t>(currentBlock_)].records.get();
        size = halfEdgeBlocks_[static_cast<size_t>(currentBlock_)].size;
    }
    // The test is for equality, so the used count must never pass the block's size. One turn is
    // enough, since every heap block holds at least four records.
    while (currentBlockUsed_ == size) {
        // The next block kept from before, else a new one.
        ++currentBlock_;
        currentBlockUsed_ = 0;
        if (static_cast<size_t>(currentBlock_) == halfEdgeBlocks_.size()) {
            // Blocks grow with the face. When appendHalfEdge adds one at a time to an empty face,
            // the local three are followed by blocks of 4, 7 and 14 records.
            const size_t n = std::max<size_t>(expected, std::max<size_t>(4, halfEdges.size()));
            // Growing this vector moves only the owning pointers, not the records, so half-edges
            // already handed out keep their addresses.
            halfEdgeBlocks_.push_back({std::make_unique<HalfEdge[]>(n), n});
        }
        block = halfEdgeBlocks_[static_cast<size_t>(currentBlock_)].records.get();
        size = halfEdgeBlocks_[static_cast<size_t>(currentBlock_)].size;
    }
    HalfEdge* h = &block[currentBlockUsed_++];
    *h = HalfEdge();
    return h;
}

// Half-edges of other faces that have a partner here are not told: their partner pointers must be
// reset or dropped along with this face.
void Face::releaseHalfEdges() {
    halfEdges.clear();
    halfEdgeBlocks_.clear();
    currentBlock_ = -1;
    currentBlockUsed_ = 0;
}

// Unlike clearKeepingStorage, this leaves the index and the visited mark as they are.
void Face::clear() {
    vertices.clear();
    releaseHalfEdges();
    triangles.clear();
    placement.setIdentity();
    symbol.clear();
    tag = 0;
    regularSides = 0;
    regularStep = 0;
}

void Face::clearKeepingStorage() {
    vertices.clear();
    triangles.clear();
    halfEdges.clear();
    // Half-edges are handed out again from the first block, each reset as
    // it is.
    currentBlock_ = -1;
    // Together with block -1 this rewinds the hand-out to the first local record. The heap blocks
    // stay in their list, and newHalfEdge steps through them again before it allocates.
    currentBlockUsed_ = 0;
    placement.setIdentity();
    resetDescription();
}

void Face::resetDescription() {
    symbol.clear();
    tag = 0;
    regularSides = 0;
    regularStep = 0;
    index = 0;
    visited = false;
}

// Half-edges below the new count keep their records and links. Shrinking drops only the pointers:
// the records behind them are not handed out again until the hand-out is rewound by a clear.
void Face::resize(int vertexCount, int halfEdgeCount, int triangleCount) {
    vertices.resize(static_cast<size_t>(vertexCount));
    triangles.resize(static_cast<size_t>(triangleCount));
    // Taken before the array changes size, as it marks where the slots without a record begin.
    // Going from 3 to 5 half-edges keeps 0 to 2 and fills slots 3 and 4.
    const size_t kept = std::min(halfEdges.size(), static_cast<size_t>(halfEdgeCount));
    halfEdges.resize(static_cast<size_t>(halfEdgeCount), nullptr);
    for (size_t i = kept; i < halfEdges.size(); ++i) halfEdges[i] = newHalfEdge(halfEdges.size() - i);
}

void Face::resizeForShape(int vertexCount, int halfEdgeCount, int triangleCount) {
    vertices.resizeForOverwrite(static_cast<size_t>(vertexCount));
    triangles.resizeForOverwrite(static_cast<size_t>(triangleCount));
    const size_t kept = std::min(halfEdges.size(), static_cast<size_t>(halfEdgeCount));
    // No fill value is given here, unlike in resize, so the loop below has to set every slot from
    // `kept` on before anything reads it.
    halfEdges.resizeForOverwrite(static_cast<size_t>(halfEdgeCount));
    for (size_t i = kept; i < halfEdges.size(); ++i) halfEdges[i] = newHalfEdge(halfEdges.size() - i);
}

// Net::copyFrom tries this index first to find a half-edge in its face, and searches only when it
// does not match.
void Face::numberEdges() {
    for (size_t i = 0; i < halfEdges.size(); ++i) halfEdges[i]->edgeIndex = static_cast<int>(i);
}

// Needs at least as many vertices as half-edges. Only this side of a gluing is undone: a former
// partner still points here.
void Face::linkBoundaryCycle() {
    const int n = halfEdgeCount();
    for (int i = 0; i < n; ++i) {
        HalfEdge& h = *halfEdges[static_cast<size_t>(i)];
        h.face = this;
        h.startVertex = i;
        // The ends wrap around: with four half-edges, number 3 has next 0 and previous 2, and
        // number 0 has previous 3.
        h.next = halfEdges[static_cast<size_t>(i + 1 < n ? i + 1 : 0)];
        h.previous = halfEdges[static_cast<size_t>(i > 0 ? i - 1 : n - 1)];
        h.partner = nullptr;
        h.currentAngle = h.foldedAngle = 0.0;
        h.edgeIndex = i;
    }
}

void Face::placeVertices() {
    // The placement read once: the vertices written cannot change it.
    const double x[3] = {placement.position[0], placement.position[1], placement.position[2]};
    const double e1[3] = {placement.e1()[0], placement.e1()[1], placement.e1()[2]};
    const double e2[3] = {placement.e2()[0], placement.e2()[1], placement.e2()[2]};
    const double d = placement.scale;
    for (Vertex& v : vertices) {
        const double a = v.u, b = v.v;
        // With position (1, 2, 3), scale 2 and the identity rotation, the vertex (3, 4) lands at
        // (1 + 2 * 3, 2 + 2 * 4, 3) = (7, 10, 3).
        v.position[0] = x[0] + d * (a * e1[0] + b * e2[0]);
        v.position[1] = x[1] + d * (a * e1[1] + b * e2[1]);
        v.position[2] = x[2] + d * (a * e1[2] + b * e2[2]);
        // The fourth coordinate 1 lets a four-term dot product with a plane (a, b, c, d) give ax +
        // by + cz + d, as liesOnPlane needs.
        v.position[3] = 1.0;
    }
}

// The source must be another face: this face's half-edges are released before the source's are
// read. The index is not copied, and the links stay null until Net::copyFrom sets them.
void Face::copyContentsFrom(const Face& source) {
    vertices = source.vertices;
    triangles = source.triangles;
    symbol = source.symbol;
    placement = source.placement;
    tag = source.tag;
    regularSides = source.regularSides;
    regularStep = source.regularStep;
    visited = false;
    releaseHalfEdges();
    halfEdges.reserve(source.halfEdges.size());
    for (const HalfEdge* h : source.halfEdges) {
        HalfEdge* copy = newHalfEdge(source.halfEdges.size());
        copy->face = this;
        copy->startVertex = h->startVertex;
        copy->edgeIndex = h->edgeIndex;
        copy->currentAngle = h->currentAngle;
        copy->foldedAngle = h->foldedAngle;
        copy->degreesRead = h->degreesRead;
        halfEdges.push_back(copy);
    }
}

void Face::setPlacedTriangle(const double points[6], const double matrix[16]) {
    static_assert(kLocalHalfEdges == 3, "a triangle's half-edges are the local ones");
    vertices.resizeForOverwrite(3);
    triangles.resizeForOverwrite(1);
    halfEdges.resizeForOverwrite(3);
    // The three half-edges are the local ones, handed out as from a
    // cleared face; the heap blocks stay kept.
    currentBlock_ = -1;
    // The three local records count as used, so a half-edge added later comes from a heap block
    // instead of overwriting one of the triangle's.
    currentBlockUsed_ = kLocalHalfEdges;
    resetDescription();
    triangles[0] = Triangle{{0, 1, 2}};
    placement.setFromSimilitude(matrix);
    // setFromSimilitude leaves the quaternion alone, and one from an earlier use of this face
    // would not belong to the new rotation.
    for (double& q : placement.quaternionRead) q = 0.0;
    // As placeVertices computes them.
    const double x[3] = {matrix[12], matrix[13], matrix[14]};
    const double e1[3] = {matrix[0], matrix[1], matrix[2]};
    const double e2[3] = {matrix[4], matrix[5], matrix[6]};
    const double d = 1.0;
    for (int i = 0; i < 3; ++i) {
        Vertex& v = vertices[static_cast<size_t>(i)];
        const double a = points[2 * i], b = points[2 * i + 1];
        v.u = a;
        v.v = b;
        v.position[0] = x[0] + d * (a * e1[0] + b * e2[0]);
        v.position[1] = x[1] + d * (a * e1[1] + b * e2[1]);
        v.position[2] = x[2] + d * (a * e1[2] + b * e2[2]);
        v.position[3] = 1.0;
        // The arrays were sized for overwriting, so a reused vertex may still carry values from an
        // earlier shape; every field is therefore written.
        v.planeValue = 0.0;
        v.side = 0;
        v.auxiliary = false;
    }
    // These records do not pass through newHalfEdge, which would reset them, so each field is set
    // here, degreesRead included.
    for (int i = 0; i < 3; ++i) {
        HalfEdge& h = localHalfEdges_[i];
        halfEdges[static_cast<size_t>(i)] = &h;
        h.face = this;
        h.next = &localHalfEdges_[i + 1 < 3 ? i + 1 : 0];
        h.previous = &localHalfEdges_[i > 0 ? i - 1 : 2];
        h.partner = nullptr;
        h.currentAngle = 0.0;
        h.foldedAngle = 0.0;
        h.degreesRead = 0.0;
        h.startVertex = i;
        h.edgeIndex = i;
    }
}

HalfEdge* Face::appendHalfEdge() {
    HalfEdge* h = newHalfEdge();
    halfEdges.push_back(h);
    h->face = this;
    // The index is the count less one because the half-edge is already in the array. Its start
    // vertex and links are still unset.
    h->edgeIndex = halfEdgeCount() - 1;
    return h;
}

// ---- Face blocks ----

// The faces made together: this header, then the faces.
struct Face::Block {
    // Counts the faces alive in the block, plus one for the FaceMaker while it exists. It is a
    // plain integer, so faces of one block must not be made or released on several threads at
    // once.
    size_t live = 0;
    size_t bytes = 0;  // the whole block's, this header included
};

namespace {

// Blocks from this size on are mapped in large pages: the C library would
// map them on their own anyway (and give them back when freed), one page
// fault per 4 KiB each time a net of that size is made; smaller ones stay
// in the library's heap, which keeps their memory between nets.
constexpr size_t kMappedFaceBlock = size_t{32} << 20;

// Faces start on cache-line boundaries: a face then spans no more lines
// than its size asks for.
constexpr size_t kFaceAlignment = 64;

// aligned_alloc is given a multiple of the alignment: 100 bytes are rounded up to 128.
char* acquireFaceBlock(size_t bytes) {
    void* memory = bytes >= kMappedFaceBlock
                       ? ovx::mapLargePages(bytes)
                       : std::aligned_alloc(kFaceAlignment, (bytes + kFaceAlignment - 1) / kFaceAlignment * kFaceAlignment);
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<char*>(memory);
}

// The byte count must be the one passed to acquireFaceBlock, since it alone decides between
// unmapping and free.
void releaseFaceBlock(void* memory, size_t bytes) {
    if (bytes >= kMappedFaceBlock)
        ovx::unmapLargePages(memory, bytes);
    else
        std::free(memory);
}

}  // namespace

FacePointer makeFace() {
    return FacePointer(new Face());
}

FaceMaker::FaceMaker(size_t count) {
    // The header is rounded up to whole cache lines, so the first face starts on one too.
    constexpr size_t kFaceBlockHeader = (sizeof(Face::Block) + kFaceAlignment - 1) / kFaceAlignment * kFaceAlignment;
    static_assert(kFaceAlignment % alignof(Face) == 0, "the block's memory is aligned for faces");
    if (count == 0) count = 1;
    // Keeps the byte count from wrapping around; the amounts subtracted leave room for the header
    // and for the rounding in acquireFaceBlock.
    if (count > (static_cast<size_t>(-1) - kFaceBlockHeader - kFaceAlignment) / sizeof(Face)) throw std::bad_alloc();
    const size_t bytes = kFaceBlockHeader + count * sizeof(Face);
    char* memory = acquireFaceBlock(bytes);
    block_ = new (memory) Face::Block();
    block_->bytes = bytes;
    // The maker holds the block as a face would.
    block_->live = 1;
    faces_ = reinterpret_cast<Face*>(memory + kFaceBlockHeader);
    count_ = count;
}

// Faces may outlive their maker. With two faces made, the count is 3; the maker's end leaves 2,
// and the block goes with the second face disposed of.
FaceMaker::~FaceMaker() {
    if (--block_->live == 0) releaseFaceBlock(block_, block_->bytes);
}

// No check is made for room, so callers look at remaining() first. The count rises only once the
// face is built.
FacePointer FaceMaker::make() {
    // Every member has its start value without the object being zeroed first.
    Face* f = new (faces_ + made_++) Face;
    f->block_ = block_;
    ++block_->live;
    return FacePointer(f);
}

void FaceDisposal::operator()(Face* face) const {
    // Read before the destructor runs, as the member is gone afterwards. A null block means the
    // face came from makeFace and is deleted by itself.
    Face::Block* block = face->block_;
    if (block == nullptr) {
        delete face;
        return;
    }
    face->~Face();
    if (--block->live == 0) releaseFaceBlock(block, block->bytes);
}

// ---- Nets ----

void Net::clear() {
    faces.clear();
    referenceFace = -1;
    storedVolume = -1.0;
}

std::vector<FacePointer> Net::takeFaces() {
    std::vector<FacePointer> taken;
    taken.swap(faces);
    clear();
    return taken;
}

// Faces are held by pointer, so the reference returned stays valid while the net grows, until the
// face is removed.
Face& Net::appendFace(FacePointer face) {
    face->index = faceCount();
    faces.push_back(std::move(face));
    return *faces.back();
}

Face& Net::appendNewFace() {
    return appendFace(makeFace());
}

// Needed after faces are removed or reordered: setReferenceFaceOnPlane returns the stored index
// and isFirstAroundCorner compares it.
void Net::renumberFaces() {
    for (size_t i = 0; i < faces.size(); ++i) faces[i]->index = static_cast<int>(i);
}

Face* Net::face(int index) const {
    // When there is no reference face either, the index is still -1 and the range test below
    // yields null.
    if (index == -1) index = referenceFace;
    return index >= 0 && index < faceCount() ? faces[static_cast<size_t>(index)].get() : nullptr;
}

HalfEdge* Net::halfEdge(int faceIndex, int edge) const {
    Face* f = face(faceIndex);
    return f != nullptr ? f->halfEdge(edge) : nullptr;
}

long long Net::halfEdgeTotal() const {
    long long total = 0;
    for (const auto& f : faces) total += f->halfEdgeCount();
    return total;
}

// The copies are built aside and moved in at the end, so an exception on the way leaves this net
// as it was.
void Net::copyFrom(const Net& source) {
    if (&source == this) return;
    std::vector<FacePointer> copies;
    copies.reserve(source.faces.size());
    for (const auto& f : source.faces) {
        auto copy = makeFace();
        copy->copyContentsFrom(*f);
        copy->index = static_cast<int>(copies.size());
        copies.push_back(std::move(copy));
    }
    // The copy of a source half-edge: same face position, same position in
    // its face (its edge index, else found by a search).
    std::unordered_map<const Face*, size_t> facePosition;
    facePosition.reserve(source.faces.size());
    for (size_t i = 0; i < source.faces.size(); ++i) facePosition[source.faces[i].get()] = i;
    // Links that lead to a face or half-edge outside the source become null, so the copy never
    // points into another net.
    const auto mapped = [&](const HalfEdge* h) -> HalfEdge* {
        if (h == nullptr || h->face == nullptr) return nullptr;
        auto it = facePosition.find(h->face);
        if (it == facePosition.end()) return nullptr;
        const Face& from = *source.faces[it->second];
        Face& to = *copies[it->second];
        size_t position = static_cast<size_t>(h->edgeIndex);
        if (h->edgeIndex < 0 || position >= from.halfEdges.size() || from.halfEdges[position] != h) {
            auto found = std::find(from.halfEdges.begin(), from.halfEdges.end(), h);
            if (found == from.halfEdges.end()) return nullptr;
            position = static_cast<size_t>(found - from.halfEdges.begin());
        }
        return to.halfEdges[position];
    };
    // Links wait for this second pass because a partner may lie in a face that comes later in the
    // list.
    for (size_t fi = 0; fi < source.faces.size(); ++fi) {
        const Face& from = *source.faces[fi];
        for (size_t i = 0; i < from.halfEdges.size(); ++i) {
            const HalfEdge& h = *from.halfEdges[i];
            HalfEdge& c = *copies[fi]->halfEdges[i];
            c.next = mapped(h.next);
            c.previous = mapped(h.previous);
            c.partner = mapped(h.partner);
        }
    }
    faces = std::move(copies);
    referenceFace = source.referenceFace;
    storedVolume = source.storedVolume;
}

// Works on the vertex positions as they stand, so the faces must be placed first. Pairs that stay
// glued keep their angles; only new pairs have theirs computed.
void Net::checkGluing(bool glueNewPairs) {
    const int bits = kNetBits / 2;
    const auto meets = [&](const HalfEdge& a, const HalfEdge& b) {
        const double* as = a.face->positionOf(a.startVertex);
        const double* ae = a.face->positionOf(a.endVertex());
        const double* bs = b.face->positionOf(b.startVertex);
        const double* be = b.face->positionOf(b.endVertex());
        if (as == nullptr || ae == nullptr || bs == nullptr || be == nullptr) return false;
        // Glued half-edges run in opposite directions, so the start of one is compared with the
        // end of the other.
        return areProportional(4, as, 1, be, 1, bits) && areProportional(4, ae, 1, bs, 1, bits);
    };
    for (const auto& f : faces)
        for (const auto& h : f->halfEdges) {
            HalfEdge* b = h->partner;
            if (b != nullptr && !meets(*h, *b)) {
                b->partner = nullptr;
                h->partner = nullptr;
            }
        }
    if (!glueNewPairs) return;
    for (size_t fi = 0; fi < faces.size(); ++fi)
        for (const auto& a : faces[fi]->halfEdges) {
            if (a->partner != nullptr) continue;
            bool found = false;
            // Searching only later faces looks at each pair of faces once and never glues a face
            // to itself. The first free edge that meets wins.
            for (size_t gi = fi + 1; gi < faces.size() && !found; ++gi)
                for (const auto& b : faces[gi]->halfEdges) {
                    if (b->partner != nullptr || !meets(*a, *b)) continue;
                    a->partner = b;
                    b->partner = a;
                    a->updateDihedralAngle();
                    found = true;
                    break;
                }
        }
}

int Net::setReferenceFaceOnPlane(const double plane[4]) {
    for (const auto& f : faces)
        if (f->liesOnPlane(plane)) {
            referenceFace = f->index;
            return referenceFace;
        }
    referenceFace = -1;
    return -1;
}

// If faces 2, 5 and 7 share a corner, only the half-edge starting there in face 2 gives true, so a
// caller can handle the corner once.
bool Net::isFirstAroundCorner(const HalfEdge* s, long long bound) {
    // Every step moves to another half-edge around the corner; a walk that
    // neither closes nor ends within the half-edge count is cut short.
    const int own = s->face->index;
    bool boundary = false;
    const HalfEdge* h = s;
    for (long long step = 0; step < bound; ++step) {
        const HalfEdge* p = h->partner;
        if (p == nullptr || p->next == nullptr) {
            boundary = true;
            break;
        }
        h = p->next;
        if (h == s) break;
        // Indices must be distinct and up to date for exactly one face to win.
        if (h->face->index < own) return false;
    }
    if (!boundary) return true;
    // The first walk stopped at an unglued edge, so faces on the other side of s are still unseen.
    // This one turns the other way: the previous half-edge ends at the corner, and its partner
    // starts there.
    h = s;
    for (long long step = 0; step < bound; ++step) {
        const HalfEdge* p = h->previous;
        if (p == nullptr || p->partner == nullptr) break;
        h = p->partner;
        if (h == s) break;
        if (h->face->index < own) return false;
    }
    return true;
}

// Expects every visited mark to be false on entry. A face is scanned only after the call that
// reached it, so a processor that places children always finds the parent handled.
void Net::forEachSpanningEdge(Face* start, NetEdgeProcessor& processor) {
    if (start == nullptr) return;
    // A level's faces with the first edge each may still take a neighbour
    // from: edges before it lead to visited faces, and visited faces stay so.
    struct Entry {
        Face* face;
        size_t edge;
    };
    start->visited = true;
    std::vector<Entry> current{{start, 0}}, next;
    while (!current.empty()) {
        std::vector<Entry> staying;
        staying.reserve(current.size());
        for (Entry entry : current) {
            Face* f = entry.face;
            HalfEdge* found = nullptr;
            for (; entry.edge < f->halfEdges.size(); ++entry.edge) {
                HalfEdge* h = f->halfEdges[entry.edge];
                if (h->partner != nullptr && h->partner->face != nullptr && !h->partner->face->visited) {
                    found = h;
                    break;
                }
            }
            if (found == nullptr) continue;  // the face leaves the level
            // Marked at once, so no other face of this level can take the same neighbour.
            found->partner->face->visited = true;
            next.push_back({found->partner->face, 0});
            processor.process(found);
            // The entry keeps its edge position, and the next pass steps over it as visited. A
            // start face with neighbours A, B and C takes one in each of three passes, and leaves
            // the level in the fourth.
            staying.push_back(entry);
        }
        current.swap(staying);
        // The next level starts only when no face of this one can take another neighbour.
        if (current.empty() && !next.empty()) {
            current.swap(next);
            next.clear();
        }
    }
    for (const auto& f : faces) f->visited = false;
}

}  // namespace Nets
}  // namespace mk
