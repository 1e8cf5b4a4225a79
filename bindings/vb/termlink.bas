Attribute VB_Name = "TermlinkApi"
' termlink for VB6 and VBA: every export of termlink.dll, its records and its codes.
'
' Add this module to a project (VB6: Project > Add Module; VBA: File > Import File). The
' functions are the library's own, called as the C header declares them; docs/using-termlink.md
' ("VB6 and VBA") explains the rules, briefly:
'
' - Which DLL. VB6 and 32-bit Office load the 32-bit termlink.dll; 64-bit Office loads the
'   64-bit one (the win64 SDK). Put it beside the program or the document's host, or in a
'   folder on PATH; VBA 7 reads the declarations of the first block below (PtrSafe, LongPtr),
'   VB6 and older VBA those after #Else.
' - Results. Each function returns 0 or a negative result code; TlErrorText(code) gives its
'   English name and sentence, TlCheck(code) raises it as a VB error.
' - Texts in: PC paths and terminal file names are String, passed ByVal (VB converts them to
'   the system's ANSI code page; a name with Chinese characters needs the GBK code page 936).
' - Buffers out, and bytes in: a Byte array, passed as its first element ByRef
'   (tlGetErrMsg(code, message(0), linkOk)). Size the array as the function's comment in
'   termlink.h says: no length goes to the library. Pass ByVal 0& where the header allows null.
' - Records: the Types below, passed ByRef; an array of them as its first element. HcFileRecord
'   and HcSysInfo have fields at offsets a VB Type cannot hold (VB aligns a Long to 4 bytes):
'   they are one Byte array (raw), read with TlUInt32At and TlGbkText.
' - Progress callbacks: a Public Sub in a standard module, given with AddressOf, taking
'   ByVal percent As Long (and ByVal deviceSelector As Long, once the program has opened a
'   USB terminal with a selector other than 0).
' - Unsigned numbers (sizes, addresses) are Long: TlUnsigned(value) gives them as a Double.
'
' bindings/declarations/check_declarations.py checks every Declare and Type against the headers.
Option Explicit

' ---- Version of the headers this module was written from -----------------------------------
Public Const TL_VERSION_MAJOR As Long = 0
Public Const TL_VERSION_MINOR As Long = 1
Public Const TL_VERSION_PATCH As Long = 0

' ---- Result codes ----------------------------------------------------------------------------
Public Const TL_OK As Long = 0                       ' Ok: the operation completed
Public Const TL_INVALID_PARAMETER As Long = -100     ' InvalidParameter: the terminal refused the request
Public Const TL_FILE_FORMAT_ERROR As Long = -101     ' FileFormatError: a PC file has not the expected layout
Public Const TL_TIMEOUT As Long = -102               ' Timeout: a transfer did not finish in time
Public Const TL_PROTOCOL_ERROR As Long = -103        ' ProtocolError: unexpected reply, or no handshake
Public Const TL_FILE_OPEN_ERROR As Long = -104       ' FileOpenError: a PC file cannot be opened or created
Public Const TL_PORT_INIT_ERROR As Long = -105       ' PortInitError: the serial port refused its settings
Public Const TL_PORT_IN_USE As Long = -106           ' PortInUse: a USB pipe of the terminal cannot be opened
Public Const TL_NO_DEVICE As Long = -107             ' NoDevice: no such port or terminal
Public Const TL_WRITE_FAILED As Long = -108          ' WriteFailed: a write could not be started
Public Const TL_READ_FAILED As Long = -109           ' ReadFailed: a read could not be started
Public Const TL_LEGACY_UNAVAILABLE As Long = -120    ' LegacyUnavailable: older library or entry missing

' ---- Ports, progress modes, buffer sizes -----------------------------------------------------
Public Const TL_USB_PORT As Long = 255               ' any other port n is the serial port COMn
Public Const TL_PROGRESS_NONE As Long = 0
Public Const TL_PROGRESS_CALLBACK As Long = 1        ' target: AddressOf a Public Sub of a standard module
Public Const TL_PROGRESS_WINDOW As Long = 2          ' target: owner window (hWnd)
Public Const TL_PROGRESS_MESSAGE As Long = 3         ' target: window receiving the registered message
Public Const TL_MESSAGE_SIZE As Long = 26            ' tlGetErrMsg: the longest message and its NUL
Public Const TL_ITEM_SIZE As Long = 256              ' item reads, and item writes (zero-filled)
Public Const TL_MAX_TERMINALS As Long = 256          ' tlGetMachListMul writes at most this many entries
Public Const TL_MAX_FILE_RECORDS As Long = 65535     ' a file list's count is 16 bits
Public Const TL_ERROR_NAME_BYTES As Long = 24        ' tlGetErrText: every name and its NUL
Public Const TL_ERROR_SENTENCE_BYTES As Long = 128   ' tlGetErrText: every sentence and its NUL

' ---- Records (packed as the library writes them) ---------------------------------------------
' FileInfoRecord, TerminalListEntry: the library's own. The rest: the older libraries' exports.

Public Type TerminalListEntry
    port As Long
    selector As Long
    path(0 To 255) As Byte
End Type

Public Type FileInfoRecord
    size As Long
    number As Long
    fileName(0 To 31) As Byte
    aux(0 To 5) As Byte
    fileDateTime(0 To 5) As Byte
End Type

Public Type LegacyListRecord
    size As Long
    fileName(0 To 19) As Byte
End Type

Public Type LegacyDeletedRecord
    size As Long
    number As Integer
    fileName(0 To 19) As Byte
    fileDay As Byte
    fileMonth As Byte
    fileYear As Byte
    fileSecond As Byte
    fileMinute As Byte
    fileHour As Byte
End Type

Public Type HcDate
    dateYear As Integer
    dateMonth As Byte
    dateDay As Byte
End Type

Public Type HcTime
    timeHour As Byte
    timeMinute As Byte
    timeSecond As Byte
    zero As Byte
End Type

Public Type HcFileRecord
    raw(0 To 31) As Byte
End Type

Public Type HcSysInfo
    raw(0 To 127) As Byte
End Type

Public Type HcThreadStatus
    status As Long
    percent As Long
    reserved(0 To 539) As Byte
End Type

' ---- Exports, in the headers' order: the library's own, its extensions, the older libraries' --
#If VBA7 Then
Public Declare PtrSafe Function tlHashDeviceName Lib "termlink.dll" Alias "tlHashDeviceName" (ByVal deviceName As String) As Long
Public Declare PtrSafe Function tlCheckPort Lib "termlink.dll" Alias "tlCheckPort" () As Long
Public Declare PtrSafe Function tlGetMachListMul Lib "termlink.dll" Alias "tlGetMachListMul" (ByRef entries As TerminalListEntry, ByRef count As Long) As Long
Public Declare PtrSafe Function tlGetErrMsg Lib "termlink.dll" Alias "tlGetErrMsg" (ByVal code As Long, ByRef message As Byte, ByRef linkOk As Long) As Long
Public Declare PtrSafe Function tlSetProgress Lib "termlink.dll" Alias "tlSetProgress" (ByVal mode As Long, ByVal target As LongPtr) As Long
Public Declare PtrSafe Function tlGoRunMul Lib "termlink.dll" Alias "tlGoRunMul" (ByVal port As Long, ByVal deviceSelector As Long) As Long
Public Declare PtrSafe Function tlGoRun Lib "termlink.dll" Alias "tlGoRun" (ByVal port As Long) As Long
Public Declare PtrSafe Function tlGetDateTimeMul Lib "termlink.dll" Alias "tlGetDateTimeMul" (ByVal port As Long, ByRef clock As Byte, ByVal deviceSelector As Long) As Long
Public Declare PtrSafe Function tlGetDateTime Lib "termlink.dll" Alias "tlGetDateTime" (ByVal port As Long, ByRef clock As Byte) As Long
Public Declare PtrSafe Function tlSetDateTimeMul Lib "termlink.dll" Alias "tlSetDateTimeMul" (ByVal port As Long, ByRef clock As Byte, ByVal deviceSelector As Long) As Long
Public Declare PtrSafe Function tlSetDateTime Lib "termlink.dll" Alias "tlSetDateTime" (ByVal port As Long, ByRef clock As Byte) As Long
Public Declare PtrSafe Function tlGetMachInfoMul Lib "termlink.dll" Alias "tlGetMachInfoMul" (ByVal port As Long, ByVal item As Long, ByRef buffer As Byte, ByVal deviceSelector As Long) As Long
Public Declare PtrSafe Function tlGetMachInfo Lib "termlink.dll" Alias "tlGetMachInfo" (ByVal port As Long, ByVal item As Long, ByRef buffer As Byte) As Long
Public Declare PtrSafe Function tlSetMachInfoMul Lib "termlink.dll" Alias "tlSetMachInfoMul" (ByVal port As Long, ByVal item As Long, ByRef data As Byte, ByVal deviceSelector As Long) As Long
Public Declare PtrSafe Function tlSetMachInfo Lib "termlink.dll" Alias "tlSetMachInfo" (ByVal port As Long, ByVal item As Long, ByRef data As Byte) As Long
Public Declare PtrSafe Function tlGetMachSysInfoMul Lib "termlink.dll" Alias "tlGetMachSysInfoMul" (ByVal port As Long, ByVal item As Long, ByRef buffer As Byte, ByVal deviceSelector As Long) As Long
Public Declare PtrSafe Function tlGetMachSysInfo Lib "termlink.dll" Alias "tlGetMachSysInfo" (ByVal port As Long, ByVal item As Long, ByRef buffer As Byte) As Long
Public Declare PtrSafe Function tlSetMachSysInfoMul Lib "termlink.dll" Alias "tlSetMachSysInfoMul" (ByVal port As Long, ByVal item As Long, ByRef data As Byte, ByVal deviceSelector As Long) As Long
Public Declare PtrSafe Function tlSetMachSysInfo Lib "termlink.dll" Alias "tlSetMachSysInfo" (ByVal port As Long, ByVal item As Long, ByRef data As Byte) As Long
Public Declare PtrSafe Function tlDownloadFileMul Lib "termlink.dll" Alias "tlDownloadFileMul" (ByVal port As Long, ByVal pcPath As String, ByVal terminalName As String, ByVal deviceSelector As Long) As Long
Public Declare PtrSafe Function tlDownloadFile Lib "termlink.dll" Alias "tlDownloadFile" (ByVal port As Long, ByVal pcPath As String, ByVal terminalName As String) As Long
Public Declare PtrSafe Function tlUploadFileMul Lib "termlink.dll" Alias "tlUploadFileMul" (ByVal port As Long, ByVal terminalName As String, ByVal pcPath As String, ByVal deviceSelector As Long) As Long
Public Declare PtrSafe Function tlUploadFile Lib "termlink.dll" Alias "tlUploadFile" (ByVal port As Long, ByVal terminalName As String, ByVal pcPath As String) As Long
Public Declare PtrSafe Function tlGetNormalFileListMul Lib "termlink.dll" Alias "tlGetNormalFileListMul" (ByVal port As Long, ByRef records As FileInfoRecord, ByRef count As Long, ByVal deviceSelector As Long) As Long
Public Declare PtrSafe Function tlGetNormalFileList Lib "termlink.dll" Alias "tlGetNormalFileList" (ByVal port As Long, ByRef records As FileInfoRecord, ByRef count As Long) As Long
Public Declare PtrSafe Function tlGetDelFileListMul Lib "termlink.dll" Alias "tlGetDelFileListMul" (ByVal port As Long, ByRef records As FileInfoRecord, ByRef count As Long, ByVal deviceSelector As Long) As Long
Public Declare PtrSafe Function tlGetDelFileList Lib "termlink.dll" Alias "tlGetDelFileList" (ByVal port As Long, ByRef records As FileInfoRecord, ByRef count As Long) As Long
Public Declare PtrSafe Function tlGetFileInfoMul Lib "termlink.dll" Alias "tlGetFileInfoMul" (ByVal port As Long, ByVal terminalName As String, ByRef record As FileInfoRecord, ByVal deviceSelector As Long) As Long
Public Declare PtrSafe Function tlGetFileInfo Lib "termlink.dll" Alias "tlGetFileInfo" (ByVal port As Long, ByVal terminalName As String, ByRef record As FileInfoRecord) As Long
Public Declare PtrSafe Function tlDeleteFileMul Lib "termlink.dll" Alias "tlDeleteFileMul" (ByVal port As Long, ByVal terminalName As String, ByVal deviceSelector As Long) As Long
Public Declare PtrSafe Function tlDeleteFile Lib "termlink.dll" Alias "tlDeleteFile" (ByVal port As Long, ByVal terminalName As String) As Long
Public Declare PtrSafe Function tlCompleteDelFileMul Lib "termlink.dll" Alias "tlCompleteDelFileMul" (ByVal port As Long, ByVal terminalName As String, ByVal deviceSelector As Long) As Long
Public Declare PtrSafe Function tlCompleteDelFile Lib "termlink.dll" Alias "tlCompleteDelFile" (ByVal port As Long, ByVal terminalName As String) As Long
Public Declare PtrSafe Function tlRestoreFileMul Lib "termlink.dll" Alias "tlRestoreFileMul" (ByVal port As Long, ByVal fileNumber As Long, ByVal deviceSelector As Long) As Long
Public Declare PtrSafe Function tlRestoreFile Lib "termlink.dll" Alias "tlRestoreFile" (ByVal port As Long, ByVal fileNumber As Long) As Long
Public Declare PtrSafe Function tlDelRecyleFileMul Lib "termlink.dll" Alias "tlDelRecyleFileMul" (ByVal port As Long, ByVal fileNumber As Long, ByVal deviceSelector As Long) As Long
Public Declare PtrSafe Function tlDelRecyleFile Lib "termlink.dll" Alias "tlDelRecyleFile" (ByVal port As Long, ByVal fileNumber As Long) As Long
Public Declare PtrSafe Function tlUploadMemoryMul Lib "termlink.dll" Alias "tlUploadMemoryMul" (ByVal port As Long, ByVal area As Long, ByVal address As Long, ByRef length As Long, ByRef buffer As Byte, ByVal deviceSelector As Long) As Long
Public Declare PtrSafe Function tlUploadMemory Lib "termlink.dll" Alias "tlUploadMemory" (ByVal port As Long, ByVal area As Long, ByVal address As Long, ByRef length As Long, ByRef buffer As Byte) As Long
Public Declare PtrSafe Function tlDownloadMemoryMul Lib "termlink.dll" Alias "tlDownloadMemoryMul" (ByVal port As Long, ByVal area As Long, ByVal address As Long, ByVal length As Long, ByRef buffer As Byte, ByVal deviceSelector As Long) As Long
Public Declare PtrSafe Function tlDownloadMemory Lib "termlink.dll" Alias "tlDownloadMemory" (ByVal port As Long, ByVal area As Long, ByVal address As Long, ByVal length As Long, ByRef buffer As Byte) As Long
Public Declare PtrSafe Function tlUploadData Lib "termlink.dll" Alias "tlUploadData" (ByVal port As Long, ByVal first As Long, ByVal last As Long, ByVal pcPath As String) As Long
Public Declare PtrSafe Function tlDownloadData Lib "termlink.dll" Alias "tlDownloadData" (ByVal port As Long, ByVal first As Long, ByVal last As Long, ByVal pcPath As String) As Long
Public Declare PtrSafe Function tlTxtToDbf Lib "termlink.dll" Alias "tlTxtToDbf" (ByVal textPath As String, ByVal dbfPath As String, ByVal delimiter As Long) As Long
Public Declare PtrSafe Function tlDbfToTxt Lib "termlink.dll" Alias "tlDbfToTxt" (ByVal dbfPath As String, ByVal textPath As String, ByVal delimiter As Long) As Long
Public Declare PtrSafe Function tlGetVersion Lib "termlink.dll" Alias "tlGetVersion" () As Long
Public Declare PtrSafe Function tlGetErrText Lib "termlink.dll" Alias "tlGetErrText" (ByVal code As Long, ByRef codeName As Byte, ByVal nameBytes As Long, ByRef sentence As Byte, ByVal sentenceBytes As Long) As Long
Public Declare PtrSafe Function FileSend Lib "termlink.dll" Alias "FileSend" (ByVal pcPath As String, ByVal terminalName As String) As Long
Public Declare PtrSafe Function FileReceive Lib "termlink.dll" Alias "FileReceive" (ByVal terminalName As String, ByVal pcPath As String) As Long
Public Declare PtrSafe Function SetCBJDateTime Lib "termlink.dll" Alias "SetCBJDateTime" (ByVal dateText As String, ByVal timeText As String) As Long
Public Declare PtrSafe Function openport Lib "termlink.dll" Alias "openport" (ByVal port As Long) As Long
Public Declare PtrSafe Function closeport Lib "termlink.dll" Alias "closeport" () As Long
Public Declare PtrSafe Function set_progress Lib "termlink.dll" Alias "set_progress" (ByVal mode As Long, ByVal target As LongPtr) As Long
Public Declare PtrSafe Function get_ver Lib "termlink.dll" Alias "get_ver" (ByVal lead As LongPtr, ByRef textBuffer As Byte) As Long
Public Declare PtrSafe Function getverfile Lib "termlink.dll" Alias "getverfile" (ByVal lead As LongPtr) As Long
Public Declare PtrSafe Function downfile Lib "termlink.dll" Alias "downfile" (ByVal lead As LongPtr, ByVal pcPath As String) As Long
Public Declare PtrSafe Function upload Lib "termlink.dll" Alias "upload" (ByVal lead As LongPtr, ByVal path As String, ByVal extra1 As LongPtr, ByVal extra2 As LongPtr, ByVal extra3 As LongPtr, ByVal extra4 As LongPtr, ByVal extra5 As LongPtr) As Long
Public Declare PtrSafe Function uploadtofile Lib "termlink.dll" Alias "uploadtofile" (ByVal lead As LongPtr, ByVal terminalName As String, ByVal pcPath As String, ByVal extra1 As LongPtr, ByVal extra2 As LongPtr, ByVal extra3 As LongPtr, ByVal extra4 As LongPtr, ByVal extra5 As LongPtr) As Long
Public Declare PtrSafe Function upfile Lib "termlink.dll" Alias "upfile" (ByVal lead As LongPtr, ByVal path As String) As Long
Public Declare PtrSafe Function uptofile Lib "termlink.dll" Alias "uptofile" (ByVal lead As LongPtr, ByVal terminalName As String, ByVal pcPath As String) As Long
Public Declare PtrSafe Function deletefile Lib "termlink.dll" Alias "deletefile" (ByVal lead As LongPtr, ByVal terminalName As String) As Long
Public Declare PtrSafe Function ramup Lib "termlink.dll" Alias "ramup" (ByVal argument1 As LongPtr, ByVal argument2 As LongPtr, ByVal argument3 As LongPtr, ByVal argument4 As LongPtr) As Long
Public Declare PtrSafe Function ramdown Lib "termlink.dll" Alias "ramdown" (ByVal argument1 As LongPtr, ByVal argument2 As LongPtr, ByVal argument3 As LongPtr, ByVal argument4 As LongPtr) As Long
Public Declare PtrSafe Function bbug Lib "termlink.dll" Alias "bbug" (ByVal argument1 As LongPtr, ByVal argument2 As LongPtr, ByVal argument3 As LongPtr) As Long
Public Declare PtrSafe Function erase_flash Lib "termlink.dll" Alias "erase_flash" (ByVal argument1 As LongPtr, ByVal argument2 As LongPtr, ByVal argument3 As LongPtr) As Long
Public Declare PtrSafe Function gorun Lib "termlink.dll" Alias "gorun" (ByVal lead As LongPtr) As Long
Public Declare PtrSafe Function memup Lib "termlink.dll" Alias "memup" (ByVal argument1 As LongPtr, ByVal argument2 As LongPtr, ByVal argument3 As LongPtr, ByVal argument4 As LongPtr) As Long
Public Declare PtrSafe Function memdown Lib "termlink.dll" Alias "memdown" (ByVal argument1 As LongPtr, ByVal argument2 As LongPtr, ByVal argument3 As LongPtr, ByVal argument4 As LongPtr) As Long
Public Declare PtrSafe Function getmachinfo Lib "termlink.dll" Alias "getmachinfo" (ByVal lead As LongPtr, ByVal kind As Long, ByRef textBuffer As Byte) As Long
Public Declare PtrSafe Function getfilelen Lib "termlink.dll" Alias "getfilelen" (ByVal lead As LongPtr, ByVal terminalName As String, ByRef length As Long) As Long
Public Declare PtrSafe Function getlistbuf Lib "termlink.dll" Alias "getlistbuf" (ByVal lead As LongPtr, ByRef records As LegacyListRecord, ByRef count As Long) As Long
Public Declare PtrSafe Function getdellist Lib "termlink.dll" Alias "getdellist" (ByVal lead As LongPtr, ByRef records As LegacyDeletedRecord, ByRef count As Long) As Long
Public Declare PtrSafe Function getlist Lib "termlink.dll" Alias "getlist" (ByVal lead As LongPtr) As Long
Public Declare PtrSafe Function getmno Lib "termlink.dll" Alias "getmno" (ByVal lead As LongPtr, ByRef textBuffer As Byte) As Long
Public Declare PtrSafe Function getnumfile Lib "termlink.dll" Alias "getnumfile" (ByVal lead As LongPtr) As Long
Public Declare PtrSafe Function wGetDateTime Lib "termlink.dll" Alias "wGetDateTime" (ByRef dateText As Byte, ByRef timeText As Byte, ByVal extra1 As LongPtr, ByVal extra2 As LongPtr) As Long
Public Declare PtrSafe Function wSetDateTime Lib "termlink.dll" Alias "wSetDateTime" (ByVal dateText As String, ByVal timeText As String, ByVal extra1 As LongPtr, ByVal extra2 As LongPtr) As Long
Public Declare PtrSafe Function restore_file Lib "termlink.dll" Alias "restore_file" (ByVal lead As LongPtr, ByVal fileNumber As Long) As Long
Public Declare PtrSafe Function get_errmsg Lib "termlink.dll" Alias "get_errmsg" (ByVal argument1 As LongPtr, ByVal argument2 As LongPtr, ByVal argument3 As LongPtr) As Long
Public Declare PtrSafe Function txttodbf Lib "termlink.dll" Alias "txttodbf" (ByVal argument1 As LongPtr, ByVal argument2 As LongPtr, ByVal argument3 As LongPtr) As Long
Public Declare PtrSafe Function hs_state Lib "termlink.dll" Alias "hs_state" (ByVal state As Long) As Long
Public Declare PtrSafe Function down_psd_new Lib "termlink.dll" Alias "down_psd_new" (ByVal lead As LongPtr, ByRef data As Byte) As Long
Public Declare PtrSafe Function down_psd Lib "termlink.dll" Alias "down_psd" (ByRef data As Byte) As Long
Public Declare PtrSafe Function down_prg Lib "termlink.dll" Alias "down_prg" (ByVal pcPath As String) As Long
Public Declare PtrSafe Function down_dbf Lib "termlink.dll" Alias "down_dbf" (ByVal pcPath As String, ByVal extra As LongPtr) As Long
Public Declare PtrSafe Function up_dbf Lib "termlink.dll" Alias "up_dbf" (ByVal path As String, ByVal extra As LongPtr) As Long
Public Declare PtrSafe Function del_dbf Lib "termlink.dll" Alias "del_dbf" (ByVal lead As LongPtr) As Long
Public Declare PtrSafe Function GetHcSysInfo Lib "termlink.dll" Alias "GetHcSysInfo" (ByVal lead1 As LongPtr, ByVal lead2 As LongPtr, ByVal reportPath As String, ByRef info As HcSysInfo) As Long
Public Declare PtrSafe Function GetHcDirInfo Lib "termlink.dll" Alias "GetHcDirInfo" (ByVal lead1 As LongPtr, ByVal lead2 As LongPtr, ByVal pattern As String, ByVal listingPath As String, ByRef count As Long, ByRef totalSize As Long, ByVal extra As LongPtr) As Long
Public Declare PtrSafe Function GetHcFileInfo Lib "termlink.dll" Alias "GetHcFileInfo" (ByVal lead1 As LongPtr, ByVal lead2 As LongPtr, ByVal pattern As String, ByRef record As HcFileRecord) As Long
Public Declare PtrSafe Function GetHcNextFileInfo Lib "termlink.dll" Alias "GetHcNextFileInfo" (ByVal lead1 As LongPtr, ByVal lead2 As LongPtr, ByRef record As HcFileRecord) As Long
Public Declare PtrSafe Function SendFileToHc Lib "termlink.dll" Alias "SendFileToHc" (ByVal lead1 As LongPtr, ByVal lead2 As LongPtr, ByVal terminalName As String, ByVal pcPath As String, ByVal extra1 As LongPtr, ByVal extra2 As LongPtr) As Long
Public Declare PtrSafe Function GetHcFile Lib "termlink.dll" Alias "GetHcFile" (ByVal lead1 As LongPtr, ByVal lead2 As LongPtr, ByVal terminalName As String, ByVal pcPath As String, ByVal extra As LongPtr) As Long
Public Declare PtrSafe Function DelHcFile Lib "termlink.dll" Alias "DelHcFile" (ByVal lead1 As LongPtr, ByVal lead2 As LongPtr, ByVal terminalName As String, ByVal extra As LongPtr) As Long
Public Declare PtrSafe Function SetHcDateTime Lib "termlink.dll" Alias "SetHcDateTime" (ByVal lead1 As LongPtr, ByVal lead2 As LongPtr, ByRef hcDate As HcDate, ByRef hcTime As HcTime) As Long
Public Declare PtrSafe Function thrdSendFileToHc Lib "termlink.dll" Alias "thrdSendFileToHc" (ByVal lead1 As LongPtr, ByVal lead2 As LongPtr, ByVal terminalName As String, ByVal pcPath As String, ByVal extra1 As LongPtr, ByVal extra2 As LongPtr) As Long
Public Declare PtrSafe Function thrdGetHcFile Lib "termlink.dll" Alias "thrdGetHcFile" (ByVal lead1 As LongPtr, ByVal lead2 As LongPtr, ByVal terminalName As String, ByVal pcPath As String, ByVal extra As LongPtr) As Long
Public Declare PtrSafe Function thrdQueryStatus Lib "termlink.dll" Alias "thrdQueryStatus" () As Long
Public Declare PtrSafe Function thrdQueryPercent Lib "termlink.dll" Alias "thrdQueryPercent" () As Long
Public Declare PtrSafe Function thrdQueryStatusEx Lib "termlink.dll" Alias "thrdQueryStatusEx" (ByRef status As HcThreadStatus) As Long
Public Declare PtrSafe Function thrdStop Lib "termlink.dll" Alias "thrdStop" (ByVal extra As LongPtr) As Long
Public Declare PtrSafe Function GetErrorMsg Lib "termlink.dll" Alias "GetErrorMsg" (ByVal argument1 As LongPtr, ByVal argument2 As LongPtr) As Long
Public Declare PtrSafe Function HcGetCurDir Lib "termlink.dll" Alias "HcGetCurDir" (ByVal lead1 As LongPtr, ByVal lead2 As LongPtr, ByRef folder As Byte) As Long
Public Declare PtrSafe Function HcMakeDir Lib "termlink.dll" Alias "HcMakeDir" (ByVal lead1 As LongPtr, ByVal lead2 As LongPtr, ByVal folder As String) As Long
Public Declare PtrSafe Function HcDelDir Lib "termlink.dll" Alias "HcDelDir" (ByVal lead1 As LongPtr, ByVal lead2 As LongPtr, ByVal folder As String) As Long
Public Declare PtrSafe Function HcRescue Lib "termlink.dll" Alias "HcRescue" (ByVal lead1 As LongPtr, ByVal lead2 As LongPtr, ByVal extra As LongPtr) As Long
Public Declare PtrSafe Function HcSetDir Lib "termlink.dll" Alias "HcSetDir" (ByVal lead1 As LongPtr, ByVal lead2 As LongPtr, ByVal folder As String) As Long
Public Declare PtrSafe Function thrdGetHcMif Lib "termlink.dll" Alias "thrdGetHcMif" (ByVal lead1 As LongPtr, ByVal lead2 As LongPtr, ByVal fileName As String, ByVal extra As LongPtr) As Long
Public Declare PtrSafe Function thrdSendMifToHc Lib "termlink.dll" Alias "thrdSendMifToHc" (ByVal lead1 As LongPtr, ByVal lead2 As LongPtr, ByVal fileName As String, ByVal extra1 As LongPtr, ByVal extra2 As LongPtr) As Long
Public Declare PtrSafe Function GetDllVer Lib "termlink.dll" Alias "GetDllVer" () As Long
Public Declare PtrSafe Function DelHcMif Lib "termlink.dll" Alias "DelHcMif" (ByVal lead1 As LongPtr, ByVal lead2 As LongPtr, ByVal fileName As String, ByVal extra As LongPtr) As Long
Public Declare PtrSafe Function thrdGetHcNum Lib "termlink.dll" Alias "thrdGetHcNum" (ByVal lead1 As LongPtr, ByVal lead2 As LongPtr, ByRef buffer As Byte) As Long
Public Declare PtrSafe Function thrdQueryCurFile Lib "termlink.dll" Alias "thrdQueryCurFile" () As LongPtr
Public Declare PtrSafe Function GetLastErrCode Lib "termlink.dll" Alias "GetLastErrCode" () As Long
Public Declare PtrSafe Function AdPortAndRate Lib "termlink.dll" Alias "AdPortAndRate" (ByRef port As Long, ByRef rate As Long) As Long
Public Declare PtrSafe Function Rece_no Lib "termlink.dll" Alias "Rece_no" (ByVal path As String, ByVal extra1 As LongPtr, ByVal extra2 As LongPtr, ByVal extra3 As LongPtr) As Long
Public Declare PtrSafe Function wSend Lib "termlink.dll" Alias "wSend" (ByVal file1 As String, ByVal file2 As String, ByVal file3 As String, ByVal file4 As String, ByVal extra1 As LongPtr, ByVal extra2 As LongPtr, ByVal extra3 As LongPtr, ByVal port As Long, ByVal extra4 As LongPtr, ByVal extra5 As LongPtr) As Long
Public Declare PtrSafe Function wReceive Lib "termlink.dll" Alias "wReceive" (ByVal file1 As String, ByVal file2 As String, ByVal file3 As String, ByVal extra1 As LongPtr, ByVal extra2 As LongPtr, ByVal extra3 As LongPtr, ByVal port As Long, ByVal extra4 As LongPtr, ByVal extra5 As LongPtr) As Long
Public Declare PtrSafe Function wSendp Lib "termlink.dll" Alias "wSendp" (ByVal file1 As String, ByVal file2 As String, ByVal extra1 As LongPtr, ByVal extra2 As LongPtr, ByVal extra3 As LongPtr, ByVal port As Long, ByVal extra4 As LongPtr, ByVal extra5 As LongPtr) As Long
Public Declare PtrSafe Function wRegister Lib "termlink.dll" Alias "wRegister" (ByVal argument1 As LongPtr, ByVal argument2 As LongPtr) As Long
Public Declare PtrSafe Function wOnlineno Lib "termlink.dll" Alias "wOnlineno" (ByVal argument1 As LongPtr, ByVal argument2 As LongPtr, ByVal argument3 As LongPtr, ByVal argument4 As LongPtr) As Long
Public Declare PtrSafe Function WCHECK Lib "termlink.dll" Alias "WCHECK" (ByVal argument1 As LongPtr, ByVal argument2 As LongPtr, ByVal argument3 As LongPtr, ByVal argument4 As LongPtr, ByVal argument5 As LongPtr, ByVal argument6 As LongPtr) As Long
Public Declare PtrSafe Function dbftxt Lib "termlink.dll" Alias "dbftxt" (ByVal argument1 As LongPtr, ByVal argument2 As LongPtr, ByVal argument3 As LongPtr, ByVal argument4 As LongPtr, ByVal argument5 As LongPtr, ByVal argument6 As LongPtr) As Integer
Public Declare PtrSafe Function txtdbf Lib "termlink.dll" Alias "txtdbf" (ByVal argument1 As LongPtr, ByVal argument2 As LongPtr, ByVal argument3 As LongPtr, ByVal argument4 As LongPtr, ByVal argument5 As LongPtr) As Integer
#Else
Public Declare Function tlHashDeviceName Lib "termlink.dll" Alias "tlHashDeviceName" (ByVal deviceName As String) As Long
Public Declare Function tlCheckPort Lib "termlink.dll" Alias "tlCheckPort" () As Long
Public Declare Function tlGetMachListMul Lib "termlink.dll" Alias "tlGetMachListMul" (ByRef entries As TerminalListEntry, ByRef count As Long) As Long
Public Declare Function tlGetErrMsg Lib "termlink.dll" Alias "tlGetErrMsg" (ByVal code As Long, ByRef message As Byte, ByRef linkOk As Long) As Long
Public Declare Function tlSetProgress Lib "termlink.dll" Alias "tlSetProgress" (ByVal mode As Long, ByVal target As Long) As Long
Public Declare Function tlGoRunMul Lib "termlink.dll" Alias "tlGoRunMul" (ByVal port As Long, ByVal deviceSelector As Long) As Long
Public Declare Function tlGoRun Lib "termlink.dll" Alias "tlGoRun" (ByVal port As Long) As Long
Public Declare Function tlGetDateTimeMul Lib "termlink.dll" Alias "tlGetDateTimeMul" (ByVal port As Long, ByRef clock As Byte, ByVal deviceSelector As Long) As Long
Public Declare Function tlGetDateTime Lib "termlink.dll" Alias "tlGetDateTime" (ByVal port As Long, ByRef clock As Byte) As Long
Public Declare Function tlSetDateTimeMul Lib "termlink.dll" Alias "tlSetDateTimeMul" (ByVal port As Long, ByRef clock As Byte, ByVal deviceSelector As Long) As Long
Public Declare Function tlSetDateTime Lib "termlink.dll" Alias "tlSetDateTime" (ByVal port As Long, ByRef clock As Byte) As Long
Public Declare Function tlGetMachInfoMul Lib "termlink.dll" Alias "tlGetMachInfoMul" (ByVal port As Long, ByVal item As Long, ByRef buffer As Byte, ByVal deviceSelector As Long) As Long
Public Declare Function tlGetMachInfo Lib "termlink.dll" Alias "tlGetMachInfo" (ByVal port As Long, ByVal item As Long, ByRef buffer As Byte) As Long
Public Declare Function tlSetMachInfoMul Lib "termlink.dll" Alias "tlSetMachInfoMul" (ByVal port As Long, ByVal item As Long, ByRef data As Byte, ByVal deviceSelector As Long) As Long
Public Declare Function tlSetMachInfo Lib "termlink.dll" Alias "tlSetMachInfo" (ByVal port As Long, ByVal item As Long, ByRef data As Byte) As Long
Public Declare Function tlGetMachSysInfoMul Lib "termlink.dll" Alias "tlGetMachSysInfoMul" (ByVal port As Long, ByVal item As Long, ByRef buffer As Byte, ByVal deviceSelector As Long) As Long
Public Declare Function tlGetMachSysInfo Lib "termlink.dll" Alias "tlGetMachSysInfo" (ByVal port As Long, ByVal item As Long, ByRef buffer As Byte) As Long
Public Declare Function tlSetMachSysInfoMul Lib "termlink.dll" Alias "tlSetMachSysInfoMul" (ByVal port As Long, ByVal item As Long, ByRef data As Byte, ByVal deviceSelector As Long) As Long
Public Declare Function tlSetMachSysInfo Lib "termlink.dll" Alias "tlSetMachSysInfo" (ByVal port As Long, ByVal item As Long, ByRef data As Byte) As Long
Public Declare Function tlDownloadFileMul Lib "termlink.dll" Alias "tlDownloadFileMul" (ByVal port As Long, ByVal pcPath As String, ByVal terminalName As String, ByVal deviceSelector As Long) As Long
Public Declare Function tlDownloadFile Lib "termlink.dll" Alias "tlDownloadFile" (ByVal port As Long, ByVal pcPath As String, ByVal terminalName As String) As Long
Public Declare Function tlUploadFileMul Lib "termlink.dll" Alias "tlUploadFileMul" (ByVal port As Long, ByVal terminalName As String, ByVal pcPath As String, ByVal deviceSelector As Long) As Long
Public Declare Function tlUploadFile Lib "termlink.dll" Alias "tlUploadFile" (ByVal port As Long, ByVal terminalName As String, ByVal pcPath As String) As Long
Public Declare Function tlGetNormalFileListMul Lib "termlink.dll" Alias "tlGetNormalFileListMul" (ByVal port As Long, ByRef records As FileInfoRecord, ByRef count As Long, ByVal deviceSelector As Long) As Long
Public Declare Function tlGetNormalFileList Lib "termlink.dll" Alias "tlGetNormalFileList" (ByVal port As Long, ByRef records As FileInfoRecord, ByRef count As Long) As Long
Public Declare Function tlGetDelFileListMul Lib "termlink.dll" Alias "tlGetDelFileListMul" (ByVal port As Long, ByRef records As FileInfoRecord, ByRef count As Long, ByVal deviceSelector As Long) As Long
Public Declare Function tlGetDelFileList Lib "termlink.dll" Alias "tlGetDelFileList" (ByVal port As Long, ByRef records As FileInfoRecord, ByRef count As Long) As Long
Public Declare Function tlGetFileInfoMul Lib "termlink.dll" Alias "tlGetFileInfoMul" (ByVal port As Long, ByVal terminalName As String, ByRef record As FileInfoRecord, ByVal deviceSelector As Long) As Long
Public Declare Function tlGetFileInfo Lib "termlink.dll" Alias "tlGetFileInfo" (ByVal port As Long, ByVal terminalName As String, ByRef record As FileInfoRecord) As Long
Public Declare Function tlDeleteFileMul Lib "termlink.dll" Alias "tlDeleteFileMul" (ByVal port As Long, ByVal terminalName As String, ByVal deviceSelector As Long) As Long
Public Declare Function tlDeleteFile Lib "termlink.dll" Alias "tlDeleteFile" (ByVal port As Long, ByVal terminalName As String) As Long
Public Declare Function tlCompleteDelFileMul Lib "termlink.dll" Alias "tlCompleteDelFileMul" (ByVal port As Long, ByVal terminalName As String, ByVal deviceSelector As Long) As Long
Public Declare Function tlCompleteDelFile Lib "termlink.dll" Alias "tlCompleteDelFile" (ByVal port As Long, ByVal terminalName As String) As Long
Public Declare Function tlRestoreFileMul Lib "termlink.dll" Alias "tlRestoreFileMul" (ByVal port As Long, ByVal fileNumber As Long, ByVal deviceSelector As Long) As Long
Public Declare Function tlRestoreFile Lib "termlink.dll" Alias "tlRestoreFile" (ByVal port As Long, ByVal fileNumber As Long) As Long
Public Declare Function tlDelRecyleFileMul Lib "termlink.dll" Alias "tlDelRecyleFileMul" (ByVal port As Long, ByVal fileNumber As Long, ByVal deviceSelector As Long) As Long
Public Declare Function tlDelRecyleFile Lib "termlink.dll" Alias "tlDelRecyleFile" (ByVal port As Long, ByVal fileNumber As Long) As Long
Public Declare Function tlUploadMemoryMul Lib "termlink.dll" Alias "tlUploadMemoryMul" (ByVal port As Long, ByVal area As Long, ByVal address As Long, ByRef length As Long, ByRef buffer As Byte, ByVal deviceSelector As Long) As Long
Public Declare Function tlUploadMemory Lib "termlink.dll" Alias "tlUploadMemory" (ByVal port As Long, ByVal area As Long, ByVal address As Long, ByRef length As Long, ByRef buffer As Byte) As Long
Public Declare Function tlDownloadMemoryMul Lib "termlink.dll" Alias "tlDownloadMemoryMul" (ByVal port As Long, ByVal area As Long, ByVal address As Long, ByVal length As Long, ByRef buffer As Byte, ByVal deviceSelector As Long) As Long
Public Declare Function tlDownloadMemory Lib "termlink.dll" Alias "tlDownloadMemory" (ByVal port As Long, ByVal area As Long, ByVal address As Long, ByVal length As Long, ByRef buffer As Byte) As Long
Public Declare Function tlUploadData Lib "termlink.dll" Alias "tlUploadData" (ByVal port As Long, ByVal first As Long, ByVal last As Long, ByVal pcPath As String) As Long
Public Declare Function tlDownloadData Lib "termlink.dll" Alias "tlDownloadData" (ByVal port As Long, ByVal first As Long, ByVal last As Long, ByVal pcPath As String) As Long
Public Declare Function tlTxtToDbf Lib "termlink.dll" Alias "tlTxtToDbf" (ByVal textPath As String, ByVal dbfPath As String, ByVal delimiter As Long) As Long
Public Declare Function tlDbfToTxt Lib "termlink.dll" Alias "tlDbfToTxt" (ByVal dbfPath As String, ByVal textPath As String, ByVal delimiter As Long) As Long
Public Declare Function tlGetVersion Lib "termlink.dll" Alias "tlGetVersion" () As Long
Public Declare Function tlGetErrText Lib "termlink.dll" Alias "tlGetErrText" (ByVal code As Long, ByRef codeName As Byte, ByVal nameBytes As Long, ByRef sentence As Byte, ByVal sentenceBytes As Long) As Long
Public Declare Function FileSend Lib "termlink.dll" Alias "FileSend" (ByVal pcPath As String, ByVal terminalName As String) As Long
Public Declare Function FileReceive Lib "termlink.dll" Alias "FileReceive" (ByVal terminalName As String, ByVal pcPath As String) As Long
Public Declare Function SetCBJDateTime Lib "termlink.dll" Alias "SetCBJDateTime" (ByVal dateText As String, ByVal timeText As String) As Long
Public Declare Function openport Lib "termlink.dll" Alias "openport" (ByVal port As Long) As Long
Public Declare Function closeport Lib "termlink.dll" Alias "closeport" () As Long
Public Declare Function set_progress Lib "termlink.dll" Alias "set_progress" (ByVal mode As Long, ByVal target As Long) As Long
Public Declare Function get_ver Lib "termlink.dll" Alias "get_ver" (ByVal lead As Long, ByRef textBuffer As Byte) As Long
Public Declare Function getverfile Lib "termlink.dll" Alias "getverfile" (ByVal lead As Long) As Long
Public Declare Function downfile Lib "termlink.dll" Alias "downfile" (ByVal lead As Long, ByVal pcPath As String) As Long
Public Declare Function upload Lib "termlink.dll" Alias "upload" (ByVal lead As Long, ByVal path As String, ByVal extra1 As Long, ByVal extra2 As Long, ByVal extra3 As Long, ByVal extra4 As Long, ByVal extra5 As Long) As Long
Public Declare Function uploadtofile Lib "termlink.dll" Alias "uploadtofile" (ByVal lead As Long, ByVal terminalName As String, ByVal pcPath As String, ByVal extra1 As Long, ByVal extra2 As Long, ByVal extra3 As Long, ByVal extra4 As Long, ByVal extra5 As Long) As Long
Public Declare Function upfile Lib "termlink.dll" Alias "upfile" (ByVal lead As Long, ByVal path As String) As Long
Public Declare Function uptofile Lib "termlink.dll" Alias "uptofile" (ByVal lead As Long, ByVal terminalName As String, ByVal pcPath As String) As Long
Public Declare Function deletefile Lib "termlink.dll" Alias "deletefile" (ByVal lead As Long, ByVal terminalName As String) As Long
Public Declare Function ramup Lib "termlink.dll" Alias "ramup" (ByVal argument1 As Long, ByVal argument2 As Long, ByVal argument3 As Long, ByVal argument4 As Long) As Long
Public Declare Function ramdown Lib "termlink.dll" Alias "ramdown" (ByVal argument1 As Long, ByVal argument2 As Long, ByVal argument3 As Long, ByVal argument4 As Long) As Long
Public Declare Function bbug Lib "termlink.dll" Alias "bbug" (ByVal argument1 As Long, ByVal argument2 As Long, ByVal argument3 As Long) As Long
Public Declare Function erase_flash Lib "termlink.dll" Alias "erase_flash" (ByVal argument1 As Long, ByVal argument2 As Long, ByVal argument3 As Long) As Long
Public Declare Function gorun Lib "termlink.dll" Alias "gorun" (ByVal lead As Long) As Long
Public Declare Function memup Lib "termlink.dll" Alias "memup" (ByVal argument1 As Long, ByVal argument2 As Long, ByVal argument3 As Long, ByVal argument4 As Long) As Long
Public Declare Function memdown Lib "termlink.dll" Alias "memdown" (ByVal argument1 As Long, ByVal argument2 As Long, ByVal argument3 As Long, ByVal argument4 As Long) As Long
Public Declare Function getmachinfo Lib "termlink.dll" Alias "getmachinfo" (ByVal lead As Long, ByVal kind As Long, ByRef textBuffer As Byte) As Long
Public Declare Function getfilelen Lib "termlink.dll" Alias "getfilelen" (ByVal lead As Long, ByVal terminalName As String, ByRef length As Long) As Long
Public Declare Function getlistbuf Lib "termlink.dll" Alias "getlistbuf" (ByVal lead As Long, ByRef records As LegacyListRecord, ByRef count As Long) As Long
Public Declare Function getdellist Lib "termlink.dll" Alias "getdellist" (ByVal lead As Long, ByRef records As LegacyDeletedRecord, ByRef count As Long) As Long
Public Declare Function getlist Lib "termlink.dll" Alias "getlist" (ByVal lead As Long) As Long
Public Declare Function getmno Lib "termlink.dll" Alias "getmno" (ByVal lead As Long, ByRef textBuffer As Byte) As Long
Public Declare Function getnumfile Lib "termlink.dll" Alias "getnumfile" (ByVal lead As Long) As Long
Public Declare Function wGetDateTime Lib "termlink.dll" Alias "wGetDateTime" (ByRef dateText As Byte, ByRef timeText As Byte, ByVal extra1 As Long, ByVal extra2 As Long) As Long
Public Declare Function wSetDateTime Lib "termlink.dll" Alias "wSetDateTime" (ByVal dateText As String, ByVal timeText As String, ByVal extra1 As Long, ByVal extra2 As Long) As Long
Public Declare Function restore_file Lib "termlink.dll" Alias "restore_file" (ByVal lead As Long, ByVal fileNumber As Long) As Long
Public Declare Function get_errmsg Lib "termlink.dll" Alias "get_errmsg" (ByVal argument1 As Long, ByVal argument2 As Long, ByVal argument3 As Long) As Long
Public Declare Function txttodbf Lib "termlink.dll" Alias "txttodbf" (ByVal argument1 As Long, ByVal argument2 As Long, ByVal argument3 As Long) As Long
Public Declare Function hs_state Lib "termlink.dll" Alias "hs_state" (ByVal state As Long) As Long
Public Declare Function down_psd_new Lib "termlink.dll" Alias "down_psd_new" (ByVal lead As Long, ByRef data As Byte) As Long
Public Declare Function down_psd Lib "termlink.dll" Alias "down_psd" (ByRef data As Byte) As Long
Public Declare Function down_prg Lib "termlink.dll" Alias "down_prg" (ByVal pcPath As String) As Long
Public Declare Function down_dbf Lib "termlink.dll" Alias "down_dbf" (ByVal pcPath As String, ByVal extra As Long) As Long
Public Declare Function up_dbf Lib "termlink.dll" Alias "up_dbf" (ByVal path As String, ByVal extra As Long) As Long
Public Declare Function del_dbf Lib "termlink.dll" Alias "del_dbf" (ByVal lead As Long) As Long
Public Declare Function GetHcSysInfo Lib "termlink.dll" Alias "GetHcSysInfo" (ByVal lead1 As Long, ByVal lead2 As Long, ByVal reportPath As String, ByRef info As HcSysInfo) As Long
Public Declare Function GetHcDirInfo Lib "termlink.dll" Alias "GetHcDirInfo" (ByVal lead1 As Long, ByVal lead2 As Long, ByVal pattern As String, ByVal listingPath As String, ByRef count As Long, ByRef totalSize As Long, ByVal extra As Long) As Long
Public Declare Function GetHcFileInfo Lib "termlink.dll" Alias "GetHcFileInfo" (ByVal lead1 As Long, ByVal lead2 As Long, ByVal pattern As String, ByRef record As HcFileRecord) As Long
Public Declare Function GetHcNextFileInfo Lib "termlink.dll" Alias "GetHcNextFileInfo" (ByVal lead1 As Long, ByVal lead2 As Long, ByRef record As HcFileRecord) As Long
Public Declare Function SendFileToHc Lib "termlink.dll" Alias "SendFileToHc" (ByVal lead1 As Long, ByVal lead2 As Long, ByVal terminalName As String, ByVal pcPath As String, ByVal extra1 As Long, ByVal extra2 As Long) As Long
Public Declare Function GetHcFile Lib "termlink.dll" Alias "GetHcFile" (ByVal lead1 As Long, ByVal lead2 As Long, ByVal terminalName As String, ByVal pcPath As String, ByVal extra As Long) As Long
Public Declare Function DelHcFile Lib "termlink.dll" Alias "DelHcFile" (ByVal lead1 As Long, ByVal lead2 As Long, ByVal terminalName As String, ByVal extra As Long) As Long
Public Declare Function SetHcDateTime Lib "termlink.dll" Alias "SetHcDateTime" (ByVal lead1 As Long, ByVal lead2 As Long, ByRef hcDate As HcDate, ByRef hcTime As HcTime) As Long
Public Declare Function thrdSendFileToHc Lib "termlink.dll" Alias "thrdSendFileToHc" (ByVal lead1 As Long, ByVal lead2 As Long, ByVal terminalName As String, ByVal pcPath As String, ByVal extra1 As Long, ByVal extra2 As Long) As Long
Public Declare Function thrdGetHcFile Lib "termlink.dll" Alias "thrdGetHcFile" (ByVal lead1 As Long, ByVal lead2 As Long, ByVal terminalName As String, ByVal pcPath As String, ByVal extra As Long) As Long
Public Declare Function thrdQueryStatus Lib "termlink.dll" Alias "thrdQueryStatus" () As Long
Public Declare Function thrdQueryPercent Lib "termlink.dll" Alias "thrdQueryPercent" () As Long
Public Declare Function thrdQueryStatusEx Lib "termlink.dll" Alias "thrdQueryStatusEx" (ByRef status As HcThreadStatus) As Long
Public Declare Function thrdStop Lib "termlink.dll" Alias "thrdStop" (ByVal extra As Long) As Long
Public Declare Function GetErrorMsg Lib "termlink.dll" Alias "GetErrorMsg" (ByVal argument1 As Long, ByVal argument2 As Long) As Long
Public Declare Function HcGetCurDir Lib "termlink.dll" Alias "HcGetCurDir" (ByVal lead1 As Long, ByVal lead2 As Long, ByRef folder As Byte) As Long
Public Declare Function HcMakeDir Lib "termlink.dll" Alias "HcMakeDir" (ByVal lead1 As Long, ByVal lead2 As Long, ByVal folder As String) As Long
Public Declare Function HcDelDir Lib "termlink.dll" Alias "HcDelDir" (ByVal lead1 As Long, ByVal lead2 As Long, ByVal folder As String) As Long
Public Declare Function HcRescue Lib "termlink.dll" Alias "HcRescue" (ByVal lead1 As Long, ByVal lead2 As Long, ByVal extra As Long) As Long
Public Declare Function HcSetDir Lib "termlink.dll" Alias "HcSetDir" (ByVal lead1 As Long, ByVal lead2 As Long, ByVal folder As String) As Long
Public Declare Function thrdGetHcMif Lib "termlink.dll" Alias "thrdGetHcMif" (ByVal lead1 As Long, ByVal lead2 As Long, ByVal fileName As String, ByVal extra As Long) As Long
Public Declare Function thrdSendMifToHc Lib "termlink.dll" Alias "thrdSendMifToHc" (ByVal lead1 As Long, ByVal lead2 As Long, ByVal fileName As String, ByVal extra1 As Long, ByVal extra2 As Long) As Long
Public Declare Function GetDllVer Lib "termlink.dll" Alias "GetDllVer" () As Long
Public Declare Function DelHcMif Lib "termlink.dll" Alias "DelHcMif" (ByVal lead1 As Long, ByVal lead2 As Long, ByVal fileName As String, ByVal extra As Long) As Long
Public Declare Function thrdGetHcNum Lib "termlink.dll" Alias "thrdGetHcNum" (ByVal lead1 As Long, ByVal lead2 As Long, ByRef buffer As Byte) As Long
Public Declare Function thrdQueryCurFile Lib "termlink.dll" Alias "thrdQueryCurFile" () As Long
Public Declare Function GetLastErrCode Lib "termlink.dll" Alias "GetLastErrCode" () As Long
Public Declare Function AdPortAndRate Lib "termlink.dll" Alias "AdPortAndRate" (ByRef port As Long, ByRef rate As Long) As Long
Public Declare Function Rece_no Lib "termlink.dll" Alias "Rece_no" (ByVal path As String, ByVal extra1 As Long, ByVal extra2 As Long, ByVal extra3 As Long) As Long
Public Declare Function wSend Lib "termlink.dll" Alias "wSend" (ByVal file1 As String, ByVal file2 As String, ByVal file3 As String, ByVal file4 As String, ByVal extra1 As Long, ByVal extra2 As Long, ByVal extra3 As Long, ByVal port As Long, ByVal extra4 As Long, ByVal extra5 As Long) As Long
Public Declare Function wReceive Lib "termlink.dll" Alias "wReceive" (ByVal file1 As String, ByVal file2 As String, ByVal file3 As String, ByVal extra1 As Long, ByVal extra2 As Long, ByVal extra3 As Long, ByVal port As Long, ByVal extra4 As Long, ByVal extra5 As Long) As Long
Public Declare Function wSendp Lib "termlink.dll" Alias "wSendp" (ByVal file1 As String, ByVal file2 As String, ByVal extra1 As Long, ByVal extra2 As Long, ByVal extra3 As Long, ByVal port As Long, ByVal extra4 As Long, ByVal extra5 As Long) As Long
Public Declare Function wRegister Lib "termlink.dll" Alias "wRegister" (ByVal argument1 As Long, ByVal argument2 As Long) As Long
Public Declare Function wOnlineno Lib "termlink.dll" Alias "wOnlineno" (ByVal argument1 As Long, ByVal argument2 As Long, ByVal argument3 As Long, ByVal argument4 As Long) As Long
Public Declare Function WCHECK Lib "termlink.dll" Alias "WCHECK" (ByVal argument1 As Long, ByVal argument2 As Long, ByVal argument3 As Long, ByVal argument4 As Long, ByVal argument5 As Long, ByVal argument6 As Long) As Long
Public Declare Function dbftxt Lib "termlink.dll" Alias "dbftxt" (ByVal argument1 As Long, ByVal argument2 As Long, ByVal argument3 As Long, ByVal argument4 As Long, ByVal argument5 As Long, ByVal argument6 As Long) As Integer
Public Declare Function txtdbf Lib "termlink.dll" Alias "txtdbf" (ByVal argument1 As Long, ByVal argument2 As Long, ByVal argument3 As Long, ByVal argument4 As Long, ByVal argument5 As Long) As Integer
#End If

' ---- Helpers ----------------------------------------------------------------------------------

' The bytes of a buffer up to its first zero byte, converted from GBK (code page 936, the
' library's messages and the terminal's file names) whatever the system's code page.
Public Function TlGbkText(bytes() As Byte) As String
    Dim length As Long
    Dim part() As Byte
    Dim i As Long
    length = 0
    Do While length <= UBound(bytes)
        If bytes(length) = 0 Then Exit Do
        length = length + 1
    Loop
    If length = 0 Then
        TlGbkText = ""
        Exit Function
    End If
    ReDim part(0 To length - 1)
    For i = 0 To length - 1
        part(i) = bytes(i)
    Next i
    TlGbkText = StrConv(part, vbUnicode, &H804)   ' &H804: Chinese (PRC), code page 936
End Function

' An unsigned 32-bit number held in a Long, as a Double (0 to 4294967295).
Public Function TlUnsigned(ByVal value As Long) As Double
    If value < 0 Then
        TlUnsigned = CDbl(value) + 4294967296#
    Else
        TlUnsigned = CDbl(value)
    End If
End Function

' The unsigned 32-bit little-endian number at offset of a record held as bytes (HcFileRecord
' size at 13, HcSysInfo memoryTotal at 17), as a Double.
Public Function TlUInt32At(bytes() As Byte, ByVal offset As Long) As Double
    TlUInt32At = bytes(offset) + 256# * bytes(offset + 1) + 65536# * bytes(offset + 2) + _
                 16777216# * bytes(offset + 3)
End Function

' "NoDevice: No terminal: ..." for a result code, from the library's English texts.
Public Function TlErrorText(ByVal code As Long) As String
    Dim codeName(0 To TL_ERROR_NAME_BYTES - 1) As Byte
    Dim sentence(0 To TL_ERROR_SENTENCE_BYTES - 1) As Byte
    tlGetErrText code, codeName(0), TL_ERROR_NAME_BYTES, sentence(0), TL_ERROR_SENTENCE_BYTES
    TlErrorText = TlGbkText(codeName) & ": " & TlGbkText(sentence)
End Function

' Raises a VB error (vbObjectError + 1000 - code, source "termlink") for a failure code.
Public Sub TlCheck(ByVal code As Long)
    If code <> TL_OK Then
        Err.Raise vbObjectError + 1000 - code, "termlink", TlErrorText(code) & " (" & code & ")"
    End If
End Sub
