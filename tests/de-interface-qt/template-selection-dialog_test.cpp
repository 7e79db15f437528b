// The template selection dialog: the list and its texts, the preselection of
// the default and then of the last choice, accepting by double click or
// Return, the framed previews built once per run, and the answers of an empty
// folder, a cancel and a path that does not fit.
#include "template-selection-dialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QMouseEvent>

#include "PaletteScene.h"

namespace template_selection_dialog_test {

namespace {

using ovxtest::StandIns;

// Points the application at a temporary folder of empty template files and answers the preview
// requests itself. Tests drive the dialog through run, which gives the message's answer, or
// runAndChoose, which also gives the path written.
class TemplateSelectionDialogTest : public ovxtest::PaletteScene {
protected:
    void SetUp() override {
        PaletteScene::SetUp();
        // The remembered choice outlives a dialog and is reached by reference, so it would carry
        // over from test to test. It is cleared on both sides of each test.
        deqt::chosenTemplateKey().clear();
        ASSERT_TRUE(folder.isValid());
        // Created out of name order, so that a sorted list cannot come from the order of creation.
        // The text file must not be listed.
        for (const char* file : {"prism.ovx", "cube.ovx", "Box.ovx", "notes.txt"}) {
            QFile f(folder.filePath(QString::fromLatin1(file)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        setString(u"app_settings/template_directory", folder.path().toStdU16String());
        setString(u"app_settings/default_template", u"prism");
        // The text is found under the template's key followed by _template_string. Box and prism
        // have none and show their keys.
        addString(application, u"cube_template_string", u"A cube");
        // cube.ovx carries a 3 × 2 red preview; the others none.
        StandIns::get().applicationAnswers[DE_ID_LOAD_DOCUMENT_PREVIEW] = [this](sDEObject*, void* argument) {
            auto* preview = static_cast<DELoadDocumentPreviewInfo*>(argument);
            const QString path = QString::fromUtf16(preview->path);
            // Logged before the decision, so that requests answered with 0 are recorded too; the
            // test of the previews counts them.
            previewsAsked.append(QFileInfo(path).fileName());
            if (!path.endsWith(QLatin1String("/cube.ovx"))) return 0;
            preview->bitmap = addBitmap(nullptr, u"", 3, 2, 255, 0, 0);
            return 1;
        };
        mainWindow = DECreateObject(DE_ID_APPLICATION_WINDOW, application, application);
    }
    void TearDown() override {
        deqt::chosenTemplateKey().clear();
        PaletteScene::TearDown();
    }
    void setString(const std::u16string& key, const std::u16string& value) {
        StandIns::get().settingStrings[application][key] = value;
    }
    // Runs the dialog class once; act gets the dialog once it shows.
    int run(DETemplateSelectionDialogInfo* info, std::function<void(deqt::TemplateSelectionDialog*)> act,
            const DEWChar* title = nullptr) {
        // Each run has its own dialog object, destroyed before returning, so only what is kept
        // outside it, such as the remembered choice, can reach the next run.
        sDEObject* dialog = DECreateObject(DE_ID_TEMPLATE_SELECTION_DIALOG, application, mainWindow);
        EXPECT_NE(dialog, nullptr);
        if (title != nullptr) {
            EXPECT_EQ(DEProcessMessage(dialog, DE_ID_SET_WINDOW_TITLE, const_cast<DEWChar*>(title)), 0);
        }
        // Stays false when the run opens no dialog, which the empty folder test relies on.
        shown = false;
        // Must be armed before the modal message, which returns only when the dialog has closed.
        // For the same reason act has to end by accepting or cancelling.
        whenShown([this, act](QWidget* widget) {
            shown = true;
            auto* d = qobject_cast<deqt::TemplateSelectionDialog*>(widget);
            ASSERT_NE(d, nullptr);
            act(d);
        });
        const int answer = DEProcessMessage(dialog, DE_ID_RUN_MODAL_DIALOG, info);
        DEDestroyObject(dialog);
        return answer;
    }
    QString runAndChoose(const char* text, int* answer) {
        // Filled with x rather than zeros, so that the path ends in the right place only if the
        // dialog writes the terminator itself.
        std::u16string buffer(1024, u'x');
        DETemplateSelectionDialogInfo info{nullptr, buffer.data(), 1024};
        *answer = run(&info, [text](deqt::TemplateSelectionDialog* d) {
            // Searches by the text shown, not by the key: the cube template is found as "A cube".
            const QList<QListWidgetItem*> found = d->listTemplates->findItems(QString::fromLatin1(text), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            d->listTemplates->setCurrentItem(found[0]);
            d->buttonOk->click();
        });
        return QString::fromUtf16(buffer.c_str());
    }

    QTemporaryDir folder;
    // File names in the order in which the dialog asked for their previews.
    QStringList previewsAsked;
    bool shown = false;
};

TEST_F(TemplateSelectionDialogTest, ListsTheTemplatesByNameWithTheirTexts) {
    const QList<deqt::TemplateItem> items = deqt::templateItems(application);
    ASSERT_EQ(items.size(), 3);
    const char* const keys[] = {"Box", "cube", "prism"};
    const char* const texts[] = {"Box", "A cube", "prism"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i].key, QString::fromLatin1(keys[i]));
        EXPECT_EQ(items[i].text, QString::fromLatin1(texts[i]));
        // The key is the file name without its extension, while the path keeps both folder and
        // extension.
        EXPECT_EQ(items[i].path, folder.path() + QLatin1Char('/') + QString::fromLatin1(keys[i]) + QStringLiteral(".ovx"));
        EXPECT_EQ(items[i].object, nullptr);
    }
    EXPECT_TRUE(deqt::templateItems(nullptr).isEmpty());
    // Without an application or without the folder setting the list is empty rather than an error.
    StandIns::get().settingStrings[application].erase(u"app_settings/template_directory");
    EXPECT_TRUE(deqt::templateItems(application).isEmpty());
}

TEST_F(TemplateSelectionDialogTest, TheDefaultIsPreselectedFirstThenTheLastChoice) {
    QStringList current;
    std::u16string buffer(1024, u'\0');
    DETemplateSelectionDialogInfo info{nullptr, buffer.data(), 1024};
    // Notes the preselected entry before cancelling, so each run adds one text to current.
    const auto cancel = [&](deqt::TemplateSelectionDialog* d) {
        current.append(d->listTemplates->currentItem()->text());
        d->buttonCancel->click();
    };
    EXPECT_EQ(run(&info, cancel, u"Insert pages"), 0);
    EXPECT_TRUE(buffer.c_str()[0] == 0) << "a cancel writes nothing";

    int answer = 0;
    EXPECT_EQ(runAndChoose("A cube", &answer), folder.path() + QStringLiteral("/cube.ovx"));
    EXPECT_EQ(answer, 1);
    // The choice is remembered by key, not by the text shown.
    EXPECT_EQ(deqt::chosenTemplateKey(), QStringLiteral("cube"));
    EXPECT_EQ(run(&info, cancel), 0);
    // With nothing remembered the setting decides, hence prism. After the accepted cube the
    // remembered key wins over it.
    EXPECT_EQ(current, (QStringList{QStringLiteral("prism"), QStringLiteral("A cube")}));

    // A remembered template that is gone: the first one is current.
    deqt::chosenTemplateKey() = QStringLiteral("gone");
    EXPECT_EQ(run(&info, cancel), 0);
    // Box is the first entry. The setting still names prism, so the default is not consulted again
    // once a choice is remembered.
    EXPECT_EQ(current.last(), QStringLiteral("Box"));
}

TEST_F(TemplateSelectionDialogTest, ADoubleClickOrReturnAccepts) {
    for (bool byKey : {false, true}) {
        std::u16string buffer(1024, u'\0');
        DETemplateSelectionDialogInfo info{nullptr, buffer.data(), 1024};
        const int answer = run(&info, [byKey](deqt::TemplateSelectionDialog* d) {
            // Box is not the preselected entry, so its path in the buffer shows that the selection
            // made here was accepted.
            QListWidgetItem* box = d->listTemplates->item(0);
            d->listTemplates->setCurrentItem(box);
            if (byKey) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(d->listTemplates, &press);
            } else {
                // Item rectangles are in the viewport's coordinates, which is why the mouse events
                // go to the viewport and the key event to the list itself.
                const QPointF at = d->listTemplates->visualItemRect(box).center();
                const QPointF global = d->listTemplates->viewport()->mapToGlobal(at);
                // The order a real double click has: the second press arrives as the double click
                // event, and a release follows it.
                for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                          QEvent::MouseButtonRelease}) {
                    // The buttons state names what is held after the event, so a release carries
                    // none although the left button caused it.
                    QMouseEvent event(type, at, global, Qt::LeftButton,
                                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(d->listTemplates->viewport(), &event);
                }
            }
        });
        EXPECT_EQ(answer, 1) << byKey;
        EXPECT_EQ(QString::fromUtf16(buffer.c_str()), folder.path() + QStringLiteral("/Box.ovx")) << byKey;
    }
}

TEST_F(TemplateSelectionDialogTest, PreviewsHaveABlackFrameAndAreBuiltOncePerRun) {
    std::u16string buffer(1024, u'\0');
    DETemplateSelectionDialogInfo info{nullptr, buffer.data(), 1024};
    run(&info, [](deqt::TemplateSelectionDialog* d) {
        d->listTemplates->setCurrentRow(1);  // cube
        const QImage framed = d->pixmapLabel->pixmap().toImage();
        // A frame of one pixel on each side: 3 + 2 wide and 2 + 2 high.
        ASSERT_EQ(framed.size(), QSize(5, 4));
        // Two opposite corners and one point each on the top, left and right edges; valid pixels
        // run from 0 to 4 and from 0 to 3.
        for (QPoint p : {QPoint(0, 0), QPoint(4, 3), QPoint(2, 0), QPoint(0, 2), QPoint(4, 1)})
            EXPECT_EQ(framed.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
        // The first and the last pixel inside the frame.
        for (QPoint p : {QPoint(1, 1), QPoint(3, 2)}) EXPECT_EQ(framed.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();
        d->listTemplates->setCurrentRow(0);  // Box: no preview
        EXPECT_TRUE(d->pixmapLabel->pixmap().isNull());
        d->listTemplates->setCurrentRow(1);
        EXPECT_EQ(d->pixmapLabel->pixmap().size(), QSize(5, 4));
        d->listTemplates->setCurrentRow(0);
        // There are three entries, so row 7 does not exist: the label stays empty, and the log
        // below shows no request for it.
        d->itemHighlighted(7);
        EXPECT_TRUE(d->pixmapLabel->pixmap().isNull());
        d->buttonCancel->click();
    });
    // prism first (the default), cube once, Box at each highlight.
    EXPECT_EQ(previewsAsked, (QStringList{QStringLiteral("prism.ovx"), QStringLiteral("cube.ovx"), QStringLiteral("Box.ovx"),
                                          QStringLiteral("Box.ovx")}));
    previewsAsked.clear();
    run(&info, [](deqt::TemplateSelectionDialog* d) {
        d->listTemplates->setCurrentRow(1);
        d->buttonCancel->click();
    });
    // The first run was cancelled, so prism is preselected and asked for first again.
    EXPECT_EQ(previewsAsked, (QStringList{QStringLiteral("prism.ovx"), QStringLiteral("cube.ovx")})) << "a new run asks again";
}

TEST_F(TemplateSelectionDialogTest, AnEmptyFolderOrAPathTooLongOpensNothing) {
    int answer = 0;
    // Room for the path but not its terminator: refused, the text emptied.
    const QString path = folder.path() + QStringLiteral("/prism.ovx");
    // For a path of n characters the buffer needs n + 1. This one has n, the next has exactly n +
    // 1, so the two runs test both sides of the limit.
    std::u16string buffer(static_cast<size_t>(path.size()), u'x');
    DETemplateSelectionDialogInfo tight{nullptr, buffer.data(), static_cast<int>(path.size())};
    answer = run(&tight, [](deqt::TemplateSelectionDialog* d) { d->buttonOk->click(); });
    EXPECT_EQ(answer, -1);
    // The first x has become a zero, so a caller that ignores the answer reads an empty text and
    // not part of a path.
    EXPECT_EQ(buffer[0], u'\0');
    std::u16string fits(static_cast<size_t>(path.size()) + 1, u'x');
    DETemplateSelectionDialogInfo exact{nullptr, fits.data(), static_cast<int>(fits.size())};
    EXPECT_EQ(run(&exact, [](deqt::TemplateSelectionDialog* d) { d->buttonOk->click(); }), 1);
    EXPECT_EQ(QString::fromUtf16(fits.c_str()), path);

    sDEObject* dialog = DECreateObject(DE_ID_TEMPLATE_SELECTION_DIALOG, application, mainWindow);
    // No callback is armed here, so the missing record has to be refused before a dialog opens;
    // otherwise the call would wait for someone to close it.
    EXPECT_EQ(DEProcessMessage(dialog, DE_ID_RUN_MODAL_DIALOG, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(dialog, DE_ID_SET_WINDOW_TITLE, nullptr), -1);
    DEDestroyObject(dialog);

    QTemporaryDir empty;
    setString(u"app_settings/template_directory", empty.path().toStdU16String());
    std::u16string unused(16, u'\0');
    DETemplateSelectionDialogInfo info{nullptr, unused.data(), 16};
    // Answers 0 just as a cancel does; the click in the callback is never reached.
    EXPECT_EQ(run(&info, [](deqt::TemplateSelectionDialog* d) { d->buttonOk->click(); }), 0);
    EXPECT_FALSE(shown) << "an empty folder shows no dialog";
    // The callback armed by run refers to this fixture, so events are processed once more while
    // the fixture still exists.
    ovxtest::pump(60);
}

}  // namespace

}  // namespace template_selection_dialog_test
