// The one exception of every failed library call.
using System;
using System.IO;

namespace Termlink
{
    /// <summary>
    /// A library call failed. An <see cref="IOException"/>, as the failures of
    /// System.IO.Ports are, so that one handler catches the port's and the link's; its message
    /// is the code's name and the library's English sentence, "NoDevice: No terminal: ... (-107)".
    /// </summary>
    public sealed class TerminalException : IOException
    {
        /// <summary>The exception of a failure code, with the library's texts for it.</summary>
        public TerminalException(int code)
            : base(string.Format("{0}: {1} ({2})", ResultCodes.Name(code), ResultCodes.Sentence(code), code))
        {
            bool pcSide;
            Code = code;
            CodeName = ResultCodes.Name(code);
            Sentence = ResultCodes.Sentence(code);
            Text = ResultCodes.Message(code, out pcSide);
            PcSide = pcSide;
        }

        /// <summary>The result code, -107.</summary>
        public int Code { get; private set; }
        /// <summary>The code's name, "NoDevice"; "Unknown" for a code the library does not return.</summary>
        public string CodeName { get; private set; }
        /// <summary>The library's English sentence for the code.</summary>
        public string Sentence { get; private set; }
        /// <summary>The library's own message, its GBK text decoded: "设备不存在".</summary>
        public string Text { get; private set; }
        /// <summary>True when the cause lies on the PC side or in the request rather than in the link.</summary>
        public bool PcSide { get; private set; }

        /// <summary>The code as a <see cref="ResultCode"/>.</summary>
        public ResultCode Result { get { return (ResultCode)Code; } }
    }
}
