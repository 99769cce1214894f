/* GetTextFieldEx from a C program linked against the library: whole lengths, small caps, null buffers and
 * unknown fields, over one study file written here. */
#include <qvp_dll_proj.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Counted by CHECK, which reports a failed condition and carries on, so every row is still
   checked. main returns 1 when any check failed. */
static int failures = 0;

#define CHECK(cond, what)                                                                \
    do {                                                                                 \
        if (!(cond)) {                                                                   \
            fprintf(stderr, "%s:%d: %s failed (%s)\n", __FILE__, __LINE__, #cond, what); \
            ++failures;                                                                  \
        }                                                                                \
    } while (0)

/* The second-generation record, bytes 1..108 as hex with the checksum in byte 108. */
static void m2_hex(char* out) {
    /* Index 0 is left unused so that indices match the 1-based byte numbers. The 108 record bytes
       give 216 hex digits, plus the terminator, inside the 220-byte buffer. */
    unsigned char record[109];
    unsigned sum = 0;
    size_t i;
    memset(record, 0, sizeof record);
    /* Only the first 12 of the 16 characters are copied, so the ID holds "M2-ID-012345", the value
       the M2_ID row expects. */
    memcpy(record + 1, "M2-ID-0123456789", 12);
    /* The name is padded with spaces, and the M2_NAME row expects it trimmed. */
    memcpy(record + 13, "  Monitor Name  ", 16);
    for (i = 1; i < 108; ++i) sum += record[i];
    /* The checksum is the complement of the low byte of the sum of bytes 1 to 107. */
    record[108] = (unsigned char)~sum;
    for (i = 1; i < 109; ++i) sprintf(out + 2 * (i - 1), "%02X", record[i]);
}

struct row {
    int32_t field;
    uint16_t test;
    uint16_t n;
    const char* text;
};

int main(void) {
    char folder[] = "/tmp/qvp-ex-XXXXXX";
    char path[64];
    char m2[220];
    FILE* file;
    size_t i;
    /* The expected texts show how values are read. Outer spaces of Name and Phone are dropped, and
       Addr1/Addr2 and Comments1/Comments2 come back joined by CR LF. A field or reading comment
       with no key gives an empty string. */
    static const struct row rows[] = {
        {QVP_FIELD_NAME, 0, 0, "Ann Lee"},
        {QVP_FIELD_ID, 0, 0, "A-1"},
        {QVP_FIELD_ADDRESS, 0, 0, "1 Main St\r\nSpringfield"},
        {QVP_FIELD_PHONE, 0, 0, "555 0100"},
        {QVP_FIELD_RACE, 0, 0, "r"},
        {QVP_FIELD_GENDER, 0, 0, "F"},
        {QVP_FIELD_BIRTHDAY, 0, 0, "01/02/1950"},
        {QVP_FIELD_HEIGHT, 0, 0, "170"},
        {QVP_FIELD_WEIGHT, 0, 0, "60"},
        {QVP_FIELD_REFERRING_PHYSICIAN, 0, 0, "Dr Ref"},
        {QVP_FIELD_INTERPRETING_PHYSICIAN, 0, 0, "Dr Int"},
        {QVP_FIELD_DR_COMMENTS, 0, 0, "comment one\r\ncomment two"},
        {QVP_FIELD_MEDICATIONS, 0, 0, "aspirin"},
        {QVP_FIELD_CLINICAL_INTERP, 0, 0, ""},
        {QVP_FIELD_READING_COMMENT, 1, 1, "after lunch"},
        {QVP_FIELD_READING_COMMENT, 1, 2, ""},
        {QVP_FIELD_M2_NAME, 1, 0, "Monitor Name"},
        {QVP_FIELD_M2_ID, 1, 0, "M2-ID-012345"},
    };

    /* Setup failures exit with 2, kept apart from the 1 that reports failed checks. */
    if (mkdtemp(folder) == NULL) return 2;
    snprintf(path, sizeof path, "%s/ex.qvp", folder);
    m2_hex(m2);
    file = fopen(path, "wb");
    if (file == NULL) return 2;
    fprintf(file,
            "[QUELVIN PRO]\r\nSignature=Format 1\r\n"
            "[PATIENT DATA]\r\nName=  Ann Lee \r\nID=A-1\r\nPhone= 555 0100\r\nRace=r\r\nGender=F\r\n"
            "Birthday=01/02/1950\r\nHeight=170\r\nWeight=60\r\nAddr Count=2\r\nAddr1=1 Main St\r\n"
            "Addr2=Springfield\r\n"
            "[TEST 1]\r\nCount=2[0001]\r\n1=007850465D0A1E060F050000000052[0001]\r\n"
            "2=007850465D0A1E060F050000000052[0001]\r\nC1=after lunch[0001]\r\n"
            "ReferringPhys=Dr Ref\r\nInterprettingPhys=Dr Int\r\n"
            "Comments Count=2[0001]\r\nComments1=comment one[0001]\r\nComments2=comment two[0001]\r\n"
            "Medications Count=1[0001]\r\nMedications1=aspirin[0001]\r\n"
            "Merlo2Config=%s[0001]\r\n",
            m2);
    fclose(file);

    CHECK(OpenQVPFile(0, path) == 1, "open");
    for (i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const struct row* r = &rows[i];
        const int32_t length = (int32_t)strlen(r->text);
        char* whole = malloc((size_t)length + 1);
        char small[4];
        memset(small, 'X', sizeof small);

        /* With a null buffer the call returns the full length, whether the cap is 0 or 100. */
        CHECK(GetTextFieldEx(0, r->test, r->n, r->field, NULL, 0) == length, r->text);
        CHECK(GetTextFieldEx(0, r->test, r->n, r->field, NULL, 100) == length, r->text);
        CHECK(GetTextFieldEx(0, r->test, r->n, r->field, whole, (uint32_t)length + 1) == length, r->text);
        CHECK(whole != NULL && strcmp(whole, r->text) == 0, r->text);
        /* A cap of 3 holds at most 2 characters and the terminator, yet the full length is still
           returned: "Ann Lee" gives "An" and 7, and "F" gives "F" and 1. */
        CHECK(GetTextFieldEx(0, r->test, r->n, r->field, small, 3) == length, r->text);
        CHECK(strlen(small) == (length < 2 ? (size_t)length : 2u) &&
                  strncmp(small, r->text, strlen(small)) == 0,
              r->text);
        /* small[3] still holding 'X' shows that nothing is written past the cap. */
        CHECK(small[3] == 'X', r->text);
        small[0] = 'Y';
        /* A cap of 0 with a real buffer writes nothing, not even a terminator. */
        CHECK(GetTextFieldEx(0, r->test, r->n, r->field, small, 0) == length && small[0] == 'Y', r->text);
        free(whole);
    }

    /* Field numbers 0, 18 and -1, a reading above the count of two and a test above 9999 are all
       answered with -1. */
    CHECK(GetTextFieldEx(0, 0, 0, 0, NULL, 0) == -1, "field 0");
    CHECK(GetTextFieldEx(0, 0, 0, 18, NULL, 0) == -1, "field 18");
    CHECK(GetTextFieldEx(0, 0, 0, -1, NULL, 0) == -1, "field -1");
    CHECK(GetTextFieldEx(0, 1, 3, QVP_FIELD_READING_COMMENT, NULL, 0) == -1, "reading above the count");
    CHECK(GetTextFieldEx(0, 10000, 0, QVP_FIELD_M2_NAME, NULL, 0) == -1, "test above 9999");
    /* An unknown field changes nothing, not even the current test. */
    {
        uint16_t current = 0;
        GetStudyCount(0, &current);
        CHECK(GetTextFieldEx(0, 5, 0, 99, NULL, 0) == -1, "field 99");
        GetStudyCount(0, &current);
        /* The loop's last rows name test 1 and test 10000 is refused, so finding 1 here shows that
           field 99 on test 5 did not select test 5. */
        CHECK(current == 1, "current test after an unknown field");
    }
    /* Opening an empty path leaves slot 0 closed, and a closed slot answers 0 rather than -1. */
    OpenQVPFile(0, "");
    CHECK(GetTextFieldEx(0, 0, 0, QVP_FIELD_NAME, NULL, 0) == 0, "closed slot");

    unlink(path);
    rmdir(folder);
    if (failures != 0) fprintf(stderr, "%d checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
