// One terminal, on a serial port or the USB interface, and every command it obeys. Each
// method is one library call: it opens a link, runs one command and closes the link again, on
// the calling thread; a failure throws TerminalException. Distinct threads driving distinct
// terminals: safe. Two threads on one terminal: unsafe.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.InteropServices;

namespace Termlink
{
    /// <summary>
    /// One terminal, on a serial port or the USB interface. Each method is one library call,
    /// which opens a link, runs one command and closes the link, and throws
    /// <see cref="TerminalException"/> when it fails. Distinct threads driving distinct
    /// terminals: safe; two threads on one terminal: unsafe.
    /// </summary>
    public sealed class Terminal
    {
        /// <summary>
        /// new Terminal() is the first USB terminal, new Terminal(3) the one on COM3, and
        /// new Terminal(Layout.UsbPort, selector) the USB terminal of that device selector
        /// (Terminals.List()). The selector is ignored on serial ports.
        /// </summary>
        public Terminal(int port = Layout.UsbPort, int selector = 0)
        {
            Port = port;
            Selector = selector;
        }

        /// <summary>The port: 255 for USB, n for COMn.</summary>
        public int Port { get; private set; }
        /// <summary>The device selector: 0 for the first USB terminal.</summary>
        public int Selector { get; private set; }

        /// <summary>"Terminal(port 255, selector 0)".</summary>
        public override string ToString()
        {
            return string.Format("Terminal(port {0}, selector {1})", Port, Selector);
        }

        // Runs one export with this terminal's port already bound, and throws on failure.
        // The selector is the one the link opens with (0 for the exports that take none).
        void Call(Func<int> call, Action<int> progress = null, int? selector = null)
        {
            int effective = selector ?? Selector;
            int code = Progress.Run(call, progress, Port, effective);
            Progress.NoteLink(Port, effective, code);
            ResultCodes.Check(code);
        }

        // ---- device control ----

        /// <summary>Starts the program loaded on the terminal (tlGoRunMul). Nothing is awaited.</summary>
        public void Run()
        {
            Call(() => NativeMethods.tlGoRunMul(Port, Selector));
        }

        /// <summary>The terminal's clock (tlGetDateTimeMul). FormatException when its bytes name no date.</summary>
        public DateTime GetClock()
        {
            var raw = new byte[6];
            Call(() => NativeMethods.tlGetDateTimeMul(Port, raw, Selector));
            DateTime? when = TerminalClock.Decode(raw);
            if (when == null) throw new FormatException("the terminal's clock bytes name no date: " + BitConverter.ToString(raw));
            return when.Value;
        }

        /// <summary>Sets the terminal's clock, to the second (tlSetDateTimeMul).</summary>
        public void SetClock(DateTime when)
        {
            byte[] raw = TerminalClock.Encode(when);
            Call(() => NativeMethods.tlSetDateTimeMul(Port, raw, Selector));
        }

        // ---- information items ----
        // The library reports no length: an item comes back without its trailing zero bytes,
        // which is the whole of a text item; pass size for a binary item of known length.
        // A write sends as many bytes as the terminal asks for, zeros after the data passed.

        /// <summary>Machine information item 0 to 255 (tlGetMachInfoMul), without its trailing zero bytes unless size (0 to 255) is given.</summary>
        public byte[] GetMachineInfo(int item, int size = -1)
        {
            return GetItem(NativeMethods.tlGetMachInfoMul, item, size);
        }

        /// <summary>Writes machine information item 0 to 255 (tlSetMachInfoMul); the terminal takes as many bytes as the item holds, zeros after data.</summary>
        public void SetMachineInfo(int item, byte[] data)
        {
            SetItem(NativeMethods.tlSetMachInfoMul, item, data);
        }

        /// <summary>System information item 0 to 255 (tlGetMachSysInfoMul), as <see cref="GetMachineInfo"/>.</summary>
        public byte[] GetSystemInfo(int item, int size = -1)
        {
            return GetItem(NativeMethods.tlGetMachSysInfoMul, item, size);
        }

        /// <summary>Writes system information item 0 to 255 (tlSetMachSysInfoMul), as <see cref="SetMachineInfo"/>.</summary>
        public void SetSystemInfo(int item, byte[] data)
        {
            SetItem(NativeMethods.tlSetMachSysInfoMul, item, data);
        }

        delegate int ItemCall(int port, int item, byte[] buffer, int selector);

        byte[] GetItem(ItemCall export, int item, int size)
        {
            Arguments.InRange(item, 0, 255, "item");
            if (size != -1) Arguments.InRange(size, 0, 255, "size");
            var buffer = new byte[Layout.ItemBufferSize];
            Call(() => export(Port, item, buffer, Selector));
            int length = size;
            if (length == -1)
            {
                length = buffer.Length;
                while (length > 0 && buffer[length - 1] == 0) length--;
            }
            var result = new byte[length];
            Array.Copy(buffer, result, length);
            return result;
        }

        void SetItem(ItemCall export, int item, byte[] data)
        {
            Arguments.InRange(item, 0, 255, "item");
            if (data == null) throw new ArgumentNullException("data");
            if (data.Length > 255) throw new ArgumentException("an item holds at most 255 bytes", "data");
            // The terminal takes as many bytes as the item holds, whatever the caller passed: a
            // buffer of the largest item keeps the library inside memory that is ours.
            var buffer = new byte[Layout.ItemBufferSize];
            Array.Copy(data, buffer, data.Length);
            Call(() => export(Port, item, buffer, Selector));
        }

        // ---- files ----

        /// <summary>Copies a PC file to the terminal (tlDownloadFileMul); name defaults to the PC file's own name. The terminal stores names lower-cased.</summary>
        public void PutFile(string pcPath, string name = null, Action<int> progress = null)
        {
            Arguments.PcPath(pcPath, "pcPath");
            byte[] terminalName = Gbk.Terminated(name ?? Path.GetFileName(pcPath), "name");
            Call(() => NativeMethods.tlDownloadFileMul(Port, pcPath, terminalName, Selector), progress);
        }

        /// <summary>Copies a terminal file to the PC (tlUploadFileMul). A failed copy leaves the part received in the PC file.</summary>
        public void GetFile(string name, string pcPath, Action<int> progress = null)
        {
            byte[] terminalName = Gbk.Terminated(name, "name");
            Arguments.PcPath(pcPath, "pcPath");
            Call(() => NativeMethods.tlUploadFileMul(Port, terminalName, pcPath, Selector), progress);
        }

        delegate int ListCall(int port, IntPtr records, out int count, int selector);

        /// <summary>The terminal's files (tlGetNormalFileListMul).</summary>
        public List<TerminalFile> ListFiles(Action<int> progress = null)
        {
            return List(NativeMethods.tlGetNormalFileListMul, progress);
        }

        /// <summary>The files in the recycle bin; their numbers are what RestoreFile and RemoveFromBin take.</summary>
        public List<TerminalFile> ListDeletedFiles(Action<int> progress = null)
        {
            return List(NativeMethods.tlGetDelFileListMul, progress);
        }

        List<TerminalFile> List(ListCall export, Action<int> progress)
        {
            // No capacity goes to the library: room for the most a 16-bit count can announce.
            IntPtr records = Marshal.AllocHGlobal(Layout.MaxFileRecords * Layout.FileInfoRecordSize);
            try
            {
                int count = 0;
                Call(() => export(Port, records, out count, Selector), progress);
                int listed = Math.Min(Math.Max(count, 0), Layout.MaxFileRecords);
                var files = new List<TerminalFile>(listed);
                for (int i = 0; i < listed; i++)
                {
                    var record = (FileInfoRecord)Marshal.PtrToStructure(
                        new IntPtr(records.ToInt64() + (long)i * Layout.FileInfoRecordSize), typeof(FileInfoRecord));
                    files.Add(TerminalFile.From(record));
                }
                return files;
            }
            finally
            {
                Marshal.FreeHGlobal(records);
            }
        }

        /// <summary>One file (tlGetFileInfoMul); TerminalException InvalidParameter when there is none.</summary>
        public TerminalFile GetFileInfo(string name)
        {
            byte[] terminalName = Gbk.Terminated(name, "name");
            var record = new FileInfoRecord();
            Call(() => NativeMethods.tlGetFileInfoMul(Port, terminalName, out record, Selector));
            return TerminalFile.From(record);
        }

        /// <summary>Moves a file into the recycle bin (tlDeleteFileMul).</summary>
        public void DeleteFile(string name)
        {
            byte[] terminalName = Gbk.Terminated(name, "name");
            Call(() => NativeMethods.tlDeleteFileMul(Port, terminalName, Selector));
        }

        /// <summary>Deletes a file completely, past the recycle bin (tlCompleteDelFileMul).</summary>
        public void PurgeFile(string name)
        {
            byte[] terminalName = Gbk.Terminated(name, "name");
            Call(() => NativeMethods.tlCompleteDelFileMul(Port, terminalName, Selector));
        }

        /// <summary>Brings a deleted file back by its number (tlRestoreFileMul).</summary>
        public void RestoreFile(int number)
        {
            Arguments.InRange(number, 0, 65535, "number");
            Call(() => NativeMethods.tlRestoreFileMul(Port, number, Selector));
        }

        /// <summary>Removes a deleted file from the recycle bin for good (tlDelRecyleFileMul).</summary>
        public void RemoveFromBin(int number)
        {
            Arguments.InRange(number, 0, 65535, "number");
            Call(() => NativeMethods.tlDelRecyleFileMul(Port, number, Selector));
        }

        // ---- memory and data records ----

        /// <summary>Up to length bytes of memory area 0 to 255 from address (tlUploadMemoryMul): the bytes the terminal granted, never more than asked.</summary>
        public byte[] ReadMemory(int area, uint address, int length, Action<int> progress = null)
        {
            Arguments.InRange(area, 0, 255, "area");
            Arguments.InRange(length, 0, int.MaxValue, "length");
            var buffer = new byte[length];
            int granted = length;
            Call(() => NativeMethods.tlUploadMemoryMul(Port, area, address, ref granted, buffer, Selector), progress);
            Array.Resize(ref buffer, Math.Min(Math.Max(granted, 0), length));
            return buffer;
        }

        /// <summary>Writes data into memory area 0 to 255 (tlDownloadMemoryMul); the terminal places it at address rounded down to its block size.</summary>
        public void WriteMemory(int area, uint address, byte[] data, Action<int> progress = null)
        {
            Arguments.InRange(area, 0, 255, "area");
            if (data == null) throw new ArgumentNullException("data");
            Call(() => NativeMethods.tlDownloadMemoryMul(Port, area, address, data.Length, data, Selector), progress);
        }

        /// <summary>Data records first to last (0 to 65535) into a PC file, one after the other (tlUploadData). The record exports have no selector: only the first USB terminal, or a serial one, is reached; another terminal throws InvalidOperationException.</summary>
        public void GetRecords(int first, int last, string pcPath, Action<int> progress = null)
        {
            CheckRecordRange(first, last, pcPath);
            Call(() => NativeMethods.tlUploadData(Port, first, last, pcPath), progress, 0);
        }

        /// <summary>Data records first to last from a PC file of whole records (tlDownloadData).</summary>
        public void PutRecords(int first, int last, string pcPath, Action<int> progress = null)
        {
            CheckRecordRange(first, last, pcPath);
            Call(() => NativeMethods.tlDownloadData(Port, first, last, pcPath), progress, 0);
        }

        void CheckRecordRange(int first, int last, string pcPath)
        {
            Arguments.InRange(first, 0, 65535, "first");
            Arguments.InRange(last, 0, 65535, "last");
            Arguments.PcPath(pcPath, "pcPath");
            if (Port != Layout.UsbPort || Selector == 0) return;
            List<AttachedTerminal> attached = Terminals.List();
            if (attached.Count == 0 || attached[0].Selector != Selector)
                throw new InvalidOperationException(string.Format(
                    "data records reach only the first USB terminal; selector {0} names another one", Selector));
        }
    }
}
