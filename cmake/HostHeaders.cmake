# halvane_host_headers(<target> <folder>...) gives <target> the named header
# folders of the host's /usr/include (fmt, fast_float, rapidjson) and nothing
# else from there: a cross compiler's own C and C++ headers must not meet the
# host's. Each folder is linked into one of the build tree, searched after the
# compiler's system folders, as one of them.
function(halvane_host_headers target)
  set(linked ${PROJECT_BINARY_DIR}/host-headers)
  foreach(folder IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER ${folder} name)
    string(TOUPPER ${name} name)
    find_path(HALVANE_HOST_${name} ${folder} NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH PATHS /usr/include
              DOC "The host folder that holds ${folder}/")
    if(NOT HALVANE_HOST_${name})
      message(FATAL_ERROR "${folder}/ not found under /usr/include: install its Debian -dev package")
    endif()
    file(MAKE_DIRECTORY ${linked})
    file(CREATE_LINK ${HALVANE_HOST_${name}}/${folder} ${linked}/${folder} SYMBOLIC)
  endforeach()
  target_compile_options(${target} PRIVATE -idirafter ${linked})
endfunction()
