// FileUtils: the persistent-storage interface. No storage device exists on this platform: the
// settings are kept and the checks answer with fixed results.
#include <cstring>

#include "EngineCore/LowLevel/Core/Files/FileUtils.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Keeps one process-wide set of persistent-storage settings in file-local variables, which the
// setters overwrite and report as accepted. The status queries read variables of the same block.
// Nothing changes the running and busy flags from false, or the result and missing-space values
// from 0, so a caller that waits for the pool to become idle goes on at once. The update calls do
// nothing, and no order of calls is needed.
char aPersistentPoolProductID[16];
char aPersistentPoolProductName[128];
char aPersistentPoolSavedataTitle[128];
char aPersistentPoolSavedataDetails[1024];
u32 iPersistentPoolUserID = 0;
u8 iPersistentPoolProductParentalLevel = 0;
u32 iPersistentPoolNuiSkeletonTrackingID = 0;
bool bPersistentPoolFailIfExists = false;
bool bPersistentPoolManagerRunning = false;
bool bPersistentPoolBusy = false;
u32 iPersistentPoolLastOperationResult = 0;
u32 iPersistentPoolLastOperationMissingSpace = 0;
u32 iPersistentPoolDeviceID = 0;

// Copies like strncpy: zero-padded, without a terminator when the text fills the array.
template <size_t N>
bool CopyText(char (&target)[N], const String& text) {
    // A text that is too long is cut and still reported as accepted: a product ID of 20 characters
    // keeps its first 16, so whoever reads the array must stop at its size and not look for a
    // zero.
    std::strncpy(target, text.GetText(), N);
    return true;
}
}  // namespace

bool FileUtils::SetPersistentPoolProductID(const String& text) { return CopyText(aPersistentPoolProductID, text); }
bool FileUtils::SetPersistentPoolProductName(const String& text) { return CopyText(aPersistentPoolProductName, text); }
bool FileUtils::SetPersistentPoolSavedataTitle(const String& text) {
    return CopyText(aPersistentPoolSavedataTitle, text);
}
bool FileUtils::SetPersistentPoolSavedataDetails(const String& text) {
    return CopyText(aPersistentPoolSavedataDetails, text);
}
bool FileUtils::SetPersistentPoolUserID(u32 id) {
    iPersistentPoolUserID = id;
    return true;
}
bool FileUtils::SetPersistentPoolProductParentalLevel(u8 level) {
    iPersistentPoolProductParentalLevel = level;
    return true;
}
bool FileUtils::SetPersistentPoolNuiSkeletonTrackingID(u32 id) {
    iPersistentPoolNuiSkeletonTrackingID = id;
    return true;
}
bool FileUtils::SetPersistentPoolFailIfExists(bool failIfExists) {
    bPersistentPoolFailIfExists = failIfExists;
    return true;
}
bool FileUtils::IsPersistentPoolManagerRunning() { return bPersistentPoolManagerRunning; }
bool FileUtils::IsPersistentPoolBusy() { return bPersistentPoolBusy; }
bool FileUtils::ClearPersistentPoolLastOperationResult() {
    // The result of an operation still under way must not be wiped, so a busy pool refuses.
    if (bPersistentPoolBusy) return false;
    iPersistentPoolLastOperationResult = 0;
    return true;
}
u32 FileUtils::GetPersistentPoolLastOperationResult() { return iPersistentPoolLastOperationResult; }
u32 FileUtils::GetPersistentPoolLastOperationMissingSpace() { return iPersistentPoolLastOperationMissingSpace; }
void FileUtils::ClosePersistentPoolDevice() { iPersistentPoolDeviceID = 0; }
bool FileUtils::CheckPersistentPoolDevice() { return true; }
bool FileUtils::CheckPersistentPoolStorageSpace(const String&) { return true; }
bool FileUtils::CheckPersistentPoolStorageWriteAccess() { return true; }
// True whatever the name, so the answer is no evidence that a file is there.
bool FileUtils::CheckPersistentPoolFileExistence(const String&) { return true; }
bool FileUtils::CheckPersistentPoolFileValidity(const String&) { return true; }
bool FileUtils::HasPersistentPoolManager() { return false; }
// The refusal agrees with HasPersistentPoolManager and with the running flag, which stays false.
bool FileUtils::StartPersistentPoolManager(bool) { return false; }
void FileUtils::UpdatePersistentPoolManager() {}
void FileUtils::UpdatePersistentPool() {}

}  // namespace EngineCore
}  // namespace Velmora
