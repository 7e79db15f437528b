// The online control in a test container: made by its class id through the
// library's class factory, driven by dispatch ids, with the container playing
// the client site (property edits, changes, the page's address and moniker),
// its verbs shown as a context menu, its drawing and data for the container,
// its object safety and its registration.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <memory>

#include "GuiApplication.h"
#include "UserFolders.h"
#include "ax-server.h"
#include "tav-activex-widget.h"
#include "tav-module-mutex.h"
#include "AppUtils.h"
#include "tav-registry.h"

namespace tav3dax_test {

namespace {

using namespace ax;

// The registration test expects this same text under InprocServer32, so the path opened here and
// the path the library registers must be the same string.
const char* const kLibrary = OVX_BUILD_DIR "/bin/libtav3dax.so";
// The registration test also compares the text form of this id with the one the desktop program
// looks up.
const Guid kClassId = Guid::parse("{5B3D2F1C-7A94-4E61-9C2B-0E8A6F3D1A01}");
const Guid kInterfaceId = Guid::parse("{5B3D2F1C-7A94-4E61-9C2B-0E8A6F3D1A02}");

// Initialised for the call's effect while the program starts, before a test creates the
// application or opens the library.
const bool kUserFolders = ovxtest::useTemporaryUserFolders();

// The library is opened once, on the first call, and stays open until the process ends, so all
// tests share its code and its static state. A failed open is remembered too: later calls return
// the same null. RTLD_NOW makes a missing symbol fail here instead of at some later call.
void* library() {
    static void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// Nothing checks F against the real function, so the caller must spell the exact signature. A
// missing name gives null. Callers assert library() first, because dlsym does not treat a null
// handle as an error on every platform.
template <typename F>
F exported(const char* name) {
    return reinterpret_cast<F>(dlsym(library(), name));
}

// The container's site for one control.
class Site final : public IOleClientSite {
public:
    // The result is written in both cases, so a request for another interface gets null together
    // with E_NOINTERFACE.
    HRESULT QueryInterface(const Guid& iid, void** out) override {
        *out = iid == IID_IUnknown() ? static_cast<IOleClientSite*>(this) : nullptr;
        return *out != nullptr ? S_OK : E_NOINTERFACE;
    }
    // The count is only a number: the site is a plain member of the fixture, so reaching zero
    // deletes nothing and the fixture alone decides its lifetime.
    uint32_t AddRef() override { return ++references; }
    uint32_t Release() override { return --references; }
    // The id is recorded before the answer, so refused requests are listed as well. S_FALSE is a
    // success code in COM, so a refusal shows only when the result is compared with S_OK or
    // S_FALSE, not when it is tested for failure.
    HRESULT RequestEdit(int id) override {
        requested.push_back(id);
        return refuse ? S_FALSE : S_OK;
    }
    HRESULT OnChanged(int id) override {
        changed.push_back(id);
        return S_OK;
    }
    HRESULT OnDataChange() override {
        ++dataChanges;
        return S_OK;
    }
    // An empty page plays a container that knows no address. The output stays untouched then, and
    // the control is expected to turn to the moniker.
    HRESULT GetPageAddress(QString* address) override {
        if (page.isEmpty()) return E_NOINTERFACE;
        *address = page;
        return S_OK;
    }
    HRESULT GetMonikerDisplayName(QString* name) override {
        if (moniker.isEmpty()) return E_NOINTERFACE;
        *name = moniker;
        return S_OK;
    }

    uint32_t references = 0;
    bool refuse = false;
    QString page;
    QString moniker;
    // Both lists keep dispatch ids in the order of the calls. An id in requested without a partner
    // in changed is an edit that did not go through.
    std::vector<int> requested;
    std::vector<int> changed;
    int dataChanges = 0;
};

// A control made by class id, its interfaces and its site.
class Control : public ::testing::Test {
protected:
    // The application must exist before the library creates its control, because the control is a
    // QWidget. A failed assertion ends the set-up early and leaves the later pointers null, which
    // TearDown allows for.
    void SetUp() override {
        ovxtest::guiApplication();
        ASSERT_NE(library(), nullptr) << dlerror();
        auto getClassObject = exported<HRESULT (*)(const Guid&, const Guid&, void**)>("DllGetClassObject");
        ASSERT_NE(getClassObject, nullptr);
        IClassFactory* factory = nullptr;
        ASSERT_EQ(getClassObject(kClassId, IID_IClassFactory(), reinterpret_cast<void**>(&factory)), S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch(), reinterpret_cast<void**>(&dispatch)), S_OK);
        // The factory is needed for one creation only; from here the control lives by the
        // reference held in dispatch.
        factory->Release();
        // This second interface belongs to the same object and carries its own reference, so
        // TearDown releases both.
        ASSERT_EQ(dispatch->QueryInterface(IID_IOleObject(), reinterpret_cast<void**>(&ole)), S_OK);
        ASSERT_EQ(ole->SetClientSite(&site), S_OK);
    }
    void TearDown() override {
        if (ole != nullptr) {
            // The site is detached while the control is still alive, so that the control keeps no
            // pointer to a member of a fixture about to be destroyed.
            ole->SetClientSite(nullptr);
            ole->Release();
        }
        if (dispatch != nullptr) dispatch->Release();
        // No event loop runs between tests, so widgets given to deleteLater would linger. Flushing
        // them here keeps widget() in the next test from finding an old control.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A failed read is reported with its id but does not stop the test; the caller then gets
    // whatever v holds, an invalid variant if nothing was written.
    QVariant get(int id) {
        QVariant v;
        EXPECT_EQ(dispatch->Invoke(id, DISPATCH_PROPERTYGET, {}, &v), S_OK) << id;
        return v;
    }
    // The code is returned unchecked because several tests expect a failure. Id 6 is setUrl, 7
    // setData, 8 setValue and 9 getValue.
    HRESULT call(int id, const QVariantList& arguments, QVariant* result = nullptr) {
        return dispatch->Invoke(id, DISPATCH_METHOD, arguments, result);
    }
    // The difference between a null and an empty string matters here: an invalid variant converts
    // to a null QString, and the tests use isNull() to see that no document is loaded.
    QString value(const char* key) {
        QVariant v;
        EXPECT_EQ(call(9, {QString::fromLatin1(key)}, &v), S_OK);
        return v.toString();
    }
    // The class is matched by its name in Qt's meta-object, so its type need not be known here.
    // Only parentless widgets are searched and the first match wins, which relies on one control
    // existing at a time.
    QWidget* widget() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("Orvel3OnlineActiveX")) return w;
        return nullptr;
    }
    // The result is a file URL, not a path, since it is passed to the url property and to setUrl.
    static QString example() {
        return QUrl::fromLocalFile(QStringLiteral(OVX_SOURCE_DIR "/etc/examples/points-and-line.ovx")).toString();
    }

    Site site;
    IDispatch* dispatch = nullptr;
    IOleObject* ole = nullptr;
};

TEST_F(Control, DispatchIdsNameThePropertiesAndMethods) {
    const char* names[] = {"url", "src", "data", "versionString", "buildNumber", "setUrl", "setData", "setValue", "getValue"};
    // An id is the name's position counted from 1: "url" at index 0 has id 1, "getValue" at index
    // 8 has id 9. The other tests use these numbers directly, so reordering the names breaks them.
    for (int i = 0; i < 9; ++i) {
        int id = 0;
        EXPECT_EQ(dispatch->GetIDsOfNames(QString::fromLatin1(names[i]), &id), S_OK);
        EXPECT_EQ(id, i + 1) << names[i];
    }
    int id = 0;
    // Names are matched without regard to case.
    EXPECT_EQ(dispatch->GetIDsOfNames(QStringLiteral("URL"), &id), S_OK);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(dispatch->GetIDsOfNames(QStringLiteral("close"), &id), DISP_E_UNKNOWNNAME);
    // The build number appears twice, inside the version text and as a number of its own, so both
    // expectations change together.
    EXPECT_EQ(get(4).toString(), QStringLiteral("2.1.2 (318)"));
    EXPECT_EQ(get(5).toInt(), 318);
    // The version properties can be read but not written, and a write is answered as if the member
    // did not exist.
    EXPECT_EQ(dispatch->Invoke(4, DISPATCH_PROPERTYPUT, {QStringLiteral("9")}, nullptr), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(dispatch->Invoke(5, DISPATCH_PROPERTYPUT, {9}, nullptr), DISP_E_MEMBERNOTFOUND);
    // Ids 10 and 0 lie just outside the valid range of 1 to 9.
    EXPECT_EQ(dispatch->Invoke(10, DISPATCH_METHOD, {}, nullptr), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(dispatch->Invoke(0, DISPATCH_PROPERTYGET, {}, nullptr), DISP_E_MEMBERNOTFOUND);
    // A known method with too few arguments gets a different code from an unknown id: setUrl needs
    // one argument, setValue two.
    EXPECT_EQ(call(6, {}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(call(8, {QStringLiteral("url")}), DISP_E_BADPARAMCOUNT);
    // Without a document the values are empty.
    EXPECT_TRUE(get(3).toString().isEmpty());
    EXPECT_TRUE(value("orvelml").isNull());
    QVariant answer;
    // The return code says only that the call was carried out. Whether the key was accepted is in
    // the answer, so an unknown key gives S_OK together with false.
    ASSERT_EQ(call(8, {QStringLiteral("colour"), QStringLiteral("red")}, &answer), S_OK);
    EXPECT_FALSE(answer.toBool());
}

TEST_F(Control, UrlsLoadWithinThePagesOriginAndNotifyTheSite) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("pages")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(OVX_SOURCE_DIR "/etc/examples/points-and-line.ovx"),
                            dir.path() + QStringLiteral("/pages/doc.ovx")));
    // Resolved against this address, "doc.ovx" becomes pages/doc.ovx in the temporary folder,
    // where the copy lies.
    site.page = QUrl::fromLocalFile(dir.path() + QStringLiteral("/pages/index.html")).toString();
    // A bare name: not as given, but in the page's folder.
    ASSERT_EQ(dispatch->Invoke(1, DISPATCH_PROPERTYPUT, {QStringLiteral("doc.ovx")}, nullptr), S_OK);
    // The whole lists are compared, so a second request or notification for the same edit would
    // fail the test.
    EXPECT_EQ(site.requested, std::vector<int>{1});
    EXPECT_EQ(site.changed, std::vector<int>{1});
    EXPECT_EQ(get(2).toString(), QStringLiteral("doc.ovx"));  // src reads url
    EXPECT_TRUE(value("orvelml").startsWith(QStringLiteral("<?xml")));
    EXPECT_TRUE(get(3).toString().startsWith(QStringLiteral("<?xml")));

    // Another origin: a web page's control reads no local file.
    site.page = QStringLiteral("http://127.0.0.1:1/pages/index.html");
    // The call succeeds and url takes the new text, yet nothing is loaded and the document shown
    // before is gone.
    ASSERT_EQ(call(6, {example()}), S_OK);
    EXPECT_TRUE(value("orvelml").isNull());
    EXPECT_EQ(get(1).toString(), example());
    // Without page address, the moniker serves as the base.
    site.page.clear();
    site.moniker = QUrl::fromLocalFile(dir.path() + QStringLiteral("/pages/page.html")).toString();
    // Writing src loads a document just as writing url does.
    ASSERT_EQ(dispatch->Invoke(2, DISPATCH_PROPERTYPUT, {QStringLiteral("doc.ovx")}, nullptr), S_OK);
    EXPECT_FALSE(value("orvelml").isNull());

    // An empty text notifies nothing; a refused edit changes nothing.
    const size_t notified = site.changed.size();
    ASSERT_EQ(call(6, {QString()}), S_OK);
    // Only the count is compared, since earlier edits have already filled the list.
    EXPECT_EQ(site.changed.size(), notified);
    site.refuse = true;
    // A refused edit still returns S_OK. That url reads "doc.ovx" afterwards also shows that the
    // empty text above did not replace it.
    ASSERT_EQ(call(6, {QStringLiteral("other.ovx")}), S_OK);
    EXPECT_EQ(get(1).toString(), QStringLiteral("doc.ovx"));
    EXPECT_FALSE(value("orvelml").isNull());
    EXPECT_EQ(site.changed.size(), notified);
    // A site with neither address nor moniker: the text as given loads.
    site.refuse = false;
    site.moniker.clear();
    // The same file URL was turned down under the web page's address; with no base to compare
    // with, it loads.
    ASSERT_EQ(call(6, {example()}), S_OK);
    EXPECT_FALSE(value("orvelml").isNull());
}

TEST_F(Control, ValuesAndDataReplaceTheDocumentOrKeepIt) {
    QFile file(QStringLiteral(OVX_SOURCE_DIR "/etc/examples/points-and-line.ovx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    QVariant answer;
    ASSERT_EQ(call(8, {QStringLiteral("orvelml"), xml}, &answer), S_OK);
    EXPECT_TRUE(answer.toBool());
    // Both forms are saved now, so that the document can be restored from the compressed one later
    // and compared with the text shown at this point.
    const QString compressed = value("orvelmlz");
    const QString shown = value("orvelml");
    ASSERT_FALSE(compressed.isEmpty());
    // Data that cannot be decoded is answered with false and leaves the current document in place.
    ASSERT_EQ(call(8, {QStringLiteral("orvelmlz"), QStringLiteral("not base64 %%%")}, &answer), S_OK);
    EXPECT_FALSE(answer.toBool());
    EXPECT_EQ(value("orvelml"), shown);
    // Broken XML passed to setData behaves differently: the call succeeds, but the current
    // document is dropped.
    ASSERT_EQ(call(7, {QStringLiteral("<nothing")}), S_OK);
    EXPECT_TRUE(value("orvelml").isNull());
    // The site hears the id of the property, 3, not the id of the method that was called, 7.
    EXPECT_EQ(site.changed.back(), 3);  // data
    ASSERT_EQ(call(8, {QStringLiteral("orvelmlz"), compressed}, &answer), S_OK);
    EXPECT_TRUE(answer.toBool());
    EXPECT_EQ(value("orvelml"), shown);
    ASSERT_EQ(call(8, {QStringLiteral("url"), example()}, &answer), S_OK);
    EXPECT_TRUE(answer.toBool());
}

// The verbs, as the container's context menu shows them; verb numbers
// beyond the list, or before the list was asked for, are not implemented.
TEST_F(Control, VerbsAreTheContainersMenuInWords) {
    EXPECT_EQ(ole->DoVerb(1), E_NOTIMPL);  // before EnumVerbs
    EXPECT_EQ(ole->EnumVerbs(nullptr), E_POINTER);
    IEnumOLEVERB* verbs = nullptr;
    ASSERT_EQ(ole->EnumVerbs(&verbs), S_OK);
    OleVerb entries[3];
    uint32_t fetched = 0;
    // Three entries are asked for and two exist, so the call fills two, reports 2 and returns
    // S_FALSE.
    EXPECT_EQ(verbs->Next(3, entries, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(entries[0].verb, 0);
    EXPECT_EQ(entries[0].name, QStringLiteral("Manipulate"));
    EXPECT_EQ(entries[1].verb, 1);
    EXPECT_EQ(entries[1].name, QStringLiteral("Import..."));
    EXPECT_EQ(entries[1].attributes, OLEVERBATTRIB_ONCONTAINERMENU);
    EXPECT_EQ(verbs->Reset(), S_OK);
    EXPECT_EQ(verbs->Skip(3), S_FALSE);
    IEnumOLEVERB* copy = nullptr;
    // The clone is taken after a skip that ran past the end and must still hand out a verb. It has
    // a reference of its own to release.
    ASSERT_EQ(verbs->Clone(&copy), S_OK);
    EXPECT_EQ(copy->Next(1, entries, &fetched), S_OK);
    EXPECT_EQ(fetched, 1u);
    copy->Release();
    verbs->Release();

    // The list has now been asked for, so this failure is about the number: verbs 0 and 1 exist, 2
    // is the first beyond them.
    EXPECT_EQ(ole->DoVerb(2), E_NOTIMPL);
    EXPECT_EQ(ole->DoVerb(OLEIVERB_PRIMARY), S_OK);
    // The import verb: Qt's open dialog, answered as a user would; the
    // choice loads directly.
    QStringList filters;
    // DoVerb(1) does not return until its dialog is closed, so the answer has to be queued
    // beforehand; the timer fires once the dialog's event loop runs.
    QTimer::singleShot(0, [&filters] {
        QFileDialog* dialog = nullptr;
        // The dialog may not be up when the timer fires, so this polls up to 500 times for at most
        // about 10 ms each. If none appears, filters stays empty and the check after DoVerb fails.
        for (int i = 0; i < 500 && dialog == nullptr; ++i) {
            dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        if (dialog == nullptr) return;
        filters = dialog->nameFilters();
        dialog->selectFile(QStringLiteral(OVX_SOURCE_DIR "/etc/examples/points-and-line.ovx"));
        // QFileDialog declares accept() protected while QDialog has it public. The call is
        // virtual, so QFileDialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(ole->DoVerb(1), S_OK);
    EXPECT_EQ(filters, QStringList{QStringLiteral("OVX Files (*.ovx)")});
    EXPECT_FALSE(value("orvelml").isNull());
    // Exactly one data change is expected in this test, the one from the import.
    EXPECT_EQ(site.dataChanges, 1);

    // The container's context menu.
    QWidget* control = widget();
    ASSERT_NE(control, nullptr);
    control->resize(360, 260);
    control->show();
    QMenu menu(control);
    // The earlier enumerator was released, so a new one is fetched; it starts at the first verb,
    // and the loop ends when Next no longer returns S_OK.
    ASSERT_EQ(ole->EnumVerbs(&verbs), S_OK);
    while (verbs->Next(1, entries, &fetched) == S_OK) menu.addAction(entries[0].name);
    verbs->Release();
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[1]->text(), QStringLiteral("Import..."));
    menu.popup(control->mapToGlobal(QPoint(40, 40)));
    // popup() returns at once, so events are pumped here to let the control and the menu appear.
    for (int i = 0; i < 50; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    // The picture is written only when this variable names a folder. The menu is a window of its
    // own and is not part of the control's rendering, so it is painted on top at the same offset
    // of 40, 40 used for the popup.
    if (const char* folder = std::getenv("OVX_ONLINE_SCREENSHOTS")) {
        QImage shot(control->size(), QImage::Format_ARGB32);
        shot.fill(Qt::white);
        QPainter painter(&shot);
        control->render(&painter);
        painter.drawPixmap(40, 40, menu.grab());
        painter.end();
        shot.save(QString::fromLocal8Bit(folder) + QStringLiteral("/control-verbs.png"));
    }
    menu.hide();
}

TEST_F(Control, DrawingRendersTheDocumentAtTheAskedResolution) {
    int n = 0;
    // With 2540 as the second argument the result is 300 and the factor 2; with 96 for both, the
    // resolution stays 96 and the factor is 1.
    EXPECT_EQ(app::controlDrawResolution(96, 2540, &n), 300);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(app::controlDrawResolution(96, 96, &n), 96);
    EXPECT_EQ(n, 1);

    IViewObject* view = nullptr;
    ASSERT_EQ(dispatch->QueryInterface(IID_IViewObject(), reinterpret_cast<void**>(&view)), S_OK);
    QImage image(400, 400, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    QPainter painter(&image);
    const QRect inch(0, 0, 2540, 2540);
    // Without a document: the widget's own picture, the framed splash.
    QWidget* control = widget();
    ASSERT_NE(control, nullptr);
    // The widget gets the same size as the bounds used below, so its picture maps one to one and
    // the frame lies on the outermost pixels.
    control->resize(300, 200);
    // Each of these two calls has one thing wrong, first the aspect and then the missing bounds,
    // so each code can be tied to its cause.
    EXPECT_EQ(view->Draw(DVASPECT_THUMBNAIL, &painter, &inch), DV_E_DVASPECT);
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, &painter, nullptr), E_INVALIDARG);
    const QRect bounds(0, 0, 300, 200);
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, &painter, &bounds), S_OK);
    // A painter works on one device at a time, so it must be ended before it can begin on the page
    // further down.
    painter.end();
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));         // the frame
    EXPECT_EQ(image.pixel(150, 0), qRgb(0, 0, 0));
    EXPECT_NE(image.pixel(150, 100), qRgb(128, 128, 128));  // the splash

    // With the example: the container's device at the screen's resolution,
    // drawn at that resolution, the picture over the bounds.
    ASSERT_EQ(call(6, {example()}), S_OK);
    QImage page(300, 300, QImage::Format_ARGB32);
    page.fill(Qt::gray);
    painter.begin(&page);
    const QRect square(0, 0, 300, 300);
    ASSERT_EQ(view->Draw(DVASPECT_CONTENT, &painter, &square), S_OK);
    // Draw must leave the painter's window as it found it, here the page's full 300 by 300.
    EXPECT_EQ(painter.window(), square);
    painter.end();
    // Pixels with a gray value below 128 count as dark. The page's Qt::gray fill has the value
    // 160, so areas left undrawn add nothing to the count.
    const auto darkPixels = [](const QImage& image) {
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return dark;
    };
    // The page was filled with gray, so white in the last pixel shows that the picture reaches the
    // far corner of the bounds.
    EXPECT_EQ(page.pixel(299, 299), qRgb(255, 255, 255));
    EXPECT_GT(darkPixels(page), 50);
    view->Release();

    // The data for the container: a picture, and nothing else.
    IDataObject* data = nullptr;
    ASSERT_EQ(dispatch->QueryInterface(IID_IDataObject(), reinterpret_cast<void**>(&data)), S_OK);
    StgMedium medium;
    FormatEtc other{DVASPECT_CONTENT, TYMED_HGLOBAL};
    EXPECT_EQ(data->GetData(&other, &medium), DV_E_FORMATETC);
    // The same format was just refused with DV_E_FORMATETC, so E_POINTER here shows that the
    // missing medium is noticed first.
    EXPECT_EQ(data->GetData(&other, nullptr), E_POINTER);
    FormatEtc picture{DVASPECT_CONTENT, TYMED_MFPICT};
    ASSERT_EQ(data->GetData(&picture, &medium), S_OK);
    ASSERT_NE(medium.picture, nullptr);
    EXPECT_EQ(medium.tymed, TYMED_MFPICT);
    EXPECT_EQ(medium.picture->mappingMode, MM_ANISOTROPIC);
    QSize extent;
    ASSERT_EQ(ole->GetExtent(&extent), S_OK);
    EXPECT_EQ(QSize(medium.picture->xExtent, medium.picture->yExtent), extent);
    // The metafile's picture: drawn at 2540 to the inch, rendered at 300
    // with 2 x 2 oversampling, mapped onto the widget's size.
    EXPECT_EQ(medium.picture->picture.size(), control->size());
    EXPECT_GT(darkPixels(medium.picture->picture), 20);
    // The picture handed out through the medium belongs to the caller, who has to delete it.
    delete medium.picture;
    data->Release();
}

TEST_F(Control, SafeForScriptingOnItsDispatchInterfaceOnly) {
    IObjectSafety* safety = nullptr;
    ASSERT_EQ(dispatch->QueryInterface(IID_IObjectSafety(), reinterpret_cast<void**>(&safety)), S_OK);
    // Both start at 9, a value not expected from either call, so an output left unwritten would be
    // noticed.
    uint32_t supported = 9, enabled = 9;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(kInterfaceId, &supported, &enabled), S_OK);
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(enabled, 3u);
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDataObject(), &supported, &enabled), E_NOINTERFACE);
    // A refusal also sets both outputs to zero, replacing the 3 from the call before.
    EXPECT_EQ(supported, 0u);
    EXPECT_EQ(enabled, 0u);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(kInterfaceId, 3, 3), S_OK);
    // The supported value 3 consists of the bits 1 and 2. The bit 4 lies outside it, so the
    // request fails although the interface is the right one.
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(kInterfaceId, 4, 4), E_FAIL);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IUnknown(), 1, 1), E_NOINTERFACE);
    safety->Release();
    // Starting from a pointer that is not null shows that a refused QueryInterface clears the
    // output.
    void* none = &supported;
    EXPECT_EQ(dispatch->QueryInterface(IID_IEnumOLEVERB(), &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
}

TEST(ControlLibrary, RegistrationWritesTheTablesAndUnregistrationRemovesThem) {
    ovxtest::guiApplication();
    ASSERT_NE(library(), nullptr);
    // The name must be taken as soon as the library is loaded; this test creates no control.
    EXPECT_FALSE(app::isModuleMutexFree("Orvel3D.axcontrol.tav"));
    auto getClassObject = exported<HRESULT (*)(const Guid&, const Guid&, void**)>("DllGetClassObject");
    void* out = nullptr;
    EXPECT_EQ(getClassObject(Guid::parse("{00000000-0000-0000-0000-000000000001}"), IID_IClassFactory(), &out),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(exported<HRESULT (*)()>("DllRegisterServer")(), S_OK);
    // A path ending in a backslash asks for the key's own text; without one, the last part names a
    // value inside the key.
    const auto read = [](const QString& path) { return app::readRegistryString(app::RegistryRoot::Classes, path); };
    const QString clsid = kClassId.text();
    EXPECT_EQ(read(QStringLiteral("tav3dax.Orvel3OnlineActiveX.1\\")), QStringLiteral("Orvel 3D Online"));
    EXPECT_EQ(read(QStringLiteral("tav3dax.Orvel3OnlineActiveX\\")), QStringLiteral("Orvel 3D Online"));
    EXPECT_EQ(read(QStringLiteral("tav3dax.Orvel3OnlineActiveX\\CurVer\\")), QStringLiteral("tav3dax.Orvel3OnlineActiveX.1"));
    EXPECT_EQ(read(QStringLiteral("CLSID\\") + clsid + QStringLiteral("\\")), QStringLiteral("Orvel 3D Online"));
    // The registered path must be the very one the library was opened with.
    EXPECT_EQ(read(QStringLiteral("CLSID\\") + clsid + QStringLiteral("\\InprocServer32\\")), QString::fromLatin1(kLibrary));
    // The desktop program finds the control's version under the class id it looks for.
    EXPECT_EQ(clsid, QLatin1String(app::kEmbeddedDocumentClassId));
    // This is the registered version of the control, a different number from the 2.1.2 that
    // versionString reports.
    EXPECT_EQ(app::getInstalledPluginVersion(), QStringLiteral("2.0.0"));
    EXPECT_EQ(read(QStringLiteral(".\\Content Type")), QStringLiteral("application/ovonline3d"));
    EXPECT_EQ(read(QStringLiteral("MIME\\DataBase\\Content Type\\application/ovonline3d\\CLSID")), clsid);
    EXPECT_EQ(read(QStringLiteral("MIME\\DataBase\\Content Type\\application/ovonline3d\\Extension")), QStringLiteral("."));
    QFile store(app::registryStorePath());
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    // This looks for a key, not a value, so the stored text is searched directly. The closing line
    // feed makes the match exact: a longer key with the same beginning would not count.
    EXPECT_TRUE(store.readAll().contains(("K\tclasses\\CLSID\\" + clsid + "\\EnableFullPage\\.ovx\n").toUtf8()));
    // The file is closed so that it can be opened again below and read as unregistration leaves
    // it.
    store.close();
    EXPECT_EQ(exported<HRESULT (*)()>("DllUnregisterServer")(), S_OK);
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray left = app::normalizedRegistryText(store.readAll());
    // The whole remaining store is searched for the program name, the class id and the content
    // type, so a leftover under a key not read above is found too.
    EXPECT_FALSE(left.contains("tav3dax")) << left.toStdString();
    EXPECT_FALSE(left.contains(clsid.toUtf8())) << left.toStdString();
    EXPECT_FALSE(left.contains("ovonline3d")) << left.toStdString();
    EXPECT_EQ(app::getInstalledPluginVersion(), QString());
}

}  // namespace

}  // namespace tav3dax_test
