// Sound tests that need one of OpenAL Soft's outputs run in a child of the test program, since
// OpenAL picks its output once per process: the parent runs one disabled test in a child with the
// environment it sets (the output, its settings file) and reads what the output wrote with sox.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/ExternalTool.h"
#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace Test {

// Where the child says it passed.
inline const char* SoundChildDoneVariable() { return "VELMORA_SOUND_CHILD_DONE"; }

// Runs one disabled test of this program in a child with extra environment settings; true when it
// ran to its end and passed (the child's output is the failure's text otherwise).
inline bool RunChildTest(const std::string& test, const std::string& environment, const TemporaryFolder& folder) {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) return false;
    self[length] = '\0';
    const std::string done = folder / "done";
    const std::string command = environment + " " + SoundChildDoneVariable() + "=" + done + " " + self +
                                " --gtest_also_run_disabled_tests --gtest_filter=" + test + " > " +
                                (folder / "child.log") + " 2>&1";
    const bool passed = std::system(command.c_str()) == 0 && std::ifstream(done).good();
    if (!passed) ADD_FAILURE() << TemporaryFolder::ReadFile(folder / "child.log");
    return passed;
}

// Called by the child at the end of a test that passed.
inline void MarkChildDone() {
    if (const char* done = std::getenv(SoundChildDoneVariable())) std::ofstream(done) << "done\n";
}

// One figure of `sox FILE -n EFFECTS stat`.
inline double SoxStat(const std::string& file, const std::string& effects, const std::string& name) {
    std::string text;
    EXPECT_TRUE(RunToolText("sox " + file + " -n " + effects + " stat 2>&1", text));
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(':');
        if (colon != std::string::npos && line.compare(0, name.size(), name) == 0)
            return std::atof(line.c_str() + colon + 1);
    }
    ADD_FAILURE() << "no " << name << " in " << text;
    return -1.0;
}

}  // namespace Test
}  // namespace Velmora
