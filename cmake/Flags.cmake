# Flags shared by every target of both builds.
#
# Engine numerics must give the same bits natively and under wine: no fast-math,
# no fused multiply-add contraction, scalar SSE2 arithmetic everywhere.
add_compile_options(
  -Wall -Wextra -Wno-unused-parameter
  -ffp-contract=off -fno-fast-math -msse2 -mfpmath=sse
  $<$<COMPILE_LANGUAGE:CXX>:-Wno-missing-field-initializers>)

if(WIN32)
  # Text is ANSI throughout, so UNICODE stays undefined; Windows 7 APIs and up.
  add_compile_definitions(NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
  # The deliverables must run without the mingw runtime DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
else()
  if(VELTRA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
  if(VELTRA_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
  endif()
  # The fuzz tree (clang): every library carries libFuzzer's coverage counters; the fuzz
  # programs alone link its driver (fuzz/).
  if(VELTRA_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # clang does not know the gnu_printf format archetype that the text sinks declare for gcc.
    add_compile_options(-Wno-ignored-attributes)
  endif()
  # A sanitizer's report needs files and lines, not variables: line tables alone take about
  # a quarter off these trees' compile time.
  if(VELTRA_SANITIZE OR VELTRA_TSAN OR VELTRA_FUZZ)
    add_compile_options(-g1)
  endif()
endif()

find_package(Threads REQUIRED)
