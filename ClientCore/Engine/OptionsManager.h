// The client's one store of settings: window and full-screen geometry, renderer and effect levels,
// sound levels, the log file, the cache switches, the server settings and the table of options the
// host sets for the running game. It reads the settings file, hands the file's other keys to the
// game, writes the client's texts into the kernel and records the main display's modes.
#pragma once

#include "ClientCore/Engine/CacheOptions.h"
#include "ClientCore/Engine/GraphicOptions.h"
#include "ClientCore/Engine/ServerOptions.h"
#include "ClientCore/Engine/SoundOptions.h"
#include "ClientCore/Engine/ToolsOptions.h"
#include "EngineCore/LowLevel/Core/Containers/IntegerHashTable.h"

namespace Velmora {
namespace ClientCore {

class ClientEngine;

// Main thread only. Setters store what they are given unless said otherwise.
class OptionsManager {
public:
    // The log file closes with the manager.
    OptionsManager() = default;
    OptionsManager(const OptionsManager&) = delete;
    OptionsManager& operator=(const OptionsManager&) = delete;

    // Without an engine nothing more happens. Otherwise the client's texts go into the kernel's
    // localisation and the graphics device is asked for the display modes.
    void Init(ClientEngine* engine);
    ClientEngine* GetEngine() const { return pEngine; }

    // Stores the settings file's name and, when there is one, reads it.
    void SetSpecifigConfig(const String& name);
    const String& GetConfigFileName() const { return sConfigFileName; }
    // The player's own settings file, which it then reads: the only file whose trust keys apply
    // (the plug-ins' trust store, the trusted authorities, the plug-in switches), so that a file
    // travelling with a pack cannot vouch for the pack's own code.
    void SetOwnConfig(const String& name);
    const String& GetOwnConfigFileName() const { return sOwnConfigFileName; }
    // Applies the option keys of the file (the stored file for an empty name), then opens the log;
    // a trust key of a file other than the player's own is passed over with a warning. False, with
    // nothing done, when no name was given and the file yields no pair.
    bool LoadRegistryState(const String& name, bool = false);
    // Option changes are never written back.
    void SaveRegistryState(const String&, bool = false) {}
    // Hands every key of the file that is not an option of the client to the running game.
    void LoadCustomOptions(const String& name, bool = false);

    void OpenLog() { oTools.OpenLog(oTools.sLogPath); }
    void CloseLog() { oTools.CloseLog(); }
    bool IsLogOpen() const { return oTools.IsLogOpen(); }

    const EngineCore::Array<EngineCore::GFXDevice::DisplayMode, 0>& GetDisplayModes() const {
        return oGraphic.aDisplayModes;
    }
    const EngineCore::GFXDevice::DisplayMode& GetCurrentDisplayMode() const { return oGraphic.oCurrentDisplayMode; }

    void SetPosX(s16 x) { oGraphic.iPosX = x; }
    void SetPosY(s16 y) { oGraphic.iPosY = y; }
    s16 GetPosX() const { return oGraphic.iPosX; }
    s16 GetPosY() const { return oGraphic.iPosY; }
    void SetWidth(u16 width) { oGraphic.iWidth = width; }
    void SetHeight(u16 height) { oGraphic.iHeight = height; }
    u16 GetWidth() const { return oGraphic.iWidth; }
    u16 GetHeight() const { return oGraphic.iHeight; }
    void SetFullWidth(u16 width) { oGraphic.iFullWidth = width; }
    void SetFullHeight(u16 height) { oGraphic.iFullHeight = height; }
    // The configured size bounded by the display's; either one alone when the other is 0.
    u16 GetFullWidth() const { return Bounded(oGraphic.iFullWidth, oGraphic.oCurrentDisplayMode.iWidth); }
    u16 GetFullHeight() const { return Bounded(oGraphic.iFullHeight, oGraphic.oCurrentDisplayMode.iHeight); }
    // Also records the state as option 0 of the kernel's first game (no effect on it).
    void SetFullScreenState(bool state);
    // Requested and allowed.
    bool GetFullScreenState() const { return oGraphic.bAllowFullScreen && oGraphic.bFullScreen; }
    void SetAllowFullScreen(bool allow) { oGraphic.bAllowFullScreen = allow; }
    bool GetFullScreenAllow() const { return oGraphic.bAllowFullScreen != 0; }
    void SetViewportRotation(int rotation) { oGraphic.iViewportRotation = rotation; }
    int GetViewportRotation() const { return oGraphic.iViewportRotation; }
    void SetForceFailsafe(bool force) { oGraphic.bForceFailsafe = force; }
    bool GetFailsafe() const { return oGraphic.bForceFailsafe != 0; }
    void SetForceSoftRender(bool force) { oGraphic.bForceSoftRender = force; }
    bool GetForceSoftRender() const { return oGraphic.bForceSoftRender != 0; }
    void SetAllowExperimentalRenderer(bool allow) { oGraphic.bAllowExperimentalRenderer = allow; }
    bool GetAllowExperimentalRenderer() const { return oGraphic.bAllowExperimentalRenderer != 0; }

    void SetRenderLevel(int level) { oGraphic.eRenderLevel = level; }
    // Software when forced; at most fail-safe when that is forced.
    int GetRenderLevel() const;
    void SetAALevel(int level) { oGraphic.eAALevel = level; }
    void SetShadowLevel(int level) { oGraphic.eShadowLevel = level; }
    void SetPostRELevel(int level) { oGraphic.ePostRELevel = level; }
    void SetReflectLevel(int level) { oGraphic.eReflectLevel = level; }
    int GetAALevel() const { return oGraphic.eAALevel; }
    int GetShadowLevel() const { return oGraphic.eShadowLevel; }
    int GetPostRELevel() const { return oGraphic.ePostRELevel; }
    int GetReflectLevel() const { return oGraphic.eReflectLevel; }
    void SetAppAALevel(s16 level) { oGraphic.iAppAALevel = level; }
    void SetAppShadowLevel(int level) { oGraphic.eAppShadowLevel = level; }
    void SetAppPostRELevel(int level) { oGraphic.eAppPostRELevel = level; }
    void SetAppReflectLevel(int level) { oGraphic.eAppReflectLevel = level; }
    // The levels that apply: the user's when set (not 0), else the application's. An application
    // antialiasing level of -1 gives no antialiasing whatever the user chose, and says so each time.
    int GetAppAALevel() const;
    int GetAppShadowLevel() const { return Effective(oGraphic.eShadowLevel, oGraphic.eAppShadowLevel); }
    int GetAppPostRELevel() const { return Effective(oGraphic.ePostRELevel, oGraphic.eAppPostRELevel); }
    int GetAppReflectLevel() const { return Effective(oGraphic.eReflectLevel, oGraphic.eAppReflectLevel); }
    // Keeps the alpha byte.
    void SetClearColor(u8 red, u8 green, u8 blue) {
        oGraphic.iClearColor = (static_cast<u32>(red) << 24) | (static_cast<u32>(green) << 16) |
                               (static_cast<u32>(blue) << 8) | (oGraphic.iClearColor & 0xFFu);
    }
    u32 GetClearColor() const { return oGraphic.iClearColor; }

    void SetMusicLevel(int level) { oSound.iMusicLevel = level; }
    void SetSoundLevel(int level) { oSound.iSoundLevel = level; }
    int GetMusicLevel() const { return oSound.iMusicLevel; }
    int GetSoundLevel() const { return oSound.iSoundLevel; }

    void SetLogPath(const String& path) { oTools.sLogPath = path; }
    const String& GetLogPath() const { return oTools.sLogPath; }
    void SetShowLog(bool show) { oTools.bShowLog = show; }
    bool GetShowLog() const { return oTools.bShowLog != 0; }
    void SetUpdatePath(const String& path) { oTools.sUpdatePath = path; }
    const String& GetUpdatePath() const { return oTools.sUpdatePath; }

    void SetEmptyCacheOnQuit(bool empty) { oCache.bEmptyCacheOnQuit = empty; }
    bool GetEmptyCacheOnQuit() const { return oCache.bEmptyCacheOnQuit != 0; }
    void SetCacheSizeInMB(u16 size) { oCache.iCacheSizeInMB = size; }
    u16 GetCacheSizeInMB() const { return oCache.iCacheSizeInMB; }
    void SetDownloadChannel(u16 channel) { oCache.iDownloadChannel = channel; }
    u16 GetDownloadChannel() const { return oCache.iDownloadChannel; }

    void SetServerPort(int port) { oServer.iServerPort = port; }
    void SetServerIdleTime(int seconds) { oServer.iServerIdleTime = seconds; }
    void SetServerUserServerLimit(int limit) { oServer.iUserServerLimit = limit; }
    void SetServerUserSessionLimit(int limit) { oServer.iUserSessionLimit = limit; }
    int GetServerPort() const { return oServer.iServerPort; }
    int GetServerIdleTime() const { return oServer.iServerIdleTime; }
    int GetServerUserServerLimit() const { return oServer.iUserServerLimit; }
    int GetServerUserSessionLimit() const { return oServer.iUserSessionLimit; }
    // Also given at once to the engine's network manager when there is one.
    void SetTrustedCAFile(const String& path);
    const String& GetTrustedCAFile() const { return oServer.sTrustedCAFile; }

    // The host's options for the game, kept by ascending option number.
    void SetGameOption(u32 option, u32 value);
    bool GetGameOption(u32 option, u32& value) const;
    u32 GetGameOptionCount() const { return oGameOptions.GetCount(); }
    // The index must be below the count.
    u32 GetGameOptionKeyAt(u32 index) const { return oGameOptions.GetKeyAt(index); }
    u32 GetGameOptionValueAt(u32 index) const { return oGameOptions.GetValueAt(index); }

private:
    static u16 Bounded(u16 configured, u16 display) {
        if (configured == 0) return display;
        if (display == 0) return configured;
        return configured < display ? configured : display;
    }
    static int Effective(int user, int application) { return user != 0 ? user : application; }

    ClientEngine* pEngine = nullptr;
    GraphicOptions oGraphic;
    SoundOptions oSound;
    ToolsOptions oTools;
    CacheOptions oCache;
    ServerOptions oServer;
    String sConfigFileName;
    String sOwnConfigFileName;
    EngineCore::IntegerHashTable<u32, 0> oGameOptions;
};

}  // namespace ClientCore
}  // namespace Velmora
