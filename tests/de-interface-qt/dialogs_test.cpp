// The file dialog and the message-box dialog classes: the paths and filters
// the file dialog asks Qt's dialogs for and what it answers, the overwrite
// question, cancelling; the order of message-box buttons, the answers of the
// boxes, the about box, and links that load nothing.
#include <gtest/gtest.h>
#include <ovxinterfaceqt/DEDialogs.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "QtShellTesting.h"
#include "file-dialog.h"
#include "message-box-dialog.h"
#include "translator.h"

namespace dialogs_test {

namespace {

// Collects what a dialog writes through its two output streams. Text is appended, so it may come
// in several pieces, and a field that stays empty means nothing was written to that stream.
struct Chosen {
    std::u16string path;
    std::u16string filter;
};

// Runs the file dialog without a real one on screen. A test sets a runner that plays the user and
// returns the chosen path; the fixture answers the overwrite question from overwriteAnswers and
// keeps its text in questions. Each runner that needs checking stores its request in requests.
class Dialogs : public ovxtest::QtShellTest {
protected:
    void SetUp() override {
        QtShellTest::SetUp();
        mainWindow = DECreateObject(DE_ID_APPLICATION_WINDOW, application, application);
        ASSERT_NE(mainWindow, nullptr);
        // The tests compare against these texts exactly: the filters turn up in the requests and
        // in the chosen filter, and ${0} in the last one is where the file names go.
        for (auto [key, text] : {std::pair{u"file_dialog_filter_string", u"Documents (*.ovx)"},
                                 std::pair{u"file_dialog_html_filter_string", u"HTML (*.html)"},
                                 std::pair{u"file_dialog_png_low_filter_string", u"PNG low (*.png)"},
                                 std::pair{u"file_dialog_png_high_filter_string", u"PNG high (*.png)"},
                                 std::pair{u"file_dialog_overwrite_string", u"Replace ${0}?"}})
            addString(application, key, text);
        deqt::installTranslator(application);
        // Stands in for the application's message box. An empty queue answers Yes, so a test that
        // expects no question has to check that questions is empty; the dialog's answer alone
        // would not show it.
        ovxtest::StandIns::get().applicationAnswers[DE_ID_RUN_MESSAGE_BOX_DIALOG] = [this](sDEObject*, void* argument) {
            auto* info = static_cast<DEMessageBoxDialogInfo*>(argument);
            questions.push_back(QString::fromUtf16(reinterpret_cast<const char16_t*>(info->text)));
            info->answer = overwriteAnswers.empty() ? DE_MB_YES : overwriteAnswers.front();
            if (!overwriteAnswers.empty()) overwriteAnswers.erase(overwriteAnswers.begin());
            return static_cast<int>(info->answer);
        };
    }
    void TearDown() override {
        // The runners capture locals of the test body by reference, and those are gone once
        // TearDown runs, so the runner is replaced by an empty one here.
        deqt::setFileDialogRunner({});
        deqt::removeTranslator(application);
        QtShellTest::TearDown();
    }
    // Runs a file dialog with the record; the answer and what it wrote.
    int run(int mode, const char16_t* initial, Chosen* chosen, bool html = false, bool png = false) {
        sDEObject* dialog = DECreateObject(DE_ID_FILE_DIALOG, application, mainWindow);
        EXPECT_NE(dialog, nullptr);
        // The length comes with each piece, so the text is appended by count and need not end in a
        // zero. The user pointer leads back to the caller's Chosen.
        sDEOutStream path{[](void* u, const DEWChar* t, int n) { static_cast<Chosen*>(u)->path.append(t, n); }, chosen};
        sDEOutStream filter{[](void* u, const DEWChar* t, int n) { static_cast<Chosen*>(u)->filter.append(t, n); }, chosen};
        // In the tests below mode 1 gives an open request, while modes 2 and 3 ask for a name to
        // write, for a document and for an export. html and png switch on the export filters.
        DEFileDialogInfo info{mode, reinterpret_cast<const unsigned short*>(initial), &path, &filter, html, png};
        // The call returns only when the dialog is done, so the streams and the record can live on
        // this stack frame. The answer is 1 for a chosen path, 0 for cancelling and -1 for a
        // refused record or a missing parent.
        const int answer = DEProcessMessage(dialog, DE_ID_RUN_MODAL_DIALOG, &info);
        DEDestroyObject(dialog);
        return answer;
    }

    // Parent of the dialogs; one created without a parent answers -1 when run.
    sDEObject* mainWindow = nullptr;
    std::vector<deqt::FileDialogRequest> requests;
    std::vector<QString> questions;
    // Used up from the front, one for each question.
    std::vector<unsigned> overwriteAnswers;
};

TEST_F(Dialogs, OpeningAddsTheDocumentExtensionAndStartsInTheRecentFolder) {
    QTemporaryDir dir;
    // The run below passes no initial path, so the start folder has to come from this setting.
    ovxtest::StandIns::get().settingStrings[application][u"app_settings/recent_directory"] = dir.path().toStdU16String();
    deqt::setFileDialogRunner([this](const deqt::FileDialogRequest& r, QString*) {
        requests.push_back(r);
        return QStringLiteral("/data/notes.txt");
    });
    Chosen chosen;
    EXPECT_EQ(run(1, nullptr, &chosen), 1);
    // The extension is added, not swapped: notes.txt does not end in .ovx, so it becomes
    // notes.txt.ovx.
    EXPECT_EQ(chosen.path, u"/data/notes.txt.ovx");
    // The runner left the selected filter untouched, so there is nothing to hand on.
    EXPECT_EQ(chosen.filter, u"");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].open);
    // The closing slash makes this a folder to start in, with no file name suggested.
    EXPECT_EQ(requests[0].startPath, dir.path() + QStringLiteral("/"));
    EXPECT_EQ(requests[0].filters, QStringLiteral("Documents (*.ovx)"));
}

TEST_F(Dialogs, ExportFiltersComeInOrderAndTheChosenFilterGivesTheExtension) {
    QTemporaryDir dir;
    const std::u16string initial = (dir.path() + QStringLiteral("/figure.ovx")).toStdU16String();
    deqt::setFileDialogRunner([&](const deqt::FileDialogRequest& r, QString* selected) {
        requests.push_back(r);
        *selected = QStringLiteral("PNG high (*.png)");
        // The name comes back without an extension, so .png can only come from the selected
        // filter.
        return dir.path() + QStringLiteral("/picture");
    });
    Chosen chosen;
    EXPECT_EQ(run(3, initial.c_str(), &chosen, true, true), 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].open);
    EXPECT_EQ(requests[0].startPath, dir.path() + QStringLiteral("/figure"));  // shown without its extension
    // Qt separates filters with two semicolons. HTML comes first, then the two PNG entries.
    EXPECT_EQ(requests[0].filters, QStringLiteral("HTML (*.html);;PNG low (*.png);;PNG high (*.png)"));
    EXPECT_EQ(QString::fromStdU16String(chosen.path), dir.path() + QStringLiteral("/picture.png"));
    // Both PNG filters give the same .png path, so this text is all that tells the caller which of
    // the two was picked.
    EXPECT_EQ(chosen.filter, u"PNG high (*.png)");

    // Cleared so that requests[0] below belongs to the second run.
    requests.clear();
    Chosen none;
    run(3, initial.c_str(), &none, false, false);
    ASSERT_EQ(requests.size(), 1u);
    // An export with neither html nor png has no filter of its own and falls back to all files.
    EXPECT_EQ(requests[0].filters, QStringLiteral("*.*"));
}

TEST_F(Dialogs, AnExistingFileIsReplacedOnlyAfterYesAndCancellingAnswersZero) {
    QTemporaryDir dir;
    const QString existing = dir.path() + QStringLiteral("/old.ovx");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    int calls = 0;
    deqt::setFileDialogRunner([&](const deqt::FileDialogRequest& r, QString* selected) {
        requests.push_back(r);
        *selected = QStringLiteral("Documents (*.ovx)");
        // The first two calls choose the existing file; the third returns an empty string, which
        // is how Qt's file dialogs report cancelling.
        return ++calls < 3 ? existing : QString();
    });
    // Each No leads back to the file dialog: choose, No, choose, No, cancel. That makes three
    // requests, two questions and the answer 0.
    overwriteAnswers = {DE_MB_NO, DE_MB_NO};
    Chosen chosen;
    const std::u16string initial = existing.toStdU16String();
    EXPECT_EQ(run(2, initial.c_str(), &chosen), 0);
    // A refused choice must leave no trace: the path is written only once a file is settled.
    EXPECT_TRUE(chosen.path.empty());
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].startPath, dir.path() + QStringLiteral("/old"));  // asked again without the extension
    ASSERT_EQ(questions.size(), 2u);
    // The question names the file without its folder.
    EXPECT_EQ(questions[0], QStringLiteral("Replace old.ovx?"));

    // Starts the count again, so the runner offers the existing file on its first call instead of
    // cancelling.
    calls = 0;
    requests.clear();
    overwriteAnswers = {DE_MB_YES};
    Chosen replaced;
    EXPECT_EQ(run(2, initial.c_str(), &replaced), 1);
    EXPECT_EQ(QString::fromStdU16String(replaced.path), existing);
    // A Yes settles the choice at once, without a second file dialog.
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(Dialogs, AnHtmlExportAsksAboutTheThreeFilesItWrites) {
    QTemporaryDir dir;
    deqt::setFileDialogRunner([&](const deqt::FileDialogRequest&, QString* selected) {
        *selected = QStringLiteral("HTML (*.html)");
        return dir.path() + QStringLiteral("/My Figure.html");
    });
    // Nothing there yet: no question.
    Chosen fresh;
    EXPECT_EQ(run(3, u"My Figure", &fresh, true, true), 1);
    EXPECT_TRUE(questions.empty());
    // Only the picture beside the page exists: the question names all three.
    QFile picture(dir.path() + QStringLiteral("/My Figure_html.png"));
    // The page itself still does not exist. The picture's name is the page's base name with
    // _html.png added, so My Figure.html goes with My Figure_html.png.
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.close();
    Chosen chosen;
    EXPECT_EQ(run(3, u"My Figure", &chosen, true, true), 1);
    ASSERT_EQ(questions.size(), 1u);
    // All three names go into the single ${0}, joined by commas, including the two files that are
    // not there yet.
    EXPECT_EQ(questions[0], QStringLiteral("Replace My Figure.html, My Figure_html.png, My Figure_html.ovx?"));
    // A document saved over an existing picture's name is not asked about.
    questions.clear();
    deqt::setFileDialogRunner([&](const deqt::FileDialogRequest&, QString* selected) {
        *selected = QStringLiteral("Documents (*.ovx)");
        return dir.path() + QStringLiteral("/My Figure.ovx");
    });
    Chosen document;
    // My Figure.ovx does not exist, and the picture still lying in the folder plays no part when a
    // document is saved.
    EXPECT_EQ(run(2, u"My Figure", &document), 1);
    EXPECT_TRUE(questions.empty());
}

TEST_F(Dialogs, MissingRecordsAndParentsAreRefused) {
    // Without a parent window nothing is built and nothing runs.
    Chosen chosen;
    sDEOutStream out{[](void* u, const DEWChar* t, int n) { static_cast<Chosen*>(u)->path.append(t, n); }, &chosen};
    DEFileDialogInfo open{1, nullptr, &out, nullptr, false, false};
    sDEObject* orphan = DECreateObject(DE_ID_FILE_DIALOG, application, nullptr);
    EXPECT_EQ(DEProcessMessage(orphan, DE_ID_RUN_MODAL_DIALOG, &open), -1);
    DEDestroyObject(orphan);
    sDEObject* orphanBox = DECreateObject(DE_ID_MESSAGE_BOX_DIALOG, application, nullptr);
    DEMessageBoxDialogInfo box{0, 1, 0, 0, nullptr};
    EXPECT_EQ(DEProcessMessage(orphanBox, DE_ID_RUN_MODAL_DIALOG, &box), -1);
    DEDestroyObject(orphanBox);
    sDEObject* dialog = DECreateObject(DE_ID_FILE_DIALOG, application, mainWindow);
    DEFileDialogInfo noStream{1, nullptr, nullptr, nullptr, false, false};
    // This dialog has a parent, so the refusals here come from the record: first one without
    // streams, then none at all.
    EXPECT_EQ(DEProcessMessage(dialog, DE_ID_RUN_MODAL_DIALOG, &noStream), -1);
    EXPECT_EQ(DEProcessMessage(dialog, DE_ID_RUN_MODAL_DIALOG, nullptr), -1);
    DEDestroyObject(dialog);
}

TEST(MessageBoxButtons, OrderAndAnswers) {
    // The mask is a sum of button bits, 2 for Yes, 4 for No and 8 for Cancel. The order is fixed
    // and not numeric: 15 gives 2, 4, 1, 8, and a missing bit just drops out, so 10 gives 2, 8.
    EXPECT_EQ(deqt::orderedButtons(15), (std::vector<unsigned>{2, 4, 1, 8}));
    EXPECT_EQ(deqt::orderedButtons(14), (std::vector<unsigned>{2, 4, 8}));
    EXPECT_EQ(deqt::orderedButtons(10), (std::vector<unsigned>{2, 8}));
    EXPECT_TRUE(deqt::orderedButtons(0).empty());
    // 0 stands for no button clicked and counts as 8, Cancel; a real button answers with its own
    // bit.
    for (auto [clicked, answer] : {std::pair{1u, 1u}, std::pair{2u, 2u}, std::pair{4u, 4u}, std::pair{8u, 8u}, std::pair{0u, 8u}})
        EXPECT_EQ(deqt::answerOf(clicked), answer) << clicked;
}

class MessageBoxes : public Dialogs {
protected:
    // Runs a box; act is called on the box once it shows.
    unsigned show(unsigned buttons, int kind, int timeout, std::function<void(QWidget*)> act, const char16_t* text = u"Text") {
        sDEObject* box = DECreateObject(DE_ID_MESSAGE_BOX_DIALOG, application, mainWindow);
        EXPECT_NE(box, nullptr);
        // Has to be set before the box runs, because the modal call below blocks and the timer
        // fires inside its event loop. The act must end the box; without an act only the box's own
        // time-out can.
        QTimer::singleShot(150, [act] {
            if (act) act(QApplication::activeModalWidget());
        });
        DEMessageBoxDialogInfo info{timeout, buttons, kind, 0, reinterpret_cast<const unsigned short*>(text)};
        // The 1 only says that the box ran; the button is reported in the record's answer, which
        // starts at 0.
        EXPECT_EQ(DEProcessMessage(box, DE_ID_RUN_MODAL_DIALOG, &info), 1);
        DEDestroyObject(box);
        return info.answer;
    }
    static QStringList buttonTexts(QWidget* box) {
        QStringList texts;
        // isVisibleTo leaves out buttons that are hidden within the box.
        for (QPushButton* b : box->findChildren<QPushButton*>())
            if (b->isVisibleTo(box)) texts << b->text();
        return texts;
    }
    static void click(QWidget* box, const QString& text) {
        // Returns right after the click, since that may close the box and the list should not be
        // used further.
        for (QPushButton* b : box->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisibleTo(box)) return b->click();
        ADD_FAILURE() << "no button " << text.toStdString();
    }
};

TEST_F(MessageBoxes, PlainBoxesShowTheirButtonsInOrderAndAnswerTheOneClicked) {
    for (auto [key, text] : {std::pair{u"yes_button_string", u"Yes"}, std::pair{u"no_button_string", u"No"},
                             std::pair{u"cancel_button_string", u"Cancel"}, std::pair{u"ok_button_string", u"OK"}})
        addString(application, key, text);
    QStringList shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    EXPECT_EQ(show(14, DE_MB_CRITICAL, 0, [&](QWidget* w) {
                  auto* box = qobject_cast<QMessageBox*>(w);
                  ASSERT_NE(box, nullptr);
                  icon = box->icon();
                  for (QAbstractButton* b : box->buttons()) shown << b->text();
                  click(box, QStringLiteral("No"));
              }),
              DE_MB_NO);
    EXPECT_EQ(icon, QMessageBox::Critical);
    // Sorted because Qt's button list need not follow the order on screen; the order itself is
    // checked in MessageBoxButtons.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"Cancel", "No", "Yes"}));
    EXPECT_EQ(show(10, DE_MB_WARNING, 0, [&](QWidget* w) { click(w, QStringLiteral("Yes")); }), DE_MB_YES);
    // Escape and a time-out answer Cancel, even without a Cancel button.
    EXPECT_EQ(show(6, DE_MB_QUESTION, 0, [](QWidget* w) { w->close(); }), DE_MB_CANCEL);
    // Nothing clicks here, so the time-out alone ends the box.
    EXPECT_EQ(show(1, 0, 300, nullptr), DE_MB_CANCEL);
}

TEST_F(MessageBoxes, TheRichTextBoxShowsTwoButtonsAndTheAboutBoxAlwaysAnswersOk) {
    for (auto [key, text] : {std::pair{u"yes_button_string", u"Yes"}, std::pair{u"no_button_string", u"No"},
                             std::pair{u"ok_button_string", u"OK"}})
        addString(application, key, text);
    QStringList texts;
    EXPECT_EQ(show(6, DE_MB_RICH_TEXT, 0, [&](QWidget* w) {
                  texts = buttonTexts(w);
                  click(w, QStringLiteral("No"));
              }, u"<p>Start <b>anyway</b>?</p>"),
              DE_MB_NO);
    // Compared unsorted, so Yes has to be found before No.
    EXPECT_EQ(texts, (QStringList{"Yes", "No"}));
    EXPECT_EQ(show(6, DE_MB_RICH_TEXT, 0, [](QWidget* w) { w->close(); }), DE_MB_CANCEL);
    // The time-out does not close the rich-text box.
    EXPECT_EQ(show(6, DE_MB_RICH_TEXT, 50, [](QWidget* w) {
                  // Keeps events running well past the time-out of 50, so a box that obeyed it
                  // would be gone by the next check.
                  ovxtest::pump(200);
                  ASSERT_NE(QApplication::activeModalWidget(), nullptr);
                  click(w, QStringLiteral("Yes"));
              }),
              DE_MB_YES);
    addBitmap(application, u"app_icon48_bitmap", 48, 48, 10, 20, 30);
    // The box is closed without a click, which answers Cancel for the other kinds but OK for this
    // one.
    EXPECT_EQ(show(0, DE_MB_ABOUT, 0, [](QWidget* w) {
                  ASSERT_NE(w, nullptr);
                  // The labels are found by object name, so these names must stay the same in the
                  // dialog. Only one bitmap was added: the first label shows a picture and the
                  // second has none.
                  EXPECT_FALSE(w->findChild<QLabel*>(QStringLiteral("pixmapLabel1"))->pixmap().isNull());
                  EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("pixmapLabel2"))->pixmap().isNull());
                  w->close();
              }, u"About"),
              DE_MB_OK);
}

TEST_F(MessageBoxes, LinksLoadNothingAndAStringLinkShowsThatString) {
    addString(application, u"about_credits_string", u"Credits text");
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("urls.log"));
    // Set before the box opens any link; the test reads the opened addresses back from this file.
    qputenv("OVX_OPEN_URL_LOG", log.toLocal8Bit());
    QString during;
    show(0, DE_MB_ABOUT, 0, [&](QWidget* w) {
        auto* about = qobject_cast<deqt::AboutDialog*>(w);
        ASSERT_NE(about, nullptr);
        // An invalid variant means the text gets no image data, even for a local file address.
        EXPECT_FALSE(about->text()->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/passwd"))).isValid());
        // The address matches the key of a string added above, so that string's text replaces the
        // content instead of a link being opened.
        about->openURL(QStringLiteral("about_credits_string"));
        // Read now, because the base text is put back below and the box is gone once show returns.
        during = about->text()->toPlainText();
        about->openURL(QStringLiteral("https://example.org/"));
        about->setContentToBaseText();
        w->close();
    }, u"<a href=\"about_credits_string\">Base</a>");
    // The environment belongs to the whole process, so later tests would otherwise inherit the
    // variable.
    qunsetenv("OVX_OPEN_URL_LOG");
    EXPECT_EQ(during, QStringLiteral("Credits text"));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("https://example.org/"));
}

}  // namespace

}  // namespace dialogs_test
