#pragma once
// What the running program knows of itself. One header for every system: process_posix.cpp
// answers on Linux and the other POSIX systems, process_windows.cpp on Windows.
#include <string>
#include <vector>

namespace kit {

// The program's arguments, its own name first, in UTF-8 as every name the kit takes. Windows
// hands main() its arguments in the machine's ANSI code page, which cannot spell every name:
// there they are read again from the system's wide-character command line. Elsewhere they are
// main()'s own.
std::vector<std::string> program_arguments(int argc, char** argv);

// The running program's number, which no other program running at the same time has.
unsigned long process_id();

}  // namespace kit
