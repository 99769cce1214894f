/*
 * Saves the users file, then hands its file name to the optional hook that SetUsersFileSaveHook
 * swaps in, returning the previous hook.
 */
#include "clinic/users/PasswordFile.h"

#include <utility>

namespace quelvin {

namespace {

UsersFileSaveHook& Hook() {
    static UsersFileSaveHook hook;
    return hook;
}

}  // namespace

UsersFileSaveHook SetUsersFileSaveHook(UsersFileSaveHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

void SaveUsersFile(PasswordFile& file) {
    file.Save();
    if (Hook()) Hook()(file.FileName());
}

}  // namespace quelvin
