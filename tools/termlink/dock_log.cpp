#include "dock_log.h"

#include <ctime>

namespace termlink::cli {

DockLog::DockLog(const std::string& path) : file_(std::fopen(path.c_str(), "ab")) {}

void DockLog::Write(const std::string& terminal, const std::string& action, std::uint64_t bytes,
                    const std::string& result) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::string line = std::string(stamp) + "\t" + terminal + "\t" + action + "\t" +
                       std::to_string(bytes) + "\t" + result + "\n";
    std::lock_guard<std::mutex> lock(mutex_);
    if (file_) {
        // One write and a flush per line: a log read while the dock runs (or after it was
        // stopped hard) ends with whole lines.
        std::fputs(line.c_str(), file_.get());
        std::fflush(file_.get());
    }
}

}  // namespace termlink::cli
