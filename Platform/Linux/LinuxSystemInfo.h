// What Linux tells about itself and the machine: the kernel version, the distribution's name,
// the host name, the hardware model, the processor count and the machine identifier.
#pragma once

#include <string>

namespace Velmora {
namespace Platform {
namespace Linux {

// The first three numbers of a kernel release text such as "6.1.0-18-amd64" or "5.15" (missing
// numbers are 0); false, outputs unchanged, when the text does not begin with a number.
bool ParseKernelRelease(const char* release, unsigned& major, unsigned& minor, unsigned& revision);
// The running kernel's numbers (uname); false, outputs unchanged, when they cannot be read.
bool GetKernelVersion(unsigned& major, unsigned& minor, unsigned& revision);

// The value of key in os-release text ("KEY=value" lines, the value optionally in single or
// double quotes, with backslash escapes inside double quotes); empty when the key is absent.
std::string FindOSReleaseValue(const std::string& text, const char* key);
// The distribution's display name from os-release text: PRETTY_NAME, else NAME and VERSION,
// else "Linux".
std::string GetOSNameFromRelease(const std::string& text);
// The same for the running system (/etc/os-release, else /usr/lib/os-release).
std::string GetOSName();

// The network host name; empty when the system gives none.
std::string GetHostName();
// The product name of the machine's firmware tables, else the processor architecture (uname).
std::string GetHardwareModel();
// Processors online; 1 when the system cannot tell.
unsigned GetProcessorCount();

// The 32 lower-case hexadecimal digits of a machine-id file; empty when the file is missing or
// holds no valid identifier.
std::string ReadMachineId(const char* path);
// The machine's identifier (/etc/machine-id, else /var/lib/dbus/machine-id). It must never leave
// the process as it is: hand out only values derived from it for one application.
std::string GetMachineId();

}  // namespace Linux
}  // namespace Platform
}  // namespace Velmora
