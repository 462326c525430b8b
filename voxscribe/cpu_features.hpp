// What the processor can run: the speech library is compiled for one x86-64 feature level,
// and an older processor would die on its first vector instruction without a word.
#pragma once

// True when the processor and the operating system support every instruction of the
// x86-64-v3 level (AVX, AVX2, BMI1, BMI2, F16C, FMA, LZCNT, MOVBE, XSAVE, with the x86-64-v2
// ones below them), and the system saves the vector registers' state. Asked feature by
// feature through CPUID, so that every compiler builds it; always false off x86-64.
bool processor_has_x86_64_v3();
