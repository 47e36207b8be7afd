# FUZZ=ON: the libFuzzer build (clang only, in a build folder of its own). Every library of the
# tree is instrumented for coverage and built with AddressSanitizer and
# UndefinedBehaviorSanitizer, so a fault inside any of them stops the fuzzer with its input; the
# targets in fuzz/ add libFuzzer's driver (-fsanitize=fuzzer).
if(FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "FUZZ=ON needs clang: configure a build folder of its own with "
                        "CC=clang CXX=clang++ (scripts/fuzz does)")
  endif()
  # No -fsanitize=function: with coverage instrumentation clang 14 cannot compile coroutines
  # under it ("Cannot represent a difference across sections"), and the routines are coroutines.
  # Line tables are all a sanitizer report needs, and much cheaper to build than full -g.
  set(STACKWORKS_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
      -fno-sanitize-recover=all -fno-omit-frame-pointer -gline-tables-only)
  add_compile_options(${STACKWORKS_FUZZ_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()
