// Reading XML into tree representations. Documents come from anywhere: the
// reader never loads another file or the network on a document's behalf,
// bounds entity expansion and bounds element nesting.
#include "CharClasses.h"
#include "Console.h"
#include "Guard.h"
#include "TextCodec.h"
#include "TreeRep.h"
#include "Xml.h"
#include "XmlErrorHandler.h"

#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEXml.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/URLInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/XMLURL.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/validators/DTD/DTDAttDef.hpp>
#include <xercesc/validators/DTD/DTDElementDecl.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace de {

namespace {

using namespace xercesc;

// Answers every external entity, DTD or schema with empty content.
class RefusingEntityResolver : public XMLEntityResolver {
public:
    InputSource* resolveEntity(XMLResourceIdentifier*) override {
        static const XMLByte nothing[1] = {0};
        return new MemBufInputSource(nothing, 0, u"refused", false);
    }
};

// Raised out of the parse when a document declares an entity longer than
// kMaxEntityLength characters, or an attribute default longer than
// kMaxAttributeDefaultLength.
struct EntityTooLong {};
struct AttributeDefaultTooLong {};

// A DOM parser that refuses long entities and long attribute defaults. The
// number of expansions is bounded by the security manager; with the length of
// each bounded too, the text that a small document expands to stays small,
// also when a long entity is referenced many times, in text or in attribute
// values. A default value is copied into every element of its name, so it is
// bounded more tightly.
class BoundedDOMParser : public XercesDOMParser {
public:
    void entityDecl(const DTDEntityDecl& decl, const bool isPEDecl, const bool isIgnored) override {
        if (decl.getValueLen() > kMaxEntityLength) throw EntityTooLong{};
        XercesDOMParser::entityDecl(decl, isPEDecl, isIgnored);
    }
    void attDef(const DTDElementDecl& element, const DTDAttDef& attribute, const bool ignoring) override {
        const XMLCh* value = attribute.getValue();
        if (value != nullptr && XMLString::stringLen(value) > kMaxAttributeDefaultLength)
            throw AttributeDefaultTooLong{};
        XercesDOMParser::attDef(element, attribute, ignoring);
    }
};

bool isTextNode(const DOMNode* node) {
    const auto type = node->getNodeType();
    return type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE;
}

// The first run of adjacent text and CDATA children, trimmed at both ends;
// empty when there is none. Characters that a document written by the core
// cannot hold (an XML 1.1 document can refer to control characters) are
// removed before trimming, so that what is read is written back unchanged.
std::u16string leafText(const DOMElement* element) {
    const DOMNode* child = element->getFirstChild();
    while (child != nullptr && !isTextNode(child)) child = child->getNextSibling();
    std::u16string text;
    for (; child != nullptr && isTextNode(child); child = child->getNextSibling()) {
        const XMLCh* value = child->getNodeValue();
        if (value == nullptr) continue;
        for (; *value != 0; ++value)
            if (!isUnwritableXmlChar(*value)) text.push_back(*value);
    }
    size_t first = 0;
    while (first < text.size() && isSpace(text[first])) ++first;
    size_t last = text.size();
    while (last > first && isSpace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

bool hasElementChild(const DOMElement* element) { return element->getFirstElementChild() != nullptr; }

sDETreeRep* convertElement(const DOMElement* element) {
    std::u16string name = element->getTagName();
    for (char16_t& c : name) c = lowerAscii(c);
    const int id = DEGetStringIndex(name.c_str(), 1);
    if (hasElementChild(element)) return createTreeRep(id, {}, false);
    return createTreeRep(id, leafText(element), true);
}

// Converts the document element with an explicit stack. Null when memory
// runs out or the nesting exceeds kMaxXmlDepth (then *tooDeep is set).
sDETreeRep* convertDocument(const DOMElement* root, bool* tooDeep) {
    TreeRepPtr tree(convertElement(root));
    if (!tree) return nullptr;
    struct Level {
        const DOMElement* next;   // next element child to convert
        sDETreeRep** tail;        // where its node goes
    };
    std::vector<Level> levels;
    if (tree->text == nullptr) levels.push_back({root->getFirstElementChild(), &tree->child});
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == nullptr) {
            levels.pop_back();
            continue;
        }
        const DOMElement* element = level.next;
        level.next = element->getNextElementSibling();
        sDETreeRep* node = convertElement(element);
        if (node == nullptr) return nullptr;
        *level.tail = node;
        level.tail = &node->next;
        if (node->text == nullptr) {
            if (static_cast<int>(levels.size()) + 1 >= kMaxXmlDepth) {
                *tooDeep = true;
                return nullptr;
            }
            levels.push_back({element->getFirstElementChild(), &node->child});
        }
    }
    return tree.release();
}

// bytes: the document's bytes when they are at hand (not for a URL).
sDETreeRep* parseSource(const InputSource& source, std::u16string_view systemId, std::string_view bytes = {}) {
    if (!xmlLibraryReady()) return nullptr;
    const DEConsole& console = de::console();
    // Declared before the parser, which only points at them.
    ovxErrorHandler handler(&console);
    handler.setSource(bytes);
    RefusingEntityResolver resolver;
    SecurityManager security;
    security.setEntityExpansionLimit(kMaxEntityExpansions);
    std::unique_ptr<XercesDOMParser> parser;
    try {
        parser.reset(new BoundedDOMParser());
    } catch (...) {
        writeMessage(DEWarning, {u"Could not initialize XML parser"});
        return nullptr;
    }
    try {
        // No validation: a grammar would have to be loaded from outside the document.
        parser->setValidationScheme(XercesDOMParser::Val_Never);
        parser->setDoNamespaces(false);
        parser->setDoSchema(false);
        parser->setValidationSchemaFullChecking(false);
        parser->setLoadExternalDTD(false);
        parser->setLoadSchema(false);
        parser->setXMLEntityResolver(&resolver);
        parser->setDisableDefaultEntityResolution(true);
        parser->setSecurityManager(&security);
        parser->setCreateEntityReferenceNodes(false);
        parser->setErrorHandler(&handler);
        parser->parse(source);
    } catch (const EntityTooLong&) {
        writeMessage(DEWarning, {systemId, u": entity longer than ", intText(kMaxEntityLength),
                                 u" characters, document ignored"});
        return nullptr;
    } catch (const AttributeDefaultTooLong&) {
        writeMessage(DEWarning, {systemId, u": attribute default longer than ", intText(kMaxAttributeDefaultLength),
                                 u" characters, document ignored"});
        return nullptr;
    } catch (...) {
        return nullptr;
    }
    if (!handler.ok()) return nullptr;
    const DOMDocument* document = parser->getDocument();
    const DOMElement* root = document ? document->getDocumentElement() : nullptr;
    if (root == nullptr) return nullptr;
    bool tooDeep = false;
    sDETreeRep* tree = convertDocument(root, &tooDeep);
    if (tooDeep) {
        writeMessage(DEWarning, {systemId, u": elements nested deeper than ", intText(kMaxXmlDepth),
                                 u" levels, document ignored"});
    }
    return tree;
}

// Reads a whole regular file; false when it cannot be opened or read.
bool readLocalFile(const std::string& path, std::string& bytes) {
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[1 << 16];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ok;
}

sDETreeRep* parseBytes(const std::string& bytes, const std::u16string& systemId) {
    if (bytes.empty()) return nullptr;
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), systemId.c_str(),
                             false);
    return parseSource(source, systemId, bytes);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The local path of a file: URL ("file:/p", "file:///p", "file://localhost/p"),
// percent-decoded; empty when the URL names another host or is malformed.
std::string localPathOfFileUrl(std::string_view rest) {
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return {};
        std::string_view host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost") return {};
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest[0] != '/') return {};
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '?' || rest[i] == '#') break;
        if (rest[i] != '%') {
            path.push_back(rest[i]);
            continue;
        }
        if (i + 2 >= rest.size()) return {};
        const int high = hexValue(rest[i + 1]);
        const int low = hexValue(rest[i + 2]);
        if (high < 0 || low < 0) return {};
        path.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    if (path.find('\0') != std::string::npos) return {};
    return path;
}

std::string lowerScheme(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
              c == '-' || c == '.'))
            return {};
        scheme.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    }
    return scheme;
}

}  // namespace

}  // namespace de

DE_API sDETreeRep* DEParseTreeRepFromLocalFile(const DEWChar* path) {
    if (path == nullptr) return nullptr;
    return de::guarded<sDETreeRep*>(nullptr, [&]() -> sDETreeRep* {
        std::string bytes;
        if (!de::readLocalFile(de::toUtf8(path), bytes)) return nullptr;
        return de::parseBytes(bytes, path);
    });
}

DE_API sDETreeRep* DEParseTreeRepFromURL(const char* url) {
    if (url == nullptr) return nullptr;
    return de::guarded<sDETreeRep*>(nullptr, [&]() -> sDETreeRep* {
        const std::string_view text(url);
        const std::string scheme = de::lowerScheme(text);
        const std::u16string systemId = de::fromUtf8(text);
        if (scheme == "file") {
            const std::string path = de::localPathOfFileUrl(text.substr(5));
            std::string bytes;
            if (path.empty() || !de::readLocalFile(path, bytes)) return nullptr;
            return de::parseBytes(bytes, systemId);
        }
        if (scheme != "http" && scheme != "https") return nullptr;
        if (!de::xmlLibraryReady()) return nullptr;
        if (text.find_first_of(" \t\r\n") != std::string_view::npos) return nullptr;
        xercesc::XMLURL parsed;
        if (!xercesc::XMLURL::parse(systemId.c_str(), parsed)) return nullptr;
        xercesc::URLInputSource source(parsed);
        return de::parseSource(source, systemId);
    });
}

DE_API sDETreeRep* DEParseTreeRepFromString(const char* bytes, int length) {
    if (bytes == nullptr || length <= 0) return nullptr;
    return de::guarded<sDETreeRep*>(nullptr, [&]() -> sDETreeRep* {
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes),
                                          static_cast<XMLSize_t>(length), u"Memory", false);
        return de::parseSource(source, u"Memory", std::string_view(bytes, static_cast<std::size_t>(length)));
    });
}
