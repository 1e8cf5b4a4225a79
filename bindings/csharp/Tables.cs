// DBF tables and their delimited text form, converted on the PC (no terminal involved).
namespace Termlink
{
    public static class Tables
    {
        // Builds a DBF table from its text form (tlTxtToDbf). The delimiter is one byte.
        public static void TxtToDbf(string textPath, string dbfPath, byte delimiter = (byte)',')
        {
            Arguments.PcPath(textPath, "textPath");
            Arguments.PcPath(dbfPath, "dbfPath");
            ResultCodes.Check(NativeMethods.tlTxtToDbf(textPath, dbfPath, delimiter));
        }

        // Writes the text form of a DBF table (tlDbfToTxt).
        public static void DbfToTxt(string dbfPath, string textPath, byte delimiter = (byte)',')
        {
            Arguments.PcPath(dbfPath, "dbfPath");
            Arguments.PcPath(textPath, "textPath");
            ResultCodes.Check(NativeMethods.tlDbfToTxt(dbfPath, textPath, delimiter));
        }
    }
}
