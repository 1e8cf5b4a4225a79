// The header's two records, laid out byte for byte as the library writes them: callers pass
// arrays of them, so a wrong size would shift every record after the first. Layout.Verify
// checks the sizes the marshaller actually uses before the first call.
using System;
using System.Runtime.InteropServices;

namespace Termlink
{
    /// <summary>One attached USB terminal, as tlGetMachListMul writes it. 264 bytes.</summary>
    [StructLayout(LayoutKind.Sequential, Pack = 1)]
    public struct TerminalListEntry
    {
        /// <summary>The port: always 255, the USB port number.</summary>
        public int Port;
        /// <summary>The device selector: tlHashDeviceName of the path.</summary>
        public int Selector;
        /// <summary>The device path, NUL-terminated, rest zero (256 bytes).</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 256)]
        public byte[] Path;
    }

    /// <summary>One terminal file. 52 bytes, no padding.</summary>
    [StructLayout(LayoutKind.Sequential, Pack = 1)]
    public struct FileInfoRecord
    {
        /// <summary>The file's size in bytes.</summary>
        public uint Size;
        /// <summary>The terminal's 16-bit file number, zero-extended.</summary>
        public uint Number;
        /// <summary>The name, GBK, NUL-terminated, rest zero (32 bytes).</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 32)]
        public byte[] Name;
        /// <summary>Further file data, as the terminal sent it (6 bytes).</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 6)]
        public byte[] Aux;
        /// <summary>Year - 2000, month, day, hour, minute, second (6 bytes).</summary>
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 6)]
        public byte[] DateTime;
    }

    /// <summary>The sizes and limits the exports rely on; caller buffers carry no length.</summary>
    public static class Layout
    {
        /// <summary>Bytes of one <see cref="TerminalListEntry"/>.</summary>
        public const int TerminalListEntrySize = 264;
        /// <summary>Bytes of one <see cref="FileInfoRecord"/>.</summary>
        public const int FileInfoRecordSize = 52;
        /// <summary>The USB port number; any other port n is the serial port COMn.</summary>
        public const int UsbPort = 255;
        /// <summary>tlGetMachListMul writes at most this many entries.</summary>
        public const int MaxTerminals = 256;
        /// <summary>A file list's count is 16 bits: this many records hold any list.</summary>
        public const int MaxFileRecords = 65535;
        /// <summary>tlGetErrMsg: the longest message and its NUL.</summary>
        public const int MessageBufferSize = 26;
        /// <summary>Item reads: the longest item (255 bytes) and its NUL.</summary>
        public const int ItemBufferSize = 256;
        /// <summary>tlGetErrText: every name and its NUL.</summary>
        public const int ErrorNameBytes = 24;
        /// <summary>tlGetErrText: every sentence and its NUL.</summary>
        public const int ErrorSentenceBytes = 128;

        /// <summary>Checks the sizes the marshaller uses for the records against the library's.</summary>
        /// <exception cref="InvalidOperationException">A record has another size.</exception>
        public static void Verify()
        {
            Check(typeof(TerminalListEntry), TerminalListEntrySize);
            Check(typeof(FileInfoRecord), FileInfoRecordSize);
        }

        static void Check(Type record, int size)
        {
            int actual = Marshal.SizeOf(record);
            if (actual != size)
                throw new InvalidOperationException(string.Format(
                    "termlink: {0} is {1} bytes here, the library's is {2}", record.Name, actual, size));
        }
    }
}
