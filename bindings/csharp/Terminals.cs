// Finding terminals: the port that answers, the attached USB terminals, device selectors.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Text;

namespace Termlink
{
    /// <summary>One attached USB terminal: its port (always 255), device selector and device path.</summary>
    public sealed class AttachedTerminal
    {
        /// <summary>The port: always 255, the USB port number.</summary>
        public int Port { get; private set; }
        /// <summary>The device selector that picks this terminal.</summary>
        public int Selector { get; private set; }
        /// <summary>The device path.</summary>
        public string Path { get; private set; }

        internal static AttachedTerminal From(TerminalListEntry entry)
        {
            int length = Array.IndexOf(entry.Path, (byte)0);
            // A device path is a PC path: the system's code page, as the library got it.
            string path = Encoding.Default.GetString(entry.Path, 0, length < 0 ? entry.Path.Length : length);
            return new AttachedTerminal { Port = entry.Port, Selector = entry.Selector, Path = path };
        }

        /// <summary>The terminal as a <see cref="Terminal"/>.</summary>
        public Terminal Open()
        {
            return new Terminal(Port, Selector);
        }
    }

    /// <summary>Finding terminals: the port that answers, the attached USB terminals, device selectors.</summary>
    public static class Terminals
    {
        /// <summary>The device selector of a USB device path (never 0).</summary>
        public static int HashDeviceName(string path)
        {
            Arguments.PcPath(path, "path");
            return NativeMethods.tlHashDeviceName(path);
        }

        /// <summary>The port of the first terminal that answers: 255 (USB) first, then COM1 to COM4.</summary>
        /// <exception cref="TerminalException">NoDevice when none answers.</exception>
        public static int CheckPort()
        {
            int port = NativeMethods.tlCheckPort();
            if (port < 0) throw new TerminalException(port);
            // The USB probe opened the first terminal's link (selector 0) on this thread.
            Progress.NoteLink(port, 0, (int)ResultCode.Ok);
            return port;
        }

        /// <summary>The attached USB terminals, in the order of their indexes.</summary>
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
