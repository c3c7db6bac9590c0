// AIModel: the model file ("aim"): versions 1 to 4 in the older layout (base and meta lists),
// 5 to 10 in the newer one (variables, functions, states, handlers); version 10 is written. The
// code is not in the file: each entry's script is requested by a name made from the model's name.
#include "EngineCore/HighLevel/AI/AIModel.h"

#include "EngineCore/HighLevel/XML/XMLObject.h"
#include "EngineCore/Kernel/Kernel.h"
#include "EngineCore/Kernel/ResourceFactory.h"
#include "EngineCore/LowLevel/Core/Files/File.h"
#include "EngineCore/LowLevel/Core/Files/RecordReader.h"
#include "EngineCore/LowLevel/Core/System/Log.h"

namespace Velmora {
namespace EngineCore {

namespace {
// The versions that brought each change of the layout.
constexpr u8 kVersionNoExtraTexts = 2;
constexpr u8 kVersionMetaHandlerFlags = 3;
constexpr u8 kVersionModelFlags = 4;
constexpr u8 kVersionNewerLayout = 5;
constexpr u8 kVersionTableValues = 6;
constexpr u8 kVersionDesignerFields = 7;
constexpr u8 kVersionXMLText = 8;
constexpr u8 kVersionStateFlags = 9;
constexpr u8 kVersionXMLResource = 10;

// model + infix + name + suffix: the name of an entry's script.
String ScriptName(const String& model, const char* infix, const String& name, const char* suffix = "") {
    String scriptName = model;
    scriptName += infix;
    scriptName += name;
    scriptName += suffix;
    return scriptName;
}

// The name of an entry's script, as the file gives it (older layout) and under the newer naming;
// whether the file flags the script empty (it is then looked for quietly: a pack need not hold it).
struct ScriptNames {
    String sOld;
    String sNew;
    bool bFlaggedEmpty = false;
};

// Whether every name can name a script file; a bad one is refused with a warning.
bool CheckScriptNames(const ScriptNames* names, u32 count) {
    for (u32 i = 0; i < count; ++i) {
        for (const String* name : {&names[i].sOld, &names[i].sNew}) {
            if (name->IsEmpty() || ResourceFactory::CheckFileName(*name)) continue;
            Log::WarningF(Log::kCategoryLoadSave, "Bad script name: '%s'", name->GetText());
            return false;
        }
    }
    return true;
}

// The script under its newer name; for the older layout the old name in the player, and in the
// editor a copy made under the newer name. Null when it cannot be had (the factory says why, once:
// a name in missing, not found by an earlier load, is looked for quietly, and so is a script
// flagged empty). missing keeps the names not found.
Script* RequestScript(const ScriptNames& names, Array<String, Memory::kCategoryAI>& missing) {
    Kernel* kernel = Kernel::GetInstance();
    ResourceFactory* factory = kernel->GetResourceFactory();
    if (!factory) return nullptr;
    Resource* resource;
    if (!names.sOld.IsEmpty() && kernel->GetMode() == Kernel::kModeEditor) {
        resource = factory->DuplicatePersistantResource(Resource::kTypeScript, names.sOld, names.sNew);
    } else {
        const String& name = names.sOld.IsEmpty() ? names.sNew : names.sOld;
        const u32 known = missing.Find(name);
        const bool quiet = known != kInvalidIndex || names.bFlaggedEmpty;
        resource = factory->GetResource(Resource::kTypeScript, name, String(), quiet);
        if (!resource && known == kInvalidIndex && !names.bFlaggedEmpty) missing.Add(name);
        if (resource && known != kInvalidIndex) missing.RemoveAt(known);
    }
    if (resource && resource->GetType() != Resource::kTypeScript) {
        resource->Release();
        return nullptr;
    }
    return static_cast<Script*>(resource);
}

// Adds the entry under name with its scripts (one per slot) unless the name is taken or a script
// name is bad. The entry keeps its own references to the scripts. missing: as RequestScript's.
template <typename Table, typename Entry>
void AddEntry(Table& table, const String& name, Entry& entry, AIScriptRef* const* slots, const ScriptNames* names,
              u32 count, Array<String, Memory::kCategoryAI>& missing) {
    u32 index;
    if (table.SearchIndex(name, index) || !CheckScriptNames(names, count)) return;
    for (u32 i = 0; i < count; ++i) {
        Script* script = RequestScript(names[i], missing);
        slots[i]->Set(script);
        if (script) script->Release();
    }
    table.Add(name, entry);
}

// Reads every entry of a list: a u32 count, then one section per entry, handed to read with a
// reader bounded by the section. read returns false for an entry cut short, which it must not
// have added. An entry whose section runs past the list's data ends the list. False when any
// entry was lost that way or the count is missing.
template <typename Read>
bool ForEachEntry(File& file, Read read) {
    RecordReader list(file);
    u32 count = 0;
    if (!list.Read(count)) return false;
    bool intact = true;
    for (u32 i = 0; i < count; ++i) {
        if (!list.BeginSection()) return false;
        if (file.GetCurrentSectionSize() > list.GetBytesLeft()) {
            file.EndReadSection();
            return false;
        }
        RecordReader entry(file);
        if (!read(entry)) intact = false;
        file.EndReadSection();
    }
    return intact;
}

// The XML initial value of a variable: a document text, or from version 10 on also the name of
// an XML resource (a text without '<').
void ReadXMLValue(const String& text, u8 version, XMLObject& xml) {
    if (text.IsEmpty()) return;
    if (version < kVersionXMLResource || text.FindFirstOf("<") != kInvalidIndex) {
        xml.CreateFromString(text.GetText());
        return;
    }
    ResourceFactory* factory = Kernel::GetInstance()->GetResourceFactory();
    Resource* resource = factory ? factory->GetResource(Resource::kTypeXML, text, String(), false) : nullptr;
    if (!resource) return;
    xml.CreateFromResource(resource);
    resource->Release();
}

// The table initial value: an element count, then one section per element with its value record.
bool ReadTableValue(RecordReader& reader, AIVariable::Table& table) {
    File& file = reader.GetFile();
    u32 count = 0;
    if (!reader.Read(count)) return false;
    for (u32 i = 0; i < count; ++i) {
        if (!reader.BeginSection()) return false;
        const bool fits = file.GetCurrentSectionSize() <= reader.GetBytesLeft();
        if (fits && file.GetCurrentSectionSize() > 0) {
            const u32 index = table.AddEmpty(1, true);
            if (index != kInvalidIndex) table[index].Load(file);
        }
        file.EndReadSection();
        if (!fits) return false;
    }
    return true;
}

// The value of a variable of the newer layout, its type already set.
bool ReadValue(RecordReader& reader, u8 version, AIVariable& value) {
    switch (value.GetType()) {
        case AIVariable::kTypeNumber: {
            float number = 0.0f;
            reader.Read(number);
            value.SetNumberValue(number);
            break;
        }
        case AIVariable::kTypeString: {
            String text;
            reader.Read(text);
            value.SetStringValue(text);
            break;
        }
        case AIVariable::kTypeBoolean: {
            u8 boolean = 0;
            reader.Read(boolean);
            value.SetBooleanValue(boolean != 0);
            break;
        }
        case AIVariable::kTypeTable:
            if (version >= kVersionTableValues && value.GetTableValue())
                return ReadTableValue(reader, *value.GetTableValue()) && !reader.IsShort();
            break;
        case AIVariable::kTypeHashtable: {
            u32 ignored = 0;
            reader.Read(ignored);
            break;
        }
        case AIVariable::kTypeXML:
            if (version >= kVersionXMLText) {
                String text;
                if (reader.Read(text) && value.GetXMLValue()) ReadXMLValue(text, version, *value.GetXMLValue());
            }
            break;
        default:
            break;
    }
    return !reader.IsShort();
}

AIVariable::Type ToVariableType(u32 type) {
    return type <= AIVariable::kTypeXML ? static_cast<AIVariable::Type>(type) : AIVariable::kTypeNil;
}

void WriteValue(File& file, const AIVariable& value) {
    switch (value.GetType()) {
        case AIVariable::kTypeNumber:
            file << value.GetNumberValue();
            break;
        case AIVariable::kTypeString:
            file << String(value.GetStringValue());
            break;
        case AIVariable::kTypeBoolean:
            file << static_cast<u8>(value.GetBooleanValue() ? 1 : 0);
            break;
        case AIVariable::kTypeTable: {
            const AIVariable::Table* table = value.GetTableValue();
            const u32 count = table ? table->GetCount() : 0;
            file << count;
            for (u32 i = 0; i < count; ++i) {
                if (!file.BeginWriteSection()) continue;
                (*table)[i].Save(file);
                file.EndWriteSection();
            }
            break;
        }
        case AIVariable::kTypeHashtable:
            file << static_cast<u32>(0);
            break;
        case AIVariable::kTypeXML: {
            String text;
            if (const XMLObject* xml = value.GetXMLValue()) {
                if (const Resource* xmlTemplate = xml->GetXMLTemplate())
                    text = xmlTemplate->GetName();
                else
                    xml->DumpToString(text);
            }
            file << text;
            break;
        }
        default:
            break;
    }
}
}  // namespace

bool AIModel::Load() {
    NewRevision();
    File file;
    u8 version = 0;
    if (!OpenForLoadAndCheckHeader(file, version, kFileVersion)) return false;
    bool intact = true;
    if (version >= kVersionModelFlags) {
        RecordReader reader(file);
        intact = reader.Read(iModelFlags);
    }
    if (version >= kVersionNewerLayout) {
        intact &= LoadVariables(file, version);
        intact &= LoadFunctions(file, version);
        intact &= LoadStates(file, version);
        intact &= LoadHandlers(file, version);
    } else {
        intact &= LoadBaseVariables(file, version);
        intact &= LoadBaseFunctions(file, version);
        intact &= LoadBaseStates(file, version);
        intact &= LoadMetaVariables(file, version);
        intact &= LoadMetaFunctions(file, version);
        intact &= LoadMetaHandlers(file, version);
    }
    iFlags &= static_cast<u8>(~kFlagModified);
    file.Close();
    if (!intact) {
        Log::WarningF(Log::kCategoryLoadSave, "AI model file '%s' is damaged: some of its entries were lost",
                      GetName().GetText());
    }
    return true;
}

bool AIModel::Reload() {
    RemoveEntries();
    return Load() && FinishReload();
}

bool AIModel::LoadVariables(File& file, u8 version) {
    return ForEachEntry(file, [this, version](RecordReader& reader) {
        String name, description;
        u32 type = 0;
        reader.Read(name);
        reader.Read(type);
        reader.Read(description);
        if (reader.IsShort()) return false;
        u32 index;
        if (oVariables.SearchIndex(name, index)) return true;
        AIVariableTemplate variable;
        variable.oValue.SetType(ToVariableType(type));
        variable.sDescription = description;
        if (!ReadValue(reader, version, variable.oValue)) return false;
        if (version >= kVersionDesignerFields) {
            reader.Read(variable.iDesignerViewType);
            reader.Read(variable.iFlags);
            reader.Read(variable.sDesignerViewParams);
            if (reader.IsShort()) return false;
        }
        oVariables.Add(name, variable);
        return true;
    });
}

bool AIModel::LoadFunctions(File& file, u8) {
    oFunctions.RemoveAll(true);
    return ForEachEntry(file, [this](RecordReader& reader) {
        String name;
        if (!reader.Read(name)) return false;
        const ScriptNames names = {String(), ScriptName(GetName(), "_Function_", name)};
        AIFunction function;
        AIScriptRef* const slot = &function.oScript;
        AddEntry(oFunctions, name, function, &slot, &names, 1, aMissingScripts);
        return true;
    });
}

bool AIModel::LoadStates(File& file, u8 version) {
    oStates.RemoveAll(true);
    const bool intact = ForEachEntry(file, [this, version](RecordReader& reader) {
        String name;
        u8 flags = 0;
        reader.Read(name);
        if (version >= kVersionStateFlags) reader.Read(flags);
        if (reader.IsShort()) return false;
        const ScriptNames names[3] = {
            {String(), ScriptName(GetName(), "_State_", name, "_onEnter"), (flags & AIState::kFlagOnEnterEmpty) != 0},
            {String(), ScriptName(GetName(), "_State_", name, "_onLoop"), (flags & AIState::kFlagOnLoopEmpty) != 0},
            {String(), ScriptName(GetName(), "_State_", name, "_onLeave"), (flags & AIState::kFlagOnLeaveEmpty) != 0}};
        AIState state;
        state.iFlags = flags;
        AIScriptRef* const slots[3] = {&state.oOnEnter, &state.oOnLoop, &state.oOnLeave};
        AddEntry(oStates, name, state, slots, names, 3, aMissingScripts);
        return true;
    });
    return LoadInitialState(file) && intact;
}

bool AIModel::LoadHandlers(File& file, u8) {
    oHandlers.RemoveAll(true);
    return ForEachEntry(file, [this](RecordReader& reader) {
        String name;
        u8 flags = 0;
        reader.Read(name);
        reader.Read(flags);
        if (reader.IsShort()) return false;
        const ScriptNames names = {String(), ScriptName(GetName(), "_Handler_", name)};
        AIHandler handler;
        handler.iFlags = flags;
        AIScriptRef* const slot = &handler.oScript;
        AddEntry(oHandlers, name, handler, &slot, &names, 1, aMissingScripts);
        return true;
    });
}

bool AIModel::LoadInitialState(File& file) {
    RecordReader reader(file);
    String name;
    const bool read = reader.Read(name);
    u32 index;
    sInitialState = oStates.SearchIndex(name, index) ? name : String();
    return read;
}

bool AIModel::LoadBaseVariables(File& file, u8) {
    return ForEachEntry(file, [this](RecordReader& reader) {
        String name, description;
        u32 type = 0;
        u8 ignored = 0;
        reader.Read(name);
        reader.Read(type);
        reader.Read(description);
        reader.Read(ignored);
        if (reader.IsShort()) return false;
        u32 index;
        if (oVariables.SearchIndex(name, index)) return true;
        AIVariableTemplate variable;
        variable.oValue.SetType(ToVariableType(type));
        variable.sDescription = description;
        // Only the simple types carry a value here.
        switch (variable.oValue.GetType()) {
            case AIVariable::kTypeNumber:
            case AIVariable::kTypeString:
            case AIVariable::kTypeBoolean:
                if (!ReadValue(reader, kVersionNewerLayout, variable.oValue)) return false;
                break;
            default:
                break;
        }
        oVariables.Add(name, variable);
        return true;
    });
}

bool AIModel::LoadOldFunctions(File& file, u8 version, const char* oldPrefix, bool flagByte) {
    return ForEachEntry(file, [this, version, oldPrefix, flagByte](RecordReader& reader) {
        String name, ignoredText;
        u8 ignored = 0;
        reader.Read(name);
        if (flagByte) reader.Read(ignored);
        if (version < kVersionNoExtraTexts) reader.Read(ignoredText);
        if (reader.IsShort()) return false;
        const ScriptNames names = {ScriptName(GetName(), oldPrefix, name), ScriptName(GetName(), "_Function_", name)};
        AIFunction function;
        AIScriptRef* const slot = &function.oScript;
        AddEntry(oFunctions, name, function, &slot, &names, 1, aMissingScripts);
        return true;
    });
}

bool AIModel::LoadBaseStates(File& file, u8 version) {
    const bool intact = ForEachEntry(file, [this, version](RecordReader& reader) {
        String name, ignoredText;
        reader.Read(name);
        if (version < kVersionNoExtraTexts) {
            for (u32 i = 0; i < 4; ++i) reader.Read(ignoredText);
        }
        if (reader.IsShort()) return false;
        const ScriptNames names[3] = {
            {ScriptName(GetName(), "_BaseState_", name, "_onEnter"), ScriptName(GetName(), "_State_", name, "_onEnter")},
            {ScriptName(GetName(), "_BaseState_", name, "_onLoop"), ScriptName(GetName(), "_State_", name, "_onLoop")},
            {ScriptName(GetName(), "_BaseState_", name, "_onLeave"), ScriptName(GetName(), "_State_", name, "_onLeave")}};
        AIState state;
        AIScriptRef* const slots[3] = {&state.oOnEnter, &state.oOnLoop, &state.oOnLeave};
        AddEntry(oStates, name, state, slots, names, 3, aMissingScripts);
        return true;
    });
    return LoadInitialState(file) && intact;
}

bool AIModel::LoadMetaHandlers(File& file, u8 version) {
    return ForEachEntry(file, [this, version](RecordReader& reader) {
        String name, ignoredText;
        u8 flags = 0;
        reader.Read(name);
        if (version < kVersionNoExtraTexts) reader.Read(ignoredText);
        if (version >= kVersionMetaHandlerFlags)
            reader.Read(flags);
        else
            flags = IsValidCustomHandlerName(name) ? AIHandler::kFlagCustom : 0;
        if (reader.IsShort()) return false;
        const ScriptNames names = {ScriptName(GetName(), "_MetaHandler_", name),
                                   ScriptName(GetName(), "_Handler_", name)};
        AIHandler handler;
        handler.iFlags = flags;
        AIScriptRef* const slot = &handler.oScript;
        AddEntry(oHandlers, name, handler, &slot, &names, 1, aMissingScripts);
        return true;
    });
}

bool AIModel::Save(const String& path) {
    StartSave();
    File file;
    if (!OpenForSaveAndSaveHeader(file, kFileVersion, path)) {
        FinishSave();
        return false;
    }
    file << iModelFlags;
    SaveVariables(file);
    SaveFunctions(file);
    SaveStates(file);
    SaveHandlers(file);
    const bool written = file.Close();
    return FinishSave() && written;
}

void AIModel::SaveVariables(File& file) const {
    file << oVariables.GetCount();
    for (u32 i = 0; i < oVariables.GetCount(); ++i) {
        if (!file.BeginWriteSection()) continue;
        const AIVariableTemplate& variable = oVariables.GetValueAt(i);
        file << oVariables.GetKeyAt(i) << static_cast<u32>(variable.oValue.GetType()) << variable.sDescription;
        WriteValue(file, variable.oValue);
        file << variable.iDesignerViewType << variable.iFlags << variable.sDesignerViewParams;
        file.EndWriteSection();
    }
}

void AIModel::SaveFunctions(File& file) const {
    file << oFunctions.GetCount();
    for (const String& name : oFunctions.GetKeys()) {
        if (!file.BeginWriteSection()) continue;
        file << name;
        file.EndWriteSection();
    }
}

void AIModel::SaveStates(File& file) const {
    file << oStates.GetCount();
    for (u32 i = 0; i < oStates.GetCount(); ++i) {
        if (!file.BeginWriteSection()) continue;
        file << oStates.GetKeyAt(i) << oStates.GetValueAt(i).iFlags;
        file.EndWriteSection();
    }
    file << sInitialState;
}

void AIModel::SaveHandlers(File& file) const {
    file << oHandlers.GetCount();
    for (u32 i = 0; i < oHandlers.GetCount(); ++i) {
        if (!file.BeginWriteSection()) continue;
        file << oHandlers.GetKeyAt(i) << oHandlers.GetValueAt(i).iFlags;
        file.EndWriteSection();
    }
}

}  // namespace EngineCore
}  // namespace Velmora
