// Compiles the text lines of HUD template actions into command streams.
#include "EngineCore/HighLevel/HUD/HUDActionText.h"

#include <cstring>

#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

namespace {

// A bounded reader over one line.
struct LineCursor {
    // The line need not be zero-terminated: iLength alone bounds it, and Peek may be called only
    // while AtEnd is false.
    const char* pLine;
    u32 iLength;
    u32 iPosition;

    bool AtEnd() const { return iPosition >= iLength; }
    char Peek() const { return pLine[iPosition]; }
    // The decimal digits at the position, saturated at 0xFFFFFFFF.
    u32 TakeDigits() {
        u64 value = 0;
        while (!AtEnd() && Peek() >= '0' && Peek() <= '9') {
            value = value * 10u + static_cast<u64>(Peek() - '0');
            // Clamping after each digit keeps the next multiplication by ten well inside 64 bits.
            // Digits past the limit are still consumed, so the cursor ends after the whole number.
            if (value > 0xFFFFFFFFull) value = 0xFFFFFFFFull;
            ++iPosition;
        }
        return static_cast<u32>(value);
    }
    // Steps past the next occurrence of c; false, at the end, when there is none.
    bool SkipPast(char c) {
        while (!AtEnd()) {
            // The position moves before the comparison, so on success it rests just after c;
            // characters in between are ignored.
            if (pLine[iPosition++] == c) return true;
        }
        return false;
    }
};

// The integer of the value's leading decimal digits, saturated.
u32 LeadingInteger(const char* value, u32 length) {
    // Without a leading digit the result is 0: "12ab" gives 12, "-1" gives 0.
    LineCursor cursor = {value, length, 0};
    return cursor.TakeDigits();
}

// "<instance>.<value>" into buffer; false when it does not fit.
bool MakeInstanceTag(const char* instance, const char* value, u32 length, char* buffer) {
    const size_t prefix = std::strlen(instance);
    // The two extra bytes are the dot and the terminating zero: "menu" and "ok" need 4 + 1 + 2 + 1
    // = 8.
    if (prefix + 1u + length + 1u > HUDActionText::kValueBufferSize) return false;
    std::memcpy(buffer, instance, prefix);
    buffer[prefix] = '.';
    std::memcpy(buffer + prefix + 1u, value, length);
    buffer[prefix + 1u + length] = '\0';
    return true;
}

// Turns one token into at most one pushed argument. The value is not zero-terminated, so each case
// limits itself to length or copies into the local buffer.
void PushToken(HUDTree& tree, HUDAction& action, const char* instance, u32 kind, const char* value, u32 length) {
    char buffer[HUDActionText::kValueBufferSize];
    switch (kind) {
        case HUDActionText::kTokenNumber:
        case HUDActionText::kTokenNumberAlias: {
            float number = 0.0f;
            const u32 count = length < HUDActionText::kNumberLength ? length : HUDActionText::kNumberLength;
            // Text that does not parse pushes nothing, so the command then has one argument fewer.
            if (String::ParseFloat(value, count, false, &number)) action.PushCommandArgument(number);
            break;
        }
        case HUDActionText::kTokenString: {
            // Longer strings are cut, leaving one byte for the terminating zero.
            const u32 count = length < HUDActionText::kValueBufferSize - 1u ? length : HUDActionText::kValueBufferSize - 1u;
            std::memcpy(buffer, value, count);
            buffer[count] = '\0';
            action.PushCommandArgument(static_cast<const char*>(buffer));
            break;
        }
        case HUDActionText::kTokenBoolean:
            action.PushCommandArgument(LeadingInteger(value, length) != 0);
            break;
        case HUDActionText::kTokenElement: {
            const bool fits = MakeInstanceTag(instance, value, length, buffer);
            // A tag that does not fit still pushes a null reference, so the arguments after it
            // keep their places. The cast selects the component overload.
            action.PushCommandArgument(fits ? tree.GetElement(buffer) : static_cast<const HUDElement*>(nullptr));
            break;
        }
        case HUDActionText::kTokenTimer: {
            const bool fits = MakeInstanceTag(instance, value, length, buffer);
            action.PushCommandArgument(fits ? tree.GetTimer(buffer) : static_cast<const HUDTimer*>(nullptr));
            break;
        }
        case HUDActionText::kTokenAction: {
            const bool fits = MakeInstanceTag(instance, value, length, buffer);
            // The name is looked up now, not when the command runs, so the tree must already hold
            // the action for the reference to name it.
            action.PushCommandArgument(fits ? tree.GetAction(buffer) : static_cast<const HUDAction*>(nullptr));
            break;
        }
        case HUDActionText::kTokenRuntimeValue:
            action.PushCommandRuntimeArgument(static_cast<HUDAction::RuntimeValue>(LeadingInteger(value, length) & 0xFFu));
            break;
        default:
            break;
    }
}

}  // namespace

// Expects "<type>" followed by "<kind,length>value" tokens. With k as a number kind,
// "<13><k,3>0.5" opens command 13, pushes 0.5 and closes it. Malformed text ends the token loop,
// and the arguments pushed so far remain.
bool HUDActionText::CompileLine(HUDTree& tree, HUDAction& action, const char* instance, const char* line,
                                u32 length) {
    if (!instance) instance = "";
    if (!line) length = 0;
    LineCursor cursor = {line, length, 0};
    // A line that does not start with '<' keeps type 0 and gets no arguments, only the terminator.
    u32 type = 0;
    bool tokens = false;
    if (!cursor.AtEnd() && cursor.Peek() == '<') {
        ++cursor.iPosition;
        type = cursor.TakeDigits();
        tokens = cursor.SkipPast('>');
    }
    if (!action.BeginCommand(static_cast<HUDAction::CommandType>(type & 0xFFu))) return false;
    while (tokens && !cursor.AtEnd() && cursor.Peek() == '<') {
        ++cursor.iPosition;
        const u32 kind = cursor.TakeDigits();
        if (!cursor.SkipPast(',')) break;
        const u32 valueLength = cursor.TakeDigits();
        if (!cursor.SkipPast('>')) break;
        // Comparing with the remaining length avoids a sum that could wrap, as a saturated length
        // of 0xFFFFFFFF would. The position never exceeds length, so the subtraction cannot go
        // below zero.
        if (valueLength > length - cursor.iPosition) break;
        PushToken(tree, action, instance, kind, line + cursor.iPosition, valueLength);
        // Stepping by the declared length lets a value contain '<', ',' or '>' itself.
        cursor.iPosition += valueLength;
    }
    // Also reached after a malformed token, so the next command in the stream starts after a
    // terminator.
    return action.EndCommand();
}

}  // namespace EngineCore
}  // namespace Velmora
