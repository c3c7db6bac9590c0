// Collects the log's messages and warnings as "category:text" lines while it lives.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "EngineCore/LowLevel/Core/System/Log.h"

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

// Whether a log line matches a pattern in which each '#' stands for one or more decimal digits
// (timings and memory figures) and every other character for itself.
inline bool MatchesWithNumbers(const std::string& line, const std::string& pattern) {
    size_t at = 0;
    for (const char c : pattern) {
        if (c != '#') {
            if (at >= line.size() || line[at] != c) return false;
            ++at;
            continue;
        }
        const size_t start = at;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
        if (at == start) return false;
    }
    return at == line.size();
}

}  // namespace Test
}  // namespace Velmora
