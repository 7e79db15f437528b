// The font dialog class: what an accepted font writes into the caller's
// record, a cancelled or missing record, and the dialog over its window.
#include "font-dialog.h"

#include <ovxinterfaceqt/DEDialogs.h>

#include <QFontDialog>
#include <QTimer>

#include "QtShellTesting.h"
#include "QtUtils.h"

namespace font_dialog_test {

namespace {

// Each test gets an application window and opens font dialogs on it through run. The modal message
// blocks until its dialog closes, so a timer inside the dialog's own event loop plays the user.
class FontDialogTest : public ovxtest::QtShellTest {
protected:
    void SetUp() override {
        QtShellTest::SetUp();
        mainWindow = DECreateObject(DE_ID_APPLICATION_WINDOW, application, application);
        ASSERT_NE(mainWindow, nullptr);
    }
    // Runs the class on the record; act gets Qt's dialog once it shows.
    int run(DEFontDialogInfo* info, std::function<void(QFontDialog*)> act) {
        sDEObject* dialog = DECreateObject(DE_ID_FONT_DIALOG, nullptr, mainWindow);
        EXPECT_NE(dialog, nullptr);
        // The timer must run before the modal message is sent, because that call returns only
        // after the dialog has closed.
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            auto* shown = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            // Early ticks may come before the dialog is up, so the timer keeps asking every 20 ms
            // until a QFontDialog is the active modal widget.
            if (shown == nullptr) return;
            timer->stop();
            // Deletion waits for the event loop, because this lambda belongs to a connection of
            // the timer and is still running.
            timer->deleteLater();
            act(shown);
        });
        // An empty act means no dialog is expected; one that opened anyway would have nobody to
        // close it and would block the test.
        if (act) timer->start();
        else delete timer;
        const int answer = DEProcessMessage(dialog, DE_ID_RUN_MODAL_DIALOG, info);
        DEDestroyObject(dialog);
        return answer;
    }
    sDEObject* mainWindow = nullptr;
};

TEST_F(FontDialogTest, TheChosenFontIsWrittenIntoTheCallersRecord) {
    struct Case {
        QString family;
        bool bold;
        bool italic;
        bool underline;
        bool strikeOut;
        int capacity;
        QString stored;
        unsigned style;
    };
    const QString longName(40, QLatin1Char('F'));
    const Case cases[] = {
        {QStringLiteral("Serif"), false, false, false, false, 64, QStringLiteral("Serif"), 0u},  // regular clears bold
        {QStringLiteral("Sans"), true, true, true, true, 64, QStringLiteral("Sans"), 1u | 2u | 4u | 8u},
        {longName, false, true, false, false, 11, longName.left(10), 2u},  // capacity - 1 characters
    };
    for (const Case& c : cases) {
        // The buffer is filled with x up to its capacity, so the later comparison fails unless a
        // terminator is written right after the family name.
        std::u16string family(static_cast<size_t>(c.capacity), u'x');
        deqt::FontDialogInfo info{DEFontInfo{family.data(), 9, DE_FONT_BOLD}, c.capacity};
        QFont font(c.family, 14);
        font.setBold(c.bold);
        font.setItalic(c.italic);
        font.setUnderline(c.underline);
        font.setStrikeOut(c.strikeOut);
        deqt::storeChosenFont(&info, font);
        EXPECT_EQ(QString::fromUtf16(info.font.family), c.stored) << c.family.toStdString();
        EXPECT_EQ(info.font.pointSize, 14);
        EXPECT_EQ(info.font.style, c.style) << c.family.toStdString();
    }
}

TEST_F(FontDialogTest, TheDialogAnswersWhatTheUserDid) {
    EXPECT_EQ(run(nullptr, {}), 0) << "no record: as cancelled";

    std::u16string family = u"DejaVu Sans";
    family.resize(1024);
    DEFontDialogInfo info{DEFontInfo{family.data(), 11, DE_FONT_BOLD}, 1024};
    // This copies the record but not the text: both family pointers name the same buffer, so the
    // pointer and the characters are checked separately below.
    const DEFontDialogInfo before = info;
    EXPECT_EQ(run(&info, [](QFontDialog* dialog) { dialog->reject(); }), 0);
    EXPECT_EQ(info.font.family, before.font.family);
    EXPECT_EQ(QString::fromUtf16(info.font.family), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(info.font.pointSize, 11);
    EXPECT_EQ(info.font.style, DE_FONT_BOLD);

    EXPECT_EQ(run(&info, [](QFontDialog* dialog) {
                  QFont regular(QStringLiteral("DejaVu Sans"), 16);
                  regular.setBold(false);
                  dialog->setCurrentFont(regular);
                  dialog->accept();
              }),
              1);
    EXPECT_EQ(info.font.family, family.data()) << "the family is copied into the caller's buffer";
    EXPECT_TRUE(QString::fromUtf16(info.font.family).startsWith(QStringLiteral("DejaVu")));
    EXPECT_EQ(info.font.pointSize, 16);
    // The record went in bold, so a clear bit shows that the style is replaced and not merely
    // added to.
    EXPECT_EQ(info.font.style & DE_FONT_BOLD, 0u);
}

}  // namespace

}  // namespace font_dialog_test
