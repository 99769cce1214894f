#pragma once
// The import of an older product's file (read by `TQuelvinFile`) as a new test of a study file: the patient
// when the study file has none, the monitor configuration as a first-generation or older-model record, and
// the readings with their comments and dates.
//
// These are operations of `TQuelvinProFile` (which owns the reader); until the class declares them they take
// the study file and the reader as arguments.

namespace quelvin {

class TQuelvinProFile;
class TQuelvinFile;

// Loads the reader's file, raises ENoDataError when it holds no readings, then ImportOldFileData. The study
// file must be open; the caller writes the file CRC afterwards if it wants one.
void ImportOldFile(TQuelvinProFile& file, TQuelvinFile& reader);

// Appends what the reader loaded as a new test, in one commit: any failure leaves the study file as it was.
void ImportOldFileData(TQuelvinProFile& file, const TQuelvinFile& reader);

}  // namespace quelvin
