// Finding terminals: the port that answers, the attached USB terminals, device selectors.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Text;

namespace Termlink
{
    // One attached USB terminal: its port (always 255), device selector and device path.
    public sealed class AttachedTerminal
    {
        public int Port { get; private set; }
        public int Selector { get; private set; }
        public string Path { get; private set; }

        internal static AttachedTerminal From(TerminalListEntry entry)
        {
            int length = Array.IndexOf(entry.Path, (byte)0);
            // A device path is a PC path: the system's code page, as the library got it.
            string path = Encoding.Default.GetString(entry.Path, 0, length < 0 ? entry.Path.Length : length);
            return new AttachedTerminal { Port = entry.Port, Selector = entry.Selector, Path = path };
        }

        public Terminal Open()
        {
            return new Terminal(Port, Selector);
        }
    }

    public static class Terminals
    {
        // The device selector of a USB device path (never 0).
        public static int HashDeviceName(string path)
        {
            Arguments.PcPath(path, "path");
            return NativeMethods.tlHashDeviceName(path);
        }

        // The port of the first terminal that answers: 255 (USB) first, then COM1 to COM4.
        // TerminalException NoDevice when none answers.
        public static int CheckPort()
        {
            int port = NativeMethods.tlCheckPort();
            if (port < 0) throw new TerminalException(port);
            // The USB probe opened the first terminal's link (selector 0) on this thread.
            Progress.NoteLink(port, 0, (int)ResultCode.Ok);
            return port;
        }

        // The attached USB terminals, in the order of their indexes.
        public static List<AttachedTerminal> List()
        {
            IntPtr entries = Marshal.AllocHGlobal(Layout.MaxTerminals * Layout.TerminalListEntrySize);
            try
            {
                int count;
                NativeMethods.tlGetMachListMul(entries, out count);
                int listed = Math.Min(Math.Max(count, 0), Layout.MaxTerminals);
                var result = new List<AttachedTerminal>(listed);
                for (int i = 0; i < listed; i++)
                {
                    var entry = (TerminalListEntry)Marshal.PtrToStructure(
                        new IntPtr(entries.ToInt64() + (long)i * Layout.TerminalListEntrySize), typeof(TerminalListEntry));
                    result.Add(AttachedTerminal.From(entry));
                }
                return result;
            }
            finally
            {
                Marshal.FreeHGlobal(entries);
            }
        }
    }
}
