// An XML document: the document node holding the top-level nodes, the parse options with the
// state of the last error, and the progress record the parser reports to.
#pragma once

#include "EngineCore/LowLevel/Core/XML/XMLNode.h"
#include "EngineCore/LowLevel/Core/XML/XMLParseInfo.h"
#include "EngineCore/LowLevel/Core/System/ProgressData.h"

namespace Velmora {
namespace EngineCore {

class XMLDoc : public XMLNode, public ProgressData {
public:
    XMLDoc();
    explicit XMLDoc(const char* name);
    ~XMLDoc() override = default;

    // The node's child count, not the progress record's.
    using XMLNode::GetChildCount;

    // Destroys the tree; the error state stays.
    void Empty() { Close(); }
    // First top-level element, or null.
    XMLNode* RootElement() const;
    // The tree becomes a deep copy of src's; false (tree unchanged) when src is too deep.
    bool Copy(const XMLDoc* src) { return src == this || CopyBranch(src); }
    void ClearError() { oParseInfo.ClearError(); }
    XMLParseInfo& GetParseInfo() { return oParseInfo; }
    const XMLParseInfo& GetParseInfo() const { return oParseInfo; }

    // Parses text into the (empty) document with info, or with the document's own options when
    // info is null. Returns the position after the last markup read, or null on failure (the
    // root element is then destroyed; nodes already attached to the document stay).
    const char* Parse(const char* text, XMLParseInfo* info);

    // The tree becomes the document of a whole text, or of a whole file read through the file
    // layer (a pack entry or a file on disk). False for text that does not parse and for a file
    // that cannot be read or is empty, the tree then emptied; a null or empty text, or a null
    // path, leaves the tree as it is.
    bool ParseText(const char* text);
    bool ParseFile(const char* path);

    // Sets the step count of the coming parse (the length of the text) and notifies.
    void StartProgress(u32 stepCount);

private:
    friend class XMLNode;
    // Moves the progress to position (counted from the parse start) and notifies.
    void ReportProgress(const char* position);

    // The '>' that ends the internal subset of a DOCTYPE declaration whose '[' is at subset: the
    // first ']' at or after it followed by blanks and '>', or null when none follows. The last
    // search serves every later '[' up to the ']' it found, so a document of many declarations is
    // read in one pass.
    const char* FindSubsetEnd(const char* subset);

    const char* pParseStart;
    const char* pSubsetSearchFrom;
    const char* pSubsetBracket;
    const char* pSubsetClose;
    XMLParseInfo oParseInfo;
};

}  // namespace EngineCore
}  // namespace Velmora
