// Parse options and error recording.
#include "EngineCore/LowLevel/Core/XML/XMLParseInfo.h"

#include <cstdarg>
#include <cstdio>

namespace Velmora {
namespace EngineCore {

XMLParseInfo::XMLParseInfo()
    : bTrimValues(false),
      bDecodeEntities(true),
      pEntityTable(XMLEntityTable::GetDefault()),
      iEscapeCharacter('\\'),
      bTolerateMismatch(false),
      bErrorOccurred(false),
      pErrorPointer(nullptr),
      iErrorPosition(0),
      iErrorCode(kErrorNone) {}

XMLParseInfo* XMLParseInfo::GetDefault() {
    // Built on the first call and then shared, so a changed option or a recorded error shows to
    // every later caller.
    static XMLParseInfo oDefault;
    return &oDefault;
}

void XMLParseInfo::ClearError() {
    bErrorOccurred = false;
    pErrorPointer = nullptr;
    iErrorPosition = 0;
    iErrorCode = kErrorNone;
    sErrorText = "no error occurs";
}

void XMLParseInfo::SetError(ErrorCode code, const char* pointer, const char* start, const char* format, ...) {
    // The first error stays until ClearError, which XMLDoc::Parse calls only on its own record,
    // not on one passed in.
    if (bErrorOccurred) return;
    char text[String::kFormatLimit + 1];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    // After a failed format the buffer's contents are unspecified; this keeps the copy into
    // sErrorText terminated.
    if (written < 0) text[0] = 0;
    bErrorOccurred = true;
    pErrorPointer = pointer;
    // Both pointers must lie in the same text: parsing "ab", which has no '<', gives 2.
    iErrorPosition = static_cast<s32>(pointer - start);
    iErrorCode = code;
    sErrorText = text;
}

}  // namespace EngineCore
}  // namespace Velmora
