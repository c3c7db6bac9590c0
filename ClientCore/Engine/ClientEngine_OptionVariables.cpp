// The client engine's talk with the options pack: the option variables it writes into the current
// user's environment, and the pack's requests (clear the cache, keep the options) it answers.
#include <cstdio>

#include "ClientCore/Cache/CacheManager.h"
#include "ClientCore/Engine/ClientEngine.h"
#include "ClientCore/Engine/ClientVersion.h"
#include "ClientCore/Engine/OptionsManager.h"
#include "ClientCore/Engine/SystemInfo.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/HighLevel/Game/GamePlayer.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Graphics/GFXDevice/GFXDevice.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

// The graphics driver that only draws in software.
constexpr u8 kDriverSoftware = 4;

// Gives null without a game, and callers must also expect null when the game has no player under
// its default ID.
GamePlayer* CurrentUser(const Game* game) { return game ? game->GetPlayer(game->GetDefaultPlayerID()) : nullptr; }

void WriteString(GamePlayer& user, const char* name, const String& value) {
    // If no variable can be added, the value is dropped silently. WriteNumber and WriteBoolean
    // behave the same way.
    if (AIVariable* variable = user.AddEnvironmentVariable(String(name))) variable->SetStringValue(value);
}

void WriteNumber(GamePlayer& user, const char* name, float value) {
    if (AIVariable* variable = user.AddEnvironmentVariable(String(name))) variable->SetNumberValue(value);
}

void WriteBoolean(GamePlayer& user, const char* name, bool value) {
    if (AIVariable* variable = user.AddEnvironmentVariable(String(name))) variable->SetBooleanValue(value);
}

// A variable read by its type: a boolean as itself, a number as its value truncated toward zero;
// any other type reads as false or 0.
bool ReadBoolean(const AIVariable& variable) {
    if (variable.GetType() == AIVariable::kTypeBoolean) return variable.GetBooleanValue();
    // The fraction is cut off before the test, so 0.5 reads as false while 1 and -1 read as true.
    if (variable.GetType() == AIVariable::kTypeNumber) return static_cast<int>(variable.GetNumberValue()) != 0;
    return false;
}

int ReadNumber(const AIVariable& variable) {
    // Truncation makes 2.9 read as 2. The options pack may hold a setting as a number or a
    // boolean, so a true below reads as 1.
    if (variable.GetType() == AIVariable::kTypeNumber) return static_cast<int>(variable.GetNumberValue());
    if (variable.GetType() == AIVariable::kTypeBoolean) return variable.GetBooleanValue() ? 1 : 0;
    return 0;
}

// The request variable set: true once, then written back to false.
bool TakeRequest(GamePlayer& user, const char* name) {
    AIVariable* variable = user.GetEnvironmentVariable(String(name));
    if (!variable || !ReadBoolean(*variable)) return false;
    // ExchangeOptionVariables runs every frame, so a request left true would be answered again on
    // the next one. A missing or false variable is left as it is.
    variable->SetBooleanValue(false);
    return true;
}

}  // namespace

// Fills the current user's environment with the machine's details and the present options.
// RunLoadingPackStep calls it once the options or about pack has loaded, because the variables
// need that pack's game and its user; without them nothing is written.
void ClientEngine::WriteOptionVariables() {
    GamePlayer* current = CurrentUser(pGame);
    if (!current) return;
    GamePlayer& user = *current;
    WriteString(user, "KVEOption.OS", SystemInfo::GetOSVersion());
    WriteString(user, "KVEOption.Language", String("US"));
    WriteString(user, "KVEOption.Mode", String(iClientType == kClientTypeAbout ? "about" : "options"));
    GFXDevice* device = pKernel ? pKernel->GetGFXDevice() : nullptr;
    if (device) WriteString(user, "KVEOption.Video", device->DetectPrimaryDisplayAdapter());
    WriteString(user, "KVEOption.Engine", String(VELMORA_CLIENT_VERSION_TEXT));
    WriteString(user, "KVEOption.Memory", SystemInfo::GetTotalRAM());
    // Blanks and tabs are trimmed from both ends, so the pack gets the bare processor text to
    // show.
    String processor = SystemInfo::GetProcessorType(0);
    processor.TrimLeft(" \t");
    processor.TrimRight(" \t");
    WriteString(user, "KVEOption.Processor", processor);
    if (pOptionsManager) {
        const OptionsManager& options = *pOptionsManager;
        // True when the device runs the software driver or when _InitGraphics recorded that
        // software rendering was forced. The pack only gets to read this; ExchangeOptionVariables
        // does not take it back.
        WriteBoolean(user, "KVEOption.FailSafeForced",
                     (device && device->GetDriver() == kDriverSoftware) || options.GetForceSoftRender());
        WriteNumber(user, "KVEOption.AALevel", static_cast<float>(options.GetAALevel()));
        WriteNumber(user, "KVEOption.PostRELevel", static_cast<float>(options.GetPostRELevel()));
        WriteNumber(user, "KVEOption.ShadowLevel", static_cast<float>(options.GetShadowLevel()));
        WriteNumber(user, "KVEOption.ReflectLevel", static_cast<float>(options.GetReflectLevel()));
        WriteNumber(user, "KVEOption.RenderType", static_cast<float>(options.GetRenderLevel()));
        WriteNumber(user, "KVEOption.FullWidth", options.GetFullWidth());
        WriteNumber(user, "KVEOption.FullHeight", options.GetFullHeight());
        const auto& modes = options.GetDisplayModes();
        // Each display mode gets a numbered variable starting at 0, so a first mode of 1920 by
        // 1080 becomes KVEOption.Res0 with the text 1920x1080. The name is 13 characters plus the
        // index, which fits the buffer even for a ten-digit index.
        for (u32 i = 0; i < modes.GetCount(); ++i) {
            char name[32], size[32];
            std::snprintf(name, sizeof(name), "KVEOption.Res%i", static_cast<int>(i));
            std::snprintf(size, sizeof(size), "%ix%i", modes[i].iWidth, modes[i].iHeight);
            WriteString(user, name, String(size));
        }
        WriteNumber(user, "KVEOption.SoundLevel", static_cast<float>(options.GetSoundLevel()));
        WriteNumber(user, "KVEOption.MusicLevel", static_cast<float>(options.GetMusicLevel()));
        WriteBoolean(user, "KVEOption.EmptyCacheOnQuit", options.GetEmptyCacheOnQuit());
    }
    // Both request flags start out false, so the first ExchangeOptionVariables finds nothing to
    // answer until the pack sets one. They are written even without an options manager.
    WriteBoolean(user, "KVEOption.Message_QuitOnOK", false);
    WriteBoolean(user, "KVEOption.Message_ClearCacheNow", false);
}

// Answers the pack's requests, once per frame from RunOneFrame for the options and about clients.
// Without a cache manager or a user it returns before taking any request, so a flag already set
// stays pending.
void ClientEngine::ExchangeOptionVariables() {
    GamePlayer* current = CurrentUser(pGame);
    if (!pCacheManager || !current) return;
    GamePlayer& user = *current;
    // The cache is cleared independently of the options: this request is answered even if the pack
    // never asks to keep its settings.
    if (TakeRequest(user, "KVEOption.Message_ClearCacheNow")) pCacheManager->CleanCache(true);
    // The request is taken before the options manager is checked, so it is used up even when there
    // is nowhere to store the settings. In this method the flag means store and save; nothing here
    // stops the engine.
    if (!TakeRequest(user, "KVEOption.Message_QuitOnOK") || !pOptionsManager) return;
    OptionsManager& options = *pOptionsManager;
    // Each variable the pack kept goes back to its option, in this order.
    static const struct {
        const char* name;
        // The lambdas capture nothing, which lets them convert to plain function pointers in a
        // static table. To take another setting back, add an entry here and write its variable in
        // WriteOptionVariables.
        void (*apply)(OptionsManager&, const AIVariable&);
    } kTakenBack[] = {
        {"KVEOption.FullWidth",
         [](OptionsManager& o, const AIVariable& v) { o.SetFullWidth(static_cast<u16>(ReadNumber(v))); }},
        {"KVEOption.FullHeight",
         [](OptionsManager& o, const AIVariable& v) { o.SetFullHeight(static_cast<u16>(ReadNumber(v))); }},
        {"KVEOption.RenderType", [](OptionsManager& o, const AIVariable& v) { o.SetRenderLevel(ReadNumber(v)); }},
        {"KVEOption.AALevel", [](OptionsManager& o, const AIVariable& v) { o.SetAALevel(ReadNumber(v)); }},
        {"KVEOption.ShadowLevel", [](OptionsManager& o, const AIVariable& v) { o.SetShadowLevel(ReadNumber(v)); }},
        {"KVEOption.PostRELevel", [](OptionsManager& o, const AIVariable& v) { o.SetPostRELevel(ReadNumber(v)); }},
        {"KVEOption.ReflectLevel", [](OptionsManager& o, const AIVariable& v) { o.SetReflectLevel(ReadNumber(v)); }},
        {"KVEOption.MusicLevel", [](OptionsManager& o, const AIVariable& v) { o.SetMusicLevel(ReadNumber(v)); }},
        {"KVEOption.SoundLevel", [](OptionsManager& o, const AIVariable& v) { o.SetSoundLevel(ReadNumber(v)); }},
        {"KVEOption.EmptyCacheOnQuit",
         [](OptionsManager& o, const AIVariable& v) { o.SetEmptyCacheOnQuit(ReadBoolean(v)); }},
    };
    for (const auto& option : kTakenBack) {
        // A variable missing from the user's environment is skipped, so its option keeps the
        // present value instead of falling to 0.
        if (const AIVariable* variable = user.GetEnvironmentVariable(String(option.name)))
            option.apply(options, *variable);
    }
    // Saving comes after the whole table has been applied, so one write covers all the settings
    // taken back.
    options.SaveRegistryState(String(), true);
}

}  // namespace ClientCore
}  // namespace Velmora
