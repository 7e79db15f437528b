// XML writing and reading of tree representations.
#include "StringTable.h"
#include "TextCodec.h"
#include "TreeRep.h"
#include "WideText.h"
#include "Writers.h"
#include "Xml.h"
#include "XmlErrorHandler.h"

#include <ovxde/DEConsole.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEXml.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace xml_test {

namespace {

using de::TreeRepPtr;
using ovxtest::u16;
using ovxtest::u8;

// Records console messages: one string per message, pieces joined.
struct Messages {
    std::vector<int> levels;
    std::vector<std::u16string> texts;
    std::vector<std::vector<std::u16string>> pieces;
    bool open = false;
    static void marker(void* user, int code) {
        auto* self = static_cast<Messages*>(user);
        if (code == DEEnd) {
            self->open = false;
            return;
        }
        self->levels.push_back(code);
        self->texts.emplace_back();
        self->pieces.emplace_back();
        self->open = true;
    }
    static void write(void* user, const DEWChar* text, int count) {
        auto* self = static_cast<Messages*>(user);
        if (!self->open) return;
        self->texts.back().append(text, static_cast<size_t>(count));
        self->pieces.back().emplace_back(text, static_cast<size_t>(count));
    }
};

class XmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        de::clearStringTable();
        ASSERT_TRUE(de::initializeXmlLibrary());
        DEConsole c{Messages::marker, Messages::write, &messages};
        DESetConsole(&c);
        char tmpl[] = "/tmp/ovx-xml-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        folder = tmpl;
    }
    void TearDown() override {
        DESetConsole(nullptr);
        de::terminateXmlLibrary();
        de::clearStringTable();
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    static int id(const char16_t* name) { return DEGetStringIndex(name, 1); }
    static sDETreeRep* node(const char16_t* name, const char16_t* text = nullptr) {
        return DECreateTreeRep(id(name), text);
    }
    static std::u16string xml(const sDETreeRep* tree) {
        std::u16string text;
        sDEOutStream out{de::appendTextCallback, &text};
        EXPECT_EQ(DESerializeTreeRep(tree, &out), 0);
        return text;
    }
    static TreeRepPtr parse(const std::string& bytes) {
        return TreeRepPtr(DEParseTreeRepFromString(bytes.data(), static_cast<int>(bytes.size())));
    }
    // Writes a one-element tree and reads it back; the text it holds.
    std::u16string roundTrip(const std::u16string& text) {
        TreeRepPtr tree(node(u"label", text.c_str()));
        std::string path = folder + "/round.ovx";
        EXPECT_EQ(DESerializeTreeRepToLocalFile(tree.get(), u16(path).c_str()), 1);
        TreeRepPtr back(DEParseTreeRepFromLocalFile(u16(path).c_str()));
        EXPECT_TRUE(back) << u8(text);
        if (!back || back->text == nullptr) return u"<no text>";
        EXPECT_EQ(back->elementId, id(u"label"));
        return back->text;
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    Messages messages;
    std::string folder;
};

TEST_F(XmlTest, WriterLayoutIsExact) {
    TreeRepPtr doc(node(u"document"));
    de::insertTreeRepChild(doc.get(), node(u"state"));
    de::insertTreeRepChild(doc.get(), node(u"label", u"A & B"));
    EXPECT_EQ(xml(doc.get()),
              u"<document>\n    <label>A &amp; B</label>\n    <state></state>\n</document>\n");
    // Deeper levels, siblings at the top, and a parent's own text not written.
    TreeRepPtr top(node(u"a", u"ignored"));
    sDETreeRep* b = node(u"b");
    de::insertTreeRepChild(b, node(u"c", u""));
    de::insertTreeRepChild(top.get(), b);
    top->next = node(u"d", u"x");
    EXPECT_EQ(xml(top.get()), u"<a>\n    <b>\n        <c></c>\n    </b>\n</a>\n<d>x</d>\n");
    EXPECT_EQ(DESerializeTreeRep(nullptr, nullptr), -1);
}

TEST_F(XmlTest, EscapingTable) {
    struct Case { std::u16string text; std::u16string written; };
    const Case cases[] = {
        {u"\"&'<>\"", u"&quot;&amp;&apos;&lt;&gt;&quot;"},
        {u"<<<<<<<", u"<![CDATA[\n<<<<<<<\n]]>"},
        {u"caf\u00e9", u"caf&#233;"},
        {u"\U0001F600", u"&#128512;"},              // one reference per code point
        {std::u16string(1, char16_t(0xD800)) + u"x", u"&#65533;x"},   // a lone surrogate
        {u"a\x01" u"b\rc\td\ne", u"ab&#13;c\td\ne"},   // forbidden controls dropped
        {u"caf\u00e9 <<<<<<<", u"<![CDATA[\ncaf\u00e9 <<<<<<<\n]]>"},
        {u"<<<<<<< ]]> x", u"<![CDATA[\n<<<<<<< ]]]]><![CDATA[> x\n]]>"},
    };
    for (const Case& c : cases) {
        std::u16string out;
        de::appendEscapedText(out, c.text);
        EXPECT_EQ(out, c.written) << u8(c.text);
    }
}

// The tree writer escapes element texts in place, in one pass: it gives the
// escaping table's text, also where the choice of a CDATA section turns on
// the last special, at surrogates ending a text, and at long texts.
TEST_F(XmlTest, TreeTextsAreWrittenAsTheEscapingTableWritesThem) {
    const std::u16string high(1, char16_t(0xD800));
    const std::u16string low(1, char16_t(0xDC00));
    const std::u16string texts[] = {
        u"<<<<<<", u"<<<<<<<", u"a&b'c\"d<e>f", u"a&b'c\"d<e>f>", u"\r\r\r\r\r\r\r\r",
        u"x" + high, high, low + u"x", high + low, u"\U0010FFFF\uFFFE\uFFFF\uFFFD", u"\x7f\x80\u07ff\u0800",
        u"\x01\x08\x0b\x0c\x1f", std::u16string(70000, u'\u00e9'), std::u16string(40000, u'a') + u"<<<<<<<",
    };
    for (const std::u16string& text : texts) {
        TreeRepPtr tree(node(u"label", text.c_str()));
        std::u16string escaped;
        de::appendEscapedText(escaped, text);
        EXPECT_TRUE(xml(tree.get()) == u"<label>" + escaped + u"</label>\n") << u8(text.substr(0, 20));
    }
}

// Plain runs are copied in blocks: every kind of character that ends a run,
// at every place before, inside and after the first two blocks, gives the
// escaping table's text in the stream and its UTF-8 bytes in a file.
TEST_F(XmlTest, TextsAroundCopiedBlocksAreWrittenAsTheEscapingTableWritesThem) {
    const std::u16string enders[] = {
        u"&",       u"<",       u">",      u"\"",          u"'",
        u"\t",      u"\n",      u"\r",     u"\x01",        u"\x1f",
        u" ",       u"\x7f",    u"\x80",   u"\u00e9",      u"\u20ac",
        u"\uFFFE",  std::u16string(1, char16_t(0xD800)), std::u16string(1, char16_t(0xDC00)), u"\U0001F600",
    };
    TreeRepPtr doc(node(u"document"));
    std::u16string expected = u"<document>\n";
    std::vector<std::u16string> texts;
    for (size_t length = 0; length <= 18; ++length) {
        for (size_t at = 0; at <= length; ++at) {
            for (const std::u16string& ender : enders) {
                std::u16string text;
                for (size_t i = 0; i < length; ++i) text += char16_t(u'a' + i % 26);
                text.insert(at, ender);
                texts.push_back(text);
            }
        }
    }
    // Inserted in front: the last text is written first.
    for (auto text = texts.rbegin(); text != texts.rend(); ++text) {
        std::u16string escaped;
        de::appendEscapedText(escaped, *text);
        expected += u"    <label>" + escaped + u"</label>\n";
    }
    for (const std::u16string& text : texts) de::insertTreeRepChild(doc.get(), node(u"label", text.c_str()));
    expected += u"</document>\n";
    EXPECT_TRUE(xml(doc.get()) == expected);
    const std::string path = folder + "/blocks.ovx";
    ASSERT_EQ(DESerializeTreeRepToLocalFile(doc.get(), u16(path).c_str()), 1);
    EXPECT_TRUE(readFile(path) == "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + de::toUtf8(expected));
}

// A text ending just before a page that cannot be read is written whole,
// without reading past its end.
TEST_F(XmlTest, TextsEndingAtAPageEndAreReadWithinTheirPage) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    void* pages = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(::mprotect(static_cast<char*>(pages) + page, page, PROT_NONE), 0);
    auto* end = reinterpret_cast<char16_t*>(static_cast<char*>(pages) + page);
    for (size_t length = 0; length <= 20; ++length) {
        for (const char16_t* ender : {u"", u"<", u"\u00e9"}) {
            std::u16string text;
            for (size_t i = 0; i < length; ++i) text += char16_t(u'a' + i % 26);
            text += ender;
            char16_t* begin = end - text.size() - 1;
            std::copy(text.begin(), text.end(), begin);
            end[-1] = 0;
            sDETreeRep label{id(u"label"), begin, 0, DE_TREEREP_VALUE, 0, nullptr, nullptr};
            std::u16string escaped;
            de::appendEscapedText(escaped, text);
            EXPECT_TRUE(xml(&label) == u"<label>" + escaped + u"</label>\n") << length;
            const std::string path = folder + "/page.ovx";
            ASSERT_EQ(DESerializeTreeRepToLocalFile(&label, u16(path).c_str()), 1);
            EXPECT_TRUE(readFile(path) == "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<label>" +
                                              de::toUtf8(escaped) + "</label>\n")
                << length;
        }
    }
    ::munmap(pages, 2 * page);
}

TEST_F(XmlTest, TextsRoundTripThroughFiles) {
    const std::u16string texts[] = {
        u"A & B",
        u"caf\u00e9",
        u"caf\u00e9 \U0001F600 <<<<<<< ]]> done",
        u"]]>]]]>>>\"\"\"''<<<",
        u"line\r\nbreak <<<<<<<<",
        u"tab\tinside",
        u"",
    };
    for (const std::u16string& text : texts) EXPECT_EQ(roundTrip(text), text) << u8(text);
    // Characters XML cannot carry are dropped, the rest survives.
    EXPECT_EQ(roundTrip(u"a\x01" u"b\x1f" u"c"), u"abc");
    EXPECT_EQ(roundTrip(u"<<<<<<<\x02"), u"<<<<<<<");
    // Leading and trailing white space does not survive.
    EXPECT_EQ(roundTrip(u"  padded\t"), u"padded");
}

TEST_F(XmlTest, FileBytesAreUtf8WithDeclaration) {
    TreeRepPtr doc(node(u"document"));
    de::insertTreeRepChild(doc.get(), node(u"label", u"caf\u00e9"));
    de::insertTreeRepChild(doc.get(), node(u"text", u"\u00e9<<<<<<<"));
    std::string path = folder + "/doc.ovx";
    ASSERT_EQ(DESerializeTreeRepToLocalFile(doc.get(), u16(path).c_str()), 1);
    EXPECT_EQ(readFile(path),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document>\n"
              "    <text><![CDATA[\n\xc3\xa9<<<<<<<\n]]></text>\n"
              "    <label>caf&#233;</label>\n</document>\n");
}

TEST_F(XmlTest, FailedSavesKeepThePreviousFile) {
    std::string path = folder + "/keep.ovx";
    std::ofstream(path) << "previous";
    EXPECT_EQ(DESerializeTreeRepToLocalFile(nullptr, u16(path).c_str()), 0);
    EXPECT_EQ(readFile(path), "previous");
    TreeRepPtr doc(node(u"document", u"x"));
    EXPECT_EQ(DESerializeTreeRepToLocalFile(doc.get(), nullptr), 0);
    EXPECT_EQ(DESerializeTreeRepToLocalFile(doc.get(), u16(folder + "/no/such/folder.ovx").c_str()), 0);
    EXPECT_EQ(DESerializeTreeRepToLocalFile(doc.get(), u16(folder).c_str()), 0);
    // A folder that refuses new files: the temporary file cannot be made.
    if (::geteuid() != 0) {
        std::string locked = folder + "/locked";
        ASSERT_EQ(::mkdir(locked.c_str(), 0700), 0);
        std::ofstream(locked + "/doc.ovx") << "previous";
        ASSERT_EQ(::chmod(locked.c_str(), 0500), 0);
        EXPECT_EQ(DESerializeTreeRepToLocalFile(doc.get(), u16(locked + "/doc.ovx").c_str()), 0);
        EXPECT_EQ(readFile(locked + "/doc.ovx"), "previous");
        ::chmod(locked.c_str(), 0700);
    }
    EXPECT_EQ(DESerializeTreeRepToLocalFile(doc.get(), u16(path).c_str()), 1);
    EXPECT_EQ(readFile(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document>x</document>\n");
}

// Runs the step in a child process; its exit code, or -1 when it did not exit.
int inChild(const std::function<int()>& step) {
    const pid_t child = ::fork();
    if (child == 0) std::_Exit(step());
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A user without rights on the test's files: root is not refused by
// permissions, so a child of root becomes nobody first.
bool becomeOrdinaryUser() {
    return ::geteuid() != 0 || (::setresgid(65534, 65534, 65534) == 0 && ::setresuid(65534, 65534, 65534) == 0);
}

// A small file system of its own mounted on the folder, in a mount
// namespace of the calling process alone.
bool mountSmallFileSystem(const std::string& folder) {
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") == 0;
}

constexpr int kSkipped = 77;

// Every failed save names the system's reason for the step that failed and
// keeps the previous file, with no temporary file left beside it.
TEST_F(XmlTest, FailedSavesNameTheirReason) {
    TreeRepPtr doc(node(u"document", std::u16string(64 * 1024, u'x').c_str()));
    const auto save = [&](const std::string& path, int* error) {
        return DESerializeTreeRepToLocalFileChecked(doc.get(), u16(path).c_str(), error);
    };
    const auto entries = [](const std::string& dir) {
        return std::system(("test $(ls -A '" + dir + "' | wc -l) -eq 1").c_str()) == 0;
    };
    // The previous file of the folder, and the folder holding only it.
    const auto previousKept = [&](const std::string& dir) {
        return readFile(dir + "/doc.ovx") == "previous" && entries(dir);
    };
    const auto folderWithFile = [&](const std::string& name) {
        const std::string dir = folder + "/" + name;
        EXPECT_EQ(::mkdir(dir.c_str(), 0755), 0);
        std::ofstream(dir + "/doc.ovx") << "previous";
        return dir;
    };
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);

    int error = -1;
    EXPECT_EQ(save(folder + "/fine.ovx", &error), 1);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(DESerializeTreeRepToLocalFileChecked(nullptr, u16(folder + "/fine.ovx").c_str(), &error), 0);
    EXPECT_EQ(error, EINVAL);
    EXPECT_EQ(DESerializeTreeRepToLocalFileChecked(doc.get(), nullptr, &error), 0);
    EXPECT_EQ(error, EINVAL);
    EXPECT_EQ(DESerializeTreeRepToLocalFileChecked(doc.get(), nullptr, nullptr), 0);

    // A missing folder, a file taken for a folder, a folder taken for a file.
    const struct {
        std::string path;
        int error;
    } refused[] = {
        {folder + "/no/such/folder.ovx", ENOENT},
        {folder + "/fine.ovx/doc.ovx", ENOTDIR},
        {folder, EISDIR},
        {folder + "/", EISDIR},
    };
    for (const auto& c : refused) {
        error = 0;
        EXPECT_EQ(save(c.path, &error), 0) << c.path;
        EXPECT_EQ(error, c.error) << c.path << ": " << std::strerror(error);
    }

    // A read-only folder: the temporary file cannot be made.
    const std::string locked = folderWithFile("locked");
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    EXPECT_EQ(inChild([&] {
                  if (!becomeOrdinaryUser()) return kSkipped;
                  int e = 0;
                  return save(locked + "/doc.ovx", &e) == 0 ? e : 0;
              }),
              EACCES);
    EXPECT_TRUE(previousKept(locked));
    ::chmod(locked.c_str(), 0755);

    // An immutable file: it cannot be replaced.
    const std::string fixed = folderWithFile("immutable");
    if (std::system(("chattr +i '" + fixed + "/doc.ovx' 2>/dev/null").c_str()) == 0) {
        error = 0;
        EXPECT_EQ(save(fixed + "/doc.ovx", &error), 0);
        EXPECT_EQ(error, EPERM) << std::strerror(error);
        std::system(("chattr -i '" + fixed + "/doc.ovx'").c_str());
        EXPECT_TRUE(previousKept(fixed));
    } else {
        std::printf("chattr does not work here: the immutable file is not tried\n");
    }

    // A full disk: a small file system that holds the previous file but not
    // the new one.
    const std::string small = folder + "/small";
    ASSERT_EQ(::mkdir(small.c_str(), 0755), 0);
    const int full = inChild([&] {
        if (!mountSmallFileSystem(small)) return kSkipped;
        std::ofstream(small + "/doc.ovx") << "previous";
        if (readFile(small + "/doc.ovx") != "previous") return kSkipped;
        int e = 0;
        if (save(small + "/doc.ovx", &e) != 0) return 0;
        return previousKept(small) ? e : 1;
    });
    if (full == kSkipped) std::printf("no file system can be mounted here: the full disk is not tried\n");
    else EXPECT_EQ(full, ENOSPC) << std::strerror(full);
}

TEST_F(XmlTest, ReaderTrimsLowerCasesAndKeepsOrder) {
    TreeRepPtr tree = parse(
        "<?xml version=\"1.0\"?>\n<Document kind=\"ignored\">\n"
        "  <Point3>  spaced\t\n</Point3>\n"
        "  <empty/>\n"
        "  <mixed>text<child>c</child>more</mixed>\n"
        "  <!-- a comment -->\n"
        "  <two>first<!-- x -->second</two>\n"
        "  <joined>a &amp; b<![CDATA[ <c> ]]>d</joined>\n"
        "  <cdata><![CDATA[\n  raw <b> \n]]></cdata>\n"
        "</Document>\n");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->elementId, id(u"document"));
    EXPECT_EQ(tree->text, nullptr);
    EXPECT_EQ(tree->next, nullptr);
    struct Expected { const char16_t* name; const char16_t* text; };
    const Expected expected[] = {
        {u"point3", u"spaced"}, {u"empty", u""}, {u"mixed", nullptr},
        {u"two", u"first"},     {u"joined", u"a & b <c> d"}, {u"cdata", u"raw <b>"},
    };
    const sDETreeRep* child = tree->child;
    for (const Expected& e : expected) {
        ASSERT_NE(child, nullptr) << u8(e.name);
        EXPECT_EQ(child->elementId, id(e.name)) << u8(e.name);
        EXPECT_EQ(child->kind, DE_TREEREP_VALUE);
        if (e.text == nullptr) {
            EXPECT_EQ(child->text, nullptr) << u8(e.name);
        }
        else EXPECT_EQ(u8(child->text), u8(e.text)) << u8(e.name);
        child = child->next;
    }
    EXPECT_EQ(child, nullptr);
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(XmlTest, EncodingIsDetectedByTheParser) {
    // UTF-16 with a byte-order mark, and a declared Latin-1 document.
    std::u16string wide = u"\uFEFF<doc><v>caf\u00e9</v></doc>";
    std::string utf16(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    TreeRepPtr a = parse(utf16);
    ASSERT_TRUE(a);
    ASSERT_NE(a->child, nullptr);
    EXPECT_EQ(std::u16string(a->child->text), u"caf\u00e9");
    TreeRepPtr b = parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><doc><v>caf\xe9</v></doc>");
    ASSERT_TRUE(b);
    EXPECT_EQ(std::u16string(b->child->text), u"caf\u00e9");
}

TEST_F(XmlTest, MalformedDocumentsFailWithTheHandlersWarning) {
    EXPECT_FALSE(parse("<a><b></a>"));
    ASSERT_FALSE(messages.texts.empty());
    EXPECT_EQ(messages.levels[0], DEWarning);
    // "<system id>:<line>:<column>: <message>".
    ASSERT_GE(messages.pieces[0].size(), 7u);
    EXPECT_EQ(messages.pieces[0][0], u"Memory");
    EXPECT_EQ(messages.pieces[0][1], u":");
    EXPECT_EQ(messages.pieces[0][2], u"1");
    EXPECT_EQ(messages.pieces[0][3], u":");
    EXPECT_EQ(messages.pieces[0][4], u"9");
    EXPECT_EQ(messages.pieces[0][5], u": ");
    EXPECT_FALSE(messages.pieces[0][6].empty());

    EXPECT_FALSE(parse("not xml at all"));
    EXPECT_FALSE(parse(std::string("<a>\0</a>", 8)));
    EXPECT_EQ(DEParseTreeRepFromString(nullptr, 5), nullptr);
    messages.texts.clear();
    EXPECT_EQ(DEParseTreeRepFromString("<a/>", 0), nullptr);
    EXPECT_EQ(DEParseTreeRepFromString("<a/>", -3), nullptr);
    EXPECT_TRUE(messages.texts.empty());
}

// Bytes that are not UTF-8 in a UTF-8 document are reported by their value
// where they are, not as the replacement character the parser would print.
TEST_F(XmlTest, AnInvalidByteIsReportedByItsValueLineAndColumn) {
    const struct {
        std::string doc;
        const char* report;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\n  <b>\xC3\xC3</b>\n</a>", "Memory:3:6: invalid byte 0xC3 in UTF-8 text"},
        {"<a>caf\xC3\xA9 \xC3\x28</a>", "Memory:1:9: invalid byte 0xC3 in UTF-8 text"},
        {"<a>\xED\xA0\x80</a>", "Memory:1:4: invalid byte 0xED in UTF-8 text"},  // a surrogate
    };
    for (const auto& c : cases) {
        messages.texts.clear();
        EXPECT_FALSE(parse(c.doc)) << c.report;
        ASSERT_EQ(messages.texts.size(), 1u) << c.report;
        EXPECT_EQ(u8(messages.texts[0]), c.report);
    }
    // A Latin-1 document holds such bytes as characters.
    EXPECT_TRUE(parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xC3</a>"));
    EXPECT_FALSE(de::findInvalidUtf8("<?xml version='1.0' encoding='latin1'?><a>\xFF</a>").found);
}

TEST_F(XmlTest, LocalFilesAndUrls) {
    std::string path = folder + "/in put.ovx";
    std::ofstream(path) << "<doc><x>1</x></doc>";
    TreeRepPtr fromFile(DEParseTreeRepFromLocalFile(u16(path).c_str()));
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->elementId, id(u"doc"));
    EXPECT_EQ(DEParseTreeRepFromLocalFile(u16(folder + "/missing.ovx").c_str()), nullptr);
    EXPECT_EQ(DEParseTreeRepFromLocalFile(u16(folder).c_str()), nullptr);
    EXPECT_EQ(DEParseTreeRepFromLocalFile(nullptr), nullptr);

    std::string encoded = folder + "/in%20put.ovx";
    for (const std::string& url : {"file://" + encoded, "FILE:" + encoded, "file://localhost" + encoded}) {
        TreeRepPtr fromUrl(DEParseTreeRepFromURL(url.c_str()));
        EXPECT_TRUE(fromUrl) << url;
        if (fromUrl) {
            EXPECT_EQ(DEAreTreeRepEqual(fromUrl.get(), fromFile.get()), 1);
        }
    }
    // Only file:, http: and https: are read.
    for (const std::string& url : {"ftp://localhost" + encoded, encoded, "file://elsewhere" + encoded,
                                   std::string("file:relative.ovx"), std::string("jar:file:/x!/y"),
                                   std::string("file://") + folder + "/bad%2", std::string("")}) {
        EXPECT_EQ(DEParseTreeRepFromURL(url.c_str()), nullptr) << url;
    }
    EXPECT_EQ(DEParseTreeRepFromURL(nullptr), nullptr);
    EXPECT_EQ(DEParseTreeRepFromURL("http://exa mple/"), nullptr);
}

TEST_F(XmlTest, ExternalEntitiesAndDtdsAreNeverRead) {
    std::string secretPath = folder + "/secret.txt";
    std::ofstream(secretPath) << "TOP-SECRET";
    std::string dtdPath = folder + "/evil.dtd";
    std::ofstream(dtdPath) << "<!ENTITY leak SYSTEM \"file://" << secretPath << "\">";
    const std::string docs[] = {
        "<?xml version=\"1.0\"?>\n<!DOCTYPE doc [\n<!ENTITY x SYSTEM \"file://" + secretPath +
            "\">\n]>\n<doc><v>before &x; after</v></doc>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE doc [\n<!ENTITY x SYSTEM \"" + secretPath +
            "\">\n]>\n<doc><v>before &x; after</v></doc>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE doc SYSTEM \"file://" + dtdPath +
            "\">\n<doc><v>before after</v></doc>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE doc [\n<!ENTITY % p SYSTEM \"file://" + dtdPath +
            "\">\n%p;\n]>\n<doc><v>before after</v></doc>",
    };
    for (const std::string& doc : docs) {
        TreeRepPtr tree = parse(doc);
        ASSERT_TRUE(tree) << doc;
        ASSERT_NE(tree->child, nullptr);
        ASSERT_NE(tree->child->text, nullptr);
        EXPECT_EQ(u8(tree->child->text).find("SECRET"), std::string::npos);
        EXPECT_EQ(u8(tree->child->text).substr(0, 6), "before");
    }
    for (const std::u16string& message : messages.texts) EXPECT_EQ(u8(message).find("SECRET"), std::string::npos);
}

TEST_F(XmlTest, EntityExpansionIsBounded) {
    std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE d [\n<!ENTITY a \"aaaaaaaaaa\">\n";
    for (int level = 1; level <= 9; ++level) {
        std::string prev(1, char('a' + level - 1));
        doc += "<!ENTITY " + std::string(1, char('a' + level)) + " \"";
        for (int k = 0; k < 10; ++k) doc += "&" + prev + ";";
        doc += "\">\n";
    }
    doc += "]>\n<d><v>&j;</v></d>";
    // 10^10 characters if expanded: the parse must give up instead.
    TreeRepPtr tree = parse(doc);
    if (tree && tree->child && tree->child->text) {
        EXPECT_LT(std::u16string(tree->child->text).size(), 100000000u);
    }
    // Small, legitimate internal entities still expand.
    TreeRepPtr small = parse("<!DOCTYPE d [<!ENTITY w \"world\">]><d><v>hello &w;</v></d>");
    ASSERT_TRUE(small);
    ASSERT_NE(small->child, nullptr);
    EXPECT_EQ(u8(small->child->text), "hello world");
}

// A few long entities referenced many times (in text or in attribute
// values) would expand a small document into gigabytes: entities are bounded
// in length, and such a document fails with a warning.
TEST_F(XmlTest, LongEntitiesAreRefused) {
    auto blowUp = [](bool inAttribute) {
        std::string doc = "<!DOCTYPE d [<!ENTITY e \"" + std::string(20000, 'a') + "\">]><d";
        std::string refs;
        for (int i = 0; i < 9000; ++i) refs += "&e;";
        doc += inAttribute ? " a=\"" + refs + "\"><v>x</v></d>" : "><v>" + refs + "</v></d>";
        return doc;
    };
    for (bool inAttribute : {false, true}) {
        messages.texts.clear();
        EXPECT_FALSE(parse(blowUp(inAttribute))) << inAttribute;
        ASSERT_EQ(messages.texts.size(), 1u) << inAttribute;
        EXPECT_EQ(u8(messages.texts[0]), "Memory: entity longer than 1024 characters, document ignored");
    }
    std::string longest = "<!DOCTYPE d [<!ENTITY e \"" + std::string(1024, 'b') + "\">]><d><v>&e;&e;</v></d>";
    TreeRepPtr tree = parse(longest);
    ASSERT_TRUE(tree);
    ASSERT_NE(tree->child, nullptr);
    EXPECT_EQ(std::u16string(tree->child->text), std::u16string(2048, u'b'));
}

// A long default value declared for an attribute would be copied into every
// element of that name: such a document fails with a warning.
TEST_F(XmlTest, LongAttributeDefaultsAreRefused) {
    std::string doc = "<!DOCTYPE d [<!ATTLIST e a CDATA \"" + std::string(20000, 'a') + "\">]><d>";
    for (int i = 0; i < 20000; ++i) doc += "<e/>";
    doc += "</d>";
    EXPECT_FALSE(parse(doc));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(u8(messages.texts[0]), "Memory: attribute default longer than 64 characters, document ignored");
    TreeRepPtr tree = parse("<!DOCTYPE d [<!ATTLIST e a CDATA \"" + std::string(64, 'a') + "\">]><d><e>x</e></d>");
    ASSERT_TRUE(tree);
    ASSERT_NE(tree->child, nullptr);
    EXPECT_EQ(u8(tree->child->text), "x");
}

TEST_F(XmlTest, NestingIsBounded) {
    auto nested = [](int depth) {
        std::string doc;
        for (int i = 0; i < depth; ++i) doc += "<e>";
        doc += "x";
        for (int i = 0; i < depth; ++i) doc += "</e>";
        return doc;
    };
    TreeRepPtr ok = parse(nested(de::kMaxXmlDepth - 1));
    EXPECT_TRUE(ok);
    messages.texts.clear();
    EXPECT_FALSE(parse(nested(de::kMaxXmlDepth + 1)));
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(u8(messages.texts[0]).find("nested deeper"), std::string::npos);
    EXPECT_FALSE(parse(nested(200000)));
}

// Control characters can be read (an XML 1.1 document refers to them) but
// never written: the reader drops them before trimming, so what is read is
// saved unchanged, and saving twice gives the same bytes.
TEST_F(XmlTest, UnwritableCharactersAreDroppedWhenRead) {
    struct Case {
        std::string document;
        std::u16string text;
    };
    const std::string v11 = "<?xml version=\"1.1\"?>";
    const Case cases[] = {
        {v11 + "<a>&#1;</a>", u""},
        {v11 + "<a>&#1;  x</a>", u"x"},
        {v11 + "<a>x  &#x1F;</a>", u"x"},
        {v11 + "<a>&#11;x&#12;y&#x7;</a>", u"xy"},        // vertical tab and form feed are blanks too
        {v11 + "<a>\t&#2;<![CDATA[&#3;]]>&#4;b&#13;c</a>", u"&#3;b\rc"},
        {v11 + "<a>&#x85;&#x7F;</a>", u"\u0085\u007F"},  // C1 controls are written as references
    };
    for (const Case& c : cases) {
        TreeRepPtr tree = parse(c.document);
        ASSERT_TRUE(tree) << c.document;
        ASSERT_NE(tree->text, nullptr);
        EXPECT_EQ(std::u16string(tree->text), c.text) << c.document;
        const std::u16string once = xml(tree.get());
        TreeRepPtr back = parse(de::toUtf8(once));
        ASSERT_TRUE(back) << c.document;
        EXPECT_EQ(DEAreTreeRepEqual(back.get(), tree.get()), 1) << c.document;
        EXPECT_EQ(xml(back.get()), once) << c.document;
        // Through a file too.
        const std::string path = folder + "/controls.ovx";
        ASSERT_EQ(DESerializeTreeRepToLocalFile(tree.get(), u16(path).c_str()), 1);
        const std::string first = readFile(path);
        TreeRepPtr fromFile(DEParseTreeRepFromLocalFile(u16(path).c_str()));
        ASSERT_TRUE(fromFile);
        EXPECT_EQ(DEAreTreeRepEqual(fromFile.get(), tree.get()), 1) << c.document;
        ASSERT_EQ(DESerializeTreeRepToLocalFile(fromFile.get(), u16(path).c_str()), 1);
        EXPECT_EQ(readFile(path), first) << c.document;
    }
}

// The two outputs are one text: the file holds the declaration and the UTF-8
// form of what a stream receives, also across the writers' buffer sizes, and
// a stream receives it in pieces of at most 32768 characters.
TEST_F(XmlTest, FileAndStreamGiveTheSameText) {
    TreeRepPtr doc(node(u"document"));
    const std::u16string texts[] = {
        u"A & B", u"caf\u00e9 \U0001F600", u"<<<<<<< ]]> \u00e9\U0001F600\r\n",
        std::u16string(1, char16_t(0xDC00)) + u"<<<<<<<" + std::u16string(1, char16_t(0xD800)),
        u"plain text \t with a tab", u"\"'\"'\"'", u"\x01\x02]]]>>>>>>>>",
    };
    sDETreeRep* parent = doc.get();
    for (int i = 0; i < 3000; ++i) {
        sDETreeRep* child = node(i % 3 == 0 ? u"Group" : u"\u00e9l\u00e9ment");
        de::insertTreeRepChild(child, node(u"label", texts[i % std::size(texts)].c_str()));
        de::insertTreeRepChild(parent, child);
        if (i % 500 == 0) parent = child;
    }
    struct Pieces {
        std::u16string text;
        size_t largest = 0;
        static void write(void* user, const DEWChar* text, int count) {
            auto* self = static_cast<Pieces*>(user);
            self->text.append(text, static_cast<size_t>(count));
            self->largest = std::max(self->largest, static_cast<size_t>(count));
        }
    } pieces;
    sDEOutStream out{Pieces::write, &pieces};
    ASSERT_EQ(DESerializeTreeRep(doc.get(), &out), 0);
    EXPECT_EQ(pieces.largest, 32768u);
    const std::string path = folder + "/same.ovx";
    ASSERT_EQ(DESerializeTreeRepToLocalFile(doc.get(), u16(path).c_str()), 1);
    const std::string bytes = readFile(path);
    EXPECT_GT(bytes.size(), 1u << 17);
    EXPECT_TRUE(bytes == "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + de::toUtf8(pieces.text));
    TreeRepPtr back(DEParseTreeRepFromLocalFile(u16(path).c_str()));
    ASSERT_TRUE(back);
    TreeRepPtr again = parse(de::toUtf8(xml(back.get())));
    ASSERT_TRUE(again);
    EXPECT_EQ(DEAreTreeRepEqual(again.get(), back.get()), 1);
}

TEST_F(XmlTest, WrittenTreesReadBackEqual) {
    TreeRepPtr doc(node(u"document"));
    sDETreeRep* page = node(u"page");
    de::insertTreeRepChild(page, node(u"caption", u"\u00c9t\u00e9 \U0001F3D4 \"<<<<>>>>\""));
    de::insertTreeRepChild(page, node(u"empty", u""));
    de::insertTreeRepChild(doc.get(), page);
    de::insertTreeRepChild(doc.get(), node(u"label", u"A & B"));
    std::u16string text = xml(doc.get());
    std::string bytes = de::toUtf8(text);
    TreeRepPtr back = parse(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(DEAreTreeRepEqual(back.get(), doc.get()), 1) << bytes;
}

}  // namespace

}  // namespace xml_test
