// The local environment file: its binary content written and read within its bounds, the XML
// content of old files, and the header around the zlib stream.
#include "ClientCore/Engine/PlayerEnvironmentFile.h"

#include <cstring>

#include "ClientCore/Messaging/MessageBuilder.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/LowLevel/Core/Files/Compressor.h"
#include "EngineCore/LowLevel/Core/XML/XMLNode.h"

namespace Velmora {
namespace ClientCore {

using namespace EngineCore;

namespace {

// Content grows by many small pieces: geometrically, so that each byte is copied a few times.
void Append(Buffer& out, u32 count, const void* bytes) {
    out.ReserveGeometric(out.GetSize() + count);
    out.AddData(count, bytes);
}

void AddU32(Buffer& out, u32 value) {
    // Lowest byte first whatever the machine's own order, to match ReadU32: 0x01020304 is stored
    // as 04 03 02 01.
    const u8 bytes[4] = {static_cast<u8>(value), static_cast<u8>(value >> 8), static_cast<u8>(value >> 16),
                         static_cast<u8>(value >> 24)};
    Append(out, 4, bytes);
}

u32 ReadU32(const u8* bytes) {
    // The casts come before the shifts because a u8 is promoted to a signed int, where 0x80
    // shifted by 24 would not fit.
    return bytes[0] | static_cast<u32>(bytes[1]) << 8 | static_cast<u32>(bytes[2]) << 16 |
           static_cast<u32>(bytes[3]) << 24;
}

// Reads the content front to back; every read fails rather than pass the end.
class ContentReader {
public:
    ContentReader(const u8* data, u32 size) : pData(data), iSize(size), iPosition(0) {}
    bool AtEnd() const { return iPosition == iSize; }
    bool U8(u8& value) {
        if (iSize - iPosition < 1) return false;
        value = pData[iPosition++];
        return true;
    }
    bool U32(u32& value) {
        if (iSize - iPosition < 4) return false;
        value = ReadU32(pData + iPosition);
        iPosition += 4;
        return true;
    }
    // count bytes; the text is what comes before their first NUL.
    bool Text(u32 count, String& text) {
        // Compares with what is left instead of adding count to the position: count comes from the
        // content, and a huge one could wrap the sum. The position does not pass iSize, so the
        // subtraction cannot wrap.
        if (iSize - iPosition < count) return false;
        const char* bytes = reinterpret_cast<const char*>(pData + iPosition);
        text.Empty();
        text.AddData(static_cast<u32>(strnlen(bytes, count)), bytes);
        // Moves over the whole field even when the text ended at an earlier NUL, so that the next
        // read starts at the next field.
        iPosition += count;
        return true;
    }

private:
    const u8* pData;
    u32 iSize;
    u32 iPosition;
};

// The element whose children are the variables: the root's first "VE" child, else its first
// "Environnement" child, else the root itself when it bears one of those names.
const XMLNode* FindVariableList(const XMLNode* root) {
    if (!root) return nullptr;
    if (const XMLNode* list = root->GetChild("VE")) return list;
    if (const XMLNode* list = root->GetChild("Environnement")) return list;
    if (root->GetName() == "VE" || root->GetName() == "Environnement") return root;
    return nullptr;
}

}  // namespace

// Appends the number of variables, then for each its name's length, the name, a type byte and the
// value. ReadBinary takes the fields in this same order, so the two must change together.
void PlayerEnvironmentFile::BuildContent(const VariableTable& variables, Buffer& content) {
    AddU32(content, variables.GetCount());
    for (u32 i = 0; i < variables.GetCount(); ++i) {
        const String& name = variables.GetKeyAt(i);
        const AIVariable& value = variables.GetValueAt(i);
        const u32 nameCount = static_cast<u32>(std::strlen(name.GetText()));
        // The stored length counts the closing NUL: "abc" is written as 4 followed by four bytes.
        AddU32(content, nameCount + 1);
        Append(content, nameCount + 1, name.GetText());
        const u8 type = static_cast<u8>(value.GetType());
        Append(content, 1, &type);
        switch (value.GetType()) {
            case AIVariable::kTypeNumber: {
                const float number = value.GetNumberValue();
                u32 bits;
                // Copies the float's bits unchanged, so the number comes back exactly; 1.0 gives
                // 0x3F800000.
                std::memcpy(&bits, &number, 4);
                AddU32(content, bits);
                break;
            }
            case AIVariable::kTypeString: {
                const u32 count = static_cast<u32>(std::strlen(value.GetStringValue())) + 1;
                AddU32(content, count);
                Append(content, count, value.GetStringValue());
                break;
            }
            case AIVariable::kTypeBoolean: {
                const u8 flag = value.GetBooleanValue() ? 1 : 0;
                Append(content, 1, &flag);
                break;
            }
            // Other types end after their type byte, and ReadBinary expects no value for them
            // either.
            default:
                break;
        }
    }
}

bool PlayerEnvironmentFile::Pack(const Buffer& content, Buffer& file) {
    const u32 size = content.GetSize();
    // Room for a stream slightly larger than its input, as data that does not compress needs:
    // 10000 bytes of content get 10042. CompressZLIB takes this as the space available and leaves
    // the stream's real size in it, to which the file is cut at the end.
    u32 packed = size + size / 1000 + 32;
    file.SetDataSize(0);
    const u8 version = kVersionBinary;
    file.AddData(1, &version);
    AddU32(file, size);
    // The size test also catches a header append that failed. The file grows to its full size
    // before GetData is called, so the pointer is to the final storage.
    if (file.GetSize() != kHeaderSize || !file.Reserve(kHeaderSize + packed) ||
        !file.SetDataSize(kHeaderSize + packed) ||
        !Compressor::CompressZLIB(content.GetData(), size, file.GetData() + kHeaderSize, &packed))
        return false;
    return file.SetDataSize(kHeaderSize + packed);
}

bool PlayerEnvironmentFile::Read(const u8* data, u32 size, VariableTable& variables) {
    // At least one byte must follow the header, which also keeps the subtraction for streamSize
    // from wrapping.
    if (!data || size <= kHeaderSize) return false;
    const u8 version = data[0];
    const u32 contentSize = ReadU32(data + 1);
    const u32 streamSize = size - kHeaderSize;
    // Checked before anything is allocated: the size field is the file's word alone.
    if (contentSize > kMaxContentSize || contentSize > Compressor::GetDecodedBoundZLIB(streamSize)) return false;
    Buffer content;
    // The extra byte exposes a stream longer than its header says: with 100 announced, one that
    // inflates to 101 bytes still fits but fails the comparison with contentSize. It also keeps
    // the buffer from being empty when 0 is announced.
    if (!content.Reserve(contentSize + 1) || !content.SetDataSize(contentSize + 1)) return false;
    u32 inflated = contentSize + 1;
    if (!Compressor::DecompressZLIB(data + kHeaderSize, streamSize, content.GetData(), &inflated) ||
        inflated != contentSize)
        return false;
    // Filled apart from the caller's table, so that content refused halfway leaves the caller's
    // variables as they were.
    VariableTable read;
    // Any version other than the XML one is read as binary. ReadXML reports no failure: text that
    // does not parse gives an empty table, which then replaces the caller's variables.
    if (version == kVersionXML) {
        ReadXML(content.GetData(), contentSize, read);
    } else if (!ReadBinary(content.GetData(), contentSize, read)) {
        return false;
    }
    variables.RemoveAll(false);
    return variables.Copy(read);
}

bool PlayerEnvironmentFile::ReadBinary(const u8* content, u32 size, VariableTable& variables) {
    ContentReader reader(content, size);
    u32 count = 0;
    // Empty content is valid and means no variables; one to three bytes cannot hold the count and
    // are refused.
    if (!reader.U32(count)) return reader.AtEnd();
    String name, text;
    // Stops at the count or at the end of the content, whichever comes first. With a count of 5
    // and three whole variables the three are kept and the read succeeds, while content that ends
    // inside a variable fails.
    for (u32 i = 0; i < count && !reader.AtEnd(); ++i) {
        u32 nameCount;
        u8 type;
        if (!reader.U32(nameCount) || !reader.Text(nameCount, name) || !reader.U8(type)) return false;
        AIVariable value;
        switch (type) {
            case AIVariable::kTypeNumber: {
                u32 bits;
                if (!reader.U32(bits)) return false;
                float number;
                std::memcpy(&number, &bits, 4);
                value.SetNumberValue(number);
                break;
            }
            case AIVariable::kTypeString: {
                u32 textCount;
                if (!reader.U32(textCount) || !reader.Text(textCount, text)) return false;
                value.SetStringValue(text);
                break;
            }
            case AIVariable::kTypeBoolean: {
                u8 flag;
                if (!reader.U8(flag)) return false;
                value.SetBooleanValue(flag != 0);
                break;
            }
            // An unknown type is taken to have no value bytes; the variable is still added under
            // its name, with the value as constructed.
            default:
                break;
        }
        variables.Add(name, value);
    }
    return true;
}

void PlayerEnvironmentFile::ReadXML(const u8* content, u32 size, VariableTable& variables) {
    String text;
    // The content has no closing NUL of its own, and CreateFromString is given plain text without
    // a length, so the bytes go through a String first.
    text.AddData(size, reinterpret_cast<const char*>(content));
    XMLObject document;
    if (!document.CreateFromString(text.GetText())) return;
    const XMLNode* list = FindVariableList(document.GetDocument().RootElement());
    if (!list) return;
    for (u32 i = 0; i < list->GetChildCount(); ++i) {
        const XMLNode* child = list->GetChild(i);
        // Text and other nodes between the elements hold no variable.
        if (child->GetKind() != XMLNode::kKindElement) continue;
        AIVariable value;
        // The value is filled through the pointer and the name is returned; a child that yields no
        // name is passed over and the rest are still read.
        const String name = MessageBuilder::XMLToAiVariableValue(&value, child);
        if (!name.IsEmpty()) variables.Add(name, value);
    }
}

}  // namespace ClientCore
}  // namespace Velmora
