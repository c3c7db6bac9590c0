// A fresh folder under /tmp for one test, removed with everything in it afterwards.
#pragma once

#include <string>
#include <vector>

namespace Velmora {
namespace Test {

class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& GetPath() const { return sPath; }
    // path/relative
    std::string operator/(const std::string& relative) const { return sPath + "/" + relative; }
    // Writes bytes to path/relative, creating its folders.
    std::string WriteFile(const std::string& relative, const std::string& bytes) const;
    static std::string ReadFile(const std::string& path);
    // The file's lines without their line ends (an expected log's); none for a missing file.
    static std::vector<std::string> ReadLines(const std::string& path);

private:
    std::string sPath;
};

}  // namespace Test
}  // namespace Velmora
