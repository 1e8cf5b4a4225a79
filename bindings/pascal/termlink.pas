{ termlink: the library's own exports for Free Pascal and Delphi.

  One declaration per export of termlink.h, in the header's order, with the header's argument
  types: 32-bit integers, and pointers where the header has pointers (pass nil where it allows
  null). The rules on results, threads and caller buffers are those at the top of termlink.h:
  every function returns 0 or a negative result code that tlGetErrMsg turns into a GBK message,
  and buffers carry no length, so each must hold what its comment says.

  Library file: termlink.dll on Windows (stdcall); elsewhere the C convention, linked as
  -ltermlink (the linker's libtermlink.so) and loaded by its soname libtermlink.so.0. Texts
  are byte strings: terminal file names in GBK (code page 936), PC paths in the system's code
  page. The unit termlinkclasses wraps these functions in a class that raises exceptions. }
unit termlink;

{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}

interface

const
{$IFDEF MSWINDOWS}
  TermlinkLibrary = 'termlink.dll';
{$ELSE}
  TermlinkLibrary = 'termlink';
{$ENDIF}

  { Result codes }
  TL_OK = 0;                        { Ok: the operation completed }
  TL_INVALID_PARAMETER = -100;      { InvalidParameter: the terminal refused the request }
  TL_FILE_FORMAT_ERROR = -101;      { FileFormatError: a PC file has not the expected layout }
  TL_TIMEOUT = -102;                { Timeout: a transfer did not finish in time }
  TL_PROTOCOL_ERROR = -103;         { ProtocolError: unexpected reply, or no handshake }
  TL_FILE_OPEN_ERROR = -104;        { FileOpenError: a PC file cannot be opened or created }
  TL_PORT_INIT_ERROR = -105;        { PortInitError: the serial port refused its settings }
  TL_PORT_IN_USE = -106;            { PortInUse: a USB pipe of the terminal cannot be opened }
  TL_NO_DEVICE = -107;              { NoDevice: no such port or terminal }
  TL_WRITE_FAILED = -108;           { WriteFailed: a write could not be started }
  TL_READ_FAILED = -109;            { ReadFailed: a read could not be started }
  TL_LEGACY_UNAVAILABLE = -120;     { LegacyUnavailable: older library or entry missing }

  { The USB port number; any other port n is the serial port COMn. }
  TL_USB_PORT = 255;

  { The version of the header this unit was written from; tlGetVersion gives the library's. }
  TL_VERSION_MAJOR = 0;
  TL_VERSION_MINOR = 1;
  TL_VERSION_PATCH = 0;

  { Progress modes of tlSetProgress }
  TL_PROGRESS_NONE = 0;
  TL_PROGRESS_CALLBACK = 1;         { target: TTlProgressCallback or TTlProgressCallbackMul }
  TL_PROGRESS_WINDOW = 2;           { target: owner window (Linux: a text bar on stderr) }
  TL_PROGRESS_MESSAGE = 3;          { target: window receiving the registered message }

  { Buffer sizes the exports rely on }
  TL_MESSAGE_SIZE = 26;             { tlGetErrMsg: the longest message and its NUL }
  TL_ITEM_SIZE = 256;               { item reads: the longest item (255 bytes) and its NUL }
  TL_MAX_TERMINALS = 256;           { tlGetMachListMul writes at most this many entries }
  TL_MAX_FILE_RECORDS = 65535;      { a file list's count is 16 bits }
  TL_ERROR_NAME_BYTES = 24;         { tlGetErrText: every name and its NUL }
  TL_ERROR_SENTENCE_BYTES = 128;    { tlGetErrText: every sentence and its NUL }

type
  TResultCode = Int32;
  PInt32 = ^Int32;

  { One attached USB terminal, as tlGetMachListMul writes it. 264 bytes. }
  TTerminalListEntry = packed record
    Port: Int32;                          { always 255 }
    Selector: Int32;                      { tlHashDeviceName(Path) }
    Path: array[0..255] of AnsiChar;      { device path, NUL-terminated, rest zero }
  end;
  PTerminalListEntry = ^TTerminalListEntry;

  { One terminal file. 52 bytes, no padding. }
  TFileInfoRecord = packed record
    Size: UInt32;                         { file size in bytes }
    Number: UInt32;                       { the terminal's 16-bit file number, zero-extended }
    Name: array[0..31] of AnsiChar;       { GBK, NUL-terminated, rest zero }
    Aux: array[0..5] of Byte;             { further file data, as the terminal sent it }
    DateTime: array[0..5] of Byte;        { year - 2000, month, day, hour, minute, second }
  end;
  PFileInfoRecord = ^TFileInfoRecord;

  { The terminal's clock: year - 2000, month, day, hour, minute, second. }
  TTerminalDateTime = array[0..5] of Byte;
  PTerminalDateTime = ^TTerminalDateTime;

  { Progress callbacks (tlSetProgress mode 1). The one-argument form is called while the
    thread's device selector is 0, the two-argument form once a USB link with a non-zero
    selector was opened on the thread. Supply the form that matches the links you open. }
  TTlProgressCallback = procedure(Percent: Int32); {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  TTlProgressCallbackMul = procedure(Percent: Int32; DeviceSelector: Int32); {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};

{$IF SizeOf(TTerminalListEntry) <> 264}
  {$ERROR TTerminalListEntry must be 264 bytes, as the library writes it}
{$IFEND}
{$IF SizeOf(TFileInfoRecord) <> 52}
  {$ERROR TFileInfoRecord must be 52 bytes, as the library writes it}
{$IFEND}

{ ---- Link: discovery and messages ---- }

{ Device selector of a device path (never 0). }
function tlHashDeviceName(Name: PAnsiChar): Int32; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
{ Port of the first port with a terminal: 255 (USB) first, then COM1 to COM4; TL_NO_DEVICE when none. }
function tlCheckPort: Int32; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
{ Entries: room for every attached terminal, at most TL_MAX_TERMINALS. Always TL_OK. }
function tlGetMachListMul(Entries: PTerminalListEntry; Count: PInt32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
{ Message (may be nil): TL_MESSAGE_SIZE bytes, GBK. LinkOk (may be nil): 1 when the cause lies on the PC side. }
function tlGetErrMsg(Code: Int32; Message: PAnsiChar; LinkOk: PInt32): Int32; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;

{ ---- Progress ---- }

function tlSetProgress(Mode: Int32; Target: Pointer): Int32; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;

{ ---- Device control ---- }

function tlGoRunMul(Port: Int32; DeviceSelector: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlGoRun(Port: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlGetDateTimeMul(Port: Int32; DateTime: PTerminalDateTime; DeviceSelector: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlGetDateTime(Port: Int32; DateTime: PTerminalDateTime): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlSetDateTimeMul(Port: Int32; DateTime: PTerminalDateTime; DeviceSelector: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlSetDateTime(Port: Int32; DateTime: PTerminalDateTime): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;

{ ---- Machine and system information items ----
  Read: Buffer of TL_ITEM_SIZE bytes. Write: Data of as many bytes as the terminal asks for
  (at most 255): pass a zero-filled buffer of TL_ITEM_SIZE bytes to be safe. }

function tlGetMachInfoMul(Port: Int32; Item: Int32; Buffer: PAnsiChar; DeviceSelector: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlGetMachInfo(Port: Int32; Item: Int32; Buffer: PAnsiChar): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlSetMachInfoMul(Port: Int32; Item: Int32; Data: PAnsiChar; DeviceSelector: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlSetMachInfo(Port: Int32; Item: Int32; Data: PAnsiChar): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlGetMachSysInfoMul(Port: Int32; Item: Int32; Buffer: PAnsiChar; DeviceSelector: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlGetMachSysInfo(Port: Int32; Item: Int32; Buffer: PAnsiChar): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlSetMachSysInfoMul(Port: Int32; Item: Int32; Data: PAnsiChar; DeviceSelector: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlSetMachSysInfo(Port: Int32; Item: Int32; Data: PAnsiChar): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;

{ ---- Files ----
  Terminal names: GBK, reduced to their last path component, lower-cased. Paths: at most 259
  characters. }

function tlDownloadFileMul(Port: Int32; PcPath: PAnsiChar; TerminalName: PAnsiChar; DeviceSelector: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlDownloadFile(Port: Int32; PcPath: PAnsiChar; TerminalName: PAnsiChar): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlUploadFileMul(Port: Int32; TerminalName: PAnsiChar; PcPath: PAnsiChar; DeviceSelector: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlUploadFile(Port: Int32; TerminalName: PAnsiChar; PcPath: PAnsiChar): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;

{ Records: room for every file the terminal reports; TL_MAX_FILE_RECORDS records hold any list. }
function tlGetNormalFileListMul(Port: Int32; Records: PFileInfoRecord; Count: PInt32; DeviceSelector: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlGetNormalFileList(Port: Int32; Records: PFileInfoRecord; Count: PInt32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlGetDelFileListMul(Port: Int32; Records: PFileInfoRecord; Count: PInt32; DeviceSelector: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlGetDelFileList(Port: Int32; Records: PFileInfoRecord; Count: PInt32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlGetFileInfoMul(Port: Int32; TerminalName: PAnsiChar; Rec: PFileInfoRecord; DeviceSelector: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlGetFileInfo(Port: Int32; TerminalName: PAnsiChar; Rec: PFileInfoRecord): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;

function tlDeleteFileMul(Port: Int32; TerminalName: PAnsiChar; DeviceSelector: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlDeleteFile(Port: Int32; TerminalName: PAnsiChar): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlCompleteDelFileMul(Port: Int32; TerminalName: PAnsiChar; DeviceSelector: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlCompleteDelFile(Port: Int32; TerminalName: PAnsiChar): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
{ FileNumber: the number from tlGetDelFileList; low 16 bits used. }
function tlRestoreFileMul(Port: Int32; FileNumber: Int32; DeviceSelector: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlRestoreFile(Port: Int32; FileNumber: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlDelRecyleFileMul(Port: Int32; FileNumber: Int32; DeviceSelector: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlDelRecyleFile(Port: Int32; FileNumber: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;

{ ---- Memory and data records ----
  Length: in, bytes asked for; out, bytes granted (never more). Buffer: the length asked for. }

function tlUploadMemoryMul(Port: Int32; Area: Int32; Address: UInt32; Length: PInt32; Buffer: Pointer; DeviceSelector: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlUploadMemory(Port: Int32; Area: Int32; Address: UInt32; Length: PInt32; Buffer: Pointer): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlDownloadMemoryMul(Port: Int32; Area: Int32; Address: UInt32; Length: Int32; Buffer: Pointer; DeviceSelector: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlDownloadMemory(Port: Int32; Area: Int32; Address: UInt32; Length: Int32; Buffer: Pointer): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;

{ Records First..Last (low 16 bits of each) to or from a PC file of whole records; always the
  first USB terminal or the serial one. }
function tlUploadData(Port: Int32; First: Int32; Last: Int32; PcPath: PAnsiChar): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlDownloadData(Port: Int32; First: Int32; Last: Int32; PcPath: PAnsiChar): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;

{ ---- DBF tables and their text form (Delimiter: low byte used; no link is opened) ---- }

function tlTxtToDbf(TextPath: PAnsiChar; DbfPath: PAnsiChar; Delimiter: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
function tlDbfToTxt(DbfPath: PAnsiChar; TextPath: PAnsiChar; Delimiter: Int32): TResultCode; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;

{ ---- Extensions: exports this library adds beyond the terminal interface ---- }

{ The library's version: (major shl 16) or (minor shl 8) or patch. }
function tlGetVersion: Int32; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;
{ English name (NameBytes; TL_ERROR_NAME_BYTES hold any) and sentence (TL_ERROR_SENTENCE_BYTES)
  of a result code, ASCII, NUL-terminated, cut to their sizes; nil skips one. TL_OK for a code
  the library returns, TL_INVALID_PARAMETER for any other. }
function tlGetErrText(Code: Int32; Name: PAnsiChar; NameBytes: Int32; Sentence: PAnsiChar; SentenceBytes: Int32): Int32; {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF}; external TermlinkLibrary;

implementation

end.
