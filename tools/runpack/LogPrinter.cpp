// LogPrinter: the log callbacks, which the file manager's thread may call too.
#include "tools/runpack/LogPrinter.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace Tools {

using EngineCore::Log;
using EngineCore::u32;

namespace {

// Turns the engine log's callbacks into lines on standard output and folds a run of equal lines
// into one line and a count. The three callbacks pass their text to Print, which adds a mark and
// compares the result with the last line printed. One lock guards that line, the repeat count and
// the error count.
std::mutex gLock;
std::string gLastLine;
u32 gRepeats = 0;
u32 gErrors = 0;

// Holds gLock.
void SayRepeats() {
    if (gRepeats > 0) std::printf("    (the line above %u more time%s)\n", gRepeats, gRepeats == 1 ? "" : "s");
    gRepeats = 0;
}

void Print(const char* mark, const char* text) {
    std::lock_guard<std::mutex> lock(gLock);
    std::string line = mark;
    line += ' ';
    line += text;
    // The mark is part of the comparison, so the same text as a warning and then as an error
    // prints twice.
    if (line == gLastLine) {
        ++gRepeats;
        return;
    }
    SayRepeats();
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    gLastLine.swap(line);
}

void PrintMessage(int, const char* text) { Print("...", text); }
void PrintWarning(int, const char* text) { Print("!!!", text); }
void PrintError(int, const char* text) {
    {
        // This lock must end before Print takes the same mutex, which is not recursive.
        std::lock_guard<std::mutex> lock(gLock);
        ++gErrors;
    }
    Print("XXX", text);
}

}  // namespace

void LogPrinter::Install(bool messages) {
    Log::SetMessageCallback(messages ? PrintMessage : nullptr);
    Log::SetWarningCallback(PrintWarning);
    Log::SetErrorCallback(PrintError);
}

void LogPrinter::Uninstall() {
    Log::SetMessageCallback(nullptr);
    Log::SetWarningCallback(nullptr);
    Log::SetErrorCallback(nullptr);
    std::lock_guard<std::mutex> lock(gLock);
    // A repeat count is otherwise printed only when a different line follows, so one still pending
    // is said here.
    SayRepeats();
    gLastLine.clear();
    std::fflush(stdout);
}

u32 LogPrinter::GetErrorCount() {
    std::lock_guard<std::mutex> lock(gLock);
    return gErrors;
}

}  // namespace Tools
}  // namespace Velmora
