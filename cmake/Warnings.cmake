# Strict warnings for every target of the project; -Werror when TOLVANE_WERROR is on (CI).
add_compile_options(
    -Wall -Wextra -Wpedantic
    -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual
    -Wcast-align -Wconversion -Wsign-conversion
    -Wformat=2 -Wundef -Wimplicit-fallthrough
)
if(TOLVANE_WERROR)
    add_compile_options(-Werror)
endif()
