/*
 * Turns board rows into text, either as fixed-width table columns or as one short plain line.
 * LiveView builds each frame as a single string and remembers how many lines it drew, so that the
 * next Draw can move up and overwrite them. This relies on nothing else writing to the stream in
 * between and on each row taking one screen line.
 */
#include "dock_view.h"

namespace termlink::cli {
namespace {

std::string Bytes(double bytes) {
    char text[32];
    // Units step by 1024: 1536 bytes read "1.5 KiB", and sizes beyond the last step stay in MiB.
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%.0f B", bytes);
    } else if (bytes < 1024.0 * 1024) {
        std::snprintf(text, sizeof text, "%.1f KiB", bytes / 1024);
    } else {
        std::snprintf(text, sizeof text, "%.1f MiB", bytes / (1024.0 * 1024));
    }
    return text;
}

std::string Column(const std::string& text, std::size_t width) {
    // A text as long as the column already loses its last character, because one space must remain
    // before the next column: at width 14, 13 characters are kept.
    return text.size() >= width ? text.substr(0, width - 1) + " "
                                : text + std::string(width - text.size(), ' ');
}

}  // namespace

std::string ProgressText(const DockRow& row) {
    if (row.bytesTotal == 0 || row.state != DockState::Working) {
        return {};
    }
    return Bytes(static_cast<double>(row.bytesDone)) + "/" +
           Bytes(static_cast<double>(row.bytesTotal)) + " " + Bytes(row.bytesPerSecond) + "/s";
}

std::string DockHeading() {
    return Column("NUMBER", 14) + Column("LINK", 14) + Column("ACTION", 30) +
           Column("PROGRESS", 32) + "STATE";
}

std::string DockRowText(const DockRow& row) {
    return Column(row.number.empty() ? "?" : row.number, 14) + Column(row.key, 14) +
           Column(row.action, 30) + Column(ProgressText(row), 32) + StateText(row);
}

std::string PlainLine(const DockRow& row) {
    std::string line = row.key + " " + (row.number.empty() ? "?" : row.number) + " ";
    return line + (row.state == DockState::Working ? row.action : StateText(row));
}

void LiveView::Draw(const std::vector<DockRow>& rows, bool stopping) {
    std::string frame;
    if (drawnLines_ > 0) {
        frame += "\x1b[" + std::to_string(drawnLines_) + "A";  // back to the table's first line
    }
    std::vector<std::string> lines{DockHeading()};
    for (const DockRow& row : rows) {
        lines.push_back(DockRowText(row));
    }
    if (stopping) {
        lines.push_back(kStoppingLine);
    } else if (rows.empty()) {
        lines.push_back("waiting for terminals (Ctrl-C stops)");
    }
    for (const std::string& line : lines) {
        frame += "\r\x1b[2K" + line + "\n";  // each line cleared before it is written
    }
    // Lines of a longer earlier table are cleared too.
    for (std::size_t i = lines.size(); i < drawnLines_; ++i) {
        frame += "\r\x1b[2K\n";
    }
    std::size_t total = std::max(lines.size(), drawnLines_);
    // Going from 5 lines to 3 writes two blank lines, then moves up 2. The cursor thus ends right
    // below the new table, where the next Draw expects it.
    if (total > lines.size()) {
        frame += "\x1b[" + std::to_string(total - lines.size()) + "A";
    }
    std::fputs(frame.c_str(), stream_);
    std::fflush(stream_);
    drawnLines_ = lines.size();
}

}  // namespace termlink::cli
