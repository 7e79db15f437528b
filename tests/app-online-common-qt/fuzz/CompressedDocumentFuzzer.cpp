// Decodes arbitrary text as a compressed document and parses what comes out:
// a decoded form is every byte of the compressed text with its NUL, never
// more than 64 MiB, and encoding it again gives it back; the bytes parse into
// a tree or not, and a document tree is read into an application object.
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/InterfaceIds.h>

#include <QString>
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "application.h"
#include "tav-app-instance.h"

namespace {

sDEObject* application() {
    static sDEObject* object = [] () -> sDEObject* {
        if (DEInitialize(u"h64", nullptr) < 0) return nullptr;
        for (const char16_t* module : {u"base", u"geometry3", u"interface"})
            if (DELoadModule(module, nullptr, nullptr) < 0) return nullptr;
        if (!app::register_application()) return nullptr;
        return DECreateObject(DE_ID_APPLICATION, nullptr, nullptr);
    }();
    return object;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sDEObject* owner = application();
    FUZZ_CHECK(owner != nullptr);
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray bytes = app::decodeCompressedDocument(text);
    if (bytes.isNull()) return 0;
    FUZZ_CHECK(!bytes.isEmpty() && bytes.size() <= 64 * 1024 * 1024);
    // The form of these bytes without their last one decodes to them again.
    if (bytes.endsWith('\0'))
        FUZZ_CHECK(app::decodeCompressedDocument(app::encodeCompressedDocument(bytes.chopped(1))) == bytes);
    sDETreeRep* tree = DEParseTreeRepFromString(bytes.constData(), static_cast<int>(bytes.size()));
    if (tree == nullptr) return 0;
    if (tree->elementId == DE_ID_DOCUMENT) {
        if (sDEObject* document = DEParseObject(tree, owner, nullptr)) DEDestroyObject(document);
    }
    DEDestroyTreeRep(tree);
    return 0;
}
