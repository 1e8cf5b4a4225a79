{ termlink: a class over the termlink unit that raises exceptions, for Free Pascal and Delphi.

    uses termlink, termlinkclasses;
    var Terminal: TTerminal;
    begin
      Terminal := TTerminal.Create;           // the first USB terminal; Create(3): COM3
      try
        Terminal.PutFile('readings.dbf');
        for F in Terminal.ListFiles do WriteLn(F.Number, ' ', F.Size, ' ', F.Name);
      finally
        Terminal.Free;
      end;
    end;

  Each method is one library call: it opens a link, runs one command and closes it again, and
  raises ETerminalError when the call fails. The exception's message is the code's English
  name and sentence ("NoDevice: No terminal: ... (-107)"); Code, CodeName and Sentence give
  them apart, GbkMessage the library's own message. Terminal file names are AnsiStrings of GBK
  bytes (in Delphi, a GbkString = type AnsiString(936) converts from string); PC paths are in
  the system's code page. Distinct threads driving distinct terminals: safe; two threads on
  one terminal: unsafe. }
unit termlinkclasses;

{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}

interface

uses
  SysUtils, termlink;

type
  { A failed library call. }
  ETerminalError = class(Exception)
  private
    FCode: Int32;
    FCodeName: AnsiString;
    FSentence: AnsiString;
    FGbkMessage: AnsiString;
  public
    constructor CreateCode(ACode: Int32);
    property Code: Int32 read FCode;                  { the result code, -107 }
    property CodeName: AnsiString read FCodeName;     { its name, 'NoDevice' }
    property Sentence: AnsiString read FSentence;     { the library's English sentence }
    property GbkMessage: AnsiString read FGbkMessage; { the library's message, GBK bytes }
  end;

  { One file of the terminal. }
  TTerminalFile = record
    Name: AnsiString;        { GBK bytes, as the terminal lists them }
    Size: UInt32;
    Number: UInt32;          { what RestoreFile and RemoveFromBin take }
    Modified: TDateTime;     { 0 when HasDate is False }
    HasDate: Boolean;        { False when the terminal's date bytes name no date }
  end;
  TTerminalFiles = array of TTerminalFile;

  { One terminal: on a serial port (Port n: COMn) or the USB interface (TL_USB_PORT, with the
    device selector of one of several USB terminals; 0 picks the first). }
  TTerminal = class
  private
    FPort: Int32;
    FSelector: Int32;
    function List(Deleted: Boolean): TTerminalFiles;
  public
    constructor Create(APort: Int32 = TL_USB_PORT; ASelector: Int32 = 0);
    procedure Run;                                                   { tlGoRunMul }
    function GetClock: TDateTime;                                    { tlGetDateTimeMul }
    procedure SetClock(const When: TDateTime);                       { tlSetDateTimeMul, to the second }
    { Items 0 to 255, without their trailing zero bytes (tlGetMachInfoMul, tlGetMachSysInfoMul);
      a write sends as many bytes as the terminal asks for, zeros after Data. }
    function GetMachineInfo(Item: Int32): AnsiString;
    procedure SetMachineInfo(Item: Int32; const Data: AnsiString);
    function GetSystemInfo(Item: Int32): AnsiString;
    procedure SetSystemInfo(Item: Int32; const Data: AnsiString);
    { PC to terminal (tlDownloadFileMul); Name defaults to the PC file's own name. }
    procedure PutFile(const PcPath: AnsiString; const Name: AnsiString = '');
    { Terminal to PC (tlUploadFileMul). }
    procedure GetFile(const Name, PcPath: AnsiString);
    function ListFiles: TTerminalFiles;                              { tlGetNormalFileListMul }
    function ListDeletedFiles: TTerminalFiles;                       { tlGetDelFileListMul }
    function FileInfo(const Name: AnsiString): TTerminalFile;        { tlGetFileInfoMul }
    procedure DeleteFile(const Name: AnsiString);                    { tlDeleteFileMul: into the recycle bin }
    procedure PurgeFile(const Name: AnsiString);                     { tlCompleteDelFileMul }
    procedure RestoreFile(Number: UInt32);                           { tlRestoreFileMul }
    procedure RemoveFromBin(Number: UInt32);                         { tlDelRecyleFileMul }
    { Up to Length bytes of memory area 0 to 255: the bytes the terminal granted. }
    function ReadMemory(Area: Int32; Address: UInt32; Length: Int32): TBytes;   { tlUploadMemoryMul }
    procedure WriteMemory(Area: Int32; Address: UInt32; const Data: TBytes);   { tlDownloadMemoryMul }
    property Port: Int32 read FPort;
    property Selector: Int32 read FSelector;
  end;

{ Raises ETerminalError for a failure code. }
procedure TlCheck(Code: Int32);
{ The code's English name ('NoDevice'; 'Unknown' for a code the library does not return). }
function TlCodeName(Code: Int32): AnsiString;
{ The library's English sentence for the code. }
function TlSentence(Code: Int32): AnsiString;
{ Builds a DBF table from its text form (tlTxtToDbf), and the text form of a DBF table
  (tlDbfToTxt); Delimiter: the byte between two values. }
procedure TextToDbf(const TextPath, DbfPath: AnsiString; Delimiter: AnsiChar = ',');
procedure DbfToText(const DbfPath, TextPath: AnsiString; Delimiter: AnsiChar = ',');

implementation

function ErrText(Code: Int32; WantName: Boolean): AnsiString;
var
  Name: array[0..TL_ERROR_NAME_BYTES - 1] of AnsiChar;
  Sentence: array[0..TL_ERROR_SENTENCE_BYTES - 1] of AnsiChar;
begin
  tlGetErrText(Code, @Name[0], TL_ERROR_NAME_BYTES, @Sentence[0], TL_ERROR_SENTENCE_BYTES);
  if WantName then
    Result := AnsiString(PAnsiChar(@Name[0]))
  else
    Result := AnsiString(PAnsiChar(@Sentence[0]));
end;

function TlCodeName(Code: Int32): AnsiString;
begin
  Result := ErrText(Code, True);
end;

function TlSentence(Code: Int32): AnsiString;
begin
  Result := ErrText(Code, False);
end;

constructor ETerminalError.CreateCode(ACode: Int32);
var
  Message: array[0..TL_MESSAGE_SIZE - 1] of AnsiChar;
begin
  FCode := ACode;
  FCodeName := TlCodeName(ACode);
  FSentence := TlSentence(ACode);
  tlGetErrMsg(ACode, @Message[0], nil);
  FGbkMessage := AnsiString(PAnsiChar(@Message[0]));
  inherited Create(string(FCodeName + ': ' + FSentence) + ' (' + IntToStr(ACode) + ')');
end;

procedure TlCheck(Code: Int32);
begin
  if Code <> TL_OK then
    raise ETerminalError.CreateCode(Code);
end;

procedure CheckRange(Value, Low, High: Int64; const What: string);
begin
  if (Value < Low) or (Value > High) then
    raise ERangeError.CreateFmt('%s is %d to %d, not %d', [What, Low, High, Value]);
end;

{ A terminal name or a PC path as the library takes it: no NUL inside, which would cut it. }
function Argument(const Value: AnsiString; const What: string): PAnsiChar;
begin
  if Pos(#0, Value) > 0 then
    raise EArgumentException.CreateFmt('%s holds a NUL character', [What]);
  Result := PAnsiChar(Value);
end;

procedure TextToDbf(const TextPath, DbfPath: AnsiString; Delimiter: AnsiChar);
begin
  TlCheck(tlTxtToDbf(Argument(TextPath, 'TextPath'), Argument(DbfPath, 'DbfPath'), Ord(Delimiter)));
end;

procedure DbfToText(const DbfPath, TextPath: AnsiString; Delimiter: AnsiChar);
begin
  TlCheck(tlDbfToTxt(Argument(DbfPath, 'DbfPath'), Argument(TextPath, 'TextPath'), Ord(Delimiter)));
end;

{ The six clock bytes (year - 2000, month, day, hour, minute, second) as a date; False when
  they name none. }
function DecodeClock(const Raw: array of Byte; out When: TDateTime): Boolean;
begin
  Result := TryEncodeDate(2000 + Raw[0], Raw[1], Raw[2], When) and (Raw[3] < 24) and (Raw[4] < 60) and (Raw[5] < 60);
  if Result then
    When := When + EncodeTime(Raw[3], Raw[4], Raw[5], 0)
  else
    When := 0;
end;

function FromRecord(const Rec: TFileInfoRecord): TTerminalFile;
begin
  Result.Name := AnsiString(PAnsiChar(@Rec.Name[0]));
  Result.Size := Rec.Size;
  Result.Number := Rec.Number;
  Result.HasDate := DecodeClock(Rec.DateTime, Result.Modified);
end;

{ ---- TTerminal ---- }

constructor TTerminal.Create(APort: Int32; ASelector: Int32);
begin
  inherited Create;
  FPort := APort;
  FSelector := ASelector;
end;

procedure TTerminal.Run;
begin
  TlCheck(tlGoRunMul(FPort, FSelector));
end;

function TTerminal.GetClock: TDateTime;
var
  Raw: TTerminalDateTime;
begin
  TlCheck(tlGetDateTimeMul(FPort, @Raw, FSelector));
  if not DecodeClock(Raw, Result) then
    raise EConvertError.Create('the terminal''s clock bytes name no date');
end;

procedure TTerminal.SetClock(const When: TDateTime);
var
  Raw: TTerminalDateTime;
  Year, Month, Day, Hour, Minute, Second, Milliseconds: Word;
begin
  DecodeDate(When, Year, Month, Day);
  DecodeTime(When, Hour, Minute, Second, Milliseconds);
  CheckRange(Year, 2000, 2255, 'the clock''s year');
  Raw[0] := Year - 2000;
  Raw[1] := Month;
  Raw[2] := Day;
  Raw[3] := Hour;
  Raw[4] := Minute;
  Raw[5] := Second;
  TlCheck(tlSetDateTimeMul(FPort, @Raw, FSelector));
end;

type
  TItemRead = function(Port: Int32; Item: Int32; Buffer: PAnsiChar; DeviceSelector: Int32): TResultCode;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
  TItemWrite = function(Port: Int32; Item: Int32; Data: PAnsiChar; DeviceSelector: Int32): TResultCode;
    {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};

function ReadItem(ReadFunction: TItemRead; Port, Item, Selector: Int32): AnsiString;
var
  Buffer: array[0..TL_ITEM_SIZE - 1] of AnsiChar;
  Length: Integer;
begin
  CheckRange(Item, 0, 255, 'Item');
  FillChar(Buffer, SizeOf(Buffer), 0);
  TlCheck(ReadFunction(Port, Item, @Buffer[0], Selector));
  { The library reports no length: the item ends where the zeros of the buffer begin. }
  Length := TL_ITEM_SIZE;
  while (Length > 0) and (Buffer[Length - 1] = #0) do
    Dec(Length);
  SetString(Result, PAnsiChar(@Buffer[0]), Length);
end;

procedure WriteItem(WriteFunction: TItemWrite; Port, Item, Selector: Int32; const Data: AnsiString);
var
  Buffer: array[0..TL_ITEM_SIZE - 1] of AnsiChar;
begin
  CheckRange(Item, 0, 255, 'Item');
  CheckRange(System.Length(Data), 0, 255, 'the item''s length');
  { The terminal takes as many bytes as the item holds, whatever Data holds: a buffer of the
    largest item keeps the library inside memory that is ours. }
  FillChar(Buffer, SizeOf(Buffer), 0);
  if Data <> '' then
    Move(Data[1], Buffer[0], System.Length(Data));
  TlCheck(WriteFunction(Port, Item, @Buffer[0], Selector));
end;

function TTerminal.GetMachineInfo(Item: Int32): AnsiString;
begin
  Result := ReadItem(tlGetMachInfoMul, FPort, Item, FSelector);
end;

procedure TTerminal.SetMachineInfo(Item: Int32; const Data: AnsiString);
begin
  WriteItem(tlSetMachInfoMul, FPort, Item, FSelector, Data);
end;

function TTerminal.GetSystemInfo(Item: Int32): AnsiString;
begin
  Result := ReadItem(tlGetMachSysInfoMul, FPort, Item, FSelector);
end;

procedure TTerminal.SetSystemInfo(Item: Int32; const Data: AnsiString);
begin
  WriteItem(tlSetMachSysInfoMul, FPort, Item, FSelector, Data);
end;

procedure TTerminal.PutFile(const PcPath: AnsiString; const Name: AnsiString);
var
  TerminalName: AnsiString;
begin
  TerminalName := Name;
  if TerminalName = '' then
    TerminalName := AnsiString(ExtractFileName(string(PcPath)));
  TlCheck(tlDownloadFileMul(FPort, Argument(PcPath, 'PcPath'), Argument(TerminalName, 'Name'), FSelector));
end;

procedure TTerminal.GetFile(const Name, PcPath: AnsiString);
begin
  TlCheck(tlUploadFileMul(FPort, Argument(Name, 'Name'), Argument(PcPath, 'PcPath'), FSelector));
end;

function TTerminal.List(Deleted: Boolean): TTerminalFiles;
var
  Records: array of TFileInfoRecord;
  Count, I: Int32;
begin
  Result := nil;
  { No capacity goes to the library: room for the most a 16-bit count can announce. }
  SetLength(Records, TL_MAX_FILE_RECORDS);
  Count := 0;
  if Deleted then
    TlCheck(tlGetDelFileListMul(FPort, @Records[0], @Count, FSelector))
  else
    TlCheck(tlGetNormalFileListMul(FPort, @Records[0], @Count, FSelector));
  if Count < 0 then
    Count := 0;
  if Count > TL_MAX_FILE_RECORDS then
    Count := TL_MAX_FILE_RECORDS;
  SetLength(Result, Count);
  for I := 0 to Count - 1 do
    Result[I] := FromRecord(Records[I]);
end;

function TTerminal.ListFiles: TTerminalFiles;
begin
  Result := List(False);
end;

function TTerminal.ListDeletedFiles: TTerminalFiles;
begin
  Result := List(True);
end;

function TTerminal.FileInfo(const Name: AnsiString): TTerminalFile;
var
  Rec: TFileInfoRecord;
begin
  FillChar(Rec, SizeOf(Rec), 0);
  TlCheck(tlGetFileInfoMul(FPort, Argument(Name, 'Name'), @Rec, FSelector));
  Result := FromRecord(Rec);
end;

procedure TTerminal.DeleteFile(const Name: AnsiString);
begin
  TlCheck(tlDeleteFileMul(FPort, Argument(Name, 'Name'), FSelector));
end;

procedure TTerminal.PurgeFile(const Name: AnsiString);
begin
  TlCheck(tlCompleteDelFileMul(FPort, Argument(Name, 'Name'), FSelector));
end;

procedure TTerminal.RestoreFile(Number: UInt32);
begin
  CheckRange(Number, 0, 65535, 'Number');
  TlCheck(tlRestoreFileMul(FPort, Int32(Number), FSelector));
end;

procedure TTerminal.RemoveFromBin(Number: UInt32);
begin
  CheckRange(Number, 0, 65535, 'Number');
  TlCheck(tlDelRecyleFileMul(FPort, Int32(Number), FSelector));
end;

function TTerminal.ReadMemory(Area: Int32; Address: UInt32; Length: Int32): TBytes;
var
  Granted: Int32;
begin
  CheckRange(Area, 0, 255, 'Area');
  CheckRange(Length, 0, High(Int32), 'Length');
  Result := nil;
  SetLength(Result, Length);
  Granted := Length;
  if Length = 0 then
    TlCheck(tlUploadMemoryMul(FPort, Area, Address, @Granted, nil, FSelector))
  else
    TlCheck(tlUploadMemoryMul(FPort, Area, Address, @Granted, @Result[0], FSelector));
  if Granted < 0 then
    Granted := 0;
  if Granted < Length then
    SetLength(Result, Granted);
end;

procedure TTerminal.WriteMemory(Area: Int32; Address: UInt32; const Data: TBytes);
begin
  CheckRange(Area, 0, 255, 'Area');
  if System.Length(Data) = 0 then
    TlCheck(tlDownloadMemoryMul(FPort, Area, Address, 0, nil, FSelector))
  else
    TlCheck(tlDownloadMemoryMul(FPort, Area, Address, System.Length(Data), @Data[0], FSelector));
end;

end.
