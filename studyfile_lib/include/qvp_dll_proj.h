/*
 * qvp_dll_proj: the study-file library for outside programs (practice systems, research tools).
 * It opens study files (".qvp"), reads the patient, the tests and their readings, writes the patient name and
 * the second-generation monitor record, adds and copies tests, and converts files of the older product.
 * Usable from C99 and C++. Link with -lqvp_dll_proj; this header is all a program needs.
 *
 * Rules that hold for every export:
 *  - Slots. The library keeps two study files open at once. Slot 0 is the first; any other value is the
 *    second. A slot keeps its file and its current test between calls, until it is opened again or the
 *    library is unloaded (unloading writes nothing).
 *  - Tests. A non-zero `test` argument first makes that test current in the slot, and it stays current for
 *    later calls (also when the call then fails); 0 keeps the current test. Test numbers above 9999 fail.
 *  - Results are 16-bit: QVP_FAILURE (0) on any failure, QVP_OPEN_FAILED (0xFFFF) for the two opens. Programs
 *    that load the library through a foreign-function interface must declare the results as 16-bit
 *    (ctypes: restype = c_uint16).
 *  - Input texts are read up to their NUL and at most 10000 bytes.
 *  - Output texts are copied with a NUL into the caller's buffer, which must hold the cap named at the
 * export; the library never writes more, whatever the file holds. A null text output is skipped.
 *  - A null record or number output gives QVP_FAILURE and writes nothing.
 *  - "Saves": the export writes its changes and the file CRC in one step; when anything fails, the file stays
 *    byte for byte as it was.
 *  - Calls are serialised by one lock in the library; the library is meant for one thread at a time.
 *  - Not guarded: a buffer smaller than its cap, and pointers that are not null but do not point to memory of
 *    the documented size. The library takes no lock file: do not open a study file that the clinic program
 * has open for writing.
 */
#ifndef QVP_DLL_PROJ_H
#define QVP_DLL_PROJ_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define QVP_API __attribute__((visibility("default")))
#else
#define QVP_API
#endif

/* No export lets an exception escape; C++ callers see that in the declarations. */
#ifdef __cplusplus
#define QVP_NOEXCEPT noexcept
#else
#define QVP_NOEXCEPT
#endif

#define QVP_CONCAT_(a, b) a##b
#define QVP_CONCAT(a, b) QVP_CONCAT_(a, b)
#if defined(__cplusplus)
#define QVP_STATIC_ASSERT(cond, name) static_assert(cond, #name)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define QVP_STATIC_ASSERT(cond, name) _Static_assert(cond, #name)
#else
#define QVP_STATIC_ASSERT(cond, name) typedef char QVP_CONCAT(qvp_assert_, name)[(cond) ? 1 : -1]
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results. */
#define QVP_FAILURE 0u
#define QVP_SUCCESS 1u
#define QVP_OPEN_FAILED 0xFFFFu
#define QVP_DLL_VERSION 2u

/* Buffer caps, NUL included: the most any export writes into the buffer. */
/* name, ID, phone, race, gender, birthday, height, weight, each physician, a reading comment */
#define QVP_TEXT_CAP 2048u
#define QVP_ADDRESS_CAP 20489u /* ten address lines of up to 2047 bytes, joined by CR LF */
#define QVP_NOTE_CAP 65535u    /* physician comments, medications, clinical interpretation */
#define QVP_M2_NAME_CAP 33u    /* the patient name of the second-generation record */
#define QVP_M2_ID_CAP 13u      /* the patient ID of the second-generation record */

/* Sizes of the records. */
#define QVP_M2_CONFIG_SIZE 109u /* the second-generation monitor record, byte 108 its checksum */
#define QVP_STUDY_TIMES 12u     /* values written by GetStudyTimes */

/* One reading, 20 bytes, laid out as the study file's reading record (no packing needed). */
typedef struct TBPRec {
    uint8_t Spare;     /* 0: no meaning */
    uint8_t Flags;     /* 1: bit values 1, 2, 4, 8 */
    uint16_t Sys;      /* 2: systolic pressure, mmHg */
    uint16_t Dia;      /* 4: diastolic pressure, mmHg */
    uint16_t HR;       /* 6: heart rate; first-generation events: the event's sub-code */
    uint16_t MAP;      /* 8: mean arterial pressure, (Sys + 2 Dia) / 3 rounded half to even */
    uint8_t Hour;      /* 10 */
    uint8_t Minute;    /* 11 */
    uint8_t Month;     /* 12 */
    uint8_t Day;       /* 13 */
    uint8_t Year;      /* 14: two digits; 0..90 are 2000..2090, 91..99 are 1991..1999 */
    uint8_t ErrorBits; /* 15 */
    uint8_t Condition; /* 16 */
    uint8_t Code;      /* 17: the monitor's code for the reading, 0 none */
    uint8_t Status;    /* 18: 0 valid, 1 excluded, 2 no blood pressure, 3 event marker */
    uint8_t Checksum;  /* 19: the stored record's checksum byte */
} TBPRec;

QVP_STATIC_ASSERT(sizeof(TBPRec) == 20, TBPRec_size);
QVP_STATIC_ASSERT(offsetof(TBPRec, Flags) == 1, TBPRec_Flags);
QVP_STATIC_ASSERT(offsetof(TBPRec, Sys) == 2, TBPRec_Sys);
QVP_STATIC_ASSERT(offsetof(TBPRec, Dia) == 4, TBPRec_Dia);
QVP_STATIC_ASSERT(offsetof(TBPRec, HR) == 6, TBPRec_HR);
QVP_STATIC_ASSERT(offsetof(TBPRec, MAP) == 8, TBPRec_MAP);
QVP_STATIC_ASSERT(offsetof(TBPRec, Hour) == 10, TBPRec_Hour);
QVP_STATIC_ASSERT(offsetof(TBPRec, Minute) == 11, TBPRec_Minute);
QVP_STATIC_ASSERT(offsetof(TBPRec, Month) == 12, TBPRec_Month);
QVP_STATIC_ASSERT(offsetof(TBPRec, Day) == 13, TBPRec_Day);
QVP_STATIC_ASSERT(offsetof(TBPRec, Year) == 14, TBPRec_Year);
QVP_STATIC_ASSERT(offsetof(TBPRec, ErrorBits) == 15, TBPRec_ErrorBits);
QVP_STATIC_ASSERT(offsetof(TBPRec, Condition) == 16, TBPRec_Condition);
QVP_STATIC_ASSERT(offsetof(TBPRec, Code) == 17, TBPRec_Code);
QVP_STATIC_ASSERT(offsetof(TBPRec, Status) == 18, TBPRec_Status);
QVP_STATIC_ASSERT(offsetof(TBPRec, Checksum) == 19, TBPRec_Checksum);

/* 1. The library's version: always QVP_DLL_VERSION (2). Cannot fail. */
QVP_API uint16_t GetDLLVersion(void) QVP_NOEXCEPT;

/* 2. The patient name and ID of the test's second-generation record: the name from record bytes 13..44, the
 * ID from bytes 1..12, each up to its first NUL and trimmed of blanks and control characters. Caps: name
 * QVP_M2_NAME_CAP, id QVP_M2_ID_CAP. A test without the record gives two empty texts. Result: 1; 0 when the
 * record cannot be read (wrong checksum). */
QVP_API uint16_t GetM2PatientName(uint16_t slot, uint16_t test, char* name, char* id) QVP_NOEXCEPT;

/* 3. The number of tests (tests 1..k without a gap). When `test` is not null it receives the slot's current
 * test number. Result: the number of tests; 0 on failure or for a closed slot. */
QVP_API uint16_t GetStudyCount(uint16_t slot, uint16_t* test) QVP_NOEXCEPT;

/* 4. Copies the name and ID of the test's second-generation record into the patient record (as
 * GetM2PatientName reads them): an empty name becomes "Unknown patient name" and an empty ID "???", tested
 * before trimming, so a name of blanks is stored empty. Saves.
 * Result: 1; 0 for a closed slot (nothing is created) or when the record cannot be read. */
QVP_API uint16_t SetPatientNameFromM2Config(uint16_t slot, uint16_t test) QVP_NOEXCEPT;

/* 5. Copies the test into a new test of the other slot's file: the destination slot is (slot + 1) mod 2, so
 * slots 0 and 1 copy between the two files and an even slot of 2 or more copies within the second slot's
 * file. Copied: the readings and their non-blank comments, "DownloadDate" and "SourceFilename" when set, the
 * study reason (and the pre-study readings when its index is 0), begin and end, the patient record, the
 * second-generation record (all zero when the test has none) and subtype; unless `leave_notes` is non-zero
 * also the two physicians and the three note lists. Not copied: calipers, diagnostics, the threshold
 * standard, first-generation and older-model records. A non-zero `clear_demographics` empties the
 * destination's address, phone, race, gender, birthday, height and weight, keeps the thresholds and puts
 * "Unknown Patient" and "???" in place of an empty name and ID. The destination is signed "Format 2", saved,
 * and its new test becomes current; within one file the source test stays unchanged.
 * Result: 1; 0 when either slot is closed, the source test does not exist or any part cannot be read (the
 * destination is then unchanged).
 * Notes: nothing keeps the clinic program from writing the destination file at the same time (no lock file).
 */
QVP_API uint16_t CloneStudy(uint16_t slot, uint16_t test, uint16_t clear_demographics,
                            uint16_t leave_notes) QVP_NOEXCEPT;

/* 6. Makes the first test number that has no readings count current (filling a gap first). Saves.
 * Result: the number of tests, which does not include the new one; 0 for a closed slot. */
QVP_API uint16_t NewTest(uint16_t slot) QVP_NOEXCEPT;

/* 7. Stores the test's second-generation record (QVP_M2_CONFIG_SIZE bytes) with a fresh checksum in byte 108.
 * Saves. Result: 1; 0 for a closed slot or a null record.
 * Notes: `record` must hold QVP_M2_CONFIG_SIZE bytes; its byte 108 is ignored. */
QVP_API uint16_t SetM2Config(uint16_t slot, uint16_t test, const uint8_t record[109]) QVP_NOEXCEPT;

/* 8. Replaces the patient's name and ID; a null pointer keeps the stored value. Both are trimmed and stored
 * encrypted; a file without a signature is signed "Format 1". Saves.
 * Result: 1; 0 for a closed slot (nothing is created). */
QVP_API uint16_t SetPatientName(uint16_t slot, const char* name, const char* id) QVP_NOEXCEPT;

/* 9. The test's second-generation record, QVP_M2_CONFIG_SIZE bytes; all zero when the test has none.
 * Result: 1; 0 for a null record or a record that cannot be read.
 * Notes: `record` must hold QVP_M2_CONFIG_SIZE bytes. */
QVP_API uint16_t GetM2Config(uint16_t slot, uint16_t test, uint8_t record[109]) QVP_NOEXCEPT;

/* 10. Twelve values: begin month, day, year, hour, minute; end month, day, year, hour, minute; the duration
 * in hours (whole days x 24 + hours) and minutes. A missing date reads as 12/30/1899 00:00 and the duration
 * is then 0 hours 0 minutes. Result: 1; 0 for a null `times`. Notes: `times` must hold QVP_STUDY_TIMES
 * values. */
QVP_API uint16_t GetStudyTimes(uint16_t slot, uint16_t test, uint16_t times[12]) QVP_NOEXCEPT;

/* 11. The current test's referring and interpreting physicians, cap QVP_TEXT_CAP each.
 * Result: when either buffer is null, nothing is copied and the result is the longer of the two lengths
 * (at most QVP_TEXT_CAP - 1); otherwise 1 after copying both. 0 on failure. */
QVP_API uint16_t GetPhysicianNames(uint16_t slot, char* referring, char* interpreting) QVP_NOEXCEPT;

/* 12-14. The current test's clinical interpretation, medications or physician comments, the lines joined by
 * CR LF, cap QVP_NOTE_CAP.
 * Result: for a null buffer the text's length, at most QVP_NOTE_CAP - 1 (a longer text comes back cut);
 * otherwise 1 after copying. A buffer of length + 1 bytes is enough. */
QVP_API uint16_t GetClinicalInterp(uint16_t slot, char* buffer) QVP_NOEXCEPT;
QVP_API uint16_t GetMedications(uint16_t slot, char* buffer) QVP_NOEXCEPT;
QVP_API uint16_t GetDrComments(uint16_t slot, char* buffer) QVP_NOEXCEPT;

/* 15. `*awake` = 1 when reading n lies in the awake period of the test's monitor record (06:00 to 23:00
 * without one), else 0. Result: 1; 0 for a null `awake` or a reading that cannot be read. */
QVP_API uint16_t BPIsAwake(uint16_t slot, uint16_t test, uint16_t n, uint16_t* awake) QVP_NOEXCEPT;

/* 16. Counts the test's readings: `invalid` 0 takes the valid ones (status 0), 1 the others; each taken
 * reading counts when `awake` is set and it is awake, or `asleep` is set and it is asleep.
 * Result: the count; 0 on failure. */
QVP_API uint16_t GetBPCount(uint16_t slot, uint16_t test, uint16_t invalid, uint16_t awake,
                            uint16_t asleep) QVP_NOEXCEPT;

/* 17. Reading n (1..the test's count) into `record` and its comment (cap QVP_TEXT_CAP; comment may be null).
 * Result: 1; 0 for a null `record`, n above the count, or a reading that cannot be read (wrong checksum).
 * Notes: n = 0 gives an all-zero record and 1; a reading list should run from 1 to the count. */
QVP_API uint16_t GetBP(uint16_t slot, uint16_t test, uint16_t n, TBPRec* record, char* comment) QVP_NOEXCEPT;

/* 18. The patient's own thresholds in mmHg (0 = none set): awake systolic and diastolic, asleep systolic and
 * diastolic. Result: 1; 0 when any pointer is null (nothing is written). */
QVP_API uint16_t GetThresholds(uint16_t slot, int16_t* awake_sys, int16_t* awake_dia, int16_t* asleep_sys,
                               int16_t* asleep_dia) QVP_NOEXCEPT;

/* 19. The patient's address lines joined by CR LF (cap QVP_ADDRESS_CAP), and phone, race, gender, birthday,
 * height and weight, each trimmed (cap QVP_TEXT_CAP). Result: 1; 0 on failure. */
QVP_API uint16_t GetPatientDemographics(uint16_t slot, char* address, char* phone, char* race, char* gender,
                                        char* birthday, char* height, char* weight) QVP_NOEXCEPT;

/* 20. The patient's name and ID, trimmed; cap QVP_TEXT_CAP each. Result: 1; 0 on failure. */
QVP_API uint16_t GetPatientName(uint16_t slot, char* name, char* id) QVP_NOEXCEPT;

/* 21. Converts a file of the older product (signature "Quelvin 1.7" or "Quelvin 1.7x", case counts) into a
 * new study file: the slot opens old_path + ".qvp", then while that exists old_path + ".1.qvp", ".2.qvp",
 * ..., and imports the old file into the first name that does not exist, as its first test. The slot stays
 * open on the new file. Result: 1; QVP_OPEN_FAILED when an existing candidate fails its CRC or the old file
 * cannot be read or holds no readings; no file is created then. */
QVP_API uint16_t OpenQZWFile(uint16_t slot, const char* old_path) QVP_NOEXCEPT;

/* 22. Opens the study file in the slot (an empty or null path closes the slot). A missing file opens empty
 * and is created only by a later write. The current test is kept. Result: the number of tests;
 * QVP_OPEN_FAILED on failure, a wrong file CRC included: the slot then stays open on the file, which can
 * still be read (a later save certifies it again). Notes: the slot reads the file as it is on disk at each
 * call; a change another program saves is seen. */
QVP_API uint16_t OpenQVPFile(uint16_t slot, const char* path) QVP_NOEXCEPT;

/* Fields of GetTextFieldEx. "test" and "n" apply where the export named beside the field takes them. */
#define QVP_FIELD_NAME 1                    /* GetPatientName */
#define QVP_FIELD_ID 2                      /* GetPatientName */
#define QVP_FIELD_ADDRESS 3                 /* GetPatientDemographics */
#define QVP_FIELD_PHONE 4                   /* GetPatientDemographics */
#define QVP_FIELD_RACE 5                    /* GetPatientDemographics */
#define QVP_FIELD_GENDER 6                  /* GetPatientDemographics */
#define QVP_FIELD_BIRTHDAY 7                /* GetPatientDemographics */
#define QVP_FIELD_HEIGHT 8                  /* GetPatientDemographics */
#define QVP_FIELD_WEIGHT 9                  /* GetPatientDemographics */
#define QVP_FIELD_REFERRING_PHYSICIAN 10    /* GetPhysicianNames */
#define QVP_FIELD_INTERPRETING_PHYSICIAN 11 /* GetPhysicianNames */
#define QVP_FIELD_DR_COMMENTS 12            /* GetDrComments */
#define QVP_FIELD_MEDICATIONS 13            /* GetMedications */
#define QVP_FIELD_CLINICAL_INTERP 14        /* GetClinicalInterp */
#define QVP_FIELD_READING_COMMENT 15        /* GetBP: test and n */
#define QVP_FIELD_M2_NAME 16                /* GetM2PatientName: test */
#define QVP_FIELD_M2_ID 17                  /* GetM2PatientName: test */

/* A length-taking getter for every output text, like snprintf: copies at most cap - 1 bytes and a NUL into
 * `buffer` (nothing for a null buffer or cap 0) and returns the whole length of the text, so a result >= cap
 * means the text was cut. The text is the one the named export gives, without that export's cap.
 * Result: the length; -1 for an unknown field or on failure. */
QVP_API int32_t GetTextFieldEx(uint16_t slot, uint16_t test, uint16_t n, int32_t field, char* buffer,
                               uint32_t cap) QVP_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* QVP_DLL_PROJ_H */
