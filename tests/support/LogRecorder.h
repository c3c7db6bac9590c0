// Collects the log's messages and warnings as "category:text" lines while it lives.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/Log.h"

namespace Velmora {
namespace Test {

class LogRecorder {
public:
    LogRecorder() {
        Lines().clear();
        EngineCore::Log::SetMessageCallback(Record);
        EngineCore::Log::SetWarningCallback(Record);
    }
    ~LogRecorder() {
        EngineCore::Log::SetMessageCallback(nullptr);
        EngineCore::Log::SetWarningCallback(nullptr);
    }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    const std::vector<std::string>& Get() const { return Lines(); }
    bool Has(const std::string& line) const { return std::find(Get().begin(), Get().end(), line) != Get().end(); }
    void Clear() { Lines().clear(); }

private:
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Record(int category, const char* text) { Lines().push_back(std::to_string(category) + ":" + text); }
};

}  // namespace Test
}  // namespace Velmora
