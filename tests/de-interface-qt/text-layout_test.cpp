// The text layout on a Qt text document and the render devices.
#include "text-layout.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTemporaryDir>
#include <QTextImageFormat>

#include "TextKitTesting.h"

namespace text_layout_test {

namespace {

using ovxtest::TextKitTest;

TEST_F(TextKitTest, BitmapRowsBottomUpWithTint) {
    // Made without a background colour, which gives opaque white, as the reading without a tint at
    // the end of this test shows.
    deqt::Bitmap device(2, 2, nullptr);
    QPainter* painter = device.beginPaint();
    ASSERT_NE(painter, nullptr);
    painter->setPen(Qt::black);
    painter->drawPoint(0, 0);
    // The painter belongs to the device and is handed back here, before the pixels are read.
    device.endPaint();
    int width = 0, height = 0;
    const unsigned char* pixels = nullptr;
    const unsigned char tint[4] = {255, 0, 0, 255};
    ASSERT_TRUE(device.getBitmap(&width, &height, &pixels, tint));
    ASSERT_EQ(width, 2);
    ASSERT_EQ(height, 2);
    // The image's top row is the buffer's second row.
    const std::vector<unsigned char> expected = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 0, 0, 0};
    // With a tint, the colour bytes are the tint's everywhere, and only alpha tells drawn from
    // undrawn. The point drawn at the top left appears as the third pixel, which is the first one
    // of the second row.
    EXPECT_EQ(std::vector<unsigned char>(pixels, pixels + 16), expected);

    const unsigned char faint[4] = {0, 0, 255, 128};
    ASSERT_TRUE(device.getBitmap(&width, &height, &pixels, faint));
    // Byte 8 + 3 is the alpha of the drawn pixel. A tint alpha of 128 lowers it to 63, while
    // undrawn pixels stay at 0.
    EXPECT_EQ(pixels[8 + 3], 63);
    EXPECT_EQ(pixels[3], 0);

    // Without a tint the image's own colours are returned: opaque black for the point and opaque
    // white around it.
    ASSERT_TRUE(device.getBitmap(&width, &height, &pixels, nullptr));
    EXPECT_EQ(std::vector<unsigned char>(pixels + 8, pixels + 12), (std::vector<unsigned char>{0, 0, 0, 255}));
    EXPECT_EQ(std::vector<unsigned char>(pixels, pixels + 4), (std::vector<unsigned char>{255, 255, 255, 255}));
}

TEST_F(TextKitTest, TransparentBackgroundKeepsOnlyDrawnPixels) {
    // A background with alpha 0. The undrawn pixel must come back with exactly these four bytes
    // and the drawn one as opaque black, so the alpha is that of the image and no tint is needed.
    const unsigned char background[4] = {10, 20, 30, 0};
    // One row only, so the bottom-up order plays no part in the expected bytes.
    deqt::Bitmap device(2, 1, background);
    QPainter* painter = device.beginPaint();
    ASSERT_NE(painter, nullptr);
    painter->setPen(Qt::black);
    painter->drawPoint(1, 0);
    device.endPaint();
    int width = 0, height = 0;
    const unsigned char* pixels = nullptr;
    ASSERT_TRUE(device.getBitmap(&width, &height, &pixels, nullptr));
    EXPECT_EQ(std::vector<unsigned char>(pixels, pixels + 8),
              (std::vector<unsigned char>{10, 20, 30, 0, 0, 0, 0, 255}));
}

TEST_F(TextKitTest, EmptyBitmapAndPainterDevicesGiveNoPixels) {
    // With no width there is nothing to paint on: beginPaint gives null, so callers must check the
    // painter before they use it.
    deqt::Bitmap empty(0, 5, nullptr);
    EXPECT_EQ(empty.beginPaint(), nullptr);
    int width = 7, height = 7;
    // Starts out as a made-up address that is never read, so the later comparison with null proves
    // that a refused getBitmap resets it.
    const unsigned char* pixels = reinterpret_cast<const unsigned char*>(1);
    EXPECT_FALSE(empty.getBitmap(&width, &height, &pixels, nullptr));
    QImage image(4, 4, QImage::Format_ARGB32);
    QPainter painter(&image);
    // The device draws with the caller's painter, which beginPaint returns unchanged. Deleting the
    // device leaves that painter to the caller.
    std::unique_ptr<deqt::RenderDevice> device(deqt::createPainterDevice(&painter));
    EXPECT_TRUE(deqt::isLiveDevice(device.get()));
    EXPECT_EQ(device->beginPaint(), &painter);
    width = height = 7;
    EXPECT_FALSE(device->getBitmap(&width, &height, &pixels, nullptr));
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(pixels, nullptr);
    // Only the address is kept. It is compared after the device is gone and never dereferenced.
    const void* gone = device.get();
    device.reset();
    EXPECT_FALSE(deqt::isLiveDevice(gone));
}

TEST_F(TextKitTest, ScreenLayoutOncePerWidthPrinterEveryTime) {
    deqt::TextLayout layout(owner);
    layout.setText("a few words of text to lay out");
    QImage image(200, 100, QImage::Format_ARGB32);
    QPainter screen(&image);
    layout.layoutToWidth(&screen, 120);
    layout.layoutToWidth(&screen, 120);
    // The second call had the same width, so the first layout was used again. Another width, 90,
    // makes it two.
    EXPECT_EQ(layout.layoutCount(), 1);
    layout.layoutToWidth(&screen, 90);
    EXPECT_EQ(layout.layoutCount(), 2);
    screen.end();

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    QPainter printer(&pdf);
    layout.layoutToWidth(&printer, 300);
    layout.layoutToWidth(&printer, 300);
    // On the printer both calls lay out although the width is the same, so the count goes from 2
    // to 4.
    EXPECT_EQ(layout.layoutCount(), 4);
    // A printer layout leaves no cached width, so a later screen call of the same width cannot
    // take the printer's line breaks for its own.
    EXPECT_EQ(layout.cachedWidth(), -1);
    // The corners 0, 0 and -1, -1 make a QRect of width and height 0. Painting has to cope with
    // such an empty area.
    layout.paint(&printer, 0, 0, QRect(QPoint(0, 0), QPoint(-1, -1)), false);
    printer.end();
}

TEST_F(TextKitTest, AutoWidthStaysWithinEightyCharacters) {
    deqt::TextLayout layout(owner);
    QString text;
    // Two hundred times five characters make a paragraph of 1,000, far over the limit of 80, so
    // the width has to be chosen and lines broken.
    for (int i = 0; i < 200; ++i) text += "word ";
    layout.setText(text);
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    // The limit is measured in widths of the letter x in the painter's font, so the test holds for
    // whatever font is found.
    const int x = QFontMetrics(painter.font()).horizontalAdvance(QLatin1Char('x'));
    layout.layoutAutoWidth(&painter);
    EXPECT_LE(layout.usedWidth(), 80 * x);
    EXPECT_GT(layout.height(), 0);
    // A long paragraph ends up at most about twice as wide as high.
    EXPECT_LE(layout.usedWidth(), 2 * layout.height() + 80 * x / 10);

    layout.setText("short");
    layout.layoutAutoWidth(&painter);
    EXPECT_LE(layout.usedWidth(), 80 * x);
    // An empty text is given width 0, not some least width.
    layout.setText("");
    layout.layoutAutoWidth(&painter);
    EXPECT_EQ(layout.usedWidth(), 0);
}

TEST_F(TextKitTest, HitTestsAndAnchors) {
    deqt::TextLayout layout(owner);
    // The first line reads "ab val cd": the anchor's text takes positions 3 to 5 and the line ends
    // at 9. The second line is longer on purpose, so that the used width reaches beyond the first.
    layout.setText("ab <a name=\"qvid=1 index=0 facet=x edit=3\">val</a> cd<br>a much longer second line here");
    QImage image(400, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    layout.layoutToWidth(&painter, 400);
    int paragraph = -1, index = -1;
    ASSERT_TRUE(layout.hitTest(1, 2, true, &paragraph, &index));
    EXPECT_EQ(paragraph, 0);
    EXPECT_EQ(index, 0);
    // Right of the short first line: nothing when strict, its end otherwise.
    const int y = 3;
    // The used width is that of the longer line, so just inside it at the height of the first line
    // there is only empty space.
    EXPECT_FALSE(layout.hitTest(layout.usedWidth() - 2, y, true, &paragraph, &index));
    ASSERT_TRUE(layout.hitTest(layout.usedWidth() - 2, y, false, &paragraph, &index));
    EXPECT_EQ(index, 9);
    EXPECT_FALSE(layout.hitTest(-1, y, true, &paragraph, &index));
    EXPECT_FALSE(layout.hitTest(1, layout.height() + 5, true, &paragraph, &index));

    // Position 4 is the "a" of "val". Outside an anchor, or in a paragraph that does not exist,
    // the name is a null string.
    EXPECT_EQ(layout.anchorNameAt(0, 4), "qvid=1 index=0 facet=x edit=3");
    EXPECT_TRUE(layout.anchorNameAt(0, 0).isNull());
    EXPECT_TRUE(layout.anchorNameAt(5, 0).isNull());
    int start = -1, edit = -1;
    paragraph = -1;
    // Finds the anchor by its running number. The start, 3, is its place in the paragraph, and
    // edit is read from the attribute of that name; an unknown number gives an empty text and an
    // edit of 0.
    EXPECT_EQ(layout.anchorText(1, &paragraph, &start, &edit), "val");
    EXPECT_EQ(paragraph, 0);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(edit, 3);
    EXPECT_EQ(layout.anchorText(2, &paragraph, &start, &edit), "");
    EXPECT_EQ(edit, 0);
    // Here the full name is the key. A name that no anchor has gives -1, -1, which cannot be
    // mistaken for a real place such as 0, 0.
    QPoint at = layout.anchorPosition("qvid=1 index=0 facet=x edit=3");
    EXPECT_GT(at.x(), 0);
    EXPECT_EQ(at.y(), 0);
    EXPECT_EQ(layout.anchorPosition("qvid=9"), QPoint(-1, -1));

    // The first argument is the anchor's running number, so 4 in the next line finds nothing and
    // answers 0.
    EXPECT_EQ(layout.modifyAnchorStyle(1, 7, 1), 1);
    EXPECT_EQ(layout.modifyAnchorStyle(4, 0, 1), 0);
    EXPECT_EQ(layout.modifyAnchorStyle(1, 0, 1), 1);
    QTextCursor cursor(layout.document());
    // A cursor's character format is that of the character before it, so position 5 reads the "a"
    // of "val". It is still bold after the call with style 0.
    cursor.setPosition(5);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    // Position 1 reads the "a" of "ab", which lies outside the anchor and must keep its weight.
    cursor.setPosition(1);
    EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);

    QRect caret = layout.caretRect(3);
    // The right edge of a QRect is left plus width minus 1, so equal edges mean a caret one pixel
    // wide.
    EXPECT_EQ(caret.left(), caret.right());
    EXPECT_GT(caret.height(), 0);
    // A position beyond the text gives the edges -1 and -1, so a caller can tell that there is no
    // caret to draw.
    caret = layout.caretRect(999);
    EXPECT_EQ(caret.right(), -1);
    EXPECT_EQ(caret.bottom(), -1);
}

TEST_F(TextKitTest, FormulaElementsBecomeQtFormats) {
    deqt::TextLayout layout(owner);
    layout.setText("<rxmvar>x</rxmvar><rxmexp>2</rxmexp>A<rxmind>1</rxmind><rxmli>line</rxmli>");
    // The formula elements leave only their text, and rxmli starts a paragraph of its own, hence
    // the line break before "line".
    EXPECT_EQ(layout.plainText(), QString("x2A1\nline"));
    QTextCursor cursor(layout.document());
    // As the format read is that of the character before the cursor, positions 1, 2 and 4 stand
    // for the x, the exponent 2 and the index 1.
    cursor.setPosition(1);
    EXPECT_TRUE(cursor.charFormat().fontItalic());
    cursor.setPosition(2);
    EXPECT_EQ(cursor.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
    cursor.setPosition(4);
    EXPECT_EQ(cursor.charFormat().verticalAlignment(), QTextCharFormat::AlignSubScript);
    QTextBlock line = layout.document()->findBlockByNumber(1);
    // A left margin with a negative first-line indent makes a hanging indent: the first line
    // starts further left and wrapped lines align behind it.
    EXPECT_GT(line.blockFormat().leftMargin(), 0);
    EXPECT_LT(line.blockFormat().textIndent(), 0);
}

// Every fragment with its text and its whole character format, and every
// block format: two documents that agree here show and pick the same.
QString fragmentsAndFormats(const QTextDocument& document) {
    // Everything goes into one string, so a failed comparison shows the first difference in
    // readable form.
    QString out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        out += QString("\n{%1}").arg(QVariant(block.blockFormat()).toString());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            out += "[" + fragment.text() + "]";
            // The properties come sorted by key, so equal formats give equal strings however they
            // were put together.
            const auto properties = fragment.charFormat().properties();
            for (auto p = properties.begin(); p != properties.end(); ++p)
                out += QString::number(p.key()) + "=" + p.value().toString() + p.value().toStringList().join('|') + ";";
        }
    }
    return out;
}

TEST_F(TextKitTest, AnchorNamesReadInOnePassMatchTheLinkedCopy) {
    // The default sheet is the one without any scaling, shared by all the documents compared here.
    const QString css = deqt::OVXStyleSheet().css();
    const QString history = deqt::displayMarkupToHtml(
        "<rxmli><nobr><rxmnor>&#x25CF; </rxmnor><s><a name=\"qvid=1  index=-1 facet=desc\"><i>point3<rxmind>1</rxmind>"
        "</i></a></s></nobr></rxmli><rxmli><rxmnor>&#x25CF; </rxmnor><a name=\"qvid=2 index=-2 facet=desc\">B</a> "
        "on <a name=\"qvid=3 index=4 facet=parents\">line <b>1</b> and <rxmvar>x</rxmvar></a>&lt;&amp;</rxmli>",
        15);
    // Besides a realistic history text, these cover one name used twice, an escaped name, an
    // anchor in an anchor, a tooltip, an empty name, a link and a text without anchors.
    const QString markups[] = {
        history,
        "ab <a name=\"qvid=1 index=0 facet=x edit=3\">val</a> cd<br>second",
        "<a name=\"qvid=1\">one</a><a name=\"qvid=2\">two</a><a name=\"qvid=1\">one again</a>",
        "<a name=\"x &amp; y\">outer <a name=\"inner\">in</a> tail</a> <span title=\"own tip\">tip</span>",
        "<a name=\"\">empty name</a> and <a href=\"link\">a link</a>",
        "no anchors at all",
    };
    // Matches only anchors with a name, so the link keeps its tag when the names are stripped.
    static const QRegularExpression named("<a name=\"[^\"]*\">");
    for (const QString& html : markups) {
        deqt::TextDocument linked(nullptr);
        // Qt applies the default style sheet while it reads HTML, so it must be set before
        // setHtml. A later change would not reach the text already there.
        linked.setDefaultStyleSheet(css);
        QString unnamed = html;
        // The replacement changes the copy in place; the original html is needed in the next line,
        // where the names are put on the runs.
        linked.setHtml(unnamed.replace(named, "<a>"));
        deqt::markAnchorRuns(&linked, html, css);
        deqt::TextDocument once(nullptr);
        once.setDefaultStyleSheet(css);
        // Reads the same HTML with its names in one go, and has to end up with the same fragments
        // and formats as the two-step way above.
        deqt::setHtmlWithAnchorRuns(&once, html);
        EXPECT_EQ(fragmentsAndFormats(once).toStdString(), fragmentsAndFormats(linked).toStdString()) << html.toStdString();
    }
}

// A text that reads the same without the style sheet is read without it;
// any other keeps the sheet. Both give the formats of a reading under the
// sheet, at the sheet's first scale and at another.
TEST_F(TextKitTest, TextsReadWithoutTheStyleSheetMatchTheSheetsFormats) {
    struct Case {
        QString markup;
        // The expected answer of readsWithoutStyleSheet. The formats must agree for both values.
        bool withoutSheet;
    };
    const Case cases[] = {
        {"<rxmli><rxmnor>&#x25CF; </rxmnor><a name=\"qvid=1 index=-1 facet=desc\">point3<rxmind>1</rxmind></a>"
         "</rxmli><rxmli><nobr><rxmnor>&#x25CF; </rxmnor><a name=\"qvid=2 index=-2 facet=desc\"><i>B</i></a> on "
         "<a name=\"qvid=3 index=4 facet=parents\">line <b>1</b> and <rxmvar>x</rxmvar></a>&lt;&amp;</nobr></rxmli>",
         true},
        // Struck out around the anchor: the anchor rule takes the stroke off.
        {"<rxmli><rxmnor>&#x25CF; </rxmnor><s><a name=\"qvid=1 index=-1 facet=desc\">A</a> tail</s></rxmli>", true},
        {"<u>under <a name=\"qvid=1\">named</a></u> <span style=\"text-decoration:overline\"><a "
         "name=\"qvid=2\">o</a></span><br>two",
         true},
        {"<a name=\"\">empty name</a> plain text", true},
        {"no anchors at all", true},
        {"", true},
        // Decorated inside the anchor, links, nested anchors, margins of the sheet.
        {"<rxmli><a name=\"qvid=1\"><s>struck</s> in</a></rxmli>", false},
        {"<a name=\"qvid=1\"><span style=\"text-decoration:underline\">u</span></a>", false},
        {"<a name=\"qvid=1\"><U>u</U></a>", false},
        {"<a name=\"x &amp; y\">outer <a name=\"inner\">in</a> tail</a>", false},
        {"<a href=\"link\">a link</a>", false},
        {"<a>bare</a>", false},
        {"<p>para</p><rxmli>line</rxmli>", false},
        {"<H1>head</H1>", false},
        {"<ul><li>one</li></ul>", false},
        {"<blockquote>q</blockquote>", false},
    };
    // At 2.0 the margins and the list indent differ from those at 1.0, so a fixed value taken from
    // one scale would show up at the other.
    for (double scale : {1.0, 2.0}) {
        deqt::OVXStyleSheet sheet;
        sheet.scaleFonts(scale, QFont("serif", 12));
        const QString css = sheet.css();
        // The conversion, the question and the reading must all get this same indent, and it has
        // to come from the sheet that gave the css.
        const int indent = sheet.listIndent();
        for (const Case& c : cases) {
            const QString html = deqt::displayMarkupToHtml(c.markup, indent);
            // The question is put to the converted HTML and not to the markup, because the rxmli
            // and rxmnor elements have been replaced by then.
            EXPECT_EQ(deqt::readsWithoutStyleSheet(html, indent), c.withoutSheet) << html.toStdString();
            deqt::TextDocument styled(nullptr);
            styled.setDefaultStyleSheet(css);
            // The reference: a reading with the sheet set in any case. The one below decides for
            // itself whether to use it.
            deqt::setHtmlWithAnchorRuns(&styled, html);
            deqt::TextDocument read(nullptr);
            deqt::readDisplayHtml(&read, html, css, indent);
            EXPECT_EQ(fragmentsAndFormats(read).toStdString(), fragmentsAndFormats(styled).toStdString())
                << scale << " " << html.toStdString();
        }
    }
    // A text that needs the sheet after one that did not gets it back.
    deqt::TextDocument document(nullptr);
    const QString css = deqt::OVXStyleSheet().css();
    deqt::readDisplayHtml(&document, "plain", css, 15);
    // The document is left without a sheet after a text that needs none. Reusing it for the
    // paragraph text must therefore set the sheet anew.
    EXPECT_TRUE(document.defaultStyleSheet().isEmpty());
    deqt::readDisplayHtml(&document, "<p>para</p>", css, 15);
    EXPECT_EQ(document.defaultStyleSheet(), css);
}

TEST_F(TextKitTest, SetFontTwiceKeepsTheLayout) {
    deqt::TextLayout layout(owner);
    layout.setText("<a name=\"qvid=1 index=0\">v</a>");
    QFont font("serif", 11);
    layout.setFont(font, 1.0);
    // The style is put on the document only and is not part of the text, so the italics serve as a
    // mark: they last as long as the document is not built again.
    ASSERT_EQ(layout.modifyAnchorStyle(1, 1, 1), 1);
    // The same font and scale must change nothing. If this built the document again, styles set on
    // anchors would be lost on each redraw that sets its font first.
    layout.setFont(font, 1.0);
    QTextCursor cursor(layout.document());
    cursor.setPosition(1);
    EXPECT_TRUE(cursor.charFormat().fontItalic());
    // A new scale does build the document from its text again, which drops the italics.
    layout.setFont(font, 2.0);
    cursor = QTextCursor(layout.document());
    cursor.setPosition(1);
    EXPECT_FALSE(cursor.charFormat().fontItalic());
}

TEST_F(TextKitTest, ImagesLoadOnlyFromPlainNames) {
    // The only picture known by name. Its size of 3 by 2 identifies it when it is loaded below.
    addBitmap(application, u"dot", 3, 2, 255, 0, 0);
    // Only a plain name is accepted. A slash, a backslash or a scheme is refused, even in front of
    // the existing "dot", so a text cannot reach files or the network.
    for (const char* source : {"/etc/passwd", "../dot", "file:dot", "http://example.org/dot.png", "a/dot", "a\\dot",
                               "qrc:/x"}) {
        EXPECT_FALSE(deqt::loadTextResource(owner, QTextDocument::ImageResource, QUrl(source)).isValid()) << source;
    }
    QVariant image = deqt::loadTextResource(owner, QTextDocument::ImageResource, QUrl("dot"));
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.value<QImage>().size(), QSize(3, 2));
    // Only images are served: the name that has just worked is refused when it is asked for as a
    // style sheet.
    EXPECT_FALSE(deqt::loadTextResource(owner, QTextDocument::StyleSheetResource, QUrl("dot")).isValid());

    deqt::TextLayout layout(owner);
    layout.setText("<img src=\"/etc/passwd\"><img src=\"dot\">");
    QImage out(50, 50, QImage::Format_ARGB32);
    QPainter painter(&out);
    layout.layoutToWidth(&painter, 50);
    // Drawing has to get through with one picture refused and one loaded. The check after it shows
    // that the document's own loading follows the same rule.
    layout.paint(&painter, 0, 0, QRect(0, 0, 50, 50), false);
    EXPECT_FALSE(layout.document()->resource(QTextDocument::ImageResource, QUrl("/etc/passwd")).isValid());
}

// A name no bitmap has is read as a picture of the application's data folder,
// never of the program's own folder or of the working directory.
TEST_F(TextKitTest, ImageFilesComeFromTheApplicationFolder) {
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("etc")));
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    // Pictures are looked for in the "etc" folder under the application folder, with ".png" added
    // to the name.
    ASSERT_TRUE(picture.save(folder.path() + QStringLiteral("/etc/picture.png")));
    const QString working = QDir::currentPath();
    // Makes the file reachable by the relative path "etc/picture.png", so that a lookup in the
    // working directory would find it and the next check would fail.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    // Without an application folder nothing is read, not even "etc/picture.png"
    // of the working directory.
    EXPECT_FALSE(deqt::loadTextResource(owner, QTextDocument::ImageResource, QUrl("picture")).isValid());
    const std::u16string dir = folder.path().toStdU16String();
    // From here on the application names its data folder, without a closing separator. The path is
    // captured by value, so the answer does not depend on the local variable.
    ovxtest::StandIns::get().applicationAnswers[DE_ID_GET_APPLICATION_DIR] = [dir](sDEObject*, void* argument) {
        auto* out = static_cast<sDEOutStream*>(argument);
        out->write(out->user, dir.c_str(), static_cast<int>(dir.size()));
        return 1;
    };
    const QVariant image = deqt::loadTextResource(owner, QTextDocument::ImageResource, QUrl("picture"));
    // Restored before the assertion below, because a failing ASSERT leaves the test at once, and
    // later tests would then run in a folder that is deleted with this one.
    QDir::setCurrent(working);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.value<QImage>().size(), QSize(4, 3));
    // With a folder known but no such file in it, the result is an invalid variant as well.
    EXPECT_FALSE(deqt::loadTextResource(owner, QTextDocument::ImageResource, QUrl("missing")).isValid());
}

}  // namespace

}  // namespace text_layout_test
