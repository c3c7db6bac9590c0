// The positions of the script packages. A package class lists its static instance in its slot;
// slots without one name packages the engine is not built with, which scripts do not find.
#include "EngineCore/HighLevel/AI/API/AIScriptAPI.h"

#include "EngineCore/HighLevel/AI/API/AI/AIScriptAPI_AI.h"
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
// One position of the package table. The index in kPackageSlots is the package's position, so rows
// must not be sorted or removed: "cache" stands after "collider", at position 5, although the
// alphabet would put it earlier.
struct PackageSlot {
    // The name GetPackageNameAt gives out for the position; it is there even when the slot has no
    // package.
    const char* szName;
    // Points at the package class's static instance, which the slot does not own. Null marks a
    // position whose name is kept but whose package is not registered.
    const ScriptAPIPackage* pPackage;
};

// One slot per line, so that a package joining the engine changes its own line only.
const PackageSlot kPackageSlots[AIScriptAPI::kPackageCount] = {
    {"ai", &AIScriptAPI_AI::oInstance},
    {"animation", &AIScriptAPI_Animation::oInstance},
    {"application", &AIScriptAPI_Application::oInstance},
    {"camera", &AIScriptAPI_Camera::oInstance},
    {"collider", &AIScriptAPI_Collider::oInstance},
    {"cache", &AIScriptAPI_Cache::oInstance},
    {"debug", &AIScriptAPI_Debug::oInstance},
    {"dynamics", &AIScriptAPI_Dynamics::oInstance},
    {"group", &AIScriptAPI_Group::oInstance},
    {"hashtable", &AIScriptAPI_HashTable::oInstance},
    {"hud", &AIScriptAPI_HUD::oInstance},
    {"input", &AIScriptAPI_Input::oInstance},
    {"light", &AIScriptAPI_Light::oInstance},
    {"log", &AIScriptAPI_Log::oInstance},
    {"math", &AIScriptAPI_Math::oInstance},
    {"mesh", &AIScriptAPI_Mesh::oInstance},
    {"microphone", &AIScriptAPI_Microphone::oInstance},
    {"music", &AIScriptAPI_Music::oInstance},
    {"navigation", &AIScriptAPI_Navigation::oInstance},
    {"network", &AIScriptAPI_Network::oInstance},
    {"object", &AIScriptAPI_Object::oInstance},
    {"pixelmap", &AIScriptAPI_PixelMap::oInstance},
    {"projector", &AIScriptAPI_Projector::oInstance},
    {"scene", &AIScriptAPI_Scene::oInstance},
    {"sensor", &AIScriptAPI_Sensor::oInstance},
    {"server", &AIScriptAPI_Server::oInstance},
    {"session", &AIScriptAPI_Session::oInstance},
    {"sfx", &AIScriptAPI_Sfx::oInstance},
    {"shape", &AIScriptAPI_Shape::oInstance},
    {"sound", &AIScriptAPI_Sound::oInstance},
    {"string", &AIScriptAPI_String::oInstance},
    {"system", &AIScriptAPI_System::oInstance},
    {"table", &AIScriptAPI_Table::oInstance},
    {"user", &AIScriptAPI_User::oInstance},
    {"video", &AIScriptAPI_Video::oInstance},
    {"xml", &AIScriptAPI_XML::oInstance},
};
}  // namespace

// Fills the registry inherited from ScriptAPI. Walking the table from front to back is what makes
// registration follow the positions, with "ai" first and "xml" last.
AIScriptAPI::AIScriptAPI() {
    for (const PackageSlot& slot : kPackageSlots) {
        // The test lets a slot hold a name alone. Such a slot is skipped here, yet it still counts
        // as a position, so the packages after it keep theirs.
        if (slot.pPackage) RegisterPackage(slot.pPackage);
    }
}

// The native table is made from the .def rows and not from the registered packages, so what is
// offered does not depend on which slots above hold an instance. The result is the number of
// functions offered, and api must not be null because it is called without a check.
u32 AIScriptAPI::RegisterNativeAPICallbacks(KVEX::AIEngineAPI* api) const {
    return AINativeAPI::RegisterCallbacks(api);
}

// Reads the fixed table and not the registry, so it needs no AIScriptAPI object and also answers
// for a slot without a package.
const char* AIScriptAPI::GetPackageNameAt(u32 position) {
    // A position of 36 or more gives null, so a caller can walk the names from 0 until null comes
    // back. Position 35 gives "xml", the last one.
    return position < kPackageCount ? kPackageSlots[position].szName : nullptr;
}

}  // namespace EngineCore
}  // namespace Velmora
