# Warnings everywhere; never -ffast-math (NaN and signed-zero rules must hold).
add_compile_options(-Wall -Wextra -fno-fast-math)

if(QZ_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
