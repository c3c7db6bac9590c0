// Options of the XML parser and the state of the first error it met.
#pragma once

#include "EngineCore/LowLevel/Core/XML/XMLEntityTable.h"

namespace Velmora {
namespace EngineCore {

struct XMLParseInfo {
    enum ErrorCode : s32 {
        kErrorNone = 0,
        kErrorNotClosed = 2,
        kErrorSyntax = 3,
        kErrorAttribute = 4,
        // Elements nested deeper than XMLNode::kMaxDepth.
        kErrorTooDeep = 5
    };

    // No trimming, entity decoding with the default table, backslash escape, mismatched end tags
    // refused, no error (and an empty error text).
    XMLParseInfo();

    // The process-wide record with the defaults.
    static XMLParseInfo* GetDefault();

    // Back to no error; the error text becomes "no error occurs".
    void ClearError();
    // Records an error unless one is recorded already: position is counted from start.
    void SetError(ErrorCode code, const char* pointer, const char* start, const char* format, ...)
        __attribute__((format(printf, 5, 6)));

    // Element texts and attribute values also lose their leading and trailing spaces.
    bool bTrimValues;
    // References in element texts and attribute values are decoded with pEntityTable (when set).
    bool bDecodeEntities;
    const XMLEntityTable* pEntityTable;
    // Makes the next character ordinary in the searches for the closers of comments, CDATA
    // sections, DOCTYPE declarations and processing instructions.
    char iEscapeCharacter;
    // An end tag of another name is skipped instead of failing.
    bool bTolerateMismatch;

    bool bErrorOccurred;
    const char* pErrorPointer;
    s32 iErrorPosition;
    s32 iErrorCode;
    String sErrorText;
};

}  // namespace EngineCore
}  // namespace Velmora
