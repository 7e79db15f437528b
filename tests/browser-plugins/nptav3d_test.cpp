// The online edition's plug-in, loaded by a browser played in-process: its
// names, its script object, documents from streams and script values on the
// real engine, its registration and the mutex it holds while loaded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "GuiApplication.h"
#include "UserFolders.h"
#include "PluginBrowser.h"
#include "tav-module-mutex.h"
#include "tav-registry.h"

namespace nptav3d_test {

namespace {

using ovxtest::PluginBrowser;

const char* const kPlugin = OVX_BUILD_DIR "/bin/libnptav3d.so";
const char* const kType = "application/ovonline3d";

using ovxtest::exampleBytes;

// Runs with the file's globals, ahead of the tests, so that what they write goes to temporary user
// folders.
const bool kUserFolders = ovxtest::useTemporaryUserFolders();

// Unlike the viewer plug-in, this one initialises without being registered, so SetUp only loads
// it.
class OnlinePlugin : public ::testing::Test {
protected:
    void SetUp() override {
        ovxtest::guiApplication();
        browser = std::make_unique<PluginBrowser>(kPlugin);
        ASSERT_TRUE(browser->loaded());
        ASSERT_EQ(browser->initialized(), NPERR_NO_ERROR);
    }
    void TearDown() override { browser.reset(); }

    // An embed with a window and its script object.
    NPObject* embedded(const std::vector<std::pair<std::string, std::string>>& attributes = {}, int width = 320,
                       int height = 240) {
        // Replaces npp and window, so they describe the latest embed only. A test with two embeds
        // keeps the first one's script object in a variable of its own.
        npp = browser->embed(attributes, kType);
        // Only a non-fatal check is possible here: gtest's ASSERT macros need a function that
        // returns void.
        EXPECT_NE(npp, nullptr);
        window = browser->place(npp, width, height);
        return browser->scriptObject(npp);
    }
    // Asks getValue for one key. The call has to succeed even when there is nothing to give; a
    // missing document then shows as an empty string.
    std::string value(NPObject* script, const char* key) {
        NPVariant result{};
        EXPECT_TRUE(browser->invoke(script, "getValue", {PluginBrowser::text(key)}, &result));
        return PluginBrowser::taken(result);
    }

    std::unique_ptr<PluginBrowser> browser;
    // Not reset in TearDown, since gtest makes a new fixture object for each test.
    NPP npp = nullptr;
    QWidget* window = nullptr;
};

TEST_F(OnlinePlugin, NamesDescriptionAndMimeType) {
    // The form is type:suffixes:description, and the suffixes between the two colons are empty.
    EXPECT_STREQ(browser->mimeDescription(), "application/ovonline3d::Orvel 3D Online");
    EXPECT_STREQ(browser->value(NPPVpluginNameString), "Orvel 3D Online");
    EXPECT_STREQ(browser->value(NPPVpluginDescriptionString), "Orvel 3D Online 2.1.2 (318)");
    // Loaded: the module's mutex is held.
    EXPECT_FALSE(app::isModuleMutexFree("Orvel3D.nplugin.tav"));
}

TEST_F(OnlinePlugin, ScriptsAskTheBrowserForUrlsAndReadTheVersion) {
    NPObject* script = embedded({{"URL", "file:///pages/doc.ovx"}, {"other", "x"}});
    ASSERT_NE(script, nullptr);
    // The attribute is found as "url" and asked for, for the embed itself.
    ASSERT_EQ(browser->requests.size(), 1u);
    EXPECT_EQ(browser->requests[0].url, "file:///pages/doc.ovx");
    // The empty window name sends the answer to the embed as a stream rather than into a page.
    EXPECT_EQ(browser->requests[0].window, "");
    EXPECT_EQ(browser->requests[0].instance, npp);

    NPClass* c = script->_class;
    NPVariant result{};
    ASSERT_TRUE(c->getProperty(script, PluginBrowser::identifier("versionString"), &result));
    EXPECT_EQ(PluginBrowser::taken(result), "2.1.2 (318)");
    // The type fits the property, so the refusal below comes from its being read-only.
    const NPVariant other = PluginBrowser::text("9");
    EXPECT_FALSE(c->setProperty(script, PluginBrowser::identifier("versionString"), &other));
    ASSERT_TRUE(c->getProperty(script, PluginBrowser::identifier("buildNumber"), &result));
    EXPECT_EQ(result.type, NPVariantType_Int32);
    EXPECT_EQ(result.value.intValue, 318);

    EXPECT_TRUE(browser->invoke(script, "setUrl", {PluginBrowser::text("next.ovx")}));
    EXPECT_TRUE(browser->invoke(script, "setUrl", {PluginBrowser::text("")}));
    // Setting the value "url" requests the address as setUrl does, but also answers with a
    // boolean.
    ASSERT_TRUE(browser->invoke(script, "setValue", {PluginBrowser::text("url"), PluginBrowser::text("last.ovx")},
                                &result));
    EXPECT_EQ(result.type, NPVariantType_Bool);
    EXPECT_TRUE(result.value.boolValue);
    // One request from the attribute, one from setUrl and one from setValue; the empty address
    // added none.
    ASSERT_EQ(browser->requests.size(), 3u);
    EXPECT_EQ(browser->requests[1].url, "next.ovx");
    EXPECT_EQ(browser->requests[2].url, "last.ovx");
    // Nothing has arrived yet: no document, no value.
    EXPECT_EQ(value(script, "orvelml"), "");

    NPVariant real{};
    real.type = NPVariantType_Double;
    real.value.doubleValue = 2;
    EXPECT_FALSE(browser->invoke(script, "setUrl", {PluginBrowser::text("a"), PluginBrowser::text("b")}));
    EXPECT_FALSE(browser->invoke(script, "setUrl", {real}));
    for (const char* unlisted : {"loadBytes", "loadFile", "document", "close", "getURL", "widget", "update"})
        EXPECT_FALSE(c->hasMethod(script, PluginBrowser::identifier(unlisted))) << unlisted;
    // Still three: the calls refused above must not have requested anything on the way.
    EXPECT_EQ(browser->requests.size(), 3u);

    QWidget* widget = PluginBrowser::widgetIn(window);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->minimumSizeHint(), QSize(100, 100));
    // The hint follows the widget's present size, while the minimum is fixed.
    EXPECT_EQ(widget->sizeHint(), widget->size());
}

// A stream shows its document once it has arrived: at the write that ends
// at its length, or at its end when the length is unknown; a stream that
// starts again drops what came before; the bytes stay bytes; one too large
// is dropped.
TEST_F(OnlinePlugin, StreamsLoadAtTheirEnd) {
    NPObject* script = embedded();
    ASSERT_NE(script, nullptr);
    QByteArray example = exampleBytes();
    // Puts the two UTF-8 bytes of U+00E9 in place of the letter. This must happen before the size
    // is taken below, because the text grows and the stream's length has to match it exactly.
    example.replace("<label>A</label>", "<label>\xC3\xA9</label>");

    auto* s = browser->openStream(npp, "file:///a.ovx", static_cast<uint32_t>(example.size()));
    ASSERT_NE(s, nullptr);
    // Rounded down, and the last write takes whatever is left: for 1000 bytes the writes start at
    // 0, 333 and 666, and the third carries 334.
    const int third = static_cast<int>(example.size() / 3);
    browser->write(npp, s, 0, example.left(third));
    browser->write(npp, s, third, example.mid(third, third));
    // Two thirds have arrived, and nothing may be shown yet.
    EXPECT_EQ(value(script, "orvelml"), "");
    // This write reaches the stated length, so the document is there before the stream is ended.
    browser->write(npp, s, 2 * third, example.mid(2 * third));
    const std::string shown = value(script, "orvelml");
    ASSERT_NE(shown, "");
    // 233 is 0xE9, one character. Had the bytes been read as Latin-1, there would be two, 195 and
    // 169.
    EXPECT_NE(shown.find("<label>&#233;</label>"), std::string::npos);
    browser->end(npp, s);
    // Ending a stream that was already shown must not change the document.
    EXPECT_EQ(value(script, "orvelml"), shown);

    // Without a length, at the end; broken off by the network: nothing.
    const QByteArray other = exampleBytes();
    auto* broken = browser->openStream(npp, "file:///b.ovx", 0);
    browser->write(npp, broken, 0, other);
    // All the bytes of a valid document had arrived, so only the reason given at the end keeps it
    // from being shown.
    browser->end(npp, broken, NPRES_NETWORK_ERR);
    EXPECT_EQ(value(script, "orvelml"), shown);
    auto* unknown = browser->openStream(npp, "file:///c.ovx", 0);
    browser->write(npp, unknown, 0, "garbage that is no document");
    // Offset 0 again: the garbage written before has to be dropped, or the document at the end
    // would not load.
    browser->write(npp, unknown, 0, other.left(100));
    browser->write(npp, unknown, 100, other.mid(100));
    // With an unknown length no write can be the last one, so the earlier document stays until the
    // end.
    EXPECT_EQ(value(script, "orvelml"), shown);
    browser->end(npp, unknown);
    const std::string replaced = value(script, "orvelml");
    EXPECT_NE(replaced, "");
    // The untouched example lacks the accented label, so its absence proves that the new document
    // replaced the old.
    EXPECT_EQ(replaced.find("&#233;"), std::string::npos);

    // A stream growing past 64 MiB is dropped, also at its end: the shown
    // document stays (the first document followed by blanks would load).
    const QByteArray mebibyte(1024 * 1024, ' ');
    auto* huge = browser->openStream(npp, "file:///d.ovx", 0);
    browser->write(npp, huge, 0, example);
    // Sixty-four blocks of 1 MiB after the document make 67108864 bytes plus its own size, which
    // is over the limit by just the document.
    for (int i = 0; i < 64; ++i)
        browser->write(npp, huge, static_cast<int32_t>(example.size() + i * mebibyte.size()), mebibyte);
    browser->end(npp, huge);
    EXPECT_EQ(value(script, "orvelml"), replaced);
}

TEST_F(OnlinePlugin, AFileStreamLoadsDirectly) {
    NPObject* script = embedded();
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/saved.ovx");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(exampleBytes());
    // Closed before the plug-in is given the name, so that all the bytes are in the file when it
    // is read.
    file.close();
    uint16_t mode = NP_ASFILE;
    auto* s = browser->openStream(npp, "http://127.0.0.1/saved.ovx", 0, &mode);
    // No write comes first: the document can only come from the file.
    browser->plugin().asfile(npp, &s->record, QFile::encodeName(path).constData());
    // Checked before the stream ends, so the file was loaded within the asfile call.
    EXPECT_NE(value(script, "orvelml"), "");
    browser->end(npp, s);
}

TEST_F(OnlinePlugin, ValuesReplaceTheDocumentOrKeepIt) {
    NPObject* first = embedded();
    NPVariant result{};
    const std::string xml = exampleBytes().toStdString();
    ASSERT_TRUE(browser->invoke(first, "setValue", {PluginBrowser::text("orvelml"), PluginBrowser::text(xml)}, &result));
    EXPECT_TRUE(result.value.boolValue);
    const std::string compressed = value(first, "orvelmlz");
    ASSERT_NE(compressed, "");

    NPP firstNpp = npp;
    // Both embeds live in one browser at the same time, and the first one's script object stays in
    // use below.
    NPObject* second = embedded();
    ASSERT_TRUE(browser->invoke(second, "setValue", {PluginBrowser::text("orvelmlz"), PluginBrowser::text(compressed)},
                                &result));
    EXPECT_TRUE(result.value.boolValue);
    // The compressed text is carried from one embed to the other and must give the same XML there.
    EXPECT_EQ(value(second, "orvelml"), value(first, "orvelml"));
    // A malformed compressed form is refused and the document stays.
    ASSERT_TRUE(browser->invoke(second, "setValue", {PluginBrowser::text("orvelmlz"), PluginBrowser::text("@@@")},
                                &result));
    EXPECT_FALSE(result.value.boolValue);
    EXPECT_EQ(value(second, "orvelml"), value(first, "orvelml"));
    ASSERT_TRUE(browser->invoke(second, "setValue", {PluginBrowser::text("colour"), PluginBrowser::text("red")},
                                &result));
    EXPECT_FALSE(result.value.boolValue);
    // setData with a text that is no document leaves none.
    EXPECT_TRUE(browser->invoke(second, "setData", {PluginBrowser::text("<nothing")}));
    EXPECT_EQ(value(second, "orvelml"), "");
    // The first embed keeps its document, so the two share no state.
    EXPECT_NE(value(first, "orvelml"), "");
    (void)firstNpp;
}

TEST_F(OnlinePlugin, RegistrationWritesAndRemovesItsKey) {
    // RTLD_NOLOAD only finds a module that is already loaded, here by the fixture's browser, and
    // gives null otherwise.
    auto* module = dlopen(kPlugin, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto reg = reinterpret_cast<long (*)()>(dlsym(module, "DllRegisterServer"));
    auto unreg = reinterpret_cast<long (*)()>(dlsym(module, "DllUnregisterServer"));
    ASSERT_NE(reg, nullptr);
    ASSERT_NE(unreg, nullptr);
    EXPECT_EQ(reg(), 0);
    // The trailing backslash lets read append a value name, or subkeys and a value name.
    const QString key = QStringLiteral("SOFTWARE\\MozillaPlugins\\@orvel3d.invalid/Orvel 3D Online\\");
    const auto read = [&](const char* path) {
        return app::readRegistryString(app::RegistryRoot::Machine, key + QString::fromLatin1(path));
    };
    EXPECT_EQ(read("Path"), QStringLiteral(OVX_BUILD_DIR "/bin/libnptav3d.so"));
    EXPECT_EQ(read("ProductName"), QStringLiteral("Orvel 3D Online"));
    EXPECT_EQ(read("Version"), QStringLiteral("2.1.2.318"));
    EXPECT_EQ(read("Description"), QStringLiteral("Orvel 3D Online 2.1.2 (318)"));
    EXPECT_EQ(read("Vendor"), QStringLiteral("Marnovia"));
    EXPECT_EQ(read("MimeTypes\\application/ovonline3d\\Description"), QStringLiteral("Orvel 3D Online"));
    QFile store(app::registryStorePath());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray text = store.readAll();
    // Closed so that it can be opened again after unregistering; a QFile that is still open
    // refuses a second open.
    store.close();
    // Empty values are not written: their keys are.
    EXPECT_TRUE(text.contains("K\tmachine\\SOFTWARE\\MozillaPlugins\\@orvel3d.invalid/Orvel 3D Online\\MimeTypes\\"
                              "application/ovonline3d\n"));
    EXPECT_TRUE(text.contains("K\tmachine\\SOFTWARE\\MozillaPlugins\\@orvel3d.invalid/Orvel 3D Online\\Suffixes\n"));
    // A value's line would hold its name between two tabs, so this shows that no value called
    // Suffixes was stored.
    EXPECT_FALSE(text.contains("\tSuffixes\t"));
    EXPECT_EQ(unreg(), 0);
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    // The product's key is removed with all below it, while the shared parents stay for other
    // plug-ins.
    EXPECT_EQ(app::normalizedRegistryText(store.readAll()), QByteArray("K\tmachine\\SOFTWARE\n"
                                                                       "K\tmachine\\SOFTWARE\\MozillaPlugins\n"));
}

}  // namespace

}  // namespace nptav3d_test
