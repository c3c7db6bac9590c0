// Messages, warnings and errors of every subsystem: each goes to the host callback of its
// severity, then as one time-stamped line to the log file when one is open.
#pragma once

#include <cstdio>
#include <ctime>

#include "EngineCore/LowLevel/Core/Types.h"

namespace Velmora {
namespace EngineCore {

class Log {
public:
    typedef void (*Callback)(int category, const char* text);
    // Fills the local time used for the line's time stamp.
    typedef void (*Clock)(struct tm& localTime);

    enum Category {
        kCategoryNone = 0,
        kCategoryDebug = 1,
        kCategoryRendering = 2,
        kCategoryLoadSave = 3,
        kCategoryImport = 4,
        kCategoryScripting = 5,
        kCategoryGame = 6,
        kCategorySound = 7,
        kCategoryExport = 8,
        kCategoryEditor = 9,
        kCategoryNetwork = 116
    };

    static void Init();
    static void Shutdown();

    static void RegisterCategory(int index, const char* name);
    static void UnregisterCategory(int index);
    static bool IsCategoryRegistered(int index);
    static const char* GetCategoryName(int index);

    static void Enable(bool enabled);
    static bool IsEnabled();
    static void SetOutputFile(FILE* file);
    static FILE* GetOutputFile();

    static void SetMessageCallback(Callback callback);
    static void SetWarningCallback(Callback callback);
    static void SetErrorCallback(Callback callback);
    // Replaces the source of the time stamp (null: the system's local time).
    static void SetClock(Clock clock);

    static void Message(int category, const char* text);
    static void Warning(int category, const char* text);
    static void Error(int category, const char* text);
    static void MessageF(int category, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void WarningF(int category, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void ErrorF(int category, const char* format, ...) __attribute__((format(printf, 2, 3)));

    // While one of these is non-zero, reports of that severity are dropped. Code that expects a
    // burst of harmless reports raises the counter around it.
    static u8 iDisableMessagesCounter;
    static u8 iDisableWarningsCounter;
    static u8 iDisableErrorsCounter;

    static constexpr u32 kFormatBufferSize = 8192;
};

}  // namespace EngineCore
}  // namespace Velmora
