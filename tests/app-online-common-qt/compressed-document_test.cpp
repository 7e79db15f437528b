// The compressed document form: Base64 of a 4-byte big-endian length and a
// zlib stream. Decoding gives back every byte, the terminating NUL too, and
// refuses malformed texts, lengths of 0 or above 64 MiB, streams that inflate
// to another length than declared, and texts too long to be such a form.
#include <gtest/gtest.h>
#include <ovxde/DEConsole.h>

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <zlib.h>

#include "OnlineTesting.h"

namespace compressed_document_test {

namespace {

// A header declaring the length, then the zlib stream of the bytes.
QByteArray packed(quint32 declared, const QByteArray& bytes) {
    QByteArray out(4, '\0');
    qToBigEndian(declared, out.data());
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    QByteArray stream(static_cast<qsizetype>(size), '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
                       static_cast<uLong>(bytes.size())),
              Z_OK);
    stream.resize(static_cast<qsizetype>(size));
    return out + stream;
}

QString base64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

class CompressedDocument : public ::testing::Test {
protected:
    void SetUp() override { DESetConsole(&console.console); }
    void TearDown() override { DESetConsole(nullptr); }
    bool warned() const {
        return console.has(DEWarning, u"Compressed document refused: larger than 64 MiB.");
    }
    ovxtest::RecordingConsole console;
};

TEST_F(CompressedDocument, EncodingAndDecodingKeepEveryByteAndTheNul) {
    const QByteArray text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document>\xC3\xA9</document>");
    const QString encoded = app::encodeCompressedDocument(text);
    const QByteArray raw = QByteArray::fromBase64(encoded.toLatin1());
    EXPECT_EQ(qFromBigEndian<quint32>(raw.constData()), static_cast<quint32>(text.size() + 1));
    EXPECT_EQ(raw.mid(4), qCompress(QByteArray(text.constData(), text.size() + 1)).mid(4));
    EXPECT_EQ(app::decodeCompressedDocument(encoded), text + QByteArray(1, '\0'));
    // Characters outside the alphabet are skipped (line breaks of a page).
    QString broken = encoded;
    for (qsizetype at = 10; at < broken.size(); at += 12) broken.insert(at, QLatin1Char('\n'));
    EXPECT_EQ(app::decodeCompressedDocument(broken), text + QByteArray(1, '\0'));
    // A NUL inside the bytes is kept too.
    const QByteArray inner("a\0b", 3);
    EXPECT_EQ(app::decodeCompressedDocument(base64(packed(3, inner))), inner);
    EXPECT_TRUE(console.messages.empty());
}

TEST_F(CompressedDocument, MalformedOrMislabelledFormsAreRefused) {
    const QByteArray small("<document/>");
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"empty", QString()},
        {"no Base64 at all", QStringLiteral("!!!! ....")},
        {"shorter than a header", base64("abc")},
        {"a header alone", base64(QByteArray("\0\0\0\x05", 4))},
        {"declared 0", base64(packed(0, small))},
        {"declared shorter", base64(packed(static_cast<quint32>(small.size() - 1), small))},
        {"declared longer", base64(packed(static_cast<quint32>(small.size() + 1), small))},
        {"not a zlib stream", base64(QByteArray("\0\0\0\x05hello", 9))},
        {"a cut stream", base64(packed(static_cast<quint32>(small.size()), small).chopped(3))},
    };
    for (const auto& c : cases) EXPECT_TRUE(app::decodeCompressedDocument(c.text).isNull()) << c.name;
    EXPECT_FALSE(warned());
}

TEST_F(CompressedDocument, OversizeFormsAreRefusedWithAWarning) {
    // A declared length above 64 MiB.
    EXPECT_TRUE(app::decodeCompressedDocument(base64(packed(65u << 20, "<document/>"))).isNull());
    EXPECT_TRUE(warned());
    // A header declaring 1 KiB over a stream that would inflate to 100 MiB
    // stops at the declared length.
    console.messages.clear();
    const QByteArray bomb = packed(1024, QByteArray(100 << 20, ' '));
    EXPECT_LT(bomb.size(), 1 << 20);
    EXPECT_TRUE(app::decodeCompressedDocument(base64(bomb)).isNull());
    EXPECT_FALSE(warned());
    // A text longer than any form of 64 MiB.
    const QString endless((96 << 20) + 1, QLatin1Char('A'));
    EXPECT_TRUE(app::decodeCompressedDocument(endless).isNull());
    EXPECT_TRUE(warned());
}

}  // namespace

}  // namespace compressed_document_test
