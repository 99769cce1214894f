/*
 * Builds the program's port tests; each lambda creates a fresh link object on every call and
 * returns its answer.
 */
#include "ui/settings/PortTests.h"

#include "monitor/merlo1/Merlo1Object.h"
#include "monitor/merlo2/Merlo2Object.h"

namespace quelvin {

TPortTests ProgramPortTests() {
    TPortTests tests;
    tests.FirstGeneration = [](int port) { return Merlo1Object().TestPort(port); };
    tests.SecondGeneration = [](int port) { return Merlo2Object().TestPort(port); };
    tests.ComPortOpens = [](int port) { return Merlo2Object().TestComPort(port); };
    return tests;
}

}  // namespace quelvin
