// Fuzz target of the XML parser and writer. Input: one byte of options (bit 0 trim values, bit 1
// decode entities, bit 2 tolerate mismatched end tags, bit 3 backslash escapes, bit 4 new lines,
// bit 5 encode entities, bit 6 single quotes in the output), then the text. The parsed tree is
// written out, copied, walked by paths, and its text parsed again.
#include <cstdint>
#include <string>

#include "EngineCore/LowLevel/Core/XML/XMLDisplayOptions.h"
#include "EngineCore/LowLevel/Core/XML/XMLDoc.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace Velmora::EngineCore;
using Velmora::Fuzz::InputCursor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Velmora::Fuzz::InitialiseProcess();
    return 0;
}

namespace {

// The path of every node below node, and the node found again from it.
void WalkPaths(const XMLDoc& doc, const XMLNode* node, u32 budget) {
    for (u32 i = 0; i < node->GetChildCount() && budget > 0; ++i, --budget) {
        const XMLNode* child = node->GetChild(i);
        doc.GetFromPath(child->GetPath());
        WalkPaths(doc, child, budget / 2);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputCursor input(data, size);
    const u8 options = input.TakeU8();
    // The parser reads a terminated text.
    const std::string text(reinterpret_cast<const char*>(input.GetRest()), input.GetRestSize());

    XMLParseInfo parseInfo;
    parseInfo.bTrimValues = (options & 0x01) != 0;
    parseInfo.bDecodeEntities = (options & 0x02) != 0;
    parseInfo.bTolerateMismatch = (options & 0x04) != 0;
    parseInfo.iEscapeCharacter = (options & 0x08) ? '\\' : 0;
    XMLDisplayOptions display;
    display.bNewLines = (options & 0x10) != 0;
    display.bEncodeEntities = (options & 0x20) != 0;
    display.iQuote = (options & 0x40) ? '\'' : '"';

    XMLDoc doc;
    doc.Parse(text.c_str(), &parseInfo);
    const String written = doc.GetXML(&display);
    Buffer appended;
    doc.AppendXML(appended, &display);
    doc.GetText(&display);
    WalkPaths(doc, &doc, 256);

    XMLDoc copy;
    copy.Copy(&doc);
    XMLDoc reparsed;
    reparsed.Parse(written.GetText() ? written.GetText() : "", &parseInfo);

    XMLObject object;
    if (object.CreateFromString(text.c_str())) {
        String dumped;
        object.DumpToString(dumped);
    }
    return 0;
}
