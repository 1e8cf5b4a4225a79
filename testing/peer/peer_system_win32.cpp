/*
 * Sets environment variables and makes or removes folders through the C runtime and the Windows
 * API.
 */
#include <windows.h>

#include <cstdlib>

#include "peer_system.h"

namespace termlink::testing {

void SetEnvironment(const std::string& name, const std::string& value) {
    // Set through the C runtime because GetEnvironment reads with std::getenv.
    _putenv_s(name.c_str(), value.c_str());
}

void UnsetEnvironment(const std::string& name) { _putenv_s(name.c_str(), ""); }

std::string MakeTemporaryFolder(const std::string& prefix) {
    char base[MAX_PATH + 1] = {};
    if (GetTempPathA(sizeof base, base) == 0) return std::string();
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        // GetTempPathA ends its result with a backslash, so none is added. Process 4321 tries
        // "termlink-test4321-0" first, then "-1".
        const std::string path = std::string(base) + prefix +
                                 std::to_string(GetCurrentProcessId()) + "-" +
                                 std::to_string(attempt);
        if (CreateDirectoryA(path.c_str(), nullptr)) return path;
    }
    return std::string();
}

bool RemoveEmptyFolder(const std::string& path) { return RemoveDirectoryA(path.c_str()) != 0; }

}  // namespace termlink::testing
