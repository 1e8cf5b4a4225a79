/*
 * Turns a result code into its GBK message and two flags, all taken from one constant table. The
 * exported call runs GetErrMsg inside the guard; GetErrMsg asks FindResultCode for the entry and
 * copies from it, or formats a text holding the number when there is none. The table is read-only
 * and the only thing shared, so calls need no order.
 */
#include "link/result_codes.h"

#include <cstdio>
#include <cstring>

#include "base/export_guard.h"

namespace termlink {
namespace {

// In the order the message table has always held them.
constexpr ResultCodeInfo kResultCodes[] = {
    {Ok, "\xB2\xD9\xD7\xF7\xB3\xC9\xB9\xA6", true, true},  // 操作成功
    {ProtocolError, "\xCD\xA8\xD1\xB6\xD0\xAD\xD2\xE9\xB4\xED\xCE\xF3", false,
     false},  // 通讯协议错误
    {InvalidParameter, "\xCE\xDE\xD0\xA7\xB5\xC4\xB2\xCE\xCA\xFD", false, true},  // 无效的参数
    {Timeout, "\xCD\xA8\xD1\xB6\xB3\xAC\xCA\xB1", false, false},                  // 通讯超时
    {FileFormatError, "\xCE\xC4\xBC\xFE\xB8\xF1\xCA\xBD\xB4\xED\xCE\xF3", false,
     true},  // 文件格式错误
    {PortInitError, "\xCD\xA8\xD1\xB6\xB6\xCB\xBF\xDA\xB3\xF5\xCA\xBC\xBB\xAF\xB4\xED\xCE\xF3",
     false, false},  // 通讯端口初始化错误
    {FileOpenError, "\xCE\xC4\xBC\xFE\xB4\xF2\xBF\xAA\xB4\xED\xCE\xF3", false,
     true},  // 文件打开错误
    {PortInUse, "\xB6\xCB\xBF\xDA\xD2\xD1\xB1\xBB\xCA\xB9\xD3\xC3", false, false},  // 端口已被使用
    {NoDevice, "\xC9\xE8\xB1\xB8\xB2\xBB\xB4\xE6\xD4\xDA", false, false},     // 设备不存在
    {WriteFailed, "\xC9\xE8\xB1\xB8\xD0\xB4\xCA\xA7\xB0\xDC", false, false},  // 设备写失败
    {ReadFailed, "\xC9\xE8\xB1\xB8\xB6\xC1\xCA\xA7\xB0\xDC", false, false},   // 设备读失败
};

// 未知错误,代码:%d
constexpr char kUnknownCodeFormat[] = "\xCE\xB4\xD6\xAA\xB4\xED\xCE\xF3,\xB4\xFA\xC2\xEB:%d";

}  // namespace

const ResultCodeInfo* FindResultCode(std::int32_t code) {
    for (const auto& info : kResultCodes) {
        if (info.code == code) return &info;
    }
    return nullptr;
}

namespace {

// The return value repeats the entry's success flag and does not tell whether the code was found:
// Timeout is listed and still yields InvalidParameter, just as an unlisted code does.
std::int32_t GetErrMsg(std::int32_t code, char* message, std::int32_t* linkOk) {
    const ResultCodeInfo* info = FindResultCode(code);
    if (info == nullptr) {
        if (message != nullptr) {
            // The fixed text takes 14 bytes, so -2147483648 brings it to 25 and the NUL to 26,
            // exactly the limit.
            std::snprintf(message, kErrorMessageBytes, kUnknownCodeFormat, static_cast<int>(code));
        }
        if (linkOk != nullptr) *linkOk = 0;
        return InvalidParameter;
    }
    // Copies up to the NUL, so a message added to the table must stay within 25 bytes; the longest
    // now, PortInitError's, has 18.
    if (message != nullptr) std::strcpy(message, info->message);
    if (linkOk != nullptr) *linkOk = info->linkOk ? 1 : 0;
    return info->success ? Ok : InvalidParameter;
}

}  // namespace
}  // namespace termlink

// Nothing here allocates; the guard keeps the rule of every export.
extern "C" TL_EXPORT std::int32_t TL_API tlGetErrMsg(std::int32_t code, char* message,
                                                     std::int32_t* linkOk) {
    return termlink::CallWithoutThrowing(std::int32_t{termlink::InvalidParameter}, [&] {
        return termlink::GetErrMsg(code, message, linkOk);
    });
}
