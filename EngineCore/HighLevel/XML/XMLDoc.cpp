// Document construction, the top-level parse and progress reporting.
#include "EngineCore/HighLevel/XML/XMLDoc.h"

namespace Velmora {
namespace EngineCore {

// Sets up an empty document node, finds its first element child past any other kinds of node, and
// turns parse positions into progress steps.
XMLDoc::XMLDoc() : pParseStart(nullptr) {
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
    // The step is the offset from pParseStart, so both pointers must lie in the same text.
    SetProgress(static_cast<u32>(position - pParseStart), GetStepCount(), GetPhase());
}

}  // namespace EngineCore
}  // namespace Velmora
