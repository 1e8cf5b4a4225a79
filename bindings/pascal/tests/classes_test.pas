{ The class wrapper (termlinkclasses) against the terminal simulator, as
  bindings/testing/with_termsim.sh starts it: a terminal on COM1 and two USB terminals. Each
  test is one procedure of the table in the main block; the run ends with "N passed, N failed". }
program classes_test;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}

uses
  SysUtils, Classes, termlink, termlinkclasses, testtable;

{ The code of the ETerminalError that Call raises, or 0 when it raises none. }
type
  TCall = procedure;

function RaisedCode(Call: TCall; out Error: string): Int32;
begin
  Result := 0;
  Error := '';
  try
    Call;
  except
    on E: ETerminalError do
    begin
      Result := E.Code;
      Error := E.Message + '|' + string(E.CodeName) + '|' + string(E.GbkMessage);
    end;
  end;
end;

procedure ClockOfCom7;
var
  Terminal: TTerminal;
begin
  Terminal := TTerminal.Create(7);
  try
    Terminal.GetClock;
  finally
    Terminal.Free;
  end;
end;

procedure InfoOfMissingFile;
var
  Terminal: TTerminal;
begin
  Terminal := TTerminal.Create;
  try
    Terminal.FileInfo('missing.txt');
  finally
    Terminal.Free;
  end;
end;

procedure Failures_RaiseTheCodeAndItsTexts;
var
  Error: string;
begin
  Check(RaisedCode(ClockOfCom7, Error) = TL_NO_DEVICE, 'COM7 names nothing: NoDevice, got ' + Error);
  Check(Error = 'NoDevice: No terminal: the port cannot be opened, or no USB terminal matches. (-107)|NoDevice|'
    + #$C9#$E8#$B1#$B8#$B2#$BB#$B4#$E6#$D4#$DA, 'the exception''s texts: ' + Error);
  Check(RaisedCode(InfoOfMissingFile, Error) = TL_INVALID_PARAMETER, 'a missing file: InvalidParameter, got ' + Error);
  Check(TlCodeName(12345) = 'Unknown', 'an unknown code''s name');
end;

procedure FilesRoundTrip;
var
  Terminal: TTerminal;
  Files: TTerminalFiles;
  Info: TTerminalFile;
begin
  WriteFileBytes('Readings.DBF', 'abcdefghij');
  Terminal := TTerminal.Create;  { the first USB terminal }
  try
    Terminal.PutFile('Readings.DBF');
    Files := Terminal.ListFiles;
    Check((Length(Files) = 1) and (Files[0].Name = 'readings.dbf') and (Files[0].Size = 10),
      'the file is listed, lower-cased, with its size');
    Check(Files[0].HasDate and (FormatDateTime('yyyy-mm-dd hh:nn:ss', Files[0].Modified) = '2024-06-01 08:00:00'),
      'the file carries the simulator''s clock');
    Info := Terminal.FileInfo('readings.dbf');
    Check(Info.Number = Files[0].Number, 'FileInfo gives the listed number');
    Terminal.GetFile('readings.dbf', 'back.dbf');
    Check(FileExists('back.dbf'), 'GetFile writes the PC file');
    Terminal.DeleteFile('readings.dbf');
    Files := Terminal.ListDeletedFiles;
    Check((Length(Files) = 1) and (Files[0].Name = 'readings.dbf'), 'the deleted file is in the recycle bin');
    Terminal.RestoreFile(Files[0].Number);
    Check(Length(Terminal.ListFiles) = 1, 'the restored file is back');
  finally
    Terminal.Free;
  end;
end;

procedure ClockItemsAndMemory;
var
  Terminal: TTerminal;
  Data, Back: TBytes;
  I: Integer;
begin
  Terminal := TTerminal.Create;  { the first USB terminal }
  try
    Terminal.SetClock(EncodeDate(2031, 12, 24) + EncodeTime(18, 30, 5, 0));
    Check(FormatDateTime('yyyy-mm-dd hh:nn:ss', Terminal.GetClock) = '2031-12-24 18:30:05', 'the clock reads back');
    Terminal.SetMachineInfo(1, 'PW42');
    Check(Terminal.GetMachineInfo(1) = 'PW42', 'machine item 1 reads back: ' + string(Terminal.GetMachineInfo(1)));
    SetLength(Data, 300);
    for I := 0 to High(Data) do Data[I] := Byte(I * 7);
    Terminal.WriteMemory(1, $1000, Data);
    Back := Terminal.ReadMemory(1, $1000, 300);
    Check((Length(Back) = 300) and CompareMem(@Back[0], @Data[0], 300), 'memory reads back');
  finally
    Terminal.Free;
  end;
end;

procedure Tables;
var
  Lines: TStringList;
begin
  WriteFileBytes('in.txt', 'NAME:C 10 0'#13#10'QTY:N 5 0'#13#10#13#10'abc;12'#13#10);
  TextToDbf('in.txt', 'table.dbf', ';');
  DbfToText('table.dbf', 'out.txt', ';');
  Lines := TStringList.Create;
  try
    Lines.LoadFromFile('out.txt');
    Check((Lines.Count = 4) and (Lines[0] = 'NAME:C 10 0') and (Lines[1] = 'QTY:N 5 0') and (Lines[2] = '')
      and (Lines[3] = 'abc;12'), 'the text form round trip: ' + Lines.Text);
  finally
    Lines.Free;
  end;
end;

const
  Tests: array[0..3] of TTest = (
    (Name: 'failures raise ETerminalError with the code and its texts'; Run: Failures_RaiseTheCodeAndItsTexts),
    (Name: 'files, the recycle bin, over USB'; Run: FilesRoundTrip),
    (Name: 'clock, items and memory'; Run: ClockItemsAndMemory),
    (Name: 'tables'; Run: Tables)
  );

begin
  RunTests(Tests);
end.
