program example;  { sends a file to the first USB terminal, then lists the terminal's files }
{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}
uses termlink;
var
  Files: array of TFileInfoRecord;
  Count, I, Code: Int32;
  Message: array[0..TL_MESSAGE_SIZE - 1] of AnsiChar;
begin
  Code := tlDownloadFile(TL_USB_PORT, 'readings.dbf', 'readings.dbf');
  SetLength(Files, TL_MAX_FILE_RECORDS);  { no length goes to the library: room for any list }
  if Code = TL_OK then Code := tlGetNormalFileList(TL_USB_PORT, @Files[0], @Count);
  if Code <> TL_OK then begin
    tlGetErrMsg(Code, Message, nil);  { GBK text }
    WriteLn('error ', Code, ': ', PAnsiChar(Message)); Halt(1);
  end;
  for I := 0 to Count - 1 do
    WriteLn(Files[I].Number, ' ', Files[I].Size, ' ', PAnsiChar(@Files[I].Name));
end.
