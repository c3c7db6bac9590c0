/*
 * Runs a server as a child process and learns its port from the first line it prints. The
 * constructors differ only in the command line they build; Start then forks and waits for that
 * line, so the port is settled once construction ends, 0 meaning failure. The server's records are
 * files named from sPrefix, read on demand.
 */
#include "tests/support/ScriptedServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Velmora {
namespace Test {

ScriptedServer::ScriptedServer(const std::string& script, const TemporaryFolder& folder)
    : sPrefix(folder / "record"), iPid(-1), iPort(0) {
    Start({"/usr/bin/python3", std::string(VELMORA_TEST_DATA_DIR) + "/network/http_server.py",
           folder.WriteFile("server.json", script)});
}

ScriptedServer::ScriptedServer(const char* serverFile, std::vector<std::string> arguments,
                               const TemporaryFolder& folder)
    : sPrefix(folder / "record"), iPid(-1), iPort(0) {
    // Each insert goes to the front, so the script goes in before the interpreter that must
    // precede it.
    arguments.insert(arguments.begin(), std::string(VELMORA_TEST_DATA_DIR) + "/network/" + serverFile);
    // Debian's python3 (packages-test.txt): a version manager's wrapper first in PATH may cost a
    // second per start.
    arguments.insert(arguments.begin(), "/usr/bin/python3");
    Start(arguments);
}

ScriptedServer::ScriptedServer(const Program& program, std::vector<std::string> arguments,
                               const TemporaryFolder& folder)
    : sPrefix(folder / "record"), iPid(-1), iPort(0) {
    arguments.insert(arguments.begin(), program.sPath);
    Start(arguments);
}

void ScriptedServer::Start(std::vector<std::string> arguments) {
    arguments.push_back(sPrefix);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return;
    iPid = fork();
    if (iPid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        // Reached only when execv fails; the pipe then closes unwritten and the parent keeps port
        // 0.
        _exit(127);
    }
    // If the parent kept this write end, fgets would never see end of file from a child that exits
    // without printing.
    close(out[1]);
    FILE* stream = fdopen(out[0], "r");
    if (!stream) return;
    char line[32] = {0};
    if (fgets(line, sizeof(line), stream)) iPort = std::atoi(line);
    fclose(stream);
}

void ScriptedServer::Stop() {
    // Makes a repeated Stop, as from the destructor, do nothing; kill with -1 would signal every
    // process it may.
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
