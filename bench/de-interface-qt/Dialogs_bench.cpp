// The dialogs: one pointer move of a drag in the toolbar configuration
// dialog over a full tool bar of 100 tools in 12 tool sets (hit test, drag
// target, the off-screen picture painted again and copied to the area).
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/InterfaceIds.h>

#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <string>

#include "TextKitEngine.h"
#include "toolbar-configuration-dialog.h"

namespace {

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

struct Scene {
    sDEObject* root = nullptr;
    sDEObject* document = nullptr;
    deqt::ToolbarConfigurationDialog* dialog = nullptr;
};

Scene& scene() {
    static Scene s = [] {
        Scene made;
        if (!ovxbench::startTextKitEngine()) return made;
        const std::string xml = toolsXml();
        sDETreeRep* tree = DEParseTreeRepFromString(xml.c_str(), static_cast<int>(xml.size()));
        if (tree == nullptr) return made;
        made.root = DEParseObject(tree, nullptr, nullptr);
        DEDestroyTreeRep(tree);
        if (made.root == nullptr) return made;
        made.document = DECreateObject(DE_ID_DOCUMENT, made.root, nullptr);
        made.dialog = new deqt::ToolbarConfigurationDialog(made.root, nullptr);
        // Room for every tool set, whatever the offscreen screen's size.
        made.dialog->model().setLimits(1900, 1000);
        made.dialog->setMaximumSize(1900, 1000);
        if (!made.dialog->load(made.document)) {
            made.dialog = nullptr;
            return made;
        }
        made.dialog->show();
        made.dialog->resize(made.dialog->minimumSizeHint());
        QApplication::processEvents();
        return made;
    }();
    return s;
}

void send(QWidget* area, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), area->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(area, &event);
}

// A tool dragged back and forth between a cell of the first tool set and
// the header of the last one: each move changes the target.
void BM_ToolbarDialogDragMove(benchmark::State& state) {
    Scene& s = scene();
    if (s.dialog == nullptr) {
        state.SkipWithError("no dialog");
        return;
    }
    deqt::ToolbarConfigurationModel& model = s.dialog->model();
    QWidget* area = s.dialog->drawingArea;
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
    int i = 0;
    for (auto _ : state) {
        send(area, QEvent::MouseMove, over[i++ & 1], Qt::LeftButton);
        area->repaint();
    }
    model.cancelDrag();
    send(area, QEvent::MouseButtonRelease, start, Qt::NoButton);
}

BENCHMARK(BM_ToolbarDialogDragMove)->Unit(benchmark::kMillisecond);

}  // namespace
