/*
 * termlink: PC side of the handheld meter-reading terminal link.
 *
 *   download = PC -> terminal (tlDownloadFile, tlDownloadMemory, tlDownloadData)
 *   upload   = terminal -> PC (tlUploadFile, tlUploadMemory, tlUploadData)
 *
 * Which file to link or load, record layouts, buffer sizes and examples: "Using termlink from
 * a program", docs/using-termlink.md (installed in share/doc/termlink/).
 *
 * How results work
 *   Every terminal function returns a ResultCode: 0 on success, a negative code on failure.
 *   tlGetErrMsg() turns a code into its message (GBK bytes, code page 936). A failure never
 *   leaves a link open: each call opens its link, runs one command and closes it again.
 *
 * When the library itself fails
 *   No C++ exception leaves an export. If one is thrown inside (in practice only a failed
 *   allocation), the call releases what it held (link, progress window, buffers, files) and
 *   returns its family's fallback:
 *     terminal commands (tlGoRun to tlDownloadData)   TL_PROTOCOL_ERROR
 *     tlTxtToDbf, tlDbfToTxt                          TL_FILE_OPEN_ERROR
 *     tlCheckPort                                     TL_NO_DEVICE: no terminal was found
 *     tlGetMachListMul                                TL_OK, *count the terminals listed so far
 *     tlSetProgress                                   0
 *     tlHashDeviceName, tlGetErrMsg                   nothing they do can throw
 *   The older libraries' exports (termlink_legacy.h) return their own failure value.
 *
 * Threads
 *   Each thread has its own link context (progress settings, time-out, last USB selector).
 *   Distinct threads driving distinct terminals: safe. Two threads on one terminal: unsafe.
 *   A COM port is opened exclusively, so a second thread on the same port gets TL_NO_DEVICE.
 *
 * Ports and device selectors
 *   Port 255 is the terminal's USB interface; any other n is the serial port "COMn".
 *   Functions ending in Mul take a device selector: 0 picks the first USB terminal, any other
 *   value is the tlHashDeviceName() of the wanted terminal's device path (see
 *   tlGetMachListMul()). Selectors are ignored on serial ports.
 *
 * Caller buffers
 *   Buffers carry no length argument; each function states what its buffers must hold.
 *
 * Calling convention
 *   stdcall with undecorated names on Windows (every argument 32 bits wide on 32-bit Windows);
 *   plain C linkage elsewhere. Pass callbacks through the typed pointers below
 *   (TlProgressCallback): a function of another convention then fails to compile instead of
 *   unbalancing the stack on 32-bit Windows.
 *
 * Compilers
 *   The header is C89 and C++98 as well as later C and C++. Compilers without <stdint.h>
 *   (Microsoft's before Visual C++ 2010) get the fixed-width types from here; a program that
 *   defines them itself defines TL_HAVE_STDINT_TYPES before including this header.
 */
#ifndef TERMLINK_H
#define TERMLINK_H

/* ---- Version ----------------------------------------------------------------------------- */
/* The version of this header. tlGetVersion() returns the library's own as TL_VERSION does:
 * a program can refuse a library older than the header it was built with. Versions with the
 * same major number keep every export, record and code (CHANGELOG.md). */
#define TL_VERSION_MAJOR 0
#define TL_VERSION_MINOR 1
#define TL_VERSION_PATCH 0
#define TL_VERSION_TEXT "0.1.0"
#define TL_MAKE_VERSION(major, minor, patch) (((major) << 16) | ((minor) << 8) | (patch))
#define TL_VERSION TL_MAKE_VERSION(TL_VERSION_MAJOR, TL_VERSION_MINOR, TL_VERSION_PATCH)

#if defined(_MSC_VER) && _MSC_VER < 1600 && !defined(TL_HAVE_STDINT_TYPES)
/* Visual C++ before 2010 has no <stdint.h>. */
typedef signed char int8_t;
typedef unsigned char uint8_t;
typedef short int16_t;
typedef unsigned short uint16_t;
typedef int int32_t;
typedef unsigned int uint32_t;
#if defined(_WIN64)
typedef __int64 intptr_t;
#else
typedef int intptr_t;
#endif
#define TL_HAVE_STDINT_TYPES
#elif !defined(TL_HAVE_STDINT_TYPES)
#include <stdint.h>
#endif

/* TL_STATIC_ASSERT(condition, name): a compile-time check, where the compiler has one, else
 * an array type of negative size. */
#if defined(__cplusplus) && (__cplusplus >= 201103L || (defined(_MSC_VER) && _MSC_VER >= 1600))
#define TL_STATIC_ASSERT(condition, name) static_assert(condition, #name)
#elif !defined(__cplusplus) && defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define TL_STATIC_ASSERT(condition, name) _Static_assert(condition, #name)
#else
#define TL_STATIC_ASSERT(condition, name) typedef char name[(condition) ? 1 : -1]
#endif

#if defined(_WIN32)
#define TL_API __stdcall
#else
#define TL_API
#endif

#if defined(TERMLINK_BUILDING_LIBRARY) && !defined(_WIN32)
#define TL_EXPORT __attribute__((visibility("default")))
#else
#define TL_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Result codes ------------------------------------------------------------------------ */

typedef int32_t ResultCode;

#define TL_OK 0                      /* Ok: the operation completed */
#define TL_INVALID_PARAMETER (-100)  /* InvalidParameter: the terminal refused the request */
#define TL_FILE_FORMAT_ERROR (-101)  /* FileFormatError: a PC file has not the expected layout */
#define TL_TIMEOUT (-102)            /* Timeout: a transfer did not finish in time */
#define TL_PROTOCOL_ERROR (-103)     /* ProtocolError: unexpected reply, or no handshake */
#define TL_FILE_OPEN_ERROR (-104)    /* FileOpenError: a PC file cannot be opened or created */
#define TL_PORT_INIT_ERROR (-105)    /* PortInitError: the serial port refused its settings */
#define TL_PORT_IN_USE (-106)        /* PortInUse: a USB pipe of the terminal cannot be opened */
#define TL_NO_DEVICE (-107)          /* NoDevice: no such port or terminal */
#define TL_WRITE_FAILED (-108)       /* WriteFailed: a write could not be started */
#define TL_READ_FAILED (-109)        /* ReadFailed: a read could not be started */
#define TL_LEGACY_UNAVAILABLE (-120) /* LegacyUnavailable: older library or entry missing */

/* The USB port number. */
#define TL_USB_PORT 255

/* ---- Records ----------------------------------------------------------------------------- */

#pragma pack(push, 1)

/* One attached USB terminal, as tlGetMachListMul() lists it. 264 bytes. */
typedef struct TerminalListEntry {
    int32_t port;     /* always 255 */
    int32_t selector; /* tlHashDeviceName(path) */
    char path[256];   /* device path, NUL-terminated, rest zero */
} TerminalListEntry;

/* One terminal file. 52 bytes, no padding. */
typedef struct FileInfoRecord {
    uint32_t size;       /* file size in bytes */
    uint32_t number;     /* the terminal's 16-bit file number, zero-extended */
    char name[32];       /* NUL-terminated, rest zero */
    uint8_t aux[6];      /* further file data, as the terminal sent it */
    uint8_t dateTime[6]; /* year - 2000, month, day, hour, minute, second */
} FileInfoRecord;

#pragma pack(pop)

/* Progress callbacks (tlSetProgress mode 1). The one-argument form is called while the
 * thread's device selector is 0, the two-argument form once a USB link with a non-zero
 * selector was opened on the thread. Supply the form that matches the links you open. */
typedef void(TL_API *TlProgressCallback)(int32_t percent);
typedef void(TL_API *TlProgressCallbackMul)(int32_t percent, int32_t deviceSelector);

/* Progress modes of tlSetProgress(). */
#define TL_PROGRESS_NONE 0
#define TL_PROGRESS_CALLBACK 1 /* target: TlProgressCallback or TlProgressCallbackMul */
#define TL_PROGRESS_WINDOW 2   /* target: owner window (Linux: a text bar on stderr) */
#define TL_PROGRESS_MESSAGE 3  /* target: window receiving the registered message */

/* ---- Link: discovery and messages -------------------------------------------------------- */

/* Device selector of a device path (never 0). Any thread, any time. */
TL_EXPORT int32_t TL_API tlHashDeviceName(const char *name);

/* Port number of the first port with a terminal: 255 (USB) first, then COM1 to COM4.
 * TL_NO_DEVICE when none answers. */
TL_EXPORT int32_t TL_API tlCheckPort(void);

/* Lists the attached USB terminals. entries must have room for every attached terminal;
 * at most 256 entries are ever written. Always returns TL_OK. */
TL_EXPORT ResultCode TL_API tlGetMachListMul(TerminalListEntry *entries, int32_t *count);

/* Message of a result code, GBK bytes, NUL-terminated. message (may be null) must hold
 * 26 bytes. linkOk (may be null) receives 1 when the cause lies on the PC side.
 * Returns 0 for code 0 and -100 for every other code. */
TL_EXPORT int32_t TL_API tlGetErrMsg(int32_t code, char *message, int32_t *linkOk);

/* ---- Progress ---------------------------------------------------------------------------- */

/* Sets where the calling thread's transfers report progress. Returns the registered message
 * identifier for mode 3, else 0. Settings are not checked; an unusable one is turned into
 * mode 0 by the next transfer. */
TL_EXPORT int32_t TL_API tlSetProgress(int32_t mode, void *target);

/* ---- Device control ---------------------------------------------------------------------- */

TL_EXPORT ResultCode TL_API tlGoRunMul(int32_t port, int32_t deviceSelector);
TL_EXPORT ResultCode TL_API tlGoRun(int32_t port);
/* dateTime: 6 bytes, year - 2000, month, day, hour, minute, second. */
TL_EXPORT ResultCode TL_API tlGetDateTimeMul(int32_t port, uint8_t *dateTime,
                                             int32_t deviceSelector);
TL_EXPORT ResultCode TL_API tlGetDateTime(int32_t port, uint8_t *dateTime);
TL_EXPORT ResultCode TL_API tlSetDateTimeMul(int32_t port, const uint8_t *dateTime,
                                             int32_t deviceSelector);
TL_EXPORT ResultCode TL_API tlSetDateTime(int32_t port, const uint8_t *dateTime);

/* ---- Machine and system information items ------------------------------------------------ */
/* Read: buffer must hold 256 bytes (the item, at most 255 bytes, and a NUL).
 * Write: data must hold as many bytes as the terminal asks for (at most 255). */

TL_EXPORT ResultCode TL_API tlGetMachInfoMul(int32_t port, int32_t item, char *buffer,
                                             int32_t deviceSelector);
TL_EXPORT ResultCode TL_API tlGetMachInfo(int32_t port, int32_t item, char *buffer);
TL_EXPORT ResultCode TL_API tlSetMachInfoMul(int32_t port, int32_t item, const char *data,
                                             int32_t deviceSelector);
TL_EXPORT ResultCode TL_API tlSetMachInfo(int32_t port, int32_t item, const char *data);
TL_EXPORT ResultCode TL_API tlGetMachSysInfoMul(int32_t port, int32_t item, char *buffer,
                                                int32_t deviceSelector);
TL_EXPORT ResultCode TL_API tlGetMachSysInfo(int32_t port, int32_t item, char *buffer);
TL_EXPORT ResultCode TL_API tlSetMachSysInfoMul(int32_t port, int32_t item, const char *data,
                                                int32_t deviceSelector);
TL_EXPORT ResultCode TL_API tlSetMachSysInfo(int32_t port, int32_t item, const char *data);

/* ---- Files ------------------------------------------------------------------------------- */
/* Terminal names are reduced to their last path component, lower-cased. Paths: at most
 * 259 characters; a longer PC path gives TL_FILE_OPEN_ERROR and a longer terminal name
 * TL_INVALID_PARAMETER, before any link is opened. A download never changes the PC file; a
 * failing upload leaves the blocks received so far in it. */

TL_EXPORT ResultCode TL_API tlDownloadFileMul(int32_t port, const char *pcPath,
                                              const char *terminalName, int32_t deviceSelector);
TL_EXPORT ResultCode TL_API tlDownloadFile(int32_t port, const char *pcPath,
                                           const char *terminalName);
TL_EXPORT ResultCode TL_API tlUploadFileMul(int32_t port, const char *terminalName,
                                            const char *pcPath, int32_t deviceSelector);
TL_EXPORT ResultCode TL_API tlUploadFile(int32_t port, const char *terminalName,
                                         const char *pcPath);

/* File lists: records must have room for every file the terminal reports; 65,535 records
 * (3,407,820 bytes) hold any list. *count is 0 until the terminal announces its count and that
 * count from then on, also when the call fails later; records are written one by one as they
 * arrive. tlGetFileInfo writes its record only when the whole exchange succeeded. */
TL_EXPORT ResultCode TL_API tlGetNormalFileListMul(int32_t port, FileInfoRecord *records,
                                                   int32_t *count, int32_t deviceSelector);
TL_EXPORT ResultCode TL_API tlGetNormalFileList(int32_t port, FileInfoRecord *records,
                                                int32_t *count);
TL_EXPORT ResultCode TL_API tlGetDelFileListMul(int32_t port, FileInfoRecord *records,
                                                int32_t *count, int32_t deviceSelector);
TL_EXPORT ResultCode TL_API tlGetDelFileList(int32_t port, FileInfoRecord *records, int32_t *count);
TL_EXPORT ResultCode TL_API tlGetFileInfoMul(int32_t port, const char *terminalName,
                                             FileInfoRecord *record, int32_t deviceSelector);
TL_EXPORT ResultCode TL_API tlGetFileInfo(int32_t port, const char *terminalName,
                                          FileInfoRecord *record);

TL_EXPORT ResultCode TL_API tlDeleteFileMul(int32_t port, const char *terminalName,
                                            int32_t deviceSelector);
TL_EXPORT ResultCode TL_API tlDeleteFile(int32_t port, const char *terminalName);
TL_EXPORT ResultCode TL_API tlCompleteDelFileMul(int32_t port, const char *terminalName,
                                                 int32_t deviceSelector);
TL_EXPORT ResultCode TL_API tlCompleteDelFile(int32_t port, const char *terminalName);
/* fileNumber: the number from tlGetDelFileList(); low 16 bits used. */
TL_EXPORT ResultCode TL_API tlRestoreFileMul(int32_t port, int32_t fileNumber,
                                             int32_t deviceSelector);
TL_EXPORT ResultCode TL_API tlRestoreFile(int32_t port, int32_t fileNumber);
TL_EXPORT ResultCode TL_API tlDelRecyleFileMul(int32_t port, int32_t fileNumber,
                                               int32_t deviceSelector);
TL_EXPORT ResultCode TL_API tlDelRecyleFile(int32_t port, int32_t fileNumber);

/* ---- Memory and data records ------------------------------------------------------------- */

/* length: in, bytes asked for; out, bytes the terminal granted (never more than asked).
 * buffer must hold the length asked for. area: low 8 bits used. */
TL_EXPORT ResultCode TL_API tlUploadMemoryMul(int32_t port, int32_t area, uint32_t address,
                                              int32_t *length, void *buffer,
                                              int32_t deviceSelector);
TL_EXPORT ResultCode TL_API tlUploadMemory(int32_t port, int32_t area, uint32_t address,
                                           int32_t *length, void *buffer);
TL_EXPORT ResultCode TL_API tlDownloadMemoryMul(int32_t port, int32_t area, uint32_t address,
                                                int32_t length, const void *buffer,
                                                int32_t deviceSelector);
TL_EXPORT ResultCode TL_API tlDownloadMemory(int32_t port, int32_t area, uint32_t address,
                                             int32_t length, const void *buffer);

/* Records first..last (low 16 bits of each) to or from a PC file of whole records. */
TL_EXPORT ResultCode TL_API tlUploadData(int32_t port, int32_t first, int32_t last,
                                         const char *pcPath);
TL_EXPORT ResultCode TL_API tlDownloadData(int32_t port, int32_t first, int32_t last,
                                           const char *pcPath);

/* ---- DBF tables and their text form ------------------------------------------------------ */
/* delimiter: low byte used. No link is opened. */

TL_EXPORT ResultCode TL_API tlTxtToDbf(const char *textPath, const char *dbfPath,
                                       int32_t delimiter);
TL_EXPORT ResultCode TL_API tlDbfToTxt(const char *dbfPath, const char *textPath,
                                       int32_t delimiter);

/* ---- Extensions -------------------------------------------------------------------------- */
/* Exports this library adds beyond the terminal interface above. Programs written for that
 * interface never need them; they follow the same rules (stdcall, undecorated names, 32-bit
 * arguments, a result code, no exception across the boundary). */

/* The library's version, as TL_VERSION gives the header's: TL_MAKE_VERSION(major, minor,
 * patch). Any thread, any time. */
TL_EXPORT int32_t TL_API tlGetVersion(void);

/* Bytes that hold every name and every sentence of tlGetErrText(), with their NUL. */
#define TL_ERROR_NAME_BYTES 24
#define TL_ERROR_SENTENCE_BYTES 128

/* English name and sentence of a result code, for programs, logs and exceptions that do not
 * show the GBK messages of tlGetErrMsg(): name receives the code's name ("NoDevice";
 * "Unknown" for a code the library does not return), sentence what it means ("No terminal
 * answered: ..."). Each is plain ASCII, cut to its buffer's size less one byte and
 * NUL-terminated; a null buffer or a size of 0 or less is skipped. TL_ERROR_NAME_BYTES and
 * TL_ERROR_SENTENCE_BYTES hold every text whole. Returns TL_OK for a code the library
 * returns, TL_INVALID_PARAMETER for any other. Any thread, any time. */
TL_EXPORT int32_t TL_API tlGetErrText(int32_t code, char *name, int32_t nameBytes, char *sentence,
                                      int32_t sentenceBytes);

#ifdef __cplusplus
} /* extern "C" */
#endif

TL_STATIC_ASSERT(sizeof(TerminalListEntry) == 264, tl_terminal_list_entry_is_264_bytes);
TL_STATIC_ASSERT(sizeof(FileInfoRecord) == 52, tl_file_info_record_is_52_bytes);

#if defined(__cplusplus) && (__cplusplus >= 201103L || (defined(_MSC_VER) && _MSC_VER >= 1600))
namespace termlink {
/* The result codes by name, for C++ callers and the library itself. */
enum ResultCodeValue : int32_t {
    Ok = TL_OK,
    InvalidParameter = TL_INVALID_PARAMETER,
    FileFormatError = TL_FILE_FORMAT_ERROR,
    Timeout = TL_TIMEOUT,
    ProtocolError = TL_PROTOCOL_ERROR,
    FileOpenError = TL_FILE_OPEN_ERROR,
    PortInitError = TL_PORT_INIT_ERROR,
    PortInUse = TL_PORT_IN_USE,
    NoDevice = TL_NO_DEVICE,
    WriteFailed = TL_WRITE_FAILED,
    ReadFailed = TL_READ_FAILED,
    LegacyUnavailable = TL_LEGACY_UNAVAILABLE,
};
} /* namespace termlink */
#endif

#endif /* TERMLINK_H */
