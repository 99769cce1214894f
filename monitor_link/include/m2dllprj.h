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
    uint8_t Index;    /* timestamp number; 0 for the clock */
    uint16_t Hour;
    uint16_t Minute;
    uint16_t Second;
    uint16_t Month;
    uint16_t Day;
    uint16_t Year;    /* four digits */
    uint8_t Valid;    /* 1 = valid; ignored on input */
} TM2DateTime;

/* One entry of the monitor's reading schedule. */
typedef struct TM2ScheduleEntry {
    uint8_t Index;    /* 0-7 */
    uint8_t Hour;     /* 0-23; 24 marks an empty entry */
    uint8_t Minute;
    uint8_t Interval; /* interval code */
    uint8_t Kind;     /* 0 awake, 1 asleep */
    uint8_t Valid;    /* 1 when read from the monitor with a good record checksum */
} TM2ScheduleEntry;

/* One downloaded reading as stored by the monitor. */
typedef struct TM2DllBPRec {
    uint8_t Systolic;  /* low 8 bits of the systolic pressure */
    uint8_t Diastolic;
    uint8_t MAP;       /* mean arterial pressure */
    uint8_t HeartRate;
    uint8_t Hour;
    uint8_t Minute;
    uint8_t Code;      /* the monitor's reading code */
    uint8_t Flags;     /* the four flag bits in bits 4-7 */
    uint8_t Valid;     /* 1 when the stored record's CRC-8 was good */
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
    uint8_t HostData[64];         /* scratchpad pages 0-7, page n at 8n */
    char Firmware[7];             /* "M2 x.yy" */
    uint8_t StartKeyEnabled;
    uint8_t DisplayEnabled;
    uint8_t SchedulerEnabled;
    uint8_t ConfigByte;
    uint16_t MaxPressure;         /* mmHg */
    TM2ScheduleEntry Schedule[8];
    TM2DateTime Timestamps[4];    /* timestamp 0 is the study start */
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

/* The exported functions are declared below this line. */

#ifdef __cplusplus
}
#endif

#endif /* M2DLLPRJ_H */
