// The online document instance on the real engine: documents from URLs,
// texts and bytes shown in a host widget; the XML and compressed values; the
// layout of tool bar and rendering area in the host; keys and focus; and a
// drag on the shipped example moving a point with its line.
// First: the kernel table has a field that Qt's keywords would rename.
#include "ExampleFigure.h"

#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <QUrl>
#include <QtEndian>
#include <cstdlib>
#include <functional>

#include "LoopbackHttpServer.h"
#include "OnlineTesting.h"
#include "document-rendering-area.h"
#include "document-toolbar.h"

namespace tav_doc_instance_test {

namespace {

using ovxtest::TestHost;
using ovxtest::Vector3;

bool waitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 400 && !condition(); ++i) ovxtest::pump(10);
    return condition();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

sDEObject* activeDocument() {
    sDEObject* document = nullptr;
    DEProcessMessage(app::engineApplication(), DE_ID_GET_ACTIVE_DOCUMENT, &document);
    return document;
}

// Two pages given in the opposite order of their numbers, and no view.
const char kTwoPages[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document><orvelml_version>1.0</orvelml_version>"
    "<page><id>%1</id><number>3</number><width>21.000</width><height>29.700</height></page>"
    "<page><id>%2</id><number>1</number><width>10.000</width><height>8.000</height></page></document>";

using OnlineDocument = ovxtest::OnlineEngineTest;

TEST_F(OnlineDocument, UrlsLoadWhenAbsoluteAndReadable) {
    QTemporaryDir files;
    const QString spaced = files.path() + QStringLiteral("/with space/points and line.ovx");
    writeFile(spaced, ovxtest::exampleBytes());
    writeFile(files.path() + QStringLiteral("/doc.ovx"), ovxtest::exampleBytes());
    writeFile(files.path() + QStringLiteral("/point.ovx"), "<point3><id>%1</id></point3>");
    ovxtest::LoopbackHttpServer known(files.path());
    ovxtest::LoopbackHttpServer chunked(files.path(), ovxtest::LoopbackHttpServer::Length::Chunked);
    // A relative name would be found in the working directory: it is not read.
    const QString working = QDir::currentPath();
    QDir::setCurrent(files.path());

    TestHost* host = makeHost();
    const struct {
        QString url;
        bool loads;
    } cases[] = {
        {QUrl::fromLocalFile(spaced).toString(QUrl::FullyEncoded), true},
        {files.path() + QStringLiteral("/doc.ovx"), true},
        {known.url(QStringLiteral("doc.ovx")), true},
        {chunked.url(QStringLiteral("with%20space/points%20and%20line.ovx")), true},
        {QStringLiteral("doc.ovx"), false},
        {QStringLiteral("file:doc.ovx"), false},
        {QStringLiteral("ftp://127.0.0.1/doc.ovx"), false},
        {QString(), false},
        {QUrl::fromLocalFile(files.path() + QStringLiteral("/missing.ovx")).toString(), false},
        {known.url(QStringLiteral("missing.ovx")), false},
        // Not a document: nothing is made, nothing stays in the application.
        {QUrl::fromLocalFile(files.path() + QStringLiteral("/point.ovx")).toString(), false},
    };
    const int members = static_cast<int>(ovxtest::membersOf(app::engineApplication(), 0).size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        Orvel3Document* document =
            host->load([&](Orvel3Host* h) { return app::createDocumentInstanceFromUrl(c.url, h); });
        EXPECT_EQ(document != nullptr, c.loads);
        if (document != nullptr) {
            EXPECT_EQ(ovxtest::membersOf(document->document(), DE_ID_POINT3).size(), 4u);
        }
        host->clear();
        EXPECT_EQ(static_cast<int>(ovxtest::membersOf(app::engineApplication(), 0).size()), members);
    }
    EXPECT_EQ(known.requests(), 2);
    EXPECT_EQ(chunked.requests(), 1);
    EXPECT_TRUE(host->requested.empty());
    EXPECT_EQ(host->notified, 0);
    QDir::setCurrent(working);
}

TEST_F(OnlineDocument, BadTextsMakeNoDocument) {
    TestHost* host = makeHost();
    const QByteArray example = ovxtest::exampleBytes();
    EXPECT_EQ(app::createDocumentInstanceFromBytes(nullptr, 10, host), nullptr);
    EXPECT_EQ(app::createDocumentInstanceFromBytes(example.constData(), 0, host), nullptr);
    EXPECT_EQ(app::createDocumentInstanceFromText(QByteArray(), host), nullptr);
    EXPECT_EQ(app::createDocumentInstanceFromText(example.left(example.size() / 2), host), nullptr);
    EXPECT_EQ(app::createDocumentInstanceFromText("not xml at all", host), nullptr);
    // A window needs a host.
    EXPECT_EQ(app::createDocumentInstanceFromText(example, nullptr), nullptr);
    EXPECT_TRUE(ovxtest::membersOf(app::engineApplication(), DE_ID_DOCUMENT).empty());
    // A document without a page is shown empty.
    Orvel3Document* empty = host->load([](Orvel3Host* h) {
        return app::createDocumentInstanceFromText("<document><orvelml_version>1.0</orvelml_version></document>", h);
    });
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->getValue(QStringLiteral("orvelml")).isEmpty());
    // Without an instance the values are empty.
    QByteArray none;
    EXPECT_FALSE(app::serializeDocumentInstance(nullptr, none));
    EXPECT_EQ(app::documentInstanceOf(nullptr), nullptr);
    EXPECT_EQ(app::documentInstanceOf(app::engineApplication()), nullptr);
}

TEST_F(OnlineDocument, EntitiesStayUnresolved) {
    QTemporaryDir files;
    writeFile(files.path() + QStringLiteral("/secret.txt"), "TOPSECRET");
    ovxtest::LoopbackHttpServer server(files.path());
    const QByteArray text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE document [\n<!ENTITY local SYSTEM \"" +
        QUrl::fromLocalFile(files.path() + QStringLiteral("/secret.txt")).toEncoded() +
        "\">\n<!ENTITY remote SYSTEM \"" + server.url(QStringLiteral("secret.txt")).toUtf8() +
        "\">\n]>\n<document><orvelml_version>1.0</orvelml_version><page><id>%1</id></page>"
        "<point3><id>%2</id><label>&local;&remote;</label></point3></document>";
    TestHost* host = makeHost();
    Orvel3Document* document = host->load([&](Orvel3Host* h) { return app::createDocumentInstanceFromText(text, h); });
    if (document != nullptr) {
        EXPECT_FALSE(document->getValue(QStringLiteral("orvelml")).contains("TOPSECRET"));
    }
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(OnlineDocument, XmlValueHasTheDeclarationAndNoDocumentId) {
    TestHost* host = makeHost();
    Orvel3Document* document = host->load(
        [](Orvel3Host* h) { return app::createDocumentInstanceFromUrl(ovxtest::examplePath(), h); });
    ASSERT_NE(document, nullptr);
    const QString xml = document->getValue(QStringLiteral("orvelml"));
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document")))
        << xml.left(80).toStdString();
    const QByteArray bytes = xml.toUtf8();
    sDETreeRep* tree = DEParseTreeRepFromString(bytes.constData(), static_cast<int>(bytes.size()));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->elementId, DE_ID_DOCUMENT);
    for (const sDETreeRep* child = tree->child; child != nullptr; child = child->next)
        EXPECT_NE(child->elementId, DE_ID_ID);
    DEDestroyTreeRep(tree);
    EXPECT_TRUE(document->getValue(QStringLiteral("url")).isNull());
    EXPECT_TRUE(document->getValue(QStringLiteral("anything")).isNull());
    EXPECT_FALSE(document->setValue(QStringLiteral("orvelml"), xml));
}

// The compressed value restores the same document in a second host, also
// with a character outside the basic plane in a text written as CDATA.
TEST_F(OnlineDocument, CompressedValueRoundTripsThroughASecondHost) {
    QByteArray example = ovxtest::exampleBytes();
    example.replace("<label>A</label>", "<label>&lt;&lt;&lt;&gt;&gt;&gt;&amp;&amp; \xF0\x9F\x98\x80 A</label>");
    TestHost* first = makeHost();
    Orvel3Document* source = first->load([&](Orvel3Host* h) { return app::createDocumentInstanceFromText(example, h); });
    ASSERT_NE(source, nullptr);
    QByteArray bytes;
    ASSERT_TRUE(app::serializeDocumentInstance(source, bytes));
    ASSERT_TRUE(bytes.contains("<![CDATA[")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("\xF0\x9F\x98\x80"));  // one 4-byte sequence

    const QString compressed = source->getValue(QStringLiteral("orvelmlz"));
    const QByteArray packed = QByteArray::fromBase64(compressed.toLatin1());
    ASSERT_GT(packed.size(), 6);
    EXPECT_EQ(qFromBigEndian<quint32>(packed.constData()), static_cast<quint32>(bytes.size() + 1));
    EXPECT_EQ(static_cast<unsigned char>(packed[4]) & 0x0F, 8);  // a zlib stream: deflate
    const QByteArray decoded = app::decodeCompressedDocument(compressed);
    EXPECT_EQ(decoded, bytes + QByteArray(1, '\0'));

    TestHost* second = makeHost();
    Orvel3Document* copy = second->load([&](Orvel3Host* h) {
        return app::createDocumentInstanceFromBytes(decoded.constData(), static_cast<int>(decoded.size()), h);
    });
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getValue(QStringLiteral("orvelml")), source->getValue(QStringLiteral("orvelml")));
    EXPECT_TRUE(copy->getValue(QStringLiteral("orvelml")).contains(QString::fromUtf8("\xF0\x9F\x98\x80")));
}

TEST_F(OnlineDocument, ToolBarIsCentredOrCutAndTheAreaTakesTheRest) {
    for (const int width : {900, 60}) {
        SCOPED_TRACE(width);
        TestHost* host = makeHost(width, 400);
        Orvel3Document* document = host->load(
            [](Orvel3Host* h) { return app::createDocumentInstanceFromUrl(ovxtest::examplePath(), h); });
        ASSERT_NE(document, nullptr);
        deqt::DocumentToolBar* bar = document->toolbar();
        deqt::DocumentRenderingArea* area = document->renderingArea();
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(area, nullptr);
        const QSize wanted = bar->sizeHint();
        const int w = std::min(wanted.width(), width);
        EXPECT_EQ(bar->geometry(), QRect(w < width ? (width - w) / 2 : 0, 0, w, wanted.height()));
        EXPECT_EQ(area->geometry(), QRect(0, bar->height(), width, 400 - bar->height()));
        EXPECT_TRUE(bar->isVisible());
        EXPECT_TRUE(area->isVisible());
        // A resize lays it out again.
        host->resize(width, 300);
        EXPECT_EQ(area->geometry(), QRect(0, bar->height(), width, 300 - bar->height()));
    }
}

TEST_F(OnlineDocument, TheLowestPageIsFittedAloneAlsoAfterAnotherShow) {
    TestHost* host = makeHost();
    Orvel3Document* document = host->load([](Orvel3Host* h) { return app::createDocumentInstanceFromText(kTwoPages, h); });
    ASSERT_NE(document, nullptr);
    sDEObject* doc = document->document();
    std::vector<sDEObject*> pages = ovxtest::membersOf(doc, DE_ID_PAGE);
    ASSERT_EQ(pages.size(), 2u);
    sDEObject* lowest = app::pageNumberLess(pages[0], pages[1]) ? pages[0] : pages[1];
    EXPECT_FALSE(app::pageNumberLess(lowest, lowest));
    DEPageInfo info{};
    ASSERT_GE(DEProcessMessage(lowest, DE_ID_GET_PAGE_INFO, &info), 0);
    EXPECT_EQ(info.number, 1);

    const auto expectFitted = [&] {
        DEDocumentValuesInfo values{};
        ASSERT_EQ(DEProcessMessage(doc, DE_ID_GET_DOCUMENT_VALUES, &values), 1);
        EXPECT_EQ(values.page, lowest);
        EXPECT_EQ(values.view, nullptr);
        EXPECT_EQ(values.flags, 7);
        const DEDocumentWorkspaceLayoutInfo& layout = document->renderingArea()->layout();
        EXPECT_EQ(layout.page, lowest);
        EXPECT_EQ(layout.flags, 7);
        // Fitted: the page's box fills the area's width or its height.
        const QRect box = document->renderingArea()->objectRect(lowest);
        const QSize area = document->renderingArea()->size();
        EXPECT_TRUE(std::abs(box.width() - area.width()) <= 1 || std::abs(box.height() - area.height()) <= 1)
            << box.width() << "x" << box.height() << " in " << area.width() << "x" << area.height();
    };
    expectFitted();
    // The document shown otherwise, then shown again.
    DEDocumentValuesInfo other{2.0, nullptr, nullptr, 0, nullptr};
    DEProcessMessage(doc, DE_ID_GET_DOCUMENT_VALUES, &other);
    other.displayScale = 2.0;
    other.page = nullptr;
    other.flags = 0;
    ASSERT_EQ(DEProcessMessage(doc, DE_ID_SET_DOCUMENT_VALUES, &other), 1);
    DEShowWindowInfo show{};
    ASSERT_EQ(DEProcessMessage(doc, DE_ID_SHOW_WINDOW, &show), 1);
    expectFitted();
}

TEST_F(OnlineDocument, ArrowKeysMoveThroughTheToolBarOtherKeysReachTheArea) {
    TestHost* host = makeHost();
    Orvel3Document* document = host->load(
        [](Orvel3Host* h) { return app::createDocumentInstanceFromUrl(ovxtest::examplePath(), h); });
    ASSERT_NE(document, nullptr);
    deqt::DocumentToolBar* bar = document->toolbar();
    deqt::DocumentRenderingArea* area = document->renderingArea();
    // Records what passes the document's filter.
    struct Spy : QObject {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress) ++keys;
            return false;
        }
    } spy;
    area->installEventFilter(&spy);
    area->installEventFilter(document);  // the document's filter first again

    const auto press = [&](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        return QCoreApplication::sendEvent(area, &event);
    };
    // The tool bar starts with the pointer, points and lines groups.
    const QList<deqt::ToolGroup*> groups = bar->groupsInOrder();
    ASSERT_GE(groups.size(), 3);
    EXPECT_TRUE(press(Qt::Key_Right));
    deqt::ToolGroup* group = bar->activeGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(press(Qt::Key_Right));
    EXPECT_EQ(bar->activeGroup(), bar->neighbourGroup(group, 1));
    EXPECT_TRUE(press(Qt::Key_Left));
    EXPECT_EQ(bar->activeGroup(), group);
    // In the lines group, Down and Up step through its tools.
    while (bar->activeGroup() != groups[2]) ASSERT_TRUE(press(Qt::Key_Right));
    QAction* first = groups[2]->currentItem();
    EXPECT_TRUE(press(Qt::Key_Down));
    EXPECT_NE(groups[2]->currentItem(), first);
    EXPECT_TRUE(press(Qt::Key_Up));
    EXPECT_EQ(groups[2]->currentItem(), first);
    EXPECT_EQ(bar->currentTool(), bar->toolOf(first));
    EXPECT_EQ(spy.keys, 0);
    press(Qt::Key_A);
    press(Qt::Key_Escape);
    EXPECT_EQ(spy.keys, 2);
    area->removeEventFilter(&spy);
}

// Two embeddings on one page, and two in windows of their own.
TEST_F(OnlineDocument, FocusMakesADocumentTheActiveOne) {
    QWidget page;
    page.resize(660, 260);
    auto* first = new TestHost(&page);
    auto* second = new TestHost(&page);
    first->resize(320, 240);
    second->setGeometry(330, 0, 320, 240);
    TestHost* apart = makeHost(320, 240);
    page.show();
    ASSERT_TRUE(waitFor([&] { return page.windowHandle() != nullptr && page.windowHandle()->isExposed(); }));
    Orvel3Document* a = first->load(
        [](Orvel3Host* h) { return app::createDocumentInstanceFromUrl(ovxtest::examplePath(), h); });
    Orvel3Document* b = second->load([](Orvel3Host* h) { return app::createDocumentInstanceFromText(kTwoPages, h); });
    Orvel3Document* c = apart->load([](Orvel3Host* h) { return app::createDocumentInstanceFromText(kTwoPages, h); });
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    // The other window asked to become active as well: the activation
    // settles instead of passing between the windows for ever.
    page.activateWindow();
    // A loaded machine delivers the activations late: wait until the
    // active document has stayed the same for half a second.
    sDEObject* settled = activeDocument();
    for (int quiet = 0, i = 0; quiet < 10 && i < 400; ++i) {
        ovxtest::pump(50);
        sDEObject* now = activeDocument();
        quiet = now == settled ? quiet + 1 : 0;
        settled = now;
    }
    for (int i = 0; i < 30; ++i) {
        ovxtest::pump(50);
        ASSERT_EQ(activeDocument(), settled);
    }
    for (Orvel3Document* next : {a, b, c, a}) {
        QWidget* area = next->renderingArea();
        // As a click would: the area's window becomes the active one, the
        // area takes the focus.
        ASSERT_TRUE(waitFor([&] {
            if (!area->isActiveWindow()) area->activateWindow();
            return area->isActiveWindow();
        }));
        area->setFocus();
        ASSERT_TRUE(waitFor([&] { return activeDocument() == next->document(); }));
        // It stays the active one.
        ovxtest::pump(100);
        EXPECT_EQ(activeDocument(), next->document());
    }
    // Destroying the active document leaves none active.
    first->clear();
    EXPECT_EQ(activeDocument(), nullptr);
}

TEST_F(OnlineDocument, TheExampleShowsAndADragMovesAPointWithItsLine) {
    TestHost* host = makeHost(640, 480);
    Orvel3Document* document = host->load(
        [](Orvel3Host* h) { return app::createDocumentInstanceFromUrl(ovxtest::examplePath(), h); });
    ASSERT_NE(document, nullptr);
    deqt::DocumentRenderingArea* area = document->renderingArea();
    host->activateWindow();
    ASSERT_TRUE(waitFor([&] { return area->isActiveWindow() && area->hasFocus(); }));
    // The pump computes the figure; the area draws it at its final size.
    sDEObject* doc = document->document();
    std::vector<sDEObject*> lines = ovxtest::membersOf(doc, DE_ID_LINE3);
    ASSERT_EQ(lines.size(), 1u);
    sDEObject* line = lines.front();
    ASSERT_TRUE(waitFor([&] { return DECheckObjectStateBits(line, DE_STATE_DEFINED, DE_STATE_DEFINED) > 0; }));
    ASSERT_TRUE(waitFor([&] { return area->drawnFrames() > 0; }));
    sDEObject* view = ovxtest::membersOf(doc, DE_ID_GVIEW3).front();
    const QRect box = area->objectRect(view);
    ASSERT_TRUE(box.isValid());

    const Vector3 a{-2, 2, 0}, b{2, -2, 1};
    sDEObject* pointA = nullptr;
    for (sDEObject* point : ovxtest::membersOf(doc, DE_ID_POINT3))
        if (ovxtest::distance(ovxtest::coordinates(point), a) < 1e-9) pointA = point;
    ASSERT_NE(pointA, nullptr);
    ASSERT_TRUE(ovxtest::lineRunsAlong(line, a, b));
    const QImage before = area->grabFramebuffer();
    const QRgb paper = before.pixel(box.x() + 8, box.y() + box.height() - 8);
    EXPECT_GT(ovxtest::marked(before, ovxtest::projected(view, box, a), 2, paper), 12);
    if (const char* folder = std::getenv("OVX_ONLINE_SCREENSHOTS"))
        host->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/online-example-before.png"));

    const QPoint from = ovxtest::projected(view, box, a).toPoint();
    // Towards the middle of the view: a point is not dragged out of it.
    const QPoint to = from + QPoint(from.x() < box.center().x() ? 60 : -60, 40);
    ASSERT_TRUE(box.contains(to));
    ovxtest::pressHoldAndDrag(area, from, to);
    // The engine pump moves the point where it was released and recomputes
    // the line.
    ASSERT_TRUE(waitFor([&] {
        return QLineF(ovxtest::projected(view, box, ovxtest::coordinates(pointA)), QPointF(to)).length() < 6.0;
    }));
    const Vector3 movedA = ovxtest::coordinates(pointA);
    EXPECT_GT(ovxtest::distance(movedA, a), 0.5);
    ASSERT_TRUE(waitFor([&] { return ovxtest::lineRunsAlong(line, movedA, b); }));
    ASSERT_TRUE(waitFor([&] { return area->grabFramebuffer() != before; }));
    if (const char* folder = std::getenv("OVX_ONLINE_SCREENSHOTS"))
        host->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/online-example-after.png"));
}

}  // namespace

}  // namespace tav_doc_instance_test
