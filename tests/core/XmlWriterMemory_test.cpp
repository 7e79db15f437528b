// The XML writer's memory: a save streams its text through a fixed buffer,
// so a small tree whose text is large (deep indentation) is saved without
// holding that text. Heap use is measured with a replaced operator new.
#include "StringTable.h"
#include "TreeRep.h"
#include "WideText.h"

#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEXml.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace xmlwritermemory_test {

namespace {

std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

// Each block carries its size in front of it.
constexpr size_t kHeader = 16;

void* allocate(size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) throw std::bad_alloc();
    *reinterpret_cast<size_t*>(block) = size;
    const long long now = liveBytes += static_cast<long long>(size);
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return block + kHeader;
}

void release(void* p) {
    if (p == nullptr) return;
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    liveBytes -= static_cast<long long>(*reinterpret_cast<size_t*>(block));
    std::free(block);
}

}  // namespace

}  // namespace xmlwritermemory_test

// The replaced allocation functions belong to the global namespace.
void* operator new(size_t size) { return xmlwritermemory_test::allocate(size); }
void* operator new[](size_t size) { return xmlwritermemory_test::allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return xmlwritermemory_test::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return xmlwritermemory_test::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { xmlwritermemory_test::release(p); }
void operator delete[](void* p) noexcept { xmlwritermemory_test::release(p); }
void operator delete(void* p, size_t) noexcept { xmlwritermemory_test::release(p); }
void operator delete[](void* p, size_t) noexcept { xmlwritermemory_test::release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { xmlwritermemory_test::release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { xmlwritermemory_test::release(p); }

namespace xmlwritermemory_test {

namespace {

using de::TreeRepPtr;
using ovxtest::u16;

// 998 nested elements around 20,000 empty leaves: under 100 KB as a tree,
// about 84 MB as text, because every leaf is indented by its depth.
TreeRepPtr deepDocument() {
    const int id = DEGetStringIndex(u"group", 1);
    const int leafId = DEGetStringIndex(u"leaf", 1);
    TreeRepPtr root(de::createTreeRep(id, nullptr));
    sDETreeRep* inner = root.get();
    for (int depth = 1; depth < 998; ++depth) {
        sDETreeRep* child = de::createTreeRep(id, nullptr);
        inner->child = child;
        inner = child;
    }
    for (int i = 0; i < 20000; ++i) {
        sDETreeRep* leaf = de::createTreeRep(leafId, u"");
        leaf->next = inner->child;
        inner->child = leaf;
    }
    return root;
}

struct Counter {
    long long characters = 0;
    static void write(void* user, const DEWChar*, int count) { static_cast<Counter*>(user)->characters += count; }
};

TEST(XmlWriterMemory, SavingStreamsThroughAFixedBuffer) {
    de::clearStringTable();
    TreeRepPtr tree = deepDocument();
    constexpr long long kBound = 1 << 20;

    peakBytes = liveBytes.load();
    long long before = liveBytes;
    Counter counter;
    sDEOutStream out{Counter::write, &counter};
    ASSERT_EQ(DESerializeTreeRep(tree.get(), &out), 0);
    EXPECT_GT(counter.characters, 80000000);
    EXPECT_LT(peakBytes - before, kBound) << "stream";

    char folder[] = "/tmp/ovx-xml-memory-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/deep.ovx";
    peakBytes = liveBytes.load();
    before = liveBytes;
    ASSERT_EQ(DESerializeTreeRepToLocalFile(tree.get(), u16(path).c_str()), 1);
    EXPECT_LT(peakBytes - before, kBound) << "file";
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, counter.characters + 39);  // the declaration and its line feed
    ::unlink(path.c_str());
    ::rmdir(folder);
    tree.reset();
    de::clearStringTable();
}

}  // namespace

}  // namespace xmlwritermemory_test
