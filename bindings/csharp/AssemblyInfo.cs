// The assembly's name, version and copyright: the version is the library's (termlink.h).
using System.Reflection;
using System.Runtime.InteropServices;

[assembly: AssemblyTitle("Termlink.Net")]
[assembly: AssemblyDescription("termlink for .NET: talk to handheld meter-reading terminals over a serial port or USB")]
[assembly: AssemblyProduct("termlink")]
[assembly: AssemblyCompany("The termlink authors")]
[assembly: AssemblyCopyright("Copyright (c) 2026 The termlink authors. MIT License.")]
[assembly: AssemblyVersion("0.1.0.0")]
[assembly: AssemblyFileVersion("0.1.0.0")]
[assembly: AssemblyInformationalVersion("0.1.0")]
[assembly: ComVisible(false)]
