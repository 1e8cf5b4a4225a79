"""The declaration check finds each kind of drift between the header and a binding, and
passes the bindings as they are."""

import pathlib
import shutil

import pytest

import check_declarations

TREE = pathlib.Path(__file__).resolve().parents[2]


@pytest.fixture
def copies(tmp_path):
    """The headers, the export list and the four bindings' declaration files, copied to be changed."""
    shutil.copy(TREE / "include/termlink.h", tmp_path / "termlink.h")
    shutil.copy(TREE / "include/termlink_legacy.h", tmp_path / "termlink_legacy.h")
    shutil.copy(TREE / "library/termlink.def", tmp_path / "termlink.def")
    shutil.copy(TREE / "bindings/vb/termlink.bas", tmp_path / "termlink.bas")
    shutil.copytree(TREE / "bindings/python/termlink", tmp_path / "python/termlink",
                    ignore=shutil.ignore_patterns("__pycache__", "*.so"))
    shutil.copytree(TREE / "bindings/csharp", tmp_path / "csharp", ignore=shutil.ignore_patterns("tests"))
    shutil.copy(TREE / "bindings/pascal/termlink.pas", tmp_path / "termlink.pas")
    return tmp_path


def run(folder, capsys):
    status = check_declarations.main([
        "--header", str(folder / "termlink.h"),
        "--legacy-header", str(folder / "termlink_legacy.h"),
        "--def", str(folder / "termlink.def"),
        "--python", str(folder / "python"),
        "--csharp", str(folder / "csharp"),
        "--pascal", str(folder / "termlink.pas"),
        "--vb", str(folder / "termlink.bas"),
    ])
    return status, capsys.readouterr().out


def change(path, old, new):
    text = path.read_text()
    assert old in text, f"{old!r} is no longer in {path.name}: update this test"
    path.write_text(text.replace(old, new, 1))


def test_the_bindings_as_they_are(copies, capsys):
    status, out = run(copies, capsys)
    assert status == 0, out
    assert out.endswith("5 passed, 0 failed\n")


# (what, file, old text, new text, a line the report must hold, the binding it names)
DRIFTS = [
    ("an argument left out", "python/termlink/_declarations.py",
     '"tlGoRunMul": (_RESULT, [c_int32, c_int32])', '"tlGoRunMul": (_RESULT, [c_int32])',
     "tlGoRunMul: arguments (int32), the header's (int32, int32)", "python"),
    ("a field of another kind", "python/termlink/_declarations.py",
     '("port", c_int32)', '("port", c_uint32)', "TerminalListEntry: fields", "python"),
    ("a record of another size", "python/termlink/_declarations.py",
     '("name", c_char * 32)', '("name", c_char * 33)', "FileInfoRecord is 53 bytes here", "python"),
    ("a signed address", "csharp/NativeMethods.cs",
     "int area, uint address, ref int length", "int area, int address, ref int length",
     "tlUploadMemoryMul: arguments (int32, int32, int32, pointer, pointer, int32)", "csharp"),
    ("an array of another size", "csharp/Records.cs",
     "SizeConst = 6)]\n        public byte[] Aux;", "SizeConst = 5)]\n        public byte[] Aux;",
     "FileInfoRecord: fields", "csharp"),
    ("an export left out", "csharp/NativeMethods.cs",
     "public static extern int tlGoRun(int port);", "",
     "tlGoRun: exported by the header, not declared", "csharp"),
    ("a name the linker would not find", "csharp/NativeMethods.cs",
     "[DllImport(Library, CallingConvention = Convention, ExactSpelling = true)]\n        public static extern int tlCheckPort();",
     "[DllImport(Library, CallingConvention = Convention)]\n        public static extern int tlCheckPort();",
     "tlCheckPort: DllImport lacks ExactSpelling = true", "csharp"),
    ("a declaration without its calling convention", "termlink.pas",
     "function tlGoRun(Port: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};",
     "function tlGoRun(Port: Int32): TResultCode;", "tlGoRun: not declared as", "pascal"),
    ("a shorter path", "termlink.pas", "Path: array[0..255] of AnsiChar;", "Path: array[0..254] of AnsiChar;",
     "TerminalListEntry: fields", "pascal"),
    ("a record that is not packed", "termlink.pas", "TFileInfoRecord = packed record", "TFileInfoRecord = record",
     "TFileInfoRecord: not a packed record", "pascal"),
    ("a result code of another value", "termlink.pas", "TL_NO_DEVICE = -107;", "TL_NO_DEVICE = -108;",
     "result code TL_NO_DEVICE: -108 here, -107 in the header", "pascal"),
    ("an argument of two names in one group", "termlink.pas",
     "function tlGoRunMul(Port: Int32; DeviceSelector: Int32)", "function tlGoRunMul(Port, DeviceSelector, Extra: Int32)",
     "tlGoRunMul: arguments (int32, int32, int32), the header's (int32, int32)", "pascal"),
    ("an export the VB6 block lacks", "termlink.bas",
     'Public Declare Function tlGoRun Lib "termlink.dll" Alias "tlGoRun" (ByVal port As Long) As Long', "",
     "VB6: tlGoRun: exported by the headers, not declared", "vb"),
    ("a buffer passed by value", "termlink.bas",
     '"tlGetErrMsg" (ByVal code As Long, ByRef message As Byte', '"tlGetErrMsg" (ByVal code As Long, ByVal message As Byte',
     "VBA7: tlGetErrMsg: arguments (ByVal Long, ByVal Byte, ByRef Long), the header's in VB (ByVal Long, ByRef Byte, ByRef Long)",
     "vb"),
    ("a handle that is no LongPtr in 64-bit Office", "termlink.bas",
     '"tlSetProgress" (ByVal mode As Long, ByVal target As LongPtr)', '"tlSetProgress" (ByVal mode As Long, ByVal target As Long)',
     "VBA7: tlSetProgress: arguments (ByVal Long, ByVal Long), the header's in VB (ByVal Long, ByVal LongPtr)", "vb"),
    ("a Declare without PtrSafe", "termlink.bas",
     "Public Declare PtrSafe Function tlCheckPort", "Public Declare Function tlCheckPort",
     "VBA7: tlCheckPort: without PtrSafe", "vb"),
    ("an argument without ByVal or ByRef", "termlink.bas",
     '"tlGoRun" (ByVal port As Long) As Long', '"tlGoRun" (port As Long) As Long',
     "tlGoRun: arguments ((ByRef by default) Long)", "vb"),
    ("an alias the DLL does not export", "termlink.bas",
     'Alias "tlCheckPort"', 'Alias "TLCHECKPORT"', "tlCheckPort: Alias \"TLCHECKPORT\", not the export's exact name", "vb"),
    ("a reserved word as an argument name", "termlink.bas",
     "(ByVal deviceName As String)", "(ByVal Name As String)", "argument name 'Name' is a VB reserved word", "vb"),
    ("a record VB would lay out otherwise", "termlink.bas",
     "    raw(0 To 31) As Byte\n", "    fileName(0 To 11) As Byte\n    zero As Byte\n    size As Long\n    rest(0 To 14) As Byte\n",
     "Type HcFileRecord: members", "vb"),
    ("a result code of another value", "termlink.bas", "TL_NO_DEVICE As Long = -107", "TL_NO_DEVICE As Long = -106",
     "result code TL_NO_DEVICE: -106 here, -107 in the header", "vb"),
    ("an export the list lacks", "termlink.def", "tlGetVersion=tlGetVersion@0\n", "",
     "tlGetVersion: declared by the headers, not in the export list", "export list"),
]


@pytest.mark.parametrize("what, file, old, new, report, binding", DRIFTS, ids=[d[0] for d in DRIFTS])
def test_each_drift_is_found(copies, capsys, what, file, old, new, report, binding):
    change(copies / file, old, new)
    status, out = run(copies, capsys)
    assert status == 1
    assert f"FAIL: {binding} differs" in out
    assert report in out, out
    assert out.endswith("4 passed, 1 failed\n"), out


@pytest.mark.parametrize(
    "what, old, new, report",
    [
        ("a new export", "TL_EXPORT int32_t TL_API tlCheckPort(void);",
         "TL_EXPORT int32_t TL_API tlCheckPort(void);\nTL_EXPORT ResultCode TL_API tlNewCommand(int32_t port);",
         "tlNewCommand: exported by the header, not declared"),
        ("a longer device path", "char path[256];", "char path[260];", "TerminalListEntry: fields"),
        ("a new result code", "#define TL_LEGACY_UNAVAILABLE (-120)",
         "#define TL_BUSY (-110) /* Busy: the terminal is busy */\n#define TL_LEGACY_UNAVAILABLE (-120)",
         "result code"),
    ],
)
def test_a_changed_header_fails_every_binding(copies, capsys, what, old, new, report):
    change(copies / "termlink.h", old, new)
    status, out = run(copies, capsys)
    assert status == 1
    assert out.count(report) >= 3, out
    # The export list, too, when the change adds an export it does not name.
    assert out.endswith("0 passed, 5 failed\n") or out.endswith("1 passed, 4 failed\n"), what
