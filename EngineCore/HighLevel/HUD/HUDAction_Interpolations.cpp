// HUD action: the commands that move a component property towards a target over time (position,
// size, width, height, opacity, progress value, colours, rotation), a frame at a time.
#include <cmath>

#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDElement.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The highest byte of iRGBA becomes channel 0 and the lowest channel 3: 0x11223344 gives 17, 34,
// 51 and 68. ChannelsToColor hands them back in the same order.
void ColorToChannels(GFXColor color, float* channels) {
    for (u32 i = 0; i < 4; ++i) channels[i] = static_cast<float>((color.iRGBA >> (24 - 8 * i)) & 0xFF);
}

GFXColor ChannelsToColor(const float* channels) {
    return GFXColor(HUDAction::NumberToByte(channels[0]), HUDAction::NumberToByte(channels[1]),
                    HUDAction::NumberToByte(channels[2]), HUDAction::NumberToByte(channels[3]));
}
}  // namespace

// Moves each value by factor of the distance still left, since the values come from the component
// each frame and no starting value is kept here. From 100 towards 200, a factor of 0.25 gives 125,
// and 0.25 again on the next frame gives 143.75. Returns true while the command has to go on.
bool HUDAction::StepInterpolation(float* values, const float* targets, u32 count, bool integer, float durationMs,
                                  u32 interpolator, float dt) {
    bool atTarget = true;
    for (u32 i = 0; i < count; ++i) atTarget = atTarget && values[i] == targets[i];
    float factor = 1.0f;
    const bool goesOn = StepTimedCommand(durationMs, interpolator, atTarget, dt, factor);
    for (u32 i = 0; i < count; ++i) {
        // On the last frame the targets are taken as they are, so no rounding of the steps is left
        // in the result.
        if (!goesOn) {
            values[i] = targets[i];
            continue;
        }
        const float next = values[i] + (targets[i] - values[i]) * factor;
        // Properties held as bytes drop the fraction at each step: 10 towards 20 with a factor of
        // 0.25 is 12.5 and becomes 12.
        values[i] = integer ? static_cast<float>(NumberToByte(next)) : next;
    }
    return goesOn;
}

// Returns false only for a type that is not an interpolation; yielded tells whether the command
// wants another frame. The arguments are read again on each run, so a target given as a runtime
// value can change under way.
bool HUDAction::RunInterpolation(u8 type, u32 start, float dt, bool& yielded) {
    // Channels read from the stream before the interpolator and duration.
    u32 count;
    switch (type) {
        case kCommandTypeInterpolateWidth: case kCommandTypeInterpolateHeight: case kCommandTypeInterpolateOpacity:
        case kCommandTypeInterpolateProgressValue: case kCommandTypeInterpolateRotation: count = 1; break;
        case kCommandTypeInterpolatePosition: case kCommandTypeInterpolateSize: count = 2; break;
        case kCommandTypeInterpolateBackgroundColor: case kCommandTypeInterpolateForegroundColor:
        case kCommandTypeInterpolateBorderColor: count = 4; break;
        default: return false;
    }
    // The arguments are consumed before the component is checked, so that the stream stands behind
    // this command even when there is nothing to move.
    HUDElement* element = CommandRead_Element();
    float targets[4];
    for (u32 i = 0; i < count; ++i) targets[i] = CommandRead_Number();
    const u32 interpolator = NumberToByte(CommandRead_Number());
    const float durationMs = CommandRead_Number();
    SkipCommandArguments();
    yielded = false;
    if (!element) {
        // A component can be gone halfway through; the time spent so far must not count for a
        // later timed command.
        fElapsed = 0.0f;
        return true;
    }
    float values[4];
    bool integer = false;
    // Taken before the step, so that the width and height commands can write the other dimension
    // back unchanged.
    const Vector2 size = element->GetSize();
    switch (type) {
        case kCommandTypeInterpolatePosition:
            values[0] = element->GetPosition().x, values[1] = element->GetPosition().y;
            targets[0] = PercentToPosition(targets[0]), targets[1] = PercentToPosition(targets[1]);
            break;
        case kCommandTypeInterpolateSize:
            values[0] = size.x, values[1] = size.y;
            targets[0] = PercentToSize(targets[0]), targets[1] = PercentToSize(targets[1]);
            break;
        case kCommandTypeInterpolateWidth: values[0] = size.x, targets[0] = PercentToSize(targets[0]); break;
        case kCommandTypeInterpolateHeight: values[0] = size.y, targets[0] = PercentToSize(targets[0]); break;
        case kCommandTypeInterpolateOpacity:
        case kCommandTypeInterpolateProgressValue:
            values[0] = type == kCommandTypeInterpolateOpacity ? element->GetOpacity() : element->ProgressGetValue();
            // Brought to a whole byte first, so that it can equal the component's value in
            // StepInterpolation: 127.6 becomes 127. Only the low eight bits stay, so 300 becomes
            // 44.
            targets[0] = NumberToByte(targets[0]);
            integer = true;
            break;
        case kCommandTypeInterpolateRotation:
            values[0] = element->GetRotation(), targets[0] = DegreesToRadians(targets[0]);
            break;
        default: {
            const GFXColor color = type == kCommandTypeInterpolateBackgroundColor   ? element->GetBackgroundColor()
                                   : type == kCommandTypeInterpolateForegroundColor ? element->GetForegroundColor()
                                                                                    : element->GetBorderColor();
            ColorToChannels(color, values);
            for (u32 i = 0; i < 4; ++i) targets[i] = NumberToByte(targets[i]);
            integer = true;
            break;
        }
    }
    // The result is written below on the last frame too, which is what brings the component to its
    // target.
    yielded = StepInterpolation(values, targets, count, integer, durationMs, interpolator, dt);
    switch (type) {
        case kCommandTypeInterpolatePosition: element->SetPosition(Vector2(values[0], values[1])); break;
        case kCommandTypeInterpolateSize: element->SetSize(Vector2(values[0], values[1])); break;
        case kCommandTypeInterpolateWidth: element->SetSize(Vector2(values[0], size.y)); break;
        case kCommandTypeInterpolateHeight: element->SetSize(Vector2(size.x, values[0])); break;
        case kCommandTypeInterpolateOpacity: element->SetOpacity(NumberToByte(values[0])); break;
        case kCommandTypeInterpolateProgressValue: element->ProgressSetValue(NumberToByte(values[0])); break;
        case kCommandTypeInterpolateRotation: element->SetRotation(WrapRotation(values[0])); break;
        case kCommandTypeInterpolateBackgroundColor: element->SetBackgroundColor(ChannelsToColor(values)); break;
        case kCommandTypeInterpolateForegroundColor: element->SetForegroundColor(ChannelsToColor(values)); break;
        default: element->SetBorderColor(ChannelsToColor(values)); break;
    }
    if (yielded) Yield(start, type);
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
