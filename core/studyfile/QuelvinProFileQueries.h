#pragma once
// Values derived from the current test of a study file rather than read as one stored value: whether a
// reading falls in the awake period or the first hour, counts by validity and period, extremes, reading
// times and the study's duration. Each call reads the file's shared document afresh, so a write through any
// object on the file is seen by the next query.
//
// The operations are declared in `TQuelvinProFile` (core/studyfile/QuelvinProFile.h) and defined in
// QuelvinProFileQueries.cpp.
//
// A reading that cannot be read (not stored, wrong checksum, another test's tag) is skipped by every counter
// and extreme: it is neither valid nor measured, neither awake nor asleep.


namespace quelvin {

// Kinds of TQuelvinProFile::CountMeasurements and CountValidReadings; any other kind counts nothing.
enum : int { qkAll = 0, qkAwake = 1, qkAsleep = 2, qkFirstHour = 3 };

}  // namespace quelvin
