// The exports of termlink.h, declared for P/Invoke. One declaration per export, in the
// header's order; the wrapper (Terminal, Terminals, ResultCodes, Tables) is built on them and
// callers may use them directly.
//
// Library file: "termlink" is termlink.dll on Windows; on Linux and macOS under mono,
// Termlink.Net.dll.config maps it to termlink.so (mono would look for libtermlink.so).
// Calling convention: stdcall, which the 64-bit ABIs ignore, so the same declarations serve the
// 32-bit DLL, a 64-bit DLL and the Linux library.
// Texts: PC paths are strings, converted to the system's code page as the library's file calls
// expect (ANSI on Windows); a character that code page lacks throws instead of becoming '?'.
// Terminal file names are GBK bytes on every platform, so they are passed as NUL-terminated
// byte arrays (Gbk.Terminated); texts that come back are byte buffers decoded from code page 936.
using System;
using System.Runtime.InteropServices;

namespace Termlink
{
    public static class NativeMethods
    {
        public const string Library = "termlink";
        const CallingConvention Convention = CallingConvention.StdCall;

        static NativeMethods()
        {
            Layout.Verify();
        }

        // ---- Link: discovery and messages ----

        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int tlHashDeviceName(string name);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlCheckPort();

        // entries: room for every attached terminal, at most 256 TerminalListEntry records.
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetMachListMul(IntPtr entries, out int count);

        // message: at least 26 bytes, GBK, NUL-terminated.
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetErrMsg(int code, [Out] byte[] message, out int linkOk);

        // ---- Progress ----

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlSetProgress(int mode, IntPtr target);

        // ---- Device control ----

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGoRunMul(int port, int deviceSelector);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGoRun(int port);

        // dateTime: 6 bytes, year - 2000, month, day, hour, minute, second.
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetDateTimeMul(int port, [Out] byte[] dateTime, int deviceSelector);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetDateTime(int port, [Out] byte[] dateTime);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlSetDateTimeMul(int port, byte[] dateTime, int deviceSelector);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlSetDateTime(int port, byte[] dateTime);

        // ---- Machine and system information items ----
        // Read: buffer of 256 bytes. Write: data of as many bytes as the terminal asks (at most 255).

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetMachInfoMul(int port, int item, [Out] byte[] buffer, int deviceSelector);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetMachInfo(int port, int item, [Out] byte[] buffer);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlSetMachInfoMul(int port, int item, byte[] data, int deviceSelector);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlSetMachInfo(int port, int item, byte[] data);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetMachSysInfoMul(int port, int item, [Out] byte[] buffer, int deviceSelector);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetMachSysInfo(int port, int item, [Out] byte[] buffer);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlSetMachSysInfoMul(int port, int item, byte[] data, int deviceSelector);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlSetMachSysInfo(int port, int item, byte[] data);

        // ---- Files ----

        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int tlDownloadFileMul(int port, string pcPath, byte[] terminalName, int deviceSelector);

        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int tlDownloadFile(int port, string pcPath, byte[] terminalName);

        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int tlUploadFileMul(int port, byte[] terminalName, string pcPath, int deviceSelector);

        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int tlUploadFile(int port, byte[] terminalName, string pcPath);

        // records: room for every file the terminal reports; 65,535 FileInfoRecord hold any list.
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetNormalFileListMul(int port, IntPtr records, out int count, int deviceSelector);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetNormalFileList(int port, IntPtr records, out int count);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetDelFileListMul(int port, IntPtr records, out int count, int deviceSelector);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetDelFileList(int port, IntPtr records, out int count);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetFileInfoMul(int port, byte[] terminalName, out FileInfoRecord record, int deviceSelector);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetFileInfo(int port, byte[] terminalName, out FileInfoRecord record);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlDeleteFileMul(int port, byte[] terminalName, int deviceSelector);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlDeleteFile(int port, byte[] terminalName);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlCompleteDelFileMul(int port, byte[] terminalName, int deviceSelector);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlCompleteDelFile(int port, byte[] terminalName);

        // fileNumber: the number from the deleted-file list; low 16 bits used.
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlRestoreFileMul(int port, int fileNumber, int deviceSelector);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlRestoreFile(int port, int fileNumber);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlDelRecyleFileMul(int port, int fileNumber, int deviceSelector);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlDelRecyleFile(int port, int fileNumber);

        // ---- Memory and data records ----

        // length: in, bytes asked for; out, bytes granted. buffer: at least the length asked for.
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlUploadMemoryMul(int port, int area, uint address, ref int length, [Out] byte[] buffer, int deviceSelector);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlUploadMemory(int port, int area, uint address, ref int length, [Out] byte[] buffer);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlDownloadMemoryMul(int port, int area, uint address, int length, byte[] buffer, int deviceSelector);

        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlDownloadMemory(int port, int area, uint address, int length, byte[] buffer);

        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int tlUploadData(int port, int first, int last, string pcPath);

        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int tlDownloadData(int port, int first, int last, string pcPath);

        // ---- DBF tables and their text form (delimiter: low byte used) ----

        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int tlTxtToDbf(string textPath, string dbfPath, int delimiter);

        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int tlDbfToTxt(string dbfPath, string textPath, int delimiter);
    }
}
