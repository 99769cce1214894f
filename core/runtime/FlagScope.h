#pragma once
// A flag that is true while a scope runs and false on every way out of it, exceptions included: the guard of
// a loop or a refill that must not be entered again from inside itself.

namespace quelvin {

class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

}  // namespace quelvin
