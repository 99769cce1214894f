/*
 * m2dllprj: the monitor link library for the second-generation ABPM monitor.
 * Records that cross the library boundary and the notification codes sent to the host.
 * Usable from C (C11) and C++.
 *
 * All records are packed (no alignment gaps) and little-endian; the caller owns them.
 */
#ifndef M2DLLPRJ_H
#define M2DLLPRJ_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define M2_STATIC_ASSERT(cond, text) static_assert(cond, text)
#else
#define M2_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#endif

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

/* A date and time as the monitor keeps it: the clock (index 0) or timestamp 0-4. */
typedef struct TM2DateTime {
    uint8_t Index; /* timestamp number; 0 for the clock */
    uint16_t Hour;
    uint16_t Minute;
    uint16_t Second;
    uint16_t Month;
    uint16_t Day;
    uint16_t Year; /* four digits */
    uint8_t Valid; /* 1 = valid; ignored on input */
} TM2DateTime;

/* One entry of the monitor's reading schedule. */
typedef struct TM2ScheduleEntry {
    uint8_t Index; /* 0-7 */
    uint8_t Hour;  /* 0-23; 24 marks an empty entry */
    uint8_t Minute;
    uint8_t Interval; /* interval code */
    uint8_t Kind;     /* 0 awake, 1 asleep */
    uint8_t Valid;    /* 1 when read from the monitor with a good record checksum */
} TM2ScheduleEntry;

/* One downloaded reading as stored by the monitor. */
typedef struct TM2DllBPRec {
    uint8_t Systolic; /* low 8 bits of the systolic pressure */
    uint8_t Diastolic;
    uint8_t MAP; /* mean arterial pressure */
    uint8_t HeartRate;
    uint8_t Hour;
    uint8_t Minute;
    uint8_t Code;  /* the monitor's reading code */
    uint8_t Flags; /* the four flag bits in bits 4-7 */
    uint8_t Valid; /* 1 when the stored record's CRC-8 was good */
} TM2DllBPRec;

/* One downloaded reading with the systolic pressure widened past 255. */
typedef struct TM2ReadingEx {
    int16_t Systolic;
    int16_t Diastolic;
    int16_t MAP;
    int16_t HeartRate;
    uint8_t Hour;
    uint8_t Minute;
    uint8_t Code;
    uint8_t Flags;
    uint8_t Valid;
    uint8_t Reserved[3]; /* always written as zero */
} TM2ReadingEx;

/* The monitor's measurement counters, its 21-byte reply taken as it comes. */
typedef struct TM2Diagnostics {
    uint16_t TimeoutCount;
    uint16_t RetryOffCount;
    uint16_t ReinflateCount;
    uint8_t RetryCount;
    uint16_t SignalQualityCount;
    uint16_t SignalQualityMean;
    uint8_t SignalQualityMax;
    uint8_t SignalQualityMin;
    uint8_t Spare1;
    uint16_t TimeCount;
    uint16_t TimeMean;
    uint8_t TimeMax;
    uint8_t TimeMin;
    uint8_t Spare2;
} TM2Diagnostics;

/* One USB cable that passes the device masks. */
typedef struct TM2USBDeviceInfo {
    char SerialNumber[16]; /* zero-filled */
    char Description[64];  /* zero-filled */
    int32_t ListIndex;     /* index in the driver's full device list */
    uint8_t Flags;         /* low byte of the driver's flag word */
} TM2USBDeviceInfo;

/* The monitor configuration: input of Upload, output of Download and DumpParams. */
typedef struct TM2UploadRecord {
    uint8_t HostData[64]; /* scratchpad pages 0-7, page n at 8n */
    char Firmware[7];     /* "M2 x.yy" */
    uint8_t StartKeyEnabled;
    uint8_t DisplayEnabled;
    uint8_t SchedulerEnabled;
    uint8_t ConfigByte;
    uint16_t MaxPressure; /* mmHg */
    TM2ScheduleEntry Schedule[8];
    TM2DateTime Timestamps[4]; /* timestamp 0 is the study start */
    TM2DateTime Timestamp4;
    TM2DateTime Clock;
    uint16_t ReadingCount;
} TM2UploadRecord;

#pragma pack(pop)

/* Event codes of the notification sent to the host (first parameter). */
typedef enum TM2NotifyCode {
    mnReading = 1,
    mnParamStep = 2,
    mnDownloadDone = 3,
    mnUploadStep = 4,
    mnUploadDone = 5,
    mnWakeupDetected = 6,
    mnWakeAttempt = 7,
    mnUnexpectedStatus = 10,
    mnStatusE = 11,
    mnStatusN = 12,
    mnStatusT = 13,
    mnBadChecksum = 14,
    mnTimeout = 15,
    mnAborted = 16,
    mnUSBRemoved = 18,
    mnUSBArrived = 19,
    mnUSBReopened = 20,
    mnPageRead = 21,
    mnPageWritten = 22,
    mnStreamLength = 97,
    mnBytesSent = 98,
    mnBytesReceived = 99,
    mnStatusChar = 100,
    mnShortReply = 101,
    mnLongReply = 102,
    mnBusy = 103
} TM2NotifyCode;

/* The host's answer to a notification that abandons the operation under way. */
#define M2_ABORT_ANSWER 65535

M2_STATIC_ASSERT(sizeof(TM2DateTime) == 14, "TM2DateTime is 14 bytes");
M2_STATIC_ASSERT(offsetof(TM2DateTime, Hour) == 1, "TM2DateTime.Hour");
M2_STATIC_ASSERT(offsetof(TM2DateTime, Minute) == 3, "TM2DateTime.Minute");
M2_STATIC_ASSERT(offsetof(TM2DateTime, Second) == 5, "TM2DateTime.Second");
M2_STATIC_ASSERT(offsetof(TM2DateTime, Month) == 7, "TM2DateTime.Month");
M2_STATIC_ASSERT(offsetof(TM2DateTime, Day) == 9, "TM2DateTime.Day");
M2_STATIC_ASSERT(offsetof(TM2DateTime, Year) == 11, "TM2DateTime.Year");
M2_STATIC_ASSERT(offsetof(TM2DateTime, Valid) == 13, "TM2DateTime.Valid");

M2_STATIC_ASSERT(sizeof(TM2ScheduleEntry) == 6, "TM2ScheduleEntry is 6 bytes");
M2_STATIC_ASSERT(offsetof(TM2ScheduleEntry, Hour) == 1, "TM2ScheduleEntry.Hour");
M2_STATIC_ASSERT(offsetof(TM2ScheduleEntry, Minute) == 2, "TM2ScheduleEntry.Minute");
M2_STATIC_ASSERT(offsetof(TM2ScheduleEntry, Interval) == 3, "TM2ScheduleEntry.Interval");
M2_STATIC_ASSERT(offsetof(TM2ScheduleEntry, Kind) == 4, "TM2ScheduleEntry.Kind");
M2_STATIC_ASSERT(offsetof(TM2ScheduleEntry, Valid) == 5, "TM2ScheduleEntry.Valid");

M2_STATIC_ASSERT(sizeof(TM2DllBPRec) == 9, "TM2DllBPRec is 9 bytes");
M2_STATIC_ASSERT(offsetof(TM2DllBPRec, Diastolic) == 1, "TM2DllBPRec.Diastolic");
M2_STATIC_ASSERT(offsetof(TM2DllBPRec, MAP) == 2, "TM2DllBPRec.MAP");
M2_STATIC_ASSERT(offsetof(TM2DllBPRec, HeartRate) == 3, "TM2DllBPRec.HeartRate");
M2_STATIC_ASSERT(offsetof(TM2DllBPRec, Hour) == 4, "TM2DllBPRec.Hour");
M2_STATIC_ASSERT(offsetof(TM2DllBPRec, Minute) == 5, "TM2DllBPRec.Minute");
M2_STATIC_ASSERT(offsetof(TM2DllBPRec, Code) == 6, "TM2DllBPRec.Code");
M2_STATIC_ASSERT(offsetof(TM2DllBPRec, Flags) == 7, "TM2DllBPRec.Flags");
M2_STATIC_ASSERT(offsetof(TM2DllBPRec, Valid) == 8, "TM2DllBPRec.Valid");

M2_STATIC_ASSERT(sizeof(TM2ReadingEx) == 16, "TM2ReadingEx is 16 bytes");
M2_STATIC_ASSERT(offsetof(TM2ReadingEx, Diastolic) == 2, "TM2ReadingEx.Diastolic");
M2_STATIC_ASSERT(offsetof(TM2ReadingEx, MAP) == 4, "TM2ReadingEx.MAP");
M2_STATIC_ASSERT(offsetof(TM2ReadingEx, HeartRate) == 6, "TM2ReadingEx.HeartRate");
M2_STATIC_ASSERT(offsetof(TM2ReadingEx, Hour) == 8, "TM2ReadingEx.Hour");
M2_STATIC_ASSERT(offsetof(TM2ReadingEx, Minute) == 9, "TM2ReadingEx.Minute");
M2_STATIC_ASSERT(offsetof(TM2ReadingEx, Code) == 10, "TM2ReadingEx.Code");
M2_STATIC_ASSERT(offsetof(TM2ReadingEx, Flags) == 11, "TM2ReadingEx.Flags");
M2_STATIC_ASSERT(offsetof(TM2ReadingEx, Valid) == 12, "TM2ReadingEx.Valid");
M2_STATIC_ASSERT(offsetof(TM2ReadingEx, Reserved) == 13, "TM2ReadingEx.Reserved");

M2_STATIC_ASSERT(sizeof(TM2Diagnostics) == 21, "TM2Diagnostics is 21 bytes");
M2_STATIC_ASSERT(offsetof(TM2Diagnostics, RetryOffCount) == 2, "TM2Diagnostics.RetryOffCount");
M2_STATIC_ASSERT(offsetof(TM2Diagnostics, ReinflateCount) == 4, "TM2Diagnostics.ReinflateCount");
M2_STATIC_ASSERT(offsetof(TM2Diagnostics, RetryCount) == 6, "TM2Diagnostics.RetryCount");
M2_STATIC_ASSERT(offsetof(TM2Diagnostics, SignalQualityCount) == 7, "TM2Diagnostics.SignalQualityCount");
M2_STATIC_ASSERT(offsetof(TM2Diagnostics, SignalQualityMean) == 9, "TM2Diagnostics.SignalQualityMean");
M2_STATIC_ASSERT(offsetof(TM2Diagnostics, SignalQualityMax) == 11, "TM2Diagnostics.SignalQualityMax");
M2_STATIC_ASSERT(offsetof(TM2Diagnostics, SignalQualityMin) == 12, "TM2Diagnostics.SignalQualityMin");
M2_STATIC_ASSERT(offsetof(TM2Diagnostics, Spare1) == 13, "TM2Diagnostics.Spare1");
M2_STATIC_ASSERT(offsetof(TM2Diagnostics, TimeCount) == 14, "TM2Diagnostics.TimeCount");
M2_STATIC_ASSERT(offsetof(TM2Diagnostics, TimeMean) == 16, "TM2Diagnostics.TimeMean");
M2_STATIC_ASSERT(offsetof(TM2Diagnostics, TimeMax) == 18, "TM2Diagnostics.TimeMax");
M2_STATIC_ASSERT(offsetof(TM2Diagnostics, TimeMin) == 19, "TM2Diagnostics.TimeMin");
M2_STATIC_ASSERT(offsetof(TM2Diagnostics, Spare2) == 20, "TM2Diagnostics.Spare2");

M2_STATIC_ASSERT(sizeof(TM2USBDeviceInfo) == 85, "TM2USBDeviceInfo is 85 bytes");
M2_STATIC_ASSERT(offsetof(TM2USBDeviceInfo, Description) == 16, "TM2USBDeviceInfo.Description");
M2_STATIC_ASSERT(offsetof(TM2USBDeviceInfo, ListIndex) == 80, "TM2USBDeviceInfo.ListIndex");
M2_STATIC_ASSERT(offsetof(TM2USBDeviceInfo, Flags) == 84, "TM2USBDeviceInfo.Flags");

M2_STATIC_ASSERT(sizeof(TM2UploadRecord) == 211, "TM2UploadRecord is 211 bytes");
M2_STATIC_ASSERT(offsetof(TM2UploadRecord, Firmware) == 64, "TM2UploadRecord.Firmware");
M2_STATIC_ASSERT(offsetof(TM2UploadRecord, StartKeyEnabled) == 71, "TM2UploadRecord.StartKeyEnabled");
M2_STATIC_ASSERT(offsetof(TM2UploadRecord, DisplayEnabled) == 72, "TM2UploadRecord.DisplayEnabled");
M2_STATIC_ASSERT(offsetof(TM2UploadRecord, SchedulerEnabled) == 73, "TM2UploadRecord.SchedulerEnabled");
M2_STATIC_ASSERT(offsetof(TM2UploadRecord, ConfigByte) == 74, "TM2UploadRecord.ConfigByte");
M2_STATIC_ASSERT(offsetof(TM2UploadRecord, MaxPressure) == 75, "TM2UploadRecord.MaxPressure");
M2_STATIC_ASSERT(offsetof(TM2UploadRecord, Schedule) == 77, "TM2UploadRecord.Schedule");
M2_STATIC_ASSERT(offsetof(TM2UploadRecord, Timestamps) == 125, "TM2UploadRecord.Timestamps");
M2_STATIC_ASSERT(offsetof(TM2UploadRecord, Timestamp4) == 181, "TM2UploadRecord.Timestamp4");
M2_STATIC_ASSERT(offsetof(TM2UploadRecord, Clock) == 195, "TM2UploadRecord.Clock");
M2_STATIC_ASSERT(offsetof(TM2UploadRecord, ReadingCount) == 209, "TM2UploadRecord.ReadingCount");

/* The value that switches the date correction off through OverrideFixDate. */
#define M2_FIXDATE_OVERRIDE 0x5A5A

/* The interface version that GetVersion, GetDLLVersion and Init report. */
#define M2_INTERFACE_VERSION 535

#ifdef __cplusplus
#define M2_NOEXCEPT noexcept
#else
#define M2_NOEXCEPT
#endif

/*
 * Host callbacks (SetHostCallbacks). The notification stands for a window message: it is called with the
 * window and message given to Init, synchronously and only on the thread that is inside an export or
 * ProcessEvents; the answer M2_ABORT_ANSWER abandons the operation under way. The pump keeps the host's
 * windows alive: it is called at least every 10 ms while an export waits. Neither may let an exception out.
 */
typedef int32_t (*TM2NotifyCallback)(uintptr_t window, uint32_t message, uint32_t code, int32_t value);
typedef void (*TM2PumpCallback)(void);

/*
 * Exports. Unless a comment says otherwise a result of 1 means success and 0 failure; a null pointer
 * argument gives 0. The host calls them from one thread. While one runs (inside notify or pump), only
 * UserLog, Debug, GetVersion, GetDLLVersion, TestCall and the four parameter exports work; any other
 * returns 0. After Cleanup and before the next Init, only those (without Debug), Init and
 * SetHostCallbacks work.
 */

/* Setup and debugging */
uint16_t GetVersion(void) M2_NOEXCEPT; /* M2_INTERFACE_VERSION */
uint16_t GetDLLVersion(uint16_t* version) M2_NOEXCEPT;
uint16_t Init(uintptr_t window,
              uint16_t message) M2_NOEXCEPT; /* M2_INTERFACE_VERSION; window 0: no notifications */
uint16_t Cleanup(void) M2_NOEXCEPT;
uint16_t Debug(uint16_t flags) M2_NOEXCEPT;
uint16_t UserLog(const char* text) M2_NOEXCEPT;
uint16_t TestCall(uint8_t a, uint16_t b) M2_NOEXCEPT; /* a + b */

/* Ports and USB */
uint16_t SetComPort(uint16_t port) M2_NOEXCEPT; /* 0 closes; 1-254 opens, through the port map */
int16_t GetComPort(void) M2_NOEXCEPT;           /* -1 USB cable, else the open serial port, else 0 */
uint16_t SetUSBPort(int32_t index) M2_NOEXCEPT; /* -1 closes */
uint16_t GetUSBDeviceCount(int32_t* count) M2_NOEXCEPT;
uint16_t GetUSBDeviceInfo(int32_t index, TM2USBDeviceInfo* info) M2_NOEXCEPT;
uint16_t SetUSBDeviceMask(const char* mask) M2_NOEXCEPT;
uint16_t SetUSBDescriptionMask(const char* mask) M2_NOEXCEPT;
uint16_t SetUSBManufacturerMask(const char* mask) M2_NOEXCEPT;
/* libftdi's version as major * 65536 + minor * 256 + micro (1.5 gives 0x00010500). */
uint16_t GetUSBDLLVersion(uint32_t* version) M2_NOEXCEPT;
/* libusb's version in the same form while a cable is open; else 0 with *version 0. */
uint16_t GetUSBDriverVersion(uint32_t* version) M2_NOEXCEPT;
/* A token of the open cable, not 0 and never a pointer, that changes with every open; 0 when none is open. */
uint16_t GetUSBDriverHandle(uint32_t* handle) M2_NOEXCEPT;

/* Waking and monitor information */
uint16_t WakeUp(int16_t* count) M2_NOEXCEPT;
uint16_t GoToSleep(void) M2_NOEXCEPT;
uint16_t TurnOff(void) M2_NOEXCEPT;
uint16_t AutoSleep(uint8_t value) M2_NOEXCEPT;
uint16_t GetABPVersion(uint16_t* version) M2_NOEXCEPT; /* x.yy times 100 */
uint16_t GetToshVersion(uint16_t* version) M2_NOEXCEPT;
uint16_t GetSerialNumber(char* buffer /* 13 bytes */) M2_NOEXCEPT;
uint16_t GetBattVoltage(uint16_t* hundredths) M2_NOEXCEPT;
uint16_t GetDiagnostics(TM2Diagnostics* diagnostics) M2_NOEXCEPT;

/* Programming */
uint16_t Upload(TM2UploadRecord* record) M2_NOEXCEPT; /* sorts the record's schedule in place */
uint16_t SetClock(const TM2DateTime* time) M2_NOEXCEPT;
uint16_t GetClock(TM2DateTime* time) M2_NOEXCEPT;
uint16_t SetTimestamp(uint8_t n, const TM2DateTime* time) M2_NOEXCEPT;
uint16_t GetTimestamp(uint8_t n, TM2DateTime* time) M2_NOEXCEPT;
uint16_t SetStudyStartTime(void) M2_NOEXCEPT;
uint16_t SetSchedule(const TM2ScheduleEntry* entry) M2_NOEXCEPT;
uint16_t GetSchedule(TM2ScheduleEntry* entry /* Index in, the rest out */) M2_NOEXCEPT;
uint16_t Erase(void) M2_NOEXCEPT;
uint16_t StartKeyOnOff(uint16_t on) M2_NOEXCEPT;
uint16_t DisplayOnOff(uint16_t on) M2_NOEXCEPT;
uint16_t SchedulerOnOff(uint16_t on) M2_NOEXCEPT;
uint16_t OnOffStatus(uint8_t* display, uint8_t* startKey, uint8_t* scheduler) M2_NOEXCEPT;
uint16_t SetMaxPressure(uint16_t pressure) M2_NOEXCEPT;
uint16_t GetMaxPressure(uint16_t* pressure) M2_NOEXCEPT;
uint16_t SetTargetPressure(uint16_t pressure) M2_NOEXCEPT;
uint16_t GetTargetPressure(uint16_t* pressure) M2_NOEXCEPT;
uint16_t SetTargetPressureParam(uint16_t pressure) M2_NOEXCEPT;
uint16_t GetTargetPressureParam(uint16_t* pressure) M2_NOEXCEPT;
uint16_t SetConfigByte(uint8_t value) M2_NOEXCEPT;
uint16_t GetConfigByte(uint8_t* value) M2_NOEXCEPT;
uint16_t SetTimeDither(uint8_t on) M2_NOEXCEPT;
uint16_t GetTimeDither(uint8_t* on) M2_NOEXCEPT;
uint16_t SetTimeDitherParam(uint8_t on) M2_NOEXCEPT;
uint16_t GetTimeDitherParam(uint8_t* on) M2_NOEXCEPT;

/* Reading out */
uint16_t Download(TM2UploadRecord* record) M2_NOEXCEPT;
uint16_t DumpParams(TM2UploadRecord* record) M2_NOEXCEPT;
uint16_t DumpBP(void) M2_NOEXCEPT;
uint16_t GetBPCount(int16_t* count) M2_NOEXCEPT;
/* Reading n from 0; at or beyond the downloaded number: 1 with a zeroed record (Valid 0). */
uint16_t GetBP(uint16_t n, TM2DllBPRec* reading) M2_NOEXCEPT;
uint16_t GetBPData(uint16_t n, TM2DllBPRec* reading) M2_NOEXCEPT;
uint16_t GetBPEx(uint16_t n, TM2ReadingEx* reading) M2_NOEXCEPT;
uint16_t GetBPDataEx(uint16_t n, TM2ReadingEx* reading) M2_NOEXCEPT;
uint16_t ReadScratchpad(uint8_t* buffer /* 64 bytes */) M2_NOEXCEPT;
uint16_t WriteScratchpad(const uint8_t* data /* 64 bytes */) M2_NOEXCEPT;
/* Pages first..last, 8 bytes each; both limited to 31 when reading, last when writing. */
uint16_t ReadScratchpadEx(uint16_t first, uint16_t last, uint8_t* buffer) M2_NOEXCEPT;
uint16_t WriteScratchpadEx(uint16_t first, uint16_t last, const uint8_t* data) M2_NOEXCEPT;

/* Raw access */
uint16_t SendCommand(const uint8_t* data, uint16_t length) M2_NOEXCEPT;
/* The length of the last reply; with a buffer (length + 1 bytes) also the reply and a zero byte. */
uint16_t GetReply(uint8_t* buffer) M2_NOEXCEPT;
uint16_t ToshibaCommand(uint8_t reg, uint8_t value1, uint8_t value2, uint16_t timeoutSeconds,
                        uint32_t* reply) M2_NOEXCEPT;

/* Date correction */
uint16_t TestFixDate(uint16_t* month, uint16_t* day, uint16_t* year) M2_NOEXCEPT; /* the code, 0-12 */
uint16_t OverrideFixDate(uint16_t value) M2_NOEXCEPT; /* 1 when value is M2_FIXDATE_OVERRIDE (off) */

/* Host callbacks and events of this platform */
uint16_t SetHostCallbacks(TM2NotifyCallback notify,
                          TM2PumpCallback pump) M2_NOEXCEPT; /* either may be null */
/* A descriptor that becomes readable when notifications wait while no export runs. */
uint16_t GetEventFd(int32_t* fd) M2_NOEXCEPT;
/* Delivers waiting notifications through notify on the calling thread; inside an export it does nothing. */
uint16_t ProcessEvents(void) M2_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* M2DLLPRJ_H */
