// The message-box dialog class: plain message boxes, the rich-text box with
// links and the about box. One object serves one request.
#ifndef DEQT_MESSAGE_BOX_DIALOG_H
#define DEQT_MESSAGE_BOX_DIALOG_H

#include <ovxde/DEObject.h>
#include <ovxinterfaceqt/DEDialogs.h>

#include <QDialog>
#include <QTextBrowser>
#include <functional>
#include <vector>

class QPushButton;
class QTimer;

namespace deqt {

// The requested buttons in the order Yes, No, Ok, Cancel.
std::vector<unsigned> orderedButtons(unsigned buttons);
// The answer for the button that closed a box: Ok, Yes and No as they are,
// anything else (Cancel, Escape, the close box, a time-out, 0) Cancel.
unsigned answerOf(unsigned clicked);

// What shows a box: given the record and the parent, answers the button bit
// clicked, or 0 when the box was closed without one. Tests replace it; empty
// shows the Qt boxes.
using MessageBoxRunner = std::function<unsigned(const DEMessageBoxDialogInfo&, QWidget* parent)>;
void setMessageBoxRunner(MessageBoxRunner runner);

// The text area of the about box and of the rich-text box: following a link
// loads nothing and changes nothing, it only reports the link.
class AboutDialogText : public QTextBrowser {
    Q_OBJECT
public:
    explicit AboutDialogText(QWidget* parent);
    QVariant loadResource(int type, const QUrl& name) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
signals:
    void linkClicked(const QString& target);
    void clicked(int x, int y);

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The about box: the program's icon, a banner and the text; a link naming
// a string shows that string for eight seconds.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(sDEObject* object, const QString& text, QWidget* parent);
    AboutDialogText* text() const { return mText; }

public slots:
    void openURL(const QString& target);
    void setContentToBaseText();

private:
    QString mBaseText;
    sDEObject* mObject;
    QTimer* mTimer;
    AboutDialogText* mText;
};

// The rich-text message box with up to two buttons.
class HtmlMsgBoxDialog : public QDialog {
    Q_OBJECT
public:
    HtmlMsgBoxDialog(const QString& text, const std::vector<unsigned>& buttons, QWidget* parent);
    QPushButton* button(int i) const { return i == 0 ? mButton1 : mButton2; }

public slots:
    void openURL(const QString& target);
    void buttonClicked();

private:
    QPushButton* mButton1;
    QPushButton* mButton2;
    unsigned mCode1 = 0;
    unsigned mCode2 = 0;
};

int message_box_dialog_proc(sDEObject* object, int message, void* argument);
bool register_message_box_dialog();

}  // namespace deqt

#endif
