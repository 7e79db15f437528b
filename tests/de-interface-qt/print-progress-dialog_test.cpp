// The print progress dialogs: page text, suspending and cancelling.
#include "print-progress-dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "QtShellTesting.h"
#include "translator.h"

namespace print_progress_dialog_test {

namespace {

using ovxtest::QtShellTest;

TEST_F(QtShellTest, ProgressShowsThePageOfTheTotal) {
    addString(application, u"print_page_status_string", u"Page ${0} of ${1}");
    addString(application, u"copy_bitmap_dialog_title_string", u"Copying");
    deqt::installTranslator(application);
    deqt::PrintProgressDialog dialog(nullptr);
    dialog.setPage(2, 5);
    EXPECT_EQ(dialog.textLabeltPageStatus->text(), QStringLiteral("Page 2 of 5"));
    dialog.setProgress(3, 12);
    EXPECT_EQ(dialog.progressBar->value(), 3);
    EXPECT_EQ(dialog.progressBar->maximum(), 12);
    EXPECT_TRUE(dialog.buttonSuspend->isEnabled());
    EXPECT_FALSE(dialog.buttonResume->isEnabled());
    deqt::BitmapProgressDialog bitmap(nullptr);
    EXPECT_EQ(bitmap.windowTitle(), QStringLiteral("Copying"));
    EXPECT_TRUE(bitmap.textLabeltPageStatus->text().isEmpty());
    deqt::removeTranslator(application);
}

TEST_F(QtShellTest, CancellingWhileSuspendedEndsTheWaitThenHides) {
    deqt::PrintProgressDialog dialog(nullptr);
    dialog.show();
    bool stateWhileSuspended = false;
    QTimer::singleShot(100, &dialog, [&] {
        stateWhileSuspended =
            dialog.isSuspended() && dialog.buttonResume->isEnabled() && !dialog.buttonSuspend->isEnabled();
        dialog.buttonCancel->click();
    });
    dialog.buttonSuspend->click();  // waits here until the cancel
    EXPECT_TRUE(stateWhileSuspended);
    EXPECT_FALSE(dialog.isSuspended());
    EXPECT_TRUE(dialog.isHidden());
}

}  // namespace

}  // namespace print_progress_dialog_test
