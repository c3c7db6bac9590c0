// The engine's script value: a small tagged value (nil, number, string, boolean, table, object,
// hashtable or XML document) that owns what it holds, and its binary record in engine files.
#pragma once

#include "EngineCore/Kernel/HostCallback.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/OffsetArray.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class File;
class Object;
class XMLObject;

class AIVariable {
public:
    // Codes are stored in files: they never change.
    enum Type : u8 {
        kTypeNil = 0,
        kTypeNumber = 1,
        kTypeString = 2,
        kTypeBoolean = 3,
        kTypeTable = 4,
        kTypeObject = 5,
        kTypeHashtable = 6,
        kTypeXML = 7
    };
    // Removing the first element or inserting one before it costs the same however long the
    // table is: the storage keeps spare slots before the first element.
    typedef OffsetArray<AIVariable, 0> Table;
    typedef StringHashTable<AIVariable, 0> Hashtable;

    // Finds an object of the running game by scene ID (0: among the objects outside any scene)
    // and object ID; null when there is none or the object is to be treated as gone.
    typedef Object* (*ObjectLookup)(u32 sceneID, u32 objectID, void* userData);

    // Tables nested deeper than this in a record load as nil.
    static constexpr u32 kMaxLoadDepth = 64;

    // All zero bytes: nil.
    AIVariable() : iType(kTypeNil), iFlags(0), iStatus(0), iStringLength(0), pString(nullptr) {}
    AIVariable(const AIVariable& other) : AIVariable() { *this = other; }
    // Takes the other value's payload as it is (object values keep their identifiers); the
    // other value is left nil.
    AIVariable(AIVariable&& other) noexcept : AIVariable() { SwapBytes(other); }
    ~AIVariable() { SetType(kTypeNil); }

    // Deep copy, flags included. The source may be this value or something it holds.
    AIVariable& operator=(const AIVariable& source);
    // Values of different types differ; nil differs from everything, nil included; two object
    // values are equal when they resolve to the same object (or both to none); XML values are
    // always equal.
    bool operator==(const AIVariable& other) const;
    bool operator!=(const AIVariable& other) const { return !(*this == other); }

    Type GetType() const { return static_cast<Type>(iType); }
    // Releases the payload and makes an empty value of the new type (a table, hashtable or XML
    // document whose allocation fails stays null). The same type again changes nothing; a code
    // above kTypeXML gives nil.
    void SetType(Type type);
    u8 GetFlags() const { return iFlags; }
    void SetFlags(u8 flags) { iFlags = flags; }
    // The transfer state that users' environments keep per variable (0 ready, 1 none, 2 loading,
    // 3 saving); copied with the value.
    u16 GetStatus() const { return iStatus; }
    void SetStatus(u16 status) { iStatus = status; }

    float GetNumberValue() const { return fNumber; }
    void SetNumberValue(float value) {
        SetType(kTypeNumber);
        fNumber = value;
    }
    bool GetBooleanValue() const { return (iBoolean & 1) != 0; }
    void SetBooleanValue(bool value) {
        SetType(kTypeBoolean);
        iBoolean = value ? 1 : 0;
    }

    // The text up to its first NUL: a copy of value's bytes with the same length, or the empty
    // string (no buffer) for an empty value or when no buffer can be had.
    void SetStringValue(const String& value);
    // Never null.
    const char* GetStringValue() const { return pString ? pString : ""; }
    // The buffer's size, terminator included; 0 for the empty string.
    u32 GetStringLength() const { return iStringLength; }

    // The containers of table, hashtable and XML values; null for other types or after a failed
    // allocation.
    Table* GetTableValue() const { return iType == kTypeTable ? pTable : nullptr; }
    Hashtable* GetHashtableValue() const { return iType == kTypeHashtable ? pHashtable : nullptr; }
    XMLObject* GetXMLValue() const { return iType == kTypeXML ? pXML : nullptr; }

    // Object values hold identifiers; object ID 0 means no object.
    void SetObjectValue(u32 sceneID, u32 objectID) {
        SetType(kTypeObject);
        iSceneID = sceneID;
        iObjectID = objectID;
    }
    u32 GetObjectSceneID() const { return iSceneID; }
    u32 GetObjectID() const { return iObjectID; }
    // The object an object value names in the running game, or null.
    Object* GetObjectValue() const;
    // Makes every object value naming object (here and inside tables and hashtables) name no
    // object: runtime objects (ID bit 31) whatever the value's scene ID, others when the value's
    // scene ID is that of the object's scene. Null does nothing.
    void InvalidateObjectReferences(const Object* object);

    // The binary record. Load replaces the value; both always return true.
    bool Load(File& file);
    bool Save(File& file) const;

    // Installed by whoever runs a game; while none is installed no game is running and object
    // values resolve to nothing.
    static void SetObjectLookup(ObjectLookup lookup, void* userData) { oObjectLookup.Set(lookup, userData); }

private:
    void CopyPayload(const AIVariable& source);
    // Values hold no pointer into themselves, so exchanging their bytes exchanges them.
    void SwapBytes(AIVariable& other);
    // Makes the value a string of length bytes holding text up to its first NUL, then NULs.
    void SetStringBytes(const char* text, u32 length);
    void ReleasePayload();
    void LoadRecord(File& file, u32 depth);
    void LoadTable(File& file, u32 depth);
    void LoadXML(const String& text);

    static HostCallback<ObjectLookup> oObjectLookup;

    u8 iType;
    u8 iFlags;
    u16 iStatus;
    // The payload: numbers, booleans, string lengths and scene IDs in the first word; buffers,
    // containers and object IDs in the second.
    union {
        float fNumber;
        u8 iBoolean;
        u32 iStringLength;
        u32 iSceneID;
    };
    union {
        char* pString;
        Table* pTable;
        Hashtable* pHashtable;
        XMLObject* pXML;
        u32 iObjectID;
    };
};

}  // namespace EngineCore
}  // namespace Velmora
