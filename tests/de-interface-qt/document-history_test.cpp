// The history pane on the real history and palette classes (base, geometry
// and interface modules loaded): the history made for a document, layout and
// scrolling, pointing at parents anchors, the context menu, copying and paged
// printing; and the colour picker on a real palette.
#include "document-history.h"

#include <ovxbase/DEHelpers.h>
#include <ovxbase/DETextKit.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEModule.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEHistory.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPalettes.h>

#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <vector>

#include "QtShellTesting.h"
#include "WideText.h"
#include "color-box.h"
#include "color-picker.h"

namespace document_history_test {

namespace {

// The class is registered in SetUp on top of DE_ID_OBJECT, so messages the spy leaves alone can be
// handed on to object_proc.
constexpr int kSpyDocument = 9470;

// The spy procedure is a plain function with no place for a test's own data, so it records into
// this one shared log. SetUp assigns a fresh value before the document is created; without that,
// counts from an earlier test would leak into the next.
struct DocumentLog {
    std::vector<int> eventTypes;
    std::vector<int> pickCounts;
    int recoveryMarks = 0;
    static DocumentLog& get() {
        static DocumentLog log;
        return log;
    }
};

// Answers 1 to the questions the history and its points put to their document, and records input
// events and recovery marks on the way. Accepting members is what lets a test hang points, a page
// or a palette under an object of this bare class.
int spyDocumentProc(sDEObject* o, int message, void* argument) {
    auto& log = DocumentLog::get();
    switch (message) {
        case DE_ID_QUERY_ACCEPT_MEMBER:
            return 1;
        case DE_ID_PROCESS_INPUT_EVENT: {
            auto* record = static_cast<DEProcessInputEventInfo*>(argument);
            log.eventTypes.push_back(record->type);
            // A missing pick list is logged as -1, so it can be told from a list that is there but
            // empty, which gives 0.
            log.pickCounts.push_back(record->picks ? record->picks->count : -1);
            return 1;
        }
        case DE_ID_MARK_DOCUMENT_RECOVERY_STATE:
            ++log.recoveryMarks;
            return 1;
        case DE_ID_GET_SCREEN_COORDINATES:
            return 1;
        // The history lists the active page's objects, all drawn (no replay).
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE:
            return 1;
        case DE_ID_REPLAY_CONSTRUCTION_RENDERING_OBJECT_FILTER:
            return 1;
        default:
            return object_proc(o, message, argument);
    }
}

class HistoryPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ovxtest::startRealModules(started);
        // A fatal assertion inside the helper only returns from the helper, so SetUp has to look
        // for the failure itself before it uses the modules.
        if (HasFatalFailure()) return;
        ASSERT_GT(DERegisterClass(kSpyDocument, DE_ID_OBJECT, 0, spyDocumentProc), 0);
        DocumentLog::get() = DocumentLog();
        application = DECreateObject(DE_ID_APPLICATION, nullptr, nullptr);
        ASSERT_NE(application, nullptr);
        document = DECreateObject(kSpyDocument, application, nullptr);
        ASSERT_NE(document, nullptr);
        // An active page whose default layer (the one of objects without a
        // layer) is shown.
        sDEObject* layer = DECreateObject(DE_ID_INT, application, nullptr);
        int shown = 1;
        DEProcessMessage(layer, DE_ID_SET_INT_VALUE, &shown);
        // The layer is found by its name, turned into an ID through the string index, so the
        // object needs exactly this ID to count as the default layer.
        ASSERT_GT(DEAssignSpecificID(layer, DEGetStringIndex(u"default_layer", 1)), 0);
        sDEObject* page = DECreateObject(DE_ID_PAGE, document, nullptr);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(DESetAttribute(document, DE_ID_ACTIVE_PAGE, 1, &page), 1);
        window = std::make_unique<QWidget>();
        // The tests rely on this size: 300 comes back as the page step and the view height of a
        // long history, and 220 less the bar's width is the width its text wraps at.
        window->resize(220, 300);
        pane = new deqt::DocumentHistory(window.get());
        pane->setGeometry(0, 0, 220, 300);
        window->show();
    }
    void TearDown() override {
        // Widgets go first, while the objects they point at still exist: the window deletes the
        // pane, its child. Deferred deletions are then flushed by hand, since no event loop would
        // run them before the application object and the modules are gone.
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // SetUp may have stopped early at a failed assertion, so both the application and the
        // started flag are checked. The document was created under the application and is not
        // destroyed separately.
        if (application) DEDestroyObject(application);
        if (started) ovxtest::stopRealModules();
    }
    // Gives every point an ID and the defined state, as the tests want entries that are listed and
    // can be named in an anchor. Returns the last point, or null when count is 0.
    sDEObject* addPoints(int count) {
        sDEObject* last = nullptr;
        for (int i = 0; i < count; ++i) {
            last = DECreateObject(DE_ID_POINT3, document, nullptr);
            DEAssignID(last);
            DESetObjectStateBits(last, DE_STATE_DEFINED, DE_STATE_DEFINED);
        }
        return last;
    }
    // Asks the history object itself and not the pane's widgets, so a test sees what was really
    // stored. Needs a document set on the pane, since view()->history() is null without one.
    DEHistoryValuesInfo values() {
        DEHistoryValuesInfo v{};
        DEProcessMessage(pane->view()->history(), DE_ID_GET_HISTORY_VALUES, &v);
        return v;
    }
    // sendEvent delivers at once, so the log can be checked on the next line without running the
    // event loop. The state of held buttons is left empty, even for the moves.
    static void mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    bool started = false;
    sDEObject* application = nullptr;
    sDEObject* document = nullptr;
    std::unique_ptr<QWidget> window;
    // Owned by the window through Qt's parent relation, so it dangles once the window is reset.
    deqt::DocumentHistory* pane = nullptr;
};

TEST_F(HistoryPaneTest, ADocumentGetsOneHistoryWithTheDefaults) {
    pane->setDocument(document);
    sDEObject* history = pane->view()->history();
    ASSERT_NE(history, nullptr);
    EXPECT_NE(pane->view()->text(), nullptr);
    const DEHistoryValuesInfo v = values();
    EXPECT_EQ(v.syntheticFilter, 0);
    EXPECT_EQ(v.hiddenFilter, 0);
    EXPECT_EQ(v.shortDesc, 0);
    EXPECT_EQ(v.wordwrap, 1);
    ASSERT_NE(v.font.family, nullptr);
    EXPECT_EQ(std::u16string(v.font.family), u"Helvetica");
    EXPECT_EQ(v.font.pointSize, 10);
    EXPECT_EQ(v.font.style, 0u);
    // The document keeps the link to its history as a reference member under this name. That
    // member is how a second pane arrives at the same history instead of making another.
    sDEObject* data = DEGetMemberByID(document, DEGetStringIndex(u"history_data", 0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(DEGetClass(data), DE_ID_REF);
    EXPECT_EQ(DEDereference(data), history);

    // Another pane on the same document finds the same history.
    deqt::DocumentHistory other(window.get());
    // This second pane lives on the stack although the window is its parent. It is destroyed at
    // the end of the test, before TearDown resets the window, and so leaves the list of children
    // in time.
    other.setDocument(document);
    EXPECT_EQ(other.view()->history(), history);
    pane->setDocument(nullptr);
    EXPECT_EQ(pane->view()->history(), nullptr);
    EXPECT_EQ(pane->refresh(), 0);
}

TEST_F(HistoryPaneTest, ScrollBarOnlyForALongHistory) {
    pane->setDocument(document);
    addPoints(2);
    // refresh returns 1 when the text had to change and 0 when it is already up to date. The
    // second call, with no new objects in between, shows the difference.
    EXPECT_EQ(pane->refresh(), 1);
    EXPECT_EQ(pane->refresh(), 0);  // nothing changed
    EXPECT_TRUE(pane->scrollBar()->isHidden());
    EXPECT_EQ(pane->view()->scrollOffset(), 0);
    const int shortHeight = pane->view()->height();
    EXPECT_GT(shortHeight, 0);
    EXPECT_LT(shortHeight, 300);

    addPoints(60);
    EXPECT_EQ(pane->refresh(), 1);
    QScrollBar* bar = pane->scrollBar();
    ASSERT_FALSE(bar->isHidden());
    EXPECT_TRUE(bar->isEnabled());
    // Wrapping depends on the width, so the height is measured at the width left beside the bar.
    // The range is what does not fit: a text 900 pixels high in the 300 pixel pane would give a
    // maximum of 600.
    const int textHeight = pane->view()->textHeight(220 - bar->width());
    EXPECT_EQ(bar->maximum(), textHeight - 300);
    EXPECT_EQ(bar->pageStep(), 300);
    EXPECT_EQ(bar->singleStep(), 30);
    EXPECT_EQ(pane->view()->height(), 300);
    bar->setValue(40);
    EXPECT_EQ(pane->view()->scrollOffset(), 40);
    // A refresh that leaves the range alone keeps the position.
    DEHistoryValuesInfo v = values();
    // This is the family the history already has by default, so the message writes back equal
    // values. The refresh then finds nothing to change and the bar stays at 40.
    char16_t family[] = u"Helvetica";
    v.font.family = family;
    DEProcessMessage(pane->view()->history(), DE_ID_SET_HISTORY_VALUES, &v);
    EXPECT_EQ(pane->refresh(), 0);
    EXPECT_EQ(bar->value(), 40);
    // An angle of -120 is one notch of a usual wheel turned towards the user, which scrolls down.
    // The event goes to the pane and not to the bar, so the pane has to pass it on.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane, &wheel);
    EXPECT_GT(bar->value(), 40);
}

TEST_F(HistoryPaneTest, OptionsToggleAndMarkTheRecoveryState) {
    pane->setDocument(document);
    addPoints(1);
    pane->slotToggleConfigPanel();
    EXPECT_TRUE(pane->panel()->isVisible());
    pane->slotSynthetic();
    EXPECT_EQ(values().syntheticFilter, 1);
    EXPECT_TRUE(pane->panel()->syntheticFilter->isChecked());
    pane->slotShowHidden();
    EXPECT_EQ(values().hiddenFilter, 1);
    // The two boxes show their filters in opposite senses: with the value at 1 the synthetic box
    // is checked, while the hidden box is unchecked.
    EXPECT_FALSE(pane->panel()->hiddenFilter->isChecked());
    pane->slotWordWrap();
    EXPECT_EQ(values().wordwrap, 0);
    // The log counts from SetUp, so the total of 3 fits one mark for each option slot and none for
    // attaching the document, adding a point or opening the panel.
    EXPECT_EQ(DocumentLog::get().recoveryMarks, 3);

    // The font dialog's answer becomes the history's font; a cancelled one changes nothing.
    pane->setFontChooser([](deqt::FontDialogInfo*, QWidget*) { return false; });
    pane->slotFont();
    EXPECT_EQ(DocumentLog::get().recoveryMarks, 3);
    pane->setFontChooser([](deqt::FontDialogInfo* info, QWidget*) {
        // The chooser writes the name into the buffer it is given, within familyCapacity; it does
        // not put another pointer in its place. Returning true is what makes the new values count.
        deqt::qStringToWideBuffer(info->font.family, info->familyCapacity, QStringLiteral("Serif"));
        info->font.pointSize = 14;
        info->font.style = DE_FONT_ITALIC;
        return true;
    });
    pane->slotFont();
    const DEHistoryValuesInfo v = values();
    EXPECT_EQ(std::u16string(v.font.family), u"Serif");
    EXPECT_EQ(v.font.pointSize, 14);
    EXPECT_EQ(v.font.style, DE_FONT_ITALIC);
    // Family, size and style all changed, yet the accepted dialog adds a single mark, from 3 to 4.
    EXPECT_EQ(DocumentLog::get().recoveryMarks, 4);
}

TEST_F(HistoryPaneTest, OneCancelPerNewParentsAnchor) {
    pane->setDocument(document);
    sDEObject* point = addPoints(1);
    const std::u16string id = ovxtest::u16(std::to_string(DEGetID(point)));
    // Both anchors carry the same index and facet, so neither can tell them apart. Only the qvid
    // that the pick returns differs, and the view has to go by it to notice that the pointer
    // reached a new anchor.
    const std::u16string markup = u"<zkanchor index=" + id + u" facet=parents>AAAAAAAAAA</zkanchor>" +
                                  u"<zkanchor index=" + id + u" facet=parents>BBBBBBBBBB</zkanchor>";
    ASSERT_GE(TKTextParse(pane->view()->text(), markup.c_str()), 0);
    // One pixel more than before, because resizing to the same size would give no resize event and
    // so no layout.
    pane->resize(221, 300);  // lays the new text out
    deqt::DocumentHistoryView* view = pane->view();
    const int y = 5;
    int firstX = -1, secondX = -1;
    // Walks along one text line to find where the anchors lie, as the glyph widths depend on the
    // font. firstX is the first pixel that hits anything; secondX is taken two pixels past the
    // first hit with another qvid, clear of the boundary.
    for (int x = 1; x < view->width() && secondX < 0; ++x) {
        int index = 0, facet = 0, qvid = -1;
        if (TKPickTextElement(view->text(), x, y, &index, &facet, &qvid) <= 0) continue;
        if (firstX < 0) {
            firstX = x;
        } else if (qvid != -1) {
            int i0 = 0, f0 = 0, q0 = -1;
            TKPickTextElement(view->text(), firstX, y, &i0, &f0, &q0);
            if (q0 != qvid) secondX = x + 2;
        }
    }
    ASSERT_GE(firstX, 0);
    ASSERT_GT(secondX, 0);
    auto& log = DocumentLog::get();
    // Two moves within the first anchor must log a single event of type 0; the move into the
    // second anchor then adds one more.
    mouse(view, QEvent::MouseMove, QPoint(firstX + 2, y));
    mouse(view, QEvent::MouseMove, QPoint(firstX + 4, y));
    EXPECT_EQ(log.eventTypes, std::vector<int>({0}));
    EXPECT_GE(view->hoveredAnchor(), 0);
    mouse(view, QEvent::MouseMove, QPoint(secondX, y));
    EXPECT_EQ(log.eventTypes, std::vector<int>({0, 0}));
    // Leaving the anchors: the move goes to the document as a move.
    mouse(view, QEvent::MouseMove, QPoint(view->width() - 2, view->height() - 1));
    EXPECT_EQ(log.eventTypes.back(), 3);
    EXPECT_EQ(view->hoveredAnchor(), -1);
}

TEST_F(HistoryPaneTest, ClicksOnEntriesAndTheContextMenu) {
    pane->setDocument(document);
    addPoints(1);
    ASSERT_EQ(pane->refresh(), 1);
    deqt::DocumentHistoryView* view = pane->view();
    auto& log = DocumentLog::get();
    // A click on the entry's name picks the point.
    int x = 0;
    int index = 0, facet = 0, qvid = -1;
    for (x = 1; x < view->width(); ++x)
        if (TKPickTextElement(view->text(), x, 5, &index, &facet, &qvid) > 0) break;
    ASSERT_LT(x, view->width());
    // Only the release is sent, with no press before it, so the view must act on the release
    // alone.
    mouse(view, QEvent::MouseButtonRelease, QPoint(x, 5), Qt::LeftButton);
    ASSERT_FALSE(log.eventTypes.empty());
    EXPECT_EQ(log.eventTypes.back(), 1);
    EXPECT_EQ(log.pickCounts.back(), 1);

    // A right click beside the text opens the history's context menu.
    QString opened;
    // The timer has to be armed before the click, because the menu is open while the click is
    // still being handled. Closing the popup from the timer lets mouse() return, and the name
    // noted by then is checked right after. With no popup the name stays empty and the check
    // fails.
    QTimer::singleShot(100, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            opened = popup->objectName();
            popup->close();
        }
    });
    mouse(view, QEvent::MouseButtonRelease, QPoint(view->width() - 2, 5), Qt::RightButton);
    EXPECT_EQ(opened, "doc_history_menu");
}

TEST_F(HistoryPaneTest, CopyAndPagedPrinting) {
    pane->setDocument(document);
    addPoints(3);
    ASSERT_EQ(pane->refresh(), 1);
    pane->slotCopy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasHtml());
    // Three entries, each with its bullet.
    EXPECT_EQ(data->html().count(QChar(0x25CF)), 3) << data->html().toStdString();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.pdf"));
    bool asked = false;
    // A null device stands for a print dialog that was cancelled, and slotPrint must cope with it.
    pane->setPrintTarget([&](QWidget*) -> std::unique_ptr<QPagedPaintDevice> {
        asked = true;
        return nullptr;  // cancelled
    });
    pane->slotPrint();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(QFile::exists(path));

    QString html;
    for (int i = 1; i <= 140; ++i) html += QStringLiteral("<p>entry %1</p>").arg(i);
    int pages = 0;
    {
        // The inner block ends the writer's life before the file is opened below, since the PDF is
        // completed only when the writer finishes.
        QPdfWriter writer(path);
        writer.setResolution(300);
        pages = deqt::DocumentHistory::printHtml(&writer, html, QFont(QStringLiteral("Sans"), 10));
    }
    EXPECT_GE(pages, 3);
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // The newline or space after the word keeps the page tree node, whose type is /Pages, out of
    // the count, so the sum is that of the single pages.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), pages);
}

TEST_F(HistoryPaneTest, PickerOnARealPalette) {
    sDEObject* palette = DECreateObject(DE_ID_PALETTE, document, nullptr);
    std::vector<sDEObject*> colors;
    for (int i = 0; i < 3; ++i) {
        sDEObject* color = DECreateObject(DE_ID_COLOR, document, nullptr);
        // Only red varies, as 0x10 times the index, so each colour can be recognised. Index 2
        // gives red 0x20 with green 0x20 and blue 0x30, which the box reports below as 0x202030,
        // without the alpha.
        DEColorValueInfo value{static_cast<unsigned char>(0x10 * i), 0x20, 0x30, 0xff};
        DEProcessMessage(color, DE_ID_SET_COLOR_VALUE, &value);
        colors.push_back(color);
    }
    ASSERT_GT(DESetAttribute(palette, DE_ID_PALETTE_COLORS, 3, colors.data()), 0);
    deqt::ColorPicker picker(palette, colors[1], window.get());
    ASSERT_NE(picker.box(), nullptr);
    EXPECT_EQ(picker.box()->minimumSize(), QSize(15, 15));  // the default grid of 2 columns
    EXPECT_EQ(picker.box()->colorAt(2), 0x202030u);
    EXPECT_EQ(picker.currentColor(), colors[1]);
}

}  // namespace

}  // namespace document_history_test
