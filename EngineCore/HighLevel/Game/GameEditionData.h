// The editing record of a game file: the commands a tool runs to test the game and the resources
// the game's extra object models refer to. A game carries one only when a tool gives it one.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/Kernel/ResourceRef.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class File;
class Game;

class GameEditionData {
public:
    // The serialised record holds the command count in one byte.
    static constexpr u32 kMaxTestScriptCommands = 255;

    GameEditionData() : pGame(nullptr) {}
    GameEditionData(const GameEditionData&) = delete;
    GameEditionData& operator=(const GameEditionData&) = delete;

    void SetGame(Game* game) { pGame = game; }
    Game* GetGame() const { return pGame; }

    // False when the list holds the most commands the record can carry.
    bool AddTestScriptCommand(const String& command);
    // Appends when the index is the count; false past the count or when the list is full.
    bool InsertTestScriptCommandAt(u32 index, const String& command);
    // Nothing for an index at or past the count.
    void RemoveTestScriptCommandAt(u32 index);
    void RemoveAllTestScriptCommands() { aTestScriptCommands.RemoveAll(); }
    u32 GetTestScriptCommandCount() const { return aTestScriptCommands.GetCount(); }
    const String& GetTestScriptCommandAt(u32 index) const { return aTestScriptCommands[index]; }

    // Reads a version byte, a count byte and that many commands, appended to the list.
    bool Load(File& file);
    // Writes version 1, the count and the commands.
    bool Save(File& file);

    bool HasImplicitResourceReference(Resource::Type type, const String& name) const;
    // Fills the implicit table from the model files of the game's extra object models.
    void RebuildImplicitResourcesReferences();
    u32 GetImplicitResourceReferenceCount() const { return hImplicitResourceReferences.GetCount(); }

private:
    static String ImplicitKey(u32 type, const String& name);

    Game* pGame;
    Array<String, 0> aTestScriptCommands;
    StringHashTable<ResourceRef, 0> hImplicitResourceReferences;
};

}  // namespace EngineCore
}  // namespace Velmora
