// DBF tables and their delimited text form, converted on the PC (no terminal involved).
using System;

namespace Termlink
{
    /// <summary>DBF tables and their delimited text form, converted on the PC: no terminal is involved.</summary>
    public static class Tables
    {
        /// <summary>Builds a DBF table from its text form (tlTxtToDbf).</summary>
        /// <param name="textPath">The text form: field lines ("NAME:C 10 0"), an empty line, one line per record.</param>
        /// <param name="dbfPath">The DBF file to create (an existing one is emptied).</param>
        /// <param name="delimiter">The character between two values: one ASCII character (the library compares one byte).</param>
        /// <exception cref="TerminalException">FileOpenError, or FileFormatError for a text that is not a table's text form.</exception>
        public static void TxtToDbf(string textPath, string dbfPath, char delimiter = ',')
        {
            TxtToDbf(textPath, dbfPath, DelimiterByte(delimiter));
        }

        /// <summary>Builds a DBF table from its text form, with a delimiter byte of any value (tlTxtToDbf).</summary>
        public static void TxtToDbf(string textPath, string dbfPath, byte delimiter)
        {
            Arguments.PcPath(textPath, "textPath");
            Arguments.PcPath(dbfPath, "dbfPath");
            ResultCodes.Check(NativeMethods.tlTxtToDbf(textPath, dbfPath, delimiter));
        }

        /// <summary>Writes the text form of a DBF table (tlDbfToTxt).</summary>
        /// <param name="dbfPath">The DBF table.</param>
        /// <param name="textPath">The text file to write (an existing one is emptied).</param>
        /// <param name="delimiter">The character between two values: one ASCII character.</param>
        /// <exception cref="TerminalException">FileOpenError.</exception>
        public static void DbfToTxt(string dbfPath, string textPath, char delimiter = ',')
        {
            DbfToTxt(dbfPath, textPath, DelimiterByte(delimiter));
        }

        /// <summary>Writes the text form of a DBF table, with a delimiter byte of any value (tlDbfToTxt).</summary>
        public static void DbfToTxt(string dbfPath, string textPath, byte delimiter)
        {
            Arguments.PcPath(dbfPath, "dbfPath");
            Arguments.PcPath(textPath, "textPath");
            ResultCodes.Check(NativeMethods.tlDbfToTxt(dbfPath, textPath, delimiter));
        }

        // A char is one byte for the library only when it is ASCII: other characters have no one
        // byte that stands for them in every code page.
        static byte DelimiterByte(char delimiter)
        {
            if (delimiter > 0x7F)
                throw new ArgumentOutOfRangeException("delimiter", delimiter,
                    "a delimiter is one ASCII character; pass a byte for any other value");
            return (byte)delimiter;
        }
    }
}
