#pragma once
// The threshold calculator's last entries (height in cm, sex index, unit index) in the logged-on user's
// registry, under the program's own key. Reading leaves what is missing or unreadable as it was; writing
// never fails the caller.

namespace quelvin {

struct ThreshCalcEntries {
    int Cm = 0;
    int Sex = -1;    // radio group index, -1 for none
    int Units = -1;  // radio group index, -1 for none
};

class ThreshCalcStorage {
public:
    // The key path of the values "cm", "sex" and "units".
    static constexpr const char* KeyPath = "Software\\Norvane Duvoraz\\Quelvin Pro v3.4\\ThreshCalcStorage";

    // Fills each of the three that the registry holds as a number; false when the key is missing.
    static bool Restore(ThreshCalcEntries& entries);
    // Writes all three; a write that fails is ignored.
    static void Save(const ThreshCalcEntries& entries);
};

}  // namespace quelvin
