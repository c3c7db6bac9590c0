// Document construction, the top-level parse and progress reporting.
#include "EngineCore/LowLevel/Core/XML/XMLDoc.h"

#include <cstring>

#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/XML/XMLTextScan.h"

namespace Velmora {
namespace EngineCore {

// Drives the parse of a whole text or file into a document node and passes progress on to the
// progress record. ParseFile loads the file and hands its text to ParseText, which clears the
// tree, sets the step count and runs Parse. Progress positions are measured from pParseStart, and
// the three subset pointers remember the last search for the end of a DOCTYPE subset.
XMLDoc::XMLDoc() : pParseStart(nullptr), pSubsetSearchFrom(nullptr), pSubsetBracket(nullptr), pSubsetClose(nullptr) {
    eKind = kKindDocument;
    oParseInfo.ClearError();
}

XMLDoc::XMLDoc(const char* name) : XMLDoc() { sName = name; }

XMLNode* XMLDoc::RootElement() const {
    for (XMLNode* child : XMLNode::aChildren) {
        if (child->GetKind() == kKindElement) return child;
    }
    return nullptr;
}

void XMLDoc::StartProgress(u32 stepCount) { SetProgress(GetCurrentStep(), stepCount, GetPhase()); }

void XMLDoc::ReportProgress(const char* position) {
    SetProgress(static_cast<u32>(position - pParseStart), GetStepCount(), GetPhase());
}

const char* XMLDoc::FindSubsetEnd(const char* subset) {
    // A '[' between the last search start and the ']' it found has the same answer, since no
    // earlier ']' in that span qualified. In "[a]b]>" the ']' at 2 fails, the one at 4 is stored
    // and position 5 is returned. After a failed search the span reaches the end of the text.
    if (!pSubsetSearchFrom || subset < pSubsetSearchFrom || subset > pSubsetBracket) {
        pSubsetSearchFrom = subset;
        pSubsetClose = nullptr;
        const char* p = _tcsechr(subset, ']', 0);
        while (*p) {
            const char* after = _tcsskip(p + 1);
            if (*after == '>') {
                pSubsetClose = after;
                break;
            }
            p = _tcsechr(p + 1, ']', 0);
        }
        pSubsetBracket = p;
    }
    return pSubsetClose;
}

bool XMLDoc::ParseText(const char* text) {
    if (!text || !*text) return false;
    Empty();
    StartProgress(static_cast<u32>(std::strlen(text)));
    if (Parse(text, nullptr)) return true;
    // A failed parse can leave nodes attached to the document, so the partial tree is dropped.
    Empty();
    return false;
}

bool XMLDoc::ParseFile(const char* path) {
    if (!path) return false;
    Empty();
    File file;
    if (!file.OpenForLoad(path, false, " ", true, nullptr, false)) return false;
    const Buffer& stream = file.GetStream();
    if (file.GetFileSize() == 0 || stream.GetSize() == 0) return false;
    StartProgress(stream.GetSize());
    String text;
    // The text must be taken before Close, and ParseText needs it zero-terminated because it calls
    // strlen.
    AssignXMLRange(text, reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
    file.Close();
    return ParseText(text.GetBuffer());
}

}  // namespace EngineCore
}  // namespace Velmora
