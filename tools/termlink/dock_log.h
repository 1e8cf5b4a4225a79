// FOLDER/dock.log: one line per action of every docked terminal, appended as it ends:
//
//   2026-12-16 18:30:01<TAB>12345678<TAB>send route.dbf<TAB>1024<TAB>ok
//
// time (PC), terminal number, action, bytes moved, result ("ok", "skipped: ..." or the failure:
// the code's name and number, or the reason). Names from the terminal are escaped, so a line
// never holds a tab or a line break of theirs. Lines of several terminals never mix.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "base/pc_file.h"

namespace termlink::cli {

class DockLog {
public:
    // Opens (or creates) the log for appending; Ready() tells whether that worked.
    explicit DockLog(const std::string& path);
    bool Ready() const { return static_cast<bool>(file_); }

    void Write(const std::string& terminal, const std::string& action, std::uint64_t bytes,
               const std::string& result);

private:
    std::mutex mutex_;
    termlink::PcFile file_;
};

}  // namespace termlink::cli
