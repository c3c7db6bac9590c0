// HUD action: the commands that set a component's properties and texts at once, move the cursor,
// change the focus and modal state, and line components up with others; and the number
// conversions every command shares.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "EngineCore/HighLevel/Graphics/Textures/GFXTexture.h"
#include "EngineCore/HighLevel/HUD/HUDAction.h"
#include "EngineCore/HighLevel/HUD/HUDTree.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Math/MathConstants.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// 2^63 as a float: the first value a 64-bit integer cannot hold.
constexpr float kInteger64Limit = 9223372036854775808.0f;

// Goes through a signed 64-bit integer so that negative numbers keep their two's complement bits
// when narrowed afterwards. The checks come first because C++ leaves the conversion of NaN or of a
// float outside the integer's range undefined. Only the 64-bit range saturates; the callers cut
// the result to 8 or 32 bits.
u64 TruncateSaturated(float value) {
    if (std::isnan(value)) return 0;
    if (value >= kInteger64Limit) return static_cast<u64>(INT64_MAX);
    if (value <= -kInteger64Limit) return static_cast<u64>(INT64_MIN);
    return static_cast<u64>(static_cast<s64>(value));
}

// Read one at a time in a loop: C++ does not fix the order in which constructor arguments are
// evaluated, so reading inside the call could swap channels.
GFXColor ReadColor(HUDAction& action) {
    u8 channels[4];
    for (u8& channel : channels) channel = HUDAction::NumberToByte(action.CommandRead_Number());
    return GFXColor(channels[0], channels[1], channels[2], channels[3]);
}
}  // namespace

// Drops the fraction and keeps the low eight bits without clamping: 2.9 gives 2, 300 gives 44 and
// -1 gives 255.
u8 HUDAction::NumberToByte(float value) { return static_cast<u8>(TruncateSaturated(value)); }

// Keeps the low 32 bits: -1 gives 4294967295 and 4294967296 gives 0.
u32 HUDAction::NumberToUnsigned(float value) { return static_cast<u32>(TruncateSaturated(value)); }

// Brings the angle strictly between minus and plus one full turn, with its sign kept: the radians
// of 450 degrees become those of 90, and -450 becomes -90. Smaller angles pass unchanged, so -90
// does not become 270.
float HUDAction::WrapRotation(float radians) {
    return std::fabs(radians) >= kTwoPi ? std::fmod(radians, kTwoPi) : radians;
}

// Types outside the list return false before the stream is touched. For the others the component
// is read first, each case reads its own values, and what is left is skipped at the end.
bool HUDAction::RunPropertyCommand(u8 type) {
    switch (type) {
        case kCommandTypeSetVisible: case kCommandTypeSetActive: case kCommandTypeSetFocus:
        case kCommandTypeSetPosition: case kCommandTypeSetSize: case kCommandTypeSetWidth:
        case kCommandTypeSetHeight: case kCommandTypeSetOpacity: case kCommandTypeSetRotation:
        case kCommandTypeRotate: case kCommandTypeSetBackgroundColor: case kCommandTypeSetForegroundColor:
        case kCommandTypeSetBorderColor: case kCommandTypeSetBackgroundImage:
        case kCommandTypeSetBackgroundImageUVOffset: case kCommandTypeSetBackgroundImageUVScale:
        case kCommandTypeEnterModalMode: case kCommandTypeLeaveModalMode:
            break;
        default: return false;
    }
    HUDElement* element = CommandRead_Element();
    // Stands before the null check so that a focus command without a component still reaches the
    // tree, with null.
    if (type == kCommandTypeSetFocus && pTree) pTree->SetFocusedElement(element);
    if (!element) {
        SkipCommandArguments();
        return true;
    }
    switch (type) {
        case kCommandTypeSetVisible: element->SetVisible(CommandRead_Boolean()); break;
        case kCommandTypeSetActive: element->SetActive(CommandRead_Boolean()); break;
        case kCommandTypeSetPosition: {
            // The first coordinate gets its own statement because the order of two reads inside
            // the constructor call would be unspecified, and the coordinates could change places.
            const float x = CommandRead_Number();
            element->SetPosition(Vector2(PercentToPosition(x), PercentToPosition(CommandRead_Number())));
            break;
        }
        case kCommandTypeSetSize: {
            const float w = CommandRead_Number();
            element->SetSize(Vector2(PercentToSize(w), PercentToSize(CommandRead_Number())));
            break;
        }
        case kCommandTypeSetWidth:
            // The stream holds one number; the height is the component's present one.
            element->SetSize(Vector2(PercentToSize(CommandRead_Number()), element->GetSize().y));
            break;
        case kCommandTypeSetHeight:
            element->SetSize(Vector2(element->GetSize().x, PercentToSize(CommandRead_Number())));
            break;
        case kCommandTypeSetOpacity: element->SetOpacity(NumberToByte(CommandRead_Number())); break;
        case kCommandTypeSetRotation:
            element->SetRotation(WrapRotation(DegreesToRadians(CommandRead_Number())));
            break;
        case kCommandTypeRotate:
            // Relative to the present angle: 350 degrees turned by 20 gives 370, wrapped to 10.
            element->SetRotation(WrapRotation(element->GetRotation() + DegreesToRadians(CommandRead_Number())));
            break;
        case kCommandTypeSetBackgroundColor: element->SetBackgroundColor(ReadColor(*this)); break;
        case kCommandTypeSetForegroundColor: element->SetForegroundColor(ReadColor(*this)); break;
        case kCommandTypeSetBorderColor: element->SetBorderColor(ReadColor(*this)); break;
        case kCommandTypeSetBackgroundImage: SetBackgroundImageByName(element, CommandRead_String()); break;
        case kCommandTypeSetBackgroundImageUVOffset: {
            const float u = CommandRead_Number();
            Vector2 offset(u, CommandRead_Number());
            // An optional third argument, when true, adds the offset to the present one: 0.1 on
            // top of 0.25 gives 0.35. Without the peek, a command that ends after two numbers
            // would lose its end marker to the read.
            if (PeekCommandArgumentType() != kArgumentTypeEnd && CommandRead_Boolean())
                offset = Vector2(offset.x + element->GetBackgroundImageUVOffset().x,
                                 offset.y + element->GetBackgroundImageUVOffset().y);
            element->SetBackgroundImageUVOffset(offset);
            break;
        }
        case kCommandTypeSetBackgroundImageUVScale: {
            const float u = CommandRead_Number();
            element->SetBackgroundImageUVScale(Vector2(u, CommandRead_Number()));
            break;
        }
        case kCommandTypeEnterModalMode:
            if (pTree) pTree->EnterModalLoop(element);
            break;
        case kCommandTypeLeaveModalMode:
            if (pTree) pTree->LeaveModalLoop(element);
            break;
        // The focus command, already carried out above, ends up here.
        default: break;
    }
    SkipCommandArguments();
    return true;
}

// CommandRead_String gives null for an argument that is not a usable string, so such a command
// clears the image just as an empty name does.
void HUDAction::SetBackgroundImageByName(HUDElement* element, const char* name) {
    if (!name || name[0] == '\0') {
        element->SetBackgroundImage(nullptr);
        return;
    }
    // Named below the current pack; the factory refuses names that leave the resource folders.
    // A name without an image file still gives a texture, an empty one: the image stays as it
    // was then, as it does for a refused name.
    Resource* resource = ResourceFactory::GetPackResource(Resource::kTypeTexture, String(name));
    if (!resource) return;
    GFXTexture* texture = static_cast<GFXTexture*>(resource);
    // A width of zero means failure only once loading is over; a texture still loading is accepted
    // without one.
    if (texture->GetWidth() != 0 || texture->IsLoading())
        element->SetBackgroundImage(texture);
    else
        Log::WarningF(Log::kCategoryLoadSave, "Could not load resource '%s'", texture->GetName().GetText());
    // Gives back this method's own reference, whether the texture was set or not.
    resource->Release();
}

bool HUDAction::RunTextCommand(u8 type) {
    HUDElement::Type kind;
    switch (type) {
        case kCommandTypeSetLabelText: kind = HUDElement::kTypeLabel; break;
        case kCommandTypeSetButtonText: kind = HUDElement::kTypeButton; break;
        case kCommandTypeSetCheckText:
        case kCommandTypeSetCheckState: kind = HUDElement::kTypeCheck; break;
        case kCommandTypeSetEditText: kind = HUDElement::kTypeEdit; break;
        default: return false;
    }
    HUDElement* element = CommandRead_Element();
    // The check and edit calls below are meant for one type of component, so a mismatch consumes
    // the arguments and changes nothing.
    if (!element || element->GetType() != kind) {
        SkipCommandArguments();
        return true;
    }
    if (type == kCommandTypeSetCheckState) {
        element->CheckSetChecked(CommandRead_Boolean());
    } else {
        const char* text = CommandRead_String();
        // A missing string empties the text; strlen below needs a real pointer.
        if (!text) text = "";
        if (type == kCommandTypeSetEditText) {
            element->EditSetText(String(text));
        } else {
            // The same text keeps what was laid out for it.
            const String& current = element->GetText();
            const u32 length = static_cast<u32>(std::strlen(text));
            // The lengths are compared first, so memcmp never runs past the shorter text, and does
            // not run at all for two empty ones.
            if (current.GetLength() != length || (length && std::memcmp(current.GetBuffer(), text, length) != 0)) {
                element->SetText(String(text));
                // Must follow SetText, as the missing glyphs are those of the new text.
                element->GenerateMissingFontGlyphs();
            }
        }
    }
    SkipCommandArguments();
    return true;
}

bool HUDAction::RunCursorAndMatchCommand(u8 type) {
    switch (type) {
        case kCommandTypeSetCursorVisible: {
            const bool visible = CommandRead_Boolean();
            if (pTree) pTree->SetCursorVisible(visible);
            break;
        }
        case kCommandTypeSetCursorPosition: {
            const float x = CommandRead_Number();
            const Vector2 position(x, CommandRead_Number());
            // Passed on as read, without the percent conversion that component positions get.
            if (pTree) pTree->SetCursorPosition(position);
            break;
        }
        case kCommandTypeMatchScreenSpaceCenter: case kCommandTypeMatchScreenSpaceBottomLeftCorner:
        case kCommandTypeMatchScreenSpaceTopLeftCorner: case kCommandTypeMatchScreenSpaceBottomRightCorner:
        case kCommandTypeMatchScreenSpaceTopRightCorner: case kCommandTypeMatchScreenSpaceWidth:
        case kCommandTypeMatchScreenSpaceHeight: {
            HUDElement* element = CommandRead_Element();
            const HUDElement* other = CommandRead_Element();
            // Leaves only the switch, so the skip after it still moves the stream past the
            // command.
            if (!element || !other) break;
            switch (type) {
                case kCommandTypeMatchScreenSpaceCenter: element->MatchElementScreenSpaceCenter(other); break;
                case kCommandTypeMatchScreenSpaceBottomLeftCorner: element->MatchElementScreenSpaceBottomLeftCorner(other); break;
                case kCommandTypeMatchScreenSpaceTopLeftCorner: element->MatchElementScreenSpaceTopLeftCorner(other); break;
                case kCommandTypeMatchScreenSpaceBottomRightCorner: element->MatchElementScreenSpaceBottomRightCorner(other); break;
                case kCommandTypeMatchScreenSpaceTopRightCorner: element->MatchElementScreenSpaceTopRightCorner(other); break;
                case kCommandTypeMatchScreenSpaceWidth: element->MatchElementScreenSpaceWidth(other); break;
                default: element->MatchElementScreenSpaceHeight(other); break;
            }
            break;
        }
        default: return false;
    }
    SkipCommandArguments();
    return true;
}

}  // namespace EngineCore
}  // namespace Velmora
