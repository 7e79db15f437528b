// The plug-in layer through a plug-in of its own: the module's entry points
// and their table checks, the handlers' answers for missing instances and
// records, streams, URL notifications, windows, printing and the script
// bridge's conversions, in a process that has its own Qt application.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWindow>
#include <cstring>

#include "GuiApplication.h"
#include "PluginBrowser.h"

namespace layer_test {

namespace {

using ovxtest::PluginBrowser;

// OVX_BUILD_DIR has to be a string literal, since the compiler joins it to the rest of the path.
const char* const kPlugin = OVX_BUILD_DIR "/bin/libovxlayertest.so";

// Each test makes its own PluginBrowser; the fixture only sees to it that the Qt application
// exists first, because the module creates widgets and a QWidget cannot be made without one.
class LayerPlugin : public ::testing::Test {
protected:
    void SetUp() override { ovxtest::guiApplication(); }
};

// Each refused call breaks one condition and leaves the others in order, so the code it returns
// belongs to that condition alone. The fields are put right again between the calls; keep that
// order when adding a case.
TEST_F(LayerPlugin, TablesAreCheckedBeforeAnythingIsCopied) {
    PluginBrowser browser(kPlugin);
    ASSERT_TRUE(browser.loaded());
    // The direct calls below therefore reach a module that has already been initialised
    // successfully once.
    ASSERT_EQ(browser.initialized(), NPERR_NO_ERROR);
    NP_InitializeFunc initialize = browser.initialize();
    NPPluginFuncs table{};
    table.size = sizeof table;
    NPNetscapeFuncs funcs = PluginBrowser::browserTable(27);
    EXPECT_EQ(initialize(nullptr, &table), NPERR_INVALID_FUNCTABLE_ERROR);
    // The version carries the major number in its high byte and the minor in its low byte: 0x0100
    // | 27 is major 1, minor 27. Only the major number differs from the accepted 27, so it alone
    // causes the refusal.
    funcs.version = 0x0100 | 27;
    EXPECT_EQ(initialize(&funcs, &table), NPERR_INCOMPATIBLE_VERSION_ERROR);
    funcs.version = 27;
    funcs.size = static_cast<uint16_t>(kSmallestBrowserTable - 1);
    EXPECT_EQ(initialize(&funcs, &table), NPERR_INVALID_FUNCTABLE_ERROR);
    // Exactly the smallest size is acceptable, so the next refusal can only come from the missing
    // plug-in table.
    funcs.size = static_cast<uint16_t>(kSmallestBrowserTable);
    EXPECT_EQ(initialize(&funcs, nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
    table.size = static_cast<uint16_t>(kSmallestPluginTable - 1);
    EXPECT_EQ(initialize(&funcs, &table), NPERR_INVALID_FUNCTABLE_ERROR);
    // The table started zeroed, so a null newp shows that none of the refused calls had begun to
    // fill it.
    EXPECT_EQ(table.newp, nullptr);
    // A table with just its first 40 functions does; the rest stays empty.
    table.size = sizeof table;
    // The browser table still states kSmallestBrowserTable here, so this success covers the lower
    // bound from the accepted side too.
    EXPECT_EQ(initialize(&funcs, &table), NPERR_NO_ERROR);
    EXPECT_EQ(table.version, (NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR);
    EXPECT_NE(table.newp, nullptr);
    EXPECT_EQ(table.javaClass, nullptr);
    // A larger table than ours is copied as far as ours goes.
    struct Larger {
        // The real table must come first: its address is what is passed, and the eight extra
        // pointers then lie directly behind it, where a longer table would have its additional
        // entries.
        NPNetscapeFuncs funcs;
        void* more[8];
    } larger{PluginBrowser::browserTable(27), {}};
    larger.funcs.size = sizeof larger;
    EXPECT_EQ(initialize(&larger.funcs, &table), NPERR_NO_ERROR);
    EXPECT_STREQ(browser.mimeDescription(), "application/x-layer-test::Layer test");
    EXPECT_STREQ(browser.value(NPPVpluginNameString), "Layer test");
}

// Two kinds of missing state are tried: a null NPP, and a bare NPP_t whose two pointers are null,
// as if no instance had been attached. The handlers are called straight from the table, without an
// embed.
TEST_F(LayerPlugin, MissingInstancesAndRecordsAnswerTheirCodes) {
    PluginBrowser browser(kPlugin);
    const NPPluginFuncs& p = browser.plugin();
    NPStream stream{};
    uint16_t mode = NP_NORMAL;
    NPWindow window{};
    EXPECT_EQ(p.newp(nullptr, nullptr, NP_EMBED, 0, nullptr, nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(p.destroy(nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(p.setwindow(nullptr, &window), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(p.newstream(nullptr, nullptr, &stream, 0, &mode), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(p.destroystream(nullptr, &stream, NPRES_DONE), NPERR_INVALID_INSTANCE_ERROR);
    // Without an instance nothing is accepted, whereas the bare instance below answers 0x0FFFFFFF,
    // so a browser asking there is never held back.
    EXPECT_EQ(p.writeready(nullptr, &stream), 0);
    char byte = 'x';
    // The answer equals the length offered, so the byte counts as consumed; a negative answer
    // would tell the browser that the stream failed.
    EXPECT_EQ(p.write(nullptr, &stream, 0, 1, &byte), 1);
    NPP_t bare{nullptr, nullptr};
    EXPECT_EQ(p.writeready(&bare, &stream), 0x0FFFFFFF);
    EXPECT_EQ(p.write(&bare, &stream, 0, 1, &byte), 1);
    EXPECT_EQ(p.setvalue(&bare, NPNVxDisplay, nullptr), NPERR_GENERIC_ERROR);
    EXPECT_EQ(p.event(&bare, nullptr), 0);
    NPObject* object = nullptr;
    EXPECT_EQ(p.getvalue(&bare, NPPVpluginScriptableNPObject, &object), NPERR_GENERIC_ERROR);
    NPBool xembed = 0;
    // This variable is answered without any instance state, unlike the script object above, which
    // needs a live one.
    EXPECT_EQ(p.getvalue(&bare, NPPVpluginNeedsXEmbed, &xembed), NPERR_NO_ERROR);
    EXPECT_EQ(xembed, 1);
    EXPECT_EQ(p.getvalue(&bare, static_cast<NPPVariable>(99), &object), NPERR_GENERIC_ERROR);
    // The last two handlers return nothing; the check is that they come back at all with null
    // arguments.
    p.print(&bare, nullptr);
    p.urlnotify(nullptr, "file:///x", NPRES_DONE, nullptr);
}

TEST_F(LayerPlugin, StreamsUrlNotificationsAndPrinting) {
    PluginBrowser browser(kPlugin);
    NPP npp = browser.embed({}, "application/x-layer-test");
    ASSERT_NE(npp, nullptr);
    // The event log is read through the widget's script method, so the embed needs a window before
    // the script object is asked for.
    browser.place(npp, 200, 150);
    NPObject* script = browser.scriptObject(npp);
    ASSERT_NE(script, nullptr);
    // Reads the instance's log through the script bridge. Reading does not clear it, so each later
    // answer still begins with the earlier entries.
    const auto events = [&] {
        NPVariant result{};
        EXPECT_TRUE(browser.invoke(script, "events", {}, &result));
        return PluginBrowser::taken(result);
    };
    const NPPluginFuncs& p = browser.plugin();
    // The layer translates the browser's reasons: done stays 0, network error 1 becomes 2, user
    // break 2 becomes 1, and the unknown 7 becomes -1. The log below shows them in that order.
    for (int reason : {0, 1, 2, 7})
        p.urlnotify(npp, "file:///n", static_cast<NPReason>(reason), nullptr);
    EXPECT_EQ(events(), "notify file:///n 0;notify file:///n 2;notify file:///n 1;notify file:///n -1");

    // A stream in two writes that ends normally, one broken by the network,
    // one refused, and one still open when the embed goes.
    auto* s = browser.openStream(npp, "file:///a.ovx", 6);
    ASSERT_NE(s, nullptr);
    // The figure comes from LayerTestInstance::writeReady, so the layer passes the instance's
    // answer on unchanged.
    EXPECT_EQ(p.writeready(npp, &s->record), 1000);
    EXPECT_EQ(browser.write(npp, s, 0, "abc"), 3);
    EXPECT_EQ(browser.write(npp, s, 3, "def"), 3);
    // A null buffer is refused before the instance hears of it: the expected log has no third
    // write entry.
    EXPECT_EQ(p.write(npp, &s->record, 0, 5, nullptr), -1);
    EXPECT_EQ(browser.end(npp, s, NPRES_DONE), NPERR_NO_ERROR);
    auto* broken = browser.openStream(npp, "file:///b.ovx", 0);
    // The file name is only recorded, so no such file has to exist.
    p.asfile(npp, &broken->record, "/tmp/b.ovx");
    // Closing a broken stream is itself no error; the failure shows only in the logged complete=0
    // good=0.
    EXPECT_EQ(browser.end(npp, broken, NPRES_NETWORK_ERR), NPERR_NO_ERROR);
    // The instance logs the stream before it refuses it, which is why the expected log closes with
    // a "new" entry that has no "end" after it.
    EXPECT_EQ(browser.openStream(npp, "file:///refuse.ovx", 0), nullptr);
    const std::string all = events();
    // Skips the four notify entries left from above; "new " with its blank first occurs at the
    // first stream. The 1 after the type is the stream mode NP_NORMAL.
    EXPECT_EQ(all.substr(all.find("new ")),
              std::string("new application/ovonline3d 1;write 0 3 of 6;write 3 3 of 6;end complete=1 good=1;"
                          "new application/ovonline3d 1;file /tmp/b.ovx;end complete=0 good=0;"
                          "new application/ovonline3d 1"));
    // Printing: a full page is reported not printed; embedded draws nothing.
    NPPrint full{};
    full.mode = NP_FULL;
    // Set to 1 beforehand, so that the 0 read afterwards must have been written by the print
    // handler.
    full.print.fullPrint.pluginPrinted = 1;
    p.print(npp, &full);
    EXPECT_EQ(full.print.fullPrint.pluginPrinted, 0);
    NPPrint embedded{};
    embedded.mode = NP_EMBED;
    p.print(npp, &embedded);

    browser.openStream(npp, "file:///open.ovx", 0);
    browser.releaseScriptObjects();
    browser.destroy(npp);
    // Only the stream left open counts as broken; those ended or refused earlier do not add to it.
    EXPECT_EQ(browser.brokenStreams, 1);
}

TEST_F(LayerPlugin, AWindowWithTheSameIdOnlyResizesAnotherMakesANewWidget) {
    PluginBrowser browser(kPlugin);
    NPP npp = browser.embed({{"URL", "doc.ovx"}, {"empty", ""}}, "application/x-layer-test");
    ASSERT_NE(npp, nullptr);
    QWidget* first = browser.place(npp, 200, 150);
    QWidget* widget = PluginBrowser::widgetIn(first);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->size(), QSize(200, 150));
    // The same window id with another size must keep the widget, so the pointer is compared as
    // well as the size.
    EXPECT_EQ(browser.setWindow(npp, first->winId(), 300, 120), NPERR_NO_ERROR);
    EXPECT_EQ(PluginBrowser::widgetIn(first), widget);
    EXPECT_EQ(widget->size(), QSize(300, 120));
    // From here on the old widget may be gone, so the checks ask the two host windows and no
    // longer use the pointer.
    QWidget* second = browser.place(npp, 100, 100);
    EXPECT_EQ(PluginBrowser::widgetIn(first), nullptr);
    EXPECT_NE(PluginBrowser::widgetIn(second), nullptr);
    // No window: nothing more.
    EXPECT_EQ(browser.plugin().setwindow(npp, nullptr), NPERR_NO_ERROR);
    // The host's Qt application is the one the widgets live in, and stays.
    EXPECT_EQ(qApp, ovxtest::guiApplication());
}

// The script bridge: listed methods and properties only, arguments converted
// to the parameters' types or the call refused, results handed back.
TEST_F(LayerPlugin, ScriptsCallListedMethodsAndReadProperties) {
    PluginBrowser browser(kPlugin);
    NPP npp = browser.embed({}, "application/x-layer-test");
    browser.place(npp, 120, 120);
    NPObject* script = browser.scriptObject(npp);
    ASSERT_NE(script, nullptr);
    // The class table is called directly where the test needs the bare answer of one function;
    // method calls with arguments go through browser.invoke.
    NPClass* c = script->_class;
    const auto id = [](const char* name) { return PluginBrowser::identifier(name); };
    for (const char* method : {"events", "echo", "twice", "both", "flag", "overlap"})
        EXPECT_TRUE(c->hasMethod(script, id(method))) << method;
    // A public slot that is not listed (hidden), slots inherited from QWidget and QObject, a
    // property's writer and a property's name are all no methods to a script.
    for (const char* unknown : {"hidden", "close", "show", "deleteLater", "setName", "name"})
        EXPECT_FALSE(c->hasMethod(script, id(unknown))) << unknown;
    EXPECT_TRUE(c->hasProperty(script, id("name")));
    EXPECT_TRUE(c->hasProperty(script, id("count")));
    EXPECT_FALSE(c->hasProperty(script, id("overlap")));  // a method of that name wins
    // QWidget does have this property, but it is missing from the ScriptProperties list.
    EXPECT_FALSE(c->hasProperty(script, id("windowTitle")));

    NPVariant result{};
    // Five bytes of UTF-8 for three characters; they must survive the way into a QString and back.
    const std::string accented = "\xC3\xA9t\xC3\xA9";
    ASSERT_TRUE(browser.invoke(script, "echo", {PluginBrowser::text(accented)}, &result));
    EXPECT_EQ(PluginBrowser::taken(result), accented);
    // A counted text: the bytes after its length are not read.
    NPVariant cut = PluginBrowser::text("abcdef");
    cut.value.stringValue.UTF8Length = 3;
    ASSERT_TRUE(browser.invoke(script, "echo", {cut}, &result));
    EXPECT_EQ(PluginBrowser::taken(result), "abc");
    NPVariant number{};
    number.type = NPVariantType_Int32;
    number.value.intValue = 21;
    ASSERT_TRUE(browser.invoke(script, "twice", {number}, &result));
    EXPECT_EQ(result.type, NPVariantType_Int32);
    EXPECT_EQ(result.value.intValue, 42);
    NPVariant yes{};
    yes.type = NPVariantType_Bool;
    yes.value.boolValue = true;
    ASSERT_TRUE(browser.invoke(script, "flag", {yes}, &result));
    EXPECT_EQ(result.type, NPVariantType_Bool);
    EXPECT_FALSE(result.value.boolValue);
    // The parameters are joined in order, so "ab" also shows that the arguments were not swapped.
    ASSERT_TRUE(browser.invoke(script, "both", {PluginBrowser::text("a"), PluginBrowser::text("b")}, &result));
    EXPECT_EQ(PluginBrowser::taken(result), "ab");

    // Refused: wrong counts, doubles, nulls and objects, unknown names.
    NPVariant real{};
    real.type = NPVariantType_Double;
    real.value.doubleValue = 1.5;
    NPVariant null{};
    null.type = NPVariantType_Null;
    EXPECT_FALSE(browser.invoke(script, "echo", {}));
    EXPECT_FALSE(browser.invoke(script, "echo", {PluginBrowser::text("a"), PluginBrowser::text("b")}));
    EXPECT_FALSE(browser.invoke(script, "echo", {real}));
    EXPECT_FALSE(browser.invoke(script, "echo", {null}));
    // A text holding digits is not turned into a number for an int parameter.
    EXPECT_FALSE(browser.invoke(script, "twice", {PluginBrowser::text("2")}));
    // The argument count is right here, so the refusal is due to the name alone.
    EXPECT_FALSE(browser.invoke(script, "hidden", {}));
    // The object itself cannot be called like a function.
    EXPECT_FALSE(c->invokeDefault(script, nullptr, 0, &result));

    ASSERT_TRUE(c->getProperty(script, id("count"), &result));
    EXPECT_EQ(result.value.intValue, 7);
    ASSERT_TRUE(c->getProperty(script, id("name"), &result));
    EXPECT_EQ(PluginBrowser::taken(result), "layer");
    const NPVariant renamed = PluginBrowser::text("renamed");
    EXPECT_TRUE(c->setProperty(script, id("name"), &renamed));
    ASSERT_TRUE(c->getProperty(script, id("name"), &result));
    EXPECT_EQ(PluginBrowser::taken(result), "renamed");
    // A property without a writer stays as it is.
    EXPECT_FALSE(c->setProperty(script, id("count"), &number));
    EXPECT_FALSE(c->getProperty(script, id("windowTitle"), &result));
    // Even a listed property that can be written cannot be removed.
    EXPECT_FALSE(c->removeProperty(script, id("name")));
}

}  // namespace

}  // namespace layer_test
