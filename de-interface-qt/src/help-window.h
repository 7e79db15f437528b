// The help window: shows the help of the active document's current tool as
// rich text beside the figure, and the pages of the user manual its links
// lead to. Refreshed only while it is visible.
#ifndef DEQT_HELP_WINDOW_H
#define DEQT_HELP_WINDOW_H

#include <ovxde/DEObject.h>

#include <QString>
#include <QTextBrowser>
#include <QWidget>

#include "SettingsToken.h"

class QGridLayout;

namespace deqt {

// The manual page a link of the help text leads to, as an absolute path, or
// an empty text. Only relative links (no scheme, no absolute path, no "..")
// to an existing ".html" page inside the manual folder are followed; the link
// is taken relative to the folder of the page shown (the manual folder while
// the tool help shows).
QString manualPageOfLink(const QString& manualFolder, const QString& pageFolder, const QString& link);

// The user manual's folder of a language below the installation root:
// root/docs/manual/<language>, or the English one when the language has none.
// A language code that is not made of letters, digits and "_" counts as
// "en_us".
QString manualFolderOf(const QString& root, const QString& language);

// The help text browser: follows only links into the manual and loads only
// the manual's pages and images and the application's bitmaps by name.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent);

    // The tool help: the manual folder and the application that holds the
    // bitmaps; then shows the text.
    void showHelp(const QString& html, const QString& manualFolder, sDEObject* application);
    // Follows a link of the text shown; false when the link is refused.
    bool followLink(const QUrl& link);
    // The page shown, or an empty text while the tool help shows.
    const QString& page() const { return page_; }

    QVariant loadResource(int type, const QUrl& name) override;

private:
    QString manualFolder_;
    QString page_;
    sDEObject* application_ = nullptr;
};

class HelpWindowUI : public QWidget {
    Q_OBJECT
public:
    HelpWindowUI(QWidget* parent, const char* name, Qt::WindowFlags flags);

    QGridLayout* HelpWindowUILayout;
    HelpBrowser* textBrowser1;

protected slots:
    virtual void languageChange();
};

class HelpWindow : public HelpWindowUI {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    bool setTarget(sDEObject* object);
    void refresh();

protected slots:
    void languageChange() override;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    sDEObject* object_ = nullptr;
};

int help_window_proc(sDEObject* object, int message, void* argument);
bool register_help_window();

}  // namespace deqt

#endif
