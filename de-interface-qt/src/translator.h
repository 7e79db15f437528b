// The translator: Qt's own texts and the module's tr() keys in the language
// of the loaded string tables.
#ifndef DEQT_TRANSLATOR_H
#define DEQT_TRANSLATOR_H

#include <ovxde/DEObject.h>

#include <QHash>
#include <QString>
#include <QTranslator>

namespace deqt {

class OVXTranslator : public QTranslator {
    Q_OBJECT
public:
    OVXTranslator(sDEObject* object, QObject* parent);

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

    // Inserts the rows of Qt's texts whose keys have a text in the language.
    void loadRows();

    static QString nameFor(sDEObject* object);

private:
    sDEObject* mObject;
    QHash<QString, QString> mRows;  // "context\nsource" to text
};

// Installs the object's translator, preceded by Qt's own catalogue in the
// language the settings choose when Qt's translations have one.
void installTranslator(sDEObject* object);
// Removes and deletes both again; nothing when none is installed.
void removeTranslator(sDEObject* object);

}  // namespace deqt

#endif
