program classes_example;  { the same with the class wrapper: failures raise ETerminalError }
{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}
uses SysUtils, termlink, termlinkclasses;
var
  Terminal: TTerminal;
  F: TTerminalFile;
begin
  Terminal := TTerminal.Create;  { the first USB terminal; TTerminal.Create(3) is the one on COM3 }
  try
    try
      Terminal.PutFile('readings.dbf');
      for F in Terminal.ListFiles do
        WriteLn(F.Number, ' ', F.Size, ' ', F.Name);
    except
      on E: ETerminalError do
      begin
        WriteLn(E.Message);  { "NoDevice: No terminal: ... (-107)" }
        Halt(1);
      end;
    end;
  finally
    Terminal.Free;
  end;
end.
