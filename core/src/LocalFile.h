// Writing a local file safely: the bytes go into a temporary file beside the
// target, which replaces the target only when everything was written.
#ifndef OVXDE_LOCALFILE_H
#define OVXDE_LOCALFILE_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace de {

class LocalFileWriter {
public:
    // A writer for the UTF-8 path, or null when the temporary file cannot be
    // made; error, when given, then receives the system's error number.
    static std::unique_ptr<LocalFileWriter> open(const std::string& path, int* error = nullptr);
    ~LocalFileWriter();  // discards the temporary file unless committed
    LocalFileWriter(const LocalFileWriter&) = delete;
    LocalFileWriter& operator=(const LocalFileWriter&) = delete;

    // Records a failure instead of reporting it; later writes are dropped.
    void write(const void* bytes, size_t count);
    // Flushes, closes and renames over the target. False when any write,
    // the flush, the close or the rename failed; the target is then untouched.
    bool commit();
    // The system's error number of the first step that failed, or 0.
    int error() const { return error_; }

private:
    LocalFileWriter(int fd, std::string tempPath, std::string targetPath);
    bool flush();
    bool writeAll(const unsigned char* data, size_t count);
    void discard();
    void fail(int error);

    int fd_;
    std::string tempPath_;
    std::string targetPath_;
    std::vector<unsigned char> buffer_;
    size_t written_ = 0;      // bytes in the file
    size_t writtenBack_ = 0;  // bytes whose writing to the disk has begun
    int error_ = 0;  // errno of the first failure
};

}  // namespace de

#endif
