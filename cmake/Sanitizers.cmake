# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build, with the standard
# library's own checks: an index past a vector's end is caught even where it stays inside the
# allocation, as a read a few places ahead does.
if(TOLVANE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
        -D_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=address,undefined)
endif()
