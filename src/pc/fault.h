// Run-time faults of platform operations travel as an exception carrying the
// fault code; the shell catches them around its steps and hands them to
// on_fault. Interpreter errors never use this path.
#pragma once

namespace torva {

struct Fault {
  int code;
};

namespace fault {
constexpr int kIllegalCall = 5, kOverflow = 6, kOutOfMemory = 7, kDivisionByZero = 11, kOutOfStringSpace = 14,
              kStringTooLong = 15, kInternal = 51, kFileNotFound = 53, kFileAlreadyOpen = 55, kDeviceIo = 57,
              kDiskFull = 61, kDeviceUnavailable = 68, kBadFileName = 64, kTooManyFiles = 67,
              kPermissionDenied = 70, kDiskNotReady = 71, kPathAccess = 75, kPathNotFound = 76;
// Device faults the host never raises itself, named for the message table.
constexpr int kDeviceTimeout = 24, kDeviceFault = 25, kDiskMediaError = 72;
// An index outside a table of the system's own (no message of its own).
constexpr int kSubscriptOutOfRange = 9;
}  // namespace fault

[[noreturn]] inline void raise_fault(int code) { throw Fault{code}; }

// The whole session ends (exit_program, an ended key script): unwinds to main.
struct SessionEnd {
  int status;
};

}  // namespace torva
