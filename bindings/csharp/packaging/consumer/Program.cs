// A program written against the Termlink.Net package: sends a file to the first USB
// terminal, lists the terminal's files, and shows what a failure throws.
using System;
using System.IO;
using Termlink;

static class Program
{
    static int Main()
    {
        File.WriteAllText("hello.txt", "hello");
        var terminal = new Terminal();  // the first USB terminal
        terminal.PutFile("hello.txt");
        foreach (TerminalFile file in terminal.ListFiles())
            Console.WriteLine("{0} {1} {2}", file.Number, file.Size, file.Name);
        try
        {
            new Terminal(7).GetClock();
        }
        catch (IOException error)  // TerminalException
        {
            Console.WriteLine(error.Message);
        }
        return 0;
    }
}
