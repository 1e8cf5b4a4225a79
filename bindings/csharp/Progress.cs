// Progress of transfers, reported to an Action<int> with the percentage.
//
// The library calls a progress callback in one of two forms, chosen by the calling thread's
// device selector: with the percentage alone while that selector is 0, with the percentage
// and the selector once a USB link with a non-zero selector was opened on the thread (also on
// later serial links of that thread). On 32-bit Windows a stdcall callback of the wrong form
// pops the wrong number of bytes, so the selector of the last USB link this wrapper opened is
// kept per thread and the library is handed the form it will call.
//
// The callback is set for one call and taken away when the call returns, so the library
// never keeps a pointer to a delegate the collector may have moved or freed.
using System;
using System.Runtime.ExceptionServices;
using System.Runtime.InteropServices;

namespace Termlink
{
    /// <summary>
    /// A progress callback of tlSetProgress mode 1 while the thread's device selector is 0.
    /// Keep the delegate alive (a field, or GC.KeepAlive after the call) for as long as the
    /// library may call it.
    /// </summary>
    [UnmanagedFunctionPointer(CallingConvention.StdCall)]
    public delegate void ProgressCallback(int percent);

    /// <summary>
    /// A progress callback of tlSetProgress mode 1 once the thread opened a USB link with a
    /// non-zero device selector: the percentage and that selector.
    /// </summary>
    [UnmanagedFunctionPointer(CallingConvention.StdCall)]
    public delegate void ProgressCallbackMul(int percent, int deviceSelector);

    static class Progress
    {
        const int ModeNone = 0;
        const int ModeCallback = 1;

        [ThreadStatic] static int threadSelector;

        public static int ThreadSelector { get { return threadSelector; } }

        // A call on port with selector returned code: a USB link that opened sets the selector.
        public static void NoteLink(int port, int selector, int code)
        {
            if (port == Layout.UsbPort && code != (int)ResultCode.NoDevice && code != (int)ResultCode.PortInUse)
                threadSelector = selector;
        }

        // Runs call with progress reported to report (when not null). An exception of report
        // cannot stop the transfer; it is thrown again once the call has returned.
        public static int Run(Func<int> call, Action<int> report, int port, int selector)
        {
            if (report == null) return call();
            ExceptionDispatchInfo raised = null;
            Action<int> guarded = percent =>
            {
                if (raised != null) return;
                try { report(percent); }
                catch (Exception error) { raised = ExceptionDispatchInfo.Capture(error); }
            };
            int during = port == Layout.UsbPort ? selector : threadSelector;
            Delegate callback = during != 0
                ? (Delegate)new ProgressCallbackMul((percent, ignored) => guarded(percent))
                : new ProgressCallback(percent => guarded(percent));
            NativeMethods.tlSetProgress(ModeCallback, Marshal.GetFunctionPointerForDelegate(callback));
            int code;
            try
            {
                code = call();
            }
            finally
            {
                NativeMethods.tlSetProgress(ModeNone, IntPtr.Zero);
                GC.KeepAlive(callback);
            }
            if (raised != null) raised.Throw();
            return code;
        }
    }
}
