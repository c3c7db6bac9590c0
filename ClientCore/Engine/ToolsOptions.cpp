// The client's log file: opened once per path, detached from the log before it closes.
#include "ClientCore/Engine/ToolsOptions.h"

#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace ClientCore {

using EngineCore::Log;

void ToolsOptions::OpenLog(const String& path) {
    if (!bShowLog || path.IsEmpty()) return;
    // A second read of the settings must not wipe the lines written since the first.
    if (pLogFile && path == sOpenLogPath) return;
    CloseLog();
    pLogFile = std::fopen(path.GetText(), "w");
    if (!pLogFile) return;
    sOpenLogPath = path;
    Log::SetOutputFile(pLogFile);
}

void ToolsOptions::CloseLog() {
    if (!pLogFile) return;
    if (Log::GetOutputFile() == pLogFile) Log::SetOutputFile(nullptr);
    std::fclose(pLogFile);
    pLogFile = nullptr;
    sOpenLogPath.Empty();
}

}  // namespace ClientCore
}  // namespace Velmora
