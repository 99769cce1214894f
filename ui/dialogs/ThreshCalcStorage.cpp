/*
 * Saves and restores the calculator's centimetres, sex index and unit index as three integers
 * under one key of the user's registry; each call opens its own registry object.
 */
#include "ui/dialogs/ThreshCalcStorage.h"

#include "platform/UserRegistry.h"

namespace quelvin {

namespace {

constexpr const char* kCm = "cm";
constexpr const char* kSex = "sex";
constexpr const char* kUnits = "units";

void ReadInto(TUserRegistry& registry, const char* name, int& value) {
    // A value that is absent leaves the field as the caller set it, so Restore's defaults pass
    // through.
    if (registry.ValueExists(name)) value = registry.ReadInteger(name, value);
}

}  // namespace

bool ThreshCalcStorage::Restore(ThreshCalcEntries& entries) {
    TUserRegistry registry;
    if (!registry.OpenKey(KeyPath, false)) return false;
    ReadInto(registry, kCm, entries.Cm);
    ReadInto(registry, kSex, entries.Sex);
    ReadInto(registry, kUnits, entries.Units);
    return true;
}

void ThreshCalcStorage::Save(const ThreshCalcEntries& entries) {
    TUserRegistry registry;
    if (!registry.OpenKey(KeyPath, true)) return;
    registry.WriteInteger(kCm, entries.Cm);
    registry.WriteInteger(kSex, entries.Sex);
    registry.WriteInteger(kUnits, entries.Units);
    registry.Flush();
}

}  // namespace quelvin
