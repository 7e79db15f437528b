// Files a user may hand the program by mistake, written into a temporary
// folder removed with the object: any bytes, noise and a huge sparse file.
#ifndef OVX_TESTS_BADFILES_H
#define OVX_TESTS_BADFILES_H

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace apptest {

class BadFiles {
public:
    // The path of a file of the folder, written or not.
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    QString folder() const { return dir_.path(); }
    QString write(const char* name, const QByteArray& bytes) const {
        const QString file = path(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
        out.write(bytes);
        return file;
    }
    // A file far larger than any document (600 MB), sparse: nothing but
    // its first bytes is written.
    QString huge(const char* name) const {
        const QString file = write(name, "<document>");
        EXPECT_TRUE(QFile(file).resize(qint64(600) << 20));
        return file;
    }
    // Bytes that are neither text nor a document, the same on each run.
    static QByteArray noise(int size) {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
        return bytes;
    }

private:
    QTemporaryDir dir_;
};

}  // namespace apptest

#endif  // OVX_TESTS_BADFILES_H
