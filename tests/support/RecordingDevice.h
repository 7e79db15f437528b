// A graphic device that records every command it receives, for tests of
// the kernel's discretizers and of the objects that draw themselves.
#ifndef OVX_TESTS_RECORDINGDEVICE_H
#define OVX_TESTS_RECORDINGDEVICE_H

#include <ovxmk/MKGraphics.h>

#include <vector>

namespace ovxtest {

// One command as the device received it, with copies of its arrays.
struct RecordedCommand {
    int command = 0;
    int second = 0;
    int third = 0;
    std::vector<double> point;
    std::vector<double> attributes;
};

// A graphic device that logs every command. Vertex positions hold
// `pointSize` values; attribute counts follow the kind of the open group.
class RecordingDevice {
public:
    explicit RecordingDevice(int accepted = MK_GRAPHIC_ACCEPT_POINTS | MK_GRAPHIC_ACCEPT_LINES |
                                            MK_GRAPHIC_ACCEPT_TRIANGLES,
                             int pointSize = 4)
        : pointSize_(pointSize) {
        device_.viewportWidth = 640;
        device_.viewportHeight = 480;
        device_.displayValue1 = 20.0;
        device_.displayValue2 = 2.0;
        device_.acceptedKinds = accepted;
        device_.callback = &RecordingDevice::receive;
        device_.user = this;
    }

    MKGraphicDevice* device() { return &device_; }
    const std::vector<RecordedCommand>& commands() const { return commands_; }

    // True when every begin is closed by an end before the next begin and
    // at the end of the stream.
    bool balanced() const {
        bool open = false;
        for (const auto& c : commands_) {
            if (c.command == MK_GRAPHIC_BEGIN) {
                if (open) return false;
                open = true;
            } else if (c.command == MK_GRAPHIC_END) {
                if (!open) return false;
                open = false;
            } else if (!open) {
                return false;
            }
        }
        return !open;
    }

private:
    static unsigned char receive(void* user, const MKGraphicCommand* command) {
        auto* self = static_cast<RecordingDevice*>(user);
        RecordedCommand c;
        c.command = command->command;
        c.second = command->second;
        c.third = command->third;
        if (command->command == MK_GRAPHIC_BEGIN) self->kind_ = command->second;
        if (command->command == MK_GRAPHIC_VERTEX) {
            if (command->point != nullptr) c.point.assign(command->point, command->point + self->pointSize_);
            const int n = mkGraphicAttributesPerVertex(self->kind_);
            if (command->attributes != nullptr)
                c.attributes.assign(command->attributes, command->attributes + n);
        }
        self->commands_.push_back(c);
        return 1;
    }

    MKGraphicDevice device_{};
    int pointSize_;
    int kind_ = 0;
    std::vector<RecordedCommand> commands_;
};

}  // namespace ovxtest

#endif
