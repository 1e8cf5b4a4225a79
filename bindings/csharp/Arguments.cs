// Checks of arguments that the library would take silently but wrongly: a number it cuts to
// its low bits, a path that a NUL would cut short, a null it would dereference.
using System;

namespace Termlink
{
    static class Arguments
    {
        public static int InRange(int value, int low, int high, string what)
        {
            if (value < low || value > high)
                throw new ArgumentOutOfRangeException(what, value, string.Format("{0} is {1} to {2}", what, low, high));
            return value;
        }

        public static string PcPath(string path, string what)
        {
            if (path == null) throw new ArgumentNullException(what);
            if (path.IndexOf('\0') >= 0) throw new ArgumentException(what + " holds a NUL character", what);
            return path;
        }
    }
}
