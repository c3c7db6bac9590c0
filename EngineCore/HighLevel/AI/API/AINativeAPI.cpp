// The registration routine of the native API table: the native bindings named in the packages'
// .def files (declared by the package headers), offered by identifier.
#include "EngineCore/HighLevel/AI/API/AINativeAPI.h"

#include "EngineCore/HighLevel/AI/API/Animation/AIScriptAPI_Animation.h"
#include "EngineCore/HighLevel/AI/API/Application/AIScriptAPI_Application.h"
#include "EngineCore/HighLevel/AI/API/Cache/AIScriptAPI_Cache.h"
#include "EngineCore/HighLevel/AI/API/Camera/AIScriptAPI_Camera.h"
#include "EngineCore/HighLevel/AI/API/Collider/AIScriptAPI_Collider.h"
#include "EngineCore/HighLevel/AI/API/Debug/AIScriptAPI_Debug.h"
#include "EngineCore/HighLevel/AI/API/Dynamics/AIScriptAPI_Dynamics.h"
#include "EngineCore/HighLevel/AI/API/Group/AIScriptAPI_Group.h"
#include "EngineCore/HighLevel/AI/API/HUD/AIScriptAPI_HUD.h"
#include "EngineCore/HighLevel/AI/API/HashTable/AIScriptAPI_HashTable.h"
#include "EngineCore/HighLevel/AI/API/Input/AIScriptAPI_Input.h"
#include "EngineCore/HighLevel/AI/API/Light/AIScriptAPI_Light.h"
#include "EngineCore/HighLevel/AI/API/Log/AIScriptAPI_Log.h"
#include "EngineCore/HighLevel/AI/API/Math/AIScriptAPI_Math.h"
#include "EngineCore/HighLevel/AI/API/Mesh/AIScriptAPI_Mesh.h"
#include "EngineCore/HighLevel/AI/API/Microphone/AIScriptAPI_Microphone.h"
#include "EngineCore/HighLevel/AI/API/Music/AIScriptAPI_Music.h"
#include "EngineCore/HighLevel/AI/API/Navigation/AIScriptAPI_Navigation.h"
#include "EngineCore/HighLevel/AI/API/Network/AIScriptAPI_Network.h"
#include "EngineCore/HighLevel/AI/API/Object/AIScriptAPI_Object.h"
#include "EngineCore/HighLevel/AI/API/PixelMap/AIScriptAPI_PixelMap.h"
#include "EngineCore/HighLevel/AI/API/Projector/AIScriptAPI_Projector.h"
#include "EngineCore/HighLevel/AI/API/Scene/AIScriptAPI_Scene.h"
#include "EngineCore/HighLevel/AI/API/Sensor/AIScriptAPI_Sensor.h"
#include "EngineCore/HighLevel/AI/API/Server/AIScriptAPI_Server.h"
#include "EngineCore/HighLevel/AI/API/Session/AIScriptAPI_Session.h"
#include "EngineCore/HighLevel/AI/API/Sfx/AIScriptAPI_Sfx.h"
#include "EngineCore/HighLevel/AI/API/Shape/AIScriptAPI_Shape.h"
#include "EngineCore/HighLevel/AI/API/Sound/AIScriptAPI_Sound.h"
#include "EngineCore/HighLevel/AI/API/String/AIScriptAPI_String.h"
#include "EngineCore/HighLevel/AI/API/System/AIScriptAPI_System.h"
#include "EngineCore/HighLevel/AI/API/Table/AIScriptAPI_Table.h"
#include "EngineCore/HighLevel/AI/API/User/AIScriptAPI_User.h"
#include "EngineCore/HighLevel/AI/API/Video/AIScriptAPI_Video.h"
#include "EngineCore/HighLevel/AI/API/XML/AIScriptAPI_XML.h"

namespace Velmora {
namespace EngineCore {

namespace {
// A row's native column is pasted onto the AINATIVE_BINDING_ prefix, so its cell must be
// NO_NATIVE, UNLISTED(function) or NATIVE(function). AINativeAPIRows.h reads the same cells into
// true or false, so a new form of cell needs a macro in both places.
#define AINATIVE_BINDING_NO_NATIVE nullptr
// The function named in the cell is dropped: the row keeps its slot but offers nothing, just as
// its bNative is false in the row table.
#define AINATIVE_BINDING_UNLISTED(function) nullptr
#define AINATIVE_BINDING_NATIVE(function) &function
// Only the native column counts here. With NATIVE(F) the row becomes AINATIVE_BINDING_NATIVE(F),
// which gives &F and the comma.
#define AINATIVE_ROW(name, native, identifier) AINATIVE_BINDING_##native,
// A reserved identifier still takes up an element; without it every later binding would sit one
// slot too low.
#define AINATIVE_RESERVED(package, identifier) nullptr,
// The bindings in slot order.
const KVEX::AINativeFunction kNativeBindings[] = {
#include "EngineCore/HighLevel/AI/API/AINativeAPIPackages.def"
};
#undef AINATIVE_BINDING_NO_NATIVE
#undef AINATIVE_BINDING_UNLISTED
#undef AINATIVE_BINDING_NATIVE
#undef AINATIVE_ROW
#undef AINATIVE_RESERVED
// This catches a row macro that yields more or fewer elements than its twin in AINativeAPIRows.h.
// It compares counts only; the order agrees because both arrays include the same .def file.
static_assert(sizeof(kNativeBindings) / sizeof(kNativeBindings[0]) == kAINativeAPISlotCount, "one binding per row");
}  // namespace

u32 AINativeAPI::RegisterCallbacks(KVEX::AIEngineAPI* api) {
    u32 count = 0;
    for (u32 slot = 0; slot < kSlotCount; ++slot) {
        // Rows without a binding are passed over rather than offered as null, so the receiver
        // keeps whatever it held for them.
        if (!kNativeBindings[slot]) continue;
        // The receiver is given the identifier, not the slot, and finds its own place for it;
        // AINativeAPI does so with FindAINativeAPISlot.
        api->RegisterCallback(GetAINativeAPIRow(slot).iIdentifier, kNativeBindings[slot]);
        ++count;
    }
    // Counts the functions offered. RegisterCallback returns nothing, so an identifier the
    // receiver ignored is counted as well.
    return count;
}

}  // namespace EngineCore
}  // namespace Velmora
