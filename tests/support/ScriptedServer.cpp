#include "tests/support/ScriptedServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace Velmora {
namespace Test {

ScriptedServer::ScriptedServer(const std::string& script, const TemporaryFolder& folder)
    : sPrefix(folder / "record"), iPid(-1), iPort(0) {
    const std::string scriptPath = folder.WriteFile("server.json", script);
    int out[2];
    if (pipe(out) != 0) return;
    iPid = fork();
    if (iPid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        const std::string server = std::string(VELMORA_TEST_DATA_DIR) + "/network/http_server.py";
        // Debian's python3 (packages-test.txt): a version manager's wrapper first in PATH may cost a
        // second per start.
        execl("/usr/bin/python3", "python3", server.c_str(), scriptPath.c_str(), sPrefix.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* stream = fdopen(out[0], "r");
    if (!stream) return;
    char line[32] = {0};
    if (fgets(line, sizeof(line), stream)) iPort = std::atoi(line);
    fclose(stream);
}

void ScriptedServer::Stop() {
    if (iPid <= 0) return;
    kill(iPid, SIGTERM);
    waitpid(iPid, nullptr, 0);
    iPid = -1;
}

std::string ScriptedServer::Request(int n) const { return TemporaryFolder::ReadFile(sPrefix + "." + std::to_string(n)); }

std::string ScriptedServer::SocksRequest(int n) const {
    return TemporaryFolder::ReadFile(sPrefix + "." + std::to_string(n) + ".socks");
}

std::string ScriptedServer::ServerName() const { return TemporaryFolder::ReadFile(sPrefix + ".sni"); }

}  // namespace Test
}  // namespace Velmora
