// An AI model: the definition of one kind of AI (variables with initial values, functions, states
// and handlers, the initial state), a resource stored in an "aim" file under "AIModels/". Its code
// lives in one script resource per function, handler and state callback, named from the model's
// name. The model also gives the Lua name and namespace the runtime registers it under, and the
// script package members its compiled code names.
#pragma once

#include <cstdint>
#include <cstring>

#include "EngineCore/HighLevel/AI/AIModelRecords.h"
#include "EngineCore/HighLevel/AI/AIVariable.h"
#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Memory/Memory.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class File;
class ScriptAPI;
class ScriptAPIPackage;
struct ScriptAPIConstant;
struct ScriptAPIFunction;
class XMLObject;

class AIModel : public Resource {
public:
    // The newest file version, the one Save writes.
    static constexpr u8 kFileVersion = 10;

    enum RuntimeFlags : u32 { kRuntimeFlagScriptsUnloaded = 0x01 };

    struct APIFunctionsDependency {
        const ScriptAPIPackage* pPackage;
        const ScriptAPIFunction* pFunction;
    };
    struct APIConstantsDependency {
        const ScriptAPIPackage* pPackage;
        const ScriptAPIConstant* pConstant;
    };
    // What the script runtime keeps of the model for its handler calls, so that a call reaches it
    // without a search: written and read by AIStack only, and only while iStateSerial is the serial
    // of its current Lua state (0: nothing kept).
    struct RuntimeLink {
        u32 iStateSerial = 0;
        // The model's revision the rest was made for.
        u32 iRevision = 0;
        // The registry reference of the model's key table, and its layout.
        int iKeysRef = 0;
        u32 iPathCount = 0;
        u32 iHandlerCount = 0;
    };

    // The tables keep their keys sorted (shorter first, then bytewise); an index is a position
    // in that order.
    typedef StringHashTable<AIVariableTemplate, Memory::kCategoryAI> VariableTable;
    typedef StringHashTable<AIFunction, Memory::kCategoryAI> FunctionTable;
    typedef StringHashTable<AIState, Memory::kCategoryAI> StateTable;
    typedef StringHashTable<AIHandler, Memory::kCategoryAI> HandlerTable;
    typedef StringHashTable<APIFunctionsDependency, Memory::kCategoryAI> APIFunctionTable;
    typedef StringHashTable<APIConstantsDependency, Memory::kCategoryAI> APIConstantTable;

    // A new, empty model (memory category "AI"); false with an error logged when out of memory.
    static bool Create(AIModel** out);

    // Type AI model, savable, everything empty.
    AIModel() : Resource(kTypeAIModel), iModelFlags(0), iRuntimeFlags(0), iRevision(0) {
        iFlags |= kFlagSavable;
        NewRevision();
    }
    // Removes every entry, releasing the scripts.
    ~AIModel() override;

    void Release() override { ReleaseObject(this); }

    // Sets the resource name, then the Lua name and namespaces.
    void SetName(const String& name) override;
    // The part of the name after its last '/' is the Lua name; the part before it, when there is
    // one, the single namespace.
    void ComputeLuaNameAndNamespaces();
    const String& GetLuaName() const { return sLuaName; }
    const Array<String, 0>& GetNamespaces() const { return aNamespaces; }

    // Changes whenever the model's names or entries may have changed (an edit, a load, a new Lua
    // name), to a value no other model has had: what the runtime keeps about a model is made
    // again when it differs.
    u32 GetRevision() const { return iRevision; }
    u32 GetModelFlags() const { return iModelFlags; }
    u32 GetRuntimeFlags() const { return iRuntimeFlags; }
    const VariableTable& GetVariables() const { return oVariables; }
    const FunctionTable& GetFunctions() const { return oFunctions; }
    const StateTable& GetStates() const { return oStates; }
    const HandlerTable& GetHandlers() const { return oHandlers; }
    // GetHandlers().SearchText(name, index), answered without a search when the same name buffer
    // was found in this revision (its text is checked against the key).
    bool FindHandler(const char* name, u32& index) const {
        const FoundName& found = aFoundHandlers[(reinterpret_cast<uintptr_t>(name) >> 3) % kFoundHandlerSlots];
        if (found.pName != name || found.iRevision != iRevision || !name || !IsHandlerKey(found.iIndex, name))
            return SearchHandler(name, index);
        index = found.iIndex;
        return true;
    }
    RuntimeLink& GetRuntimeLink() const { return oRuntimeLink; }
    const String& GetInitialState() const { return sInitialState; }
    const APIFunctionTable& GetAPIFunctionsDependencies() const { return oAPIFunctions; }
    const APIConstantTable& GetAPIConstantsDependencies() const { return oAPIConstants; }

    // Table editing; each marks the model modified. Removing a state keeps the initial state's
    // name. Indices must be positions in their table.
    void RemoveAllVariables();
    void RemoveAllFunctions();
    void RemoveAllStates();
    void RemoveAllHandlers();
    void RemoveVariable(const String& name);
    void RemoveFunction(const String& name);
    void RemoveState(const String& name);
    void RemoveHandler(const String& name);
    void RemoveFunctionAt(u32 index);
    void RemoveStateAt(u32 index);
    void RemoveHandlerAt(u32 index);
    void SetStateAsInitial(u32 index);

    // Variable setters by index; each marks the model modified.
    void SetVariableType(u32 index, AIVariable::Type type);
    void SetVariableDescription(u32 index, const String& description);
    void SetVariableDesignerViewType(u32 index, u8 viewType);
    void SetVariableDesignerViewParams(u32 index, const String& params);
    void SetVariableExposedToDesigners(u32 index, bool exposed);
    void SetVariableBooleanInitValue(u32 index, bool value);
    void SetVariableNumberInitValue(u32 index, float value);
    void SetVariableStringInitValue(u32 index, const String& value);
    void SetVariableTableInitValue(u32 index, const AIVariable::Table& value);
    void SetVariableHashTableInitValue(u32 index, const AIVariable::Hashtable& value);
    // Made from the same XML resource when value was, otherwise a copy of its document.
    void SetVariableXMLObjectInitValue(u32 index, const XMLObject& value);

    // Modified itself, or through one of its scripts.
    bool HasBeenModified() const override;
    // Appends the scripts (type 5, empty flags not consulted, with modifiedOnly only the modified
    // ones) and the XML resources of XML initial values (type 6) not in the list yet.
    bool SearchReferencedResources(Type type, ResourceRefList& list, bool modifiedOnly,
                                   bool recursive) const override;
    // The scripts the runtime runs: states' code not flagged empty, functions, handlers not
    // flagged empty; a script used twice is listed twice. True when any.
    bool SearchReferencedScripts(Array<Script*, 0>& scripts) const;
    // Lists the package functions and constants whose package name and own name are words of the
    // compiled chunks (keys "package.name"). Always true.
    bool RebuildAPIDependencies(const ScriptAPI* api);
    // Frees the compiled chunks of every script once, after the runtime has run them.
    void UnloadAllScripts();

    // Whether name may name a custom handler: not one of the engine's events (exact comparison).
    static bool IsValidCustomHandlerName(const String& name);

    // Authoring (AIModelAuthoring.cpp). Adding a state, function or handler first makes each of its
    // scripts that does not exist yet, with a commented skeleton of its code holding the given
    // author and body, and saves it; an existing script keeps its text. The entry is added only
    // when every script exists and the name is free (false otherwise; made scripts stay).
    bool AddState(const String& name, const String& author, const String& onEnterBody, const String& onLoopBody,
                  const String& onLeaveBody);
    bool AddFunction(const String& name, const String& author, const String& body);
    // parameters is the text between the parentheses of the handler's definition.
    bool AddHandler(const String& name, const String& parameters, bool custom, const String& author,
                    const String& body);
    // Whether name may name a custom function: not one the runtime gives every model.
    static bool IsValidCustomFunctionName(const String& name);
    // Flags the states' code and the handlers that are missing or have an empty body, so that the
    // runtime skips them.
    void Optimize();
    // Copies the model's file and scripts under a new model name and points the copy's entries at
    // the copied scripts; false when the file cannot be copied.
    bool Duplicate(const String& newName) const override;

    // The file (AIModelFile.cpp): versions 1 to 10 read in two layouts, version 10 written.
    bool Load() override;
    // Empties the model and reads its file again.
    bool Reload() override;
    bool Save(const String& path) override;

private:
    void SetModified() {
        iFlags |= kFlagModified;
        NewRevision();
    }
    // A revision no model has had in this process.
    void NewRevision();
    // The variable at index, for a setter: the model is marked modified.
    AIVariableTemplate& EditVariableAt(u32 index) {
        SetModified();
        return oVariables.GetValueAt(index);
    }
    void RemoveEntries();
    // Duplicate: the copy of one of source's scripts, named after this model, defines its function
    // in this model's table and takes the place of the entry of that name.
    void AdoptDuplicatedScript(const AIModel& source, Script* script);

    // The lists of the newer layout (version 5 and later). Each reader returns false when the
    // list was damaged (entries cut short or missing), the intact entries being loaded.
    bool LoadVariables(File& file, u8 version);
    bool LoadFunctions(File& file, u8 version);
    bool LoadStates(File& file, u8 version);
    bool LoadHandlers(File& file, u8 version);
    // The lists of the older layout (up to version 4); base and meta entries share the tables.
    bool LoadBaseVariables(File& file, u8 version);
    // Base entries carry a flag byte after their name; meta entries do not.
    bool LoadBaseFunctions(File& file, u8 version) { return LoadOldFunctions(file, version, "_BaseFunction_", true); }
    bool LoadBaseStates(File& file, u8 version);
    bool LoadMetaVariables(File& file, u8 version) { return LoadBaseVariables(file, version); }
    bool LoadMetaFunctions(File& file, u8 version) { return LoadOldFunctions(file, version, "_MetaFunction_", false); }
    bool LoadOldFunctions(File& file, u8 version, const char* oldPrefix, bool flagByte);
    bool LoadMetaHandlers(File& file, u8 version);
    // The name after the states; a name that no state has gives no initial state.
    bool LoadInitialState(File& file);
    void SaveVariables(File& file) const;
    void SaveFunctions(File& file) const;
    void SaveStates(File& file) const;
    void SaveHandlers(File& file) const;

    u32 iModelFlags;
    u32 iRuntimeFlags;
    u32 iRevision;
    String sLuaName;
    Array<String, 0> aNamespaces;
    VariableTable oVariables;
    FunctionTable oFunctions;
    StateTable oStates;
    HandlerTable oHandlers;
    String sInitialState;
    // The scripts a load of the file did not find: a later load looks for them again without
    // repeating the warning, so that each missing script is warned about once.
    Array<String, Memory::kCategoryAI> aMissingScripts;
    APIFunctionTable oAPIFunctions;
    APIConstantTable oAPIConstants;
    // Whether the handler found at index for a name, in the current revision, still has that
    // name: the key matched a C string when found, so it holds no NUL byte and one comparison of
    // texts decides.
    bool IsHandlerKey(u32 index, const char* name) const {
        return index < oHandlers.GetCount() && std::strcmp(oHandlers.GetKeyAt(index).GetText(), name) == 0;
    }
    // FindHandler's search, kept for the next call with that name.
    bool SearchHandler(const char* name, u32& index) const;
    // The handler names FindHandler found last, by the address of their text.
    struct FoundName {
        const char* pName = nullptr;
        u32 iRevision = 0;
        u32 iIndex = 0;
    };
    static constexpr u32 kFoundHandlerSlots = 8;
    mutable FoundName aFoundHandlers[kFoundHandlerSlots];
    mutable RuntimeLink oRuntimeLink;
};

}  // namespace EngineCore
}  // namespace Velmora
