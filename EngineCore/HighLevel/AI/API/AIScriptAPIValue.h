// How the script packages store a value a script hands over into an engine value (a table
// element, a hashtable value, an XML value), and how they release engine values while scripts may
// still hold handles on the containers inside them. Lua-free: the Lua bindings describe the Lua
// value with ReadValueArgument (AIScriptAPIFrame.h); native twins describe theirs themselves.
#pragma once

#include <cstdint>

#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/LowLevel/Core/Strings/StringView.h"

namespace Velmora {
namespace EngineCore {

class XMLAttr;
class XMLNode;
struct Handle;

// A value handed over by a script, as the storing rules see it.
struct AIScriptValue {
    enum Kind : u8 {
        kNil,
        kBoolean,
        kNumber,
        kString,
        // A light user data: pHandle is its temporary handle entry, null when it is none.
        kHandle,
        // Any other value (a Lua table, function, full user data or thread): stored as nil is.
        kOther
    };
    Kind eKind = kNil;
    bool bBoolean = false;
    float fNumber = 0.0f;
    StringView oText;
    const Handle* pHandle = nullptr;
};

// A script number truncated toward zero into 64 bits, as every integer argument is read (its low
// 32 bits are kept): NaN gives 0, the ends of the range saturate.
inline s64 TruncateScriptNumber(double value) {
    if (value != value) return 0;
    if (value >= 9223372036854775808.0) return INT64_MAX;
    if (value <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<s64>(value);
}

// Stores value into target: a boolean, number or text by value (a text up to its first NUL); an
// object handle as its object's scene and object IDs (none for a handle without object); a table,
// hashtable or XML handle as a copy of its container into the container target keeps or gets (the
// copy is taken first, so the source may lie inside target; target's own container as source
// changes nothing); nil and other values as the empty object value. A handle of another kind, a handle without its
// container, and a light user data that is no handle leave target as it was.
void StoreAIScriptValue(AIVariable& target, const AIScriptValue& value);

// Stores value into a variable that keeps its declared type, when the value suits it: a number
// or a text that reads wholly as a number (white space after it allowed) for a number; a text or
// a number (its "%g" text) for a string; a boolean only for a boolean; handles of kind 8, 11 and
// 12 for a table, hashtable and XML object (their contents copied); an object handle or nil for an
// object. False, the variable unchanged, for anything else, a handle that names no entry and a
// variable of the nil type.
bool AssignAIScriptValue(AIVariable& variable, const AIScriptValue& value);

// Make value nil, or empty the container, releasing what they held. A table or hashtable released
// while the current game's script runtime has temporary handles is emptied the same way and kept
// until those handles are cleared, as is an XML object (kept whole), so that a handle on it, or on
// anything inside it, stays valid for the rest of the script call.
void ReleaseAIScriptValue(AIVariable& value);
void EmptyAIScriptTable(AIVariable::Table& table);
void EmptyAIScriptHashtable(AIVariable::Hashtable& hashtable);

// Take an XML node out of its parent (when it has one), the child at index out of parent, the
// attribute out of owner, or every top-level node out of a document, and free them; while the current game's script runtime has
// temporary handles they are kept, detached, until those handles are cleared, so that a handle on
// them or on anything below them stays valid for the rest of the script call.
void ReleaseAIScriptXMLNode(XMLNode* node);
void ReleaseAIScriptXMLChildAt(XMLNode& parent, u32 index);
void ReleaseAIScriptXMLAttribute(XMLNode& owner, XMLAttr* attribute);
void ReleaseAIScriptXMLTree(XMLNode& document);

// Replace target's content by a deep copy of source's, target keeping its own container; the
// source may lie inside target, and target itself as source changes nothing. False when the copy
// could not be made whole.
bool CopyAIScriptTable(AIVariable::Table& target, const AIVariable::Table& source);
bool CopyAIScriptHashtable(AIVariable::Hashtable& target, const AIVariable::Hashtable& source);

// A new empty table or hashtable (memory category AI) under a new owned temporary handle of the
// current game's script runtime, freed with everything in it when the runtime clears its handles
// at the end of the outermost call; the handle value, or 0 without a game or memory.
u32 NewOwnedAIScriptTable();
u32 NewOwnedAIScriptHashtable();

// Stores value into a variable of a declared type when it suits that type, which never changes: a
// number, or a string that reads whole as one (white space around it allowed), for a number; a
// string or a number (its "%g" text) for a string; only a boolean for a boolean; a table,
// hashtable or XML handle for those types (contents copied); an object handle or nil for an
// object. False, the variable unchanged, for anything else and for a handle without its object.
bool AssignAIScriptValue(AIVariable& variable, const AIScriptValue& value);

}  // namespace EngineCore
}  // namespace Velmora
