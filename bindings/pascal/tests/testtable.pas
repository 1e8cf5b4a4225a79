{ What the Pascal test programs share: the checks a test makes, files of bytes, and the run of a
  table of tests that ends with "N passed, N failed". }
unit testtable;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}

interface

uses
  SysUtils, Classes;

type
  TTest = record
    Name: string;
    Run: procedure;
  end;

{ Records a failure of the running test unless Condition holds. }
procedure Check(Condition: Boolean; const What: string);
procedure CheckCode(Expected, Actual: Int32; const What: string);
function ReadFileBytes(const Path: string): RawByteString;
procedure WriteFileBytes(const Path: string; const Data: RawByteString);
{ Runs each test: "ok: NAME", or "FAIL: NAME: " and what failed (an exception counts), then
  "N passed, N failed"; halts with exit status 1 when a test failed. }
procedure RunTests(const Tests: array of TTest);

implementation

var
  Failures: TStringList;

procedure Check(Condition: Boolean; const What: string);
begin
  if not Condition then Failures.Add(What);
end;

procedure CheckCode(Expected, Actual: Int32; const What: string);
begin
  Check(Expected = Actual, Format('%s: result %d, wanted %d', [What, Actual, Expected]));
end;

function ReadFileBytes(const Path: string): RawByteString;
var
  Stream: TFileStream;
begin
  Result := '';
  Stream := TFileStream.Create(Path, fmOpenRead);
  try
    SetLength(Result, Stream.Size);
    if Stream.Size > 0 then Stream.ReadBuffer(Result[1], Stream.Size);
  finally
    Stream.Free;
  end;
end;

procedure WriteFileBytes(const Path: string; const Data: RawByteString);
var
  Stream: TFileStream;
begin
  Stream := TFileStream.Create(Path, fmCreate);
  try
    if Length(Data) > 0 then Stream.WriteBuffer(Data[1], Length(Data));
  finally
    Stream.Free;
  end;
end;

procedure RunTests(const Tests: array of TTest);
var
  I, Passed, Failed: Integer;
begin
  Passed := 0;
  Failed := 0;
  for I := Low(Tests) to High(Tests) do
  begin
    Failures.Clear;
    try
      Tests[I].Run;
    except
      on E: Exception do Failures.Add(E.ClassName + ': ' + E.Message);
    end;
    if Failures.Count = 0 then
    begin
      WriteLn('ok: ', Tests[I].Name);
      Inc(Passed);
    end
    else
    begin
      WriteLn('FAIL: ', Tests[I].Name, ': ', Failures.CommaText);
      Inc(Failed);
    end;
  end;
  WriteLn(Passed, ' passed, ', Failed, ' failed');
  if Failed > 0 then Halt(1);
end;

initialization
  Failures := TStringList.Create;

finalization
  Failures.Free;

end.
