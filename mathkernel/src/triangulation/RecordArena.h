// Storage the record pools of one triangulation share for their middle-sized
// blocks: runs carved one after the other from a few large chunks of the
// heap. Growing and freeing the pools' blocks one by one left a large free
// run at the top of the heap, which the allocator gave back to the system,
// so that the next triangulation of the same size faulted every page in
// again. One large chunk is handled by the allocator as a whole: it keeps
// such a chunk's memory for the next one instead of trimming it, and only the
// pages the records use are ever touched. Blocks are never given back one by
// one; the chunks go when the arena is released. A failed allocation is an
// answer (null), not an exception.
#ifndef OVXMK_NETS_RECORDARENA_H
#define OVXMK_NETS_RECORDARENA_H

#include <cstddef>
#include <cstdlib>

namespace mk {

class RecordArena {
public:
    RecordArena() = default;
    ~RecordArena() { release(); }
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // `bytes` of storage (aligned as the heap aligns, contents undefined),
    // from the last chunk while it has room, else from a new one; null when
    // the arena holds its most chunks already or the heap has no room.
    void* allocate(std::size_t bytes) {
        if (bytes > static_cast<std::size_t>(-1) - kAlignment) return nullptr;
        const std::size_t length = (bytes + kAlignment - 1) / kAlignment * kAlignment;
        if (count_ > 0) {
            Chunk& last = chunks_[count_ - 1];
            if (last.length - last.used >= length) {
                void* block = last.data + last.used;
                last.used += length;
                return block;
            }
        }
        if (count_ == kMostChunks) return nullptr;
        // Each chunk twice the last: all of them together stay below twice
        // the largest, and the allocator keeps that much free heap once it
        // has given back a chunk of the largest size.
        std::size_t size = kChunkBytes;
        for (int i = 0; i < count_ && size <= static_cast<std::size_t>(-1) / 4; ++i) size *= 2;
        if (size < length) size = length;
        auto* data = static_cast<unsigned char*>(std::malloc(size));
        if (data == nullptr) return nullptr;
        chunks_[count_++] = Chunk{data, size, length};
        return data;
    }

    // Whether the block came from this arena.
    bool owns(const void* block) const {
        const auto* byte = static_cast<const unsigned char*>(block);
        for (int i = 0; i < count_; ++i)
            if (byte >= chunks_[i].data && byte < chunks_[i].data + chunks_[i].length) return true;
        return false;
    }

    // Frees every chunk: the blocks handed out are gone.
    void release() {
        for (int i = 0; i < count_; ++i) std::free(chunks_[i].data);
        count_ = 0;
    }

    // Takes over other's chunks; other is left empty.
    void takeFrom(RecordArena& other) {
        release();
        for (int i = 0; i < other.count_; ++i) chunks_[i] = other.chunks_[i];
        count_ = other.count_;
        other.count_ = 0;
    }

private:
    struct Chunk {
        unsigned char* data;
        std::size_t length;
        std::size_t used;
    };

    // Blocks start on cache lines relative to their chunk's start.
    static constexpr std::size_t kAlignment = 64;
    // The first chunk holds the middle-sized blocks of a triangulation of
    // some thousand edges; larger ones take two or three chunks.
    static constexpr std::size_t kChunkBytes = std::size_t(2) << 20;
    static constexpr int kMostChunks = 8;

    Chunk chunks_[kMostChunks] = {};
    int count_ = 0;
};

}  // namespace mk

#endif
