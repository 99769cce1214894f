/*
 * Maps a column index to its field of a reading's text row; the mutable overload casts through the
 * const one, so the order lives in one switch.
 */
#include "core/studyfile/StudyRecords.h"

namespace quelvin {

std::string& TQuelvinBPStr::operator[](int column) {
    return const_cast<std::string&>(static_cast<const TQuelvinBPStr&>(*this)[column]);
}

const std::string& TQuelvinBPStr::operator[](int column) const {
    switch (column) {
        case 0:
            return Number;
        case 1:
            return Time;
        case 2:
            return Date;
        case 3:
            return Sys;
        case 4:
            return Dia;
        case 5:
            return HR;
        case 6:
            return MAP;
        case 7:
            return Error;
        case 8:
            return Code;
        // Any other index, negative ones included, gives Comment.
        default:
            return Comment;
    }
}

}  // namespace quelvin
