/*
 * termlink: the exports of the four older communication libraries.
 *
 * Programs written for "pendlink.dll", "quorlink.dll", "tarnlink.dll" and "orvlink2.dll" can
 * load termlink in their place. Each function below keeps its older name, argument list and
 * result convention.
 *
 * How a call is answered
 *   Most functions first look for a terminal of the current kind (tlCheckPort(): USB, then
 *   COM1 to COM4). When one answers, the call is served by termlink's own commands on that
 *   port. Otherwise the older library is loaded by its file name and the call goes to its
 *   entry of the same name, with every argument unchanged and in order; its result comes back
 *   unchanged. When that library or entry is missing the result is TL_LEGACY_UNAVAILABLE
 *   (-120); the few exceptions are noted below.
 *
 * Where the older libraries are found
 *   Each is looked for by its file name in these folders, in this order; the first file that
 *   loads is used:
 *     1. the program's folder (that of the process's .exe or program file);
 *     2. termlink's own folder (that of termlink.dll / libtermlink.so);
 *     3. Windows: the system folder (System32; SysWOW64 for 32-bit programs on 64-bit
 *        Windows), the 16-bit system folder (System) and the Windows folder.
 *        Linux: the dynamic loader's own search (LD_LIBRARY_PATH, the run path, ld.so.cache,
 *        the system folders); ELF objects under the same file names.
 *   The current folder and PATH are never searched: a file named like an older library in a
 *   folder the user merely works in (downloads, a shared folder) is not loaded. Install an
 *   older library beside the program, beside termlink or in the system folders.
 *   On Windows an older library's own DLLs are looked for in its folder first, then in the
 *   program's and the system folder (on Windows 7 without the update that brought
 *   LOAD_LIBRARY_SEARCH_* and on older systems: its folder first, then the system's usual
 *   order). On Linux they are found as the loader finds them (their run path, e.g. $ORIGIN).
 *   The libraries are loaded when termlink loads, or on first use, and released when it
 *   unloads.
 *
 * Results
 *   Served paths keep the older conventions: pendlink 1 on success (122, 116, 107, 106 for the
 *   download and upload functions that say so), 201 on any terminal failure, 203 when a PC
 *   file cannot be created; quorlink and tarnlink 0 on success, 12 on failure (2: no further
 *   match); orvlink2 0, or -4 / -5. The underlying termlink code is not passed on.
 *
 * Threads
 *   Each call runs on the caller's thread with its own link. The match cache of
 *   GetHcFileInfo()/GetHcNextFileInfo() is one per process: do not walk it from two threads at
 *   once. The files "version", "machno" and "filetmp.tmp" are not guarded either.
 *
 * Arguments
 *   "lead" and "extra" arguments are not read by the served paths and are passed on to the
 *   older library as they are; their meaning is the older library's. Every argument is 32
 *   bits wide on 32-bit Windows.
 */
#ifndef TERMLINK_LEGACY_H
#define TERMLINK_LEGACY_H

#include "termlink.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Records ----------------------------------------------------------------------------- */

#pragma pack(push, 1)

/* One terminal file in getlistbuf() and "filetmp.tmp". 24 bytes. */
typedef struct LegacyListRecord {
    uint32_t size; /* file size, most significant byte first (network byte order) */
    char name[20]; /* first 19 characters of the name, NUL-terminated, rest zero */
} LegacyListRecord;

/* One deleted file in getdellist(). 32 bytes. */
typedef struct LegacyDeletedRecord {
    uint32_t size;   /* file size, network byte order */
    uint16_t number; /* low 16 bits of the recycle-bin number (restore_file()), network order */
    char name[20];   /* first 19 characters of the name, NUL-terminated, rest zero */
    uint8_t day;
    uint8_t month;
    uint8_t year; /* year - 2000 */
    uint8_t second;
    uint8_t minute;
    uint8_t hour;
} LegacyDeletedRecord;

/* A date of the older interfaces. 4 bytes. */
typedef struct HcDate {
    uint16_t year; /* the full year, e.g. 2010 */
    uint8_t month;
    uint8_t day;
} HcDate;

/* A time of day of the older interfaces. 4 bytes. */
typedef struct HcTime {
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t zero; /* always 0 */
} HcTime;

/* One terminal file as the older handheld interface describes it. 32 bytes. */
typedef struct HcFileRecord {
    char name[12]; /* first 12 bytes of the name (not NUL-terminated when 12 or longer) */
    uint8_t zero;  /* 0 */
    uint32_t size; /* file size in bytes */
    uint16_t date; /* FAT date: bits 9-15 year - 1980, 5-8 month, 0-4 day */
    uint16_t time; /* FAT time: bits 11-15 hour, 5-10 minute, 0-4 second / 2 */
    uint8_t one;   /* 1 */
    uint8_t reserved[10];
} HcFileRecord;

/* System information of GetHcSysInfo(). 128 bytes. */
typedef struct HcSysInfo {
    uint32_t diskTotal; /* system information item 1 */
    uint32_t diskUsed;  /* system information item 3 */
    uint32_t diskFree;  /* diskTotal - diskUsed, modulo 2^32 */
    uint32_t reserved0;
    uint8_t badCount;     /* 0: the terminal offers no source */
    uint32_t memoryTotal; /* 262144 */
    uint8_t reserved1[8];
    HcDate date; /* the terminal clock */
    HcTime time;
    char id[9]; /* the texts below are empty: the terminal offers no source */
    char manufactureDate[11];
    char type[11];
    char flashModel[9];
    uint16_t hardwareVersion; /* 0 */
    uint8_t reserved2[49];
} HcSysInfo;

/* Transfer status of thrdQueryStatusEx(). 548 bytes. */
typedef struct HcThreadStatus {
    int32_t status;  /* 0 */
    int32_t percent; /* 100: served transfers are complete when their call returns */
    uint8_t reserved[540];
} HcThreadStatus;

#pragma pack(pop)

/* ---- orvlink2.dll ------------------------------------------------------------------------ */

/* PC file to the terminal. 0; -4 on any failure. */
TL_EXPORT int32_t TL_API FileSend(const char *pcPath, const char *terminalName);
/* Terminal file to the PC. 0; -5 on any failure. */
TL_EXPORT int32_t TL_API FileReceive(const char *terminalName, const char *pcPath);
/* Sets the terminal clock from "yyyymmdd" and "hh?mm?ss" (any separators). 0; -5 on any
 * failure, also for a text shorter than 8 characters (nothing is sent then). */
TL_EXPORT int32_t TL_API SetCBJDateTime(const char *dateText, const char *timeText);

/* ---- pendlink.dll ------------------------------------------------------------------------ */

/* Opens a link on port (255: USB) and keeps it on the calling thread until closeport() or the
 * thread's end, which closes it too; 1. A link kept from an earlier openport() is closed first.
 * When the port cannot be opened the call is forwarded. Any later legacy call that looks for a
 * terminal closes the kept link first, so that the terminal on that port is found and served. */
TL_EXPORT int32_t TL_API openport(int32_t port);
/* Closes the kept link, then forwards; 0 when the older library cannot be reached. */
TL_EXPORT int32_t TL_API closeport(void);
/* Sets the calling thread's progress settings (tlSetProgress()), then forwards. */
TL_EXPORT int32_t TL_API set_progress(int32_t mode, void *target);
/* System information item 4 (the version text) into text (256 bytes). */
TL_EXPORT int32_t TL_API get_ver(intptr_t lead, char *text);
/* The version text (at most 19 characters) into the file "version" of the current folder. */
TL_EXPORT int32_t TL_API getverfile(intptr_t lead);
/* PC file to the terminal under its last path component. */
TL_EXPORT int32_t TL_API downfile(intptr_t lead, const char *pcPath);
/* Terminal file named by the last component of path into the PC file path. */
TL_EXPORT int32_t TL_API upload(intptr_t lead, const char *path, intptr_t extra1, intptr_t extra2,
                                intptr_t extra3, intptr_t extra4, intptr_t extra5);
TL_EXPORT int32_t TL_API uploadtofile(intptr_t lead, const char *terminalName, const char *pcPath,
                                      intptr_t extra1, intptr_t extra2, intptr_t extra3,
                                      intptr_t extra4, intptr_t extra5);
TL_EXPORT int32_t TL_API upfile(intptr_t lead, const char *path);
TL_EXPORT int32_t TL_API uptofile(intptr_t lead, const char *terminalName, const char *pcPath);
TL_EXPORT int32_t TL_API deletefile(intptr_t lead, const char *terminalName);
/* Always forwarded. */
TL_EXPORT int32_t TL_API ramup(intptr_t argument1, intptr_t argument2, intptr_t argument3,
                               intptr_t argument4);
TL_EXPORT int32_t TL_API ramdown(intptr_t argument1, intptr_t argument2, intptr_t argument3,
                                 intptr_t argument4);
TL_EXPORT int32_t TL_API bbug(intptr_t argument1, intptr_t argument2, intptr_t argument3);
TL_EXPORT int32_t TL_API erase_flash(intptr_t argument1, intptr_t argument2, intptr_t argument3);
/* Starts the terminal's program. */
TL_EXPORT int32_t TL_API gorun(intptr_t lead);
/* Always forwarded. */
TL_EXPORT int32_t TL_API memup(intptr_t argument1, intptr_t argument2, intptr_t argument3,
                               intptr_t argument4);
TL_EXPORT int32_t TL_API memdown(intptr_t argument1, intptr_t argument2, intptr_t argument3,
                                 intptr_t argument4);
/* kind 1, 2, 3: system items 1, 2, 3; 4: machine item 9; 5: system item 6; text: 256 bytes.
 * Any other kind: 201 without contacting the terminal. */
TL_EXPORT int32_t TL_API getmachinfo(intptr_t lead, int32_t kind, char *text);
/* The file's size, most significant byte first, into length (0 on failure). */
TL_EXPORT int32_t TL_API getfilelen(intptr_t lead, const char *terminalName, uint32_t *length);
/* The normal files into records (room for 256); count: their number. A terminal reporting
 * more than 256 files gives 201 with count 0 and records untouched. */
TL_EXPORT int32_t TL_API getlistbuf(intptr_t lead, LegacyListRecord *records, int32_t *count);
/* The deleted files into records (room for 256); as getlistbuf(). */
TL_EXPORT int32_t TL_API getdellist(intptr_t lead, LegacyDeletedRecord *records, int32_t *count);
/* The normal files as LegacyListRecords into the file "filetmp.tmp" of the current folder. */
TL_EXPORT int32_t TL_API getlist(intptr_t lead);
/* System information item 6 (the terminal number) into text (256 bytes). */
TL_EXPORT int32_t TL_API getmno(intptr_t lead, char *text);
/* The terminal number into the file "machno" of the current folder. */
TL_EXPORT int32_t TL_API getnumfile(intptr_t lead);
/* The terminal clock as "yyyymmdd" and "hh:mm:ss" (9 bytes each). */
TL_EXPORT int32_t TL_API wGetDateTime(char *dateText, char *timeText, intptr_t extra1,
                                      intptr_t extra2);
/* Sets the terminal clock from "yyyymmdd" and "hh?mm?ss"; 201 for a text shorter than 8. */
TL_EXPORT int32_t TL_API wSetDateTime(const char *dateText, const char *timeText, intptr_t extra1,
                                      intptr_t extra2);
/* Restores a deleted file by its number (getdellist()). */
TL_EXPORT int32_t TL_API restore_file(intptr_t lead, int32_t fileNumber);
/* Always forwarded. */
TL_EXPORT int32_t TL_API get_errmsg(intptr_t argument1, intptr_t argument2, intptr_t argument3);
TL_EXPORT int32_t TL_API txttodbf(intptr_t argument1, intptr_t argument2, intptr_t argument3);
/* state 1 to 5: the port of the terminal that answers (255 USB, 1 to 4 COM), else forwarded. */
TL_EXPORT int32_t TL_API hs_state(int32_t state);
/* Writes machine information item 1 from data. 122; 201. */
TL_EXPORT int32_t TL_API down_psd_new(intptr_t lead, const char *data);
TL_EXPORT int32_t TL_API down_psd(const char *data);
/* PC file to the terminal. 116 (down_prg), 107 (down_dbf); 201. */
TL_EXPORT int32_t TL_API down_prg(const char *pcPath);
TL_EXPORT int32_t TL_API down_dbf(const char *pcPath, intptr_t extra);
/* Terminal file named by the last component of path into path. 106; 201. */
TL_EXPORT int32_t TL_API up_dbf(const char *path, intptr_t extra);
/* Not offered by the terminal: 201 whenever one answers. */
TL_EXPORT int32_t TL_API del_dbf(intptr_t lead);

/* ---- quorlink.dll ------------------------------------------------------------------------ */

/* Disk sizes and clock into info (may be null) and a text report into reportPath (may be
 * null: no report). 0; 12. */
TL_EXPORT int32_t TL_API GetHcSysInfo(intptr_t lead1, intptr_t lead2, const char *reportPath,
                                      HcSysInfo *info);
/* Counts the files matching pattern ("*.*", "*.dbf", "name.ext"; only a leading '*' is a
 * wildcard) and their total size; listingPath (may be null) receives one HcFileRecord per
 * match. 0; 12 (count and totalSize untouched). */
TL_EXPORT int32_t TL_API GetHcDirInfo(intptr_t lead1, intptr_t lead2, const char *pattern,
                                      const char *listingPath, int32_t *count, int32_t *totalSize,
                                      intptr_t extra);
/* First file matching pattern into record (all zero when none); keeps the matches (at most
 * 255) for GetHcNextFileInfo(). 0; 12. */
TL_EXPORT int32_t TL_API GetHcFileInfo(intptr_t lead1, intptr_t lead2, const char *pattern,
                                       HcFileRecord *record);
/* Next match of the last GetHcFileInfo(). 0; 2 when there is none. */
TL_EXPORT int32_t TL_API GetHcNextFileInfo(intptr_t lead1, intptr_t lead2, HcFileRecord *record);
TL_EXPORT int32_t TL_API SendFileToHc(intptr_t lead1, intptr_t lead2, const char *terminalName,
                                      const char *pcPath, intptr_t extra1, intptr_t extra2);
TL_EXPORT int32_t TL_API GetHcFile(intptr_t lead1, intptr_t lead2, const char *terminalName,
                                   const char *pcPath, intptr_t extra);
TL_EXPORT int32_t TL_API DelHcFile(intptr_t lead1, intptr_t lead2, const char *terminalName,
                                   intptr_t extra);
/* Sets the terminal clock; a null date or time takes the PC's local one. */
TL_EXPORT int32_t TL_API SetHcDateTime(intptr_t lead1, intptr_t lead2, const HcDate *date,
                                       const HcTime *time);
/* As SendFileToHc() and GetHcFile(); complete when the call returns. */
TL_EXPORT int32_t TL_API thrdSendFileToHc(intptr_t lead1, intptr_t lead2, const char *terminalName,
                                          const char *pcPath, intptr_t extra1, intptr_t extra2);
TL_EXPORT int32_t TL_API thrdGetHcFile(intptr_t lead1, intptr_t lead2, const char *terminalName,
                                       const char *pcPath, intptr_t extra);
/* Served: 0, 100, a record with 100, 0 (no transfer runs after its call has returned). */
TL_EXPORT int32_t TL_API thrdQueryStatus(void);
TL_EXPORT int32_t TL_API thrdQueryPercent(void);
TL_EXPORT int32_t TL_API thrdQueryStatusEx(HcThreadStatus *status);
TL_EXPORT int32_t TL_API thrdStop(intptr_t extra);
/* Always forwarded. */
TL_EXPORT int32_t TL_API GetErrorMsg(intptr_t argument1, intptr_t argument2);
/* The terminal has one folder: writes "\" and a zero (2 bytes). */
TL_EXPORT int32_t TL_API HcGetCurDir(intptr_t lead1, intptr_t lead2, char *folder);
/* Served: nothing to do, 0. */
TL_EXPORT int32_t TL_API HcMakeDir(intptr_t lead1, intptr_t lead2, const char *folder);
TL_EXPORT int32_t TL_API HcDelDir(intptr_t lead1, intptr_t lead2, const char *folder);
TL_EXPORT int32_t TL_API HcRescue(intptr_t lead1, intptr_t lead2, intptr_t extra);
TL_EXPORT int32_t TL_API HcSetDir(intptr_t lead1, intptr_t lead2, const char *folder);
/* Terminal file named by the last component of name into the PC file name, and back. */
TL_EXPORT int32_t TL_API thrdGetHcMif(intptr_t lead1, intptr_t lead2, const char *name,
                                      intptr_t extra);
TL_EXPORT int32_t TL_API thrdSendMifToHc(intptr_t lead1, intptr_t lead2, const char *name,
                                         intptr_t extra1, intptr_t extra2);
/* Always forwarded. */
TL_EXPORT int32_t TL_API GetDllVer(void);
TL_EXPORT int32_t TL_API DelHcMif(intptr_t lead1, intptr_t lead2, const char *name, intptr_t extra);
/* The terminal number (system information item 6) into buffer (256 bytes). */
TL_EXPORT int32_t TL_API thrdGetHcNum(intptr_t lead1, intptr_t lead2, char *buffer);
/* Served: "tlfile"; forwarded; a null pointer when the older library cannot be reached. */
TL_EXPORT const char *TL_API thrdQueryCurFile(void);
/* Always forwarded. */
TL_EXPORT int32_t TL_API GetLastErrCode(void);
/* Served: port 0 and rate 115200. */
TL_EXPORT int32_t TL_API AdPortAndRate(int32_t *port, int32_t *rate);

/* ---- tarnlink.dll ------------------------------------------------------------------------ */

/* The terminal number and a zero byte into the PC file path (deleted first). 0; 12. */
TL_EXPORT int32_t TL_API Rece_no(const char *path, intptr_t extra1, intptr_t extra2,
                                 intptr_t extra3);
/* Each non-null file to the terminal (wSend, wSendp) or from it (wReceive), in order, on the
 * port named by the low 16 bits of port; stops with 12 at the first failure. */
TL_EXPORT int32_t TL_API wSend(const char *file1, const char *file2, const char *file3,
                               const char *file4, intptr_t extra1, intptr_t extra2, intptr_t extra3,
                               int32_t port, intptr_t extra4, intptr_t extra5);
TL_EXPORT int32_t TL_API wReceive(const char *file1, const char *file2, const char *file3,
                                  intptr_t extra1, intptr_t extra2, intptr_t extra3, int32_t port,
                                  intptr_t extra4, intptr_t extra5);
TL_EXPORT int32_t TL_API wSendp(const char *file1, const char *file2, intptr_t extra1,
                                intptr_t extra2, intptr_t extra3, int32_t port, intptr_t extra4,
                                intptr_t extra5);
/* Served: nothing to do, 0. */
TL_EXPORT int32_t TL_API wRegister(intptr_t argument1, intptr_t argument2);
TL_EXPORT int32_t TL_API wOnlineno(intptr_t argument1, intptr_t argument2, intptr_t argument3,
                                   intptr_t argument4);
TL_EXPORT int32_t TL_API WCHECK(intptr_t argument1, intptr_t argument2, intptr_t argument3,
                                intptr_t argument4, intptr_t argument5, intptr_t argument6);
/* Always forwarded; 16-bit results (-120 when unavailable). */
TL_EXPORT int16_t TL_API dbftxt(intptr_t argument1, intptr_t argument2, intptr_t argument3,
                                intptr_t argument4, intptr_t argument5, intptr_t argument6);
TL_EXPORT int16_t TL_API txtdbf(intptr_t argument1, intptr_t argument2, intptr_t argument3,
                                intptr_t argument4, intptr_t argument5);

#ifdef __cplusplus
} /* extern "C" */
#endif

TL_STATIC_ASSERT(sizeof(LegacyListRecord) == 24, tl_legacy_list_record_is_24_bytes);
TL_STATIC_ASSERT(sizeof(LegacyDeletedRecord) == 32, tl_legacy_deleted_record_is_32_bytes);
TL_STATIC_ASSERT(sizeof(HcDate) == 4, tl_hc_date_is_4_bytes);
TL_STATIC_ASSERT(sizeof(HcTime) == 4, tl_hc_time_is_4_bytes);
TL_STATIC_ASSERT(sizeof(HcFileRecord) == 32, tl_hc_file_record_is_32_bytes);
TL_STATIC_ASSERT(sizeof(HcSysInfo) == 128, tl_hc_sys_info_is_128_bytes);
TL_STATIC_ASSERT(sizeof(HcThreadStatus) == 548, tl_hc_thread_status_is_548_bytes);

#endif /* TERMLINK_LEGACY_H */
