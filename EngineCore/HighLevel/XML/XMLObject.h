// The holder through which the engine uses XML: one document, built from a text, a file or an
// XML resource, and written back out as text.
#pragma once

#include "EngineCore/LowLevel/Core/XML/XMLDoc.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"

namespace Velmora {
namespace EngineCore {

class File;
class Resource;

class XMLObject {
public:
    XMLObject();
    ~XMLObject();
    XMLObject(const XMLObject&) = delete;
    XMLObject& operator=(const XMLObject&) = delete;

    // Empties the document; the template reference stays held.
    void Empty() { oDocument.Empty(); }
    bool IsEmpty() const { return oDocument.GetChildCount() == 0; }
    XMLDoc& GetDocument() { return oDocument; }
    const XMLDoc& GetDocument() const { return oDocument; }
    Resource* GetXMLTemplate() const { return pTemplate; }
    // A code the object's users set and read; the object only stores it.
    signed char GetStatus() const { return iStatus; }
    void SetStatus(signed char status) { iStatus = status; }
    // A number no other object of this process was given, set at creation: names tied to one
    // object (its cache transfers) stay its own even once another object takes its address.
    u64 GetToken() const { return iToken; }

    // Builds the document from text. A null or empty text changes nothing and gives false; a
    // parse failure leaves the document empty (its parse info tells why).
    bool CreateFromString(const char* text);
    // Builds the document from a file's content; false (document empty) when the file is missing,
    // empty or does not parse.
    bool CreateFromFile(const char* path);
    // Builds the document from an XML resource's text and keeps a reference to the resource.
    bool CreateFromResource(Resource* resource);

    // The document as text, without leading and trailing CR, LF and spaces; false after a failed
    // parse that left an error, or for a tree deeper than XMLNode::kMaxDepth.
    bool DumpToString(String& out) const;
    // The same text appended to buffer (no terminator).
    bool DumpToBuffer(Buffer& buffer) const;
    // The same text written to a file; false when there is nothing to write or the file cannot be
    // opened or written.
    bool DumpToFile(const char* path) const;

    // DumpToBuffer into the file's stream, after what it holds.
    bool Save(File& file) const;
    // CreateFromString of the file's whole stream; an empty stream empties the document (true).
    bool Load(File& file);

private:
    // The trimmed text into a scratch buffer; [begin, end) is the part to hand out.
    bool Dump(Buffer& text, u32& begin, u32& end) const;

    XMLDoc oDocument;
    Resource* pTemplate;
    signed char iStatus;
    u64 iToken;
};

}  // namespace EngineCore
}  // namespace Velmora
