// Speed of documents as trees: writing and reading a 10 MB XML document, and
// an undo step on a document of 10,000 objects (snapshot and difference trees).
#include "ClassRegistry.h"
#include "Object.h"
#include "StringTable.h"
#include "TreeRep.h"
#include "Xml.h"

#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEXml.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// kDoc and kPoint serve both as class numbers and as indices in the string table, while kCoords is
// only the id of the element a point writes. All three share one number space with the indices
// 1003 to 1027 bound in setUpEngine, so a new id must collide with none of them.
constexpr int kDoc = 3000;
constexpr int kPoint = 3001;
constexpr int kCoords = 3100;

// Linux reports ru_maxrss in KiB, hence the division by 1024. It is the high-water mark of the
// whole process and never falls, so a benchmark's counter includes the peaks of those run before
// it; run one alone with a filter to compare memory.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Each benchmark calls this before it touches trees or objects, and the static flag makes the
// registration happen once per process.
void setUpEngine() {
    static bool done = false;
    if (done) return;
    done = true;
    const std::pair<int, const char16_t*> names[] = {
        {1003, u"delta"}, {1004, u"destroy_object"}, {1006, u"id"}, {1007, u"label"}, {1020, u"object"},
        {1027, u"state"}, {kDoc, u"doc"},            {kPoint, u"point3"}, {kCoords, u"coords"},
    };
    for (const auto& [id, name] : names) DESetStringIndex(name, id);
    de::registerRootClass();
    // Answering 1 to both acceptance questions lets the document take other objects as members
    // without further checks; other messages go to object_proc.
    auto docProc = [](sDEObject* o, int message, void* argument) -> int {
        if (message == de::kQueryAcceptMember || message == de::kQueryAcceptAttribute) return 1;
        return object_proc(o, message, argument);
    };
    auto pointProc = [](sDEObject* o, int message, void* argument) -> int {
        // There is no return in this branch: after the coords element is added, the message goes
        // on to object_proc below, which handles it as for a plain object.
        if (message == de::kSerializeValueElements) {
            DEInsertTreeRepChild(static_cast<sDETreeRep*>(argument),
                                 DECreateTreeRep(kCoords, u"0.12345678901234567 -3.25 17.5 1"));
        } else if (message == de::kParseValueElement &&
                   static_cast<const sDETreeRep*>(argument)->elementId == kCoords) {
            // The element is claimed as handled and its text is not stored, since every point
            // writes the same constant coordinates.
            return 1;
        }
        // Repeated from docProc because this procedure passes the rest straight to object_proc,
        // not through docProc, although kPoint is registered with kDoc as its base.
        if (message == de::kQueryAcceptMember || message == de::kQueryAcceptAttribute) return 1;
        return object_proc(o, message, argument);
    };
    DERegisterClass(kDoc, de::kObjectClass, 0, docProc);
    DERegisterClass(kPoint, kDoc, 0, pointProc);
    de::initializeXmlLibrary();
}

// A document of pages of elements whose XML is about `bytes` long.
sDETreeRep* makeDocument(size_t bytes) {
    // The ids are looked up once here, not for each of the tens of thousands of elements below.
    const int document = DEGetStringIndex(u"document", 1);
    const int page = DEGetStringIndex(u"page", 1);
    const int point = DEGetStringIndex(u"point", 1);
    const int label = DEGetStringIndex(u"label", 1);
    const int text = DEGetStringIndex(u"text", 1);
    sDETreeRep* root = DECreateTreeRep(document, nullptr);
    // This is an estimate, not a measurement: each point counts as 150 bytes and the target is
    // tested only between pages, so a page adds 15,000. For 10u << 20, which is 10,485,760, the
    // loop stops after 700 pages or 70,000 points.
    size_t written = 0;
    int n = 0;
    while (written < bytes) {
        sDETreeRep* p = DECreateTreeRep(page, nullptr);
        for (int k = 0; k < 100; ++k, ++n) {
            sDETreeRep* e = DECreateTreeRep(point, nullptr);
            // The accented letters and the characters & and < make the writer encode and escape,
            // so the timing covers more than copying plain ASCII.
            DEInsertTreeRepChild(e, DECreateTreeRep(text, u"R\u00e9sum\u00e9 & <notes> about the figure"));
            DEInsertTreeRepChild(e, DECreateTreeRep(label, u"P12"));
            DEInsertTreeRepChild(p, e);
            written += 150;
        }
        DEInsertTreeRepChild(root, p);
    }
    // The caller owns the whole tree through its root; the benchmarks hold it in a TreeRepPtr.
    return root;
}

// The process id keeps simultaneous runs apart. Within one process the path is always the same, so
// each benchmark removes its file at the end.
std::string tempPath() { return "/tmp/ovx-bench-" + std::to_string(::getpid()) + ".ovx"; }

long fileSize(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

void BM_WriteXmlFile10MB(benchmark::State& state) {
    setUpEngine();
    de::TreeRepPtr tree(makeDocument(10u << 20));
    const std::string path = tempPath();
    // Widening character by character is enough because the path is pure ASCII.
    const std::u16string widePath(path.begin(), path.end());
    for (auto _ : state) {
        if (DESerializeTreeRepToLocalFile(tree.get(), widePath.c_str()) != 1) state.SkipWithError("write failed");
    }
    const long size = fileSize(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    state.counters["file_MB"] = static_cast<double>(size) / (1 << 20);
    state.counters["peak_rss_MB"] = peakMegabytes();
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteXmlFile10MB)->Unit(benchmark::kMillisecond);

// The same bytes written plainly: one write, fsync, rename over the target.
bool plainWrite(const std::string& bytes, const std::string& path) {
    // The temporary file lies beside the target, so the rename stays within one file system and
    // replaces the target in one step.
    const std::string temp = path + ".plain";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop continues from what is done. An error or
    // a zero leaves done short, which the check below turns into a failure.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    // The rename happens only after a complete write and a successful fsync; otherwise the target
    // keeps its former content.
    return ok && ::rename(temp.c_str(), path.c_str()) == 0;
}

// Writing the document against a plain write of its bytes, interleaved in one
// loop, each going first every other iteration (a write pays for the disk
// work the one before it left behind); the counters give the ratio's minimum
// and median over the iterations, and the ratio of the median times.
void BM_WriteXmlFileVersusPlainWrite(benchmark::State& state) {
    setUpEngine();
    de::TreeRepPtr tree(makeDocument(static_cast<size_t>(9.6 * (1 << 20))));
    const std::string path = tempPath();
    const std::string plainPath = path + ".copy";
    const std::u16string widePath(path.begin(), path.end());
    // This first save, outside the timing, supplies the bytes for the plain write, so both sides
    // write the same content.
    DESerializeTreeRepToLocalFile(tree.get(), widePath.c_str());
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first argument keep the line from being parsed as a
    // function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> ratios, projectMs, plainMs;
    using Clock = std::chrono::steady_clock;
    // Each call of project or plain appends exactly one time to its series, so after both have run
    // the two back() values belong to the same iteration.
    auto project = [&] {
        const auto t0 = Clock::now();
        if (DESerializeTreeRepToLocalFile(tree.get(), widePath.c_str()) != 1) state.SkipWithError("write failed");
        projectMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    };
    auto plain = [&] {
        const auto t0 = Clock::now();
        if (!plainWrite(bytes, plainPath)) state.SkipWithError("plain write failed");
        plainMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    };
    bool projectFirst = true;
    for (auto _ : state) {
        if (projectFirst) {
            project();
            plain();
        } else {
            plain();
            project();
        }
        projectFirst = !projectFirst;
        // A ratio above 1 means the document's save was slower: 30 ms against 20 ms gives 1.5.
        ratios.push_back(projectMs.back() / plainMs.back());
    }
    // Sorting each series by itself breaks the pairing, so it must follow the loop. The two
    // medians can then differ: saves of 10, 20 and 60 ms against plain writes of 20, 10 and 30
    // give ratios 0.5, 2 and 2, so ratio_median is 2 while ratio_of_medians is 20 / 20 = 1.
    for (auto* series : {&ratios, &projectMs, &plainMs}) std::sort(series->begin(), series->end());
    if (!ratios.empty()) {
        state.counters["ratio_min"] = ratios.front();
        state.counters["ratio_median"] = ratios[ratios.size() / 2];
        state.counters["write_ms_median"] = projectMs[projectMs.size() / 2];
        state.counters["plain_ms_median"] = plainMs[plainMs.size() / 2];
        state.counters["ratio_of_medians"] = projectMs[projectMs.size() / 2] / plainMs[plainMs.size() / 2];
    }
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / (1 << 20);
    std::remove(path.c_str());
    std::remove(plainPath.c_str());
}
// The count is fixed and odd, so index 21 / 2 = 10 is the true middle of the sorted values.
BENCHMARK(BM_WriteXmlFileVersusPlainWrite)->Unit(benchmark::kMillisecond)->Iterations(21);

// The text generation apart from the disk: the same save into a folder held
// in memory (no disk work behind the fsync), beside a plain write of the same
// bytes there. Their difference is what making the text costs.
void BM_WriteXmlFileInMemoryFolder(benchmark::State& state) {
    setUpEngine();
    struct stat info;
    // Tested before the tree is built, so a system without this folder skips at once.
    if (::stat("/dev/shm", &info) != 0 || !S_ISDIR(info.st_mode)) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    de::TreeRepPtr tree(makeDocument(static_cast<size_t>(9.6 * (1 << 20))));
    const std::string path = "/dev/shm/ovx-bench-" + std::to_string(::getpid()) + ".ovx";
    const std::u16string widePath(path.begin(), path.end());
    for (auto _ : state) {
        if (DESerializeTreeRepToLocalFile(tree.get(), widePath.c_str()) != 1) state.SkipWithError("write failed");
    }
    const long size = fileSize(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteXmlFileInMemoryFolder)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PlainWriteInMemoryFolder(benchmark::State& state) {
    setUpEngine();
    // The size must stay equal to the one in BM_WriteXmlFileInMemoryFolder, or the difference of
    // the two times no longer stands for the text generation.
    de::TreeRepPtr tree(makeDocument(static_cast<size_t>(9.6 * (1 << 20))));
    const std::string path = "/dev/shm/ovx-bench-" + std::to_string(::getpid()) + ".ovx";
    const std::u16string widePath(path.begin(), path.end());
    if (DESerializeTreeRepToLocalFile(tree.get(), widePath.c_str()) != 1) {
        state.SkipWithError("write failed");
        return;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        if (!plainWrite(bytes, path)) state.SkipWithError("plain write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    std::remove(path.c_str());
    // After a successful rename this name no longer exists; the call clears what a failed write
    // may have left.
    std::remove((path + ".plain").c_str());
}
BENCHMARK(BM_PlainWriteInMemoryFolder)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ParseXmlFile10MB(benchmark::State& state) {
    setUpEngine();
    const std::string path = tempPath();
    const std::u16string widePath(path.begin(), path.end());
    {
        // The block frees the source tree before the timing starts, though its memory still counts
        // in the peak reported below.
        de::TreeRepPtr tree(makeDocument(10u << 20));
        DESerializeTreeRepToLocalFile(tree.get(), widePath.c_str());
    }
    for (auto _ : state) {
        // The parsed tree is destroyed at the end of each iteration, so the time includes freeing
        // it.
        de::TreeRepPtr back(DEParseTreeRepFromLocalFile(widePath.c_str()));
        if (!back) state.SkipWithError("parse failed");
    }
    const long size = fileSize(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    state.counters["peak_rss_MB"] = peakMegabytes();
    std::remove(path.c_str());
}
BENCHMARK(BM_ParseXmlFile10MB)->Unit(benchmark::kMillisecond);

// A document of 10,000 points.
struct UndoWorld {
    sDEObject* doc = nullptr;
    // Points into the document and is not owned separately; the destructor destroys only doc.
    sDEObject* changed = nullptr;
    UndoWorld() {
        setUpEngine();
        doc = DECreateObject(kDoc, nullptr, nullptr);
        for (int i = 0; i < 10000; ++i) {
            sDEObject* p = DECreateObject(kPoint, doc, nullptr);
            // Labels run from PA to PZ and repeat every 26 points. The changed point, number 5000,
            // gets PI, since 5000 % 26 is 8.
            std::u16string label = u"P" + std::u16string(1, char16_t(u'A' + i % 26));
            DEProcessMessage(p, de::kSetObjectLabel, const_cast<char16_t*>(label.c_str()));
            if (i == 5000) changed = p;
        }
    }
    ~UndoWorld() { DEDestroyObject(doc); }
};

void BM_UndoSnapshot10000(benchmark::State& state) {
    UndoWorld world;
    for (auto _ : state) {
        // The snapshot is released within the iteration, so its destruction is timed too.
        de::TreeRepPtr snapshot(DESerializeObjectForUndo(world.doc));
        benchmark::DoNotOptimize(snapshot.get());
    }
    state.counters["peak_rss_MB"] = peakMegabytes();
}
BENCHMARK(BM_UndoSnapshot10000)->Unit(benchmark::kMillisecond);

// One undo step: the snapshot after a small change and both difference trees
// (the snapshot before the change exists already).
void BM_UndoStepAfterSmallChange10000(benchmark::State& state) {
    UndoWorld world;
    de::TreeRepPtr before(DESerializeObjectForUndo(world.doc));
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        // Alternating the two labels makes each iteration a real change: PI to moved, then moved
        // to PA, then PA to moved. Setting the same label twice would leave nothing to compare.
        DEProcessMessage(world.changed, de::kSetObjectLabel, const_cast<char16_t*>(flip ? u"moved" : u"PA"));
        de::TreeRepPtr after(DESerializeObjectForUndo(world.doc));
        sDETreeRep* forward = nullptr;
        sDETreeRep* backward = nullptr;
        if (DEBuildDeltaTrees(before.get(), after.get(), &forward, &backward) != 1)
            state.SkipWithError("no difference");
        // Both difference trees belong to the caller and are released in each iteration, within
        // the timing.
        DEDestroyTreeRep(forward);
        DEDestroyTreeRep(backward);
        state.PauseTiming();
        // The newer snapshot becomes the base of the next step, so each comparison spans a single
        // change. The move also frees the older snapshot, which is why the clock is paused around
        // it.
        before = std::move(after);
        state.ResumeTiming();
    }
    state.counters["peak_rss_MB"] = peakMegabytes();
}
BENCHMARK(BM_UndoStepAfterSmallChange10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
