// The one exception of every failed library call.
using System;

namespace Termlink
{
    public sealed class TerminalException : Exception
    {
        public TerminalException(int code) : this(code, Describe(code)) { }

        TerminalException(int code, Tuple<string, bool> description)
            : base(string.Format("{0} ({1}, {2})", description.Item1, ResultCodes.Name(code), code))
        {
            Code = code;
            CodeName = ResultCodes.Name(code);
            Text = description.Item1;
            PcSide = description.Item2;
        }

        public int Code { get; private set; }             // -107
        public string CodeName { get; private set; }      // "NoDevice"
        public string Text { get; private set; }          // the library's message, "设备不存在"
        public bool PcSide { get; private set; }          // the cause lies on the PC or in the request

        public ResultCode Result { get { return (ResultCode)Code; } }

        static Tuple<string, bool> Describe(int code)
        {
            bool pcSide;
            string text = ResultCodes.Message(code, out pcSide);
            return Tuple.Create(text, pcSide);
        }
    }
}
