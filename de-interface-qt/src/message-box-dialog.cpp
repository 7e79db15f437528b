// The message-box dialog class, its rich-text box and the about box.
#include "message-box-dialog.h"

#include <ovxinterfaceqt/DEWindows.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "DialogSupport.h"
#include "ModuleIds.h"
#include "QtUtils.h"

namespace deqt {

namespace {

// Runs the engine's message-box dialog: a message to the class reaches dialogProc, which works
// with makeDialog and runModal through kDialogClass. runModal picks a substitute runner if one is
// set, else the about, rich-text or plain box by the kind asked for, and writes the button chosen
// into the info as the answer. Buttons are bits throughout, 0 meaning that none was pressed. Both
// HTML dialogs show their text in AboutDialogText, which reports link clicks instead of following
// them. The class has to be registered first, since that also fetches the base procedure.
const DEWChar* const kSource = u"message-box-dialog";

// Set by register_message_box_dialog and handed on by message_box_dialog_proc.
DEMessageProc baseProc = nullptr;

// The data part's object.
struct MessageBoxDialog {
    MessageBoxDialog(sDEObject* o, QWidget* p) : object(o), parent(p) {}
    virtual ~MessageBoxDialog() = default;
    sDEObject* object;
    QWidget* parent;
};

// Qt returns the key itself when no translation is installed, so the key would then appear on
// screen.
QString keyText(const char* context, const char* key) { return QCoreApplication::translate(context, key); }

// Any value other than OK, Yes and No is labelled Cancel.
QString buttonText(unsigned button) {
    switch (button) {
        case DE_MB_OK: return keyText("deqt::HtmlMsgBoxDialog", "ok_button_string");
        case DE_MB_YES: return keyText("deqt::HtmlMsgBoxDialog", "yes_button_string");
        case DE_MB_NO: return keyText("deqt::HtmlMsgBoxDialog", "no_button_string");
        default: return keyText("deqt::HtmlMsgBoxDialog", "cancel_button_string");
    }
}

// The message takes a non-const pointer, hence the cast. The string is a local, so the pointer
// holds only for the length of the call.
int openUrl(const QString& target) {
    const std::u16string t = target.toStdU16String();
    return DEProcessClassMessage(DE_ID_APPLICATION_WINDOW, DE_ID_OPEN_URL_IN_DEFAULT_BROWSER, const_cast<char16_t*>(t.c_str()));
}

// Escape and the close box end a box without a button.
class EscapeFilter : public QObject {
public:
    using QObject::QObject;
    // Ends the dialog with -1, a result no button gives, and returns true so that QDialog's own
    // handling of the key or the close does not run as well.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog == nullptr) return false;
        const bool escape = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        if (escape || event->type() == QEvent::Close) {
            dialog->done(-1);
            event->accept();
            return true;
        }
        return false;
    }
};

constexpr Qt::WindowFlags kBoxFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Returns the bit of the button pressed, or 0 after Escape, the close box or the timeout. A kind
// other than question, warning or critical gets the information icon.
unsigned runPlainBox(const DEMessageBoxDialogInfo& info, const QString& text, QWidget* parent) {
    QMessageBox::Icon icon = QMessageBox::Information;
    if (info.kind == DE_MB_QUESTION) icon = QMessageBox::Question;
    if (info.kind == DE_MB_WARNING) icon = QMessageBox::Warning;
    if (info.kind == DE_MB_CRITICAL) icon = QMessageBox::Critical;
    // exec runs an event loop in which the parent, and the box with it, may be destroyed; the
    // QPointer then turns null and the result is left at 0.
    QPointer<QMessageBox> box =
        new QMessageBox(icon, keyText("QMessageBox", "application_name"), text, QMessageBox::NoButton, parent, kBoxFlags);
    // Markup in the text is shown as characters, not interpreted.
    box->setTextFormat(Qt::PlainText);
    box->setCursor(Qt::ArrowCursor);
    std::vector<unsigned> order = orderedButtons(info.buttons);
    // At most three buttons are shown. If all four bits are set, the order Yes, No, OK, Cancel
    // loses Cancel.
    if (order.size() > 3) order.resize(3);
    std::vector<std::pair<QAbstractButton*, unsigned>> buttons;
    for (unsigned b : order) {
        QMessageBox::ButtonRole role = b == DE_MB_CANCEL ? QMessageBox::RejectRole
                                       : b == DE_MB_NO   ? QMessageBox::NoRole
                                       : b == DE_MB_YES  ? QMessageBox::YesRole
                                                         : QMessageBox::AcceptRole;
        // Each button is kept with its bit, because the box tells which button object was clicked,
        // not which bit it stands for.
        buttons.emplace_back(box->addButton(buttonText(b), role), b);
    }
    EscapeFilter filter;
    box->installEventFilter(&filter);
    // The box is the timer's context, so the call is dropped if the box is deleted before the time
    // is up.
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
    // Gives pending events, such as repaints of what the box covered, up to 10 ms before the
    // caller goes on.
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return clicked;
}

// The dialog's result is the button's bit itself; -1 from the filter and 0 both become 0.
unsigned runRichBox(const DEMessageBoxDialogInfo& info, const QString& text, QWidget* parent) {
    HtmlMsgBoxDialog dialog(text, orderedButtons(info.buttons), parent);
    EscapeFilter filter;
    dialog.installEventFilter(&filter);
    const int result = dialog.exec();
    return result > 0 ? static_cast<unsigned>(result) : 0;
}

unsigned runAboutBox(sDEObject* object, const QString& text, QWidget* parent) {
    AboutDialog dialog(object, text, parent);
    dialog.setFocus();
    dialog.exec();
    return DE_MB_OK;
}

// A runner that is set replaces the boxes of every kind. A null text is shown as an empty one. An
// about box answers OK however it was closed; for the others Escape gives -1, then 0 here, and
// answerOf makes that DE_MB_CANCEL.
int runModal(MessageBoxDialog* box, DEMessageBoxDialogInfo* info) {
    const QString text = info->text != nullptr ? QString::fromUtf16(reinterpret_cast<const char16_t*>(info->text)) : QString();
    unsigned clicked = 0;
    if (runnerSlot<MessageBoxRunner>()) clicked = runnerSlot<MessageBoxRunner>()(*info, box->parent);
    else if (info->kind == DE_MB_ABOUT) clicked = runAboutBox(box->object, text, box->parent);
    else if (info->kind == DE_MB_RICH_TEXT) clicked = runRichBox(*info, text, box->parent);
    else clicked = runPlainBox(*info, text, box->parent);
    info->answer = info->kind == DE_MB_ABOUT ? DE_MB_OK : answerOf(clicked);
    return 1;
}

// A box opens over the modal widget on screen, when there is one.
MessageBoxDialog* makeDialog(sDEObject* object, QWidget* parent) {
    if (QWidget* modal = QApplication::activeModalWidget()) parent = modal->window();
    return new MessageBoxDialog{object, parent};
}

const DialogClass<MessageBoxDialog, DEMessageBoxDialogInfo> kDialogClass{kSource, DE_ID_MESSAGE_BOX_DIALOG,
                                                                         &makeDialog, &runModal};

}  // namespace

// The order is fixed, whatever the bits' values: Cancel and Yes together give Yes, Cancel. Other
// bits are ignored, and no known bit gives an empty list.
std::vector<unsigned> orderedButtons(unsigned buttons) {
    std::vector<unsigned> order;
    for (unsigned b : {DE_MB_YES, DE_MB_NO, DE_MB_OK, DE_MB_CANCEL})
        if (buttons & b) order.push_back(b);
    return order;
}

// Turns 0, for a box closed without a button, into Cancel, so the caller gets one of the four
// answers.
unsigned answerOf(unsigned clicked) {
    return clicked == DE_MB_OK || clicked == DE_MB_YES || clicked == DE_MB_NO ? clicked : DE_MB_CANCEL;
}

void setMessageBoxRunner(MessageBoxRunner runner) { runnerSlot<MessageBoxRunner>() = std::move(runner); }

// With link opening off, a click on an anchor leaves the text in place and arrives as linkClicked.
// The scroll bars are off too, so the widget depends on its size hints to show the whole text.
// Taking the parent's font and window colour makes it look like a label.
AboutDialogText::AboutDialogText(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDocumentMargin(0);
    if (parent) setFont(parent->font());
    QPalette p = palette();
    if (parent) p.setColor(QPalette::Base, parent->palette().color(QPalette::Window));
    setPalette(p);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { emit linkClicked(url.toString()); });
}

// Nothing is ever loaded: no local file, no network resource.
QVariant AboutDialogText::loadResource(int, const QUrl&) { return QVariant(); }

// Left empty so that setting a source does not replace the text; setHtml is how the dialogs fill
// it.
void AboutDialogText::doSetSource(const QUrl&, QTextDocument::ResourceType) {}

void AboutDialogText::mouseReleaseEvent(QMouseEvent* event) {
    // The click is told before the link it may follow: the click that shows
    // a link's text (and starts listening to clicks) must not take it away.
    emit clicked(event->position().toPoint().x(), event->position().toPoint().y());
    QTextBrowser::mouseReleaseEvent(event);
}

QSize AboutDialogText::sizeHint() const { return minimumSizeHint(); }

// Measures a copy, so the layout on screen is not disturbed. The width is the ideal width found at
// text width 0, but at least 200; the height is that of the text laid out 32767 wide, where
// ordinary lines do not wrap, plus 20. An ideal width of 150 and a height of 60 give 200 by 80.
QSize AboutDialogText::minimumSizeHint() const {
    QTextDocument copy;
    copy.setDefaultFont(font());
    copy.setDocumentMargin(0);
    copy.setHtml(toHtml());
    copy.setTextWidth(0);
    const int width = static_cast<int>(copy.idealWidth());
    copy.setTextWidth(32767);
    const int height = static_cast<int>(copy.size().height()) + 20;
    return QSize(std::max(width, 200), height);
}

AboutDialog::AboutDialog(sDEObject* object, const QString& text, QWidget* parent)
    : QDialog(parent, kBoxFlags), mBaseText(text), mObject(object) {
    setObjectName(QStringLiteral("AboutDialogUI"));
    setModal(true);
    setSizeGripEnabled(false);
    setWindowTitle(keyText("AboutDialogUI", "about_dialog_title_string"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The dialog keeps to its layout's size hint, so the user cannot resize it and it follows the
    // text when that changes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("pixmapLabel2"));
    banner->setScaledContents(true);
    banner->setPixmap(pixmapFromBitmapObject(namedMember(object, QStringLiteral("about_banner_bitmap"))));
    layout->addWidget(banner);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame3"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(11, 11, 11, 11);
    frameLayout->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* iconColumn = new QVBoxLayout;
    auto* icon = new QLabel(frame);
    icon->setObjectName(QStringLiteral("pixmapLabel1"));
    icon->setMinimumSize(10, 10);
    icon->setPixmap(pixmapFromBitmapObject(namedMember(object, QStringLiteral("app_icon48_bitmap"))));
    iconColumn->addWidget(icon);
    iconColumn->addStretch();
    row->addLayout(iconColumn);
    mText = new AboutDialogText(frame);
    mText->setObjectName(QStringLiteral("textLabel1"));
    // Keyboard focus stays off the text, so that Enter reaches the default button.
    mText->setFocusPolicy(Qt::NoFocus);
    row->addWidget(mText);
    frameLayout->addLayout(row);
    auto* line = new QFrame(frame);
    line->setObjectName(QStringLiteral("line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    frameLayout->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(keyText("AboutDialogUI", "ok_button_string"), frame);
    ok->setObjectName(QStringLiteral("buttonOk"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    frameLayout->addLayout(buttons);
    layout->addWidget(frame);
    mTimer = new QTimer(this);
    mTimer->setSingleShot(true);
    // Needs both mText and mTimer, which is why it comes after they are made.
    setContentToBaseText();
    connect(mText, &AboutDialogText::linkClicked, this, &AboutDialog::openURL);
    connect(mTimer, &QTimer::timeout, this, &AboutDialog::setContentToBaseText);
    setCursor(Qt::ArrowCursor);
}

// Called by the timer or by a click, whichever comes first; disconnecting the click and stopping
// the timer cancels the other.
void AboutDialog::setContentToBaseText() {
    mText->setHtml(mBaseText);
    disconnect(mText, &AboutDialogText::clicked, this, &AboutDialog::setContentToBaseText);
    mTimer->stop();
}

void AboutDialog::openURL(const QString& target) {
    QString shown;
    const std::u16string key = target.toStdU16String();
    // The target may name a string of the dialog's object rather than an address. The index is
    // tested first, so a target that is no known name is not looked up as a member.
    if (!target.isEmpty() && DEGetStringIndex(key.c_str(), 0) > 0 && appendNamedString(mObject, target, shown)) {
        mText->setHtml(shown);
        // The named text stays for 8 seconds unless a click ends it sooner.
        mTimer->start(8000);
        // The click that led here has already been told, so the next one restores the text. The
        // unique connection keeps a repeated call from adding a second one.
        connect(mText, &AboutDialogText::clicked, this, &AboutDialog::setContentToBaseText, Qt::UniqueConnection);
    }
    openUrl(target);
}

// Uses the first two buttons of the list: Yes, No, Cancel shows Yes and No. With an empty list
// both are hidden, and the box ends by Escape or the close box through the filter runRichBox
// installs.
HtmlMsgBoxDialog::HtmlMsgBoxDialog(const QString& text, const std::vector<unsigned>& buttons, QWidget* parent)
    : QDialog(parent, kBoxFlags) {
    setObjectName(QStringLiteral("HtmlMsgBoxDialogUI"));
    setModal(true);
    setSizeGripEnabled(false);
    setWindowTitle(keyText("deqt::HtmlMsgBoxDialog", "application_name"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);
    auto* textBox = new AboutDialogText(this);
    textBox->setObjectName(QStringLiteral("textBox"));
    textBox->setHtml(text);
    layout->addWidget(textBox);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addStretch();
    mButton1 = new QPushButton(this);
    mButton1->setObjectName(QStringLiteral("button1"));
    mButton1->setDefault(true);
    mButton2 = new QPushButton(this);
    mButton2->setObjectName(QStringLiteral("button2"));
    mButton2->setAutoDefault(true);
    row->addWidget(mButton1);
    row->addWidget(mButton2);
    row->addStretch();
    layout->addLayout(row);
    mCode1 = buttons.size() > 0 ? buttons[0] : 0;
    mCode2 = buttons.size() > 1 ? buttons[1] : 0;
    // Code 0 marks a button not in use, which is hidden and keeps no text.
    for (auto [button, code] : {std::pair{mButton1, mCode1}, std::pair{mButton2, mCode2}}) {
        button->setVisible(code != 0);
        if (code != 0) button->setText(buttonText(code));
        connect(button, &QPushButton::clicked, this, &HtmlMsgBoxDialog::buttonClicked);
    }
    mButton1->setFocus();
    connect(textBox, &AboutDialogText::linkClicked, this, &HtmlMsgBoxDialog::openURL);
    resize(406, 253);
    // Grows each dimension separately where the content needs more: a minimum of 500 by 100 gives
    // 500 by 253.
    resize(size().expandedTo(minimumSizeHint()));
    setCursor(Qt::ArrowCursor);
}

void HtmlMsgBoxDialog::openURL(const QString& target) { openUrl(target); }

// Relies on sender(), so it has to run as a slot of one of the two buttons; the button's code
// becomes the result of exec.
void HtmlMsgBoxDialog::buttonClicked() {
    const QObject* from = sender();
    done(from == mButton1 ? static_cast<int>(mCode1) : from == mButton2 ? static_cast<int>(mCode2) : 0);
}

int message_box_dialog_proc(sDEObject* object, int message, void* argument) {
    return dialogProc(kDialogClass, baseProc, object, message, argument);
}

// The base procedure is fetched before the class is registered, because message_box_dialog_proc
// passes it on from the first message. Without it nothing is registered and false is returned.
bool register_message_box_dialog() {
    baseProc = DEGetClassMessageProc(DE_ID_WINDOW);
    if (DEQT_FAILS(kSource, baseProc != 0)) return false;
    return DERegisterClass(DE_ID_MESSAGE_BOX_DIALOG, DE_ID_WINDOW, sizeof(DialogRep<MessageBoxDialog>), message_box_dialog_proc) > 0;
}

}  // namespace deqt
