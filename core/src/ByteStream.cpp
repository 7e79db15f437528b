// Byte streams into local files.
#include "LocalFile.h"
#include "TextCodec.h"

#include <ovxde/DEValueText.h>

#include <new>
#include <string>

namespace de {

namespace {

// Lets callers write bytes to a local file through a callback stream. Opening ties a file writer
// to a new stream, this callback passes non-empty blocks on to that writer, and destroying the
// stream commits the file and frees both.
void writeBytes(void* user, const unsigned char* bytes, int count) {
    auto* stream = static_cast<sDEByteStream*>(user);
    if (stream == nullptr || stream->target == nullptr || count <= 0) return;
    static_cast<LocalFileWriter*>(stream->target)->write(bytes, static_cast<size_t>(count));
}

}  // namespace

}  // namespace de

DE_API sDEByteStream* DEGetByteStreamToLocalFile(const DEWChar* path) {
    if (path == nullptr) return nullptr;
    std::unique_ptr<de::LocalFileWriter> file = de::LocalFileWriter::open(de::toUtf8(path));
    if (!file) return nullptr;
    auto* stream = new (std::nothrow) sDEByteStream{de::writeBytes, nullptr, nullptr};
    if (stream == nullptr) return nullptr;
    // The callback casts its user pointer to the stream, through which it finds the writer.
    stream->user = stream;
    stream->target = file.release();
    return stream;
}

DE_API int DEDestroyByteStreamToLocalFile(sDEByteStream* stream) {
    if (stream == nullptr) return 0;
    // Owning the writer again frees it whether or not the commit succeeds.
    std::unique_ptr<de::LocalFileWriter> file(static_cast<de::LocalFileWriter*>(stream->target));
    delete stream;
    return file && file->commit() ? 1 : 0;
}
