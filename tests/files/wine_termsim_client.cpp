// The Windows build against the terminal simulator: run under wine by with-native-peer.sh,
// which serves a native termsim behind the COM port that TERMLINK_NATIVE_PEER_PORT names.
// A 5 MB file goes there and back, and the recycle bin sees it deleted and restored.
#include <doctest.h>

#include <cstdlib>
#include <string>

#include "command_test_support.h"

using namespace termlink;
using namespace termlink::testing;

TEST_CASE("a 5 MB file to the simulator and back, then deleted, restored and purged") {
    const char* portText = std::getenv("TERMLINK_NATIVE_PEER_PORT");
    REQUIRE(portText != nullptr);
    const std::int32_t port = std::atoi(portText);
    TemporaryFolder folder;
    REQUIRE(folder.Ready());
    const Bytes content = Pattern(5 * 1024 * 1024, 3);
    const std::string source = folder.Path("Large.BIN");
    REQUIRE(WriteWholeFile(source, content));

    REQUIRE(tlDownloadFile(port, source.c_str(), source.c_str()) == Ok);
    FileInfoRecord records[4] = {};
    std::int32_t count = -1;
    REQUIRE(tlGetNormalFileList(port, records, &count) == Ok);
    REQUIRE(count == 1);
    CHECK(std::string(records[0].name) == "large.bin");
    CHECK(records[0].size == content.size());

    const std::string target = folder.Path("New/Sub/large.bin");
    REQUIRE(tlUploadFile(port, "LARGE.BIN", target.c_str()) == Ok);
    CHECK(ReadWholeFile(target) == content);
    CHECK(ReadWholeFile(source) == content);

    REQUIRE(tlDeleteFile(port, "large.bin") == Ok);
    REQUIRE(tlGetDelFileList(port, records, &count) == Ok);
    REQUIRE(count == 1);
    const std::int32_t number = static_cast<std::int32_t>(records[0].number);
    REQUIRE(tlRestoreFile(port, number) == Ok);
    CHECK(tlRestoreFile(port, number) == InvalidParameter);  // no longer in the bin
    FileInfoRecord info = {};
    REQUIRE(tlGetFileInfo(port, "large.bin", &info) == Ok);
    CHECK(info.size == content.size());
    REQUIRE(tlCompleteDelFile(port, "large.bin") == Ok);
    CHECK(tlGetFileInfo(port, "large.bin", &info) == InvalidParameter);
    REQUIRE(tlGetDelFileList(port, records, &count) == Ok);
    CHECK(count == 0);
}
