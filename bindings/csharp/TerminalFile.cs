// One terminal file, as the wrapper hands it out.
using System;

namespace Termlink
{
    /// <summary>One file of the terminal, as the wrapper hands it out.</summary>
    public sealed class TerminalFile
    {
        /// <summary>The name, decoded from GBK.</summary>
        public string Name { get; private set; }
        /// <summary>The name's bytes, as the terminal listed them.</summary>
        public byte[] RawName { get; private set; }
        /// <summary>The size in bytes.</summary>
        public long Size { get; private set; }
        /// <summary>The terminal's file number: what RestoreFile and RemoveFromBin take.</summary>
        public int Number { get; private set; }
        /// <summary>The file's date and time; null when the terminal's bytes name no date.</summary>
        public DateTime? Modified { get; private set; }
        /// <summary>The six date bytes as the terminal sent them.</summary>
        public byte[] RawDateTime { get; private set; }
        /// <summary>Further file data, as the terminal sent it.</summary>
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

        /// <summary>"number size yyyy-MM-dd HH:mm:ss name".</summary>
        public override string ToString()
        {
            return string.Format("{0} {1} {2:yyyy-MM-dd HH:mm:ss} {3}", Number, Size, Modified, Name);
        }
    }

    /// <summary>The terminal's six clock bytes: year - 2000, month, day, hour, minute, second.</summary>
    public static class TerminalClock
    {
        /// <summary>The first year the terminal's clock holds.</summary>
        public const int FirstYear = 2000;
        /// <summary>The last year the terminal's clock holds.</summary>
        public const int LastYear = 2000 + 255;

        /// <summary>Six clock bytes as a date and time; null when they name none.</summary>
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

        /// <summary>A date and time as the six clock bytes, to the second.</summary>
        /// <exception cref="ArgumentOutOfRangeException">A year the clock does not hold.</exception>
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
