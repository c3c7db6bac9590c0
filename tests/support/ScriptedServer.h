// Starts the scripted peer tests/data/network/http_server.py (or another server of that folder, or a
// program of the build, that prints its port first) on a port of the system's choosing and stops
// it by its process id.
#pragma once

#include <string>
#include <vector>

#include "tests/support/TemporaryFolder.h"

namespace Velmora {
namespace Test {

class ScriptedServer {
public:
    // script is the server's JSON script; its records go into the folder given.
    ScriptedServer(const std::string& script, const TemporaryFolder& folder);
    // Another server of tests/data/network, given the arguments and then the record prefix.
    ScriptedServer(const char* serverFile, std::vector<std::string> arguments, const TemporaryFolder& folder);
    // A program of the build, by its path.
    struct Program {
        std::string sPath;
    };
    ScriptedServer(const Program& program, std::vector<std::string> arguments, const TemporaryFolder& folder);
    ~ScriptedServer() { Stop(); }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // 0 when the server did not start.
    int GetPort() const { return iPort; }
    // What the server read on its connection number n (from 0): the request, or the SOCKS request.
    std::string Request(int n) const;
    std::string SocksRequest(int n) const;
    // The host name the TLS client asked for, "" when none.
    std::string ServerName() const;
    void Stop();

private:
    // Runs the program arguments[0], the record prefix appended to its arguments.
    void Start(std::vector<std::string> arguments);

    std::string sPrefix;
    int iPid;
    int iPort;
};

}  // namespace Test
}  // namespace Velmora
