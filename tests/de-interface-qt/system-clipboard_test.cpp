// The system clipboard: engine formats as MIME types, own and foreign
// changes, and reading drops.
#include "system-clipboard.h"

#include <ovxinterface/DEClipboard.h>

#include <QClipboard>
#include <QMimeData>
#include <QUrl>

#include "QtShellTesting.h"

namespace system_clipboard_test {

namespace {

using ovxtest::QtShellTest;

// File scope, because the object procedure below is a plain function without access to the
// fixture. SetUp zeroes it twice, the second time after events have been pumped.
int clearsOfEngineClipboard = 0;

// Stands in for the engine's clipboard object: it accepts members, counts the clear messages, and
// still hands those on to object_proc, so that counting does not replace the normal handling.
int engineClipboardProc(sDEObject* o, int message, void* argument) {
    if (message == DE_ID_QUERY_ACCEPT_MEMBER) return 1;
    if (message == DE_ID_CLEAR_CLIPBOARD) ++clearsOfEngineClipboard;
    return object_proc(o, message, argument);
}

class ClipboardTest : public QtShellTest {
protected:
    void SetUp() override {
        QtShellTest::SetUp();
        clearsOfEngineClipboard = 0;
        ASSERT_EQ(DERegisterClass(DE_ID_CLIPBOARD, DE_ID_OBJECT, 0, engineClipboardProc), 1);
        engine = DECreateObject(DE_ID_CLIPBOARD, application, nullptr);
        system = DECreateObject(DE_ID_SYSTEM_CLIPBOARD, engine, nullptr);
        ASSERT_NE(system, nullptr);
        // Clears that arrive during start-up are delivered here and then discarded by the second
        // reset; without it the tests that expect exactly 0 or 1 could count them.
        ovxtest::pump(20);
        clearsOfEngineClipboard = 0;
    }
    // Only hands the data over. The tests call flush before they look at the system clipboard, and
    // a clear in between drops the data again.
    int set(int format, const char* data) {
        DEClipboardData d{format, data};
        return DEProcessMessage(system, DE_ID_SET_CLIPBOARD_DATA, &d);
    }
    int flush() { return DEProcessMessage(system, DE_ID_FLUSH_CLIPBOARD, nullptr); }
    // The clipboard owns the result, which may be null and may be replaced by a change. Fetch it
    // anew after each pump instead of keeping the pointer.
    const QMimeData* current() { return QGuiApplication::clipboard()->mimeData(); }

    sDEObject* engine = nullptr;
    sDEObject* system = nullptr;
};

TEST_F(ClipboardTest, DocumentDataTravelsWithItsTerminatingZero) {
    EXPECT_EQ(set(DE_CLIPBOARD_DOCUMENT, "<d/>"), 1);
    EXPECT_EQ(flush(), 1);
    ovxtest::pump(20);
    ASSERT_NE(current(), nullptr);
    // Four characters and the literal's own zero make five bytes; a length of 4 would not compare
    // equal.
    EXPECT_EQ(current()->data("application/orvel3d"), QByteArray("<d/>", 5));
    EXPECT_EQ(clearsOfEngineClipboard, 0);

    // Starts with null data, so that the pointer checked below can only come from the call.
    DEClipboardData d{DE_CLIPBOARD_DOCUMENT, nullptr};
    EXPECT_EQ(DEProcessMessage(system, DE_ID_GET_CLIPBOARD_DATA, &d), 1);
    ASSERT_NE(d.data, nullptr);
    EXPECT_STREQ(d.data, "<d/>");
    // The layout format was never set: both messages answer 0, and the get leaves the data null.
    d = {DE_CLIPBOARD_LAYOUT, nullptr};
    EXPECT_EQ(DEProcessMessage(system, DE_ID_HAS_CLIPBOARD_DATA, &d), 0);
    EXPECT_EQ(DEProcessMessage(system, DE_ID_GET_CLIPBOARD_DATA, &d), 0);
    EXPECT_EQ(d.data, nullptr);
}

TEST_F(ClipboardTest, RichTextCarriesOneFragmentMarkerPair) {
    // The input already has its marker pair, so each marker must be counted once, not twice as
    // after a second wrapping.
    const char* marked = "<!--StartFragment--><b>Hi&nbsp;there</b><!--EndFragment-->";
    EXPECT_EQ(set(DE_CLIPBOARD_RICH_TEXT, marked), 1);
    flush();
    ovxtest::pump(20);
    QByteArray rich = current()->data("application/x-qrichtext");
    EXPECT_EQ(rich.count("<!--StartFragment-->"), 1);
    EXPECT_EQ(rich.count("<!--EndFragment-->"), 1);
    // The plain text offered beside the rich text has no tags, and the non-breaking space has
    // become an ordinary one.
    EXPECT_EQ(current()->text(), QStringLiteral("Hi there"));

    set(DE_CLIPBOARD_RICH_TEXT, "<i>x</i>");
    flush();
    ovxtest::pump(20);
    // Here the input had no markers, so the pair was added around the whole text.
    EXPECT_EQ(current()->data("application/x-qrichtext"),
              QByteArray("<!--StartFragment--><i>x</i><!--EndFragment-->"));
    // Text on the clipboard is there, but the engine does not read it back.
    DEClipboardData d{DE_CLIPBOARD_RICH_TEXT, nullptr};
    EXPECT_EQ(DEProcessMessage(system, DE_ID_HAS_CLIPBOARD_DATA, &d), 1);
    EXPECT_EQ(DEProcessMessage(system, DE_ID_GET_CLIPBOARD_DATA, &d), 0);
}

TEST_F(ClipboardTest, PicturesNeedCompleteBase64) {
    set(DE_CLIPBOARD_PNG, "iVBORw==");
    flush();
    ovxtest::pump(20);
    // Eight characters, two of them padding, give four bytes. Unlike document data, a picture gets
    // no terminating zero.
    EXPECT_EQ(current()->data("image/png"), QByteArray("\x89PNG", 4));

    // Nothing, padding alone, and characters outside the alphabet. The set still answers 1, so a
    // bad picture shows only by its absence after the flush, when the good one from above must be
    // gone too.
    for (const char* bad : {"", "=", "@@@@"}) {
        EXPECT_EQ(set(DE_CLIPBOARD_PNG, bad), 1);
        flush();
        ovxtest::pump(20);
        EXPECT_FALSE(current() && current()->hasFormat("image/png")) << bad;
    }
    // These two formats are accepted with 1 as well, but put nothing on the system clipboard; no
    // clipboard data and data without formats both count as nothing.
    EXPECT_EQ(set(DE_CLIPBOARD_LOCAL_FILES, "/tmp/a"), 1);
    EXPECT_EQ(set(DE_CLIPBOARD_INTERNAL, "x"), 1);
    flush();
    ovxtest::pump(20);
    EXPECT_TRUE(!current() || current()->formats().isEmpty());
}

TEST_F(ClipboardTest, OwnFlushKeepsTheEngineCopyAndAForeignCopyClearsIt) {
    set(DE_CLIPBOARD_DOCUMENT, "<d/>");
    flush();
    // The change notification may arrive late. Without this wait the count of 0 would prove
    // little.
    ovxtest::pump(50);
    EXPECT_EQ(clearsOfEngineClipboard, 0);
    // Set past the system clipboard object, so the change counts as foreign although it comes from
    // the same process.
    QGuiApplication::clipboard()->setText(QStringLiteral("from another program"));
    ovxtest::pump(50);
    EXPECT_EQ(clearsOfEngineClipboard, 1);
    // clear_clipboard drops what was pending.
    set(DE_CLIPBOARD_DOCUMENT, "<e/>");
    EXPECT_EQ(DEProcessMessage(system, DE_ID_CLEAR_CLIPBOARD, nullptr), 1);
    flush();
    ovxtest::pump(50);
    // The clear came before the flush, so the flush had no document left to publish.
    EXPECT_FALSE(current() && current()->hasFormat("application/orvel3d"));
}

TEST_F(ClipboardTest, LocalModeReadsADropAndRefusesToWrite) {
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile("/tmp/a;b.ovx"), QUrl::fromLocalFile("//server/share/c.ovx")});
    drop.setData("orvel3d/interobj", "abc");  // without terminating zero
    // The drop is declared before the object and outlives it, as DEDestroyObject runs at the end
    // of the test.
    sDEObject* local = deqt::createLocalClipboard(&drop);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(deqt::createLocalClipboard(nullptr), nullptr);

    DEClipboardData d{DE_CLIPBOARD_LOCAL_FILES, nullptr};
    EXPECT_EQ(DEProcessMessage(local, DE_ID_HAS_CLIPBOARD_DATA, &d), 1);
    ASSERT_EQ(DEProcessMessage(local, DE_ID_GET_CLIPBOARD_DATA, &d), 1);
    // The paths are joined by one semicolon; a semicolon inside a name passes through unchanged,
    // and the network path keeps its two leading slashes.
    EXPECT_STREQ(d.data, "/tmp/a;b.ovx;//server/share/c.ovx");
    d = {DE_CLIPBOARD_INTEROBJ, nullptr};
    ASSERT_EQ(DEProcessMessage(local, DE_ID_GET_CLIPBOARD_DATA, &d), 1);
    // Three bytes without a zero went in; the reader still gets a terminated string.
    EXPECT_STREQ(d.data, "abc");

    // A marker text: the three writing messages below answer 1, yet none of them may change it.
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    ovxtest::pump(20);
    DEClipboardData doc{DE_CLIPBOARD_DOCUMENT, "<d/>"};
    EXPECT_EQ(DEProcessMessage(local, DE_ID_SET_CLIPBOARD_DATA, &doc), 1);
    EXPECT_EQ(DEProcessMessage(local, DE_ID_FLUSH_CLIPBOARD, nullptr), 1);
    EXPECT_EQ(DEProcessMessage(local, DE_ID_CLEAR_CLIPBOARD, nullptr), 1);
    ovxtest::pump(20);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
    EXPECT_NE(DECheckObjectStateBits(local, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE), 0);
    DEDestroyObject(local);
}

TEST_F(ClipboardTest, MissingRecordsAreRefused) {
    // A missing record answers -1, which keeps it apart from 0 for a format that is not there. A
    // record whose data is null is refused in the same way.
    EXPECT_EQ(DEProcessMessage(system, DE_ID_GET_CLIPBOARD_DATA, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(system, DE_ID_HAS_CLIPBOARD_DATA, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(system, DE_ID_SET_CLIPBOARD_DATA, nullptr), -1);
    EXPECT_EQ(set(DE_CLIPBOARD_DOCUMENT, nullptr), -1);
}

TEST_F(ClipboardTest, DragDataCollectsEveryFormatTheObjectAnswers) {
    QMimeData drop;
    drop.setData("application/orvel3d", QByteArray("<doc/>", 7));
    drop.setData("orvel3d/layout", QByteArray("<l/>", 5));
    sDEObject* local = deqt::createLocalClipboard(&drop);
    QMimeData* drag = deqt::dragObjectFromClipboardData(nullptr, local);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->data("application/orvel3d"), QByteArray("<doc/>", 7));
    EXPECT_EQ(drag->data("orvel3d/layout"), QByteArray("<l/>", 5));
    // The drag data was made without a drag source and belongs to the caller.
    delete drag;
    QMimeData empty;
    sDEObject* nothing = deqt::createLocalClipboard(&empty);
    // With no format to offer the result is null, not an empty object, so a caller must check
    // before starting a drag.
    EXPECT_EQ(deqt::dragObjectFromClipboardData(nullptr, nothing), nullptr);
    DEDestroyObject(local);
    DEDestroyObject(nothing);
}

}  // namespace

}  // namespace system_clipboard_test
