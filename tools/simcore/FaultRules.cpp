/*
 * Next hands out the word after the last one taken and fails when none is left; Done fails on the
 * first word not taken.
 */
#include "tools/simcore/FaultRules.h"

namespace simcore {

const std::string& RuleWords::Next(std::string_view what) {
    if (used_ >= words_.size()) FailRule(rule_, "\"" + Head() + "\" needs " + std::string(what));
    return words_[used_++];
}

void RuleWords::Done() const {
    if (used_ < words_.size()) FailRule(rule_, "unexpected \"" + words_[used_] + "\"");
}

}  // namespace simcore
