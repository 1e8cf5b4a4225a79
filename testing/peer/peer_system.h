// The few process services the peers need besides their channels, one file per system.
#pragma once

#include <optional>
#include <string>

namespace termlink::testing {

std::optional<std::string> GetEnvironment(const std::string& name);
void SetEnvironment(const std::string& name, const std::string& value);
void UnsetEnvironment(const std::string& name);

// A new empty folder in the system's temporary folder; empty text on failure.
std::string MakeTemporaryFolder(const std::string& prefix);
// Removes a folder if it is empty; false otherwise.
bool RemoveEmptyFolder(const std::string& path);

// Sets an environment variable for this process and puts the earlier value back when it goes.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::string& value);
    ~ScopedEnvironment();
    // Leaves the variable as it is now when this object goes.
    void Keep() { keep_ = true; }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> earlier_;
    bool keep_ = false;
};

}  // namespace termlink::testing
