// What the Qt module's benchmarks of drawing share: the Qt application on a
// display (the program runs itself again under a virtual display when there
// is none), the engine with the real modules, and the shipped example's page
// and 3D view holding 1,000 more objects (500 free points, 200 lines through
// two of them, 250 segments and 50 filled planes).
#ifndef OVX_BENCH_EXAMPLEFIGURE_H
#define OVX_BENCH_EXAMPLEFIGURE_H

#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxinterfaceqt/DESurfaceFormat.h>
#include <unistd.h>

#include <QApplication>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int InitModule(void*);

#ifndef OVX_SOURCE_DIR
#error "OVX_SOURCE_DIR must name the source tree"
#endif

namespace benchfigure {

inline int parseValue(sDEObject* object, const std::u16string& text) {
    sDETreeRep* node = DECreateTreeRep(DE_ID_VALUE, text.c_str());
    const int answer = DEProcessMessage(object, DE_ID_PARSE_VALUE_ELEMENT, node);
    DEDestroyTreeRep(node);
    return answer;
}

inline std::u16string number(double x) {
    const std::string text = std::to_string(x);
    return std::u16string(text.begin(), text.end());
}

inline std::u16string place(double x, double y, double z) {
    return u"(" + number(x) + u"," + number(y) + u"," + number(z) + u",1)";
}

// A pseudo-random spread of the figure over the view, the same every run.
inline double spread(int i, int salt, double range) {
    const double t = std::sin(12.9898 * i + 78.233 * salt) * 43758.5453;
    return (t - std::floor(t) - 0.5) * range;
}

// The 1,000 objects added to the document; their number.
inline int addFigure(sDEObject* document) {
    std::vector<sDEObject*> points;
    for (int i = 0; i < 500; ++i) {
        const double at[4] = {spread(i, 1, 8), spread(i, 2, 8), spread(i, 3, 6), 1};
        sDEObject* point = DECreateObject(DE_ID_POINT3, document, nullptr);
        sDEObject* free = DECreateObject(DE_ID_FREE_POINT_IN_SPACE3, document, const_cast<double*>(at));
        DESetAttribute(free, DE_ID_OUT_POINT, 1, &point);
        DEProcessMessage(free, DE_ID_CREATE_LINKS, nullptr);
        points.push_back(point);
    }
    for (int i = 0; i < 200; ++i) {
        sDEObject* ends[2] = {points[2 * i], points[2 * i + 1]};
        sDEObject* through = DECreateObject(DE_ID_LINE_BY_TWO_POINTS3, document, nullptr);
        DESetAttribute(through, DE_ID_IN_POINTS, 2, ends);
        sDEObject* line = DECreateObject(DE_ID_LINE3, document, nullptr);
        DESetAttribute(through, DE_ID_OUT_LINE, 1, &line);
        DEProcessMessage(through, DE_ID_CREATE_LINKS, nullptr);
    }
    for (int i = 0; i < 250; ++i) {
        sDEObject* segment = DECreateObject(DE_ID_SUBLINE3, document, nullptr);
        parseValue(segment, place(spread(i, 4, 8), spread(i, 5, 8), spread(i, 6, 6)) +
                                place(spread(i, 7, 8), spread(i, 8, 8), spread(i, 9, 6)));
        DESetObjectStateBits(segment, DE_STATE_DEFINED, DE_STATE_DEFINED);
    }
    sDEObject* filled = DECreateObject(DE_ID_INT, document, nullptr);
    int one = 1;
    DEProcessMessage(filled, DE_ID_SET_INT_VALUE, &one);
    DESetObjectStateBits(filled, DE_STATE_DEFINED, DE_STATE_DEFINED);
    for (int i = 0; i < 50; ++i) {
        sDEObject* plane = DECreateObject(DE_ID_PLANE3, document, nullptr);
        parseValue(plane, u"(" + number(spread(i, 10, 2)) + u"," + number(spread(i, 11, 2)) + u",1," +
                              number(spread(i, 12, 6)) + u")");
        DESetAttribute(plane, DE_ID_SURFACE_STYLE, 1, &filled);
        DESetObjectStateBits(plane, DE_STATE_DEFINED, DE_STATE_DEFINED);
    }
    return 500 + 200 + 250 + 50;
}

// The Qt application, the engine with the base, geometry, interface and Qt
// modules, an application object and the example with the figure, its tasks
// run; false when a step fails.
inline bool startWithExample(const char* programName, sDEObject** application, sDEObject** document, int* objects) {
    deqt::setDefaultSurfaceFormat();
    static int argc = 1;
    static std::string name = programName;
    static char* argv[] = {name.data(), nullptr};
    new QApplication(argc, argv);

    if (DEInitialize(u"h64", nullptr) != 1) return false;
    for (const char16_t* module : {u"base", u"geometry3", u"interface"})
        if (DELoadModule(module, nullptr, nullptr) != 1) return false;
    if (InitModule(nullptr) != 0) return false;
    if (DERegisterClass(DE_ID_APPLICATION, DE_ID_SETTINGS, 0, DEGetClassMessageProc(DE_ID_SETTINGS)) <= 0)
        return false;
    *application = DECreateObject(DE_ID_APPLICATION, nullptr, nullptr);

    // The program's constants first: the layers the example's view shows.
    const std::string constants = std::string(OVX_SOURCE_DIR) + "/etc/constants.ovx";
    const std::u16string constantsPath(constants.begin(), constants.end());
    if (sDETreeRep* data = DEParseTreeRepFromLocalFile(constantsPath.c_str())) {
        DEParseObjectElements(data, *application, nullptr);
        DEDestroyTreeRep(data);
    }
    const std::string path = std::string(OVX_SOURCE_DIR) + "/etc/examples/points-and-line.ovx";
    const std::u16string wide(path.begin(), path.end());
    sDETreeRep* tree = DEParseTreeRepFromLocalFile(wide.c_str());
    if (tree == nullptr) return false;
    int problems = 0;
    *document = DEParseObjectChecked(tree, *application, nullptr, &problems);
    DEDestroyTreeRep(tree);
    if (*document == nullptr || problems != 0) return false;
    *objects = addFigure(*document);
    DEAssignIDToMembers(*document);
    DEProcessMessage(*document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
    DEProcessTasks(0);
    return true;
}

// Runs the program again under a virtual display when there is none. When
// that cannot be done the program goes on, and the benchmarks report that
// they had no display.
inline void needDisplay(char** argv) {
    if (std::getenv("DISPLAY") != nullptr || std::getenv("OVX_BENCH_VIRTUAL_DISPLAY") != nullptr) return;
    setenv("OVX_BENCH_VIRTUAL_DISPLAY", "1", 1);
    std::vector<char> self(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length <= 0) return;
    static char xvfb[] = "xvfb-run", automatic[] = "-a", server[] = "-s";
    static char screen[] = "-screen 0 1280x1024x24";
    std::vector<char*> command{xvfb, automatic, server, screen, self.data()};
    for (char** a = argv + 1; *a != nullptr; ++a) command.push_back(*a);
    command.push_back(nullptr);
    execvp(command[0], command.data());
}

// The environment of Qt and the software rasterizer, set before Qt starts.
inline void setUpEnvironment(char** argv) {
    needDisplay(argv);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

// The benchmarks' run; the answer of main.
inline int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchfigure

#endif
