// Reads arbitrary bytes as an XML document; a document that reads must be
// written, read back to an equal tree, and written again to the same text.
#include "FuzzInput.h"
#include "StringTable.h"
#include "TextCodec.h"
#include "TreeRep.h"
#include "Writers.h"
#include "Xml.h"

#include <ovxde/DEConsole.h>
#include <ovxde/DEXml.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void quietMarker(void*, int) {}
void quietWrite(void*, const DEWChar*, int) {}

bool start() {
    if (!de::initializeXmlLibrary()) std::abort();
    DEConsole quiet{quietMarker, quietWrite, nullptr};
    DESetConsole(&quiet);
    return true;
}

std::u16string written(const sDETreeRep* tree) {
    std::u16string text;
    sDEOutStream out{de::appendTextCallback, &text};
    FUZZ_CHECK(DESerializeTreeRep(tree, &out) == 0);
    return text;
}

de::TreeRepPtr read(const std::string& bytes) {
    return de::TreeRepPtr(DEParseTreeRepFromString(bytes.data(), static_cast<int>(bytes.size())));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = start();
    (void)started;
    if (size == 0 || size > (1u << 20)) return 0;
    {
        const std::string bytes(reinterpret_cast<const char*>(data), size);
        de::TreeRepPtr tree = read(bytes);
        if (tree) {
            const std::u16string once = written(tree.get());
            de::TreeRepPtr back = read(de::toUtf8(once));
            FUZZ_CHECK(back != nullptr);
            FUZZ_CHECK(DEAreTreeRepEqual(back.get(), tree.get()) == 1);
            FUZZ_CHECK(written(back.get()) == once);
        }
    }
    // Element names are interned as documents use them: start afresh.
    de::clearStringTable();
    return 0;
}
