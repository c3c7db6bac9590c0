// Writes a fixture file with the shell's printf, so that its bytes come from a standard tool.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace Test {

// Runs printf with arguments (a quoted format, then its values) into folder/name; the path.
inline std::string Printf(const TemporaryFolder& folder, const std::string& name, const std::string& arguments) {
    const std::string path = folder / name;
    EXPECT_EQ(std::system(("printf " + arguments + " > '" + path + "'").c_str()), 0) << arguments;
    return path;
}

}  // namespace Test
}  // namespace Velmora
