using System;
using Termlink;

class Example
{
    static void Main()
    {
        var terminal = new Terminal();  // the first USB terminal; new Terminal(3) is the one on COM3
        terminal.PutFile("readings.dbf", progress: percent => Console.WriteLine(percent + "%"));
        foreach (var file in terminal.ListFiles())
            Console.WriteLine("{0} {1} {2:yyyy-MM-dd HH:mm:ss} {3}", file.Number, file.Size, file.Modified, file.Name);
        try { terminal.GetFileInfo("missing.txt"); }
        catch (TerminalException error) { Console.WriteLine("{0} {1} {2}", error.Code, error.CodeName, error.Text); }
    }
}
