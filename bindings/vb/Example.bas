Attribute VB_Name = "TermlinkExample"
' termlink from VB6 or VBA: finds the terminal, shows its clock, lists its files and copies the
' first one to the PC, with the copy's progress. Add termlink.bas and this module to a project;
' in VB6 make Sub Main the start-up object, in VBA run the macro Main. termlink.dll must be where
' Windows finds it: beside the program, or in a folder on PATH (64-bit Office needs the 64-bit
' DLL of the win64 SDK). What it prints goes to the Immediate window.
Option Explicit

' The progress callback: a Public Sub of a standard module, given with AddressOf. The library
' calls it on the thread of the transfer, with the percentage (0 first, then up to 100).
Public Sub OnProgress(ByVal percent As Long)
    Debug.Print "copying: " & percent & "%"
End Sub

Public Sub Main()
    Dim port As Long
    Dim version As Long
    Dim clock(0 To 5) As Byte
    Dim files() As FileInfoRecord
    Dim count As Long
    Dim i As Long
    Dim result As Long
    Dim fileName As String

    On Error GoTo Failed
    version = tlGetVersion()
    Debug.Print "termlink " & (version \ 65536) & "." & ((version \ 256) And 255) & "." & (version And 255)

    port = tlCheckPort()   ' 255 (USB), else COM1 to COM4
    TlCheck IIf(port < 0, port, TL_OK)

    TlCheck tlGetDateTime(port, clock(0))
    Debug.Print "terminal clock: " & (2000 + clock(0)) & "-" & clock(1) & "-" & clock(2) & " " & _
                clock(3) & ":" & clock(4) & ":" & clock(5)

    ' No length goes to the library: room for the longest list.
    ReDim files(0 To TL_MAX_FILE_RECORDS - 1)
    TlCheck tlGetNormalFileList(port, files(0), count)
    For i = 0 To count - 1
        Debug.Print files(i).number, TlUnsigned(files(i).size), TlGbkText(files(i).fileName)
    Next i

    If count > 0 Then
        ' upload: terminal -> PC. A name of ASCII characters reads the same in any code page.
        fileName = TlGbkText(files(0).fileName)
        tlSetProgress TL_PROGRESS_CALLBACK, AddressOf OnProgress
        result = tlUploadFile(port, fileName, Environ$("TEMP") & "\" & fileName)
        tlSetProgress TL_PROGRESS_NONE, 0
        TlCheck result
        Debug.Print fileName & " copied to " & Environ$("TEMP")
    End If
    Exit Sub

Failed:
    MsgBox Err.Description, vbExclamation, "termlink"
End Sub
