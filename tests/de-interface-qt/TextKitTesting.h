// A stand-in owner of rich texts for the text kit's tests: it answers
// get_text_facet from a table of facet texts by object index and facet, and
// records set_text_facet.
#ifndef OVX_TESTS_TEXTKITTESTING_H
#define OVX_TESTS_TEXTKITTESTING_H

#include <ovxbase/DETextKit.h>
#include <ovxbase/DEValues.h>

#include <QString>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "QtShellTesting.h"

namespace ovxtest {

// Answers the two text facet messages from one process-wide table and logs what was asked and
// stored. fakeTextOwnerProc does the answering and hands other messages to object_proc;
// TextKitTest registers it for DE_ID_TEXT and creates one owner object with it. Since the table
// and both logs belong to the process and not to an object, SetUp and TearDown replace them with
// empty ones. A test fills the table through setFacet before it asks for a text.
struct FakeTextOwner {
    // Facet texts by (index, facet).
    std::map<std::pair<int, std::u16string>, std::u16string> facets;
    // Requests seen: index, facet, precision, approximation allowed.
    struct Request {
        int index;
        std::u16string facet;
        int precision;
        bool approx;
    };
    std::vector<Request> requests;
    std::vector<std::pair<std::pair<int, std::u16string>, std::u16string>> stored;

    static FakeTextOwner& get() {
        static FakeTextOwner owner;
        return owner;
    }
};

inline int fakeTextOwnerProc(sDEObject* o, int message, void* argument) {
    auto& fake = FakeTextOwner::get();
    if (message == DE_ID_GET_TEXT_FACET) {
        auto* info = static_cast<DEGetTextFacetInfo*>(argument);
        std::u16string facet = info->facet ? info->facet : u"";
        // Logged before the lookup, so a request for a facet missing from the table is recorded
        // too, although it is answered with 0.
        fake.requests.push_back({info->index, facet, info->precision, info->allowApproximation});
        auto it = fake.facets.find({info->index, facet});
        if (it == fake.facets.end()) return 0;
        info->out->write(info->out->user, it->second.c_str(), static_cast<int>(it->second.size()));
        return 1;
    }
    if (message == DE_ID_SET_TEXT_FACET) {
        auto* info = static_cast<DESetTextFacetInfo*>(argument);
        // The text goes to the log only: a later get still answers what setFacet put in the table.
        // Null facet or text is logged as an empty string.
        fake.stored.push_back({{info->index, info->facet ? info->facet : u""}, info->text ? info->text : u""});
        return 1;
    }
    return object_proc(o, message, argument);
}

class TextKitTest : public QtShellTest {
protected:
    void SetUp() override {
        QtShellTest::SetUp();
        FakeTextOwner::get() = FakeTextOwner();
        ASSERT_EQ(DERegisterClass(DE_ID_TEXT, DE_ID_OBJECT, 0, fakeTextOwnerProc), 1);
        owner = DECreateObject(DE_ID_TEXT, application, nullptr);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override {
        FakeTextOwner::get() = FakeTextOwner();
        QtShellTest::TearDown();
    }
    static void setFacet(int index, const std::u16string& facet, const std::u16string& text) {
        FakeTextOwner::get().facets[{index, facet}] = text;
    }
    static QString q(const char16_t* text) { return QString::fromUtf16(text); }

    sDEObject* owner = nullptr;
};

}  // namespace ovxtest

#endif
