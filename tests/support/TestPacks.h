// Packs for tests, built with the project's pack writer, and a way to damage their directory on
// purpose while keeping its check valid.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/ypktool/PackWriter.h"

namespace Velmora {
namespace Test {

struct TestEntry {
    std::string sName;
    std::string sContent;
    Tools::PackWriter::Storage eStorage = Tools::PackWriter::kStorageDefault;
};

// The host file's bytes; an empty string (and a test failure) when the writer refused.
// Options of an editable pack: four spare directory bytes.
Tools::PackWriter::Options EditableOptions(unsigned version);

std::string MakePack(const Tools::PackWriter::Options& options, const std::vector<TestEntry>& entries);

// Unscrambles the directory of the pack at base, hands it to edit and scrambles it again, setting
// its last four bytes so that the directory check still passes: only what edit changed is wrong.
// The pack needs four spare directory bytes (PackWriter::Options::iSpareDirectoryBytes).
void EditDirectory(std::string& pack, unsigned base, bool variant,
                   const std::function<void(std::vector<unsigned char>& directory)>& edit);
// Offset inside the directory of the fields that follow record index's name.
unsigned RecordFields(const std::vector<unsigned char>& directory, unsigned index);

// The data of a buffer as a string, for comparisons.
std::string Contents(const EngineCore::Buffer& buffer);

// Pseudo-random bytes that do not compress.
std::string NoiseBytes(unsigned count, unsigned seed);

}  // namespace Test
}  // namespace Velmora
