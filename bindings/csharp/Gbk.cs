// Code page 936 (GBK): the terminal's file names and the library's messages.
//
// mono has it in its I18N assemblies (Debian: libmono-i18n-cjk4.0-cil); .NET Core and later
// need the code pages provider of System.Text.Encoding.CodePages, registered here through
// reflection so that this file compiles against either.
using System;
using System.Text;

namespace Termlink
{
    /// <summary>Code page 936 (GBK): the terminal's file names and the library's messages.</summary>
    public static class Gbk
    {
        static readonly Encoding encoding = Load();

        /// <summary>The GBK encoding: a character it lacks throws, bytes that are no GBK decode as U+FFFD.</summary>
        public static Encoding Encoding { get { return encoding; } }

        /// <summary>A terminal name as the NUL-terminated GBK bytes the library takes.</summary>
        /// <exception cref="ArgumentException">A character GBK lacks, or a NUL that would cut the name short.</exception>
        public static byte[] Terminated(string text, string what)
        {
            if (text == null) throw new ArgumentNullException(what);
            if (text.IndexOf('\0') >= 0) throw new ArgumentException(what + " holds a NUL character", what);
            byte[] bytes = encoding.GetBytes(text);
            Array.Resize(ref bytes, bytes.Length + 1);
            return bytes;
        }

        /// <summary>Bytes up to their first NUL as text; bytes that are no GBK become U+FFFD.</summary>
        public static string Decode(byte[] bytes)
        {
            int length = Array.IndexOf(bytes, (byte)0);
            return encoding.GetString(bytes, 0, length < 0 ? bytes.Length : length);
        }

        static Encoding Load()
        {
            var provider = Type.GetType("System.Text.CodePagesEncodingProvider, System.Text.Encoding.CodePages");
            if (provider != null)
            {
                var instance = provider.GetProperty("Instance").GetValue(null, null);
                typeof(Encoding).GetMethod("RegisterProvider").Invoke(null, new[] { instance });
            }
            try
            {
                return Encoding.GetEncoding(936, EncoderFallback.ExceptionFallback, DecoderFallback.ReplacementFallback);
            }
            catch (NotSupportedException error)
            {
                throw new NotSupportedException(
                    "termlink: code page 936 (GBK) is not available; mono needs its CJK code pages " +
                    "(Debian: libmono-i18n-cjk4.0-cil), .NET Core System.Text.Encoding.CodePages", error);
            }
        }
    }
}
