// A program that goes on for ever, each round a second of virtual time or
// two: the graphics screen drawn on, strings built, arrays made, sorted and
// released, a file written, read back, measured and deleted, the text
// table filled and released. The long-run test and benchmark run it for
// ten minutes of virtual time; the round count stays on the screen.
#pragma once

namespace torva {

inline constexpr const char* kLongRunProgram[] = {
    "@top",
    "graf",
    "krug 320;240;100;1",
    "line 0;0;639;479",
    "rama 10;10;99;50",
    "pain 320;240;14",
    "move 20;30",
    "I=I+1",
    "$1='round '",
    "$2=$1+%CHR(40,65)",
    "$3=%MID($2,3,10)",
    "size [200] A,B",
    "size [20,30] M",
    "A[3]=I",
    "M[2,3]=I",
    "N=200",
    "D=1",
    "sort A;N;D",
    "type 'soak.txt' 'I=';I;' ';$2",
    "type 'soak.txt' 1A",
    "type 'soak.txt' 2M",
    "read 'soak.txt' $",
    "lenf 'soak.txt' L",
    "umem 1",
    "umem 2",
    "umem 3",
    "udal 'soak.txt'",
    "text",
    "list I",
    "slep 2000",
    "goto @top",
};

// Ten minutes.
inline constexpr double kLongRunSeconds = 600;

}  // namespace torva
