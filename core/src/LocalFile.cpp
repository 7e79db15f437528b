// Writing a local file through a temporary file and a rename.
#include "LocalFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace de {

namespace {

constexpr size_t kBufferSize = 1u << 16;
// Written bytes are handed to the disk in steps of this size while the file
// is being written, so that the closing fsync waits only for the last step.
constexpr size_t kWritebackStep = 1u << 20;

// The permissions a newly created file would get.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

LocalFileWriter::LocalFileWriter(int fd, std::string tempPath, std::string targetPath)
    : fd_(fd), tempPath_(std::move(tempPath)), targetPath_(std::move(targetPath)) {
    buffer_.reserve(kBufferSize);
}

std::unique_ptr<LocalFileWriter> LocalFileWriter::open(const std::string& path, int* error) {
    const auto refused = [error](int number) {
        if (error != nullptr) *error = number;
        return nullptr;
    };
    if (path.empty() || path.find('\0') != std::string::npos) return refused(EINVAL);
    if (path.back() == '/') return refused(EISDIR);
    struct stat info;
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) return refused(EISDIR);
    std::string temp = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return refused(errno);
    // The target's own permissions, or those of a new file.
    ::fchmod(fd, exists && S_ISREG(info.st_mode) ? info.st_mode & 07777 : newFileMode());
    return std::unique_ptr<LocalFileWriter>(new LocalFileWriter(fd, std::move(temp), path));
}

LocalFileWriter::~LocalFileWriter() { discard(); }

void LocalFileWriter::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(tempPath_.c_str());
    }
}

void LocalFileWriter::fail(int error) {
    if (error_ == 0) error_ = error != 0 ? error : EIO;
}

void LocalFileWriter::write(const void* bytes, size_t count) {
    if (error_ != 0 || fd_ < 0 || count == 0) return;
    if (bytes == nullptr) {
        fail(EINVAL);
        return;
    }
    const auto* data = static_cast<const unsigned char*>(bytes);
    if (buffer_.empty() && count >= kBufferSize) {
        // A writer that buffers itself: its pieces go straight to the file.
        writeAll(data, count);
        return;
    }
    while (count > 0) {
        if (buffer_.size() == kBufferSize && !flush()) return;
        size_t room = kBufferSize - buffer_.size();
        size_t piece = count < room ? count : room;
        buffer_.insert(buffer_.end(), data, data + piece);
        data += piece;
        count -= piece;
    }
}

bool LocalFileWriter::writeAll(const unsigned char* data, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::write(fd_, data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing has met the end of the room.
            fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    written_ += count;
    if (written_ - writtenBack_ >= kWritebackStep) {
        // Only starts the writing; a failure shows at the fsync.
        ::sync_file_range(fd_, static_cast<off_t>(writtenBack_), static_cast<off_t>(written_ - writtenBack_),
                          SYNC_FILE_RANGE_WRITE);
        writtenBack_ = written_;
    }
    return true;
}

bool LocalFileWriter::flush() {
    const bool ok = writeAll(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
}

bool LocalFileWriter::commit() {
    if (fd_ < 0) return false;
    if (error_ == 0) flush();
    if (error_ == 0 && ::fsync(fd_) != 0 && errno != EINVAL) fail(errno);
    if (::close(fd_) != 0) fail(errno);
    fd_ = -1;
    if (error_ == 0 && ::rename(tempPath_.c_str(), targetPath_.c_str()) != 0) fail(errno);
    if (error_ != 0) ::unlink(tempPath_.c_str());
    return error_ == 0;
}

}  // namespace de
