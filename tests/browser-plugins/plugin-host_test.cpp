// The online plug-in in the Qt-free test browser, a process of its own that
// runs a GLib loop: documents asked for by the embed or by scripts arrive as
// streams from the page's origin (local files from local pages only, or a
// loopback server with or without a length, or as files), the example shows
// in the embed's window, and the process ends cleanly with or without a Qt
// application of its own.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdlib>

#include "GuiApplication.h"
#include "LoopbackHttpServer.h"

namespace plugin_host_test {

namespace {

const char* const kHost = OVX_BUILD_DIR "/bin/ovx-plugin-host";
const char* const kPlugin = OVX_BUILD_DIR "/bin/libnptav3d.so";

struct HostRun {
    int exitCode = -1;
    QStringList lines;
    bool has(const QString& line) const { return lines.contains(line); }
    bool hasPrefix(const QString& start) const {
        for (const QString& l : lines)
            if (l.startsWith(start)) return true;
        return false;
    }
};

class PluginHost : public ::testing::Test {
protected:
    void SetUp() override {
        ovxtest::guiApplication();  // the loopback servers' threads run Qt event loops
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("pages")));
        QFile::copy(QStringLiteral(OVX_SOURCE_DIR "/etc/examples/points-and-line.ovx"),
                    dir.path() + QStringLiteral("/pages/points-and-line.ovx"));
    }

    // Runs the browser on the commands; its printed lines.
    HostRun run(const QStringList& commands, const QStringList& options = {}) {
        const QString script = dir.path() + QStringLiteral("/commands.txt");
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(commands.join(QLatin1Char('\n')).toUtf8() + '\n');
        file.close();
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
        process.setProcessEnvironment(environment);
        process.start(QString::fromLatin1(kHost), options + QStringList{QString::fromLatin1(kPlugin), script});
        EXPECT_TRUE(process.waitForFinished(120000));
        HostRun r;
        r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        r.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QByteArray errors = process.readAllStandardError();
        if (r.exitCode != 0) ADD_FAILURE() << r.lines.join(QLatin1Char('\n')).toStdString() << "\n" << errors.toStdString();
        return r;
    }
    QString pageUrl() const { return QUrl::fromLocalFile(dir.path() + QStringLiteral("/pages/index.html")).toString(); }

    QTemporaryDir dir;
    QTemporaryDir runtime;
};

// How much of a picture's middle is not white.
int marked(const QImage& image, const QRect& r) {
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.valid(x, y) && QColor(image.pixel(x, y)).lightness() < 200) ++count;
    return count;
}

// The host's line for the example's stream: its size in bytes, and whether
// the length was known before the data came.
QString exampleStream(const QString& length) {
    const qint64 size = QFile(QStringLiteral(OVX_SOURCE_DIR "/etc/examples/points-and-line.ovx")).size();
    return QStringLiteral("stream points-and-line.ovx %1 length %2").arg(size).arg(length);
}

TEST_F(PluginHost, TheExampleShowsFromARelativeUrlOfALocalPage) {
    const QString shot = dir.path() + QStringLiteral("/shot.ppm");
    const HostRun r = run({QStringLiteral("page ") + pageUrl(),
                       QStringLiteral("embed application/ovonline3d 640 480 URL=points-and-line.ovx"),
                       QStringLiteral("settle 60000"), QStringLiteral("call getValue s:orvelml"),
                       QStringLiteral("shot ") + shot, QStringLiteral("get versionString"),
                       QStringLiteral("set versionString s:1")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.has(QStringLiteral("initialize 0")));
    EXPECT_TRUE(r.has(QStringLiteral("embed 0")));
    EXPECT_TRUE(r.has(QStringLiteral("request points-and-line.ovx ") + QUrl::fromLocalFile(dir.path() +
                      QStringLiteral("/pages/points-and-line.ovx")).toString() + QStringLiteral(" allowed")))
        << r.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(r.hasPrefix(exampleStream(QStringLiteral("known"))));
    EXPECT_TRUE(r.hasPrefix(QStringLiteral("call getValue ok <?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    EXPECT_TRUE(r.has(QStringLiteral("get versionString ok 2.1.2 (318)")));
    EXPECT_TRUE(r.has(QStringLiteral("set versionString refused")));
    EXPECT_TRUE(r.has(QStringLiteral("shutdown 0")));
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    // The embed's window at (10, 10): the tool bar's icons on top, the page
    // below, mostly light, with the figure's marks.
    EXPECT_GT(marked(image, QRect(10, 10, 640, 40)), 50);
    const QRect page(10, 60, 640, 420);
    EXPECT_GT(marked(image, page), 200);
    EXPECT_LT(marked(image, page), page.width() * page.height() / 4);
    if (const char* folder = std::getenv("OVX_ONLINE_SCREENSHOTS"))
        image.save(QString::fromLocal8Bit(folder) + QStringLiteral("/test-browser-example.png"));
}

// Only the page's origin: a local file from a web page is refused, a
// document of the page's own server arrives, in chunks or with its length,
// or as a file; scripts ask the same way.
TEST_F(PluginHost, UrlsComeFromThePagesOrigin) {
    ovxtest::LoopbackHttpServer known(dir.path());
    ovxtest::LoopbackHttpServer chunked(dir.path(), ovxtest::LoopbackHttpServer::Length::Chunked);
    const QString local = QUrl::fromLocalFile(dir.path() + QStringLiteral("/pages/points-and-line.ovx")).toString();
    HostRun r = run({QStringLiteral("page ") + known.url(QStringLiteral("pages/index.html")),
                 QStringLiteral("embed application/ovonline3d 320 240 url=") + local, QStringLiteral("wait 200"),
                 QStringLiteral("call setUrl s:points-and-line.ovx"), QStringLiteral("wait 2000"),
                 QStringLiteral("call getValue s:orvelmlz"),
                 QStringLiteral("call setUrl s:") + chunked.url(QStringLiteral("pages/points-and-line.ovx")),
                 QStringLiteral("wait 200")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.hasPrefix(QStringLiteral("request ") + local + QLatin1Char(' ')));
    EXPECT_TRUE(r.has(QStringLiteral("request ") + local + QLatin1Char(' ') + local + QStringLiteral(" refused")));
    EXPECT_TRUE(r.has(QStringLiteral("request points-and-line.ovx ") +
                      known.url(QStringLiteral("pages/points-and-line.ovx")) + QStringLiteral(" allowed")));
    EXPECT_TRUE(r.has(exampleStream(QStringLiteral("known"))));
    EXPECT_FALSE(r.has(QStringLiteral("call getValue ok ")));  // a document arrived
    EXPECT_TRUE(r.hasPrefix(QStringLiteral("request ") + chunked.url(QStringLiteral("pages/points-and-line.ovx")) +
                            QLatin1Char(' ')));
    EXPECT_TRUE(r.hasPrefix(QStringLiteral("request ") + chunked.url(QStringLiteral("pages/points-and-line.ovx")) +
                            QLatin1Char(' ') + chunked.url(QStringLiteral("pages/points-and-line.ovx")) +
                            QStringLiteral(" refused")));
    EXPECT_EQ(known.requests(), 1);
    EXPECT_EQ(chunked.requests(), 0);

    // The chunked server's own page: its stream has no length; small writes.
    r = run({QStringLiteral("page ") + chunked.url(QStringLiteral("pages/index.html")),
             QStringLiteral("embed application/ovonline3d 320 240 url=points-and-line.ovx"), QStringLiteral("wait 2000"),
             QStringLiteral("call getValue s:orvelml")},
            {QStringLiteral("--chunk"), QStringLiteral("100")});
    EXPECT_TRUE(r.has(exampleStream(QStringLiteral("unknown"))));
    EXPECT_TRUE(r.hasPrefix(QStringLiteral("call getValue ok <?xml")));
    // As a file.
    r = run({QStringLiteral("page ") + pageUrl(),
             QStringLiteral("embed application/ovonline3d 320 240 url=points-and-line.ovx"), QStringLiteral("wait 2000"),
             QStringLiteral("call getValue s:orvelml")},
            {QStringLiteral("--as-file")});
    EXPECT_TRUE(r.hasPrefix(QStringLiteral("call getValue ok <?xml")));
}

TEST_F(PluginHost, AHostsOwnQtApplicationStays) {
    const HostRun r = run({QStringLiteral("page ") + pageUrl(),
                       QStringLiteral("embed application/ovonline3d 320 240 url=points-and-line.ovx"),
                       QStringLiteral("wait 1500"), QStringLiteral("call getValue s:url")},
                      {QStringLiteral("--with-qapplication")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.has(QStringLiteral("call getValue ok ")));
    EXPECT_TRUE(r.has(QStringLiteral("shutdown 0")));
    EXPECT_TRUE(r.has(QStringLiteral("host qapplication alive")));
}

}  // namespace

}  // namespace plugin_host_test
