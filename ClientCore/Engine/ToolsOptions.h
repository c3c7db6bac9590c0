// The client's log file and the folder of update packs.
#pragma once

#include <cstdio>

#include "EngineCore/LowLevel/Core/Strings/String.h"
#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace ClientCore {

using EngineCore::String;

class ToolsOptions {
public:
    ToolsOptions() = default;
    // Closes the log file.
    ~ToolsOptions() { CloseLog(); }
    ToolsOptions(const ToolsOptions&) = delete;
    ToolsOptions& operator=(const ToolsOptions&) = delete;

    // With the log switch on and a path, makes that file (emptied) the log's output. The file
    // already open at the same path is kept with its lines; one at another path is closed first.
    // A file that cannot be opened leaves the log without one.
    void OpenLog(const String& path);
    // Detaches the open file from the log and closes it.
    void CloseLog();
    bool IsLogOpen() const { return pLogFile != nullptr; }

    String sLogPath;
    String sUpdatePath;
    EngineCore::u8 bShowLog = 0;

private:
    FILE* pLogFile = nullptr;
    // The path pLogFile was opened at.
    String sOpenLogPath;
};

}  // namespace ClientCore
}  // namespace Velmora
