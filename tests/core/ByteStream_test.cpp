// Byte streams into local files.
#include "WideText.h"

#include <ovxde/DEValueText.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace bytestream_test {

namespace {

// Gives each test a folder of its own and removes it afterwards, so a file count taken in a test
// concerns only what that test left there.
class ByteStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so the template has to be a
        // writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/ovx-bytestream-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        folder = tmpl;
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // string.
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Counts the lines printed by ls -A, which lists hidden names but not "." and "..", so a
    // leftover temporary file with a leading dot is counted too.
    size_t filesInFolder() const {
        size_t n = 0;
        FILE* ls = ::popen(("ls -A '" + folder + "'").c_str(), "r");
        char line[512];
        while (ls && std::fgets(line, sizeof line, ls)) ++n;
        if (ls) ::pclose(ls);
        return n;
    }
    std::string folder;
};

TEST_F(ByteStreamTest, WritesAndReplacesTheFile) {
    // The space and the two UTF-8 bytes of one accented letter check that the name survives the
    // conversion to UTF-16 and back to a file name.
    std::string path = folder + "/picture \xc3\xa9.bin";
    std::ofstream(path) << "old content that is longer";
    sDEByteStream* stream = DEGetByteStreamToLocalFile(ovxtest::u16(path).c_str());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->user, stream);
    const unsigned char bytes[] = {0, 1, 2, 255, 'x'};
    stream->write(stream->user, bytes, 5);
    // A write of zero bytes adds nothing and is no failure: the close below still answers 1.
    stream->write(stream->user, bytes, 0);
    std::string large(200000, 'z');
    stream->write(stream->user, reinterpret_cast<const unsigned char*>(large.data()),
                  static_cast<int>(large.size()));
    EXPECT_EQ(DEDestroyByteStreamToLocalFile(stream), 1);
    // The explicit length 5 is needed because the first byte is zero and would otherwise end the
    // string at once.
    EXPECT_EQ(read(path), std::string("\0\1\2\xff" "x", 5) + large);
    EXPECT_EQ(filesInFolder(), 1u);   // no temporary file is left behind
}

TEST_F(ByteStreamTest, UnwritablePathsGiveNull) {
    EXPECT_EQ(DEGetByteStreamToLocalFile(nullptr), nullptr);
    EXPECT_EQ(DEGetByteStreamToLocalFile(ovxtest::u16(folder + "/missing/x.bin").c_str()), nullptr);
    // An existing folder is refused as a target already when the stream is opened.
    EXPECT_EQ(DEGetByteStreamToLocalFile(ovxtest::u16(folder).c_str()), nullptr);
    EXPECT_EQ(DEGetByteStreamToLocalFile(u""), nullptr);
    EXPECT_EQ(DEDestroyByteStreamToLocalFile(nullptr), 0);
}

TEST_F(ByteStreamTest, LostBytesAnswerZeroAndKeepThePreviousFile) {
    std::string path = folder + "/data.bin";
    std::ofstream(path) << "previous";
    sDEByteStream* stream = DEGetByteStreamToLocalFile(ovxtest::u16(path).c_str());
    ASSERT_NE(stream, nullptr);
    const unsigned char bytes[] = {1, 2, 3};
    stream->write(stream->user, bytes, 3);
    // One failed write spoils the whole stream: the three good bytes before it are dropped as
    // well, and the close answers 0.
    stream->write(stream->user, nullptr, 3);   // a write that cannot be done
    EXPECT_EQ(DEDestroyByteStreamToLocalFile(stream), 0);
    EXPECT_EQ(read(path), "previous");
    EXPECT_EQ(filesInFolder(), 1u);
}

// The folder of the target disappears before the stream is closed: the
// bytes cannot reach the file, and the stream says so.
TEST_F(ByteStreamTest, VanishedFolderIsReported) {
    std::string sub = folder + "/gone";
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    sDEByteStream* stream = DEGetByteStreamToLocalFile(ovxtest::u16(sub + "/x.bin").c_str());
    // Opening succeeds because the folder still exists at this point. The loss shows in the answer
    // of the close.
    ASSERT_NE(stream, nullptr);
    std::system(("rm -rf '" + sub + "'").c_str());
    const unsigned char bytes[] = {1};
    stream->write(stream->user, bytes, 1);
    EXPECT_EQ(DEDestroyByteStreamToLocalFile(stream), 0);
}

}  // namespace

}  // namespace bytestream_test
