// The header's two records, laid out byte for byte as the library writes them: callers pass
// arrays of them, so a wrong size would shift every record after the first. Layout.Verify
// checks the sizes the marshaller actually uses before the first call.
using System;
using System.Runtime.InteropServices;

namespace Termlink
{
    // One attached USB terminal, as tlGetMachListMul writes it. 264 bytes.
    [StructLayout(LayoutKind.Sequential, Pack = 1)]
    public struct TerminalListEntry
    {
        public int Port;        // always 255
        public int Selector;    // tlHashDeviceName(path)
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 256)]
        public byte[] Path;     // device path, NUL-terminated, rest zero
    }

    // One terminal file. 52 bytes, no padding.
    [StructLayout(LayoutKind.Sequential, Pack = 1)]
    public struct FileInfoRecord
    {
        public uint Size;       // file size in bytes
        public uint Number;     // the terminal's 16-bit file number, zero-extended
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 32)]
        public byte[] Name;     // GBK, NUL-terminated, rest zero
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 6)]
        public byte[] Aux;      // further file data, as the terminal sent it
        [MarshalAs(UnmanagedType.ByValArray, SizeConst = 6)]
        public byte[] DateTime; // year - 2000, month, day, hour, minute, second
    }

    public static class Layout
    {
        public const int TerminalListEntrySize = 264;
        public const int FileInfoRecordSize = 52;
        public const int UsbPort = 255;
        public const int MaxTerminals = 256;        // tlGetMachListMul writes at most this many
        public const int MaxFileRecords = 65535;    // a file list's count is 16 bits
        public const int MessageBufferSize = 26;    // longest message and its NUL
        public const int ItemBufferSize = 256;      // longest item (255 bytes) and its NUL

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
