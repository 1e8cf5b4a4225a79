// The library's result codes, by the names the header gives them, and their texts.
using System;

namespace Termlink
{
    /// <summary>The library's result codes: 0 for success, a negative code for a failure.</summary>
    public enum ResultCode
    {
        /// <summary>The operation completed.</summary>
        Ok = 0,
        /// <summary>The terminal refused the request.</summary>
        InvalidParameter = -100,
        /// <summary>A PC file has not the expected layout.</summary>
        FileFormatError = -101,
        /// <summary>A transfer did not finish in time.</summary>
        Timeout = -102,
        /// <summary>Unexpected reply, or no handshake.</summary>
        ProtocolError = -103,
        /// <summary>A PC file cannot be opened or created.</summary>
        FileOpenError = -104,
        /// <summary>The serial port refused its settings.</summary>
        PortInitError = -105,
        /// <summary>A USB pipe of the terminal cannot be opened.</summary>
        PortInUse = -106,
        /// <summary>No such port or terminal.</summary>
        NoDevice = -107,
        /// <summary>A write could not be started.</summary>
        WriteFailed = -108,
        /// <summary>A read could not be started.</summary>
        ReadFailed = -109,
        /// <summary>An older library or its entry is missing (legacy exports).</summary>
        LegacyUnavailable = -120,
    }

    /// <summary>The texts of the result codes, from the library.</summary>
    public static class ResultCodes
    {
        /// <summary>The library's own message for a code (its GBK text, decoded).</summary>
        public static string Message(int code)
        {
            bool pcSide;
            return Message(code, out pcSide);
        }

        /// <summary>The library's own message for a code (its GBK text, decoded).</summary>
        /// <param name="code">The result code.</param>
        /// <param name="pcSide">True when the cause lies on the PC side or in the request rather than in the link.</param>
        public static string Message(int code, out bool pcSide)
        {
            var buffer = new byte[Layout.MessageBufferSize];
            int linkOk;
            NativeMethods.tlGetErrMsg(code, buffer, out linkOk);
            pcSide = linkOk == 1;
            return Gbk.Decode(buffer);
        }

        /// <summary>The name of a code ("NoDevice"), or "Unknown" for a code the library does not return.</summary>
        public static string Name(int code)
        {
            string name, sentence;
            English(code, out name, out sentence);
            return name;
        }

        /// <summary>The library's English sentence for a code ("No terminal: ...").</summary>
        public static string Sentence(int code)
        {
            string name, sentence;
            English(code, out name, out sentence);
            return sentence;
        }

        static void English(int code, out string name, out string sentence)
        {
            var nameBytes = new byte[Layout.ErrorNameBytes];
            var sentenceBytes = new byte[Layout.ErrorSentenceBytes];
            NativeMethods.tlGetErrText(code, nameBytes, nameBytes.Length, sentenceBytes, sentenceBytes.Length);
            name = Ascii(nameBytes);
            sentence = Ascii(sentenceBytes);
        }

        static string Ascii(byte[] bytes)
        {
            int length = Array.IndexOf(bytes, (byte)0);
            return System.Text.Encoding.ASCII.GetString(bytes, 0, length < 0 ? bytes.Length : length);
        }

        /// <summary>Throws <see cref="TerminalException"/> for a failure code.</summary>
        public static void Check(int code)
        {
            if (code != (int)ResultCode.Ok) throw new TerminalException(code);
        }
    }
}
