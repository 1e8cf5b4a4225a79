// The exports of termlink.h, declared for P/Invoke. One declaration per export, in the
// header's order; the wrapper (Terminal, Terminals, ResultCodes, Tables) is built on them and
// callers may use them directly.
//
// Library file: "termlink" is termlink.dll on Windows; elsewhere mono and .NET look for
// libtermlink.so, beside the program or on the dynamic loader's path.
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
    /// <summary>
    /// The library's exports, declared for P/Invoke, in the header's order. Each returns 0 or a
    /// negative result code (<see cref="ResultCode"/>); caller buffers carry no length and must
    /// hold what termlink.h says. The wrapper (<see cref="Terminal"/>, <see cref="Terminals"/>,
    /// <see cref="ResultCodes"/>, <see cref="Tables"/>) is built on them.
    /// </summary>
    public static class NativeMethods
    {
        /// <summary>The library's name: termlink.dll on Windows, libtermlink.so elsewhere.</summary>
        public const string Library = "termlink";
        const CallingConvention Convention = CallingConvention.StdCall;

        static NativeMethods()
        {
            Layout.Verify();
        }

        // ---- Link: discovery and messages ----

        /// <summary>The device selector of a USB device path (never 0).</summary>
        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int tlHashDeviceName(string name);

        /// <summary>The port of the first terminal that answers: 255 (USB) first, then COM1 to COM4; -107 (NoDevice) when none.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlCheckPort();

        // entries: room for every attached terminal, at most 256 TerminalListEntry records.
        /// <summary>Lists the attached USB terminals into <paramref name="entries"/> (room for 256 TerminalListEntry records); always 0.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetMachListMul(IntPtr entries, out int count);

        // message: at least 26 bytes, GBK, NUL-terminated.
        /// <summary>The GBK message of a result code into <paramref name="message"/> (26 bytes); 0 for code 0, -100 for any other.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetErrMsg(int code, [Out] byte[] message, out int linkOk);

        // ---- Progress ----

        /// <summary>Sets where the calling thread's transfers report progress; the registered message for mode 3, else 0.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlSetProgress(int mode, IntPtr target);

        // ---- Device control ----

        /// <summary>Starts the program loaded on the terminal.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGoRunMul(int port, int deviceSelector);

        /// <summary>Starts the program loaded on the first terminal of the port.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGoRun(int port);

        // dateTime: 6 bytes, year - 2000, month, day, hour, minute, second.
        /// <summary>Reads the terminal's clock into 6 bytes: year - 2000, month, day, hour, minute, second.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetDateTimeMul(int port, [Out] byte[] dateTime, int deviceSelector);

        /// <summary>Reads the clock of the first terminal of the port (6 bytes).</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetDateTime(int port, [Out] byte[] dateTime);

        /// <summary>Sets the terminal's clock from 6 bytes: year - 2000, month, day, hour, minute, second.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlSetDateTimeMul(int port, byte[] dateTime, int deviceSelector);

        /// <summary>Sets the clock of the first terminal of the port (6 bytes).</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlSetDateTime(int port, byte[] dateTime);

        // ---- Machine and system information items ----
        // Read: buffer of 256 bytes. Write: data of as many bytes as the terminal asks (at most 255).

        /// <summary>Reads machine information item 0 to 255 into a 256-byte buffer, NUL-terminated.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetMachInfoMul(int port, int item, [Out] byte[] buffer, int deviceSelector);

        /// <summary>Reads a machine information item of the first terminal of the port (256-byte buffer).</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetMachInfo(int port, int item, [Out] byte[] buffer);

        /// <summary>Writes a machine information item; the terminal takes as many bytes as the item holds (pass 256).</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlSetMachInfoMul(int port, int item, byte[] data, int deviceSelector);

        /// <summary>Writes a machine information item of the first terminal of the port.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlSetMachInfo(int port, int item, byte[] data);

        /// <summary>Reads system information item 0 to 255 into a 256-byte buffer, NUL-terminated.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetMachSysInfoMul(int port, int item, [Out] byte[] buffer, int deviceSelector);

        /// <summary>Reads a system information item of the first terminal of the port (256-byte buffer).</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetMachSysInfo(int port, int item, [Out] byte[] buffer);

        /// <summary>Writes a system information item; the terminal takes as many bytes as the item holds (pass 256).</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlSetMachSysInfoMul(int port, int item, byte[] data, int deviceSelector);

        /// <summary>Writes a system information item of the first terminal of the port.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlSetMachSysInfo(int port, int item, byte[] data);

        // ---- Files ----

        /// <summary>Copies a PC file to the terminal under a terminal name (GBK, NUL-terminated).</summary>
        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int tlDownloadFileMul(int port, string pcPath, byte[] terminalName, int deviceSelector);

        /// <summary>Copies a PC file to the first terminal of the port.</summary>
        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int tlDownloadFile(int port, string pcPath, byte[] terminalName);

        /// <summary>Copies a terminal file to a PC path; missing folders of a backslash path are created.</summary>
        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int tlUploadFileMul(int port, byte[] terminalName, string pcPath, int deviceSelector);

        /// <summary>Copies a file of the first terminal of the port to a PC path.</summary>
        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int tlUploadFile(int port, byte[] terminalName, string pcPath);

        // records: room for every file the terminal reports; 65,535 FileInfoRecord hold any list.
        /// <summary>Lists the terminal's files into <paramref name="records"/> (room for 65,535 FileInfoRecord records).</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetNormalFileListMul(int port, IntPtr records, out int count, int deviceSelector);

        /// <summary>Lists the files of the first terminal of the port.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetNormalFileList(int port, IntPtr records, out int count);

        /// <summary>Lists the files in the terminal's recycle bin (room for 65,535 FileInfoRecord records).</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetDelFileListMul(int port, IntPtr records, out int count, int deviceSelector);

        /// <summary>Lists the recycle bin of the first terminal of the port.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetDelFileList(int port, IntPtr records, out int count);

        /// <summary>One file of the terminal, by name; written only when the call succeeds.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetFileInfoMul(int port, byte[] terminalName, out FileInfoRecord record, int deviceSelector);

        /// <summary>One file of the first terminal of the port, by name.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetFileInfo(int port, byte[] terminalName, out FileInfoRecord record);

        /// <summary>Moves a file into the terminal's recycle bin.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlDeleteFileMul(int port, byte[] terminalName, int deviceSelector);

        /// <summary>Moves a file of the first terminal of the port into its recycle bin.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlDeleteFile(int port, byte[] terminalName);

        /// <summary>Deletes a file completely, past the recycle bin.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlCompleteDelFileMul(int port, byte[] terminalName, int deviceSelector);

        /// <summary>Deletes a file of the first terminal of the port completely.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlCompleteDelFile(int port, byte[] terminalName);

        // fileNumber: the number from the deleted-file list; low 16 bits used.
        /// <summary>Brings a deleted file back by its number (low 16 bits used).</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlRestoreFileMul(int port, int fileNumber, int deviceSelector);

        /// <summary>Brings a deleted file of the first terminal of the port back.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlRestoreFile(int port, int fileNumber);

        /// <summary>Removes a deleted file from the recycle bin for good, by its number.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlDelRecyleFileMul(int port, int fileNumber, int deviceSelector);

        /// <summary>Removes a deleted file of the first terminal of the port for good.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlDelRecyleFile(int port, int fileNumber);

        // ---- Memory and data records ----

        // length: in, bytes asked for; out, bytes granted. buffer: at least the length asked for.
        /// <summary>Reads terminal memory: <paramref name="length"/> in, the bytes asked for; out, the bytes granted.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlUploadMemoryMul(int port, int area, uint address, ref int length, [Out] byte[] buffer, int deviceSelector);

        /// <summary>Reads memory of the first terminal of the port.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlUploadMemory(int port, int area, uint address, ref int length, [Out] byte[] buffer);

        /// <summary>Writes terminal memory at the address rounded down to the terminal's block size.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlDownloadMemoryMul(int port, int area, uint address, int length, byte[] buffer, int deviceSelector);

        /// <summary>Writes memory of the first terminal of the port.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlDownloadMemory(int port, int area, uint address, int length, byte[] buffer);

        /// <summary>Copies data records first to last (low 16 bits) into a PC file; always the first terminal of the port.</summary>
        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int tlUploadData(int port, int first, int last, string pcPath);

        /// <summary>Sends data records first to last from a PC file of whole records; always the first terminal of the port.</summary>
        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int tlDownloadData(int port, int first, int last, string pcPath);

        // ---- DBF tables and their text form (delimiter: low byte used) ----

        /// <summary>Builds a DBF table from its text form; the delimiter's low byte is used. No link is opened.</summary>
        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int tlTxtToDbf(string textPath, string dbfPath, int delimiter);

        /// <summary>Writes the text form of a DBF table; the delimiter's low byte is used. No link is opened.</summary>
        [DllImport(Library, CallingConvention = Convention, CharSet = CharSet.Ansi, ExactSpelling = true,
                   BestFitMapping = false, ThrowOnUnmappableChar = true)]
        public static extern int tlDbfToTxt(string dbfPath, string textPath, int delimiter);

        // ---- Extensions: exports this library adds beyond the terminal interface ----

        /// <summary>The library's version: (major &lt;&lt; 16) | (minor &lt;&lt; 8) | patch.</summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetVersion();

        /// <summary>
        /// The English name (<see cref="Layout.ErrorNameBytes"/> bytes) and sentence
        /// (<see cref="Layout.ErrorSentenceBytes"/> bytes) of a result code, ASCII and
        /// NUL-terminated, each cut to its size; 0 for a code the library returns, -100 for any other.
        /// </summary>
        [DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]
        public static extern int tlGetErrText(int code, [Out] byte[] name, int nameBytes, [Out] byte[] sentence, int sentenceBytes);
    }
}
