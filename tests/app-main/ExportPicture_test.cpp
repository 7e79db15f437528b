// Export to PNG and HTML with the real base, geometry and interface modules
// and the program's data files; the document window is a stand-in that
// paints a plain picture and records what it was asked, and the document's
// copy for the clipboard is made by a document class of the test that
// writes the document's XML. Also the text helpers of the page, the export
// and printer menu items and their states.
#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEBitmaps.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/DESettings.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxinterfaceqt/DEDialogs.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

#include "AppDataFixture.h"
#include "ExportPicture.h"
#include "application.h"

namespace exportpicture_test {

namespace {

// What the stand-ins saw and answer.
struct Log {
    // Each request is stored by value before it is answered, so a test can compare its fields
    // after the call. The pointers inside may by then be stale.
    std::vector<DEPrintDocumentToBitmapInfo> pictures;
    // 1 paints the picture. Any other value is returned to the caller as it is: the tests use -1
    // for a drawing failure and 0 for a stop by the user.
    int pictureAnswer = 1;
    int copies = 0;
    // Any value but 1 makes documentProc refuse the copy with 0.
    int copyAnswer = 1;
    bool ownCopy = false;  // the document class's own copy answers
    std::vector<std::u16string> boxes;
    std::vector<int> boxKinds;
    std::vector<bool> offeredHtml;
    int printerMessage = 0;
    DEPrintDialogInfo printerContext{};
    int printerAnswer = 0;
};
// One log shared by the class procedures, the hooks and the tests. SetUp assigns a new Log to it,
// so no answer or record carries over between tests of the Export fixture.
Log& exportLog() {
    static Log l;
    return l;
}

// The window paints the picture 40 x 30 pixels in one colour, at the
// resolution it is asked for.
int windowProc(sDEObject* object, int message, void* argument) {
    if (message != DE_ID_PRINT_TO_BITMAP) return object_proc(object, message, argument);
    auto* info = static_cast<DEPrintDocumentToBitmapInfo*>(argument);
    exportLog().pictures.push_back(*info);
    if (exportLog().pictureAnswer != 1) return exportLog().pictureAnswer;
    // Dots an inch become pixels a metre, rounded by adding a half before the cut: 100 / 0.0254 is
    // about 3937.01 and gives 3937, and 300 gives 11811. The PNG tests expect these same numbers
    // in the files.
    const int perMetre = static_cast<int>(info->resolution / 0.0254 + 0.5);
    // Four bytes a pixel, 4800 in all. The buffer ends with this function, so the pointer handed
    // on in the bitmap info is good only while the message runs.
    std::vector<unsigned char> pixels(40 * 30 * 4, 200);
    DEBitmapInfo bitmap{40, 30, perMetre, perMetre, pixels.data()};
    // A refusal by the bitmap becomes -1, not 0, because the export takes 0 as a stop by the user
    // and would show no message.
    return DEProcessMessage(info->bitmap, DE_ID_SET_BITMAP_INFO, &bitmap) == 1 ? 1 : -1;
}

int documentClass() {
    return DEGetStringIndex(u"export_test_document", 1);
}

// A document whose copy for the clipboard is its XML text.
int documentProc(sDEObject* object, int message, void* argument) {
    DEMessageProc base = DEGetClassMessageProc(DE_ID_DOCUMENT);
    // Calls without an object and messages other than the copy keep the base document's behaviour.
    // With ownCopy set the copy goes there too, and is then not counted in copies.
    if (object == nullptr || message != DE_ID_COPY_TO_CLIPBOARD || exportLog().ownCopy)
        return base(object, message, argument);
    // Counted before the answer is chosen, so a refused copy counts as well.
    ++exportLog().copies;
    auto* info = static_cast<DECopyToClipboardInfo*>(argument);
    if (exportLog().copyAnswer != 1 || info == nullptr || info->format != DE_CLIPBOARD_DOCUMENT) return 0;
    // The tree belongs to this function and is destroyed once its text has been collected.
    sDETreeRep* tree = DESerializeObject(object);
    std::u16string text;
    // The writer may hand over the text in several pieces. Each is appended with its given length,
    // so no terminating zero is needed.
    sDEOutStream out{[](void* user, const DEWChar* t, int n) { static_cast<std::u16string*>(user)->append(t, n); }, &text};
    DESerializeTreeRep(tree, &out);
    DEDestroyTreeRep(tree);
    // The bytes need a variable of their own: the clipboard data points into them, and a temporary
    // would be gone before the message is sent.
    const QByteArray utf8 = QString::fromStdU16String(text).toUtf8();
    DEClipboardData data{DE_CLIPBOARD_DOCUMENT, utf8.constData()};
    // Any answer from the clipboard that is not negative counts as stored, and is reduced to the 1
    // that reports a successful copy.
    return DEProcessMessage(info->clipboard, DE_ID_SET_CLIPBOARD_DATA, &data) >= 0 ? 1 : 0;
}

// The engine clipboard's contract: one text per format, kept by the object.
int clipboardClass() {
    return DEGetStringIndex(u"export_test_clipboard", 1);
}
// Keyed by the clipboard object first and by the format second, so two clipboards never see each
// other's text.
std::map<sDEObject*, std::map<int, std::string>>& clipboardTexts() {
    static std::map<sDEObject*, std::map<int, std::string>> texts;
    return texts;
}
int clipboardProc(sDEObject* object, int message, void* argument) {
    // The cast is made before the message is known. Only the two clipboard messages may use data,
    // since for others the argument can be something else or null.
    auto* data = static_cast<DEClipboardData*>(argument);
    switch (message) {
        case DE_ID_SET_CLIPBOARD_DATA:
            // The text is copied up to its terminating zero, so the sender may free its buffer
            // afterwards. A second text in the same format replaces the first.
            clipboardTexts()[object][data->format] = data->data;
            return 1;
        case DE_ID_GET_CLIPBOARD_DATA: {
            auto& texts = clipboardTexts()[object];
            // An absent format answers 0 and leaves the caller's data untouched.
            if (texts.count(data->format) == 0) return 0;
            // The pointer leads into the stored string. It holds until the same format is set
            // again or the clipboard object is destroyed.
            data->data = texts[data->format].c_str();
            return 1;
        }
        case DE_ID_NOTIFY_DESTRUCTION:
            // Without this a later object created at the same address would find the old texts.
            // The message still goes on to object_proc below.
            clipboardTexts().erase(object);
            break;
        default:
            break;
    }
    return object_proc(object, message, argument);
}

int printerProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_RUN_PAGE_SETUP_DIALOG || message == DE_ID_RUN_PREVIEW_DIALOG || message == DE_ID_RUN_PRINT_DIALOG) {
        exportLog().printerMessage = message;
        // The context is copied because the argument belongs to the sender and may be gone when
        // the test looks at it.
        exportLog().printerContext = *static_cast<DEPrintDialogInfo*>(argument);
        return exportLog().printerAnswer;
    }
    return object_proc(object, message, argument);
}

QString readText(const QString& path) {
    QFile file(path);
    // The file is opened without text mode, so line ends arrive unchanged and the page test can
    // count CR LF pairs. A file that cannot be opened gives an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The resolution a PNG file states, pixels a metre (its pHYs chunk).
int pngPixelsPerMetre(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = file.readAll();
    // The first match of the chunk's name is taken without walking the chunks. The four bytes
    // after the name are the horizontal resolution; the vertical one and the unit are not looked
    // at.
    const qsizetype at = bytes.indexOf("pHYs");
    // The name takes four bytes and the number four more, so eight must be left from the match on,
    // or the read below would pass the end.
    if (at < 0 || at + 8 > bytes.size()) return -1;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at + 4);
    // The number is stored with its high byte first: 0, 0, 15, 97 is 15 * 256 + 97 = 3937. The
    // first byte is made unsigned so that the shift by 24 cannot overflow an int.
    return static_cast<int>(static_cast<unsigned>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
}

// The classes are registered once for the suite, while each test gets a new log, folder and
// document with one page and one active view. Tests set the answers in exportLog(), run a command
// through exportTo or activate, then check the log and the files in the folder.
class Export : public apptest::AppDataTest {
protected:
    static void SetUpTestSuite() {
        AppDataTest::SetUpTestSuite();
        // Parents come before their children: the document window names DE_ID_WINDOW as its parent
        // class.
        ASSERT_GT(DERegisterClass(DE_ID_WINDOW, DE_ID_OBJECT, 0, &object_proc), 0);
        ASSERT_GT(DERegisterClass(DE_ID_DOCUMENT_WINDOW, DE_ID_WINDOW, 0, &windowProc), 0);
        ASSERT_GT(DERegisterClass(documentClass(), DE_ID_DOCUMENT, 0, &documentProc), 0);
        ASSERT_GT(DERegisterClass(DE_ID_PRINTER_INTERFACE, DE_ID_OBJECT, 0, &printerProc), 0);
        ASSERT_GT(DERegisterClass(clipboardClass(), DE_ID_OBJECT, 0, &clipboardProc), 0);
    }
    void SetUp() override {
        exportLog() = Log{};
        app::setExportClipboardClass(clipboardClass());
        ASSERT_TRUE(folder.isValid());
        AppDataTest::SetUp();
        // A fatal failure inside the base SetUp only leaves that function, so it has to be asked
        // for here before application is used.
        if (HasFatalFailure()) return;
        // Boxes are recorded and answered at once, so a failing export does not wait for a user.
        // The text is copied into a string, as the info belongs to the caller.
        app::setMessageBoxRunner([](const DEMessageBoxDialogInfo& info) {
            exportLog().boxes.push_back(reinterpret_cast<const char16_t*>(info.text));
            exportLog().boxKinds.push_back(info.kind);
            return DE_MB_OK;
        });
        document = DECreateObject(documentClass(), application, nullptr);
        ASSERT_NE(document, nullptr);
        // The window is a member of the document, and its procedure is what paints the picture for
        // the export.
        ASSERT_NE(DECreateObject(DE_ID_DOCUMENT_WINDOW, document, nullptr), nullptr);
        sDEObject* page = DECreateObject(DE_ID_PAGE, document, nullptr);
        view = DECreateObject(DE_ID_GVIEW3, document, nullptr);
        // Page and view are both created directly under the document, and this attribute ties the
        // view to the page. That is why the copy is later searched for both among the document's
        // own children.
        DESetAttribute(page, DE_ID_VIEWS, 1, &view);
        DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &view);
        DESetAttribute(document, DE_ID_ACTIVE_PAGE, 1, &page);
        // Sent last, when the page, the view and both active attributes are in place. The menu
        // helpers pass no document, so the application has to learn of it here.
        DEProcessMessage(application, DE_ID_NOTIFY_DOCUMENT_ACTIVATED, document);
    }
    void TearDown() override {
        // The hooks belong to the application module and not to the fixture, so they would outlast
        // the test if they were not cleared.
        app::setMessageBoxRunner({});
        app::setExportDialogRunner({});
        app::setExportClipboardClass(0);
        AppDataTest::TearDown();
    }
    // The export command with the file dialog answering path and filter.
    int exportTo(const QString& path, const QString& filter = QString()) {
        app::setExportDialogRunner([path, filter](const QString&, bool html, QString* chosen) {
            // Logged only when the dialog is really asked for, so the size of offeredHtml also
            // tells how many dialogs were opened.
            exportLog().offeredHtml.push_back(html);
            *chosen = filter;
            return path;
        });
        return a->exportPicture(document);
    }
    int setting(const std::u16string& key, int value) {
        DESettingsIntValueInfo info{key.c_str(), value};
        return DEProcessMessage(application, DE_ID_SET_SETTINGS_INT_VALUE, &info);
    }
    sDEObject* item(const char16_t* name) { return DEGetMemberByID(application, DEGetStringIndex(name, 0)); }
    // Returns the state the application filled in: 0 for an item that can be used,
    // DE_MENU_DISABLED for one that cannot.
    int state(const char16_t* name) {
        DEMenuValueInfo value{item(name), 0, 1};
        DEProcessMessage(application, DE_ID_GET_MENU_VALUE, &value);
        return value.state;
    }
    // Passes on the application's answer: in these tests 1 when the command ran, 0 when it did
    // nothing and -1 when it failed.
    int activate(const char16_t* name) {
        DEMenuActivationInfo info{item(name), 0};
        return DEProcessMessage(application, DE_ID_NOTIFY_MENU_ACTIVATED, &info);
    }

    // Made anew for each test and removed with its files at the end, so a check that a file does
    // not exist cannot be upset by another test.
    QTemporaryDir folder;
    sDEObject* document = nullptr;
    sDEObject* view = nullptr;
};

TEST(ExportText, XmlEscapes) {
    // Characters beyond ASCII become decimal references: U+00E9 is 233 and U+03C0 is 960. U+1F600
    // is two UTF-16 units that must be joined before the number 128512 can be written. The tab
    // stays, as XML allows it.
    const struct {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {u"plain", u"plain"},
        {u"A&B <c> \"d\" 'e'", u"A&amp;B &lt;c&gt; &quot;d&quot; &apos;e&apos;"},
        {u"caf\u00e9 \u03c0", u"caf&#233; &#960;"},
        {u"\U0001F600", u"&#128512;"},                    // one reference per code point
        {std::u16string(1, u'\xD83D') + u"x", u"&#65533;x"},  // a lone surrogate
        {u"a\u0001b\tc", u"a&#65533;b\tc"},               // XML cannot carry the control
    };
    for (const auto& c : cases) {
        // The old content must be gone afterwards: the function replaces its output. With a null
        // input, below, it leaves the output alone.
        std::u16string out = u"old";
        app::escapeXmlText(out, c.in.c_str());
        EXPECT_EQ(out, c.out) << QString::fromStdU16String(c.in).toStdString();
    }
    std::u16string kept = u"kept";
    app::escapeXmlText(kept, nullptr);
    EXPECT_EQ(kept, u"kept");
}

TEST(ExportText, PercentEncodingOfNames) {
    std::string out;
    app::percentEncodeUtf8(out, u"My Figure_html");
    EXPECT_EQ(out, "My%20Figure_html");
    // Each of these becomes a percent sign and two upper-case hex digits, such as 2B for the plus
    // sign. The string is reused without clearing, so the call must also replace what was there.
    app::percentEncodeUtf8(out, u"+<>#@\"&%$:,;?={}|^~[]'`\\ \n\t\r");
    EXPECT_EQ(out, "%2B%3C%3E%23%40%22%26%25%24%3A%2C%3B%3F%3D%7B%7D%7C%5E%7E%5B%5D%27%60%5C%20%0A%09%0D");
    // The encoding works on UTF-8 bytes, so one accented letter gives two groups, C3 and A9.
    // Letters, digits and the marks - . / _ * pass unchanged.
    app::percentEncodeUtf8(out, u"\u00e9t\u00e9-1.a/b_c*");
    EXPECT_EQ(out, "%C3%A9t%C3%A9-1.a/b_c*");
}

TEST(ExportText, Utf8BothWays) {
    // The characters take one, two, three, four and one bytes in UTF-8, so every sequence length
    // is covered in both directions.
    const std::u16string text = u"a\u00e9\u20ac\U0001F600z";
    std::string utf8;
    app::appendWideAsUtf8(utf8, text);
    EXPECT_EQ(utf8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
    // The mark in front must survive, since this function appends where the escaping functions
    // replace.
    std::u16string back = u">";
    app::appendUtf8AsWide(back, utf8);
    EXPECT_EQ(back, u">" + text);
    // A lone surrogate is written as U+FFFD.
    utf8.clear();
    app::appendWideAsUtf8(utf8, std::u16string(1, u'\xDC00'));
    EXPECT_EQ(utf8, "\xEF\xBF\xBD");
    // Stray bytes and a cut sequence are skipped one by one.
    back.clear();
    // The length is given because the bytes are not valid text: a continuation byte without a
    // start, a byte UTF-8 never uses, and a three-byte sequence that lacks its last byte.
    app::appendUtf8AsWide(back, std::string("\x80x\xFFy\xE2\x82", 6));
    EXPECT_EQ(back, u"xy");
}

TEST_F(Export, HtmlWritesThePagePictureAndCopyBeside) {
    // The space in the name matters: the files beside the page keep it, while the links in the
    // page must carry it as %20.
    const QString page = folder.filePath(QStringLiteral("My Figure.html"));
    EXPECT_EQ(exportTo(page, QStringLiteral("HTML page (*.html)")), 1);
    EXPECT_EQ(exportLog().offeredHtml, std::vector<bool>{true});
    ASSERT_EQ(exportLog().pictures.size(), 1u);
    EXPECT_EQ(exportLog().pictures[0].resolution, 100);
    EXPECT_EQ(exportLog().pictures[0].oversampling, 2);
    EXPECT_EQ(exportLog().pictures[0].view, view);
    EXPECT_TRUE(exportLog().pictures[0].progress);
    const QString picture = folder.filePath(QStringLiteral("My Figure_html.png"));
    const QString copy = folder.filePath(QStringLiteral("My Figure_html.ovx"));
    ASSERT_TRUE(QFile::exists(picture));
    ASSERT_TRUE(QFile::exists(copy));
    EXPECT_EQ(QImage(picture).size(), QSize(40, 30));
    EXPECT_EQ(pngPixelsPerMetre(picture), 3937);
    // The page: well-formed, lines ended by CR LF, the picture at its size.
    const QString text = readText(page);
    EXPECT_EQ(text.count(QLatin1Char('\n')), text.count(QLatin1String("\r\n")));
    // An empty or unreadable page would pass the comparison above with zero on both sides.
    EXPECT_GT(text.count(QLatin1String("\r\n")), 3);
    EXPECT_TRUE(text.contains(QLatin1String("src=\"./My%20Figure_html.png\" width=\"40\" height=\"30\"")));
    EXPECT_TRUE(text.contains(QLatin1String("href=\"./My%20Figure_html.ovx\"")));
    EXPECT_TRUE(text.contains(QLatin1String("<title>My Figure</title>")));
    const std::u16string path = page.toStdU16String();
    sDETreeRep* html = DEParseTreeRepFromLocalFile(path.c_str());
    EXPECT_NE(html, nullptr);
    if (html) DEDestroyTreeRep(html);
    // The copy is the clipboard's text as it was, and reopens as a document
    // with the same page and view.
    auto xml = [](sDEObject* o) {
        sDETreeRep* t = DESerializeObject(o);
        std::u16string s;
        sDEOutStream out{[](void* user, const DEWChar* c, int n) { static_cast<std::u16string*>(user)->append(c, n); }, &s};
        DESerializeTreeRep(t, &out);
        DEDestroyTreeRep(t);
        return QString::fromStdU16String(s);
    };
    // The file must equal a fresh serialization of the unchanged document, so nothing may be added
    // or lost on the way through the clipboard and UTF-8.
    EXPECT_EQ(readText(copy), xml(document));
    const std::u16string copyPath = copy.toStdU16String();
    sDETreeRep* tree = DEParseTreeRepFromLocalFile(copyPath.c_str());
    ASSERT_NE(tree, nullptr);
    sDEObject* reopened = DEParseObjectChecked(tree, application, nullptr, nullptr);
    DEDestroyTreeRep(tree);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(DEGetClass(reopened), documentClass());
    int pages = 0, views = 0;
    // One enumerator serves both counts; only the counter it points to is changed between the
    // calls.
    DEObjectEnumerator count{[](void* user, void*) { ++*static_cast<int*>(user); }, &pages};
    DEGetMembersMatchingClass(reopened, DE_ID_PAGE, &count);
    count.user = &views;
    DEGetMembersMatchingClass(reopened, DE_ID_GVIEW3, &count);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(views, 1);
    DEDestroyObject(reopened);
    // The folder is remembered as it was given.
    EXPECT_EQ(app::settingsString(application, QStringLiteral("app_settings/recent_directory")), folder.path());
}

TEST_F(Export, NamesWithSpecialCharactersAreEscaped) {
    // One name is needed in three forms: escaped for XML in the title, percent-encoded in the
    // link, and unchanged on disk.
    const QString page = folder.filePath(QString::fromUtf16(u"R&D \u00e9t\u00e9.html"));
    ASSERT_EQ(exportTo(page), 1);
    const QString text = readText(page);
    EXPECT_TRUE(text.contains(QLatin1String("<title>R&amp;D &#233;t&#233;</title>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("src=\"./R%26D%20%C3%A9t%C3%A9_html.png\"")));
    EXPECT_TRUE(QFile::exists(folder.filePath(QString::fromUtf16(u"R&D \u00e9t\u00e9_html.png"))));
}

TEST_F(Export, PngAtTheQualityOfTheChosenFilter) {
    setting(u"app_settings/high_bitmap_quality", 300);
    // Both files end in .png, so only the filter's text can tell the two qualities apart. The
    // print quality follows the setting of 300 made above, the other stays at 100.
    const QString high = QStringLiteral("PNG picture, print quality (*.png)");
    const QString low = QStringLiteral("PNG picture, screen quality (*.png)");
    EXPECT_EQ(exportTo(folder.filePath(QStringLiteral("high.png")), high), 1);
    EXPECT_EQ(exportTo(folder.filePath(QStringLiteral("low.png")), low), 1);
    ASSERT_EQ(exportLog().pictures.size(), 2u);
    EXPECT_EQ(exportLog().pictures[0].resolution, 300);
    EXPECT_EQ(exportLog().pictures[1].resolution, 100);
    EXPECT_EQ(pngPixelsPerMetre(folder.filePath(QStringLiteral("high.png"))), 11811);
    EXPECT_EQ(exportLog().copies, 0);
    // Other endings and a cancelled dialog write nothing.
    EXPECT_EQ(exportTo(folder.filePath(QStringLiteral("picture.jpg"))), 0);
    EXPECT_EQ(exportTo(QString()), 0);
    EXPECT_EQ(exportLog().pictures.size(), 2u);
    EXPECT_TRUE(exportLog().boxes.empty());
    // No document at all is an error, -1, and differs from the 0 of a cancelled dialog.
    EXPECT_EQ(a->exportPicture(nullptr), -1);
}

TEST_F(Export, FailuresShowWhatFailedAndWhy) {
    // An unwritable folder.
    const QString nowhere = folder.filePath(QStringLiteral("no/such/folder/a.png"));
    EXPECT_EQ(exportTo(nowhere), 0);
    ASSERT_EQ(exportLog().boxes.size(), 1u);
    EXPECT_EQ(exportLog().boxKinds[0], DE_MB_CRITICAL);
    EXPECT_EQ(QString::fromStdU16String(exportLog().boxes[0]),
              QStringLiteral("The picture could not be exported to \"%1\": the file could not be written.").arg(nowhere));
    // A picture that cannot be made, and a document that cannot be copied:
    // nothing of the page is written.
    exportLog().pictureAnswer = -1;
    const QString page = folder.filePath(QStringLiteral("p.html"));
    EXPECT_EQ(exportTo(page), 0);
    // The copy is written before the picture is drawn, so it is already there when the drawing
    // fails. The page comes last and is not reached. In the next case the copy fails first, and so
    // no picture appears.
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("p_html.ovx"))));
    EXPECT_FALSE(QFile::exists(page));
    EXPECT_TRUE(QString::fromStdU16String(exportLog().boxes.back()).contains(QLatin1String("could not be drawn")));
    exportLog().pictureAnswer = 1;
    exportLog().copyAnswer = 0;
    EXPECT_EQ(exportTo(folder.filePath(QStringLiteral("q.html"))), 0);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("q_html.png"))));
    EXPECT_TRUE(QString::fromStdU16String(exportLog().boxes.back()).contains(QLatin1String("could not be copied")));
    // Stopped by the user in the progress dialog: no message.
    exportLog().copyAnswer = 1;
    exportLog().pictureAnswer = 0;
    // Earlier failures have left boxes in the log, so the check compares the number before and
    // after.
    const size_t shown = exportLog().boxes.size();
    EXPECT_EQ(exportTo(folder.filePath(QStringLiteral("r.png"))), 0);
    EXPECT_EQ(exportLog().boxes.size(), shown);
    // Without the page template, the picture and copy stay, the page is not
    // written.
    exportLog().pictureAnswer = 1;
    // The template is a member of the application found by name. Removing it comes last in this
    // test because no later export here could write a page.
    DEDestroyObject(DEGetMemberByID(application, DEGetStringIndex(u"export_to_html_template_string", 0)));
    EXPECT_EQ(exportTo(folder.filePath(QStringLiteral("s.html"))), 0);
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("s_html.png"))));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("s.html"))));
    EXPECT_TRUE(QString::fromStdU16String(exportLog().boxes.back()).contains(QLatin1String("template")));
}

TEST_F(Export, TheDocumentsOwnCopyGoesThroughTheEngineClipboard) {
    // The module's clipboard with the document's own copy: the document
    // reduced to the active view is written beside the page.
    app::setExportClipboardClass(0);
    // Only the copy changes to the base document's code; the picture still comes from windowProc.
    exportLog().ownCopy = true;
    EXPECT_EQ(exportTo(folder.filePath(QStringLiteral("real.html")), QStringLiteral("HTML page (*.html)")), 1);
    EXPECT_TRUE(exportLog().boxes.empty());
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("real_html.png"))));
    const std::u16string copyPath = folder.filePath(QStringLiteral("real_html.ovx")).toStdU16String();
    sDETreeRep* tree = DEParseTreeRepFromLocalFile(copyPath.c_str());
    ASSERT_NE(tree, nullptr);
    std::map<int, int> classes;
    // Only the direct children of the root are counted, by following the chain of siblings.
    for (const sDETreeRep* child = tree->child; child != nullptr; child = child->next) ++classes[child->elementId];
    DEDestroyTreeRep(tree);
    // A class that was not found reads as 0 from the map, so its absence fails the check. The map
    // holds plain numbers and does not depend on the destroyed tree.
    EXPECT_EQ(classes[DE_ID_PAGE], 1);
    EXPECT_EQ(classes[DE_ID_GVIEW3], 1);
}

TEST_F(Export, WhatTheActiveViewOffers) {
    // A net view offers only the pictures; a text view nothing.
    sDEObject* net = DECreateObject(DE_ID_GNETVIEW3, document, nullptr);
    DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &net);
    EXPECT_EQ(state(u"file_export_menu"), 0);
    EXPECT_EQ(exportTo(folder.filePath(QStringLiteral("net.png"))), 1);
    EXPECT_EQ(exportLog().offeredHtml, std::vector<bool>{false});
    sDEObject* text = DECreateObject(DE_ID_TVIEW, document, nullptr);
    DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &text);
    EXPECT_EQ(state(u"file_export_menu"), DE_MENU_DISABLED);
    EXPECT_EQ(exportTo(folder.filePath(QStringLiteral("text.png"))), 0);
    // Still the one entry from the net view: for a text view the command ends before the dialog is
    // asked, and no picture is requested either.
    EXPECT_EQ(exportLog().offeredHtml.size(), 1u);
    EXPECT_EQ(exportLog().pictures.size(), 1u);
}

TEST_F(Export, PrinterItemsGoToThePrinterInterfaceWithTheDocumentContext) {
    EXPECT_EQ(activate(u"file_print_menu"), -1);  // no printer interface yet
    sDEObject* printer = DECreateObject(DE_ID_PRINTER_INTERFACE, application, nullptr);
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(DECreateObject(DE_ID_PRINTER_INTERFACE, application, nullptr), nullptr);  // one at most
    // Read back from the document because the fixture keeps only the view in a member.
    sDEObject* page = DEGetAttributeElement(document, DE_ID_ACTIVE_PAGE, 0);
    for (auto [name, message] : {std::pair{u"file_print_menu", DE_ID_RUN_PRINT_DIALOG},
                                 std::pair{u"file_print_preview_menu", DE_ID_RUN_PREVIEW_DIALOG},
                                 std::pair{u"file_page_setup_menu", DE_ID_RUN_PAGE_SETUP_DIALOG}}) {
        EXPECT_EQ(state(name), 0);
        // The printer interface answers 0 here and the command still reports 1, so only a negative
        // answer counts as a failure, as the -1 below shows.
        EXPECT_EQ(activate(name), 1);
        EXPECT_EQ(exportLog().printerMessage, message);
        EXPECT_EQ(exportLog().printerContext.document, document);
        EXPECT_EQ(exportLog().printerContext.page, page);
        EXPECT_EQ(exportLog().printerContext.view, view);
    }
    exportLog().printerAnswer = -1;
    EXPECT_EQ(activate(u"file_print_menu"), -1);
    // Without a document: print and preview are disabled and do nothing; the
    // page set-up runs with an empty context.
    DEProcessMessage(application, DE_ID_CLOSE_DOCUMENT, document);
    // The closed document must not be used again through the fixture's pointer.
    document = nullptr;
    exportLog().printerAnswer = 0;
    // Cleared so that the later check for 0 proves that the disabled commands sent nothing, and
    // does not see the message of the earlier print.
    exportLog().printerMessage = 0;
    EXPECT_EQ(state(u"file_print_menu"), DE_MENU_DISABLED);
    EXPECT_EQ(state(u"file_print_preview_menu"), DE_MENU_DISABLED);
    EXPECT_EQ(state(u"file_export_menu"), DE_MENU_DISABLED);
    EXPECT_EQ(state(u"file_page_setup_menu"), 0);
    EXPECT_EQ(activate(u"file_print_preview_menu"), 0);
    EXPECT_EQ(activate(u"file_export_menu"), 0);
    EXPECT_EQ(exportLog().printerMessage, 0);
    EXPECT_EQ(activate(u"file_page_setup_menu"), 1);
    EXPECT_EQ(exportLog().printerContext.document, nullptr);
}

}  // namespace

}  // namespace exportpicture_test
