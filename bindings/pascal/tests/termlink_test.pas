{ The Pascal unit against the terminal simulator, as bindings/testing/with_termsim.sh starts
  it: a terminal on COM1 and two USB terminals. Each test is one procedure of the table in the
  main block; the run ends with "N passed, N failed". }
program termlink_test;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}

uses
  SysUtils, Classes, termlink, testtable;

const
  { GBK bytes of the texts the tests send and expect. }
  GbkName = #$CA#$FD#$BE#$DD'.txt';                          { 数据.txt }
  GbkNoDevice = #$C9#$E8#$B1#$B8#$B2#$BB#$B4#$E6#$D4#$DA;     { 设备不存在 }
  GbkOk = #$B2#$D9#$D7#$F7#$B3#$C9#$B9#$A6;                   { 操作成功 }
  { termsim's fixed clock: 2024-06-01 08:00:00. }
  SimulatorClock: TTerminalDateTime = (24, 6, 1, 8, 0, 0);

var
  Seen: array of Int32;
  SeenSelectors: array of Int32;

{ termsim logs each step as it happens; the PC's call may return before the line is written. }
function LogHolds(const Variable, Line: string): Boolean;
var
  Deadline: TDateTime;
  Log: TStringList;
begin
  Deadline := Now + 5 / SecsPerDay;
  Log := TStringList.Create;
  try
    repeat
      Log.LoadFromFile(GetEnvironmentVariable(Variable));
      if Log.IndexOf(Line) >= 0 then Exit(True);
      Sleep(50);
    until Now > Deadline;
    Result := False;
  finally
    Log.Free;
  end;
end;

function Pattern(Count: Integer): RawByteString;
var
  I: Integer;
begin
  SetLength(Result, Count);
  for I := 1 to Count do Result[I] := AnsiChar(I * 7 mod 256);
end;

procedure RecordPercent(Percent: Int32); {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
begin
  SetLength(Seen, Length(Seen) + 1);
  Seen[High(Seen)] := Percent;
end;

procedure RecordPercentMul(Percent: Int32; DeviceSelector: Int32); {$IFDEF MSWINDOWS}stdcall{$ELSE}cdecl{$ENDIF};
begin
  RecordPercent(Percent);
  SetLength(SeenSelectors, Length(SeenSelectors) + 1);
  SeenSelectors[High(SeenSelectors)] := DeviceSelector;
end;

function SeenText: string;
var
  I: Integer;
begin
  Result := '';
  for I := 0 to High(Seen) do Result := Result + IntToStr(Seen[I]) + ' ';
end;

function Attached(Index: Integer): TTerminalListEntry;
var
  Entries: array[0..TL_MAX_TERMINALS - 1] of TTerminalListEntry;
  Count: Int32;
begin
  tlGetMachListMul(@Entries[0], @Count);
  Result := Entries[Index];
end;

{ ---- tests ---- }

procedure RecordLayouts;
var
  Entry: TTerminalListEntry;
  Rec: TFileInfoRecord;
begin
  Check(SizeOf(TTerminalListEntry) = 264, 'TTerminalListEntry is 264 bytes');
  Check(SizeOf(TFileInfoRecord) = 52, 'TFileInfoRecord is 52 bytes');
  Check(PtrUInt(@Entry.Path) - PtrUInt(@Entry) = 8, 'TTerminalListEntry.Path at 8');
  Check(PtrUInt(@Rec.Name) - PtrUInt(@Rec) = 8, 'TFileInfoRecord.Name at 8');
  Check(PtrUInt(@Rec.Aux) - PtrUInt(@Rec) = 40, 'TFileInfoRecord.Aux at 40');
  Check(PtrUInt(@Rec.DateTime) - PtrUInt(@Rec) = 46, 'TFileInfoRecord.DateTime at 46');
end;

procedure SelectorsAndMessages;
var
  Message: array[0..TL_MESSAGE_SIZE - 1] of AnsiChar;
  LinkOk: Int32;
begin
  CheckCode(56, tlHashDeviceName('abc'), 'selector of abc');
  CheckCode(56, tlHashDeviceName('ABC'), 'selector of ABC');
  CheckCode(1, tlHashDeviceName(''), 'selector of the empty name');
  CheckCode(-9, tlHashDeviceName('a--'), 'selector of a--');
  CheckCode(-100, tlGetErrMsg(TL_NO_DEVICE, Message, @LinkOk), 'message of -107');
  Check(RawByteString(PAnsiChar(Message)) = GbkNoDevice, 'message of -107 in GBK');
  CheckCode(0, LinkOk, 'linkOk of -107');
  CheckCode(0, tlGetErrMsg(TL_OK, Message, nil), 'message of 0');
  Check(RawByteString(PAnsiChar(Message)) = GbkOk, 'message of 0 in GBK');
  CheckCode(-100, tlGetErrMsg(Low(Int32), Message, nil), 'message of the lowest code');
  Check(StrLen(Message) = 25, 'the longest message fits its buffer');
end;

procedure NoDevice;
var
  Clock: TTerminalDateTime;
begin
  CheckCode(TL_NO_DEVICE, tlGetDateTime(7, @Clock), 'a port that names nothing');
  CheckCode(TL_NO_DEVICE, tlGoRunMul(TL_USB_PORT, 12345), 'a selector that no terminal has');
end;

procedure GbkNameOnSecondTerminal;
var
  Second: TTerminalListEntry;
  Files: array of TFileInfoRecord;
  Rec: TFileInfoRecord;
  Count: Int32;
  OnProgress: TTlProgressCallbackMul;
begin
  Second := Attached(1);
  CheckCode(tlHashDeviceName(Second.Path), Second.Selector, 'the listed selector');
  WriteFileBytes('local.bin', Pattern(3000));
  SetLength(Seen, 0);
  SetLength(SeenSelectors, 0);
  { A non-zero selector: the library calls the two-argument form. The callback goes through a
    variable of its type, so the compiler checks its calling convention. }
  OnProgress := RecordPercentMul;
  tlSetProgress(TL_PROGRESS_CALLBACK, @OnProgress);
  CheckCode(TL_OK, tlDownloadFileMul(TL_USB_PORT, 'local.bin', GbkName, Second.Selector), 'put');
  tlSetProgress(TL_PROGRESS_NONE, nil);
  Check(SeenText = '0 34 68 100 ', 'percentages: ' + SeenText);
  Check((Length(SeenSelectors) = 4) and (SeenSelectors[0] = Second.Selector), 'the selector passed along');
  Check(LogHolds('TERMSIM_USB_LOG', 'term-01 1 header PC->T ca fd be dd 2e 74 78 74 00 00 00 00 00 00 00 00 '
    + '00 00 00 00 00 00 00 00 ... (36 bytes)'), 'the GBK name on the wire');
  Check(ReadFileBytes(GetEnvironmentVariable('TERMSIM_USB_STORE') + '/term-01/' + GbkName) = Pattern(3000),
    'the file the second terminal holds');

  SetLength(Files, TL_MAX_FILE_RECORDS);
  CheckCode(TL_OK, tlGetNormalFileListMul(TL_USB_PORT, @Files[0], @Count, Second.Selector), 'list');
  CheckCode(1, Count, 'files listed');
  Check(RawByteString(PAnsiChar(@Files[0].Name)) = GbkName, 'the listed name');
  CheckCode(3000, Files[0].Size, 'the listed size');
  Check(CompareMem(@Files[0].DateTime, @SimulatorClock, 6), 'the listed date');

  CheckCode(TL_OK, tlUploadFileMul(TL_USB_PORT, GbkName, 'back.bin', Second.Selector), 'get');
  Check(ReadFileBytes('back.bin') = Pattern(3000), 'the fetched file');
  CheckCode(TL_INVALID_PARAMETER, tlGetFileInfoMul(TL_USB_PORT, 'missing.txt', @Rec, Second.Selector),
    'information on a missing file');
  CheckCode(TL_OK, tlCompleteDelFileMul(TL_USB_PORT, GbkName, Second.Selector), 'purge');
end;

procedure ProgressOneArgument;
var
  OnProgress: TTlProgressCallback;
begin
  WriteFileBytes('three.bin', Pattern(3000));
  SetLength(Seen, 0);
  OnProgress := RecordPercent;
  tlSetProgress(TL_PROGRESS_CALLBACK, @OnProgress);
  CheckCode(TL_OK, tlDownloadFile(TL_USB_PORT, 'three.bin', 'three.bin'), 'put to the first terminal');
  tlSetProgress(TL_PROGRESS_NONE, nil);
  Check(SeenText = '0 34 68 100 ', 'percentages: ' + SeenText);
  CheckCode(TL_OK, tlCompleteDelFile(TL_USB_PORT, 'three.bin'), 'purge');
end;

procedure ClockAndItems;
const
  Christmas: TTerminalDateTime = (31, 12, 24, 23, 59, 58);
var
  Clock: TTerminalDateTime;
  Item: array[0..TL_ITEM_SIZE - 1] of AnsiChar;
begin
  CheckCode(TL_OK, tlSetDateTime(TL_USB_PORT, @Christmas), 'set the clock');
  Check(LogHolds('TERMSIM_USB_LOG', 'term-00 7 clock PC->T 1f 0c 18 17 3b 3a'), 'the clock bytes on the wire');
  CheckCode(TL_OK, tlGetDateTime(TL_USB_PORT, @Clock), 'read the clock');
  Check(CompareMem(@Clock, @Christmas, 6), 'the clock read back');
  CheckCode(TL_OK, tlSetDateTime(TL_USB_PORT, @SimulatorClock), 'set the clock back');

  CheckCode(TL_OK, tlGetMachSysInfo(TL_USB_PORT, 4, Item), 'read system item 4');
  Check(RawByteString(PAnsiChar(Item)) = 'TERMSIM V1.00', 'system item 4: ' + PAnsiChar(Item));
  FillChar(Item, SizeOf(Item), 0);
  Item[0] := '9';
  CheckCode(TL_OK, tlSetMachInfo(TL_USB_PORT, 1, Item), 'write machine item 1');
  Check(LogHolds('TERMSIM_USB_LOG', 'term-00 H data PC->T 39 00 00 00 00 00 00 00'), 'the item bytes on the wire');
end;

procedure MemoryAndRecords;
var
  Written, Read: RawByteString;
  Length_: Int32;
begin
  Written := Pattern(3000);
  CheckCode(TL_OK, tlDownloadMemory(TL_USB_PORT, 3, $1000, 3000, @Written[1]), 'write memory');
  SetLength(Read, 4000);
  Length_ := 3000;
  CheckCode(TL_OK, tlUploadMemory(TL_USB_PORT, 3, $1000, @Length_, @Read[1]), 'read memory');
  CheckCode(3000, Length_, 'bytes granted');
  Check(Copy(Read, 1, 3000) = Written, 'memory read back');

  WriteFileBytes('out.bin', Pattern(3 * 64));
  CheckCode(TL_OK, tlDownloadData(TL_USB_PORT, 5, 7, 'out.bin'), 'put records');
  CheckCode(TL_OK, tlUploadData(TL_USB_PORT, 5, 7, 'in.bin'), 'get records');
  Check(ReadFileBytes('in.bin') = Pattern(3 * 64), 'records read back');
end;

procedure SerialFile;
var
  Files: array of TFileInfoRecord;
  Count: Int32;
begin
  WriteFileBytes('meter.txt', Pattern(3000));
  CheckCode(TL_OK, tlDownloadFile(1, 'meter.txt', 'METER.TXT'), 'put over COM1');
  SetLength(Files, TL_MAX_FILE_RECORDS);
  CheckCode(TL_OK, tlGetNormalFileList(1, @Files[0], @Count), 'list over COM1');
  Check((Count = 1) and (RawByteString(PAnsiChar(@Files[0].Name)) = 'meter.txt'), 'the name, lower-cased');
  Check(ReadFileBytes(GetEnvironmentVariable('TERMSIM_SERIAL_STORE') + '/meter.txt') = Pattern(3000),
    'the file the serial terminal holds');
end;

procedure TablesRoundTrip;
const
  Text = 'NAME:C 10 0'#13#10'QTY:N 5 2'#13#10#13#10#$D5#$C5#$C8#$FD';1.50'#13#10'meter 7;12.25'#13#10;
begin
  WriteFileBytes('in.txt', Text);
  CheckCode(TL_OK, tlTxtToDbf('in.txt', 'table.dbf', Ord(';')), 'text to DBF');
  CheckCode(TL_OK, tlDbfToTxt('table.dbf', 'out.txt', Ord(';')), 'DBF to text');
  Check(ReadFileBytes('out.txt') = Text, 'text read back');
  CheckCode(TL_FILE_OPEN_ERROR, tlDbfToTxt('missing.dbf', 'none.txt', Ord(';')), 'a missing table');
  Check(not FileExists('none.txt'), 'no text from a missing table');
end;

const
  Tests: array[0..8] of TTest = (
    (Name: 'records are laid out as the header''s'; Run: RecordLayouts),
    (Name: 'device selectors and GBK messages'; Run: SelectorsAndMessages),
    (Name: 'no device'; Run: NoDevice),
    (Name: 'a GBK name on the second USB terminal'; Run: GbkNameOnSecondTerminal),
    (Name: 'progress, one-argument form'; Run: ProgressOneArgument),
    (Name: 'clock and items'; Run: ClockAndItems),
    (Name: 'memory and data records'; Run: MemoryAndRecords),
    (Name: 'a file over the serial port'; Run: SerialFile),
    (Name: 'tables'; Run: TablesRoundTrip)
  );

begin
  RunTests(Tests);
end.
