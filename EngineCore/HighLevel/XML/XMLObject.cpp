// XMLObject: building the document from texts, files and resources, and dumping it.
#include "EngineCore/HighLevel/XML/XMLObject.h"

#include <atomic>
#include <cstring>

#include "EngineCore/LowLevel/Core/XML/XMLDisplayOptions.h"
#include "EngineCore/HighLevel/XML/XMLTemplate.h"
#include "EngineCore/LowLevel/Core/XML/XMLTextScan.h"
#include "EngineCore/LowLevel/Core/Files/File.h"

namespace Velmora {
namespace EngineCore {

namespace {
constexpr u32 kDumpReserve = 1048576;

// A tab is not counted, so one at either end of a dump stays and stops the trimming there.
bool IsLineSpace(u8 c) { return c == '\r' || c == '\n' || c == ' '; }

// Starts at 1, so no object gets token 0. Relaxed order is enough, since the increment alone makes
// each number unique and no other data is published with it.
std::atomic<u64> gNextToken{1};
}  // namespace

XMLObject::XMLObject() : pTemplate(nullptr), iStatus(0), iToken(gNextToken.fetch_add(1, std::memory_order_relaxed)) {}

XMLObject::~XMLObject() {
    oDocument.Empty();
    if (pTemplate) pTemplate->Release();
}

bool XMLObject::CreateFromString(const char* text) { return oDocument.ParseText(text); }

bool XMLObject::CreateFromFile(const char* path) { return oDocument.ParseFile(path); }

// A null resource or one of another type still empties the document but keeps the template held
// before. With an empty text the document stays empty, because CreateFromString changes nothing
// then.
bool XMLObject::CreateFromResource(Resource* resource) {
    oDocument.Empty();
    if (!resource || resource->GetType() != Resource::kTypeXML) return false;
    // The new reference is taken first: the resource may be the one held already.
    resource->AddRef();
    if (pTemplate) pTemplate->Release();
    // Set before the parse, so a text that does not parse still leaves this resource as the
    // template.
    pTemplate = resource;
    return CreateFromString(static_cast<const XMLTemplate*>(resource)->GetText().GetBuffer());
}

// Expects an empty text, since the range is counted from its first byte. The spaces stay in the
// buffer and only the range shrinks: "\n<a/> \r\n" is 8 bytes and gives begin 1, end 5. Text made
// of spaces alone gives begin equal to end.
bool XMLObject::Dump(Buffer& text, u32& begin, u32& end) const {
    if (oDocument.GetParseInfo().bErrorOccurred) return false;
    if (!oDocument.AppendXML(text, XMLDisplayOptions::GetDefault())) return false;
    const u8* data = text.GetData();
    begin = 0;
    end = text.GetSize();
    while (begin < end && IsLineSpace(data[begin])) ++begin;
    while (end > begin && IsLineSpace(data[end - 1])) --end;
    return true;
}

bool XMLObject::DumpToString(String& out) const {
    Buffer text;
    u32 begin, end;
    if (!Dump(text, begin, end)) return false;
    AssignXMLRange(out, reinterpret_cast<const char*>(text.GetData()) + begin, end - begin);
    return true;
}

// Goes through a scratch buffer, so a refused dump adds nothing to the caller's buffer.
bool XMLObject::DumpToBuffer(Buffer& buffer) const {
    Buffer text;
    u32 begin, end;
    if (!Dump(text, begin, end)) return false;
    return buffer.AddData(end - begin, text.GetData() + begin);
}

bool XMLObject::DumpToFile(const char* path) const {
    // The text is made before the file is opened, so that a refused dump leaves the file alone.
    Buffer text;
    u32 begin, end;
    if (!path || !Dump(text, begin, end)) return false;
    File file;
    if (!file.OpenForSave(path, false, kDumpReserve)) return false;
    const bool added = file.GetStream().AddData(end - begin, text.GetData() + begin);
    // Close stands first so that it runs even when adding the bytes failed.
    return file.Close() && added;
}

bool XMLObject::Save(File& file) const { return DumpToBuffer(file.GetStream()); }

bool XMLObject::Load(File& file) {
    const Buffer& stream = file.GetStream();
    // Handled apart because CreateFromString ignores an empty text, and the old document would
    // survive the load.
    if (stream.GetSize() == 0) {
        oDocument.Empty();
        return true;
    }
    // The stream carries no terminator, which the parser needs, hence the String.
    String text;
    AssignXMLRange(text, reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
    return CreateFromString(text.GetBuffer());
}

}  // namespace EngineCore
}  // namespace Velmora
