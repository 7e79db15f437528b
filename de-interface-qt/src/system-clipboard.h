// The engine class system_clipboard: the engine clipboard's member that
// exchanges data with the system clipboard, or reads one drop (local mode).
#ifndef DEQT_SYSTEM_CLIPBOARD_H
#define DEQT_SYSTEM_CLIPBOARD_H

#include <ovxde/DEObject.h>

#include <QObject>

class QMimeData;
class QWidget;

namespace deqt {

// The MIME types of the engine's clipboard formats.
extern const char* const kMimeRichText;     // "application/x-qrichtext"
extern const char* const kMimeLayout;       // "orvel3d/layout"
extern const char* const kMimeDocument;     // "application/orvel3d"
extern const char* const kMimeInterObject;  // "orvel3d/interobj"

class SystemClipboard : public QObject {
    Q_OBJECT
public:
    SystemClipboard(sDEObject* object, const QMimeData* local);
    ~SystemClipboard() override;

    int processMessage(int message, void* argument);

public slots:
    void dataChanged();

private:
    const QMimeData* source() const;
    int getData(void* argument);
    int hasData(void* argument);
    int setData(void* argument);

    QMimeData* mPending = nullptr;  // collected since the last flush
    sDEObject* mObject;
    const QMimeData* mLocal;  // the drop read in local mode; not owned
    bool mOwnChange = false;
};

int system_clipboard_proc(sDEObject* object, int message, void* argument);
bool register_system_clipboard();

// A system_clipboard object without owner reading the given drop; null for
// null. The caller destroys it with DEDestroyObject.
sDEObject* createLocalClipboard(const QMimeData* source);
// The MIME data of one clipboard datum, or null.
QMimeData* mimeSourceForClipboardData(int format, const char* data);
// The MIME data of every format the object answers, or null when none.
QMimeData* dragObjectFromClipboardData(QWidget* widget, sDEObject* object);

}  // namespace deqt

#endif
