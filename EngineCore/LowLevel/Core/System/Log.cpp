// Log reports: callbacks first, then the time-stamped file line.
#include "EngineCore/LowLevel/Core/System/Log.h"

#include <atomic>
#include <cstdarg>

namespace Velmora {
namespace EngineCore {

// Filters log reports by severity and sends them to a callback and a file, and keeps a table of
// category names. The plain calls enter Report directly; the formatted ones go through
// ReportFormatted, which fills a buffer and then calls Report. Settings are separate atomics that
// are read anew for each report. The name table plays no part in reporting, so reports work
// whether or not a category is registered.
u8 Log::iDisableMessagesCounter = 0;
u8 Log::iDisableWarningsCounter = 0;
u8 Log::iDisableErrorsCounter = 0;

namespace {
// The values index gCallbacks and kLineFormats, so the order here must match the order of the
// formats.
enum Severity { kMessage, kWarning, kError };

// Holds the pointers given to RegisterCategory, not copies, so a name must stay valid as long as
// it can be looked up.
std::atomic<const char*> gCategoryNames[256];
std::atomic<bool> gEnabled{true};
std::atomic<FILE*> gOutputFile{nullptr};
std::atomic<Log::Callback> gCallbacks[3];
std::atomic<Log::Clock> gClock{nullptr};

const char* const kLineFormats[3] = {
    "[%02d/%02d %02d:%02d:%02d] ... %s\n",
    "[%02d/%02d %02d:%02d:%02d] !!! %s\n",
    "[%02d/%02d %02d:%02d:%02d] XXX %s\n",
};

bool IsDisabled(Severity severity) {
    switch (severity) {
        case kMessage: return Log::iDisableMessagesCounter != 0;
        case kWarning: return Log::iDisableWarningsCounter != 0;
        case kError: return Log::iDisableErrorsCounter != 0;
    }
    return false;
}

void Report(Severity severity, int category, const char* text) {
    if (!gEnabled.load(std::memory_order_relaxed) || !text || !*text || IsDisabled(severity)) return;
    // Runs before the file check, so the callback gets the report even with no log file. It also
    // receives the category, which the file line leaves out.
    if (Log::Callback callback = gCallbacks[severity].load(std::memory_order_relaxed)) callback(category, text);
    FILE* file = gOutputFile.load(std::memory_order_relaxed);
    if (!file) return;
    struct tm now = {};
    if (Log::Clock clock = gClock.load(std::memory_order_relaxed)) {
        clock(now);
    } else {
        const time_t seconds = time(nullptr);
        localtime_r(&seconds, &now);
    }
    // tm_mon counts from 0, hence the + 1: 5 March, 09:07:02 prints as [03/05 09:07:02]. The text
    // is passed as an argument, so a '%' in it is printed as it stands.
    fprintf(file, kLineFormats[severity], now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec, text);
    // Hands each line to the system at once, so it is not left in the stdio buffer if the process
    // dies.
    fflush(file);
}

// Each thread formats into its own buffer, so concurrent reports never mix.
void ReportFormatted(Severity severity, int category, const char* format, va_list args) {
    // Checked here as well as in Report, so a dropped report costs no formatting.
    if (!gEnabled.load(std::memory_order_relaxed) || !format || !*format || IsDisabled(severity)) return;
    thread_local char buffer[Log::kFormatBufferSize];
    // Longer results are cut to kFormatBufferSize - 1 characters plus the terminator.
    vsnprintf(buffer, sizeof(buffer), format, args);
    Report(severity, category, buffer);
}
}  // namespace

// Resets the names only; callbacks, file and clock stay as they are. Categories registered earlier
// are lost, so this comes before registration.
void Log::Init() {
    for (auto& name : gCategoryNames) name.store(nullptr, std::memory_order_relaxed);
    gCategoryNames[0].store("None", std::memory_order_relaxed);
}

void Log::Shutdown() {
    for (auto& name : gCategoryNames) name.store(nullptr, std::memory_order_relaxed);
}

void Log::RegisterCategory(int index, const char* name) {
    if (index < 0 || index > 255) return;
    const char* expected = nullptr;
    // Stores the name only if the slot is null, so the first registration wins and a new name
    // needs UnregisterCategory first. After Init, index 0 is already taken by "None".
    gCategoryNames[index].compare_exchange_strong(expected, name, std::memory_order_relaxed);
}

void Log::UnregisterCategory(int index) {
    if (index >= 0 && index <= 255) gCategoryNames[index].store(nullptr, std::memory_order_relaxed);
}

bool Log::IsCategoryRegistered(int index) { return GetCategoryName(index) != nullptr; }

const char* Log::GetCategoryName(int index) {
    if (index < 0 || index > 255) return nullptr;
    return gCategoryNames[index].load(std::memory_order_relaxed);
}

void Log::Enable(bool enabled) { gEnabled.store(enabled, std::memory_order_relaxed); }
bool Log::IsEnabled() { return gEnabled.load(std::memory_order_relaxed); }
// Only stores the pointer: opening and closing the file is up to the caller, who should set null
// here before closing it.
void Log::SetOutputFile(FILE* file) { gOutputFile.store(file, std::memory_order_relaxed); }
FILE* Log::GetOutputFile() { return gOutputFile.load(std::memory_order_relaxed); }
void Log::SetMessageCallback(Callback callback) { gCallbacks[kMessage].store(callback, std::memory_order_relaxed); }
void Log::SetWarningCallback(Callback callback) { gCallbacks[kWarning].store(callback, std::memory_order_relaxed); }
void Log::SetErrorCallback(Callback callback) { gCallbacks[kError].store(callback, std::memory_order_relaxed); }
void Log::SetClock(Clock clock) { gClock.store(clock, std::memory_order_relaxed); }

void Log::Message(int category, const char* text) { Report(kMessage, category, text); }
void Log::Warning(int category, const char* text) { Report(kWarning, category, text); }
void Log::Error(int category, const char* text) { Report(kError, category, text); }

// The variable arguments become a va_list here so that the three severities can share
// ReportFormatted.
void Log::MessageF(int category, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ReportFormatted(kMessage, category, format, args);
    va_end(args);
}

void Log::WarningF(int category, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ReportFormatted(kWarning, category, format, args);
    va_end(args);
}

void Log::ErrorF(int category, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ReportFormatted(kError, category, format, args);
    va_end(args);
}

}  // namespace EngineCore
}  // namespace Velmora
