/*
 * Shows one modal box for a dialog record and writes the answer back into it. runMessageBox picks
 * the installed runner, the rich box or the plain box; each yields the bit of the clicked button
 * or 0, and answerOf turns that into the answer. Both Qt boxes take their buttons from
 * orderedButtons and label them through buttonText. The record's text is parsed as HTML in the
 * rich box and shown as it stands in the plain one.
 */
#include "MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

namespace {

MessageBoxRunner& runnerSlot() {
    static MessageBoxRunner runner;
    return runner;
}

QString textOf(const DEMessageBoxDialogInfo& info) {
    return info.text != nullptr ? QString::fromUtf16(reinterpret_cast<const char16_t*>(info.text)) : QString();
}

QString buttonText(unsigned button) {
    switch (button) {
        case 1: return QMessageBox::tr("OK");
        case 2: return QMessageBox::tr("&Yes");
        case 4: return QMessageBox::tr("&No");
        default: return QMessageBox::tr("Cancel");
    }
}

// Escape and the close box end a box without a button.
class EscapeFilter : public QObject {
public:
    using QObject::QObject;
    // Ends the box with -1, which runPlainBox reads as no button. Returning true keeps the event
    // from the box itself, so its own choice of an escape button does not come into play.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog == nullptr) return false;
        const bool escape = event->type() == QEvent::KeyPress &&
                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        if (escape || event->type() == QEvent::Close) {
            dialog->done(-1);
            event->accept();
            return true;
        }
        return false;
    }
};

// A text browser that loads nothing: no local file, no network resource.
class SealedBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
    // Navigation in a text browser goes through here, so the empty body leaves the page where it
    // is.
    void doSetSource(const QUrl&, QTextDocument::ResourceType) override {}
};

unsigned runRichBox(const DEMessageBoxDialogInfo& info, const QString& caption, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setModal(true);
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new SealedBrowser(&dialog);
    text->setOpenLinks(false);
    text->setOpenExternalLinks(false);
    text->setFrameShape(QFrame::NoFrame);
    text->setHtml(textOf(info));
    layout->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch();
    // Stays 0 unless a button's lambda sets it, so Escape and the close box need no filter here.
    unsigned clicked = 0;
    std::vector<unsigned> order = info.kind == 4 ? std::vector<unsigned>{1} : orderedButtons(info.buttons);
    // At most two buttons, taken from the front of the order: a request for 7 gives 2, 4, 1 and
    // keeps Yes and No.
    if (order.size() > 2) order.resize(2);
    for (unsigned b : order) {
        auto* button = new QPushButton(buttonText(b), &dialog);
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &clicked, b] {
            clicked = b;
            dialog.accept();
        });
        row->addWidget(button);
    }
    row->addStretch();
    layout->addLayout(row);
    dialog.resize(406, 253);
    dialog.exec();
    return clicked;
}

unsigned runPlainBox(const DEMessageBoxDialogInfo& info, const QString& caption, QWidget* parent) {
    QMessageBox::Icon icon = QMessageBox::Information;
    if (info.kind == 1) icon = QMessageBox::Question;
    if (info.kind == 2) icon = QMessageBox::Warning;
    if (info.kind == 3) icon = QMessageBox::Critical;
    // The parent may delete the box while exec runs its loop; the pointer then turns null and the
    // result stays 0, which becomes Cancel.
    QPointer<QMessageBox> box = new QMessageBox(icon, caption, textOf(info), QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    std::vector<unsigned> order = orderedButtons(info.buttons);
    if (order.size() > 3) order.resize(3);
    std::vector<std::pair<QAbstractButton*, unsigned>> buttons;
    for (unsigned b : order) {
        QMessageBox::ButtonRole role = b == 8 ? QMessageBox::RejectRole
                                       : b == 4 ? QMessageBox::NoRole
                                       : b == 2 ? QMessageBox::YesRole
                                                : QMessageBox::AcceptRole;
        buttons.emplace_back(box->addButton(buttonText(b), role), b);
    }
    EscapeFilter filter;
    box->installEventFilter(&filter);
    // The box is the timer's context object, so the shot is dropped when the box goes first.
    if (info.timeoutMs > 0) QTimer::singleShot(info.timeoutMs, box, [box] { box->done(-1); });
    box->exec();
    unsigned clicked = 0;
    if (box) {
        QAbstractButton* pressed = box->clickedButton();
        if (box->result() != -1)
            for (auto& [button, bit] : buttons)
                if (button == pressed) clicked = bit;
        delete box;
    }
    return clicked;
}

}  // namespace

std::vector<unsigned> orderedButtons(unsigned buttons) {
    std::vector<unsigned> order;
    // For example, 13 is 8 + 4 + 1 and gives 4, 1, 8; bits above 8 are ignored.
    for (unsigned b : {2u, 4u, 1u, 8u})
        if (buttons & b) order.push_back(b);
    return order;
}

unsigned answerOf(unsigned clicked) { return clicked == 1 || clicked == 2 || clicked == 4 ? clicked : 8; }

void setMessageBoxRunner(MessageBoxRunner runner) { runnerSlot() = std::move(runner); }

int runMessageBox(DEMessageBoxDialogInfo& info, const QString& caption, QWidget* parent) {
    unsigned clicked = 0;
    if (runnerSlot()) clicked = runnerSlot()(info, caption, parent);
    else if (info.kind == 4 || info.kind == 6) clicked = runRichBox(info, caption, parent);
    else clicked = runPlainBox(info, caption, parent);
    // Kind 4 answers 1 however it was closed, as Ok is its sole button; for the other kinds 0
    // becomes 8.
    info.answer = info.kind == 4 ? 1u : answerOf(clicked);
    return 1;
}

}  // namespace app
