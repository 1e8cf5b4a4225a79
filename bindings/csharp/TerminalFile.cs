// One terminal file, as the wrapper hands it out.
using System;

namespace Termlink
{
    public sealed class TerminalFile
    {
        public string Name { get; private set; }        // decoded from GBK
        public byte[] RawName { get; private set; }     // the name's bytes, as the terminal listed them
        public long Size { get; private set; }
        public int Number { get; private set; }          // what RestoreFile and RemoveFromBin take
        public DateTime? Modified { get; private set; } // null when the terminal's bytes name no date
        public byte[] RawDateTime { get; private set; }
        public byte[] Aux { get; private set; }

        internal static TerminalFile From(FileInfoRecord record)
        {
            int length = Array.IndexOf(record.Name, (byte)0);
            var rawName = new byte[length < 0 ? record.Name.Length : length];
            Array.Copy(record.Name, rawName, rawName.Length);
            return new TerminalFile
            {
                Name = Gbk.Decode(record.Name),
                RawName = rawName,
                Size = record.Size,
                Number = (int)record.Number,
                Modified = TerminalClock.Decode(record.DateTime),
                RawDateTime = (byte[])record.DateTime.Clone(),
                Aux = (byte[])record.Aux.Clone(),
            };
        }

        public override string ToString()
        {
            return string.Format("{0} {1} {2:yyyy-MM-dd HH:mm:ss} {3}", Number, Size, Modified, Name);
        }
    }

    // The terminal's six clock bytes: year - 2000, month, day, hour, minute, second.
    public static class TerminalClock
    {
        public const int FirstYear = 2000;
        public const int LastYear = 2000 + 255;

        public static DateTime? Decode(byte[] raw)
        {
            try
            {
                return new DateTime(FirstYear + raw[0], raw[1], raw[2], raw[3], raw[4], raw[5]);
            }
            catch (ArgumentOutOfRangeException)
            {
                return null;
            }
        }

        public static byte[] Encode(DateTime when)
        {
            if (when.Year < FirstYear || when.Year > LastYear)
                throw new ArgumentOutOfRangeException("when", when,
                    string.Format("the terminal's clock holds the years {0} to {1}", FirstYear, LastYear));
            return new[] { (byte)(when.Year - FirstYear), (byte)when.Month, (byte)when.Day,
                           (byte)when.Hour, (byte)when.Minute, (byte)when.Second };
        }
    }
}
