// One refresh of the coordinates palette while a point is dragged: the
// selected free point of a document moves, and the palette, told that its
// value changed, asks the document for the point's coordinates, writes them
// into its three fields, reads them back through the kernel, asks the
// document whether it takes them and repaints the fields.
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEMathKernel.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxinterfaceqt/DEWindows.h>
#include <ovxmk/MKLinear.h>

#include <QLineEdit>
#include <QWidget>
#include <string>

#include "TextKitEngine.h"
#include "coordinates-palette.h"
#include "palette-window.h"

namespace {

constexpr int kApplication = 9731;

sDEObject*& activeDocument() {
    static sDEObject* document = nullptr;
    return document;
}

// The application's part: the active document, and no main window to dock in.
int applicationProc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_GET_ACTIVE_DOCUMENT:
            *static_cast<sDEObject**>(argument) = activeDocument();
            return activeDocument() != nullptr ? 1 : 0;
        case DE_ID_GET_CHILD_WINDOW_CREATION_DATA:
            *static_cast<DEChildWindowCreationData*>(argument) = DEChildWindowCreationData{nullptr, nullptr};
            return 1;
        default:
            return DEGetClassMessageProc(DE_ID_SETTINGS)(object, message, argument);
    }
}

struct Scene {
    Scene() {
        if (!ovxbench::startTextKitEngine() || DERegisterClass(kApplication, DE_ID_SETTINGS, 0, &applicationProc) <= 0)
            return;
        application = DECreateObject(kApplication, nullptr, nullptr);
        const std::string text = R"(<document>
          <page><id>%1</id><width>21</width><height>29.7</height><number>1</number><views>%2</views></page>
          <gview3><id>%2</id><width>18</width><height>15</height><x>1.5</x><y>1.5</y></gview3>
          <point3><id>%3</id></point3>
          <free_point_in_space3><id>%4</id><position>(1.25,-2.5,3,1)</position><out_point>%3</out_point></free_point_in_space3>
        </document>)";
        sDETreeRep* tree = DEParseTreeRepFromString(text.c_str(), static_cast<int>(text.size()));
        if (tree == nullptr) return;
        document = DEParseObject(tree, application, nullptr);
        DEDestroyTreeRep(tree);
        if (document == nullptr) return;
        activeDocument() = document;
        DEProcessMessage(document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
        DEProcessTasks(0);
        point = DEGetMemberByID(document, -3);
        DEDocumentSetInfo select{1, 1, &point, nullptr};
        DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &select);
        palette = DECreateObject(DE_ID_COORDINATES_PALETTE, application, application);
        widget = palette != nullptr ? deqt::paletteOf(palette, DE_ID_COORDINATES_PALETTE) : nullptr;
        if (widget == nullptr) return;
        widget->show();
        QApplication::processEvents();
        DEProcessMessage(point, DE_ID_GET_MK_HANDLE, &handle);
    }
    // The drag's step: the point moves a little.
    void move(int step) {
        const double c[4] = {1.25 + 0.001 * step, -2.5, 3.0 - 0.002 * step, 1};
        DEMathKernelFunction<decltype(&::MKSetPointDoubleCoordinates3)>(DEGetMathKernelInstance(),
                                                                        MK_SLOT_MKSetPointDoubleCoordinates3)(c, handle);
    }

    sDEObject* application = nullptr;
    sDEObject* document = nullptr;
    sDEObject* point = nullptr;
    sDEObject* palette = nullptr;
    QWidget* widget = nullptr;
    sMKPoint3* handle = nullptr;
};

void BM_CoordinatesPaletteRefreshDuringADrag(benchmark::State& state) {
    static Scene scene;
    auto* palette = static_cast<deqt::CoordinatesPalette*>(scene.widget);
    if (palette == nullptr || scene.handle == nullptr) {
        state.SkipWithError("no palette");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        scene.move(++step % 1000);
        if (DEProcessMessage(scene.palette, DE_ID_NOTIFY_SUBJECT_VALUE_CHANGED, scene.point) != 1) {
            state.SkipWithError("no refresh");
            break;
        }
    }
    // The fields show the point.
    if (palette->coordinatesEditY->text() != QStringLiteral("-2.5")) state.SkipWithError("the fields miss the point");
}

}  // namespace

BENCHMARK(BM_CoordinatesPaletteRefreshDuringADrag)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
