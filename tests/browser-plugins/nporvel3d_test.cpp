// The viewer plug-in, loaded by a browser played in-process: it serves only
// once its registration names its installation; its embeds fetch data, src
// or url as told; scripts reach setUrl and setData only; a streamed document
// is shown in the Qt module's document window, sized as a document loaded
// from a URL is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QToolBar>
#include <cstdlib>
#include <cmath>
#include <memory>

#include "GuiApplication.h"
#include "UserFolders.h"
#include "PluginBrowser.h"
#include "tav-module-mutex.h"
#include "tav-registry.h"

namespace nporvel3d_test {

namespace {

using ovxtest::PluginBrowser;

const char* const kPlugin = OVX_BUILD_DIR "/bin/libnporvel3d.so";
const char* const kType = "application/orvel3d";

using ovxtest::exampleBytes;

// Initialised with the file's other globals, so the temporary folders are in place before the
// first test runs; the value itself is not read.
const bool kUserFolders = ovxtest::useTemporaryUserFolders();

// Calls an export that takes nothing and returns a long. A result of -1 stands for a module or
// symbol that was not found, apart from the export's own 0 for success. The handle is not closed,
// so the module stays loaded after the first call.
long callExport(const char* name) {
    void* module = dlopen(kPlugin, RTLD_NOW);
    auto function = module != nullptr ? reinterpret_cast<long (*)()>(dlsym(module, name)) : nullptr;
    return function != nullptr ? function() : -1;
}

// Finds the document window by its class and its object name "Doc", at any depth below the widget;
// null when there is no widget or no document is shown.
QWidget* documentWindowIn(QWidget* widget) {
    return widget != nullptr ? widget->findChild<QMainWindow*>(QStringLiteral("Doc")) : nullptr;
}

// The order matters: the first browser has to meet an unregistered module, the second a registered
// one, and the store is read only after unregistering.
TEST(ViewerPlugin, ServesOnlyOnceRegisteredAndUnregistersCleanly) {
    ovxtest::guiApplication();
    {
        PluginBrowser unregistered(kPlugin);
        // Loading works without a registration; it is the initialisation that is refused, and the
        // MIME description is then null.
        ASSERT_TRUE(unregistered.loaded());
        EXPECT_EQ(unregistered.initialized(), NPERR_GENERIC_ERROR);
        EXPECT_EQ(unregistered.mimeDescription(), nullptr);
    }
    // Held although initialisation was refused and that browser is gone.
    EXPECT_FALSE(app::isModuleMutexFree("Orvel3D.nplugin.app"));
    ASSERT_EQ(callExport("DllRegisterServer"), 0);
    // Ends in a backslash so that read can append to it. Only backslashes separate keys: in
    // "MimeTypes\application/orvel3d\Suffixes" the MIME type with its slash is one key and
    // Suffixes is the value's name.
    const QString key = QStringLiteral("SOFTWARE\\MozillaPlugins\\@orvel3d.invalid/Orvel 3D\\");
    const auto read = [&](const char* path) {
        return app::readRegistryString(app::RegistryRoot::Machine, key + QString::fromLatin1(path));
    };
    EXPECT_EQ(read("Path"), QStringLiteral(OVX_BUILD_DIR "/bin/libnporvel3d.so"));
    EXPECT_EQ(read("ProductName"), QStringLiteral("Orvel 3D Plug-in"));
    EXPECT_EQ(read("Version"), QStringLiteral("2.1.2.318"));
    EXPECT_EQ(read("Description"), QStringLiteral("Orvel 3D Web Browser Plug-in 2.1.2 (318)"));
    EXPECT_EQ(read("Vendor"), QStringLiteral("Marnovia"));
    EXPECT_EQ(read("MimeTypes\\application/orvel3d\\Description"), QStringLiteral("Orvel 3D (*.ovx)"));
    EXPECT_EQ(read("MimeTypes\\application/orvel3d\\Suffixes"), QStringLiteral("ovx"));
    {
        PluginBrowser browser(kPlugin);
        EXPECT_EQ(browser.initialized(), NPERR_NO_ERROR);
        EXPECT_STREQ(browser.mimeDescription(), "application/orvel3d:ovx:Orvel 3D Plug-in");
        EXPECT_STREQ(browser.value(NPPVpluginNameString), "Orvel 3D Plug-in");
        EXPECT_STREQ(browser.value(NPPVpluginDescriptionString), "Orvel 3D Web Browser Plug-in 2.1.2 (318)");
    }
    ASSERT_EQ(callExport("DllUnregisterServer"), 0);
    QFile store(app::registryStorePath());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    // Only the two shared parent keys may remain; the product's own key has to be gone with its
    // values and subkeys.
    EXPECT_EQ(app::normalizedRegistryText(store.readAll()),
              QByteArray("K\tmachine\\SOFTWARE\nK\tmachine\\SOFTWARE\\MozillaPlugins\n"));
}

// Registers the module around each test, because an unregistered one refuses to initialise. If an
// assertion in SetUp fails, the test body is skipped but TearDown still runs, and resetting an
// empty browser does nothing.
class Viewer : public ::testing::Test {
protected:
    void SetUp() override {
        ovxtest::guiApplication();
        ASSERT_EQ(callExport("DllRegisterServer"), 0);
        browser = std::make_unique<PluginBrowser>(kPlugin);
        ASSERT_EQ(browser->initialized(), NPERR_NO_ERROR);
    }
    void TearDown() override {
        // The browser goes first, so the registration lasts as long as it is in use.
        browser.reset();
        callExport("DllUnregisterServer");
    }
    std::unique_ptr<PluginBrowser> browser;
};

TEST_F(Viewer, EmbedsFetchDataSrcOrUrl) {
    // Attributes of one embed and the single address it should request. Data comes before src and
    // url and causes no request; src comes before url; the names match in any case, as "URL" and
    // "Url" show.
    const struct {
        std::vector<std::pair<std::string, std::string>> attributes;
        const char* fetched;  // null: nothing
    } cases[] = {
        {{{"data", "d.ovx"}, {"src", "s.ovx"}, {"url", "u.ovx"}}, nullptr},
        {{{"src", "s.ovx"}, {"URL", "u.ovx"}}, "s.ovx"},
        {{{"Url", "u.ovx"}}, "u.ovx"},
        {{}, nullptr},
    };
    for (const auto& c : cases) {
        // One browser serves all the cases, so requests of the previous one must not be counted.
        browser->requests.clear();
        NPP npp = browser->embed(c.attributes, kType);
        ASSERT_NE(npp, nullptr);
        browser->place(npp, 200, 150);
        if (c.fetched == nullptr) {
            EXPECT_TRUE(browser->requests.empty());
        } else {
            // Asserted rather than expected, because the next line reads the first element.
            ASSERT_EQ(browser->requests.size(), 1u);
            EXPECT_EQ(browser->requests[0].url, c.fetched);
        }
        browser->destroy(npp);
    }
}

TEST_F(Viewer, ScriptsReachSetUrlAndSetDataOnly) {
    NPP npp = browser->embed({}, kType);
    QWidget* window = browser->place(npp, 300, 200);
    NPObject* script = browser->scriptObject(npp);
    ASSERT_NE(script, nullptr);
    NPClass* c = script->_class;
    EXPECT_TRUE(c->hasMethod(script, PluginBrowser::identifier("setUrl")));
    EXPECT_TRUE(c->hasMethod(script, PluginBrowser::identifier("setData")));
    // setValue and getValue belong to the online plug-in's scripts, not to this one's.
    for (const char* unknown : {"setValue", "getValue", "fitView", "loadBytes"})
        EXPECT_FALSE(c->hasMethod(script, PluginBrowser::identifier(unknown))) << unknown;
    NPVariant result{};
    ASSERT_TRUE(c->getProperty(script, PluginBrowser::identifier("versionString"), &result));
    EXPECT_EQ(PluginBrowser::taken(result), "2.1.2 (318)");
    ASSERT_TRUE(c->getProperty(script, PluginBrowser::identifier("buildNumber"), &result));
    EXPECT_EQ(result.value.intValue, 318);
    EXPECT_TRUE(browser->invoke(script, "setUrl", {PluginBrowser::text("next.ovx")}));
    // An empty address is accepted as a call but requests nothing, so the count below stays at
    // one.
    EXPECT_TRUE(browser->invoke(script, "setUrl", {PluginBrowser::text("")}));
    ASSERT_EQ(browser->requests.size(), 1u);
    EXPECT_EQ(browser->requests[0].url, "next.ovx");

    QWidget* widget = PluginBrowser::widgetIn(window);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->minimumSizeHint(), QSize(100, 100));
    // setData shows the text's document at the widget's size, in viewer mode.
    const std::string example = exampleBytes().toStdString();
    EXPECT_TRUE(browser->invoke(script, "setData", {PluginBrowser::text(example)}));
    QWidget* document = documentWindowIn(widget);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->size(), widget->size());
    // Having no tool bar is how viewer mode is recognised here.
    EXPECT_EQ(document->findChild<QToolBar*>(), nullptr);
    EXPECT_TRUE(browser->invoke(script, "setData", {PluginBrowser::text("no document")}));
    // The old document window is deleted through a deferred delete event. No event loop runs in
    // the test, so the event is delivered by hand before looking for the window again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(documentWindowIn(widget), nullptr);
}

// The opposite of setData: there the document takes the widget's size, here the widget takes its
// size from the document.
TEST_F(Viewer, AStreamedDocumentIsSizedAsAUrlLoadsOne) {
    NPP npp = browser->embed({}, kType);
    QWidget* window = browser->place(npp, 260, 180);
    QWidget* widget = PluginBrowser::widgetIn(window);
    ASSERT_NE(widget, nullptr);
    browser->deliver(npp, exampleBytes(), 700, false);
    QWidget* document = documentWindowIn(widget);
    ASSERT_NE(document, nullptr);
    // Shown at scale 1 first, the widget then takes the document window's
    // size hint (the view at scale 1), and the view is fitted to it (which
    // may move the hint by a rounding).
    EXPECT_NE(widget->size(), QSize(260, 180));
    EXPECT_LE(std::abs(widget->width() - document->sizeHint().width()), 2);
    EXPECT_LE(std::abs(widget->height() - document->sizeHint().height()), 2);
    // Exact, unlike the two checks above: the document always fills the widget, and only its size
    // hint may be off by up to two pixels.
    EXPECT_EQ(document->size(), widget->size());
}

}  // namespace

}  // namespace nporvel3d_test
