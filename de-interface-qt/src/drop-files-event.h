// The event (type 0xFF02) that hands the names of dropped files, or the
// command line of a second start, to the application object.
#ifndef DEQT_DROP_FILES_EVENT_H
#define DEQT_DROP_FILES_EVENT_H

#include <QEvent>
#include <QStringList>

namespace deqt {

class DropFilesEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(0xFF02);

    explicit DropFilesEvent(const QStringList& items) : QEvent(kType), mItems(items) {}

    // One item per name; a name holding ";" stays one item.
    const QStringList& items() const { return mItems; }
    // The text form: "pipo;" and the names joined by ";".
    QString text() const { return QStringLiteral("pipo;") + mItems.join(QLatin1Char(';')); }

private:
    QStringList mItems;
};

}  // namespace deqt

#endif
