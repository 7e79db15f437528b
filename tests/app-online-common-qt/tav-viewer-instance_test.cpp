// The viewer's engine and documents on the real engine with the Qt module:
// start-up on roots with libraries in bin and with missing languages, viewer
// mode, documents taken into a parent widget, and the 3D view shown alone.
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>

#include <QMainWindow>
#include <QToolBar>

#include "OnlineTesting.h"
#include "application.h"
#include "tav-viewer-instance.h"

namespace tav_viewer_instance_test {

namespace {

using ovxtest::InstallationRoot;

// Pages in the opposite order of their numbers: page 1 has no 3D view, page
// 2 has three, two of them at the least y.
const char kViews[] =
    "<document><orvelml_version>1.0</orvelml_version>"
    "<page><id>%1</id><number>2</number><views>%11 %12 %13</views></page>"
    "<page><id>%2</id><number>1</number></page>"
    "<gview3><id>%11</id><width>5</width><height>4</height><x>1</x><y>5</y></gview3>"
    "<gview3><id>%12</id><width>5</width><height>4</height><x>9</x><y>2</y></gview3>"
    "<gview3><id>%13</id><width>5</width><height>4</height><x>3</x><y>2</y></gview3>"
    "</document>";

class ViewerEngine : public ::testing::Test {
protected:
    // Before any member widget of a derived fixture is made.
    ViewerEngine() { ovxtest::qtApplication(); }
    bool start(const QString& root) {
        app::setViewerInstanceDirectory(root);
        return app::acquireViewerEngineInstance();
    }
    QString lookup(const char* key) { return app::lookupString(app::engineApplication(), QString::fromLatin1(key)); }
};

TEST_F(ViewerEngine, StartsWithLibrariesInBinAndFallsBackToFrenchStrings) {
    // No lib folder: the libraries of bin.
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::link(QStringLiteral(OVX_BUILD_DIR "/bin"), dir.path() + QStringLiteral("/bin")));
    ASSERT_TRUE(QFile::link(QStringLiteral(OVX_BUILD_DIR "/etc"), dir.path() + QStringLiteral("/etc")));
    ASSERT_TRUE(start(dir.path()));
    EXPECT_EQ(lookup("real_decimal_separator_string"), QStringLiteral("."));
    // Viewer mode, no menus, no tool bitmaps.
    sDEObject* application = app::engineApplication();
    EXPECT_EQ(DEProcessMessage(application, DE_ID_CHECK_SETTINGS_BOOL_VALUE,
                               const_cast<char16_t*>(u"default_app_settings/plugin_limitation")),
              1);
    EXPECT_EQ(DEGetMemberByID(application, DEGetStringIndex(u"file_new_menu", 0)), nullptr);
    app::releaseViewerEngineInstance();
    EXPECT_EQ(DETerminate(), -1);

    for (const QByteArray& language : {QByteArray("<language>de_de</language>"), QByteArray()}) {
        InstallationRoot root;
        root.edit(QStringLiteral("settings"), "<language>en_us</language>", language);
        ASSERT_TRUE(start(root.path())) << language.toStdString();
        EXPECT_EQ(lookup("real_decimal_separator_string"), QStringLiteral(","));
        app::releaseViewerEngineInstance();
    }
    // Without any string table, or without views, it fails and leaves
    // nothing started.
    InstallationRoot bare;
    bare.removeDataFile(QStringLiteral("strings_en_us"));
    bare.removeDataFile(QStringLiteral("strings_fr_fr"));
    EXPECT_FALSE(start(bare.path()));
    EXPECT_EQ(DETerminate(), -1);
    InstallationRoot viewless;
    viewless.removeDataFile(QStringLiteral("views"));
    EXPECT_FALSE(start(viewless.path()));
    EXPECT_EQ(DETerminate(), -1);
    EXPECT_EQ(app::engineInstance(), nullptr);
}

class ViewerDocuments : public ViewerEngine {
protected:
    void SetUp() override {
        ASSERT_TRUE(start(root.path()));
        parent.resize(500, 400);
        parent.show();
    }
    void TearDown() override {
        if (document != nullptr) DEDestroyObject(document);
        app::releaseViewerEngineInstance();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    InstallationRoot root;
    QWidget parent;
    sDEObject* document = nullptr;
};

TEST_F(ViewerDocuments, TheDocumentWindowIsTakenIntoTheParentInViewerMode) {
    QWidget* widget = nullptr;
    document = app::loadViewerDocumentFromUrl(ovxtest::examplePath(), &parent, &widget);
    ASSERT_NE(document, nullptr);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), &parent);
    EXPECT_EQ(widget->pos(), QPoint(0, 0));
    EXPECT_EQ(parent.focusProxy(), widget);
    EXPECT_NE(qobject_cast<QMainWindow*>(widget), nullptr);
    EXPECT_EQ(widget->findChild<QToolBar*>(), nullptr);  // viewer mode: no tool bar
    // Bad input makes nothing and hands out no widget.
    QWidget* none = &parent;
    EXPECT_EQ(app::loadViewerDocumentFromUrl(QStringLiteral("doc.ovx"), &parent, &none), nullptr);
    EXPECT_EQ(none, nullptr);
    none = &parent;
    EXPECT_EQ(app::loadViewerDocumentFromText("<point3/>", &parent, &none), nullptr);
    EXPECT_EQ(none, nullptr);
}

TEST_F(ViewerDocuments, TheLeastYThenLeastXViewOfTheFirstPageWithOneIsShownAlone) {
    QWidget* widget = nullptr;
    document = app::loadViewerDocumentFromText(kViews, &parent, &widget);
    ASSERT_NE(document, nullptr);
    sDEObject* view = app::viewerViewOf(document);
    ASSERT_NE(view, nullptr);
    DEViewValuesInfo values{};
    ASSERT_EQ(DEProcessMessage(view, DE_ID_GET_VIEW_VALUES, &values), 1);
    EXPECT_EQ(values.y, 2);
    EXPECT_EQ(values.x, 3);

    for (double scale : {1.0, 0.0}) {
        app::fitViewerView(document, widget, QSize(320, 200), scale);
        DEDocumentValuesInfo shown{};
        ASSERT_EQ(DEProcessMessage(document, DE_ID_GET_DOCUMENT_VALUES, &shown), 1);
        EXPECT_EQ(shown.view, view);
        EXPECT_EQ(shown.page, nullptr);
        EXPECT_EQ(shown.flags, scale == 0.0 ? 7 : 4);
        EXPECT_EQ(widget->size(), QSize(320, 200));
    }
    // A document without a 3D view keeps its values.
    DEDestroyObject(document);
    document = app::loadViewerDocumentFromText(
        "<document><orvelml_version>1.0</orvelml_version><page><id>%1</id></page></document>", &parent, &widget);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(app::viewerViewOf(document), nullptr);
    DEDocumentValuesInfo before{};
    DEProcessMessage(document, DE_ID_GET_DOCUMENT_VALUES, &before);
    app::fitViewerView(document, widget, QSize(100, 100), 0.0);
    DEDocumentValuesInfo after{};
    DEProcessMessage(document, DE_ID_GET_DOCUMENT_VALUES, &after);
    EXPECT_EQ(after.flags, before.flags);
    EXPECT_EQ(after.view, nullptr);
}

}  // namespace

}  // namespace tav_viewer_instance_test
