// The online document instance: one engine document shown inside a host
// widget of a web page (the plug-in's widget or the control), with the Qt
// shell's rendering area and tool bar placed directly in that widget. It is
// the online edition's own implementation of the engine class
// document_window.
#ifndef OVX_ONLINE_TAV_DOC_INSTANCE_H
#define OVX_ONLINE_TAV_DOC_INSTANCE_H

#include <ovxde/DEObject.h>

#include <QObject>
#include <QString>
#include <QtPlugin>
#include <cstdint>
#include <memory>
#include <vector>

class QWidget;

// The interface of a widget that embeds one online document. A hosting
// widget also answers the meta-object cast "Orvel3Host" with this part
// (Q_INTERFACES(Orvel3Host)).
class Orvel3Host {
public:
    // Asks the host to fetch a URL into this embedding; the plug-in asks the
    // browser and answers true, the control answers false.
    virtual bool getURL(const char* url) = 0;
    // The parent of the document's rendering area and tool bar.
    virtual QWidget* widget() = 0;
    // Nothing calls it; hosts ignore it.
    virtual void notifyHost(std::intptr_t a, std::intptr_t b) = 0;

protected:
    Orvel3Host() = default;
    Orvel3Host(const Orvel3Host&) = default;
    Orvel3Host& operator=(const Orvel3Host&) = default;
    ~Orvel3Host() = default;
};

#define Orvel3Host_iid "Orvel3Host"
Q_DECLARE_INTERFACE(Orvel3Host, Orvel3Host_iid)

namespace deqt {
class DocumentRenderingArea;
class DocumentToolBar;
}  // namespace deqt

class Orvel3Document : public QObject {
    Q_OBJECT
public:
    explicit Orvel3Document(sDEObject* window);
    ~Orvel3Document() override;
    Orvel3Document(const Orvel3Document&) = delete;
    Orvel3Document& operator=(const Orvel3Document&) = delete;

    sDEObject* document() const;
    sDEObject* windowObject() const;
    Orvel3Host* host() const;
    deqt::DocumentRenderingArea* renderingArea() const;
    deqt::DocumentToolBar* toolbar() const;

    // Places the tool bar and the rendering area in the host widget and
    // fits the document's first page alone into the area.
    void updateLayout();
    // "orvelml": the XML text; "orvelmlz": the compressed form; any other
    // key: a null string.
    QString getValue(const QString& key);
    // Always false: the hosts handle the keys they accept.
    bool setValue(const QString& key, const QString& value);
    // The document becomes the application's active one; the area takes the focus.
    void activate();
    // The messages of the engine class document_window.
    int processMessage(int message, void* argument);

protected slots:
    void toolActivated(void* tool);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Data;
    int createWidgets(Orvel3Host* host);
    int popupContextMenu(void* argument);
    int setWindowToolbar(sDEObject* bar);
    std::unique_ptr<Data> mData;
};

// The class procedure of document_window in the online edition.
int online_document_window_proc(sDEObject* object, int message, void* argument);
// Registers window (a plain class on object) and document_window.
bool register_online_document_window();

namespace app {

// Page order by number; a page whose information cannot be read counts as 0.
bool pageNumberLess(sDEObject* first, sDEObject* second);
// A document's pages in that order (pages of one number as they come).
std::vector<sDEObject*> pagesInNumberOrder(sDEObject* document);

}  // namespace app

#endif
