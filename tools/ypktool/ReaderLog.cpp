// Keeps the pack reader's last warning and explains it.
#include "tools/ypktool/ReaderLog.h"

#include <cstdio>
#include <cstring>

#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace Tools {

using EngineCore::Log;
using EngineCore::String;

namespace {

// The one slot shared by Keep, Clear and ExplainFailure. A later report replaces an earlier one,
// so when a read logs several lines only the last is explained, and text left from an earlier read
// would be explained if Clear were not called first.
String gLastReport;

void Keep(int, const char* text) { gLastReport = text; }

}  // namespace

void ReaderLog::Install() {
    Log::SetOutputFile(nullptr);
    Log::SetMessageCallback(nullptr);
    Log::SetWarningCallback(Keep);
    Log::SetErrorCallback(Keep);
}

void ReaderLog::Clear() { gLastReport.Empty(); }

String ReaderLog::ExplainFailure(const char* compression) {
    const char* report = gLastReport.GetText();
    const char* numbers = std::strchr(report, '(');
    unsigned computed = 0;
    unsigned recorded = 0;
    String reason;
    // Both hexadecimal numbers must parse, starting at the first '(' in the report: "(1a != 2b)"
    // gives 0000001a and 0000002b. Otherwise the tests below decide, ending with the report quoted
    // as it stands.
    if (std::strstr(report, "CRC Check failed") && numbers && std::sscanf(numbers, "(%x != %x)", &computed, &recorded) == 2)
        reason.Format("its stored bytes have CRC-32 %08x where the directory says %08x", computed, recorded);
    else if (std::strstr(report, "decompression failed"))
        reason.Format("its stored bytes pass the CRC-32 check but do not decode (%s) to the size the directory gives",
                      compression);
    else if (*report)
        reason.Format("the pack reader reports \"%s\"", report);
    else
        reason = "the pack reader cannot read it";
    return reason;
}

}  // namespace Tools
}  // namespace Velmora
