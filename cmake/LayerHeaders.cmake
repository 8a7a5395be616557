# Each layer library publishes its own folder's headers, and no other: the build tree gets
# include/<layer>/<layer>, a link to src/<layer>, and the library puts include/<layer> on
# its users' include path. "quest/quest_lst.h" is found that way, while "forms/form.h" is
# found only by what links forms.
function(tolvane_publish_headers target)
    set(include_dir ${PROJECT_BINARY_DIR}/include/${target})
    file(MAKE_DIRECTORY ${include_dir})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_dir}/${target} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${include_dir})
endfunction()
