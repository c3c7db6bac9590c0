// The environment every new user of the game starts with: variables by name.
#include "EngineCore/HighLevel/Game/Game.h"

namespace Velmora {
namespace EngineCore {

// Finds, adds, sets and removes named variables in one hash table, and marks the game modified
// after changes. Setting goes through adding, and adding through finding, so a name already
// present keeps its one variable. The pointers handed out lead to the values in the table, not to
// copies.
AIVariable* Game::GetPlayerInitialEnvironmentVariable(const String& name) {
    u32 index;
    return hPlayerInitialEnvironment.SearchIndex(name, index) ? &hPlayerInitialEnvironment.GetValueAt(index) : nullptr;
}

AIVariable* Game::AddPlayerInitialEnvironmentVariable(const String& name) {
    // An existing variable comes back with its value untouched and without marking the game
    // modified.
    if (AIVariable* variable = GetPlayerInitialEnvironmentVariable(name)) return variable;
    if (!hPlayerInitialEnvironment.AddEmpty(name)) return nullptr;
    SetModified(true);
    return GetPlayerInitialEnvironmentVariable(name);
}

AIVariable* Game::SetPlayerInitialEnvironmentVariable(const String& name, const AIVariable& value) {
    AIVariable* variable = AddPlayerInitialEnvironmentVariable(name);
    if (!variable) return nullptr;
    *variable = value;
    SetModified(true);
    return variable;
}

void Game::RemovePlayerInitialEnvironmentVariable(const String& name) {
    if (hPlayerInitialEnvironment.Remove(name)) SetModified(true);
}

void Game::RemovePlayerInitialEnvironmentVariableAt(u32 index) {
    if (index >= hPlayerInitialEnvironment.GetCount()) return;
    hPlayerInitialEnvironment.RemoveAt(index);
    SetModified(true);
}

void Game::RemoveAllPlayerInitialEnvironmentVariables() {
    hPlayerInitialEnvironment.RemoveAll(true);
    // Marked even when the table was already empty, unlike the removals by name or index, which
    // need an entry to remove.
    SetModified(true);
}

}  // namespace EngineCore
}  // namespace Velmora
