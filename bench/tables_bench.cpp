// Times one conversion through the library's exports and reports its peak memory.
//
//   tables_bench dbf2txt TABLE.dbf OUT.txt [DELIMITER]
//   tables_bench txt2dbf IN.txt OUT.dbf [DELIMITER]
//
// Prints one line: "<seconds> <input MB/s> <peak resident KiB> <result code>".
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "termlink.h"

namespace {

long long FileBytes(const char* path) {
    struct stat attributes;
    return ::stat(path, &attributes) == 0 ? static_cast<long long>(attributes.st_size) : -1;
}

long PeakResidentKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // KiB on Linux
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 ||
        (std::strcmp(argv[1], "dbf2txt") != 0 && std::strcmp(argv[1], "txt2dbf") != 0)) {
        std::fprintf(stderr, "usage: %s dbf2txt|txt2dbf INPUT OUTPUT [DELIMITER]\n", argv[0]);
        return 2;
    }
    const bool toText = std::strcmp(argv[1], "dbf2txt") == 0;
    const std::int32_t delimiter = argc > 4 ? static_cast<unsigned char>(argv[4][0]) : ',';
    const long long inputBytes = FileBytes(argv[2]);
    if (inputBytes < 0) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[2]);
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    const ResultCode result =
        toText ? tlDbfToTxt(argv[2], argv[3], delimiter) : tlTxtToDbf(argv[2], argv[3], delimiter);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    const double seconds = elapsed.count();
    std::printf("%.4f %.1f %ld %d\n", seconds, inputBytes / 1e6 / seconds, PeakResidentKiB(),
                static_cast<int>(result));
    return result == TL_OK ? 0 : 1;
}
