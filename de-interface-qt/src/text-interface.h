// The engine class text_interface: the text kit's rich-text handles and the
// procedure answering the tk_ class messages.
#ifndef DEQT_TEXT_INTERFACE_H
#define DEQT_TEXT_INTERFACE_H

#include <ovxbase/DETextKit.h>
#include <ovxde/DEObject.h>

#include <QString>
#include <cstdint>
#include <memory>

namespace deqt {
class TextLayout;
class TKEditor;
constexpr std::uint32_t kTextHandleMagic = 0xcae3eca5u;
}  // namespace deqt

struct sTKHandle {
    std::uint32_t magic = deqt::kTextHandleMagic;
    QString markup;
    std::unique_ptr<deqt::TextLayout> layout;
    int upToDate = 0;
    deqt::TKEditor* editor = nullptr;
    sDEObject* owner = nullptr;
};

namespace deqt {

// Whether the handle was made by the kit and is still alive (looked up
// before any of its fields is read).
bool isLiveHandle(const sTKHandle* handle);
bool register_text_interface();
int text_interface_proc(sDEObject* object, int message, void* argument);
int attachTextEditor(sTKHandle* handle, TKEditor* editor);

}  // namespace deqt

#endif
