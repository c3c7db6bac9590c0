// The engine's log on standard output as the log file has it, without the time stamps: "..."
// before a message, "!!!" before a warning, "XXX" before an error. A line that repeats the line
// before it is counted, not printed again.
#pragma once

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace Tools {

class LogPrinter {
public:
    // Takes the log's callbacks; messages are printed only with messages set, warnings and errors
    // always.
    static void Install(bool messages);
    // Says how often the last line was repeated, if it was, and gives the callbacks back.
    static void Uninstall();
    // The errors logged since Install.
    static EngineCore::u32 GetErrorCount();
};

}  // namespace Tools
}  // namespace Velmora
