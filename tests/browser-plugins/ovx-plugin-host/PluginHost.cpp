// ovx-plugin-host: a small browser for the plug-in tests, without Qt. It
// loads a plug-in module, shows its embeds in X windows of its own, runs a
// GLib main loop (which drives the plug-in's Qt as a browser's loop does),
// answers the plug-in's URL requests from the page's origin, delivers
// streams of local files or of loopback HTTP data, and calls script objects,
// as a command file tells it:
//
//   page <url>                          the page's address
//   embed <type> <width> <height> [name=value]...   (values %-encoded)
//   wait <ms>                           runs the loop
//   settle <ms>                         runs the loop until the window shows
//                                       marks and stays the same for a second
//                                       (at most <ms>)
//   call <method> [s:text|i:n|d:x|b:0/1]...         prints "call <method> ok|refused [<result>]"
//   get <property>                      prints "get <property> ok|refused [<value>]"
//   set <property> <s:...|i:...>        prints "set <property> ok|refused"
//   resize <width> <height>
//   shot <path>                         the host window as a PPM picture
//   destroy                             the embed goes
//
// Options: --with-qapplication (a Qt application is made first, by a helper
// library beside the program, as another Qt plug-in would have),
// --chunk <bytes> (stream writes; 65536), --as-file (streams are offered as
// files), --timeout <ms> (the whole run; 60000). Every URL request is
// printed as "request <url> <resolved> allowed|refused", every delivered
// stream as "stream <url> <bytes> <length known|unknown>".
#include <ovxplugin/PluginAbi.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <arpa/inet.h>
#include <dlfcn.h>
#include <glib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The parts of a URL the host needs.
struct Url {
    std::string scheme, host, port, path;
    bool valid = false;

    static Url parse(const std::string& text) {
        Url u;
        const size_t colon = text.find(':');
        if (colon == std::string::npos || colon == 0) return u;
        u.scheme = text.substr(0, colon);
        for (char& c : u.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string rest = text.substr(colon + 1);
        if (rest.rfind("//", 0) == 0) {
            rest = rest.substr(2);
            const size_t slash = rest.find('/');
            std::string authority = rest.substr(0, slash);
            rest = slash == std::string::npos ? "/" : rest.substr(slash);
            const size_t portAt = authority.rfind(':');
            if (portAt != std::string::npos) {
                u.port = authority.substr(portAt + 1);
                authority = authority.substr(0, portAt);
            }
            u.host = authority;
        }
        u.path = rest.empty() ? "/" : rest;
        u.valid = true;
        return u;
    }
    std::string text() const {
        std::string t = scheme + "://" + host;
        if (!port.empty()) t += ":" + port;
        return t + path;
    }
    // The text resolved against this URL as the base.
    Url resolve(const std::string& reference) const {
        Url absolute = parse(reference);
        if (absolute.valid) return absolute;
        Url u = *this;
        if (!reference.empty() && reference[0] == '/') {
            u.path = reference;
        } else {
            // A relative reference replaces what follows the last slash of the base path: with the
            // base "/a/b.html" the slash is at 2, the kept part is "/a/", and "c.dat" becomes
            // "/a/c.dat". Scheme, host and port come from the base, and so does valid, so an unset
            // base gives an invalid result.
            const size_t slash = path.rfind('/');
            u.path = (slash == std::string::npos ? std::string("/") : path.substr(0, slash + 1)) + reference;
        }
        return u;
    }
    // The port is compared as written, so a URL without a port and the same URL with ":80" count
    // as different origins. Test pages and requests have to spell it the same way.
    bool sameOrigin(const Url& other) const { return scheme == other.scheme && host == other.host && port == other.port; }
};

std::string decodePercent(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the percent sign; a "%" nearer the end is copied unchanged.
        // "a%20b" becomes "a b", with the index moved past both digits.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}

// A GET from a loopback HTTP server: the body, and whether its length was
// given (else it came in chunks or until the end).
bool httpGet(const Url& url, std::string& body, bool& lengthKnown) {
    // Only loopback names pass, and the connection below goes to the loopback address itself, so
    // no name lookup takes place. Without a port, 80 is used.
    if (url.host != "127.0.0.1" && url.host != "localhost") return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::atoi(url.port.empty() ? "80" : url.port.c_str())));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    // Connection: close is what ends the read loop below: it reads until the server closes the
    // connection and doesn't use Content-Length to stop.
    const std::string request = "GET " + url.path + " HTTP/1.1\r\nHost: " + url.host + "\r\nConnection: close\r\n\r\n";
    if (::write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
        ::close(fd);
        return false;
    }
    std::string response;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) response.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    const size_t end = response.find("\r\n\r\n");
    // The first two tests guarantee at least eleven characters, which keeps compare() from
    // throwing for a position past the end. In "HTTP/1.1 200 OK" the five characters from index 8
    // are " 200 "; a redirect or any other status makes the request fail.
    if (end == std::string::npos || response.rfind("HTTP/1.", 0) != 0 || response.compare(8, 5, " 200 ") != 0)
        return false;
    std::string head = response.substr(0, end);
    // Header names are case-insensitive in HTTP, so the searches below run on a lowercased head.
    // The body was not touched by this, as it is cut from the original response.
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string rest = response.substr(end + 4);
    lengthKnown = head.find("content-length:") != std::string::npos;
    if (head.find("transfer-encoding: chunked") == std::string::npos) {
        body = rest;
        return true;
    }
    body.clear();
    // Each round reads a hexadecimal size line, appends that many bytes and steps over the line
    // end behind them. For "5\r\nhello\r\n0\r\n\r\n" the first line end is at 1, the data starts
    // at 3 and the next size line at 1 + 2 + 5 + 2 = 10, where the size 0 ends the body. Data that
    // stops before the zero chunk finds no further line end and returns false.
    for (size_t at = 0;;) {
        const size_t line = rest.find("\r\n", at);
        if (line == std::string::npos) return false;
        const size_t size = std::strtoul(rest.substr(at, line - at).c_str(), nullptr, 16);
        if (size == 0) return true;
        body += rest.substr(line + 2, size);
        at = line + 2 + size + 2;
    }
}

// The host's state.
struct Host {
    Display* display = nullptr;
    Window window = 0;   // the host's top-level window
    Window embedWindow = 0;
    void* module = nullptr;
    NPPluginFuncs plugin{};
    NPP_t npp{nullptr, nullptr};
    // Set only after newp succeeded. While it is false, scriptObject() returns null, so calls
    // print "refused", and deliver() opens no stream.
    bool embedded = false;
    Url page;
    int chunk = 65536;
    bool asFile = false;
    // Owns the names behind the identifiers handed to the plug-in. Nothing is erased from it, so
    // those pointers stay valid for the whole run.
    std::set<std::string> identifiers;
    struct Pending {
        std::string url;
        Url resolved;
    };
    std::vector<Pending> pending;  // requests to deliver from the loop
};

// The browser table's functions are plain function pointers with no context argument of the
// host's, so they reach the state through this one object. It is created at the first call.
Host& host() {
    static Host h;
    return h;
}

// The flush matters because the alarm set in main() can kill the process, and buffered lines would
// be lost with it.
void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// The browser table's functions.

NPError getUrl(NPP, const char* url, const char*) {
    Host& h = host();
    if (url == nullptr) return NPERR_INVALID_URL;
    const Url resolved = h.page.resolve(url);
    // Only the page's own origin, and file: only from a file: page.
    bool allowed = resolved.valid && (resolved.scheme == "file" || resolved.scheme == "http");
    if (resolved.scheme == "file") allowed = allowed && h.page.scheme == "file";
    else allowed = allowed && resolved.sameOrigin(h.page);
    say(std::string("request ") + url + " " + (resolved.valid ? resolved.text() : std::string("-")) + " " +
        (allowed ? "allowed" : "refused"));
    if (!allowed) return NPERR_INVALID_URL;
    h.pending.push_back({url, resolved});
    return NPERR_NO_ERROR;
}

// Equal names must give the same pointer, because plug-ins compare identifiers by value. The set
// supplies this: insert() returns the existing element for a known name, and its nodes don't move
// when others are added. A null name is treated as the empty one.
NPIdentifier identifier(const NPUTF8* name) {
    return const_cast<std::string*>(&*host().identifiers.insert(name != nullptr ? name : "").first);
}

// The class must supply allocate; without it the result is null. The class pointer and the first
// reference are filled in here, so allocate need not do so. That reference belongs to the caller
// and is given back with releaseObject().
NPObject* createObject(NPP npp, NPClass* aClass) {
    NPObject* object = aClass->allocate != nullptr ? aClass->allocate(npp, aClass) : nullptr;
    if (object != nullptr) {
        object->_class = aClass;
        object->referenceCount = 1;
    }
    return object;
}

void releaseObject(NPObject* object) {
    if (object != nullptr && --object->referenceCount == 0 && object->_class->deallocate != nullptr)
        object->_class->deallocate(object);
}

// Entries not assigned here stay null. The table holds no state, so command() can build a fresh
// one just to reach releasevariantvalue.
NPNetscapeFuncs browserTable() {
    NPNetscapeFuncs t{};
    t.size = sizeof t;
    t.version = 27;
    t.geturl = getUrl;
    // Memory crosses between host and plug-in in both directions, so it all has to come from one
    // allocator: strings the plug-in gets from memalloc are freed by releasevariantvalue, and the
    // strdup() copies from utf8fromidentifier can go back through memfree.
    t.memalloc = [](uint32_t size) { return std::malloc(size); };
    t.memfree = [](void* p) { std::free(p); };
    t.destroystream = [](NPP, NPStream*, NPReason) -> NPError { return NPERR_NO_ERROR; };
    // The type behind the value pointer depends on the variable: one NPBool for the XEmbed
    // question, a whole pointer for the display. Writing the wrong width would overwrite the
    // plug-in's memory or leave part of it unset, so a new variable needs its own branch.
    t.getvalue = [](NPP, NPNVariable variable, void* value) -> NPError {
        if (value == nullptr) return NPERR_GENERIC_ERROR;
        if (variable == NPNVSupportsXEmbedBool) {
            *static_cast<NPBool*>(value) = 1;
            return NPERR_NO_ERROR;
        }
        if (variable == NPNVxDisplay) {
            *static_cast<void**>(value) = host().display;
            return NPERR_NO_ERROR;
        }
        return NPERR_GENERIC_ERROR;
    };
    t.getstringidentifier = identifier;
    t.identifierisstring = [](NPIdentifier) { return true; };
    t.utf8fromidentifier = [](NPIdentifier id) -> NPUTF8* { return strdup(static_cast<std::string*>(id)->c_str()); };
    t.createobject = createObject;
    t.retainobject = [](NPObject* object) {
        if (object != nullptr) ++object->referenceCount;
        return object;
    };
    t.releaseobject = releaseObject;
    // Frees the characters only; the variant itself belongs to the caller and keeps its old type
    // and pointer, so it must not be released twice.
    t.releasevariantvalue = [](NPVariant* v) {
        if (v != nullptr && v->type == NPVariantType_String) std::free(const_cast<char*>(v->value.stringValue.UTF8Characters));
    };
    return t;
}

// Delivers the data of a request as a stream of the embed.
void deliver(const Host::Pending& request) {
    Host& h = host();
    std::string bytes;
    bool lengthKnown = true;
    bool ok = false;
    // A file path is percent-decoded before it is opened, while an HTTP path is sent in the
    // request line as written. For files lengthKnown keeps its initial true.
    if (request.resolved.scheme == "file") ok = readFile(decodePercent(request.resolved.path), bytes);
    else ok = httpGet(request.resolved, bytes, lengthKnown);
    if (!ok || !h.embedded) {
        if (h.plugin.urlnotify != nullptr) h.plugin.urlnotify(&h.npp, request.url.c_str(), NPRES_NETWORK_ERR, nullptr);
        say("stream " + request.url + " failed");
        return;
    }
    NPStream stream{};
    const std::string url = request.resolved.text();
    // The stream only points at this local string, which therefore has to outlive the
    // destroystream call at the end.
    stream.url = url.c_str();
    // Zero is the way to tell the plug-in that the length is not known in advance, as for a
    // chunked reply.
    stream.end = lengthKnown ? static_cast<uint32_t>(bytes.size()) : 0;
    uint16_t mode = h.asFile ? NP_ASFILEONLY : NP_NORMAL;
    // The mode is passed by address, so the plug-in can replace the offered one, and the code
    // below follows what comes back: NP_ASFILEONLY gets just the file, NP_ASFILE the file and the
    // writes, and other modes just the writes.
    if (h.plugin.newstream(&h.npp, const_cast<char*>("application/ovonline3d"), &stream, 0, &mode) != NPERR_NO_ERROR) {
        say("stream " + request.url + " refused");
        return;
    }
    if (mode == NP_ASFILE || mode == NP_ASFILEONLY) {
        // mkstemp() replaces the X characters in place, so this must be a writable array. The file
        // is removed as soon as asfile returns, which means the plug-in has to open it during that
        // call.
        char name[] = "/tmp/ovx-plugin-host-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) {
            (void)!::write(fd, bytes.data(), bytes.size());
            ::close(fd);
            h.plugin.asfile(&h.npp, &stream, name);
            ::unlink(name);
        }
    }
    if (mode != NP_ASFILEONLY) {
        // The offset advances by what the plug-in took, not by what was offered, so a partial
        // write is continued from the right byte. With 100000 bytes, the default chunk and a
        // plug-in that takes everything, the writes are 65536 bytes at 0 and 34464 at 65536. A
        // result of zero or less ends the writing.
        for (size_t at = 0; at < bytes.size();) {
            const int32_t ready = h.plugin.writeready(&h.npp, &stream);
            // When writeready reports nothing, one byte is still offered, so the loop can't spin
            // without calling write.
            const int32_t n = static_cast<int32_t>(std::min<size_t>({bytes.size() - at, static_cast<size_t>(h.chunk),
                                                                      static_cast<size_t>(ready > 0 ? ready : 1)}));
            const int32_t taken = h.plugin.write(&h.npp, &stream, static_cast<int32_t>(at), n, &bytes[at]);
            if (taken <= 0) break;
            at += static_cast<size_t>(taken);
        }
    }
    h.plugin.destroystream(&h.npp, &stream, NPRES_DONE);
    say("stream " + request.url + " " + std::to_string(bytes.size()) + " length " + (lengthKnown ? "known" : "unknown"));
}

// Runs the loop for a while, delivering the requests made meanwhile.
void run(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    Host& h = host();
    do {
        // Dispatches whatever is ready without blocking, until nothing is left; a blocking call
        // could sleep past the end time and hold up the pending requests.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        // The events are read and dropped, to keep the connection's queue from growing.
        while (h.display != nullptr && XPending(h.display) > 0) {
            XEvent event;
            XNextEvent(h.display, &event);
        }
        if (!h.pending.empty()) {
            std::vector<Host::Pending> now;
            // A delivery can make the plug-in request further URLs, which appends to h.pending.
            // Swapping the list out first keeps that from invalidating the iteration; the new
            // requests wait for the next round.
            now.swap(h.pending);
            for (const auto& request : now) deliver(request);
            // In a do-while loop this jumps to the time check, so it only skips the sleep: after a
            // delivery the plug-in probably has work waiting. Requests that keep coming can't hold
            // the loop past its end.
            continue;
        }
        g_usleep(2000);
    } while (std::chrono::steady_clock::now() < end);
}

// Turns "i:42" into the integer 42 and "b:1" into true; the first letter picks the type and the
// text from the third character on is the value. Other letters, and empty text, give a string. The
// variant doesn't own its characters, so keep must live until the plug-in call is over.
NPVariant argument(const std::string& text, std::vector<std::unique_ptr<std::string>>& keep) {
    NPVariant v{};
    const std::string value = text.size() > 2 ? decodePercent(text.substr(2)) : std::string();
    switch (text.empty() ? 's' : text[0]) {
        case 'i':
            v.type = NPVariantType_Int32;
            v.value.intValue = std::atoi(value.c_str());
            break;
        case 'd':
            v.type = NPVariantType_Double;
            v.value.doubleValue = std::atof(value.c_str());
            break;
        case 'b':
            v.type = NPVariantType_Bool;
            v.value.boolValue = value == "1";
            break;
        default:
            // Each string has its own heap object because a short std::string stores its
            // characters inside itself: in a plain vector of strings, growth would move them and
            // leave earlier variants pointing at freed memory.
            keep.push_back(std::make_unique<std::string>(value));
            v.type = NPVariantType_String;
            v.value.stringValue = NPString{keep.back()->data(), static_cast<uint32_t>(keep.back()->size())};
            break;
    }
    return v;
}

// Strings are read by their length, as they need no terminating null. Doubles appear with six
// decimals, 2.5 as "2.500000", which expected outputs have to match. Types without a case of their
// own, null and objects among them, print as "void".
std::string shown(const NPVariant& v) {
    switch (v.type) {
        case NPVariantType_String:
            return std::string(v.value.stringValue.UTF8Characters, v.value.stringValue.UTF8Length);
        case NPVariantType_Int32:
            return std::to_string(v.value.intValue);
        case NPVariantType_Bool:
            return v.value.boolValue ? "true" : "false";
        case NPVariantType_Double:
            return std::to_string(v.value.doubleValue);
        default:
            return "void";
    }
}

// The object comes with a reference that the caller must give back through releaseObject(). Null
// means that there is no embed or that the plug-in offers no object.
NPObject* scriptObject() {
    Host& h = host();
    NPObject* object = nullptr;
    if (!h.embedded || h.plugin.getvalue(&h.npp, NPPVpluginScriptableNPObject, &object) != NPERR_NO_ERROR) return nullptr;
    return object;
}

// The host window's pixels as 8-bit RGB rows; empty when they cannot be read.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    bool operator==(const Picture& other) const {
        return width == other.width && height == other.height && rgb == other.rgb;
    }
};

Picture grab() {
    Host& h = host();
    // Waits until the server has handled this connection's requests, so that the size and the
    // pixels read next reflect them.
    XSync(h.display, False);
    XWindowAttributes attributes{};
    XGetWindowAttributes(h.display, h.window, &attributes);
    XImage* image = XGetImage(h.display, h.window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    Picture picture;
    if (image == nullptr) return picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.rgb.reserve(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Reads the colour as eight bits each of red, green and blue from the top down, so
            // 0x336699 gives 0x33, 0x66 and 0x99. This relies on a visual with that layout.
            const unsigned long pixel = XGetPixel(image, x, y);
            picture.rgb.push_back(static_cast<unsigned char>((pixel >> 16) & 0xFF));
            picture.rgb.push_back(static_cast<unsigned char>((pixel >> 8) & 0xFF));
            picture.rgb.push_back(static_cast<unsigned char>(pixel & 0xFF));
        }
    XDestroyImage(image);
    return picture;
}

void screenshot(const std::string& path) {
    const Picture picture = grab();
    if (picture.rgb.empty()) return say("shot failed");
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
    say("shot " + path);
}

// Whether the picture shows marks: pixels darker than a light background.
bool marked(const Picture& picture) {
    for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
        const int high = std::max({picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]});
        const int low = std::min({picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]});
        // The value is the middle between the strongest and weakest channel, so saturated colours
        // count as marks too: white gives 255 and is none, pure red gives (255 + 0) / 2 = 127 and
        // is one. An empty picture has no marks.
        if ((high + low) / 2 < 200) return true;
    }
    return false;
}

// Runs the loop until the window shows marks and has not changed for a
// second, or at most the given time: what the embed was asked to show is
// drawn, however busy the machine.
void settle(int milliseconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    Picture last = grab();
    auto unchangedSince = Clock::now();
    while (Clock::now() < end) {
        // The window is compared about ten times a second, and the end time may be passed by one
        // such step.
        run(100);
        Picture now = grab();
        if (!(now == last)) {
            last = std::move(now);
            unchangedSince = Clock::now();
        } else if (marked(last) && Clock::now() - unchangedSince >= std::chrono::seconds(1)) {
            break;
        }
    }
    say("settled");
}

// Returns false only for an unknown verb, which stops the script and makes the exit code 1. A
// refused call or failed embed is just printed, so the test has to look for it in the output.
// Words are split at white space; a blank inside an argument is written as %20.
bool command(const std::string& line) {
    Host& h = host();
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb.empty() || verb[0] == '#') return true;
    if (verb == "page") {
        std::string url;
        in >> url;
        h.page = Url::parse(url);
    } else if (verb == "embed") {
        std::string type;
        int width = 0, height = 0;
        in >> type >> width >> height;
        std::vector<std::string> names, values;
        for (std::string pair; in >> pair;) {
            // The pair is split at its first "=" before decoding, so "a=b=c" is the name "a" with
            // the value "b=c", and a name can contain the sign as %3D. Without "=" the value is
            // empty.
            const size_t eq = pair.find('=');
            names.push_back(decodePercent(pair.substr(0, eq)));
            values.push_back(eq == std::string::npos ? std::string() : decodePercent(pair.substr(eq + 1)));
        }
        // The pointers are taken only after both string lists are complete, since a later
        // push_back could move the strings. They are valid for the newp call and no longer.
        std::vector<char*> n, v;
        for (size_t i = 0; i < names.size(); ++i) {
            n.push_back(&names[i][0]);
            v.push_back(&values[i][0]);
        }
        const NPError made = h.plugin.newp(&type[0], &h.npp, NP_EMBED, static_cast<int16_t>(n.size()), n.data(),
                                           v.data(), nullptr);
        say("embed " + std::to_string(made));
        if (made != NPERR_NO_ERROR) return true;
        h.embedded = true;
        h.embedWindow = XCreateSimpleWindow(h.display, h.window, 10, 10, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), 0, 0, WhitePixel(h.display, 0));
        XMapWindow(h.display, h.embedWindow);
        // The plug-in may use an X connection of its own, and the server must know the window
        // before another connection can refer to it. Without this the creation request could still
        // sit in this connection's buffer when setwindow runs.
        XSync(h.display, False);
        NPWindow window{};
        window.window = h.embedWindow;
        window.width = static_cast<uint32_t>(width);
        window.height = static_cast<uint32_t>(height);
        window.type = NPWindowTypeWindow;
        h.plugin.setwindow(&h.npp, &window);
    } else if (verb == "resize") {
        int width = 0, height = 0;
        in >> width >> height;
        // The X window gets its new size, and the server has processed it, before the plug-in is
        // told, so both agree when the plug-in looks at the window.
        XResizeWindow(h.display, h.embedWindow, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(h.display, False);
        NPWindow window{};
        window.window = h.embedWindow;
        window.width = static_cast<uint32_t>(width);
        window.height = static_cast<uint32_t>(height);
        h.plugin.setwindow(&h.npp, &window);
    } else if (verb == "wait") {
        int ms = 0;
        in >> ms;
        run(ms);
    } else if (verb == "settle") {
        int ms = 0;
        in >> ms;
        settle(ms);
    } else if (verb == "call") {
        std::string method;
        in >> method;
        std::vector<std::unique_ptr<std::string>> keep;
        std::vector<NPVariant> args;
        for (std::string a; in >> a;) args.push_back(argument(a, keep));
        NPObject* object = scriptObject();
        NPVariant result{};
        const bool ok = object != nullptr &&
                        object->_class->invoke(object, identifier(method.c_str()), args.data(),
                                               static_cast<uint32_t>(args.size()), &result);
        say("call " + method + (ok ? " ok " + shown(result) : std::string(" refused")));
        // A string result belongs to the host after a successful call. Arguments are not released
        // this way, because their characters belong to keep.
        if (ok) browserTable().releasevariantvalue(&result);
        if (object != nullptr) releaseObject(object);
    } else if (verb == "get" || verb == "set") {
        std::string name, value;
        in >> name >> value;
        NPObject* object = scriptObject();
        std::vector<std::unique_ptr<std::string>> keep;
        NPVariant v = argument(value, keep);
        bool ok = false;
        if (object != nullptr && verb == "get") ok = object->_class->getProperty(object, identifier(name.c_str()), &v);
        if (object != nullptr && verb == "set") ok = object->_class->setProperty(object, identifier(name.c_str()), &v);
        say(verb + " " + name + (ok ? " ok" + (verb == "get" ? " " + shown(v) : std::string()) : std::string(" refused")));
        // Only a value that getProperty stored is released. After a set, or a refused get, the
        // variant still points into keep, and freeing it would free memory owned by a std::string.
        if (ok && verb == "get") browserTable().releasevariantvalue(&v);
        if (object != nullptr) releaseObject(object);
    } else if (verb == "shot") {
        std::string path;
        in >> path;
        screenshot(path);
    } else if (verb == "destroy") {
        if (h.embedded) h.plugin.destroy(&h.npp, nullptr);
        h.embedded = false;
        say("destroyed");
    } else {
        say("unknown " + verb);
        return false;
    }
    return true;
}

}  // namespace

// Libraries are never unloaded in this browser (Qt unloads its platform
// plug-ins, and with them the OpenGL driver, when the plug-in's Qt
// application goes): the leak checker names the library of every allocation
// it reports at exit, and the suite's suppressions of the system libraries
// apply.
extern "C" __attribute__((visibility("default"))) int dlclose(void*) { return 0; }

// Exits with 2 when the setup fails (arguments, display, Qt helper or module), with 1 when the
// plug-in doesn't initialize or the script has an unknown verb, and with 0 otherwise.
int main(int argc, char** argv) {
    Host& h = host();
    bool withQApplication = false;
    int timeout = 60000;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--with-qapplication") withQApplication = true;
        else if (a == "--as-file") h.asFile = true;
        else if (a == "--chunk" && i + 1 < argc) h.chunk = std::max(1, std::atoi(argv[++i]));
        else if (a == "--timeout" && i + 1 < argc) timeout = std::atoi(argv[++i]);
        else files.push_back(a);
    }
    if (files.size() != 2) {
        std::fprintf(stderr, "usage: %s [options] <plug-in module> <command file>\n", argv[0]);
        return 2;
    }
    // alarm() counts whole seconds, so the time is rounded up: 1500 ms becomes 2 s. Zero stays
    // zero and sets no alarm. When it fires, the signal's default action ends the process, even if
    // it hangs inside the plug-in.
    alarm(static_cast<unsigned>((timeout + 999) / 1000));
    h.display = XOpenDisplay(nullptr);
    if (h.display == nullptr) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    h.window = XCreateSimpleWindow(h.display, DefaultRootWindow(h.display), 0, 0, 700, 540, 0, 0,
                                   WhitePixel(h.display, 0));
    XMapWindow(h.display, h.window);
    XSync(h.display, False);

    using MakeQApplication = int (*)();
    MakeQApplication qtAlive = nullptr;
    if (withQApplication) {
        const std::string self = argv[0];
        // For "build/host" the directory part is "build/". When argv[0] has no slash, rfind()
        // gives npos, npos + 1 wraps to 0 and the bare library name is left to the loader's search
        // path.
        const std::string helper = self.substr(0, self.rfind('/') + 1) + "libovx-plugin-host-qt.so";
        // RTLD_GLOBAL makes the symbols of the helper and of the Qt it brings along available to
        // modules loaded later, so this has to come before the plug-in is opened.
        void* library = dlopen(helper.c_str(), RTLD_NOW | RTLD_GLOBAL);
        auto make = library != nullptr ? reinterpret_cast<MakeQApplication>(dlsym(library, "ovx_host_make_qapplication"))
                                       : nullptr;
        qtAlive = library != nullptr ? reinterpret_cast<MakeQApplication>(dlsym(library, "ovx_host_qapplication_alive"))
                                     : nullptr;
        if (make == nullptr || make() != 1) {
            std::fprintf(stderr, "no Qt application helper\n");
            return 2;
        }
    }

    h.module = dlopen(files[0].c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h.module == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto initialize = reinterpret_cast<NP_InitializeFunc>(dlsym(h.module, "NP_Initialize"));
    auto shutdown = reinterpret_cast<NP_ShutdownFunc>(dlsym(h.module, "NP_Shutdown"));
    const NPNetscapeFuncs table = browserTable();
    // The size is filled in before the call so that the plug-in can see how large a function table
    // it has been given; NP_Initialize then supplies the entries that the rest of the host calls.
    h.plugin.size = sizeof h.plugin;
    const NPError initialized = initialize != nullptr ? initialize(&table, &h.plugin) : NPError(NPERR_GENERIC_ERROR);
    say("initialize " + std::to_string(initialized));
    if (initialized != NPERR_NO_ERROR) return 1;

    std::ifstream script(files[1]);
    bool ok = true;
    for (std::string line; ok && std::getline(script, line);) ok = command(line);
    if (h.embedded) h.plugin.destroy(&h.npp, nullptr);
    run(50);
    say("shutdown " + std::to_string(shutdown != nullptr ? shutdown() : -1));
    // Asked after the plug-in's shutdown, to show whether that left the host's own Qt application
    // in place.
    if (qtAlive != nullptr) say(std::string("host qapplication ") + (qtAlive() == 1 ? "alive" : "gone"));
    XCloseDisplay(h.display);
    // The module stays loaded to the end: its Qt code does.
    return ok ? 0 : 1;
}
