// The operations of the "scene" package's rows, free of Lua so that the native bindings call them
// too. Each takes the scene (and objects) its arguments resolved to, null for a handle that did not
// resolve: setters then do nothing and getters give their defaults. Colours are in unit form
// (components 0 to 1, times 255, truncated and clamped); texture and model names are read as the
// running AI model reads them (AIScriptAPIResourceName.h).
#pragma once

#include "EngineCore/HighLevel/AI/API/AIScriptAPIPackage.h"
#include "EngineCore/LowLevel/Core/Math/GFXColor.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

namespace Velmora {
namespace EngineCore {

class GamePlayer;
class MessageManager;
class Object;
class Scene;

// The values of one event after its handler name, pushed onto the message manager afresh for every
// message sent (a refused value logs again each time).
class AIScriptAPISceneEventArguments {
public:
    virtual void Push(MessageManager& manager) const = 0;

protected:
    ~AIScriptAPISceneEventArguments() = default;
};

class AIScriptAPIScene {
public:
    // Name and users: the user table holds the identifiers of the users in the scene, ascending;
    // GetUserAt gives the game's user of the identifier at that position, null past the end.
    static String GetName(Scene* scene);
    static u32 GetUserCount(Scene* scene);
    static GamePlayer* GetUserAt(Scene* scene, u32 index);

    // Events. To all users: one scene-wide message (which only the host relays to distant users),
    // then a user event to each local user of the game who is in the scene, in the game's order.
    // To all objects: an object event to each AI instance of the scene's AI-driven objects, walked
    // in ascending object identifier, whose model bears the name exactly or, for "*", whose model
    // has a handler of the event's name.
    static void SendEventToAllUsers(Scene* scene, StringView modelName, StringView eventName,
                                    const AIScriptAPISceneEventArguments& arguments);
    static void SendEventToAllObjects(Scene* scene, StringView modelName, StringView eventName,
                                      const AIScriptAPISceneEventArguments& arguments);

    // Tags: the table lists shorter tags first, tags of one length by their bytes. An object's tag
    // is read only in its own scene; SetObjectTag with "" removes the tag (true either way).
    static u32 GetTaggedObjectCount(Scene* scene);
    static AIScriptAPIHandleResult GetTaggedObjectAt(Scene* scene, u32 index);
    static String GetTaggedObjectTagAt(Scene* scene, u32 index);
    static AIScriptAPIHandleResult GetTaggedObject(Scene* scene, StringView tag);
    static String GetObjectTag(Scene* scene, Object* object);
    static bool SetObjectTag(Scene* scene, Object* object, StringView tag);

    // Runtime objects. An empty model name makes a visible empty object; a destroyed one (it must
    // carry a runtime identifier) leaves its tag and its group at once and goes at the frame's end
    // with its children. A combined group is a new object with one mesh of the group's shapes.
    static AIScriptAPIHandleResult CreateRuntimeObject(Scene* scene, StringView modelName);
    static void DestroyRuntimeObject(Scene* scene, Object* object);
    static AIScriptAPIHandleResult CombineRuntimeObjectsGroup(Scene* scene, Object* group);

    // Objects in ascending identifiers (runtime ones last), and the pause.
    static u32 GetObjectCount(Scene* scene);
    static AIScriptAPIHandleResult GetObjectAt(Scene* scene, u32 index);
    static void SetPaused(Scene* scene, bool paused);
    static bool IsPaused(Scene* scene);

    // Activation zones, found by name byte for byte; a new zone is enabled. GetActivationZoneNameAt
    // is false past the end (the twins give nil).
    static bool CreateActivationZone(Scene* scene, StringView name, float minX, float minY, float minZ, float maxX,
                                     float maxY, float maxZ);
    static void SetActivationZoneExtents(Scene* scene, StringView name, float minX, float minY, float minZ, float maxX,
                                         float maxY, float maxZ);
    static void EnableActivationZone(Scene* scene, StringView name, bool enable);
    static bool IsActivationZoneEnabled(Scene* scene, StringView name);
    static void DestroyActivationZone(Scene* scene, StringView name);
    static void DestroyAllActivationZones(Scene* scene);
    static u32 GetActivationZoneCount(Scene* scene);
    static bool GetActivationZoneNameAt(Scene* scene, u32 index, String& name);
    static void Sectorize(Scene* scene);

    // The colour of three unit components with the given alpha byte.
    static GFXColor UnitColor(float r, float g, float b, u8 alpha);

    // Background: the colour's alpha byte is the opacity, which the colour setter leaves alone (a
    // missing scene reads opacity 1). A texture or pixel map that does not load leaves the held
    // one; an empty name drops it. Addressing and filtering modes keep their low 8 bits.
    static void SetBackgroundColor(Scene* scene, float r, float g, float b);
    static GFXColor GetBackgroundColor(Scene* scene);
    static void SetBackgroundOpacity(Scene* scene, float opacity);
    static float GetBackgroundOpacity(Scene* scene);
    static void SetBackgroundTexture(Scene* scene, StringView textureName);
    static void SetBackgroundTextureUVOffset(Scene* scene, float u, float v);
    static void SetBackgroundTextureUVScale(Scene* scene, float u, float v);
    static void SetBackgroundTextureAddressingMode(Scene* scene, u32 modeU, u32 modeV);
    static void SetBackgroundTextureFilteringMode(Scene* scene, u32 mode);
    static void SetBackgroundPixelMap(Scene* scene, StringView pixelMapName);

    // Sky box: the face is chosen by the low 8 bits of face (0 front, 1 right, 2 back, 3 left,
    // 4 top, 5 bottom; others set nothing); a name that does not load empties the face.
    static void SetSkyBoxColor(Scene* scene, float r, float g, float b);
    static GFXColor GetSkyBoxColor(Scene* scene);
    static void SetSkyBoxFaceMap(Scene* scene, u32 face, StringView mapName);

    // Light and fog: colours with alpha 255, numbers stored as given.
    static void SetAmbientColor(Scene* scene, float r, float g, float b);
    static GFXColor GetAmbientColor(Scene* scene);
    static void SetShadowAmbientColor(Scene* scene, float r, float g, float b);
    static GFXColor GetShadowAmbientColor(Scene* scene);
    static void SetFogDensity(Scene* scene, float density);
    static float GetFogDensity(Scene* scene);
    static void SetFogColor(Scene* scene, float r, float g, float b);
    static GFXColor GetFogColor(Scene* scene);
    static void SetDistanceFogStart(Scene* scene, float start);
    static float GetDistanceFogStart(Scene* scene);
    static void SetHeightFogLevel(Scene* scene, float level);
    static float GetHeightFogLevel(Scene* scene);
    static void SetHeightFogDensityFactor(Scene* scene, float factor);
    static float GetHeightFogDensityFactor(Scene* scene);
};

}  // namespace EngineCore
}  // namespace Velmora
