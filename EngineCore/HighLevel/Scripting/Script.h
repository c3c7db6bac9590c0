// The script resource: one Lua chunk of an AI model, held as source text, as compiled chunk bytes
// (the "lub" file the player loads), or both; with the text services the runtime and the authoring
// operations use (stripping, small parsers, renamings) and the word searches in the compiled bytes.
#pragma once

#include "EngineCore/Kernel/Resource.h"
#include "EngineCore/LowLevel/Core/Containers/Array.h"
#include "EngineCore/LowLevel/Core/Containers/StringHashTable.h"
#include "EngineCore/LowLevel/Core/Memory/Buffer.h"
#include "EngineCore/LowLevel/Core/Strings/String.h"

namespace Velmora {
namespace EngineCore {

class Script : public Resource {
public:
    typedef Array<String, 0> NameList;
    typedef StringHashTable<u32, 0> WordTable;

    // A new, empty script (memory category "AI"); false with an error logged when out of memory.
    static bool Create(Script** out);

    // Type script, no text, no chunk, savable.
    Script() : Resource(kTypeScript) { iFlags |= kFlagSavable; }
    ~Script() override = default;

    void Release() override { ReleaseObject(this); }

    // Loads the compiled chunk of the script's file (its load path with the extension "lub"); the
    // source file is never read. False, with an empty chunk and no message, when it does not open.
    bool Load() override;
    // Replaces the compiled chunk by the bytes of the file at path.
    bool LoadByteCode(const String& path);
    // Empties text and chunk, then Load; true once the reload is finished.
    bool Reload() override;
    // Writes the source text, a LF added after every lone CR (in the text itself), to path (the
    // resource's own save path when empty); false with a warning when the file does not open.
    bool Save(const String& path) override;

    const String& GetSourceText() const { return sSourceText; }
    void SetSourceText(const String& text) { sSourceText = text; }
    // Marks the text as changed since it was loaded, as authoring tools do when they write it.
    void SetModified() { iFlags |= kFlagModified; }
    const Buffer& GetByteCode() const { return oByteCode; }
    // Frees the compiled chunk once the runtime has run it.
    void ReleaseByteCode() { oByteCode.Realloc(0); }

    // The text without comments, blanks collapsed to single spaces between word characters (ASCII
    // letters, digits, '_' and '-'), string contents dropped when stripStrings is set and every
    // line break dropped when stripLineBreaks is set; otherwise every line break stays, so line
    // numbers are kept. A line break that ends the text is not copied.
    static String BuildStrippedText(const String& text, bool stripStrings, bool stripLineBreaks);
    String BuildStrippedText(bool stripStrings, bool stripLineBreaks) const {
        return BuildStrippedText(sSourceText, stripStrings, stripLineBreaks);
    }

    // Parsers of the first function definition ("function Table.name ( parameters )") of a raw
    // text; each empties its out parameter first and reports whether it found something.
    static bool FindFunctionMetatable(const String& text, String& out);
    static bool FindFunctionName(const String& text, String& out);
    static bool FindFunctionParameters(const String& text, NameList& out);
    // The largest number of values a "return" returns (0 when none).
    static bool FindFunctionReturns(const String& text, u32& out);
    // Names declared "local" (every name of the list) or bound by "for" (the first one), once each.
    static bool FindLocalVariables(const String& text, NameList& out);
    // Whether the body between the first ")" and the last "end" holds only blanks; false when
    // either mark is missing or they come in the other order.
    static bool FindIfBodyIsEmpty(const String& text, bool& out);

    bool FindFunctionMetatable(String& out) const { return FindFunctionMetatable(sSourceText, out); }
    bool FindFunctionName(String& out) const { return FindFunctionName(sSourceText, out); }
    bool FindFunctionParameters(NameList& out) const { return FindFunctionParameters(sSourceText, out); }
    bool FindFunctionReturns(u32& out) const { return FindFunctionReturns(sSourceText, out); }
    bool FindLocalVariables(NameList& out) const { return FindLocalVariables(sSourceText, out); }
    bool FindIfBodyIsEmpty(bool& out) const { return FindIfBodyIsEmpty(sSourceText, out); }

    // Rename the first function definition of the source text, or change its table name; false
    // when name is empty or a mark is missing.
    bool ReplaceFunctionName(const String& name);
    bool ReplaceFunctionMetatable(const String& name);

    // Offset, relative to start, of the first place where the text's bytes occur among the count
    // bytes from start (all bytes left when count is negative or reaches past them); -1 when start
    // is past the chunk or the text is not there.
    s32 FindTextInByteCode(const String& text, u32 start, s32 count) const;
    // Adds to words (value 0, present keys left alone) the ASCII letters and digits of each
    // zero-terminated run of the chunk, cut to maximum characters (510 at most), when at least
    // minimum of them remain. Returns the number of keys in words.
    u32 FindStringsInByteCode(u32 minimum, u32 maximum, WordTable& words) const;

private:
    String sSourceText;
    Buffer oByteCode;
};

}  // namespace EngineCore
}  // namespace Velmora
