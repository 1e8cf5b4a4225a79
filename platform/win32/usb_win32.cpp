// USB terminals: listing the driver's device interfaces and opening their pipes.
#include <windows.h>

#include <setupapi.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/platform.h"
#include "platform/win32/native_handle.h"

namespace termlink::platform {

using win32::UniqueHandle;

namespace {

// Device interface class of the terminal's USB driver.
const GUID kTerminalInterfaceGuid = {
    0x88F49320, 0x16EF, 0x11D2, {0xAD, 0x51, 0x00, 0x60, 0x97, 0xB5, 0x14, 0xDD}};

// HDEVINFO is a plain pointer type, so unique_ptr can own the list; it runs this closer only for a
// non-null pointer.
struct DeviceListCloser {
    void operator()(void* list) const { SetupDiDestroyDeviceInfoList(list); }
};
using DeviceList = std::unique_ptr<void, DeviceListCloser>;

DeviceList OpenTerminalInterfaceList() {
    const HDEVINFO list = SetupDiGetClassDevsA(&kTerminalInterfaceGuid, nullptr, nullptr,
                                               DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    // SetupAPI reports failure as INVALID_HANDLE_VALUE, which is not null: unconverted, it would
    // pass the caller's `!list` check and reach the closer.
    if (list == INVALID_HANDLE_VALUE) {
        return DeviceList();
    }
    return DeviceList(list);
}

}  // namespace

// Takes a zero-based index into the interfaces present now. The list is built anew on each call,
// so an index may name another terminal after one is plugged in or removed. A null devicePath only
// asks whether the interface can be found; on false the string is left as it was.
bool FindUsbInterface(int index, std::string* devicePath) {
    if (index < 0) {
        return false;
    }
    const DeviceList list = OpenTerminalInterfaceList();
    if (!list) {
        return false;
    }

    SP_DEVICE_INTERFACE_DATA interfaceData{};
    // SetupAPI checks cbSize to learn the structure's version and rejects the call when it is not
    // set.
    interfaceData.cbSize = sizeof interfaceData;
    if (!SetupDiEnumDeviceInterfaces(list.get(), nullptr, &kTerminalInterfaceGuid,
                                     static_cast<DWORD>(index), &interfaceData)) {
        return false;
    }

    // The size query fails by design (the buffer is too small); only the size counts.
    DWORD detailBytes = 0;
    SetupDiGetDeviceInterfaceDetailA(list.get(), &interfaceData, nullptr, 0, &detailBytes, nullptr);
    constexpr std::size_t kPathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath);
    // Also catches a size query that gave no size, since detailBytes then stays 0.
    if (detailBytes <= kPathOffset) {
        return false;
    }
    std::unique_ptr<std::uint8_t[]> detailBuffer(new (std::nothrow) std::uint8_t[detailBytes]);
    if (!detailBuffer) {
        return false;
    }
    std::memset(detailBuffer.get(), 0, detailBytes);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(detailBuffer.get());
    // The size of the fixed structure, not of detailBytes; set after the memset, which would clear
    // it.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    if (!SetupDiGetDeviceInterfaceDetailA(list.get(), &interfaceData, detail, detailBytes, nullptr,
                                          nullptr)) {
        return false;
    }

    if (devicePath != nullptr) {
        // Bounded by the record itself, whether or not the path in it is terminated.
        const char* path = detail->DevicePath;
        // With detailBytes 100 and the path at offset 4, at most 96 characters are scanned.
        const std::size_t room = detailBytes - kPathOffset;
        devicePath->assign(path, strnlen(path, room));
    }
    return true;
}

Device OpenUsbPipe(const std::string& devicePath, int pipeNumber) {
    const std::string pipePath = devicePath + "\\" + std::to_string(pipeNumber);
    // RunTransfer needs FILE_FLAG_OVERLAPPED: without it ReadFile and WriteFile would block, and
    // its time-out would never be reached.
    UniqueHandle pipe(CreateFileA(pipePath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OVERLAPPED, nullptr));
    if (!pipe) return Device();
    UniqueHandle transferEvent = win32::CreateTransferEvent();
    if (!transferEvent) return Device();
    // Both handles are given up only once both exist; until then each stays with its UniqueHandle.
    return Device(Device::Kind::UsbPipe, pipe.Release(), transferEvent.Release());
}

}  // namespace termlink::platform
