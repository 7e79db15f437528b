// The markup conversions of the text kit: expressions, attributes and
// elements, anchors both ways, the label and expression-line rules, object
// values with a stand-in owner, and the style sheet.
#include "text-kernel.h"

#include <QFont>

#include "TextKitTesting.h"

namespace text_kernel_test {

namespace {

using deqt::AttributeMap;
using ovxtest::FakeTextOwner;
using ovxtest::TextKitTest;

TEST(TextKernel, ExpressionMarkupTable) {
    // In the first case the letter becomes rxmvar, the caret vanishes and its digits become
    // rxmexp, and "+1" is a number with its sign. An exponent may be negative and ends at the
    // first non-digit, so "-12" stops before y. A caret with nothing after it stays visible as
    // rxmnor. Complete tags pass through, and an unfinished one is copied as it stands.
    const std::pair<QString, QString> cases[] = {
        {"x^2+1", "<rxmvar>x</rxmvar><rxmexp>2</rxmexp><rxmnum>+1</rxmnum>"},
        {"x^-12y", "<rxmvar>x</rxmvar><rxmexp>-12</rxmexp><rxmvar>y</rxmvar>"},
        {"a^", "<rxmnor>a^</rxmnor>"},
        {QString::fromUtf8("3,5°"), QString::fromUtf8("<rxmnum>3,5°</rxmnum>")},
        {"X", "<rxmnor>X</rxmnor>"},
        {"2<b>x</b>", "<rxmnum>2</rxmnum><b><rxmvar>x</rxmvar></b>"},
        {"x<b", "<rxmvar>x</rxmvar><b"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(deqt::markupExpressionText(in), out) << in.toStdString();
}

// Values may be bare or quoted, spaces around the equals sign are allowed, and an equals sign
// within quotes is part of the value. A missing name or an empty value, quoted or not, fails the
// whole text, whereas an empty text is valid and gives an empty map.
TEST(TextKernel, AttributeParsing) {
    struct Case {
        QString text;
        bool ok;
        AttributeMap expected;
    };
    const Case cases[] = {
        {"facet=", false, {}},
        {"facet=\"a b\"", true, {{"facet", "a b"}}},
        {"  index=0   facet=x  ", true, {{"facet", "x"}, {"index", "0"}}},
        {"index = 0", true, {{"index", "0"}}},
        {"facet=\"\"", false, {}},
        {"facet=\"a", false, {}},
        {"=x", false, {}},
        {"index", false, {}},
        {"", true, {}},
        {"title=\"a=b\" index=2", true, {{"index", "2"}, {"title", "a=b"}}},
    };
    for (const Case& c : cases) {
        AttributeMap map;
        EXPECT_EQ(deqt::parseTagAttributes(c.text, &map), c.ok) << c.text.toStdString();
        // The map's content is compared for accepted texts only; what a failed parse leaves in it
        // is not laid down here.
        if (c.ok) {
            EXPECT_EQ(map, c.expected) << c.text.toStdString();
        }
    }
    // A megabyte of attributes parses in one pass.
    QString big;
    while (big.size() < 1 << 20) big += QStringLiteral("a%1=v ").arg(big.size());
    AttributeMap map;
    EXPECT_TRUE(deqt::parseTagAttributes(big, &map));
    // Each name carries the length reached so far, so no two are alike. A piece has at most 11
    // characters, the letter, 7 digits and "=v ", so a megabyte holds over 95,000 of them.
    EXPECT_GT(map.size(), 50000);
    // One bad attribute at the very end still fails the whole text.
    EXPECT_FALSE(deqt::parseTagAttributes(big + QStringLiteral("tail="), &map));
}

TEST(TextKernel, ElementParsingAndBuilding) {
    AttributeMap attributes;
    QString content;
    int end = 0;
    const QString text = "ab<zkobject index=0 facet=x>c</zkobject>d";
    // The position must be that of the opening bracket, here 2, after "ab".
    ASSERT_TRUE(deqt::parseElementAt(text, 2, &attributes, &content, &end));
    EXPECT_EQ(content, "c");
    // The end is the index of the closing bracket's own last character, not the one after it: size
    // minus 1 is the "d", size minus 2 the bracket. A caller goes on at end plus 1.
    EXPECT_EQ(end, text.size() - 2);
    // The map is sorted by key, so the rebuilt element has facet before index although the source
    // had them the other way round.
    EXPECT_EQ(deqt::buildElement("zkobject", attributes, content), "<zkobject facet=x index=0>c</zkobject>");
    // No element starts at position 0, and position 99 is past the end: both are a plain false.
    // The three after them fail for a missing end tag, an unclosed start tag and an attribute
    // without a value.
    EXPECT_FALSE(deqt::parseElementAt(text, 0, &attributes, &content, &end));
    EXPECT_FALSE(deqt::parseElementAt(text, 99, &attributes, &content, &end));
    EXPECT_FALSE(deqt::parseElementAt("<zkobject index=0>", 0, &attributes, &content, &end));
    EXPECT_FALSE(deqt::parseElementAt("<zkobject index=0", 0, &attributes, &content, &end));
    EXPECT_FALSE(deqt::parseElementAt("<zkobject index=></zkobject>", 0, &attributes, &content, &end));
}

TEST(TextKernel, AnchorsNumberedInTextOrder) {
    QString text = "<zkanchor index=0>a</zkanchor> <zkanchor index=1 facet=x>b</zkanchor><zkanchor edit=1>c</zkanchor>";
    // The counter is passed in and out, so a caller sets it to 0 for a new text and can share it
    // between several conversions that number on.
    int counter = 0;
    ASSERT_TRUE(deqt::objectTagsToAnchors(text, "zkanchor", &counter));
    EXPECT_EQ(counter, 3);
    // The number goes in front of the attribute text, which is copied in its own order and not
    // sorted. The two spaces after the number are part of the result that the tests here compare.
    EXPECT_EQ(text, "<a name=\"qvid=1  index=0\">a</a> <a name=\"qvid=2  index=1 facet=x\">b</a>"
                    "<a name=\"qvid=3  edit=1\">c</a>");
    QString plain = "<zkanchor index=0>a</zkanchor>b";
    // With no counter there is nothing to number, so the tags are taken off and only their
    // contents stay.
    ASSERT_TRUE(deqt::objectTagsToAnchors(plain, "zkanchor", nullptr));
    EXPECT_EQ(plain, "ab");
    // The first anchor is complete, but the second lacks its end tag, and that alone fails the
    // conversion.
    QString open = "<zkanchor index=0>a</zkanchor><zkanchor index=1>b";
    EXPECT_FALSE(deqt::objectTagsToAnchors(open, "zkanchor", &counter));
    QString unclosed = "<zkanchor index=0";
    EXPECT_FALSE(deqt::objectTagsToAnchors(unclosed, "zkanchor", &counter));
    // The tag ends at the first closing bracket, even one within quotes. The attribute text up to
    // there is escaped because it now stands inside a quoted name, and the rest, a quote and a
    // bracket, becomes content before the "a".
    QString escaped = "<zkanchor title=\"<&>\">a</zkanchor>";
    counter = 0;
    ASSERT_TRUE(deqt::objectTagsToAnchors(escaped, "zkanchor", &counter));
    EXPECT_EQ(escaped, "<a name=\"qvid=1  title=&quot;&lt;&amp;\">\">a</a>");

    // 100,000 anchors convert in one pass.
    QString many;
    for (int i = 0; i < 100000; ++i) many += QStringLiteral("<zkanchor index=1>x</zkanchor>");
    counter = 0;
    ASSERT_TRUE(deqt::objectTagsToAnchors(many, "zkanchor", &counter));
    EXPECT_EQ(counter, 100000);
    // The last anchor has to carry number 100000, which shows that the numbering held to the end
    // of the text and not just that the total is right.
    EXPECT_TRUE(many.endsWith("<a name=\"qvid=100000  index=1\">x</a>"));
}

TEST(TextKernel, EditedAnchorsBecomeObjectElements) {
    // The running number is removed and the shown "2.5" dropped, since the element stands for a
    // value that is asked for again on display.
    EXPECT_EQ(deqt::anchorsToObjectTags("t <a name=\"qvid=1 facet=x index=0\">2.5</a> u"),
              "t <zkobject facet=x index=0></zkobject> u");
    // An anchor left open ends at the next tag, here the paragraph's end, or at the end of the
    // text in the case after it.
    EXPECT_EQ(deqt::anchorsToObjectTags("<p><a name=\"qvid=2 index=1\">v</p>"), "<p><zkobject index=1></zkobject></p>");
    EXPECT_EQ(deqt::anchorsToObjectTags("<a name=\"qvid=3 index=2\">v"), "<zkobject index=2></zkobject>");
    // An anchor whose name does not begin with a running number was not made from an object, so it
    // is left alone.
    EXPECT_EQ(deqt::anchorsToObjectTags("<a name=\"other\">v</a>"), "<a name=\"other\">v</a>");
}

TEST(TextKernel, LabelAndExpressionLineRules) {
    // Digits become indices only after a capital letter: "2A" and "AB" stay as they are, and so
    // does a digit after a Chinese character. The object element is copied whole, and the "Q2"
    // that follows it stays plain.
    const std::pair<QString, QString> labels[] = {
        {"A1B22", "A<rxmind>1</rxmind>B<rxmind>22</rxmind>"},
        {"P12", "P<rxmind>12</rxmind>"},
        {"AB", "AB"},
        {"2A", "2A"},
        {"a<b", "a&lt;b"},
        {"P1 <zkobject index=0 facet=x></zkobject> Q2", "P<rxmind>1</rxmind> <zkobject index=0 facet=x></zkobject> Q2"},
        {QString::fromUtf16(u"\u03b1\u25CF\u4e2d1"), QString::fromUtf16(u"\u03b1\u25CF\u4e2d1")},
    };
    for (const auto& [in, out] : labels) EXPECT_EQ(deqt::labelTextToMarkup(in), out) << in.toStdString();
    // The expression line has its own rule: an underscore starts the index. Spaces become
    // non-breaking, and the less-than sign is escaped.
    EXPECT_EQ(deqt::expressionLineMarkup("x_max < 2"), "x<rxmind>max</rxmind>&nbsp;&lt;&nbsp;2");
}

// Converts between positions in the typed text and in the shown text, where each underscore that
// starts a subscript is missing. The last argument tells which one the position counts in: false
// for typed, true for shown.
TEST(TextKernel, SubscriptEscapesConvertCaretPositions) {
    const QString text = "x_max";
    // Typed position 5 in "x_max" has one underscore before it, so it is 4 in "xmax". The next
    // line goes back: shown 4 plus one is typed 5.
    EXPECT_EQ(5 - deqt::countSubscriptEscapes(text, 5, false), 4);
    EXPECT_EQ(4 + deqt::countSubscriptEscapes(text, 4, true), 5);
    EXPECT_EQ(deqt::countSubscriptEscapes(text, 1, false), 0);
    EXPECT_EQ(deqt::countSubscriptEscapes("a_b+c_d", 7, false), 2);
    // The shown form is "ab+cd", so its end at 5 lies after both underscores, and 5 plus 2 gives
    // the typed end, 7.
    EXPECT_EQ(deqt::countSubscriptEscapes("a_b+c_d", 5, true), 2);
}

TEST(TextKernel, StyleSheetScalesOnlyOnChange) {
    // Fonts in Qt need a running application object, so it is made before the sheet and the font.
    QApplication* app = ovxtest::qtApplication();
    ASSERT_NE(app, nullptr);
    deqt::OVXStyleSheet sheet;
    QFont font("serif", 12);
    // The result says whether the sheet changed. The same scale and font a second time gives
    // false, so a caller can keep its layout; a new point size or a new scale gives true again.
    EXPECT_TRUE(sheet.scaleFonts(2.0, font));
    EXPECT_FALSE(sheet.scaleFonts(2.0, font));
    // Margins grow with the scale: 36 and 24 pixels at 2.0 correspond to 18 and 12 at 1.0. For h2
    // at 1.5, the 24 and 18 below correspond to 16 and 12.
    EXPECT_TRUE(sheet.css().contains("h1 { margin-top: 36px; margin-bottom: 24px"));
    EXPECT_TRUE(sheet.css().contains("a { text-decoration: none }"));
    EXPECT_GT(sheet.listIndent(), 0);
    font.setPointSize(14);
    EXPECT_TRUE(sheet.scaleFonts(2.0, font));
    EXPECT_TRUE(sheet.scaleFonts(1.5, font));
    EXPECT_TRUE(sheet.css().contains("h2 { margin-top: 24px; margin-bottom: 18px"));
}

TEST_F(TextKitTest, DisplayConversionAsksTheOwner) {
    setFacet(0, u"x", u"2.50");
    int counter = 0;
    // The element is replaced by the owner's answer, and its precision and approx attributes
    // travel with the request. Without wrap mode the value gets no anchor, so the counter stays at
    // 0.
    QString shown = deqt::toDisplayMarkup(owner, "x = <zkobject index=0 facet=x precision=2 approx=0></zkobject>!",
                                          &counter, false);
    EXPECT_EQ(shown, "x = 2.50!");
    EXPECT_EQ(counter, 0);
    ASSERT_EQ(FakeTextOwner::get().requests.size(), 1u);
    EXPECT_EQ(FakeTextOwner::get().requests[0].precision, 2);
    EXPECT_FALSE(FakeTextOwner::get().requests[0].approx);

    // Without an answer the element shows its own content; without an end
    // tag the conversion fails.
    EXPECT_EQ(deqt::toDisplayMarkup(owner, "<zkobject index=7>old</zkobject>", &counter, false), "old");
    // A null string is the sign of failure, distinct from an empty result. In the next line the
    // index is no number, so the element shows its empty content and the conversion still
    // succeeds.
    EXPECT_TRUE(deqt::toDisplayMarkup(owner, "a <zkobject index=0 facet=x>", &counter, false).isNull());
    EXPECT_TRUE(deqt::toDisplayMarkup(owner, "a <zkobject index=x></zkobject>", &counter, false) == "a ");

    // Anchors inside an object text are numbered; expressions are marked up.
    setFacet(1, u"parents", u"<zkanchor index=0 facet=parent>A</zkanchor>, <zkanchor index=1 facet=parent>B</zkanchor>");
    // Reset by hand, because the conversion counts on from whatever value it is given.
    counter = 0;
    shown = deqt::toDisplayMarkup(owner, "<zkobject index=1 facet=parents></zkobject> <rxmex>x^2</rxmex>", &counter,
                                  false);
    // Anchors that come from the owner's text are numbered even without wrap mode.
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(shown, "<a name=\"qvid=1  index=0 facet=parent\">A</a>, <a name=\"qvid=2  index=1 facet=parent\">B</a> "
                     "<rxmvar>x</rxmvar><rxmexp>2</rxmexp>");
}

TEST_F(TextKitTest, WrapModeRoundTrip) {
    setFacet(0, u"x", u"1.5");
    int counter = 0;
    // In wrap mode the value is enclosed in a numbered anchor whose name carries the element's
    // attributes, so an edited text can be turned back into elements.
    const QString shown = deqt::toDisplayMarkup(owner, "t <zkobject index=0 facet=x></zkobject>", &counter, true);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(shown, "t <a name=\"qvid=1  facet=x index=0\">1.5</a>");
    // Only the number itself is taken out, so both spaces after it stay. The parse below shows
    // that they do no harm: the attributes equal those of the first element.
    EXPECT_EQ(deqt::anchorsToObjectTags(shown), "t <zkobject  facet=x index=0></zkobject>");
    AttributeMap attributes;
    QString content;
    int end = 0;
    const QString back = deqt::anchorsToObjectTags(shown);
    ASSERT_TRUE(deqt::parseElementAt(back, 2, &attributes, &content, &end));
    EXPECT_EQ(attributes, (AttributeMap{{"facet", "x"}, {"index", "0"}}));
}

TEST_F(TextKitTest, SelfQuotingFacetStopsAtDepthLimit) {
    // The answer contains its own question, so without a limit the expansion would never end.
    setFacet(0, u"x", u"(<zkobject index=0 facet=x>end</zkobject>)");
    int counter = 0;
    const QString shown = deqt::toDisplayMarkup(owner, "<zkobject index=0 facet=x></zkobject>", &counter, false);
    QString expected = "end";
    // One pair of brackets for each answer that was put in. The element left at the last level is
    // not asked for any more and shows its own "end".
    for (int i = 0; i < deqt::kMaxObjectDepth; ++i) expected = "(" + expected + ")";
    EXPECT_EQ(shown, expected);
}

// A text quoting itself sixteen times would expand 16^8 times within the depth
// limit: the conversion stops expanding at its budget, and the elements left
// show their own content.
TEST_F(TextKitTest, TextsQuotingEachOtherManyTimesStopAtTheBudget) {
    // With sixteen elements of 40 characters between the brackets, one answer is 642 characters
    // long.
    std::u16string facet = u"[";
    for (int i = 0; i < 16; ++i) facet += u"<zkobject index=0 facet=x>end</zkobject>";
    facet += u"]";
    setFacet(0, u"x", facet);
    for (const bool wrap : {false, true}) {
        // Cleared for each pass, so that the number of requests below is that of one conversion.
        FakeTextOwner::get().requests.clear();
        int counter = 0;
        const QString shown = deqt::toDisplayMarkup(owner, "<zkobject index=0 facet=x></zkobject>", &counter, wrap);
        // Reaching the budget is no failure; a null string is kept for malformed markup.
        ASSERT_FALSE(shown.isNull());
        const auto asked = FakeTextOwner::get().requests.size();
        // Two levels take only 1 + 16 = 17 requests, so more than 256 shows that the budget stops
        // a deep expansion and not an ordinary one.
        EXPECT_GT(asked, 256u);
        EXPECT_LE(asked, static_cast<size_t>(deqt::kMaxObjectExpansions));
        // The limit is not exact, since text already taken in may pass it. The check allows eight
        // answers more, 8 times 642 or 5,136 characters.
        EXPECT_LE(shown.size(), deqt::kMaxExpandedLength + static_cast<qsizetype>(facet.size()) * 8);
        // Three brackets in a row mean three answers nested at their starts. In wrap mode this
        // also shows that no anchor tag stands between the levels.
        EXPECT_TRUE(shown.contains("[[[")) << wrap;
        EXPECT_TRUE(shown.contains("end")) << wrap;
    }
}

TEST_F(TextKitTest, FacetTextIsStoredThroughTheOwner) {
    EXPECT_TRUE(deqt::setTextFacetFromAttributes(owner, {{"index", "3"}, {"facet", "expr"}}, "x+1"));
    ASSERT_EQ(FakeTextOwner::get().stored.size(), 1u);
    // The index attribute reaches the owner as a number and the content as UTF-16 text.
    EXPECT_EQ(FakeTextOwner::get().stored[0].first.first, 3);
    EXPECT_EQ(FakeTextOwner::get().stored[0].second, u"x+1");
    // An index that is not a number, here with no facet either, makes the call answer false.
    EXPECT_FALSE(deqt::setTextFacetFromAttributes(owner, {{"index", "a"}}, "x"));
}

}  // namespace

}  // namespace text_kernel_test
