// The style box bound to its engine object, over documents of free points,
// with the program's style menus, style constants and styles.
//
// BM_StyleBoxRefresh: refresh_window of the style box with 1,000 selected
// points (the document's get_graphic_attributes_info, then every widget
// loaded); BM_SelectionAttributes: that document's
// get_graphic_attributes_info alone, for comparison in the same run.
// BM_StyleBoxPreview: a hover over a point style of the list with 100 of
// 10,000 points selected (the preview applied to the document) and its end
// (the document's last state recovered); BM_UndoStyleChange: undoing the same
// style change of those 100 points from the undo stack, for comparison.
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/InterfaceIds.h>

#include <cmath>
#include <string>
#include <vector>

#include "FigureBuilders.h"
#include "ObjectText.h"
#include "TextKitEngine.h"
#include "palette-window.h"
#include "style-box.h"

namespace {

constexpr int kApplicationClass = 9491;

sDEObject*& activeDocument() {
    static sDEObject* document = nullptr;
    return document;
}

// The application as the style box asks it: its active document, no main
// window (the box is a tool window).
int applicationProc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_QUERY_ACCEPT_MEMBER:
            return 1;
        case DE_ID_GET_ACTIVE_DOCUMENT:
            *static_cast<sDEObject**>(argument) = activeDocument();
            return activeDocument() != nullptr ? 1 : 0;
        case DE_ID_GET_CHILD_WINDOW_CREATION_DATA:
            return 0;
        default:
            return object_proc(object, message, argument);
    }
}

// A document of free points on a circle, the first `selected` selected, its
// recovery state marked.
sDEObject* documentOfPoints(sDEObject* application, int points, int selected) {
    sDEObject* document = DECreateObject(DE_ID_DOCUMENT, application, nullptr);
    std::vector<sDEObject*> chosen;
    for (int i = 0; i < points; ++i) {
        const double angle = 2 * M_PI * i / points;
        sDEObject* point = iftest::freePoint(document, 10 * std::cos(angle), 10 * std::sin(angle), i % 5);
        if (i < selected) chosen.push_back(point);
    }
    DEAssignIDToMembers(document);
    DEDocumentSetInfo insert{1, static_cast<int>(chosen.size()), chosen.data(), nullptr};
    DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &insert);
    DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
    return document;
}

struct Scene {
    Scene() {
        if (!ovxbench::startTextKitEngine() ||
            DERegisterClass(kApplicationClass, DE_ID_OBJECT, 0, &applicationProc) != 1)
            return;
        application = DECreateObject(kApplicationClass, nullptr, nullptr);
        if (!ovxtest::readProgramFile(OVX_SOURCE_DIR, "etc/menus.ovx", application) ||
            DEProcessClassMessage(DE_ID_GSTYLE, DE_ID_LOAD_APPLICATION_CONSTANTS, application) < 0 ||
            !ovxtest::readProgramFile(OVX_SOURCE_DIR, "etc/styles.ovx", application))
            return;
        thousand = documentOfPoints(application, 1000, 1000);
        tenThousand = documentOfPoints(application, 10000, 100);
        styleBoxObject = DECreateObject(DE_ID_STYLE_BOX, application, application);
        box = static_cast<deqt::StyleBox*>(deqt::paletteOf(styleBoxObject, DE_ID_STYLE_BOX));
    }
    void activate(sDEObject* document) {
        activeDocument() = document;
        DEProcessMessage(styleBoxObject, DE_ID_REFRESH_WINDOW, nullptr);
    }
    sDEObject* application = nullptr;
    sDEObject* thousand = nullptr;
    sDEObject* tenThousand = nullptr;
    sDEObject* styleBoxObject = nullptr;
    deqt::StyleBox* box = nullptr;
};

Scene& scene() {
    static Scene instance;
    return instance;
}

bool ready(benchmark::State& state, Scene& s) {
    if (s.box == nullptr) {
        state.SkipWithError("no engine, data or style box");
        return false;
    }
    return true;
}

void BM_StyleBoxRefresh(benchmark::State& state) {
    Scene& s = scene();
    if (!ready(state, s)) return;
    s.activate(s.thousand);
    if (!s.box->comboBoxPointStyle->isEnabled() || s.box->comboBoxPointStyle->currentIndex() < 0) {
        state.SkipWithError("the selection did not load");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(DEProcessMessage(s.styleBoxObject, DE_ID_REFRESH_WINDOW, nullptr));
}

void BM_SelectionAttributes(benchmark::State& state) {
    Scene& s = scene();
    if (!ready(state, s)) return;
    for (auto _ : state) {
        DEGraphicAttributesInfo info{};
        benchmark::DoNotOptimize(DEProcessMessage(s.thousand, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &info));
    }
}

// The point style shown, and another one to hover.
int otherStyle(const deqt::StyleBox& box) { return box.comboBoxPointStyle->currentIndex() == 1 ? 2 : 1; }

void BM_StyleBoxPreview(benchmark::State& state) {
    Scene& s = scene();
    if (!ready(state, s)) return;
    s.activate(s.tenThousand);
    deqt::StyleComboBox* combo = s.box->comboBoxPointStyle;
    const int hovered = otherStyle(*s.box);
    for (auto _ : state) {
        emit combo->highlighted(hovered);
        emit combo->popupClosed();
    }
    // The hover reached the document and its end took it back.
    emit combo->highlighted(hovered);
    DEGraphicAttributesInfo previewed{};
    DEProcessMessage(s.tenThousand, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &previewed);
    emit combo->popupClosed();
    DEGraphicAttributesInfo recovered{};
    DEProcessMessage(s.tenThousand, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &recovered);
    if (previewed.pointStyle == recovered.pointStyle) state.SkipWithError("no preview reached the document");
}

void BM_UndoStyleChange(benchmark::State& state) {
    Scene& s = scene();
    if (!ready(state, s)) return;
    s.activate(s.tenThousand);
    DEGraphicAttributesInfo changed{};
    DEProcessMessage(s.tenThousand, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &changed);
    const DEGraphicAttributesInfo before = changed;
    changed.pointStyle = DEGetMemberByID(s.application, DEGetStringIndex(u"sphere_point_style", 0));
    if (changed.pointStyle == before.pointStyle)
        changed.pointStyle = DEGetMemberByID(s.application, DEGetStringIndex(u"diamond_point_style", 0));
    DEProcessMessage(s.tenThousand, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &changed);
    DEProcessMessage(s.tenThousand, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
    for (auto _ : state) {
        DEOperateDocumentStackInfo undo{1, 1};
        benchmark::DoNotOptimize(DEProcessMessage(s.tenThousand, DE_ID_OPERATE_DOCUMENT_STACK, &undo));
        state.PauseTiming();
        DEOperateDocumentStackInfo redo{2, 1};
        DEProcessMessage(s.tenThousand, DE_ID_OPERATE_DOCUMENT_STACK, &redo);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_StyleBoxRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StyleBoxPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoStyleChange)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
