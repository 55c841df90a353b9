# Warnings everywhere; never -ffast-math (NaN and signed-zero rules must hold).
add_compile_options(-Wall -Wextra -fno-fast-math)

if(QZ_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  # The debug information of the sanitizer build: line tables (-g1), all a
  # sanitizer's report reads to name each frame's function, file and line,
  # at a tenth less compile time than the whole of -g; -g gives a debugger
  # the variables as well.
  set(QZ_SANITIZE_DEBUG_INFO -g1 CACHE STRING "Debug information option of the sanitizer build")
  add_compile_options(${QZ_SANITIZE_DEBUG_INFO})
endif()

# Shared objects are linked with no symbol left undefined, so that a missing
# definition fails the link, not the load. Clang's sanitizers link their
# run-time into each executable, where the objects' references to it are
# found at load: there the optimised build's link checks it instead.
set(QZ_NO_UNDEFINED -Wl,--no-undefined)
if(QZ_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(QZ_NO_UNDEFINED "")
endif()
