#pragma once

// The attributes of a function built a second time for x86-64-v3 (AVX2 and fused multiply-add),
// with everything it calls built into it. GCC is also told to fuse multiplies and adds across
// statements; clang, which knows no optimize attribute, fuses them within an expression.
#if defined(__clang__)
    #define HALYARD_BUILT_FOR_X86_64_V3 gnu::target ("avx2,fma"), gnu::flatten
#else
    #define HALYARD_BUILT_FOR_X86_64_V3 gnu::target ("avx2,fma"), gnu::optimize ("fp-contract=fast"), gnu::flatten
#endif
