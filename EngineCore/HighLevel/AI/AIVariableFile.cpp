// AIVariable: the binary record (type byte, then the payload of numbers, strings, booleans, tables
// and XML documents; objects and hashtables store their type alone).
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"

namespace Velmora {
namespace EngineCore {

namespace {
// Bytes of a table element's section header, and the least an element's section holds after it.
constexpr u32 kSectionHeaderSize = 4;
constexpr u32 kSmallestElementSize = kSectionHeaderSize + 1;

// Bytes left before the end of the innermost open section (or of the data).
u32 BytesLeft(const File& file) {
    const u32 limit = file.GetReadLimit();
    return file.GetPosition() < limit ? limit - file.GetPosition() : 0;
}

// A String record that must fit in what is left.
void ReadText(File& file, String& text) {
    const u32 left = BytesLeft(file);
    file.GetSecureString(text, left > 4 ? left - 4 : 0);
}
}  // namespace

bool AIVariable::Save(File& file) const {
    file << static_cast<u8>(iType);
    switch (iType) {
        case kTypeNumber:
            file << fNumber;
            break;
        case kTypeString: {
            const u32 count = iStringLength > 0 ? iStringLength - 1 : 0;
            file << count;
            file.WriteBuffer(pString, 1, count);
            break;
        }
        case kTypeBoolean:
            file << static_cast<u8>(iBoolean & 1);
            break;
        case kTypeTable: {
            const u32 count = pTable ? pTable->GetCount() : 0;
            file << count;
            for (u32 i = 0; i < count; ++i) {
                if (!file.BeginWriteSection()) continue;
                (*pTable)[i].Save(file);
                file.EndWriteSection();
            }
            break;
        }
        case kTypeXML: {
            String text;
            if (pXML) {
                if (const Resource* xmlTemplate = pXML->GetXMLTemplate())
                    text = xmlTemplate->GetName();
                else
                    pXML->DumpToString(text);
            }
            file << text;
            break;
        }
        default:
            break;
    }
    return true;
}

bool AIVariable::Load(File& file) {
    LoadRecord(file, 0);
    return true;
}

void AIVariable::LoadRecord(File& file, u32 depth) {
    u8 type = kTypeNil;
    file >> type;
    // A loaded value holds exactly what the record says, whatever it held before.
    SetType(kTypeNil);
    if (type > kTypeXML) return;
    SetType(static_cast<Type>(type));
    switch (iType) {
        case kTypeNumber:
            file >> fNumber;
            break;
        case kTypeString: {
            String text;
            ReadText(file, text);
            SetStringValue(text);
            break;
        }
        case kTypeBoolean: {
            u8 value = 0;
            file >> value;
            iBoolean = value != 0 ? 1 : 0;
            break;
        }
        case kTypeTable:
            if (depth >= kMaxLoadDepth)
                SetType(kTypeNil);
            else
                LoadTable(file, depth);
            break;
        case kTypeXML: {
            String text;
            ReadText(file, text);
            LoadXML(text);
            break;
        }
        default:
            break;
    }
}

void AIVariable::LoadTable(File& file, u32 depth) {
    u32 count = 0;
    file >> count;
    if (!pTable) return;
    // The count is not trusted: room is reserved only for the elements the bytes can hold.
    const u32 possible = BytesLeft(file) / kSmallestElementSize;
    const u32 reserved = count < possible ? count : possible;
    if (reserved > 0) pTable->Grow(reserved);
    for (u32 i = 0; i < count; ++i) {
        const u32 left = BytesLeft(file);
        // The elements the record promises past its end are missing.
        if (left < kSectionHeaderSize) return;
        file.BeginReadSection();
        const u32 size = file.GetCurrentSectionSize();
        if (size > left - kSectionHeaderSize) {
            // A section running past its container: the table is cut there, and the rest of the
            // container belongs to the broken section.
            const u32 end = file.GetPosition() - kSectionHeaderSize + left;
            file.EndReadSection();
            file.SetPosition(end);
            return;
        }
        if (size > 0) {
            const u32 index = pTable->AddEmpty(1, true);
            if (index != kInvalidIndex) (*pTable)[index].LoadRecord(file, depth + 1);
        }
        file.EndReadSection();
    }
}

void AIVariable::LoadXML(const String& text) {
    if (!pXML || text.IsEmpty()) return;
    if (text.FindFirstOf("<") != kInvalidIndex) {
        pXML->CreateFromString(text.GetBuffer());
        return;
    }
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    if (!factory) return;
    Resource* resource = factory->GetResource(Resource::kTypeXML, text, String(), false);
    if (!resource) return;
    pXML->CreateFromResource(resource);
    resource->Release();
}

}  // namespace EngineCore
}  // namespace Velmora
