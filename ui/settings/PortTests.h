#pragma once
// What the port frame asks of the monitor links: the port test of each generation and whether a serial port
// opens. The program's are the link objects' own; tests pass their own functions.

#include <functional>

namespace quelvin {

struct TPortTests {
    std::function<bool(int port)> FirstGeneration;   // a first-generation monitor answers on the port
    std::function<bool(int port)> SecondGeneration;  // a second-generation monitor answers (0: the cable)
    std::function<bool(int port)> ComPortOpens;      // the second-generation link can open the port
};

// TMerlo1Object::TestPort, TMerlo2Object::TestPort and TMerlo2Object::TestComPort of the program's objects.
TPortTests ProgramPortTests();

}  // namespace quelvin
