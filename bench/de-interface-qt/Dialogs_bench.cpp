// The dialogs.
//
// BM_ToolbarDialogDragMove: one pointer move of a drag in the toolbar
// configuration dialog over a full tool bar of 100 tools in 12 tool sets (hit
// test, drag target, the off-screen picture painted again and copied to the
// area).
//
// BM_LanguageChange: the language switched between English and French as the
// preferences dialog switches it, with 5 documents open: the setting stored,
// notify_language_changed to the application (string tables and bitmaps
// loaded again, the translator replaced, the menus, tool bars, titles,
// palettes and help relabelled), then the event loop until every window has
// taken the new texts. BM_StringTablesLoad: loading the string tables of the
// two languages alone, in turn, for comparison in the same run; the run ends
// with the ratio of the two. The change also counts the windows' update
// requests per change: each one paints and shows a window again.
// BM_WindowsRepaint: every shown window painted again with nothing changed,
// the floor of a change beside the string tables; the run ends with the ratio
// of the tables and that repaint to the tables alone.
//
// The program is set up in-process as it starts (its data files from the
// build folder, the application window, its palettes and the engine pump),
// with the Qt module from its static archive. The document windows need a
// display: without one the program runs itself again under a virtual display
// (xvfb-run).
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterfaceqt/DEDialogs.h>
#include <ovxinterfaceqt/DEWindows.h>
#include <ovxinterface/InterfaceIds.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ExampleFigure.h"
#include "MainApplication.h"
#include "application.h"
#include "toolbar-configuration-dialog.h"

#ifndef OVX_BUILD_DIR
#error "OVX_BUILD_DIR must name the build folder holding the program's data files"
#endif

#include "ProgramFrames.h"

namespace {

// The engine with the base, geometry and interface modules, the Qt module's
// classes and the application class; started once.
bool startEngine() {
    static const bool started = DEInitialize(u"h64", nullptr) == 1 && DELoadModule(u"base", nullptr, nullptr) == 1 &&
                                DELoadModule(u"geometry3", nullptr, nullptr) == 1 &&
                                DELoadModule(u"interface", nullptr, nullptr) == 1 && InitModule(nullptr) == 0 &&
                                app::register_application();
    return started;
}

// ---------------------------------------------------------------------------
// The toolbar configuration dialog

constexpr int kTools = 100;
constexpr int kToolsets = 12;

// A 48 × 48 picture as the tool bitmaps are stored.
std::string pngData(int i) {
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(30, 60, 180), 3));
    painter.drawLine(4, 44, 44, 4 + i % 40);
    painter.setBrush(QColor(220, 30, 30));
    painter.drawEllipse(QPoint(10 + i % 30, 20), 4, 4);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64().toStdString();
}

std::string toolsXml() {
    std::string xml = "<settings><arrow_tool><id>arrow_tool</id></arrow_tool><tool><id>separator_tool</id></tool>"
                      "<toolset><id>separator_toolset</id></toolset>";
    for (int i = 1; i < kTools; ++i) {
        const std::string name = "bench" + std::to_string(i) + "_tool";
        xml += "<tool><id>" + name + "</id></tool><string><id>" + name + "_string</id><value>Tool " +
               std::to_string(i) + "</value></string><bitmap><id>" + name + "_bitmap</id><png_data>" + pngData(i) +
               "</png_data></bitmap>";
    }
    std::string bar;
    for (int s = 0; s < kToolsets; ++s) {
        const std::string name = "bench" + std::to_string(s) + "_toolset";
        xml += "<toolset><id>" + name + "</id><tools>";
        for (int i = s; i < kTools; i += kToolsets)
            xml += (i == 0 ? std::string("arrow_tool") : "bench" + std::to_string(i) + "_tool") + " ";
        xml += "</tools></toolset>";
        bar += name + " ";
    }
    xml += "<toolbar><id>bench_toolbar</id><toolsets>" + bar + "</toolsets></toolbar>"
           "<ref><id>default_document_toolbar</id><target>bench_toolbar</target></ref></settings>";
    return xml;
}

// The dialog over the tool bar, shown; gone with the scene, so that no other
// benchmark of the run relabels or repaints it.
class ToolbarScene {
public:
    ToolbarScene() {
        if (!startEngine()) return;
        const std::string xml = toolsXml();
        sDETreeRep* tree = DEParseTreeRepFromString(xml.c_str(), static_cast<int>(xml.size()));
        if (tree == nullptr) return;
        root_ = DEParseObject(tree, nullptr, nullptr);
        DEDestroyTreeRep(tree);
        if (root_ == nullptr) return;
        sDEObject* document = DECreateObject(DE_ID_DOCUMENT, root_, nullptr);
        dialog_ = std::make_unique<deqt::ToolbarConfigurationDialog>(root_, nullptr);
        // Room for every tool set, whatever the screen's size.
        dialog_->model().setLimits(1900, 1000);
        dialog_->setMaximumSize(1900, 1000);
        if (!dialog_->load(document)) {
            dialog_.reset();
            return;
        }
        dialog_->show();
        dialog_->resize(dialog_->minimumSizeHint());
        QApplication::processEvents();
    }
    ~ToolbarScene() {
        dialog_.reset();
        if (root_ != nullptr) DEDestroyObject(root_);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ToolbarScene(const ToolbarScene&) = delete;
    ToolbarScene& operator=(const ToolbarScene&) = delete;

    deqt::ToolbarConfigurationDialog* dialog() const { return dialog_.get(); }

private:
    sDEObject* root_ = nullptr;
    std::unique_ptr<deqt::ToolbarConfigurationDialog> dialog_;
};

void send(QWidget* area, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), area->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(area, &event);
}

// A tool dragged back and forth between a cell of the first tool set and
// the header of the last one: each move changes the target.
void BM_ToolbarDialogDragMove(benchmark::State& state) {
    ToolbarScene s;
    if (s.dialog() == nullptr) {
        state.SkipWithError("no dialog");
        return;
    }
    deqt::ToolbarConfigurationModel& model = s.dialog()->model();
    QWidget* area = s.dialog()->drawingArea;
    if (model.columns().size() != kToolsets) {
        state.SkipWithError("the tool sets are not all shown");
        return;
    }
    const deqt::ToolItem& source = model.columns()[5].items[3];
    const QPoint start(source.x + source.width / 2, source.y + source.height / 2);
    const deqt::ToolItem& near = model.columns()[0].items[2];
    const deqt::ToolsMenu& last = model.columns().back();
    const QPoint over[2] = {QPoint(near.x + near.width / 2 + 2, near.y + 3),
                            QPoint(last.x + last.width / 2 + 2, last.y + last.height + 1)};
    send(area, QEvent::MouseMove, start, Qt::NoButton);
    send(area, QEvent::MouseButtonPress, start, Qt::LeftButton);
    if (!model.dragging()) {
        state.SkipWithError("no drag");
        return;
    }
    int i = 0;
    int targets = 0;
    for (auto _ : state) {
        send(area, QEvent::MouseMove, over[i++ & 1], Qt::LeftButton);
        area->repaint();
        targets += model.target().valid() ? 1 : 0;
    }
    // Every move finds a target; the picture is the whole area.
    state.counters["targets"] = benchmark::Counter(targets, benchmark::Counter::kAvgIterations);
    state.counters["pixels"] = s.dialog()->picture().width() * s.dialog()->picture().height();
    model.cancelDrag();
    send(area, QEvent::MouseButtonRelease, start, Qt::NoButton);
}

BENCHMARK(BM_ToolbarDialogDragMove)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// The program with 5 documents

constexpr int kDocuments = 5;
const char16_t* const kLanguages[2] = {u"fr_fr", u"en_us"};

int parseFile(sDEObject* application, const char16_t* name) {
    return DEProcessMessage(application, DE_ID_PARSE_APPLICATION_FILE, const_cast<char16_t*>(name));
}

using appbench::documentAreas;
using appbench::waitForFrame;

// Runs the event loop until nothing that was posted is left: the language
// change's events, the relabelled widgets' layouts and repaints, and the
// widgets replaced, deleted as the program's loop deletes them once it
// gets control back.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The program as it starts, in the order of its start-up: the data files of
// the build folder and the English strings, the application window with its
// menus, the palettes with the window settings' defaults, the engine pump;
// then the documents, each in its window, shown.
class ProgramScene {
public:
    ProgramScene() {
        if (!startEngine() || !folder_.isValid()) return;
        application_ = DECreateObject(DE_ID_APPLICATION, nullptr, nullptr);
        const std::u16string dir = QStringLiteral(OVX_BUILD_DIR).toStdU16String();
        if (application_ == nullptr ||
            DEProcessMessage(application_, DE_ID_SET_APPLICATION_DIR, const_cast<char16_t*>(dir.c_str())) < 0 ||
            parseFile(application_, u"etc/settings") < 1 || !app::loadStringTables(application_, QStringLiteral("en_us")) ||
            parseFile(application_, u"etc/images") < 1 || app::loadBitmapSet(application_, QStringLiteral("48")) < 1)
            return;
        for (const char16_t* name :
             {u"etc/colors", u"etc/constants", u"etc/nets", u"etc/menus", u"etc/tools", u"etc/styles"})
            if (parseFile(application_, name) < 1) return;
        if (DEProcessClassMessage(DE_ID_GSTYLE, DE_ID_LOAD_APPLICATION_CONSTANTS, application_) < 0 ||
            parseFile(application_, u"etc/views") < 1 ||
            DEProcessClassMessage(DE_ID_APPLICATION_WINDOW, DE_ID_LOAD_APPLICATION_CONSTANTS, application_) < 0)
            return;
        constantsLoaded_ = true;
        app::setSettingsString(application_, QStringLiteral("app_settings/language"), QStringLiteral("en_us"));

        DEChildWindowCreationData data{reinterpret_cast<QWidget*>(qApp), nullptr};
        sDEObject* main = DECreateObject(DE_ID_APPLICATION_WINDOW, application_, &data);
        if (main == nullptr) return;
        if (sDEObject* clipboard = DECreateObject(DE_ID_CLIPBOARD, application_, nullptr)) {
            DEAssignSpecificID(clipboard, DEGetStringIndex(u"clipboard", 1));
            DECreateObject(DE_ID_SYSTEM_CLIPBOARD, clipboard, nullptr);
        }
        if (DEProcessMessage(application_, DE_ID_SET_WINDOW_MENU, nullptr) < 0 ||
            DEProcessMessage(application_, DE_ID_SET_WINDOW_TITLE, nullptr) < 0)
            return;
        DEProcessMessage(main, DE_ID_LOAD_WINDOW_INFO, application_);
        std::vector<sDEObject*> windows;
        for (int classId : {DE_ID_HELP_WINDOW, DE_ID_STYLE_BOX, DE_ID_VIEW_PALETTE, DE_ID_ANIMATION_PALETTE,
                            DE_ID_REPLAY_CONSTRUCTION_PALETTE, DE_ID_EXPRESSION_PALETTE, DE_ID_COORDINATES_PALETTE})
            windows.push_back(DECreateObject(classId, application_, main));
        DECreateObject(DE_ID_PRINTER_INTERFACE, application_, main);
        for (sDEObject* window : windows)
            if (window != nullptr) DEProcessMessage(window, DE_ID_LOAD_WINDOW_INFO, application_);
        DEProcessMessage(main, DE_ID_SHOW_WINDOW, nullptr);
        if (auto* pump = MainApplication::instance()) pump->attach(application_);
        settle();

        // The shipped examples in turn, each document from a file of its own.
        const QStringList examples{QStringLiteral("points-and-line"), QStringLiteral("polyhedron"),
                                   QStringLiteral("vectors-and-arcs")};
        for (int i = 0; i < kDocuments; ++i) {
            const QString path = folder_.filePath(QStringLiteral("document-%1.ovx").arg(i + 1));
            if (!QFile::copy(QStringLiteral(OVX_BUILD_DIR "/examples/") + examples[i % examples.size()] +
                                 QStringLiteral(".ovx"),
                             path))
                return;
            const std::vector<QWidget*> before = documentAreas();
            const std::u16string name = path.toStdU16String();
            if (DEProcessMessage(application_, DE_ID_LOAD_DOCUMENT, const_cast<char16_t*>(name.c_str())) != 1) return;
            QWidget* area = nullptr;
            for (QWidget* a : documentAreas())
                if (std::find(before.begin(), before.end(), a) == before.end()) area = a;
            if (area == nullptr || !waitForFrame(area, 30000)) return;
        }
        settle();
        ready_ = true;
    }
    ~ProgramScene() {
        if (application_ == nullptr) return;
        if (app::Application* a = app::applicationOf(application_)) a->discardDocuments();
        if (constantsLoaded_) DEProcessClassMessage(DE_ID_APPLICATION_WINDOW, DE_ID_UNLOAD_APPLICATION_CONSTANTS, application_);
        DEDestroyObject(application_);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ProgramScene(const ProgramScene&) = delete;
    ProgramScene& operator=(const ProgramScene&) = delete;

    bool ready() const { return ready_; }
    sDEObject* application() const { return application_; }
    int documents() const {
        const app::Application* a = app::applicationOf(application_);
        return a != nullptr ? static_cast<int>(a->documents().size()) : 0;
    }

private:
    QTemporaryDir folder_;
    sDEObject* application_ = nullptr;
    bool constantsLoaded_ = false;
    bool ready_ = false;
};

// Built at the first benchmark that needs it, gone at the end of the run.
std::unique_ptr<ProgramScene>& programSlot() {
    static std::unique_ptr<ProgramScene> scene;
    return scene;
}

ProgramScene& program() {
    if (!programSlot()) programSlot() = std::make_unique<ProgramScene>();
    return *programSlot();
}

// The language the program speaks: the setting, which the string tables
// follow.
QString currentLanguage(sDEObject* application) {
    return app::settingsString(application, QStringLiteral("app_settings/language"));
}

// The string tables of French and English in turn, as a language change
// loads them; the program's own strings are those of its language again
// afterwards.
void BM_StringTablesLoad(benchmark::State& state) {
    ProgramScene& s = program();
    if (!s.ready()) return state.SkipWithError("the program did not start with its documents");
    int i = 0;
    int failures = 0;
    for (auto _ : state) {
        if (!app::loadStringTables(s.application(), QString::fromUtf16(kLanguages[i++ & 1]))) ++failures;
    }
    app::loadStringTables(s.application(), currentLanguage(s.application()));
    if (failures != 0) state.SkipWithError("a string table did not load");
    state.counters["strings"] = static_cast<double>(app::applicationOf(s.application())->loadedStrings().size());
}
BENCHMARK(BM_StringTablesLoad)->Unit(benchmark::kMillisecond)->Iterations(50);

// Counts the update requests the top-level windows take: each paints what
// changed in the window and shows it (for the application window, its
// OpenGL composition).
class WindowUpdates : public QObject {
public:
    WindowUpdates() { QCoreApplication::instance()->installEventFilter(this); }
    ~WindowUpdates() override { QCoreApplication::instance()->removeEventFilter(this); }
    WindowUpdates(const WindowUpdates&) = delete;
    WindowUpdates& operator=(const WindowUpdates&) = delete;
    int count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            ++count_;
        return false;
    }

private:
    int count_ = 0;
};

// The language switched as the preferences dialog switches it: the setting
// stored, notify_language_changed to the application, then the event loop
// until every window has taken the new texts.
void BM_LanguageChange(benchmark::State& state) {
    ProgramScene& s = program();
    if (!s.ready()) return state.SkipWithError("the program did not start with its documents");
    sDEObject* application = s.application();
    int i = 0;
    int failures = 0;
    const WindowUpdates updates;
    for (auto _ : state) {
        app::setSettingsString(application, QStringLiteral("app_settings/language"), QString::fromUtf16(kLanguages[i++ & 1]));
        if (DEProcessMessage(application, DE_ID_NOTIFY_LANGUAGE_CHANGED, nullptr) != 1) ++failures;
        settle();
    }
    if (failures != 0) state.SkipWithError("the application refused the language change");
    state.counters["documents"] = s.documents();
    // Per change; the application window and the floating help window.
    state.counters["window_updates"] = benchmark::Counter(updates.count(), benchmark::Counter::kAvgIterations);
    state.counters["widgets"] = static_cast<double>(QApplication::allWidgets().size());
}
// An even number of changes: as many to French as back to English.
BENCHMARK(BM_LanguageChange)->Unit(benchmark::kMillisecond)->Iterations(10);

// Every shown window painted again with nothing changed, as after a language
// change: the least a change costs beside the string tables (for the
// application window, one OpenGL composition of the whole window).
void BM_WindowsRepaint(benchmark::State& state) {
    ProgramScene& s = program();
    if (!s.ready()) return state.SkipWithError("the program did not start with its documents");
    const WindowUpdates updates;
    for (auto _ : state) {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible()) window->update();
        settle();
    }
    state.counters["window_updates"] = benchmark::Counter(updates.count(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WindowsRepaint)->Unit(benchmark::kMillisecond)->Iterations(10);

// The console report, then the ratio of a language change to loading the
// string tables alone (the medians of the repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double change = median("BM_LanguageChange");
        const double tables = median("BM_StringTablesLoad");
        if (change > 0 && tables > 0)
            std::printf("language change / string tables alone: %.2f (%.3f ms / %.3f ms)\n", change / tables, change,
                        tables);
        const double repaint = median("BM_WindowsRepaint");
        if (repaint > 0 && tables > 0)
            std::printf("string tables and one repaint / string tables alone: %.2f (%.3f ms + %.3f ms)\n",
                        (tables + repaint) / tables, tables, repaint);
    }

private:
    double median(const std::string& name) {
        if (medians_.count(name) != 0) return medians_[name];
        std::vector<double>& t = times_[name];
        if (t.empty()) return 0;
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    }
    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchfigure::setUpEnvironment(argv);
    QTemporaryDir userFolders;
    if (userFolders.isValid()) {
        // The user's settings and the single-instance socket stay out of the
        // real user's folders.
        const QDir root(userFolders.path());
        root.mkpath(QStringLiteral("config"));
        root.mkpath(QStringLiteral("run"));
        QFile::setPermissions(root.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toLocal8Bit().constData(), 1);
        setenv("XDG_RUNTIME_DIR", root.filePath(QStringLiteral("run")).toLocal8Bit().constData(), 1);
    }
    deqt::setDefaultSurfaceFormat();
    MainApplication qtApp(argc, argv);
    app::setMessageBoxRunner([](const DEMessageBoxDialogInfo&) { return 4u; });
    app::setFileDialogRunner([](int, const QString&) { return QString(); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    programSlot().reset();
    benchmark::Shutdown();
    DETerminate();
    return 0;
}
