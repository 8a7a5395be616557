# Debian's hardening flags, as dpkg-buildflags gives them to every package it builds: the
# stack protector, _FORTIFY_SOURCE, full RELRO with immediate binding (PIE is gcc's default
# on Debian). For the package's Release build only: _FORTIFY_SOURCE warns without
# optimisation, and the test builds make warnings errors. The optimisation and debug flags
# dpkg-buildflags would add are left out, so that the build type keeps its own.
option(TOLVANE_HARDENING "Build with Debian's hardening flags (dpkg-buildflags), for the package" OFF)
if(TOLVANE_HARDENING)
    find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
    set(hardening_env DEB_BUILD_MAINT_OPTIONS=hardening=+all
        "DEB_CPPFLAGS_MAINT_STRIP=" "DEB_CXXFLAGS_MAINT_STRIP=-g -O2")
    foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env ${hardening_env}
                                ${DPKG_BUILDFLAGS} --get ${kind}
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE hardening_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
            COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(hardening_${kind} UNIX_COMMAND "${hardening_${kind}}")
    endforeach()
    add_compile_options(${hardening_CPPFLAGS} ${hardening_CXXFLAGS})
    add_link_options(${hardening_LDFLAGS})
    message(STATUS "Hardening: ${hardening_CPPFLAGS} ${hardening_CXXFLAGS} ${hardening_LDFLAGS}")
endif()
