// The C# binding against the terminal simulator, as bindings/testing/with_termsim.sh starts
// it: a terminal on COM1 and two USB terminals. Each test is one row of the table in Main;
// the run ends with "N passed, N failed".
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Runtime.InteropServices;
using System.Text.RegularExpressions;
using System.Threading;
using Termlink;

static class TermlinkTests
{
    // termsim's fixed clock, the date of every file it stores.
    static readonly DateTime SimulatorClock = new DateTime(2024, 6, 1, 8, 0, 0);

    static string UsbStore(int index) { return Path.Combine(Env("TERMSIM_USB_STORE"), string.Format("term-{0:00}", index)); }

    static int Main()
    {
        var tests = new List<KeyValuePair<string, Action>>
        {
            Test("records are laid out as the header's", RecordLayouts),
            Test("device selectors", DeviceSelectors),
            Test("messages are decoded from GBK", Messages),
            Test("a port that names nothing throws NoDevice", NoDevice),
            Test("the attached USB terminals", AttachedTerminals),
            Test("a GBK name on the second USB terminal", GbkNameOnSecondTerminal),
            Test("refusals of the terminal", Refusals),
            Test("progress percentages, one-argument and two-argument forms", ProgressPercentages),
            Test("an exception of the progress callback comes after the transfer", ProgressException),
            Test("the clock", Clock),
            Test("information items", Items),
            Test("memory", Memory),
            Test("data records", Records),
            Test("the recycle bin", RecycleBin),
            Test("a file over the serial port", SerialFile),
            Test("tables", TablesRoundTrip),
            Test("arguments refused before any call", RefusedArguments),
        };
        int passed = 0, failed = 0;
        foreach (var test in tests)
        {
            try
            {
                test.Value();
                Console.WriteLine("ok: " + test.Key);
                passed++;
            }
            catch (Exception error)
            {
                Console.WriteLine("FAIL: " + test.Key + ": " + error);
                failed++;
            }
        }
        Console.WriteLine("{0} passed, {1} failed", passed, failed);
        return failed == 0 ? 0 : 1;
    }

    static KeyValuePair<string, Action> Test(string name, Action body) { return new KeyValuePair<string, Action>(name, body); }

    // ---- tests ----

    static void RecordLayouts()
    {
        Equal(52, Marshal.SizeOf(typeof(FileInfoRecord)), "FileInfoRecord size");
        Equal(264, Marshal.SizeOf(typeof(TerminalListEntry)), "TerminalListEntry size");
        var offsets = new[]
        {
            Tuple.Create(typeof(FileInfoRecord), "Size", 0), Tuple.Create(typeof(FileInfoRecord), "Number", 4),
            Tuple.Create(typeof(FileInfoRecord), "Name", 8), Tuple.Create(typeof(FileInfoRecord), "Aux", 40),
            Tuple.Create(typeof(FileInfoRecord), "DateTime", 46), Tuple.Create(typeof(TerminalListEntry), "Port", 0),
            Tuple.Create(typeof(TerminalListEntry), "Selector", 4), Tuple.Create(typeof(TerminalListEntry), "Path", 8),
        };
        foreach (var row in offsets)
            Equal(row.Item3, Marshal.OffsetOf(row.Item1, row.Item2).ToInt32(), row.Item1.Name + "." + row.Item2);
    }

    static void DeviceSelectors()
    {
        var rows = new[] { Tuple.Create("abc", 56), Tuple.Create("ABC", 56), Tuple.Create("x", 1), Tuple.Create("", 1), Tuple.Create("a--", -9) };
        foreach (var row in rows) Equal(row.Item2, Terminals.HashDeviceName(row.Item1), "selector of '" + row.Item1 + "'");
    }

    static void Messages()
    {
        var rows = new[]
        {
            Tuple.Create(0, "Ok", "操作成功"), Tuple.Create(-107, "NoDevice", "设备不存在"),
            Tuple.Create(-104, "FileOpenError", "文件打开错误"), Tuple.Create(5, "Unknown", "未知错误,代码:5"),
            Tuple.Create(int.MinValue, "Unknown", "未知错误,代码:-2147483648"),
            Tuple.Create(-120, "LegacyUnavailable", "未知错误,代码:-120"),
        };
        foreach (var row in rows)
        {
            Equal(row.Item3, ResultCodes.Message(row.Item1), "message of " + row.Item1);
            Equal(row.Item2, ResultCodes.Name(row.Item1), "name of " + row.Item1);
        }
        Equal("Result code 5 is not one the library returns.", ResultCodes.Sentence(5), "sentence of 5");
        // The assembly's version is the library's it was written for.
        Version version = typeof(Terminal).Assembly.GetName().Version;
        Equal((version.Major << 16) | (version.Minor << 8) | version.Build, NativeMethods.tlGetVersion(), "the library's version");
    }

    static void NoDevice()
    {
        var error = Throws<TerminalException>(() => new Terminal(7).GetClock());
        Equal(-107, error.Code, "code");
        Equal(ResultCode.NoDevice, error.Result, "result");
        Equal("NoDevice", error.CodeName, "name");
        Equal("设备不存在", error.Text, "text");
        Equal(false, error.PcSide, "PC side");
        Equal("No terminal: the port cannot be opened, or no USB terminal matches.", error.Sentence, "sentence");
        Equal("NoDevice: No terminal: the port cannot be opened, or no USB terminal matches. (-107)", error.Message, "message");
        Equal(true, error is IOException, "an IOException");
    }

    static void AttachedTerminals()
    {
        var attached = Terminals.List();
        var root = Env("TERMLINK_USB_DIR");
        Equal(2, attached.Count, "count");
        for (int i = 0; i < 2; i++)
        {
            Equal(Path.Combine(root, string.Format("term-{0:00}", i)), attached[i].Path, "path " + i);
            Equal(255, attached[i].Port, "port " + i);
            Equal(Terminals.HashDeviceName(attached[i].Path), attached[i].Selector, "selector " + i);
        }
        Equal(255, Terminals.CheckPort(), "the port that answers first");
    }

    static void GbkNameOnSecondTerminal()
    {
        var content = Enumerable.Range(0, 3000).Select(i => (byte)(i * 7)).ToArray();
        File.WriteAllBytes("local.bin", content);
        var terminal = Terminals.List()[1].Open();
        terminal.PutFile("local.bin", "数据.txt");
        // The name field on the wire: the GBK bytes of the name, then zeros.
        WaitForLog("TERMSIM_USB_LOG", @"^term-01 1 header PC->T ca fd be dd 2e 74 78 74 00 00");
        // The store names the file by its GBK bytes, which mono cannot open as a path: count it.
        Equal(1, Directory.GetFiles(UsbStore(1)).Length, "files of the second terminal");
        Equal(0, Directory.GetFiles(UsbStore(0)).Length, "files of the first terminal");

        var listed = terminal.ListFiles();
        Equal(1, listed.Count, "listed");
        Equal("数据.txt", listed[0].Name, "name");
        Equal(new byte[] { 0xca, 0xfd, 0xbe, 0xdd, 0x2e, 0x74, 0x78, 0x74 }, listed[0].RawName, "raw name");
        Equal(3000L, listed[0].Size, "size");
        Equal(1, listed[0].Number, "number");
        Equal((DateTime?)SimulatorClock, listed[0].Modified, "modified");
        Equal("1 3000 2024-06-01 08:00:00 数据.txt", terminal.GetFileInfo("数据.txt").ToString(), "file information");

        terminal.GetFile("数据.txt", "back.bin");
        Equal(content, File.ReadAllBytes("back.bin"), "fetched content");
        terminal.PurgeFile("数据.txt");
    }

    static void Refusals()
    {
        var terminal = new Terminal();
        Equal(-100, Throws<TerminalException>(() => terminal.GetFileInfo("missing.txt")).Code, "information on a missing file");
        Equal(-100, Throws<TerminalException>(() => terminal.RestoreFile(99)).Code, "restore of a number not in the bin");
        Equal(-103, Throws<TerminalException>(() => terminal.RemoveFromBin(99)).Code, "removal of a number not in the bin");
        var missing = Throws<TerminalException>(() => terminal.PutFile("no-such-file.txt"));
        Equal(-104, missing.Code, "a missing PC file");
        Equal(true, missing.PcSide, "a missing PC file lies on the PC side");
    }

    static void ProgressPercentages()
    {
        File.WriteAllBytes("three.bin", new byte[3000]); // blocks of 1024, 1024 and 952 bytes
        var expected = new[] { 0, 34, 68, 100 };
        foreach (var entry in Terminals.List())
        {
            var seen = new List<int>();
            entry.Open().PutFile("three.bin", progress: seen.Add);
            Equal(expected, seen.ToArray(), "percentages on " + entry.Path);
        }
        // No callback stays behind for the next call.
        var after = new List<int>();
        var first = new Terminal();
        first.PutFile("three.bin", progress: after.Add);
        first.PutFile("three.bin");
        first.ListFiles();
        Equal(expected, after.ToArray(), "a call without progress reports nothing");
        first.PurgeFile("three.bin");
        Terminals.List()[1].Open().PurgeFile("three.bin");
    }

    static void ProgressException()
    {
        File.WriteAllBytes("three.bin", new byte[3000]);
        Throws<InvalidDataException>(() => new Terminal().PutFile("three.bin", progress: percent =>
        {
            if (percent == 34) throw new InvalidDataException("stop");
        }));
        // The transfer could not be stopped half-way: it ran to its end.
        Equal(3000L, new FileInfo(Path.Combine(UsbStore(0), "three.bin")).Length, "stored size");
        new Terminal().PurgeFile("three.bin");
    }

    static void Clock()
    {
        var terminal = new Terminal();
        terminal.SetClock(new DateTime(2031, 12, 24, 23, 59, 58));
        WaitForLog("TERMSIM_USB_LOG", @"^term-00 7 clock PC->T 1f 0c 18 17 3b 3a$");
        Equal(new DateTime(2031, 12, 24, 23, 59, 58), terminal.GetClock(), "clock read back");
        terminal.SetClock(SimulatorClock);
    }

    static void Items()
    {
        var terminal = new Terminal();
        Equal(Gbk.Encoding.GetBytes("TERMSIM V1.00"), terminal.GetSystemInfo(4), "system item 4");
        Equal(BitConverter.GetBytes(16777216), terminal.GetSystemInfo(1), "system item 1, the disk size");
        terminal.SetMachineInfo(1, new byte[] { 0x31, 0x32, 0x33, 0x34 });
        // Machine item 1 is 8 bytes: the terminal takes 8 bytes whatever the caller passes.
        WaitForLog("TERMSIM_USB_LOG", @"^term-00 H data PC->T 31 32 33 34 00 00 00 00$");
        Equal(new byte[] { 0x31, 0x32, 0x33, 0x34, 0, 0, 0, 0 }, terminal.GetMachineInfo(1, 8), "machine item 1 with its size");
    }

    static void Memory()
    {
        var terminal = new Terminal();
        var data = Enumerable.Range(0, 3000).Select(i => (byte)(i * 13)).ToArray();
        terminal.WriteMemory(3, 0x1000, data);
        Equal(data, terminal.ReadMemory(3, 0x1000, 3000), "memory read back");
        Equal(0, terminal.ReadMemory(3, 0, 0).Length, "a read of nothing");
    }

    static void Records()
    {
        var records = Enumerable.Range(0, 3 * 64).Select(i => (byte)i).ToArray();
        File.WriteAllBytes("out.bin", records);
        var terminal = new Terminal();
        var seen = new List<int>();
        terminal.PutRecords(5, 7, "out.bin", seen.Add);
        Equal(new[] { 0, 33, 66, 100 }, seen.ToArray(), "percentages");
        terminal.GetRecords(5, 7, "in.bin");
        Equal(records, File.ReadAllBytes("in.bin"), "records read back");
        var second = Terminals.List()[1].Open();
        Throws<InvalidOperationException>(() => second.GetRecords(0, 0, "none.bin"));
        Equal(false, File.Exists("none.bin"), "no file for a terminal records cannot reach");
    }

    static void RecycleBin()
    {
        File.WriteAllText("a.txt", "a");
        var terminal = new Terminal();
        terminal.PutFile("a.txt");
        terminal.DeleteFile("a.txt");
        var deleted = terminal.ListDeletedFiles();
        Equal(1, deleted.Count, "deleted files");
        Equal("a.txt", deleted[0].Name, "deleted name");
        Equal(0, terminal.ListFiles().Count, "files after the delete");
        terminal.RestoreFile(deleted[0].Number);
        Equal("a.txt", terminal.ListFiles().Single().Name, "restored");
        terminal.DeleteFile("a.txt");
        terminal.RemoveFromBin(deleted[0].Number);
        Equal(0, terminal.ListDeletedFiles().Count, "bin after the removal");
        Equal(0, Directory.GetFiles(UsbStore(0), "*", SearchOption.AllDirectories).Length, "files left in the store");
    }

    static void SerialFile()
    {
        File.WriteAllText("meter.txt", new string('7', 3000));
        var terminal = new Terminal(1);
        terminal.PutFile("meter.txt");
        WaitForLog("TERMSIM_SERIAL_LOG", @"^COM1 1 header PC->T 6d 65 74 65 72 2e 74 78 74 00");
        terminal.GetFile("meter.txt", "back.txt");
        Equal(File.ReadAllBytes("meter.txt"), File.ReadAllBytes("back.txt"), "fetched over COM1");
        Equal(File.ReadAllBytes("meter.txt"), File.ReadAllBytes(Path.Combine(Env("TERMSIM_SERIAL_STORE"), "meter.txt")), "stored");
    }

    static void TablesRoundTrip()
    {
        var text = Gbk.Encoding.GetBytes("NAME:C 10 0\r\nQTY:N 5 2\r\n\r\n张三;1.50\r\nmeter 7;12.25\r\n");
        File.WriteAllBytes("in.txt", text);
        Tables.TxtToDbf("in.txt", "table.dbf", ';');
        Tables.DbfToTxt("table.dbf", "out.txt", ';');
        Equal(text, File.ReadAllBytes("out.txt"), "text read back");
        // A byte of any value, and no char beyond ASCII (no one byte stands for it in every code page).
        Tables.DbfToTxt("table.dbf", "tabs.txt", (byte)0xA1);
        Equal(true, File.ReadAllBytes("tabs.txt").Contains((byte)0xA1), "a delimiter byte above 0x7F");
        Throws<ArgumentOutOfRangeException>(() => Tables.DbfToTxt("table.dbf", "x.txt", '\u00e9'));
        File.WriteAllText("bad.txt", "NAME C 10\r\n\r\n");
        Equal(-101, Throws<TerminalException>(() => Tables.TxtToDbf("bad.txt", "bad.dbf")).Code, "a field line without a colon");
        Equal(false, File.Exists("bad.dbf"), "no table from a bad field list");
    }

    static void RefusedArguments()
    {
        string log = File.ReadAllText(Env("TERMSIM_USB_LOG"));
        var terminal = new Terminal();
        Throws<ArgumentOutOfRangeException>(() => terminal.GetMachineInfo(256));
        Throws<ArgumentOutOfRangeException>(() => terminal.RestoreFile(65536));
        Throws<ArgumentException>(() => terminal.SetMachineInfo(1, new byte[256]));
        Throws<ArgumentException>(() => terminal.DeleteFile("a\0b"));
        Throws<ArgumentException>(() => terminal.DeleteFile("\u0800")); // a character GBK lacks
        Throws<ArgumentOutOfRangeException>(() => terminal.SetClock(new DateTime(1999, 12, 31)));
        Thread.Sleep(200);
        Equal(log, File.ReadAllText(Env("TERMSIM_USB_LOG")), "nothing reached the terminal");
    }

    // ---- helpers ----

    static string Env(string name)
    {
        string value = Environment.GetEnvironmentVariable(name);
        if (string.IsNullOrEmpty(value)) throw new InvalidOperationException(name + " is not set: run through with_termsim.sh");
        return value;
    }

    // termsim logs each step as it happens; the PC's call may return before the line is written.
    static void WaitForLog(string logVariable, string pattern)
    {
        var deadline = DateTime.UtcNow.AddSeconds(5);
        var regex = new Regex(pattern, RegexOptions.Multiline);
        string log;
        while (!regex.IsMatch(log = File.ReadAllText(Env(logVariable))))
        {
            if (DateTime.UtcNow > deadline) throw new Exception("no log line matches " + pattern + "\n" + log);
            Thread.Sleep(50);
        }
    }

    static void Equal<T>(T expected, T actual, string what)
    {
        if (!EqualityComparer<T>.Default.Equals(expected, actual))
            throw new Exception(string.Format("{0}: expected {1}, got {2}", what, expected, actual));
    }

    static void Equal(byte[] expected, byte[] actual, string what)
    {
        if (!expected.SequenceEqual(actual))
            throw new Exception(string.Format("{0}: expected {1}, got {2}", what, BitConverter.ToString(expected), BitConverter.ToString(actual)));
    }

    static void Equal(int[] expected, int[] actual, string what)
    {
        if (!expected.SequenceEqual(actual))
            throw new Exception(string.Format("{0}: expected {1}, got {2}", what, string.Join(",", expected), string.Join(",", actual)));
    }

    static T Throws<T>(Action call) where T : Exception
    {
        try
        {
            call();
        }
        catch (T error)
        {
            return error;
        }
        throw new Exception("expected " + typeof(T).Name + ", nothing was thrown");
    }
}
