// A text sink for kernel serializers that records every write it receives.
#ifndef OVX_TESTS_RECORDINGSINK_H
#define OVX_TESTS_RECORDINGSINK_H

#include <ovxmk/MKTypes.h>

#include <string>
#include <vector>

#include "WideText.h"

namespace ovxtest {

struct RecordingSink {
    std::vector<std::u16string> writes;
    MKTextSink sink{&RecordingSink::write, this};

    RecordingSink() = default;
    RecordingSink(const RecordingSink&) = delete;
    RecordingSink& operator=(const RecordingSink&) = delete;

    static void write(void* user, const DEWChar* text, int count) {
        static_cast<RecordingSink*>(user)->writes.emplace_back(text, text + count);
    }
    int calls() const { return static_cast<int>(writes.size()); }
    // The text of the latest write; empty before any.
    std::u16string last() const { return writes.empty() ? std::u16string() : writes.back(); }
    // The one text written, or a note of how many writes there were.
    std::string only() const {
        return writes.size() == 1 ? u8(writes[0]) : "<" + std::to_string(writes.size()) + " writes>";
    }
};

}  // namespace ovxtest

#endif
