/*
 * qvp_example <study file>: prints the patient's name and ID, then for each test its begin and end and one
 * line per reading: number, time, systolic/diastolic pressure, heart rate and the reading's comment.
 */
#include <stdio.h>
#include <stdlib.h>

#include <qvp_dll_proj.h>

int main(int argc, char** argv) {
    char *name, *id, *comment;
    uint16_t tests, test, n;
    int status = 0;

    if (argc != 2) {
        fprintf(stderr, "usage: qvp_example <study file>\n");
        return 2;
    }
    tests = OpenQVPFile(0, argv[1]);
    if (tests == QVP_OPEN_FAILED) {
        fprintf(stderr, "qvp_example: %s cannot be opened or is damaged\n", argv[1]);
        return 1;
    }

    /* Every output text goes into a buffer of its documented cap. */
    name = malloc(QVP_TEXT_CAP);
    id = malloc(QVP_TEXT_CAP);
    comment = malloc(QVP_TEXT_CAP);
    if (name == NULL || id == NULL || comment == NULL) {
        status = 1;
        goto done;
    }

    GetPatientName(0, name, id);
    printf("Patient: %s\n", name);
    printf("ID: %s\n", id);

    for (test = 1; test <= tests; ++test) {
        uint16_t t[QVP_STUDY_TIMES];
        TBPRec reading;
        if (!GetStudyTimes(0, test, t)) continue;
        printf("Test %u: %02u/%02u/%04u %02u:%02u - %02u/%02u/%04u %02u:%02u\n", test, t[0], t[1], t[2], t[3],
               t[4], t[5], t[6], t[7], t[8], t[9]);
        /* The test is current now, so 0 would do as well; a reading that cannot be read ends the list. */
        for (n = 1; GetBP(0, test, n, &reading, comment); ++n) {
            printf("%u %02u:%02u %u/%u %u%s%s\n", n, reading.Hour, reading.Minute, reading.Sys, reading.Dia,
                   reading.HR, comment[0] != '\0' ? " " : "", comment);
        }
    }

done:
    free(name);
    free(id);
    free(comment);
    OpenQVPFile(0, "");
    return status;
}
