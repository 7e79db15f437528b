// Runs a part of a test under a comma-decimal locale when one is installed.
#ifndef OVX_TESTS_COMMALOCALE_H
#define OVX_TESTS_COMMALOCALE_H

#include <clocale>
#include <string>

namespace ovxtest {

// Sets LC_ALL to a comma-decimal locale for its lifetime (de_DE first);
// active() tells whether one was found.
class ScopedCommaLocale {
public:
    ScopedCommaLocale() {
        const char* old = std::setlocale(LC_ALL, nullptr);
        saved = old != nullptr ? old : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (std::setlocale(LC_ALL, name) != nullptr) {
                found = true;
                break;
            }
        }
    }
    ~ScopedCommaLocale() { std::setlocale(LC_ALL, saved.c_str()); }
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    bool active() const { return found; }

private:
    std::string saved;
    bool found = false;
};

}  // namespace ovxtest

#endif
