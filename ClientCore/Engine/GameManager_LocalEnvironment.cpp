// The game manager's users' environments kept in local files: the game's environment callbacks,
// the "qms" files of the saves folder (with the read-only places of older saves), and the
// variables' statuses as loads and saves go.
#include <cstdlib>

#include "ClientCore/Engine/GameManager.h"
#include "ClientCore/Engine/PlayerEnvironmentFile.h"
#include "ClientCore/Network/NetworkManager.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/Game/Game.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/LowLevel/Core/Files/FileUtils.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

constexpr int kLocalEnvironmentLogCategory = 102;
// Both MakeSavesFilePath and ReadEnvironmentFile append this to the environment name, so the saves
// folder and the older places are searched for the same file name: "slot1" becomes "slot1.qms" in
// each.
const char kEnvironmentFileExtension[] = ".qms";
// Given to a user whose loaded environment holds nothing, so that it exists all the same.
const char kEmptyEnvironmentVariable[] = "__Dummy__";

// The statuses of single environment variables.
constexpr u16 kVariableStatusReady = 0;
// What MarkMissingVariables gives a variable that is still loading once a local load has ended.
constexpr u16 kVariableStatusNone = 1;
// Set on the matching variables before a load by pattern starts, whether it goes to a server or to
// the local file.
constexpr u16 kVariableStatusLoading = 2;
// Set on the matching variables before a save by pattern. The local path puts them back to ready
// both when it refuses to rewrite the file and when it merges them.
constexpr u16 kVariableStatusSaving = 3;

// Where older versions kept saves: the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share) and "Quellmark/"; false when neither variable gives a folder.
bool GetLegacySavesRoot(String& root) {
    const char* data = std::getenv("XDG_DATA_HOME");
    // Only an absolute path counts; a relative or empty XDG_DATA_HOME falls through to HOME, which
    // must be absolute too. With HOME=/home/player the root becomes
    // "/home/player/.local/share/Quellmark/".
    if (data && data[0] == '/') {
        root = data;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return false;
        root = home;
        root += "/.local/share";
    }
    // The trailing slash is part of the result: ReadEnvironmentFile appends ".saves/" and ".save/"
    // straight to it.
    root += "/Quellmark/";
    return true;
}

// The file read whole. Only a regular file is read: anything else named like a save (a pipe would
// hold the player in its opening) is passed over with a warning. An empty file, and one larger than
// any save, read as no bytes, to be refused as damaged.
bool LoadEnvironmentBytes(const String& path, Buffer& file) {
    // The result tells the search in ReadEnvironmentFile whether to go on: false means no file to
    // read here, so the next place is tried, while true ends the search even if the buffer stays
    // empty.
    if (!FileUtils::FileExists(path)) return false;
    u64 size = 0;
    if (!FileUtils::GetRegularFileSize(path, size)) {
        Log::WarningF(kLocalEnvironmentLogCategory, "Local player environment %s is not a regular file: it is not read.",
                      path.GetText());
        return false;
    }
    // Emptied before the size check, so that bytes from an earlier use of the buffer cannot pass
    // for the contents of an empty or oversized file.
    file.SetDataSize(0);
    if (size == 0 || size > PlayerEnvironmentFile::kMaxFileSize) return true;
    return FileUtils::LoadFileBuffer(FileUtils::kPoolPlayerSaves, path, file);
}

// path <- folder + separator + name, then '/' and fileName unless it is empty; path, for chaining.
const String& JoinPath(String& path, const String& folder, const char* separator, const String& name,
                       const String& fileName) {
    // path is overwritten first and the other parts are appended after, so name and fileName must
    // not be the same object as path. Folder "/w", separator "/.saves/", name "K" and file "a.qms"
    // give "/w/.saves/K/a.qms".
    path = folder;
    path += separator;
    path += name;
    if (!fileName.IsEmpty()) {
        // An empty name, as used for files directly in the key folder, adds no second slash: "/k",
        // "/", "" and "a.qms" give "/k/a.qms".
        if (!name.IsEmpty()) path += "/";
        path += fileName;
    }
    return path;
}

}  // namespace

// The environment callbacks get their manager back through owner. The cast from void* checks
// nothing, so the pointer handed over must have been a GameManager pointer; a null one makes the
// callback answer false.
bool GameManager::GamePlayerEnvironmentLoad(GamePlayer* user, const String& environmentName, void* owner) {
    return owner && static_cast<GameManager*>(owner)->GetGamePlayerEnvironment(user, environmentName);
}

bool GameManager::GamePlayerEnvironmentSave(GamePlayer* user, const String& environmentName, void* owner) {
    return owner && static_cast<GameManager*>(owner)->SendGamePlayerEnvironment(user, environmentName);
}

bool GameManager::GamePlayerEnvironmentLoadVariable(GamePlayer* user, const String& environmentName,
                                                    const String& pattern, void* owner) {
    return owner && static_cast<GameManager*>(owner)->GetGamePlayerEnvironmentVariable(user, environmentName, pattern);
}

bool GameManager::GamePlayerEnvironmentSaveVariable(GamePlayer* user, const String& environmentName,
                                                    const String& pattern, void* owner) {
    return owner && static_cast<GameManager*>(owner)->SendGamePlayerEnvironmentVariable(user, environmentName, pattern);
}

bool GameManager::GamePlayerEnvironmentDelete(GamePlayer* user, const String& environmentName, void* owner) {
    return owner && static_cast<GameManager*>(owner)->DeleteGamePlayerEnvironment(user, environmentName);
}

bool GameManager::GamePlayerEnvironmentFind(GamePlayer* user, Array<String, 0>& names, void* owner) {
    return owner && static_cast<GameManager*>(owner)->FindGamePlayerEnvironments(user, names);
}

// Without a '*' the pattern is a plain name and must be equal to the whole variable name, so
// "score" does not select "score2". Only a pattern holding a '*' goes through the wildcard match.
bool GameManager::MatchesVariablePattern(const String& name, const String& pattern) {
    if (pattern.FindFirstOf("*") == kInvalidIndex) return name == pattern;
    return name.Match(pattern.GetText(), 0, true);
}

// Environment names get joined to folder paths, so MakeSavesFilePath passes each name through here
// before building anything. The what text only serves the warning.
bool GameManager::CheckPlainFileName(const String& name, const char* what) {
    if (GamePlayer::IsValidEnvironmentName(name)) return true;
    Log::WarningF(kLocalEnvironmentLogCategory, "Refusing %s name '%s': not a plain file name", what, name.GetText());
    return false;
}

// A success is remembered, so the folder is created once; a failure leaves the flag false and the
// next load or save tries again.
bool GameManager::PrepareSavesFolder() {
    if (sSavesFolder.IsEmpty()) return false;
    if (!bSavesFolderCreated) bSavesFolderCreated = FileUtils::CreateDirectory(sSavesFolder);
    return bSavesFolderCreated;
}

// path is written only on success. The name is checked before the folder, so a refused name is
// logged even when no saves folder is set. The extension must not be null; an empty one means a
// user file and changes only the wording of the warning.
bool GameManager::MakeSavesFilePath(const String& name, const char* extension, String& path) {
    if (!CheckPlainFileName(name, extension[0] ? "player environment" : "user file") || sSavesFolder.IsEmpty())
        return false;
    path = sSavesFolder;
    path += "/";
    path += name;
    path += extension;
    return true;
}

// The loads and saves below call this before they ask for the environment server, so that the
// choice between server and local file rests on the refreshed infos.
void GameManager::RefreshNetworkInfos() {
    if (pNetworkManager) pNetworkManager->UpdateNetworkInfos();
}

// Null without a game, and callers also allow for the default ID having no player.
GamePlayer* GameManager::GetCurrentPlayer() const {
    return pGame ? pGame->GetPlayer(pGame->GetDefaultPlayerID()) : nullptr;
}

// path holds the saves folder's file on entry.
bool GameManager::ReadEnvironmentFile(const String& environmentName, Buffer& file, String& path) {
    // The places are tried in a fixed order and the first file found wins, even if it turns out
    // damaged. Each try overwrites path, so on success it names the file that was read, and on
    // failure the last place tried; the caller's log lines rely on this.
    if (LoadEnvironmentBytes(path, file)) return true;
    String fileName = environmentName;
    fileName += kEnvironmentFileExtension;
    const String& work = Kernel::GetInstance()->GetWorkPath();
    if (!work.IsEmpty() && LoadEnvironmentBytes(JoinPath(path, work, "/.saves/", sGameKeyText, fileName), file))
        return true;
    String legacy;
    if (!GetLegacySavesRoot(legacy)) return false;
    if (LoadEnvironmentBytes(JoinPath(path, legacy, ".saves/", sGameKeyText, fileName), file)) return true;
    // The older layout keeps one folder per key, the key file name followed by "0": with the name
    // "K" the files are in ".save/K0/", or one level deeper in a folder for the user.
    String keyFolder = legacy;
    keyFolder += ".save/";
    keyFolder += sKeyFileName;
    keyFolder += "0";
    if (LoadEnvironmentBytes(JoinPath(path, keyFolder, "/", String(), fileName), file)) return true;
    if (pGame) {
        String user;
        // The user's folder is the player ID in lowercase hexadecimal without padding: ID 255
        // gives ".save/K0/ff/".
        user.Format("%x", pGame->GetDefaultPlayerID());
        if (LoadEnvironmentBytes(JoinPath(path, keyFolder, "/", user, fileName), file)) return true;
    }
    if (!pNetworkManager || pNetworkManager->GetClientType() == 0) return false;
    // Any folder of the old saves: its most recently written file.
    String saves = legacy;
    saves += ".save/";
    Array<String> folders;
    FileUtils::FindDirectories(saves, folders);
    String latest, candidate;
    FileUtils::FileTime latestTime = {};
    for (u32 i = 0; i < folders.GetCount(); ++i) {
        FileUtils::FileTime time;
        // A folder without this environment's file gives no write time and is skipped.
        if (!FileUtils::GetFileLastWriteTime(JoinPath(candidate, saves, "", folders[i], fileName), time)) continue;
        // The first file found is taken as it is, later ones only if strictly newer, so on equal
        // times the earlier folder in the list stays.
        if (latest.IsEmpty() || FileUtils::CompareFileTime(time, latestTime) > 0) {
            latest = candidate;
            latestTime = time;
        }
    }
    if (latest.IsEmpty()) return false;
    path = latest;
    // Only the newest file is tried: if it is not a regular file, the load fails without going
    // back to the next newest.
    return LoadEnvironmentBytes(path, file);
}

// Leaves the variables in hEnvironment, the table shared by the loads and the save by pattern;
// callers copy from it only after true. When no file is found the table is not touched, so a
// caller that uses it after a failure must empty it first.
bool GameManager::LoadPlayerEnvironmentFromFile(const String& environmentName) {
    String path;
    if (!MakeSavesFilePath(environmentName, kEnvironmentFileExtension, path)) return false;
    // The result is not needed here: without the folder the read simply moves on to the older
    // places.
    PrepareSavesFolder();
    Buffer file;
    if (!ReadEnvironmentFile(environmentName, file, path)) {
        Log::WarningF(kLocalEnvironmentLogCategory, "Failed to load local player environment %s.", path.GetText());
        return false;
    }
    if (!PlayerEnvironmentFile::Read(file.GetData(), file.GetSize(), hEnvironment)) {
        Log::WarningF(kLocalEnvironmentLogCategory, "Corrupted local player environment %s.", path.GetText());
        return false;
    }
    Log::MessageF(kLocalEnvironmentLogCategory, "Loaded local player environment %s.", path.GetText());
    return true;
}

// Writes to the saves folder only. A save first read from an older place therefore lands here on
// its next write, and later loads find this file before the old one.
bool GameManager::SavePreBuildPlayerEnvironmentToFile(const String& environmentName, const Buffer& content) {
    String path;
    if (!MakeSavesFilePath(environmentName, kEnvironmentFileExtension, path)) return false;
    PrepareSavesFolder();
    // No content means the environment has nothing to keep, so its file is removed. That counts as
    // success even if there was no file.
    if (content.GetSize() == 0) {
        FileUtils::DeleteFile(path);
        return true;
    }
    // What the reader would refuse is not written: the last save stays as it was.
    if (content.GetSize() > PlayerEnvironmentFile::kMaxContentSize) {
        Log::WarningF(kLocalEnvironmentLogCategory,
                      "Refusing to write local player environment %s: its %u bytes are more than the %u a save may hold.",
                      path.GetText(), content.GetSize(), PlayerEnvironmentFile::kMaxContentSize);
        return false;
    }
    Buffer file;
    // Packed into a separate buffer before the file is opened, so a failed compression leaves the
    // previous save in place.
    if (!PlayerEnvironmentFile::Pack(content, file)) {
        Log::WarningF(kLocalEnvironmentLogCategory, "Failed to compress local player environment %s.", path.GetText());
        return false;
    }
    if (!FileUtils::SaveFileBuffer(FileUtils::kPoolPlayerSaves, path, file)) {
        Log::WarningF(kLocalEnvironmentLogCategory, "Failed to write local player environment %s.", path.GetText());
        return false;
    }
    Log::MessageF(kLocalEnvironmentLogCategory, "Wrote local player environment %s.", path.GetText());
    return true;
}

// Works on the saves folder alone and answers false while a data server is usable. The player is
// ignored because the path depends only on the environment name.
bool GameManager::DeleteGamePlayerEnvironment(GamePlayer*, const String& environmentName) {
    if (IsServerUsable(GetDataServer())) return false;
    String path;
    if (!MakeSavesFilePath(environmentName, kEnvironmentFileExtension, path) || !FileUtils::DeleteFile(path))
        return false;
    Log::MessageF(kLocalEnvironmentLogCategory, "Deleted local player environment %s.", path.GetText());
    return true;
}

// Listing is not offered for local files: the answer is false and names stays as the caller passed
// it.
bool GameManager::FindGamePlayerEnvironments(GamePlayer*, Array<String, 0>&) { return false; }

// The names come from user, but the statuses changed are those of the current player's variables.
// A null pattern takes every name. Only variables still loading are changed, so those the load has
// just made ready keep that status.
void GameManager::MarkMissingVariables(GamePlayer* user, const String* pattern) {
    GamePlayer* current = GetCurrentPlayer();
    if (!current) return;
    for (u32 i = 0; i < user->GetEnvironmentVariableCount(); ++i) {
        const String& name = user->GetEnvironmentVariableNameAt(i);
        if (pattern && !MatchesVariablePattern(name, *pattern)) continue;
        AIVariable* variable = current->GetEnvironmentVariable(name);
        if (variable && variable->GetStatus() == kVariableStatusLoading) variable->SetStatus(kVariableStatusNone);
    }
}

// Replaces the whole environment. The variables are removed before the source is chosen, so a
// failed load leaves the user with none, though with the earlier environment name.
bool GameManager::GetGamePlayerEnvironment(GamePlayer* user, const String& environmentName) {
    if (!user) return false;
    RefreshNetworkInfos();
    user->RemoveAllEnvironmentVariables();
    const ServerInfos* server = GetEnvironmentServer();
    if (IsServerUsable(server)) return SendRemoteEnvironmentLoad(user, environmentName, nullptr);
    // A server named without an address: nothing is stored anywhere.
    if (server) return true;
    const bool loaded = LoadPlayerEnvironmentFromFile(environmentName);
    if (loaded) {
        user->SetEnvironmentName(environmentName);
        if (hEnvironment.GetCount() == 0) user->SetEnvironmentVariable(kEmptyEnvironmentVariable, AIVariable());
        for (u32 i = 0; i < hEnvironment.GetCount(); ++i) {
            AIVariable* variable = user->SetEnvironmentVariable(hEnvironment.GetKeyAt(i), hEnvironment.GetValueAt(i));
            if (variable) variable->SetStatus(kVariableStatusReady);
        }
    }
    MarkMissingVariables(user, nullptr);
    return loaded;
}

// Unlike the whole load, this keeps the user's other variables. If the file holds "a" and "b" and
// the pattern is "a", only "a" is overwritten and "b" keeps its current value.
bool GameManager::GetGamePlayerEnvironmentVariable(GamePlayer* user, const String& environmentName,
                                                   const String& pattern) {
    if (!user) return false;
    RefreshNetworkInfos();
    if (GamePlayer* current = GetCurrentPlayer()) {
        for (u32 i = 0; i < user->GetEnvironmentVariableCount(); ++i) {
            const String& name = user->GetEnvironmentVariableNameAt(i);
            if (!MatchesVariablePattern(name, pattern)) continue;
            if (AIVariable* variable = current->GetEnvironmentVariable(name))
                variable->SetStatus(kVariableStatusLoading);
        }
    }
    // The loading status is set before this choice, so it holds for a server's load as well as for
    // the local one.
    if (IsServerUsable(GetEnvironmentServer())) return SendRemoteEnvironmentLoad(user, environmentName, &pattern);
    const bool loaded = LoadPlayerEnvironmentFromFile(environmentName);
    if (loaded) {
        user->SetEnvironmentName(environmentName);
        for (u32 i = 0; i < hEnvironment.GetCount(); ++i) {
            if (!MatchesVariablePattern(hEnvironment.GetKeyAt(i), pattern)) continue;
            AIVariable* variable = user->SetEnvironmentVariable(hEnvironment.GetKeyAt(i), hEnvironment.GetValueAt(i));
            if (variable) variable->SetStatus(kVariableStatusReady);
        }
    }
    MarkMissingVariables(user, &pattern);
    return loaded;
}

// Rewrites the file from the user's variables alone, so whatever else the file held is gone. A
// user without variables leaves the content empty, which makes the write below delete the file.
bool GameManager::SendGamePlayerEnvironment(GamePlayer* user, const String& environmentName) {
    if (!user) return false;
    RefreshNetworkInfos();
    if (IsServerUsable(GetEnvironmentServer())) return SendRemoteEnvironmentSave(user, environmentName, nullptr);
    Buffer content;
    if (user->GetEnvironmentVariableCount() > 0)
        PlayerEnvironmentFile::BuildContent(user->GetEnvironment().hVariables, content);
    return SavePreBuildPlayerEnvironmentToFile(environmentName, content);
}

// Merges into the existing save instead of replacing it. With a=1, b=2 in the file, a=5, b=7 in
// the user and the pattern "a", the file ends with a=5, b=2.
bool GameManager::SendGamePlayerEnvironmentVariable(GamePlayer* user, const String& environmentName,
                                                    const String& pattern) {
    if (!user) return false;
    RefreshNetworkInfos();
    for (u32 i = 0; i < user->GetEnvironmentVariableCount(); ++i) {
        if (MatchesVariablePattern(user->GetEnvironmentVariableNameAt(i), pattern))
            user->GetEnvironmentVariable(user->GetEnvironmentVariableNameAt(i))->SetStatus(kVariableStatusSaving);
    }
    if (IsServerUsable(GetEnvironmentServer())) return SendRemoteEnvironmentSave(user, environmentName, &pattern);
    // The variables join what the file holds; a file that is there but cannot be read is kept as it is.
    hEnvironment.RemoveAll(false);
    String path;
    // Two failures are told apart: with no file in the saves folder the merge starts from the
    // empty table and creates one, but a file that exists and did not load stops the save, since
    // writing would lose its other variables.
    if (!LoadPlayerEnvironmentFromFile(environmentName) &&
        MakeSavesFilePath(environmentName, kEnvironmentFileExtension, path) && FileUtils::FileExists(path)) {
        Log::WarningF(kLocalEnvironmentLogCategory, "Refusing to rewrite local player environment %s: it cannot be read.",
                      path.GetText());
        // The save is over: the variables keep their values, ready.
        for (u32 i = 0; i < user->GetEnvironmentVariableCount(); ++i) {
            if (MatchesVariablePattern(user->GetEnvironmentVariableNameAt(i), pattern))
                user->GetEnvironmentVariable(user->GetEnvironmentVariableNameAt(i))->SetStatus(kVariableStatusReady);
        }
        return false;
    }
    for (u32 i = 0; i < user->GetEnvironmentVariableCount(); ++i) {
        const String& name = user->GetEnvironmentVariableNameAt(i);
        if (!MatchesVariablePattern(name, pattern)) continue;
        AIVariable* variable = user->GetEnvironmentVariable(name);
        // Set before the file is written, so the variable is ready again even if the write fails.
        variable->SetStatus(kVariableStatusReady);
        u32 index;
        // A name the file already holds has its value replaced in place; only new names are added,
        // so none appears twice.
        if (hEnvironment.SearchIndex(name, index)) {
            hEnvironment.GetValueAt(index) = *variable;
        } else {
            hEnvironment.Add(name, *variable);
        }
    }
    Buffer content;
    PlayerEnvironmentFile::BuildContent(hEnvironment, content);
    return SavePreBuildPlayerEnvironmentToFile(environmentName, content);
}

}  // namespace ClientCore
}  // namespace Velmora
