# Fails when a layer includes a header of a layer it does not stand on, or Qt where the layer
# must build without it. Run as: cmake -DSOURCE_DIR=<project>/src -P CheckLayerIncludes.cmake
#
# core   stands on nothing: no Qt, no quest, forms or app
# quest  stands on core:    no Qt, no forms or app
# forms  stands on core:    no quest or app
# app    stands on all three
set(qt "<(Q|q[a-z0-9_]*\\.h>)")
set(forbidden_core "${qt}|\"(\\.\\./)*(quest|forms|app)/")
set(forbidden_quest "${qt}|\"(\\.\\./)*(forms|app)/")
set(forbidden_forms "\"(\\.\\./)*(quest|app)/")

set(faults 0)
foreach(layer core quest forms)
    file(GLOB_RECURSE files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
    foreach(file IN LISTS files)
        file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS includes)
            if(line MATCHES "#[ \t]*include[ \t]*(${forbidden_${layer}})")
                file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
                message("${name}: the ${layer} layer may not include this: ${line}")
                math(EXPR faults "${faults} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()
if(faults GREATER 0)
    message(FATAL_ERROR "${faults} include(s) point to a layer above or beside")
endif()
