// The library's result codes, by the names the header gives them, and their messages.
using System;

namespace Termlink
{
    public enum ResultCode
    {
        Ok = 0,
        InvalidParameter = -100,
        FileFormatError = -101,
        Timeout = -102,
        ProtocolError = -103,
        FileOpenError = -104,
        PortInitError = -105,
        PortInUse = -106,
        NoDevice = -107,
        WriteFailed = -108,
        ReadFailed = -109,
        LegacyUnavailable = -120,
    }

    public static class ResultCodes
    {
        // The library's message for a code, decoded from GBK.
        public static string Message(int code)
        {
            bool pcSide;
            return Message(code, out pcSide);
        }

        // pcSide: the cause lies on the PC side or in the request rather than in the link.
        public static string Message(int code, out bool pcSide)
        {
            var buffer = new byte[Layout.MessageBufferSize];
            int linkOk;
            NativeMethods.tlGetErrMsg(code, buffer, out linkOk);
            pcSide = linkOk == 1;
            return Gbk.Decode(buffer);
        }

        // "NoDevice", or "Unknown" for a code the library does not list.
        public static string Name(int code)
        {
            return Enum.IsDefined(typeof(ResultCode), code) ? ((ResultCode)code).ToString() : "Unknown";
        }

        // Throws TerminalException for a failure code.
        public static void Check(int code)
        {
            if (code != (int)ResultCode.Ok) throw new TerminalException(code);
        }
    }
}
