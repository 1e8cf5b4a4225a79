// USB terminals: device folders under $TERMLINK_USB_DIR, listed in name order, whose pipes "2"
// and "3" are unix packet sockets.
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/descriptor.h"

namespace termlink::platform {

using posix::UniqueDescriptor;

// The index counts from 0 in a list rebuilt on each call, so adding or removing a folder can shift
// it. A null devicePath only asks whether the index exists; on false, *devicePath is left
// unchanged.
bool FindUsbInterface(int index, std::string* devicePath) {
    const char* root = std::getenv("TERMLINK_USB_DIR");
    if (root == nullptr || *root == '\0' || index < 0) return false;
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(root), closedir);
    if (!folder) return false;
    std::vector<std::string> names;
    while (dirent* entry = readdir(folder.get())) {
        if (entry->d_name[0] == '.') continue;
        std::string path = std::string(root) + "/" + entry->d_name;
        struct stat st {};
        // stat follows symbolic links, so a link to a folder counts too; an entry that vanished
        // since readdir is skipped.
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) names.emplace_back(entry->d_name);
    }
    // readdir promises no order. Names compare as text: with "t10" and "t2", index 0 is "t10".
    std::sort(names.begin(), names.end());
    if (static_cast<std::size_t>(index) >= names.size()) return false;
    if (devicePath != nullptr)
        *devicePath = std::string(root) + "/" + names[static_cast<std::size_t>(index)];
    return true;
}

Device OpenUsbPipe(const std::string& devicePath, int pipeNumber) {
    const std::string path = devicePath + "/" + std::to_string(pipeNumber);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equal length is refused too, as the terminating NUL needs a byte: a 108-byte sun_path takes
    // 107 characters.
    if (path.size() >= sizeof address.sun_path) return Device();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // SOCK_SEQPACKET keeps message boundaries, which a stream socket would lose.
    UniqueDescriptor pipe(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!pipe) return Device();
    if (connect(pipe.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return Device();
    return Device(Device::Kind::UsbPipe, pipe.Release(), kNoHandle);
}

}  // namespace termlink::platform
